// A single-player game with its server in this process, as a user plays it: a ranger standing
// in a field level shoots with a right click. The client's arrow leaves the bow at once, made
// by the client's own skill code, and flies where the server's arrow flies.
#include "hosted_game_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "client/game/game_mouse.h"
#include "platform/win32/win32_user.h"
#include "server/act_rooms.h"

namespace
{
constexpr std::uint32_t kArrow = 27;
constexpr std::uint32_t kFieldLevel = 2;

struct Shot
{
    bool loaded = false;
    DWORD loadedAt = 0;
    int stage = 0;
    std::uint32_t clickFrame = 0, lastFrame = 0;
    std::int32_t heroX = 0, heroY = 0, level = 0;
    std::uint32_t clientId = 0, serverId = 0;
    std::uint32_t clientClass = 0;
    int clientFrame = -1, serverFrame = -1; // frames after the click
    std::vector<std::pair<std::int32_t, std::int32_t>> client, server;
    std::vector<std::string> trace;
} sShot;

std::string sTraceText()
{
    std::string out;
    for (const std::string& line : sShot.trace)
        out += line + "\n";
    return out;
}

void sObserve(const std::uint8_t* m, int)
{
    if (m[0] == 0x04 && !sShot.loaded)
        sShot.loaded = true, sShot.loadedAt = GetTickCount();
}
void sLevel(std::int32_t level) { sShot.level = level; }

// The first arrow the in-process server has beside the hero; its id, or 0.
std::uint32_t sFindServerArrow()
{
    ClientServerUnit s;
    for (std::uint32_t id = 0; id < 4096; ++id)
        if (ClientGetLocalServer().findUnit(CUNIT_MISSILE, id, &s) && s.classId == kArrow &&
            std::abs(s.x - sShot.heroX) + std::abs(s.y - sShot.heroY) <= 6)
            return id;
    return 0;
}

void sShotPump()
{
    Sleep(1);
    const CUnit* p = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sShot.loaded || !p || sShot.stage == 2)
        return;
    const std::uint32_t frame = GetGameFrameCount();
    if (sShot.stage == 0)
    {
        if (GetTickCount() - sShot.loadedAt < 1000)
            return;
        // Right of the hero on the screen, with the right hand's skill: the plain attack.
        sShot.heroX = p->x, sShot.heroY = p->y;
        // The skill code's trace names every client missile it makes, with its class and id.
        ClientSkillsSetTrace(
            [](const char* line)
            {
            sShot.trace.push_back(line);
            unsigned cls = 0, id = 0;
            if (!sShot.clientId && std::sscanf(line, "missile %u %u ", &cls, &id) == 2)
                sShot.clientId = id, sShot.clientClass = cls;
        });
        GameOnButton(WM_RBUTTONDOWN, 560, 250, false);
        GameOnButton(WM_RBUTTONUP, 560, 250, false);
        sShot.clickFrame = sShot.lastFrame = frame, sShot.stage = 1;
        return;
    }
    if (frame == sShot.lastFrame)
        return;
    sShot.lastFrame = frame;
    const int after = static_cast<int>(frame - sShot.clickFrame);
    if (sShot.clientId && sShot.clientFrame < 0)
        sShot.clientFrame = after;
    if (!sShot.serverId && (sShot.serverId = sFindServerArrow()) != 0)
        sShot.serverFrame = after;
    if (const CUnit* mine = sShot.clientId ? FindClientUnit(sShot.clientId, CUNIT_MISSILE) : nullptr)
        sShot.client.emplace_back(mine->x, mine->y);
    ClientServerUnit s;
    if (sShot.serverId && ClientGetLocalServer().findUnit(CUNIT_MISSILE, sShot.serverId, &s))
        sShot.server.emplace_back(s.x, s.y);
    if (after >= 60)
    {
        ClientSkillsSetTrace(nullptr);
        sShot.stage = 2;
        GameLeave();
    }
}

class SkillArrowJoin : public HostedGameTest
{
  protected:
    void SetUp() override
    {
        HostedGameTest::SetUp();
        if (HasFatalFailure())
            return;
        sShot = Shot{};
        DispatchSetObserver(sObserve);
        CUnitSetSinks({nullptr, nullptr, sLevel});
        LevelSetFirstActStartLevel(kFieldLevel);
    }
    void TearDown() override
    {
        LevelSetFirstActStartLevel(0);
        HostedGameTest::TearDown();
    }
};
} // namespace

TEST_F(SkillArrowJoin, TheRangersArrowLeavesAtOnceAndFliesWhereTheServersFlies)
{
    ASSERT_NO_FATAL_FAILURE(NewTester("ran", GAME_SINGLE));
    // A fixed seed: the same field and start, where the shot has open ground before it.
    settings_.SEED = 1;
    Pump(sShotPump);
    EXPECT_EQ(ClientMain(nullptr, &settings_), MODULE_LAUNCHER);
    ASSERT_EQ(sShot.stage, 2) << "the game loaded and the click was made";
    EXPECT_EQ(sShot.level, static_cast<std::int32_t>(kFieldLevel)) << "out of town, where the attack may start";
    ASSERT_NE(sShot.clientId, 0u) << "the client made an arrow; its skill code did:\n" << sTraceText();
    EXPECT_EQ(sShot.clientClass, kArrow);
    ASSERT_NE(sShot.serverId, 0u) << "the server fired one";
    // The client's arrow leaves no later than the server's is seen.
    EXPECT_LE(sShot.clientFrame, sShot.serverFrame);
    std::string paths = "hero " + std::to_string(sShot.heroX) + " " + std::to_string(sShot.heroY) +
                        "\nclient (from frame " + std::to_string(sShot.clientFrame) + "):";
    for (const auto& [x, y] : sShot.client)
        paths += " " + std::to_string(x) + "," + std::to_string(y);
    paths += "\nserver (from frame " + std::to_string(sShot.serverFrame) + "):";
    for (const auto& [x, y] : sShot.server)
        paths += " " + std::to_string(x) + "," + std::to_string(y);
    SCOPED_TRACE(paths + "\n" + sTraceText());
    // The client's arrow left first, so its record runs further: the stretch both recorded.
    const std::size_t both = std::min(sShot.client.size(), sShot.server.size());
    ASSERT_GE(both, 20u);
    // Both from the hero toward the click: every point the client's arrow stood on is one the
    // server's passed (a subtile either way, for the frame the two sides round apart).
    EXPECT_LE(std::abs(sShot.client.front().first - sShot.server.front().first) +
                  std::abs(sShot.client.front().second - sShot.server.front().second),
              1);
    for (std::size_t i = 0; i < both; ++i)
    {
        const int x = sShot.client[i].first, y = sShot.client[i].second;
        const bool onPath =
            std::any_of(sShot.server.begin(), sShot.server.end(),
                        [&](const auto& s) { return std::abs(s.first - x) <= 1 && std::abs(s.second - y) <= 1; });
        EXPECT_TRUE(onPath) << "client arrow at " << x << " " << y;
    }
    // Right of the hero on the screen is up the x axis and down the y axis.
    EXPECT_GT(sShot.client.back().first, sShot.heroX) << "it flew toward the click";
    EXPECT_LT(sShot.client.back().second, sShot.heroY) << "it flew toward the click";
}
