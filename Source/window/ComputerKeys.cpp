#include "window/ComputerKeys.h"

#include "ui/Theme.h"

ComputerKeys::ComputerKeys (juce::MidiKeyboardComponent& keyboardToPlay)
    : keyboard (keyboardToPlay)
{
    keyboard.clearKeyMappings();
    for (int i = 0; i < span; ++i)
        keyboard.setKeyPressForNote (juce::KeyPress (letters[i]), i);
    keyboard.setKeyPressBaseOctave (octave);

    // The framework adds the lower scroll arrow first.
    const juce::StringArray directions{ "lower", "higher" };
    auto arrows = 0;
    for (auto* child : keyboard.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        if (auto* arrow = dynamic_cast<juce::Button*> (child); arrow != nullptr && arrows < directions.size())
        {
            arrow->setTitle ("Show " + directions[arrows++] + " keys");
            arrow->setTooltip (arrow->getTitle());
        }
    }

    labelColour = keyboard.findColour (juce::MidiKeyboardComponent::textLabelColourId);
    keyboard.setColour (juce::MidiKeyboardComponent::textLabelColourId, juce::Colours::transparentBlack);
    keyboard.addAndMakeVisible (bar);
    bar.setBounds (keyboard.getLocalBounds());
    keyboard.addKeyListener (this);
    keyboard.addChangeListener (this); // it scrolls
    keyboard.addComponentListener (this);
}

ComputerKeys::~ComputerKeys()
{
    keyboard.removeComponentListener (this);
    keyboard.removeChangeListener (this);
    keyboard.removeKeyListener (this);
    keyboard.removeChildComponent (&bar);
}

void ComputerKeys::setOctave (int newOctave)
{
    newOctave = juce::jlimit (0, highestOctave, newOctave);
    if (newOctave == octave)
        return;

    // A key held across the change would be let go in the new octave, not the one
    // it sounds in: every held note is released first, as when the focus goes.
    keyboard.focusLost (juce::Component::focusChangedDirectly);

    octave = newOctave;
    keyboard.setKeyPressBaseOctave (octave);
    scrollToShowKeys();
    bar.repaint();
}

void ComputerKeys::scrollToShowKeys()
{
    const auto first = keyboard.getRectangleForKey (octave * 12);
    const auto last = keyboard.getRectangleForKey (octave * 12 + span - 1);
    const auto arrow = static_cast<float> (keyboard.getScrollButtonWidth());
    if (first.getX() >= arrow && last.getRight() <= static_cast<float> (keyboard.getWidth()) - arrow)
        return;

    // From the white key below their C, so the scroll arrow covers none of them.
    keyboard.setLowestVisibleKey (std::max (keyboard.getRangeStart(), octave * 12 - 1));
}

bool ComputerKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress ('z') || key == juce::KeyPress ('x'))
    {
        setOctave (octave + (key == juce::KeyPress ('x') ? 1 : -1));
        return true;
    }
    return false;
}

void ComputerKeys::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        bar.setBounds (keyboard.getLocalBounds());
}

juce::Font ComputerKeys::labelFont() const
{
    return peln::ui::sansFont (std::min (12.0f, keyboard.getKeyWidth() * 0.9f), false).withHorizontalScale (0.8f);
}

juce::Rectangle<float> ComputerKeys::letterArea (int index) const
{
    const auto note = octave * 12 + index;
    const auto key = keyboard.getRectangleForKey (note).withTrimmedBottom (2.0f);

    // A black key's near its tip; a white key's where the C's label goes, except
    // on the C itself, where it sits above that label, in the strip the black key
    // beside it leaves white: across the whole key it would be half under it.
    if (juce::MidiMessage::isMidiNoteBlack (note) || note % 12 != 0)
        return key;

    const auto blackBeside = keyboard.getRectangleForKey (note + 1);
    return key.withRight (std::min (key.getRight(), blackBeside.getX()))
        .withTrimmedBottom (labelFont().getHeight() + 1.0f);
}

ComputerKeys::Bar::Bar (ComputerKeys& owner)
    : keys (owner)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void ComputerKeys::Bar::paint (juce::Graphics& g)
{
    const auto first = keys.keyboard.getRectangleForKey (keys.octave * 12);
    const auto last = keys.keyboard.getRectangleForKey (keys.octave * 12 + span - 1);

    // Whole pixels: the same drawn directly and through the keyboard's cached image.
    g.setColour (peln::ui::mutableTheme().accent);
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (first.getX(), 0.0f, last.getRight(), 3.0f).toNearestInt());

    // The labels the framework would draw, each C's, but in the part of the key
    // the scroll arrow leaves showing.
    const auto& board = keys.keyboard;
    const auto arrowShown = board.getLowestVisibleKey() > board.getRangeStart();
    const auto clearFrom = arrowShown ? static_cast<float> (board.getScrollButtonWidth()) : 0.0f;
    g.setColour (keys.labelColour);
    g.setFont (keys.labelFont());
    for (auto note = board.getLowestVisibleKey() / 12 * 12; note <= board.getRangeEnd(); note += 12)
    {
        const auto key = board.getRectangleForKey (note);
        if (key.getX() >= static_cast<float> (getWidth()))
            break;
        if (key.getRight() <= clearFrom)
            continue;

        g.drawText (juce::MidiMessage::getMidiNoteName (note, true, true, 3),
                    key.withLeft (std::max (key.getX(), clearFrom)).withTrimmedLeft (1.0f).withTrimmedBottom (2.0f),
                    juce::Justification::centredBottom,
                    false);
    }

    // The computer's letter on each key it plays, in the white keys' colour on a black key.
    for (int i = 0; i < span; ++i)
    {
        const auto note = keys.octave * 12 + i;
        const auto key = board.getRectangleForKey (note);
        if (key.getRight() <= clearFrom || key.getX() >= static_cast<float> (getWidth()))
            continue;

        const auto black = juce::MidiMessage::isMidiNoteBlack (note);
        g.setColour (black ? board.findColour (juce::MidiKeyboardComponent::whiteNoteColourId) : keys.labelColour);
        g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (letters[i])).toUpperCase(),
                    keys.letterArea (i),
                    juce::Justification::centredBottom,
                    false);
    }
}
