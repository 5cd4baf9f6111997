#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard, which the computer's keys also play: A W S E D F T G Y
// H U J K O L P ; from the C of the keys' octave, which Z and X move down and up.
// A bar over the keys shows which ones the computer's keys play.
class OnScreenKeyboard : public juce::MidiKeyboardComponent, public juce::SettableTooltipClient
{
public:
    explicit OnScreenKeyboard (juce::MidiKeyboardState& keyboardState);

    // The octave the computer's keys start in: note 12 × octave is their C (6: note 72).
    int getKeysOctave() const noexcept { return keysOctave; }
    void setKeysOctave (int octave);

    static constexpr int defaultKeysOctave = 6;
    static constexpr int highestKeysOctave = 9; // its last key, 16 above its C, is still a MIDI note
    static constexpr int keysSpan = 17;         // the notes the computer's keys play
    static constexpr int scrollButtonWidth = 7;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    void drawWhiteNote (int midiNoteNumber,
                        juce::Graphics& g,
                        juce::Rectangle<float> area,
                        bool isDown,
                        bool isOver,
                        juce::Colour lineColour,
                        juce::Colour textColour) override;

    void updateTooltip();

    int keysOctave = defaultKeysOctave;
};
