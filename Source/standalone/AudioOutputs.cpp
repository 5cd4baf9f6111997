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

// The type's outputs as they are now, not as the manager first found them.
juce::StringArray outputsNow (juce::AudioIODeviceType& type)
{
    type.scanForDevices();
    return type.getDeviceNames (false);
}

juce::String defaultOutputs (juce::AudioIODeviceType& type)
{
    const auto names = outputsNow (type);
    return names.isEmpty() ? juce::String() : names[std::max (0, type.getDefaultDeviceIndex (false))];
}

// Changes the device type without the framework's pause for a device it closes.
void switchTo (juce::AudioDeviceManager& devices, const juce::String& typeName, bool asChosen)
{
    devices.closeAudioDevice();
    devices.setCurrentAudioDeviceType (typeName, asChosen);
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
    if (type == nullptr)
        return {};

    const auto outputs = defaultOutputs (*type);
    if (type->getTypeName() == jack && outputs.isEmpty())
        return { Situation::noJackServer, {} };

    // A device that is there but not open: none chosen, or its outputs switched off.
    if (outputs.isNotEmpty() && devices.getCurrentAudioDevice() == nullptr)
        return { Situation::noOutputChosen, outputs };

    return {};
}

bool openFirstOutputs (juce::AudioDeviceManager& devices)
{
    auto* type = findType (devices, devices.getCurrentAudioDeviceType());
    if (type == nullptr)
        return false;

    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = defaultOutputs (*type);
    setup.useDefaultOutputChannels = true;
    return setup.outputDeviceName.isNotEmpty() && devices.setAudioDeviceSetup (setup, true).isEmpty() &&
           areOpen (devices);
}

void preferJack (juce::AudioDeviceManager& devices, const juce::XmlElement* savedSetup)
{
    auto* type = findType (devices, jack);
    if (type == nullptr || devices.getCurrentAudioDeviceType() == jack)
        return;

    if (savedSetup == nullptr)
    {
        if (outputsNow (*type).isEmpty())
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
} // namespace AudioOutputs
