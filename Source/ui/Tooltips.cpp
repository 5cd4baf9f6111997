#include "ui/Tooltips.h"

Tooltips::Tooltips (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
}

void Tooltips::setTipFor (const juce::Component& component, const juce::String& tip) { tips[&component] = tip; }

juce::String Tooltips::getTipFor (juce::Component& component)
{
    const auto given = tips.find (&component);
    if (given == tips.end())
        return juce::TooltipWindow::getTipFor (component);

    // As for the clients' own tips: none while a button is held or a dialog is up.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ||
        component.isCurrentlyBlockedByAnotherModalComponent())
        return {};
    return given->second;
}
