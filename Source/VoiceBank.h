#pragma once

#include "RumoVoice.h"

#include <array>

// Renders the voices side by side instead of one after another, each voice
// computing exactly what its own renderNextBlock computes.
//
// A voice's recursions (glide, sweep, phase, envelopes, punch, tone filter) are
// a chain of dependent multiply-adds per sample: one voice at a time, the
// processor waits on each link. Four voices in the lanes of one loop keep it
// busy, and the loop vectorises across the lanes. The sines, the costly part,
// are taken out of the loop: first every lane's phases for a stretch of
// samples, then all their sines at once in vector form, then the envelopes and
// the filter. Each lane's result is added to the output in voice order, so the
// sum is the one the voices make one after another, bit for bit.
class VoiceBank
{
public:
    static constexpr int lanes = 4;
    static constexpr int stretch = 128; // samples per pass

    void render (const juce::OwnedArray<juce::SynthesiserVoice>& voices,
                 juce::AudioBuffer<float>& buffer,
                 int startSample,
                 int numSamples) noexcept;

private:
    void renderGroup (
        RumoVoice* const* group, int count, juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

    // Interleaved by lane: the phase of lane l at sample n is at n * lanes + l,
    // replaced by its sine once the phases are done.
    alignas (64) std::array<double, lanes * stretch> angles{};
};
