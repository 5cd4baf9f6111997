// The CLAP's preset-discovery factory: one provider, which shows a host's browser
// the factory presets and the library's sounds inside the plug-in and the user's
// preset folder, whose files it reads as the chooser does. The wrapper asks here
// for every factory it does not make itself.

#if PELN_CLAP
#include "Presets.h"
#include "host/ClapPresets.h"
#include "presets/SoundLibrary.h"
#include "presets/UserPresets.h"

#include <clap/clap.h>

#include <cstring>
#include <string>

namespace
{
// ClapPresets.h writes these values as plain numbers. getMetadata checks a host's kind against
// CLAP's constants and ClapPresets::load against the enum, so if they differed, a preset could be
// listed under a kind that load refuses; the build stops instead.
static_assert (uint32_t{ ClapPresets::file } == uint32_t{ CLAP_PRESET_DISCOVERY_LOCATION_FILE } &&
               uint32_t{ ClapPresets::plugin } == uint32_t{ CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN });

const clap_universal_plugin_id thisPlugin{ "clap", PELN_CLAP_ID };

const clap_preset_discovery_provider_descriptor descriptor{
    CLAP_VERSION_INIT, PELN_CLAP_ID ".presets", JucePlugin_Name " presets", JucePlugin_Manufacturer
};

// What create allocates and the destroy callback deletes. The host holds only the address of clap,
// whose provider_data leads back to the whole.
struct Provider
{
    clap_preset_discovery_provider clap;
    // The host's, not deleted here; kept from create because declareAll is given only the
    // provider.
    const clap_preset_discovery_indexer* indexer;
    std::string userFolder; // where the user's presets are, as the indexer was told
};

Provider& providerOf (const clap_preset_discovery_provider* p) { return *static_cast<Provider*> (p->provider_data); }

bool declareAll (const clap_preset_discovery_provider* p)
{
    auto& provider = providerOf (p);
    const auto* indexer = provider.indexer;

    // CLAP takes the extension without its dot, so the suffix's first character is dropped. The
    // string is a local: its pointer holds for the declare calls below, not after them.
    const auto extension = std::string (UserPresets::fileSuffix).substr (1);
    const clap_preset_discovery_filetype filetype{ JucePlugin_Name " preset", nullptr, extension.c_str() };
    // Presets inside the plug-in have no path, so the location is null; their load keys tell them
    // apart.
    const clap_preset_discovery_location builtIn{
        CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, JucePlugin_Name, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr
    };
    // Kept in the provider, not in a local, so the pointer given to the indexer outlasts this
    // call.
    provider.userFolder = UserPresets::folder().getFullPathName().toStdString();
    const clap_preset_discovery_location user{ CLAP_PRESET_DISCOVERY_IS_USER_CONTENT,
                                               "User presets",
                                               CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                               provider.userFolder.c_str() };

    return indexer->declare_filetype (indexer, &filetype) && indexer->declare_location (indexer, &builtIn) &&
           indexer->declare_location (indexer, &user);
}

// One preset's metadata; false when the host wants no more.
bool tell (const clap_preset_discovery_metadata_receiver* receiver,
           const juce::String& name,
           const char* loadKey,
           uint32_t flags,
           const juce::String& category)
{
    // The calls below describe the preset begun here, so this has to come first.
    if (! receiver->begin_preset (receiver, name.toRawUTF8(), loadKey))
        return false;
    receiver->add_plugin_id (receiver, &thisPlugin);
    receiver->set_flags (receiver, flags);
    if (category.isNotEmpty())
        receiver->add_feature (receiver, category.toRawUTF8());
    return true;
}

// True even when the host stops early: that is its choice, not a failure to read.
bool builtInMetadata (const clap_preset_discovery_metadata_receiver* receiver)
{
    const auto& factory = Presets::getFactoryPresets();
    // The index is the program number: i = 2 gives "program/2", which ClapPresets::load turns back
    // into program 2.
    for (size_t i = 0; i < factory.size(); ++i)
        if (! tell (receiver,
                    factory[i].name,
                    ClapPresets::programKey (static_cast<int> (i)).toRawUTF8(),
                    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                    {}))
            return true;

    for (const auto& sound : SoundLibrary::sounds())
        if (! tell (receiver,
                    sound.preset.name,
                    ClapPresets::libraryKey (sound.preset.name).toRawUTF8(),
                    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                    sound.category))
            return true;

    return true;
}

// A file the chooser would refuse is not a preset: the host hears why, and lists nothing of it.
bool fileMetadata (const char* location, const clap_preset_discovery_metadata_receiver* receiver)
{
    const juce::File path (juce::String::fromUTF8 (location));
    UserPresets::Preset preset;
    // The suffix is checked first, as in ClapPresets::load, so a file with another one is refused
    // without being read.
    auto result = path.hasFileExtension (UserPresets::fileSuffix)
                      ? UserPresets::read (path, preset)
                      : juce::Result::fail (juce::String ("not a ") + UserPresets::fileSuffix + " file");
    if (result.failed())
    {
        receiver->on_error (receiver, 0, result.getErrorMessage().toRawUTF8());
        return false;
    }

    // No load key, as a file holds one preset and its path is enough to load it. Nothing follows,
    // so the host's wish to stop needs no check.
    tell (receiver, preset.name, nullptr, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, {});
    return true;
}

bool getMetadata (const clap_preset_discovery_provider*,
                  uint32_t kind,
                  const char* location,
                  const clap_preset_discovery_metadata_receiver* receiver)
{
    if (receiver == nullptr)
        return false;
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
        return builtInMetadata (receiver);
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location != nullptr)
        return fileMetadata (location, receiver);
    return false;
}

const clap_preset_discovery_provider*
create (const clap_preset_discovery_factory*, const clap_preset_discovery_indexer* indexer, const char* providerId)
{
    if (indexer == nullptr || providerId == nullptr || std::strcmp (providerId, descriptor.id) != 0)
        return nullptr;

    // Allocated first and filled next, because clap has to hold the provider's own address.
    // Ownership passes to the host, which ends it through the destroy callback; the last callback
    // offers no extensions.
    auto* provider = new Provider{ {}, indexer, {} };
    provider->clap = { &descriptor,
                       provider,
                       declareAll,
                       [] (const clap_preset_discovery_provider* p) { delete &providerOf (p); },
                       getMetadata,
                       [] (const clap_preset_discovery_provider*, const char*) -> const void* { return nullptr; } };
    return &provider->clap;
}

// One provider: index 0 gives the descriptor, any other null.
const clap_preset_discovery_factory factory{ [] (const clap_preset_discovery_factory*) -> uint32_t { return 1; },
                                             [] (const clap_preset_discovery_factory*, uint32_t index)
                                             { return index == 0 ? &descriptor : nullptr; },
                                             create };
} // namespace

extern const void* JUCE_CALLTYPE clapJuceExtensionCustomFactory (const char* factoryId);

const void* JUCE_CALLTYPE clapJuceExtensionCustomFactory (const char* factoryId)
{
    // Either id leads to the same factory; null tells the wrapper there is none for the id asked.
    if (factoryId != nullptr && (std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
                                 std::strcmp (factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0))
        return &factory;
    return nullptr;
}
#endif
