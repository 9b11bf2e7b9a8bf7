// The launcher as a new user meets it, through mxtool play on the sample data with folders of
// its own: the title, the main menu, creation at the fire, and the game that follows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class Launcher : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    ToolRun Play(const std::string& script, const std::string& options = "-w -ns")
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + dir_.file("shots") +
                                   " --seconds 150 -- " + options);
    }
    std::string Saves() const { return dir_.file("data") + "/morvex2/Save"; }
    TempDir dir_;
};

// The classic sample installation's rows: single player, the warden at the fire.
constexpr const char* kNewUser = "screen title 100\n"
                                 "shot title\n"
                                 "click 400 300\n"
                                 "screen main 50\n"
                                 "wait 2\n"
                                 "shot main\n"
                                 "click 400 210\n"
                                 "screen charcreate 50\n"
                                 "click 654 280\n"
                                 "wait 30\n"
                                 "type Hero\n"
                                 "shot create\n"
                                 "key Return\n"
                                 "screen play 300\n"
                                 "settings\n"
                                 "quit\n";
} // namespace

TEST_F(Launcher, ANewUserMakesACharacterAtTheFireAndTheGameStarts)
{
    const ToolRun run = Play(kNewUser);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    std::size_t at = 0;
    for (const char* step : {"module launcher\n", "screen title\n", "screen main\n", "screen charcreate\n",
                             "module client\n", "settings "})
    {
        at = out.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << " in\n" << out;
    }
    for (const char* line : {"settings NAME=Hero\n", "settings LauncherEntryMode=1\n",
                             "settings StartGameFlags=4\n", "settings WARDEN=1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    EXPECT_EQ(out.find("settings GAMETYPE="), std::string::npos) << out;
    const std::string save = Saves() + "/Hero.vrs";
    ASSERT_TRUE(std::filesystem::exists(save)) << out;
    EXPECT_EQ(std::filesystem::file_size(save), 335u);
    const ToolRun check = RunMxtool(dir_, "char check " + save);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The pictures of the screens are drawn, not blank (a screen's first frame is drawn the
    // pass after its note; the sample has no title art yet, so the title is not looked at).
    for (const char* shot : {"main", "create"})
    {
        const std::string colours = dir_.file(std::string(shot) + ".colours");
        ASSERT_EQ(RunShell("convert '" + dir_.file("shots") + "/" + shot +
                           ".png' -unique-colors -format '%w' info: > '" + colours + "'"),
                  0)
            << shot;
        EXPECT_GT(std::atoi(SlurpFile(colours).c_str()), 1) << shot;
    }
}

TEST_F(Launcher, ASecondRunListsTheCharacterAmongForeignFilesAndPlaysIt)
{
    std::filesystem::create_directories(Saves());
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + Saves() + "/Tester.vrs").status, 0);
    for (const char* junk : {"B?b.vrs", "Damaged.vrs", "notes.txt", "Two Words.vrs"})
        std::ofstream(Saves() + "/" + junk) << "not a character";
    // Single player with a save opens selection; the first entry is selected; Return plays it.
    const ToolRun run = Play("screen title 100\nclick 400 300\nscreen main 50\nclick 400 210\nscreen charsel 50\n"
                             "key Return\nscreen play 300\nsettings\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("settings NAME=Tester\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("settings LauncherEntryMode=1\n"), std::string::npos) << run.out;
    for (const char* junk : {"B?b.vrs", "Damaged.vrs", "notes.txt", "Two Words.vrs", "Tester.vrs"})
        EXPECT_TRUE(std::filesystem::exists(Saves() + "/" + junk)) << junk;
}

// The credits, then the about box the shell's Super+I asks the launcher for.
TEST_F(Launcher, TheCreditsRollBackToTheMainMenu)
{
    const ToolRun run = Play("screen title 100\nclick 400 300\nscreen main 50\nclick 330 515\nscreen credits 50\n"
                             "expect The End 50\nscreen main 1500\nkey Super+I\nscreen about 50\n"
                             "expect v3.02 50\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// A new character made at the fire, in single player with sound: the town's ambience and song
// play, and the game menu lowers the pause level to 0 and closing it brings it back, 5 a frame
// from the frame after the key's.
TEST_F(Launcher, ANewCharactersGameHasTheTownsSoundsAndTheGameMenuPausesThem)
{
    const ToolRun run =
        Play("screen title 100\nclick 400 300\nscreen main 50\nclick 400 210\nscreen charcreate 50\n"
             "click 654 280\nwait 30\ntype Hero\nkey Return\nscreen play 300\nwait 200\n"
             "instances\nmusic\nkey Escape\nwait 21\ninstances\nkey Escape\nwait 21\ninstances\n"
             "leave\nquit\n",
             "-w");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    const std::size_t first = out.find("\nlevels pause 100 ");
    ASSERT_NE(first, std::string::npos) << out;
    const std::string before = out.substr(0, first);
    EXPECT_NE(before.find(" id 52 state playing "), std::string::npos) << out;
    EXPECT_NE(before.find(" id 4657 state playing "), std::string::npos) << out;
    EXPECT_NE(out.find("\nmusic song 4657 ", first), std::string::npos) << out;
    const std::size_t paused = out.find("\nlevels pause 0 ", first);
    ASSERT_NE(paused, std::string::npos) << "the game menu pauses\n" << out;
    EXPECT_NE(out.find("\nlevels pause 100 ", paused), std::string::npos) << "closing it resumes\n" << out;
}

namespace
{
constexpr const char* kToTheGame = "screen title 100\nclick 400 300\nscreen main 50\nclick 400 210\n"
                                   "screen charcreate 50\nclick 654 280\nwait 30\ntype Hero\nkey Return\n"
                                   "screen play 300\nwait 20\n";
} // namespace

// Escape opens the game menu on its main page; the video page's light quality changes with a
// key and is stored when the game is left for the main menu through "Exit".
TEST_F(Launcher, TheGameMenusVideoPageStoresTheLightQualityAndExitLeavesToTheMainMenu)
{
    const ToolRun run = Play(std::string(kToTheGame) +
                             "key Escape\nwait 2\nmenu\nkey Up\nkey Up\nkey Return\nwait 1\nkey Up\nkey Up\n"
                             "key Up\nkey Return\nwait 1\nkey Down\nkey Return\nwait 1\nmenu\nkey Escape\n"
                             "wait 2\nnopanel gamemenu\nkey Escape\nwait 2\nkey Up\nkey Return\nscreen main 300\n"
                             "quit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    const std::size_t opened = out.find("menu page 0\n");
    ASSERT_NE(opened, std::string::npos) << out;
    EXPECT_NE(out.find("menu entry 2 ReturnToGame action *\n", opened), std::string::npos) << out;
    EXPECT_NE(out.find("menu page 3\n", opened), std::string::npos) << out;
    EXPECT_NE(out.find("menu entry 1 LightQuality choice 0/3 *\n", opened), std::string::npos) << out;
    const std::string prefs = SlurpFile(dir_.file("config") + "/morvex2/org.morvex.Morvex II.prefs");
    EXPECT_NE(prefs.find("#Current User\\Morvex II\\Light Quality\n0\n"), std::string::npos) << prefs;
}

// The key screen from the controls page: Down, Return and K bind the inventory's first key to
// K, Accept writes the character's key file, and K then opens the inventory; A the character panel.
TEST_F(Launcher, AKeyBoundOnTheKeyScreenIsWrittenAndWorksAtOnce)
{
    const ToolRun run =
        Play(std::string(kToTheGame) +
             "key Escape\nwait 2\nkey Up\nkey Up\nkey Return\nwait 1\nkey Up\nkey Return\n"
             "wait 1\nkey Down\nkey Return\nwait 2\npanel keyconfig 10\nkey Down\nkey Return\n"
             "wait 1\nkey K\nwait 1\nclick 606 418\nwait 2\nnopanel keyconfig 10\n"
             "panel minipanel 10\nkey K\npanel inventory 10\nkey A\npanel character 10\ncharpanel\n"
             "leave\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const ToolRun dump = RunMxtool(dir_, "key dump '" + Saves() + "/Hero.key'");
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("\n1 1 75 K\n"), std::string::npos) << dump.out;
    // A opens the character panel of the new level 1 hero.
    for (const char* line : {"charpanel name Hero 0\n", "charpanel level 1 0\n", "charpanel experience 0 0\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

// A preferences file whose every menu value is out of range opens a menu whose values all lie
// in their ranges.
TEST_F(Launcher, OutOfRangePreferencesOpenAMenuWithEveryValueInRange)
{
    std::filesystem::create_directories(dir_.file("config") + "/morvex2");
    std::ofstream prefs(dir_.file("config") + "/morvex2/org.morvex.Morvex II.prefs");
    for (const char* name :
         {"Light Quality", "Blended Shadows", "Perspective", "Gamma", "Contrast", "AutoMapFade"})
        prefs << "#Current User\\Morvex II\\" << name << "\n-9\n";
    prefs.close();
    const ToolRun run =
        Play(std::string(kToTheGame) +
             "key Escape\nwait 2\nkey Up\nkey Up\nkey Return\nwait 1\nkey Up\nkey Up\nkey Up\n"
             "key Return\nwait 1\nmenu\nkey Return\nwait 1\nkey Up\nkey Up\nkey Return\nwait 1\nmenu\n"
             "key Escape\nwait 2\nleave\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::size_t at = 0, entries = 0;
    while ((at = run.out.find("menu entry ", at)) != std::string::npos)
    {
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        at += line.size();
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::size_t space = line.rfind(' ', slash);
        const long value = std::strtol(line.c_str() + space + 1, nullptr, 10);
        const long count = std::strtol(line.c_str() + slash + 1, nullptr, 10);
        EXPECT_LT(value, count) << line;
        ++entries;
    }
    EXPECT_EQ(entries, 5u + 4u) << run.out; // the video page's choices and sliders, the automap's
}

// Closing the window during a game asks first: the game menu opens on its quit page with
// "BigYes" selected. The program's own quit (a script's, below) then leaves the game, saving
// the hero, and ends the program without asking.
TEST_F(Launcher, AWindowCloseInTheGameAsksOnTheQuitPageAndTheProgramsQuitStillLeaves)
{
    const ToolRun run = Play(std::string(kToTheGame) + "key Alt+F4\nwait 2\nmenu\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::size_t asked = run.out.find("menu page 5\n");
    ASSERT_NE(asked, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" BigYes action *\n", asked), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(Saves() + "/Hero.vrs")) << run.out;
}

// SIGTERM during a game leaves it and ends the program, asking nothing (here SDL takes the
// signal and reports a quit without a window's close before it).
TEST_F(Launcher, SigtermDuringAGameLeavesItAndEndsTheProgramWithoutAsking)
{
    std::ofstream(dir_.file("script.play")) << kToTheGame << "wait 5000\n";
    const std::string out = dir_.file("term.out"), err = dir_.file("term.err"), rc = dir_.file("term.rc");
    ASSERT_EQ(RunShell("(" + MxtoolPath() + " play " + dir_.file("script.play") + " --seconds 150 -- -w -ns >" +
                       out + " 2>" + err + " & echo $! >" + dir_.file("term.pid") + "; wait $!; echo $? >" + rc +
                       ") &"),
              0);
    for (int i = 0; i < 2400 && SlurpFile(out).find("screen play") == std::string::npos; ++i)
        RunShell("sleep 0.05");
    ASSERT_NE(SlurpFile(out).find("screen play"), std::string::npos) << SlurpFile(out) << SlurpFile(err);
    RunShell("sleep 0.5");
    RunShell("kill -TERM $(cat " + dir_.file("term.pid") + ")");
    for (int i = 0; i < 1200 && SlurpFile(rc).empty(); ++i)
        RunShell("sleep 0.05");
    if (SlurpFile(rc).empty()) // still running: ours to end
        RunShell("kill -KILL $(cat " + dir_.file("term.pid") + ")");
    // The script's long wait is cut short: that is the play's failure, not the program's.
    EXPECT_EQ(SlurpFile(rc), "1\n") << SlurpFile(out) << SlurpFile(err);
    EXPECT_NE(SlurpFile(err).find("wait 5000: the program ended before this line"), std::string::npos)
        << SlurpFile(err);
    const std::string shown = SlurpFile(out);
    const std::size_t left = shown.find("screen leave\n", shown.find("screen play\n"));
    EXPECT_NE(left, std::string::npos) << shown;
    EXPECT_NE(shown.find("module end\n", left), std::string::npos) << shown;
    EXPECT_EQ(shown.find("panel gamemenu open"), std::string::npos) << shown;
}
