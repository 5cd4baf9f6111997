/*
 * Pins the factory presets, the host's program calls that select them and the separate sound
 * library. The program tests drive a processor by index and read parameters back in plain units,
 * showing that a preset writes just the parameters it lists and leaves the rest alone. The library
 * test walks the sounds in order, gathering names and categories as it goes, then loads each into
 * a new processor and measures one rendered note.
 */
#include "Presets.h"
#include "helpers/TestHelpers.h"
#include "presets/SoundLibrary.h"
#include "state/Params.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

TEST (Presets, FactoryTableInProgramOrder)
{
    // A contract with every host's program list and every user's habits: the table
    // is written out here, not read from the product, so a change to it fails.
    using Values = std::map<juce::String, float>;
    const std::vector<std::pair<juce::String, Values>> expected{
        { "Classic 808", { { "sweep", 0.5f }, { "punch", 0.4f }, { "decay", 1.2f }, { "drive", 0.45f } } },
        { "Long Boom",
          { { "sweep", 0.4f }, { "punch", 0.3f }, { "decay", 3.0f }, { "tone", 1200.0f }, { "drive", 0.5f } } },
        { "Hard Knock",
          { { "sweep", 0.9f }, { "punch", 0.8f }, { "decay", 0.6f }, { "tone", 4000.0f }, { "drive", 0.6f } } },
        { "Smooth Slide",
          { { "sweep", 0.3f }, { "punch", 0.2f }, { "decay", 2.0f }, { "glide", 0.7f }, { "drive", 0.4f } } },
        { "Distorted",
          { { "sweep", 0.6f }, { "punch", 0.5f }, { "decay", 1.0f }, { "tone", 3500.0f }, { "drive", 0.85f } } },
        { "Soft Sub",
          { { "sweep", 0.15f }, { "punch", 0.1f }, { "decay", 1.8f }, { "tone", 900.0f }, { "drive", 0.2f } } },
    };

    const auto& presets = Presets::getFactoryPresets();
    // Stops the test on a size mismatch, since the loop below indexes both tables with one
    // counter.
    ASSERT_EQ (presets.size(), expected.size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, expected[i].first);
        // Comparing whole maps catches a missing or extra parameter as well as a changed number,
        // and the floats must match exactly.
        EXPECT_EQ (presets[i].values, expected[i].second) << presets[i].name;
        EXPECT_FALSE (presets[i].settings.has_value()) << presets[i].name;
    }

    // A second call must return the very same table, not an equal copy.
    EXPECT_EQ (&Presets::getFactoryPresets(), &presets);
}

TEST (Programs, NamesAndCountComeFromThePresets)
{
    RumoProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 6);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Classic 808");
    EXPECT_EQ (processor.getProgramName (5), "Soft Sub");
    // With six programs the valid indices are 0 to 5, so 6 is the first one past the end; a bad
    // index gives an empty name.
    EXPECT_EQ (processor.getProgramName (6), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    // A rename from the host is ignored, because the names belong to the fixed presets.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Classic 808");
}

TEST (Programs, OutOfRangeIndicesChangeNothing)
{
    RumoProcessor processor;
    // No factory preset has a sweep of 0.77, so loading any of them by mistake would show.
    setPlainValue (processor, Params::sweep, 0.77f);

    for (const auto index : { 6, -1, 1000, std::numeric_limits<int>::min() })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (plainValue (processor, Params::sweep), 0.77f);
    }
}

TEST (Programs, SelectingAProgramSetsExactlyTheValuesItLists)
{
    RumoProcessor processor;
    // Program 2, Hard Knock, lists neither glide nor volume, so both values must survive its
    // selection.
    setPlainValue (processor, Params::glide, 0.05f);
    setPlainValue (processor, Params::volume, -12.0f);

    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_NEAR (plainValue (processor, Params::sweep), 0.9f, 1.0e-4f);
    EXPECT_NEAR (plainValue (processor, Params::punch), 0.8f, 1.0e-4f);
    EXPECT_NEAR (plainValue (processor, Params::decay), 0.6f, 1.0e-4f);
    // Neighbouring floats near 4000 are about 0.00024 apart, so the 0.0001 allowed elsewhere would
    // demand an exact match here.
    EXPECT_NEAR (plainValue (processor, Params::tone), 4000.0f, 0.05f);
    EXPECT_NEAR (plainValue (processor, Params::drive), 0.6f, 1.0e-4f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::glide), 0.05f);
    EXPECT_FLOAT_EQ (plainValue (processor, Params::volume), -12.0f);

    auto* tone = processor.parameters.getParameter (Params::tone);
    // The normalised value the host sees must agree with the plain one, by the parameter's own
    // conversion.
    EXPECT_NEAR (tone->getValue(), tone->convertTo0to1 (4000.0f), 1.0e-6f);
}

TEST (Programs, UnlistedParametersKeepWhatEarlierProgramsSet)
{
    RumoProcessor processor;
    processor.setCurrentProgram (1);
    processor.setCurrentProgram (0);
    EXPECT_NEAR (plainValue (processor, Params::tone), 1200.0f, 0.05f) << "Classic 808 lists no tone";

    // Smooth Slide is the only preset that lists glide, so its 0.7 must outlast a visit to each of
    // the other five.
    processor.setCurrentProgram (3);
    for (int other : { 0, 1, 2, 4, 5 })
    {
        processor.setCurrentProgram (other);
        EXPECT_NEAR (plainValue (processor, Params::glide), 0.7f, 1.0e-4f);
        EXPECT_FLOAT_EQ (plainValue (processor, Params::volume), -5.0f) << "no preset changes volume";
    }
}

// The library: whole sounds in categories, every one using the sound designer's
// settings, named apart from the factory presets, and each playing a clean note.
TEST (Library, TwentyFourWholeSoundsInCategoriesEachPlayingACleanNote)
{
    const auto& library = SoundLibrary::sounds();
    ASSERT_GE (library.size(), 24u);

    juce::StringArray names, categories;
    // Starting from the factory names makes a library sound that reuses one of them fail as a
    // duplicate.
    for (const auto& preset : Presets::getFactoryPresets())
        names.add (preset.name);

    for (const auto& sound : library)
    {
        const auto& preset = sound.preset;
        EXPECT_FALSE (names.contains (preset.name)) << preset.name << " twice";
        names.add (preset.name);
        // Compares addresses: looking up the name must lead back to this entry itself.
        EXPECT_EQ (SoundLibrary::find (preset.name), &sound);

        // Each category's sounds stand together.
        if (categories.isEmpty() || categories[categories.size() - 1] != sound.category)
        {
            // A category already listed but not the latest one has been interrupted: the order A,
            // A, B, A fails at the fourth sound.
            EXPECT_FALSE (categories.contains (sound.category)) << sound.category << " is split";
            categories.add (sound.category);
        }

        // All seven values within their ranges, and valid settings beyond the defaults.
        EXPECT_EQ (preset.values.size(), Params::numParams) << preset.name;
        for (const auto& spec : Params::specs())
        {
            // An assertion rather than an expectation, because at() below throws when the id is
            // absent.
            ASSERT_EQ (preset.values.count (spec.id), 1u) << preset.name << " " << spec.id;
            EXPECT_GE (preset.values.at (spec.id), spec.min) << preset.name << " " << spec.id;
            EXPECT_LE (preset.values.at (spec.id), spec.max) << preset.name << " " << spec.id;
        }
        ASSERT_TRUE (preset.settings.has_value()) << preset.name;
        EXPECT_TRUE (Settings::isValid (*preset.settings)) << preset.name;
        // A copy, so the library's own entry is loaded below unaltered.
        auto designed = *preset.settings;
        designed.voiceMode = {};
        designed.bendRange = 0;
        EXPECT_FALSE (designed == Settings::Values{}) << preset.name << " uses none of the sound-design settings";

        // A new processor for each sound keeps notes and settings of the previous one out of the
        // measurement.
        auto processor = makePreparedProcessor();
        processor->state.loadLibrarySound (preset);
        processSilence (*processor, 8); // the volume's ramp from the one before
        const auto out = render (*processor, noteOn (36, (juce::uint8) 100), 48000);
        EXPECT_TRUE (allFinite (out)) << preset.name;
        const auto peak = out.getMagnitude (0, out.getNumSamples());
        // Above 0.1 the note is clearly there; below 1.0 it stays under full scale.
        EXPECT_GT (peak, 0.1f) << preset.name;
        EXPECT_LT (peak, 1.0f) << preset.name;
    }
    EXPECT_GE (categories.size(), 5);
}
