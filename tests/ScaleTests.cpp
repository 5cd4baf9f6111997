// Scala scales: what the keys play under one, how it is saved, and the texts
// that cannot be one.

#include "helpers/TestHelpers.h"
#include "tuning/ScalaMapping.h"
#include "tuning/SharedKeyTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace testing_helpers;

namespace
{
// Equal-tempered C4 with A4 at 440 Hz: 440 * 2^(-9/12).
constexpr double middleC = 261.6255653;

// Reads the first channel only; a result of exactly 0 means that every sample in it is 0.
float peakOf (const juce::AudioBuffer<float>& audio) { return audio.getMagnitude (0, audio.getNumSamples()); }

// Twelve equal steps with A4 (69) at 432 Hz: the mapping moves the reference.
Microtuning equalTemperamentAt432()
{
    // In the mapping, size 0 gives each key the next step of the scale, keys 0 to 127 are retuned,
    // the scale starts on key 60, and key 69 sounds at 432 Hz.
    return { "432",
             "! 12.scl\n12 equal\n12\n!\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n",
             "! a432.kbm\n0\n0\n127\n60\n69\n432.0\n0\n" };
}
} // namespace

TEST (Scales, EveryKeyPlaysItsScalesPitchWithinAHundredthOfACent)
{
    const struct
    {
        Microtuning scale;
        // The tune setting counts semitones on top of the scale: -5 takes the C at 65.41 Hz down
        // to about 49.00 Hz.
        int note, tune;
        // In hertz, worked out by hand from the ratios. Key 43 is two octaves below 60 and a fifth
        // up, so 261.63 * 3/2 / 4 is about 98.11; at 432, key 45 lies 24 steps under A4, hence 432
        // / 4 = 108.
        double expected;
    } cases[] = {
        { justScaleWithoutItsSixth(), 60, 0, middleC },
        { justScaleWithoutItsSixth(), 43, 0, middleC * 3.0 / 2.0 / 4.0 }, // G two octaves down
        { justScaleWithoutItsSixth(), 38, 0, middleC * 9.0 / 8.0 / 4.0 },
        { justScaleWithoutItsSixth(), 47, 0, middleC * 15.0 / 8.0 / 4.0 },               // B below the C an octave down
        { justScaleWithoutItsSixth(), 36, -5, middleC / 4.0 * std::exp2 (-5.0 / 12.0) }, // tune on top
        { equalTemperamentAt432(), 45, 0, 108.0 },
        { equalTemperamentAt432(), 40, 0, 432.0 * std::exp2 (-29.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        Settings::Values settings;
        settings.tune = c.tune;
        const auto measured = heldFundamental (settings, c.scale, c.note);
        // Without a positive frequency the logarithm below would have no usable value.
        ASSERT_GT (measured, 0.0) << c.scale.name << " " << c.note;
        // The error is taken in cents, so the tolerance is the same proportion at any pitch: at
        // 108 Hz, a hundredth of a cent is roughly 0.0006 Hz.
        EXPECT_NEAR (1200.0 * std::log2 (measured / c.expected), 0.0, 0.01)
            << c.scale.name << ", note " << c.note << ": " << measured << " Hz";
    }
}

TEST (Scales, AKeyTheMappingLeavesOutPlaysNothingAndTheOthersPlayOn)
{
    auto processor = makePreparedProcessor();
    ASSERT_TRUE (processor->state.setMicrotuning (justScaleWithoutItsSixth(), juce::dontSendNotification).wasOk());

    auto chord = noteOn (57); // A2, unmapped
    // Exact silence is expected, not merely a quiet note, and the key must not occupy a voice
    // either.
    EXPECT_EQ (peakOf (render (*processor, chord, 9600)), 0.0f);
    EXPECT_FALSE (processor->isSounding());

    // The buffer still holds the unmapped key, so it is pressed again, and the mapped C 100
    // samples later must sound regardless.
    chord.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 100);
    EXPECT_GT (peakOf (render (*processor, chord, 9600)), 0.1f);

    // Back to equal temperament, the key plays again.
    ASSERT_TRUE (processor->state.setMicrotuning ({}, juce::dontSendNotification).wasOk());
    // Key 48 was never released; clearing it makes sure the peak measured next comes from key 57.
    processor->reset();
    EXPECT_GT (peakOf (render (*processor, noteOn (57), 9600)), 0.1f);
}

TEST (Scales, AScaleIsSavedAsItsTextSoASessionRestoresItWithoutTheFile)
{
    auto tuned = makePreparedProcessor();
    auto plain = makePreparedProcessor();
    const auto plainState = stateOf (*plain);

    ASSERT_TRUE (tuned->state.setMicrotuning (justScaleWithoutItsSixth(), juce::dontSendNotification).wasOk());
    const auto tunedState = stateOf (*tuned);
    // Differing bytes show that the scale really is part of the saved state.
    EXPECT_NE (tunedState, plainState);

    auto restored = makePreparedProcessor();
    restore (*restored, tunedState);
    EXPECT_EQ (restored->state.getMicrotuning(), justScaleWithoutItsSixth());
    // Saving the restored processor again must give the same bytes, so nothing is lost or added on
    // the way.
    EXPECT_EQ (stateOf (*restored), tunedState);
    // Key 43 tells the scales apart: 98.11 Hz here against 98.00 Hz in equal temperament.
    EXPECT_TRUE (identical (render (*restored, noteOn (43), 4800), render (*tuned, noteOn (43), 4800)));

    // A session saved without a scale takes it away again, to the state's last byte.
    restore (*restored, plainState);
    EXPECT_FALSE (restored->state.getMicrotuning().isSet());
    EXPECT_EQ (stateOf (*restored), plainState);
}

TEST (Scales, TextsThatAreNoScaleChangeNothingAndNeverReachTheVoices)
{
    const auto good = justScaleWithoutItsSixth();
    // A valid one-step scale followed by a comment line of 71,680 characters, so its length is the
    // only reason to refuse it.
    const juce::String tooLong = "! long\nlong\n1\n!\n2/1\n" + juce::String::repeatedString ("!", 70 * 1024);
    // The first six rows break the scale and leave the mapping empty; the others pair the good
    // scale with a broken mapping, so their failure can only come from the mapping.
    const struct
    {
        const char* what;
        juce::String scale, mapping;
    } cases[] = {
        { "no count", "! x\nnothing here\n", {} },
        { "fewer notes than counted", "! x\nthree\n3\n100.0\n2/1\n", {} },
        { "a note that is no number", "! x\nword\n1\nsharp\n", {} },
        { "a ratio over zero", "! x\ndivide\n2\n1/0\n2/1\n", {} },
        { "no notes", "! x\nempty\n0\n", {} },
        { "longer than any scale", tooLong, {} },
        { "a mapping of the wrong size", good.scale, "! m\n3\n0\n127\n60\n60\n261.6\n7\n0\n1\n" },
        { "a mapping that maps nothing", good.scale, "! m\n2\n0\n127\n60\n60\n261.6\n7\nx\nx\n" },
        { "a mapping with a word for a key", good.scale, "! m\n1\n0\n127\n60\n60\n261.6\n7\nkey\n" },
        // Mappings the library would read outside its tables for, or spin over.
        { "a mapping tuned on its first key, unmapped", good.scale, "! m\n2\n0\n127\n60\n60\n261.6\n7\nx\n0\n" },
        { "a key mapped far past the scale", good.scale, "! m\n1\n0\n127\n60\n60\n261.6\n7\n2000000000\n" },
        { "a period the scale does not have", good.scale, "! m\n1\n0\n127\n60\n60\n261.6\n444444440\n0\n" },
        { "a tuning note no key reaches", good.scale, "! m\n1\n0\n127\n60\n2000000000\n261.6\n7\n0\n" },
    };

    for (const auto& c : cases)
    {
        auto processor = makePreparedProcessor();
        // A good scale goes in first, so that a refused text has something it could disturb.
        ASSERT_TRUE (processor->state.setMicrotuning (good, juce::dontSendNotification).wasOk());

        const auto result = processor->state.setMicrotuning ({ c.what, c.scale, c.mapping }, juce::dontSendNotification);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
        EXPECT_EQ (processor->state.getMicrotuning(), good) << c.what << ": what was there stays";

        // From a damaged session, the same text leaves equal temperament and plays on.
        const auto saved = stateOf (*processor);
        // Swapping the two texts inside an otherwise valid saved state sends them in through
        // restoring, a different way from the setMicrotuning call above.
        auto state = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
        state.setProperty (Microtuning::scaleProperty, c.scale, nullptr);
        state.setProperty (Microtuning::mappingProperty, c.mapping, nullptr);
        restore (*processor, bytesOf (state));
        EXPECT_FALSE (processor->state.getMicrotuning().isSet()) << c.what;
        // Key 57 is the one the good scale leaves out, so hearing it proves that scale is gone
        // too.
        const auto out = render (*processor, noteOn (57), 4800);
        EXPECT_TRUE (allFinite (out)) << c.what;
        EXPECT_GT (peakOf (out), 0.1f) << c.what;
    }
}

TEST (Scales, ExtremeScalesMapEveryKeyToAFrequencyTheVoicesCanPlay)
{
    // Steps far beyond hearing either way, and one that repeats at the unison.
    for (const auto* scale : { "! x\nhuge\n1\n100000000.0\n", "! x\ntiny\n1\n1/1000000000\n", "! x\nflat\n1\n1/1\n" })
    {
        // A step of 100,000,000 cents is about 83,333 octaves, far past what a double can hold as
        // a frequency, so an unlimited calculation would overflow one key away from the start.
        const auto outcome = ScalaMapping::map (scale, {});
        // Refusing such a scale is an acceptable outcome; the limits apply to those that are
        // mapped.
        if (! outcome.mapped)
            continue;

        for (const auto hertz : outcome.hertz)
        {
            EXPECT_TRUE (std::isfinite (hertz)) << scale;
            EXPECT_GE (hertz, ScalaMapping::lowestHertz) << scale;
            EXPECT_LE (hertz, ScalaMapping::highestHertz) << scale;
        }
    }
}

// The audio thread takes a new table only whole: a reader racing a writer that
// publishes tables of one value each never sees two values in one table. The
// writer goes on until the reader has taken a hundred tables.
TEST (Scales, TheAudioThreadCollectsOnlyWholeTables)
{
    SharedKeyTable shared;
    // Counted by the reader and watched by the writer, this is what ends both loops.
    std::atomic<int> collected{ 0 };
    std::atomic<double> published{ 0.0 };

    std::thread writer (
        [&]
        {
            KeyTable table;
            table.inUse = true;
            for (auto value = 1.0; collected.load() < 100; value += 1.0)
            {
                // With one value in all keys, a table mixed from two publications gives itself
                // away.
                table.hertz.fill (value);
                shared.publish (table);
                // Stored after publishing, so once the writer is joined it holds the value of the
                // final table.
                published = value;
            }
        });

    // The reader's mark of what it has already taken, carried from one collect to the next.
    std::uint32_t seen = 0;
    auto whole = true;
    auto last = 0.0;
    const auto take = [&]
    {
        if (const auto table = shared.collect (seen))
        {
            ++collected;
            // Compared before last is updated. Values start at 1 and rise by 1, so an older table
            // or the same one again fails, and once false the flag stays false.
            whole = whole && table->hertz.front() > last;
            last = table->hertz.front();
            whole = whole && std::count (table->hertz.begin(), table->hertz.end(), last) ==
                                 static_cast<std::ptrdiff_t> (table->hertz.size());
        }
    };
    while (collected.load() < 100)
        take();
    writer.join();
    // The writer may have published again after the hundredth table was taken; with it joined,
    // this picks up whatever is left, or nothing if the reader is already up to date.
    take();

    EXPECT_TRUE (whole) << "every table whole, each newer than the one before";
    EXPECT_EQ (last, published.load()) << "the last table published is the one that plays";
    EXPECT_FALSE (shared.collect (seen).has_value()) << "and it is collected once";
}
