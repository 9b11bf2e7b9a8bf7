// A client that joins a host turning hostile after a valid join: the host's frames give way to
// players and chat lines named with path characters, a character file larger than any save and
// messages of every id with random contents at valid and invalid lengths, after an act change
// there and back, lone act loads, a far room asked for twice and the quest rows' states. The
// client ends the game with its exit message and shows the launcher's TCP/IP screen again; it
// writes nothing outside its own folders, keeps its save as it was, does not crash and does not
// hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "play/hostile_proxy.h"
#include "play/picture.h"
#include "server/e2e/bot_fixture.h"
#include "support/background_run.h"
#include "support/tool_run.h"

namespace
{
class HostileHost : public BotGameTest
{
  protected:
    static std::string Script(const std::string& name)
    {
        const char* source = std::getenv("MX_SOURCE_DIR");
        std::ifstream in(std::string(source ? source : ".") + "/tests/play/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The game's first player, a bot that stays a while; false, its thread ended, when it never joins.
    bool StartOwner(std::thread* owner, std::vector<BotResult>* bots)
    {
        *owner = std::thread([this, bots] { *bots = RunBots({{"Owner", "ran", "wait 1500\n", ""}}); });
        if (WaitUntil(BotJoined("Owner"), 60000))
            return true;
        owner->join();
        return false;
    }
    // Writes SCRIPT, its host's address turned to the proxy's, as NAME.play and starts the client on
    // it from a home of its own with its own user folders.
    ::testing::AssertionResult StartClient(BackgroundRun* client, const std::string& name, std::string script,
                                           int proxyPort, const std::string& options)
    {
        const std::string address = "127.0.0.1:PORT";
        const std::size_t at = script.find(address);
        if (at == std::string::npos)
            return ::testing::AssertionFailure() << "the script names no host address";
        script.replace(at, address.size(), "127.0.0.1:" + std::to_string(proxyPort));
        const std::filesystem::path user = dir_.path() / "user" / "home";
        std::filesystem::create_directories(user);
        std::ofstream(dir_.file(name + ".play")) << script;
        if (!client->Start(dir_, name,
                           "cd " + user.string() + " && XDG_DATA_HOME=" + (user / "data").string() +
                               " XDG_CONFIG_HOME=" + (user / "config").string() + " MX_HOST_LOOPBACK=1 " +
                               MxtoolPath() + " play " + dir_.file(name + ".play") + " " + options + " -- -w -ns"))
            return ::testing::AssertionFailure() << "the client did not start";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(HostileHost, TheClientLeavesWithItsExitMessageAndWritesOnlyItsOwnFolders)
{
    const std::string shots = PlayShotsFolder("HostileHost");
    StartHost();
    std::vector<BotResult> bots;
    std::thread owner;
    ASSERT_TRUE(StartOwner(&owner, &bots)) << "the game's first player did not join";
    HostileProxy proxy(port_, 95);
    ASSERT_GT(proxy.port(), 0);
    // The client's folders, and a folder beside them where a name with path characters would land.
    const std::filesystem::path user = dir_.path() / "user" / "home";
    BackgroundRun client;
    ASSERT_TRUE(StartClient(&client, "client", Script("hostile_host.play"), proxy.port(),
                            "--shots " + shots + " --seconds 150"));
    // Hostile once the town is drawn.
    bool inTown = false;
    for (int i = 0; i < 1800 && !inTown && client.Status() < 0; ++i)
    {
        inTown = SlurpFile(client.out).find("/town.png\n") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The character as it stands when the host turns: nothing the host sends may change it.
    auto saves = [&]
    {
        std::map<std::string, std::string> found;
        if (std::filesystem::exists(user / "data"))
            for (const auto& e : std::filesystem::recursive_directory_iterator(user / "data"))
                if (e.path().extension() == ".vrs")
                    found[e.path().string()] = SlurpFile(e.path().string());
        return found;
    };
    const std::map<std::string, std::string> before = saves();
    proxy.TurnHostile();
    const std::string out = client.Wait();
    StopHost(); // the game's first player goes with it
    owner.join();
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("shot ", 0) == 0)
            std::cout << line << "\n";
    ASSERT_TRUE(inTown) << out;
    EXPECT_EQ(client.Status(), 0) << out;
    EXPECT_GT(proxy.sent(), 0);
    // The exit message, then the launcher's TCP/IP screen.
    const std::size_t exit = out.find("\nexit ", out.find("\nscreen play\n"));
    ASSERT_NE(exit, std::string::npos) << out;
    const std::string shown = out.substr(exit + 1, out.find('\n', exit + 1) - exit - 1);
    std::cout << shown << " after " << proxy.sent() << " hostile messages\n";
    EXPECT_NE(shown.find(' ', 5), std::string::npos) << "the reason's message text: " << shown;
    EXPECT_NE(out.find("\nmodule launcher\nscreen tcpip\n", exit), std::string::npos) << out;
    for (const char* bad : {"AddressSanitizer", "runtime error", "Crash report"})
        EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
    // Only the client's own folders were written: nothing beside them, nothing named by the host.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path() / "user"))
    {
        const std::string path = e.path().lexically_relative(user).string();
        EXPECT_TRUE(path == "." || path.rfind("data", 0) == 0 || path.rfind("config", 0) == 0) << path;
        EXPECT_EQ(path.find("evil"), std::string::npos) << path;
        EXPECT_NE(e.path().filename(), "ev.vrs") << path;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil.vrs"));
    EXPECT_FALSE(before.empty()) << "the new character was saved before the game";
    EXPECT_TRUE(saves() == before) << "the save changed under the hostile host";
    Picture town, message, menu;
    std::string why;
    ASSERT_TRUE(PictureLoad(shots + "/town.png", &town, &why)) << why;
    ASSERT_TRUE(PictureLoad(shots + "/exit.png", &message, &why)) << why;
    ASSERT_TRUE(PictureLoad(shots + "/menu.png", &menu, &why)) << why;
    EXPECT_GT(PictureColours(town), 16);
    EXPECT_GT(PictureColours(menu), 16);
    // The exit message: a line of text on an empty frame, in the middle of its width.
    EXPECT_GT(PictureColours(message, {0, 190, 800, 30}), 1);
    EXPECT_EQ(PictureColours(message, {0, 300, 800, 300}), 1);
    int left = message.width, right = -1;
    for (int y = 190; y < 220; ++y)
        for (int x = 0; x < message.width; ++x)
        {
            const std::uint8_t* p = &message.rgb[(static_cast<std::size_t>(y) * message.width + x) * 3];
            if (p[0] != message.rgb[0] || p[1] != message.rgb[1] || p[2] != message.rgb[2])
                left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_NEAR((left + right) / 2, message.width / 2, 40) << left << " to " << right;
}

// A host that marks the game completed (the last quest's state) as the client joins: the
// game's leave then shows the completed game's screen, which a key ends, and the launcher comes
// back; no exit reason is shown over it and nothing holds the client in play.
TEST_F(HostileHost, ACompletedGameLeavesThroughItsEndScreen)
{
    StartHost();
    std::vector<BotResult> bots;
    std::thread owner;
    ASSERT_TRUE(StartOwner(&owner, &bots)) << "the game's first player did not join";
    HostileProxy proxy(port_, 95);
    ASSERT_GT(proxy.port(), 0);
    std::string script = Script("hostile_host.play");
    script = script.substr(0, script.find("nopanel control"));
    script += "leave 500\nscreen endgame 200\nkey Return\nscreen tcpip 500\nquit\n";
    BackgroundRun client;
    ASSERT_TRUE(StartClient(&client, "completed", script, proxy.port(), "--seconds 120"));
    // In play, the game's last quest is marked done; the town's wait lets it arrive before the leave.
    for (int i = 0; i < 1800 && client.Status() < 0; ++i)
    {
        if (SlurpFile(client.out).find("\nscreen play\n") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    proxy.Inject({{0x5D, 23, 2, 2, 0, 0}});
    const std::string out = client.Wait();
    StopHost();
    owner.join();
    EXPECT_EQ(client.Status(), 0) << out;
    EXPECT_EQ(proxy.sent(), 1);
    const std::size_t end = out.find("\nleave at the end screen\n");
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_NE(out.find("\nscreen endgame\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nmodule launcher\nscreen tcpip\n", end), std::string::npos) << out;
    EXPECT_EQ(out.find("\nexit "), std::string::npos) << "no exit reason over the end screen\n" << out;
}
} // namespace
