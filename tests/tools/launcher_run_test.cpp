// The launcher as a new user meets it, through mxtool play on the sample data with folders of
// its own: the title, the main menu, creation at the fire, and the game that follows.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/thread.h"
#include "support/background_run.h"
#include "support/greeting_peer.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "platform/sanitizers.h"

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

// The sample installation is the expansion edition: its main menu's single player, its warden
// at the fire.
constexpr const char* kNewUser = "screen title 300\n"
                                 "wait 2\n"
                                 "shot title\n"
                                 "click 400 300\n"
                                 "screen main 50\n"
                                 "wait 2\n"
                                 "shot main\n"
                                 "click 400 310\n"
                                 "screen charcreate 50\n"
                                 "click 565 260\n"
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
                             "settings StartGameFlags=1048580\n", "settings WARDEN=1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    EXPECT_EQ(out.find("settings GAMETYPE="), std::string::npos) << out;
    const std::string save = Saves() + "/Hero.vrs";
    ASSERT_TRUE(std::filesystem::exists(save)) << out;
    EXPECT_EQ(std::filesystem::file_size(save), 335u);
    const ToolRun check = RunMxtool(dir_, "char check " + save);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The pictures of the screens are drawn, not blank (a screen's first frame is drawn the
    // pass after its note).
    for (const char* shot : {"title", "main", "create"})
    {
        const std::string colours = dir_.file(std::string(shot) + ".colours");
        ASSERT_EQ(RunShell("convert '" + dir_.file("shots") + "/" + shot +
                           ".png' -unique-colors -format '%w' info: > '" + colours + "'"),
                  0)
            << shot;
        EXPECT_GT(std::atoi(SlurpFile(colours).c_str()), 1) << shot;
    }
}

TEST_F(Launcher, ASecondRunListsTheCharacterAmongForeignFilesPlaysAndDeletesIt)
{
    std::filesystem::create_directories(Saves());
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + Saves() + "/Tester.vrs").status, 0);
    std::ofstream(Saves() + "/Tester.key") << "keys";
    const char* const foreign[] = {"B?b.vrs", "Damaged.vrs", "notes.txt", "Two Words.vrs", "Testers.vrs"};
    for (const char* junk : foreign)
        std::ofstream(Saves() + "/" + junk) << "not a character";
    // Single player with a save opens selection; a double click on the first slot of the left
    // column plays the character.
    constexpr const char* kToSelection = "screen title 300\nclick 400 300\nscreen main 50\nclick 400 310\n"
                                         "screen charsel 50\n";
    const ToolRun run =
        Play(std::string(kToSelection) +
             "wait 2\nshot select\nclick 137 130\nclick 137 130\nscreen play 300\nsettings\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string colours = dir_.file("select.colours");
    ASSERT_EQ(RunShell("convert '" + dir_.file("shots") + "/select.png' -unique-colors -format '%w' info: > '" +
                       colours + "'"),
              0);
    EXPECT_GT(std::atoi(SlurpFile(colours).c_str()), 1) << "the selection screen is drawn";
    EXPECT_NE(run.out.find("settings NAME=Tester\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("settings LauncherEntryMode=1\n"), std::string::npos) << run.out;
    // Selected with one click, deleted from the pop-up: its files go, the others stay.
    const ToolRun del =
        Play(std::string(kToSelection) + "click 137 130\nwait 20\nclick 517 498\nscreen delete 50\nclick 469 321\n"
                                         "screen charsel 50\nquit\n");
    EXPECT_EQ(del.status, 0) << del.out << del.err;
    EXPECT_FALSE(std::filesystem::exists(Saves() + "/Tester.vrs")) << del.out;
    EXPECT_FALSE(std::filesystem::exists(Saves() + "/Tester.key"));
    for (const char* junk : foreign)
        EXPECT_TRUE(std::filesystem::exists(Saves() + "/" + junk)) << junk;
}

// The credits, the cinematics list of a first start (its first movie played from it, the others
// not offered), then the about box the shell's Super+I asks the launcher for.
TEST_F(Launcher, TheCreditsRollBackToTheMainMenuAndTheCinematicsOfferTheIntro)
{
    const ToolRun run = Play("screen title 300\nclick 400 300\nscreen main 50\nclick 330 515\nscreen credits 50\n"
                             "expect The End 2000\nscreen main 1000\nclick 470 515\nscreen cinematics 50\n"
                             "click 398 206\nwait 5\nclick 398 163\nscreen movie 50\nscreen cinematics 300\n"
                             "click 398 470\nscreen main 50\nkey Super+I\nscreen about 50\n"
                             "expect v3.02 50\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The logo movies and the intro of a first start, then the intro again from the list;
    // the second movie's button does nothing.
    const std::string& out = run.out;
    const std::size_t list = out.find("screen cinematics\n");
    ASSERT_NE(list, std::string::npos) << out;
    EXPECT_EQ(out.find("screen movie\n", list), out.rfind("screen movie\n")) << out;
    std::size_t movies = 0;
    for (std::size_t at = 0; (at = out.find("screen movie\n", at)) != std::string::npos; ++at)
        ++movies;
    EXPECT_EQ(movies, 4u) << out;
}

// The movie libraries are opened for the logo movies and closed once they are over: at the
// title the program maps none of them (linked, they and theirs stayed resident all game long).
TEST_F(Launcher, AfterTheLogoMoviesTheMovieLibrariesAreLetGo)
{
#if defined(MX_ADDRESS_SANITIZER)
    // The sanitizer's build keeps them mapped: closed, their start-up blocks would read as leaks.
    GTEST_SKIP() << "the movie libraries stay mapped in a sanitizer build";
#endif
    std::ofstream(dir_.file("title.play")) << "screen title 300\nuptime\nwait 3000\nquit\n";
    BackgroundRun run;
    ASSERT_TRUE(
        run.Start(dir_, "title", MxtoolPath() + " play " + dir_.file("title.play") + " --seconds 120 -- -w -ns"));
    std::string out;
    for (int i = 0;
         i < 1200 && (out = SlurpFile(run.out)).find("uptime ") == std::string::npos && run.Status() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(out.find("uptime "), std::string::npos) << out;
    EXPECT_NE(out.find("screen movie\n"), std::string::npos) << "the logo movies played: " << out;
    const std::string pid = SlurpFile(run.pid);
    const std::string maps = SlurpFile("/proc/" + pid.substr(0, pid.find('\n')) + "/maps");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find("libavcodec"), std::string::npos);
    EXPECT_EQ(maps.find("libavformat"), std::string::npos);
    run.Stop();
}

// A new character made at the fire, in single player with sound: the town's ambience and song
// play, and the game menu lowers the pause level to 0 and closing it brings it back, 5 a frame
// from the frame after the key's.
TEST_F(Launcher, ANewCharactersGameHasTheTownsSoundsAndTheGameMenuPausesThem)
{
    const ToolRun run =
        Play("screen title 300\nclick 400 300\nscreen main 50\nclick 400 310\nscreen charcreate 50\n"
             "click 565 260\nwait 30\ntype Hero\nkey Return\nscreen play 300\nwait 200\n"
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
constexpr const char* kToTheGame = "screen title 300\nclick 400 300\nscreen main 50\nclick 400 310\n"
                                   "screen charcreate 50\nclick 565 260\nwait 30\ntype Hero\nkey Return\n"
                                   "screen play 300\nwait 20\n";
} // namespace

// Escape opens the game menu on its main page; the video page's light quality changes with a
// key and is stored when the game is left for the main menu through "Exit".
TEST_F(Launcher, TheGameMenusVideoPageStoresTheLightQualityAndExitLeavesToTheMainMenu)
{
    const ToolRun run = Play(std::string(kToTheGame) +
                             "key Escape\nwait 2\nmenu\nkey Up\nkey Up\nkey Return\nwait 1\nkey Up\nkey Up\n"
                             "key Up\nkey Return\nwait 1\nkey Down\nkey Down\nkey Return\nwait 1\nmenu\n"
                             "key Escape\nwait 2\nnopanel gamemenu\nkey Escape\nwait 2\nkey Up\nkey Return\n"
                             "screen main 300\nquit\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    const std::size_t opened = out.find("menu page 0\n");
    ASSERT_NE(opened, std::string::npos) << out;
    EXPECT_NE(out.find("menu entry 2 ReturnToGame action *\n", opened), std::string::npos) << out;
    EXPECT_NE(out.find("menu page 3\n", opened), std::string::npos) << out;
    // The expansion's video page starts with the resolution.
    EXPECT_NE(out.find("menu entry 2 LightQuality choice 0/3 *\n", opened), std::string::npos) << out;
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
    // The expansion's video page's choices and sliders (with the resolution), its automap page's.
    EXPECT_EQ(entries, 6u + 5u) << run.out;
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
    // The script's wait is cut short: that is the play's failure, not the program's. Under load
    // the signal can land in the short wait after the town shows rather than the long one.
    EXPECT_EQ(SlurpFile(rc), "1\n") << SlurpFile(out) << SlurpFile(err);
    const std::string said = SlurpFile(err);
    EXPECT_TRUE(said.find("wait 5000: the program ended before this line") != std::string::npos ||
                said.find("wait 20: the program ended before this line") != std::string::npos)
        << said;
    const std::string shown = SlurpFile(out);
    const std::size_t left = shown.find("screen leave\n", shown.find("screen play\n"));
    EXPECT_NE(left, std::string::npos) << shown;
    EXPECT_NE(shown.find("module end\n", left), std::string::npos) << shown;
    EXPECT_EQ(shown.find("panel gamemenu open"), std::string::npos) << shown;
}

namespace
{
using Background = BackgroundRun;

// Title, main menu, other multiplayer, TCP/IP.
constexpr const char* kToTcpIp = "screen title 300\nclick 400 300\nscreen main 50\nclick 400 415\n"
                                 "screen multiplayer 50\nclick 400 332\nscreen tcpip 50\n";

} // namespace

// A `mxtool game host` joined by its address: selection (no saves yet) with the join
// settings, a character made there, and that hero in the host's game, seen by its first player.
TEST_F(Launcher, AHeroMadeInTheLauncherJoinsAGameHostByItsAddress)
{
    std::filesystem::create_directories(dir_.file("hostsaves"));
    Background host;
    ASSERT_TRUE(host.Start(dir_, "host",
                           MxtoolPath() + " game host 0 --seconds 240 --no-ban --data \"" + ToolBinDir() +
                               "/Morvex II Game Data\" --save-dir " + dir_.file("hostsaves")));
    const int port = host.AwaitListening();
    ASSERT_GT(port, 0) << SlurpFile(host.out);
    // A bot opens the game and keeps it open.
    std::ofstream(dir_.file("owner.script")) << "wait 1500\nleave\n";
    Background owner;
    ASSERT_TRUE(owner.Start(dir_, "owner",
                            MxtoolPath() + " game bot " + std::to_string(port) +
                                " --name Owner --class ran --script " + dir_.file("owner.script") +
                                " --seconds 120"));
    for (int i = 0; i < 1200 && SlurpFile(owner.out).find("own unit ") == std::string::npos; ++i)
        Sleep(50);
    ASSERT_NE(SlurpFile(owner.out).find("own unit "), std::string::npos) << SlurpFile(owner.out);
    setenv("MX_HOST_LOOPBACK", "1", 1);
    const ToolRun run =
        Play(std::string(kToTcpIp) +
             "click 400 247\nscreen tcpip-join 50\nwait 2\ntype 127.0.0.1:" + std::to_string(port) +
             "\nkey Return\nscreen charsel 300\nsettings\nclick 117 500\nscreen charcreate 50\n"
             "click 565 260\nwait 30\ntype Joiner\nkey Return\nscreen play 500\nsettings\n"
             "wait 300\nquit\n");
    unsetenv("MX_HOST_LOOPBACK");
    const std::string ownerOut = owner.Stop();
    const std::string hostOut = host.Stop();
    EXPECT_EQ(run.status, 0) << run.out << run.err << hostOut;
    const std::size_t selection = run.out.find("screen charsel\n");
    ASSERT_NE(selection, std::string::npos) << run.out;
    for (const std::string& line : {std::string("settings GAMETYPE=9\n"), std::string("settings JOINID=1\n"),
                                    "settings SERVERIP=127.0.0.1:" + std::to_string(port) + "\n"})
        EXPECT_NE(run.out.find(line, selection), std::string::npos) << line << run.out;
    EXPECT_NE(run.out.find("settings NAME=Joiner\n", selection), std::string::npos) << run.out;
    // Launcher and host are of one edition: the host takes the hero into its game.
    EXPECT_EQ(run.out.find("\nexit "), std::string::npos) << hostOut << run.out;
    EXPECT_NE(ownerOut.find(" Joiner class "), std::string::npos) << ownerOut << hostOut << run.out;
}

// Hosted from the screen on a port the kernel picks: a bot joins that game and sees the host's
// player.
TEST_F(Launcher, AGameHostedFromTheScreenTakesABotThatSeesTheHost)
{
    std::ofstream(dir_.file("script.play"))
        << kToTcpIp << "click 400 190\nscreen charcreate 50\nclick 565 260\nwait 30\ntype Hoster\nkey Return\n"
        << "screen play 500\nwait 1500\nquit\n";
    Background play;
    ASSERT_TRUE(play.Start(dir_, "play",
                           "XDG_DATA_HOME=" + dir_.file("data") + " XDG_CONFIG_HOME=" + dir_.file("config") +
                               " MX_HOST_LOOPBACK=1 MX_GAME_PORT=0 " + MxtoolPath() + " play " +
                               dir_.file("script.play") + " --seconds 200 -- -w -ns"));
    const int port = play.AwaitListening();
    ASSERT_GT(port, 0) << SlurpFile(play.out);
    // The game hosted is of the installation's edition, the expansion, as the bot's hero.
    ASSERT_EQ(RunMxtool(dir_, "char new Visitor war " + dir_.file("Visitor.vrs")).status, 0);
    std::ofstream(dir_.file("bot.script")) << "see Hoster 750\nleave\n";
    const ToolRun bot =
        RunMxtool(dir_, "game bot " + std::to_string(port) + " --name Visitor --class war --char " +
                            dir_.file("Visitor.vrs") + " --script " + dir_.file("bot.script") + " --seconds 90");
    const std::string out = play.Stop();
    EXPECT_EQ(bot.status, 0) << bot.out << bot.err << out;
    EXPECT_NE(bot.out.find("sees Hoster at "), std::string::npos) << bot.out;
    EXPECT_NE(out.find("screen play\n"), std::string::npos) << out;
}

// Hosts that never answer, or that flood the connection: Escape on the wait pop-up returns to
// the TCP/IP screen.
TEST_F(Launcher, EscapeOnTheWaitForAHostileHostReturnsToTheTcpIpScreen)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int times;
    };
    const Case cases[] = {{"silent", "", 0}, {"flood", std::string(1400, '\x5A'), 100000}};
    for (const Case& c : cases)
    {
        GreetingPeer peer(c.bytes, c.times);
        setenv("MX_HOST_LOOPBACK", "1", 1);
        const ToolRun run =
            Play(std::string(kToTcpIp) +
                 "click 400 247\nscreen tcpip-join 50\nwait 2\ntype 127.0.0.1:" + std::to_string(peer.port()) +
                 "\nkey Return\nscreen wait 50\nwait 25\nkey Escape\nwait 5\n"
                 // A flood the client drops as damaged ends in the message box.
                 "key Return\nscreen tcpip 200\nquit\n");
        unsetenv("MX_HOST_LOOPBACK");
        EXPECT_EQ(run.status, 0) << c.what << run.out << run.err;
        EXPECT_EQ(run.out.find("screen charsel"), std::string::npos) << c.what << run.out;
    }
}
