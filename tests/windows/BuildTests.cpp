// The Windows build's own sound: the processor as MinGW-w64 compiled it gives the
// bits the Linux build pins, on every vector path this processor runs.

#include "helpers/PinnedRender.h"

#include <gtest/gtest.h>

TEST (WindowsBuild, EverySampleIsTheLinuxBuildsOnEveryPath)
{
    EXPECT_EQ (testing_helpers::pinnedRenderMismatches().joinIntoString ("; "), "");
}
