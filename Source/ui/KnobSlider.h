#pragma once

#include "ui/MenuSlider.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <optional>

namespace peln::ui
{
// A rotary knob that the keys move too, once it has the focus: the arrows by a
// step (with Shift a fine one), Page Up and Page Down by a coarse one, Home and
// End to its ends, Delete or Backspace to its default (what a double-click
// gives). Each key is a whole change, as one drag is. Its tooltip says what it
// does (its accessible description), its value and its keys.
//
// Its value box gives the focus back to the knob when it closes, whether the
// value was taken, refused or Escape pressed, so the keys go on where they were.
class KnobSlider : public MenuSlider, private juce::Label::Listener
{
public:
    // Shares of the knob's travel.
    static constexpr double step = 0.01, fineStep = 0.001, coarseStep = 0.1;

    KnobSlider();
    ~KnobSlider() override;

    // What typed text stands for: a value, or why it stands for none.
    struct Typed
    {
        std::optional<double> value;
        juce::String refusal;
    };

    // Reads what is typed into the value box. A refusal keeps the value as it was
    // and shows why beside the knob; without a reader the framework's text
    // conversion reads it.
    std::function<Typed (const juce::String&)> readTyped;

    // How a typed value is read, for the tooltip.
    juce::String typingHint;

    // Where the refusal shows, beside the knob: a parent big enough for a few
    // lines, such as the window, which moves and scales it with the knob. The
    // knob's top-level component when none is given.
    juce::Component* refusalPlace = nullptr;

    // More for the tooltip to say, as things stand when it shows; empty says nothing.
    std::function<juce::String()> moreTip;

    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;
    double getValueFromText (const juce::String& text) override;

    // The last refusal shown, while it shows; empty otherwise. It goes when a
    // good value is typed or the value changes.
    juce::String getRefusalShown() const;

    // A refusal as its bubble shows it: word-wrapped, each number kept on the line of its unit.
    static juce::AttributedString refusalText (const juce::String& refusal);
    static constexpr juce::juce_wchar noBreakSpace = 0xa0;

private:
    // The value box is typed into on a double-click; the Tab key goes from knob to
    // knob. The framework makes the box focusable whenever it rebuilds or enables it.
    void childrenChanged() override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void keepValueBoxOutOfTabOrder();
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label*, juce::TextEditor& box) override;
    void showRefusal (const juce::String& refusal);
    void hideRefusal();
    void valueChanged() override;

    std::unique_ptr<juce::BubbleMessageComponent> refusalBubble;
    juce::String refusalShown;
};
} // namespace peln::ui
