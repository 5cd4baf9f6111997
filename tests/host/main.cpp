#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#ifdef PELN_REALTIME_WATCH_LIBRARY
#include "realtime/RealtimeWatch.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#endif

int main (int argc, char** argv)
{
#ifdef PELN_REALTIME_WATCH_LIBRARY
    // The realtime tests watch what the plug-in calls on the audio thread through
    // a library that must be loaded before every other: without it, the program
    // starts itself again with it preloaded.
    if (dlsym (RTLD_DEFAULT, "rumo_realtime_watch") == nullptr &&
        std::getenv ("PELN_REALTIME_WATCH_STARTED") == nullptr)
    {
        juce::String preload (PELN_REALTIME_WATCH_LIBRARY);
        if (const auto* others = std::getenv ("LD_PRELOAD"); others != nullptr && *others != 0)
            preload << ":" << others;
        setenv ("LD_PRELOAD", preload.toRawUTF8(), 1);
        setenv ("PELN_REALTIME_WATCH_STARTED", "1", 1);
        execv ("/proc/self/exe", argv);
    }
#endif

    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
