#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace peln::ui
{
// An outline around whichever control inside `area` has the keyboard focus,
// drawn over everything, so every control shows it alike. It takes no clicks.
// Controls that `drawnElsewhere` picks out (a part of the area with a ring of
// its own) are left to that ring.
class FocusRing : public juce::Component, private juce::FocusChangeListener
{
public:
    using Filter = std::function<bool (const juce::Component& focused)>;

    explicit FocusRing (juce::Component& area, Filter drawnElsewhere = nullptr);
    ~FocusRing() override;

    void paint (juce::Graphics& g) override;

private:
    void globalFocusChanged (juce::Component*) override { repaint(); }

    juce::Component& area;
    Filter drawnElsewhere;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
} // namespace peln::ui
