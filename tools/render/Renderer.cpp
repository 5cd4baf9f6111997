#include "Renderer.h"

#include "Presets.h"
#include "state/NumberText.h"
#include "state/Params.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace render
{
namespace
{
// The longest a MIDI file or a note list may play: an hour, like a --note's start.
constexpr double longestSong = 3600.0;

juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// A whole-string decimal number within [min, max].
std::optional<double> number (const juce::String& text, double min, double max)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE") || ! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = NumberText::leadingNumber (trimmed);
    if (! std::isfinite (value) || value < min || value > max)
        return std::nullopt;

    return value;
}

std::optional<int> integer (const juce::String& text, int min, int max)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.trimCharactersAtStart ("-").containsOnly ("0123456789") || trimmed.length() > 9)
        return std::nullopt;

    const auto value = trimmed.getIntValue();
    if (value < min || value > max)
        return std::nullopt;

    return value;
}

juce::Result parseNote (const juce::String& text, Note& note)
{
    const auto fields = juce::StringArray::fromTokens (text, ",", "");
    const auto bad = fail ("bad note \"" + text + "\": expected NOTE[,START[,LENGTH[,VELOCITY]]], e.g. 36,0,0.5,100");

    if (fields.size() < 1 || fields.size() > 4)
        return bad;

    const auto n = integer (fields[0], 0, 127);
    const auto start = fields.size() > 1 ? number (fields[1], 0.0, 3600.0) : std::optional<double> (0.0);
    const auto length = fields.size() > 2 ? number (fields[2], 0.0, 3600.0) : std::optional<double> (0.5);
    const auto velocity = fields.size() > 3 ? integer (fields[3], 1, 127) : std::optional<int> (100);

    if (! (n && start && length && velocity))
        return bad;

    note = { *n, *start, *length, *velocity };
    return juce::Result::ok();
}

// A line per setting, in the form of the other options' lines.
juce::String settingsHelp()
{
    juce::StringArray lines;
    for (const auto& spec : Settings::specs())
        lines.add ("      " + (juce::String (spec.flag) + " " + spec.argument).paddedRight (' ', 19) + spec.help +
                   " (one of: " + spec.savedForms() + "; default " + spec.toSaved (spec.defaultValue()).toString() +
                   ")");
    return lines.joinIntoString ("\n");
}

// The setting a flag sets, if it is one.
const Settings::Spec* settingOfFlag (const juce::String& flag)
{
    for (const auto& spec : Settings::specs())
        if (flag == spec.flag)
            return &spec;
    return nullptr;
}

std::optional<int> findPreset (const juce::String& text)
{
    const auto& presets = Presets::getFactoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name.equalsIgnoreCase (text.trim()))
            return static_cast<int> (i);

    return integer (text, 0, static_cast<int> (presets.size()) - 1);
}
} // namespace

juce::String usage()
{
    juce::StringArray ids;
    for (const auto& spec : Params::specs())
        ids.add (spec.id);

    return juce::String (R"(usage: rumo-render [options] -o OUTPUT.wav
       rumo-render [options] --all-presets -o FOLDER

Renders MIDI through )" JucePlugin_Name R"( into a WAV file.

  -m, --midi FILE        a standard MIDI file to play (all tracks, all channels)
  -n, --note SPEC        a note to play, NOTE[,START[,LENGTH[,VELOCITY]]] with times in
                         seconds, e.g. 36,0,0.5,100; repeatable; default: 36,0,0.5,100
  -p, --preset NAME      a factory preset by name ("Hard Knock") or program number (0-5)
  -s, --set ID=VALUE     a parameter value in its own units, e.g. tone=900, "tone=2.5 kHz",
                         decay=250ms, volume=-12; IDs: )" +
                         ids.joinIntoString (" ") + R"(
)" + settingsHelp() + R"(
  -r, --rate HZ          sample rate, 8000 to 384000 (default 48000)
  -b, --block N          block size, 1 to 8192 (default 512)
  -d, --bits N           16 or 24 (integer PCM) or 32 (float) (default 24)
  -t, --tail SECONDS     render this long after the last event (default: until silent, at most )" +
                         juce::String (RumoProcessor::tailSeconds) + R"()
  -a, --all-presets      render the notes once per factory preset into the OUTPUT folder
  -o, --output PATH      the WAV file to write, or the folder with --all-presets
  -h, --help             show this text

Exits with 0 and prints where it wrote, or with 1 and a one-line reason; a failed
render leaves no file behind.)");
}

juce::Result parseArguments (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        auto value = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        auto is = [&arg] (const char* shortName, const char* longName) { return arg == shortName || arg == longName; };

        if (is ("-h", "--help"))
        {
            options.showHelp = true;
            continue;
        }

        if (is ("-a", "--all-presets"))
        {
            options.allPresets = true;
            continue;
        }

        if (! arg.startsWith ("-"))
            return fail ("unexpected argument \"" + arg + "\" (see --help)");

        static const juce::StringArray optionsWithValues{ "-m", "--midi", "-n", "--note", "-p", "--preset",
                                                          "-s", "--set",  "-r", "--rate", "-b", "--block",
                                                          "-d", "--bits", "-t", "--tail", "-o", "--output" };
        const auto* setting = settingOfFlag (arg);
        if (! optionsWithValues.contains (arg) && setting == nullptr)
            return fail ("unknown option \"" + arg + "\" (see --help)");

        const auto v = value();
        if (! v)
            return fail (arg + " needs a value (see --help)");

        if (setting != nullptr)
        {
            const auto chosen = setting->readText (*v);
            if (! chosen)
                return fail ("bad " + arg.fromFirstOccurrenceOf ("--", false, false).replaceCharacter ('-', ' ') +
                             " \"" + *v + "\": expected one of " + setting->savedForms());
            setting->set (options.settings, *chosen);
        }
        else if (is ("-m", "--midi"))
        {
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        }
        else if (is ("-n", "--note"))
        {
            Note note;
            if (const auto r = parseNote (*v, note); r.failed())
                return r;
            options.notes.push_back (note);
        }
        else if (is ("-p", "--preset"))
        {
            options.preset = findPreset (*v);
            if (! options.preset)
                return fail ("unknown preset \"" + *v + "\"");
        }
        else if (is ("-s", "--set"))
        {
            const auto id = v->upToFirstOccurrenceOf ("=", false, false).trim();
            const auto text = v->fromFirstOccurrenceOf ("=", false, false).trim();

            if (! v->contains ("="))
                return fail ("bad --set \"" + *v + "\": expected ID=VALUE");
            if (Params::find (id) == nullptr)
                return fail ("unknown parameter \"" + id + "\"");
            if (! text.containsAnyOf ("0123456789"))
                return fail ("bad value \"" + text + "\" for " + id);

            options.overrides.set (id, text);
        }
        else if (is ("-r", "--rate"))
        {
            const auto rate = number (*v, 8000.0, 384000.0);
            if (! rate)
                return fail ("bad sample rate \"" + *v + "\": expected 8000 to 384000");
            options.sampleRate = *rate;
        }
        else if (is ("-b", "--block"))
        {
            const auto block = integer (*v, 1, 8192);
            if (! block)
                return fail ("bad block size \"" + *v + "\": expected 1 to 8192");
            options.blockSize = *block;
        }
        else if (is ("-d", "--bits"))
        {
            const auto bits = integer (*v, 16, 32);
            if (! bits || (*bits != 16 && *bits != 24 && *bits != 32))
                return fail ("bad bit depth \"" + *v + "\": expected 16, 24 or 32");
            options.bitDepth = *bits;
        }
        else if (is ("-t", "--tail"))
        {
            const auto tail = number (*v, 0.0, 60.0);
            if (! tail)
                return fail ("bad tail \"" + *v + "\": expected 0 to 60 seconds");
            options.tail = *tail;
        }
        else // --output
        {
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (*v);
        }
    }

    if (options.showHelp)
        return juce::Result::ok();

    if (options.output == juce::File())
        return fail ("no output given: use -o PATH (see --help)");

    if (options.midiFile == juce::File() && options.notes.empty())
        options.notes.push_back ({});

    // Values out of a parameter's range are a mistake worth saying, not clamping quietly.
    for (const auto& id : options.overrides.getAllKeys())
    {
        const auto& spec = *Params::find (id);
        const auto plain = Params::textToValue (spec.unit, options.overrides[id]);
        if (plain < spec.min || plain > spec.max)
            return fail ("bad value \"" + options.overrides[id] + "\" for " + id + ": outside " +
                         Params::valueToText (spec.unit, spec.min) + " to " +
                         Params::valueToText (spec.unit, spec.max));
    }

    return juce::Result::ok();
}

juce::Result loadEvents (const Options& options, juce::MidiMessageSequence& events)
{
    events.clear();

    if (options.midiFile == juce::File())
    {
        for (const auto& note : options.notes)
        {
            events.addEvent (juce::MidiMessage::noteOn (1, note.number, static_cast<juce::uint8> (note.velocity)),
                             note.start);
            events.addEvent (juce::MidiMessage::noteOff (1, note.number), note.start + note.length);
        }

        events.sort();
        events.updateMatchedPairs();
        return juce::Result::ok();
    }

    juce::FileInputStream stream (options.midiFile);
    if (! stream.openedOk())
        return fail ("cannot read MIDI file " + options.midiFile.getFullPathName());

    if (const auto r = readMidiFile (stream, events); r.failed())
        return fail ("cannot read MIDI file " + options.midiFile.getFullPathName() + ": " + r.getErrorMessage());

    return juce::Result::ok();
}

juce::Result readMidiFile (juce::InputStream& stream, juce::MidiMessageSequence& events)
{
    events.clear();

    juce::MidiFile midi;
    if (! midi.readFrom (stream) || midi.getTimeFormat() == 0)
        return fail ("not a standard MIDI file");

    // Timecode-based files give the frames per second in the high byte and the
    // ticks per frame in the low one; with either 0 every time is undefined.
    const auto format = static_cast<int> (midi.getTimeFormat());
    if (format < 0 && (format & 0xff) == 0)
        return fail ("its timecode has no frames or no ticks");

    midi.convertTimestampTicksToSeconds();

    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        for (const auto* event : *midi.getTrack (track))
        {
            const auto& message = event->message;
            if (message.isMetaEvent() || message.isSysEx())
                continue;

            // Every time is turned into a sample position later: only times that fit.
            const auto time = message.getTimeStamp();
            if (! (time >= 0.0 && time <= longestSong))
            {
                events.clear();
                return fail ("it plays longer than " + juce::String (longestSong / 60.0) + " minutes");
            }

            events.addEvent (message);
        }
    }

    events.sort();
    events.updateMatchedPairs();
    return juce::Result::ok();
}

juce::Result configure (RumoProcessor& processor, const Options& options)
{
    if (options.preset)
        processor.setCurrentProgram (*options.preset);

    processor.setSettings (options.settings, juce::dontSendNotification);

    for (const auto& id : options.overrides.getAllKeys())
    {
        auto* param = processor.parameters.getParameter (id);
        if (param == nullptr)
            return fail ("unknown parameter \"" + id + "\"");

        param->setValueNotifyingHost (param->convertTo0to1 (*Params::textToPlainValue (id, options.overrides[id])));
    }

    return juce::Result::ok();
}

juce::AudioBuffer<float> renderEvents (RumoProcessor& processor,
                                       const juce::MidiMessageSequence& events,
                                       const Options& options,
                                       const Progress& progress)
{
    const auto rate = options.sampleRate;
    const auto blockSize = options.blockSize;
    const auto lastEvent = events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    const auto endOfEvents = static_cast<juce::int64> (std::ceil (lastEvent * rate));
    const auto maxLength =
        endOfEvents + static_cast<juce::int64> (std::ceil (options.tail.value_or (RumoProcessor::tailSeconds) * rate));

    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> out (2, static_cast<int> (maxLength));
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // A fresh processor's drive and volume ramps start from 1. One ramp of silence,
    // not written out, brings them to their targets, so a note at 0 s sounds sample
    // for sample like the same note later in a song.
    for (auto settled = 0; settled < static_cast<int> (std::ceil (OutputStage::rampSeconds * rate));
         settled += blockSize)
        processor.processBlock (block, midi);
    int nextEvent = 0;
    juce::int64 position = 0;

    while (position < maxLength)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (blockSize, maxLength - position));
        block.setSize (2, n, false, false, true);
        midi.clear();

        for (; nextEvent < events.getNumEvents(); ++nextEvent)
        {
            const auto* event = events.getEventPointer (nextEvent);
            const auto sample = static_cast<juce::int64> (std::llround (event->message.getTimeStamp() * rate));
            if (sample >= position + n)
                break;
            midi.addEvent (event->message, static_cast<int> (sample - position));
        }

        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, static_cast<int> (position), block, c, 0, n);

        position += n;

        if (progress)
            progress (static_cast<double> (position) / static_cast<double> (maxLength));

        // Without a fixed tail, stop once every note has been played out.
        if (! options.tail && position >= endOfEvents && nextEvent >= events.getNumEvents() && ! processor.isSounding())
            break;
    }

    out.setSize (2, static_cast<int> (position), true);
    return out;
}

juce::Result writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth, const juce::File& target)
{
    if (target.isDirectory())
        return fail ("cannot write " + target.getFullPathName() + ": it is a folder");

    if (! target.getParentDirectory().isDirectory())
        return fail ("cannot write " + target.getFullPathName() + ": no such folder");

    // Written beside the target and moved over it only when complete.
    juce::TemporaryFile temporary (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            return fail ("cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitDepth, {}, 0));

        if (writer == nullptr)
            return fail ("cannot write " + target.getFullPathName() + ": unsupported format");

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return fail ("cannot write " + target.getFullPathName() + ": write failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result renderToFile (const Options& options, const juce::File& target, const Progress& progress)
{
    juce::MidiMessageSequence events;
    if (const auto r = loadEvents (options, events); r.failed())
        return r;

    RumoProcessor processor;
    if (const auto r = configure (processor, options); r.failed())
        return r;

    const auto audio = renderEvents (processor, events, options, progress);
    return writeWav (audio, options.sampleRate, options.bitDepth, target);
}

juce::String fileNameForPreset (const juce::String& presetName)
{
    return presetName.toLowerCase().replaceCharacter (' ', '-').retainCharacters (
               "abcdefghijklmnopqrstuvwxyz0123456789-") +
           ".wav";
}
} // namespace render
