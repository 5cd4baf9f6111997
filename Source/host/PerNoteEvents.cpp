#include "host/PerNoteEvents.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

void PerNoteEvents::note (bool on, int sample, int noteId, int channel, int key, double velocity) noexcept
{
    if (! juce::isPositiveAndBelow (key, 128))
        return;

    // In MIDI's steps, as a MIDI note sounds: a note and the same note by MIDI are
    // the same samples, and a note-on at velocity 0 ends the note, as in MIDI.
    const auto level = static_cast<float> (std::isfinite (velocity) ? juce::jlimit (0.0, 1.0, velocity) : 0.0);
    const auto steps = juce::MidiMessage::floatValueToMidiByte (level);

    NoteEvent event;
    event.kind = on && steps > 0 ? NoteEvent::Kind::noteOn : NoteEvent::Kind::noteOff;
    event.sample = std::max (0, sample);
    event.noteId = event.kind == NoteEvent::Kind::noteOn ? std::max (-1, noteId) : -1;
    event.channel = juce::jlimit (1, 16, channel + 1);
    event.key = key;
    event.value = static_cast<double> (steps * (1.0f / 127.0f));
    gathered.add (event);
}

void PerNoteEvents::expression (
    NoteEvent::Kind kind, int sample, int noteId, int channel, int key, double value) noexcept
{
    // -1 addresses any; a channel or key past the last addresses none.
    if (channel < -1 || channel > 15 || key < -1 || key > 127)
        return;

    NoteEvent event;
    event.kind = kind;
    event.sample = std::max (0, sample);
    event.noteId = std::max (-1, noteId);
    event.channel = channel < 0 ? -1 : channel + 1;
    event.key = key;
    event.value = value;
    gathered.add (event);
}
