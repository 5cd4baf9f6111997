#pragma once

#include <array>
#include <cstddef>

// What a host that names its notes (a CLAP host) sends per note beyond MIDI: notes
// with the ids they start, and a note's tuning or volume, for the note with an id
// or for notes by key and channel. A block's events wait here beside its MIDI, in
// room of their own and in the order of their samples, and the synthesiser plays
// them at their samples among the MIDI. Kept apart from the MIDI buffer on purpose:
// the framework turns each MIDI event into a MidiMessage, which keeps anything over
// eight bytes on the heap, and no host's own system-exclusive message can pass for
// one of these.
struct NoteEvent
{
    enum class Kind
    {
        noteOn,
        noteOff,
        tuning, // value: semitones
        volume  // value: linear amplitude
    };

    Kind kind = Kind::noteOn;
    int sample = 0;   // from the block's first
    int noteId = -1;  // -1: none (a note-on), or any note with the key and channel
    int channel = -1; // 1..16, or -1 for any
    int key = -1;     // 0..127, or -1 for any
    double value = 0.0;
};

class NoteEvents
{
public:
    // Far more than a block of a host's notes; what does not fit is dropped.
    static constexpr int capacity = 512;

    // Adds an event after every other at its sample or before it.
    void add (const NoteEvent& event) noexcept
    {
        if (count == capacity)
            return;

        auto at = count++;
        for (; at > 0 && events[static_cast<std::size_t> (at - 1)].sample > event.sample; --at)
            events[static_cast<std::size_t> (at)] = events[static_cast<std::size_t> (at - 1)];
        events[static_cast<std::size_t> (at)] = event;
    }

    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }

    const NoteEvent* begin() const noexcept { return events.data(); }
    const NoteEvent* end() const noexcept { return events.data() + count; }

private:
    std::array<NoteEvent, capacity> events{};
    int count = 0;
};
