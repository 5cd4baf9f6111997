/*
 * Finds, reads and writes the settings text, one key=value pair to a line. Reading starts from the
 * defaults and replaces only those whose line passes its check, so one bad line costs one setting.
 * Writing puts out a whole Values and keeps nothing of the old file, neither unknown keys nor
 * added remarks; a caller changing one setting should therefore read first, change that field and
 * write everything back. No lock is taken between the two, so the last writer's values stand.
 */
#include "userfiles/UserSettings.h"

#include "state/NumberText.h"
#include "userfiles/UserFolders.h"

#include <algorithm>

namespace UserSettings
{
namespace
{
constexpr const char* windowScaleKey = "windowScale";
constexpr const char* exportFolderKey = "exportFolder";
constexpr const char* scaleFolderKey = "scaleFolder";
constexpr const char* standaloneMidiLearnKey = "standaloneMidiLearn";

bool isWindowScale (int percent)
{
    return std::find (windowScales.begin(), windowScales.end(), percent) != windowScales.end();
}

// Digits only, at most four of them: anything else is not a value this file writes.
// A whole number below ten thousand, read by the same rule as every number from outside.
std::optional<int> smallNumber (const juce::String& text)
{
    const auto number = NumberText::exactNumber (text);
    if (! number || *number < 0.0 || *number >= 10000.0)
        return std::nullopt;

    // The range check above must come first: casting a double that does not fit an int is
    // undefined. The cast cuts 12.5 to 12, and the comparison below then refuses it; 125.0 comes
    // through as 125.
    const auto whole = static_cast<int> (*number);
    if (*number > static_cast<double> (whole))
        return std::nullopt;
    return whole;
}
} // namespace

juce::File file()
{
    return userFile (
        fileVariable, UserFolder::config, juce::String (JucePlugin_Manufacturer) + "/" + JucePlugin_Name + ".settings");
}

juce::File standaloneAppFile()
{
    // Taken from file(), so an override of /tmp/a.settings moves this one into /tmp as well, under
    // its own name.
    return file().getSiblingFile (juce::String (JucePlugin_Name) + " Standalone.settings");
}

juce::File earlierStandaloneAppFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".config")
        .getChildFile (juce::String (JucePlugin_Name) + ".settings");
}

void moveEarlierFile (const juce::File& earlier, const juce::File& current)
{
    // exists() is also true for a folder, so whatever already has the current name is left alone.
    if (! earlier.existsAsFile() || current.exists())
        return;

    // The move needs the target's folder; if that cannot be made, the earlier file stays where it
    // is.
    if (current.getParentDirectory().createDirectory().wasOk())
        earlier.moveFileTo (current);
}

Values read (const juce::File& settingsFile)
{
    Values values;

    // The size is checked before loading, so an oversized file never gets into memory.
    if (! settingsFile.existsAsFile() || settingsFile.getSize() > largestFile)
        return values;

    juce::MemoryBlock bytes;
    // Checked again on the bytes that arrived, as the file may have grown since its size was asked
    // for.
    if (! settingsFile.loadFileAsData (bytes) || bytes.getSize() > static_cast<size_t> (largestFile))
        return values;

    const auto* text = static_cast<const char*> (bytes.getData());
    const auto numBytes = static_cast<int> (bytes.getSize());
    // Text that is not valid UTF-8 is refused as a whole, before a String is made of it.
    if (numBytes == 0 || ! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return values;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (text, numBytes));

    for (const auto& line : lines)
    {
        // The split is at the first equals sign, so "exportFolder=/a=b" gives the path "/a=b". The
        // heading line matches no key and falls through. When a key is repeated, the last
        // acceptable value wins.
        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();

        if (key == windowScaleKey)
            if (const auto percent = smallNumber (value); percent && isWindowScale (*percent))
                values.windowScale = *percent;

        if (key == exportFolderKey && juce::File::isAbsolutePath (value))
            values.exportFolder = juce::File (value);
        if (key == scaleFolderKey && juce::File::isAbsolutePath (value))
            values.scaleFolder = juce::File (value);
        // Kept as it stands, with no check here: whoever applies the bindings has to cope with
        // text that makes no sense.
        if (key == standaloneMidiLearnKey)
            values.standaloneMidiLearn = value;
    }

    return values;
}

juce::Result write (const Values& values, const juce::File& settingsFile)
{
    const auto folder = settingsFile.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    auto text = "# " JucePlugin_Name " settings, for every instance of this user\n" + juce::String (windowScaleKey) +
                "=" + juce::String (values.windowScale) + "\n";
    if (values.exportFolder != juce::File())
        text << exportFolderKey << "=" << values.exportFolder.getFullPathName() << "\n";
    if (values.scaleFolder != juce::File())
        text << scaleFolderKey << "=" << values.scaleFolder.getFullPathName() << "\n";
    // A line break inside the text would end the line early, and the rest would be read back as a
    // setting of its own.
    if (values.standaloneMidiLearn.isNotEmpty())
        text << standaloneMidiLearnKey << "=" << values.standaloneMidiLearn.removeCharacters ("\r\n") << "\n";

    // The temporary file lies in the target's folder, and the old settings stay in place until the
    // new text is completely written. A failure while writing it therefore leaves them whole.
    juce::TemporaryFile temporary (settingsFile);
    if (! temporary.getFile().replaceWithText (text) || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + settingsFile.getFullPathName());

    return juce::Result::ok();
}
juce::File exportStartFolder (const Values& values)
{
    // Asked at each call, because the remembered folder may have been deleted or unmounted since
    // it was stored.
    if (values.exportFolder.isDirectory())
        return values.exportFolder;

    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File scaleStartFolder (const Values& values)
{
    return values.scaleFolder.isDirectory() ? values.scaleFolder
                                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace UserSettings
