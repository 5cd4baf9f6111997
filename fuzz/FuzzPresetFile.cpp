// Any bytes as a user preset file, as the preset list reads it: the file is
// either refused with a reason and nothing taken from it, or every value it
// holds is a parameter's, finite and inside the range, and the settings listed.

#include "FuzzCommon.h"
#include "presets/UserPresets.h"
#include "state/Params.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    UserPresets::Preset preset;
    preset.name = "untouched";
    const auto result = UserPresets::parse (data, size, preset);

    if (result.failed())
    {
        fuzz::require (result.getErrorMessage().isNotEmpty(), "a refused file says why");
        fuzz::require (preset.name == "untouched" && preset.values.empty() && ! preset.settings,
                       "nothing of a refused file is taken");
        return 0;
    }

    for (const auto& [id, value] : preset.values)
    {
        const auto* spec = Params::find (id);
        fuzz::require (spec != nullptr, "a known parameter");
        fuzz::require (std::isfinite (value) && value >= spec->min && value <= spec->max, "a value inside the range");
    }

    if (preset.settings)
        fuzz::require (Settings::isValid (*preset.settings), "every setting at one of its values");

    return 0;
}
