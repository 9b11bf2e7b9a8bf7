// The panels that set the game up, through the real program: the game menu and its pages, the
// key configuration, the character panel and the help screen, each shot while open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/picture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
TEST(GamePanels, TheMenuTheCharacterPanelAndTheHelpScreenOpenAndShow)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string shots = PlayShotsFolder("GamePanels");
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run = RunMxtool(dir, "play '" + source + "/tests/play/game_panels.play' --shots '" + shots +
                                           "' --seconds 240 -- -w -ns -seed 1");
    std::filesystem::create_directories(shots);
    std::ofstream(shots + "/game_panels.play.log") << run.out << run.err;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    for (const char* line :
         {"menu page 0", "menu entry 2 ReturnToGame action *", "menu page 1", "menu entry 1 KeysAndButtons action",
          "panel keyconfig open", "panel keyconfig closed", "charpanel name Hero", "charpanel level 1 0",
          "panel help open", "panel help closed"})
        EXPECT_FALSE(LinesStarting(run.out, line).empty()) << line << " in\n" << run.out;

    auto shot = [&](const char* name)
    {
        Picture p;
        std::string why;
        EXPECT_TRUE(PictureLoad(shots + "/" + name + ".png", &p, &why)) << why;
        return p;
    };
    const Picture closed = shot("closed");
    ASSERT_EQ(closed.width, 800);
    // Each panel changes the part of the frame it takes (the menu's entries are pictures the
    // sample does not draw yet: its lines above tell it).
    const Region leftHalf{0, 0, 400, 520}, world{0, 0, 800, 520};
    EXPECT_GT(PictureDiffers(closed, shot("character"), leftHalf), 0.01);
    EXPECT_GT(PictureDiffers(closed, shot("help"), world), 0.01);
    EXPECT_GT(PictureDiffers(closed, shot("keyconfig"), world), 0.01);
    // The menu's column of entry pictures over the middle of the world.
    const Region column{150, 100, 650, 420};
    EXPECT_GT(PictureDiffers(closed, shot("gamemenu"), column), 0.01);
    EXPECT_GT(PictureDiffers(shot("gamemenu"), shot("options"), column), 0.01);
    // Ten steps right on the video page's gamma; the light quality's right arrow wraps High to
    // Low, and the world beside the menu changes in the same frame.
    EXPECT_FALSE(LinesStarting(run.out, "menu entry 5 Gamma slider 20/21 *").empty()) << run.out;
    EXPECT_FALSE(LinesStarting(run.out, "menu entry 2 LightQuality choice 0/3 *").empty()) << run.out;
    const Region besideTheMenu{0, 0, 140, 500};
    EXPECT_GT(PictureDiffers(shot("gamma"), shot("light"), besideTheMenu), 0.01);
}

// A key rebound on the key screen is written into the hero's key file and is still bound when
// the hero is played again after leaving for the main menu: K opens the inventory, I no longer.
TEST(GamePanels, AKeyReboundIsStillBoundInTheNextGame)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string shots = PlayShotsFolder("KeyRebind");
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run = RunMxtool(dir, "play '" + source + "/tests/play/key_rebind.play' --shots '" + shots +
                                           "' --seconds 240 -- -w -ns -seed 1");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // The second game: its bindings name K for the inventory's first slot, and only K opens it.
    const std::size_t second = run.out.find("screen charsel");
    ASSERT_NE(second, std::string::npos) << run.out;
    const std::string after = run.out.substr(second);
    EXPECT_NE(after.find("\nkey 1 1 75 K\n"), std::string::npos) << after;
    EXPECT_EQ(after.find(" 73 I\n"), std::string::npos) << after;
    // I pressed first left it closed (the script waits for that), K then opened it once.
    const std::size_t opened = after.find("panel inventory open");
    ASSERT_NE(opened, std::string::npos) << after;
    EXPECT_EQ(after.find("panel inventory open", opened + 1), std::string::npos) << after;
    Picture inventory;
    std::string why;
    EXPECT_TRUE(PictureLoad(shots + "/inventory.png", &inventory, &why)) << why;
}
} // namespace
