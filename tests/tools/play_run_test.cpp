// mxtool play run as a user runs it, on the sample data beside it, with folders of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class PlayRun : public testing::Test
{
  protected:
    // The program keeps its preferences, lock and saves in the test's folders.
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
    ToolRun Play(const std::string& script, const std::string& options)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") + " --seconds 120 -- " + options);
    }
    // The script in a single player game of a warrior "Tester" made by mxtool, starting in town.
    ToolRun PlayTester(const std::string& script)
    {
        const std::string saves = dir_.file("data") + "/morvex2/Save";
        std::filesystem::create_directories(saves);
        EXPECT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
        return Play(script, "client -gametype 0 -war -name Tester -ns");
    }
    TempDir dir_;
};
} // namespace

TEST_F(PlayRun, ABadVerbIsRefusedBeforeTheProgramStarts)
{
    const ToolRun run = Play("wait 1\nfly 3\n", "modstate0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("play: line 2: fly 3: no verb \"fly\"", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(PlayRun, QuitOnAProgramThatEndsAtOnce)
{
    const ToolRun run = Play("quit\n", "modstate0 -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "module end\n");
}

TEST_F(PlayRun, AScriptDrivesTheLauncherUntilItQuits)
{
    // The logo movies and the intro of a first start, then the title: a click on it opens the
    // main menu; its exit button ends the program.
    const ToolRun run = Play("screen title 100\nclick 10 10\nscreen main 10\nsettings\nclick 400 550\nquit\n",
                             "-w -ns -name Fred");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "module launcher\n"
                       "screen movie\n"
                       "screen movie\n"
                       "screen movie\n"
                       "screen title\n"
                       "screen main\n"
                       "settings ExpansionInstalled=1\n"
                       "settings WINDOW=1\n"
                       "settings OPENGL=1\n"
                       "settings NAME=Fred\n"
                       "settings NOSOUND=1\n"
                       "settings COMINT=set\n"
                       "settings IntroPlayed=1\n"
                       "module end\n");
}

TEST_F(PlayRun, FailuresNameTheirLine)
{
    ToolRun run = Play("screen title 100\nscreen charsel 5\n", "-ns");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("play: line 2: screen charsel 5: no screen charsel in 5 frames (the last was title)\n"),
              std::string::npos)
        << run.err;
    run = Play("wait 2\nquit\n", "server");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("morvex2: this program has no server module"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("play: line 1: wait 2: the program ended before this line"), std::string::npos)
        << run.err;
    // The program itself, without the driver: its message and status 2.
    const std::string err = dir_.file("server.err");
    const int status =
        RunShell("timeout 60 " + (std::string(ToolBinDir()) + "/morvex2") + " server -ns >/dev/null 2>" + err);
    EXPECT_EQ(status, 2) << SlurpFile(err);
    EXPECT_NE(SlurpFile(err).find("morvex2: this program has no server module"), std::string::npos)
        << SlurpFile(err);
}

TEST_F(PlayRun, WithoutADisplayTheProgramSaysHowToGetOne)
{
    const std::string err = dir_.file("nodisplay.err");
    const int status = RunShell("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                (std::string(ToolBinDir()) + "/morvex2") + " -ns >/dev/null 2>" + err);
    EXPECT_EQ(status, 1);
    EXPECT_NE(SlurpFile(err).find("cannot open a display: set DISPLAY or WAYLAND_DISPLAY, or "
                                  "SDL_VIDEODRIVER=offscreen"),
              std::string::npos)
        << SlurpFile(err);
}

TEST_F(PlayRun, TheCrashOptionLeavesADatedReportNamingTheTrap)
{
    const std::string err = dir_.file("crash.err");
    const int status = RunShell("timeout 60 " + (std::string(ToolBinDir()) + "/morvex2") +
                                " modstate0 -ns -crash >/dev/null 2>" + err);
    EXPECT_EQ(status, 255) << SlurpFile(err);
    const std::string said = SlurpFile(err);
    const std::string marker = "Crash report written to ";
    const std::size_t at = said.find(marker);
    ASSERT_NE(at, std::string::npos) << said;
    const std::string path = said.substr(at + marker.size(), said.find('\n', at) - at - marker.size());
    // ".../Crash Reports/YYYY-MM-DD HH.MM.SS/Crash.txt"
    const std::string root = dir_.file("data") + "/morvex2/Crash Reports/";
    ASSERT_EQ(path.rfind(root, 0), 0u) << path;
    EXPECT_EQ(path.size(), root.size() + 19 + std::string("/Crash.txt").size()) << path;
    const std::string report = SlurpFile(path);
    EXPECT_NE(report.find("<Inspector.Summary:>\nSIGILL"), std::string::npos) << report.substr(0, 600);
    EXPECT_NE(report.find("\"morvex2\""), std::string::npos);
}

TEST_F(PlayRun, ASecondCopyOnTheSameDataFolderStops)
{
    // The first copy holds the lock while its script waits; the second starts meanwhile.
    std::ofstream(dir_.file("long.play")) << "wait 1000000\n";
    const std::string first = MxtoolPath() + " play " + dir_.file("long.play") + " --seconds 60 -- -ns >" +
                              dir_.file("first.out") + " 2>&1 & echo $! >" + dir_.file("first.pid");
    ASSERT_EQ(RunShell(first), 0);
    std::string out;
    for (int i = 0; i < 300 && out.find("module launcher") == std::string::npos; ++i)
    {
        RunShell("sleep 0.05");
        out = SlurpFile(dir_.file("first.out"));
    }
    ASSERT_NE(out.find("module launcher"), std::string::npos) << out;
    const ToolRun second = Play("quit\n", "-ns");
    RunShell("kill $(cat " + dir_.file("first.pid") + ")");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot be opened multiple times on one computer. (3)"), std::string::npos)
        << second.err;
}

TEST_F(PlayRun, AltReturnSwitchesToFullScreenAndSuperFBack)
{
    const ToolRun run = Play(
        "screen title 100\nkey Alt+Return\nwait 3\nsettings\nkey Super+F\nwait 3\nsettings\nquit\n", "-w -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "module launcher\n"
        "screen movie\n"
        "screen movie\n"
        "screen movie\n"
        "screen title\n"
        "settings ExpansionInstalled=1\nsettings OPENGL=1\nsettings NOSOUND=1\nsettings COMINT=set\nsettings IntroPlayed=1\n"
        "settings ExpansionInstalled=1\nsettings WINDOW=1\nsettings OPENGL=1\nsettings NOSOUND=1\n"
        "settings COMINT=set\nsettings IntroPlayed=1\n"
        "module end\n");
}

TEST_F(PlayRun, SigtermEndsAResponsiveProgramThroughItsQuit)
{
    const std::string out = dir_.file("term.out"), err = dir_.file("term.err"), rc = dir_.file("term.rc");
    ASSERT_EQ(RunShell("(" + ToolBinDir() + "/morvex2 -ns >" + out + " 2>" + err + " & echo $! >" +
                       dir_.file("term.pid") + "; wait $!; echo $? >" + rc + ") &"),
              0);
    for (int i = 0; i < 600 && SlurpFile(out).find("module launcher") == std::string::npos; ++i)
        RunShell("sleep 0.05");
    ASSERT_NE(SlurpFile(out).find("module launcher"), std::string::npos) << SlurpFile(err);
    RunShell("kill -TERM $(cat " + dir_.file("term.pid") + ")");
    for (int i = 0; i < 600 && SlurpFile(rc).empty(); ++i)
        RunShell("sleep 0.05");
    EXPECT_EQ(SlurpFile(rc), "0\n") << SlurpFile(err);
    EXPECT_NE(SlurpFile(err).find("morvex2: SIGTERM from "), std::string::npos) << SlurpFile(err);
    EXPECT_EQ(SlurpFile(out), "module launcher\nmodule end\n");
}

// The shot is the frame the screenshot key would save, as a PNG any reader opens.
TEST_F(PlayRun, AShotWritesTheFrameAsAPicture)
{
    const std::string shots = dir_.file("shots");
    std::ofstream(dir_.file("script.play")) << "wait 3\nshot first\nquit\n";
    const ToolRun run =
        RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + shots + " --seconds 120 -- -w -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string size = dir_.file("size.txt");
    ASSERT_EQ(RunShell("convert '" + shots + "/first.png' -format '%w %h' info: > '" + size + "'"), 0);
    std::ifstream in(size);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line == "640 480" || line == "800 600") << line;
    EXPECT_NE(run.out.find("shot " + shots + "/first.png\n"), std::string::npos) << run.out;

    // A relative folder is the user's, though the program works in its own folder.
    const std::string out = dir_.file("relative.out");
    ASSERT_EQ(RunShell("cd '" + dir_.path().string() + "' && " + MxtoolPath() + " play script.play --shots here " +
                       "--seconds 120 -- -w -ns > '" + out + "'"),
              0);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("here/first.png"))) << SlurpFile(out);
}

TEST_F(PlayRun, TheSoundVerbsListInstancesAndMusic)
{
    // Before a game the pool is empty and no song is chosen; the levels stay at full.
    const ToolRun run = Play("screen title 100\ninstances\nmusic\nquit\n", "-w -ns -name Fred");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "module launcher\n"
                       "screen movie\n"
                       "screen movie\n"
                       "screen movie\n"
                       "screen title\n"
                       "levels pause 100 solo 100\n"
                       "music song 0 position 0 event off\n"
                       "module end\n");
    const ToolRun bad = Play("instances 3\n", "-w -ns");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("play: line 1: instances 3: takes nothing", 0), 0u) << bad.err;
}

// In town the ambience and the town's song play once the game has run a while; without sound
// nothing is loaded and no song is chosen.
TEST_F(PlayRun, TheTownPlaysItsAmbienceAndSongUnlessSoundIsOff)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const std::string script = "screen play\nwait 200\ninstances\nmusic\nleave\nquit\n";
    const ToolRun sound = Play(script, "client -gametype 0 -war -name Tester");
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_NE(sound.out.find(" id 52 state playing "), std::string::npos) << sound.out;
    EXPECT_NE(sound.out.find(" id 4657 state playing "), std::string::npos) << sound.out;
    EXPECT_NE(sound.out.find("\nmusic song 4657 "), std::string::npos) << sound.out;
    const ToolRun quiet = Play(script, "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out.find("\ninstance "), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("\nmusic song 0 "), std::string::npos) << quiet.out;
}

// A new user's first game alone: a character made by mxtool, the client module run from the
// command line, the states, the town, the player and its place, the leave and the end.
TEST_F(PlayRun, ASinglePlayerGameEntersTheTownAndLeaves)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const ToolRun run = Play("screen play\nwait 100\nwhere\nunits player\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    std::string states;
    for (std::size_t at = out.find("screen "); at != std::string::npos; at = out.find("screen ", at + 1))
        states += out.substr(at + 7, out.find('\n', at) - at - 7) + " ";
    // The game over, the launcher comes back: the opening sequence has not run in this process
    // yet, so its movies come before the title.
    EXPECT_EQ(states, "start connect play leave cleanup exit movie movie movie title ") << out;
    EXPECT_NE(out.find("\nlevel 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("\nunit + player 3 "), std::string::npos) << out;
    const std::size_t where = out.find("\nwhere ");
    ASSERT_NE(where, std::string::npos) << out;
    int x = 0, y = 0, level = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + where, "\nwhere %d %d %d", &x, &y, &level), 3) << out;
    EXPECT_EQ(level, 1);
    EXPECT_GT(x, 0);
    EXPECT_NE(out.find("\nunits 1\n"), std::string::npos) << out;
    const ToolRun check = RunMxtool(dir_, "char check " + saves + "/Tester.vrs");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// As a new user tries it: a click to the right of the hero in the town, and the hero's numbers.
// The glove opens after five seconds without input and closes on the next move.
TEST_F(PlayRun, TheCursorOpensWhenIdleAndClosesOnTheNextMove)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    // 40 ms a frame: 100 frames are 4 seconds, 40 more pass the five.
    const ToolRun run = Play("screen play\nwait 20\nmove 500 200\nwait 100\ncursor\nwait 40\ncursor\n"
                             "move 510 210\ncursor\nwait 40\ncursor\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    for (std::size_t at = run.out.find("\ncursor "); at != std::string::npos;
         at = run.out.find("\ncursor ", at + 1))
        lines.push_back(run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1));
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "cursor 1 5") << "4 seconds: still the turning glove";
    EXPECT_TRUE(lines[1] == "cursor 2 2" || lines[1] == "cursor 4 3") << lines[1];
    EXPECT_EQ(lines[2], "cursor 3 2") << "the move closes it";
    EXPECT_EQ(lines[3], "cursor 1 5");
}

TEST_F(PlayRun, AClickWalksTheHeroAndItsNumbersAreFull)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const ToolRun run = Play("screen play\nwait 50\nwhere\nhp\nmode\nclick 560 250\nwait 3\nmode\nwait 50\nwhere\n"
                             "mode\nroster\nhold 200 250 40\nwait 30\nwhere\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    const std::size_t first = out.find("\nwhere "), second = out.find("\nwhere ", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, level = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + first, "\nwhere %d %d %d", &x0, &y0, &level), 3) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + second, "\nwhere %d %d %d", &x1, &y1, &level), 3) << out;
    EXPECT_GE(x1 - x0, 3) << out;
    // Held to the left, the hero walks back past where it started from.
    const std::size_t third = out.find("\nwhere ", second + 1);
    int x2 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + third, "\nwhere %d %d %d", &x2, &y2, &level), 3) << out;
    EXPECT_LT(x2, x1 - 3) << out;
    EXPECT_NE(out.find("\nmode TW\n"), std::string::npos) << "walking in town: " << out;
    int life = 0, maxLife = 0, mana = 0, maxMana = 0, stamina = 0, maxStamina = 0;
    const std::size_t hp = out.find("\nhp ");
    ASSERT_NE(hp, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + hp, "\nhp %d %d %d %d %d %d", &life, &maxLife, &mana, &maxMana, &stamina,
                          &maxStamina),
              6)
        << out;
    EXPECT_GT(life, 0);
    EXPECT_EQ(life, maxLife);
    EXPECT_EQ(mana, maxMana);
    EXPECT_EQ(stamina, maxStamina);
    EXPECT_NE(out.find("\nmode TN\n"), std::string::npos) << "standing in town: " << out;
    EXPECT_NE(out.find("\nroster Tester 3 1 65535 "), std::string::npos) << out;
    EXPECT_NE(out.find("\nroster 1\n"), std::string::npos) << out;
}

// The town around the hero: floors across the whole view, the hero's figure at its centre,
// and the counts of what was drawn.
TEST_F(PlayRun, AShotOfTheTownShowsTheFloorsAndTheHeroAtTheCentre)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const std::string shots = dir_.file("shots");
    std::ofstream(dir_.file("script.play")) << "screen play\nwait 20\ndraw\nwhere\nshot town\nleave\nquit\n";
    const ToolRun run = RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + shots +
                                            " --seconds 120 -- client -gametype 0 -war -name Tester -ns -w");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t at = run.out.find("\ndraw floors ");
    ASSERT_NE(at, std::string::npos) << run.out;
    int floors = 0, walls = 0, units = 0, shadows = 0, ox = 0, oy = 0, px = 0, py = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "\ndraw floors %d walls %d units %d shadows %d origin %d %d",
                          &floors, &walls, &units, &shadows, &ox, &oy),
              6);
    ASSERT_EQ(std::sscanf(run.out.c_str() + run.out.find("\nwhere "), "\nwhere %d %d", &px, &py), 2);
    // An 800 x 560 view holds about ten tiles a row over some fourteen rows.
    EXPECT_GT(floors, 60);
    EXPECT_GE(units, 1);
    // The view's origin puts the player's foot point at the centre of the world area.
    EXPECT_EQ(ox, (px - py) * 16 - 400);
    EXPECT_EQ(oy, (px + py) * 8 - 280);

    const std::string raw = dir_.file("town.rgb");
    ASSERT_EQ(RunShell("convert '" + shots + "/town.png' -depth 8 rgb:'" + raw + "'"), 0);
    const std::string pixels = SlurpFile(raw);
    ASSERT_EQ(pixels.size(), 800u * 600 * 3);
    auto at3 = [&](int x, int y)
    { return reinterpret_cast<const unsigned char*>(pixels.data()) + (y * 800 + x) * 3; };
    // Floor everywhere: no black left in a grid of points across the view (clear of the figure).
    int black = 0;
    for (int y = 20; y < 540; y += 40)
        for (int x = 20; x < 800; x += 40)
        {
            const unsigned char* p = at3(x, y);
            black += p[0] + p[1] + p[2] == 0;
        }
    EXPECT_EQ(black, 0);
    // The hero's figure stands on its foot point at the centre, drawn from its layers.
    const unsigned char* hero = at3(400, 240);
    EXPECT_GT(hero[0] + hero[1] + hero[2], 450);
    EXPECT_GE(shadows, 1);
}

// A walk: the hero stays at the centre of both shots while the town moves under it.
TEST_F(PlayRun, AWalkScrollsTheTownUnderTheHero)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const std::string shots = dir_.file("shots");
    std::ofstream(dir_.file("script.play"))
        << "screen play\nwait 20\nwhere\nshot before\nclick 560 250\nwait 40\nwhere\nshot after\ndraw\nleave\nquit\n";
    const ToolRun run = RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + shots +
                                            " --seconds 120 -- client -gametype 0 -war -name Tester -ns -w");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t first = run.out.find("\nwhere "), second = run.out.find("\nwhere ", first + 1);
    ASSERT_NE(second, std::string::npos) << run.out;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + first, "\nwhere %d %d", &x0, &y0), 2);
    ASSERT_EQ(std::sscanf(run.out.c_str() + second, "\nwhere %d %d", &x1, &y1), 2);
    ASSERT_GE(x1 - x0, 3) << run.out;
    const auto pixels = [&](const char* name)
    {
        const std::string raw = dir_.file(std::string(name) + ".rgb");
        EXPECT_EQ(RunShell("convert '" + shots + "/" + name + ".png' -depth 8 rgb:'" + raw + "'"), 0);
        return SlurpFile(raw);
    };
    const std::string before = pixels("before"), after = pixels("after");
    ASSERT_EQ(before.size(), 800u * 600 * 3);
    ASSERT_EQ(after.size(), before.size());
    const auto same = [&](int x, int y)
    {
        return before.compare(static_cast<std::size_t>(y * 800 + x) * 3, 3, after,
                              static_cast<std::size_t>(y * 800 + x) * 3, 3) == 0;
    };
    // The torso at the centre in both; most of the town elsewhere moved.
    EXPECT_TRUE(same(400, 240));
    int moved = 0, points = 0;
    for (int y = 20; y < 540; y += 40)
        for (int x = 20; x < 800; x += 40)
            if (std::abs(x - 400) > 40 || std::abs(y - 250) > 60)
                ++points, moved += !same(x, y);
    EXPECT_GT(moved, points / 2) << moved << " of " << points;
}

// The client's copy of the hero's items after the join holds the class's starting kit: the
// same codes as the character file the server saves when the hero leaves; the town's objects
// are in the store, each with its class and place.
TEST_F(PlayRun, TheInventoryListsTheStartingKitAndObjectsTheTownsObjects)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const ToolRun run = Play("screen play\nwait 50\ninventory\nobjects\nsounds\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    std::multiset<std::string> held;
    for (std::size_t at = run.out.find("\nitem "); at != std::string::npos; at = run.out.find("\nitem ", at + 1))
    {
        char code[8] = {};
        unsigned id = 0;
        if (std::sscanf(run.out.c_str() + at, "\nitem %u %7s", &id, code) == 2)
            held.insert(code);
    }
    const ToolRun dump = RunMxtool(dir_, "char dump " + saves + "/Tester.vrs");
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::multiset<std::string> kit;
    for (std::size_t at = dump.out.find("\n  item "); at != std::string::npos;
         at = dump.out.find("\n  item ", at + 1))
    {
        char code[8] = {};
        int index = 0;
        if (std::sscanf(dump.out.c_str() + at, "\n  item %d %7s", &index, code) == 2)
            kit.insert(code);
    }
    ASSERT_FALSE(kit.empty()) << dump.out;
    EXPECT_EQ(held, kit) << run.out << dump.out;
    EXPECT_NE(run.out.find("\ninventory " + std::to_string(kit.size()) + "\n"), std::string::npos) << run.out;
    int objects = 0;
    const std::size_t listed = run.out.find("\nobjects ");
    ASSERT_NE(listed, std::string::npos) << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + listed, "\nobjects %d", &objects), 1);
    EXPECT_GT(objects, 0) << run.out;
    unsigned cls = 0, id = 0;
    int x = 0, y = 0, mode = 0;
    const std::size_t first = run.out.find("\nobject ");
    ASSERT_NE(first, std::string::npos) << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + first, "\nobject %u %u %d %d %d", &cls, &id, &x, &y, &mode), 5);
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    EXPECT_NE(run.out.find("\nsounds "), std::string::npos) << run.out;
}

// The townsfolk the server places stand in the client's store as monsters, and `monster ID`
// names one with its class, mode, life and display name.
TEST_F(PlayRun, ATownsmanNearTheHeroIsAMonsterWithItsName)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const ToolRun run = Play("screen play\nwait 50\nunits monster\nmonster 1\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    unsigned listedClass = 0, id = 0;
    int x = 0, y = 0, mode = 0;
    bool listed = false;
    for (std::size_t at = run.out.find("\nunit monster "); at != std::string::npos;
         at = run.out.find("\nunit monster ", at + 1))
        if (std::sscanf(run.out.c_str() + at, "\nunit monster %u %u %d %d %d", &listedClass, &id, &x, &y, &mode) ==
                5 &&
            id == 1)
        {
            listed = true;
            break;
        }
    ASSERT_TRUE(listed) << run.out;
    const std::size_t line = run.out.find("\nmonster 1 ");
    ASSERT_NE(line, std::string::npos) << run.out;
    unsigned cls = 0;
    int life = 0;
    char name[64] = {};
    ASSERT_EQ(std::sscanf(run.out.c_str() + line, "\nmonster 1 %u %d %d %63s", &cls, &mode, &life, name), 4)
        << run.out;
    EXPECT_EQ(cls, listedClass);
    EXPECT_EQ(life, 100);
    EXPECT_STRNE(name, "-") << "the class's name string";
}

// A client missile started from the player flies, ages and is listed; a class without a row
// is refused before the program starts using it.
// The sample's client patterns: cltnova (738) ends in a circle of 16 sparks (cltspark, 747),
// one toward every fourth point; cltshower (741) leaves 18.
TEST_F(PlayRun, TheSamplesNovaAndShowerLeaveTheirSparks)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    // The nova by its name, the shower by its number: the compiled tables find either.
    const ToolRun run =
        Play("screen play\nwait 50\nmissile cltnova 0 0 4 0\nwait 14\nmissiles\nmissile 741 0 0 4 0\n"
             "wait 14\nmissiles\nleave\nquit\n",
             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<int> totals;
    int sparks = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (int n = 0; std::sscanf(line.c_str(), "missiles %d", &n) == 1)
            totals.push_back(n);
        else if (unsigned cls = 0; std::sscanf(line.c_str(), "missile %u", &cls) == 1 && cls == 747)
            ++sparks;
    EXPECT_EQ(totals, (std::vector<int>{16, 16 + 18})) << run.out;
    EXPECT_EQ(sparks, 16 + 16 + 18);
}

TEST_F(PlayRun, AMissileFromThePlayerFliesAndAges)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    // mbolt (641) may fly in town; missiles 0 0 is its start, 8 0 its target.
    const ToolRun run =
        Play("screen play\nwait 50\nmissile 641 0 0 8 0\nmissiles\nwait 5\nmissiles\nmissile 99999 0 0\n"
             "leave\nquit\n",
             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("missile 99999 0 0: no missile 99999"), std::string::npos) << run.err;
    const std::size_t made = run.out.find("\nmissile + ");
    ASSERT_NE(made, std::string::npos) << run.out;
    unsigned id = 0, cls = 0, id1 = 0, id2 = 0;
    int x1 = 0, y1 = 0, left1 = 0, x2 = 0, y2 = 0, left2 = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + made,
                          "\nmissile + %u\nmissile %u %u %d %d %d\nmissiles 1\nmissile %*u %u "
                          "%d %d %d\nmissiles 1",
                          &id, &cls, &id1, &x1, &y1, &left1, &id2, &x2, &y2, &left2),
              10)
        << run.out;
    EXPECT_EQ(cls, 641u);
    EXPECT_EQ(id1, id);
    EXPECT_EQ(id2, id);
    EXPECT_EQ(left1, 42) << "Range 40 and 2 a level";
    EXPECT_GT(x2, x1) << "toward the target 8 subtiles east";
    EXPECT_EQ(y2, y1);
    EXPECT_LT(left2, left1);
}

// The sample's fire bolt (1110) flies in town leaving flames (1111) and ends in its burst (1112).
TEST_F(PlayRun, TheSampleFireBoltLeavesFlamesAndBursts)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    const ToolRun run = Play("screen play\nwait 50\nmissile cltfirebolt 0 0 8 0\nwait 8\nmissiles\nwait 26\n"
                             "missiles\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::map<unsigned, int>> lists(1);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (unsigned cls = 0; std::sscanf(line.c_str(), "missile %u", &cls) == 1)
            ++lists.back()[cls];
        else if (line.rfind("missiles ", 0) == 0)
            lists.emplace_back();
    ASSERT_EQ(lists.size(), 3u) << run.out;
    EXPECT_EQ(lists[0][1110], 1) << run.out;
    EXPECT_GE(lists[0][1111], 1) << "a flame at each subtile it entered\n" << run.out;
    EXPECT_EQ(lists[1][1110], 0) << run.out;
    EXPECT_EQ(lists[1][1112], 1) << "its burst at the end of its 30 frames\n" << run.out;
}

// The town holds no spot for anybody's move, and no corpse: a cast at the nearest one fails.
TEST_F(PlayRun, ReservationsAndACastAtACorpseThatIsNotThere)
{
    const ToolRun run = PlayTester("screen play\nwait 50\nreservations\ncast 0 corpse\nleave\nquit\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("\nreservations 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("cast 0 corpse: the target is not on the screen"), std::string::npos) << run.err;
}

TEST_F(PlayRun, ACastInTownIsRefusedOnTheClientAndAnUnknownSkillFailsTheScript)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    // The plain attack may not start in a town: the server sets the hand's skill, the click
    // asks for it and the client refuses it there with the hero's voice, starting nothing.
    const ToolRun run = Play("screen play\nwait 50\nsounds\ncast 0 4 0\nwait 10\nskillfx\nsounds\nmode\n"
                             "cast 65535 1 1\nleave\nquit\n",
                             "client -gametype 0 -war -name Tester -ns");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cast 65535 1 1: no skill 65535"), std::string::npos) << run.err;
    // The town's objects may already be sounding (a loop in their mode) before the cast.
    const std::size_t at = run.out.find("\nskillfx 0\nsound ");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" player 1 ", at), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nmode TN\n", at), std::string::npos) << run.out;
}
