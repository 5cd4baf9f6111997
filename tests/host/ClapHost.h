/*
 * Drives a CLAP plug-in through its C interface, in the order a host has to keep. ClapPlugin opens
 * the library and creates the instance in its constructor, and loaded() tells whether that went
 * through. Between activate() and deactivate(), process() hands over one EventList per block and
 * starts processing by itself. State and presets go through the plug-in's extensions, whose
 * reports come back through callbacks that find the object by host_data. discoverBuiltInPresets()
 * needs no instance, only an entry whose library is open and initialised.
 */
#pragma once

// A small CLAP host, as a DAW hosts a plug-in: the library opened by the system,
// its entry, factory and descriptor, one instance with its parameters and state,
// and blocks processed with events in them. Only what the tests ask of it.

#include <clap/clap.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace clap_testing
{
// The built CLAP, or wherever PELN_CLAP_BUNDLE in the environment says.
inline juce::String clapFile()
{
    return juce::SystemStats::getEnvironmentVariable ("PELN_CLAP_BUNDLE", PELN_CLAP_BUNDLE);
}

// Events for one block, in time order: what a host's sequencer hands the plug-in.
class EventList
{
public:
    // Time is a sample offset within the block. A note off is matched by key, and by id where one
    // was given, so both calls for one note need the same key and id.
    void note (bool on, int key, double velocity, uint32_t time, int32_t noteId = -1)
    {
        clap_event_note event{};
        event.header = header (sizeof (event), time, on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF);
        event.note_id = noteId;
        event.port_index = 0;
        event.channel = 0;
        event.key = static_cast<int16_t> (key);
        event.velocity = velocity;
        add (&event, sizeof (event));
    }

    // A note expression for the note with an id, or (id -1) for every note of the key.
    void expression (clap_note_expression id, int32_t noteId, int key, double value, uint32_t time)
    {
        clap_event_note_expression event{};
        event.header = header (sizeof (event), time, CLAP_EVENT_NOTE_EXPRESSION);
        event.expression_id = id;
        event.note_id = noteId;
        event.port_index = 0;
        // -1 is CLAP's wildcard: the note is picked by id or key, whatever its channel.
        event.channel = -1;
        event.key = static_cast<int16_t> (key);
        event.value = value;
        add (&event, sizeof (event));
    }

    void midi (const juce::MidiMessage& message, uint32_t time)
    {
        clap_event_midi event{};
        event.header = header (sizeof (event), time, CLAP_EVENT_MIDI);
        // At most three bytes fit in a MIDI event, so this takes short messages, not SysEx. A
        // two-byte one, such as D0 40 (channel pressure), leaves the third byte at the zero it was
        // initialised to.
        std::memcpy (event.data, message.getRawData(), std::min<size_t> (3, (size_t) message.getRawDataSize()));
        add (&event, sizeof (event));
    }

    void param (clap_id id, double value, uint32_t time)
    {
        // The zeroed event leaves the cookie null, which CLAP allows: the plug-in then looks the
        // parameter up by its id.
        clap_event_param_value event{};
        event.header = header (sizeof (event), time, CLAP_EVENT_PARAM_VALUE);
        event.param_id = id;
        // Wildcards throughout, so the value is set for the parameter as a whole and not for a
        // single voice.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        add (&event, sizeof (event));
    }

    bool empty() const { return offsets.empty(); }
    // Reading does not use events up and there is no way to clear them, so a list handed to a
    // second block plays again there: make a new one for each block that has events.
    const clap_input_events* input() { return &list; }

private:
    // The size has to be that of the whole event, not of this header, since it tells the reader
    // how far the payload goes.
    static clap_event_header header (size_t size, uint32_t time, uint16_t type)
    {
        return { static_cast<uint32_t> (size), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    }

    // Events of different sizes lie end to end in one buffer. Nothing is sorted here: CLAP wants
    // them by time, so the caller adds them in that order.
    void add (const void* event, size_t size)
    {
        // An offset, not a pointer, because growing the buffer may move it. After a first event of
        // 40 bytes the offsets are 0 and 40.
        offsets.push_back (bytes.size());
        const auto* raw = static_cast<const char*> (event);
        bytes.insert (bytes.end(), raw, raw + size);
    }

    static uint32_t size (const clap_input_events* list) { return (uint32_t) self (list).offsets.size(); }
    // The pointer holds until the next add(), which may move the bytes. The index is not checked:
    // it must be below size().
    static const clap_event_header* get (const clap_input_events* list, uint32_t index)
    {
        return reinterpret_cast<const clap_event_header*> (self (list).bytes.data() + self (list).offsets[index]);
    }
    static EventList& self (const clap_input_events* list) { return *static_cast<EventList*> (list->ctx); }

    std::vector<char> bytes;
    std::vector<size_t> offsets;
    // The plug-in sees only this C struct, whose ctx leads back to the object, so the object must
    // stay where it is while the list is in use.
    clap_input_events list{ this, size, get };
};

// One instance of the plug-in in the library, with the extensions the tests use.
class ClapPlugin
{
public:
    // Each step needs the one before, and the first that fails returns with the later pointers
    // still null. Nothing is thrown: callers check loaded().
    explicit ClapPlugin (const juce::String& path)
    {
        if (! library.open (path))
            return;
        // The symbol is a struct, not a function: its address is all that is wanted from the
        // lookup.
        entry = static_cast<const clap_plugin_entry*> (library.getFunction ("clap_entry"));
        if (entry == nullptr || ! entry->init (path.toRawUTF8()))
            return;
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        if (factory == nullptr || factory->get_plugin_count (factory) != 1)
            return;
        descriptor = factory->get_plugin_descriptor (factory, 0);
        // Set before the instance exists, as the plug-in may call the host back while it is being
        // created or initialised.
        host.host_data = this;
        plugin = factory->create_plugin (factory, &host, descriptor->id);
        if (plugin == nullptr || ! plugin->init (plugin))
            return;
        // Extensions may be asked for only after init() has succeeded. One the plug-in lacks comes
        // back null.
        params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        notePorts = static_cast<const clap_plugin_note_ports*> (plugin->get_extension (plugin, CLAP_EXT_NOTE_PORTS));
        presetLoad = static_cast<const clap_plugin_preset_load*> (plugin->get_extension (plugin, CLAP_EXT_PRESET_LOAD));
    }

    // The reverse of the constructor: the instance goes before its entry is shut down, and the
    // library is closed last, since all the code called here lives in it. The host struct is a
    // member and so outlasts the instance.
    ~ClapPlugin()
    {
        deactivate();
        if (plugin != nullptr)
            plugin->destroy (plugin);
        if (entry != nullptr)
            entry->deinit();
        library.close();
    }

    // An instance whose init() failed is not null, but its extensions are, so it counts as not
    // loaded. The note ports and preset-load extensions are not required here: check those
    // pointers before use.
    bool loaded() const { return plugin != nullptr && params != nullptr && state != nullptr; }

    // Needs a loaded plug-in. A running one is deactivated first, so a test can change rate or
    // block size by calling this again. Blocks may then have from 1 to maxFrames frames.
    bool activate (double sampleRate, uint32_t maxFrames)
    {
        deactivate();
        active = plugin->activate (plugin, sampleRate, 1, maxFrames);
        return active;
    }

    // CLAP wants processing stopped before deactivation. Both flags are false when nothing was
    // started, so this does nothing on a plug-in that failed to load or on a second call.
    void deactivate()
    {
        stopProcessing();
        if (active)
            plugin->deactivate (plugin);
        active = false;
    }

    // On the audio thread, after its last block.
    void stopProcessing()
    {
        if (processing)
            plugin->stop_processing (plugin);
        processing = false;
    }

    // One block into a stereo buffer at an offset, on the calling (audio) thread.
    clap_process_status process (juce::AudioBuffer<float>& out, int start, int frames, EventList& events)
    {
        // Started here and not in activate(), because CLAP wants this call on the audio thread.
        if (! processing)
            processing = plugin->start_processing (plugin);

        // The buffer needs two channels and at least start + frames samples. No audio inputs are
        // given: their count stays zero.
        float* channels[2] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
        clap_audio_buffer output{ channels, nullptr, 2, 0, 0 };
        clap_process block{};
        block.steady_time = steadyTime;
        block.frames_count = static_cast<uint32_t> (frames);
        block.audio_outputs = &output;
        block.audio_outputs_count = 1;
        block.in_events = events.input();
        block.out_events = &ignoredOutput;
        // Counts on across blocks and is not reset by a new activation, so the plug-in sees a time
        // that never runs backwards.
        steadyTime += frames;
        return plugin->process (plugin, &block);
    }

    std::vector<char> saveState() const
    {
        std::vector<char> saved;
        clap_ostream stream{ &saved,
                             [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
                             {
                                 auto& into = *static_cast<std::vector<char>*> (s->ctx);
                                 into.insert (into.end(), (const char*) data, (const char*) data + size);
                                 return (int64_t) size;
                             } };
        // A failed save drops whatever was written, so an empty result means failure or an empty
        // state.
        return state->save (plugin, &stream) ? saved : std::vector<char>();
    }

    // Read in small pieces, as hosts that stream from disk hand a state over.
    bool loadState (const std::vector<char>& bytes) const
    {
        struct Reader
        {
            const std::vector<char>& bytes;
            size_t position = 0;
        } reader{ bytes };
        clap_istream stream{ &reader,
                             [] (const clap_istream* s, void* data, uint64_t size) -> int64_t
                             {
                                 auto& r = *static_cast<Reader*> (s->ctx);
                                 // A state of 250 bytes, read with large requests, arrives as 100,
                                 // 100 and 50, and then 0, which marks the end of the stream. A
                                 // plug-in that takes one short read for the whole state fails
                                 // here.
                                 const auto n = std::min<uint64_t> ({ size, 100, r.bytes.size() - r.position });
                                 std::memcpy (data, r.bytes.data() + r.position, n);
                                 r.position += n;
                                 return (int64_t) n;
                             } };
        return state->load (plugin, &stream);
    }

    // A preset by the preset-load extension, as a host's browser loads what the discovery listed.
    bool loadPreset (uint32_t kind, const char* location, const char* loadKey) const
    {
        return presetLoad->from_location (plugin, kind, location, loadKey);
    }

    // What the plug-in told the host of the presets it loaded (their load key, or
    // else their location) and of those it could not (its message).
    std::vector<std::string> presetsLoaded, presetErrors;

    double value (clap_id id) const
    {
        // Stays -1 if the plug-in does not know the id and leaves it alone.
        double v = -1.0;
        params->get_value (plugin, id, &v);
        return v;
    }

    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    const clap_plugin_descriptor* descriptor = nullptr;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    const clap_plugin_note_ports* notePorts = nullptr;
    const clap_plugin_preset_load* presetLoad = nullptr;

private:
    static ClapPlugin& self (const clap_host* h) { return *static_cast<ClapPlugin*> (h->host_data); }

    const clap_host_preset_load hostPresetLoad{
        [] (const clap_host* h, uint32_t, const char*, const char*, int32_t, const char* message)
        { self (h).presetErrors.push_back (message != nullptr ? message : ""); },
        [] (const clap_host* h, uint32_t, const char* location, const char* loadKey) {
            self (h).presetsLoaded.push_back (loadKey != nullptr ? loadKey : location != nullptr ? location : "");
        }
    };

    juce::DynamicLibrary library; // opened as hosts do: symbols resolved now, kept local
    bool active = false, processing = false;
    int64_t steadyTime = 0;

    // Preset-load is the one extension offered. Requests to restart, to process or for a
    // main-thread callback are ignored, so nothing a plug-in defers to such a callback will run.
    clap_host host{ CLAP_VERSION_INIT,
                    nullptr,
                    "PELN RUMO host tests",
                    "PELN Audio",
                    "https://peln.audio",
                    "1",
                    [] (const clap_host* h, const char* id) -> const void*
                    { return std::strcmp (id, CLAP_EXT_PRESET_LOAD) == 0 ? &self (h).hostPresetLoad : nullptr; },
                    [] (const clap_host*) {},
                    [] (const clap_host*) {},
                    [] (const clap_host*) {} };
    // Events the plug-in sends out are dropped, but reported as taken.
    clap_output_events ignoredOutput{ nullptr,
                                      [] (const clap_output_events*, const clap_event_header*) { return true; } };
};
// What the library's preset-discovery factory lists inside the plug-in (its
// CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN location), as a host's browser indexes it.
struct DiscoveredPreset
{
    std::string name, loadKey;
    std::vector<std::string> features;
};

// Runs the discovery in CLAP's order: create the provider, let init() declare its locations, then
// ask for the metadata. The strings are copied, so the result outlives the provider. Empty when
// there is no factory, not exactly one provider, or no built-in location declared.
inline std::vector<DiscoveredPreset> discoverBuiltInPresets (const clap_plugin_entry& entry)
{
    // Shared by the callbacks of the indexer and the receiver, which are captureless and reach it
    // through their data pointers.
    struct Indexing
    {
        std::vector<DiscoveredPreset> found;
        bool builtInDeclared = false;
    } indexing;

    const auto* factory =
        static_cast<const clap_preset_discovery_factory*> (entry.get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
    if (factory == nullptr || factory->count (factory) != 1)
        return {};

    const clap_preset_discovery_indexer indexer{
        CLAP_VERSION_INIT,
        "PELN RUMO host tests",
        "PELN Audio",
        nullptr,
        "1",
        &indexing,
        [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_filetype*) { return true; },
        [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* location)
        {
            if (location->kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
                static_cast<Indexing*> (i->indexer_data)->builtInDeclared = true;
            return true;
        },
        [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*) { return true; },
        [] (const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; }
    };

    const auto* provider = factory->create (factory, &indexer, factory->get_descriptor (factory, 0)->id);
    if (provider == nullptr)
        return {};

    // Presets arrive as a sequence: each begin adds an entry, and the features that follow belong
    // to the last one begun. The other metadata is ignored.
    const clap_preset_discovery_metadata_receiver receiver{
        &indexing,
        [] (const clap_preset_discovery_metadata_receiver*, int32_t, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver* r, const char* name, const char* loadKey)
        {
            static_cast<Indexing*> (r->receiver_data)
                ->found.push_back ({ name, loadKey != nullptr ? loadKey : "", {} });
            return true;
        },
        [] (const clap_preset_discovery_metadata_receiver*, const clap_universal_plugin_id*) {},
        [] (const clap_preset_discovery_metadata_receiver*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver*, uint32_t) {},
        [] (const clap_preset_discovery_metadata_receiver*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {},
        [] (const clap_preset_discovery_metadata_receiver* r, const char* feature)
        { static_cast<Indexing*> (r->receiver_data)->found.back().features.push_back (feature); },
        [] (const clap_preset_discovery_metadata_receiver*, const char*, const char*) {}
    };

    // Presets inside the plug-in have no path, hence the null location.
    if (provider->init (provider) && indexing.builtInDeclared)
        provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &receiver);
    // Also after a failed init(): a provider that was created has to be destroyed, while the
    // indexer it was given still exists.
    provider->destroy (provider);
    return indexing.found;
}
} // namespace clap_testing
