/*
 * Turns the reason for silence into one line of text and at most one button. Construction ends by
 * showing a default Silence, so text, button and stored state agree before the first real one
 * arrives. The stored copy is read again when the button is clicked, so the click acts on whatever
 * was shown last.
 */
#include "standalone/AudioOutputNotice.h"

#include "ui/Theme.h"

namespace
{
// Made from its code because a juce::String built from a plain char literal takes ASCII only.
const juce::String ellipsis = juce::String::charToString (0x2026);
} // namespace

AudioOutputNotice::AudioOutputNotice (std::function<void()> openSettings, std::function<void()> playThrough)
    : openAudioSettings (std::move (openSettings))
    , playThroughOffered (std::move (playThrough))
{
    setLookAndFeel (&lookAndFeel);
    const auto& theme = peln::ui::mutableTheme();

    message.setColour (juce::Label::textColourId, theme.text);
    message.setFont (peln::ui::sansFont (theme.fontM, false));
    // Long text is squeezed to at most 80% of its width before the label cuts it short.
    message.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (message);

    // This test must match the one that picks the label in show(), or the button would do
    // something other than what it says. Neither callback may be empty: calling an empty
    // std::function throws.
    actionButton.onClick = [this]
    {
        if (silence.situation == Situation::noOutputChosen || silence.situation == Situation::jackServerFound)
            playThroughOffered();
        else
            openAudioSettings();
    };
    addAndMakeVisible (actionButton);

    setTitle ("No audio output");
    show ({});
}

void AudioOutputNotice::show (const Silence& newSilence)
{
    silence = newSilence;
    const auto settings = "Options > Audio/MIDI Settings" + ellipsis;
    const juce::String startJack ("(jackd, or Start in QjackCtl)");
    bool settingsHelp = true;

    // There is no default case: a situation added without one here would keep the previous text
    // beside the settings button.
    switch (silence.situation)
    {
        case Situation::noJackServer:
            if (silence.otherType.isNotEmpty())
            {
                // With otherType "ALSA" the end reads "or choose ALSA in Options > Audio/MIDI
                // Settings" and the ellipsis.
                message.setText ("No JACK server is running, so nothing plays: start one " + startJack +
                                     ", or choose " + silence.otherType + " in " + settings,
                                 juce::dontSendNotification);
            }
            else
            {
                message.setText ("No JACK server is running and no other audio device was found, so nothing plays: "
                                 "start one " +
                                     startJack,
                                 juce::dontSendNotification);
                settingsHelp = false;
            }
            break;
        case Situation::noOutputChosen:
            message.setText ("No output is chosen, so nothing plays: play through " + silence.outputs +
                                 ", or choose in " + settings,
                             juce::dontSendNotification);
            break;
        case Situation::jackServerFound:
            message.setText ("No audio output is open, and a JACK server is running: play through it, or choose in " +
                                 settings,
                             juce::dontSendNotification);
            break;
        case Situation::noDevice:
            message.setText ("No audio device was found, so nothing plays: connect one" +
                                 (silence.jackCanStart ? ", or start a JACK server " + startJack : juce::String()),
                             juce::dontSendNotification);
            settingsHelp = false;
            break;
        case Situation::noOutput:
            message.setText ("No audio output is open, so nothing plays: choose one in " + settings,
                             juce::dontSendNotification);
            break;
    }

    // Both situations need outputs filled in, as the label is built from it: "system" gives "Play
    // through system".
    if (silence.situation == Situation::noOutputChosen || silence.situation == Situation::jackServerFound)
    {
        actionButton.setButtonText ("Play through " + silence.outputs);
        actionButton.setTooltip (silence.situation == Situation::jackServerFound
                                     ? juce::String ("Play through the JACK server's first outputs")
                                     : "Open " + silence.outputs + "'s first outputs");
    }
    else
    {
        actionButton.setButtonText ("Audio/MIDI Settings" + ellipsis);
        actionButton.setTooltip ("Choose the audio device and its output, and the MIDI inputs");
    }

    // With no device anywhere the settings' lists are empty: the text says what helps instead.
    actionButton.setVisible (settingsHelp);
    setDescription (message.getText());
    // Showing or hiding the button leaves this component's size alone, so the layout has to be run
    // by hand.
    resized();
}

// Members are destroyed before the Component base, so the base must drop its pointer to
// lookAndFeel first.
AudioOutputNotice::~AudioOutputNotice() { setLookAndFeel (nullptr); }

void AudioOutputNotice::paint (juce::Graphics& g)
{
    const auto& theme = peln::ui::mutableTheme();
    auto area = getLocalBounds();
    g.setColour (theme.danger);
    // removeFromLeft also shrinks area, so the panel colour below fills only what is right of the
    // strip.
    g.fillRect (area.removeFromLeft (4));
    g.setColour (theme.panel);
    g.fillRect (area);
    g.setColour (theme.outline);
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void AudioOutputNotice::resized()
{
    // At 600 wide, the content runs from x = 12 to 596; a visible button takes 446 to 596 and,
    // after the gap, the message gets 12 to 440. Without the button the message takes it all.
    auto area = getLocalBounds().reduced (4).withTrimmedLeft (8);
    if (actionButton.isVisible())
    {
        actionButton.setBounds (area.removeFromRight (150));
        area.removeFromRight (6);
    }
    message.setBounds (area);
}
