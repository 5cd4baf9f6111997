/*
 * Converts a setting's value between its int, its position in a list, its shown text and its saved
 * form. A setting is either a numeric range, perhaps with an extra off value, or a list of
 * options. Typed text ends in the same read as saved values, and numbers there must pass offers,
 * so both accept the same values.
 */
#include "state/Settings.h"

#include "state/NumberText.h"

#include <algorithm>
#include <cmath>

// How every setting is read, shown and saved: one rule for all of them, so the
// window, preset files, saved states and rumo-render's flags agree.
namespace Settings
{
namespace
{
juce::String withUnit (int value, const char* unit)
{
    return juce::String (value) + (juce::String (unit) == "%" ? " %" : " " + juce::String (unit));
}
} // namespace

bool Spec::offers (int value) const
{
    if (isNumeric())
        return (value >= range.minimum && value <= range.maximum) || (range.hasOff && value == range.off);

    return std::any_of (options.begin(), options.end(), [value] (const Option& o) { return o.value == value; });
}

int Spec::numValues() const
{
    // The extra off counts as one more value, so it has to lie outside the range or it would be
    // listed twice.
    return isNumeric() ? range.maximum - range.minimum + 1 + (range.hasOff ? 1 : 0) : static_cast<int> (options.size());
}

int Spec::valueAt (int index) const
{
    // An index past either end gives the first or last value. With a range of 5 to 8 and off at 0,
    // index 0 is off, 1 is 5 and 4 is 8; with off at 9, index 0 is 5 and 4 is off.
    index = juce::jlimit (0, numValues() - 1, index);
    if (! isNumeric())
        return options[static_cast<size_t> (index)].value;

    // An off below the range comes first, one above it last.
    if (range.hasOff && range.off < range.minimum)
        return index == 0 ? range.off : range.minimum + index - 1;
    if (range.hasOff && index == numValues() - 1)
        return range.off;
    return range.minimum + index;
}

int Spec::indexOf (int value) const
{
    // Searching through valueAt keeps this its exact inverse, wherever off sits.
    for (int i = 0; i < numValues(); ++i)
        if (valueAt (i) == value)
            return i;
    // A value not offered takes the default's position. The comparison ends the recursion with 0
    // should the default itself not be found.
    return value == defaultValue() ? 0 : indexOf (defaultValue());
}

juce::String Spec::savedForms() const
{
    if (isNumeric())
        return juce::String (range.minimum) + " to " + withUnit (range.maximum, range.unit) +
               (! range.hasOff   ? juce::String()
                : range.off == 0 ? ", or 0 (off)"
                                 : ", or off");

    juce::StringArray forms;
    for (const auto& option : options)
        forms.add (option.saved);
    return forms.joinIntoString (" ");
}

juce::String Spec::expected() const { return (isNumeric() ? "a whole number from " : "one of ") + savedForms(); }

juce::String Spec::shown (int value) const
{
    if (isNumeric())
    {
        if (range.hasOff && value == range.off)
            return "Off";
        // Positive values get a plus only where the range also has negative ones.
        return (value > 0 && range.minimum < 0 ? "+" : "") + withUnit (value, range.unit);
    }

    for (const auto& option : options)
        if (option.value == value)
            return juce::String::fromUTF8 (option.shown);

    return {};
}

std::optional<int> Spec::read (const juce::var& saved) const
{
    if (savedAsNumber)
    {
        if (! (saved.isInt() || saved.isInt64() || saved.isDouble()))
            return std::nullopt;

        const auto number = static_cast<double> (saved);
        // The bound on the size comes before the cast, which is undefined for a double that an int
        // cannot hold. 4.0 passes as 4; 4.5 is refused.
        if (! std::isfinite (number) || std::abs (number) > 100000.0 || std::floor (number) < number)
            return std::nullopt;

        const auto value = static_cast<int> (number);
        return offers (value) ? std::optional<int> (value) : std::nullopt;
    }

    if (! saved.isString())
        return std::nullopt;

    for (const auto& option : options)
        if (saved.toString() == option.saved)
            return option.value;

    return std::nullopt;
}

std::optional<int> Spec::readText (const juce::String& text) const
{
    if (! savedAsNumber)
        return read (text);

    if (isNumeric())
    {
        // Only lower-case "off" matches, though units match in any case. Off's own number is taken
        // too, through offers.
        if (range.hasOff && text == "off")
            return range.off;
        const auto reading = NumberText::numberAndUnit (text);
        if (! reading || ! (reading->unit.isEmpty() || reading->unit.equalsIgnoreCase (range.unit)))
            return std::nullopt;
        // Passed on as a double, so read refuses fractions and values out of range: "12.5" gives
        // nothing.
        return read (reading->number);
    }

    // Options saved as numbers have no unit, so any text after the number is refused.
    const auto number = NumberText::exactNumber (text);
    return number ? read (*number) : std::nullopt;
}

juce::var Spec::toSaved (int value) const
{
    if (savedAsNumber)
        return value;

    for (const auto& option : options)
        if (option.value == value)
            return option.saved;

    // A value that no option has is saved as the first option, so the list must not be empty.
    return options.front().saved;
}
} // namespace Settings
