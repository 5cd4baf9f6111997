#include "tuning/ScalaMapping.h"

#include "Tunings.h"

#include <algorithm>
#include <cmath>

namespace ScalaMapping
{
namespace
{
std::string refusedSize (const char* what)
{
    return std::string ("The ") + what + " is longer than " + std::to_string (maxTextBytes / 1024) + " KB.";
}

double soundingHertz (double hertz)
{
    return std::isfinite (hertz) ? std::clamp (hertz, lowestHertz, highestHertz) : highestHertz;
}
} // namespace

Outcome map (const std::string& scale, const std::string& mapping)
{
    Outcome outcome;

    if (scale.size() > maxTextBytes)
    {
        outcome.error = refusedSize ("scale");
        return outcome;
    }

    if (mapping.size() > maxTextBytes)
    {
        outcome.error = refusedSize ("keyboard mapping");
        return outcome;
    }

    try
    {
        const auto parsedScale = Tunings::parseSCLData (scale);
        const auto tuning = mapping.empty() ? Tunings::Tuning (parsedScale)
                                            : Tunings::Tuning (parsedScale, Tunings::parseKBMData (mapping), true);

        auto anySounding = false;
        for (int key = 0; key < 128; ++key)
        {
            const auto sounds = tuning.isMidiNoteMapped (key);
            outcome.hertz[static_cast<size_t> (key)] = sounds ? soundingHertz (tuning.frequencyForMidiNote (key)) : 0.0;
            anySounding = anySounding || sounds;
        }

        if (! anySounding)
        {
            outcome.error = "The keyboard mapping leaves every key unmapped.";
            return outcome;
        }

        outcome.mapped = true;
    }
    catch (const std::exception& e)
    {
        outcome.error = e.what();
    }
    catch (...)
    {
        outcome.error = "The scale could not be read.";
    }

    return outcome;
}
} // namespace ScalaMapping
