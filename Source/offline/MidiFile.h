#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace offline
{
// The longest a song may play, in seconds: every time becomes a sample position.
inline constexpr double longestSong = 3600.0;

// The notes and controllers of a standard MIDI file, all tracks, timed in seconds;
// a file that is not one, or that plays longer than longestSong, fails with the
// reason and gives no events.
juce::Result readMidiFile (juce::InputStream& stream, juce::MidiMessageSequence& events);

// The same from a file on disk; the reason names the file.
juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& events);
} // namespace offline
