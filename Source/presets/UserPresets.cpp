#include "presets/UserPresets.h"

#include "state/Params.h"
#include "userfiles/XdgFolders.h"

#include <charconv>
#include <cmath>

namespace UserPresets
{
namespace
{
constexpr const char* rootTag = "PelnRumoPreset";
constexpr const char* paramTag = "Param";
constexpr const char* settingsTag = "Settings";

juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// Reads the small part of XML that preset files use: an optional declaration,
// then elements with attributes, nested at most a few deep, with nothing but
// white space and comments between them. The framework's general parser is not
// used on shared files: it recurses once per nested element, expands declared
// entities, and some malformed processing instructions keep it looping.
class PresetXmlReader
{
public:
    explicit PresetXmlReader (const juce::String& text)
        : p (text.getCharPointer())
    {
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            const auto end = p.indexOf (juce::CharPointer_ASCII ("?>"));
            if (end < 0)
                return nullptr;
            p += end + 2;
            skipSpace();
        }

        auto root = readElement (0);
        skipSpace();
        return root != nullptr && p.isEmpty() ? std::move (root) : nullptr;
    }

private:
    static constexpr int deepestNesting = 4; // the format nests two deep
    static constexpr int mostElements = 256; // the format has nine

    bool startsWith (const char* text) const
    {
        return p.compareUpTo (juce::CharPointer_ASCII (text), (int) strlen (text)) == 0;
    }

    // White space and comments.
    void skipSpace()
    {
        for (;;)
        {
            while (! p.isEmpty() && p.isWhitespace())
                ++p;

            if (! startsWith ("<!--"))
                return;

            const auto end = p.indexOf (juce::CharPointer_ASCII ("-->"));
            if (end < 0)
                return; // unterminated: the caller finds no element here
            p += end + 3;
        }
    }

    juce::String readName()
    {
        juce::String name;
        while (! p.isEmpty() && (juce::CharacterFunctions::isLetterOrDigit (*p) || *p == '_' || *p == '-' || *p == '.'))
            name += juce::String::charToString (p.getAndAdvance());
        return name;
    }

    // A quoted attribute value with the five named entities and numeric references.
    std::optional<juce::String> readValue()
    {
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return std::nullopt;
        ++p;

        juce::String value;
        while (! p.isEmpty() && *p != quote)
        {
            const auto c = p.getAndAdvance();
            if (c == '<')
                return std::nullopt;
            if (c != '&')
            {
                value += juce::String::charToString (c);
                continue;
            }

            const auto end = p.indexOf ((juce::juce_wchar) ';');
            if (end <= 0 || end > 10)
                return std::nullopt;
            const auto entity = juce::String (p, (size_t) end);
            p += end + 1;

            static const std::pair<const char*, juce::juce_wchar> named[] = {
                { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }
            };
            const auto found = std::find_if (
                std::begin (named), std::end (named), [&entity] (const auto& n) { return entity == n.first; });
            if (found != std::end (named))
                value += juce::String::charToString (found->second);
            else if (entity.startsWithChar ('#') && entity.length() > 1 && entity.length() < 9)
            {
                const auto hex = entity[1] == 'x';
                const auto digits = entity.substring (hex ? 2 : 1);
                if (digits.isEmpty() || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                    return std::nullopt;
                const auto code = hex ? digits.getHexValue32() : digits.getIntValue();
                if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return std::nullopt;
                value += juce::String::charToString ((juce::juce_wchar) code);
            }
            else
                return std::nullopt;
        }

        if (p.isEmpty())
            return std::nullopt;
        ++p; // the closing quote
        return value;
    }

    std::unique_ptr<juce::XmlElement> readElement (int depth)
    {
        if (depth >= deepestNesting || ++elements > mostElements || *p != '<')
            return nullptr;
        ++p;

        const auto name = readName();
        if (name.isEmpty() || ! juce::XmlElement::isValidXmlName (name))
            return nullptr;
        auto element = std::make_unique<juce::XmlElement> (name);

        for (;;)
        {
            const auto hadSpace = ! p.isEmpty() && p.isWhitespace();
            while (! p.isEmpty() && p.isWhitespace())
                ++p;

            if (startsWith ("/>"))
            {
                p += 2;
                return element;
            }

            if (*p == '>')
            {
                ++p;
                break;
            }

            const auto attribute = readName();
            if (! hadSpace || attribute.isEmpty() || element->hasAttribute (attribute))
                return nullptr;
            while (p.isWhitespace())
                ++p;
            if (*p != '=')
                return nullptr;
            ++p;
            while (p.isWhitespace())
                ++p;
            const auto value = readValue();
            if (! value)
                return nullptr;
            element->setAttribute (attribute, *value);
        }

        // Children, then the closing tag.
        for (;;)
        {
            skipSpace();
            if (startsWith ("</"))
            {
                p += 2;
                if (readName() != name)
                    return nullptr;
                while (p.isWhitespace())
                    ++p;
                if (*p != '>')
                    return nullptr;
                ++p;
                return element;
            }

            auto child = readElement (depth + 1);
            if (child == nullptr)
                return nullptr;
            element->addChildElement (child.release());
        }
    }

    juce::CharPointer_UTF8 p;
    int elements = 0;
};

// The whole text as a finite number, nothing before or after it.
std::optional<double> wholeNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    if (error != std::errc() || end != utf8.data() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::Result readSettings (const juce::XmlElement& element, Settings::Values& settings)
{
    if (element.hasAttribute (Settings::voiceModeProperty))
    {
        const auto mode = Settings::parseVoiceMode (element.getStringAttribute (Settings::voiceModeProperty));
        if (! mode)
            return fail ("unknown voice mode \"" + element.getStringAttribute (Settings::voiceModeProperty) + "\"");
        settings.voiceMode = *mode;
    }

    if (element.hasAttribute (Settings::bendRangeProperty))
    {
        const auto text = element.getStringAttribute (Settings::bendRangeProperty);
        const auto range = wholeNumber (text);
        if (! range || std::abs (*range) > 1000.0 || ! Settings::isBendRange (static_cast<int> (*range)) ||
            std::floor (*range) < *range)
            return fail ("bend range \"" + text + "\" is not one of " + Settings::bendRangesText());
        settings.bendRange = static_cast<int> (*range);
    }

    return juce::Result::ok();
}

juce::Result readXml (const juce::XmlElement& root, Preset& preset)
{
    if (! root.hasTagName (rootTag))
        return fail ("not a " JucePlugin_Name " preset");

    if (root.getStringAttribute ("version") != juce::String (formatVersion))
        return fail ("preset format version \"" + root.getStringAttribute ("version") + "\" is not " +
                     juce::String (formatVersion));

    Preset read;
    for (const auto* element : root.getChildIterator())
    {
        if (element->hasTagName (settingsTag))
        {
            Settings::Values settings;
            if (const auto r = readSettings (*element, settings); r.failed())
                return r;
            read.settings = settings;
            continue;
        }

        if (! element->hasTagName (paramTag))
            return fail ("unknown element <" + element->getTagName() + ">");

        const auto id = element->getStringAttribute ("id");
        const auto* spec = Params::find (id);
        if (spec == nullptr)
            return fail ("unknown parameter \"" + id + "\"");
        if (read.values.count (id) != 0)
            return fail ("\"" + id + "\" is given twice");

        const auto text = element->getStringAttribute ("value");
        const auto value = wholeNumber (text);
        if (! value)
            return fail ("\"" + id + "\" is not a finite number: \"" + text + "\"");
        if (*value < spec->min || *value > spec->max)
            return fail ("\"" + id + "\" is outside " + Params::valueToText (spec->unit, spec->min) + " to " +
                         Params::valueToText (spec->unit, spec->max));

        read.values[id] = static_cast<float> (*value);
    }

    preset = std::move (read);
    return juce::Result::ok();
}
} // namespace

juce::File folder()
{
    return userFile (folderVariable,
                     "XDG_DATA_HOME",
                     ".local/share",
                     juce::String (JucePlugin_Manufacturer) + "/" + JucePlugin_Name + "/Presets");
}

juce::String sanitiseName (const juce::String& name)
{
    juce::String kept;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0) && juce::String ("/\\:*?\"<>|").indexOfChar (c) < 0)
            kept += juce::String::charToString (c);
    }

    return kept.trimCharactersAtStart (". ").substring (0, longestName).trimEnd().trimCharactersAtEnd (".");
}

juce::File fileFor (const juce::File& presetFolder, const juce::String& name)
{
    return presetFolder.getChildFile (sanitiseName (name) + fileSuffix);
}

juce::Result read (const juce::File& file, Preset& preset)
{
    if (! file.existsAsFile())
        return fail ("the file is missing");
    if (file.getSize() > largestFile)
        return fail ("larger than 1 MB");
    if (file.getSize() == 0)
        return fail ("the file is empty");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return fail ("cannot be read: " + stream.getStatus().getErrorMessage());

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, largestFile + 1);

    if (const auto r = parse (bytes.getData(), bytes.getSize(), preset); r.failed())
        return r;

    preset.name = file.getFileNameWithoutExtension();
    return juce::Result::ok();
}

juce::Result parse (const void* data, size_t numBytes, Preset& preset)
{
    if (numBytes == 0)
        return fail ("the file is empty");
    if (numBytes > static_cast<size_t> (largestFile))
        return fail ("larger than 1 MB");

    const auto* text = static_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (numBytes)))
        return fail ("not XML: the text is not UTF-8");

    const auto xml = PresetXmlReader (juce::String::fromUTF8 (text, static_cast<int> (numBytes))).read();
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

    for (const auto& spec : Params::specs())
    {
        if (const auto found = preset.values.find (spec.id); found != preset.values.end())
        {
            auto* param = root.createNewChildElement (paramTag);
            param->setAttribute ("id", spec.id);
            param->setAttribute ("value", juce::String (found->second, 9)); // enough digits to read back every float
        }
    }

    if (preset.settings)
    {
        auto* settings = root.createNewChildElement (settingsTag);
        settings->setAttribute (Settings::voiceModeProperty, Settings::voiceModeName (preset.settings->voiceMode));
        settings->setAttribute (Settings::bendRangeProperty, preset.settings->bendRange);
    }

    const auto target = fileFor (presetFolder, name);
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
        entries.push_back ({ file, file.getFileNameWithoutExtension(), result.getErrorMessage() });
    }

    std::sort (entries.begin(),
               entries.end(),
               [] (const Entry& a, const Entry& b) { return a.name.compareNatural (b.name) < 0; });
    return entries;
}
} // namespace UserPresets
