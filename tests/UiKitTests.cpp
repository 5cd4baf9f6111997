/*
 * Pins the interface kit to exact numbers: colours, fonts, knob geometry, control layout, meter
 * movement and the fit of dialog buttons. The tests set sizes and levels directly and read bounds
 * and values back, without opening a window. Expected colours mostly come from the one shared
 * theme, whose own values the first test fixes. Controls bound to parameters are declared after
 * the processor they read from, so they are destroyed before it.
 */
#include "PluginEditor.h"
#include "state/Params.h"
#include "ui/DialogPanel.h"
#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"
#include "ui/PelnLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

using namespace peln::ui;

TEST (Theme, SharedInstanceHoldsTheObsidianValues)
{
    auto& theme = mutableTheme();
    // Both calls must give the same object, as a change made through one reference has to reach
    // everyone who reads the theme.
    EXPECT_EQ (&theme, &mutableTheme());
    EXPECT_EQ (theme.background.getARGB(), 0xff0c0c0eu);
    EXPECT_EQ (theme.accent.getARGB(), 0xffe8b24cu);
    EXPECT_EQ (theme.success.getARGB(), 0xff8fcb6eu);
    EXPECT_EQ (theme.knobTrackRatio, 0.16f);
    EXPECT_EQ (theme.fontXL, 22.0f);
    EXPECT_EQ (theme.fontXS, 10.0f);
}

TEST (Theme, FontFactoriesBuildTheRequestedFaces)
{
    const auto mono = monoFont (10.0f, true);
    EXPECT_TRUE (mono.isBold());
    EXPECT_FLOAT_EQ (mono.getHeight(), 10.0f);
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    EXPECT_TRUE (sansFont (22.0f, true).isBold());
    EXPECT_FALSE (sansFont (11.0f, false).isBold());
    EXPECT_EQ (sansFont (11.0f, false).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST (LookAndFeel, SetsTheFourteenKitColours)
{
    PelnLookAndFeel lnf;
    const auto& t = mutableTheme();

    // Only two entries are not plain theme colours: the clear text box outline and the menu
    // highlight, which is the accent e8b24c at an alpha of 0x40, about a quarter.
    const std::pair<int, juce::Colour> expected[] = {
        { juce::ResizableWindow::backgroundColourId, t.background },
        { juce::Slider::textBoxTextColourId, t.text },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, t.text },
        { juce::ComboBox::backgroundColourId, t.background },
        { juce::ComboBox::textColourId, t.text },
        { juce::ComboBox::outlineColourId, t.outline },
        { juce::ComboBox::arrowColourId, t.accent },
        { juce::PopupMenu::backgroundColourId, t.panel },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x40e8b24c) },
        { juce::TextButton::buttonColourId, t.panel },
        { juce::TextButton::buttonOnColourId, t.accent },
        { juce::TextButton::textColourOffId, t.textMuted },
        { juce::TextButton::textColourOnId, t.background },
    };

    for (const auto& [id, colour] : expected)
        EXPECT_EQ (lnf.findColour (id).getARGB(), colour.getARGB()) << std::hex << id;

    EXPECT_EQ (t.surface.brighter (0.1f).getARGB(), 0xff2e2e32u) << "the knob face colour";
}

TEST (KnobGeometry, WorkedExampleFor86By58)
{
    // The numbers follow from the size: a margin of 6 on each side leaves 74 by 46, half the
    // shorter side is the radius 23, 0.16 of that is the arc width 3.68, and the arc's centre line
    // lies half that width further in, at 21.16.
    const auto k = KnobGeometry::compute (
        { 0, 0, 86, 58 }, 0.5f, 1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, 0.16f);

    EXPECT_EQ (k.bounds, juce::Rectangle<float> (6.0f, 6.0f, 74.0f, 46.0f));
    EXPECT_FLOAT_EQ (k.radius, 23.0f);
    EXPECT_EQ (k.centre, juce::Point<float> (43.0f, 29.0f));
    EXPECT_FLOAT_EQ (k.arcWidth, 3.68f);
    EXPECT_FLOAT_EQ (k.arcRadius, 21.16f);
    EXPECT_FLOAT_EQ (k.faceRadius, 16.744f);
    // The pointer is given relative to the knob's centre and before rotation: x is minus half the
    // width, which centres it, and a negative y points up.
    EXPECT_FLOAT_EQ (k.pointer.getX(), -1.1776f);
    EXPECT_FLOAT_EQ (k.pointer.getWidth(), 2.3552f);
    EXPECT_FLOAT_EQ (k.pointer.getY(), -14.73472f);
    EXPECT_FLOAT_EQ (k.pointer.getHeight(), 8.104096f);
    EXPECT_FLOAT_EQ (k.pointerCorner, 1.1776f);
    // Halfway between 1.2 pi and 2.8 pi is 2 pi, a full turn. Sine and cosine are compared because
    // they don't care how many turns the angle holds.
    EXPECT_NEAR (std::sin (k.valueAngle), 0.0f, 1.0e-5f) << "points straight up";
    EXPECT_NEAR (std::cos (k.valueAngle), 1.0f, 1.0e-5f);
}

TEST (KnobGeometry, TinyAreasCollapseOntoTheCentre)
{
    // With a margin of 6 on each side, 12 leaves exactly nothing, while 5 and 0 would go negative
    // if the size were not held at zero.
    for (const auto side : { 12, 5, 0 })
    {
        const auto k = KnobGeometry::compute ({ 10, 20, side, side }, 1.0f, 1.0f, 2.0f, 0.16f);
        EXPECT_EQ (k.radius, 0.0f);
        EXPECT_EQ (k.arcWidth, 0.0f);
        EXPECT_EQ (k.faceRadius, 0.0f);
        EXPECT_EQ (k.pointer.getWidth(), 0.0f);
    }
}

TEST (LabeledControls, KnobGivesCaptionSixteenAndTheRestToTheSlider)
{
    RumoProcessor processor;

    LabeledKnob knob (processor.parameters, Params::decay, "DECAY");
    knob.setSize (86, 90);
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 86, 16));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 16, 86, 74));
    EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), "1.20 s") << "bound to the parameter";

    // The caption is served first: with only 10 of its 16 pixels available it takes them all, and
    // the slider gets a height of 0, not a negative one.
    knob.setSize (86, 10);
    EXPECT_EQ (knob.label.getHeight(), 10);
    EXPECT_EQ (knob.slider.getHeight(), 0);

    // An id that no parameter has must still give a usable control with its caption.
    LabeledKnob unbound (processor.parameters, "nope", "NOPE");
    unbound.setSize (86, 90);
    EXPECT_EQ (unbound.label.getText(), "NOPE");
}

TEST (LabeledControls, ComboBoxSitsUnderItsCaptionAndShrinksToNothing)
{
    RumoProcessor processor;
    LabeledCombo combo (processor.parameters, Params::tone, "TONE");
    EXPECT_EQ (combo.combo.getNumItems(), 0) << "a continuous parameter has no choices";

    // The box keeps 2 pixels free at each side, starts 18 below the caption and ends 8 above the
    // bottom: at a height of 60 that is 16 + 18 = 34 down to 52, so 18 high. At a height of 10 the
    // caption shrinks to 10, which puts the box at 28 with no height.
    const struct
    {
        int w, h;
        juce::Rectangle<int> box;
    } cases[] = {
        { 100, 42, { 2, 34, 96, 0 } },
        { 100, 60, { 2, 34, 96, 18 } },
        { 4, 60, { 2, 34, 0, 18 } },
        { 100, 10, { 2, 28, 96, 0 } },
    };

    for (const auto& c : cases)
    {
        combo.setSize (c.w, c.h);
        EXPECT_EQ (combo.combo.getBounds(), c.box) << c.w << " x " << c.h;
    }
}

TEST (LabeledControls, CaptionStyleReturnsAfterALookAndFeelChange)
{
    RumoProcessor processor;
    LabeledKnob knob (processor.parameters, Params::sweep, "SWEEP");
    PelnLookAndFeel lnf;

    // Both are set to something else first, so the checks below can pass only if the change of
    // look restores the style.
    knob.label.setFont (sansFont (30.0f, false));
    knob.label.setColour (juce::Label::textColourId, juce::Colours::red);
    knob.setLookAndFeel (&lnf);

    EXPECT_TRUE (knob.label.getFont().isBold());
    EXPECT_FLOAT_EQ (knob.label.getFont().getHeight(), mutableTheme().fontM);
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), mutableTheme().textMuted);
    // The look is declared after the knob and so is destroyed first; the knob has to let go of it
    // before that.
    knob.setLookAndFeel (nullptr);
}

TEST (Meter, MapsLevelsToTheBar)
{
    MeterLevels levels;
    // The bar is linear in decibels from -60 to 0: a peak of 0.5 is -6.02 dB, and 1 - 6.02 / 60
    // gives 0.8997. Levels at or below 0.001 read 0, anything above 1 is held at 1, and a negative
    // or NaN peak reads as empty.
    const struct
    {
        float peak, expected;
    } cases[] = { { 0.0f, 0.0f },    { 1.0f, 1.0f },
                  { 0.5f, 0.8997f }, { 0.001f, 0.0f },
                  { 0.0001f, 0.0f }, { 4.0f, 1.0f },
                  { -1.0f, 0.0f },   { std::numeric_limits<float>::quiet_NaN(), 0.0f } };

    for (const auto& c : cases)
    {
        levels.peak = c.peak;
        EXPECT_NEAR (MeterComponent::targetFor (levels, MeterComponent::peak), c.expected, 1.0e-4f) << c.peak;
    }

    // Nine fills half the bar, which on a straight scale puts the top at 18, so 40 is held at 1.
    levels.auxAmount = 9.0f;
    EXPECT_FLOAT_EQ (MeterComponent::targetFor (levels, MeterComponent::auxAmount), 0.5f);
    levels.auxAmount = 40.0f;
    EXPECT_FLOAT_EQ (MeterComponent::targetFor (levels, MeterComponent::auxAmount), 1.0f);
}

TEST (Meter, RisesAtOnceAndFallsByAFifthPerTick)
{
    MeterLevels levels;
    MeterComponent meter (levels, MeterComponent::peak, "OUT");
    meter.setSize (52, 44);
    EXPECT_EQ (meter.getBarBounds(), juce::Rectangle<float> (2.0f, 2.0f, 48.0f, 25.0f));

    // The meter watches this struct, so a new level written here shows up at the next tick.
    levels.peak = 1.0f;
    meter.tick();
    EXPECT_EQ (meter.getLevel(), 1.0f);

    levels.peak = 0.0f;
    const float expected[] = { 0.8f, 0.64f, 0.512f };
    for (const auto e : expected)
    {
        meter.tick();
        EXPECT_NEAR (meter.getLevel(), e, 1.0e-6f);
    }

    // These eight make eleven falling ticks in all: 0.8 to the power of 11 is about 0.086, while
    // ten would still leave 0.107.
    for (int i = 0; i < 8; ++i)
        meter.tick();
    EXPECT_LT (meter.getLevel(), 0.1f) << "below a tenth after 11 ticks";

    // The bar gives up 19 pixels of height in all, 44 leaving 25, so at 19 nothing remains.
    meter.setSize (52, 19);
    EXPECT_EQ (meter.getBarBounds().getHeight(), 0.0f);
}

// A button's words at the look's own font, on one line: drawn fitted, words wider
// than their button are shrunk onto two lines at half the size.
TEST (Dialog, EveryButtonHoldsItsWordsOnOneLineInsideThePanel)
{
    PelnLookAndFeel lnf;
    const std::vector<juce::StringArray> rows{
        { "OK" }, { "Replace", "Cancel" }, { "Change the Name", "Cancel" }, { "Choose Another Place", "Cancel" }
    };

    for (const auto& texts : rows)
    {
        DialogPanel dialog ("Save preset", "A reason.", texts, std::nullopt, nullptr);
        // Set before the size, so the layout that setSize triggers already runs with the kit's
        // look in place.
        dialog.setLookAndFeel (&lnf);
        dialog.setSize (720, 400);
        const auto label = texts.joinIntoString (" | ");

        for (int i = 0; i < dialog.getNumButtons(); ++i)
        {
            auto& button = dynamic_cast<juce::TextButton&> (dialog.getButton (i));
            EXPECT_GE (button.getWidth(), lnf.getTextButtonWidthToFitText (button, button.getHeight()))
                << label << ": " << button.getButtonText();
            EXPECT_TRUE (dialog.getPanelBounds().contains (button.getBounds())) << label;
            if (i > 0)
            {
                // Strictly less, so neighbouring buttons neither overlap nor touch.
                EXPECT_LT (dialog.getButton (i - 1).getRight(), button.getX()) << label << ": in their order";
            }
        }
        dialog.setLookAndFeel (nullptr);
    }
}
