#pragma once

#include "state/Preset.h"

#include <vector>

// The factory presets, offered to the host as programs and in the editor.
namespace Presets
{
using Preset = ::Preset;

// The six presets in program order; built on first use and shared by every instance.
const std::vector<Preset>& getFactoryPresets();
} // namespace Presets
