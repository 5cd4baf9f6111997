/*
 * Checks undo and redo through the editor window. The tests open an editor on a processor, change
 * something, send the undo and redo keys, and compare snapshots of the processor's state or read
 * its history. What is done in the window must enter the history and what the host does must not.
 * The window itself catches up with the history at its next tick.
 */
#include "helpers/EditorFixture.h"
#include "state/Params.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// commandModifier is Cmd on macOS and Ctrl elsewhere.
const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress otherRedoKey ('y', juce::ModifierKeys::commandModifier, 0);
} // namespace

TEST_F (EditorFixture, EachThingDoneInTheWindowIsOneStepThatUndoesAndRedoes)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument because the table is built before the editor opens: the
        // controls are looked up when the action runs.
        std::function<void (EditorFixture&)> act;
    };

    const Case cases[] = {
        { "knob drag",
          [] (EditorFixture& f)
          {
              // What the knob's attachment does through a drag: one gesture, many values.
              auto* param = f.processor->parameters.getParameter (Params::decay);
              param->beginChangeGesture();
              for (const auto value : { 0.2f, 0.4f, 0.9f })
                  param->setValueNotifyingHost (value);
              param->endChangeGesture();
          } },
        { "typed knob value", [] (EditorFixture& f) { f.typeInto (f.knob (Params::tone).slider, "600 Hz"); } },
        { "preset load",
          [] (EditorFixture& f) { presetBoxOf (*f.editor).setSelectedId (5, juce::sendNotificationSync); } },
        { "preset step", [] (EditorFixture& f) { nextButtonOf (*f.editor).onClick(); } },
        { "settings change",
          [] (EditorFixture& f)
          { choiceOf (*f.editor, "Voice mode").combo.setSelectedItemIndex (1, juce::sendNotificationSync); } },
    };

    for (const auto& c : cases)
    {
        // A fresh processor starts with an empty history, so the count of 1 below is this case's
        // own.
        processor = makePreparedProcessor();
        open();
        const auto before = processor->state.snapshot();

        c.act (*this);
        const auto after = processor->state.snapshot();
        // An action that changed nothing would let the undo checks pass without proving anything.
        ASSERT_TRUE (after != before) << c.name;
        EXPECT_EQ (processor->instance.getHistory().getNumSteps(), 1) << c.name;

        EXPECT_TRUE (editor->keyPressed (undoKey));
        EXPECT_TRUE (processor->state.snapshot() == before) << c.name;
        EXPECT_TRUE (editor->keyPressed (redoKey));
        EXPECT_TRUE (processor->state.snapshot() == after) << c.name;
        // Undone once more, since the first redo left nothing for the other redo key to do.
        editor->keyPressed (undoKey);
        EXPECT_TRUE (editor->keyPressed (otherRedoKey));
        EXPECT_TRUE (processor->state.snapshot() == after) << c.name;

        // What the window shows follows the history.
        editor->keyPressed (undoKey);
        editor->tick();
        EXPECT_EQ (presetBoxOf (*editor).getSelectedId(), 1) << c.name;
        EXPECT_EQ (choiceOf (*editor, "Voice mode").combo.getSelectedItemIndex(), 0) << c.name;
        close();
    }
}

TEST_F (EditorFixture, WhatTheHostDoesNeverEntersTheHistory)
{
    open();
    const auto state = stateOf (*processor);

    for (auto* param : processor->getParameters())
        param->setValueNotifyingHost (0.3f); // automation
    processor->setCurrentProgram (4);
    processor->state.setSettings ({ Settings::VoiceMode::mono, 7 }, juce::dontSendNotification);
    restore (*processor, state);
    // Some blocks and a tick go by, so a step recorded late would still show in the check below.
    processSilence (*processor, 4);
    editor->tick();

    EXPECT_FALSE (processor->instance.getHistory().canUndo());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z'))) << "plain z is the keyboard's, not undo";
}

TEST_F (EditorFixture, AnEditAfterUndoReplacesWhatCouldBeRedone)
{
    open();
    typeInto (knob (Params::sweep).slider, "10 %");
    typeInto (knob (Params::sweep).slider, "20 %");
    EXPECT_EQ (processor->instance.getHistory().getNumSteps(), 2);

    editor->keyPressed (undoKey);
    typeInto (knob (Params::punch).slider, "90 %");
    EXPECT_FALSE (processor->instance.getHistory().canRedo());
    EXPECT_NEAR (plainValue (*processor, Params::sweep), 0.1f, 1.0e-6f);

    // Two steps are left, Sweep to 10 % and Punch to 90 %, so two undos reach a fresh processor's
    // values.
    editor->keyPressed (undoKey);
    editor->keyPressed (undoKey);
    EXPECT_TRUE (processor->state.snapshot().values == makePreparedProcessor()->state.snapshot().values);
}
