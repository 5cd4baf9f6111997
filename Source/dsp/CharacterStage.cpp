/*
 * Runs each block in two steps: beginBlock brings the filter and curve state into line with the
 * controls, then process drives the audio in passes of at most stretch samples. Each pass fills
 * the drive, compensation and volume arrays once, and driveChunk reads them for the channels it
 * runs, so the ramps advance per frame and not per channel. limitToCeiling works from the ceiling
 * gain configure stored, so it comes after both. The work arrays are shared between the channels,
 * which run one after another.
 */
#include "dsp/CharacterStage.h"

#include "dsp/PortableMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

// Only notes the rate. The flag stays up through plain blocks until configure next runs and
// rebuilds the state.
void CharacterStage::reset (double sampleRate) noexcept
{
    rate = sampleRate;
    needsConfiguring = true;
}

bool CharacterStage::isPlain() const noexcept
{
    // The factor is compared as asked for, before configure turns an unsupported one into 1:
    // asking for 3 is not plain, yet runs at 1. The equaliser's corner frequencies do not count,
    // as flat bands ignore them.
    const auto factor = rendering ? controls.renderOversampling : controls.liveOversampling;
    const auto flat = std::equal_to<double>() (controls.eq.lowDb, 0.0) &&
                      std::equal_to<double>() (controls.eq.midDb, 0.0) &&
                      std::equal_to<double>() (controls.eq.highDb, 0.0);
    return controls.type == DriveType::biasedTanh && factor == 1 && ! (controls.cleanSubHz > 0.0) && flat &&
           ! controls.ceilingOn;
}

bool CharacterStage::beginBlock() noexcept
{
    // wasPlain still tells of the block before while configure runs, so it is only updated
    // afterwards.
    if (! plain)
        configure();
    wasPlain = plain;
    return plain;
}

void CharacterStage::configure() noexcept
{
    auto factor = rendering ? controls.renderOversampling : controls.liveOversampling;
    factor = factor == 2 || factor == 4 || factor == 8 ? factor : 1;

    // Plain blocks leave the slots untouched, so their state belongs to older audio and must not
    // sound when the stage comes back. A switch between live and rendering is no part of the
    // controls and shows here only as a changed factor.
    const auto fresh = wasPlain || needsConfiguring || factor != activeFactor;
    if (! fresh && controls == configured)
        return;

    // With the sub off, the split and its way up and down stand still. Both are cleared when it
    // turns on, so nothing left from its last use is heard.
    const auto subTurnsOn = ! (configured.cleanSubHz > 0.0) && controls.cleanSubHz > 0.0;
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
        // The state holds the last input and its antiderivative under the old curve. Carried into
        // another curve, the first difference quotient would mix two integrals: the fold rests at
        // -1, the tape at 0.
        if (fresh || controls.type != configured.type)
            slot.curve = DriveCurves::restingState (controls.type);
        // A corner of 0 (off) becomes 20 Hz, and the top stays under half the rate, where the
        // filter's tangent runs to infinity: 19845 Hz at 44.1 kHz.
        slot.split.setCorner (std::clamp (controls.cleanSubHz, 20.0, 0.45 * rate), rate);
        slot.equaliser.set (controls.eq, rate);
    }

    // Both slots have just been given the same state, so the second need not run until the
    // channels part.
    if (fresh)
        driveSlotsAlike = true;

    // Decibels to a linear gain: -6 dB gives about 0.501.
    ceilingGain = PortableMath::pow (10.0, controls.ceilingDb / 20.0);
    tapeCoefficient = DriveCurves::tapeCoefficient (fastRate);
    activeFactor = factor;
    configured = controls;
    needsConfiguring = false;
}

namespace
{
// Whether every channel holds what the first does, byte for byte.
bool channelsEqual (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // Compares bytes, not values, so 0.0 and -0.0 count as different.
    for (int channel = 1; channel < numChannels; ++channel)
        if (std::memcmp (buffer.getReadPointer (0),
                         buffer.getReadPointer (channel),
                         sizeof (float) * static_cast<size_t> (numSamples)) != 0)
            return false;
    return true;
}

// The ceiling's clipper: straight up to 0.85 of the ceiling, then bending over
// into it as s / (1 + s) does, the slope continuous at the knee.
// Without a branch, so the loop runs in vectors.
inline double softCeiling (double x, double ceiling) noexcept
{
    // With a ceiling of 1 the knee is at 0.85 and the room 0.15: an input of 1 is one room over,
    // and comes out at 0.85 + 0.15 / 2 = 0.925.
    const auto knee = 0.85 * ceiling;
    const auto magnitude = std::abs (x);
    const auto room = ceiling - knee;
    const auto over = std::max (magnitude - knee, 0.0) / room;
    const auto bent = std::copysign (knee + room * over / (1.0 + over), x);
    return magnitude <= knee ? x : bent;
}
} // namespace

bool CharacterStage::process (juce::AudioBuffer<float>& buffer,
                              int numChannels,
                              int numSamples,
                              juce::SmoothedValue<float>& drive,
                              juce::SmoothedValue<float>& volume) noexcept
{
    // Judged for the whole block before any sample is overwritten. Once the slots have parted, the
    // channels are no longer compared, and even equal ones run separately until configure starts
    // afresh.
    const auto copy = numChannels > 1 && driveSlotsAlike && channelsEqual (buffer, numChannels, numSamples);
    if (! copy && numChannels > 1 && driveSlotsAlike)
    {
        // The second slot stood still while its channel was copied, so it takes the first's state
        // before this block moves that on.
        driveSlots[1] = driveSlots[0];
        driveSlotsAlike = false;
    }

    const auto factor = activeFactor;
    for (int done = 0; done < numSamples; done += stretch)
    {
        const auto n = std::min (stretch, numSamples - done);

        // The drive and its compensation per sample frame, for every channel;
        // held values, as most blocks have them, filled in at once.
        const auto compensationOf = [this] (double k)
        {
            // Kept across passes and blocks, so a held drive works out its compensation once.
            if (! std::equal_to<double>() (k, lastCompensationK) || controls.type != lastCompensationType)
            {
                lastCompensationK = k;
                lastCompensationType = controls.type;
                lastCompensation = DriveCurves::compensation (controls.type, k);
            }
            return lastCompensation;
        };
        if (drive.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                // The ramp may end inside the pass; the frames left then take the target.
                const auto k =
                    static_cast<double> (drive.isSmoothing() ? drive.getNextValue() : drive.getTargetValue());
                const auto c = compensationOf (k);
                // One drive value per base sample, repeated at the fast rate: at factor 4, sample
                // 3 fills entries 12 to 15.
                std::fill_n (fastDrive.begin() + i * factor, factor, k);
                std::fill_n (fastCompensation.begin() + i * factor, factor, c);
            }
        }
        else
        {
            const auto k = static_cast<double> (drive.getTargetValue());
            const auto c = compensationOf (k);
            std::fill_n (fastDrive.begin(), n * factor, k);
            std::fill_n (fastCompensation.begin(), n * factor, c);
        }
        if (volume.isSmoothing())
            for (int i = 0; i < n; ++i)
                passGain[static_cast<size_t> (i)] =
                    static_cast<double> (volume.isSmoothing() ? volume.getNextValue() : volume.getTargetValue());
        else
            std::fill_n (passGain.begin(), n, static_cast<double> (volume.getTargetValue()));

        // The first channel goes first, as the copies below take its finished output.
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

void CharacterStage::driveChunk (DriveSlot& slot, float* samples, int n) noexcept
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
    const auto split = controls.cleanSubHz > 0.0;
    if (split)
    {
        // The low band must be back at the base rate before the driven band goes up, since both
        // pass through the same fast and scratch arrays.
        slot.split.split (signal, low, n);
        slot.sub.up (low, n, fast, scratch);
        slot.sub.down (fast, n, low);
    }

    slot.oversampler.up (signal, n, fast, scratch);
    const DriveCurves::Context context{ factor, tapeCoefficient, curveInputs.data(), curveIntegrals.data() };
    DriveCurves::shape (controls.type, slot.curve, fast, fastDrive.data(), fastCompensation.data(), m, context);
    slot.oversampler.down (fast, n, signal);

    // The low band joins after the drive, so it misses the curve and its compensation but still
    // takes the equaliser, the volume and the ceiling.
    if (split)
        for (int i = 0; i < n; ++i)
            signal[i] += low[i];

    slot.equaliser.process (signal, n);

    for (int i = 0; i < n; ++i)
        signal[i] *= passGain[static_cast<size_t> (i)];

    // The ceiling's clipper at the drive's rate.
    if (controls.ceilingOn)
    {
        // Comes after the volume, so turning that up pushes further into the clipper rather than
        // raising its ceiling.
        slot.ceiling.up (signal, n, fast, scratch);
        for (int j = 0; j < m; ++j)
            fast[j] = softCeiling (fast[j], ceilingGain);
        slot.ceiling.down (fast, n, signal);
    }

    for (int i = 0; i < n; ++i)
        samples[i] = static_cast<float> (signal[i]);
}

void CharacterStage::limitToCeiling (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // What the way down and the DC filter add over the clipper's ceiling, held a
    // 16-bit step under it, so no file a sample is written to rounds it over.
    if (! controls.ceilingOn)
        return;

    // At 0 dB this is 32767 / 32768, about 0.99997.
    const auto limit = static_cast<float> (ceilingGain - 1.0 / 32768.0);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clip (
            buffer.getWritePointer (channel), buffer.getReadPointer (channel), -limit, limit, numSamples);
}
