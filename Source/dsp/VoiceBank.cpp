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
    std::fill (std::begin (tails.amp), std::end (tails.amp), 0.0f);
    stealFade = static_cast<float> (PortableMath::exp (-1.0 / (VoiceConstants::stealFadeSeconds * sampleRate)));
    fadeInNext = 0;
}

VoiceBlock VoiceBank::blockFor (VoiceLanes& sounding, unsigned active) noexcept
{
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
    block.fadeInDecay = stealFade;

    // Bend multiplies the swept, gliding frequency; unbent it is exactly 1, which
    // leaves every sample as it is without the wheel. A settled glide adds nothing
    // that survives rounding: the frequency no longer changes, and the loop can
    // leave its chain of dependent steps out. Likewise a lane that holds nothing
    // back of its level.
    const auto bendRange = shape.bendRange;
    block.gliding = false;
    block.fadingIn = false;
    for (int l = 0; l < capacity; ++l)
    {
        if (((active >> l) & 1u) == 0)
            continue;

        sounding.bend[l] = (bendRange == 0 ? 1.0 : bendFactor (bendRange, sounding.wheel[l])) * sounding.tuning[l];
        sounding.depth[l] = block.depth * sounding.depthScale[l];
        const auto next = sounding.freq[l] + (sounding.target[l] - sounding.freq[l]) * block.glide;
        block.gliding = block.gliding || ! std::equal_to<double>() (next, sounding.freq[l]);
        block.fadingIn = block.fadingIn || ! std::equal_to<float>() (sounding.fadeIn[l], 0.0f);
    }
    return block;
}

void VoiceBank::renderLanes (VoiceLanes& sounding,
                             unsigned active,
                             const VoiceBlock& block,
                             juce::AudioBuffer<float>& buffer,
                             int startSample,
                             int numSamples) noexcept
{
    // A lane stops at the sample its level falls below the threshold, wherever the
    // block ends: the others run on without it.
    int sounds[capacity]{};
    for (int l = 0; l < capacity; ++l)
        if (((active >> l) & 1u) != 0)
            sounds[l] = samplesSounding (sounding, l, numSamples);

    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    for (int done = 0; active != 0 && done < numSamples;)
    {
        auto until = numSamples;
        for (int l = 0; l < capacity; ++l)
            if (((active >> l) & 1u) != 0)
                until = std::min (until, sounds[l]);

        VectorMath::renderVoices (
            sounding, active, block, left + done, right == nullptr ? nullptr : right + done, until - done);
        done = until;

        for (int l = 0; l < capacity; ++l)
            if (sounds[l] == done)
                active &= ~(1u << l);
    }
}

unsigned
VoiceBank::render (unsigned lanesToRender, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    fadeInNext = 0; // a voice handed over with no note after it fades nothing in later

    unsigned active = 0;
    for (int l = 0; l < count; ++l)
        if (((lanesToRender >> l) & 1u) != 0 && lanes.amp[l] >= VoiceConstants::silenceThreshold)
            active |= 1u << l;

    if (active == 0 || numSamples <= 0 || buffer.getNumChannels() == 0)
        return 0;

    renderLanes (lanes, active, blockFor (lanes, active), buffer, startSample, numSamples);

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

void VoiceBank::renderTails (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    unsigned active = 0;
    for (int t = 0; t < capacity; ++t)
        if (tails.amp[t] >= VoiceConstants::silenceThreshold)
            active |= 1u << t;

    if (active == 0 || numSamples <= 0 || buffer.getNumChannels() == 0)
        return;

    renderLanes (tails, active, blockFor (tails, active), buffer, startSample, numSamples);
}

void VoiceBank::handOver (int lane) noexcept
{
    if (lane < 0 || lane >= count || lanes.amp[lane] < VoiceConstants::silenceThreshold)
        return;

    // A tail that has faded, else the quietest, which is the least missed.
    auto tail = 0;
    for (int t = 0; t < capacity; ++t)
    {
        if (tails.amp[t] < VoiceConstants::silenceThreshold)
        {
            tail = t;
            break;
        }
        if (tails.amp[t] < tails.amp[tail])
            tail = t;
    }

    // The note goes on as it was, its filter's memory with it, fading out on top of
    // whatever release it had; the lane keeps its phase and pitch for the next note.
    lanes.copyLane (lane, tails, tail);
    tails.release[tail] = lanes.release[lane] * stealFade;
    tails.decayOnRelease[tail] = 0.0f;
    lanes.amp[lane] = 0.0f;
    lanes.punch[lane] = 0.0f;
    lanes.ic1[lane] = lanes.ic2[lane] = 0.0f;
    fadeInNext |= 1u << lane;
}

bool VoiceBank::takeFadeIn (int lane) noexcept
{
    const auto bit = 1u << lane;
    const auto fades = (fadeInNext & bit) != 0;
    fadeInNext &= ~bit;
    return fades;
}

int VoiceBank::samplesSounding (const VoiceLanes& lanes, int lane, int numSamples) noexcept
{
    // The level falls by the same two float multiplies per sample the kernels make,
    // each rounded down by at most a part in 2^24. Most blocks end far above the
    // threshold: a bound on the fall says so without stepping through the samples
    // (p^n >= 1 - n (1 - p) for a factor p per sample of at most 1).
    auto level = lanes.amp[lane];
    const auto coefficient = lanes.ampCoef[lane];
    const auto release = lanes.release[lane];
    const auto perSample = static_cast<double> (coefficient) * static_cast<double> (release);
    const auto kept = (1.0 - numSamples * (1.0 - perSample)) * (1.0 - 2.5e-7 * numSamples);
    if (kept > 0.0 && level * kept >= VoiceConstants::silenceThreshold)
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
