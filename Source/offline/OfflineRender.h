#pragma once

// offline/: the instrument away from any host. A processor of its own plays
// timed events block by block into audio, which goes into a WAV file;
// rumo-render and the window's hit export both go through here, so the same
// sound gives the same samples. Built on the processor and the framework's
// audio formats; nothing below knows of it.

#include "PluginProcessor.h"

#include <functional>
#include <optional>
#include <vector>

namespace offline
{
struct Note
{
    int number = 36;
    double start = 0.0;  // seconds
    double length = 0.5; // seconds
    int velocity = 100;  // 1..127
};

// Each note's on and off, timed in seconds, in order.
juce::MidiMessageSequence eventsOf (const std::vector<Note>& notes);

// How a render runs.
struct Spec
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> tail; // seconds after the last event; otherwise until silent
};

// The longest a render that stops at silence runs past its last event. The
// longest decay held by the hold envelope falls silent 46 s after its release;
// the library's longest sound, 35 s after its note. Only notes that never end
// (a held note or pedal the events never lift) reach it.
inline constexpr double untilSilentLimit = 60.0; // seconds
// What reaches the limit still sounding fades out over its last moment rather
// than stopping on a loud sample.
inline constexpr double limitFadeSeconds = 0.05;

// How a render ended, for its caller to tell.
struct Ending
{
    bool reachedLimit = false; // still sounding untilSilentLimit after the last event, and faded out there

    // The line to show when it reached the limit, naming what was rendered.
    juce::String describe (const juce::String& what) const;
};

using Progress = std::function<void (double fractionDone)>;

// Plays the events through the processor block by block, then the tail, or until
// silent, at most untilSilentLimit past the last event. Given a start, the voices'
// first notes start from it, as a captured hit's did.
juce::AudioBuffer<float> render (RumoProcessor& processor,
                                 const juce::MidiMessageSequence& events,
                                 const Spec& spec,
                                 const Progress& progress = {},
                                 Ending* ending = nullptr,
                                 const std::optional<NoteStart>& start = std::nullopt);

// Writes the audio as WAV, 16 or 24-bit integer or 32-bit float, without ever
// leaving a partial file at the target.
juce::Result
writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth, const juce::File& target);

// The same file's bytes, for a stream that cannot seek back to its header.
juce::Result
writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth, juce::MemoryBlock& bytes);
} // namespace offline
