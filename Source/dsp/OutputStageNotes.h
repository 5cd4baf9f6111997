#pragma once

#include "dsp/KeyTable.h"
#include "dsp/NoteEvents.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// What the output stage's drive follows when it follows velocity: the block's note starts.
namespace OutputStageNotes
{
// Every note the voices start in the block, in the order they start them (MIDI
// before a host's note events of the same sample), as started (sample, velocity):
// a note-on of a key that sounds, at the sample the synthesiser plays it (MIDI
// before the block's first sample never plays; anything after its last plays at
// its end), with the velocity the voice takes. Reads the raw bytes: turning an
// event into a MidiMessage may allocate.
template <typename Started>
inline void forEachNoteStart (const juce::MidiBuffer& midi,
                              const NoteEvents& notes,
                              const KeyTable& keys,
                              int numSamples,
                              Started&& started) noexcept
{
    auto note = notes.begin();
    const auto playNotesBefore = [&] (int sample)
    {
        for (; note != notes.end() && juce::jlimit (0, numSamples, note->sample) < sample; ++note)
            if (note->kind == NoteEvent::Kind::noteOn && keys.sounds (note->key))
                started (juce::jlimit (0, numSamples, note->sample),
                         std::isfinite (note->value) ? juce::jlimit (0.0f, 1.0f, static_cast<float> (note->value))
                                                     : 0.0f);
    };

    for (const auto event : midi)
    {
        if (event.samplePosition < 0)
            continue;
        const auto at = std::min (event.samplePosition, numSamples);
        playNotesBefore (at);
        if (event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0 &&
            keys.sounds (event.data[1] & 0x7f))
            started (at, (event.data[2] & 0x7f) * (1.0f / 127.0f)); // as MidiMessage::getFloatVelocity()
    }
    playNotesBefore (numSamples + 1);
}
} // namespace OutputStageNotes
