#pragma once

#include "dsp/LastHit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace peln::ui
{
// The most recent note's output: its outline from each bin's lowest to its
// highest sample, symmetric about the zero line and scaled to the hit's peak,
// with marks where it passes full scale, and its note, pitch and peak in dBFS. It draws into a cached image, so the
// window's regular repaints cost a copy; the picture is drawn again only when a new one arrives.
class LastHitView : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit LastHitView (LastHit& source);

    // A drag that leaves the click's neighbourhood, and a click, for the owner.
    std::function<void()> onDragOut, onClick;

    // The hit's pitch as its caption names it ("C1  65.4 Hz"); the note's own
    // name and pitch when unset.
    std::function<juce::String (const LastHit::Picture&)> describePitch;

    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Takes the newest picture, if one came, and repaints only then.
    bool refresh();

    const LastHit::Picture& getPicture() const noexcept { return picture; }

    void paint (juce::Graphics& g) override;

private:
    LastHit& source;
    LastHit::Picture picture;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LastHitView)
};
} // namespace peln::ui
