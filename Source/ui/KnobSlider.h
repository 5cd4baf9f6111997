#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace peln::ui
{
// A rotary knob that the keys move too, once it has the focus: the arrows by a
// step (with Shift a fine one), Page Up and Page Down by a coarse one, Home and
// End to its ends, Delete or Backspace to its default (what a double-click
// gives). Each key is a whole change, as one drag is. Its tooltip says what it
// does (its accessible description), its value and its keys.
class KnobSlider : public juce::Slider
{
public:
    // Shares of the knob's travel.
    static constexpr double step = 0.01, fineStep = 0.001, coarseStep = 0.1;

    KnobSlider();

    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;

private:
    // The value box is typed into on a double-click; the Tab key goes from knob to
    // knob. The framework makes the box focusable whenever it rebuilds or enables it.
    void childrenChanged() override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void keepValueBoxOutOfTabOrder();
};
} // namespace peln::ui
