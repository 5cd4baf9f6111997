// Velocity to drive: the one drive on the summed voices following the latest
// note's velocity, measured in the distortion it makes and in where it changes.

#include "helpers/TestHelpers.h"
#include "state/Params.h"

#include <gtest/gtest.h>

#include <cmath>

#if PELN_CLAP
#include <clap/clap.h>
#endif

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int c2 = 48; // as the keyboard names it
const double c2Hz = 440.0 * std::pow (2.0, (c2 - 69) / 12.0);

// The amplitude of the partial at hz in x[from, to), through a Hann window.
double amplitudeAt (const float* x, int from, int to, double hz)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const auto n = to - from;
    for (int i = 0; i < n; ++i)
    {
        const auto w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
        const auto phase = 2.0 * juce::MathConstants<double>::pi * hz * (from + i) / rate;
        re += w * x[from + i] * std::cos (phase);
        im -= w * x[from + i] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::hypot (re, im) / windowSum;
}

struct Distortion
{
    double thirdDb; // the third harmonic against the fundamental
    double thdDb;   // every harmonic up to the tenth against the fundamental
};

// A held C2 at the drive knob's 10 % (a full-scale note is well driven there
// already): no sweep, no punch, the level held, and every velocity as loud into
// the drive (velocity 0 %), so only the drive differs.
Distortion heldC2 (int velocity, int share)
{
    auto processor = makePreparedProcessor (rate, 512);
    Settings::Values settings;
    settings.velocity = 0;
    settings.envelope = Settings::Envelope::hold;
    settings.velocityToDrive = share;
    processor->state.setSettings (settings, juce::dontSendNotification);
    setPlainValue (*processor, Params::sweep, 0.0f);
    setPlainValue (*processor, Params::punch, 0.0f);
    setPlainValue (*processor, Params::tone, 8000.0f);
    setPlainValue (*processor, Params::drive, 0.1f);

    const auto out = render (*processor, noteOn (c2, static_cast<juce::uint8> (velocity)), static_cast<int> (rate));
    const auto* x = out.getReadPointer (0);
    const auto from = static_cast<int> (0.5 * rate), to = static_cast<int> (rate);
    const auto fundamental = amplitudeAt (x, from, to, c2Hz);
    auto harmonics = 0.0;
    for (int h = 2; h <= 10; ++h)
        harmonics += std::pow (amplitudeAt (x, from, to, h * c2Hz), 2.0);
    return { juce::Decibels::gainToDecibels (amplitudeAt (x, from, to, 3 * c2Hz) / fundamental, -300.0),
             juce::Decibels::gainToDecibels (std::sqrt (harmonics) / fundamental, -300.0) };
}
} // namespace

TEST (VelocityDrive, AtFullShareASoftNoteIsLessDistortedAndAtNoShareEveryNoteTheSame)
{
    const auto softAtNone = heldC2 (32, 0), hardAtNone = heldC2 (127, 0);
    const auto softAtFull = heldC2 (32, 100), hardAtFull = heldC2 (127, 100);
    std::printf ("C2 at drive 10 %%, third harmonic / THD against the fundamental (dB):\n"
                 "  share 0:   velocity 32 %.1f / %.1f, velocity 127 %.1f / %.1f\n"
                 "  share 100: velocity 32 %.1f / %.1f, velocity 127 %.1f / %.1f\n",
                 softAtNone.thirdDb,
                 softAtNone.thdDb,
                 hardAtNone.thirdDb,
                 hardAtNone.thdDb,
                 softAtFull.thirdDb,
                 softAtFull.thdDb,
                 hardAtFull.thirdDb,
                 hardAtFull.thdDb);

    // No share: the velocity reaches the drive only through the level, here none.
    EXPECT_DOUBLE_EQ (softAtNone.thirdDb, hardAtNone.thirdDb);
    EXPECT_DOUBLE_EQ (softAtNone.thdDb, hardAtNone.thdDb);

    // The hard note is the knob's drive; the soft one a quarter of it.
    EXPECT_DOUBLE_EQ (hardAtFull.thdDb, hardAtNone.thdDb);
    EXPECT_LT (softAtFull.thirdDb, hardAtFull.thirdDb - 5.0);
    EXPECT_LT (softAtFull.thdDb, hardAtFull.thdDb - 3.0);
}

// After a rest a soft note's drive is set outright at its first sample, as a
// render of it alone has it; a hard note played while it rings moves the drive's
// target at its own sample, and the ramp runs from there. A sample per block, so
// the stage's drive can be read between any two samples.
TEST (VelocityDrive, TheDriveMovesAtTheNotesOwnSampleAndIsSetOutrightAfterARest)
{
    auto processor = makePreparedProcessor (rate, 1);
    Settings::Values settings;
    settings.velocityToDrive = 100;
    processor->state.setSettings (settings, juce::dontSendNotification);
    setPlainValue (*processor, Params::drive, 0.8f);
    processSilence (*processor, 2000, 1); // the knob's own ramp done

    const auto factor = [] (int velocity)
    { return OutputStage::driveFactor (0.8f * (static_cast<float> (velocity) * (1.0f / 127.0f))); };
    constexpr int softAt = 100, hardAt = 3000;
    const auto ramp = static_cast<int> (OutputStage::rampSeconds * rate);

    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (40)), softAt);
    notes.addEvent (juce::MidiMessage::noteOn (1, 43, static_cast<juce::uint8> (127)), hardAt);
    std::vector<float> driveAt; // before each sample: the drive the one before it was shaped with
    render (*processor,
            notes,
            hardAt + 2 * ramp,
            1,
            [&] (int) { driveAt.push_back (processor->getOutputStage().getCurrentDriveFactor()); });

    EXPECT_FLOAT_EQ (driveAt[softAt], factor (127)) << "before any note: the knob's";
    EXPECT_FLOAT_EQ (driveAt[softAt + 1], factor (40)) << "set outright at the soft note";
    EXPECT_FLOAT_EQ (driveAt[hardAt], factor (40)) << "up to the hard note's sample";
    EXPECT_GT (driveAt[hardAt + 1], factor (40)) << "ramping from it";
    EXPECT_LT (driveAt[hardAt + ramp / 2], factor (127));
    EXPECT_FLOAT_EQ (driveAt[hardAt + ramp], factor (127)) << "in the ramp's time";
}

#if PELN_CLAP
// A host's note event starts a note as MIDI does: the same drive at the same sample.
TEST (VelocityDrive, AHostsNoteEventsMoveTheDriveAsMidiNotesDo)
{
    constexpr int blockSize = 256, hardAt = 40, softAt = 2 * blockSize + 77;
    const auto hard = static_cast<juce::uint8> (127), soft = static_cast<juce::uint8> (30);

    const auto played = [&] (bool asNoteEvents)
    {
        auto processor = makePreparedProcessor (rate, blockSize);
        Settings::Values settings;
        settings.velocityToDrive = 100;
        processor->state.setSettings (settings, juce::dontSendNotification);
        setPlainValue (*processor, Params::drive, 0.9f);

        juce::MidiBuffer midi;
        if (! asNoteEvents)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, hard), hardAt);
            midi.addEvent (juce::MidiMessage::noteOn (1, 43, soft), softAt);
        }
        return render (*processor,
                       midi,
                       6 * blockSize,
                       blockSize,
                       [&] (int block)
                       {
                           for (const auto& [at, key, velocity] :
                                { std::tuple{ hardAt, 36, hard }, std::tuple{ softAt, 43, soft } })
                           {
                               if (! asNoteEvents || at / blockSize != block)
                                   continue;
                               clap_event_note note{};
                               note.header = { sizeof (note),
                                               static_cast<uint32_t> (at % blockSize),
                                               CLAP_CORE_EVENT_SPACE_ID,
                                               CLAP_EVENT_NOTE_ON,
                                               0 };
                               note.note_id = key;
                               note.channel = 0;
                               note.key = static_cast<int16_t> (key);
                               note.velocity = velocity / 127.0;
                               processor->handleDirectEvent (&note.header, 0);
                           }
                       });
    };

    const auto asMidi = played (false);
    ASSERT_GT (asMidi.getMagnitude (0, asMidi.getNumSamples()), 0.1f);
    EXPECT_TRUE (identical (played (true), asMidi));
}
#endif
