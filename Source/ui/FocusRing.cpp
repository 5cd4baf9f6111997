/*
 * Looks up the focused control afresh at each paint and outlines it; the desktop focus listener,
 * held from constructor to destructor, just asks for a repaint.
 */
#include "ui/FocusRing.h"

#include "ui/Theme.h"

namespace peln::ui
{
FocusRing::FocusRing (juce::Component& focusArea, Filter otherRing)
    : area (focusArea)
    , drawnElsewhere (std::move (otherRing))
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

void FocusRing::paint (juce::Graphics& g)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! area.isParentOf (focused) || ! focused->isShowing() ||
        (drawnElsewhere != nullptr && drawnElsewhere (*focused)))
        return;

    // Converted to this component's coordinates, then grown by 2 pixels a side: a 40 by 20 control
    // gets a 44 by 24 ring.
    const auto bounds = getLocalArea (focused, focused->getLocalBounds()).toFloat().expanded (2.0f);
    g.setColour (mutableTheme().accentBright);
    g.drawRoundedRectangle (bounds, 4.0f, 1.5f);
}
} // namespace peln::ui
