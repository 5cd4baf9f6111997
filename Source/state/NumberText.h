#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers in text that comes from outside: typed values, saved states, command lines.
namespace NumberText
{
// The number a text starts with, as the framework's getDoubleValue reads it, but
// without its integer overflow on huge exponents and independent of the locale;
// 0 when there is none. Out-of-range magnitudes give the largest double or 0;
// "inf" and "nan" read as themselves.
double leadingNumber (const juce::String& text);

// A number and the unit written after it: "2.5 kHz" is 2.5 and "kHz".
struct NumberAndUnit
{
    double number = 0.0;
    juce::String unit; // what follows the number, trimmed; empty when nothing does
};

// The whole text, but for surrounding white space: a finite number in the C
// locale's form (a leading '+' allowed), then, after optional white space,
// whatever follows as its unit: letters, '%' and spaces. Nothing when the text
// does not begin with a number, the number is not finite in double precision, or
// what follows it is not made as a unit is ("0x10", "1.5.2").
std::optional<NumberAndUnit> numberAndUnit (const juce::String& text);

// The whole text, but for surrounding white space, as a finite number in the C
// locale's form; nothing when anything else is there.
std::optional<double> exactNumber (const juce::String& text);

// The whole text, but for surrounding white space, as a whole number in decimal
// digits with an optional '-' and at most nine digits; nothing when anything else
// is there.
std::optional<int> wholeNumber (const juce::String& text);

// The shortest text in the C locale's form that reads back as exactly this float:
// "0.4" for the float nearest 0.4, not "0.399999976".
juce::String shortest (float value);
} // namespace NumberText
