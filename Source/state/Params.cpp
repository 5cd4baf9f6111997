#include "state/Params.h"

#include "state/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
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

// The unit a value's text shows: "kHz" for Tone at 2 kHz, "Hz" below 1 kHz.
UnitName shownUnit (Unit unit, float value)
{
    const auto names = namesOf (unit);
    const auto shown = valueToText (unit, value).fromLastOccurrenceOf (" ", false, false);
    const auto found = std::find_if (names.begin(), names.end(), [&] (const UnitName& u) { return shown == u.name; });
    return found != names.end() ? *found : names.front();
}

double bareScale (Unit unit, BareNumber bare) { return bare.asShown ? shownUnit (unit, bare.shownValue).scale : 1.0; }

juce::String bareMeaning (Unit unit, BareNumber bare)
{
    if (bare.asShown)
        return juce::String ("in ") + shownUnit (unit, bare.shownValue).name;

    switch (unit)
    {
        case Unit::percent:
            return "a fraction: 0.45 is 45 %";
        case Unit::seconds:
            return "in seconds";
        case Unit::frequency:
            return "in Hz";
        case Unit::decibels:
            return "in dB";
    }

    return {};
}

// The range as the value texts show it outside the window; in the window, in the
// unit its box shows, so a typed number can be compared with it at a glance.
juce::String rangeText (const Spec& spec, BareNumber bare)
{
    if (! bare.asShown)
        return valueToText (spec.unit, spec.min) + " to " + valueToText (spec.unit, spec.max);

    const auto unit = shownUnit (spec.unit, bare.shownValue);
    const auto inUnit = [&] (float value)
    { return NumberText::shortest (static_cast<float> (value / unit.scale)) + " " + unit.name; };
    return inUnit (spec.min) + " to " + inUnit (spec.max);
}

juce::NormalisableRange<float> rangeOf (const Spec& spec) { return { spec.min, spec.max, 0.0001f, spec.skew }; }

// Where a value sits on the host's 0..1 scale, as the parameter places it.
float normalised (const juce::NormalisableRange<float>& range, float value)
{
    return range.convertTo0to1 (range.snapToLegalValue (value));
}

// A fixed-point text with no trailing zeros, in the C locale's form whatever the process's.
juce::String fixedText (double value, int decimals)
{
    std::array<char, 64> text{};
    const auto [end, error] =
        std::to_chars (text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return {};

    auto written = juce::String (text.data(), static_cast<size_t> (end - text.data()));
    if (written.containsChar ('.'))
        written = written.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return written == "-0" ? juce::String ("0") : written;
}
} // namespace

juce::String whatItTakes (const Spec& spec, BareNumber bare)
{
    juce::StringArray names;
    for (const auto& unit : namesOf (spec.unit))
        names.add (unit.name);

    return rangeText (spec, bare) + ", in " + names.joinIntoString (" or ") + " (a bare number is " +
           bareMeaning (spec.unit, bare) + ")";
}

juce::String fileText (const Spec& spec, float value)
{
    // The parameter tells values apart by where they sit on the host's 0..1
    // scale, and its own round trip through that scale moves a value by a step
    // or two there (4000 Hz is held as 3999.9983): texts within a few of those
    // steps read back as the same value.
    constexpr int stepsApart = 4;
    const auto range = rangeOf (spec);
    const auto position = normalised (range, value);
    const auto resolution =
        stepsApart * (std::nextafter (position, 2.0f) - position) + std::numeric_limits<float>::min();

    constexpr int mostDecimals = 9;
    for (int decimals = 0; decimals <= mostDecimals; ++decimals)
    {
        const auto text = fixedText (static_cast<double> (value), decimals);
        const auto read = NumberText::exactNumber (text);
        if (read && std::abs (normalised (range, static_cast<float> (*read)) - position) <= resolution)
            return text;
    }

    return NumberText::shortest (value);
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
        reading.message = "\"" + text.trim() + "\" is outside " + rangeText (spec, bare) + " (a bare number is " +
                          bareMeaning (spec.unit, bare) + ")";
    }

    return reading;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    auto add = [&params] (const Spec& spec)
    {
        const auto range = rangeOf (spec);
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
