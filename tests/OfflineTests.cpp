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
