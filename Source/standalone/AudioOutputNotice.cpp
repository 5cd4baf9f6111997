#include "standalone/AudioOutputNotice.h"

#include "ui/Theme.h"

namespace
{
const juce::String ellipsis = juce::String::charToString (0x2026);
} // namespace

AudioOutputNotice::AudioOutputNotice (std::function<void()> openAudioSettings)
    : settingsButton ("Audio/MIDI Settings" + ellipsis)
{
    setLookAndFeel (&lookAndFeel);
    const auto& theme = peln::ui::mutableTheme();

    setJackChosen (false);
    message.setColour (juce::Label::textColourId, theme.text);
    message.setFont (peln::ui::sansFont (theme.fontM, false));
    message.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (message);

    settingsButton.setTooltip ("Choose the audio device and its output, and the MIDI inputs");
    settingsButton.onClick = std::move (openAudioSettings);
    addAndMakeVisible (settingsButton);

    setTitle ("No audio output");
}

void AudioOutputNotice::setJackChosen (bool jackChosen)
{
    const auto settings = "Options > Audio/MIDI Settings" + ellipsis;
    message.setText (jackChosen ? "No JACK server is running, so nothing plays: start one (jackd, or Start in "
                                  "QjackCtl), or choose ALSA in " +
                                      settings
                                : "No audio output is open, so nothing plays: choose one in " + settings,
                     juce::dontSendNotification);
    setDescription (message.getText());
}

AudioOutputNotice::~AudioOutputNotice() { setLookAndFeel (nullptr); }

void AudioOutputNotice::paint (juce::Graphics& g)
{
    const auto& theme = peln::ui::mutableTheme();
    auto area = getLocalBounds();
    g.setColour (theme.danger);
    g.fillRect (area.removeFromLeft (4));
    g.setColour (theme.panel);
    g.fillRect (area);
    g.setColour (theme.outline);
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void AudioOutputNotice::resized()
{
    auto area = getLocalBounds().reduced (4).withTrimmedLeft (8);
    settingsButton.setBounds (area.removeFromRight (150));
    message.setBounds (area.withTrimmedRight (6));
}
