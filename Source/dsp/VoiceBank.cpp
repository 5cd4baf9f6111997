#include "dsp/VoiceBank.h"

#include "dsp/VectorMath.h"

#include <functional>

namespace
{
constexpr std::equal_to<double> same;
} // namespace

void VoiceBank::render (const juce::OwnedArray<juce::SynthesiserVoice>& voices,
                        juce::AudioBuffer<float>& buffer,
                        int startSample,
                        int numSamples) noexcept
{
    // Groups of up to four sounding voices, in voice order; a voice that is not
    // a RumoVoice renders itself, in its place in the order.
    std::array<RumoVoice*, lanes> group{};
    int count = 0;

    auto flush = [&]
    {
        if (count > 0)
            renderGroup (group.data(), count, buffer, startSample, numSamples);
        count = 0;
    };

    for (auto* voice : voices)
    {
        auto* rumoVoice = dynamic_cast<RumoVoice*> (voice);

        if (rumoVoice == nullptr)
        {
            flush();
            voice->renderNextBlock (buffer, startSample, numSamples);
            continue;
        }

        if (rumoVoice->ampEnv < RumoVoice::silenceThreshold)
            continue;

        group[static_cast<size_t> (count++)] = rumoVoice;
        if (count == lanes)
            flush();
    }

    flush();
}

void VoiceBank::renderGroup (
    RumoVoice* const* group, int count, juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    // What every voice of the block shares: the instance's parameters and rate.
    const auto& first = *group[0];
    const auto rate = first.getSampleRate();
    const auto& params = *first.params;
    const auto depth = static_cast<double> (params.sweep->load()) * RumoVoice::sweepDepth;
    const auto glideCoef = RumoVoice::glideFactor (params.glide->load(), rate);
    const auto tone = params.tone->load();
    const auto bendRange = params.bendRange != nullptr ? params.bendRange->load() : 0;

    VectorMath::VoiceLanes s; // lanes past the group's voices stay silent and are never added
    for (int l = 0; l < count; ++l)
    {
        auto& v = *group[l];
        v.filter.setCutoff (tone);

        s.freq[l] = v.currentFreq;
        s.target[l] = v.targetFreq;
        s.glide[l] = glideCoef;
        s.bend[l] = RumoVoice::bendFactor (bendRange, v.wheelPosition);
        s.phase[l] = v.phase;
        s.pitch[l] = v.pitchEnv;
        s.pitchCoef[l] = v.pitchCoef;
        s.amp[l] = v.ampEnv;
        s.ampCoef[l] = v.ampCoef;
        s.release[l] = v.releasing ? v.releaseCoef : 1.0f; // x * 1.0f is x: the same as not multiplying
        s.punch[l] = v.punchLevel;
        s.gain[l] = v.velocityGain;
        s.ic1[l] = v.filter.ic1eq;
        s.ic2[l] = v.filter.ic2eq;
        s.a1[l] = v.filter.a1;
        s.a2[l] = v.filter.a2;
        s.a3[l] = v.filter.a3;
    }

    // A settled glide adds nothing that survives rounding: the frequency no longer
    // changes, and the loop can leave its chain of dependent steps out.
    VectorMath::VoiceBlock block{ depth, 1.0 / rate, false, RumoVoice::punchDecay, RumoVoice::oscillatorTwoPi };
    for (int l = 0; l < count; ++l)
        block.gliding = block.gliding || ! same (s.freq[l] + (s.target[l] - s.freq[l]) * s.glide[l], s.freq[l]);

    VectorMath::renderVoices (s,
                              block,
                              count,
                              buffer.getWritePointer (0, start),
                              buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr,
                              numSamples);

    for (int l = 0; l < count; ++l)
    {
        auto& v = *group[l];
        v.currentFreq = s.freq[l];
        v.phase = s.phase[l];
        v.pitchEnv = s.pitch[l];
        v.ampEnv = s.amp[l];
        v.punchLevel = s.punch[l];
        v.filter.ic1eq = s.ic1[l];
        v.filter.ic2eq = s.ic2[l];

        if (v.ampEnv < RumoVoice::silenceThreshold)
        {
            v.clearCurrentNote();
            v.filter.reset();
        }
    }
}
