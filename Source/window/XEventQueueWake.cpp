// Before the framework's header: it then declares its X connection and the X
// functions it loads.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "window/XEventQueueWake.h"

XEventQueueWake::XEventQueueWake (juce::Component& inWindow)
    : component (inWindow)
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (lookEveryMs);
#endif
}

XEventQueueWake::~XEventQueueWake() { stopTimer(); }

void XEventQueueWake::timerCallback()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = component.getPeer();
    if (windowSystem == nullptr || peer == nullptr)
        return;
    auto* display = windowSystem->getDisplay();
    if (display == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return;

    if (wakeMessageType == 0)
        wakeMessageType = x.xInternAtom (display, "PELN_RUMO_WAKE", False);

    // With no event mask the event goes to the window's own client: the framework.
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = reinterpret_cast<::Window> (peer->getNativeHandle());
    wake.xclient.message_type = wakeMessageType;
    wake.xclient.format = 32;
    x.xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    x.xFlush (display);
#endif
}
