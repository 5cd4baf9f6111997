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

// The keys' frequencies from a built tuning; a tuning that leaves every key
// unmapped maps nothing.
Outcome& mapped (Outcome& outcome, const Tunings::Tuning& tuning)
{
    auto anySounding = false;
    for (int key = 0; key < 128; ++key)
    {
        const auto sounds = tuning.isMidiNoteMapped (key);
        outcome.hertz[static_cast<size_t> (key)] = sounds ? soundingHertz (tuning.frequencyForMidiNote (key)) : 0.0;
        anySounding = anySounding || sounds;
    }

    if (anySounding)
        outcome.mapped = true;
    else
        outcome.error = "The keyboard mapping leaves every key unmapped.";
    return outcome;
}

// What makes a keyboard mapping one the library would take too long over, or
// read outside its tables for: its notes are MIDI notes, its keys degrees of the
// scale at most a few periods up, and its reference a frequency.
std::string unusable (const Tunings::KeyboardMapping& keyboard, const Tunings::Scale& scale)
{
    const auto isKey = [] (int note) { return note >= 0 && note < 128; };
    if (! isKey (keyboard.middleNote) || ! isKey (keyboard.tuningConstantNote) || ! isKey (keyboard.firstMidi) ||
        ! isKey (keyboard.lastMidi))
        return "The keyboard mapping's notes are not all MIDI notes (0 to 127).";

    if (! (std::isfinite (keyboard.tuningFrequency) && keyboard.tuningFrequency > 0.0))
        return "The keyboard mapping's reference frequency is not a frequency.";

    if (keyboard.count < 0 || keyboard.count > 128)
        return "The keyboard mapping's size is out of range.";

    if (keyboard.octaveDegrees < 0 || keyboard.octaveDegrees > scale.count)
        return "The keyboard mapping's period is a degree the scale does not have.";

    constexpr int mostPeriodsUp = 8;
    for (const auto key : keyboard.keys)
        if (key < -1 || key > scale.count * mostPeriodsUp)
            return "The keyboard mapping maps a key to a degree the scale does not reach.";

    return {};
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
        if (mapping.empty())
            return mapped (outcome, Tunings::Tuning (parsedScale));

        const auto keyboard = Tunings::parseKBMData (mapping);
        if (const auto why = unusable (keyboard, parsedScale); ! why.empty())
        {
            outcome.error = why;
            return outcome;
        }

        // A mapping whose tuning note is a key it leaves out is refused (the library's
        // search for the nearest mapped key reads before its table when that key is
        // the first), rather than tuned from a neighbour.
        return mapped (outcome, Tunings::Tuning (parsedScale, keyboard, false));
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
