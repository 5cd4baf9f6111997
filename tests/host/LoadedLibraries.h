#pragma once

// Every library the system has mapped into this process, by full path: what a test
// checks to know which plug-in binary actually ran.

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>
#else
#include <fstream>
#include <string>
#endif

namespace host_bundles
{
inline juce::StringArray loadedLibraries()
{
    juce::StringArray libraries;
#if JUCE_WINDOWS
    HMODULE modules[1024];
    DWORD bytesNeeded = 0;
    if (EnumProcessModules (GetCurrentProcess(), modules, sizeof (modules), &bytesNeeded) == 0)
        return libraries;

    const auto count = juce::jmin (static_cast<size_t> (bytesNeeded) / sizeof (HMODULE), std::size (modules));
    for (size_t i = 0; i < count; ++i)
    {
        WCHAR path[MAX_PATH * 4];
        if (const auto length = GetModuleFileNameW (modules[i], path, static_cast<DWORD> (std::size (path)));
            length > 0)
            libraries.addIfNotAlreadyThere (juce::String (path, static_cast<size_t> (length)));
    }
#else
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
        if (const auto path = juce::String (line).fromFirstOccurrenceOf ("/", true, false); path.isNotEmpty())
            libraries.addIfNotAlreadyThere (path);
#endif
    return libraries;
}
} // namespace host_bundles
