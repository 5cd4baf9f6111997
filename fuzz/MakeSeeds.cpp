// Writes the seed corpora of the fuzz targets into fuzz/corpus/: valid inputs and
// the hostile shapes worth starting from. Run by scripts/fuzz.sh --make-seeds;
// the results are checked in.

#include "FuzzCommon.h"
#include "presets/UserPresets.h"
#include "state/ControllerBindings.h"
#include "state/Params.h"
#include "state/Settings.h"

#include <iostream>

namespace
{
juce::File corpusRoot;

void write (const char* target, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto folder = corpusRoot.getChildFile (target);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

using testing_helpers::bytesOf;

juce::ValueTree stateWith (const juce::var& value, const juce::String& rootType = "PARAMETERS")
{
    juce::ValueTree root (rootType);
    for (const auto& spec : Params::specs())
        root.appendChild (juce::ValueTree ("PARAM", { { "id", spec.id }, { "value", value } }), nullptr);
    return root;
}

void stateSeeds()
{
    RumoProcessor processor;
    juce::MemoryBlock valid;
    processor.getStateInformation (valid);
    write ("state", "valid", valid);
    write ("state", "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2));
    write ("state", "empty-type", juce::MemoryBlock (8, true));

    write ("state", "nan", bytesOf (stateWith (std::numeric_limits<double>::quiet_NaN())));
    write ("state", "infinite", bytesOf (stateWith (std::numeric_limits<double>::infinity())));
    write ("state", "huge", bytesOf (stateWith (1.0e30)));
    write ("state", "negative", bytesOf (stateWith (-1.0e6)));
    write ("state", "text-values", bytesOf (stateWith ("inf")));
    write ("state", "foreign-root", bytesOf (stateWith (0.5, "SOMETHING_ELSE")));

    auto withSettings = [] (const juce::var& voiceMode, const juce::var& bendRange)
    {
        auto tree = stateWith (0.5);
        tree.setProperty (Settings::voiceModeProperty, voiceMode, nullptr);
        tree.setProperty (Settings::bendRangeProperty, bendRange, nullptr);
        return bytesOf (tree);
    };
    write ("state", "settings-mono-12", withSettings ("mono", 12));
    write ("state", "settings-hostile", withSettings ("MONO!", std::numeric_limits<double>::quiet_NaN()));
    write ("state", "settings-text-range", withSettings (5, "24"));

    // The character's settings, every one on, and every one hostile: a name not
    // offered, factors between the offered ones, a split under its range, a
    // ceiling over full scale, numbers as text, a NaN and a huge gain.
    const auto withCharacter = [] (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto tree = stateWith (0.5);
        for (const auto& [property, value] : values)
            tree.setProperty (property, value, nullptr);
        return bytesOf (tree);
    };
    write ("state",
           "character-on",
           withCharacter ({ { Settings::driveTypeProperty, "fold" },
                            { Settings::oversamplingProperty, 4 },
                            { Settings::renderOversamplingProperty, 8 },
                            { Settings::cleanSubProperty, 120 },
                            { Settings::eqLowProperty, -6 },
                            { Settings::eqMidFreqProperty, 700 },
                            { Settings::eqHighProperty, 12 },
                            { Settings::ceilingProperty, -1 } }));
    write ("state",
           "character-hostile",
           withCharacter ({ { Settings::driveTypeProperty, "Fold" },
                            { Settings::oversamplingProperty, 3 },
                            { Settings::renderOversamplingProperty, "8" },
                            { Settings::cleanSubProperty, 39 },
                            { Settings::eqLowProperty, 1.0e30 },
                            { Settings::eqMidFreqProperty, std::numeric_limits<double>::quiet_NaN() },
                            { Settings::eqHighFreqProperty, -16000 },
                            { Settings::ceilingProperty, 6 } }));

    // The glide's and velocity's settings on, and hostile: a law and a mode not
    // offered, a glissando as a number, shares out of range and not numbers.
    write ("state",
           "glide-on",
           withCharacter ({ { Settings::glideLawProperty, "rate" },
                            { Settings::glideModeProperty, "always" },
                            { Settings::glissandoProperty, "on" },
                            { Settings::velocityToToneProperty, 100 },
                            { Settings::velocityToDecayProperty, 40 } }));
    write ("state",
           "glide-hostile",
           withCharacter ({ { Settings::glideLawProperty, "Rate" },
                            { Settings::glideModeProperty, "portamento" },
                            { Settings::glissandoProperty, 1 },
                            { Settings::velocityToToneProperty, 101 },
                            { Settings::velocityToDecayProperty, std::numeric_limits<double>::quiet_NaN() } }));

    // The drive following velocity, and its share hostile: past 100, a fraction, not a number.
    write ("state", "velocity-drive-on", withCharacter ({ { Settings::velocityToDriveProperty, 100 } }));
    write ("state",
           "velocity-drive-hostile",
           withCharacter ({ { Settings::velocityToDriveProperty, std::numeric_limits<double>::infinity() },
                            { Settings::velocityToToneProperty, 50.5 },
                            { Settings::velocityToDecayProperty, "60" } }));

    // Controllers bound to parameters, and every way a binding can be wrong: a
    // number past 119 or below 0, a parameter or a controller named twice, a
    // parameter that does not exist, a list far longer than any, and not text.
    const auto withBindings = [] (const juce::var& bindings)
    {
        auto tree = stateWith (0.5);
        tree.setProperty (ControllerBindings::property, bindings, nullptr);
        return bytesOf (tree);
    };
    write ("state", "midi-learn", withBindings ("sweep:74 drive:1 volume:7"));
    write ("state",
           "midi-learn-hostile",
           withBindings ("sweep:120 punch:-1 decay:74 tone:74 decay:75 bypass:3 glide:1e3 drive:0x10 volume:"));
    juce::String hugeList;
    for (int i = 0; i < 5000; ++i)
        hugeList << "sweep:" << i % 120 << " ";
    write ("state", "midi-learn-huge", withBindings (hugeList));
    write ("state", "midi-learn-not-text", withBindings (74));
    // The panels' numeric settings beside the parameters, and settings that are
    // no target (choices, the band's), named in another case or twice.
    write ("state", "midi-learn-settings", withBindings ("drive:1 tune:21 eqMidFreq:22 ceiling:23 cleanSub:24"));
    write ("state",
           "midi-learn-settings-hostile",
           withBindings ("voiceMode:3 bendRange:4 mpe:5 driveType:6 oversampling:7 Tune:8 tune:9 fineTune:9 "
                         "tune:10 sweepTime:120 eqLow:-1 eqHigh:1e2 velocity: ceiling:0x7"));

    // Compressed integers with the sign bit and a magnitude of 2^31, as a property
    // count and as a value's size: once undefined behaviour in the reader.
    const juce::uint8 int32MinCount[] = { 'P', 0, 0x84, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const juce::uint8 int32MinSize[] = { 'P', 0, 1, 1, 'v', 0, 0x84, 0, 0, 0, 0x80, 4, 0, 0, 0, 0 };
    write ("state", "int32-min-count", juce::MemoryBlock (int32MinCount, sizeof (int32MinCount)));
    write ("state", "int32-min-size", juce::MemoryBlock (int32MinSize, sizeof (int32MinSize)));
}

juce::MemoryBlock midiFileBytes (const juce::MidiFile& file)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    file.writeTo (stream);
    return block;
}

void midiFileSeeds()
{
    // Two tracks: tempo changes, then a bass line with slides, bends and controllers.
    juce::MidiMessageSequence tempo, bass;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (300000), 480);
    bass.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);
    bass.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 90), 120);
    bass.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 130);
    bass.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 140);
    bass.addEvent (juce::MidiMessage::noteOff (1, 36), 200);
    bass.addEvent (juce::MidiMessage::noteOff (1, 43), 240);
    bass.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 250);
    bass.addEvent (juce::MidiMessage::allNotesOff (1), 260);

    juce::MidiFile song;
    song.setTicksPerQuarterNote (96);
    song.addTrack (tempo);
    song.addTrack (bass);
    const auto valid = midiFileBytes (song);
    write ("midi_file", "two-tracks", valid);
    write ("midi_file", "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() - 7));

    // Timecode instead of ticks per quarter: the header's division is minus the
    // frames per second, then the ticks per frame (written here by hand, as the
    // framework's setter shifts a negative number).
    juce::MidiFile timecode;
    timecode.addTrack (bass);
    auto withDivision = [&timecode] (juce::uint8 framesByte, juce::uint8 ticks)
    {
        auto bytes = midiFileBytes (timecode);
        static_cast<juce::uint8*> (bytes.getData())[12] = framesByte;
        static_cast<juce::uint8*> (bytes.getData())[13] = ticks;
        return bytes;
    };
    write ("midi_file", "timecode", withDivision (0xe7, 40));         // -25 fps, 40 ticks a frame
    write ("midi_file", "timecode-no-ticks", withDivision (0xe7, 0)); // every time divides by zero

    juce::MidiMessageSequence late;
    late.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0x0fffffff); // the longest delta
    juce::MidiFile days;
    days.setTicksPerQuarterNote (1);
    days.addTrack (late);
    write ("midi_file", "days-long", midiFileBytes (days));
}

void textSeeds()
{
    const std::pair<int, const char*> seeds[] = { { 0, "50 %" },    { 1, "7" },      { 2, "250 ms" }, { 2, "1.5 s" },
                                                  { 3, "2.5 kHz" }, { 3, "900 Hz" }, { 4, "" },       { 5, "abc" },
                                                  { 6, "-12 dB" },  { 6, "1e999" },  { 0, "nan" },    { 3, "-inf" } };
    int n = 0;
    for (const auto& [index, text] : seeds)
    {
        juce::MemoryBlock block;
        block.append (&index, 1);
        block.append (text, strlen (text));
        write ("param_text", "seed-" + juce::String (n++), block);
    }
}

void midiSeeds()
{
    const std::vector<std::vector<uint8_t>> seeds{
        { 3, 15, 0, 0x90, 36, 100, 40, 0x80, 36, 0, 0xff },
        { 0, 1, 0, 0x90, 0, 127, 1, 0x90, 127, 127, 2, 0x90, 64, 0, 0xff, 0xff },
        { 6, 200, 0, 0xe0, 0x7f, 0x7f, 0, 0xb0, 1, 127, 5, 0x90, 40, 1, 0xff },
        // Mono with a 24-semitone bend: a legato slide, the wheel both ways, the pedal.
        { 0x7b, 40,   0,  0x90, 36, 100,  10, 0x90, 43, 90,   20, 0xe0, 0,    0,  30,   0xe0, 0x7f, 0x7f,
          40,   0xb0, 64, 127,  50, 0x80, 43, 0,    60, 0x80, 36, 0,    0xff, 70, 0xb0, 64,   0,    0xff },
        // MPE on with a 12-semitone bend: a zone of three members, notes on two with
        // their own bend, pressure and CC 74, then a zone of none mid-note and a note
        // on the manager channel.
        { 0xe3, 49,   0,   0xb0, 101,  0,    0,  0xb0, 100,  6,    0,  0xb0, 6,  3,    1,    0x91, 48,   100, 1,
          0x92, 57,   90,  2,    0xe2, 0,    96, 3,    0xd1, 127,  4,  0xb2, 74, 0,    0xff, 10,   0xb0, 101, 0,
          10,   0xb0, 100, 6,    10,   0xb0, 6,  0,    20,   0x90, 60, 100,  30, 0xe0, 0x7f, 0x7f, 0xff },
    };

    int n = 0;
    for (const auto& bytes : seeds)
        write ("midi", "seed-" + juce::String (n++), juce::MemoryBlock (bytes.data(), bytes.size()));
}
void presetFileSeeds()
{
    UserPresets::Preset preset;
    preset.name = "seed";
    for (const auto& spec : Params::specs())
        preset.values[spec.id] = spec.defaultValue;
    preset.settings = Settings::Values{ Settings::VoiceMode::mono, 12 };

    const juce::TemporaryFile folder;
    UserPresets::write (preset, folder.getFile());
    juce::MemoryBlock valid;
    UserPresets::fileFor (folder.getFile(), preset.name).loadFileAsData (valid);
    folder.getFile().deleteRecursively();
    write ("preset_file", "valid", valid);

    const char* hostile[] = {
        R"(<PelnRumoPreset version="1"><Param id="tone" value="nan"/><Settings bendRange="1e999"/></PelnRumoPreset>)",
        R"(<PelnRumoPreset version="2"><Param id="wobble" value="1"/></PelnRumoPreset>)",
        R"(<!DOCTYPE p [<!ENTITY a "aaaaaaaa">]><PelnRumoPreset version="1">&a;&a;</PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Param id="volume" value="-60.0000001"/><Param id="volume" value="6"/></PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Settings driveType="boil" oversampling="16" renderOversampling="0" cleanSub="251" )"
        R"(eqLow="nan" eqMidFreq="1e999" eqHigh="-13" ceiling="off"/></PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Settings driveType="crush" oversampling="8" cleanSub="40 Hz" ceiling="-24 dB" )"
        R"(eqMid="12dB" eqMidFreq="5000"/></PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Settings glideLaw="rate" glideMode="always" glissando="on" )"
        R"(velocityToTone="100 %" velocityToDecay="0"/></PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Settings glideLaw="octave" glideMode="Legato" glissando="1" )"
        R"(velocityToTone="-1" velocityToDecay="nan"/></PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Settings voiceMode="mono" velocityToDrive="100 %" driveType="tube"/>)"
        R"(</PelnRumoPreset>)",
        R"(<PelnRumoPreset version="1"><Settings velocityToDrive="101" velocityToTone="0.5" velocityToDecay="50 dB"/>)"
        R"(</PelnRumoPreset>)",
    };
    int n = 0;
    for (const auto* text : hostile)
        write ("preset_file", "hostile-" + juce::String (n++), juce::MemoryBlock (text, strlen (text)));
}
// A scale and its mapping as the scale target reads them: the two texts with a
// zero byte between.
void scaleSeeds()
{
    const auto seed = [] (const juce::String& name, const juce::String& scale, const juce::String& mapping)
    {
        juce::MemoryBlock bytes (scale.toRawUTF8(), scale.getNumBytesAsUTF8());
        if (mapping.isNotEmpty())
        {
            bytes.append ("", 1);
            bytes.append (mapping.toRawUTF8(), mapping.getNumBytesAsUTF8());
        }
        write ("scale", name, bytes);
    };

    const auto just = testing_helpers::justScaleWithoutItsSixth();
    seed ("just-mapped", just.scale, just.mapping);
    seed ("just", just.scale, {});
    seed ("cents", "! c.scl\ncents\n3\n!\n386.3137\n701.955\n1200.0\n", {});
    seed ("hostile-count", "! h.scl\nhuge\n99999999\n1/1\n", {});
    seed ("hostile-ratio", "! h.scl\nzero\n2\n0/1\n-3/2\n", "! m.kbm\n0\n0\n127\n60\n69\n0\n0\n");

    // A saved session with a scale, for the state target.
    RumoProcessor processor;
    processor.state.setMicrotuning (just, juce::dontSendNotification);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    write ("state", "with-scale", state);
}
} // namespace

int main (int argc, char** argv)
{
    fuzz::initialiseOnce();

    if (argc != 2)
    {
        std::cerr << "usage: make-seeds CORPUS_FOLDER\n";
        return 2;
    }

    corpusRoot = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    stateSeeds();
    textSeeds();
    midiSeeds();
    midiFileSeeds();
    presetFileSeeds();
    scaleSeeds();
    std::cout << "Wrote seeds under " << corpusRoot.getFullPathName() << "\n";
    return 0;
}
