#pragma once

#include <juce_core/juce_core.h>

// A user's own files live where the desktop's base-directory rules put them: an
// override for tests and for users who keep them elsewhere wins, then the XDG
// variable when it holds an absolute path, then its default under the home folder.
inline juce::File userFile (const char* overrideVariable,
                            const char* xdgVariable,
                            const char* defaultUnderHome,
                            const juce::String& pathInside)
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable (overrideVariable, {});
    if (overridden.isNotEmpty())
        return juce::File (overridden);

    const auto base = juce::SystemStats::getEnvironmentVariable (xdgVariable, {});
    if (juce::File::isAbsolutePath (base))
        return juce::File (base).getChildFile (pathInside);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (defaultUnderHome)
        .getChildFile (pathInside);
}
