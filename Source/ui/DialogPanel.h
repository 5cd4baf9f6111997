#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace peln::ui
{
// A small modal question drawn inside the window over a dimmed copy of it: a
// title, a message, an optional name field and a row of buttons. Living inside
// the window, it scales with it and goes when the window closes, and a host
// never sees a window of its own.
//
// While it shows, the keyboard focus stays inside it: focus that lands on the
// window behind (a menu closing hands it back to the control that opened the
// menu) comes back to the name field, or else the first button.
class DialogPanel : public juce::Component, private juce::FocusChangeListener
{
public:
    // The buttons give 1, 2, ... in order, except that the last of two or more
    // gives 0 and is the one Escape presses; Return presses the first.
    using Callback = std::function<void (int button, const juce::String& name)>;

    DialogPanel (juce::String title,
                 juce::String message,
                 const juce::StringArray& buttonTexts,
                 std::optional<juce::String> name,
                 Callback onClose);
    ~DialogPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Closes the dialog as if the button giving this result were pressed.
    void choose (int result);

    const juce::String& getMessage() const noexcept { return message; }
    juce::TextEditor* getNameField() noexcept { return nameField.get(); }
    int getNumButtons() const noexcept { return buttons.size(); }
    juce::Button& getButton (int index) { return *buttons[index]; }
    juce::Rectangle<int> getPanelBounds() const;

    // Gives the focus to the name field, or else the first button, once the dialog shows.
    void focusFirstControl();

private:
    int resultOf (int buttonIndex) const noexcept;
    void globalFocusChanged (juce::Component* focused) override;

    juce::String title, message;
    std::unique_ptr<juce::TextEditor> nameField;
    juce::OwnedArray<juce::TextButton> buttons;
    Callback onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogPanel)
};

// How a part of the window asks its owner to open a dialog; a name field is
// shown when askForName is set.
using OpenDialog = std::function<void (const juce::String& title,
                                       const juce::String& message,
                                       const juce::StringArray& buttons,
                                       std::optional<juce::String> askForName,
                                       DialogPanel::Callback onClose)>;
} // namespace peln::ui
