#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's scale: a button showing the percentage that offers the others in
// a menu. The owner applies a choice, and shows the scale it has.
class ScaleButton : public juce::TextButton
{
public:
    ScaleButton();

    void show (int percent);

    std::function<void (int percent)> onChoose;

    // Whether a scale is offered: the others show greyed, saying why.
    std::function<bool (int percent)> offers;

private:
    void showMenu();

    int shown = 100;
};

// Whether a window whose parts are laid out at unscaledSize, shown at percent,
// fits the usable area of the screen the editor is on, with whatever the window
// around it adds (a title bar, a frame, a notice); shownPercent is the scale it is
// shown at now. Always while the editor is on no screen.
bool fitsOnScreen (const juce::Component& editor, juce::Rectangle<int> unscaledSize, int shownPercent, int percent);
