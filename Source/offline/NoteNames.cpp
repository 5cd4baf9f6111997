#include "offline/NoteNames.h"

#include "state/NumberText.h"

#include <cmath>

namespace offline
{
namespace
{
constexpr int octaveOfMiddleC = 3;
constexpr int lowestOctave = -2;
} // namespace

juce::String noteName (int number) { return juce::MidiMessage::getMidiNoteName (number, true, true, octaveOfMiddleC); }

juce::String pitchName (int number, int cents)
{
    const auto nearest = number + static_cast<int> (std::lround (cents / 100.0));
    const auto named = juce::isPositiveAndBelow (nearest, 128) ? nearest : number;
    const auto rest = cents - 100 * (named - number);
    return noteName (named) + (rest == 0 ? juce::String() : (rest > 0 ? " +" : " ") + juce::String (rest) + " ct");
}

double pitchInHertz (int number, int cents) { return 440.0 * std::exp2 ((number - 69) / 12.0 + cents / 1200.0); }

std::optional<int> noteNumber (const juce::String& name)
{
    // A letter, an optional sharp or flat, and an octave.
    const auto text = name.trim();
    static const juce::String letters ("C D EF G A B");
    const auto letter = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (text[0]));
    if (text.isEmpty() || letter < 0 || text[0] == ' ')
        return std::nullopt; // the gaps in the letters are not notes

    auto rest = text.substring (1);
    auto pitchClass = letter;
    if (rest.startsWith ("#"))
        ++pitchClass;
    else if (rest.startsWith ("b"))
        --pitchClass;
    if (pitchClass != letter)
        rest = rest.substring (1);

    if (rest.isEmpty() || juce::CharacterFunctions::isWhitespace (rest[0]))
        return std::nullopt;

    const auto octave = NumberText::wholeNumber (rest);
    if (! octave)
        return std::nullopt;

    const auto number = (*octave - lowestOctave) * 12 + pitchClass;
    if (number < 0 || number > 127)
        return std::nullopt;
    return number;
}
} // namespace offline
