/*
 * Parses a short XML text by recursive descent, with a single cursor that moves forward through
 * the characters. The entry point skips an optional declaration, reads one root element with its
 * attributes and children, and then insists that nothing is left over. Any breach of the accepted
 * form returns null through every level, which frees the part of the tree already built. Limits on
 * depth and on the number of elements bound the work a text can cause.
 */
#include "presets/StrictXml.h"

#include <cstring>

namespace StrictXml
{
namespace
{
// Serves a single read: the cursor is not rewound and the element count is not reset. The cursor
// points into the caller's string, which must outlive the reader.
class Reader
{
public:
    explicit Reader (const juce::String& text)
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
            // The distance found is in characters from the cursor, so 2 more steps over the
            // closing mark. What the declaration says is not examined.
            p += end + 2;
            skipSpace();
        }

        auto root = readElement (0);
        skipSpace();
        // Text after the root is refused: a second element beside it leaves the cursor short of
        // the end. The move is spelled out because a conditional expression does not move a local
        // by itself.
        return root != nullptr && p.isEmpty() ? std::move (root) : nullptr;
    }

private:
    // The root is at depth 0, so depths 0 to 3 pass and 4 fails. This bounds the recursion and
    // with it the stack used.
    static constexpr int deepestNesting = 4; // the format nests two deep
    // Counted over the whole document, the root included: the 256th element passes and the next
    // fails.
    static constexpr int mostElements = 256; // the format has nine

    bool startsWith (const char* text) const
    {
        return p.compareUpTo (juce::CharPointer_ASCII (text), (int) strlen (text)) == 0;
    }

    // White space and comments.
    void skipSpace()
    {
        // A comment may be followed by more space or another comment, so go round until neither is
        // next.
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

    // Stops at the first character that cannot belong to a name and may return an empty string,
    // which callers must check. A colon is not accepted, so prefixed names fail.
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
        // At the end of the text this reads the terminator, which is no quote and so fails.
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

            // Counted from just after the ampersand: 0 is an empty reference, a negative result
            // means no semicolon, and the upper bound stops a stray ampersand from swallowing a
            // long stretch.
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
                // The length test above admits at most 8 characters, enough for #x10ffff and too
                // few for the number to overflow an int. For #x41 the digits are 41, giving code
                // 65, the letter A.
                const auto hex = entity[1] == 'x';
                const auto digits = entity.substring (hex ? 2 : 1);
                if (digits.isEmpty() || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                    return std::nullopt;
                const auto code = hex ? digits.getHexValue32() : digits.getIntValue();
                // Zero would end the string early, surrogate halves are not characters by
                // themselves, and Unicode ends at 0x10ffff.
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
        // The depth is tested first, so the recursion stops before anything is read. Stray text
        // between elements also ends here, since it does not begin with an angle bracket.
        if (depth >= deepestNesting || ++elements > mostElements || *p != '<')
            return nullptr;
        ++p;

        const auto name = readName();
        if (name.isEmpty() || ! juce::XmlElement::isValidXmlName (name))
            return nullptr;
        auto element = std::make_unique<juce::XmlElement> (name);

        for (;;)
        {
            // Remembered before the space is skipped, because an attribute must be set apart from
            // what precedes it, while the end of the tag need not be.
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
            // Without the test for a repeated attribute, the later value would silently replace
            // the earlier one.
            if (! hadSpace || attribute.isEmpty() || ! juce::XmlElement::isValidXmlName (attribute) ||
                element->hasAttribute (attribute))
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
                // The closing name must equal the opening one, case included.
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
            // The parent takes ownership of the child here, hence the release.
            element->addChildElement (child.release());
        }
    }

    juce::CharPointer_UTF8 p;
    int elements = 0;
};

} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text) { return Reader (text).read(); }
} // namespace StrictXml
