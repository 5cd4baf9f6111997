/*
 * Checks the command-line renderer from two sides: by running the built program as a child process
 * and looking at its exit code, its text and its files, and by calling the parser, the job maker
 * and the offline renderer directly. Most sound checks render the same thing by two routes and ask
 * for identical samples, then add a check on level, length or difference so that two silent or
 * unaffected results cannot pass. The fixture gives a test its scratch folder, the process runner
 * and the WAV reader. JUCE has to be initialised before the tests run, which the main function
 * here does.
 */
#include "Presets.h"
#include "Renderer.h"
#include "helpers/TestHelpers.h"
#include "offline/NoteNames.h"
#include "presets/SoundLibrary.h"
#include "presets/UserPresets.h"
#include "state/Params.h"
#include "window/HitExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// A folder of its own for each test's files.
struct RenderFixture : ::testing::Test, ScratchFolder
{

    // What one run of the program left behind; output holds standard output and standard error
    // together.
    struct Run
    {
        // Stays at -1 unless a run fills it in, so an unfilled result does not look like success.
        int exitCode = -1;
        juce::String output;
    };

    // Runs the renderer with the given arguments and waits for it. A failure to start is recorded
    // as a test failure, while a non-zero exit code is left to the caller, since some tests want
    // one.
    static Run runRender (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command{ PELN_RENDER_BINARY };
        command.addArray (args);
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // Read before waiting: a child that fills its output pipe blocks until somebody empties
        // it, so waiting first could stall both until the 60 s timeout.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { static_cast<int> (process.getExitCode()), output };
    }

    // Reads a whole file as floats, whatever its bit depth. A file that is not a readable WAV
    // gives a buffer with no channels and no samples, which the callers' length or level checks
    // then catch.
    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the released stream; the true makes the format delete the stream
        // when it cannot make a reader, so neither outcome leaks it.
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
    // 500000 microseconds a quarter note is 120 bpm, so 960 ticks last half a second. At 44100 Hz
    // the events at ticks 960, 1440 and 1920 fall on samples 22050, 33075 and 44100, the positions
    // used for the direct render below.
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
        // The inner scope closes the stream, so the file is complete on disk before the child
        // process opens it.
        juce::FileOutputStream stream (midiPath);
        ASSERT_TRUE (midi.writeTo (stream));
    }

    const auto wavPath = folder.getChildFile ("two-notes.wav");
    // Rate, block size, preset and tone must match the processor set up below, or the
    // sample-by-sample comparison fails. 32-bit float is needed too: an integer file would round
    // the samples.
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

    // The same notes at the same samples, straight into a processor that has
    // settled as the renderer lets it settle.
    RumoProcessor processor;
    // Program 4 is "Distorted", counting from 0. The tone is set after it, because choosing a
    // program brings its own tone and would replace a value set earlier; the command line's --set
    // likewise goes on top of the preset.
    processor.setCurrentProgram (4);
    setPlainValue (processor, Params::tone, 2500.0f);
    prepare (processor, 44100.0, 256);
    processSilence (processor, 4, 256);

    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    events.addEvent (juce::MidiMessage::noteOff (1, 36), 22050);
    events.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 70), 33075);
    events.addEvent (juce::MidiMessage::noteOff (1, 43), 44100);

    const int total = 44100 + 44100; // the last event, then the one-second tail
    // Checked before the loop, so that every index up to total lies inside the rendered file.
    ASSERT_EQ (rendered.getNumSamples(), total);
    const auto direct = testing_helpers::render (processor, events, total, 256);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (rendered.getSample (c, i), direct.getSample (c, i)) << c << ":" << i;
    // Two silent renders would also be equal; this shows that there was a sound to compare.
    EXPECT_GT (rendered.getMagnitude (0, total), 0.1f);
}

TEST_F (RenderFixture, EveryErrorSaysWhyExitsNonZeroAndLeavesNoFile)
{
    // No run may create this file. Each case names it as the output, and its absence is checked
    // after each one.
    const auto target = folder.getChildFile ("out.wav");
    const auto garbage = folder.getChildFile ("garbage.mid");
    // Serves three kinds of case: as a bad MIDI file, as a bad scale and as a bad keyboard
    // mapping.
    garbage.replaceWithText ("this is not MIDI");
    const auto justFile = folder.getChildFile ("just.scl");
    justFile.replaceWithText (justScaleWithoutItsSixth().scale);
    const auto just = justFile.getFullPathName();

    // Files that read as MIDI but whose times cannot be played: a timecode with no
    // ticks per frame (every time divides by zero), and a note days into the song.
    // (The timecode's division is patched into the header by hand: the framework's
    // setter shifts a negative number.)
    auto writeMidi = [this] (const char* name, bool timecodeWithoutTicks, double noteTick)
    {
        // Writes a one-note MIDI file and returns its path. It is built in memory first, so that
        // the header can be changed before anything reaches the disk.
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), noteTick);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (96);
        midi.addTrack (track);
        juce::MemoryOutputStream bytes;
        midi.writeTo (bytes);
        auto block = bytes.getMemoryBlock();
        if (timecodeWithoutTicks)
        {
            // A MIDI file's division sits in bytes 12 and 13, after the chunk name (4 bytes), its
            // length (4), the format (2) and the track count (2). 0xe7 is 231, which as a signed
            // byte is 231 - 256 = -25.
            block[12] = static_cast<char> (0xe7); // -25 frames a second
            block[13] = 0;                        // no ticks a frame
        }
        const auto file = folder.getChildFile (name);
        file.replaceWithData (block.getData(), block.getSize());
        return file.getFullPathName();
    };
    const auto noTicks = writeMidi ("no-ticks.mid", true, 0.0);
    // Without a tempo event MIDI plays at 120 bpm, two quarters a second. 96 ticks x 2 x 3600 x 24
    // is 16588800 ticks, one full day, far past the 60 minutes the message names.
    const auto daysLong = writeMidi ("days-long.mid", false, 96.0 * 2.0 * 3600.0 * 24.0);
    const auto noNotes = folder.getChildFile ("no-notes.mid");
    {
        juce::MidiMessageSequence track;
        // A controller message makes the file valid and not empty, so the refusal has to come from
        // the lack of notes and not from reading the file.
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (96);
        midi.addTrack (track);
        juce::FileOutputStream out (noNotes);
        midi.writeTo (out);
    }

    // Each reason says what was wrong, and what would be right where there is a choice.
    const struct
    {
        // Added after "-o out.wav", so the case that carries an -o of its own gives the option
        // twice, with its own one last.
        juce::StringArray args;
        const char* reason;
        // A second piece of the message, where the case has one. Left out it is empty, and an
        // empty text is found in any output, so the check on it passes.
        juce::String detail = {};
    } cases[] = {
        { { "--midi", garbage.getFullPathName() }, "not a standard MIDI file" },
        { { "--midi", folder.getChildFile ("missing.mid").getFullPathName() },
          "cannot read MIDI file",
          "missing.mid: there is no such file" },
        { { "--midi", folder.getFullPathName() }, "cannot read MIDI file", "it is a folder" },
        { { "--midi", noTicks }, "no ticks" },
        { { "--midi", daysLong }, "longer than 60 minutes" },
        { { "--preset", "Hard Knocks" },
          "unknown preset",
          "one of \"Classic 808\", \"Long Boom\", \"Hard Knock\", \"Smooth Slide\", \"Distorted\", \"Soft Sub\", or 0" +
              juce::String::charToString (0x2013) + "5" },
        { { "--preset", "6" }, "unknown preset", "or 0" + juce::String::charToString (0x2013) + "5" },
        { { "--set", "swoop=0.5" }, "unknown parameter", "one of sweep punch decay tone glide drive volume" },
        { { "--set", "DECAY=1" }, "unknown parameter", "IDs are lower case, as in decay" },
        { { "--note", "36,0,0.5,200" }, "bad note", "VELOCITY \"200\" is not 1 to 127" },
        { { "--note", "36,x" }, "bad note", "START \"x\"" },
        { { "--all-presets", "--preset", "1" }, "leave out --preset" },
        { { "--all-presets" }, "into a folder", "\"out.wav\" is named as a file" },
        { { "--midi", noNotes.getFullPathName() }, "has no notes" },
        { { "--set", "sweep=abc" }, "bad value for sweep", "Sweep takes 0 % to 100 %, in %" },
        { { "--set", "volume=20 dB" }, "bad value for volume", "outside -60.0 dB to 6.0 dB" },
        { { "--set", "decay=2kHz" }, "bad value for decay", "\"kHz\" is not a unit of Decay" },
        { { "--set", "tone=900ms" }, "bad value for tone", "Tone takes 200 Hz to 8.00 kHz, in Hz or kHz" },
        { { "--set", "glide=0.3s" }, "bad value for glide", "\"s\" is not a unit of Glide" },
        { { "--set", "decay=1.2 banana" }, "bad value for decay", "in s or ms (a bare number is in seconds)" },
        { { "--set", "decay=" }, "bad value for decay", "\"\" is not a finite number" },
        { { "--set", "drive=50" }, "bad value for drive", "outside 0 % to 100 % (a bare number is a fraction" },
        { { "--note", "C9" }, "bad note", "C-2 to G8" },
        { { "--rate", "1000" }, "bad sample rate" },
        { { "--bits", "12" }, "bad bit depth" },
        { { "--block", "0" }, "bad block size" },
        { { "--note", "200" }, "bad note" },
        { { "--tail", "-1" }, "bad tail" },
        { { "--mode", "stereo" }, "bad mode" },
        { { "--bend-range", "4" }, "bad bend range" },
        { { "--set", "tune=-25" }, "bad value for tune", "a whole number from -24 to 24 st" },
        { { "--set", "tune=1.5" }, "bad value for tune", "a whole number from -24 to 24 st" },
        { { "--set", "sweepTime=0.08s" }, "bad value for sweepTime", "from 5 to 300 ms" },
        { { "--set", "velocity=60 ct" }, "bad value for velocity", "from 0 to 100 %" },
        { { "--set", "Tune=3" }, "unknown parameter", "tune fineTune sweepTime" },
        { { "--envelope", "sustain" }, "bad envelope", "one of decay hold" },
        { { "--phase", "0" }, "bad phase", "one of continue restart" },
        { { "--dc-filter", "yes" }, "bad dc filter", "one of off on" },
        { { "--keyboard-mapping", "white keys.kbm" },
          "--keyboard-mapping maps a scale",
          "give the scale with --scale" },
        { { "--scale", folder.getChildFile ("missing.scl").getFullPathName() },
          "cannot use the scale",
          "missing.scl: there is no such file" },
        { { "--scale", folder.getFullPathName() }, "cannot use the scale", "it is a folder" },
        // What is wrong in the renderer's words, then what the Scala reader found.
        { { "--scale", garbage.getFullPathName() },
          "cannot use the scale",
          "garbage.mid: it is not a Scala scale (.scl) the instrument can play (Incomplete SCL content" },
        { { "--scale", just, "--keyboard-mapping", garbage.getFullPathName() },
          "cannot use the keyboard mapping",
          "garbage.mid: it is not a Scala keyboard mapping (.kbm) that puts just.scl on the keys (" },
        { { "--scale", just, "--keyboard-mapping", folder.getChildFile ("missing.kbm").getFullPathName() },
          "cannot use the keyboard mapping",
          "missing.kbm: there is no such file" },
        { { "--midi", noNotes.getFullPathName(), "--note", "36" }, "give one of them" },
        { { "--note", "36", "--midi", noNotes.getFullPathName() }, "give one of them" },
        { { "--rate", "44100.5" }, "bad sample rate", "a whole number of hertz from 8000 to 384000" },
        { { "--rate", "48k" }, "bad sample rate", "a whole number of hertz" },
        { { "--all-presets", "-o", "-" }, "not -o -" },
        { { "--set", "tone=0x10" }, "bad value for tone", "\"0x10\" is not a finite number" },
        { { "--set", "decay=1,5" }, "bad value for decay", "\"1,5\" is not a finite number" },
        { { "--preset", "Endless Subs" },
          "unknown preset",
          "; a sound of the library: \"Endless Sub\", \"Warm Floor\"" },
        { { "--frobnicate", "1" }, "unknown option" },
        { { "--frobnicate" }, "unknown option" },
    };

    // The checks are EXPECTs, so one wrong message does not hide the cases after it.
    for (const auto& c : cases)
    {
        juce::StringArray args{ "-o", target.getFullPathName() };
        args.addArray (c.args);
        const auto run = runRender (args);

        EXPECT_NE (run.exitCode, 0) << c.reason;
        EXPECT_TRUE (run.output.contains (c.reason)) << run.output;
        EXPECT_TRUE (run.output.contains (c.detail)) << run.output;
        // The reason must be a single line: no usage text, progress or second message may come
        // with it.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
        EXPECT_FALSE (target.exists()) << c.reason;
    }

    // The arguments are valid here and the parent folder is missing, so this failure comes from
    // writing the file and not from the command line.
    const auto unwritable = folder.getChildFile ("no-such-folder").getChildFile ("out.wav");
    const auto run = runRender ({ "-o", unwritable.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    // The five are garbage.mid, just.scl, no-ticks.mid, days-long.mid and no-notes.mid. A sixth
    // entry would be something a failed run left behind; a file added to this test's set-up has to
    // be counted here too.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5)
        << "only the MIDI and scale files";
}

// Octaves are numbered from C-2 as note 0, so C1 is (1 + 2) x 12 = 36. The two runs differ in
// nothing but how the note is written.
TEST_F (RenderFixture, ANoteByNameRendersAsByNumber)
{
    const auto byName = folder.getChildFile ("name.wav"), byNumber = folder.getChildFile ("number.wav");
    ASSERT_EQ (runRender ({ "--note", "C1,0,0.2", "-o", byName.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRender ({ "--note", "36,0,0.2", "-o", byNumber.getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (identical (readWav (byName), readWav (byNumber)));
}

// Four soft C1 notes a second apart, each on a voice whose last note fell silent:
// the same file, to the byte and to its length, whatever the block size.
TEST_F (RenderFixture, TheSameNotesGiveTheSameFileAtAnyBlockSize)
{
    // Renders the four notes at one block size and returns the raw bytes, header included, so a
    // difference in length or in the header counts as much as one in the samples. The size is part
    // of the name, which keeps the runs from overwriting each other.
    const auto fileAt = [&] (const juce::String& blockSize)
    {
        const auto file = folder.getChildFile ("blocks-" + blockSize + ".wav");
        // The fields are note, start in seconds, length in seconds and velocity: "24,1,0.3,64"
        // starts note 24 at 1 s, holds it for 0.3 s and plays it at velocity 64.
        EXPECT_EQ (runRender ({ "-n",
                                "24,0,0.3,64",
                                "-n",
                                "24,1,0.3,64",
                                "-n",
                                "24,2,0.3,64",
                                "-n",
                                "24,3,0.3,64",
                                "--block",
                                blockSize,
                                "-o",
                                file.getFullPathName() })
                       .exitCode,
                   0);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };

    const auto expected = fileAt ("512");
    // A file that could not be loaded gives an empty block, and empty blocks compare equal; the
    // size check rules that out before the comparisons.
    ASSERT_GT (expected.getSize(), 1000u);
    EXPECT_TRUE (fileAt ("1024") == expected);
    // 37 divides neither 512 nor 1024, so the block edges fall at other samples than in the two
    // runs before, and notes start and stop at other places within a block.
    EXPECT_TRUE (fileAt ("37") == expected);
}

TEST_F (RenderFixture, IntegerFilesThatClipSayHowMuchAndStillSucceed)
{
    // Full drive at 0 dB takes the shaper's negative side past full scale.
    const auto loud = folder.getChildFile ("loud.wav");
    // drive=1 is the full drive, as a bare number is the stored fraction and not a percentage.
    const auto clipped =
        runRender ({ "--set", "drive=1", "--set", "volume=0", "-d", "16", "-o", loud.getFullPathName() });
    EXPECT_EQ (clipped.exitCode, 0);
    EXPECT_TRUE (loud.existsAsFile());
    // "peak 1." matches a peak from 1.00 to 1.99, so the test holds the warning to a peak past
    // full scale without fixing the exact figure.
    EXPECT_TRUE (clipped.output.contains ("warning:") && clipped.output.contains ("were clipped (peak 1."))
        << clipped.output;

    // The same sound in 32-bit float: the format can hold samples beyond 1, so nothing is clipped
    // and there is nothing to warn about.
    const auto asFloat =
        runRender ({ "--set", "drive=1", "--set", "volume=0", "-d", "32", "-o", loud.getFullPathName() });
    EXPECT_EQ (asFloat.exitCode, 0);
    EXPECT_FALSE (asFloat.output.contains ("warning")) << asFloat.output;

    // Back to 16 bits, now with the preset's own drive and volume. The warning has to follow from
    // the samples and not from the bit depth alone.
    const auto quiet = runRender ({ "-d", "16", "-o", loud.getFullPathName() });
    EXPECT_FALSE (quiet.output.contains ("warning")) << quiet.output;
}

TEST_F (RenderFixture, TheWindowsHitExportIsWhatRumoRenderWritesForTheSameSound)
{
    // The rate of 44100 Hz is repeated on the command line below; the two files can match only at
    // one rate.
    auto processor = makePreparedProcessor (44100.0, 256);
    processor->setCurrentProgram (3);
    // Mono and a bend range of 12 are the counterparts of --mode mono and --bend-range 12 in the
    // run below. A setting changed in one place must be changed in the other.
    processor->state.setSettings ({ Settings::VoiceMode::mono, 12 }, juce::dontSendNotification);

    // An empty hit has no note of its own to be named after, and the name falls back to C1.
    EXPECT_EQ (HitExport (processor->instance, {}, "Smooth Slide").fileName(), "Smooth Slide C1.wav")
        << "before any note";

    // The hit as the instance captured it.
    auto midi = noteOn (40, static_cast<juce::uint8> (90));
    juce::AudioBuffer<float> block (2, 256);
    processor->processBlock (block, midi);
    // The hit is captured while the block is processed, and pull has to bring it over before
    // latest is read. A false result means that no hit arrived, and the export would then have
    // nothing to show.
    ASSERT_TRUE (processor->instance.getLastHit().pull());
    const HitExport hit (processor->instance, processor->instance.getLastHit().latest(), "Smooth Slide");
    EXPECT_EQ (hit.fileName(), "Smooth Slide E1.wav");

    const auto exported = folder.getChildFile (hit.fileName());
    ASSERT_TRUE (hit.writeTo (exported).wasOk());

    const auto rendered = folder.getChildFile ("rendered.wav");
    ASSERT_EQ (runRender ({ "--preset",
                            "3",
                            "--mode",
                            "mono",
                            "--bend-range",
                            "12",
                            "--note",
                            "E1,0,0.5,90",
                            "--rate",
                            "44100",
                            "-o",
                            rendered.getFullPathName() })
                   .exitCode,
               0);

    const auto a = readWav (exported), b = readWav (rendered);
    // More than half a second of samples: the file goes on past the 0.5 s note, so the comparison
    // covers the release as well.
    EXPECT_GT (a.getNumSamples(), 44100 / 2);
    EXPECT_TRUE (identical (a, b));

    // Dragged out, into a folder of the instance's own that goes with it.
    juce::File dragged;
    // writeInto picks the file name itself and hands the file back through dragged, which the next
    // checks read.
    ASSERT_TRUE (hit.writeInto (processor->instance.newTemporaryFolder(), dragged).wasOk());
    EXPECT_EQ (dragged.getFileName(), "Smooth Slide E1.wav");
    EXPECT_TRUE (dragged.isAChildOf (InstanceTempFolder::defaultRoot()));
    EXPECT_TRUE (identical (readWav (dragged), b));
    // Destroying the processor takes its instance along, and the instance's temporary folder with
    // the dragged file in it. The file exported to the scratch folder is not part of that.
    processor.reset();
    EXPECT_FALSE (dragged.exists());
}

// The drive following velocity reaches the hit's stamp: a soft hit through "Distorted"
// exports what rumo-render writes with the share, not without it.
TEST_F (RenderFixture, AHitWithTheDriveFollowingVelocityExportsWhatRumoRenderWritesWithIt)
{
    auto processor = makePreparedProcessor (44100.0, 256);
    processor->setCurrentProgram (4);
    Settings::Values settings;
    // The full share, in percent; it matches "velocityToDrive=100" on the command line below.
    settings.velocityToDrive = 100;
    processor->state.setSettings (settings, juce::dontSendNotification);

    // Velocity 40 of 127 is a soft hit, where drive that follows velocity differs clearly from
    // drive that does not. Near 127 the two could sound alike and the last check would lose its
    // point.
    auto midi = noteOn (36, static_cast<juce::uint8> (40));
    juce::AudioBuffer<float> block (2, 256);
    processor->processBlock (block, midi);
    ASSERT_TRUE (processor->instance.getLastHit().pull());
    const HitExport hit (processor->instance, processor->instance.getLastHit().latest(), "Distorted");
    const auto exported = folder.getChildFile (hit.fileName());
    ASSERT_TRUE (hit.writeTo (exported).wasOk());

    // Renders the same hit by the command line with the given share and returns its samples. The
    // share is in the file name too, so the two calls write separate files.
    const auto renderWith = [this] (const char* share)
    {
        const auto file = folder.getChildFile (juce::String ("share ") + share + ".wav");
        EXPECT_EQ (runRender ({ "--preset",
                                "4",
                                "--set",
                                juce::String ("velocityToDrive=") + share,
                                "--note",
                                "C1,0,0.5,40",
                                "--rate",
                                "44100",
                                "-o",
                                file.getFullPathName() })
                       .exitCode,
                   0);
        return readWav (file);
    };
    EXPECT_TRUE (identical (readWav (exported), renderWith ("100")));
    // The counterpart of the line above: if the share changed nothing, both renders would be equal
    // and the first check would prove nothing.
    EXPECT_FALSE (identical (readWav (exported), renderWith ("0")));
}

// A factory preset chosen after a library sound is the preset rumo-render plays by its name.
TEST_F (RenderFixture, AFactoryPresetChosenAfterALibrarySoundExportsWhatRumoRenderPlaysByItsName)
{
    auto processor = makePreparedProcessor();
    // The library sound goes in first and is then replaced by program 0. Anything of "Zap" that
    // outlived the change would make the export differ from the plain preset.
    processor->state.loadLibrarySound (SoundLibrary::find ("Zap")->preset);
    processor->setCurrentProgram (0);

    auto midi = noteOn (36, static_cast<juce::uint8> (100));
    juce::AudioBuffer<float> block (2, 512);
    processor->processBlock (block, midi);
    ASSERT_TRUE (processor->instance.getLastHit().pull());
    const HitExport hit (processor->instance, processor->instance.getLastHit().latest(), "Classic 808");
    EXPECT_EQ (hit.fileName(), "Classic 808 C1.wav");
    const auto exported = folder.getChildFile (hit.fileName());
    ASSERT_TRUE (hit.writeTo (exported).wasOk());

    const auto rendered = folder.getChildFile ("rendered.wav");
    // No --note is given, so the match also depends on the command's default note being the one
    // played above: C1 (36) at velocity 100.
    ASSERT_EQ (runRender ({ "--preset", "Classic 808", "-o", rendered.getFullPathName() }).exitCode, 0);
    EXPECT_TRUE (identical (readWav (exported), readWav (rendered)));
}

TEST_F (RenderFixture, AllPresetsWritesOneFilePerPreset)
{
    // The "presets" folder does not exist yet, so the run has to create it as well as fill it.
    const auto run = runRender ({ "--all-presets",
                                  "--note",
                                  "36,0,0.25",
                                  "--bits",
                                  "16",
                                  "-o",
                                  folder.getChildFile ("presets").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Named as the window names its exports: the preset, and the note when there is one.
    for (const auto* name : { "Classic 808", "Long Boom", "Hard Knock", "Smooth Slide", "Distorted", "Soft Sub" })
    {
        // A missing or misnamed file reads as an empty buffer, so the length check below also
        // covers the name.
        const auto audio = readWav (folder.getChildFile ("presets").getChildFile (juce::String (name) + " C1.wav"));
        // The 0.25 s note takes 11025 samples at 44100 Hz and 12000 at 48000 Hz. At either rate
        // the file has to run past the end of its note.
        EXPECT_GT (audio.getNumSamples(), 12000) << name;
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.05f) << name;
    }
}

TEST_F (RenderFixture, HelpDocumentsEveryOption)
{
    const auto run = runRender ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    // The last two entries are not options but names of settings with their ranges, so the help
    // must list what --set takes and within which limits.
    for (const auto* option : { "--midi",
                                "--note",
                                "--preset",
                                "--set",
                                "--rate",
                                "--block",
                                "--bits",
                                "--tail",
                                "--all-presets",
                                "--output",
                                "--mode",
                                "--bend-range",
                                "--envelope",
                                "--phase",
                                "--dc-filter",
                                "--scale",
                                "--keyboard-mapping",
                                "tune (-24 to 24 st)",
                                "sweepTime (5 to 300 ms)" })
        EXPECT_TRUE (run.output.contains (option)) << option;
}

TEST_F (RenderFixture, VersionAUserPresetByNameAndFloatFilesSoxReadsWithoutAWarning)
{
    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    // The expected line is put together from the build's own version and name, so a new version
    // number needs no change here. trim removes the line end.
    EXPECT_EQ (version.output.trim(), "rumo-render " JucePlugin_VersionString " (" JucePlugin_Name ")");

    // One of the user's own presets, by name in any case, with its settings.
    auto preset = Presets::getFactoryPresets()[2];
    preset.name = "My Kick";
    preset.values[Params::decay] = 3.0f;
    preset.settings = Settings::Values{ Settings::VoiceMode::mono, 12 };
    const auto presets = folder.getChildFile ("Presets");
    ASSERT_TRUE (UserPresets::write (preset, presets).wasOk());
    ::setenv (UserPresets::folderVariable, presets.getFullPathName().toRawUTF8(), 1);
    const auto mine = folder.getChildFile ("mine.wav"), same = folder.getChildFile ("same.wav");
    // The child process inherits the environment variable set above, which points it at the
    // scratch folder's presets. runRender returns after the child has finished, so the variable
    // can be removed straight afterwards. The lower-case spelling finds "My Kick" because no other
    // preset shares that name yet.
    const auto run = runRender ({ "--preset", "my kick", "--note", "C1,0,1", "-o", mine.getFullPathName() });
    ::unsetenv (UserPresets::folderVariable);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The same sound without the user preset: its decay, mode and bend range are given one by one.
    // Equal files show that both the values and the settings were read from the preset.
    ASSERT_EQ (runRender ({ "--preset",
                            "2",
                            "--set",
                            "decay=3",
                            "--mode",
                            "mono",
                            "--bend-range",
                            "12",
                            "--note",
                            "C1,0,1",
                            "-o",
                            same.getFullPathName() })
                   .exitCode,
               0);
    EXPECT_TRUE (identical (readWav (mine), readWav (same)));

    // Two of the user's presets whose names differ only in case: each by its own
    // name, and neither by a third spelling.
    auto other = preset;
    other.name = "my kick";
    other.values[Params::decay] = 0.5f;
    ASSERT_TRUE (UserPresets::write (other, presets).wasOk());
    ::setenv (UserPresets::folderVariable, presets.getFullPathName().toRawUTF8(), 1);
    const auto upper = folder.getChildFile ("upper.wav"), lower = folder.getChildFile ("lower.wav");
    const auto byUpper = runRender ({ "--preset", "My Kick", "--note", "C1,0,1", "-o", upper.getFullPathName() });
    const auto byLower = runRender ({ "--preset", "my kick", "--note", "C1,0,1", "-o", lower.getFullPathName() });
    // No stored name is spelled like this and two match when case is ignored. The run must refuse
    // and name both candidates instead of choosing one.
    const auto neither = runRender ({ "--preset", "MY KICK", "-o", folder.getChildFile ("x.wav").getFullPathName() });
    ::unsetenv (UserPresets::folderVariable);
    ASSERT_EQ (byUpper.exitCode, 0) << byUpper.output;
    ASSERT_EQ (byLower.exitCode, 0) << byLower.output;
    EXPECT_TRUE (identical (readWav (upper), readWav (same)));
    // A decay of 0.5 s against 3 s: the shorter file shows that the exact spelling picked the
    // other preset, where an exit code alone could not tell them apart.
    EXPECT_LT (readWav (lower).getNumSamples(), readWav (upper).getNumSamples()) << "my kick's shorter decay";
    EXPECT_NE (neither.exitCode, 0);
    EXPECT_TRUE (neither.output.contains ("could be any of the user presets") &&
                 neither.output.contains ("\"My Kick\"") && neither.output.contains ("\"my kick\""))
        << neither.output;

    // 32-bit float with the fmt chunk's extension and a fact chunk: sox says nothing,
    // and the samples are the render's.
    const auto floats = folder.getChildFile ("floats.wav");
    ASSERT_EQ (runRender ({ "--bits", "32", "--note", "C1,0,1", "-o", floats.getFullPathName() }).exitCode, 0);
    juce::ChildProcess sox;
    // sox reads the file and writes to its null output (-n); -V2 makes it print warnings as well
    // as errors. The program has to be installed where the tests run, or this assertion fails.
    ASSERT_TRUE (sox.start (juce::StringArray{ "sox", "-V2", floats.getFullPathName(), "-n" },
                            juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
    const auto said = sox.readAllProcessOutput();
    EXPECT_EQ (sox.getExitCode(), 0u) << said;
    EXPECT_TRUE (said.trim().isEmpty()) << said;

    // The same render made in this process: factory preset 0, default settings, and note 36 from 0
    // s for 1 s at velocity 100. It equals "C1,0,1" on the command line as long as preset 0 and
    // velocity 100 remain the defaults there.
    offline::Job job;
    job.sound = Presets::getFactoryPresets()[0];
    job.sound.settings = Settings::Values{};
    job.events = offline::eventsOf ({ { 36, 0.0, 1.0, 100 } });
    const auto audio = offline::render (job);
    const auto read = readWav (floats);
    // Stops here on a length mismatch, with both lengths in the message, which tells more than a
    // failed comparison.
    ASSERT_EQ (read.getNumSamples(), audio.getNumSamples());
    EXPECT_TRUE (identical (read, audio));
}

// A bare number is the value a preset file stores, whatever the parameter; units say otherwise.
TEST (Render, SetTakesBareValuesAsPresetsStoreThemOrItsOwnUnits)
{
    // Each row pairs a text with the number it must become. Units are converted to the stored
    // scale: 50% is the fraction 0.5, 800ms is 0.8 s and 2.5 kHz is 2500 Hz. The glide row has
    // spaces around the name, the equals sign and the unit, which must not matter.
    const struct
    {
        const char* set;
        const char* id;
        float plain;
    } cases[] = {
        { "drive=0.5", Params::drive, 0.5f },       { "drive=50%", Params::drive, 0.5f },
        { "decay=800ms", Params::decay, 0.8f },     { "decay=0.8", Params::decay, 0.8f },
        { "tone=2.5 kHz", Params::tone, 2500.0f },  { "tone=900", Params::tone, 900.0f },
        { "volume=-12dB", Params::volume, -12.0f }, { " glide = 30 % ", Params::glide, 0.3f },
    };

    for (const auto& c : cases)
    {
        render::Options options;
        ASSERT_TRUE (render::parseArguments ({ "--set", c.set, "-o", "x.wav" }, options).wasOk()) << c.set;
        // at throws when the ID is not in the map, so an override stored under another name fails
        // the test instead of reading as 0.
        EXPECT_FLOAT_EQ (options.overrides.at (c.id), c.plain) << c.set;
    }
}

TEST (Render, SettingsComeFromSetAndTheirFlagsAndATunedNoteIsNamedAsItSounds)
{
    render::Options options;
    // The four --set names here are settings and not sound parameters, so they must arrive in
    // options.settings, next to the three that have flags of their own. The values come with a
    // sign and with units, and are stored as plain whole numbers.
    ASSERT_TRUE (render::parseArguments ({ "--set",
                                           "tune=-3",
                                           "--set",
                                           "fineTune=+12ct",
                                           "--set",
                                           "sweepTime=80ms",
                                           "--set",
                                           "velocity=100%",
                                           "--envelope",
                                           "hold",
                                           "--phase",
                                           "restart",
                                           "--dc-filter",
                                           "on",
                                           "-o",
                                           "x.wav" },
                                         options)
                     .wasOk());
    Settings::Values expected;
    expected.tune = -3;
    expected.fineTune = 12;
    expected.sweepTime = 80;
    expected.velocity = 100;
    expected.envelope = Settings::Envelope::hold;
    expected.phase = Settings::Phase::restart;
    expected.dcFilter = true;
    // Compares the whole set of settings, so a flag that changed one it should leave alone fails
    // as well.
    EXPECT_TRUE (options.settings == expected);

    offline::Job job;
    ASSERT_TRUE (render::makeJob (options, job).wasOk());
    // The job's own events are replaced by a single default note, C1, whose name the next check
    // works out.
    job.events = offline::eventsOf ({ offline::Note{} });
    // -3 semitones and +12 cents make -300 + 12 = -288 cents. The nearest key is three below C1,
    // note 33 or A0, and what remains is +12 ct.
    EXPECT_EQ (offline::fileName (job), "Classic 808 A0 +12 ct.wav") << "C1 tuned 288 cents down";

    // A pitch takes the name of its nearest key plus the remaining cents: 60 cents above C1 is
    // nearer to C#1, hence -40 ct. 2500 cents below note 36 is note 11, B-2. Note 127 is the top
    // key, so 200 cents above it stays G8 and keeps the whole +200 ct.
    const struct
    {
        int note, cents;
        const char* name;
    } pitches[] = { { 36, 0, "C1" },          { 36, -300, "A0" },   { 36, 37, "C1 +37 ct" },
                    { 36, 60, "C#1 -40 ct" }, { 36, -2500, "B-2" }, { 127, 200, "G8 +200 ct" } };
    for (const auto& p : pitches)
        EXPECT_EQ (offline::pitchName (p.note, p.cents), p.name) << p.note << " " << p.cents;
}

TEST_F (RenderFixture, AScaleAndItsMappingTuneTheJobAndNameItsFileAsItSounds)
{
    const auto scale = justScaleWithoutItsSixth();
    const auto scaleFile = folder.getChildFile ("just.scl");
    const auto mappingFile = folder.getChildFile ("white.kbm");
    // The line ending is given as "\n" because JUCE's default for this call is a carriage return
    // and a line feed. With that the text read back would differ from the string, and the
    // comparisons with job.microtuning would fail.
    ASSERT_TRUE (scaleFile.replaceWithText (scale.scale, false, false, "\n"));
    ASSERT_TRUE (mappingFile.replaceWithText (scale.mapping, false, false, "\n"));

    render::Options options;
    ASSERT_TRUE (render::parseArguments ({ "--scale",
                                           scaleFile.getFullPathName(),
                                           "--keyboard-mapping",
                                           mappingFile.getFullPathName(),
                                           "--note",
                                           "G1",
                                           "-o",
                                           "x.wav" },
                                         options)
                     .wasOk());
    offline::Job job;
    ASSERT_TRUE (render::makeJob (options, job).wasOk());
    EXPECT_EQ (job.microtuning.scale, scale.scale);
    EXPECT_EQ (job.microtuning.mapping, scale.mapping);
    // A just fifth is the ratio 3:2, about 702 cents, while G1 lies 700 cents above C1; the
    // difference is the +2 ct in the name.
    EXPECT_EQ (offline::fileName (job), "Classic 808 G1 +2 ct.wav") << "a just fifth over C1";

    // The render plays what a processor with that scale plays, and not what one without it does.
    RumoProcessor processor;
    // The processor gets the job's sound first and then the scale, and is rendered with the job's
    // own events and spec, which leaves no difference between the two but who set it up.
    processor.state.apply (job.sound);
    ASSERT_TRUE (processor.state.setMicrotuning (scale, juce::dontSendNotification).wasOk());
    const auto rendered = offline::render (job);
    EXPECT_TRUE (identical (rendered, offline::render (processor, job.events, job.spec)));
    auto equalTempered = job;
    // The same job without its scale. G1 then sounds at 700 cents, so the samples must differ; if
    // they did not, the scale would never have reached the render.
    equalTempered.microtuning = {};
    EXPECT_FALSE (identical (rendered, offline::render (equalTempered)));
}

// The manual's table of the library is what the code measures now: a sound
// changed without ./scripts/pictures.sh run fails here.
TEST_F (RenderFixture, TheManualsLibraryTableIsWhatTheSoundsMeasure)
{
    juce::ChildProcess plots;
    // Standard output alone is captured, because the table is compared character by character and
    // a message on standard error must not get into it.
    ASSERT_TRUE (plots.start ({ PELN_PLOTS_BINARY, "--library", folder.getChildFile ("library.png").getFullPathName() },
                              juce::ChildProcess::wantStdOut));
    const auto table = plots.readAllProcessOutput();
    ASSERT_TRUE (plots.waitForProcessToFinish (60000));
    ASSERT_EQ (plots.getExitCode(), 0u);
    EXPECT_TRUE (folder.getChildFile ("library.png").existsAsFile());
    // Two lines stand above the sounds in the table, and then comes one line for each sound. A
    // sound missing from the table is caught here, before the text is compared.
    EXPECT_EQ (juce::StringArray::fromLines (table.trim()).size(),
               2 + static_cast<int> (SoundLibrary::sounds().size()));

    const auto manual = juce::File (PELN_MANUAL).loadFileAsString();
    // Cuts out the text between the two markers, leaving the markers themselves out. The first one
    // is searched for with its line end, so that the cut starts at the table's first character;
    // changing either marker in the manual leaves nothing to compare.
    const auto inManual = manual.fromFirstOccurrenceOf ("<!-- library table: rumo-plots --library -->\n", false, false)
                              .upToFirstOccurrenceOf ("<!-- end of library table -->", false, false);
    EXPECT_EQ (inManual, table) << "run ./scripts/pictures.sh";
}

TEST (Render, ModeAndBendRangeReachTheInstrumentAndTheWheelBendsFromTheFile)
{
    render::Options options;
    ASSERT_TRUE (render::parseArguments ({ "--mode", "mono", "--bend-range", "12", "-o", "x.wav" }, options).wasOk());
    EXPECT_TRUE (options.settings == (Settings::Values{ Settings::VoiceMode::mono, 12 }));

    // A note and a wheel movement, as a MIDI file's events arrive.
    juce::MidiMessageSequence events;
    events.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0.0);
    // 16383 is the top of the wheel's 14-bit range, so the wheel is fully up from 0.1 s on. The
    // times in this sequence are seconds.
    events.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0.1);
    events.addEvent (juce::MidiMessage::noteOff (1, 36), 0.4);
    // A fixed tail makes both renders end at the same time. Left to ring until silent, a bent note
    // could last longer than an unbent one, and the length check would fail.
    options.tail = 0.1;

    // Renders the same events with the given bend range. The job is made first, so that the
    // settings pass through makeJob; its events are then replaced by the sequence with the wheel
    // in it.
    auto renderWith = [&] (int bendRange)
    {
        options.settings.bendRange = bendRange;
        offline::Job job;
        EXPECT_TRUE (render::makeJob (options, job).wasOk());
        EXPECT_TRUE (job.sound.settings == options.settings);
        job.events = events;
        return offline::render (job);
    };

    const auto unbent = renderWith (0);
    const auto bent = renderWith (12);
    const auto wheel = static_cast<int> (0.1 * options.sampleRate);
    ASSERT_EQ (bent.getNumSamples(), unbent.getNumSamples());
    // Up to the sample where the wheel moves, the bend range must make no difference at all. From
    // there on the two renders may part.
    for (int i = 0; i < wheel; ++i)
        ASSERT_EQ (bent.getSample (0, i), unbent.getSample (0, i)) << i;
    EXPECT_FALSE (identical (bent, unbent)) << "the file's wheel bends the note with a range";
}

// Every sound of the library plays its note out: the file ends where the sound
// has died away, however long it rings, and says nothing of a limit.
TEST (Render, EveryLibrarySoundRendersUntilSilent)
{
    auto longest = 0.0;
    for (const auto& sound : SoundLibrary::sounds())
    {
        render::Options options;
        ASSERT_TRUE (render::parseArguments ({ "--preset", sound.preset.name, "-o", "x.wav" }, options).wasOk());
        offline::Job job;
        ASSERT_TRUE (render::makeJob (options, job).wasOk());
        offline::Ending ending;
        // The empty progress function shows nothing; ending reports whether the render had to be
        // stopped at the limit.
        const auto audio = offline::render (job, {}, &ending);

        // The last hundredth of a second, 480 samples at 48000 Hz, is where a sound that was cut
        // off would still be heard.
        const auto lastTenMs = static_cast<int> (0.01 * job.spec.sampleRate);
        const auto peak = audio.getMagnitude (0, audio.getNumSamples());
        const auto end = audio.getMagnitude (audio.getNumSamples() - lastTenMs, lastTenMs);
        // Measured against the sound's own peak, so a quiet sound is held to the same standard as
        // a loud one. -70 dB is a ratio of about 0.0003.
        EXPECT_LT (juce::Decibels::gainToDecibels (end / peak), -70.0f) << sound.preset.name;
        EXPECT_FALSE (ending.reachedLimit) << sound.preset.name;
        longest = std::max (longest, audio.getNumSamples() / job.spec.sampleRate);
    }

    // Without a long sound in the library the loop would say little about rendering until silent,
    // so the longest one must pass 30 s.
    EXPECT_GT (longest, 30.0) << "the long subs ring well past the host's tail";
    EXPECT_LT (longest, offline::untilSilentLimit - 10.0) << "the limit stays well past the longest sound";
}

// A note that never ends (held with the hold envelope, never released) stops at
// the limit, fading to nothing over its last moment, and the renderer says so.
TEST_F (RenderFixture, ANoteThatNeverEndsStopsAtTheLimitFadedAndSaysSo)
{
    juce::MidiMessageSequence track;
    // The note has no note-off, and this one event at time 0 is also the file's last, so the limit
    // is counted from the very start.
    track.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (track);
    const auto held = folder.getChildFile ("held.mid");
    {
        juce::FileOutputStream stream (held);
        ASSERT_TRUE (midi.writeTo (stream));
    }

    const auto wav = folder.getChildFile ("held.wav");
    // 8000 Hz is the lowest rate the renderer accepts, which keeps a minute of sound down to
    // 480000 samples. 32-bit float lets the two renders be compared exactly.
    const auto run = runRender ({ "--midi",
                                  held.getFullPathName(),
                                  "--preset",
                                  "Endless Sub",
                                  "--rate",
                                  "8000",
                                  "--bits",
                                  "32",
                                  "-o",
                                  wav.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: held.wav was still sounding 60 s after its last event: it stops "
                                      "there, faded out over its last 50 ms"))
        << run.output;

    const auto audio = readWav (wav);
    const auto rate = 8000;
    // The last event is at 0 s, so the file's length is the limit itself with nothing added.
    ASSERT_EQ (audio.getNumSamples(), static_cast<int> (offline::untilSilentLimit) * rate);

    // The fade is the only change from the same note rendered for as long: the
    // samples before it are the same, and in it a gain falls from 1 to 0.
    const auto tailed = runRender ({ "--midi",
                                     held.getFullPathName(),
                                     "--preset",
                                     "Endless Sub",
                                     "--rate",
                                     "8000",
                                     "--bits",
                                     "32",
                                     "--tail",
                                     juce::String (offline::untilSilentLimit),
                                     "-o",
                                     folder.getChildFile ("tailed.wav").getFullPathName() });
    ASSERT_EQ (tailed.exitCode, 0) << tailed.output;
    EXPECT_FALSE (tailed.output.contains ("warning")) << "a tail asked for is rendered as asked: " << tailed.output;
    const auto unfaded = readWav (folder.getChildFile ("tailed.wav"));
    ASSERT_EQ (unfaded.getNumSamples(), audio.getNumSamples());

    // The warning's 50 ms are 400 samples at 8000 Hz, so the fade starts at sample 479600.
    const auto fadeStart = audio.getNumSamples() - static_cast<int> (offline::limitFadeSeconds * rate);
    for (int i = 0; i < fadeStart; ++i)
        ASSERT_EQ (audio.getSample (0, i), unfaded.getSample (0, i)) << i;
    // The note must still be loud where the fade lies, or the gains worked out below would be
    // ratios of next to nothing.
    EXPECT_GT (unfaded.getMagnitude (fadeStart, audio.getNumSamples() - fadeStart), 0.1f) << "still loud there";

    // Recovers the fade's gain by dividing the faded sample by the unfaded one. Samples of 0.01 or
    // less are passed over, since near a zero crossing the division would blow up rounding errors
    // or divide by zero.
    auto lastGain = 1.0f;
    for (int i = fadeStart; i < audio.getNumSamples(); ++i)
        if (std::abs (unfaded.getSample (0, i)) > 0.01f)
        {
            const auto gain = audio.getSample (0, i) / unfaded.getSample (0, i);
            // The gain may fall or stay but not rise; 1e-4 leaves room for rounding in the
            // division.
            EXPECT_LE (gain, lastGain + 1e-4f) << i;
            EXPECT_GE (gain, 0.0f) << i;
            lastGain = gain;
        }
    // The last gain measured may belong to a sample shortly before the end, hence a small limit
    // and not zero. The file's very last sample is checked by itself and must be exactly 0.
    EXPECT_LT (lastGain, 0.05f);
    EXPECT_EQ (audio.getSample (0, audio.getNumSamples() - 1), 0.0f);
}

// "-o -" writes the very file -o FILE writes, to standard output and nothing
// else there, for a pipe.
TEST_F (RenderFixture, ADashWritesTheFileToStandardOutput)
{
    const auto file = folder.getChildFile ("file.wav");
    ASSERT_EQ (runRender ({ "--preset", "Zap", "--bits", "16", "-o", file.getFullPathName() }).exitCode, 0);

    juce::ChildProcess process;
    // Standard output alone is captured, so the bytes collected are what a program at the other
    // end of a pipe would receive; a progress or warning line among them would break the
    // comparison.
    ASSERT_TRUE (process.start ({ PELN_RENDER_BINARY, "--preset", "Zap", "--bits", "16", "-o", "-" },
                                juce::ChildProcess::wantStdOut));
    juce::MemoryOutputStream piped;
    char chunk[8192];
    // Reads in pieces until nothing more comes. The output is binary, so it goes into a byte
    // stream; reading it as text, as runRender does, could change it.
    for (int read; (read = process.readProcessOutput (chunk, sizeof (chunk))) > 0;)
        piped.write (chunk, static_cast<size_t> (read));
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    EXPECT_EQ (process.getExitCode(), 0u);

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // Rules out two empty results, which would compare equal.
    EXPECT_GT (written.getSize(), 1000u);
    EXPECT_TRUE (piped.getMemoryBlock() == written);
    EXPECT_FALSE (folder.getChildFile ("-").exists());
}

// A note the keyboard mapping leaves out plays nothing, and the renderer says
// which; the file is written all the same.
TEST_F (RenderFixture, NotesTheMappingLeavesOutAreNamed)
{
    // The keyboard mapping that comes with this scale leaves keys without a pitch, among them C#1
    // (37) and A1 (45), while C1 and G1 sound.
    const auto scale = justScaleWithoutItsSixth();
    const auto scaleFile = folder.getChildFile ("just.scl"), mappingFile = folder.getChildFile ("sixthless.kbm");
    ASSERT_TRUE (scaleFile.replaceWithText (scale.scale, false, false, "\n"));
    ASSERT_TRUE (mappingFile.replaceWithText (scale.mapping, false, false, "\n"));

    const struct
    {
        juce::StringArray notes;
        const char* warning; // none when empty
    } cases[] = {
        { { "C1", "G1" }, "" },
        { { "A1" }, "sixthless.kbm leaves A1 (45) unmapped: it plays nothing, and the file is silent" },
        { { "C1", "C#1,0.2", "A1,0.4", "C#1,0.6" },
          "sixthless.kbm leaves C#1 (37), A1 (45) unmapped: they play nothing\n" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray args{ "--scale",
                                scaleFile.getFullPathName(),
                                "--keyboard-mapping",
                                mappingFile.getFullPathName(),
                                "-o",
                                folder.getChildFile ("x.wav").getFullPathName() };
        for (const auto& note : c.notes)
            args.addArray ({ "--note", note });
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // Tells the presence of a warning apart from its wording: the first case must print none,
        // and the check on the text below could not show that, as an empty text is found in any
        // output.
        EXPECT_EQ (run.output.contains ("warning"), juce::String (c.warning).isNotEmpty()) << run.output;
        EXPECT_TRUE (run.output.contains (c.warning)) << run.output;
    }
}

// The tests bring their own main because JUCE has to be set up before they run and stay so until
// they are done. Google Test registers each test before main starts, so the one defined after this
// function runs as well.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

TEST (Render, TheCharactersFlagsAndSetNamesReachTheRender)
{
    render::Options options;
    // The two loud notes start together at full velocity with full drive, to push the sound
    // against the ceiling that the samples are checked for below.
    ASSERT_TRUE (render::parseArguments ({ "--drive-type",
                                           "hard",
                                           "--oversampling",
                                           "4",
                                           "--live-oversampling",
                                           "2",
                                           "--set",
                                           "cleanSub=120",
                                           "--set",
                                           "ceiling=-3 dB",
                                           "--set",
                                           "eqLow=+4",
                                           "--set",
                                           "eqMidFreq=700Hz",
                                           "--set",
                                           "drive=1",
                                           "-n",
                                           "36,0,0.3,127",
                                           "-n",
                                           "43,0,0.3,127",
                                           "-o",
                                           "x.wav" },
                                         options)
                     .wasOk());
    Settings::Values expected;
    expected.driveType = Settings::DriveType::hardClip;
    // --oversampling sets the factor for renders, and --live-oversampling the one called plain
    // oversampling. The values 4 and 2 differ, so a mix-up of the two fails the comparison.
    expected.renderOversampling = 4;
    expected.oversampling = 2;
    expected.cleanSub = 120;
    expected.ceiling = -3;
    expected.eqLow = 4;
    expected.eqMidFreq = 700;
    EXPECT_TRUE (options.settings == expected);

    // The render runs the render factor, and the ceiling holds in the samples it writes.
    offline::Job job;
    ASSERT_TRUE (render::makeJob (options, job).wasOk());
    const auto audio = offline::render (job);
    // A level in decibels becomes a gain by 10^(dB / 20): -3 dB is about 0.708.
    const auto ceiling = static_cast<float> (std::pow (10.0, -3.0 / 20.0));
    EXPECT_LE (audio.getMagnitude (0, 0, audio.getNumSamples()), ceiling);
    // The peak must also come within a tenth of the ceiling, above about 0.637. A sound that
    // stayed far below would meet the check above without the ceiling doing anything.
    EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), ceiling * 0.9f);

    const std::pair<const char*, const char*> refusals[] = {
        { "--drive-type", "boil" }, { "--oversampling", "3" }, { "--set", "cleanSub=39" }, { "--set", "ceiling=2" }
    };
    for (const auto& [flag, value] : refusals)
    {
        // Fresh options for each pair, so that nothing taken over from an earlier one can affect
        // the result.
        render::Options refused;
        juce::StringArray args;
        args.add (flag);
        args.add (value);
        EXPECT_TRUE (render::parseArguments (args, refused).failed()) << flag << " " << value;
    }
}
