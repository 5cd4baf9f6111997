#include "window/OnScreenKeyboard.h"

#include "ui/Theme.h"

OnScreenKeyboard::OnScreenKeyboard (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, horizontalKeyboard)
{
    setKeyPressBaseOctave (keysOctave);
    // Narrow enough that the lowest key's label fits beside the arrow.
    setScrollButtonWidth (scrollButtonWidth);

    // The scroll arrows are for the mouse; the Tab key goes to the keyboard itself.
    // The framework adds the lower one first.
    const juce::StringArray directions{ "lower", "higher" };
    auto arrows = 0;
    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        if (auto* arrow = dynamic_cast<juce::Button*> (child); arrow != nullptr && arrows < directions.size())
        {
            arrow->setTitle ("Show " + directions[arrows++] + " keys");
            arrow->setTooltip (arrow->getTitle());
        }
    }
    updateTooltip();
}

void OnScreenKeyboard::setKeysOctave (int octave)
{
    octave = juce::jlimit (0, highestKeysOctave, octave);
    if (octave == keysOctave)
        return;

    // A key held across the change would be let go in the new octave, not the
    // one it sounds in: every held note is released first.
    focusLost (focusChangedDirectly);

    keysOctave = octave;
    setKeyPressBaseOctave (octave);
    updateTooltip();
    repaint();
}

bool OnScreenKeyboard::keyPressed (const juce::KeyPress& key)
{
    // Only the bare letters: with a modifier they are other commands (Cmd+Z undoes).
    if (key == juce::KeyPress ('z') || key == juce::KeyPress ('x'))
    {
        setKeysOctave (keysOctave + (key == juce::KeyPress ('x') ? 1 : -1));
        return true;
    }

    return juce::MidiKeyboardComponent::keyPressed (key);
}

void OnScreenKeyboard::updateTooltip()
{
    const auto first = keysOctave * 12;
    const auto name = [] (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); };
    setTooltip ("Plays the instrument. The computer keys A to ; play " + name (first) + " to " +
                name (first + keysSpan - 1) + ", the keys under the bar; Z and X move them an octave down and up.");
}

void OnScreenKeyboard::paint (juce::Graphics& g)
{
    juce::MidiKeyboardComponent::paint (g);

    const auto first = getRectangleForKey (keysOctave * 12);
    const auto last = getRectangleForKey (keysOctave * 12 + keysSpan - 1);
    g.setColour (peln::ui::mutableTheme().accent);
    // Whole pixels: the same drawn directly and through the keyboard's cached image.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (first.getX(), 0.0f, last.getRight(), 3.0f).toNearestInt());
}

void OnScreenKeyboard::drawWhiteNote (int midiNoteNumber,
                                      juce::Graphics& g,
                                      juce::Rectangle<float> area,
                                      bool isDown,
                                      bool isOver,
                                      juce::Colour lineColour,
                                      juce::Colour textColour)
{
    // The framework centres the label in the whole key, and the scroll arrow
    // covers the left of the lowest one: the label goes in the part that shows.
    juce::MidiKeyboardComponent::drawWhiteNote (
        midiNoteNumber, g, area, isDown, isOver, lineColour, juce::Colours::transparentBlack);

    const auto text = getWhiteNoteText (midiNoteNumber);
    if (text.isEmpty())
        return;

    const auto arrowShown = getLowestVisibleKey() > getRangeStart();
    const auto shown =
        arrowShown ? area.withLeft (std::max (area.getX(), static_cast<float> (getScrollButtonWidth()))) : area;
    g.setColour (textColour);
    g.setFont (peln::ui::sansFont (std::min (12.0f, getKeyWidth() * 0.9f), false).withHorizontalScale (0.8f));
    g.drawText (text, shown.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom, false);
}
