#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// The window's tooltips: every tooltip client's own, and tips given here for the
// framework's components that are not clients (the keyboard), without deriving
// from them. A tip shows once the pointer has rested on a control for the delay,
// below the control (above it at the window's foot), and goes when the pointer
// moves on, a button is pressed or the pointer leaves; whether the window is
// active or not.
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
    // Where a tip shows for a control and the pointer resting at a point, both in
    // this component's space: below the control, or above it where the window ends,
    // centred on the pointer.
    juce::Rectangle<int> placeFor (const juce::String& tip, juce::Rectangle<int> control, juce::Point<int> at) const;
    static constexpr int gap = 4;

    void mouseEnter (const juce::MouseEvent& event) override { restart (event); }
    void mouseMove (const juce::MouseEvent& event) override { restart (event); }
    void mouseExit (const juce::MouseEvent&) override { dismiss(); }
    void mouseDown (const juce::MouseEvent&) override { dismiss(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { dismiss(); }

    // The tip a component shows and the component (it or a parent) it is of.
    struct Tip
    {
        juce::Component* owner = nullptr;
        juce::String text;
    };
    Tip findTip (juce::Component& component);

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
