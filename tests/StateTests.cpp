#include "Params.h"
#include "StateDecoder.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
juce::MemoryBlock stateOf (RumoProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

// The plain values the audio thread reads.
std::vector<float> allValues (RumoProcessor& processor)
{
    std::vector<float> values;
    for (auto* param : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values.push_back (plainValue (processor, ranged->paramID.toRawUTF8()));
    return values;
}

void restore (RumoProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// A state tree like the framework writes, with the given values by ID.
juce::ValueTree stateTree (std::initializer_list<std::pair<const char*, juce::var>> values,
                           juce::String rootType = "PARAMETERS")
{
    juce::ValueTree root (rootType);
    for (const auto& [id, value] : values)
        root.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    return root;
}
} // namespace

TEST (State, SavedStateRestoresEveryValueExactly)
{
    RumoProcessor source;
    setPlainValue (source, "sweep", 0.123f);
    setPlainValue (source, "decay", 3.3f);
    setPlainValue (source, "tone", 777.0f);
    setPlainValue (source, "volume", -17.5f);

    RumoProcessor target;
    restore (target, stateOf (source));

    EXPECT_EQ (allValues (target), allValues (source));
}

TEST (State, RestoredInstanceSoundsLikeTheOneThatSaved)
{
    auto source = makePreparedProcessor();
    setPlainValue (*source, "sweep", 0.9f);
    setPlainValue (*source, "drive", 0.8f);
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
    setPlainValue (processor, "punch", 0.9f);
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
    setPlainValue (processor, "sweep", 0.25f);
    setPlainValue (processor, "tone", 500.0f);
    setPlainValue (processor, "decay", 2.0f);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    restore (processor,
             bytesOf (stateTree ({ { "sweep", nan },
                                   { "tone", inf },
                                   { "decay", -inf },
                                   { "glide", "nan" },
                                   { "punch", 5.0 },
                                   { "volume", -100.0 },
                                   { "drive", 0.7 } })));

    EXPECT_FLOAT_EQ (plainValue (processor, "sweep"), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, "tone"), 500.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "decay"), 2.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "glide"), 0.3f);
    EXPECT_FLOAT_EQ (plainValue (processor, "punch"), 1.0f) << "finite values are clamped into range";
    EXPECT_FLOAT_EQ (plainValue (processor, "volume"), -60.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "drive"), 0.7f);

    // And the restored state saves those kept values again.
    RumoProcessor copy;
    restore (copy, stateOf (processor));
    EXPECT_EQ (allValues (copy), allValues (processor));

    auto output = makePreparedProcessor();
    restore (*output, bytesOf (stateTree ({ { "sweep", nan }, { "drive", inf } })));
    EXPECT_TRUE (allFinite (render (*output, noteOn (36), 4096)));
}

TEST (State, ForeignRootTypeIsStillRestored)
{
    RumoProcessor processor;
    restore (processor, bytesOf (stateTree ({ { "punch", 0.75 } }, "SOMETHING_ELSE")));
    EXPECT_FLOAT_EQ (plainValue (processor, "punch"), 0.75f);
}

TEST (State, CurrentProgramSurvivesARestore)
{
    RumoProcessor processor;
    const auto defaults = stateOf (processor);
    processor.setCurrentProgram (3);
    restore (processor, defaults);

    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (plainValue (processor, "sweep"), 0.5f);
}

TEST (State, TextThatIsNotUtf8IsRejected)
{
    // A parameter ID whose bytes end inside a multi-byte sequence.
    const std::vector<juce::uint8> bytes{ 'P', 0,   0,   1, 1, 'P', 'A', 'R', 'A',  'M', 0, 1,
                                          1,   'i', 'd', 0, 1, 4,   5,   's', 0xe2, 0,   0 };
    EXPECT_FALSE (StateDecoder::readValueTree (bytes.data(), bytes.size()).isValid());
}
