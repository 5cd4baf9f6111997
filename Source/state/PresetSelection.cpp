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
        const auto number = static_cast<double> (*program);
        if (std::isfinite (number) && number >= 0.0 && number < numPrograms && ! (std::floor (number) < number))
            values.program = static_cast<int> (number);
    }

    if (const auto* name = root.getPropertyPointer (userPresetProperty); name != nullptr && name->isString())
        if (const auto text = name->toString(); text.length() <= maxUserPresetNameLength)
            values.userPreset = text;

    return values;
}

void writeToState (const Values& values, juce::ValueTree& root)
{
    if (values.program != 0)
        root.setProperty (programProperty, values.program, nullptr);
    else
        root.removeProperty (programProperty, nullptr);

    if (values.userPreset.isNotEmpty())
        root.setProperty (userPresetProperty, values.userPreset, nullptr);
    else
        root.removeProperty (userPresetProperty, nullptr);
}
} // namespace PresetSelection
