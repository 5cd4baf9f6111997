/*
 * Builds the path of a user's file from an environment override or, failing that, from the
 * platform's base folder. It only puts paths together: nothing is created or checked for
 * existence, so callers must make the parent folders before writing.
 */
#include "userfiles/UserFolders.h"

namespace
{
juce::File baseFolder (UserFolder folder)
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (folder == UserFolder::config ? juce::File::userApplicationDataDirectory
                                                                        : juce::File::userDocumentsDirectory);
#else
    // The XDG variable counts only when it holds an absolute path.
    const auto variable = folder == UserFolder::config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME";
    const auto base = juce::SystemStats::getEnvironmentVariable (variable, {});
    // A relative path is passed over, since it would depend on the directory the host was started
    // in.
    if (juce::File::isAbsolutePath (base))
        return juce::File (base);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (folder == UserFolder::config ? ".config" : ".local/share");
#endif
}
} // namespace

juce::File userFile (const char* overrideVariable, UserFolder folder, const juce::String& pathInside)
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable (overrideVariable, {});
    // The override is the complete file path, so pathInside is dropped here.
    if (overridden.isNotEmpty())
        return juce::File (overridden);

    return baseFolder (folder).getChildFile (pathInside);
}
