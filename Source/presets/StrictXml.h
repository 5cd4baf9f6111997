#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads the small part of XML that preset files use: an optional declaration,
// then elements with attributes, nested at most a few deep, with nothing but
// white space and comments between them. The framework's general parser is not
// used on shared files: it recurses once per nested element, expands declared
// entities, and some malformed processing instructions keep it looping.
namespace StrictXml
{
// The document's root element, or null when the text is anything else.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
} // namespace StrictXml
