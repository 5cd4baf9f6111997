#include "state/Params.h"

#include "state/NumberText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Params
{
namespace
{
// The whole number a truncating display rule shows. Values snapped to the
// 0.0001 interval in single precision land a few ulps off (0.3 becomes
// 0.29999998), so a value that close to a whole number counts as that number.
int truncateForDisplay (float x)
{
    const auto nearest = std::round (x);
    const auto ulp = std::nextafter (std::abs (nearest), std::numeric_limits<float>::max()) - std::abs (nearest);

    if (std::abs (x - nearest) <= 8.0f * ulp)
        return static_cast<int> (nearest);

    return static_cast<int> (x);
}

// A fixed-point text that never reads "-0.0": values that round to zero show as zero.
juce::String fixed (float value, int decimals)
{
    auto text = juce::String (value, decimals);

    if (text.startsWithChar ('-') && text.removeCharacters ("-0.").isEmpty())
        return text.substring (1);

    return text;
}
} // namespace

juce::String valueToText (Unit unit, float value)
{
    switch (unit)
    {
        case Unit::percent:
            return juce::String (truncateForDisplay (value * 100.0f)) + " %";

        case Unit::seconds:
            return fixed (value, 2) + " s";

        case Unit::frequency:
        {
            const auto hz = truncateForDisplay (value);

            if (hz < 1000)
                return juce::String (hz) + " Hz";

            return fixed (value / 1000.0f, 2) + " kHz";
        }

        case Unit::decibels:
            return fixed (value, 1) + " dB";
    }

    return {};
}

float textToValue (Unit unit, const juce::String& text)
{
    const auto lower = text.trim().toLowerCase();
    auto number = NumberText::leadingNumber (lower);

    if (std::isnan (number))
        number = 0.0;

    switch (unit)
    {
        case Unit::percent:
            number *= 0.01;
            break;

        case Unit::seconds:
            if (lower.contains ("ms"))
                number *= 0.001;
            break;

        case Unit::frequency:
            if (lower.contains ("k"))
                number *= 1000.0;
            break;

        case Unit::decibels:
            break;
    }

    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, number));
}

const std::array<Spec, numParams>& specs()
{
    static const std::array<Spec, numParams> table{ {
        { sweep,
          "Sweep",
          0.0f,
          1.0f,
          1.0f,
          0.5f,
          Unit::percent,
          "How far above the note the pitch starts before it falls to it: the 808 drop." },
        { punch, "Punch", 0.0f, 1.0f, 1.0f, 0.4f, Unit::percent, "The click at the start of every note." },
        { decay, "Decay", 0.1f, 4.0f, 0.4f, 1.2f, Unit::seconds, "How long a note rings." },
        { tone,
          "Tone",
          200.0f,
          8000.0f,
          0.3f,
          2000.0f,
          Unit::frequency,
          "The cutoff of the tone filter: lower is darker." },
        { glide,
          "Glide",
          0.0f,
          1.0f,
          1.0f,
          0.3f,
          Unit::percent,
          "How long the pitch takes to slide from one note to the next." },
        { drive, "Drive", 0.0f, 1.0f, 1.0f, 0.45f, Unit::percent, "Saturation, from warmth to distortion." },
        { volume, "Volume", -60.0f, 6.0f, 2.5f, -5.0f, Unit::decibels, "The output level." },
    } };

    return table;
}

const Spec* find (const juce::String& id)
{
    for (const auto& spec : specs())
        if (id == spec.id)
            return &spec;

    return nullptr;
}

juce::String caption (const Spec& spec) { return juce::String (spec.name).toUpperCase(); }

namespace
{
struct UnitName
{
    const char* name;
    double scale; // to the plain value
};

// A unit's own names: the one its value text shows first.
std::vector<UnitName> namesOf (Unit unit)
{
    switch (unit)
    {
        case Unit::percent:
            return { { "%", 0.01 } };
        case Unit::seconds:
            return { { "s", 1.0 }, { "ms", 0.001 } };
        case Unit::frequency:
            return { { "Hz", 1.0 }, { "kHz", 1000.0 } };
        case Unit::decibels:
            return { { "dB", 1.0 } };
    }

    return {};
}

double bareScale (Unit unit, BareNumber bare)
{
    return unit == Unit::percent && bare == BareNumber::asShown ? 0.01 : 1.0;
}

juce::String bareMeaning (Unit unit, BareNumber bare)
{
    switch (unit)
    {
        case Unit::percent:
            return bare == BareNumber::asShown ? "in %" : "a fraction: 0.45 is 45 %";
        case Unit::seconds:
            return "in seconds";
        case Unit::frequency:
            return "in Hz";
        case Unit::decibels:
            return "in dB";
    }

    return {};
}
} // namespace

juce::String whatItTakes (const Spec& spec, BareNumber bare)
{
    juce::StringArray names;
    for (const auto& unit : namesOf (spec.unit))
        names.add (unit.name);

    return valueToText (spec.unit, spec.min) + " to " + valueToText (spec.unit, spec.max) + ", in " +
           names.joinIntoString (" or ") + " (a bare number is " + bareMeaning (spec.unit, bare) + ")";
}

Reading read (const Spec& spec, const juce::String& text, BareNumber bare)
{
    Reading reading;
    const auto refuse = [&] (Reading::Problem problem, const juce::String& why)
    {
        reading.problem = problem;
        reading.message = why + ": " + spec.name + " takes " + whatItTakes (spec, bare);
        return reading;
    };

    const auto written = NumberText::numberAndUnit (text);
    if (! written)
        return refuse (Reading::Problem::notANumber, "\"" + text.trim() + "\" is not a finite number");

    auto scale = bareScale (spec.unit, bare);
    if (written->unit.isNotEmpty())
    {
        const auto names = namesOf (spec.unit);
        const auto named =
            std::find_if (names.begin(),
                          names.end(),
                          [&] (const UnitName& unit) { return written->unit.equalsIgnoreCase (unit.name); });
        if (named == names.end())
            return refuse (Reading::Problem::notItsUnit, "\"" + written->unit + "\" is not a unit of " + spec.name);
        scale = named->scale;
    }

    // Compared in single precision, as the parameter holds it: "0.1" is Decay's least.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    const auto value = static_cast<float> (juce::jlimit (-largest, largest, written->number * scale));
    reading.value = juce::jlimit (spec.min, spec.max, value);

    if (value < spec.min || value > spec.max)
    {
        reading.problem = Reading::Problem::outsideRange;
        reading.message = "\"" + text.trim() + "\" is outside " + valueToText (spec.unit, spec.min) + " to " +
                          valueToText (spec.unit, spec.max) + " (a bare number is " + bareMeaning (spec.unit, bare) +
                          ")";
    }

    return reading;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    auto add = [&params] (const Spec& spec)
    {
        const juce::NormalisableRange<float> range (spec.min, spec.max, 0.0001f, spec.skew);
        const auto unit = spec.unit;
        const auto min = spec.min;
        const auto max = spec.max;

        const auto attributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([unit] (float value, int) { return valueToText (unit, value); })
                .withValueFromStringFunction ([unit, min, max] (const juce::String& text)
                                              { return juce::jlimit (min, max, textToValue (unit, text)); });

        params.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ spec.id, versionHint }, spec.name, range, spec.defaultValue, attributes));
    };

    for (const auto& spec : specs())
        add (spec);

    return { params.begin(), params.end() };
}
} // namespace Params
