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

    message.setText ("No audio output is open, so nothing plays: choose one in Options > Audio/MIDI Settings" +
                         ellipsis,
                     juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, theme.text);
    message.setFont (peln::ui::sansFont (theme.fontM, false));
    message.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (message);

    settingsButton.setTooltip ("Choose the audio device and its output, and the MIDI inputs");
    settingsButton.onClick = std::move (openAudioSettings);
    addAndMakeVisible (settingsButton);

    setTitle ("No audio output");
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
