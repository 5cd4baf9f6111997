#include "standalone/AudioOutputNotice.h"

#include "ui/Theme.h"

namespace
{
const juce::String ellipsis = juce::String::charToString (0x2026);
} // namespace

AudioOutputNotice::AudioOutputNotice (std::function<void()> openSettings, std::function<void()> useFirst)
    : openAudioSettings (std::move (openSettings))
    , useFirstOutputs (std::move (useFirst))
{
    setLookAndFeel (&lookAndFeel);
    const auto& theme = peln::ui::mutableTheme();

    message.setColour (juce::Label::textColourId, theme.text);
    message.setFont (peln::ui::sansFont (theme.fontM, false));
    message.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (message);

    actionButton.onClick = [this]
    {
        if (situation == Situation::noOutputChosen)
            useFirstOutputs();
        else
            openAudioSettings();
    };
    addAndMakeVisible (actionButton);

    setTitle ("No audio output");
    show (Situation::noOutput);
}

void AudioOutputNotice::show (Situation newSituation, const juce::String& firstOutputs)
{
    situation = newSituation;
    const auto settings = "Options > Audio/MIDI Settings" + ellipsis;

    switch (situation)
    {
        case Situation::noJackServer:
            message.setText ("No JACK server is running, so nothing plays: start one (jackd, or Start in QjackCtl), "
                             "or choose ALSA in " +
                                 settings,
                             juce::dontSendNotification);
            break;
        case Situation::noOutputChosen:
            message.setText ("No output is chosen, so nothing plays: play through " + firstOutputs + ", or choose in " +
                                 settings,
                             juce::dontSendNotification);
            break;
        case Situation::noOutput:
            message.setText ("No audio output is open, so nothing plays: choose one in " + settings,
                             juce::dontSendNotification);
            break;
    }

    if (situation == Situation::noOutputChosen)
    {
        actionButton.setButtonText ("Play through " + firstOutputs);
        actionButton.setTooltip ("Open " + firstOutputs + "'s first outputs");
    }
    else
    {
        actionButton.setButtonText ("Audio/MIDI Settings" + ellipsis);
        actionButton.setTooltip ("Choose the audio device and its output, and the MIDI inputs");
    }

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
    actionButton.setBounds (area.removeFromRight (150));
    message.setBounds (area.withTrimmedRight (6));
}
