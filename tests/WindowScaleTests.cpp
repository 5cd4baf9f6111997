#include "helpers/EditorFixture.h"
#include "userfiles/UserSettings.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// An editor whose user settings live in a folder of the test's own.
struct WindowScaleFixture : EditorFixture, ScratchFolder
{
    juce::File settingsFile = folder.getChildFile ("PELN RUMO.settings");
    ScopedEnvironment settingsOverride{ UserSettings::fileVariable, settingsFile.getFullPathName() };
};

// The mean difference per channel of two images of one size, 0..255.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                   std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}
} // namespace

TEST_F (WindowScaleFixture, EveryScaleSizesTheWindowKeepsTheLayoutAndIsRemembered)
{
    open();
    EXPECT_EQ (editor->getWindowScale(), 100);
    EXPECT_FALSE (presetBoxOf (*editor).isTransformed());

    for (const auto percent : UserSettings::windowScales)
    {
        editor->setWindowScale (percent);
        const auto scale = static_cast<float> (percent) / 100.0f;
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 720 * percent / 100, 400 * percent / 100));
        EXPECT_EQ (presetBoxOf (*editor).getBounds(), juce::Rectangle<int> (546, 32, 152, 28)) << percent;
        const auto onScreen = presetBoxOf (*editor).getBoundsInParent();
        EXPECT_NEAR (onScreen.getX(), 546 * scale, 1.0) << percent;
        EXPECT_NEAR (onScreen.getBottom(), 60 * scale, 1.0) << percent;
        EXPECT_NEAR (onScreen.getWidth(), 152 * scale, 1.0) << percent;
        EXPECT_EQ (scaleButtonOf (*editor).getButtonText(), juce::String (percent) + " %");
        EXPECT_EQ (UserSettings::read (settingsFile).windowScale, percent);
    }

    // A new window opens at the last scale chosen; the instance's state knows nothing of it.
    const auto state = stateOf (*processor);
    editor->setWindowScale (150);
    EXPECT_EQ (stateOf (*processor), state);
    close();
    open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1080, 600));

    // Something that is not an offered scale changes nothing; a damaged file gives 100 %.
    editor->setWindowScale (300);
    EXPECT_EQ (editor->getWindowScale(), 150);
    settingsFile.replaceWithText ("windowScale=3000");
    close();
    open();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 720, 400));
}

// The 200 % window is compared with the 100 % window drawn at twice the size by
// the framework's own scaling, which draws every vector and glyph at the final
// pixels, and with the 100 % picture stretched to that size. The scaled window
// is far closer to the first: it is drawn at its pixels, never stretched.
TEST_F (WindowScaleFixture, At200PercentTheWindowIsDrawnCrisply)
{
    open();
    const auto drawnAtTwice = snapshot (2.0f);
    const auto stretched = snapshot (1.0f).rescaled (1440, 800, juce::Graphics::highResamplingQuality);

    editor->setWindowScale (200);
    const auto scaled = snapshot (1.0f);
    ASSERT_EQ (scaled.getBounds(), drawnAtTwice.getBounds());

    const auto toCrisp = meanDifference (scaled, drawnAtTwice);
    const auto toStretched = meanDifference (scaled, stretched);
    EXPECT_LT (toCrisp, 0.5) << "against the framework's 2x drawing";
    EXPECT_GT (toStretched, 4.0 * toCrisp) << "against the stretched picture";
    RecordProperty ("meanDifferenceToCrisp", juce::String (toCrisp, 3).toStdString());
    RecordProperty ("meanDifferenceToStretched", juce::String (toStretched, 3).toStdString());
    std::cout << "mean difference to the 2x drawing " << toCrisp << ", to the stretched picture " << toStretched
              << "\n";
}
