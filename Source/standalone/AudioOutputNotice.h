#pragma once

// standalone/: the Standalone app: its window, its settings file and what it
// says about the audio device. Depends on the instrument, never the other way.

#include "ui/PelnLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A bar over the instrument saying why nothing is heard, and offering what helps:
// the Audio/MIDI settings where an output is chosen, or, when a device's outputs
// are there but none is chosen (a JACK server running), a button that plays
// through the first of them.
class AudioOutputNotice : public juce::Component
{
public:
    static constexpr int height = 30;

    enum class Situation
    {
        noOutput,      // no device open, for any reason the device type does not tell
        noJackServer,  // JACK chosen, and no server runs
        noOutputChosen // the device type has outputs, and none is chosen
    };

    AudioOutputNotice (std::function<void()> openAudioSettings, std::function<void()> useFirstOutputs);
    ~AudioOutputNotice() override;

    juce::String getText() const { return message.getText(); }
    Situation getSituation() const noexcept { return situation; }

    // firstOutputs names what the button plays through in noOutputChosen ("system").
    void show (Situation newSituation, const juce::String& firstOutputs = {});

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    peln::ui::PelnLookAndFeel lookAndFeel;
    juce::Label message;
    juce::TextButton actionButton;
    std::function<void()> openAudioSettings, useFirstOutputs;
    Situation situation = Situation::noOutput;
};
