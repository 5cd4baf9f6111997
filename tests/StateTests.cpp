/*
 * Saves a processor's state and restores it into another, or feeds hand-built and damaged bytes to
 * the decoder and the processor, then compares parameter values, selections, settings and rendered
 * audio. Altered states are built as a tree, turned into bytes and restored, so they take the same
 * path as a real saved state. Two rules run through the checks. Bytes that do not decode leave the
 * parameters as they were. In a state that does decode, an unusable parameter value keeps the
 * current one, while a missing or unusable program, user preset or setting falls back to its
 * default.
 */
#include "helpers/TestHelpers.h"
#include "state/Params.h"
#include "state/PresetSelection.h"
#include "state/StateDecoder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <cmath>

using namespace testing_helpers;

namespace
{
// The plain values the audio thread reads.
std::vector<float> allValues (RumoProcessor& processor)
{
    // The values come in the order of the specs, so the lists of two processors can be compared
    // position by position, with exact float equality.
    std::vector<float> values;
    for (const auto& spec : Params::specs())
        values.push_back (plainValue (processor, spec.id));
    return values;
}

// A case's value for a failure message: the framework's own text of a non-finite
// double converts it to an int, which is undefined.
juce::String describe (const juce::var& value)
{
    // The number is used only once the value is known to be a double, so a text such as "nan"
    // falls through and is shown as the text it is.
    const auto number = static_cast<double> (value);
    if (value.isDouble() && std::isnan (number))
        return "NaN";
    if (value.isDouble() && std::isinf (number))
        return number > 0 ? "inf" : "-inf";
    return value.toString();
}
} // namespace

// The comparison is exact and covers all the parameters, including those left untouched here.
// Values such as 0.123 and -17.5 would show a rounding step between saving and restoring that a
// tolerance would hide.
TEST (State, SavedStateRestoresEveryValueExactly)
{
    RumoProcessor source;
    setPlainValue (source, Params::sweep, 0.123f);
    setPlainValue (source, Params::decay, 3.3f);
    setPlainValue (source, Params::tone, 777.0f);
    setPlainValue (source, Params::volume, -17.5f);

    RumoProcessor target;
    restore (target, stateOf (source));

    EXPECT_EQ (allValues (target), allValues (source));
}

// Both processors are prepared before their values change, and both render 4096 silent samples
// afterwards. This lets the parameter ramps settle, so the note starts from the same point in each
// and the outputs can be required to match sample for sample.
TEST (State, RestoredInstanceSoundsLikeTheOneThatSaved)
{
    auto source = makePreparedProcessor();
    setPlainValue (*source, Params::sweep, 0.9f);
    setPlainValue (*source, Params::drive, 0.8f);
    render (*source, {}, 4096);

    auto target = makePreparedProcessor();
    restore (*target, stateOf (*source));
    render (*target, {}, 4096);

    const auto a = render (*source, noteOn (40, 0.7f, 10), 4096);
    const auto b = render (*target, noteOn (40, 0.7f, 10), 4096);
    // Stops at the first sample that differs, since one early difference would otherwise repeat
    // through the rest of the block.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (State, UndecodableBytesChangeNothing)
{
    RumoProcessor processor;
    setPlainValue (processor, Params::punch, 0.9f);
    const auto before = allValues (processor);

    const auto valid = stateOf (processor);
    // The fixed seed gives the same noise on each run, so a failure can be reproduced.
    juce::Random random (42);

    std::vector<juce::MemoryBlock> junk;
    junk.emplace_back();                                      // empty
    junk.emplace_back (valid.getSize(), true);                // first byte 0: an empty type name
    junk.emplace_back (valid.getData(), valid.getSize() / 2); // truncated
    // Ten bytes reach past the root's own name, so decoding begins normally and fails inside the
    // tree.
    junk.emplace_back (valid.getData(), 10);                  // truncated in the first child
    for (int i = 0; i < 50; ++i)
    {
        // The size runs from 1 to 400 bytes; the empty block is already in the list above.
        juce::MemoryBlock noise ((size_t) random.nextInt (400) + 1);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        junk.push_back (noise);
    }

    // The host call with no data at all is made directly, because a memory block is not needed to
    // express it.
    processor.setStateInformation (nullptr, 0);
    for (const auto& block : junk)
    {
        // One processor takes all the junk in turn, so a change made by one block would carry into
        // the next. The assertion therefore stops at the first block that alters a value.
        restore (processor, block);
        ASSERT_EQ (allValues (processor), before);
    }
}

TEST (State, HostileCountsAndNestingAreRejectedQuickly)
{
    // Each declares far more than it holds: a child count, a property count, a
    // binary blob and an array of two billion, and a tree nested a hundred thousand deep.
    const std::vector<std::vector<juce::uint8>> hostile{
        { 'P', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f },
        { 'P', 0, 4, 0xff, 0xff, 0xff, 0x7f },
        { 'P', 0, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 },
        { 'P', 0, 1, 'v', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f },
    };

    // In the first row the name P ends at its zero byte, the next 0 declares no properties, and 4,
    // ff, ff, ff, 7f is a four-byte little-endian child count of 2147483647 with nothing behind
    // it. The second row puts the same number where the property count belongs. Reserving room or
    // looping on such a count before checking the bytes left would exhaust memory or time.
    for (const auto& bytes : hostile)
        EXPECT_FALSE (StateDecoder::readValueTree (bytes.data(), bytes.size()).isValid());

    juce::MemoryOutputStream nested;
    // The length is given because the literal holds zero bytes that would end it early. Each round
    // adds one level, and the innermost still declares a child that is not there. A decoder that
    // recursed without a limit would use one or more stack frames for each of the 100000 levels.
    for (int i = 0; i < 100000; ++i)
        nested.write ("T\0\0\1\1", 5); // type "T", no properties, one child
    const auto deep = nested.getMemoryBlock();
    EXPECT_FALSE (StateDecoder::readValueTree (deep.getData(), deep.getSize()).isValid());

    RumoProcessor processor;
    const auto before = allValues (processor);
    // The same bytes go in through the processor as well, to show that the refusal leaves its
    // parameters unchanged.
    restore (processor, deep);
    EXPECT_EQ (allValues (processor), before);
}

// Writes a tree with the framework and reads it back with the decoder, so the two must agree on
// the byte format of each value type listed, on nested arrays and on children two levels deep.
TEST (State, DecoderReadsEverythingTheFrameworkWrites)
{
    // The explicit length keeps the leading zero byte, so the blob shows that binary data is not
    // read as text ending at a zero.
    juce::MemoryBlock blob ("\0\1\2", 3);
    juce::Array<juce::var> list{ 1, "two", 3.5 };
    juce::ValueTree tree ("ROOT",
                          { { "int", 7 },
                            { "int64", (juce::int64) 1 << 40 },
                            { "double", -2.25 },
                            { "true", true },
                            { "false", false },
                            { "text", juce::String (juce::CharPointer_UTF8 ("d\xc3\xa9j\xc3\xa0")) },
                            { "binary", blob },
                            { "array", list },
                            { "void", juce::var() } });
    tree.appendChild (juce::ValueTree ("CHILD", { { "x", 1 } }), nullptr);
    tree.getChild (0).appendChild (juce::ValueTree ("GRANDCHILD"), nullptr);

    auto bytes = bytesOf (tree);
    // Extra bytes after a complete tree must not spoil it: decoding ends where the root ends.
    bytes.append ("trailing", 8);
    const auto decoded = StateDecoder::readValueTree (bytes.getData(), bytes.getSize());

    EXPECT_TRUE (decoded.isEquivalentTo (tree)) << decoded.toXmlString() << tree.toXmlString();
}

TEST (State, NonFiniteValuesKeepTheirParametersAndOthersApply)
{
    RumoProcessor processor;
    setPlainValue (processor, Params::sweep, 0.25f);
    setPlainValue (processor, Params::tone, 500.0f);
    setPlainValue (processor, Params::decay, 2.0f);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    restore (processor,
             bytesOf (stateTree ({ { Params::sweep, nan },
                                   { Params::tone, inf },
                                   { Params::decay, -inf },
                                   { Params::glide, "nan" },
                                   { Params::punch, 5.0 },
                                   { Params::volume, -100.0 },
                                   { Params::drive, 0.7 } })));

    EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::tone), 500.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::decay), 2.0f);
    // Glide was not set above, so this is the value a new processor starts with, kept because the
    // text "nan" is no finite number either.
    EXPECT_FLOAT_EQ (plainValue (processor, Params::glide), 0.3f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 1.0f) << "finite values are clamped into range";
    EXPECT_FLOAT_EQ (plainValue (processor, Params::volume), -60.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::drive), 0.7f);

    // And the restored state saves those kept values again.
    RumoProcessor copy;
    // A second trip through saving shows that the kept values, not the refused ones, are what the
    // processor writes out.
    restore (copy, stateOf (processor));
    EXPECT_EQ (allValues (copy), allValues (processor));

    // Restores non-finite values into a prepared processor and plays a note, since a single NaN
    // reaching a filter or a ramp would stay in its memory and spread through the output.
    auto output = makePreparedProcessor();
    restore (*output, bytesOf (stateTree ({ { Params::sweep, nan }, { Params::drive, inf } })));
    EXPECT_TRUE (allFinite (render (*output, noteOn (36), 4096)));
}

// Text is read with its unit: decay is held in seconds, so "250 ms" becomes 0.25. The number
// "-1e30" is finite and is clamped to -60, while "1e99999999999" overflows a double and is
// refused. Glide refuses "0.3s", because a unit other than its own rejects the whole text instead
// of being dropped.
TEST (State, TextValuesReadAsPresetFilesReadThemAndOthersKeepTheValue)
{
    RumoProcessor processor;
    setPlainValue (processor, Params::punch, 0.75f);
    setPlainValue (processor, Params::tone, 500.0f);
    setPlainValue (processor, Params::glide, 0.6f);
    restore (processor,
             bytesOf (stateTree ({ { Params::sweep, "0.25" },
                                   { Params::decay, "250 ms" },
                                   { Params::volume, "-1e30" },
                                   { Params::tone, "1e99999999999" },
                                   { Params::punch, "abc" },
                                   { Params::glide, "0.3s" } })));

    EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::decay), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::volume), -60.0f) << "clamped to the range";
    EXPECT_FLOAT_EQ (plainValue (processor, Params::tone), 500.0f) << "not a finite number";
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 0.75f) << "no number";
    EXPECT_FLOAT_EQ (plainValue (processor, Params::glide), 0.6f) << "not its unit";
}

TEST (State, ChildrenWhoseIdIsNotTextAreDropped)
{
    // An ID that is a number, NaN above all, names no parameter; the others still apply.
    auto tree = stateTree ({ { Params::punch, 0.75 } });
    // These children come after the valid one for punch. If one of them were taken for punch, its
    // 0.5 would replace the 0.75 checked below.
    for (const juce::var& id : { juce::var (std::numeric_limits<double>::quiet_NaN()), juce::var (3), juce::var() })
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 0.5 } }), nullptr);

    RumoProcessor processor;
    restore (processor, bytesOf (tree));
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 0.75f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.5f);
}

// The type name of the root is not a condition for restoring; the children decide what is applied.
TEST (State, ForeignRootTypeIsStillRestored)
{
    RumoProcessor processor;
    restore (processor, bytesOf (stateTree ({ { Params::punch, 0.75 } }, "SOMETHING_ELSE")));
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 0.75f);
}

// Choosing a program loads its preset values, so a restore that selected program 3 last would
// overwrite the edited sweep of 0.123. The target starts on program 5, so that the 3 has to come
// from the saved state.
TEST (State, TheChosenProgramRestoresWithTheSavedValuesNotThePresets)
{
    RumoProcessor source;
    source.setCurrentProgram (3);
    setPlainValue (source, Params::sweep, 0.123f); // edited after choosing the program
    const auto saved = stateOf (source);

    RumoProcessor target;
    target.setCurrentProgram (5);
    restore (target, saved);

    EXPECT_EQ (target.getCurrentProgram(), 3);
    EXPECT_EQ (allValues (target), allValues (source));
    // Comparing the bytes also catches a property that is dropped, added or moved on the way,
    // which the values alone would not show.
    EXPECT_EQ (stateOf (target), saved) << "the restored instance saves what it was given";
}

// Program zero is saved as the absence of a program property. Restoring a state without one must
// therefore move the processor back from program 3, not leave its selection standing.
TEST (State, ProgramZeroAndStatesWithoutAProgramRestoreProgramZero)
{
    RumoProcessor processor;
    const auto defaults = stateOf (processor);
    EXPECT_EQ (defaults, bytesOf (processor.parameters.copyState())) << "a default state is the parameters alone";

    processor.setCurrentProgram (3);
    restore (processor, defaults);

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.5f);
}

// The name is a property of the root. A state without it clears the name already shown, and so
// does choosing a program, even straight after a restore that brought the name back.
TEST (State, TheShownUserPresetRoundTripsAndAProgramChangeStillClearsIt)
{
    RumoProcessor source;
    source.state.setSelectedUserPreset ("Night Bass");
    const auto saved = stateOf (source);
    EXPECT_EQ (
        StateDecoder::readValueTree (saved.getData(), saved.getSize())[PresetSelection::userPresetProperty].toString(),
        "Night Bass");

    RumoProcessor target;
    target.state.setSelectedUserPreset ("Other");
    restore (target, saved);
    EXPECT_EQ (target.state.getSelectedUserPreset(), "Night Bass");

    RumoProcessor fresh;
    restore (target, stateOf (fresh));
    EXPECT_EQ (target.state.getSelectedUserPreset(), "") << "a state that shows no user preset";

    restore (target, saved);
    target.setCurrentProgram (1);
    EXPECT_EQ (target.state.getSelectedUserPreset(), "");
}

TEST (State, BadSavedSelectionsReadAsTheDefaults)
{
    // A void entry means the property is left out of the tree. Program 5 is accepted and 6 is not,
    // which marks the upper end of the range; 2.0 counts as a whole number and 2.5 does not. A
    // program saved as the text "3" is refused, as are a user preset that is a number and one of
    // 257 characters.
    const struct
    {
        juce::var program, userPreset;
        int expectedProgram;
        const char* expectedUserPreset;
    } cases[] = {
        { 5, "Sub", 5, "Sub" },
        { 2.0, {}, 2, "" },
        { 6, {}, 0, "" },
        { -1, {}, 0, "" },
        { 2.5, {}, 0, "" },
        { std::numeric_limits<double>::quiet_NaN(), {}, 0, "" },
        { std::numeric_limits<double>::infinity(), {}, 0, "" },
        { 1.0e300, {}, 0, "" },
        { "3", 42, 0, "" },
        { juce::int64 (1) << 40, juce::String::repeatedString ("x", 257), 0, "" },
    };

    for (const auto& c : cases)
    {
        auto tree = stateTree ({ { Params::sweep, 0.6 } });
        if (! c.program.isVoid())
            tree.setProperty (PresetSelection::programProperty, c.program, nullptr);
        if (! c.userPreset.isVoid())
            tree.setProperty (PresetSelection::userPresetProperty, c.userPreset, nullptr);

        RumoProcessor processor;
        // Starting on program 4 makes an expected 0 prove that the restore reset the selection; a
        // new processor would be on 0 already.
        processor.setCurrentProgram (4);
        restore (processor, bytesOf (tree));

        // The long preset name is cut to 20 characters to keep the failure message readable.
        const auto what = describe (c.program) + " / " + describe (c.userPreset).substring (0, 20);
        EXPECT_EQ (processor.getCurrentProgram(), c.expectedProgram) << what;
        EXPECT_EQ (processor.state.getSelectedUserPreset(), c.expectedUserPreset) << what;
        EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.6f) << what;
        // The program must not stay behind in the parameters' own tree, or the copy of that tree
        // would no longer be the parameters alone, as the default state is required to be.
        EXPECT_FALSE (processor.parameters.copyState().hasProperty (PresetSelection::programProperty)) << what;
    }
}

TEST (State, TextThatIsNotUtf8IsRejected)
{
    // A parameter ID whose bytes end inside a multi-byte sequence.
    const std::vector<juce::uint8> bytes{ 'P', 0,   0,   1, 1, 'P', 'A', 'R', 'A',  'M', 0, 1,
                                          1,   'i', 'd', 0, 1, 4,   5,   's', 0xe2, 0,   0 };
    // The bytes are well formed apart from the text: a root with one child PARAM, which has one
    // property "id" of size 4, made up of the type byte 5, 's', 0xe2 and the closing zero. In
    // UTF-8, 0xe2 opens a three-byte sequence, so the text is the reason for the refusal, not a
    // wrong count or size.
    EXPECT_FALSE (StateDecoder::readValueTree (bytes.data(), bytes.size()).isValid());
}

// A setting at its default is left out when saving. Going to mono with a bend range of 12 and back
// must leave no trace, so the bytes again equal those of the bare parameters.
TEST (Settings, AtTheirDefaultsTheStateIsJustTheParameters)
{
    RumoProcessor processor;
    EXPECT_EQ (stateOf (processor), bytesOf (processor.parameters.copyState()));

    processor.state.setSettings ({ Settings::VoiceMode::mono, 12 }, juce::dontSendNotification);
    processor.state.setSettings ({}, juce::dontSendNotification);
    EXPECT_EQ (stateOf (processor), bytesOf (processor.parameters.copyState())) << "back at the defaults";
}

// Follows the settings from the saved properties through the restored values to the sound.
// Comparing the audio as well catches settings that are stored correctly but do not reach the
// voices of the restored processor.
TEST (Settings, MonoAndABendRangeRoundTripAndSoundAlike)
{
    auto source = makePreparedProcessor();
    source->state.setSettings ({ Settings::VoiceMode::mono, 12 }, juce::dontSendNotification);
    setPlainValue (*source, Params::glide, 0.6f);

    const auto saved = stateOf (*source);
    const auto root = StateDecoder::readValueTree (saved.getData(), saved.getSize());
    EXPECT_EQ (root[Settings::voiceModeProperty].toString(), "mono");
    EXPECT_EQ (static_cast<int> (root[Settings::bendRangeProperty]), 12);

    auto target = makePreparedProcessor();
    restore (*target, saved);
    EXPECT_TRUE (target->state.getSettings() == source->state.getSettings());
    EXPECT_EQ (stateOf (*target), saved);

    // A legato line with a bend, played on both.
    juce::MidiBuffer line;
    // Note 36 has no note-off, so 43 starts and ends while it is held, which takes the mono voice
    // through a change of note in both directions. The wheel at 12000 lies above its centre of
    // 8192, so the bend range has a part in the output.
    line.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 120), 0);
    line.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 90), 3000);
    line.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 5000);
    line.addEvent (juce::MidiMessage::noteOff (1, 43), 7000);
    EXPECT_TRUE (identical (render (*target, line, 12000), render (*source, line, 12000)));
}

TEST (Settings, StatesWithoutThemOrWithBadValuesGiveTheDefaults)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const struct
    {
        juce::var voiceMode, bendRange;
        Settings::VoiceMode expectedMode;
        int expectedRange;
    } cases[] = {
        { {}, {}, Settings::VoiceMode::poly, 0 },           // a state saved before the settings existed
        { "mono", 24, Settings::VoiceMode::mono, 24 },      // well formed
        { "mono", 7.0, Settings::VoiceMode::mono, 7 },      // a whole number saved as a double
        { "Mono", "12", Settings::VoiceMode::poly, 0 },     // misspelt mode, range as text
        { "mnoo", 4, Settings::VoiceMode::poly, 0 },        // unknown mode, range not in the list
        { 1, -2, Settings::VoiceMode::poly, 0 },            // mode not a text, negative range
        { juce::var(), 2.5, Settings::VoiceMode::poly, 0 }, // a fraction of a semitone
        { "poly", nan, Settings::VoiceMode::poly, 0 },      // not a number
        { "poly", inf, Settings::VoiceMode::poly, 0 },      // infinite
        { "poly", 1.0e300, Settings::VoiceMode::poly, 0 },  // too large for an int
        { "poly", juce::int64 (1) << 40, Settings::VoiceMode::poly, 0 },
        { "poly", true, Settings::VoiceMode::poly, 0 },
        { juce::String (std::string (10000, 'm')), juce::Array<juce::var>{ 12 }, Settings::VoiceMode::poly, 0 },
    };

    for (const auto& c : cases)
    {
        auto tree = stateTree ({ { Params::sweep, 0.6 } });
        if (! c.voiceMode.isVoid())
            tree.setProperty (Settings::voiceModeProperty, c.voiceMode, nullptr);
        if (! c.bendRange.isVoid())
            tree.setProperty (Settings::bendRangeProperty, c.bendRange, nullptr);

        auto processor = makePreparedProcessor();
        // The processor starts with mono and 3, which differ from the defaults, so an expected
        // poly or 0 shows that the restore replaced them instead of leaving them alone.
        processor->state.setSettings ({ Settings::VoiceMode::mono, 3 }, juce::dontSendNotification);
        restore (*processor, bytesOf (tree));

        const auto what = describe (c.voiceMode) + " / " + describe (c.bendRange);
        EXPECT_EQ (processor->state.getSettings().voiceMode, c.expectedMode) << what;
        EXPECT_EQ (processor->state.getSettings().bendRange, c.expectedRange) << what;
        // A bad setting must not cost the rest of the state: the sweep saved beside it still
        // applies.
        EXPECT_FLOAT_EQ (plainValue (*processor, Params::sweep), 0.6f) << what;

        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
        // The wheel goes to its lowest position, so the restored bend range enters the pitch
        // calculation; an infinite or NaN range let through would show up as non-finite samples.
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 0), 100);
        EXPECT_TRUE (allFinite (render (*processor, notes, 2048))) << what;
    }
}

// Steps through all the programs, since a preset carries parameter values and must not disturb the
// voice mode or bend range chosen by the user.
TEST (Settings, ProgramsLeaveThemAlone)
{
    RumoProcessor processor;
    processor.state.setSettings ({ Settings::VoiceMode::mono, 5 }, juce::dontSendNotification);
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        processor.setCurrentProgram (program);

    EXPECT_TRUE (processor.state.getSettings() == (Settings::Values{ Settings::VoiceMode::mono, 5 }));
}

TEST (Settings, EveryValueReadsBackFromItsSavedFormAndTheRuleIsExact)
{
    // The list of specs and the count constant are kept separately, so a setting added to one and
    // not the other stops the test here.
    ASSERT_EQ (Settings::specs().size(), Settings::count);
    for (const auto& spec : Settings::specs())
    {
        ASSERT_GT (spec.numValues(), 1) << spec.property;
        EXPECT_TRUE (spec.offers (spec.defaultValue())) << spec.property;
        // Goes through the offered values by index, then checks both ways back: from the saved
        // value itself and from its text. A value that could be offered but not read back would be
        // lost on the next restore.
        for (int i = 0; i < spec.numValues(); ++i)
        {
            const auto value = spec.valueAt (i);
            const auto text = spec.toSaved (value).toString();
            EXPECT_EQ (spec.read (spec.toSaved (value)), value) << spec.property << " " << text;
            EXPECT_EQ (spec.readText (text), value) << spec.property << " " << text;
        }
        // Missing input gives no value rather than the default, so a caller can tell an absent
        // setting from one that was chosen.
        EXPECT_FALSE (spec.readText ({}).has_value()) << spec.property;
        EXPECT_FALSE (spec.read (juce::var()).has_value()) << spec.property;
    }

    const auto setting = [] (const char* property) -> const Settings::Spec&
    {
        // Compares the characters, not the pointers, because equal property names need not share
        // an address. A name not found throws, which fails the test, as there is no spec to return
        // a reference to.
        for (const auto& spec : Settings::specs())
            if (juce::String (spec.property) == property)
                return spec;
        throw std::runtime_error (property);
    };
    // These two are taken by position, so the checks below also fix voice mode first and bend
    // range second.
    const auto& mode = Settings::specs()[0];
    const auto& bend = Settings::specs()[1];
    EXPECT_STREQ (mode.property, Settings::voiceModeProperty);
    EXPECT_STREQ (bend.property, Settings::bendRangeProperty);
    const auto& tune = setting (Settings::tuneProperty);
    const auto& sweepTime = setting (Settings::sweepTimeProperty);
    const auto& velocity = setting (Settings::velocityProperty);
    const auto& envelope = setting (Settings::envelopeProperty);
    const auto& velocityToDrive = setting (Settings::velocityToDriveProperty);

    // Numbers with a unit may carry it once, with or without a space and in either case: "+3ST" is
    // 3, but "3 st st" and "3 ct" are refused. The unit is not converted, so "0.08 s" is no sweep
    // time although it equals 80 ms. The bend range takes just its listed numbers, which leaves
    // out 4, and "12.0" passes because it is whole. Choices must match exactly, including case and
    // spaces.
    const struct
    {
        const Settings::Spec& spec;
        const char* text;
        std::optional<int> expected;
    } texts[] = {
        { mode, "mono", static_cast<int> (Settings::VoiceMode::mono) },
        { mode, "Mono", std::nullopt },
        { mode, " mono", std::nullopt },
        { mode, "1", std::nullopt },
        { bend, "12", 12 },
        { bend, "12.0", 12 },
        { bend, "12.5", std::nullopt },
        { bend, "4", std::nullopt },
        { bend, "12 st", std::nullopt },
        { bend, "1e999", std::nullopt },
        { tune, "-3", -3 },
        { tune, "-3 st", -3 },
        { tune, "+3ST", 3 },
        { tune, "24", 24 },
        { tune, "-25", std::nullopt },
        { tune, "3.5", std::nullopt },
        { tune, "3 ct", std::nullopt },
        { tune, "3 st st", std::nullopt },
        { tune, "nan", std::nullopt },
        { sweepTime, "80ms", 80 },
        { sweepTime, "5", 5 },
        { sweepTime, "4", std::nullopt },
        { sweepTime, "0.08 s", std::nullopt },
        { velocity, "100 %", 100 },
        { velocity, "0%", 0 },
        { velocity, "101", std::nullopt },
        { velocityToDrive, "100 %", 100 },
        { velocityToDrive, "0.5", std::nullopt },
        { velocityToDrive, "-1", std::nullopt },
        { velocityToDrive, "50 dB", std::nullopt },
        { envelope, "hold", static_cast<int> (Settings::Envelope::hold) },
        { envelope, "Hold", std::nullopt },
    };
    // The results are compared as optionals, so an accepted zero such as "0%" stays distinct from
    // a refusal.
    for (const auto& t : texts)
        EXPECT_EQ (t.spec.readText (t.text), t.expected) << t.spec.property << " \"" << t.text << "\"";

    // Reading a saved value is stricter than reading text: "-3" is accepted for tune in the table
    // above, but as a saved value it must be a number.
    EXPECT_FALSE (tune.read ("-3").has_value()) << "a saved state holds a number as a number";
    EXPECT_EQ (tune.expected(), "a whole number from -24 to 24 st");
    // A positive tune is shown with its sign and a velocity share without one.
    EXPECT_EQ (tune.shown (3), "+3 st");
    EXPECT_EQ (velocity.shown (60), "60 %");
    EXPECT_FALSE (bend.read ("12").has_value()) << "a saved state holds the range as a number";
    EXPECT_EQ (bend.savedForms(), "0 1 2 3 5 7 12 24");
}
