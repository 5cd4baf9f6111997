#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The computer's keys on the on-screen keyboard: A W S E D F T G Y H U J K O L P ;
// play from the C of their octave, which Z and X move down and up, and a bar over
// the keyboard shows the keys they play. It also keeps the keyboard's scroll
// arrows, which are for the mouse, out of the Tab order and names them, and
// draws the keys' labels itself, so the lowest one stays clear of the arrow.
//
// It attaches to the framework's keyboard rather than deriving from it: the
// keyboard listens to the processor's key state from the audio thread from its
// constructor on, and a derived class would still be under construction then.
class ComputerKeys : public juce::KeyListener, private juce::ChangeListener, private juce::ComponentListener
{
public:
    explicit ComputerKeys (juce::MidiKeyboardComponent& keyboard);
    ~ComputerKeys() override;

    // The octave the computer's keys start in: note 12 × octave is their C (6: note 72).
    int getOctave() const noexcept { return octave; }
    void setOctave (int newOctave);

    // What the keyboard does, for its tooltip and for assistive technology.
    static constexpr const char* help =
        "Click or drag to play. Once clicked, the computer plays it: the keys A to ; "
        "as the letters on the keys show, W E T Y U O P the black keys, Z and X an octave "
        "down and up.";

    // The keys that play, from the octave's C up: white keys on the middle row,
    // black keys above, as on a piano. The keyboard plays them and shows them.
    static constexpr const char* letters = "awsedftgyhujkolp;";

    static constexpr int defaultOctave = 6;
    static constexpr int highestOctave = 9; // its last key, 16 above its C, is still a MIDI note
    static constexpr int span = 17;         // the notes the computer's keys play: one per letter

    // Where the letter of the index-th key the computer plays is drawn, bottom-centred,
    // in the keyboard's space, and the font of the letters and the C's labels.
    juce::Rectangle<float> letterArea (int index) const;
    juce::Font labelFont() const;

    // Z and X, bare: with a modifier they are other commands (Cmd+Z undoes).
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

private:
    // Scrolls the keyboard when the keys the computer plays are not all on screen.
    void scrollToShowKeys();

    // Drawn over the keys, taking no clicks: the bar and the labels.
    struct Bar : juce::Component
    {
        explicit Bar (ComputerKeys& owner);
        void paint (juce::Graphics& g) override;
        ComputerKeys& keys;
    };

    juce::Colour labelColour;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { bar.repaint(); }
    void componentMovedOrResized (juce::Component&, bool, bool) override;

    juce::MidiKeyboardComponent& keyboard;
    Bar bar{ *this };
    int octave = defaultOctave;
};
