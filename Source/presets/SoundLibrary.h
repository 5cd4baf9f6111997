#pragma once

#include "state/Preset.h"

#include <vector>

// The library of sounds beyond the six factory presets, built into the plug-in:
// each a whole sound (all seven values and every setting, the scale aside) in a
// named category. The chooser lists them by category after the factory presets;
// the host's programs stay the six.
namespace SoundLibrary
{
struct Sound
{
    juce::String category;
    Preset preset;
};

// Category by category, in the chooser's order; built on first use and shared.
const std::vector<Sound>& sounds();

// The sound of that name, or nullptr.
const Sound* find (const juce::String& name);
} // namespace SoundLibrary
