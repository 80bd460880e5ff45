// The GUI tests run on Qt's offscreen platform, whatever display the machine has; a build with
// TEST_SCALE_FACTOR runs them at that device pixel ratio. Qt's file dialog keeps its recent
// folders in the user's configuration; the tests give it a folder in the build instead.
#include "TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef TEST_SCALE_FACTOR
    setenv("QT_SCALE_FACTOR", TEST_SCALE_FACTOR, 1);
#endif
    setenv("XDG_CONFIG_HOME", TEST_CONFIG_HOME, 1);
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    const int failed = RUN_ALL_TESTS();
    Application->Finalize();
    return failed;
}
