/*
 * Tests a single synthesiser voice sample by sample: its filter coefficients, starting pitch,
 * punch, glide, decay and release, and how it writes into a buffer. The fixture holds the atomics
 * that the parameters point at, a bank whose lane the voice claims, and a synthesiser that owns
 * the voice. A test stores parameter values first, then starts a note, then renders; successive
 * renders continue the same note. Results are read from the rendered audio, from the bank's lanes
 * or from whether the voice is still active.
 */
#include "dsp/RumoVoice.h"
#include "dsp/VoiceBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace
{
// One voice in a synthesiser, as the processor runs it, on its own parameter values.
struct VoiceFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the synthesiser and its voice go before the bank,
    // and the bank before the atomics whose addresses params holds. Keep this order.
    std::atomic<float> sweep{ 0.5f }, punch{ 0.4f }, decay{ 1.2f }, tone{ 2000.0f }, glide{ 0.3f };
    VoiceParams params{ &sweep, &punch, &decay, &tone, &glide };
    VoiceBank bank{ params };
    juce::Synthesiser synth;
    RumoVoice* voice = nullptr;

    void SetUp() override
    {
        synth.addSound (new RumoSound());
        // The synthesiser owns the voice; this pointer only observes it. The sound added above is
        // needed too, as noteOn starts a voice only for a sound that applies to the note.
        voice = static_cast<RumoVoice*> (synth.addVoice (new RumoVoice (bank, bank.claimLane())));
        prepare (48000.0);
    }

    // Both sides need the rate. A changed rate makes the synthesiser stop its notes, so this comes
    // before any noteOn.
    void prepare (double rate)
    {
        synth.setCurrentPlaybackSampleRate (rate);
        bank.prepare (rate);
    }

    juce::AudioBuffer<float> render (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // Voices add to the buffer and a new AudioBuffer is not zeroed, so it is cleared first.
        buffer.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (buffer, none, 0, numSamples);
        return buffer;
    }
};
} // namespace

TEST (ToneFilter, CoefficientsAt2kHzAnd48kHz)
{
    ToneFilter filter;
    filter.prepare (48000.0);
    filter.setCutoff (2000.0f);
    const auto c = filter.getCoefficients();

    // The numbers fit g = tan(pi * 2000 / 48000), a1 = 1 / (1 + g * (g + k)), a2 = g * a1 and a3 =
    // g * a2.
    EXPECT_NEAR (c.g, 0.13165f, 1.0e-5f);
    EXPECT_NEAR (c.a1, 0.83665f, 1.0e-5f);
    EXPECT_NEAR (c.a2, 0.11015f, 1.0e-5f);
    EXPECT_NEAR (c.a3, 0.014501f, 1.0e-6f);
    EXPECT_EQ (c.k, 1.3513514f);
}

TEST (ToneFilter, CutoffIsClampedTo20HzAndJustBelowNyquist)
{
    ToneFilter low, atTwenty, high, atLimit;
    low.setCutoff (5.0f);
    atTwenty.setCutoff (20.0f);
    high.setCutoff (30000.0f);
    atLimit.setCutoff (21609.0f);

    EXPECT_EQ (low.getCoefficients().g, atTwenty.getCoefficients().g);
    EXPECT_EQ (high.getCoefficients().g, atLimit.getCoefficients().g);
    EXPECT_TRUE (std::isfinite (high.getCoefficients().a1));
}

// The pitch the voice starts a note at, read from its lane.
using VoicePitch = VoiceFixture;

TEST_F (VoicePitch, EveryNoteStartsAtTheEqualTemperedFrequencyBitForBit)
{
    // 440 × 2^((n - 69) / 12), on the portable kernels so that every build starts a
    // note at the same double: within their rounding of the exact value for every
    // note, and bit for bit where the C library's pow rounds otherwise (glibc and
    // the Windows runtime differ there). Without glide a note starts at its target.
    const std::map<int, double> pinned{ { 3, 0x1.3720820155763p+3 },
                                        { 36, 0x1.05a0250c2b956p+6 },
                                        { 69, 440.0 },
                                        { 90, 0x1.71fe927ca0deap+10 },
                                        { 99, 0x1.3720820155763p+11 } };
    glide = 0.0f;
    for (int note = 0; note < 128; ++note)
    {
        synth.noteOn (1, note, 1.0f);
        const auto freq = bank.getLanes().freq[0];
        EXPECT_EQ (bank.getLanes().target[0], freq) << note;

        // Exact for the exponent as a double: what the kernels round is their own.
        const auto exact = 440.0L * std::exp2l (static_cast<long double> ((note - 69) / 12.0));
        // The gap to the next double above, so the tolerance grows with the pitch: at 440 Hz it is
        // 2^-44, about 5.7e-14.
        const auto ulp = static_cast<long double> (std::nextafter (freq, 1.0e9) - freq);
        EXPECT_LE (std::abs (static_cast<long double> (freq) - exact), 1.5L * ulp) << note;
        // Notes 3 and 99 are 96 semitones apart, eight octaves, so their pinned values share a
        // mantissa and differ by 8 in the exponent.
        if (const auto it = pinned.find (note); it != pinned.end())
        {
            EXPECT_EQ (freq, it->second) << note;
        }
        // Channel 0 means every channel, and false means no tail: the only voice is free again
        // before the next note.
        synth.allNotesOff (0, false);
    }
}

TEST_F (VoiceFixture, WorkedExampleNote36AtFullVelocity)
{
    synth.noteOn (1, 36, 1.0f);
    const auto out = render (5);

    const std::array<float, 5> expected{ 0.006235f, 0.02591f, 0.05307f, 0.07881f, 0.1011f };
    for (int i = 0; i < 5; ++i)
    {
        // The tolerance is relative, 0.05 % of each expected sample, so the small first sample is
        // held as tightly as the later ones.
        EXPECT_NEAR (out.getSample (0, i), expected[(size_t) i], expected[(size_t) i] * 5.0e-4f) << "sample " << i;
        EXPECT_EQ (out.getSample (1, i), out.getSample (0, i));
    }
}

TEST_F (VoiceFixture, VelocityScalesThePunchTwice)
{
    punch = 1.0f;
    sweep = 0.0f;

    // The first sample of a note on a fresh voice, mostly the punch transient.
    auto firstSample = [this] (float velocity)
    {
        // A bank and synthesiser per call, so no phase, filter or pitch state of one velocity
        // reaches the other.
        VoiceBank freshBank{ params };
        juce::Synthesiser fresh;
        fresh.addSound (new RumoSound());
        fresh.addVoice (new RumoVoice (freshBank, freshBank.claimLane()));
        fresh.setCurrentPlaybackSampleRate (48000.0);
        freshBank.prepare (48000.0);
        fresh.noteOn (1, 36, velocity);
        juce::AudioBuffer<float> buffer (1, 1);
        buffer.clear();
        juce::MidiBuffer none;
        fresh.renderNextBlock (buffer, none, 0, 1);
        return buffer.getSample (0, 0);
    };

    // Near zero velocity each of the two scalings is about 0.4, giving 0.16; a single scaling
    // would give 0.4 and fail.
    EXPECT_NEAR (firstSample (0.0001f) / firstSample (1.0f), 0.4f * 0.4f, 0.005f);
}

TEST (VoiceGlide, FactorFollowsTheGlideTime)
{
    // The value fits 1 - exp(-1 / (t * rate)) with t = 0.25 * glide^2: 0.3 gives 22.5 ms, or 1080
    // samples.
    EXPECT_NEAR (VoiceBank::glideFactor (0.3f, 48000.0), 0.0009254974, 1.0e-9);
    EXPECT_EQ (VoiceBank::glideFactor (0.0f, 48000.0), 1.0);
    // By the same formula 0.0199 gives 0.099 ms and jumps, while 0.021 gives 0.11 ms and still
    // glides.
    EXPECT_EQ (VoiceBank::glideFactor (0.0199f, 48000.0), 1.0) << "below 0.1 ms the target is reached at once";
    EXPECT_LT (VoiceBank::glideFactor (0.021f, 48000.0), 1.0);
}

TEST_F (VoiceFixture, NeverPlayedVoiceAddsNothing)
{
    auto buffer = render (256);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST_F (VoiceFixture, ReleasedNoteFadesAndFreesItself)
{
    decay = 4.0f;
    synth.noteOn (1, 40, 1.0f);
    render (480);
    synth.noteOff (1, 40, 0.0f, true);
    EXPECT_TRUE (voice->isVoiceActive());

    // ln(1e5) time constants of the combined decay and 80 ms release, from an envelope near 1.
    const auto combinedSeconds = 1.0 / (1.0 / 4.0 + 1.0 / 0.08);
    // Two exponentials multiplied add their rates: 1 / (0.25 + 12.5) is 78.4 ms, and 11.513 of
    // those make about 43343 samples.
    const auto expectedSamples = (int) std::ceil (std::log (1.0e5) * combinedSeconds * 48000.0);

    int rendered = 0;
    // The five-second bound ends the loop if the voice never frees itself, and the check after it
    // then fails.
    while (voice->isVoiceActive() && rendered < 48000 * 5)
    {
        render (64);
        rendered += 64;
    }

    EXPECT_FALSE (voice->isVoiceActive());
    // The count moves in blocks of 64, so it can overshoot the real end by up to 63 samples; 128
    // leaves room for that.
    EXPECT_NEAR (rendered, expectedSamples, 128);
    EXPECT_EQ (render (64).getMagnitude (0, 64), 0.0f);
}

TEST_F (VoiceFixture, HeldNoteFreesItselfAfterAbout11AndAHalfDecays)
{
    decay = 0.1f;
    synth.noteOn (1, 40, 1.0f);

    int rendered = 0;
    while (voice->isVoiceActive() && rendered < 48000 * 5)
    {
        render (100);
        rendered += 100;
    }

    // 11.513 is ln(1e5), the same end level as for a released note: about 1.151 s here, counted in
    // steps of 100 samples.
    EXPECT_NEAR (rendered / 48000.0, 11.513 * 0.1, 0.01);
}

TEST_F (VoiceFixture, HardStopFreesAtOnceAndSilencesTheNextCall)
{
    synth.noteOn (1, 40, 1.0f);
    render (64);
    // The last argument refuses a tail, so the voice must stop inside this call rather than enter
    // its release.
    synth.noteOff (1, 40, 0.0f, false);

    EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (render (64).getMagnitude (0, 64), 0.0f);
}

TEST_F (VoiceFixture, WritesChannelZeroOfMonoAndLeavesChannelsAboveOneAlone)
{
    synth.noteOn (1, 40, 1.0f);
    const auto mono = render (128, 1);
    EXPECT_GT (mono.getMagnitude (0, 0, 128), 0.0f);

    juce::AudioBuffer<float> wide (3, 128);
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (wide.getWritePointer (c), 0.25f, 128);

    juce::MidiBuffer none;
    synth.renderNextBlock (wide, none, 0, 128);

    // Channel 0 must have changed from the fill value, or the equality below would also hold for a
    // voice that wrote nothing.
    EXPECT_NE (wide.getSample (0, 10), 0.25f);
    EXPECT_EQ (wide.getSample (0, 10), wide.getSample (1, 10)) << "adds to what the buffer held, equally on 0 and 1";
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (wide.getSample (2, i), 0.25f);
}

TEST_F (VoiceFixture, AddsToWhatTheBufferHeld)
{
    synth.noteOn (1, 40, 1.0f);
    juce::AudioBuffer<float> onSilence (2, 32);
    onSilence.clear();
    juce::MidiBuffer none;

    // The twin reads the same parameter values and plays the same note at the same rate, so only
    // the buffer's earlier content differs.
    VoiceBank twinBank{ params };
    juce::Synthesiser twinSynth;
    twinSynth.addSound (new RumoSound());
    twinSynth.addVoice (new RumoVoice (twinBank, twinBank.claimLane()));
    twinSynth.setCurrentPlaybackSampleRate (48000.0);
    twinBank.prepare (48000.0);
    twinSynth.noteOn (1, 40, 1.0f);

    juce::AudioBuffer<float> onDc (2, 32);
    juce::FloatVectorOperations::fill (onDc.getWritePointer (0), 0.5f, 32);
    juce::FloatVectorOperations::fill (onDc.getWritePointer (1), 0.5f, 32);

    synth.renderNextBlock (onSilence, none, 0, 32);
    twinSynth.renderNextBlock (onDc, none, 0, 32);

    for (int i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ (onDc.getSample (0, i), onSilence.getSample (0, i) + 0.5f);
}

TEST_F (VoiceFixture, ZeroLengthCallOnASoundingVoiceWritesNothing)
{
    synth.noteOn (1, 40, 1.0f);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    // Called on the voice directly, as the synthesiser's own loop runs only while samples remain
    // and would not pass a zero length on.
    voice->renderNextBlock (buffer, 0, 0);

    EXPECT_EQ (buffer.getMagnitude (0, 16), 0.0f);
    EXPECT_TRUE (voice->isVoiceActive());
}

TEST_F (VoiceFixture, FirstNoteStartsAtItsOwnPitchEvenWithFullGlide)
{
    // With no sweep and no glide, the note's pitch shows in its zero crossings.
    auto crossings = [] (const juce::AudioBuffer<float>& b, int from)
    {
        int count = 0;
        for (int i = from + 1; i < b.getNumSamples(); ++i)
            count += (b.getSample (0, i - 1) < 0.0f) != (b.getSample (0, i) < 0.0f);
        return count;
    };

    sweep = 0.0f;
    punch = 0.0f;
    glide = 1.0f;
    synth.noteOn (1, 69, 1.0f);
    const auto first = render (4800);
    // 440 Hz over 0.1 s is 44 cycles with two crossings each, hence 88. A glide up from some other
    // pitch would miss that count.
    EXPECT_NEAR (crossings (first, 0), 88, 2) << "440 Hz over 0.1 s";

    // A later note on the same voice glides: its first 10 ms sit well below 880 Hz.
    synth.noteOn (1, 81, 1.0f);
    const auto second = render (480);
    // A steady 880 Hz would cross about 17.6 times in 10 ms and 440 Hz about 8.8 times, so fewer
    // than 15 shows the pitch still on its way.
    EXPECT_LT (crossings (second, 0), 15);
}
