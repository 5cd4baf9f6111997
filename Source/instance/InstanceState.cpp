#include "instance/InstanceState.h"

#include "Presets.h"
#include "presets/SoundLibrary.h"
#include "state/Params.h"

#include <cmath>
#include <functional>

InstanceState::InstanceState (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : processor (owner)
    , parameters (state)
{
    for (size_t i = 0; i < Settings::count; ++i)
        settingValues[i].store (Settings::specs()[i].defaultValue(), std::memory_order_relaxed);
}

Settings::Values InstanceState::getSettings() const noexcept
{
    Settings::Values values;
    for (size_t i = 0; i < Settings::count; ++i)
        Settings::specs()[i].set (values, settingValues[i].load (std::memory_order_relaxed));
    return values;
}

std::array<int, Settings::count> InstanceState::settingNumbers() const noexcept
{
    std::array<int, Settings::count> numbers;
    for (size_t i = 0; i < Settings::count; ++i)
        numbers[i] = settingValues[i].load (std::memory_order_relaxed);
    return numbers;
}

void InstanceState::setSettings (const Settings::Values& values, juce::NotificationType notifyHost)
{
    const auto before = getSettings();

    // A value a setting does not offer gives that setting's default.
    for (size_t i = 0; i < Settings::count; ++i)
    {
        const auto& spec = Settings::specs()[i];
        const auto value = spec.get (values);
        settingValues[i].store (spec.offers (value) ? value : spec.defaultValue(), std::memory_order_relaxed);
    }
    settingsSet.fetch_add (1, std::memory_order_release);

    if (notifyHost != juce::dontSendNotification && getSettings() != before)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

Microtuning InstanceState::getMicrotuning() const
{
    const juce::ScopedLock lock (microtuningLock);
    return microtuning;
}

KeyTable InstanceState::getKeyTable() const
{
    const juce::ScopedLock lock (microtuningLock);
    return keyTable;
}

void InstanceState::playKeys (const KeyTable& keys)
{
    const juce::ScopedLock lock (microtuningLock);
    keyTable = keys;
    sharedKeys.publish (keys);
}

juce::Result InstanceState::setMicrotuning (const Microtuning& tuning, juce::NotificationType notifyHost)
{
    KeyTable keys;
    if (tuning.isSet())
    {
        if (auto result = tuning.toKeys (keys.hertz); result.failed())
            return result;
        keys.inUse = true;
    }

    {
        const juce::ScopedLock lock (microtuningLock);
        if (tuning == microtuning)
            return juce::Result::ok();

        microtuning = tuning.isSet() ? tuning : Microtuning{};
        keyTable = keys;
        sharedKeys.publish (keys);
    }

    if (notifyHost != juce::dontSendNotification)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));

    return juce::Result::ok();
}

int InstanceState::numPrograms() { return static_cast<int> (Presets::getFactoryPresets().size()); }

juce::String InstanceState::nameOfProgram (int index)
{
    if (index < 0 || index >= numPrograms())
        return {};

    return Presets::getFactoryPresets()[static_cast<size_t> (index)].name;
}

void InstanceState::loadProgram (int index)
{
    if (index < 0 || index >= numPrograms())
        return;

    // A sound of the library is whole, not a base for a factory preset, which sets
    // only what it lists: what the sound set goes back to its default first, so the
    // program plays as its name says. What the user changed since stays, as under any program.
    const auto* leaving = SoundLibrary::find (getSelectedLibrarySound());

    currentProgram.store (index, std::memory_order_relaxed);
    programLoads.fetch_add (1, std::memory_order_relaxed);

    if (leaving != nullptr)
        apply (defaultsForWhatStillHolds (leaving->preset));
    apply (Presets::getFactoryPresets()[static_cast<size_t> (index)]);
    if (onProgramLoaded != nullptr)
        onProgramLoaded();
}

Preset InstanceState::defaultsForWhatStillHolds (const Preset& sound) const
{
    Preset defaults{ {}, {}, getSettings() };

    // Compared as the host sees the values, where one set from the preset lands exactly.
    for (const auto& [id, value] : sound.values)
        if (const auto* spec = Params::find (id))
            if (const auto* param = parameters.getParameter (id);
                param != nullptr && std::abs (param->getValue() - param->convertTo0to1 (value)) <= 1.0e-6f)
                defaults.values[id] = spec->defaultValue;

    if (sound.settings)
        for (const auto& spec : Settings::specs())
            if (spec.get (*defaults.settings) == spec.get (*sound.settings))
                spec.set (*defaults.settings, spec.defaultValue());

    return defaults;
}

juce::String InstanceState::chosenName (bool fromLibrary) const
{
    const juce::SpinLock::ScopedLockType lock (namedChoiceLock);
    return namedChoice.fromLibrary == fromLibrary &&
                   namedChoice.programLoads == programLoads.load (std::memory_order_relaxed)
               ? namedChoice.name
               : juce::String();
}

void InstanceState::choose (const juce::String& name, bool fromLibrary)
{
    const juce::SpinLock::ScopedLockType lock (namedChoiceLock);
    namedChoice = { name, fromLibrary, programLoads.load (std::memory_order_relaxed) };
}

juce::String InstanceState::getSelectedUserPreset() const { return chosenName (false); }

juce::String InstanceState::getSelectedLibrarySound() const { return chosenName (true); }

void InstanceState::setSelectedUserPreset (const juce::String& name) { choose (name, false); }

Preset InstanceState::makeUserPreset (const juce::String& name) const
{
    Preset preset{ name, {}, getSettings() };

    for (const auto& spec : Params::specs())
        if (const auto* value = parameters.getRawParameterValue (spec.id))
            preset.values[spec.id] = value->load();

    return preset;
}

Preset InstanceState::soundOf (const LastHit::Picture& hit, const juce::String& name)
{
    Preset preset{ name, {}, Settings::Values{} };
    for (size_t i = 0; i < Params::numParams; ++i)
        preset.values[Params::specs()[i].id] = hit.sound[i];
    for (size_t i = 0; i < Settings::count; ++i)
        Settings::specs()[i].set (*preset.settings, static_cast<int> (hit.sound[Params::numParams + i]));
    return preset;
}

void InstanceState::loadUserPreset (const Preset& preset)
{
    apply (preset);
    choose (preset.name, false);
}

void InstanceState::loadLibrarySound (const Preset& sound)
{
    apply (sound);
    choose (sound.name, true);
}

bool InstanceState::soundDiffersFrom (const Preset& preset) const
{
    // Compared as the host sees them, where a value set from the preset lands exactly.
    for (const auto& [id, value] : preset.values)
        if (const auto* param = parameters.getParameter (id))
            if (std::abs (param->getValue() - param->convertTo0to1 (value)) > 1.0e-6f)
                return true;

    return preset.settings.has_value() && *preset.settings != getSettings();
}

void InstanceState::apply (const Preset& preset)
{
    // In the parameters' order, whatever order the preset lists them in.
    for (const auto& spec : Params::specs())
        if (const auto found = preset.values.find (spec.id); found != preset.values.end())
            if (auto* param = parameters.getParameter (spec.id))
                param->setValueNotifyingHost (param->convertTo0to1 (found->second));

    if (preset.settings)
        setSettings (*preset.settings, juce::sendNotification);
}

EditHistory::Snapshot InstanceState::snapshot() const
{
    EditHistory::Snapshot snapshot{ {}, getSettings(), getSelection(), getMicrotuning() };

    for (const auto* param : processor.getParameters())
        snapshot.values.push_back (param->getValue());

    return snapshot;
}

void InstanceState::restore (const EditHistory::Snapshot& snapshot)
{
    const auto& params = processor.getParameters();

    for (int i = 0; i < std::min (params.size(), static_cast<int> (snapshot.values.size())); ++i)
        if (! std::equal_to<float>() (params[i]->getValue(), snapshot.values[static_cast<size_t> (i)]))
            params[i]->setValueNotifyingHost (snapshot.values[static_cast<size_t> (i)]);

    setSettings (snapshot.settings, juce::sendNotification);
    setMicrotuning (snapshot.microtuning, juce::sendNotification); // it mapped when it was taken

    // The chooser shows what it showed then, without loading anything again.
    showSelection (snapshot.selection);
}

PresetSelection::Values InstanceState::getSelection() const
{
    return { currentProgram.load (std::memory_order_relaxed), getSelectedUserPreset(), getSelectedLibrarySound() };
}

void InstanceState::showSelection (const PresetSelection::Values& selection)
{
    if (selection.librarySound.isNotEmpty())
        choose (selection.librarySound, true);
    else
        choose (selection.userPreset, false);
    if (currentProgram.exchange (selection.program, std::memory_order_relaxed) != selection.program)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void InstanceState::writeTo (juce::ValueTree& state) const
{
    Settings::writeToState (getSettings(), state);
    PresetSelection::writeToState (getSelection(), state);
    Microtuning::writeToState (getMicrotuning(), state);
}

InstanceState::Saved InstanceState::takeFrom (juce::ValueTree& state)
{
    // The settings and the preset selection are the instance's, not the parameter tree's.
    Saved saved;
    saved.settings = Settings::fromState (state);
    Settings::writeToState ({}, state);
    saved.selection = PresetSelection::fromState (state, numPrograms());
    PresetSelection::writeToState ({}, state);
    saved.microtuning = Microtuning::fromState (state);
    Microtuning::writeToState ({}, state);
    return saved;
}

void InstanceState::restoreSaved (const Saved& saved)
{
    setSettings (saved.settings, juce::dontSendNotification);

    // A saved scale that no longer maps (a damaged state) leaves equal temperament.
    if (setMicrotuning (saved.microtuning, juce::dontSendNotification).failed())
        setMicrotuning ({}, juce::dontSendNotification);

    showSelection (saved.selection);
}
