/*
 * Turns the renderer's command line into an offline job. parseArguments finds each argument in a
 * table of flags, whose entries write what they read into an Options, and usage prints its help
 * from that same table, so a new flag needs one entry for both. makeJob then builds the job from
 * the Options: the sound first, then the settings and parameter values given on top, the tuning
 * and the events. Parsing has to come first, because makeJob relies on its checks, and
 * unmappedNotesWarning needs the events and tuning makeJob has put in the job. Bad input comes
 * back as a failed juce::Result whose text is written for the user.
 */
#include "Renderer.h"

#include "Presets.h"
#include "offline/MidiFile.h"
#include "offline/NoteNames.h"
#include "presets/SoundLibrary.h"
#include "presets/UserPresets.h"
#include "state/NumberText.h"
#include "state/Params.h"

#include <functional>

namespace render
{
namespace
{
juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }

// A whole-string decimal number within [min, max].
std::optional<double> number (const juce::String& text, double min, double max)
{
    // Both bounds are allowed values. Text that is no number and a number out of range give the
    // same nullopt, so callers word one error for the two cases.
    const auto value = NumberText::exactNumber (text);
    if (! value || *value < min || *value > max)
        return std::nullopt;

    return value;
}

// The whole-number counterpart of number, with the same inclusive bounds and the same nullopt for
// either kind of bad text.
std::optional<int> integer (const juce::String& text, int min, int max)
{
    const auto value = NumberText::wholeNumber (text);
    if (! value || *value < min || *value > max)
        return std::nullopt;

    return value;
}

// Fills note only once every field has passed, so a failure leaves the caller's note as it was.
// "C1,1" gives note 36 at 1 s with the default length of 0.5 s and velocity of 100.
juce::Result parseNote (const juce::String& text, Note& note)
{
    // The empty last argument means quote marks have no special role in the split. A field left
    // empty between two commas still counts as given, so it goes to the number reader and not to
    // the default.
    const auto fields = juce::StringArray::fromTokens (text, ",", "");
    const auto bad = [&text] (const juce::String& what)
    {
        return fail ("bad note \"" + text + "\": " + what +
                     "; expected NOTE[,START[,LENGTH[,VELOCITY]]], e.g. 36,0,0.5,100 or C1,0,0.5,100");
    };

    // Empty text splits into no fields at all, which is why fewer than one is tested before
    // fields[0] is read.
    if (fields.size() < 1 || fields.size() > 4)
        return bad ("one to four fields");

    // A plain number is tried first and a note name second. A number out of range, such as 200,
    // also goes on to the name reader, and the error below covers both readings.
    auto n = integer (fields[0], 0, 127);
    if (! n)
        n = offline::noteNumber (fields[0]);
    if (! n)
        return bad ("NOTE \"" + fields[0] + "\" is not 0 to 127 or a name C-2 to G8");

    // The fallback is wrapped in an optional so that a field left out and a field read well look
    // the same to the check below; only a field that is present and wrong is empty.
    const auto start = fields.size() > 1 ? number (fields[1], 0.0, offline::longestSong) : std::optional<double> (0.0);
    if (! start)
        return bad ("START \"" + fields[1] + "\" is not 0 to " + juce::String (offline::longestSong) + " seconds");

    const auto length = fields.size() > 2 ? number (fields[2], 0.0, offline::longestSong) : std::optional<double> (0.5);
    if (! length)
        return bad ("LENGTH \"" + fields[2] + "\" is not 0 to " + juce::String (offline::longestSong) + " seconds");

    // Velocity starts at 1 because in MIDI a note-on with velocity 0 means a note-off.
    const auto velocity = fields.size() > 3 ? integer (fields[3], 1, 127) : std::optional<int> (100);
    if (! velocity)
        return bad ("VELOCITY \"" + fields[3] + "\" is not 1 to 127");

    note = { *n, *start, *length, *velocity };
    return juce::Result::ok();
}

// Every name --preset takes: the factory presets', the library's and the user's
// own, in that order, with what each loads.
struct Named
{
    juce::String name;
    // Runs for the chosen entry alone, so a user preset's file is read for its contents only when
    // that preset is picked.
    std::function<juce::Result (Options&)> choose;
};

// choosePreset tells the three kinds apart by position in this list, so the order of the loops is
// part of the contract: factory first, then library, then user.
std::vector<Named> presetNames()
{
    std::vector<Named> names;
    const auto& factory = Presets::getFactoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        names.push_back ({ factory[i].name,
                           [i] (Options& o)
                           {
                               // Each choice sets one of preset and userPreset and clears the
                               // other, so when --preset is given twice the later one holds alone.
                               o.preset = static_cast<int> (i);
                               o.userPreset.reset();
                               return juce::Result::ok();
                           } });

    // The lambda keeps a reference to the library's sound, not a copy, so the library must outlive
    // the returned names.
    for (const auto& sound : SoundLibrary::sounds())
        names.push_back ({ sound.preset.name,
                           [&sound] (Options& o)
                           {
                               o.preset.reset();
                               o.userPreset = sound.preset;
                               return juce::Result::ok();
                           } });

    // Here each lambda holds its own copy of the entry, so it does not depend on the list once the
    // loop is over.
    for (const auto& entry : UserPresets::list (UserPresets::folder()))
        names.push_back ({ entry.name,
                           [entry] (Options& o)
                           {
                               // Read into a local preset, so a file that cannot be loaded leaves
                               // the options unchanged.
                               Preset preset;
                               if (const auto r = UserPresets::read (entry.file, preset); r.failed())
                                   return fail ("cannot load user preset \"" + entry.name +
                                                "\": " + r.getErrorMessage());
                               // The name from the list replaces whatever name the reading left,
                               // so the sound is called what the user asked for.
                               preset.name = entry.name;
                               o.preset.reset();
                               o.userPreset = preset;
                               return juce::Result::ok();
                           } });
    return names;
}

juce::String quoted (const juce::StringArray& names)
{
    juce::StringArray list;
    for (const auto& name : names)
        list.add ("\"" + name + "\"");
    return list.joinIntoString (", ");
}

// A program number, or a name: as it is written, else in another case when only
// one preset has it so (the factory's and the library's names differ in more than
// case; two of the user's may not).
juce::Result choosePreset (const juce::String& written, Options& o)
{
    const auto& factory = Presets::getFactoryPresets();
    const auto text = written.trim();
    // A number within the factory range is taken as a program before any name is looked at, so it
    // wins over a preset that has that number as its name. A number beyond the range is looked up
    // as a name.
    if (const auto number = integer (text, 0, static_cast<int> (factory.size()) - 1))
    {
        o.preset = *number;
        o.userPreset.reset();
        return juce::Result::ok();
    }

    const auto names = presetNames();
    // The first exact match wins, so when names are equal a factory preset comes before a library
    // sound, and that before a user preset.
    for (const auto& named : names)
        if (named.name == text)
            return named.choose (o);

    std::vector<size_t> inAnotherCase;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].name.equalsIgnoreCase (text))
            inAnotherCase.push_back (i);

    // Also the index of the first user preset in names: everything below it is factory or library.
    const auto builtIn = factory.size() + SoundLibrary::sounds().size();
    // The matches are in ascending order, so the front one is built in if any is. With 6 factory
    // presets and 20 library sounds, indexes 0 to 25 are built in: matches 3 and 27 choose 3,
    // while 27 and 30 are both the user's and are refused below.
    if (! inAnotherCase.empty() && (inAnotherCase.size() == 1 || inAnotherCase.front() < builtIn))
        return names[inAnotherCase.front()].choose (o);

    if (! inAnotherCase.empty())
    {
        juce::StringArray which;
        for (const auto i : inAnotherCase)
            which.add (names[i].name);
        return fail ("preset \"" + written + "\" could be any of the user presets " + quoted (which) +
                     ": give its name in its own case");
    }

    juce::StringArray factoryNames, libraryNames, userNames;
    // Splits the names back into their three kinds by index, with the same boundaries presetNames
    // laid down.
    for (size_t i = 0; i < names.size(); ++i)
        (i < factory.size() ? factoryNames : i < builtIn ? libraryNames : userNames).add (names[i].name);

    // The character between the numbers is an en dash, so six factory presets read as 0–5. The
    // part about user presets is left out when there are none.
    return fail ("unknown preset \"" + written + "\": one of " + quoted (factoryNames) + ", or 0" +
                 juce::String::charToString (0x2013) + juce::String (factory.size() - 1) +
                 "; a sound of the library: " + quoted (libraryNames) +
                 (userNames.isEmpty() ? juce::String() : "; or a user preset: " + quoted (userNames)));
}

// One command-line option: its names, the name of its value in the help (none
// for a switch), what the help says, and what it does with its value. The help,
// the parsing and the errors all come from this table.
struct Flag
{
    juce::String shortName; // "-m", or empty
    juce::String longName;  // "--midi"
    juce::String argument;  // "FILE", or empty for a switch
    juce::String help;      // lines after the first are indented under it
    // A switch gets an empty value. A failed result stops the parsing, and its text goes back to
    // the caller unchanged.
    std::function<juce::Result (const juce::String& value, Options&)> apply;
};

// Built on the first call and kept for the life of the program, so pointers to its entries, as
// findFlag hands out, stay valid. The order of the entries is their order in the help.
const std::vector<Flag>& flags()
{
    static const std::vector<Flag> table = []
    {
        // Gathered from the parameter and setting tables for the help of --set, so a new parameter
        // or numeric setting shows up there by itself.
        juce::StringArray ids, settings;
        for (const auto& spec : Params::specs())
            ids.add (spec.id);
        for (const auto& spec : Settings::specs())
            if (spec.isNumeric())
                settings.add (juce::String (spec.property) + " (" + spec.savedForms() + ")");

        std::vector<Flag> list{
            { "-m",
              "--midi",
              "FILE",
              "a standard MIDI file to play (all tracks, all channels)",
              [] (const juce::String& v, Options& o)
              {
                  // A relative path is taken from the working folder; getChildFile uses an
                  // absolute path as it is.
                  o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (v);
                  return juce::Result::ok();
              } },
            { "-n",
              "--note",
              "SPEC",
              "a note to play, NOTE[,START[,LENGTH[,VELOCITY]]] with times in\n"
              "seconds, e.g. 36,0,0.5,100; NOTE a number or a name as the\n"
              "window's keyboard shows it (C1 = 36, F#0, Bb-1); repeatable;\n"
              "default: 36,0,0.5,100",
              [] (const juce::String& v, Options& o)
              {
                  Note note;
                  if (const auto r = parseNote (v, note); r.failed())
                      return r;
                  // Notes add up over repeated uses, whereas a repeated --midi replaces the file
                  // given before.
                  o.notes.push_back (note);
                  return juce::Result::ok();
              } },
            { "-p",
              "--preset",
              "NAME",
              "a factory preset by name (\"Hard Knock\") or program number (0-5),\n"
              "a sound of the library or one of your own presets by name",
              [] (const juce::String& v, Options& o) { return choosePreset (v, o); } },
            { "-s",
              "--set",
              "ID=VALUE",
              "a parameter value, bare or in its own units, e.g. tone=900, \"tone=2.5 kHz\",\n"
              "decay=250ms, drive=60%, volume=-12; a bare number is the value as presets store\n"
              "it: seconds, Hz, dB, and for the amounts a fraction (drive=0.6 is 60 %); IDs: " +
                  ids.joinIntoString (" ") +
                  ";\nor a setting, a whole number bare or in its unit, e.g. tune=-3, sweepTime=80ms:\n" +
                  settings.joinIntoString (", "),
              [] (const juce::String& v, Options& o)
              {
                  // Split at the first "=" and trimmed on both sides, so "tone = 2.5 kHz" gives
                  // the ID "tone" and the text "2.5 kHz".
                  const auto id = v.upToFirstOccurrenceOf ("=", false, false).trim();
                  const auto text = v.fromFirstOccurrenceOf ("=", false, false).trim();

                  // Tested on the whole argument, since without an "=" the ID above is the entire
                  // text and the value is merely empty, which would lead to a misleading error
                  // further down.
                  if (! v.contains ("="))
                      return fail ("bad --set \"" + v + "\": expected ID=VALUE");

                  // A numeric setting by its name, read by the same number reader.
                  for (const auto& setting : Settings::specs())
                  {
                      // Settings are looked up before parameters, so a name found in both tables
                      // would mean the setting. The comparison is case-sensitive.
                      if (! setting.isNumeric() || id != setting.property)
                          continue;

                      const auto value = setting.readText (text);
                      if (! value)
                          return fail ("bad value for " + id + ": expected " + setting.expected());
                      // The setting's position in the specs table, worked out from its address:
                      // the third entry gives 2. This needs specs() to return the same contiguous
                      // table on each call. makeJob uses the index to tell a value that was given
                      // from one still at its default.
                      o.settingsGiven.insert (static_cast<int> (&setting - Settings::specs().data()));
                      setting.set (o.settings, *value);
                      return juce::Result::ok();
                  }

                  const auto* spec = Params::find (id);
                  if (spec == nullptr)
                  {
                      juce::StringArray known;
                      for (const auto& other : Params::specs())
                          known.add (other.id);
                      for (const auto& setting : Settings::specs())
                          if (setting.isNumeric())
                              known.add (setting.property);
                      // Looked up in lower case only to word the hint: "Tone" is still refused,
                      // but the message points to "tone".
                      const auto* lowerCase = Params::find (id.toLowerCase());
                      return fail ("unknown parameter \"" + id + "\": " +
                                   (lowerCase != nullptr
                                        ? "IDs are lower case, as in " + juce::String (lowerCase->id) + "; "
                                        : juce::String()) +
                                   "one of " + known.joinIntoString (" "));
                  }

                  // Values out of a parameter's range are a mistake worth saying, not clamping quietly.
                  const auto reading = Params::read (*spec, text);
                  if (! reading.ok())
                      return fail ("bad value for " + id + ": " + reading.message);

                  // Kept by ID, so a later --set of the same parameter replaces the earlier one;
                  // makeJob lays these over the preset's values.
                  o.overrides[id] = reading.value;
                  return juce::Result::ok();
              } },
        };

        // The instance's settings with options, as their table declares them; the
        // numeric ones go through --set.
        for (const auto& spec : Settings::specs())
            if (! spec.isNumeric())
                list.push_back ({ {},
                                  spec.flag,
                                  spec.argument,
                                  juce::String (spec.help) + "\n" + spec.expected() + "; default " +
                                      spec.toSaved (spec.defaultValue()).toString(),
                                  [&spec] (const juce::String& v, Options& o)
                                  {
                                      // Marked by table index, as --set does for the numeric
                                      // settings, so makeJob treats both kinds alike. The lambda
                                      // holds a reference to its spec, so the specs table must
                                      // last as long as this flag table.
                                      o.settingsGiven.insert (static_cast<int> (&spec - Settings::specs().data()));
                                      const auto chosen = spec.readText (v);
                                      // The error takes its wording from the flag: the two leading
                                      // dashes are dropped and the other hyphens become spaces, so
                                      // a flag "--some-name" is reported as "bad some name".
                                      if (! chosen)
                                          return fail (
                                              juce::String ("bad ") +
                                              juce::String (spec.flag).substring (2).replaceCharacter ('-', ' ') +
                                              " \"" + v + "\": expected " + spec.expected());
                                      spec.set (o.settings, *chosen);
                                      return juce::Result::ok();
                                  } });

        // Makes the apply function for an option that only stores a path in one File member of
        // Options. The inner lambda copies the member pointer, because it outlives the call that
        // made it.
        const auto file = [] (juce::File Options::*member)
        {
            return [member] (const juce::String& v, Options& o)
            {
                o.*member = juce::File::getCurrentWorkingDirectory().getChildFile (v);
                return juce::Result::ok();
            };
        };
        list.push_back ({ {},
                          "--scale",
                          "FILE",
                          "a Scala scale (.scl) the keys follow; default: equal temperament",
                          file (&Options::scaleFile) });
        list.push_back ({ {},
                          "--keyboard-mapping",
                          "FILE",
                          "a Scala keyboard mapping (.kbm) for the scale; default: the\n"
                          "scale's first note on middle C (60) at 261.63 Hz",
                          file (&Options::mappingFile) });

        list.insert (list.end(),
                     { { "-r",
                         "--rate",
                         "HZ",
                         "sample rate in whole hertz, 8000 to 384000 (default 48000)",
                         [] (const juce::String& v, Options& o)
                         {
                             // A WAV file holds its rate in whole hertz.
                             const auto rate = integer (v, 8000, 384000);
                             if (! rate)
                                 return fail ("bad sample rate \"" + v +
                                              "\": expected a whole number of hertz from 8000 to 384000");
                             o.sampleRate = *rate;
                             return juce::Result::ok();
                         } },
                       { "-b",
                         "--block",
                         "N",
                         "block size, 1 to 8192 (default 512)",
                         [] (const juce::String& v, Options& o)
                         {
                             const auto block = integer (v, 1, 8192);
                             if (! block)
                                 return fail ("bad block size \"" + v + "\": expected 1 to 8192");
                             o.blockSize = *block;
                             return juce::Result::ok();
                         } },
                       { "-d",
                         "--bits",
                         "N",
                         "16 or 24 (integer PCM) or 32 (float) (default 24)",
                         [] (const juce::String& v, Options& o)
                         {
                             // The range only narrows the choice: 17 gets through it and is turned
                             // down by the next test, which must see that there is a value before
                             // it reads one.
                             const auto bits = integer (v, 16, 32);
                             if (! bits || (*bits != 16 && *bits != 24 && *bits != 32))
                                 return fail ("bad bit depth \"" + v + "\": expected 16, 24 or 32");
                             o.bitDepth = *bits;
                             return juce::Result::ok();
                         } },
                       { "-t",
                         "--tail",
                         "SECONDS",
                         "render this long after the last event (default: until silent, at most " +
                             juce::String (offline::untilSilentLimit, 0) + " s after it)",
                         [] (const juce::String& v, Options& o)
                         {
                             const auto tail = number (v, 0.0, 60.0);
                             if (! tail)
                                 return fail ("bad tail \"" + v + "\": expected 0 to 60 seconds");
                             // A tail of 0 is a value like any other and ends the render at the
                             // last event; only leaving the option out means until silent.
                             o.tail = *tail;
                             return juce::Result::ok();
                         } },
                       { "-a",
                         "--all-presets",
                         {},
                         "render the notes once per factory preset into the OUTPUT folder",
                         [] (const juce::String&, Options& o)
                         {
                             o.allPresets = true;
                             return juce::Result::ok();
                         } },
                       { "-o",
                         "--output",
                         "PATH",
                         "the WAV file to write, or the folder with --all-presets;\n"
                         "- writes the WAV file to standard output, for a pipe",
                         [] (const juce::String& v, Options& o)
                         {
                             // Both fields are written each time, so the last -o decides: a path
                             // after "-" turns standard output off again, and "-" after a path
                             // clears the path.
                             o.toStandardOutput = v == "-";
                             o.output = o.toStandardOutput ? juce::File()
                                                           : juce::File::getCurrentWorkingDirectory().getChildFile (v);
                             return juce::Result::ok();
                         } },
                       { "-h",
                         "--help",
                         {},
                         "show this text",
                         [] (const juce::String&, Options& o)
                         {
                             o.showHelp = true;
                             return juce::Result::ok();
                         } },
                       { "-V",
                         "--version",
                         {},
                         "show the version",
                         [] (const juce::String&, Options& o)
                         {
                             o.showVersion = true;
                             return juce::Result::ok();
                         } } });
        return list;
    }();
    return table;
}

// Only whole names match; there are no abbreviations and no "--name=value" form. Gives null for an
// unknown name.
const Flag* findFlag (const juce::String& name)
{
    // An entry without a short name holds an empty string there, and the extra test keeps that
    // from matching anything.
    for (const auto& flag : flags())
        if (name == flag.longName || (flag.shortName.isNotEmpty() && name == flag.shortName))
            return &flag;
    return nullptr;
}
} // namespace

juce::String usage()
{
    // The names are padded to 23 characters and followed by two spaces, which puts the help at
    // column 25. "  -m, --midi FILE" is 17 long and gets 6 spaces of padding. Longer names are not
    // cut: "      --keyboard-mapping FILE" is 29, so its first help line starts further right
    // while the next ones keep to column 25.
    constexpr int helpColumn = 25;
    juce::StringArray lines{ "usage: rumo-render [options] -o OUTPUT.wav",
                             "       rumo-render [options] --all-presets -o FOLDER",
                             "",
                             "Renders MIDI through " JucePlugin_Name " into a WAV file.",
                             "" };

    for (const auto& flag : flags())
    {
        // The six spaces are as wide as "  -m, ", so the long names line up whether or not there
        // is a short one.
        auto names = (flag.shortName.isNotEmpty() ? "  " + flag.shortName + ", " : juce::String ("      ")) +
                     flag.longName + (flag.argument.isNotEmpty() ? " " + flag.argument : juce::String());
        const auto help = juce::StringArray::fromLines (flag.help);
        lines.add (names.paddedRight (' ', helpColumn - 2) + "  " + help[0]);
        for (int i = 1; i < help.size(); ++i)
            lines.add (juce::String::repeatedString (" ", helpColumn) + help[i]);
    }

    lines.addArray ({ "",
                      "Exits with 0 and prints where it wrote (nothing with -o -), or with 1 and a one-line",
                      "reason; a failed render leaves no file behind. Warnings go to standard error." });
    return lines.joinIntoString ("\n");
}

// Applies the flags from left to right and stops at the first failure, which leaves options partly
// filled; use them only after an ok result. Checks between options wait until all are read, so the
// order on the command line does not matter to them.
juce::Result parseArguments (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (! arg.startsWith ("-"))
            return fail ("unexpected argument \"" + arg + "\" (see --help)");

        const auto* flag = findFlag (arg);
        if (flag == nullptr)
            return fail ("unknown option \"" + arg + "\" (see --help)");

        juce::String value;
        if (flag->argument.isNotEmpty())
        {
            if (i + 1 >= args.size())
                return fail (arg + " needs a value (see --help)");
            // Taken as it stands, even when it starts with a dash, which is what lets "-o -"
            // through. The increment keeps the loop from reading the value as an option of its
            // own.
            value = args[++i];
        }

        if (const auto result = flag->apply (value, options); result.failed())
            return result;
    }

    // Returns before the checks below, so --help works without an output. A wrong option anywhere
    // on the line has still failed by now.
    if (options.showHelp || options.showVersion)
        return juce::Result::ok();

    // With "-o -" the output path is empty on purpose, so the flag has to be tested along with it.
    if (options.output == juce::File() && ! options.toStandardOutput)
        return fail ("no output given: use -o PATH (see --help)");

    if (options.midiFile != juce::File() && ! options.notes.empty())
        return fail ("--note plays notes of its own and --midi the MIDI file's: give one of them (see --help)");

    if (options.allPresets && options.toStandardOutput)
        return fail ("--all-presets writes one file per preset into a folder: give it a folder, not -o -");

    if (options.allPresets && (options.preset || options.userPreset))
        return fail ("--all-presets renders every factory preset: leave out --preset, or --all-presets");

    // A name ending in .wav suggests that a single file was meant, and would otherwise become the
    // name of a folder.
    if (options.allPresets && options.output.hasFileExtension ("wav"))
        return fail ("--all-presets writes one file per preset into a folder: \"" + options.output.getFileName() +
                     "\" is named as a file (see --help)");

    if (options.mappingFile != juce::File() && options.scaleFile == juce::File())
        return fail ("--keyboard-mapping maps a scale: give the scale with --scale (see --help)");

    // One default note when nothing was given to play. With a MIDI file the list stays empty and
    // makeJob does not read it.
    if (options.midiFile == juce::File() && options.notes.empty())
        options.notes.push_back ({});

    return juce::Result::ok();
}

namespace
{
// Which of the two files is at fault and what is wrong with it, in the renderer's
// words; what the Scala reader found comes after, as it said it.
juce::Result readScale (const Options& options, Microtuning& tuning)
{
    const auto cannotUse = [] (const char* what, const juce::File& file, const juce::String& why)
    { return fail (juce::String ("cannot use ") + what + " " + file.getFullPathName() + ": " + why); };

    // Gives an empty string when the file is there. The folder is tested first because
    // existsAsFile is false for a folder too, and would have it reported as no such file.
    const auto missing = [] (const juce::File& file)
    {
        return file.isDirectory()      ? juce::String ("it is a folder")
               : ! file.existsAsFile() ? juce::String ("there is no such file")
                                       : juce::String();
    };

    // The reader's sentence, without the file name it is given after.
    const auto detail = [&options] (const juce::Result& r)
    {
        // With a scale x.scl, "x.scl: bad count." becomes " (bad count)": the name and the closing
        // full stop go, as the sentence around it supplies both. A message that starts with
        // another name is kept whole.
        const auto prefix = options.scaleFile.getFileName() + ": ";
        auto said = r.getErrorMessage().trim();
        if (said.startsWith (prefix))
            said = said.substring (prefix.length());
        return " (" + said.trimCharactersAtEnd (".") + ")";
    };

    if (const auto why = missing (options.scaleFile); why.isNotEmpty())
        return cannotUse ("the scale", options.scaleFile, why);

    // The scale is read alone first, so that a failure here can only be the scale's. When the
    // second reading, with the mapping, then fails, the mapping is the one to name.
    if (const auto r = Microtuning::fromFiles (options.scaleFile, {}, tuning); r.failed())
        return cannotUse (
            "the scale", options.scaleFile, "it is not a Scala scale (.scl) the instrument can play" + detail (r));

    if (options.mappingFile == juce::File())
        return juce::Result::ok();

    if (const auto why = missing (options.mappingFile); why.isNotEmpty())
        return cannotUse ("the keyboard mapping", options.mappingFile, why);

    if (const auto r = Microtuning::fromFiles (options.scaleFile, options.mappingFile, tuning); r.failed())
        return cannotUse ("the keyboard mapping",
                          options.mappingFile,
                          "it is not a Scala keyboard mapping (.kbm) that puts " + options.scaleFile.getFileName() +
                              " on the keys" + detail (r));

    return juce::Result::ok();
}
} // namespace

// Gives an empty string when there is nothing to warn about. Call it with a job that makeJob has
// filled.
juce::String unmappedNotesWarning (const Options& options, const offline::Job& job)
{
    const auto unmapped = offline::unmappedNotes (job);
    if (unmapped.empty())
        return {};

    // A song's worth of names would not be read: the first few say enough.
    constexpr size_t mostNamed = 8;
    juce::StringArray named;
    for (size_t i = 0; i < std::min (unmapped.size(), mostNamed); ++i)
        named.add (offline::noteName (unmapped[i]) + " (" + juce::String (unmapped[i]) + ")");
    // With ten unmapped notes, eight are named and the line ends in "and 2 more".
    if (unmapped.size() > mostNamed)
        named.add ("and " + juce::String (unmapped.size() - mostNamed) + " more");

    // A set, because a note struck many times must count once: its size is compared below with the
    // number of unmapped notes, and when they are equal no played note has a pitch.
    std::set<int> played;
    for (const auto* event : job.events)
        if (event->message.isNoteOn())
            played.insert (event->message.getNoteNumber());

    return "the keyboard mapping " + options.mappingFile.getFileName() + " leaves " + named.joinIntoString (", ") +
           (unmapped.size() == 1 ? " unmapped: it plays" : " unmapped: they play") + " nothing" +
           (unmapped.size() == played.size() ? ", and the file is silent" : "");
}

// Expects options that parseArguments has accepted, since the preset index is used here without a
// range check. A failure can leave the job partly filled, so it must not be rendered then.
juce::Result makeJob (const Options& options, offline::Job& job)
{
    const auto& presets = Presets::getFactoryPresets();
    // A preset loaded by name comes first, then a factory program. With neither, the sound borrows
    // only the first factory preset's name and has no values or settings of its own, which is not
    // the same as --preset 0.
    if (options.userPreset)
        job.sound = *options.userPreset;
    else
        job.sound =
            options.preset ? presets[static_cast<size_t> (*options.preset)] : Preset{ presets.front().name, {}, {} };

    // The preset's own settings, else the defaults; what the command line gives on top.
    auto settings = job.sound.settings.value_or (Settings::Values{});
    // Only what was given is copied. options.settings holds defaults for all the others, and
    // copying it whole would wipe out the preset's own choices: --set tune=-3 changes the tune and
    // leaves the rest of the preset's settings.
    for (const auto index : options.settingsGiven)
    {
        const auto& spec = Settings::specs()[static_cast<size_t> (index)];
        spec.set (settings, spec.get (options.settings));
    }
    job.sound.settings = settings;
    // Written after the sound is chosen, so a value from --set wins over the preset's. This
    // changes the job's copy and not the preset itself.
    for (const auto& [id, plain] : options.overrides)
        job.sound.values[id] = plain;

    job.spec = options;
    job.bitDepth = options.bitDepth;

    // Done before the events, so a bad scale is reported without the MIDI file being opened.
    if (options.scaleFile != juce::File())
        if (const auto r = readScale (options, job.microtuning); r.failed())
            return r;

    if (options.midiFile == juce::File())
    {
        job.events = offline::eventsOf (options.notes);
        return juce::Result::ok();
    }

    if (const auto r = offline::readMidiFile (options.midiFile, job.events); r.failed())
        return r;

    // One note-on is enough to go ahead. isNoteOn is false for a note-on with velocity 0, so a
    // file holding only those, or only controllers, falls through to the error.
    for (const auto* event : job.events)
        if (event->message.isNoteOn())
            return juce::Result::ok();

    return fail ("MIDI file " + options.midiFile.getFullPathName() + " has no notes: nothing to render");
}
} // namespace render
