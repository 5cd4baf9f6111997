#include "dsp/LastHit.h"
#include "helpers/EditorFixture.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// The picture a hit starting at `start` in `signal` should give, bin by bin.
LastHit::Picture expectedPicture (const float* signal, int length, int start, int samplesPerBin, juce::uint32 hit)
{
    LastHit::Picture picture;
    picture.hit = hit;

    for (int bin = 0; bin < LastHit::numBins; ++bin)
    {
        const auto first = start + bin * samplesPerBin;
        if (first + samplesPerBin > length)
            break;

        const auto [low, high] = std::minmax_element (signal + first, signal + first + samplesPerBin);
        picture.low[static_cast<size_t> (bin)] = *low;
        picture.high[static_cast<size_t> (bin)] = *high;
        picture.filledBins = bin + 1;
    }

    return picture;
}

void expectSamePicture (const LastHit::Picture& actual, const LastHit::Picture& expected)
{
    EXPECT_EQ (actual.hit, expected.hit);
    ASSERT_EQ (actual.filledBins, expected.filledBins);
    for (size_t i = 0; i < static_cast<size_t> (expected.filledBins); ++i)
    {
        ASSERT_EQ (actual.low[i], expected.low[i]) << "bin " << i;
        ASSERT_EQ (actual.high[i], expected.high[i]) << "bin " << i;
    }
}
} // namespace

TEST (LastHit, CapturesTheHitsFirstMomentsWhateverTheBlockSize)
{
    juce::Random random (7);
    std::vector<float> signal (20000);
    for (auto& sample : signal)
        sample = random.nextFloat() * 2.0f - 1.0f;

    for (const auto blockSize : { 1, 7, 256, 8192 })
    {
        LastHit lastHit;
        lastHit.prepare (48000.0);
        ASSERT_EQ (lastHit.getSamplesPerBin(), 28);
        EXPECT_FALSE (lastHit.pull()) << "nothing published yet";

        // The hit starts mid-block; what came before it is not part of it.
        const auto hitStart = std::min (5, blockSize - 1);
        for (int start = 0; start < static_cast<int> (signal.size()); start += blockSize)
        {
            const auto n = std::min (blockSize, static_cast<int> (signal.size()) - start);
            lastHit.capture (signal.data() + start, n, start == 0 ? hitStart : -1);
        }

        ASSERT_TRUE (lastHit.pull());
        expectSamePicture (lastHit.latest(),
                           expectedPicture (signal.data(), static_cast<int> (signal.size()), hitStart, 28, 1));
        EXPECT_FALSE (lastHit.pull()) << "the capture ended: nothing new after it";

        // The next hit starts a new picture, published as it grows.
        lastHit.capture (signal.data(), 100, 40);
        ASSERT_TRUE (lastHit.pull());
        expectSamePicture (lastHit.latest(), expectedPicture (signal.data(), 100, 40, 28, 2));
    }
}

TEST (LastHit, RatesAtTheEdgesKeepAtLeastOneSamplePerBin)
{
    for (const auto& [rate, samplesPerBin] : { std::pair{ 8000.0, 5 }, { 384000.0, 225 }, { 100.0, 1 } })
    {
        LastHit lastHit;
        lastHit.prepare (rate);
        EXPECT_EQ (lastHit.getSamplesPerBin(), samplesPerBin) << rate;
    }

    LastHit lastHit;
    lastHit.prepare (48000.0);
    for (const auto unusable : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        lastHit.prepare (unusable);
        EXPECT_EQ (lastHit.getSamplesPerBin(), 28) << "keeps the last usable rate";
    }
}

TEST_F (EditorFixture, LastHitViewShowsTheNotesOutputAtTheNextTick)
{
    open();
    EXPECT_EQ (lastHitOf (*editor).getPicture().hit, 0u);
    EXPECT_FALSE (lastHitOf (*editor).refresh()) << "nothing to draw, so nothing repainted";

    const auto noteStart = 300;
    const auto output = render (*processor, noteOn (36, 1.0f, noteStart), 24000, 512);
    editor->tick();

    const auto samplesPerBin = processor->instance.getLastHit().getSamplesPerBin();
    expectSamePicture (
        lastHitOf (*editor).getPicture(),
        expectedPicture (output.getReadPointer (0), output.getNumSamples(), noteStart, samplesPerBin, 1));
    EXPECT_FALSE (lastHitOf (*editor).refresh()) << "no new hit since";
    EXPECT_EQ (lastHitOf (*editor).getPicture().note, 36) << "the note, named beside the peak";
    EXPECT_EQ (lastHitOf (*editor).getPicture().velocity, 127);

    // A window opened later shows the same hit.
    close();
    open();
    EXPECT_EQ (lastHitOf (*editor).getPicture().hit, 1u);
}

// A hit dragged or exported after the preset changed is the hit as it sounded:
// its own sound's samples, named for what the chooser showed when it landed.
TEST_F (EditorFixture, TheDraggedHitIsTheSoundItWasPlayedWithNamedAsTheChooserShowedIt)
{
    processor->setCurrentProgram (2); // Hard Knock
    open();
    const auto hardKnock = processor->state.makeUserPreset ("Hard Knock");

    const auto play = [this] (int note)
    {
        auto midi = noteOn (note, static_cast<juce::uint8> (100));
        juce::AudioBuffer<float> block (2, 512);
        processor->processBlock (block, midi);
        editor->tick();
    };
    const auto rendered = [] (const HitExport& wav)
    {
        const juce::TemporaryFile file (".wav");
        EXPECT_TRUE (wav.writeTo (file.getFile()).wasOk());
        juce::MemoryBlock bytes;
        file.getFile().loadFileAsData (bytes);
        return bytes;
    };
    const auto renderOf = [&] (const Preset& sound, int note)
    {
        offline::Job job;
        job.sound = sound;
        job.events = offline::eventsOf ({ { note, 0.0, 0.5, 100 } });
        job.spec.sampleRate = processor->getSampleRate();
        const juce::TemporaryFile file (".wav");
        EXPECT_TRUE (offline::run (job, file.getFile()).wasOk());
        juce::MemoryBlock bytes;
        file.getFile().loadFileAsData (bytes);
        return bytes;
    };

    play (38); // D1
    processor->setCurrentProgram (0);
    setPlainValue (*processor, Params::tone, 400.0f);
    editor->tick();

    const auto wav = editor->lastHitAsFile();
    EXPECT_EQ (wav.fileName(), "Hard Knock D1.wav");
    EXPECT_TRUE (rendered (wav) == renderOf (hardKnock, 38)) << "the hit's own sound, not the one now";

    // An edited sound is named as the chooser shows it.
    processor->setCurrentProgram (2);
    editor->tick();
    setPlainValue (*processor, Params::decay, 2.5f);
    editor->tick();
    play (40);
    const auto edited = processor->state.makeUserPreset ("edited");
    processor->setCurrentProgram (5);
    editor->tick();
    const auto editedWav = editor->lastHitAsFile();
    EXPECT_EQ (editedWav.fileName(), juce::String ("Hard Knock") + PresetBar::editedMark + " E1.wav");
    EXPECT_TRUE (rendered (editedWav) == renderOf (edited, 40));
}

// Six hits 1.4 s apart, each held as an export holds its note: with the phase
// carried on (the default), each starts where its voice's last note left the sine,
// and with glide from that note's pitch; the file is the last of them as it
// sounded, whatever the scale and the settings are by the time it is written.
TEST (LastHit, TheExportedHitIsTheHitThatSounded)
{
    struct Case
    {
        const char* what;
        std::array<int, 6> notes;
        float glide;
        bool scale;          // played on the just scale, removed before the export
        int velocityToDrive; // the notes' velocities from hard to soft, the drive following them
    };
    const Case cases[]{
        { "the same key", { 36, 36, 36, 36, 36, 36 }, 0.0f, false, 0 },
        { "gliding from the key before", { 36, 43, 31, 40, 33, 38 }, 0.6f, false, 0 },
        { "on a scale removed since", { 36, 38, 40, 41, 43, 47 }, 0.0f, true, 0 },
        { "the drive following velocity", { 36, 36, 36, 36, 36, 36 }, 0.0f, false, 100 },
    };

    constexpr double rate = 48000.0;
    constexpr int apart = 67200, held = 24000, firstAt = 301; // 1.4 s and 0.5 s, off the blocks' edges
    const auto read = [] (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio (2, reader != nullptr ? static_cast<int> (reader->lengthInSamples) : 0);
        if (reader != nullptr)
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = makePreparedProcessor (rate, 512);
        setPlainValue (*processor, Params::glide, c.glide);
        if (c.scale)
        {
            ASSERT_TRUE (
                processor->state.setMicrotuning (justScaleWithoutItsSixth(), juce::dontSendNotification).wasOk());
        }
        if (c.velocityToDrive > 0)
        {
            auto settings = processor->state.getSettings();
            settings.velocityToDrive = c.velocityToDrive;
            processor->state.setSettings (settings, juce::dontSendNotification);
            setPlainValue (*processor, Params::drive, 0.9f);
        }

        juce::MidiBuffer events;
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            const auto at = firstAt + static_cast<int> (i) * apart;
            const auto velocity = c.velocityToDrive > 0 ? 127 - 19 * static_cast<int> (i) : 100;
            events.addEvent (juce::MidiMessage::noteOn (1, c.notes[i], static_cast<juce::uint8> (velocity)), at);
            events.addEvent (juce::MidiMessage::noteOff (1, c.notes[i]), at + held);
        }
        const auto lastAt = firstAt + 5 * apart;
        const auto sounded = render (*processor, events, lastAt + apart, 512);

        ASSERT_TRUE (processor->instance.getLastHit().pull());
        const auto hit = processor->instance.getLastHit().latest();
        ASSERT_EQ (hit.hit, 6u);

        // What changes after the hit changes nothing of it.
        processor->state.setMicrotuning ({}, juce::dontSendNotification);
        auto settings = processor->state.getSettings();
        settings.phase = Settings::Phase::restart;
        settings.velocityToDrive = 0;
        processor->state.setSettings (settings, juce::dontSendNotification);

        const ScratchFolder scratch;
        const HitExport wav (processor->instance, hit, "Hit");
        const auto file = scratch.folder.getChildFile (wav.fileName());
        ASSERT_TRUE (wav.writeTo (file).wasOk());
        const auto exported = read (file);
        ASSERT_GT (exported.getNumSamples(), held);
        ASSERT_LE (exported.getNumSamples(), apart);

        // Nothing is left to round: the export replays the voice's own doubles from
        // the same phase and pitch, through an output stage at rest as the one that
        // played was after the hits before had fallen silent. So the samples that
        // sounded, written as the export writes them, give the same file.
        juce::AudioBuffer<float> hitAsSounded (2, exported.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            hitAsSounded.copyFrom (ch, 0, sounded, ch, lastAt, exported.getNumSamples());
        const auto soundedFile = scratch.folder.getChildFile ("sounded.wav");
        ASSERT_TRUE (offline::writeWav (hitAsSounded, rate, 24, soundedFile).wasOk());
        EXPECT_TRUE (identical (exported, read (soundedFile)));
    }
}

// The hit's pitch is named as the keys were tuned when it sounded.
TEST_F (EditorFixture, TheLastHitNamesThePitchItSoundedAtAfterTheScaleIsRemoved)
{
    ASSERT_TRUE (processor->state.setMicrotuning (justScaleWithoutItsSixth(), juce::dontSendNotification).wasOk());
    open();
    render (*processor, noteOn (40), 4096); // E1: a just third above C1, 81.8 Hz against 82.4
    processor->state.setMicrotuning ({}, juce::dontSendNotification);
    editor->tick();

    auto& view = lastHitOf (*editor);
    ASSERT_EQ (view.getPicture().note, 40);
    EXPECT_EQ (view.describePitch (view.getPicture()), "E1 -14 ct  81.8 Hz");
}
