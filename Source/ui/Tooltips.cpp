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

juce::String Tooltips::getTipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ||
        component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    for (auto* c = &component; c != nullptr && c != &parent; c = c->getParentComponent())
    {
        if (const auto given = tips.find (c); given != tips.end())
            return given->second;
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            if (const auto tip = client->getTooltip(); tip.isNotEmpty())
                return tip;
    }
    return {};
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

    shown = getTipFor (*underPointer);
    if (shown.isEmpty())
        return;

    // Placed as the framework places its tips, beside the pointer and inside the
    // window; worked out in this component's own units, which the window may scale.
    const auto window = getLocalArea (&parent, parent.getLocalBounds());
    setBounds (getLookAndFeel().getTooltipBounds (shown, pointer, window) + getPosition());
    toFront (false);
    setVisible (true);
    repaint();
}

void Tooltips::paint (juce::Graphics& g) { getLookAndFeel().drawTooltip (g, shown, getWidth(), getHeight()); }
