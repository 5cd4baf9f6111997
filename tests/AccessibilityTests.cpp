/*
 * Checks that the editor window can be worked from the computer's keyboard: the order in which Tab
 * reaches the controls, what keys do to a focused knob, and the tip on the on-screen keyboard.
 * Every test calls open() before it touches the editor. The knob test sends keys to the slider but
 * reads the processor's parameter, so the link between the two is covered as well.
 */
#include "PluginEditor.h"
#include "helpers/EditorFixture.h"
#include "helpers/TestHelpers.h"
#include "state/Params.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

TEST_F (EditorFixture, TabGoesThroughTheControlsInReadingOrder)
{
    open();
    std::vector<juce::Component*> expected{
        &presetBoxOf (*editor), &previousButtonOf (*editor), &nextButtonOf (*editor), &scaleButtonOf (*editor)
    };
    for (size_t i = 0; i < Params::numParams; ++i)
        expected.push_back (&knob (Params::specs()[i].id).slider);
    expected.insert (expected.end(),
                     { &choiceOf (*editor, "Voice mode").combo,
                       &choiceOf (*editor, "Bend range").combo,
                       &soundButtonOf (*editor),
                       &characterButtonOf (*editor),
                       &keyboardOf (*editor) });

    // Comparing whole vectors checks the number of controls as well as their order, so one extra
    // focusable control fails it.
    EXPECT_EQ (juce::KeyboardFocusTraverser().getAllComponents (editor.get()), expected);

    // The open sound panel's controls come after its button, row by row.
    editor->setSoundPanelOpen (true);
    // The keyboard and then the character button come off the end, because the panel's controls
    // belong between the sound button and these two; both go back on below.
    expected.pop_back();
    expected.pop_back();
    for (const auto& spec : Settings::specs())
    {
        if (spec.place != Settings::Place::panel)
            continue;
        const juce::String what (spec.what);
        // The spec's text gets a capital to match the title a row is looked up by: "bend range"
        // would become "Bend range".
        const auto title = what.substring (0, 1).toUpperCase() + what.substring (1);
        expected.push_back (spec.isNumeric() ? static_cast<juce::Component*> (&numberOf (*editor, title).slider)
                                             : &choiceOf (*editor, title).combo);
    }
    // Then the scale's: equal temperament only when a scale is there to leave.
    expected.insert (expected.end(),
                     { &tuningRowOf (*editor).loadButton, &characterButtonOf (*editor), &keyboardOf (*editor) });
    EXPECT_EQ (juce::KeyboardFocusTraverser().getAllComponents (editor.get()), expected);

    // The character panel's controls come after its own button, in their table's
    // order, the sound panel shut.
    editor->setCharacterPanelOpen (true);
    // Takes off the load button, character button and keyboard (the 3) and one entry for each
    // panel setting, which leaves the list ending at the sound button. That holds while inPanel()
    // has as many entries as the loop above added.
    expected.resize (expected.size() - 3 - editor->getSettingsBand().inPanel().size());
    expected.push_back (&characterButtonOf (*editor));
    for (auto* control : editor->getSettingsBand().inCharacter())
        expected.push_back (control->getSpec().isNumeric()
                                ? static_cast<juce::Component*> (&dynamic_cast<SettingNumber&> (*control).slider)
                                : &dynamic_cast<SettingChoice&> (*control).combo);
    expected.push_back (&keyboardOf (*editor));
    EXPECT_EQ (juce::KeyboardFocusTraverser().getAllComponents (editor.get()), expected);
}

TEST_F (EditorFixture, AFocusedKnobMovesByKeysAndEachKeyIsOneUndoStep)
{
    open();
    auto& decay = knob (Params::decay).slider;
    const auto* spec = Params::find (Params::decay);
    const auto at = [&] (double proportion)
    { return static_cast<float> (decay.proportionOfLengthToValue (proportion)); };

    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    // Steps are shares of the knob's travel: 0.01 for an arrow, 0.001 with shift, 0.1 for a page.
    // Page down from 0.05 would land at -0.05, so it stops at the minimum.
    const struct
    {
        const char* name;
        juce::KeyPress key;
        double from;
        float expected;
    } cases[] = {
        { "up, a step", up, 0.5, at (0.51) },
        { "right, a step", juce::KeyPress (juce::KeyPress::rightKey), 0.5, at (0.51) },
        { "down, a step", down, 0.5, at (0.49) },
        { "shift up, a fine step",
          juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0),
          0.5,
          at (0.501) },
        { "page up, a coarse step", juce::KeyPress (juce::KeyPress::pageUpKey), 0.5, at (0.6) },
        { "page down at the bottom stays", juce::KeyPress (juce::KeyPress::pageDownKey), 0.05, spec->min },
        { "home, the lowest", juce::KeyPress (juce::KeyPress::homeKey), 0.5, spec->min },
        { "end, the highest", juce::KeyPress (juce::KeyPress::endKey), 0.5, spec->max },
        { "delete, the default", juce::KeyPress (juce::KeyPress::deleteKey), 0.9, spec->defaultValue },
    };

    for (const auto& c : cases)
    {
        // Sent synchronously, so the parameter holds the start value before the key arrives.
        decay.setValue (decay.proportionOfLengthToValue (c.from), juce::sendNotificationSync);
        EXPECT_TRUE (decay.keyPressed (c.key)) << c.name;
        EXPECT_NEAR (plainValue (*processor, Params::decay), c.expected, 1.0e-4f) << c.name;
    }

    // Two steps are two undo steps, each putting back one.
    decay.setValue (decay.proportionOfLengthToValue (0.5), juce::sendNotificationSync);
    const auto start = plainValue (*processor, Params::decay);
    decay.keyPressed (up);
    const auto afterOne = plainValue (*processor, Params::decay);
    decay.keyPressed (up);
    // From 0.5 the two keys reach 0.51 and 0.52, so the first undo must land on 0.51. Had the
    // presses merged into one step, it would land on 0.5.
    EXPECT_TRUE (processor->instance.getHistory().undo());
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::decay), afterOne);
    EXPECT_TRUE (processor->instance.getHistory().undo());
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::decay), start);

    // The undo keys pass through a focused knob to the window.
    EXPECT_FALSE (decay.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    // Return and Space open its value box: a real window's test, where the box can take the focus.
}

// The framework's keyboard is no tooltip client; the window's tooltips know it.
TEST_F (EditorFixture, TheKeyboardHasATipSayingHowTheComputerPlaysIt)
{
    open();
    Tooltips* tooltips = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* window = dynamic_cast<Tooltips*> (child))
            tooltips = window;
    // Stops the test here, as the next line would go through a null pointer.
    ASSERT_NE (tooltips, nullptr);

    const auto tip = tooltips->getTipFor (keyboardOf (*editor));
    EXPECT_TRUE (tip.contains ("Z and X")) << tip;
    // The description is what a screen reader speaks, so it must match the tip.
    EXPECT_EQ (keyboardOf (*editor).getDescription(), tip);
}
