#include "ui/Tooltips.h"

Tooltips::Tooltips (juce::Component& owner, int delay)
    : parent (owner)
    , delayMs (delay)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    parent.addChildComponent (*this);
    parent.addMouseListener (this, true);
}

Tooltips::~Tooltips() { parent.removeMouseListener (this); }

void Tooltips::setTipFor (const juce::Component& component, const juce::String& tip) { tips[&component] = tip; }

juce::String Tooltips::getTipFor (juce::Component& component) { return findTip (component).text; }

Tooltips::Tip Tooltips::findTip (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ||
        component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    for (auto* c = &component; c != nullptr && c != &parent; c = c->getParentComponent())
    {
        if (const auto given = tips.find (c); given != tips.end())
            return { c, given->second };
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            if (const auto tip = client->getTooltip(); tip.isNotEmpty())
                return { c, tip };
    }
    return {};
}

juce::Rectangle<int>
Tooltips::placeFor (const juce::String& tip, juce::Rectangle<int> control, juce::Point<int> at) const
{
    // Worked out in this component's own units, which the window may scale.
    const auto window = getLocalArea (&parent, parent.getLocalBounds());
    const auto size = getLookAndFeel().getTooltipBounds (tip, {}, { 1 << 20, 1 << 20 }).withZeroOrigin();

    // Under the control the pointer rests on, or over it when the window ends first:
    // beside the pointer, as the framework puts it, a tip of a few lines covers the
    // controls next to it, the neighbouring knobs, which are what one compares.
    auto y = control.getBottom() + gap;
    if (y + size.getHeight() > window.getBottom())
        y = control.getY() - gap - size.getHeight();
    if (y < window.getY())
        y = std::min (at.y + 2 * gap, window.getBottom() - size.getHeight());

    const auto x = juce::jlimit (
        window.getX(), std::max (window.getX(), window.getRight() - size.getWidth()), at.x - size.getWidth() / 2);
    return juce::Rectangle<int> (x, y, size.getWidth(), size.getHeight()).constrainedWithin (window);
}

void Tooltips::restart (const juce::MouseEvent& event)
{
    // Small moves within one control keep a showing tip where it is.
    const auto at = event.getEventRelativeTo (this).getPosition();
    if (isVisible() && event.eventComponent == underPointer.getComponent() && at.getDistanceFrom (pointer) <= 12)
        return;

    dismiss();
    underPointer = event.eventComponent;
    pointer = at;
    startTimer (delayMs);
}

void Tooltips::dismiss()
{
    stopTimer();
    setVisible (false);
}

void Tooltips::timerCallback()
{
    stopTimer();
    if (underPointer == nullptr || ! underPointer->isShowing())
        return;

    const auto tip = findTip (*underPointer);
    shown = tip.text;
    if (shown.isEmpty())
        return;

    setBounds (placeFor (shown, getLocalArea (tip.owner, tip.owner->getLocalBounds()), pointer) + getPosition());
    toFront (false);
    setVisible (true);
    repaint();
}

void Tooltips::paint (juce::Graphics& g) { getLookAndFeel().drawTooltip (g, shown, getWidth(), getHeight()); }
