#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace peln::ui
{
// An outline around whichever control inside `area` has the keyboard focus,
// drawn over everything, so every control shows it alike. It takes no clicks.
class FocusRing : public juce::Component, private juce::FocusChangeListener
{
public:
    explicit FocusRing (juce::Component& area);
    ~FocusRing() override;

    void paint (juce::Graphics& g) override;

private:
    void globalFocusChanged (juce::Component*) override { repaint(); }

    juce::Component& area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
} // namespace peln::ui
