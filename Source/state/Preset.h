#pragma once

#include "state/Settings.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

// A preset, from the factory or the user's own: its name, the plain values of the
// parameters it sets (the others stay as they are) and, when it holds them, the
// instance's settings (none: loading leaves the settings as they are).
struct Preset
{
    juce::String name;
    std::map<juce::String, float> values; // parameter ID to plain value
    std::optional<Settings::Values> settings;
};
