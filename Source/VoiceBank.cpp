/*
 * Gathers the sounding voices into groups, copies each group's state into parallel lanes, renders
 * the block there and copies the state back. In between, the lanes hold the current state and the
 * voice objects are stale. The phase buffer is a member shared by every group, so one bank can
 * render only one block at a time.
 */
#include "VoiceBank.h"

#include "VectorMath.h"

namespace
{
// One lane per voice: the voice's state while the bank renders it.
struct Lanes
{
    static constexpr int size = VoiceBank::lanes;

    // Zeros make an unused lane harmless: its frequency, envelopes and filter coefficients stay 0,
    // and so does its output.
    double freq[size]{}, target[size]{}, glide[size]{}, bend[size]{}, phase[size]{};
    float pitch[size]{}, pitchCoef[size]{}, amp[size]{}, ampCoef[size]{}, release[size]{};
    float punch[size]{}, gain[size]{};
    float ic1[size]{}, ic2[size]{}, a1[size]{}, a2[size]{}, a3[size]{};
};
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
        // An empty group has to stop here, because renderGroup reads group[0] at once.
        if (count > 0)
            renderGroup (group.data(), count, buffer, startSample, numSamples);
        count = 0;
    };

    for (auto* voice : voices)
    {
        auto* rumoVoice = dynamic_cast<RumoVoice*> (voice);

        if (rumoVoice == nullptr)
        {
            // The voices gathered so far go first: float addition rounds differently in another
            // order, so the sum would change.
            flush();
            voice->renderNextBlock (buffer, startSample, numSamples);
            continue;
        }

        // A voice below the threshold adds nothing, and its state stays as it is.
        if (rumoVoice->ampEnv < RumoVoice::silenceThreshold)
            continue;

        group[static_cast<size_t> (count++)] = rumoVoice;
        if (count == lanes)
            flush();
    }

    // Renders what is left over: with six sounding voices, four went out in the loop and two go
    // here.
    flush();
}

void VoiceBank::renderGroup (
    RumoVoice* const* group, int count, juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    // What every voice of the block shares: the instance's parameters and rate.
    const auto& first = *group[0];
    const auto rate = first.getSampleRate();
    const auto& params = *first.params;
    // Parameters are read once per call, so a change made meanwhile is heard from the next call
    // on.
    const auto depth = static_cast<double> (params.sweep->load()) * RumoVoice::sweepDepth;
    const auto secondsPerSample = 1.0 / rate;
    const auto glideCoef = RumoVoice::glideFactor (params.glide->load(), rate);
    const auto tone = params.tone->load();
    const auto bendRange = params.bendRange != nullptr ? params.bendRange->load() : 0;

    Lanes s; // lanes past the group's voices stay silent and are never added
    for (int l = 0; l < count; ++l)
    {
        auto& v = *group[l];
        // Comes before a1 to a3 are copied below, so that the lanes filter with the current tone.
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

    auto* left = buffer.getWritePointer (0, start);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr;

    // Passes are bounded by the size of the phase buffer: 300 samples go as 128, 128 and 44.
    for (int done = 0; done < numSamples; done += stretch)
    {
        const auto n = std::min (stretch, numSamples - done);
        auto* angle = angles.data();

        for (int i = 0; i < n; ++i)
        {
            // Runs over all four lanes even for a smaller group, which keeps the count constant
            // for vectorising.
            for (int l = 0; l < lanes; ++l)
            {
                // Closes a fixed share of the remaining distance per sample: from 100 towards 200
                // at 0.01 gives 101, then 101.99.
                s.freq[l] += (s.target[l] - s.freq[l]) * s.glide[l];
                // In cycles per sample: envelope 0.5 and depth 2 double the frequency, so 50 Hz
                // without bend at 48000 Hz advances by 100 / 48000, about 0.0021. The envelope
                // decays only afterwards, so a note's first sample gets its full value.
                const auto increment =
                    (static_cast<double> (s.pitch[l]) * depth + 1.0) * s.freq[l] * s.bend[l] * secondsPerSample;
                s.pitch[l] = s.pitch[l] * s.pitchCoef[l];
                s.phase[l] += increment;
                // One subtraction is enough while the increment stays below a whole cycle: 1.03
                // becomes 0.03.
                s.phase[l] = s.phase[l] >= 1.0 ? s.phase[l] - 1.0 : s.phase[l];
                angle[i * lanes + l] = s.phase[l] * RumoVoice::oscillatorTwoPi;
            }
        }

        // Works in place and covers only the n samples filled in this pass.
        VectorMath::sin (angle, angle, n * lanes);

        for (int i = 0; i < n; ++i)
        {
            float out[lanes];

            for (int l = 0; l < lanes; ++l)
            {
                const auto sine = static_cast<float> (angle[i * lanes + l]);
                const auto q = s.punch[l];
                s.punch[l] = q * RumoVoice::punchDecay;
                const auto e = s.amp[l];
                // The sample uses e, the level before this decay.
                s.amp[l] = e * s.ampCoef[l] * s.release[l];

                // The tone filter's step, as ToneFilter::process takes it.
                const auto d = q + e * sine - s.ic2[l];
                const auto band = s.a1[l] * s.ic1[l] + s.a2[l] * d;
                const auto low = s.a3[l] * d + (s.a2[l] * s.ic1[l] + s.ic2[l]);
                // Both outputs are computed from the old ic1 and ic2, so these updates have to
                // come last.
                s.ic1[l] = 2.0f * band - s.ic1[l];
                s.ic2[l] = 2.0f * low - s.ic2[l];
                out[l] = low * s.gain[l];
            }

            // Adds to what the buffer already holds, one lane at a time; summing the lanes first
            // would round differently.
            auto sumLeft = left[done + i];
            for (int l = 0; l < count; ++l)
                sumLeft += out[l];
            left[done + i] = sumLeft;

            if (right != nullptr)
            {
                auto sumRight = right[done + i];
                for (int l = 0; l < count; ++l)
                    sumRight += out[l];
                right[done + i] = sumRight;
            }
        }
    }

    // Only what the loops changed goes back; targets and coefficients are still as the voice has
    // them.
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

        // Tested once per call, so a voice that falls silent midway still renders to the end of
        // the block. Freeing the note lets the synthesiser reuse the voice, and the filter reset
        // has to follow the writes above, which would otherwise restore the old filter state.
        if (v.ampEnv < RumoVoice::silenceThreshold)
        {
            v.clearCurrentNote();
            v.filter.reset();
        }
    }
}
