#include "helpers/AssertionsFail.h"
#include "helpers/TestHelpers.h"
#include "presets/UserPresets.h"
#include "userfiles/UserSettings.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // Parameter attachments, editors and the framework's timers need a message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    const testing_helpers::AssertionsFail assertionsFail;

    // The user's own presets and settings stay out of the tests, and the tests
    // out of them: both live in a folder of this run's own.
    const testing_helpers::ScratchFolder user;
    const testing_helpers::ScopedEnvironment presets (UserPresets::folderVariable,
                                                      user.folder.getChildFile ("Presets").getFullPathName());
    const testing_helpers::ScopedEnvironment settings (
        UserSettings::fileVariable, user.folder.getChildFile ("PELN RUMO.settings").getFullPathName());

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
