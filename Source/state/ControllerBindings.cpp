/*
 * Turns controller assignments into text and back, and finds the target a controller moves. One
 * array holds it all: the index is the target, parameters first and settings after, and the value
 * is the controller or none. Both bind and fromText keep a controller out of a second slot, so
 * parameterOf can stop at its first match. Saving goes through writeToState and toText, loading
 * through fromState and fromText.
 */
#include "state/ControllerBindings.h"

#include "state/NumberText.h"

#include <algorithm>

namespace
{
// The target a saved name stands for: a parameter's id or a learnable setting's property, exactly; or -1.
int targetNamed (const juce::String& name)
{
    if (const auto* spec = Params::find (name))
        return static_cast<int> (spec - Params::specs().data());
    // Reached only when no parameter has the name, so a parameter's id wins over an equal
    // property. A setting that can't be a target still gives -1.
    for (const auto& spec : Settings::specs())
        if (name == spec.property)
            return ControllerBindings::targetOfSetting (spec);
    return -1;
}
} // namespace

bool ControllerBindings::any() const
{
    return std::any_of (controllerOf.begin(), controllerOf.end(), [] (int number) { return number != none; });
}

int ControllerBindings::parameterOf (int controller) const
{
    // Unbound slots hold -1 too: without this check, asking for -1 would find the first unbound
    // target.
    if (! isController (controller))
        return -1;
    const auto found = std::find (controllerOf.begin(), controllerOf.end(), controller);
    return found == controllerOf.end() ? -1 : static_cast<int> (found - controllerOf.begin());
}

int ControllerBindings::targetOfSetting (const Settings::Spec& spec)
{
    // The spec is recognised by its address, so it must be the table's own element; a copy gives
    // -1.
    const auto& specs = Settings::specs();
    if (&spec < specs.data() || &spec >= specs.data() + specs.size())
        return -1;
    const auto target = static_cast<int> (Params::numParams) + static_cast<int> (&spec - specs.data());
    return settingOf (target) != nullptr ? target : -1;
}

const Settings::Spec* ControllerBindings::settingOf (int target)
{
    // With seven parameters, target 9 is index 2 of the settings table, while targets 0 to 6 come
    // out negative and give nullptr.
    const auto index = target - static_cast<int> (Params::numParams);
    if (index < 0 || index >= static_cast<int> (Settings::specs().size()))
        return nullptr;
    const auto& spec = Settings::specs()[static_cast<size_t> (index)];
    return spec.isNumeric() && spec.place != Settings::Place::band ? &spec : nullptr;
}

bool ControllerBindings::isTarget (int target)
{
    return (target >= 0 && target < static_cast<int> (Params::numParams)) || settingOf (target) != nullptr;
}

void ControllerBindings::bind (int target, int controller)
{
    if (! isTarget (target) || ! isController (controller))
        return;

    // Cleared before the new slot is filled, so binding a controller again to the target it
    // already moves leaves it bound. A different controller the target had is overwritten.
    if (const auto before = parameterOf (controller); before >= 0)
        controllerOf[static_cast<size_t> (before)] = none;
    controllerOf[static_cast<size_t> (target)] = controller;
}

juce::String ControllerBindings::toText() const
{
    juce::StringArray entries;
    for (size_t i = 0; i < numTargets; ++i)
    {
        if (controllerOf[i] == none)
            continue;
        const auto* setting = settingOf (static_cast<int> (i));
        const juce::String name = i < Params::numParams ? Params::specs()[i].id
                                  : setting != nullptr  ? setting->property
                                                        : "";
        if (name.isNotEmpty())
            entries.add (name + ":" + juce::String (controllerOf[i]));
    }
    return entries.joinIntoString (" ");
}

ControllerBindings ControllerBindings::fromText (const juce::String& text)
{
    ControllerBindings bindings;
    if (text.length() > longestText)
        return bindings;

    for (const auto& entry : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto target = targetNamed (entry.upToFirstOccurrenceOf (":", false, false));
        const auto number = NumberText::wholeNumber (entry.fromFirstOccurrenceOf (":", false, false));
        if (target < 0 || ! entry.containsChar (':') || ! number || ! isController (*number))
            continue;

        // Unlike in bind, the earlier entry wins: "sweep:74 drive:74 sweep:1" keeps only its first
        // entry, since 74 is taken and then sweep is.
        if (bindings.controllerOf[static_cast<size_t> (target)] == none && bindings.parameterOf (*number) < 0)
            bindings.controllerOf[static_cast<size_t> (target)] = *number;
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
    // With nothing bound the property goes, or the text saved earlier would bring the old bindings
    // back.
    if (bindings.any())
        root.setProperty (property, bindings.toText(), nullptr);
    else
        root.removeProperty (property, nullptr);
}
