/*
 * Reads and writes the chosen preset as properties of a state tree's root. Reading checks each
 * property by itself, so a damaged one falls back to its default without losing the others.
 */
#include "state/PresetSelection.h"

#include <cmath>

namespace PresetSelection
{
Values fromState (const juce::ValueTree& root, int numPrograms)
{
    Values values;

    if (const auto* program = root.getPropertyPointer (programProperty);
        program != nullptr && (program->isInt() || program->isInt64() || program->isDouble()))
    {
        // Checked as a double before the cast, so NaN, fractions and huge numbers never reach the
        // int: 2.0 gives program 2, while 2.5 or numPrograms itself leaves 0.
        const auto number = static_cast<double> (*program);
        if (std::isfinite (number) && number >= 0.0 && number < numPrograms && ! (std::floor (number) < number))
            values.program = static_cast<int> (number);
    }

    const auto name = [&] (const char* property) -> juce::String
    {
        if (const auto* saved = root.getPropertyPointer (property); saved != nullptr && saved->isString())
            if (const auto text = saved->toString(); text.length() <= maxUserPresetNameLength)
                return text;
        return {};
    };
    values.userPreset = name (userPresetProperty);
    if (values.userPreset.isEmpty())
        values.librarySound = name (librarySoundProperty);

    return values;
}

void writeToState (const Values& values, juce::ValueTree& root)
{
    if (values.program != 0)
        root.setProperty (programProperty, values.program, nullptr);
    else
        root.removeProperty (programProperty, nullptr);

    // Both names are written if both are set; fromState then keeps the user preset. Removing the
    // empty ones clears what an earlier selection left in the same tree.
    for (const auto& [property, name] :
         { std::pair (userPresetProperty, values.userPreset), std::pair (librarySoundProperty, values.librarySound) })
    {
        if (name.isNotEmpty())
            root.setProperty (property, name, nullptr);
        else
            root.removeProperty (property, nullptr);
    }
}
} // namespace PresetSelection
