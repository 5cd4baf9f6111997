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

using Progress = std::function<void (double fractionDone)>;

// Plays the events through the processor block by block, then the tail, at most
// RumoProcessor::tailSeconds past the last event when it stops at silence. Given
// a start, the voices' first notes start from it, as a captured hit's did.
juce::AudioBuffer<float> render (RumoProcessor& processor,
                                 const juce::MidiMessageSequence& events,
                                 const Spec& spec,
                                 const Progress& progress = {},
                                 const std::optional<NoteStart>& start = std::nullopt);

// Writes the audio as WAV, 16 or 24-bit integer or 32-bit float, without ever
// leaving a partial file at the target.
juce::Result
writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth, const juce::File& target);
} // namespace offline
