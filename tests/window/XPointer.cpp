// Apart from the tests: Xlib's macros (KeyPress, None, Status) clash with the framework's names.
#include "XPointer.h"

#include <X11/Xlib.h>

namespace
{
unsigned int buttonsHeld (Display* display)
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // XQueryPointer's mask also carries modifier keys, so it is cut down to the five buttons:
    // Shift with the left button down gives Button1Mask alone.
    return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}
} // namespace

// A result of 0 means either that no button is down or that no display could be opened; the caller
// cannot tell the two apart.
unsigned int buttonsTheXServerHolds()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    const auto held = buttonsHeld (display);
    XCloseDisplay (display);
    return held;
}

// The new connection is a client of its own to the server, so a grab that the framework holds in
// this same process also counts as another client's.
std::string whoHoldsThePointer()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "no display";
    // Taking the pointer for a moment says whether another client has it.
    const auto grab =
        XGrabPointer (display, DefaultRootWindow (display), False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    if (grab == GrabSuccess)
        XUngrabPointer (display, CurrentTime);
    XCloseDisplay (display);
    switch (grab)
    {
        case GrabSuccess:
            return "no client holds the pointer";
        case AlreadyGrabbed:
            return "another client holds the pointer";
        case GrabFrozen:
            return "the pointer is frozen by another client's grab";
        default:
            return "the pointer cannot be taken (" + std::to_string (grab) + ")";
    }
}
