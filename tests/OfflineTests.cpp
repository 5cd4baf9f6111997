#include "offline/MidiFile.h"
#include "offline/NoteNames.h"
#include "offline/RenderJob.h"

#include <gtest/gtest.h>

TEST (Offline, NoteNamesAreTheKeyboardsWithMiddleCAtC3)
{
    const std::pair<const char*, int> named[] = { { "C1", 36 },   { "c1", 36 },   { "F#0", 30 },
                                                  { "Bb-1", 22 }, { "C-2", 0 },   { "G8", 127 },
                                                  { "C3", 60 },   { " A3 ", 69 }, { "E#1", 41 } };
    for (const auto& [name, number] : named)
        EXPECT_EQ (offline::noteNumber (name), number) << name;

    for (const auto number : { 0, 22, 36, 60, 127 })
        EXPECT_EQ (offline::noteNumber (offline::noteName (number)), number) << "the keyboard's own names read back";

    for (const auto* notANote : { "", "H1", "C9", "G#8", "Cb-2", "C", "#1", "C1.5", "C 1", "36" })
        EXPECT_FALSE (offline::noteNumber (notANote).has_value()) << notANote;
}

TEST (Offline, ANoteAtTheStartSoundsLikeTheSameNoteLaterInTheSong)
{
    // A fresh processor's drive and volume ramps start from 1; the renderer lets
    // them settle first, so the first note neither jumps out nor clips.
    auto renderNoteAt = [] (double start)
    {
        offline::Job job;
        job.events = offline::eventsOf ({ { 36, start, 0.5, 127 } });
        job.spec.tail = 0.5;
        return offline::render (job);
    };

    const auto atStart = renderNoteAt (0.0);
    const auto later = renderNoteAt (0.5);
    const auto offset = 24000; // 0.5 s at the default 48 kHz

    ASSERT_EQ (later.getNumSamples(), atStart.getNumSamples() + offset);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < atStart.getNumSamples(); ++i)
            ASSERT_EQ (atStart.getSample (c, i), later.getSample (c, offset + i)) << c << ":" << i;

    EXPECT_LT (atStart.getMagnitude (0, atStart.getNumSamples()), 1.0f) << "a full-velocity note does not clip";
}

// Files the instrument writes are named by one rule, whoever writes them.
TEST (Offline, AFileIsNamedForItsSoundAndItsOneNote)
{
    const struct
    {
        const char* sound;
        std::vector<offline::Note> notes;
        const char* fileName;
    } cases[] = {
        { "Hard Knock", { { 36, 0.0, 0.5, 100 } }, "Hard Knock C1.wav" },
        { "Soft Sub", { { 30, 0.0, 0.5, 100 } }, "Soft Sub F#0.wav" },
        { "Soft Sub", { { 36, 0.0, 0.5, 100 }, { 43, 1.0, 0.5, 100 } }, "Soft Sub.wav" },
        { "My/Kick: v2", { { 36, 0.0, 0.5, 100 } }, "MyKick v2 C1.wav" },
        { "", {}, "Untitled.wav" },
    };

    for (const auto& c : cases)
    {
        offline::Job job;
        job.sound.name = c.sound;
        job.events = offline::eventsOf (c.notes);
        EXPECT_EQ (offline::fileName (job), c.fileName) << c.sound;
    }
}

namespace
{
// A standard MIDI file from its parts: the header, then each track's events.
juce::MemoryBlock midiFileOf (int format, int division, const std::vector<std::vector<juce::uint8>>& tracks)
{
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian (static_cast<short> (format));
    out.writeShortBigEndian (static_cast<short> (tracks.size()));
    out.writeShortBigEndian (static_cast<short> (division));
    for (const auto& track : tracks)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian (static_cast<int> (track.size()));
        out.write (track.data(), track.size());
    }
    return out.getMemoryBlock();
}

juce::Result read (const juce::MemoryBlock& file, juce::MidiMessageSequence& events)
{
    juce::MemoryInputStream stream (file, false);
    return offline::readMidiFile (stream, events);
}

std::vector<std::pair<double, juce::String>> timedBytes (const juce::MidiMessageSequence& events)
{
    std::vector<std::pair<double, juce::String>> result;
    for (const auto* event : events)
        result.emplace_back (event->message.getTimeStamp(),
                             juce::String::toHexString (event->message.getRawData(), event->message.getRawDataSize()));
    return result;
}
} // namespace

// A song as the framework writes it (running status, tempo changes, a note struck
// again on the tick it ends, a note struck twice with no off between, system
// exclusive) reads as the framework's own reader gives it.
TEST (Offline, AMidiFileReadsAsTheFrameworkReadsIt)
{
    for (const auto division : { 96, 480, -(25 << 8) + 40 })
    {
        juce::MidiMessageSequence tempo, notes;
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (300000), 200);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
        notes.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 36), 96);
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 96);
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 80), 300);
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 310);
        notes.addEvent (juce::MidiMessage::noteOn (2, 43, (juce::uint8) 70), 400);
        notes.addEvent (juce::MidiMessage::noteOff (1, 36), 500);

        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (tempo);
        file.addTrack (notes);
        juce::MemoryOutputStream out;
        ASSERT_TRUE (file.writeTo (out));

        // The division goes into the header as it is: the framework's own setter for
        // a timecode shifts a negative number left, which C++17 leaves undefined.
        auto written = out.getMemoryBlock();
        written[12] = static_cast<char> ((division >> 8) & 0xff);
        written[13] = static_cast<char> (division & 0xff);

        // What the framework's reader gives, kept as this program always kept it.
        juce::MidiMessageSequence expected;
        {
            juce::MidiFile framework;
            juce::MemoryInputStream in (written, false);
            ASSERT_TRUE (framework.readFrom (in));
            framework.convertTimestampTicksToSeconds();
            for (int t = 0; t < framework.getNumTracks(); ++t)
                for (const auto* event : *framework.getTrack (t))
                    if (! event->message.isMetaEvent() && ! event->message.isSysEx())
                        expected.addEvent (event->message);
            expected.sort();
        }

        juce::MidiMessageSequence events;
        ASSERT_TRUE (read (written, events).wasOk()) << division;
        EXPECT_EQ (timedBytes (events), timedBytes (expected)) << division;
        EXPECT_EQ (events.getNumEvents(), 8) << "an off is added where note 36 is struck again before it ends";
    }
}

// Files the framework's reader hands to MIDI messages broken: an escaped system
// exclusive (0xf7) is skipped, a data byte above 127 refuses the file with the
// track it is in, a chunk cut short ends its track, a missing track is refused.
TEST (Offline, AMidiFileWithOddOrBrokenBytesReadsOrIsRefused)
{
    const std::vector<juce::uint8> noteOn = { 0x00, 0x90, 36, 100 }, noteOff = { 0x60, 0x80, 36, 0 };
    auto join = [] (std::initializer_list<std::vector<juce::uint8>> parts)
    {
        std::vector<juce::uint8> all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        int numEvents; // -1: refused
        const char* reason = "";
    };
    const std::vector<Case> cases = {
        { "an escaped system exclusive",
          midiFileOf (0, 96, { join ({ { 0x00, 0xf7, 0x02, 0xf0, 0xf7 }, noteOn, noteOff }) }),
          2 },
        { "a system message", midiFileOf (0, 96, { join ({ { 0x00, 0xf8 }, noteOn, noteOff }) }), 2 },
        { "a note above 127",
          midiFileOf (1, 96, { noteOn, join ({ { 0x00, 0x90, 0x95, 100 } }) }),
          -1,
          "its track 2 holds bytes that are not MIDI" },
        { "a velocity above 127",
          midiFileOf (0, 96, { join ({ noteOn, { 0x60, 36, 0xc0 } }) }),
          -1,
          "its track 1 holds bytes that are not MIDI" },
        { "running status with no status", midiFileOf (0, 96, { join ({ { 0x00, 36, 100 }, noteOn }) }), 0 },
        { "an event cut short", midiFileOf (0, 96, { join ({ noteOn, noteOff, { 0x00, 0x90, 38 } }) }), 2 },
        { "a meta event cut short",
          midiFileOf (0, 96, { join ({ noteOn, noteOff, { 0x00, 0xff, 0x51, 0x03, 0x07 } }) }),
          2 },
        { "a delay that never ends",
          midiFileOf (0, 96, { join ({ noteOn, noteOff, { 0xff, 0xff, 0xff, 0xff, 0xff } }) }),
          2 },
    };

    for (const auto& c : cases)
    {
        juce::MidiMessageSequence events;
        const auto result = read (c.file, events);
        if (c.numEvents < 0)
        {
            EXPECT_EQ (result.getErrorMessage(), c.reason) << c.what;
            EXPECT_EQ (events.getNumEvents(), 0) << c.what;
        }
        else
        {
            EXPECT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
            EXPECT_EQ (events.getNumEvents(), c.numEvents) << c.what;
        }
    }

    // The header counts two tracks and one follows.
    auto missingTrack = midiFileOf (1, 96, { join ({ noteOn, noteOff }) });
    static_cast<char*> (missingTrack.getData())[11] = 2;
    juce::MidiMessageSequence events;
    EXPECT_EQ (read (missingTrack, events).getErrorMessage(), "not a standard MIDI file");
}
