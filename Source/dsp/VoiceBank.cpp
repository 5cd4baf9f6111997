#include "dsp/VoiceBank.h"

#include "dsp/PortableMath.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <functional>

void VoiceBank::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    filter.prepare (sampleRate);
    glideCoefficient.reset();
    std::fill (std::begin (lanes.ic1), std::end (lanes.ic1), 0.0f);
    std::fill (std::begin (lanes.ic2), std::end (lanes.ic2), 0.0f);
}

unsigned
VoiceBank::render (unsigned lanesToRender, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    unsigned active = 0;
    for (int l = 0; l < count; ++l)
        if (((lanesToRender >> l) & 1u) != 0 && lanes.amp[l] >= VoiceConstants::silenceThreshold)
            active |= 1u << l;

    if (active == 0 || numSamples <= 0 || buffer.getNumChannels() == 0)
        return 0;

    // What every voice of the block shares: the instance's parameters and rate.
    filter.setCutoff (params.tone->load());
    const auto coefficients = filter.getCoefficients();
    VoiceBlock block;
    block.depth = static_cast<double> (params.sweep->load()) * VoiceConstants::sweepDepth;
    block.glide =
        glideCoefficient.get (params.glide->load(), [this] (float glide) { return glideFactor (glide, sampleRate); });
    block.secondsPerSample = 1.0 / sampleRate; // a multiply per sample instead of a divide
    block.punchDecay = VoiceConstants::punchDecay;
    block.twoPi = VoiceConstants::oscillatorTwoPi;
    block.a1 = coefficients.a1;
    block.a2 = coefficients.a2;
    block.a3 = coefficients.a3;

    // Bend multiplies the swept, gliding frequency; unbent it is exactly 1, which
    // leaves every sample as it is without the wheel. A settled glide adds nothing
    // that survives rounding: the frequency no longer changes, and the loop can
    // leave its chain of dependent steps out.
    const auto bendRange = shape.bendRange;
    block.gliding = false;
    for (int l = 0; l < count; ++l)
    {
        if (((active >> l) & 1u) == 0)
            continue;

        lanes.bend[l] = (bendRange == 0 ? 1.0 : bendFactor (bendRange, lanes.wheel[l])) * lanes.tuning[l];
        lanes.depth[l] = block.depth * lanes.depthScale[l];
        const auto next = lanes.freq[l] + (lanes.target[l] - lanes.freq[l]) * block.glide;
        block.gliding = block.gliding || ! std::equal_to<double>() (next, lanes.freq[l]);
    }

    // A lane stops at the sample its level falls below the threshold, wherever the
    // block ends: the others run on without it.
    int sounds[capacity]{};
    for (int l = 0; l < count; ++l)
        if (((active >> l) & 1u) != 0)
            sounds[l] = samplesSounding (l, numSamples);

    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    auto sounding = active;
    for (int done = 0; sounding != 0 && done < numSamples;)
    {
        auto until = numSamples;
        for (int l = 0; l < count; ++l)
            if (((sounding >> l) & 1u) != 0)
                until = std::min (until, sounds[l]);

        VectorMath::renderVoices (
            lanes, sounding, block, left + done, right == nullptr ? nullptr : right + done, until - done);
        done = until;

        for (int l = 0; l < count; ++l)
            if (sounds[l] == done)
                sounding &= ~(1u << l);
    }

    unsigned silenced = 0;
    for (int l = 0; l < count; ++l)
    {
        if (((active >> l) & 1u) != 0 && lanes.amp[l] < VoiceConstants::silenceThreshold)
        {
            silenced |= 1u << l;
            lanes.ic1[l] = lanes.ic2[l] = 0.0f;
        }
    }
    return silenced;
}

int VoiceBank::samplesSounding (int lane, int numSamples) const noexcept
{
    // The level falls by the same two float multiplies per sample the kernels make,
    // each rounded down by at most a part in 2^24. Most blocks end far above the
    // threshold: a bound on the fall says so without stepping through the samples.
    auto level = lanes.amp[lane];
    const auto coefficient = lanes.ampCoef[lane];
    const auto release = lanes.release[lane];
    const auto perSample = static_cast<double> (coefficient) * static_cast<double> (release);
    const auto rounding = 1.0 - 2.5e-7 * numSamples;
    if (rounding > 0.0 && level * std::pow (perSample, numSamples) * rounding >= VoiceConstants::silenceThreshold)
        return numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        if (level < VoiceConstants::silenceThreshold)
            return i;
        level = level * coefficient * release;
    }
    return numSamples;
}

double VoiceBank::pitchOf (int midiNoteNumber) const noexcept
{
    const auto key = keys.inUse ? keys.hertz[static_cast<size_t> (juce::jlimit (0, 127, midiNoteNumber))]
                                : PortableMath::noteInHertz (midiNoteNumber);
    return key * shape.tuneRatio;
}

double VoiceBank::bendFactor (int rangeSemitones, int wheelPosition) noexcept
{
    if (rangeSemitones == 0 || wheelPosition == VoiceConstants::wheelCentre)
        return 1.0;

    const auto position = juce::jlimit (0, 16383, wheelPosition);
    const auto semitones =
        rangeSemitones * static_cast<double> (position - VoiceConstants::wheelCentre) / VoiceConstants::wheelCentre;
    return PortableMath::exp2 (semitones / 12.0);
}

double VoiceBank::glideFactor (float glide, double sampleRate) noexcept
{
    const auto glideMs = glide * glide * VoiceConstants::glideMaxMs;

    if (glideMs < VoiceConstants::glideInstantMs)
        return 1.0;

    return 1.0 - PortableMath::exp (-1.0 / (glideMs * 0.001 * sampleRate));
}
