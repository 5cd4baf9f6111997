#include "standalone/JackServerWatch.h"

#include "standalone/AudioOutputs.h"

namespace
{
// What the notice and the settings' window show follows from these.
struct DevicePicture
{
    juce::String type;
    const juce::AudioIODevice* device = nullptr;
    bool open = false;

    bool operator!= (const DevicePicture& other) const
    {
        return type != other.type || device != other.device || open != other.open;
    }
};

DevicePicture pictureOf (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    return { devices.getCurrentAudioDeviceType(), device, device != nullptr && device->isOpen() };
}
} // namespace

JackServerWatch::JackServerWatch (juce::AudioDeviceManager& deviceManager)
    : devices (deviceManager)
{
    startTimer (intervalMs);
}

JackServerWatch::~JackServerWatch() { stopTimer(); }

juce::String JackServerWatch::choiceNow() const
{
    const auto saved = devices.createStateXml();
    return devices.getCurrentAudioDeviceType() + "\n" +
           (saved != nullptr ? saved->getStringAttribute ("deviceType") : juce::String());
}

void JackServerWatch::lookAgain()
{
    if (AudioOutputs::areOpen (devices))
    {
        offeredWith.reset();
        return;
    }

    const auto before = pictureOf (devices);
    AudioOutputs::letGoOfStoppedJack (devices);

    // A server that did not open (one still stopping, say) is asked again at the next look.
    auto offered = false;
    if (offeredWith != choiceNow() && AudioOutputs::jackServerRuns (devices) &&
        ! AudioOutputs::openJackIfChosen (devices))
    {
        offeredWith = choiceNow();
        offered = true;
    }

    // The notice, the settings' window and the saved setup follow the manager's news.
    if (offered || pictureOf (devices) != before)
        devices.sendChangeMessage();
}
