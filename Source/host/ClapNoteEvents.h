#pragma once

// What the processor tells the CLAP wrapper beyond the framework's model: its note
// port takes CLAP's own note events as well as MIDI. Built only with the CLAP; the
// other formats' builds see an empty base.

#if PELN_CLAP
#include <clap-juce-extensions/clap-juce-extensions.h>

class ClapNoteEvents : public clap_juce_extensions::clap_juce_audio_processor_capabilities
{
public:
    // CLAP note events arrive as the same MIDI notes the other formats deliver;
    // MIDI, pitch bend included, arrives as it is.
    bool supportsNoteDialectClap (bool isInput) override { return isInput; }
};
#else
class ClapNoteEvents
{
};
#endif
