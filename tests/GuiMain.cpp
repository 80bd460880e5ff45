// The GUI tests run on Qt's offscreen platform, whatever display the machine has; a build with
// TEST_SCALE_FACTOR runs them at that device pixel ratio.
#include "TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef TEST_SCALE_FACTOR
    setenv("QT_SCALE_FACTOR", TEST_SCALE_FACTOR, 1);
#endif
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    const int failed = RUN_ALL_TESTS();
    Application->Finalize();
    return failed;
}
