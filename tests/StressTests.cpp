/*
 * Drives one processor through 2000 blocks of seeded random input and checks each sample it
 * returns. Every 250 blocks the processor is prepared again at a random rate; in between, each
 * block sets the parameters, picks a size, fills the MIDI buffer, processes in place and scans
 * both channels. The peak is gathered over the whole run and compared with the output stage's
 * limit only at the end.
 */
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace testing_helpers;

// Thousands of blocks of everything a host can throw at once: every parameter
// jumping between its ends, block sizes from 1 to 8192 changing every call (also
// above the prepared size, as some hosts do), re-preparing at 8 kHz ... 384 kHz
// mid-stream and hundreds of MIDI events per block.
TEST (Stress, HostileHostKeepsTheAudioFiniteNormalAndBounded)
{
    const auto bound = OutputStage::maxAbsOutput();
    const double rates[] = { 8000.0, 11025.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

    auto processor = makePreparedProcessor (48000.0, 512);
    // The fixed seed draws the same sequence on each run, so the block number in a failure message
    // leads back to the same input.
    juce::Random random (2026);
    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;
    float worstPeak = 0.0f;
    juce::int64 frames = 0;

    for (int block = 0; block < 2000; ++block)
    {
        if (block % 250 == 0)
        {
            const auto rate = rates[random.nextInt (7)];
            processor->prepareToPlay (rate, 64 + random.nextInt (1024));
        }

        // Block and index are added, so neighbouring parameters sit at opposite ends and each one
        // flips on the next block: in block 0 the first gets 0 and the second 1, in block 1 the
        // other way round.
        int p = 0;
        for (auto* param : processor->getParameters())
            param->setValueNotifyingHost (((block + p++) % 2 == 0) ? 0.0f : 1.0f);

        // At least one sample, because nextInt (size) below needs a positive range. The prepared
        // size is at most 1087, so 8192 always exceeds it.
        const auto size = random.nextInt (8) == 0 ? 8192 : 1 + random.nextInt (random.nextBool() ? 64 : 4096);
        buffer.setSize (2, size, false, false, true);

        midi.clear();
        const auto events = 100 + random.nextInt (300);
        for (int e = 0; e < events; ++e)
        {
            const auto note = random.nextInt (128);
            const auto position = random.nextInt (size);
            switch (random.nextInt (4))
            {
                case 0:
                    midi.addEvent (
                        juce::MidiMessage::noteOn (1 + random.nextInt (16), note, (juce::uint8) random.nextInt (128)),
                        position);
                    break;
                case 1:
                    midi.addEvent (juce::MidiMessage::noteOff (1 + random.nextInt (16), note), position);
                    break;
                case 2:
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), position);
                    break;
                default:
                    midi.addEvent (juce::MidiMessage::allNotesOff (1), position);
                    break;
            }
        }

        processor->processBlock (buffer, midi);
        frames += size;

        for (int c = 0; c < 2; ++c)
        {
            const auto* samples = buffer.getReadPointer (c);
            for (int i = 0; i < size; ++i)
            {
                // This has to come before the peak: std::max would keep the old peak when compared
                // with a NaN, and the bound at the end would not notice it.
                ASSERT_TRUE (std::isfinite (samples[i])) << "block " << block;
                ASSERT_NE (std::fpclassify (samples[i]), FP_SUBNORMAL) << "block " << block;
                worstPeak = std::max (worstPeak, std::abs (samples[i]));
            }
        }
    }

    std::cout << "stress: " << frames << " frames, worst peak " << worstPeak << " (bound " << bound << ")\n";
    RecordProperty ("worstPeak", juce::String (worstPeak).toStdString());
    EXPECT_LE (worstPeak, bound);
    // Silence would pass all the checks above, so the run must also have been loud.
    EXPECT_GT (worstPeak, 0.5f);
}
