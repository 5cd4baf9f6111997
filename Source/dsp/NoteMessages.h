#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// What the synthesiser takes per note beyond MIDI, carried in its MIDI stream at
// the sample it happens, so it falls between the notes exactly where it belongs:
// the id of the note the next note-on starts, and a note's tuning or volume for
// the note with an id, or for notes by key and channel. Each is a system
// exclusive message under the non-commercial manufacturer id (0x7d), written
// into room the caller owns (no allocation) and read back by the synthesiser.
namespace NoteMessages
{
inline constexpr int maxSize = 24;

enum class Kind : juce::uint8
{
    noteId = 1,
    tuning = 2, // semitones
    volume = 3  // linear amplitude, 0..4
};

struct Message
{
    Kind kind = Kind::noteId;
    int noteId = -1;  // -1 (or below): any note with the key and channel
    int channel = -1; // 1..16, or -1 for any
    int key = -1;     // 0..127, or -1 for any
    double value = 0.0;
};

// Writes the message into `bytes` (maxSize of them); returns how many it took.
int write (const Message& message, juce::uint8* bytes) noexcept;

// The message a MIDI message carries, if it is one of these.
std::optional<Message> read (const juce::MidiMessage& midi) noexcept;
} // namespace NoteMessages
