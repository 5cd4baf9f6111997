// Any text typed into any parameter's value box: it reads as a value inside the
// range, and the text that value shows reads back to the same text.

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto processor = std::make_unique<RumoProcessor>();

    if (size == 0)
        return 0;

    auto& params = processor->getParameters();
    auto* param = params[data[0] % params.size()];
    // Hosts hand over text as valid Unicode; the framework's strings rely on that.
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size - 1)))
        return 0;

    const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (size - 1));

    const auto value = param->getValueForText (text);
    fuzz::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "typed text reads inside the range");

    const auto shown = param->getText (value, 100);
    fuzz::require (param->getText (param->getValueForText (shown), 100) == shown, "a shown text reads back to itself");
    return 0;
}
