#include "dsp/OutputStage.h"

#include "dsp/PortableMath.h"
#include "dsp/VectorMath.h"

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
} // namespace

void OutputStage::reset (double sampleRate) noexcept
{
    driveSmoothed.reset (sampleRate, rampSeconds);
    volumeSmoothed.reset (sampleRate, rampSeconds);
    dcFilter.reset (sampleRate);
    prepareCharacter (sampleRate);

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

    const auto plain = isPlain();
    if (! plain)
        configureCharacter();
    wasPlain = plain;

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

            shapeChannel (buffer.getWritePointer (0), numSamples, 0);

            for (int channel = 1; channel < numChannels; ++channel)
            {
                if (copyFirst)
                    buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
                else
                    shapeChannel (buffer.getWritePointer (channel), numSamples, 1);
            }

            if (copyFirst)
            {
                shaperPrevInput[1] = shaperPrevInput[0];
                shaperPrevIntegral[1] = shaperPrevIntegral[0];
            }
        }
        else
        {
            copyFirst = driveWithCharacter (buffer, numChannels, numSamples);
        }

        if (dcFilter.isActive())
        {
            const auto copyFiltered = copyFirst && dcFilter.slotsAgree();
            dcFilter.process (buffer.getWritePointer (0), numSamples, 0);

            for (int channel = 1; channel < numChannels; ++channel)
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
        applyVolume (buffer, numChannels, numSamples);
    else
        limitToCeiling (buffer, numChannels, numSamples);

    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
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

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (channels[channel] + i, gain, numSamples - i);
    }
}

void OutputStage::prepareCharacter (double sampleRate) noexcept
{
    rate = sampleRate;
    needsConfiguring = true;
}

bool OutputStage::isPlain() const noexcept
{
    const auto factor = rendering ? character.renderOversampling : character.liveOversampling;
    const auto flat = std::equal_to<double>() (character.eq.lowDb, 0.0) &&
                      std::equal_to<double>() (character.eq.midDb, 0.0) &&
                      std::equal_to<double>() (character.eq.highDb, 0.0);
    return character.type == DriveType::biasedTanh && factor == 1 && ! (character.cleanSubHz > 0.0) && flat &&
           ! character.ceilingOn;
}

void OutputStage::configureCharacter() noexcept
{
    auto factor = rendering ? character.renderOversampling : character.liveOversampling;
    factor = factor == 2 || factor == 4 || factor == 8 ? factor : 1;

    const auto fresh = wasPlain || needsConfiguring || factor != activeFactor;
    if (! fresh && character == configured)
        return;

    const auto subTurnsOn = ! (configured.cleanSubHz > 0.0) && character.cleanSubHz > 0.0;
    const auto fastRate = rate * factor;

    for (auto& slot : driveSlots)
    {
        if (fresh)
        {
            slot.oversampler.setFactor (factor);
            slot.sub.setFactor (factor);
            slot.ceiling.setFactor (factor);
            slot.equaliser.clear();
        }
        if (fresh || subTurnsOn)
        {
            slot.split.clear();
            slot.sub.clear();
        }
        if (fresh || character.type != configured.type)
            slot.curve = DriveCurves::restingState (character.type);
        slot.split.setCorner (std::clamp (character.cleanSubHz, 20.0, 0.45 * rate), rate);
        slot.equaliser.set (character.eq, rate);
    }

    if (fresh)
        driveSlotsAlike = true;

    ceilingGain = PortableMath::pow (10.0, character.ceilingDb / 20.0);
    tapeCoefficient = DriveCurves::tapeCoefficient (fastRate);
    activeFactor = factor;
    configured = character;
    needsConfiguring = false;
}

namespace
{
// Whether every channel holds what the first does, byte for byte.
bool channelsEqual (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int channel = 1; channel < numChannels; ++channel)
        if (std::memcmp (buffer.getReadPointer (0),
                         buffer.getReadPointer (channel),
                         sizeof (float) * static_cast<size_t> (numSamples)) != 0)
            return false;
    return true;
}

// The ceiling's clipper: straight up to 0.85 of the ceiling, then bending over
// into it as s / (1 + s) does, the slope continuous at the knee.
inline double softCeiling (double x, double ceiling) noexcept
{
    const auto knee = 0.85 * ceiling;
    const auto magnitude = std::abs (x);
    if (magnitude <= knee)
        return x;
    const auto room = ceiling - knee;
    const auto over = (magnitude - knee) / room;
    return std::copysign (knee + room * over / (1.0 + over), x);
}
} // namespace

bool OutputStage::driveWithCharacter (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto copy = numChannels > 1 && driveSlotsAlike && channelsEqual (buffer, numChannels, numSamples);
    if (! copy && numChannels > 1 && driveSlotsAlike)
    {
        driveSlots[1] = driveSlots[0];
        driveSlotsAlike = false;
    }

    const auto factor = activeFactor;
    for (int done = 0; done < numSamples; done += stretch)
    {
        const auto n = std::min (stretch, numSamples - done);

        // The drive and its compensation per sample frame, for every channel.
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<double> (driveSmoothed.isSmoothing() ? driveSmoothed.getNextValue()
                                                                            : driveSmoothed.getTargetValue());
            if (! std::equal_to<double>() (k, lastCompensationK) || character.type != lastCompensationType)
            {
                lastCompensationK = k;
                lastCompensationType = character.type;
                lastCompensation = DriveCurves::compensation (character.type, k);
            }
            passGain[static_cast<size_t> (i)] = static_cast<double> (
                volumeSmoothed.isSmoothing() ? volumeSmoothed.getNextValue() : volumeSmoothed.getTargetValue());
            for (int j = 0; j < factor; ++j)
            {
                fastDrive[static_cast<size_t> (i * factor + j)] = k;
                fastCompensation[static_cast<size_t> (i * factor + j)] = lastCompensation;
            }
        }

        driveChunk (driveSlots[0], buffer.getWritePointer (0) + done, n);
        for (int channel = 1; channel < numChannels; ++channel)
        {
            if (copy)
                buffer.copyFrom (channel, done, buffer, 0, done, n);
            else
                driveChunk (driveSlots[1], buffer.getWritePointer (channel) + done, n);
        }
    }

    return copy;
}

void OutputStage::driveChunk (DriveSlot& slot, float* samples, int n) noexcept
{
    const auto factor = activeFactor;
    const auto m = n * factor;
    auto* fast = fastSignal.data();
    auto* scratch = fastScratch.data();
    auto* signal = baseSignal.data();
    auto* low = baseLow.data();

    for (int i = 0; i < n; ++i)
        signal[i] = static_cast<double> (samples[i]);

    // The split at the base rate; the band under it takes the same way up and
    // down as the driven band, so the two meet in phase.
    const auto split = character.cleanSubHz > 0.0;
    if (split)
    {
        slot.split.split (signal, low, n);
        slot.sub.up (low, n, fast, scratch);
        slot.sub.down (fast, n, low);
    }

    slot.oversampler.up (signal, n, fast, scratch);
    const DriveCurves::Context context{ factor, tapeCoefficient, curveInputs.data(), curveIntegrals.data() };
    DriveCurves::shape (character.type, slot.curve, fast, fastDrive.data(), fastCompensation.data(), m, context);
    slot.oversampler.down (fast, n, signal);

    if (split)
        for (int i = 0; i < n; ++i)
            signal[i] += low[i];

    slot.equaliser.process (signal, n);

    for (int i = 0; i < n; ++i)
        signal[i] *= passGain[static_cast<size_t> (i)];

    // The ceiling's clipper at the drive's rate.
    if (character.ceilingOn)
    {
        slot.ceiling.up (signal, n, fast, scratch);
        for (int j = 0; j < m; ++j)
            fast[j] = softCeiling (fast[j], ceilingGain);
        slot.ceiling.down (fast, n, signal);
    }

    for (int i = 0; i < n; ++i)
        samples[i] = static_cast<float> (signal[i]);
}

void OutputStage::limitToCeiling (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // What the way down and the DC filter add over the clipper's ceiling, held a
    // 16-bit step under it, so no file a sample is written to rounds it over.
    if (! character.ceilingOn)
        return;

    const auto limit = static_cast<float> (ceilingGain - 1.0 / 32768.0);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clip (
            buffer.getWritePointer (channel), buffer.getReadPointer (channel), -limit, limit, numSamples);
}
