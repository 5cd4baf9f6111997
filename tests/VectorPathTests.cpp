/*
 * Holds the vectorised sound code to two demands on each path that availableVectorPaths returns:
 * it stays close to a plain calculation, and its paths give identical results. The maths functions
 * are measured against the standard library, the output stage against a plain one, and the whole
 * instrument against an oracle over a list of scenarios. Each test selects a path with
 * ScopedVectorPath before running the code under test and keeps the first path's result to compare
 * the others with. Random input has fixed seeds, because reference and paths must be given the
 * same data.
 */
#include "dsp/OutputStage.h"
#include "dsp/VectorMath.h"
#include "helpers/TestHelpers.h"
#include "oracle/ReferenceInstrument.h"
#include "state/Params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_helpers;

// The angles of many turns land in slots 0, 1, 17, 34 and 15, the whole number of turns modulo 50.
// Only the longest run reaches the one in slot 34, so a shorter list of lengths would lose part of
// the check.
TEST (VectorMath, EveryPathComputesEveryElementAlikeAndCloseToTheLibrary)
{
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    juce::Random random (11);
    std::vector<double> angles, inputs;
    for (int i = 0; i < 997; ++i)
    {
        angles.push_back (random.nextDouble() * VoiceConstants::oscillatorTwoPi);
        // Spreads the inputs from -30 to 30; the special values are added below.
        inputs.push_back ((random.nextDouble() - 0.5) * 60.0);
    }
    // Both zeros, values so small that cosh rounds to 1, and values close to 709.78, where exp
    // leaves the range of a double.
    for (const auto edge : { 0.0, -0.0, 1.0e-300, 1.0e-8, -1.0e-8, 0.3, 700.0, -709.0 })
        inputs.push_back (edge);

    // A phase runs past one cycle when a note's frequency passes the sample rate,
    // so the sines also see angles of many turns.
    for (const auto turns : { 0.0, 1.0, 17.25, 1234.5, 98765.4321 })
        angles[static_cast<size_t> (turns) % 50] = turns * VoiceConstants::oscillatorTwoPi;

    // Lengths that leave every kind of partial vector at the end.
    for (const auto length : { 1, 2, 3, 7, 8, 9, 17, 997 })
    {
        // Filled by the first path and compared with the later ones; declared inside the loop over
        // lengths because the sines change size with it.
        std::vector<double> firstSines, firstLogs;

        for (const auto path : availableVectorPaths())
        {
            const ScopedVectorPath onPath (path);
            // Only the sines follow the length under test. The logarithms cover the full 1005
            // inputs each time.
            std::vector<double> sines (static_cast<size_t> (length)), logs (inputs.size());
            VectorMath::sin (angles.data(), sines.data(), length);
            VectorMath::lnCosh (inputs.data(), logs.data(), static_cast<int> (inputs.size()));

            // A fixed tolerance is enough here because a sine does not exceed 1 in size.
            for (int i = 0; i < length; ++i)
                ASSERT_NEAR (sines[(size_t) i], std::sin (angles[(size_t) i]), 1.0e-15) << VectorMath::name (path);
            // The tolerance is absolute up to 1 and grows with the result beyond that. At 700 the
            // logarithm is about 699.3, which allows an error of about 7e-13.
            for (size_t i = 0; i < inputs.size(); ++i)
                ASSERT_NEAR (logs[i], std::log (std::cosh (inputs[i])), 1.0e-15 * std::max (1.0, std::abs (logs[i])))
                    << VectorMath::name (path) << " at " << inputs[i];

            if (firstSines.empty())
            {
                firstSines = sines;
                firstLogs = logs;
            }
            // Compared with exact equality: paths that are each close to the library but differ in
            // the last bit still fail.
            EXPECT_TRUE (sines == firstSines && logs == firstLogs) << VectorMath::name (path) << ", length " << length;
        }
    }
}

TEST (VectorMath, LnCoshStaysFiniteWhereCoshOverflows)
{
    // The list starts just above 709.78, where exp overflows, so a formula that goes through exp
    // would already return infinity at 710. It ends at the largest double there is.
    const double inputs[] = { 710.0, -711.0, 1.0e4, -1.0e30, 1.0e300, -std::numeric_limits<double>::max() };

    for (const auto path : availableVectorPaths())
    {
        const ScopedVectorPath onPath (path);
        double logs[std::size (inputs)];
        VectorMath::lnCosh (inputs, logs, static_cast<int> (std::size (inputs)));

        for (size_t i = 0; i < std::size (inputs); ++i)
        {
            ASSERT_TRUE (std::isfinite (logs[i])) << VectorMath::name (path) << " at " << inputs[i];
            // For large inputs the smaller exponential in cosh vanishes, which leaves |x| - ln 2:
            // for 710 that is about 709.307. The tolerance is relative, since neighbouring doubles
            // near 1e300 lie far more than 1 apart.
            EXPECT_NEAR (logs[i], std::abs (inputs[i]) - std::log (2.0), 1.0e-15 * std::abs (inputs[i]));
        }
    }
}

namespace
{
// One way to play the instrument: a rate, a block size, what is set first, the
// notes and what happens to the parameters as the blocks go by.
struct Scenario
{
    const char* name;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numSamples = 24000;
    std::function<void (RumoProcessor&)> setUp = [] (RumoProcessor&) {};
    // The one callback without a default: a scenario has to supply it, because calling an empty
    // std::function throws.
    std::function<juce::MidiBuffer()> events;
    // Receives the index of the block, which is what a scenario derives its changes from.
    std::function<void (RumoProcessor&, int block)> everyBlock = [] (RumoProcessor&, int) {};
    // Only widens the tolerance in the comparison; the drive itself is set by the scenario's
    // callbacks.
    bool fullDrive = false;
};

// The spacing is in samples and counts from one note to the next: notes 33, 40, 45, 52 at spacing
// 50 start at 0, 50, 100 and 150. With spacing 0 they start together. There are no note-offs, so
// callers add those they need.
juce::MidiBuffer chord (std::initializer_list<int> notes, int spacing = 0, juce::uint8 velocity = 100)
{
    juce::MidiBuffer midi;
    auto at = 0;
    for (const auto note : notes)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), at);
        at += spacing;
    }
    return midi;
}

// What the scenario should sound like: the oracle, following a processor that
// takes the scenario's programs, settings and automation.
juce::AudioBuffer<float> playOracle (const Scenario& scenario)
{
    // Prepared as the processor is, before the scenario sets it up.
    auto processor = makePreparedProcessor (scenario.sampleRate, scenario.blockSize);
    // The oracle is tied to this processor and takes its state from it, so the processor is
    // declared first and outlives it.
    oracle::ReferenceInstrument reference (*processor);
    reference.prepare (scenario.sampleRate);
    scenario.setUp (*processor);
    // Only the oracle fills the blocks. The processor is here to receive the scenario's changes,
    // which the everyBlock callback makes on it.
    return renderBlocks (
        processor->getTotalNumOutputChannels(),
        scenario.events(),
        scenario.numSamples,
        scenario.blockSize,
        [&] (int block) { scenario.everyBlock (*processor, block); },
        [&] (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) { reference.process (block, midi); });
}

// The same preparation, set-up and events as in playOracle, in the same order, but rendered by the
// processor itself. It runs on whichever vector path the caller has selected, so the two functions
// have to change together.
juce::AudioBuffer<float> play (const Scenario& scenario)
{
    auto processor = makePreparedProcessor (scenario.sampleRate, scenario.blockSize);
    scenario.setUp (*processor);
    return render (*processor,
                   scenario.events(),
                   scenario.numSamples,
                   scenario.blockSize,
                   [&] (int block) { scenario.everyBlock (*processor, block); });
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;
    // Returns a set-up callback for one program. The index is captured by value because the
    // callback runs long after the loop that made it has ended.
    const auto program = [] (int index) { return [index] (RumoProcessor& p) { p.setCurrentProgram (index); }; };

    list.push_back ({ "worked example: note 36 at velocity 1",
                      48000.0,
                      512,
                      24000,
                      [] (RumoProcessor&) {},
                      [] { return noteOn (36, 1.0f); } });
    for (int i = 0; i < 6; ++i)
        list.push_back ({ "a preset's four-note chord", 48000.0, 256, 24000, program (i), [] {
                             return chord ({ 33, 40, 45, 52 }, 50);
                         } });
    // At 48000 Hz a spacing of 6000 samples puts the notes 125 ms apart.
    list.push_back ({ "glide between notes", 48000.0, 512, 36000, program (3), [] {
                         return chord ({ 36, 48, 31, 43 }, 6000);
                     } });
    list.push_back ({ "velocities",
                      48000.0,
                      128,
                      12000,
                      [] (RumoProcessor&) {},
                      []
                      {
                          // Velocities 1, 64 and 127 cover both ends and the middle. The -1 in
                          // addEvents takes the whole buffer and the last argument shifts it, so
                          // the notes start at 0, 3000 and 6000.
                          auto midi = chord ({ 36 }, 0, 1);
                          midi.addEvents (chord ({ 43 }, 0, 64), 0, -1, 3000);
                          midi.addEvents (chord ({ 50 }, 0, 127), 0, -1, 6000);
                          return midi;
                      } });
    list.push_back ({ "notes and releases mid-block, voices stolen",
                      48000.0,
                      97,
                      30000,
                      [] (RumoProcessor&) {},
                      []
                      {
                          // With blocks of 97 samples the events fall inside blocks: the second
                          // note, at 333, is sample 42 of the fourth block. Seven notes are
                          // started before the first release at 2501.
                          auto midi = chord ({ 30, 35, 40, 45, 50, 55, 60 }, 333);
                          midi.addEvent (juce::MidiMessage::noteOff (1, 40), 2501);
                          midi.addEvent (juce::MidiMessage::noteOff (1, 55), 4003);
                          return midi;
                      } });
    list.push_back ({ "extreme automation every block",
                      48000.0,
                      64,
                      24000,
                      [] (RumoProcessor&) {},
                      [] {
                          return chord ({ 28, 52, 64, 76 }, 10);
                      },
                      [] (RumoProcessor& p, int block)
                      {
                          // Seeded with the block index, so the oracle and each path see the same
                          // jumps although each run makes its own generator. Every parameter goes
                          // to one end of its range or the other.
                          juce::Random random (block);
                          for (auto* param : p.getParameters())
                              param->setValueNotifyingHost (random.nextBool() ? 0.0f : 1.0f);
                      },
                      true });
    list.push_back ({ "full drive",
                      48000.0,
                      256,
                      24000,
                      [] (RumoProcessor& p) { setPlainValue (p, Params::drive, 1.0f); },
                      [] {
                          return chord ({ 24, 36, 43, 48 });
                      },
                      [] (RumoProcessor&, int) {},
                      true });
    // The length follows the rate, so each run lasts half a second: 4000 samples at 8000 Hz and
    // 192000 at 384000 Hz.
    for (const auto rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
        list.push_back ({ "sample rate",
                          rate,
                          512,
                          static_cast<int> (rate / 2),
                          [] (RumoProcessor&) {},
                          [] {
                              return chord ({ 33, 45, 57 }, 100);
                          } });
    // The second note starts at sample 1001. That is exactly a block boundary for blocks of 7,
    // since 143 * 7 = 1001, and lies inside the first block of 8192.
    for (const auto blockSize : { 1, 7, 8192 })
        list.push_back ({ "block size",
                          48000.0,
                          blockSize,
                          20000,
                          [] (RumoProcessor&) {},
                          [] {
                              return chord ({ 36, 43 }, 1001);
                          } });
    list.push_back ({ "mono slides and a bent wheel",
                      48000.0,
                      256,
                      30000,
                      [] (RumoProcessor& p) {
                          p.state.setSettings ({ Settings::VoiceMode::mono, 12 }, juce::dontSendNotification);
                      },
                      []
                      {
                          // The wheel goes to the top of its 14-bit range at 9000, while the last
                          // note sounds, and at 20000 to 2000, below the centre at 8192. Only note
                          // 48 is released, so 36 and 43 are still held when it ends.
                          auto midi = chord ({ 36, 43, 48 }, 4000);
                          midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 9000);
                          midi.addEvent (juce::MidiMessage::noteOff (1, 48), 15000);
                          midi.addEvent (juce::MidiMessage::pitchWheel (1, 2000), 20000);
                          return midi;
                      } });
    list.push_back ({ "every sound-design setting away from its default",
                      48000.0,
                      160,
                      36000,
                      [] (RumoProcessor& p)
                      {
                          p.setCurrentProgram (2);
                          p.state.setSettings (soundDesignAwayFromDefaults(), juce::dontSendNotification);
                      },
                      []
                      {
                          // Note 36 is struck at 0 and again at 9000, at velocity 40 and then 127,
                          // but released only once. The release of 43 at 12001 comes one sample
                          // after note 31 starts at 12000.
                          auto midi = chord ({ 36, 43, 48 }, 2500, 40);
                          midi.addEvents (chord ({ 36, 31 }, 3000, 127), 0, -1, 9000);
                          midi.addEvent (juce::MidiMessage::noteOff (1, 43), 12001);
                          midi.addEvent (juce::MidiMessage::noteOff (1, 36), 20000);
                          return midi;
                      } });
    list.push_back ({ "a Scala scale, unmapped keys among the notes, tuned on top",
                      48000.0,
                      256,
                      24000,
                      [] (RumoProcessor& p)
                      {
                          // The scale and the settings are both in place before the first block,
                          // so the tuning from the settings acts on top of the scale from the
                          // first note on.
                          p.state.setMicrotuning (justScaleWithoutItsSixth(), juce::dontSendNotification);
                          p.state.setSettings (soundDesignAwayFromDefaults(), juce::dontSendNotification);
                      },
                      [] {
                          return chord ({ 36, 43, 45, 47, 57 }, 3000);
                      } });
    list.push_back ({ "settings changed between blocks while notes sound",
                      44100.0,
                      200,
                      30000,
                      [] (RumoProcessor&) {},
                      [] {
                          return chord ({ 33, 40, 45, 52, 57 }, 5000);
                      },
                      [] (RumoProcessor& p, int block)
                      {
                          // Starts from the current settings, so whatever is not set here stays as
                          // it was. In 150 blocks the tune climbs in steps of 7 every 25 blocks,
                          // from -12 to 23, and the sweep time rises from 5 to 303. The envelope
                          // changes at block 60 and the filter at 20 and 70, so the changes do not
                          // all coincide.
                          auto settings = p.state.getSettings();
                          settings.dcFilter = block >= 20 && block < 70;
                          settings.envelope = block < 60 ? Settings::Envelope::hold : Settings::Envelope::oneShot;
                          settings.tune = (block / 25) * 7 - 12;
                          settings.sweepTime = 5 + block * 2;
                          p.state.setSettings (settings, juce::dontSendNotification);
                      } });
    return list;
}
} // namespace

TEST (VectorPath, EveryScenarioMatchesThePlainReferenceAndEveryPathTheOthers)
{
    for (const auto& scenario : scenarios())
    {
        // Rendered once for each scenario, outside the loop over paths, and used as the common
        // yardstick.
        const auto reference = playOracle (scenario);
        juce::AudioBuffer<float> firstVector;

        for (const auto path : availableVectorPaths())
        {
            const ScopedVectorPath onPath (path);
            const auto out = play (scenario);
            // Checked first because a NaN would slip through std::max below and leave the worst
            // difference looking small.
            ASSERT_TRUE (allFinite (out));

            // Scenarios with drive at full are allowed twice the difference of the others.
            const auto tolerance = scenario.fullDrive ? 2.0e-6f : 1.0e-6f;
            auto worst = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    worst = std::max (worst, std::abs (out.getSample (c, i) - reference.getSample (c, i)));
            EXPECT_LE (worst, tolerance) << scenario.name << " at " << scenario.sampleRate << " Hz, blocks of "
                                         << scenario.blockSize << ", " << VectorMath::name (path);

            // An empty buffer means this is the first path, whose output becomes the standard for
            // the rest. Two paths could both be within the tolerance of the reference and still
            // differ from each other, which the next check rules out.
            if (firstVector.getNumSamples() == 0)
                firstVector = out;
            EXPECT_TRUE (identical (out, firstVector)) << scenario.name << ": " << VectorMath::name (path);
        }
    }
}

// Near-equal inputs take the shaper's midpoint branch; given the same inputs, the
// shaper takes it exactly where the plain one does, on every path, and gives the same bits there.
TEST (VectorPath, ShaperTakesTheMidpointBranchExactlyWhereTheReferenceDoes)
{
    std::vector<float> input;
    juce::Random random (5);
    for (int i = 0; i < 4000; ++i)
    {
        // Four kinds of step take turns: none, 2e-8, 3e-7 and 0.01. The small ones aim at the
        // midpoint branch, the large one at the ordinary calculation, and the zero repeats a
        // sample.
        const auto step = i % 4 == 0 ? 0.0f : i % 4 == 1 ? 2.0e-8f : i % 4 == 2 ? 3.0e-7f : 0.01f;
        // A random walk in float. Away from zero a step of 2e-8 can be lost in rounding, in which
        // case the sample equals the one before it.
        input.push_back ((input.empty() ? 0.0f : input.back()) + step * (random.nextBool() ? 1.0f : -1.0f));
    }

    // Generic, so the plain stage and the real one go through exactly the same calls. The second
    // block must use the same drive as the first, or a new ramp would run through the samples
    // being compared.
    auto shaped = [&] (auto&& stage)
    {
        stage.reset (48000.0);

        // A first block lets the drive ramp finish; the second is the one looked at.
        juce::AudioBuffer<float> buffer (1, static_cast<int> (input.size()));
        buffer.clear();
        stage.process (buffer, 1, 0.8f, 0.0f);
        std::copy (input.begin(), input.end(), buffer.getWritePointer (0));
        stage.process (buffer, 1, 0.8f, 0.0f);
        return buffer;
    };

    const auto reference = shaped (oracle::PlainOutputStage());
    const auto k = static_cast<double> (OutputStage::driveFactor (0.8f));
    // Rebuilds in double precision the driven and biased input, because the branch depends on the
    // distance between these values and not between the raw samples.
    const auto inputAt = [&] (size_t i) { return static_cast<double> (input[i]) * k + OutputStage::bias; };

    for (const auto path : availableVectorPaths())
    {
        const ScopedVectorPath onPath (path);
        const auto out = shaped (OutputStage());
        int midpoints = 0;

        // Starts at 1 because each check needs the sample before it, and the one before sample 0
        // belongs to the silent block.
        for (size_t i = 1; i < input.size(); ++i)
        {
            const auto distance = std::abs (inputAt (i) - inputAt (i - 1));
            const auto a = out.getSample (0, (int) i), b = reference.getSample (0, (int) i);

            // Repeated samples have a distance of 0 and are left out of the exact comparison; they
            // still have to meet the tolerance below.
            if (distance > 0.0 && distance < 0.000001)
            {
                ++midpoints;
                ASSERT_EQ (a, b) << VectorMath::name (path) << ": the midpoint at " << i;
            }
            ASSERT_LE (std::abs (a - b), 1.0e-6f) << VectorMath::name (path) << " at " << i;
        }
        // Guards the test itself: if the input stopped producing such close pairs, the exact
        // comparison would pass without having compared anything.
        EXPECT_GT (midpoints, 500);
    }
}
