#include "ui/FileChoosers.h"

namespace peln::ui
{
void launchOver (juce::FileChooser& chooser,
                 juce::Component& opener,
                 int flags,
                 std::function<void (const juce::FileChooser&)> callback)
{
    chooser.launchAsync (flags, std::move (callback));

    // The framework's dialog is the modal component on top once launched.
    auto* window = opener.getTopLevelComponent();
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        box != nullptr && window != nullptr && window->isShowing())
        box->centreAroundComponent (window, box->getWidth(), box->getHeight());
}
} // namespace peln::ui
