#pragma once

#include "offline/OfflineRender.h"
#include "state/Preset.h"

namespace offline
{
// Everything one output file is made from. rumo-render builds it from its flags,
// the window's export from the instance's own values and settings.
struct Job
{
    Preset sound;                     // its name, the values it sets (the rest at their defaults), its settings
    juce::MidiMessageSequence events; // timed in seconds
    Spec spec;
    int bitDepth = 24;       // 16 or 24 (integer PCM) or 32 (float)
    Microtuning microtuning; // the scale the keys follow; none: equal temperament

    // A captured hit made again as it sounded: the keys' frequencies as its note
    // took them, in place of the microtuning's, and the phase and pitch its voice
    // carried into it. Unset: as on a fresh instance.
    std::optional<KeyTable> keys;
    std::optional<NoteStart> start;
};

// What of a render passed full scale: its largest magnitude and how many samples
// (of every channel) an integer file had to clip.
struct Clipping
{
    float peak = 0.0f;
    int samples = 0;
};

Clipping clippingIn (const juce::AudioBuffer<float>& audio);

// What a run has to tell beside its result: what an integer file clipped, and
// whether the render was cut at its limit.
struct Outcome
{
    Clipping clipping;
    Ending ending;
};

// The job's audio, from a processor of its own on the calling thread.
juce::AudioBuffer<float> render (const Job& job, const Progress& progress = {}, Ending* ending = nullptr);

// Renders the job into the file, replacing it; a failure says why and leaves no
// file. Fills in what there is to tell.
juce::Result run (const Job& job, const juce::File& target, const Progress& progress = {}, Outcome* outcome = nullptr);

// The same into the file's bytes.
juce::Result run (const Job& job, juce::MemoryBlock& bytes, const Progress& progress = {}, Outcome* outcome = nullptr);

// The notes the job plays that its scale's keyboard mapping leaves unmapped, in
// order, each once: they play nothing.
std::vector<int> unmappedNotes (const Job& job);

// The one rule for the files the instrument names: the sound's name and, when the
// job plays a single note, that note ("Hard Knock C1.wav"), as it can stand in a
// file name.
juce::String fileName (const Job& job);
} // namespace offline
