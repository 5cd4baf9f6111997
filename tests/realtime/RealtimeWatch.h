#pragma once

// The realtime watch: a library preloaded into a test process that notes every
// call a realtime thread must never make, while the calling thread is marked as
// watched. Each call is kept with a short backtrace, so a test can say which code
// made it. A process without the library preloaded finds none of these symbols.

#include <cstddef>

extern "C"
{
    // What a watched thread called.
    enum RumoRealtimeCall
    {
        rumoMalloc,
        rumoCalloc,
        rumoRealloc,
        rumoAlignedAlloc,
        rumoFree,
        rumoOperatorNew,
        rumoOperatorDelete,
        rumoMutexLock,
        rumoConditionWait,
        rumoSemaphoreWait,
        rumoSleep,
        rumoWrite, // how the framework's message queue wakes the message thread: a post
        rumoCallKinds
    };

    enum
    {
        rumoMaxFrames = 24
    };

    struct RumoRealtimeEvent
    {
        int call;
        int numFrames;
        void* frames[rumoMaxFrames];
    };

    // Marks the calling thread as watched, or no longer.
    void rumo_realtime_watch (int watched);

    // Forgets every call noted so far.
    void rumo_realtime_clear (void);

    // How many calls were noted (also those beyond what is kept), and a copy of up
    // to maxEvents of the first ones.
    size_t rumo_realtime_events (RumoRealtimeEvent* events, size_t maxEvents);

    // The call's name, for reports.
    const char* rumo_realtime_call_name (int call);
}
