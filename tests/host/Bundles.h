#pragma once

// The bundles a host test loads, and the format's hosting made so that it can
// load nothing else: a test proves what it names only if the library it ran is
// the one in the bundle it names.

#include "LoadedLibraries.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host_bundles
{
// The build's own bundles, or, for a test of an installed package, wherever
// PELN_VST3_BUNDLE and PELN_LV2_BUNDLE in the environment say.
inline juce::String vst3Bundle()
{
    return juce::SystemStats::getEnvironmentVariable ("PELN_VST3_BUNDLE", PELN_VST3_BUNDLE);
}
// What the framework's VST3 hosting is given to find the plug-in by: the bundle,
// or on Windows, where JUCE 7 finds nothing in a bundle folder, the library inside.
inline juce::String vst3Identifier()
{
#if JUCE_WINDOWS
    const juce::File bundle (vst3Bundle());
    return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName()).getFullPathName();
#else
    return vst3Bundle();
#endif
}
inline juce::String lv2Bundle()
{
    return juce::SystemStats::getEnvironmentVariable ("PELN_LV2_BUNDLE", PELN_LV2_BUNDLE);
}

// The folders every LV2 host searches besides the user's own: a bundle there with
// the same URI would be loaded instead of the named one, or beside it.
inline juce::StringArray systemLv2Folders()
{
    return { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" };
}

// Bundles other than the named one that declare the URI where the host looks.
inline juce::StringArray otherBundlesWithUri (const juce::String& uri, const juce::File& namedBundle)
{
    juce::StringArray others;
    for (const auto& folder : systemLv2Folders())
        for (const auto& bundle : juce::File (folder).findChildFiles (juce::File::findDirectories, false, "*.lv2"))
            if (bundle != namedBundle &&
                bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">"))
                others.add (bundle.getFullPathName());
    return others;
}

// The format's hosting. The LV2 host reads the user's ~/.lv2 (where the build
// command installs) and the system's folders when it is made, before any search
// path is given: it is made with a home of its own, empty, and then shown the
// named bundle's folder alone.
inline std::unique_ptr<juce::AudioPluginFormat> makeFormat (bool vst3)
{
    if (vst3)
        return std::make_unique<juce::VST3PluginFormat>();
#if ! JUCE_PLUGINHOST_LV2
    return nullptr;
#else

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::TemporaryFile emptyHome;
    emptyHome.getFile().createDirectory();
    setenv ("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    setenv ("HOME", home.toRawUTF8(), 1);
    emptyHome.getFile().deleteRecursively();

    format->searchPathsForPlugins (
        juce::FileSearchPath (juce::File (lv2Bundle()).getParentDirectory().getFullPathName()), true, false);
    return format;
#endif
}

// The plug-in libraries of a format mapped into this process, as the system
// loaded them: each one's full path.
inline juce::StringArray mappedPluginLibraries (const juce::String& bundleExtension)
{
    juce::StringArray plugins;
    for (const auto& path : loadedLibraries())
        if (path.endsWith (bundleExtension) || path.contains (bundleExtension + juce::File::getSeparatorString()))
            plugins.add (path);
    return plugins;
}
} // namespace host_bundles
