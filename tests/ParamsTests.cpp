#include "helpers/TestHelpers.h"
#include "state/Params.h"

#include <gtest/gtest.h>

namespace
{
struct ParamSpec
{
    const char* id;
    const char* name;
    float min, max, skew, defaultValue;
};

// A contract with every saved project and host automation lane: IDs, names,
// ranges and defaults are written out here rather than read from the product's
// table, so that a change to that table fails this test.
const ParamSpec layoutTable[] = {
    { "sweep", "Sweep", 0.0f, 1.0f, 1.0f, 0.5f },      { "punch", "Punch", 0.0f, 1.0f, 1.0f, 0.4f },
    { "decay", "Decay", 0.1f, 4.0f, 0.4f, 1.2f },      { "tone", "Tone", 200.0f, 8000.0f, 0.3f, 2000.0f },
    { "glide", "Glide", 0.0f, 1.0f, 1.0f, 0.3f },      { "drive", "Drive", 0.0f, 1.0f, 1.0f, 0.45f },
    { "volume", "Volume", -60.0f, 6.0f, 2.5f, -5.0f },
};

// The parameter as a host sees it.
juce::RangedAudioParameter& hostParam (RumoProcessor& processor, const char* id)
{
    return *processor.parameters.getParameter (id);
}
} // namespace

TEST (Parameters, LayoutHasSevenParametersInOrderWithTheirRangesAndDefaults)
{
    RumoProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 7);

    for (int i = 0; i < 7; ++i)
    {
        const auto& spec = layoutTable[i];
        SCOPED_TRACE (spec.id);
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->paramID, spec.id);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getName (100), spec.name);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (param->range.start, spec.min);
        EXPECT_EQ (param->range.end, spec.max);
        EXPECT_EQ (param->range.interval, 0.0001f);
        EXPECT_EQ (param->range.skew, spec.skew);
        EXPECT_FALSE (param->range.symmetricSkew);
        EXPECT_FLOAT_EQ (param->get(), spec.defaultValue);
        EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue(),
                         param->convertTo0to1 (spec.defaultValue));
    }
}

TEST (Parameters, ValueTextsFollowEachUnitsRule)
{
    RumoProcessor processor;

    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { Params::sweep, 0.5f, "50 %" },       { Params::drive, 0.45f, "45 %" },
        { Params::sweep, 0.999f, "99 %" },     { Params::sweep, 0.0001f, "0 %" },
        { Params::glide, 0.3f, "30 %" },       { Params::punch, 1.0f, "100 %" },
        { Params::decay, 1.2f, "1.20 s" },     { Params::decay, 0.1f, "0.10 s" },
        { Params::tone, 200.0f, "200 Hz" },    { Params::tone, 999.99f, "999 Hz" },
        { Params::tone, 1000.0f, "1.00 kHz" }, { Params::tone, 2000.0f, "2.00 kHz" },
        { Params::tone, 8000.0f, "8.00 kHz" }, { Params::volume, -5.0f, "-5.0 dB" },
        { Params::volume, 6.0f, "6.0 dB" },    { Params::volume, -60.0f, "-60.0 dB" },
    };

    for (const auto& c : cases)
    {
        auto& param = hostParam (processor, c.id);
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }

    auto& volume = hostParam (processor, Params::volume);
    EXPECT_EQ (volume.getText (0.0f, 2), "-60.0 dB") << "the maximum length never shortens a text";
}

TEST (Parameters, EveryWholePercentShowsItselfDespiteFloatSnapping)
{
    RumoProcessor processor;

    for (const auto* id : { Params::sweep, "punch", "glide", "drive" })
    {
        auto& param = hostParam (processor, id);

        for (int percent = 0; percent <= 100; ++percent)
        {
            param.setValueNotifyingHost (param.convertTo0to1 ((float) percent / 100.0f));
            EXPECT_EQ (param.getCurrentValueAsText(), juce::String (percent) + " %") << id;
        }
    }

    auto& tone = hostParam (processor, Params::tone);
    for (int hz = 200; hz < 1000; hz += 7)
        EXPECT_EQ (tone.getText (tone.convertTo0to1 ((float) hz), 100), juce::String (hz) + " Hz");
}

TEST (Parameters, TypedTextIsReadInTheUnitItsOwnValueTextUses)
{
    RumoProcessor processor;

    const struct
    {
        const char* id;
        const char* text;
        float expected;
    } cases[] = {
        { Params::sweep, "50 %", 0.5f },      { Params::sweep, "50", 0.5f },      { Params::drive, " 7 % ", 0.07f },
        { Params::tone, "2.5 kHz", 2500.0f }, { Params::tone, "900 Hz", 900.0f }, { Params::tone, "900", 900.0f },
        { Params::decay, "1.5 s", 1.5f },     { Params::decay, "250 ms", 0.25f }, { Params::volume, "-12 dB", -12.0f },
        { Params::volume, "-12", -12.0f },    { Params::volume, "40 dB", 6.0f },  { Params::tone, "20 kHz", 8000.0f },
    };

    for (const auto& c : cases)
    {
        auto& param = hostParam (processor, c.id);
        EXPECT_NEAR (param.convertFrom0to1 (param.getValueForText (c.text)),
                     c.expected,
                     std::abs (c.expected) * 1.0e-5f + 1.0e-4f)
            << c.id << " \"" << c.text << "\"";
    }
}

TEST (Parameters, ReadingBackAShownTextShowsTheSameText)
{
    RumoProcessor processor;

    for (auto* param : processor.getParameters())
    {
        for (int step = 0; step <= 1000; ++step)
        {
            const auto text = param->getText ((float) step / 1000.0f, 100);
            const auto readBack = param->getValueForText (text);
            EXPECT_EQ (param->getText (readBack, 100), text) << param->getName (100);
        }
    }
}

TEST (Parameters, TextWithoutANumberNeverGivesNaN)
{
    RumoProcessor processor;

    for (auto* param : processor.getParameters())
        for (const auto* text :
             { "", "abc", "%", "kHz", "nan", "inf", "-inf", "1e999", "-1e999", "1e5010501000", "2e-999" })
        {
            const auto value = param->getValueForText (text);
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << param->getName (100) << " \"" << text << "\" gave " << value;
        }
}
