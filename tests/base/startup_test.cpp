// The library's shutdown at process exit writes the preferences back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/registry.h"
#include "support/temp_dir.h"

namespace
{
TEST(StartupDeathTest, NormalExitWritesThePreferences)
{
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ZRegFreeAll();
    // The child must see this test's folder, so it is forked, not started afresh.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            ZRegSaveValue("Morvex II", "Exit Test", 0, 77);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::ifstream in(config.file("morvex2/org.morvex.Morvex II.prefs"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "#Current User\\Morvex II\\Exit Test\n77\n");
    ZRegFreeAll();
    unsetenv("XDG_CONFIG_HOME");
}
} // namespace
