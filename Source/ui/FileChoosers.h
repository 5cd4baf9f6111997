#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace peln::ui
{
// Opens a file chooser for the part of the window that asks for it. Where no
// desktop dialog is installed, the framework draws its own in a window of its own
// and centres it on the application's active window, or on the screen when that
// is none of its own (a plug-in in a host, or a window not active yet): it is
// moved over the window it was opened from, the opener's top-level component.
void launchOver (juce::FileChooser& chooser,
                 juce::Component& opener,
                 int flags,
                 std::function<void (const juce::FileChooser&)> callback);
} // namespace peln::ui
