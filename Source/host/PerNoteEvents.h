#pragma once

#include "dsp/NoteMessages.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Notes with ids and per-note tuning and volume from a host that sends them (a
// CLAP host), on their way into the next block's MIDI: gathered as the host
// delivers them, then merged with the block's MIDI, in room reserved up front,
// so nothing allocates on the audio thread. What does not fit is dropped.
class PerNoteEvents
{
public:
    PerNoteEvents();

    // A note starting or ending at a sample of the next block; an id of -1 is none.
    void note (bool on, int sample, int noteId, int channel, int key, double velocity) noexcept;

    // A note's tuning (semitones) or volume (linear amplitude), addressed by id, or
    // by key and channel with -1 for any.
    void expression (NoteMessages::Kind kind, int sample, int noteId, int channel, int key, double value) noexcept;

    // The block's MIDI with what was gathered since the last block; the MIDI itself
    // when nothing was. Empties the gathering.
    juce::MidiBuffer& mergedWith (juce::MidiBuffer& midi) noexcept;

private:
    static constexpr int reservedBytes = 8 * 1024;
    static constexpr int mergedBytes = 32 * 1024;
    static constexpr int keyboardBytes = 1024;

    // Room an event of this size takes in a MidiBuffer: its time, length and bytes.
    static int footprint (int size) noexcept
    {
        return static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16)) + size;
    }

    void add (const juce::uint8* bytes, int size, int sample) noexcept;

    juce::MidiBuffer gathered, merged;
};
