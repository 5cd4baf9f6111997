#pragma once

// presets/: the user's own presets, their files and format, and the chooser's
// list of factory and user presets. Built on state/ (what a preset sets) and
// userfiles/ (where the files live).

#include "state/Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

// The user's own presets: one small XML file per preset in a folder of the
// user's data, holding the seven parameter values and the instance's settings.
// Files come from anywhere (users share them), so reading one checks everything
// before anything is applied, and says why a file is refused.
namespace UserPresets
{
inline constexpr int formatVersion = 1;
inline constexpr juce::int64 largestFile = 1 << 20; // bytes
inline constexpr int longestName = 64;              // characters
inline constexpr const char* fileSuffix = ".rumopreset";

// Overrides the folder, for tests and for users who keep their presets elsewhere.
inline constexpr const char* folderVariable = "PELN_RUMO_PRESET_DIR";

using Preset = ::Preset;

// $PELN_RUMO_PRESET_DIR, else "PELN Audio/PELN RUMO/Presets" in the user's data
// folder: $XDG_DATA_HOME, else ~/.local/share; on Windows, Documents.
juce::File folder();

// A name as it can stand in a file name: no path separators, control or reserved
// characters, no leading dots or spaces, at most longestName characters; empty
// when nothing of it is left.
juce::String sanitiseName (const juce::String& name);

// Why a name typed for a preset cannot be its name as it stands (sanitiseName
// would change more than the white space around it); empty when it can.
juce::String whyNotAName (const juce::String& name);

juce::File fileFor (const juce::File& presetFolder, const juce::String& name);

// The whole preset, or why the file is not one; a failed read gives no preset.
juce::Result read (const juce::File& file, Preset& preset);

// The same for a file's bytes; the name is left to the caller.
juce::Result parse (const void* data, size_t numBytes, Preset& preset);

// Written to a temporary file beside the target and renamed over it, so a crash
// never leaves half a preset. The name is sanitised; an empty one fails.
juce::Result write (const Preset& preset, const juce::File& presetFolder);

// One entry per preset file in the folder, sorted by name, with the reason for
// each file that cannot be loaded.
struct Entry
{
    juce::File file;
    juce::String name;
    juce::String problem; // empty when the file loads
};

std::vector<Entry> list (const juce::File& presetFolder);
} // namespace UserPresets
