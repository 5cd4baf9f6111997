/*
 * Builds the load keys that name presets inside the plug-in and, in load, takes them apart again
 * to apply the preset they name. A key leads to a program or a library sound, a path to a user
 * file read from disk. Each is checked or read before the undo history is touched, so a refusal
 * returns its reason with the sound unchanged.
 */
#include "host/ClapPresets.h"

#include "Presets.h"
#include "presets/SoundLibrary.h"
#include "presets/UserPresets.h"

namespace ClapPresets
{
namespace
{
constexpr const char* programPrefix = "program/";
constexpr const char* libraryPrefix = "library/";
} // namespace

juce::String programKey (int program) { return programPrefix + juce::String (program); }

juce::String libraryKey (const juce::String& name) { return libraryPrefix + name; }

juce::Result load (Instance& instance, uint32_t kind, const char* location, const char* loadKey)
{
    auto& state = instance.getState();

    if (kind == plugin)
    {
        // A null key becomes an empty one, which matches neither prefix and fails below.
        const auto key = juce::String::fromUTF8 (loadKey != nullptr ? loadKey : "");
        if (key.startsWith (programPrefix))
        {
            const auto digits = key.fromFirstOccurrenceOf (programPrefix, false, false);
            const auto program = digits.getIntValue();
            // Only a key programKey would write is taken: "program/2" loads program 2, but
            // "program/02" also reads as 2 and is refused, since programKey (2) is not the same
            // text. That also refuses a number too large for an int.
            if (digits.containsOnly ("0123456789") && digits.isNotEmpty() && programKey (program) == key &&
                program < InstanceState::numPrograms())
            {
                instance.getHistory().perform ("Load " + InstanceState::nameOfProgram (program),
                                               [&] { state.loadProgram (program); });
                return juce::Result::ok();
            }
        }
        else if (key.startsWith (libraryPrefix))
        {
            if (const auto* sound = SoundLibrary::find (key.fromFirstOccurrenceOf (libraryPrefix, false, false)))
            {
                instance.getHistory().perform ("Load " + sound->preset.name,
                                               [&] { state.loadLibrarySound (sound->preset); });
                return juce::Result::ok();
            }
        }

        return juce::Result::fail ("no preset \"" + key + "\" in " JucePlugin_Name);
    }

    if (kind != file || location == nullptr)
        return juce::Result::fail ("not a location of " JucePlugin_Name " presets");

    const juce::File path (juce::String::fromUTF8 (location));
    if (! path.hasFileExtension (UserPresets::fileSuffix))
        return juce::Result::fail (juce::String ("not a ") + UserPresets::fileSuffix + " file");

    UserPresets::Preset preset;
    if (const auto result = UserPresets::read (path, preset); result.failed())
        return result;

    instance.getHistory().perform ("Load " + preset.name, [&] { state.loadUserPreset (preset); });
    return juce::Result::ok();
}
} // namespace ClapPresets
