#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// The window's tooltips: every tooltip client's own, and tips given here for the
// framework's components that are not clients (the keyboard), without deriving
// from them.
class Tooltips : public juce::TooltipWindow
{
public:
    Tooltips (juce::Component* parent, int delayMs);

    void setTipFor (const juce::Component& component, const juce::String& tip);

    juce::String getTipFor (juce::Component& component) override;

private:
    std::map<const juce::Component*, juce::String> tips;
};
