/*
 * Runs blocks of samples through the output stage, a biased tanh shaper with a ramped drive
 * followed by a ramped volume, and checks the samples, the returned peak and the ramp positions. A
 * second implementation serves as the yardstick for random, automated input; the other tests use
 * constant input whose result can be worked out by hand. Both stages process in place and carry
 * their ramps and the shaper's last input from block to block, so reset comes first and block
 * order matters.
 */
#include "dsp/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The stage written the plain way, one formula after the other, to hold the
// optimised one to.
struct ReferenceStage
{
    // Zero input reaches the shaper as the bias alone, so this history makes a silent start look
    // like unbroken silence.
    double prevInput[2]{ OutputStage::bias, OutputStage::bias };
    double prevIntegral[2]{ std::log (std::cosh (OutputStage::bias)), std::log (std::cosh (OutputStage::bias)) };
    juce::SmoothedValue<float> drive{ 1.0f }, volume{ 1.0f };

    void reset (double rate)
    {
        // 20 ms is 960 steps at 48 kHz. Only the ramps are reset here; the shaper's history stays.
        drive.reset (rate, 0.02);
        volume.reset (rate, 0.02);
    }

    void process (juce::AudioBuffer<float>& buffer, float driveAmount, float volumeDb)
    {
        const auto n = buffer.getNumSamples();
        // The amount 0 to 1 becomes a factor of 1 to 24: 0.5 gives 12.5.
        drive.setTargetValue ((driveAmount * 100.0f / 100.0f) * 23.0f + 1.0f);
        const auto b = (double) 0.3f;
        const auto t0 = std::tanh (b);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto s = c == 0 ? 0 : 1;
            auto u1 = prevInput[s], f1 = prevIntegral[s];
            for (int i = 0; i < n; ++i)
            {
                // The drive steps once per sample inside the channel loop, so the second channel
                // goes on from where the first left the ramp.
                const auto k = drive.getNextValue();
                const auto x = buffer.getSample (c, i);
                const auto u = (double) x * (double) k + b;
                const auto f = std::log (std::cosh (u));
                // The quotient is the mean of tanh between the last input and this one, log cosh
                // being its integral. Nearly equal inputs would divide by almost zero, so they
                // take tanh at their midpoint.
                const auto y = std::abs (u - u1) < 0.000001 ? std::tanh ((u + u1) * 0.5) : (f - f1) / (u - u1);
                // The factor never falls below 1, so this divisor stays at tanh(1), about 0.76, or
                // above.
                const auto g = (float) (1.0 / std::tanh ((double) k));
                buffer.setSample (c, i, g * (float) (y - t0));
                u1 = u;
                f1 = f;
            }
            prevInput[s] = u1;
            prevIntegral[s] = f1;
        }

        volume.setTargetValue (juce::Decibels::decibelsToGain (volumeDb));
        for (int i = 0; i < n; ++i)
        {
            // One step per frame, shared by the channels, unlike the drive.
            const auto g = volume.getNextValue();
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, buffer.getSample (c, i) * g);
        }
    }
};

juce::AudioBuffer<float> constant (int channels, int n, float value)
{
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, n);
    return buffer;
}

// Last sample of channel 0 after the controls have settled on a sustained input.
float sustainedOutput (float input, float drive)
{
    OutputStage stage;
    stage.reset (48000.0);
    // 4096 samples outlast the 960-step drive ramp, so the last one is shaped at the final factor.
    auto buffer = constant (1, 4096, input);
    stage.process (buffer, 1, drive, 0.0f);
    return buffer.getSample (0, 4095);
}
} // namespace

TEST (OutputStage, MatchesTheStraightforwardFormulasUnderAutomation)
{
    OutputStage stage;
    ReferenceStage reference;
    stage.reset (48000.0);
    reference.reset (48000.0);

    juce::Random random (7);
    const int sizes[] = { 512, 1, 0, 64, 1000, 333, 2048 };

    for (int block = 0; block < 60; ++block)
    {
        // Seven sizes against a silent block in every five: 35 blocks pair each size with both
        // silence and noise.
        const auto n = sizes[block % 7];
        juce::AudioBuffer<float> buffer (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, block % 5 == 0 ? 0.0f : (random.nextFloat() * 2.0f - 1.0f) * 1.5f);

        auto expected = buffer;
        // Three blocks of random drive alternate with three at full, so the ramp is both
        // retargeted midway and left to settle.
        const auto drive = (block / 3) % 2 == 0 ? random.nextFloat() : 1.0f;
        const auto volume = -60.0f + 66.0f * random.nextFloat();

        const auto peak = stage.process (buffer, 2, drive, volume);
        reference.process (expected, drive, volume);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (buffer.getSample (c, i), expected.getSample (c, i), 1.0e-6f)
                    << "block " << block << " " << c << ":" << i;

        // The peak is compared exactly, after the volume, and is 0 for an empty block.
        EXPECT_EQ (peak, n > 0 ? buffer.getMagnitude (0, n) : 0.0f);
    }
}

TEST (OutputStage, SilenceStaysSilenceFromTheFirstSample)
{
    for (const auto drive : { 0.0f, 0.45f, 1.0f })
    {
        OutputStage stage;
        stage.reset (44100.0);
        auto buffer = constant (2, 256, 0.0f);
        // With zero input the shaper gives tanh(bias) minus itself at any drive, so the result
        // must be exactly 0 even while both ramps move.
        EXPECT_EQ (stage.process (buffer, 2, drive, 6.0f), 0.0f);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (0, i), 0.0f) << "drive " << drive << ", sample " << i;
    }
}

TEST (OutputStage, SustainedInputsShowTheAsymmetricCurve)
{
    EXPECT_NEAR (sustainedOutput (1.0f, 0.0f), 0.749, 0.001);
    // At a factor of 24 tanh is practically 1 or -1, and subtracting tanh(0.3), about 0.291,
    // leaves 0.709 above and -1.291 below.
    EXPECT_NEAR (sustainedOutput (1.0f, 1.0f), 0.709, 0.001);
    EXPECT_NEAR (sustainedOutput (-1.0f, 1.0f), -1.291, 0.001);

    const auto expected = (std::tanh (1.3) - std::tanh ((double) 0.3f)) / std::tanh (1.0);
    EXPECT_NEAR (sustainedOutput (1.0f, 0.0f), expected, 1.0e-6) << "equal inputs take tanh of the midpoint";
}

TEST (OutputStage, DriveRampIsSharedAcrossChannelsInChannelOrder)
{
    OutputStage stereo, mono;
    for (auto* stage : { &stereo, &mono })
    {
        stage->reset (48000.0);
        auto settle = constant (2, 1, 0.0f);
        stage->process (settle, 2, 0.0f, 0.0f); // 960-step ramps from 1 towards drive 0 (k = 1): nothing to ramp
    }

    auto stereoBlock = constant (2, 512, 0.0f);
    stereo.process (stereoBlock, 2, 1.0f, 0.0f);
    EXPECT_EQ (stereo.getCurrentDriveFactor(), 24.0f) << "1024 steps cover the whole 960-step ramp";

    auto monoBlock = constant (1, 512, 0.0f);
    mono.process (monoBlock, 1, 1.0f, 0.0f);
    // 512 of the 960 steps reach about 13.27.
    EXPECT_NEAR (mono.getCurrentDriveFactor(), 1.0f + 23.0f * 512.0f / 960.0f, 1.0e-4f);
}

TEST (OutputStage, VolumeRampsPerFrameToTheDecibelGain)
{
    EXPECT_FLOAT_EQ (juce::Decibels::decibelsToGain (-60.0f), 0.001f);
    EXPECT_NEAR (juce::Decibels::decibelsToGain (6.0f), 1.995f, 0.001f);

    OutputStage stage;
    stage.reset (48000.0);
    // The drive must have settled: while it ramps, the two channels get different factors and the
    // equality below would fail.
    auto settle = constant (2, 2048, 0.5f);
    stage.process (settle, 2, 0.5f, 0.0f);

    auto block = constant (2, 480, 0.5f);
    stage.process (block, 2, 0.5f, -60.0f);
    // Stepping per sample instead would have used up all 960 steps in these 480 stereo frames and
    // ended at 0.001.
    EXPECT_NEAR (stage.getCurrentGain(), 1.0f - 0.999f * 0.5f, 1.0e-4f) << "half of the 960 steps, one per frame";
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (block.getSample (0, i), block.getSample (1, i));

    auto rest = constant (2, 960, 0.5f);
    stage.process (rest, 2, 0.5f, -60.0f);
    EXPECT_FLOAT_EQ (stage.getCurrentGain(), 0.001f);
}

TEST (OutputStage, EmptyBlocksLeaveTheShaperAndTheRampsWhereTheyWere)
{
    OutputStage withEmptyBlocks, without;
    withEmptyBlocks.reset (48000.0);
    without.reset (48000.0);

    auto first = constant (2, 100, 0.3f), firstAgain = constant (2, 100, 0.3f);
    // 200 of the 960 drive steps are taken here, leaving the ramp midway, where an unwanted step
    // would show.
    withEmptyBlocks.process (first, 2, 1.0f, 0.0f);
    without.process (firstAgain, 2, 1.0f, 0.0f);

    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    EXPECT_EQ (withEmptyBlocks.process (noSamples, 2, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ (withEmptyBlocks.process (noChannels, 0, 1.0f, 0.0f), 0.0f);

    // The jump from 0.3 to -0.2 makes the first output depend on the stored last input, so a
    // history disturbed by the empty blocks would show.
    auto second = constant (2, 100, -0.2f), secondAgain = constant (2, 100, -0.2f);
    withEmptyBlocks.process (second, 2, 1.0f, 0.0f);
    without.process (secondAgain, 2, 1.0f, 0.0f);

    // The channel-less block still advanced the volume ramp by its 64 frames.
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR (second.getSample (0, i) / withEmptyBlocks.getCurrentGain(),
                     secondAgain.getSample (0, i) / without.getCurrentGain(),
                     1.0e-5f);
}
