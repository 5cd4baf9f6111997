#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// On Linux the framework takes its X events when its connection's socket has
// news. Its painting reads that socket too, while it waits for a drawing to
// complete, and keeps only the completion: the other events read with it (a mouse
// button's release among them) wait in Xlib's queue for the next news, which an
// idle window may not get. A key of the on-screen keyboard then stays down until
// the pointer moves. This looks at the queue from the message thread and, when
// events wait there, sends the window an event that the framework ignores but
// whose arrival has it take every event before it. Elsewhere it does nothing.
class XEventQueueWake final : private juce::Timer
{
public:
    // The component whose window is woken: the editor, wherever the host puts it.
    explicit XEventQueueWake (juce::Component& inWindow);
    ~XEventQueueWake() override;

    static constexpr int lookEveryMs = 20; // the longest an event waits

private:
    void timerCallback() override;

    juce::Component& component;
    unsigned long wakeMessageType = 0; // an X atom, made once
};
