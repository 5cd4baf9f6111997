#pragma once

#include "dsp/RumoVoice.h"
#include "dsp/VectorMath.h"

#include <array>

// Renders the voices side by side instead of one after another, each voice
// computing exactly what its own renderNextBlock computes.
//
// A voice's recursions (glide, sweep, phase, envelopes, punch, tone filter) are
// a chain of dependent steps per sample: one voice at a time, the processor
// waits on each link. Four voices in the lanes of vectors make one chain of
// four, and their sines are taken a stretch at a time in vector form
// (VectorMath::renderVoices). Each lane's output is added in voice order, so the
// sum is the one the voices make one after another, bit for bit.
class VoiceBank
{
public:
    static constexpr int lanes = VectorMath::VoiceLanes::size;

    void render (const juce::OwnedArray<juce::SynthesiserVoice>& voices,
                 juce::AudioBuffer<float>& buffer,
                 int startSample,
                 int numSamples) noexcept;

private:
    void renderGroup (
        RumoVoice* const* group, int count, juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
};
