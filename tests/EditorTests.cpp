/*
 * Tests the editor window against the processor behind it: layout, knobs, chooser, settings,
 * computer keys, scale files and painted pixels. The fixture's processor outlives the editor, so a
 * test can change state before open(), or close the window and open it again. Changes flow both
 * ways: controls write to the processor as they notify, and the window picks up what a host, a
 * program or an undo changed, in part only at the next tick(), which the tests call by hand.
 * Expected positions are plain numbers, so a change to the layout has to change them here too.
 */
#include "PluginEditor.h"
#include "helpers/EditorFixture.h"
#include "helpers/TestHelpers.h"
#include "presets/SoundLibrary.h"
#include "state/Params.h"
#include "state/Settings.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"
#include "userfiles/UserSettings.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_helpers;

// Pins the layout at 720 by 400. Seven knobs of 86 from x 18 end at 18 + 7 * 86 = 620, and the
// keyboard's 684 leaves a margin of 18 on both sides. The meter and the chooser end above the
// knobs' top edge at 80.
TEST_F (EditorFixture, LaysOutTheFixedSizeWindow)
{
    open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 720, 400));
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (presetBoxOf (*editor).getBounds(), juce::Rectangle<int> (546, 32, 152, 28));
    EXPECT_EQ (meterOf (*editor).getBounds(), juce::Rectangle<int> (486, 24, 52, 44));
    EXPECT_EQ (keyboardOf (*editor).getBounds(), juce::Rectangle<int> (18, 314, 684, 62));

    const juce::StringArray captions{ "SWEEP", "PUNCH", "DECAY", "TONE", "GLIDE", "DRIVE", "VOLUME" };
    for (size_t i = 0; i < 7; ++i)
    {
        // Compares addresses: child i must be the very knob of row i in the parameter table, an
        // order that other checks index by.
        EXPECT_EQ (editor->getChildComponent ((int) i), &knob (Params::specs()[i].id)) << "in the table's order";
        EXPECT_EQ (knob (Params::specs()[i].id).getBounds(), juce::Rectangle<int> (18 + 86 * (int) i, 80, 86, 90));
        EXPECT_EQ (knob (Params::specs()[i].id).label.getText(), captions[(int) i]);
    }

    EXPECT_EQ (keyboardOf (*editor).getLowestVisibleKey(), 36);
    EXPECT_EQ (keyboardOf (*editor).getKeyWidth(), 20.0f);
    EXPECT_EQ (editor->getIndexOfChildComponent (&keyboardOf (*editor)), 9) << "knobs, chooser, meter, keyboard";
}

TEST_F (EditorFixture, NarrowWindowWrapsTheKnobs)
{
    open();
    editor->setSize (486, 400);

    for (size_t i = 0; i < 7; ++i)
    {
        // Five knobs of 86 take 430 of the 450 between the margins and a sixth does not fit, so
        // the row breaks after five. Index 6 lands in column 6 % 5 = 1, at x 104, in the second
        // row at 80 + 90 = 170.
        const auto expectedX = 18 + 86 * (int) (i % 5);
        const auto expectedY = i < 5 ? 80 : 170;
        EXPECT_EQ (knob (Params::specs()[i].id).getPosition(), juce::Point<int> (expectedX, expectedY)) << i;
    }
    EXPECT_EQ (meterOf (*editor).getWidth(), 32);
}

TEST_F (EditorFixture, NewChildrenComeAfterTheOriginalTenClearOfThemAtBothWidths)
{
    open();
    // Listed in the order they must have among the children: the check below derives each one's
    // index from its place here.
    const std::vector<juce::Component*> added{ &choiceOf (*editor, "Voice mode"), &choiceOf (*editor, "Bend range"),
                                               &previousButtonOf (*editor),       &nextButtonOf (*editor),
                                               &scaleButtonOf (*editor),          &lastHitOf (*editor) };

    for (const auto width : { 720, 486 })
    {
        editor->setSize (width, 400);
        for (size_t a = 0; a < added.size(); ++a)
        {
            // The order holds for hidden children as well, so it is checked before they are
            // skipped; only the geometry depends on being visible.
            EXPECT_EQ (editor->getIndexOfChildComponent (added[a]), 10 + static_cast<int> (a));
            if (! added[a]->isVisible())
                continue;

            EXPECT_TRUE (editor->getLocalBounds().contains (added[a]->getBounds())) << width << ": " << a;
            for (int i = 0; i < 10; ++i)
                EXPECT_FALSE (editor->getChildComponent (i)->getBounds().intersects (added[a]->getBounds()))
                    << width << ": added " << a << ", child " << i;
            for (size_t b = a + 1; b < added.size(); ++b)
                EXPECT_FALSE (added[a]->getBounds().intersects (added[b]->getBounds())) << a << ", " << b;
        }
    }

    // The last hit takes the band between the knobs and the settings, and hides
    // where the knobs wrap into it.
    editor->setSize (720, 400);
    EXPECT_TRUE (lastHitOf (*editor).isVisible());
    // The band starts at 174, just below a single row of knobs, which ends at 80 + 90 = 170.
    // Wrapped knobs reach down to 260 and would lie over it.
    EXPECT_EQ (lastHitOf (*editor).getBounds(), juce::Rectangle<int> (18, 174, 684, 100));
    editor->setSize (486, 400);
    EXPECT_FALSE (lastHitOf (*editor).isVisible());
}

TEST_F (EditorFixture, SettingsChangeTheInstanceTellTheHostAndSurviveReopening)
{
    // Counts only the changes flagged as non-parameter state, so other kinds of change leave the
    // count alone. It lives on the test's stack while the processor belongs to the fixture, so it
    // must be removed before the test returns.
    struct HostListener : juce::AudioProcessorListener
    {
        int stateChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            stateChanges += details.nonParameterStateChanged ? 1 : 0;
        }
    } host;
    processor->addListener (&host);

    open();
    EXPECT_EQ (choiceOf (*editor, "Voice mode").combo.getText(), "Poly");
    EXPECT_EQ (choiceOf (*editor, "Bend range").combo.getText(), "Off");

    choiceOf (*editor, "Voice mode").combo.setSelectedItemIndex (1, juce::sendNotificationSync);
    choiceOf (*editor, "Bend range").combo.setSelectedItemIndex (6, juce::sendNotificationSync);
    EXPECT_TRUE (processor->state.getSettings() == (Settings::Values{ Settings::VoiceMode::mono, 12 }));
    EXPECT_EQ (host.stateChanges, 2);

    // The new editor has to read the settings from the processor, since nothing of the closed one
    // is left.
    close();
    open();
    EXPECT_EQ (choiceOf (*editor, "Voice mode").combo.getText(), "Mono");
    EXPECT_EQ (choiceOf (*editor, "Bend range").combo.getText(), juce::String::charToString (0xb1) + "12 st");

    // A state the host restores shows at the next tick, without telling the host again.
    processor->state.setSettings ({}, juce::dontSendNotification);
    editor->tick();
    EXPECT_EQ (choiceOf (*editor, "Voice mode").combo.getText(), "Poly");
    // The count would rise if the window, in catching up, wrote the choice it shows back as a new
    // edit.
    EXPECT_EQ (host.stateChanges, 2);

    processor->removeListener (&host);
}

TEST_F (EditorFixture, KnobsFollowTheParametersAndTheHost)
{
    open();
    EXPECT_EQ (knob (Params::tone).slider.getTextFromValue (knob (Params::tone).slider.getValue()), "2.00 kHz");

    setPlainValue (*processor, Params::tone, 500.0f);
    // Read without a tick in between: the knob follows its parameter at once, and its value is in
    // plain units, here Hz.
    EXPECT_NEAR (knob (Params::tone).slider.getValue(), 500.0, 0.01);

    // The other direction, from knob to parameter. The synchronous notification sets the parameter
    // before the next line reads it.
    knob (Params::sweep).slider.setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue (*processor, Params::sweep), 0.75f, 1.0e-4f);
}

// What the box shows is what a bare number means; what the parameter cannot take
// keeps the value and says why beside the knob, with the range in the shown unit.
TEST_F (EditorFixture, TypedValuesMeanWhatTheBoxShowsAndRefusalsKeepTheValue)
{
    open();

    // The steps run in order on one processor, so each starts from the value and the unit the one
    // before left. "3" means 3 kHz while the box shows kHz, but after "900 Hz" a bare "300" means
    // 300 Hz. On Drive "60" is 60 %, stored as 0.6, and "0.6" is then 0.6 %, stored as 0.006. A
    // refused step expects the value from before it.
    const struct
    {
        const char* id;
        const char* typed;
        float expected;      // the value after the typing
        const char* refusal; // what the knob says, when it refuses
    } steps[] = {
        { Params::tone, "3", 3000.0f, nullptr }, // the box shows "2.00 kHz"
        { Params::tone, "2.5", 2500.0f, nullptr },
        { Params::tone, "20 kHz", 2500.0f, "\"20 kHz\" is outside 0.2 kHz to 8 kHz (a bare number is in kHz)" },
        { Params::tone, "900 Hz", 900.0f, nullptr },
        { Params::tone, "300", 300.0f, nullptr }, // now it shows "900 Hz"
        { Params::tone, "3 s", 300.0f, "\"s\" is not a unit of Tone: Tone takes 200 Hz to 8000 Hz, in Hz or kHz" },
        { Params::decay, "800", 1.2f, "\"800\" is outside 0.1 s to 4 s (a bare number is in s)" },
        { Params::decay, "50 ms", 1.2f, "\"50 ms\" is outside 0.1 s to 4 s" },
        { Params::decay, "250 ms", 0.25f, nullptr },
        { Params::volume, "-70", -5.0f, "\"-70\" is outside -60 dB to 6 dB (a bare number is in dB)" },
        { Params::drive, "150%", 0.45f, "\"150%\" is outside 0 % to 100 % (a bare number is in %)" },
        { Params::drive, "60", 0.6f, nullptr },
        { Params::drive, "0.6", 0.006f, nullptr },
        { Params::drive, "loud", 0.006f, "\"loud\" is not a finite number" },
    };

    for (const auto& step : steps)
    {
        auto& slider = knob (step.id).slider;
        // Read before the typing, since the unit shown at that moment decides what a bare number
        // means.
        const auto shownBefore = slider.getTextFromValue (slider.getValue());
        typeInto (slider, step.typed);
        const auto label = juce::String (step.id) + " showing " + shownBefore + ", typed \"" + step.typed + "\"";
        // The tolerance grows with the value, to about 0.3 at 3000 Hz, while its fixed part still
        // leaves room at values near zero such as 0.006.
        EXPECT_NEAR (plainValue (*processor, step.id), step.expected, 1.0e-4f * std::abs (step.expected) + 1.0e-4f)
            << label;
        if (step.refusal != nullptr)
        {
            EXPECT_TRUE (slider.getRefusalShown().startsWith (step.refusal))
                << label << ": " << slider.getRefusalShown();
        }
    }

    // Percent knobs say what a bare number is, beside rumo-render's reading of it.
    EXPECT_TRUE (knob (Params::drive).slider.getTooltip().contains ("reads 0.6 as 60 %"));
}

// A refusal's bubble, laid out as the framework's bubble lays it (balanced lines, 256
// wide), never breaks a number from its unit; it goes as soon as a good value is typed.
TEST_F (EditorFixture, ARefusalKeepsEachNumberWithItsUnitAndGoesWithTheNextGoodValue)
{
    open();
    const struct
    {
        const char* id;
        const char* refused;
        const char* good; // the value shown before included, which changes nothing
    } cases[] = {
        { Params::drive, "150%", "45" },   { Params::tone, "20 kHz", "3" }, { Params::tone, "3 s", "2.5 kHz" },
        { Params::decay, "50 ms", "1.2" }, { Params::volume, "-70", "-5" },
    };

    for (const auto& c : cases)
    {
        auto& slider = knob (c.id).slider;
        typeInto (slider, c.refused);
        const auto refusal = slider.getRefusalShown();
        ASSERT_TRUE (refusal.isNotEmpty()) << c.refused;

        const auto text = peln::ui::KnobSlider::refusalText (refusal);
        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (text, 256.0f);
        const auto shown = text.getText();
        // Starts at 1 because a break is looked at from the line it opens, and the first line has
        // none before it. Trimming leaves the characters next to the break: "20" at the end of one
        // line and "kHz" at the start of the next would count as a split.
        for (int line = 1; line < layout.getNumLines(); ++line)
        {
            const auto before = shown.substring (0, layout.getLine (line).stringRange.getStart()).trimEnd();
            const auto after = shown.substring (layout.getLine (line).stringRange.getStart()).trimStart();
            const auto split = juce::CharacterFunctions::isDigit (before.getLastCharacter()) &&
                               (juce::CharacterFunctions::isLetter (after[0]) || after[0] == '%');
            EXPECT_FALSE (split) << c.refused << ": \"" << before << "\" / \"" << after << "\"";
        }
        // The bubble's text may swap a space for a no-break one and nothing else: with those
        // swapped back it must equal the plain refusal.
        EXPECT_EQ (shown.replaceCharacter (peln::ui::KnobSlider::noBreakSpace, ' '), refusal) << "the same words";

        typeInto (slider, c.good);
        EXPECT_TRUE (slider.getRefusalShown().isEmpty()) << c.refused << ", then " << c.good;
    }

    // A value moved by other means answers it too.
    auto& drive = knob (Params::drive).slider;
    typeInto (drive, "loud");
    ASSERT_TRUE (drive.getRefusalShown().isNotEmpty());
    drive.setValue (0.3, juce::sendNotificationSync);
    EXPECT_TRUE (drive.getRefusalShown().isEmpty());
}

TEST_F (EditorFixture, ChooserShowsTheCurrentProgramWithoutApplyingIt)
{
    const juce::StringArray names{ "Classic 808", "Long Boom", "Hard Knock", "Smooth Slide", "Distorted", "Soft Sub" };

    processor->setCurrentProgram (3);
    // Set after the program, which sets Sweep itself, and before the window opens. If opening
    // applied the shown program again, 0.11 would be gone by the last check.
    setPlainValue (*processor, Params::sweep, 0.11f);
    open();

    auto& box = presetBoxOf (*editor);
    const auto librarySounds = static_cast<int> (SoundLibrary::sounds().size());
    ASSERT_EQ (box.getNumItems(), 7 + librarySounds) << "the six presets, the library, then the action that saves one";
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (box.getItemText (i), names[i]);
        // Ids are the program's index plus one, because a ComboBox keeps 0 for no selection.
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
    EXPECT_EQ (box.getItemId (6 + librarySounds), PresetBar::savePresetId);
    EXPECT_EQ (box.getText(), "Smooth Slide (edited)") << "named, and marked: Sweep is not what it set";
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::sweep), 0.11f);
}

// The chooser marks the preset as edited while a value or setting it set differs,
// and only those: a value it leaves alone is not its own. Undoing back to what it
// set clears the mark. Its tooltip says which values it sets.
TEST_F (EditorFixture, TheChooserMarksAPresetEditedUntilItsValuesAreBack)
{
    open();
    auto& box = presetBoxOf (*editor);
    presetBoxOf (*editor).setSelectedId (3, juce::sendNotificationSync); // "Hard Knock": no Glide, no Volume
    editor->tick();
    EXPECT_EQ (box.getText(), "Hard Knock");
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_TRUE (box.getTooltip().contains ("\"Hard Knock\" sets Sweep, Punch, Decay, Tone and Drive; the others stay"))
        << box.getTooltip();

    setPlainValue (*processor, Params::glide, 0.9f);
    editor->tick();
    EXPECT_EQ (box.getText(), "Hard Knock") << "Glide is not the preset's";

    auto& decay = knobOf (*editor, Params::decay).slider;
    // A key press on the knob is an edit made in the window, so it leaves a step in the history
    // for the undo below to take back.
    decay.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    editor->tick();
    EXPECT_EQ (box.getText(), "Hard Knock (edited)");

    EXPECT_TRUE (processor->instance.getHistory().undo());
    editor->tick();
    EXPECT_EQ (box.getText(), "Hard Knock");
    EXPECT_EQ (box.getSelectedId(), 3);
}

TEST_F (EditorFixture, PickingAPresetMovesItsKnobsOnly)
{
    open();
    // Glide and Volume are not among the five values this preset sets. They get values of their
    // own here, which would be lost if the preset touched them.
    setPlainValue (*processor, Params::glide, 0.05f);
    setPlainValue (*processor, Params::volume, -20.0f);

    presetBoxOf (*editor).setSelectedId (3, juce::sendNotificationSync); // "Hard Knock"

    // Item id 3 is program 2. The knobs below are read without a tick, so they must follow their
    // parameters at once.
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_NEAR (knob (Params::sweep).slider.getValue(), 0.9, 1.0e-4);
    EXPECT_NEAR (knob (Params::punch).slider.getValue(), 0.8, 1.0e-4);
    EXPECT_NEAR (knob (Params::decay).slider.getValue(), 0.6, 1.0e-4);
    EXPECT_NEAR (knob (Params::tone).slider.getValue(), 4000.0, 0.05);
    EXPECT_NEAR (knob (Params::drive).slider.getValue(), 0.6, 1.0e-4);
    EXPECT_NEAR (knob (Params::glide).slider.getValue(), 0.05, 1.0e-4);
    EXPECT_NEAR (knob (Params::volume).slider.getValue(), -20.0, 1.0e-4);
}

TEST_F (EditorFixture, ChooserFollowsAHostProgramChange)
{
    open();
    processor->setCurrentProgram (4);
    editor->tick();
    EXPECT_EQ (presetBoxOf (*editor).getSelectedId(), 5);

    // Following is silent: an edit after the change survives the next ticks.
    setPlainValue (*processor, Params::drive, 0.1f);
    // If following the program meant choosing it again, one of these ticks would apply program 4
    // once more and put Drive back.
    editor->tick();
    editor->tick();
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::drive), 0.1f);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
}

// Opens, paints and closes the window a hundred times while another thread processes audio. The
// checks at the end show that no cycle chose another program or wrote an older value back.
TEST_F (EditorFixture, OpeningAndClosingWhileAudioRunsLosesNothing)
{
    // The program on the next line replaces this 2.5 with its own 3, which is the value the last
    // check expects.
    setPlainValue (*processor, Params::decay, 2.5f);
    processor->setCurrentProgram (1);

    std::atomic<bool> running{ true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            int block = 0;
            while (running)
            {
                // Every 20th block carries a note and the others no MIDI at all. Block 20 plays 36
                // + 20 = 56 and block 40 plays 36 + 40 % 24 = 52, so the notes stay within 36 to
                // 59.
                auto midi = ++block % 20 == 0 ? noteOn (36 + block % 24) : juce::MidiBuffer();
                processor->processBlock (buffer, midi);
            }
        });

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        open();
        editor->tick();
        (void) snapshot();
        close();
    }

    // Cleared before join(), which would otherwise wait for ever on the loop. The thread holds the
    // flag by reference, so it must have ended before this function returns.
    running = false;
    audio.join();

    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_NEAR (plainValue (*processor, Params::decay), 3.0f, 1.0e-4f) << "Long Boom's decay";
}

TEST_F (EditorFixture, SnapshotShowsTheThemeWhereTheLayoutFixesIt)
{
    open();
    const auto image = snapshot();
    const auto& theme = peln::ui::mutableTheme();

    // Lets each channel differ by up to 3 of 255, so small rounding differences pass. The channel
    // bytes widen to int before the subtraction, so a negative difference does not wrap.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3 &&
               std::abs (a.getBlue() - b.getBlue()) <= 3;
    };

    EXPECT_TRUE (near (image.getPixelAt (2, 2), theme.background)) << image.getPixelAt (2, 2).toDisplayString (true);
    // The point lies inside the meter, which spans x 486 to 538 and y 24 to 68. This test plays
    // nothing, so the bar shows its empty track.
    EXPECT_TRUE (near (image.getPixelAt (512, 40), theme.track)) << "meter bar, silent";

    // Sweep's value arc at 0.5 runs from the lower left up to twelve o'clock;
    // halfway up its left side it is the opaque accent.
    const auto k = peln::ui::KnobGeometry::compute ({ 18, 96, 86, 58 },
                                                    0.5f,
                                                    1.2f * juce::MathConstants<float>::pi,
                                                    2.8f * juce::MathConstants<float>::pi,
                                                    theme.knobTrackRatio);
    const auto angle = 1.75f * juce::MathConstants<float>::pi;
    const auto onArc = k.centre.getPointOnCircumference (k.arcRadius, angle);
    EXPECT_TRUE (near (image.getPixelAt ((int) onArc.x, (int) onArc.y), theme.accent))
        << image.getPixelAt ((int) onArc.x, (int) onArc.y).toDisplayString (true);

    // The far end of the track, past the value, is the track colour.
    const auto onTrack = k.centre.getPointOnCircumference (k.arcRadius, 2.5f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (near (image.getPixelAt ((int) onTrack.x, (int) onTrack.y), theme.track));
}

TEST_F (EditorFixture, CachedPartsPaintTheSamePixelsAsDrawingThem)
{
    // Counts pixels that differ at all, with no tolerance. The loops run over the first image's
    // size, so both images must have the same one.
    auto countDiffering = [] (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
        return differing;
    };

    // Paints twice into one image, because a part that keeps a cached picture may fill it on the
    // first pass; the second pass then shows what the cache gives back.
    auto paintTwice = [] (juce::Component& component)
    {
        juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), true);
        for (int i = 0; i < 2; ++i)
        {
            juce::Graphics g (image);
            component.paintEntireComponent (g, true);
        }
        return image;
    };

    open();
    juce::Image background (juce::Image::RGB, 720, 400, true);
    {
        // The enclosing braces end the Graphics, and with it the drawing, before the pixels are
        // read.
        juce::Graphics g (background);
        editor->paintBackground (g);
    }
    juce::Image cachedBackground (juce::Image::RGB, 720, 400, true);
    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics g (cachedBackground);
        // The second turn paints from whatever the first one kept, and must still match the
        // background drawn directly above.
        editor->paint (g);
    }
    EXPECT_EQ (countDiffering (background, cachedBackground), 0);

    // Taken before the keyboard's buffer is switched off below. In the other order both pictures
    // would be drawn without it and comparing them would prove nothing.
    const auto withCaches = paintTwice (*editor);
    keyboardOf (*editor).setBufferedToImage (false);
    EXPECT_EQ (countDiffering (paintTwice (*editor), withCaches), 0);
}

TEST_F (EditorFixture, ZAndXMoveTheComputerKeysByOctavesFromNote72)
{
    open();
    auto& keys = editor->getComputerKeys();
    auto& keyboard = keyboardOf (*editor);
    EXPECT_EQ (keys.getOctave(), 6) << "the computer keys start at note 72";

    // Wherever they go, the keyboard shows every key they play, clear of its scroll arrows.
    const auto keysShown = [this] { return computerKeysShown (*editor); };

    const juce::KeyPress z ('z'), x ('x');
    EXPECT_TRUE (keys.keyPressed (x, &keyboard));
    EXPECT_EQ (keys.getOctave(), 7);
    EXPECT_TRUE (keysShown());

    // Twelve presses from octave 7 are more than the seven there is room for: the surplus ones
    // must leave it at 0, with the keys still in view.
    for (int i = 0; i < 12; ++i)
    {
        keys.keyPressed (z, &keyboard);
        EXPECT_TRUE (keysShown()) << "octave " << keys.getOctave();
    }
    EXPECT_EQ (keys.getOctave(), 0) << "note 0 at the lowest";

    // The same upwards. At octave 9 the last key is 9 * 12 + 16 = 124; octave 10 would reach 136,
    // past MIDI's highest note, 127.
    for (int i = 0; i < 12; ++i)
    {
        keys.keyPressed (x, &keyboard);
        EXPECT_TRUE (keysShown()) << "octave " << keys.getOctave();
    }
    EXPECT_EQ (keys.getOctave(), 9) << "its last key, note 124, at the highest";

    // With a modifier the letters are not the octave keys (Cmd+Z is undo).
    EXPECT_FALSE (keys.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), &keyboard));
    EXPECT_EQ (keys.getOctave(), 9);
}

// Each letter of the computer's keys is drawn whole on its own key: a white key's
// clear of the black keys beside it, which are drawn over it.
TEST_F (EditorFixture, TheComputersLettersSitClearOfTheBlackKeys)
{
    open();
    auto& keys = editor->getComputerKeys();
    auto& keyboard = keyboardOf (*editor);

    // Octave 3 starts at note 36, the lowest key in view when the window opens, so the letters are
    // checked after a move as well.
    for (const auto octave : { ComputerKeys::defaultOctave, 3 })
    {
        keys.setOctave (octave);
        for (int i = 0; i < ComputerKeys::span; ++i)
        {
            const auto note = octave * 12 + i;
            const auto area = keys.letterArea (i);
            const auto key = keyboard.getRectangleForKey (note);
            const auto letter = juce::String::charToString ((juce::juce_wchar) ComputerKeys::letters[i]).toUpperCase();
            const auto label = "octave " + std::to_string (octave) + ", " + letter.toStdString();

            EXPECT_TRUE (key.contains (area)) << label;
            // Lying inside the key is not enough: the area must also be as wide and as high as the
            // letter in its font.
            EXPECT_LE (peln::ui::textWidth (keys.labelFont(), letter), area.getWidth()) << label;
            EXPECT_LE (keys.labelFont().getHeight(), area.getHeight()) << label;
            if (juce::MidiMessage::isMidiNoteBlack (note))
                continue;

            // Where the letter's glyph goes, bottom-centred.
            const auto glyph =
                area.withSizeKeepingCentre (peln::ui::textWidth (keys.labelFont(), letter), area.getHeight())
                    .withTop (area.getBottom() - keys.labelFont().getHeight());
            // A neighbour can be white too, as between E and F or B and C; then nothing lies over
            // the key on that side.
            for (const auto beside : { note - 1, note + 1 })
            {
                if (juce::MidiMessage::isMidiNoteBlack (beside))
                {
                    EXPECT_FALSE (glyph.intersects (keyboard.getRectangleForKey (beside))) << label;
                }
            }
        }
    }
}

TEST_F (EditorFixture, TheScaleRowLoadsScalaFilesAsOneUndoStepAndSaysWhyAFileIsNoScale)
{
    const ScratchFolder scratch;
    const auto scale = justScaleWithoutItsSixth();
    const auto scaleFile = scratch.folder.getChildFile ("just major.scl");
    const auto mappingFile = scratch.folder.getChildFile ("white keys.kbm");
    const auto brokenFile = scratch.folder.getChildFile ("broken.scl");
    // Written with plain newlines, since replaceWithText would by default put a carriage return
    // before each, and the loaded texts are later compared character for character.
    ASSERT_TRUE (scaleFile.replaceWithText (scale.scale, false, false, "\n"));
    ASSERT_TRUE (mappingFile.replaceWithText (scale.mapping, false, false, "\n"));
    // Announces three notes but lists only one pitch, so it cannot be read as a scale.
    ASSERT_TRUE (brokenFile.replaceWithText ("! broken\nthree notes\n3\n100.0\n"));

    open();
    editor->setSoundPanelOpen (true);
    auto& row = tuningRowOf (*editor);
    EXPECT_EQ (row.scaleName.getText(), "Equal temperament");
    EXPECT_FALSE (row.equalButton.isEnabled());

    // Scale and mapping go in with one call and make one step: a single undo at the end takes both
    // away.
    ASSERT_TRUE (row.load (scaleFile, mappingFile).wasOk());
    EXPECT_EQ (processor->state.getMicrotuning().scale, scale.scale);
    EXPECT_EQ (processor->state.getMicrotuning().mapping, scale.mapping);
    EXPECT_EQ (row.scaleName.getText(), "just major");
    EXPECT_TRUE (row.equalButton.isEnabled());
    EXPECT_EQ (dialogOf (*editor), nullptr);

    // A file that is no scale says so and leaves the one in use.
    EXPECT_TRUE (row.load (brokenFile, {}).failed());
    ASSERT_NE (dialogOf (*editor), nullptr);
    EXPECT_TRUE (dialogOf (*editor)->getMessage().contains ("broken.scl")) << dialogOf (*editor)->getMessage();
    dialogOf (*editor)->choose (1);
    EXPECT_EQ (processor->state.getMicrotuning().scale, scale.scale);

    // Back to equal temperament, and each change undone as one step.
    row.equalButton.onClick();
    EXPECT_FALSE (processor->state.getMicrotuning().isSet());
    EXPECT_TRUE (processor->instance.getHistory().undo());
    // Undo changes the processor's state without going through the row, so the row's text is read
    // after a tick; load() above had updated it at once.
    editor->tick();
    EXPECT_EQ (processor->state.getMicrotuning().scale, scale.scale);
    EXPECT_EQ (row.scaleName.getText(), "just major");
    EXPECT_TRUE (processor->instance.getHistory().undo());
    editor->tick();
    EXPECT_FALSE (processor->state.getMicrotuning().isSet());
    EXPECT_EQ (row.scaleName.getText(), "Equal temperament");
}

// A keyboard mapping changes which key plays which degree: the row names it beside
// the scale while one is loaded, clear of the scale's name and the buttons.
TEST_F (EditorFixture, TheScaleRowShowsThatAKeyboardMappingIsLoaded)
{
    const ScratchFolder scratch;
    const auto scale = justScaleWithoutItsSixth();
    const auto scaleFile = scratch.folder.getChildFile ("just major.scl");
    const auto mappingFile = scratch.folder.getChildFile ("white keys.kbm");
    const auto unnamedFile = scratch.folder.getChildFile ("unnamed.kbm");
    ASSERT_TRUE (scaleFile.replaceWithText (scale.scale, false, false, "\n"));
    ASSERT_TRUE (mappingFile.replaceWithText (scale.mapping, false, false, "\n"));
    // Drops the first line, the comment that carries the mapping's name, so the row has to fall
    // back on a general text.
    ASSERT_TRUE (unnamedFile.replaceWithText (scale.mapping.fromFirstOccurrenceOf ("\n", false, false)));

    open();
    editor->setSoundPanelOpen (true);
    auto& row = tuningRowOf (*editor);
    EXPECT_FALSE (row.mappingName.isVisible()) << "equal temperament";

    ASSERT_TRUE (row.load (scaleFile, {}).wasOk());
    EXPECT_FALSE (row.mappingName.isVisible()) << "a scale alone";

    const struct
    {
        juce::File file;
        const char* shown; // the mapping's own name, from its first comment
    } mappings[] = { { mappingFile, "+ sixthless.kbm" }, { unnamedFile, "+ a keyboard mapping (.kbm)" } };
    for (const auto& mapping : mappings)
    {
        ASSERT_TRUE (row.load (scaleFile, mapping.file).wasOk());
        EXPECT_TRUE (row.mappingName.isVisible()) << mapping.shown;
        EXPECT_EQ (row.mappingName.getText(), mapping.shown);
        EXPECT_TRUE (row.mappingName.getTooltip().isNotEmpty());
        EXPECT_EQ (row.scaleName.getText(), "just major");

        const auto shown = row.mappingName.getBounds();
        EXPECT_TRUE (row.getLocalBounds().contains (shown));
        EXPECT_GE (shown.getWidth(),
                   peln::ui::textWidth (row.mappingName.getFont(), row.mappingName.getText()) +
                       static_cast<float> (row.mappingName.getBorderSize().getLeftAndRight()))
            << "the whole name";
        for (const auto* other :
             { static_cast<juce::Component*> (&row.scaleName), static_cast<juce::Component*> (&row.loadButton) })
            EXPECT_FALSE (shown.intersects (other->getBounds()));
    }

    // Undone back to the scale alone, the mapping's name goes.
    ASSERT_TRUE (processor->instance.getHistory().undo());
    ASSERT_TRUE (processor->instance.getHistory().undo());
    editor->tick();
    EXPECT_FALSE (processor->state.getMicrotuning().mapping.isNotEmpty());
    EXPECT_FALSE (row.mappingName.isVisible());
}

// The next scale chooser opens in the folder of the files the last one chose,
// whether they loaded or not; a fresh user's opens at home.
TEST_F (EditorFixture, TheScaleChooserOpensWhereItsLastFilesWere)
{
    const ScratchFolder scratch;
    const auto scale = justScaleWithoutItsSixth();
    const auto scales = scratch.folder.getChildFile ("scales"), mappings = scratch.folder.getChildFile ("mappings");
    ASSERT_TRUE (scales.createDirectory() && mappings.createDirectory());
    ASSERT_TRUE (scales.getChildFile ("just major.scl").replaceWithText (scale.scale, false, false, "\n"));
    ASSERT_TRUE (mappings.getChildFile ("white keys.kbm").replaceWithText (scale.mapping, false, false, "\n"));
    // Writes the defaults first, so the test starts as a fresh user whatever an earlier one left
    // in the file.
    ASSERT_TRUE (UserSettings::write ({}, UserSettings::file()).wasOk());
    // Reads the file again on each call, so the checks see what was saved and not just what the
    // window holds in memory.
    const auto startFolder = [] { return UserSettings::scaleStartFolder (UserSettings::read (UserSettings::file())); };
    EXPECT_EQ (startFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    open();
    editor->setSoundPanelOpen (true);
    auto& row = tuningRowOf (*editor);
    row.filesChosen ({ scales.getChildFile ("just major.scl") });
    EXPECT_EQ (processor->state.getMicrotuning().name, "just major");
    EXPECT_EQ (startFolder(), scales);

    // A mapping alone loads nothing and says why; its folder is still where the next look starts.
    row.filesChosen ({ mappings.getChildFile ("white keys.kbm") });
    ASSERT_NE (dialogOf (*editor), nullptr);
    dialogOf (*editor)->choose (1);
    EXPECT_EQ (startFolder(), mappings);
    EXPECT_EQ (UserSettings::read (UserSettings::file()).windowScale, UserSettings::defaultWindowScale)
        << "the other settings kept";

    // Puts the defaults back, or the next test to read this file would start from this one's
    // folders.
    ASSERT_TRUE (UserSettings::write ({}, UserSettings::file()).wasOk());
}
