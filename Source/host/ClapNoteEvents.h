#pragma once

// What the processor tells the CLAP wrapper beyond the framework's model: its note
// port takes CLAP's own note events as well as MIDI, and each note keeps its id,
// so a host's per-note tuning and volume reach exactly that note. Built only with
// the CLAP; the other formats' builds see a base with no such events.

#include "host/PerNoteEvents.h"

#if PELN_CLAP
#include <clap-juce-extensions/clap-juce-extensions.h>

class ClapNoteEvents : public clap_juce_extensions::clap_juce_audio_processor_capabilities
{
public:
    bool supportsNoteDialectClap (bool isInput) override { return isInput; }
    bool supportsNoteExpressions() override { return true; }

    // Note on and off (to keep their ids) and note expressions come here; MIDI,
    // pitch bend included, arrives as it is.
    bool supportsDirectEvent (uint16_t spaceId, uint16_t type) override
    {
        return spaceId == CLAP_CORE_EVENT_SPACE_ID &&
               (type == CLAP_EVENT_NOTE_ON || type == CLAP_EVENT_NOTE_OFF || type == CLAP_EVENT_NOTE_EXPRESSION);
    }

    void handleDirectEvent (const clap_event_header_t* event, int sampleOffset) override
    {
        const auto sample = static_cast<int> (event->time) - sampleOffset;

        if (event->type == CLAP_EVENT_NOTE_EXPRESSION)
        {
            const auto* e = reinterpret_cast<const clap_event_note_expression*> (event);
            if (e->expression_id == CLAP_NOTE_EXPRESSION_TUNING || e->expression_id == CLAP_NOTE_EXPRESSION_VOLUME)
                perNote.expression (e->expression_id == CLAP_NOTE_EXPRESSION_TUNING ? NoteEvent::Kind::tuning
                                                                                    : NoteEvent::Kind::volume,
                                    sample,
                                    e->note_id,
                                    e->channel,
                                    e->key,
                                    e->value);
            return;
        }

        const auto* note = reinterpret_cast<const clap_event_note*> (event);
        perNote.note (
            event->type == CLAP_EVENT_NOTE_ON, sample, note->note_id, note->channel, note->key, note->velocity);
    }

protected:
    // The CLAP notes and expressions that came for the next block, and their end once it has played them.
    const NoteEvents& clapNoteEvents() const noexcept { return perNote.forBlock(); }
    void clapNoteEventsPlayed() noexcept { perNote.played(); }

private:
    PerNoteEvents perNote;
};
#else
class ClapNoteEvents
{
protected:
    const NoteEvents& clapNoteEvents() const noexcept { return none; }
    void clapNoteEventsPlayed() noexcept {}

private:
    NoteEvents none;
};
#endif
