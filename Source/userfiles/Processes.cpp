/*
 * Tells a live process number from a dead one, by the exit code on Windows and by a signal probe
 * elsewhere. Zero and negative numbers never count as running, so a folder name without a usable
 * number reads as a dead process's.
 */
#include "userfiles/Processes.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace Processes
{
#if JUCE_WINDOWS
int current() { return static_cast<int> (GetCurrentProcessId()); }

bool isRunning (int process)
{
    if (process <= 0)
        return false;

    auto* handle = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD> (process));
    if (handle == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED; // there, but not ours to look at

    // A process that has ended can still be opened while another handle to it exists, so the exit
    // code has to decide.
    DWORD exitCode = 0;
    const auto running = GetExitCodeProcess (handle, &exitCode) != 0 && exitCode == STILL_ACTIVE;
    CloseHandle (handle);
    return running;
}
#else
int current() { return static_cast<int> (::getpid()); }

// Signal 0 delivers nothing and only tests the target; EPERM means it exists under another user.
// The check for a positive number comes first because kill takes zero and negatives as process
// groups.
bool isRunning (int process) { return process > 0 && (::kill (process, 0) == 0 || errno == EPERM); }
#endif
} // namespace Processes
