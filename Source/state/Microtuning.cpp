/*
 * Moves a scale between Scala files, the struct and a state tree, and maps its texts to key
 * frequencies. A tuning from files is mapped once before it is handed over, so texts that do not
 * map are refused there. One from a state is checked only for type and length, so toKeys can still
 * fail on it later.
 */
#include "state/Microtuning.h"

#include "tuning/ScalaMapping.h"

juce::Result Microtuning::toKeys (std::array<double, 128>& hertz) const
{
    if (! isSet())
        return juce::Result::fail ("No scale is set.");

    const auto outcome = ScalaMapping::map (scale.toStdString(), mapping.toStdString());

    if (! outcome.mapped)
        return juce::Result::fail (juce::String (outcome.error));

    // Written only on success: after a failure the caller's array is as it was.
    hertz = outcome.hertz;
    return juce::Result::ok();
}

juce::Result Microtuning::fromFiles (const juce::File& scaleFile, const juce::File& mappingFile, Microtuning& into)
{
    const auto read = [] (const juce::File& file, juce::String& text)
    {
        if (! file.existsAsFile())
            return juce::Result::fail ("There is no file \"" + file.getFullPathName() + "\".");
        if (file.getSize() > static_cast<juce::int64> (ScalaMapping::maxTextBytes))
            return juce::Result::fail ("\"" + file.getFileName() + "\" is too long to be a scale file.");
        text = file.loadFileAsString();
        return juce::Result::ok();
    };

    Microtuning tuning;
    tuning.name = scaleFile.getFileNameWithoutExtension();

    if (auto result = read (scaleFile, tuning.scale); result.failed())
        return result;

    // A default File stands for no mapping, which leaves the text empty.
    if (mappingFile != juce::File())
        if (auto result = read (mappingFile, tuning.mapping); result.failed())
            return result;

    // Caught here so that the message names the file; toKeys would only say that no scale is set.
    if (tuning.scale.isEmpty())
        return juce::Result::fail ("\"" + scaleFile.getFileName() + "\" is empty.");

    // The frequencies are dropped: only whether the texts map matters here.
    std::array<double, 128> hertz;
    if (auto result = tuning.toKeys (hertz); result.failed())
        return juce::Result::fail (scaleFile.getFileName() + ": " + result.getErrorMessage());

    // The one write to the caller's tuning, after every check, so a failed load keeps the old one.
    into = tuning;
    return juce::Result::ok();
}

Microtuning Microtuning::fromState (const juce::ValueTree& root)
{
    const auto text = [&] (const char* property) -> juce::String
    {
        if (const auto* value = root.getPropertyPointer (property); value != nullptr && value->isString())
            if (auto string = value->toString(); string.getNumBytesAsUTF8() <= ScalaMapping::maxTextBytes)
                return string;
        return {};
    };

    Microtuning tuning{ text (nameProperty), text (scaleProperty), text (mappingProperty) };
    // A name or mapping without a scale is dropped, so the result equals a default Microtuning.
    if (! tuning.isSet())
        return {};
    return tuning;
}

void Microtuning::writeToState (const Microtuning& tuning, juce::ValueTree& root)
{
    const auto write = [&] (const char* property, const juce::String& text)
    {
        // Testing the scale for each property means that clearing it removes a name and mapping
        // saved earlier too.
        if (tuning.isSet() && text.isNotEmpty())
            root.setProperty (property, text, nullptr);
        else
            root.removeProperty (property, nullptr);
    };

    write (nameProperty, tuning.name);
    write (scaleProperty, tuning.scale);
    write (mappingProperty, tuning.mapping);
}
