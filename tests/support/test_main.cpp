// The main of every test program: the library is started before main, as in the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/startup.h"

int main(int argc, char** argv)
{
    // A test program run by hand finds what CTest would hand it: the programs and staged sample
    // beside itself, the sources it was built from, and headless video and sound.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        setenv("MX_BIN_DIR", self.parent_path().c_str(), 0);
    setenv("MX_SOURCE_DIR", MX_TEST_SOURCE_DIR, 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    MacStartupTouch();
    // Death tests re-run the program, so threads started by other tests cannot deadlock them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
