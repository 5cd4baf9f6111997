/*
 * Plants leftover folders under a scratch root, builds one InstanceTempFolder over them, and
 * checks what its construction clears, what subfolders it hands out and what its destruction
 * removes.
 */
#include "helpers/TestHelpers.h"
#include "userfiles/InstanceTempFolder.h"

#include <gtest/gtest.h>

TEST (InstanceTempFolder, HoldsTheInstancesFilesUntilItGoesAndClearsWhatDeadProcessesLeft)
{
    const testing_helpers::ScratchFolder scratch;
    const auto root = scratch.folder.getChildFile ("temporary files");

    // Left behind: by a process that no longer runs, by one that does (this one),
    // and something that names no process.
    const auto deadProcess = root.getChildFile ("2147483646-1"), liveProcess = root.getChildFile ("1-1"),
               unnamed = root.getChildFile ("stray");
    // create() also makes the missing parent folders, so all three leftovers exist before the
    // instance is built.
    for (const auto& folder : { deadProcess, liveProcess, unnamed })
        ASSERT_TRUE (folder.getChildFile ("Classic 808 C1.wav").create());

    // Declared outside the block: a juce::File is only a path, so it can still be queried once the
    // instance is gone.
    juce::File first, second;
    {
        InstanceTempFolder instance (root);
        EXPECT_FALSE (deadProcess.exists());
        EXPECT_FALSE (unnamed.exists());
        EXPECT_TRUE (liveProcess.exists()) << "another instance's files stay while it runs";

        first = instance.newSubfolder();
        second = instance.newSubfolder();
        ASSERT_TRUE (first.isDirectory() && second.isDirectory());
        EXPECT_NE (first, second) << "a file another program still reads is never overwritten";
        EXPECT_TRUE (first.isAChildOf (instance.getFolder()));
        // With a file inside, the folder's removal at the block's end has to be recursive.
        ASSERT_TRUE (first.getChildFile ("Hard Knock C1.wav").create());
    }

    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.getParentDirectory().exists()) << "the instance's folder goes with it";
    EXPECT_TRUE (liveProcess.exists());
}
