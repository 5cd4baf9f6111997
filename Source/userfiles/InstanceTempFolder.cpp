#include "userfiles/InstanceTempFolder.h"
#include "userfiles/Processes.h"

#include <atomic>

namespace
{
// A folder's name starts with the process it belongs to: "1234-2".
int processOf (const juce::File& instanceFolder)
{
    const auto name = instanceFolder.getFileName();
    const auto digits = name.upToFirstOccurrenceOf ("-", false, false);
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") ? digits.getIntValue() : 0;
}

std::atomic<int> instancesMade{ 0 };
} // namespace

juce::File InstanceTempFolder::defaultRoot()
{
    // One per user: another user's folder in the shared temporary folder is not ours to write in.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile (JucePlugin_Name " temporary files (" + juce::SystemStats::getLogonName() + ")");
}

InstanceTempFolder::InstanceTempFolder (const juce::File& rootFolder)
    : root (rootFolder)
    , folder (rootFolder.getChildFile (juce::String (Processes::current()) + "-" + juce::String (++instancesMade)))
{
    clearLeftBehind();
}

InstanceTempFolder::~InstanceTempFolder()
{
    folder.deleteRecursively();
    root.deleteFile(); // only when no other instance's folder is left in it
}

juce::File InstanceTempFolder::newSubfolder()
{
    const auto subfolder = folder.getChildFile (juce::String (++subfolders));
    return subfolder.createDirectory() ? subfolder : juce::File();
}

void InstanceTempFolder::clearLeftBehind() const
{
    for (const auto& other : root.findChildFiles (juce::File::findDirectories, false))
        if (! Processes::isRunning (processOf (other)))
            other.deleteRecursively();
}
