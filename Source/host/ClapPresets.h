#pragma once

// The presets as a CLAP host browses and loads them: the factory presets and the
// library's sounds inside the plug-in, named by a load key, and the user's preset
// files by their path. The discovery factory that lists them is built with the
// CLAP alone; loading is the chooser's, on the main thread.

#include "instance/Instance.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ClapPresets
{
// Where a preset is, as the discovery tells a host and the host asks for it back:
// the values of CLAP_PRESET_DISCOVERY_LOCATION_FILE and _PLUGIN.
enum LocationKind : uint32_t
{
    file = 0,
    plugin = 1
};

// A factory preset's load key is "program/" and its program, a library sound's
// "library/" and its name.
juce::String programKey (int program);
juce::String libraryKey (const juce::String& name);

// Loads the preset as the chooser does, one step of the undo history, or says why
// it cannot and changes nothing: a key the plug-in never gave, or a user file the
// chooser would refuse.
juce::Result load (Instance& instance, uint32_t kind, const char* location, const char* loadKey);
} // namespace ClapPresets
