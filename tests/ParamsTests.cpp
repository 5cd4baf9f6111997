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

// Numbers from outside (rumo-render's --set, preset files, saved states, the
// window's value box) go through one reader: the whole text is a number and at
// most one of the parameter's own units, and a bare number has one meaning.
TEST (Parameters, OutsideTextIsOneNumberAndAtMostOneOfItsOwnUnits)
{
    using Problem = Params::Reading::Problem;
    const auto ok = Problem::none;

    const struct
    {
        const char* id;
        const char* text;
        Problem problem;
        float value = 0.0f;
        std::optional<float> shownInTheBox{}; // the value the window's box shows; none for text from outside
    } cases[] = {
        // Bare numbers are the values presets store; units and their multiples in any case.
        { Params::drive, "0.5", ok, 0.5f },
        { Params::drive, "50 %", ok, 0.5f },
        { Params::sweep, " 7% ", ok, 0.07f },
        { Params::decay, "1.2", ok, 1.2f },
        { Params::decay, "250ms", ok, 0.25f },
        { Params::decay, "250 MS", ok, 0.25f },
        { Params::decay, "0.1", ok, 0.1f },
        { Params::decay, "4 s", ok, 4.0f },
        { Params::tone, "900", ok, 900.0f },
        { Params::tone, "2.5 kHz", ok, 2500.0f },
        { Params::tone, "8khz", ok, 8000.0f },
        { Params::volume, "+3", ok, 3.0f },
        { Params::volume, "-12 dB", ok, -12.0f },
        { Params::volume, "-1.2e1", ok, -12.0f },
        // Another parameter's unit, words after the number, two units.
        { Params::decay, "2kHz", Problem::notItsUnit },
        { Params::tone, "900ms", Problem::notItsUnit },
        { Params::tone, "3 s", Problem::notItsUnit },
        { Params::tone, "2k", Problem::notItsUnit },
        { Params::glide, "0.3s", Problem::notItsUnit },
        { Params::decay, "1.2 banana", Problem::notItsUnit },
        { Params::decay, "1.2 s s", Problem::notItsUnit },
        // No number at all, or more of one than this reader takes.
        { Params::decay, "1.2.3", Problem::notANumber },
        { Params::tone, "0x10", Problem::notANumber },
        { Params::tone, "0xff", Problem::notANumber },
        { Params::tone, "-0xff", Problem::notANumber },
        { Params::tone, "12,5", Problem::notANumber },
        { Params::decay, "", Problem::notANumber },
        { Params::decay, "s", Problem::notANumber },
        { Params::decay, "banana 1.2", Problem::notANumber },
        { Params::volume, "+-3", Problem::notANumber },
        { Params::tone, "nan", Problem::notANumber },
        { Params::tone, "inf Hz", Problem::notANumber },
        { Params::tone, "1e999", Problem::notANumber },
        // Outside the range: refused, and clamped for those who clamp.
        { Params::drive, "50", Problem::outsideRange, 1.0f },
        { Params::decay, "4.01", Problem::outsideRange, 4.0f },
        { Params::volume, "-1e300 dB", Problem::outsideRange, -60.0f },
        // In the window, a bare number is in the unit its box shows, and out of
        // range is refused there too: the box keeps its value.
        { Params::tone, "3", ok, 3000.0f, 2000.0f },
        { Params::tone, "2.5", ok, 2500.0f, 2000.0f },
        { Params::tone, "900 Hz", ok, 900.0f, 2000.0f },
        { Params::tone, "900", ok, 900.0f, 750.0f },
        { Params::tone, "3", Problem::outsideRange, 200.0f, 750.0f },
        { Params::tone, "9", Problem::outsideRange, 8000.0f, 2000.0f },
        { Params::tone, "3 s", Problem::notItsUnit, 0.0f, 2000.0f },
        { Params::decay, "2", ok, 2.0f, 1.2f },
        { Params::decay, "250 ms", ok, 0.25f, 1.2f },
        { Params::decay, "800", Problem::outsideRange, 4.0f, 1.2f },
        { Params::decay, "50 ms", Problem::outsideRange, 0.1f, 1.2f },
        { Params::volume, "-12", ok, -12.0f, -5.0f },
        { Params::volume, "-70", Problem::outsideRange, -60.0f, -5.0f },
        { Params::drive, "60", ok, 0.6f, 0.45f },
        { Params::drive, "0.6", ok, 0.006f, 0.45f },
        { Params::drive, "0.5 %", ok, 0.005f, 0.45f },
        { Params::drive, "150%", Problem::outsideRange, 1.0f, 0.45f },
    };

    for (const auto& c : cases)
    {
        const auto& spec = *Params::find (c.id);
        const auto bare =
            c.shownInTheBox ? Params::BareNumber::asShownWith (*c.shownInTheBox) : Params::BareNumber::plainValue();
        const auto reading = Params::read (spec, c.text, bare);
        const auto label = juce::String (c.id) + " \"" + c.text + "\": " + reading.message;

        EXPECT_EQ (reading.problem, c.problem) << label;
        if (c.problem == ok || c.problem == Problem::outsideRange)
        {
            EXPECT_FLOAT_EQ (reading.value, c.value) << label;
        }
        EXPECT_EQ (reading.message.isEmpty(), c.problem == ok) << label;
    }

    // A refusal says what the parameter takes, and what a bare number means there.
    const auto& tone = *Params::find (Params::tone);
    EXPECT_EQ (Params::read (tone, "3 s").message,
               "\"s\" is not a unit of Tone: Tone takes 200 Hz to 8.00 kHz, in Hz or kHz (a bare number is in Hz)");
    EXPECT_EQ (Params::read (*Params::find (Params::drive), "50").message,
               "\"50\" is outside 0 % to 100 % (a bare number is a fraction: 0.45 is 45 %)");
    // In the box, the range is in the unit the box shows.
    EXPECT_EQ (Params::read (tone, "9", Params::BareNumber::asShownWith (2000.0f)).message,
               "\"9\" is outside 0.2 kHz to 8 kHz (a bare number is in kHz)");
    EXPECT_EQ (Params::read (tone, "3 s", Params::BareNumber::asShownWith (750.0f)).message,
               "\"s\" is not a unit of Tone: Tone takes 200 Hz to 8000 Hz, in Hz or kHz (a bare number is in Hz)");
}

// Files people read hold the shortest decimal the parameter reads back as the
// value it holds: not the float noise of its 0.0001 grid.
TEST (Parameters, FileTextIsTheShortestDecimalThatReadsBackAsTheHeldValue)
{
    RumoProcessor processor;
    const auto held = [&] (const Params::Spec& spec, float value)
    {
        // As a preset is applied, and as the sound and a saved preset read it.
        auto* param = processor.parameters.getParameter (spec.id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
        return processor.parameters.getRawParameterValue (spec.id)->load();
    };

    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { Params::punch, 0.4f, "0.4" },    { Params::tone, 2000.0f, "2000" }, { Params::glide, 0.3f, "0.3" },
        { Params::tone, 4000.0f, "4000" }, { Params::drive, 0.6f, "0.6" },    { Params::volume, -5.0f, "-5" },
        { Params::decay, 1.2f, "1.2" },    { Params::volume, 0.0f, "0" },     { Params::tone, 1234.5678f, "1234.568" },
    };
    for (const auto& c : cases)
    {
        const auto& spec = *Params::find (c.id);
        EXPECT_EQ (Params::fileText (spec, held (spec, c.value)), c.text) << c.id << " " << held (spec, c.value);
    }

    // Across every range: the text reads back within a few steps of the host's
    // 0..1 scale, which is as close as the parameter's own round trip keeps a value.
    for (const auto& spec : Params::specs())
    {
        auto* param = processor.parameters.getParameter (spec.id);
        for (int step = 0; step <= 1000; ++step)
        {
            param->setValueNotifyingHost (static_cast<float> (step) / 1000.0f);
            const auto value = processor.parameters.getRawParameterValue (spec.id)->load();
            const auto text = Params::fileText (spec, value);
            const auto apart =
                std::abs (param->convertTo0to1 (Params::read (spec, text).value) - param->convertTo0to1 (value));
            ASSERT_LE (apart, 1.0e-6f) << spec.id << " " << value << " as " << text;
        }
    }
}
