#include "Params.h"
#include "StateDecoder.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// The plain values the audio thread reads.
std::vector<float> allValues (RumoProcessor& processor)
{
    std::vector<float> values;
    for (const auto& spec : Params::specs())
        values.push_back (plainValue (processor, spec.id));
    return values;
}
} // namespace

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
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (State, UndecodableBytesChangeNothing)
{
    RumoProcessor processor;
    setPlainValue (processor, Params::punch, 0.9f);
    const auto before = allValues (processor);

    const auto valid = stateOf (processor);
    juce::Random random (42);

    std::vector<juce::MemoryBlock> junk;
    junk.emplace_back();                                      // empty
    junk.emplace_back (valid.getSize(), true);                // first byte 0: an empty type name
    junk.emplace_back (valid.getData(), valid.getSize() / 2); // truncated
    junk.emplace_back (valid.getData(), 10);                  // truncated in the first child
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (400) + 1);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        junk.push_back (noise);
    }

    processor.setStateInformation (nullptr, 0);
    for (const auto& block : junk)
    {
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

    for (const auto& bytes : hostile)
        EXPECT_FALSE (StateDecoder::readValueTree (bytes.data(), bytes.size()).isValid());

    juce::MemoryOutputStream nested;
    for (int i = 0; i < 100000; ++i)
        nested.write ("T\0\0\1\1", 5); // type "T", no properties, one child
    const auto deep = nested.getMemoryBlock();
    EXPECT_FALSE (StateDecoder::readValueTree (deep.getData(), deep.getSize()).isValid());

    RumoProcessor processor;
    const auto before = allValues (processor);
    restore (processor, deep);
    EXPECT_EQ (allValues (processor), before);
}

TEST (State, DecoderReadsEverythingTheFrameworkWrites)
{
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
    EXPECT_FLOAT_EQ (plainValue (processor, Params::glide), 0.3f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 1.0f) << "finite values are clamped into range";
    EXPECT_FLOAT_EQ (plainValue (processor, Params::volume), -60.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::drive), 0.7f);

    // And the restored state saves those kept values again.
    RumoProcessor copy;
    restore (copy, stateOf (processor));
    EXPECT_EQ (allValues (copy), allValues (processor));

    auto output = makePreparedProcessor();
    restore (*output, bytesOf (stateTree ({ { Params::sweep, nan }, { Params::drive, inf } })));
    EXPECT_TRUE (allFinite (render (*output, noteOn (36), 4096)));
}

TEST (State, TextValuesReadAsTheirLeadingNumberWhateverTheirExponent)
{
    RumoProcessor processor;
    restore (processor,
             bytesOf (stateTree ({ { Params::sweep, "0.25" },
                                   { Params::tone, "1e99999999999" },
                                   { Params::decay, "-1e99999999999" },
                                   { Params::punch, "abc" } })));

    EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::tone), 8000.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::decay), 0.1f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 0.0f) << "no number reads as 0, as the framework reads it";
}

TEST (State, ForeignRootTypeIsStillRestored)
{
    RumoProcessor processor;
    restore (processor, bytesOf (stateTree ({ { Params::punch, 0.75 } }, "SOMETHING_ELSE")));
    EXPECT_FLOAT_EQ (plainValue (processor, Params::punch), 0.75f);
}

TEST (State, CurrentProgramSurvivesARestore)
{
    RumoProcessor processor;
    const auto defaults = stateOf (processor);
    processor.setCurrentProgram (3);
    restore (processor, defaults);

    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.5f);
}

TEST (State, TextThatIsNotUtf8IsRejected)
{
    // A parameter ID whose bytes end inside a multi-byte sequence.
    const std::vector<juce::uint8> bytes{ 'P', 0,   0,   1, 1, 'P', 'A', 'R', 'A',  'M', 0, 1,
                                          1,   'i', 'd', 0, 1, 4,   5,   's', 0xe2, 0,   0 };
    EXPECT_FALSE (StateDecoder::readValueTree (bytes.data(), bytes.size()).isValid());
}
