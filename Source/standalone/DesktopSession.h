#pragma once

#include <juce_core/juce_core.h>

// What the Standalone app needs of the desktop it starts in, which differs by system.
namespace DesktopSession
{
// Why there is no display to put the window on, and what to do about it: one line.
juce::String noDisplayReason();

// Silences the JACK library's messages on standard error, where the app plays
// through JACK: it writes whenever it finds no server, the usual case on a desktop
// without JACK. Done before the framework looks for one; the app's window says
// itself when no output is open.
void quietenJack();
} // namespace DesktopSession
