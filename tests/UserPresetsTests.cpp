/*
 * Takes user presets and user settings through real files and checks what comes back. The preset
 * tests write through UserPresets::write or by hand, find the files through list or fileFor, and
 * compare what read returns, including the reason given for a refused file. The path tests set
 * environment variables through scoped objects and ask where presets and settings belong. The
 * settings tests write and read a small key=value file and check which value or folder applies
 * when the file is missing, damaged or names a folder that is gone.
 */
#include "helpers/TestHelpers.h"
#include "presets/UserPresets.h"
#include "state/Params.h"
#include "userfiles/UserSettings.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// A preset folder of its own for each test.
struct PresetFolder : ::testing::Test, testing_helpers::ScratchFolder
{

    // Puts the text on disk as it stands, with no check, so a test can plant a broken preset. The
    // suffix is added here because callers pass the bare name, which read later reports as the
    // preset's name.
    juce::File file (const juce::String& name, const juce::String& text)
    {
        auto f = folder.getChildFile (name + UserPresets::fileSuffix);
        f.replaceWithText (text);
        return f;
    }

    // The body goes between the root tags unescaped. That lets a caller break the document from
    // inside, for instance with loose text or a second XML declaration, while the header and root
    // stay correct.
    static juce::String presetText (const juce::String& body, const juce::String& version = "1")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PelnRumoPreset version=\"" + version + "\">" + body +
               "</PelnRumoPreset>";
    }
};
} // namespace

TEST_F (PresetFolder, SavedPresetsListAndReadBackEveryValueAndSetting)
{
    UserPresets::Preset saved;
    saved.name = "Sub Slide";
    // One value for each parameter, in the order of Params::specs(); the loop below reads
    // numParams entries, so a new parameter needs a new value here. Some have more decimals than a
    // preset file keeps: 0.123457 is written as 0.1235 and 3.333333 as 3.3333.
    const float values[] = { 0.123457f, 0.9f, 3.333333f, 777.7f, 0.61f, 0.0f, -17.25f };
    for (size_t i = 0; i < Params::numParams; ++i)
        saved.values[Params::specs()[i].id] = values[i];
    Settings::Values settings{ Settings::VoiceMode::mono, 12 };
    settings.tune = -3;
    settings.fineTune = 37;
    settings.sweepTime = 90;
    settings.velocity = 100;
    settings.envelope = Settings::Envelope::hold;
    settings.dcFilter = true;
    saved.settings = settings;

    ASSERT_TRUE (UserPresets::write (saved, folder).wasOk());
    // The same values go out a second time under another name and without settings, so the folder
    // holds one preset of each kind.
    saved.name = "Another";
    saved.settings.reset();
    ASSERT_TRUE (UserPresets::write (saved, folder).wasOk());

    // The entries come back sorted by name and not in the order of writing: "Another" was written
    // last and is listed first. The checks below index into the list and rely on this.
    const auto entries = UserPresets::list (folder);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].name, "Another");
    EXPECT_EQ (entries[1].name, "Sub Slide");
    EXPECT_TRUE (entries[0].problem.isEmpty() && entries[1].problem.isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file is left";

    // Each value as a person would write it: the shortest text the parameter reads
    // back as the value it holds, on its 0.0001 grid.
    const auto text = entries[1].file.loadFileAsString();
    // The quotes are part of the searched text, so a longer number such as 0.90000 would not match
    // "0.9".
    for (const auto* written :
         { "\"0.1235\"", "\"0.9\"", "\"3.3333\"", "\"777.7\"", "\"0.61\"", "\"0\"", "\"-17.25\"" })
        EXPECT_TRUE (text.contains (juce::String ("value=") + written)) << written << " in\n" << text;

    UserPresets::Preset read;
    ASSERT_TRUE (UserPresets::read (entries[1].file, read).wasOk());
    EXPECT_EQ (read.name, "Sub Slide");
    // The saved map still holds 0.123457 while the file says 0.1235, so the two maps cannot be
    // compared directly. Both go into a processor instead, and the parameters must land on exactly
    // the same normalised value.
    RumoProcessor loaded, original;
    loaded.state.apply (read);
    original.state.apply (saved);
    for (size_t i = 0; i < Params::numParams; ++i)
        EXPECT_EQ (loaded.getParameters()[static_cast<int> (i)]->getValue(),
                   original.getParameters()[static_cast<int> (i)]->getValue())
            << Params::specs()[i].id << ": the same sound as the value itself";
    // Stops the test here if there are no settings, since the next line dereferences the optional.
    ASSERT_TRUE (read.settings.has_value());
    EXPECT_TRUE (*read.settings == settings);
    for (const auto* written : { "tune=\"-3\"", "fineTune=\"37\"", "envelope=\"hold\"", "dcFilter=\"on\"" })
        EXPECT_TRUE (text.contains (written)) << written << " in\n" << text;

    // The preset object is reused and still holds the settings of "Sub Slide", so this also shows
    // that read clears settings the new file does not have.
    ASSERT_TRUE (UserPresets::read (entries[0].file, read).wasOk());
    EXPECT_FALSE (read.settings.has_value()) << "a preset without settings leaves them alone";
}

// What an instance holds is written as a person would write it, and loads back
// to exactly what the instance held: at the defaults and for every factory sound.
TEST_F (PresetFolder, SavedInstancesWriteCleanNumbersThatLoadToTheSameSound)
{
    // A new instance that nothing has touched, so the first file shows the parameter defaults.
    RumoProcessor instance;
    ASSERT_TRUE (UserPresets::write (instance.state.makeUserPreset ("Defaults"), folder).wasOk());
    const auto text = UserPresets::fileFor (folder, "Defaults").loadFileAsString();
    // Each text spans the id and the value with one space between them, so the order of the
    // attributes is checked along with the number.
    for (const auto* written : { "id=\"sweep\" value=\"0.5\"",
                                 "id=\"punch\" value=\"0.4\"",
                                 "id=\"decay\" value=\"1.2\"",
                                 "id=\"tone\" value=\"2000\"",
                                 "id=\"glide\" value=\"0.3\"",
                                 "id=\"drive\" value=\"0.45\"",
                                 "id=\"volume\" value=\"-5\"" })
        EXPECT_TRUE (text.contains (written)) << written << " in\n" << text;

    for (int program = 0; program < instance.getNumPrograms(); ++program)
    {
        instance.setCurrentProgram (program);
        // The number in the name gives each program a file of its own; fileFor below finds it
        // again from the same name.
        const auto held = instance.state.makeUserPreset ("Factory " + juce::String (program));
        ASSERT_TRUE (UserPresets::write (held, folder).wasOk());

        UserPresets::Preset read;
        ASSERT_TRUE (UserPresets::read (UserPresets::fileFor (folder, held.name), read).wasOk());
        // A fresh processor for each program, so a value that failed to load would show up as a
        // default and not as a leftover from the program before.
        RumoProcessor loaded;
        loaded.state.loadUserPreset (read);
        // The whole maps are compared with exact equality, which holds only if the short text in
        // the file reads back to the very value the instance held.
        EXPECT_EQ (loaded.state.makeUserPreset (held.name).values, held.values) << held.name;
    }
}

TEST_F (PresetFolder, HandWrittenFilesWithCommentsQuotesAndEntitiesLoad)
{
    // Puts the liberties of hand-written XML into one file: single and double quotes, comments
    // before and inside the root, an attribute the preset does not use with named and numeric
    // entities, spaces around a number, and an element closed by its own end tag.
    const auto text = juce::String ("<?xml version='1.0'?>\n<!-- shared by a friend -->\n"
                                    "<PelnRumoPreset version='1' note=\"&quot;big&quot; &amp; &#x6c;ow\">\n"
                                    "  <Param id='decay' value=' 2.5 '/> <!-- longer -->\n"
                                    "  <Param id=\"tone\" value=\"900\" ></Param>\n"
                                    "  <Settings voiceMode='mono'/>\n</PelnRumoPreset>\n");
    UserPresets::Preset preset;
    const auto result = UserPresets::read (file ("friend", text), preset);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    // The text holds no name, so this one can only come from the file name.
    EXPECT_EQ (preset.name, "friend");
    // Only the two parameters in the file are in the map; the others are left out and not filled
    // in with defaults.
    EXPECT_EQ (preset.values.size(), 2u);
    EXPECT_EQ (preset.values.at (Params::decay), 2.5f);
    EXPECT_EQ (preset.values.at (Params::tone), 900.0f);
    // The file gives the voice mode alone, so the remaining settings must equal those of a value
    // built with just the mode and 0.
    EXPECT_TRUE (*preset.settings == (Settings::Values{ Settings::VoiceMode::mono, 0 }));
}

TEST_F (PresetFolder, HostileFilesAreRefusedWithTheirReason)
{
    // 100000 opening tags make 300000 characters, well below the 1 MB limit, so this file reaches
    // the parser and is not turned away for its size. A parser that recursed once for each level
    // would go 100000 calls deep here.
    const juce::String deep = juce::String::repeatedString ("<a>", 100000);
    const struct
    {
        // Serves as the file name and as the label in failure messages, so it must differ from
        // case to case; otherwise the count of listed files below would be too low.
        const char* name;
        juce::String text;
        // Only a part of the expected message, so its wording can change around this fragment.
        const char* reason;
    } cases[] = {
        { "empty", "", "empty" },
        { "text", "just some words", "not XML" },
        { "broken", "<PelnRumoPreset version=\"1\"><Param", "not XML" },
        { "foreign", "<Other version=\"1\"/>", "not a PELN RUMO preset" },
        { "other case", "<pelnrumopreset version=\"1\"/>", "not a PELN RUMO preset" },
        { "inner case", presetText ("<param id=\"sweep\" value=\"1\"/>"), "unknown element <param>" },
        { "future", presetText ("", "2"), "version \"2\"" },
        { "nan", presetText ("<Param id=\"sweep\" value=\"nan\"/>"), "not a finite number" },
        { "infinite", presetText ("<Param id=\"tone\" value=\"inf\"/>"), "not a finite number" },
        { "huge", presetText ("<Param id=\"tone\" value=\"1e999\"/>"), "not a finite number" },
        { "words", presetText ("<Param id=\"tone\" value=\"loud\"/>"), "not a finite number" },
        { "outside", presetText ("<Param id=\"volume\" value=\"12\"/>"), "outside -60.0 dB to 6.0 dB" },
        { "unknown", presetText ("<Param id=\"wobble\" value=\"1\"/>"), "unknown parameter" },
        { "twice", presetText ("<Param id=\"punch\" value=\"1\"/><Param id=\"punch\" value=\"0\"/>"), "twice" },
        { "mode", presetText ("<Settings voiceMode=\"stereo\"/>"), "unknown voice mode" },
        { "range", presetText ("<Settings bendRange=\"4\"/>"), "bend range" },
        { "deep", deep, "not XML" },
        { "entities", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + presetText (""), "not XML" },
        { "instruction", presetText ("<?xml version=\"1.0\"?>"), "not XML" },
        { "content", presetText ("some text"), "not XML" },
        { "mismatched", "<PelnRumoPreset version=\"1\"></PelnRumo>", "not XML" },
        { "attribute name", "<PelnRumoPreset version=\"1\" 1bad=\"x\"/>", "not XML" },
        { "inner attribute name", presetText ("<Param id=\"sweep\" value=\"1\" -x=\"1\"/>"), "not XML" },
    };

    for (const auto& c : cases)
    {
        UserPresets::Preset preset;
        // A marker that read must leave alone when it fails. A reader that filled in the preset
        // while parsing would replace it before meeting the error.
        preset.name = "untouched";
        const auto result = UserPresets::read (file (c.name, c.text), preset);
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (preset.name, "untouched") << "nothing of a refused file is taken";
    }

    // The byte 0xff cannot occur in UTF-8. The length is given explicitly and the bytes are
    // written as raw data, because writing them as text would encode them first.
    juce::MemoryBlock notUtf8 ("\xff\xfe<", 3);
    folder.getChildFile (juce::String ("latin") + UserPresets::fileSuffix)
        .replaceWithData (notUtf8.getData(), notUtf8.getSize());
    // The comment alone holds 1048576 characters and the markup around it takes the file past 1
    // MB. The XML is otherwise well formed, so size is the only ground for refusing it.
    folder.getChildFile (juce::String ("big") + UserPresets::fileSuffix)
        .replaceWithText (presetText ("<!--" + juce::String::repeatedString ("x", 1 << 20) + "-->"));

    const auto entries = UserPresets::list (folder);
    // Refused files stay in the list and carry their problem, so a user can see why a preset does
    // not load. The 2 stands for the "latin" and "big" files written outside the table.
    EXPECT_EQ (entries.size(), std::size (cases) + 2);
    for (const auto& entry : entries)
        EXPECT_TRUE (entry.problem.isNotEmpty()) << entry.name;

    UserPresets::Preset preset;
    // The file names are spelled out here, so these two checks depend on UserPresets::fileSuffix
    // being ".rumopreset".
    EXPECT_TRUE (
        UserPresets::read (folder.getChildFile ("big.rumopreset"), preset).getErrorMessage().contains ("1 MB"));
    EXPECT_TRUE (
        UserPresets::read (folder.getChildFile ("latin.rumopreset"), preset).getErrorMessage().contains ("UTF-8"));
}

// Characters with a meaning in paths, control characters, leading dots and outer spaces are
// dropped and the rest is joined up. "../../etc/passwd" loses its slashes to become
// "....etcpasswd", then its leading dots to become "etcpasswd". Letters outside ASCII stay.
TEST (UserPresetNames, BecomeSafeFileNamesInsideTheFolder)
{
    const struct
    {
        // An empty expected name means that nothing usable is left of the input.
        juce::String name, expected;
    } cases[] = {
        { "Sub Slide", "Sub Slide" },
        { "../../etc/passwd", "etcpasswd" },
        { "..\\..\\boot", "boot" },
        { ".hidden", "hidden" },
        { "  spaced  ", "spaced" },
        { "a:b*c?d\"e<f>g|h", "abcdefgh" },
        { juce::String ("tab\there\nnew") + juce::String::charToString (0x7f), "tabherenew" },
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", UserPresets::longestName) },
        { "...", "" },
        { "", "" },
        { juce::String (juce::CharPointer_UTF8 ("Bass \xc3\xa9t\xc3\xa9 \xe2\x99\xaa")),
          juce::String (juce::CharPointer_UTF8 ("Bass \xc3\xa9t\xc3\xa9 \xe2\x99\xaa")) },
    };

    // Only paths are compared in the loop, so this folder does not have to exist.
    const juce::File folder ("/tmp/presets");
    for (const auto& c : cases)
    {
        EXPECT_EQ (UserPresets::sanitiseName (c.name), c.expected) << c.name;
        if (c.expected.isNotEmpty())
        {
            // The parent being the folder itself shows that the name added no level and did not
            // climb out.
            EXPECT_EQ (UserPresets::fileFor (folder, c.name).getParentDirectory(), folder) << c.name;
        }
    }

    UserPresets::Preset unnamed;
    // Nothing remains of this name once it is sanitised, and write has to report that instead of
    // making a file whose name is only the suffix.
    unnamed.name = "/..";
    EXPECT_TRUE (UserPresets::write (unnamed, folder).failed());
}

TEST (UserFiles, FollowTheOverrideThenTheXdgFolderThenHome)
{
    // The last case falls back to folders below this one.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        // std::nullopt stands for a variable without a value, which sends the lookup on to the
        // next place.
        std::optional<juce::String> overridden, xdgData, xdgConfig;
        juce::File presets, settings, standaloneApp;
    };
    // An override is taken as it is for both the presets and the settings, and the Standalone
    // app's file goes beside it in the same folder. In the last case the XDG data path is
    // relative, which the XDG base directory rules say to ignore, so the result is the same as
    // with no path.
    const Case cases[] = {
        { "/tmp/mine/my.settings",
          "/tmp/data",
          "/tmp/config",
          juce::File ("/tmp/mine/my.settings"),
          juce::File ("/tmp/mine/my.settings"),
          juce::File ("/tmp/mine/PELN RUMO Standalone.settings") },
        { std::nullopt,
          "/tmp/data",
          "/tmp/config",
          juce::File ("/tmp/data/PELN Audio/PELN RUMO/Presets"),
          juce::File ("/tmp/config/PELN Audio/PELN RUMO.settings"),
          juce::File ("/tmp/config/PELN Audio/PELN RUMO Standalone.settings") },
        { std::nullopt,
          "relative/is/ignored",
          std::nullopt,
          home.getChildFile (".local/share/PELN Audio/PELN RUMO/Presets"),
          home.getChildFile (".config/PELN Audio/PELN RUMO.settings"),
          home.getChildFile (".config/PELN Audio/PELN RUMO Standalone.settings") },
    };

    for (const auto& c : cases)
    {
        // These objects need names: a temporary would end with its own statement, before the
        // lookups below run. One string overrides both the preset folder and the settings file.
        const ScopedEnvironment presetOverride (UserPresets::folderVariable, c.overridden);
        const ScopedEnvironment settingsOverride (UserSettings::fileVariable, c.overridden);
        const ScopedEnvironment data ("XDG_DATA_HOME", c.xdgData);
        const ScopedEnvironment config ("XDG_CONFIG_HOME", c.xdgConfig);

        EXPECT_EQ (UserPresets::folder(), c.presets);
        EXPECT_EQ (UserSettings::file(), c.settings);
        EXPECT_EQ (UserSettings::standaloneAppFile(), c.standaloneApp);
    }
}

// The Standalone app's file from where earlier versions kept it: moved only into
// an empty place, so nothing a user has now is ever overwritten.
TEST (UserFiles, AnEarlierStandaloneFileMovesOnlyIntoAnEmptyPlace)
{
    struct Case
    {
        const char* name;
        bool earlierExists, currentExists;
        // The text expected at the current place, which also tells which of the two files is
        // there; nullptr means there should be no file.
        const char* expectedCurrent;
        bool earlierRemains;
    };
    // When both files exist, neither is changed and the earlier one stays where it was. In the
    // last two cases it was not there to begin with, so it must not appear.
    const Case cases[] = {
        { "only the earlier file", true, false, "earlier", false },
        { "both files", true, true, "current", true },
        { "only the current file", false, true, "current", false },
        { "neither", false, false, nullptr, false },
    };

    for (const auto& c : cases)
    {
        // A new folder for each case, so a file from one case cannot fill the place in the next.
        const ScratchFolder scratch;
        const auto earlier = scratch.folder.getChildFile ("PELN RUMO.settings");
        const auto current = scratch.folder.getChildFile ("PELN Audio/PELN RUMO Standalone.settings");
        if (c.earlierExists)
        {
            ASSERT_TRUE (earlier.replaceWithText ("earlier"));
        }
        if (c.currentExists)
        {
            // The parent folder is made only when there is a current file. In the first case it is
            // missing, so the move has to create it.
            ASSERT_TRUE (current.getParentDirectory().createDirectory() && current.replaceWithText ("current"));
        }

        UserSettings::moveEarlierFile (earlier, current);

        if (c.expectedCurrent != nullptr)
        {
            EXPECT_EQ (current.loadFileAsString(), c.expectedCurrent) << c.name;
        }
        else
        {
            EXPECT_FALSE (current.exists()) << c.name;
        }
        EXPECT_EQ (earlier.existsAsFile(), c.earlierRemains) << c.name;
    }
}

TEST (UserSettingsFile, KeepsTheWindowScaleAndGivesTheDefaultForAnythingElse)
{
    const ScratchFolder scratch;
    // The folder "deeper" does not exist yet, so the first write has to create it.
    const auto file = scratch.folder.getChildFile ("deeper/PELN RUMO.settings");

    EXPECT_EQ (UserSettings::read (file).windowScale, 100) << "missing";

    for (const auto percent : UserSettings::windowScales)
    {
        // The first field is the window scale and the second the export folder; the empty ones
        // stay unset.
        ASSERT_TRUE (UserSettings::write ({ percent, {}, {}, {} }, file).wasOk());
        EXPECT_EQ (UserSettings::read (file).windowScale, percent);
    }
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "written through a temporary file that is renamed, nothing left beside it";

    // 149 sits right beside the accepted 150, so numbers are not rounded to the nearest scale. The
    // lower-case key shows that case matters, "150 %" that trailing text spoils a number, and the
    // run of 100000 nines is far more than an int can hold.
    const juce::String damaged[] = {
        "",
        "windowScale=149",
        "windowScale=1e9",
        "windowScale=-150",
        "windowScale=150 %",
        "windowScale=0150000",
        "windowscale=150",
        juce::String ("windowScale=") + juce::String::repeatedString ("9", 100000),
    };
    for (const auto& text : damaged)
    {
        file.replaceWithText (text);
        // The label is cut to 40 characters, or the last case would print all of its digits on
        // failure.
        EXPECT_EQ (UserSettings::read (file).windowScale, 100) << text.substring (0, 40);
    }

    // An array and not a string literal: sizeof is then exactly 10 with no terminator added, and
    // the zero in the middle is written like the other bytes.
    const char notText[] = { 'w', 'i', 'n', '\xff', '\xfe', '\0', '=', '1', '5', '0' };
    file.replaceWithData (notText, sizeof (notText));
    EXPECT_EQ (UserSettings::read (file).windowScale, 100) << "not UTF-8";

    // Comments, spaces and other keys around the value do not hide it.
    file.replaceWithText ("# mine\nsomethingElse=1\n  windowScale = 200  \n");
    EXPECT_EQ (UserSettings::read (file).windowScale, 200);

    // Not a file at all: a folder in its place, which a write does not replace.
    file.deleteFile();
    // Creating the child also creates its missing parents, which turns the settings path itself
    // into a folder that is not empty.
    file.getChildFile ("inside").create();
    EXPECT_EQ (UserSettings::read (file).windowScale, 100);
    EXPECT_TRUE (UserSettings::write ({ 150, {}, {}, {} }, file).failed());
}

// The export chooser opens where the last export went while that folder exists,
// else in ~/Music when there is one, else in the home folder; a fresh home has no
// Music folder.
TEST (UserSettingsFile, TheExportChooserOpensWhereTheLastExportWentElseMusicElseHome)
{
    const ScratchFolder scratch;
    // The home folder lies inside the scratch folder, so the test decides whether it has a Music
    // folder.
    const auto home = scratch.folder.getChildFile ("home"), file = scratch.folder.getChildFile ("PELN RUMO.settings");
    home.createDirectory();
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName());
    // Cleared so that a music folder set on the machine running the test cannot take part in the
    // choice.
    const ScopedEnvironment musicVariable ("XDG_MUSIC_DIR", {});

    // The settings file does not exist yet, so read returns defaults that name no export folder.
    EXPECT_EQ (UserSettings::exportStartFolder (UserSettings::read (file)), home) << "no Music folder";
    home.getChildFile ("Music").createDirectory();
    EXPECT_EQ (UserSettings::exportStartFolder (UserSettings::read (file)), home.getChildFile ("Music"));

    const auto exports = scratch.folder.getChildFile ("my kicks");
    exports.createDirectory();
    ASSERT_TRUE (UserSettings::write ({ 125, exports, {}, {} }, file).wasOk());
    const auto read = UserSettings::read (file);
    EXPECT_EQ (read.windowScale, 125) << "the scale kept beside it";
    EXPECT_EQ (UserSettings::exportStartFolder (read), exports);

    // The settings file still names the deleted folder, so the check for its existence has to
    // happen when the chooser asks.
    exports.deleteRecursively();
    EXPECT_EQ (UserSettings::exportStartFolder (UserSettings::read (file)), home.getChildFile ("Music")) << "gone";

    // A relative path would mean a different folder depending on where the host was started, so it
    // is read as no folder.
    file.replaceWithText ("windowScale=100\nexportFolder=relative/path\n");
    EXPECT_EQ (UserSettings::read (file).exportFolder, juce::File()) << "only an absolute path";
}

// Unlike the export chooser, this one has no Music step: without a usable scale folder it goes
// straight to home.
TEST (UserSettingsFile, TheScaleChooserOpensWhereTheLastScaleWasChosenWhileThatFolderIsThere)
{
    const ScratchFolder scratch;
    const auto home = scratch.folder.getChildFile ("home"), file = scratch.folder.getChildFile ("PELN RUMO.settings");
    home.createDirectory();
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName());

    EXPECT_EQ (UserSettings::scaleStartFolder (UserSettings::read (file)), home) << "none chosen yet";

    // Two different folders, so mixing up their keys when writing or reading would show.
    const auto scales = scratch.folder.getChildFile ("scales"), exports = scratch.folder.getChildFile ("kicks");
    scales.createDirectory();
    exports.createDirectory();
    UserSettings::Values values;
    values.windowScale = 150;
    values.exportFolder = exports;
    values.scaleFolder = scales;
    ASSERT_TRUE (UserSettings::write (values, file).wasOk());
    const auto read = UserSettings::read (file);
    EXPECT_EQ (UserSettings::scaleStartFolder (read), scales);
    EXPECT_EQ (UserSettings::exportStartFolder (read), exports) << "each folder kept apart";
    EXPECT_EQ (read.windowScale, 150);

    // The export folder still exists at this point, so getting home shows that the scale chooser
    // does not fall back to it.
    scales.deleteRecursively();
    EXPECT_EQ (UserSettings::scaleStartFolder (UserSettings::read (file)), home) << "gone";

    file.replaceWithText ("windowScale=100\nscaleFolder=relative/path\n");
    EXPECT_EQ (UserSettings::read (file).scaleFolder, juce::File()) << "only an absolute path";
}
