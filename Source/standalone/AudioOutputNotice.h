#pragma once

// standalone/: the Standalone app: its window, its settings file and what it
// says about the audio device. Depends on the instrument, never the other way.

#include "ui/PelnLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A bar over the instrument saying why nothing is heard, and offering what helps:
// the Audio/MIDI settings where an output is chosen, or, when outputs are there
// but none is chosen (a JACK server running), a button that plays through the
// first of them. Where there is nothing to choose, it says what would help
// instead of pointing at an empty list.
class AudioOutputNotice : public juce::Component
{
public:
    static constexpr int height = 30;

    enum class Situation
    {
        noOutput,        // no device open, for any reason the device types do not tell
        noJackServer,    // JACK chosen, and no server runs
        noOutputChosen,  // the device type has outputs, and none is chosen
        jackServerFound, // another device type chosen plays nothing, and a JACK server runs
        noDevice         // no device type has any device
    };

    // What the notice says, and what it names.
    struct Silence
    {
        Situation situation = Situation::noOutput;
        juce::String outputs;      // what the button plays through: "system" for the current type, or "JACK"
        juce::String otherType;    // noJackServer: a device type with devices to choose instead, if any
        bool jackCanStart = false; // noDevice: the app would play through a JACK server once one ran
    };

    AudioOutputNotice (std::function<void()> openAudioSettings, std::function<void()> playThroughOffered);
    ~AudioOutputNotice() override;

    juce::String getText() const { return message.getText(); }
    Situation getSituation() const noexcept { return silence.situation; }
    bool offersAButton() const { return actionButton.isVisible(); }

    void show (const Silence& newSilence);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    peln::ui::PelnLookAndFeel lookAndFeel;
    juce::Label message;
    juce::TextButton actionButton;
    std::function<void()> openAudioSettings, playThroughOffered;
    Silence silence;
};
