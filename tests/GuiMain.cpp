// The GUI tests run on Qt's offscreen platform, whatever display the machine has.
#include "platform/TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    const int failed = RUN_ALL_TESTS();
    Application->Finalize();
    return failed;
}
