#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The factory presets, offered to the host as programs and in the editor.
namespace Presets
{
struct Preset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values; // parameter ID and plain value, applied in order
};

// The six presets in program order; built on first use and shared by every instance.
const std::vector<Preset>& getFactoryPresets();
} // namespace Presets
