// Preloaded (LD_PRELOAD) into a test process: these definitions come before the C
// library's, note the call when the calling thread is watched, and pass it on.

#include "RealtimeWatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

// Replaces the C library's allocation, locking, waiting, sleeping and write functions, and the
// global new and delete operators, with wrappers that note the call and then forward it. Noting
// depends on two per-thread flags and fills one table shared by all threads, with an atomic
// counter handing out the slots. Basic allocation forwards to the __libc_ names, while the other C
// functions go through pointers looked up at run time. A test clears the count, has a thread mark
// itself watched, runs the code, unmarks it and then reads the events; reading takes no lock, so
// noting should have stopped by then.
extern "C"
{
    // Linked by name, so malloc and its kin work before any lookup is done. A lookup may itself
    // allocate, and would otherwise need the very pointer it is looking for.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Thread-locals a preloaded library can read without the dynamic loader's help,
// which would allocate on a thread's first use.
#define RUMO_TLS __thread __attribute__ ((tls_model ("initial-exec")))
// Zero in each new thread, so a thread is noted only after it has marked itself.
RUMO_TLS int watched = 0;
RUMO_TLS int noting = 0; // a call made while noting or passing one on is not noted again

// Static storage of a fixed size, so that keeping an event needs no allocation.
constexpr size_t capacity = 4096;
RumoRealtimeEvent kept[capacity];
// Counts calls noted, not events kept, so it can pass the capacity.
std::atomic<size_t> count{ 0 };

void note (RumoRealtimeCall call) noexcept
{
    if (! watched || noting)
        return;

    // Taking the backtrace may call functions wrapped here. With the flag up they return from note
    // at once instead of recursing.
    noting = 1;
    // The atomic increment gives each call a slot of its own, even across threads. With 4096
    // already noted, the next call gets index 4096, stores nothing and still raises the count to
    // 4097.
    const auto index = count.fetch_add (1, std::memory_order_relaxed);
    if (index < capacity)
    {
        auto& event = kept[index];
        event.call = call;
        event.numFrames = backtrace (event.frames, rumoMaxFrames);
    }
    noting = 0;
}

// Passes an allocation on with its own inner calls unnoted: operator new is one
// call, not a new and a malloc.
template <typename Call>
auto passOn (Call&& call) noexcept
{
    // The earlier value is put back rather than zero, because these calls nest: aligned new passes
    // on to aligned_alloc, which passes on again. The inner one restores 1, the outer one 0.
    const auto before = noting;
    noting = 1;
    // The result is held while the flag is restored, so the callable must return a value.
    auto result = call();
    noting = before;
    return result;
}

// RTLD_NEXT searches the libraries after this one, so the result is the definition being wrapped
// and not the wrapper itself. A name that is not found gives a null pointer.
template <typename Function>
Function next (const char* name, const char* version = nullptr) noexcept
{
    void* found = version != nullptr ? dlvsym (RTLD_NEXT, name, version) : dlsym (RTLD_NEXT, name);
    return reinterpret_cast<Function> (found);
}

using MutexLock = int (*) (pthread_mutex_t*);
using CondWait = int (*) (pthread_cond_t*, pthread_mutex_t*);
using CondTimedWait = int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*);
using CondClockWait = int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
using SemWait = int (*) (sem_t*);
using SemTimedWait = int (*) (sem_t*, const timespec*);
using NanoSleep = int (*) (const timespec*, timespec*);
using ClockNanoSleep = int (*) (clockid_t, int, const timespec*, timespec*);
using USleep = int (*) (useconds_t);
using Write = ssize_t (*) (int, const void*, size_t);
using PosixMemalign = int (*) (void**, size_t, size_t);
using AlignedAlloc = void* (*) (size_t, size_t);

// The library's own functions, found on first use: a constructor may run after
// another library's already called them.
struct Next
{
    MutexLock mutexLock = next<MutexLock> ("pthread_mutex_lock");
    // dlsym gives the oldest version of these; the headers call the current one.
    CondWait condWait = next<CondWait> ("pthread_cond_wait", "GLIBC_2.3.2");
    CondTimedWait condTimedWait = next<CondTimedWait> ("pthread_cond_timedwait", "GLIBC_2.3.2");
    CondClockWait condClockWait = next<CondClockWait> ("pthread_cond_clockwait");
    SemWait semWait = next<SemWait> ("sem_wait");
    SemTimedWait semTimedWait = next<SemTimedWait> ("sem_timedwait");
    NanoSleep nanoSleep = next<NanoSleep> ("nanosleep");
    ClockNanoSleep clockNanoSleep = next<ClockNanoSleep> ("clock_nanosleep");
    USleep uSleep = next<USleep> ("usleep");
    Write write = next<Write> ("write");
    PosixMemalign posixMemalign = next<PosixMemalign> ("posix_memalign");
    AlignedAlloc alignedAlloc = next<AlignedAlloc> ("aligned_alloc");
};

// Found without a guarded static, whose guard may lock a mutex: this one. Two
// threads finding them at once write the same pointers.
Next found;
std::atomic<bool> wasFound{ false };

const Next& nextFunctions() noexcept
{
    // Pairs with the release store below: a thread that reads true also sees the filled pointers.
    if (! wasFound.load (std::memory_order_acquire))
    {
        // Allocations made during the lookup do not come back here, since malloc and free forward
        // without this table.
        found = passOn ([] { return Next{}; });
        wasFound.store (true, std::memory_order_release);
    }
    return found;
}

// backtrace loads the unwinder the first time, which allocates: done at load.
__attribute__ ((constructor)) void prepare()
{
    // Only the side effect of the first backtrace matters, so a few frames do and the result is
    // dropped.
    void* frames[4];
    backtrace (frames, 4);
    nextFunctions();
}

void* newOrThrow (size_t size, RumoRealtimeCall call)
{
    // Noted before passOn raises the flag; the malloc inside it then goes unnoted. A size of 0
    // becomes 1, since malloc may answer 0 with null, which would read as failure here.
    note (call);
    if (auto* p = passOn ([size] { return malloc (size == 0 ? 1 : size); }))
        return p;
    throw std::bad_alloc();
}

void* alignedNewOrThrow (size_t size, std::align_val_t alignment)
{
    note (rumoOperatorNew);
    const auto align = static_cast<size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires:
    // 100 bytes at 64 gives 163 / 64 * 64 = 128. A size of 0 stays 0 and is replaced by one whole
    // alignment.
    const auto rounded = (size + align - 1) / align * align;
    if (auto* p = passOn ([&] { return aligned_alloc (align, rounded == 0 ? align : rounded); }))
        return p;
    throw std::bad_alloc();
}

void deleteNoted (void* p) noexcept
{
    // Deleting null releases nothing, so it is not an event.
    if (p != nullptr)
        note (rumoOperatorDelete);
    passOn (
        [p]
        {
            free (p);
            return 0;
        });
}
} // namespace

extern "C"
{
    void rumo_realtime_watch (int on) { watched = on; }

    // Only the count goes back to zero; old entries stay in the table until overwritten, and the
    // count keeps readers off them.
    void rumo_realtime_clear (void) { count.store (0); }

    size_t rumo_realtime_events (RumoRealtimeEvent* events, size_t maxEvents)
    {
        const auto noted = count.load();
        // With 5000 noted and room for 10, this copies 10 and returns 5000, so a caller must limit
        // its own loop to what it made room for.
        const auto copied = std::min ({ noted, capacity, maxEvents });
        std::memcpy (events, kept, copied * sizeof (RumoRealtimeEvent));
        return noted;
    }

    const char* rumo_realtime_call_name (int call)
    {
        // Indexed by the enum's values: a new kind needs its name at the same position here.
        static const char* const names[] = { "malloc",
                                             "calloc",
                                             "realloc",
                                             "aligned allocation",
                                             "free",
                                             "operator new",
                                             "operator delete",
                                             "pthread_mutex_lock",
                                             "pthread_cond_wait",
                                             "sem_wait",
                                             "sleep",
                                             "write (a message posted)" };
        return call >= 0 && call < rumoCallKinds ? names[call] : "?";
    }

    void* malloc (size_t size)
    {
        note (rumoMalloc);
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        note (rumoCalloc);
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        note (rumoRealloc);
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        note (rumoAlignedAlloc);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** p, size_t alignment, size_t size)
    {
        note (rumoAlignedAlloc);
        // passOn also covers a lookup on first use, so one request stays one event.
        return passOn ([&] { return nextFunctions().posixMemalign (p, alignment, size); });
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        note (rumoAlignedAlloc);
        return passOn ([&] { return nextFunctions().alignedAlloc (alignment, size); });
    }

    void free (void* p)
    {
        if (p != nullptr)
            note (rumoFree);
        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // Noted on every call, whether or not the lock is contended, and before the thread can
        // block.
        note (rumoMutexLock);
        return nextFunctions().mutexLock (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        note (rumoConditionWait);
        return nextFunctions().condWait (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until)
    {
        note (rumoConditionWait);
        return nextFunctions().condTimedWait (condition, mutex, until);
    }

    int
    pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* until)
    {
        note (rumoConditionWait);
        return nextFunctions().condClockWait (condition, mutex, clock, until);
    }

    int sem_wait (sem_t* semaphore)
    {
        note (rumoSemaphoreWait);
        return nextFunctions().semWait (semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const timespec* until)
    {
        note (rumoSemaphoreWait);
        return nextFunctions().semTimedWait (semaphore, until);
    }

    int nanosleep (const timespec* duration, timespec* remaining)
    {
        note (rumoSleep);
        return nextFunctions().nanoSleep (duration, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
    {
        note (rumoSleep);
        return nextFunctions().clockNanoSleep (clock, flags, duration, remaining);
    }

    int usleep (useconds_t microseconds)
    {
        note (rumoSleep);
        return nextFunctions().uSleep (microseconds);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        // Any descriptor counts, not just the message queue's.
        note (rumoWrite);
        return nextFunctions().write (fd, data, size);
    }
}

void* operator new (size_t size) { return newOrThrow (size, rumoOperatorNew); }
void* operator new[] (size_t size) { return newOrThrow (size, rumoOperatorNew); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    note (rumoOperatorNew);
    return passOn ([size] { return malloc (size == 0 ? 1 : size); });
}
// Leaves the noting to the single-object form; a note here too would count the call twice.
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new (size_t size, std::align_val_t alignment) { return alignedNewOrThrow (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return alignedNewOrThrow (size, alignment); }
// Every form of delete ends in the same free, which takes memory from malloc and aligned_alloc
// alike, so size and alignment are not needed.
void operator delete (void* p) noexcept { deleteNoted (p); }
void operator delete[] (void* p) noexcept { deleteNoted (p); }
void operator delete (void* p, size_t) noexcept { deleteNoted (p); }
void operator delete[] (void* p, size_t) noexcept { deleteNoted (p); }
void operator delete (void* p, std::align_val_t) noexcept { deleteNoted (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { deleteNoted (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { deleteNoted (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { deleteNoted (p); }
