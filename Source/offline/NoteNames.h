#pragma once

#include "dsp/KeyTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace offline
{
// A note's name as the window's keyboard shows it: C1 is 36, middle C (60) is C3,
// sharps as #.
juce::String noteName (int number);

// The pitch a note sounds at when tuned by so many cents, named by the nearest
// note and what is left: "A0" for C1 three semitones down, "C1 +37 ct".
juce::String pitchName (int number, int cents);
double pitchInHertz (int number, int cents);

// The same for a note under a scale's key table (when in use, else as above): the
// key's frequency tuned by so many cents, named by the nearest note.
juce::String pitchName (int number, int cents, const KeyTable& keys);
double pitchInHertz (int number, int cents, const KeyTable& keys);

// A name in that form, a flat (Bb-1) as good as a sharp, any case; nothing for a
// text that names no MIDI note.
std::optional<int> noteNumber (const juce::String& name);
} // namespace offline
