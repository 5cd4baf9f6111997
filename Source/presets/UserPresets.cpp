/*
 * Stores presets as small XML files, one to a preset, with the file's name serving as the preset's
 * name. Reading checks the size, the encoding, the XML form and then each value, and stops at the
 * first problem with a reason to show. Writing makes the name fit for a file, builds the same
 * elements and swaps the finished file into place. Listing puts every file through the full read,
 * so what it reports as loadable has really been parsed.
 */
#include "presets/UserPresets.h"

#include "presets/StrictXml.h"
#include "state/Params.h"
#include "userfiles/UserFolders.h"

namespace UserPresets
{
namespace
{
// These names are part of the file format; changing one would make existing presets unreadable.
constexpr const char* rootTag = "PelnRumoPreset";
constexpr const char* paramTag = "Param";
constexpr const char* settingsTag = "Settings";

juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// A setting the element does not mention keeps the value passed in, which for readXml is the
// default. A value that cannot be read ends the whole read rather than falling back.
juce::Result readSettings (const juce::XmlElement& element, Settings::Values& settings)
{
    for (const auto& spec : Settings::specs())
    {
        if (! element.hasAttribute (spec.property))
            continue;

        const auto text = element.getStringAttribute (spec.property);
        const auto value = spec.readText (text);
        if (! value)
            return fail ((spec.isNumeric() ? "bad " : "unknown ") + juce::String (spec.what) + " \"" + text +
                         "\": expected " + spec.expected());
        spec.set (settings, *value);
    }

    return juce::Result::ok();
}

juce::Result readXml (const juce::XmlElement& root, Preset& preset)
{
    // XML names are case-sensitive: <pelnrumopreset> is another element.
    if (root.getTagName() != rootTag)
        return fail ("not a " JucePlugin_Name " preset");

    // Compared as text, so a missing version or another spelling of the same number is refused.
    if (root.getStringAttribute ("version") != juce::String (formatVersion))
        return fail ("preset format version \"" + root.getStringAttribute ("version") + "\" is not " +
                     juce::String (formatVersion));

    // Everything is gathered in a local preset and moved out at the end, so a failure leaves the
    // caller's preset as it was.
    Preset read;
    for (const auto* element : root.getChildIterator())
    {
        if (element->getTagName() == settingsTag)
        {
            Settings::Values settings;
            if (const auto r = readSettings (*element, settings); r.failed())
                return r;
            // Without this element the settings stay unset, which callers can tell apart from
            // settings that equal the defaults.
            read.settings = settings;
            continue;
        }

        if (element->getTagName() != paramTag)
            return fail ("unknown element <" + element->getTagName() + ">");

        const auto id = element->getStringAttribute ("id");
        const auto* spec = Params::find (id);
        if (spec == nullptr)
            return fail ("unknown parameter \"" + id + "\"");
        if (read.values.count (id) != 0)
            return fail ("\"" + id + "\" is given twice");

        const auto reading = Params::read (*spec, element->getStringAttribute ("value"));
        if (! reading.ok())
            return fail ("\"" + id + "\": " + reading.message);

        read.values[id] = reading.value;
    }

    // This replaces the whole preset, its name included, so a name has to be set afterwards, as
    // read does.
    preset = std::move (read);
    return juce::Result::ok();
}
} // namespace

juce::File folder()
{
    return userFile (
        folderVariable, UserFolder::data, juce::String (JucePlugin_Manufacturer) + "/" + JucePlugin_Name + "/Presets");
}

juce::String sanitiseName (const juce::String& name)
{
    juce::String kept;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // Drops the control characters below 0x20, the one at 0x7f and those from 0x80 to 0x9f,
        // along with the characters listed here.
        const auto c = *p;
        if (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0) && juce::String ("/\\:*?\"<>|").indexOfChar (c) < 0)
            kept += juce::String::charToString (c);
    }

    // The end is trimmed after the cut, because cutting can leave a space or a dot last. The
    // result may be empty, for instance for a name of dots alone, and callers have to handle that.
    return kept.trimCharactersAtStart (". ").substring (0, longestName).trimEnd().trimCharactersAtEnd (".");
}

// An empty answer means the name will do; spaces around it are forgiven.
juce::String whyNotAName (const juce::String& name)
{
    const auto typed = name.trim();
    if (typed.isEmpty())
        return "A preset needs a name.";
    // The sanitiser itself is the test, so this check cannot drift from what write does to a name.
    if (sanitiseName (typed) == typed)
        return {};
    // Tested before the forbidden characters, so a name with both faults is told about its length.
    if (typed.length() > longestName)
        return "A preset's name has at most " + juce::String (longestName) + " characters.";
    return "A preset's name cannot hold / \\ : * ? \" < > | or control characters, nor begin or end with a dot, "
           "since it names a file: \"" +
           typed + "\" would be \"" + sanitiseName (typed) + "\".";
}

juce::File fileFor (const juce::File& presetFolder, const juce::String& name)
{
    return presetFolder.getChildFile (sanitiseName (name) + fileSuffix);
}

juce::Result read (const juce::File& file, Preset& preset)
{
    if (! file.existsAsFile())
        return fail ("the file is missing");
    // Checked before opening, so an oversized file is not loaded.
    if (file.getSize() > largestFile)
        return fail ("larger than 1 MB");
    if (file.getSize() == 0)
        return fail ("the file is empty");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return fail ("cannot be read: " + stream.getStatus().getErrorMessage());

    juce::MemoryBlock bytes;
    // One byte past the limit is enough for parse to refuse a file that grew after the check
    // above, without reading the rest.
    stream.readIntoMemoryBlock (bytes, largestFile + 1);

    if (const auto r = parse (bytes.getData(), bytes.getSize(), preset); r.failed())
        return r;

    // Set after parsing, which overwrites the preset. The file's name decides, so renaming the
    // file renames the preset.
    preset.name = file.getFileNameWithoutExtension();
    return juce::Result::ok();
}

juce::Result parse (const void* data, size_t numBytes, Preset& preset)
{
    // The size is tested here too, since bytes can arrive without passing through read. It also
    // keeps the casts to int below within range.
    if (numBytes == 0)
        return fail ("the file is empty");
    if (numBytes > static_cast<size_t> (largestFile))
        return fail ("larger than 1 MB");

    const auto* text = static_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (numBytes)))
        return fail ("not XML: the text is not UTF-8");

    const auto xml = StrictXml::parse (juce::String::fromUTF8 (text, static_cast<int> (numBytes)));
    if (xml == nullptr)
        return fail ("not XML as a preset file holds it");

    return readXml (*xml, preset);
}

juce::Result write (const Preset& preset, const juce::File& presetFolder)
{
    const auto name = sanitiseName (preset.name);
    if (name.isEmpty())
        return fail ("a preset needs a name");

    if (! presetFolder.isDirectory() && ! presetFolder.createDirectory())
        return fail ("cannot create " + presetFolder.getFullPathName());

    juce::XmlElement root (rootTag);
    root.setAttribute ("version", formatVersion);

    // Going by the parameter list gives every file the same order. Values the preset does not hold
    // are left out rather than written as defaults.
    for (const auto& spec : Params::specs())
    {
        if (const auto found = preset.values.find (spec.id); found != preset.values.end())
        {
            auto* param = root.createNewChildElement (paramTag);
            param->setAttribute ("id", spec.id);
            param->setAttribute ("value", Params::fileText (spec, found->second));
        }
    }

    if (preset.settings)
    {
        auto* settings = root.createNewChildElement (settingsTag);
        for (const auto& spec : Settings::specs())
            settings->setAttribute (spec.property, spec.toSaved (spec.get (*preset.settings)).toString());
    }

    const auto target = fileFor (presetFolder, name);
    // The text goes to a temporary file first and replaces the target once complete, so a failed
    // write does not leave a half-written preset under that name.
    juce::TemporaryFile temporary (target);
    if (! temporary.getFile().replaceWithText (root.toString()) || ! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

std::vector<Entry> list (const juce::File& presetFolder)
{
    std::vector<Entry> entries;

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileSuffix))
    {
        Preset preset;
        const auto result = read (file, preset);
        // A successful result has an empty message, and PresetList takes an empty problem to mean
        // the item can be loaded. The preset read here is thrown away.
        entries.push_back ({ file, file.getFileNameWithoutExtension(), result.getErrorMessage() });
    }

    // Natural order compares runs of digits as numbers, so Kick 2 comes before Kick 10. The folder
    // search promises no order of its own.
    std::sort (entries.begin(),
               entries.end(),
               [] (const Entry& a, const Entry& b) { return a.name.compareNatural (b.name) < 0; });
    return entries;
}
} // namespace UserPresets
