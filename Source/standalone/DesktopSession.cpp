/*
 * Splits by platform: on Linux and BSD it reads DISPLAY and reaches JACK at run time, so the app
 * needs no link to that library; elsewhere the text is fixed and there is nothing to silence.
 */
#include "standalone/DesktopSession.h"

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

namespace DesktopSession
{
#if JUCE_LINUX || JUCE_BSD
juce::String noDisplayReason()
{
    // Unset and empty read the same here.
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    return (display.isEmpty() ? juce::String ("DISPLAY is not set")
                              : "cannot open the display DISPLAY names (\"" + display + "\")") +
           ". Start it from a desktop session, or set DISPLAY to a running X server.";
}

void quietenJack()
{
    // The first name that loads ends the search; if neither does, nothing happens.
    for (const auto* library : { "libjack.so.0", "libjack.so" })
    {
        if (auto* jack = dlopen (library, RTLD_LAZY))
        {
            using SetMessageFunction = void (*) (void (*) (const char*));
            // A setter the library lacks is skipped.
            for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
                if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (jack, setter)))
                    set ([] (const char*) {});
            return; // left open: the framework opens the same library
        }
    }
}
#else
juce::String noDisplayReason() { return "the system reports no screen. Start it from the desktop."; }

void quietenJack() {} // the app plays through the system's own audio here, never JACK
#endif
} // namespace DesktopSession
