// Apart from the tests: Xlib's macros (KeyPress, None, Status) clash with the framework's names.
#include "XErrors.h"

#include <X11/Xlib.h>

#include <iostream>

namespace
{
int reportXError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::cerr << "X error in the window tests: " << text << " (request " << static_cast<int> (event->request_code)
              << ", resource 0x" << std::hex << event->resourceid << std::dec << ")" << std::endl;
    return 0;
}
} // namespace

void reportXErrorsInsteadOfExiting() { XSetErrorHandler (reportXError); }
