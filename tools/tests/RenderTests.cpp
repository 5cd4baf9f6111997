#include "Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// A folder of its own for each test's files.
struct RenderFixture : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    struct Run
    {
        int exitCode = -1;
        juce::String output;
    };

    static Run runRender (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command{ PELN_RENDER_BINARY };
        command.addArray (args);
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { static_cast<int> (process.getExitCode()), output };
    }

    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        return audio;
    }
};
} // namespace

TEST_F (RenderFixture, MidiFileRendersLikeTheProcessorDrivenDirectly)
{
    // Two notes at 120 bpm, 960 ticks a quarter: beat 0 for a beat, beat 1.5 for half a beat.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    track.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 36), 960);
    track.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 70), 1440);
    track.addEvent (juce::MidiMessage::noteOff (1, 43), 1920);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    const auto midiPath = folder.getChildFile ("two-notes.mid");
    {
        juce::FileOutputStream stream (midiPath);
        ASSERT_TRUE (midi.writeTo (stream));
    }

    const auto wavPath = folder.getChildFile ("two-notes.wav");
    const auto run = runRender ({ "--midi",
                                  midiPath.getFullPathName(),
                                  "--bits",
                                  "32",
                                  "--rate",
                                  "44100",
                                  "--block",
                                  "256",
                                  "--preset",
                                  "Distorted",
                                  "--set",
                                  "tone=2.5 kHz",
                                  "--tail",
                                  "1",
                                  "-o",
                                  wavPath.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (wavPath.getFullPathName()));
    const auto rendered = readWav (wavPath);

    // The same notes at the same samples, straight into a processor.
    RumoProcessor processor;
    processor.setCurrentProgram (4);
    auto* tone = processor.parameters.getParameter ("tone");
    tone->setValueNotifyingHost (tone->convertTo0to1 (2500.0f));
    processor.setPlayConfigDetails (0, 2, 44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    const std::pair<int, juce::MidiMessage> events[] = {
        { 0, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100) },
        { 22050, juce::MidiMessage::noteOff (1, 36) },
        { 33075, juce::MidiMessage::noteOn (1, 43, (juce::uint8) 70) },
        { 44100, juce::MidiMessage::noteOff (1, 43) },
    };

    const int total = 44100 + 44100; // the last event, then the one-second tail
    ASSERT_EQ (rendered.getNumSamples(), total);
    juce::AudioBuffer<float> block (2, 256);
    for (int start = 0; start < total; start += 256)
    {
        const auto n = std::min (256, total - start);
        block.setSize (2, n, false, false, true);
        juce::MidiBuffer midiBlock;
        for (const auto& [sample, message] : events)
            if (sample >= start && sample < start + n)
                midiBlock.addEvent (message, sample - start);

        processor.processBlock (block, midiBlock);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (rendered.getSample (c, start + i), block.getSample (c, i)) << c << ":" << start + i;
    }
    EXPECT_GT (rendered.getMagnitude (0, total), 0.1f);
}

TEST_F (RenderFixture, EveryErrorSaysWhyExitsNonZeroAndLeavesNoFile)
{
    const auto target = folder.getChildFile ("out.wav");
    const auto garbage = folder.getChildFile ("garbage.mid");
    garbage.replaceWithText ("this is not MIDI");

    const struct
    {
        juce::StringArray args;
        const char* reason;
    } cases[] = {
        { { "--midi", garbage.getFullPathName() }, "not a standard MIDI file" },
        { { "--midi", folder.getChildFile ("missing.mid").getFullPathName() }, "cannot read MIDI file" },
        { { "--preset", "Hard Knocks" }, "unknown preset" },
        { { "--preset", "6" }, "unknown preset" },
        { { "--set", "swoop=0.5" }, "unknown parameter" },
        { { "--set", "sweep=abc" }, "bad value" },
        { { "--set", "volume=20 dB" }, "bad value" },
        { { "--rate", "1000" }, "bad sample rate" },
        { { "--bits", "12" }, "bad bit depth" },
        { { "--block", "0" }, "bad block size" },
        { { "--note", "200" }, "bad note" },
        { { "--tail", "-1" }, "bad tail" },
        { { "--frobnicate", "1" }, "unknown option" },
        { { "--frobnicate" }, "unknown option" },
    };

    for (const auto& c : cases)
    {
        auto args = c.args;
        args.addArray ({ "-o", target.getFullPathName() });
        const auto run = runRender (args);

        EXPECT_NE (run.exitCode, 0) << c.reason;
        EXPECT_TRUE (run.output.contains (c.reason)) << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
        EXPECT_FALSE (target.exists()) << c.reason;
    }

    const auto unwritable = folder.getChildFile ("no-such-folder").getChildFile ("out.wav");
    const auto run = runRender ({ "-o", unwritable.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only garbage.mid";
}

TEST_F (RenderFixture, AllPresetsWritesOneFilePerPreset)
{
    const auto run = runRender ({ "--all-presets",
                                  "--note",
                                  "36,0,0.25",
                                  "--bits",
                                  "16",
                                  "-o",
                                  folder.getChildFile ("presets").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const auto* name : { "classic-808", "long-boom", "hard-knock", "smooth-slide", "distorted", "soft-sub" })
    {
        const auto audio = readWav (folder.getChildFile ("presets").getChildFile (juce::String (name) + ".wav"));
        EXPECT_GT (audio.getNumSamples(), 12000) << name;
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.05f) << name;
    }
}

TEST_F (RenderFixture, HelpDocumentsEveryOption)
{
    const auto run = runRender ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    for (const auto* option : { "--midi",
                                "--note",
                                "--preset",
                                "--set",
                                "--rate",
                                "--block",
                                "--bits",
                                "--tail",
                                "--all-presets",
                                "--output" })
        EXPECT_TRUE (run.output.contains (option)) << option;
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
