#include "dsp/OutputStage.h"

#include "dsp/PortableMath.h"
#include "dsp/VectorMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
const double biasTanh = PortableMath::tanh (OutputStage::bias);
const double biasIntegral = PortableMath::log (PortableMath::cosh (OutputStage::bias));

// Exact comparisons on purpose: an input that repeats bit for bit (silence, held
// DC) costs no log/cosh, and anything else takes the full step.
constexpr std::equal_to<double> same;

// The shaper's output for an input that repeats the last, or lies too close to
// it for the difference quotient of ln(cosh) to be accurate: tanh of the input,
// or of the midpoint of the two.
inline double repeatOrMidpoint (double u, double u1) noexcept
{
    if (same (u, u1))
        return same (u, OutputStage::bias) ? biasTanh : PortableMath::tanh (u);

    return PortableMath::tanh ((u + u1) * 0.5);
}
// The largest magnitude among the samples: the framework's getMagnitude for
// the finite samples the stage puts out, without its set-up per call.
float peakOf (const float* x, int numSamples) noexcept
{
#if defined(__SSE2__)
    auto peak = 0.0f;
    auto i = 0;
    if (numSamples >= 4)
    {
        const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto lanes = _mm_setzero_ps();
        for (; i + 4 <= numSamples; i += 4)
            lanes = _mm_max_ps (lanes, _mm_and_ps (_mm_loadu_ps (x + i), magnitude));
        lanes = _mm_max_ps (lanes, _mm_movehl_ps (lanes, lanes));
        lanes = _mm_max_ss (lanes, _mm_shuffle_ps (lanes, lanes, 1));
        peak = _mm_cvtss_f32 (lanes);
    }
    for (; i < numSamples; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
#else
    const auto range = juce::FloatVectorOperations::findMinAndMax (x, numSamples);
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
#endif
}
} // namespace

void OutputStage::reset (double sampleRate) noexcept
{
    driveSmoothed.reset (sampleRate, rampSeconds);
    volumeSmoothed.reset (sampleRate, rampSeconds);
    dcFilter.reset (sampleRate);
    character.reset (sampleRate);
    silentSamples = restingSamples;

    // Silence puts the shaper's input at the bias point, so resting there means
    // silence in gives exactly silence out, from the first sample on.
    for (int slot = 0; slot < 2; ++slot)
    {
        shaperPrevInput[slot] = bias;
        shaperPrevIntegral[slot] = biasIntegral;
    }
}

void OutputStage::startAt (float drive, float volumeDb) noexcept
{
    driveSmoothed.setCurrentAndTargetValue (driveFactor (drive));
    volumeSmoothed.setCurrentAndTargetValue (
        volumeGain.get (volumeDb, [] (float db) { return PortableMath::decibelsToGain (db); }));
}

float OutputStage::process (juce::AudioBuffer<float>& buffer,
                            int numOutputChannels,
                            float drive,
                            float volumeDb) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    const auto numChannels = std::min (numOutputChannels, buffer.getNumChannels());

    driveSmoothed.setTargetValue (driveFactor (drive));
    volumeSmoothed.setTargetValue (
        volumeGain.get (volumeDb, [] (float db) { return PortableMath::decibelsToGain (db); }));

    const auto plain = character.beginBlock();

    // Channels that come out as the first does are copied from it once it is
    // finished (shaped, filtered and scaled: each step treats them alike), and
    // the peak is then the first's alone.
    auto copiesPending = false;

    if (numChannels > 0)
    {
        auto copyFirst = false;
        if (plain)
        {
            // The voices write the same to every channel. A second channel that holds
            // what the first holds, with the same shaper state and no drive ramp under
            // way, comes out as the first does: it is copied, not shaped again. Equal
            // bytes are equal samples; the rare -0 beside a 0 is shaped again, alike.
            const auto sameShaper = std::equal_to<double>() (shaperPrevInput[0], shaperPrevInput[1]) &&
                                    std::equal_to<double>() (shaperPrevIntegral[0], shaperPrevIntegral[1]);
            copyFirst = numChannels > 1 && sameShaper && ! driveSmoothed.isSmoothing();
            for (int channel = 1; channel < numChannels && copyFirst; ++channel)
                copyFirst = std::memcmp (buffer.getReadPointer (0),
                                         buffer.getReadPointer (channel),
                                         sizeof (float) * static_cast<size_t> (numSamples)) == 0;

            const auto rampAtStart = driveSmoothed;
            shapeChannel (buffer.getWritePointer (0), numSamples, 0);
            const auto rampAfter = driveSmoothed;

            for (int channel = 1; channel < numChannels && ! copyFirst; ++channel)
            {
                if (rampPerFrame)
                    driveSmoothed = rampAtStart;
                shapeChannel (buffer.getWritePointer (channel), numSamples, 1);
            }

            if (rampPerFrame)
                driveSmoothed = rampAfter;

            if (copyFirst)
            {
                shaperPrevInput[1] = shaperPrevInput[0];
                shaperPrevIntegral[1] = shaperPrevIntegral[0];
                copiesPending = true;
            }
        }
        else
        {
            copyFirst = character.process (buffer, numChannels, numSamples, driveSmoothed, volumeSmoothed);
        }

        if (dcFilter.isActive())
        {
            const auto copyFiltered = copyFirst && dcFilter.slotsAgree();
            if (copiesPending && ! copyFiltered)
            {
                for (int channel = 1; channel < numChannels; ++channel)
                    buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
                copiesPending = false;
            }

            dcFilter.process (buffer.getWritePointer (0), numSamples, 0);

            for (int channel = 1; channel < numChannels && ! copiesPending; ++channel)
            {
                if (copyFiltered)
                    buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
                else
                    dcFilter.process (buffer.getWritePointer (channel), numSamples, 1);
            }

            if (copyFiltered)
                dcFilter.copyFirstSlot();
        }
    }

    if (plain)
        applyVolume (buffer, copiesPending ? 1 : numChannels, numSamples);
    else
        character.limitToCeiling (buffer, numChannels, numSamples);

    if (copiesPending)
    {
        for (int channel = 1; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        if (numChannels == buffer.getNumChannels())
            return peakOf (buffer.getReadPointer (0), numSamples);
    }

    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
}

float OutputStage::processPart (juce::AudioBuffer<float>& buffer,
                                int numOutputChannels,
                                int startSample,
                                int numSamples,
                                float drive,
                                float volumeDb) noexcept
{
    // Counted on what comes in, before it is shaped: its last samples that are exactly nothing.
    const auto numChannels = std::min (numOutputChannels, buffer.getNumChannels());
    auto trailing = numSamples;
    for (int channel = 0; channel < numChannels && trailing > 0; ++channel)
    {
        const auto* x = buffer.getReadPointer (channel, startSample);
        auto zeros = 0;
        while (zeros < trailing && std::equal_to<float>() (x[numSamples - 1 - zeros], 0.0f))
            ++zeros;
        trailing = zeros;
    }
    silentSamples = trailing == numSamples ? std::min (restingSamples, silentSamples + numSamples)
                                           : std::min (restingSamples, trailing);

    // Refers to the block's own channels: up to 32 of them need no allocation.
    juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), startSample, numSamples);
    rampPerFrame = true;
    const auto peak = process (part, numOutputChannels, drive, volumeDb);
    rampPerFrame = false;
    return peak;
}

void OutputStage::startNote (float drive) noexcept
{
    if (silentSamples >= restingSamples)
        driveSmoothed.setCurrentAndTargetValue (driveFactor (drive));
    else
        driveSmoothed.setTargetValue (driveFactor (drive));
}

void OutputStage::shapeChannel (float* samples, int numSamples, int slot) noexcept
{
    auto u1 = shaperPrevInput[slot];
    auto f1 = shaperPrevIntegral[slot];

    for (int done = 0; done < numSamples; done += stretch)
    {
        const auto n = std::min (stretch, numSamples - done);
        auto* x = samples + done;
        const auto ramping = driveSmoothed.isSmoothing();

        // Silence resting at the bias point stays silence: nothing to compute.
        if (! ramping && same (u1, bias) &&
            std::all_of (x, x + n, [] (float v) { return std::equal_to<float>() (v, 0.0f); }))
        {
            std::fill (x, x + n, 0.0f);
            continue;
        }

        // Each sample's input and ln(cosh()) of it, after the previous sample's
        // in the first slot: the quotients need nothing else.
        inputs[0] = u1;
        integrals[0] = f1;

        if (ramping)
        {
            // The drive and its compensation per sample while the ramp runs.
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<double> (driveSmoothed.isSmoothing() ? driveSmoothed.getNextValue()
                                                                                : driveSmoothed.getTargetValue());
                compensations[static_cast<size_t> (i)] = static_cast<float> (1.0 / PortableMath::tanh (k));
                inputs[static_cast<size_t> (i + 1)] = static_cast<double> (x[i]) * k + bias;
            }
        }
        else
        {
            const auto k = static_cast<double> (driveSmoothed.getTargetValue());
            std::fill_n (compensations.begin(),
                         n,
                         compensation.get (
                             k, [] (double drive) { return static_cast<float> (1.0 / PortableMath::tanh (drive)); }));
            for (int i = 0; i < n; ++i)
                inputs[static_cast<size_t> (i + 1)] = static_cast<double> (x[i]) * k + bias;
        }

        VectorMath::lnCosh (inputs.data() + 1, integrals.data() + 1, n);

        // Every difference quotient at once; the few samples the quotient does not
        // serve (a repeated input, or one too close to the last) are taken below.
        for (size_t i = 0; i < static_cast<size_t> (n); ++i)
            quotients[i] = (integrals[i + 1] - integrals[i]) / (inputs[i + 1] - inputs[i]);

        for (size_t i = 0; i < static_cast<size_t> (n); ++i)
        {
            const auto u = inputs[i + 1], previous = inputs[i];
            const auto y = same (u, previous) || std::abs (u - previous) < 0.000001 ? repeatOrMidpoint (u, previous)
                                                                                    : quotients[i];
            x[i] = compensations[i] * static_cast<float> (y - biasTanh);
        }

        u1 = inputs[static_cast<size_t> (n)];
        f1 = integrals[static_cast<size_t> (n)];
    }

    shaperPrevInput[slot] = u1;
    shaperPrevIntegral[slot] = f1;
}

void OutputStage::applyVolume (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0)
    {
        volumeSmoothed.skip (numSamples);
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    int i = 0;

    // The gain ramps per sample frame, the same for every channel.
    for (; i < numSamples && volumeSmoothed.isSmoothing(); ++i)
    {
        const auto gain = volumeSmoothed.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }

    if (i < numSamples)
    {
        const auto gain = volumeSmoothed.getTargetValue();

        // One rounded product per sample, however the loop is vectorised; the
        // framework's call costs more in its set-up than a short block's products.
        for (int channel = 0; channel < numChannels; ++channel)
            for (auto* x = channels[channel] + i; x != channels[channel] + numSamples; ++x)
                *x *= gain;
    }
}
