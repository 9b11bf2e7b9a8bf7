// The library's shutdown at process exit writes the preferences back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/registry.h"
#include "support/temp_dir.h"

namespace
{
TEST(StartupDeathTest, NormalExitWritesThePreferences)
{
    // The death test's child runs this body again in a new process: it takes the parent's
    // folder from the environment instead of making its own.
    std::optional<TempDir> own;
    std::string folder;
    if (const char* inherited = std::getenv("MX_TEST_PREFS_FOLDER"))
        folder = inherited;
    else
    {
        own.emplace();
        folder = own->path().string();
        setenv("MX_TEST_PREFS_FOLDER", folder.c_str(), 1);
    }
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ZRegFreeAll();
    EXPECT_EXIT(
        {
            ZRegSaveValue("Morvex II", "Exit Test", 0, 77);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    unsetenv("MX_TEST_PREFS_FOLDER");
    std::ifstream in(folder + "/morvex2/org.morvex.Morvex II.prefs");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "#Current User\\Morvex II\\Exit Test\n77\n");
    ZRegFreeAll();
    unsetenv("XDG_CONFIG_HOME");
}
} // namespace
