#pragma once

// standalone/: the Standalone app: its window, its settings file and what it
// says about the audio device. Depends on the instrument, never the other way.

#include "ui/PelnLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A bar over the instrument saying that no audio output is open, so nothing is
// heard, and offering the Audio/MIDI settings where one is chosen.
class AudioOutputNotice : public juce::Component
{
public:
    static constexpr int height = 30;

    explicit AudioOutputNotice (std::function<void()> openAudioSettings);
    ~AudioOutputNotice() override;

    juce::String getText() const { return message.getText(); }

    // With JACK chosen, nothing opens while no JACK server runs: the notice says
    // so and how to start one, rather than leave the user with an empty list.
    void setJackChosen (bool jackChosen);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    peln::ui::PelnLookAndFeel lookAndFeel;
    juce::Label message;
    juce::TextButton settingsButton;
};
