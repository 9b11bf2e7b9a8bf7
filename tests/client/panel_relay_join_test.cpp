// The client joined to the project's own host over 127.0.0.1 through a relay of ours: once the
// hero stands in the game the relay adds frames of the messages the skill and quest panels read
// (hotkeys of any slot and skill, skill levels and item skills past the pop-up's table, quest
// flags, quest log infos and quest states of any value, game events of code 1) while the test
// opens the skill tree, the skill pop-up and the quest log and clicks about in them; at last the
// host removes the hero itself. The client keeps running, ends on time and its memory stays flat.
#include "relay_join.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "client/game/game_mouse.h"
#include "gameui/panel_manager.h"
#include "net/huffman.h"
#include "platform/byte_order.h"
#include "proto/message_lengths.h"
#include "tables/data_tbls.h"
#include "tables/skills.h"
#include "tables/seed.h"

namespace
{
using Bytes = RelayBytes;

RelayJoinState sLine;
struct Relay
{
    std::atomic<bool> removeHero{false}, removed{false};
    std::atomic<std::uint32_t> heroId{0}, skillCount{400};
} sRelay;

std::uint32_t sDraw(std::uint32_t n) { return sLine.Draw(n); }

// A skill of the table most of the time, else one beyond it.
std::uint16_t sSkill()
{
    return static_cast<std::uint16_t>(sDraw(4) ? sDraw(sRelay.skillCount) : sRelay.skillCount + sDraw(60000));
}

Bytes sMessage(std::uint8_t id) { return sLine.Message(id); }

Bytes sHostilePacket()
{
    Bytes packet;
    auto add = [&](const Bytes& m) { RelayAppend(&packet, m); };
    if (sRelay.removeHero && !sRelay.removed)
    {
        Bytes m = sMessage(SCMD_REMOVE_UNIT);
        if (m.size() >= 6)
        {
            m[1] = 0; // a player
            WriteLe32(&m[2], sRelay.heroId);
            add(m);
            sRelay.removed = true;
        }
        return packet;
    }
    const std::uint32_t hero = sRelay.heroId;
    for (int k = 0; k < 12; ++k)
    {
        static constexpr std::uint8_t kIds[] = {SCMD_SKILL_HOTKEY,
                                                SCMD_SET_UNIT_SKILL,
                                                SCMD_SET_SKILL_QUANTITY,
                                                SCMD_SET_ACTIVE_SKILL,
                                                SCMD_QUEST_FLAGS,
                                                SCMD_GAME_QUEST_FLAGS,
                                                0x52,
                                                SCMD_QUEST_STATE,
                                                SCMD_GAME_EVENT};
        const std::uint8_t id = kIds[sDraw(sizeof kIds)];
        Bytes m = sMessage(id);
        if (m.size() < 8)
        {
            add(m);
            continue;
        }
        switch (id)
        {
        case SCMD_SET_UNIT_SKILL: // the hero's levels of any value, item owners or not
            m[1] = 0, WriteLe32(&m[3], hero), WriteLe16(&m[7], sSkill());
            break;
        case SCMD_SET_SKILL_QUANTITY:
            m[1] = 0, WriteLe32(&m[3], hero), WriteLe16(&m[7], sSkill());
            break;
        case SCMD_SET_ACTIVE_SKILL: // hand skills granted by items of any id
            m[1] = 0, WriteLe32(&m[2], hero), WriteLe16(&m[7], sSkill());
            break;
        case SCMD_GAME_EVENT:
            m[1] = 1, m[2] = 0;
            break;
        case SCMD_QUEST_STATE: // quest 23's first kind ends the game, as a host may: not here
            if (m[1] == 23)
                m[1] = 22;
            break;
        default:
            break;
        }
        add(m);
    }
    return packet;
}

struct Watch
{
    bool loaded = false;
    DWORD injectAt = 0, removeAt = 0;
    std::uint64_t memoryEarly = 0, memoryLate = 0;
    int clicks = 0;
} sWatch;

void sObserve(const std::uint8_t* m, int)
{
    if (m[0] == 0x04)
        sWatch.loaded = true;
}

// Each frame: one of the three panels opened in turn, and a click somewhere on the screen half
// it covers, the bottom strip included.
void sPoke()
{
    static constexpr std::uint32_t kPanels[] = {PANEL_SKILL_TREE, PANEL_SKILL_CHOICE, PANEL_QUEST_LOG};
    const std::uint32_t panel = kPanels[(sWatch.clicks / 40) % 3];
    if (!GetPanelStateFast(panel))
        SetPanelState(panel, PANEL_OPEN, 0);
    const std::int32_t x = static_cast<std::int32_t>(sDraw(800)), y = static_cast<std::int32_t>(sDraw(600));
    GameOnButton(WM_LBUTTONDOWN, x, y, false);
    GameOnButton(WM_LBUTTONUP, x, y, false);
    ++sWatch.clicks;
}

// In the game: the frames of ours after a second, the panels poked, the memory taken at five and
// twenty seconds, then the hero removed and the leave three seconds later.
void sRelayPump()
{
    Sleep(2);
    const DWORD now = GetTickCount();
    if (sWatch.removeAt)
    {
        if (GetPlayerUnit())
            sPoke();
        if (now - sWatch.removeAt > 3000)
            GameLeave();
        return;
    }
    const CUnit* hero = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sWatch.loaded || !hero)
        return;
    sRelay.heroId = hero->id;
    if (!sWatch.injectAt)
        sWatch.injectAt = now + 1000, sRelay.skillCount = std::max(DataTblsGetSkillsCount(), 1);
    if (now < sWatch.injectAt)
        return;
    sLine.inject = true;
    sPoke();
    if (!sWatch.memoryEarly && now - sWatch.injectAt > 5000)
        sWatch.memoryEarly = RelayMemoryInUse();
    if (now - sWatch.injectAt > 20000)
    {
        sWatch.memoryLate = RelayMemoryInUse();
        sRelay.removeHero = true;
        sWatch.removeAt = now;
    }
}

class PanelRelayJoin : public RelayJoinTest
{
  protected:
    void SetUp() override
    {
        RelayJoinTest::SetUp();
        if (HasFatalFailure())
            return;
        DispatchSetObserver(sObserve);
    }
};
} // namespace

TEST_F(PanelRelayJoin, HostileSkillAndQuestMessagesWhilePanelsAreClickedNeitherStopNorSwellTheClient)
{
    ASSERT_NO_FATAL_FAILURE(NewTester("ele", GAME_JOIN_TCP));
    hostExtra_ = "--start-level 2"; // a field with monsters about: the host's frames come often
    sRelay.removeHero = false, sRelay.removed = false, sRelay.heroId = 0;
    sWatch = Watch{};
    settings_.ELEMENTALIST = 1;
    const RelayJoinRun run = JoinThroughRelay(&sLine, 77, sHostilePacket, sRelayPump);
    ASSERT_TRUE(run.botJoined);
    const long long seconds = run.seconds;

    EXPECT_LT(seconds, 90) << "the run ended on time";
    EXPECT_NE(sWatch.memoryLate, 0u) << "the client stayed in the game through the injection";
    EXPECT_GT(sLine.injected.load(), 200u) << "frames of ours reached the client";
    EXPECT_TRUE(sRelay.removed.load()) << "the hero's removal was sent";
    EXPECT_GT(sWatch.clicks, 100);
    const std::int64_t grew =
        static_cast<std::int64_t>(sWatch.memoryLate) - static_cast<std::int64_t>(sWatch.memoryEarly);
    EXPECT_LT(grew, 16 << 20) << "from " << sWatch.memoryEarly << " to " << sWatch.memoryLate;
    std::printf("relay: %llu frames passed, %llu of ours; %d clicks; memory %llu then %llu\n",
                static_cast<unsigned long long>(sLine.forwarded.load()),
                static_cast<unsigned long long>(sLine.injected.load()), sWatch.clicks,
                static_cast<unsigned long long>(sWatch.memoryEarly),
                static_cast<unsigned long long>(sWatch.memoryLate));
}
