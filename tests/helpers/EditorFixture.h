#pragma once

#include "PluginEditor.h"
#include "helpers/TestHelpers.h"
#include "helpers/WindowParts.h"
#include "ui/LabeledKnob.h"

#include <gtest/gtest.h>

namespace testing_helpers
{
// Whether the keyboard shows every key the computer keys play, clear of its scroll arrows.
inline bool computerKeysShown (RumoEditor& editor)
{
    auto& keys = editor.getComputerKeys();
    auto& keyboard = keyboardOf (editor);
    const auto first = keyboard.getRectangleForKey (keys.getOctave() * 12);
    const auto last = keyboard.getRectangleForKey (keys.getOctave() * 12 + ComputerKeys::span - 1);
    const auto arrow = static_cast<float> (keyboard.getScrollButtonWidth());
    const auto left = keyboard.getLowestVisibleKey() > keyboard.getRangeStart() ? arrow : 0.0f;
    return first.getX() >= left && last.getRight() <= static_cast<float> (keyboard.getWidth()) - arrow;
}

// An editor opened on a prepared processor, closed as a host closes it.
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<RumoProcessor> processor = makePreparedProcessor();
    std::unique_ptr<RumoEditor> editor;

    void open() { editor.reset (dynamic_cast<RumoEditor*> (processor->createEditor())); }

    void close()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    void TearDown() override { close(); }

    peln::ui::LabeledKnob& knob (const char* paramId) { return knobOf (*editor, paramId); }

    // Types a value into a knob's value box, as a user does: a whole gesture.
    static void typeInto (juce::Slider& slider, const juce::String& text)
    {
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
            {
                box->setText (text, juce::sendNotificationSync);
                return;
            }
        FAIL() << "the knob has no value box";
    }

    juce::Image snapshot (float scale = 1.0f)
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }
};
} // namespace testing_helpers
