// The main of every test program: the library is started before main, as in the game.
#include <gtest/gtest.h>

#include "base/startup.h"

int main(int argc, char** argv)
{
    MacStartupTouch();
    // Death tests re-run the program, so threads started by other tests cannot deadlock them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
