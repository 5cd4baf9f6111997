#include "standalone/AudioOutputs.h"

namespace AudioOutputs
{
namespace
{
juce::AudioIODeviceType* findType (juce::AudioDeviceManager& devices, const juce::String& name)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;
    return nullptr;
}

// The type's outputs as they are now, not as the manager first found them. JACK
// is asked with a client of its own, which, finding no server, frees the
// library's hold on the stopped server's graph; a device of that server still
// held would read it with its next port news, and the library aborts the app.
// So the device is let go first.
juce::StringArray outputsNow (juce::AudioDeviceManager& devices, juce::AudioIODeviceType& type)
{
    if (type.getTypeName() == jack)
        letGoOfStoppedJack (devices);
    type.scanForDevices();
    return type.getDeviceNames (false);
}

juce::String defaultOutputs (juce::AudioDeviceManager& devices, juce::AudioIODeviceType& type)
{
    const auto names = outputsNow (devices, type);
    return names.isEmpty() ? juce::String() : names[std::max (0, type.getDefaultDeviceIndex (false))];
}

// The first device type other than the one named that has outputs now, or none.
juce::String typeWithOutputsOtherThan (juce::AudioDeviceManager& devices, const juce::String& name)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() != name && ! outputsNow (devices, *type).isEmpty())
            return type->getTypeName();
    return {};
}

// Changes the device type without the framework's pause for a device it closes.
void switchTo (juce::AudioDeviceManager& devices, const juce::String& typeName, bool asChosen)
{
    devices.closeAudioDevice();
    devices.setCurrentAudioDeviceType (typeName, asChosen);
}

// The setup a saved one holds, read as the framework reads it when it starts,
// over the given one.
juce::AudioDeviceManager::AudioDeviceSetup setupSaved (const juce::XmlElement& saved,
                                                       juce::AudioDeviceManager::AudioDeviceSetup setup)
{
    setup.inputDeviceName = saved.getStringAttribute ("audioInputDeviceName");
    setup.outputDeviceName = saved.getStringAttribute ("audioOutputDeviceName");
    setup.bufferSize = saved.getIntAttribute ("audioDeviceBufferSize", setup.bufferSize);
    setup.sampleRate = saved.getDoubleAttribute ("audioDeviceRate", setup.sampleRate);
    setup.inputChannels.parseString (saved.getStringAttribute ("audioDeviceInChans", "11"), 2);
    setup.outputChannels.parseString (saved.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    setup.useDefaultInputChannels = ! saved.hasAttribute ("audioDeviceInChans");
    setup.useDefaultOutputChannels = ! saved.hasAttribute ("audioDeviceOutChans");
    return setup;
}

bool namesADevice (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty();
}
} // namespace

bool areOpen (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && ! device->getActiveOutputChannels().isZero();
}

Silence whyNothingPlays (juce::AudioDeviceManager& devices)
{
    using Situation = AudioOutputNotice::Situation;
    auto* type = findType (devices, devices.getCurrentAudioDeviceType());
    const auto outputs = type != nullptr ? defaultOutputs (devices, *type) : juce::String();

    if (type != nullptr && type->getTypeName() == jack && outputs.isEmpty())
        return { Situation::noJackServer, {}, typeWithOutputsOtherThan (devices, jack), false };

    // A device that is there but not open: none chosen, or its outputs switched off.
    if (outputs.isNotEmpty() && devices.getCurrentAudioDevice() == nullptr)
        return { Situation::noOutputChosen, outputs, {}, false };

    if (type == nullptr || type->getTypeName() != jack)
        if (jackServerRuns (devices))
            return { Situation::jackServerFound, jack, {}, false };

    if (typeWithOutputsOtherThan (devices, {}).isEmpty())
        return { Situation::noDevice, {}, {}, findType (devices, jack) != nullptr };

    return {};
}

bool openFirstOutputs (juce::AudioDeviceManager& devices)
{
    auto* type = findType (devices, devices.getCurrentAudioDeviceType());
    if (type == nullptr)
        return false;

    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = defaultOutputs (devices, *type);
    setup.useDefaultOutputChannels = true;
    return setup.outputDeviceName.isNotEmpty() && devices.setAudioDeviceSetup (setup, true).isEmpty() &&
           areOpen (devices);
}

bool playThroughJack (juce::AudioDeviceManager& devices)
{
    if (findType (devices, jack) == nullptr)
        return false;
    if (devices.getCurrentAudioDeviceType() != jack)
        switchTo (devices, jack, true);
    return areOpen (devices) || openFirstOutputs (devices);
}

void preferJack (juce::AudioDeviceManager& devices, const juce::XmlElement* savedSetup)
{
    auto* type = findType (devices, jack);
    if (type == nullptr || devices.getCurrentAudioDeviceType() == jack)
        return;

    if (savedSetup == nullptr)
    {
        if (outputsNow (devices, *type).isEmpty())
            return;
        switchTo (devices, jack, true);
        if (! areOpen (devices))
            openFirstOutputs (devices);
        return;
    }

    // Not as a choice: the saved setup stays as the user left it, for when the server runs.
    if (savedSetup->getStringAttribute ("deviceType") == jack)
        switchTo (devices, jack, false);
}

bool jackServerRuns (juce::AudioDeviceManager& devices)
{
    auto* type = findType (devices, jack);
    return type != nullptr && ! outputsNow (devices, *type).isEmpty();
}

bool letGoOfStoppedJack (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || device->getTypeName() != jack || device->isOpen())
        return false;

    // A device with every channel switched off is never opened: the user's choice, not a stopped server.
    const auto setup = devices.getAudioDeviceSetup();
    if (setup.inputChannels.isZero() && setup.outputChannels.isZero())
        return false;

    devices.closeAudioDevice(); // the manager keeps the setup
    return true;
}

bool openJackIfChosen (juce::AudioDeviceManager& devices)
{
    const auto saved = devices.createStateXml();
    if (saved != nullptr && saved->getStringAttribute ("deviceType") != jack)
        return false;

    preferJack (devices, saved.get());
    if (devices.getCurrentAudioDeviceType() != jack)
        return false;
    if (devices.getCurrentAudioDevice() != nullptr)
        return areOpen (devices); // else its outputs are switched off: the user's choice

    auto setup = devices.getAudioDeviceSetup();
    if (! namesADevice (setup) && saved != nullptr)
        setup = setupSaved (*saved, setup);
    if (namesADevice (setup))
        devices.setAudioDeviceSetup (setup, false); // not as a choice: the saved one stays as it was
    else if (saved == nullptr)
        openFirstOutputs (devices);
    else
        return false;
    return true;
}
} // namespace AudioOutputs
