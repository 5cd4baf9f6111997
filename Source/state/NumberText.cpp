#include "state/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace NumberText
{
double leadingNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();

    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto [next, error] = std::from_chars (begin, end, value);

    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: which one shows in the exponent's sign.
        const auto exponent = std::find_if (begin, next, [] (char c) { return c == 'e' || c == 'E'; });
        const auto tiny = exponent != next && exponent + 1 != next && exponent[1] == '-';
        return tiny ? 0.0 : (*begin == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::max();
    }

    return error == std::errc() ? value : 0.0;
}

std::optional<NumberAndUnit> numberAndUnit (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();

    // A sign of its own would let "+-1" through.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;

    double value = 0.0;
    const auto [next, error] = std::from_chars (begin, end, value);
    if (error != std::errc() || ! std::isfinite (value))
        return std::nullopt;

    // A unit is words: what follows with a digit or a mark in it is more of a
    // number this reader does not take ("0x10", "1.2.3", "12,5"), not a unit.
    const auto unit = juce::String::fromUTF8 (next, static_cast<int> (end - next)).trim();
    const auto isUnitCharacter = [] (juce::juce_wchar c)
    { return juce::CharacterFunctions::isLetter (c) || c == '%' || juce::CharacterFunctions::isWhitespace (c); };
    for (const auto c : unit)
        if (! isUnitCharacter (c))
            return std::nullopt;

    // C's hexadecimal prefix: from_chars stops at its 'x'.
    const auto* digits = *begin == '-' ? begin + 1 : begin;
    const auto hexadecimal = next - digits == 1 && *digits == '0' && next != end && (*next == 'x' || *next == 'X');
    if (hexadecimal)
        return std::nullopt;

    return NumberAndUnit{ value, unit };
}

std::optional<double> exactNumber (const juce::String& text)
{
    const auto read = numberAndUnit (text);
    return read && read->unit.isEmpty() ? std::optional<double> (read->number) : std::nullopt;
}

std::optional<int> wholeNumber (const juce::String& text)
{
    constexpr int mostDigits = 9; // fits an int whatever the digits
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;
    if (digits.isEmpty() || digits.length() > mostDigits || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    return trimmed.getIntValue();
}

juce::String shortest (float value)
{
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars (text.data(), text.data() + text.size(), value);
    return error == std::errc() ? juce::String (text.data(), static_cast<size_t> (end - text.data()))
                                : juce::String (value, 9);
}
} // namespace NumberText
