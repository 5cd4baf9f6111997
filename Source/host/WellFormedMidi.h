#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// The host's MIDI for a block, as the framework's MIDI classes accept it: each
// event a channel or system message of its status byte's length with seven-bit
// data bytes, or a system-exclusive or meta event. An event cut short or carrying
// a data byte with its top bit set is dropped: the framework asserts on it and
// reads past its end. System-exclusive and meta events are dropped as well: they
// mean nothing to the instrument, and the framework's MIDI classes keep any event
// over eight bytes on the heap. A block with none of those (every block from a
// well-behaved host) passes through untouched; a block with one is copied without it into
// room reserved up front, so the audio thread never allocates. What does not fit
// that room is dropped too.
//
// A controller taken by a MIDI-learn binding is dropped the same way: it moves its
// parameter and means nothing else to the instrument.
class WellFormedMidi
{
public:
    // Controller numbers 0 to 127, one bit each.
    struct TakenControllers
    {
        std::uint64_t low = 0, high = 0;

        bool any() const noexcept { return (low | high) != 0; }
        bool takes (const juce::MidiMessageMetadata& event) const noexcept;
    };

    // Room for some two thousand notes, plus what the on-screen keyboard adds to
    // the same buffer afterwards.
    static constexpr int keptBytes = 16 * 1024;
    static constexpr int roomForKeyboard = 1024;

    WellFormedMidi();

    // The block's events to play: `incoming` itself, or the kept copy.
    juce::MidiBuffer& of (juce::MidiBuffer& incoming, TakenControllers taken) noexcept;
    juce::MidiBuffer& of (juce::MidiBuffer& incoming) noexcept;

    static bool isWellFormed (const juce::MidiMessageMetadata& event) noexcept;

    // Well formed, and a channel or system message the instrument may act on.
    static bool isPlayed (const juce::MidiMessageMetadata& event) noexcept;

private:
    juce::MidiBuffer copy;
};
