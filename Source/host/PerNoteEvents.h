#pragma once

#include "dsp/NoteEvents.h"

// Notes with ids and per-note tuning and volume from a host that sends them (a
// CLAP host), gathered as the host delivers them for the next block, checked and
// put in the synthesiser's terms. Nothing allocates: the room is the gathering's own.
class PerNoteEvents
{
public:
    // A note starting or ending at a sample of the next block; an id of -1 is none.
    // Channels count from 0 and keys from 0 to 127, as the host sends them.
    void note (bool on, int sample, int noteId, int channel, int key, double velocity) noexcept;

    // A note's tuning (semitones) or volume (linear amplitude), addressed by id, or
    // by key and channel with -1 for any.
    void expression (NoteEvent::Kind kind, int sample, int noteId, int channel, int key, double value) noexcept;

    // What was gathered for the block to play; emptied once it has.
    const NoteEvents& forBlock() const noexcept { return gathered; }
    void played() noexcept { gathered.clear(); }

private:
    NoteEvents gathered;
};
