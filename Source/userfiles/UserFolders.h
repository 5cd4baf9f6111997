#pragma once

#include <juce_core/juce_core.h>

// Where a user's own files live, by the desktop's rules: on Linux the XDG base
// directories, on Windows the roaming application data and the Documents folder.
enum class UserFolder
{
    config, // settings: $XDG_CONFIG_HOME or ~/.config; %APPDATA%
    data    // files the user makes and keeps: $XDG_DATA_HOME or ~/.local/share; Documents
};

// A path inside one of those folders. An override in the environment, for tests
// and for users who keep their files elsewhere, names the whole path and wins.
juce::File userFile (const char* overrideVariable, UserFolder folder, const juce::String& pathInside);
