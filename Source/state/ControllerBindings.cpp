#include "state/ControllerBindings.h"

#include "state/NumberText.h"

#include <algorithm>

bool ControllerBindings::any() const
{
    return std::any_of (controllerOf.begin(), controllerOf.end(), [] (int number) { return number != none; });
}

int ControllerBindings::parameterOf (int controller) const
{
    if (! isController (controller))
        return -1;
    const auto found = std::find (controllerOf.begin(), controllerOf.end(), controller);
    return found == controllerOf.end() ? -1 : static_cast<int> (found - controllerOf.begin());
}

void ControllerBindings::bind (int parameter, int controller)
{
    if (parameter < 0 || parameter >= static_cast<int> (Params::numParams) || ! isController (controller))
        return;

    if (const auto before = parameterOf (controller); before >= 0)
        controllerOf[static_cast<size_t> (before)] = none;
    controllerOf[static_cast<size_t> (parameter)] = controller;
}

juce::String ControllerBindings::toText() const
{
    juce::StringArray entries;
    for (size_t i = 0; i < Params::numParams; ++i)
        if (controllerOf[i] != none)
            entries.add (juce::String (Params::specs()[i].id) + ":" + juce::String (controllerOf[i]));
    return entries.joinIntoString (" ");
}

ControllerBindings ControllerBindings::fromText (const juce::String& text)
{
    ControllerBindings bindings;
    if (text.length() > longestText)
        return bindings;

    for (const auto& entry : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto* spec = Params::find (entry.upToFirstOccurrenceOf (":", false, false));
        const auto number = NumberText::wholeNumber (entry.fromFirstOccurrenceOf (":", false, false));
        if (spec == nullptr || ! entry.containsChar (':') || ! number || ! isController (*number))
            continue;

        const auto parameter = static_cast<size_t> (spec - Params::specs().data());
        if (bindings.controllerOf[parameter] == none && bindings.parameterOf (*number) < 0)
            bindings.controllerOf[parameter] = *number;
    }
    return bindings;
}

ControllerBindings ControllerBindings::fromState (const juce::ValueTree& root)
{
    if (const auto* saved = root.getPropertyPointer (property); saved != nullptr && saved->isString())
        return fromText (saved->toString());
    return {};
}

void ControllerBindings::writeToState (const ControllerBindings& bindings, juce::ValueTree& root)
{
    if (bindings.any())
        root.setProperty (property, bindings.toText(), nullptr);
    else
        root.removeProperty (property, nullptr);
}
