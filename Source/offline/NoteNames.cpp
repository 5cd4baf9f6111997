/*
 * Converts between MIDI note numbers, note names and frequencies. Naming a detuned pitch splits it
 * into the nearest note and leftover cents; with a key table in use the pitch first becomes a
 * frequency, then cents above note 0. Parsing goes the other way, from letter, accidental and
 * octave to a number. Nothing is kept between calls.
 */
#include "offline/NoteNames.h"

#include "state/NumberText.h"

#include <cmath>

namespace offline
{
namespace
{
constexpr int octaveOfMiddleC = 3;
// Follows from octaveOfMiddleC: 60 / 12 is 5, and 3 - 5 is -2. Change both together, or noteNumber
// no longer reverses noteName.
constexpr int lowestOctave = -2;
} // namespace

juce::String noteName (int number) { return juce::MidiMessage::getMidiNoteName (number, true, true, octaveOfMiddleC); }

namespace
{
juce::String nameWithRest (int number, int cents)
{
    return noteName (number) + (cents == 0 ? juce::String() : (cents > 0 ? " +" : " ") + juce::String (cents) + " ct");
}
} // namespace

juce::String pitchName (int number, int cents)
{
    // Halves round away from zero: 36 with 50 cents becomes C#1 -50 ct.
    const auto nearest = number + static_cast<int> (std::lround (cents / 100.0));
    // Past the keyboard's ends the note keeps its own name and all its cents: 127 with 100 gives
    // G8 +100 ct.
    const auto named = juce::isPositiveAndBelow (nearest, 128) ? nearest : number;
    return nameWithRest (named, cents - 100 * (named - number));
}

double pitchInHertz (int number, int cents) { return 440.0 * std::exp2 ((number - 69) / 12.0 + cents / 1200.0); }

juce::String pitchName (int number, int cents, const KeyTable& keys)
{
    if (! keys.inUse)
        return pitchName (number, cents);

    const auto hertz = pitchInHertz (number, cents, keys);
    // Also catches NaN; the logarithm below needs a positive frequency.
    if (! (hertz > 0.0))
        return noteName (number);

    // Cents above note 0, named by the nearest note within the keyboard.
    const auto fromNoteZero = 6900.0 + 1200.0 * std::log2 (hertz / 440.0);
    const auto named = juce::jlimit (0, 127, static_cast<int> (std::lround (fromNoteZero / 100.0)));
    return nameWithRest (named, static_cast<int> (std::lround (fromNoteZero - 100.0 * named)));
}

double pitchInHertz (int number, int cents, const KeyTable& keys)
{
    if (! keys.inUse || ! juce::isPositiveAndBelow (number, 128))
        return pitchInHertz (number, cents);

    return keys.hertz[static_cast<size_t> (number)] * std::exp2 (cents / 1200.0);
}

std::optional<int> noteNumber (const juce::String& name)
{
    // A letter, an optional sharp or flat, and an octave.
    const auto text = name.trim();
    // Each letter's index is its semitone above C: E is 4, F is 5.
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

    // Bb-1 is (-1 + 2) * 12 + 10 = 22. Cb3 has pitch class -1 and gives 59, the same as B2.
    const auto number = (*octave - lowestOctave) * 12 + pitchClass;
    if (number < 0 || number > 127)
        return std::nullopt;
    return number;
}
} // namespace offline
