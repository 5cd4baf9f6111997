#pragma once

#include <juce_core/juce_core.h>

// A folder of one instance's own under the system's temporary folder, for files
// it hands to other programs (the last hit dragged out as a WAV). Nothing is made
// until a file needs it; everything in it goes when the instance goes; and a
// folder left by an instance whose process is gone (it crashed, or was killed)
// goes when the next instance starts.
class InstanceTempFolder
{
public:
    // Where every instance's folder goes: one folder per process and instance.
    static juce::File defaultRoot();

    explicit InstanceTempFolder (const juce::File& rootFolder = defaultRoot());
    ~InstanceTempFolder();

    // A new, empty folder inside this instance's own, so that a file another
    // program may still be reading is never overwritten; an invalid file when it
    // cannot be made.
    juce::File newSubfolder();

    // This instance's folder, which may not exist yet.
    const juce::File& getFolder() const noexcept { return folder; }

private:
    // Removes the folders of processes that are no longer running.
    void clearLeftBehind() const;

    juce::File root, folder;
    int subfolders = 0;

    JUCE_DECLARE_NON_COPYABLE (InstanceTempFolder)
};
