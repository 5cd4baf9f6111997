#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// The window's tooltips: every tooltip client's own, and tips given here for the
// framework's components that are not clients (the keyboard), without deriving
// from them. A tip shows once the pointer has rested on a control for the delay,
// and goes when it moves on, a button is pressed or the pointer leaves.
//
// It follows the pointer through the mouse events the window receives, never by
// asking where the pointer is: the framework's tooltip window asks the X server
// eight times a second, and each answer can carry input events that Xlib then
// holds until the next event arrives, so in a window that repaints nothing a
// released key or mouse button could wait, its note still sounding, until the
// pointer moved.
class Tooltips : public juce::Component, private juce::Timer
{
public:
    // Lives inside the parent, over its other children, and hears their mouse events.
    Tooltips (juce::Component& parent, int delayMs);
    ~Tooltips() override;

    void setTipFor (const juce::Component& component, const juce::String& tip);

    // What the component (or, failing it, the nearest parent inside the window
    // that has one) shows as its tip now; none while a button is held or a
    // dialog is up.
    juce::String getTipFor (juce::Component& component);

    // The tip showing, or empty.
    juce::String getTipShown() const { return isVisible() ? shown : juce::String(); }

    void paint (juce::Graphics& g) override;

private:
    void mouseEnter (const juce::MouseEvent& event) override { restart (event); }
    void mouseMove (const juce::MouseEvent& event) override { restart (event); }
    void mouseExit (const juce::MouseEvent&) override { dismiss(); }
    void mouseDown (const juce::MouseEvent&) override { dismiss(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { dismiss(); }

    void restart (const juce::MouseEvent& event);
    void dismiss();
    void timerCallback() override;

    juce::Component& parent;
    int delayMs;
    std::map<const juce::Component*, juce::String> tips;
    juce::Component::SafePointer<juce::Component> underPointer;
    juce::Point<int> pointer; // where the pointer rests, in this component's space
    juce::String shown;
};
