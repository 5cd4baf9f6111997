/*
 * Keeps the factory sounds in one table that is built on the first call and handed out by
 * reference from then on.
 */
#include "Presets.h"

#include "state/Params.h"

namespace Presets
{
const std::vector<Preset>& getFactoryPresets()
{
    using namespace Params;

    // No factory preset holds settings: choosing one leaves them as they are.
    const auto preset = [] (const char* name, std::map<juce::String, float> values) {
        return Preset{ name, std::move (values), std::nullopt };
    };

    // An entry lists only the parameters it names: Classic 808 gives no tone or glide. Position is
    // the program index, Classic 808 at 0 and Soft Sub at 5, so inserting an entry renumbers those
    // after it.
    static const std::vector<Preset> presets{
        preset ("Classic 808", { { sweep, 0.5f }, { punch, 0.4f }, { decay, 1.2f }, { drive, 0.45f } }),
        preset ("Long Boom", { { sweep, 0.4f }, { punch, 0.3f }, { decay, 3.0f }, { tone, 1200.0f }, { drive, 0.5f } }),
        preset ("Hard Knock",
                { { sweep, 0.9f }, { punch, 0.8f }, { decay, 0.6f }, { tone, 4000.0f }, { drive, 0.6f } }),
        preset ("Smooth Slide",
                { { sweep, 0.3f }, { punch, 0.2f }, { decay, 2.0f }, { glide, 0.7f }, { drive, 0.4f } }),
        preset ("Distorted",
                { { sweep, 0.6f }, { punch, 0.5f }, { decay, 1.0f }, { tone, 3500.0f }, { drive, 0.85f } }),
        preset ("Soft Sub", { { sweep, 0.15f }, { punch, 0.1f }, { decay, 1.8f }, { tone, 900.0f }, { drive, 0.2f } }),
    };

    return presets;
}
} // namespace Presets
