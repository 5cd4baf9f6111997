#pragma once

// Where a voice's note starts beside its key and the settings: the sine's phase
// (0..1 of a cycle) and the pitch it glides from, in hertz (0: the note's own).
// A voice carries both over from its note before, so the same key at the same
// settings can start differently; a hit made again as it sounded starts here.
struct NoteStart
{
    double phase = 0.0;
    double hertz = 0.0;
};
