#include "window/DialogHost.h"

DialogHost::DialogHost (juce::Component& owner, std::function<void()> whenPlaced)
    : window (owner)
    , placed (std::move (whenPlaced))
{
}

void DialogHost::open (const juce::String& title,
                       const juce::String& message,
                       const juce::StringArray& buttons,
                       std::optional<juce::String> askForName,
                       peln::ui::DialogPanel::Callback onClose)
{
    if (dialog == nullptr || ! dialog->isVisible())
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focusBeforeDialog = focused != nullptr && window.isParentOf (focused) ? focused : &window;
    }

    // The dialog closing may open the next one from its own callback, so the
    // closed one is kept until then rather than deleted under its own feet.
    closedDialog = std::move (dialog);
    if (closedDialog != nullptr)
        window.removeChildComponent (closedDialog.get());

    const auto thisDialog = ++dialogsOpened;
    auto closed = [this, thisDialog, onClose = std::move (onClose)] (int button, const juce::String& name)
    {
        if (onClose != nullptr)
            onClose (button, name);

        if (dialogsOpened == thisDialog && focusBeforeDialog != nullptr && focusBeforeDialog->isShowing())
            focusBeforeDialog->grabKeyboardFocus();
    };

    dialog =
        std::make_unique<peln::ui::DialogPanel> (title, message, buttons, std::move (askForName), std::move (closed));
    window.addAndMakeVisible (*dialog);
    placed();
    dialog->enterModalState (false); // the focus goes to its first control, once it shows
    dialog->focusFirstControl();
}
