#pragma once

#include "ui/DialogPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// The window's questions, asked inside it: one small modal dialog at a time, a
// child of the window over its parts. The control that had the focus gets it back
// when the last of a chain of dialogs closes (one may open the next from its
// callback); the window when none inside it had.
class DialogHost
{
public:
    // placed: what the window does once a dialog is among its children, to put
    // what stays over it (the focus outline) on top and to lay it out.
    DialogHost (juce::Component& window, std::function<void()> placed);

    // A name field is shown when askForName is set.
    void open (const juce::String& title,
               const juce::String& message,
               const juce::StringArray& buttons,
               std::optional<juce::String> askForName,
               peln::ui::DialogPanel::Callback onClose);

    // The dialog last opened, if any, for the window to lay out over itself.
    peln::ui::DialogPanel* current() const noexcept { return dialog.get(); }

private:
    juce::Component& window;
    std::function<void()> placed;
    std::unique_ptr<peln::ui::DialogPanel> dialog, closedDialog;
    juce::Component::SafePointer<juce::Component> focusBeforeDialog; // gets the focus back when the dialogs close
    int dialogsOpened = 0;

    JUCE_DECLARE_NON_COPYABLE (DialogHost)
};
