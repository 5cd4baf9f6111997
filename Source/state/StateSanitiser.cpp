/*
 * Edits a parameter tree in place, child by child: each is removed, left as it is or given a new
 * number. Text is read by textValue, which reports failure as NaN, and makeSafe turns that into
 * the parameter's current value. The edits bypass undo.
 */
#include "state/StateSanitiser.h"

#include "state/Params.h"

#include <cmath>

namespace StateSanitiser
{
namespace
{
// NaN, which keeps the current value, when the text is not a number in the parameter's units.
double textValue (const Params::Spec& spec, const juce::String& text)
{
    const auto reading = Params::read (spec, text);
    // An out-of-range reading still carries its number, which makeSafe clamps: with a range of 0
    // to 1, a 5 ends as 1.
    if (reading.ok() || reading.problem == Params::Reading::Problem::outsideRange)
        return reading.value;

    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

void makeSafe (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    // Backwards, so removing child i does not shift the children still to visit.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);

        if (! child[idProperty].isString())
        {
            state.removeChild (i, nullptr);
            continue;
        }

        const auto id = child[idProperty].toString();
        auto* param = parameters.getParameter (id);
        const auto* spec = Params::find (id);
        if (param == nullptr || spec == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& stored = child[valueProperty];
        auto value = stored.isString() ? textValue (*spec, stored.toString()) : static_cast<double> (stored);
        const auto& range = param->getNormalisableRange();

        // Tested first because NaN compares false with both limits and would slip through the
        // clamp.
        if (std::isfinite (value))
            value = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value);
        else
            value = param->convertFrom0to1 (param->getValue());

        child.setProperty (valueProperty, value, nullptr);
    }
}
} // namespace StateSanitiser
