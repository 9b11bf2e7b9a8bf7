// Player units on the client without a server: their mode events, per-frame rules, stat
// reactions, skill permission, the placing of another player, unit events, and the status,
// stat, skill and state handlers fed the messages a host could send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/handlers/player_handlers.h"
#include "client/units/client_effects.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "platform/byte_order.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/master_load.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

class Players : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
        ClientResetEffectCounts();
        ClientResetUnitRefreshCount();
        ClientSetSkillRefusalRule(nullptr);
    }
    void TearDown() override
    {
        ClientSetSkillRefusalRule(nullptr);
        GameSessionShutdown();
    }
    CUnit* Player(std::uint32_t id = 1, std::int32_t x = 100, std::int32_t y = 100, bool current = true)
    {
        CUnit* u = CUnitCreateSimple(id, 3, x, y, "P");
        if (current)
            SetPlayerUnit(u);
        return u;
    }
    static ModeEventParams P(std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0)
    {
        ModeEventParams p;
        p.word[0] = a, p.word[1] = b, p.word[2] = c, p.word[3] = d;
        return p;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            CUnitUpdateAll();
    }
    static void Send(const Bytes& m) { DispatchServerMessages(m.data(), static_cast<int>(m.size())); }
};

} // namespace

TEST_F(Players, ModeEventsOutsideTown)
{
    CUnit* p = Player();
    CUnit* other = Player(2, 110, 100, false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(p->mode, 5) << "a new player stands as in town";
    const struct
    {
        int event;
        ModeEventParams params;
        std::int32_t mode;
        int result;
    } cases[] = {
        {1, P(105, 100), 2, 1},                 // walk to a point
        {7, P(), 1, 1},                         // stand
        {0, P(0, 2), 2, 1},                     // walk to a unit
        {1, P(100, 100), 1, 0},                 // nowhere to go: stands, nothing to send
        {0, P(0, 99), 1, 0},                    // an absent unit
        {23, P(110, 110), 3, 1},                // run to a point
        {24, P(0, 2), 3, 1},                    // run to a unit
        {6, P(100, 100, 3), 4, 1},              // get hit
        {18, P(100, 100, 3), 9, 1},             // block
        {21, P(0, 0xFFFFFFFF, 120, 100), 1, 0}, // no skills table: the start refuses
        {22, P(0, 0xFFFFFFFF, 0, 2), 1, 0},     // the same on a unit
        {25, P(100, 100), 13, 1},               // special
        {7, P(), 1, 1},
    };
    for (const auto& k : cases)
    {
        EXPECT_EQ(DispatchUnitModeEvent(k.event, p, k.params, 1), k.result) << "event " << k.event;
        EXPECT_EQ(p->mode, k.mode) << "event " << k.event;
    }
    // Events the table does not take, whatever byte the server chose, leave it standing.
    for (int e : {3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 26, 100, 255})
    {
        DispatchUnitModeEvent(1, p, P(106, 100), 1);
        EXPECT_EQ(DispatchUnitModeEvent(e, p, P(), 1), 1) << e;
        EXPECT_EQ(p->mode, 1) << e;
    }
}

TEST_F(Players, DeathAndDeadEndTheUnitsActions)
{
    CUnit* p = Player();
    CStatsSetUnitStat(p, 6, 50 << 8);
    p->player->action = CPendingAction{0, 6, 1, 7};
    DispatchUnitModeEvent(8, p, P(100, 100, 0), 1);
    EXPECT_EQ(p->mode, 0);
    EXPECT_TRUE(IsUnitInactive(p));
    EXPECT_EQ(CStatsGetUnitStat(p, 6), 0);
    EXPECT_EQ(p->player->action.command, 0u);
    CUnit* q = Player(2, 120, 120, false);
    DispatchUnitModeEvent(9, q, P(), 1);
    EXPECT_EQ(q->mode, 17);
    // Life back while dead stands it in town mode again.
    NotifyStatChanged(q, 6, 10 << 8);
    EXPECT_EQ(q->mode, 5);
}

TEST_F(Players, KnockBackMovesThenPassesThroughGetHit)
{
    CUnit* p = Player();
    DispatchUnitModeEvent(20, p, P(110, 100, 2), 1);
    EXPECT_EQ(p->mode, 19);
    EXPECT_EQ(DispatchUnitModeEvent(1, p, P(90, 90), 0), 1) << "a prediction is ignored while knocked back";
    EXPECT_EQ(p->mode, 19);
    Frames(40);
    EXPECT_EQ(p->mode, 1) << "mode 19 ended in get-hit, which ended standing";
    EXPECT_EQ(p->x, 105) << "the step limit of 5 stopped it";
}

TEST_F(Players, WalkingEndsAtTheTargetAndStands)
{
    CUnit* p = Player();
    DispatchUnitModeEvent(1, p, P(108, 100), 0);
    Frames(60);
    EXPECT_EQ(p->x, 108);
    EXPECT_EQ(p->y, 100);
    EXPECT_EQ(p->mode, 1);
    // A walk that ends with a queued action raises it instead of standing.
    DispatchUnitModeEvent(1, p, P(100, 100), 0);
    p->player->action = CPendingAction{0, 19, 2, 5};
    Frames(60);
    EXPECT_EQ(p->player->action.pending, 1u);
    EXPECT_EQ(p->mode, 2) << "it stays in its mode until the action runs";
}

TEST_F(Players, RunningWithoutStaminaWalksOnTowardsTheSameTarget)
{
    CUnit* p = Player();
    CStatsSetUnitStat(p, 10, 0);
    DispatchUnitModeEvent(23, p, P(140, 100), 1);
    ASSERT_EQ(p->mode, 3);
    Frames(1);
    EXPECT_EQ(p->mode, 2);
    EXPECT_EQ(p->player->path.targetX, 140);
    EXPECT_EQ(p->player->path.velocity, PlayerWalkVelocity(p));
    // With stamina it keeps running.
    CStatsSetUnitStat(p, 10, 50 << 8);
    DispatchUnitModeEvent(23, p, P(100, 140), 1);
    Frames(1);
    EXPECT_EQ(p->mode, 3);
}

TEST_F(Players, PlacingAnotherPlayerKeepsItsWalk)
{
    Player();
    CUnit* q = Player(2, 200, 200, false);
    DispatchUnitModeEvent(1, q, P(220, 200), 1);
    PlayerPlaceOther(q, 205, 203);
    EXPECT_EQ(q->x, 205);
    EXPECT_EQ(q->y, 203);
    EXPECT_EQ(q->mode, 2);
    EXPECT_EQ(q->player->path.targetX, 220);
    EXPECT_EQ(q->player->path.px >> 16, 205u) << "the mover starts from the new place";
    // A standing player is only moved.
    DispatchUnitModeEvent(7, q, P(), 1);
    PlayerPlaceOther(q, 190, 190);
    EXPECT_EQ(q->mode, 1);
    EXPECT_EQ(q->x, 190);
}

TEST_F(Players, StatReactions)
{
    CUnit* p = Player();
    CStatsSetUnitStat(p, 90, 0x00FF0000);
    EXPECT_EQ(p->player->lightRed, 255);
    EXPECT_EQ(p->player->lightGreen, 0);
    EXPECT_EQ(p->player->lightBlue, 0);
    CStatsSetUnitStat(p, 90, 0);
    EXPECT_EQ(p->player->lightGreen, 255);
    EXPECT_EQ(p->player->lightBlue, 255);
    CStatsSetUnitStat(p, 89, -20);
    EXPECT_EQ(p->player->lightRadius, 0);
    CStatsSetUnitStat(p, 89, 3);
    EXPECT_EQ(p->player->lightRadius, 16);

    // A skill granted by an item goes with the item only while the player has no level of its own.
    CStatsSetUnitStat(p, 97, 1, 54);
    ASSERT_NE(CSkillsGetSkillByIdAndOwner(p, 54, -1), nullptr);
    CStatsSetUnitStat(p, 97, 0, 54);
    EXPECT_EQ(CSkillsGetSkillByIdAndOwner(p, 54, -1), nullptr);
    CStatsSetUnitStat(p, 97, 1, 54);
    CSkillsSetBaseLevel(p, 54, 3, 0);
    CStatsSetUnitStat(p, 97, 0, 54);
    EXPECT_NE(CSkillsGetSkillByIdAndOwner(p, 54, -1), nullptr);
    // 107 grants only a skill of the player's own class: without a skills row, none.
    CStatsSetUnitStat(p, 107, 1, 60);
    EXPECT_EQ(CSkillsGetSkillByIdAndOwner(p, 60, -1), nullptr);
}

TEST_F(Players, SkillPermissionAndItsVoiceRefusals)
{
    CUnit* p = Player();
    CUnit* q = Player(2, 110, 110, false);
    static int sCode = 0;
    ClientSetSkillRefusalRule([](CUnit*, std::int32_t) { return sCode; });
    const struct
    {
        int code;
        bool allowed;
        std::int32_t voice;
    } cases[] = {{0, true, -1},  {5, true, -1},  {1, false, 21}, {2, false, 19}, {3, false, 19},
                 {4, false, 19}, {6, false, -1}, {8, false, -1}, {9, false, -1}, {200, false, -1}};
    for (const auto& k : cases)
    {
        ClientResetEffectCounts();
        sCode = k.code;
        std::int32_t skill = 0;
        int code = -1;
        EXPECT_EQ(PlayerCanUseSkill(p, &skill, &code), k.allowed) << k.code;
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(ClientGetEffectCounts().lastVoice, k.voice) << k.code;
        std::int32_t other = 0;
        EXPECT_TRUE(PlayerCanUseSkill(q, &other, nullptr)) << "another player is the server's to judge";
    }
    // A refused skill event leaves the current player standing and reports it.
    sCode = 1;
    EXPECT_EQ(DispatchUnitModeEvent(21, p, P(0, 0xFFFFFFFF, 120, 100), 0), 0)
        << "without a skills table the start refuses too";
}

TEST_F(Players, AClassAboveSixIsNotMade)
{
    Bytes m(26, 0);
    m[0] = 0x59;
    WriteLe32(m.data() + 1, 9);
    m[5] = 7;
    std::memcpy(m.data() + 6, "Nobody", 6);
    WriteLe16(m.data() + 22, 100);
    WriteLe16(m.data() + 24, 100);
    Send(m);
    EXPECT_EQ(FindUnit(9, CUNIT_PLAYER), nullptr);
    m[5] = 6;
    Send(m);
    EXPECT_NE(FindUnit(9, CUNIT_PLAYER), nullptr);
}

TEST_F(Players, ShortStatsAndQuantitiesWithoutTheirSubjectsAreIgnored)
{
    // No player yet: nothing to change, nothing fatal.
    for (std::uint8_t id = 0x19; id <= 0x1F; ++id)
    {
        Bytes m(ServerMessageTableRow(id).length, 1);
        m[0] = id;
        Send(m);
    }
    CUnit* p = Player();
    Send({0x1A, 5});
    Send({0x1B, 1, 1});
    EXPECT_EQ(CStatsGetUnitStat(p, 13), 5 + 257);
    Send({0x1D, 12, 9});
    EXPECT_EQ(CStatsGetUnitStat(p, 12), 9);
    EXPECT_EQ(ClientUnitRefreshCount(), 1u) << "a new level asks for the items again";
    // A quantity for a skill the player lacks.
    Bytes q(12, 0);
    q[0] = 0x22;
    WriteLe32(q.data() + 3, 1);
    WriteLe16(q.data() + 7, 77);
    q[9] = 5;
    Send(q);
    EXPECT_EQ(CSkillsGetSkill(p, 77), nullptr);
    CSkillsSetBaseLevel(p, 77, 1, 0);
    Send(q);
    EXPECT_EQ(CSkillsGetSkill(p, 77)->quantity, 5);
}

TEST_F(Players, MonsterStatsRaiseARefreshBeforeALevel)
{
    Player();
    CUnit* m = CUnitCreateMonsterUnit(40, 5, 120, 120, 1, false);
    ASSERT_NE(m, nullptr);
    Bytes b(7, 0);
    b[0] = 0x9E, b[1] = 12;
    WriteLe32(b.data() + 2, 40);
    b[6] = 7;
    Send(b);
    EXPECT_EQ(CStatsGetUnitStat(m, 12), 7);
    EXPECT_EQ(ClientUnitRefreshCount(), 1u);
    b[0] = 0xA1, b[6] = 3;
    Send(b);
    EXPECT_EQ(CStatsGetUnitStat(m, 12), 10) << "the alternative forms add";
    EXPECT_EQ(ClientUnitRefreshCount(), 1u);
}

TEST_F(Players, SkillListsReadNoEntryPastTheirMessage)
{
    CUnit* p = Player();
    // The transport measures 0x94 by its count; a count of 0 changes nothing.
    Bytes none = {0x94, 0, 1, 0, 0, 0};
    Send(none);
    EXPECT_EQ(CSkillsGetSkill(p, 1), nullptr);
    // Called with a length shorter than the count promises, only the whole entries are read.
    Bytes two = {0x94, 9, 1, 0, 0, 0, 5, 0, 2, 6, 0, 3, 7};
    SCmdBaseSkillList(two.data(), static_cast<int>(two.size()));
    EXPECT_EQ(CSkillsGetSkill(p, 5)->baseLevel, 2);
    EXPECT_EQ(CSkillsGetSkill(p, 6)->baseLevel, 3);
    EXPECT_EQ(CSkillsGetSkill(p, 7), nullptr);
}

TEST_F(Players, StateMessagesTrustNeitherTheirLengthNorTheirStream)
{
    // States outside the table are ignored, so the rows are needed.
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    struct Tables
    {
        ~Tables() { DataTblsFreeAllTables(); }
    } tables;
    CUnit* p = Player();
    // 0xAA whose first state is the end mark changes nothing.
    Bytes end = {0xAA, 0, 1, 0, 0, 0, 8, 0xFF};
    SCmdUnitStateList(end.data(), static_cast<int>(end.size()));
    EXPECT_EQ(ClientGetEffectCounts().stateSet, 0u);
    // A length byte far past the message: the stream is read only up to the real end.
    Bytes list = {0xAA, 0, 1, 0, 0, 0, 250, 9, 0x00};
    SCmdUnitStateList(list.data(), static_cast<int>(list.size()));
    EXPECT_TRUE(CUnitHasState(p, 9));
    EXPECT_EQ(ClientGetEffectCounts().stateEffects, 1u) << "state 9 without stats, then the stream ran out";
    // 0xA8 with a stat the table does not know sets the state and stops before its effects.
    Bytes with = {0xA8, 0, 1, 0, 0, 0, 250, 11, 0x05, 0x00};
    SCmdUnitStateWithStats(with.data(), static_cast<int>(with.size()));
    EXPECT_TRUE(CUnitHasState(p, 11));
    EXPECT_EQ(ClientGetEffectCounts().stateEffects, 1u);
    Send({0xA9, 0, 1, 0, 0, 0, 11});
    EXPECT_FALSE(CUnitHasState(p, 11));
    EXPECT_EQ(ClientGetEffectCounts().stateRemoveFunc, 1u);
}

TEST_F(Players, PackedStatusSetsThePlayersNumbers)
{
    CUnit* p = Player();
    // id 8, life 15, mana 15, stamina 15, x 16, y 16, dx 8, dy 8 (0x95).
    std::uint8_t m[13] = {};
    int at = 0;
    auto put = [&](std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i, ++at)
            if (v >> i & 1)
                m[at / 8] |= static_cast<std::uint8_t>(1u << (at % 8));
    };
    put(0x95, 8), put(321, 15), put(40, 15), put(99, 15), put(100, 16), put(100, 16), put(128, 8), put(129, 8);
    SCmdPlayerStatusPacked2(m, sizeof m);
    EXPECT_EQ(CStatsGetUnitStat(p, 6), 321 << 8);
    EXPECT_EQ(CStatsGetUnitStat(p, 8), 40 << 8);
    EXPECT_EQ(CStatsGetUnitStat(p, 10), 99 << 8);
    // Too short a message sets nothing.
    SCmdPlayerStatusPacked(m, 5);
    EXPECT_EQ(CStatsGetUnitStat(p, 74), 0);
}

TEST_F(Players, LinkUnitsNeverReachAFatalCheck)
{
    CUnit* p = Player();
    CUnit* q = Player(2, 130, 130, false);
    Bytes m(10, 0);
    m[0] = 0x74, m[1] = 1;
    WriteLe32(m.data() + 2, 1);
    WriteLe32(m.data() + 6, 2);
    Send(m);
    EXPECT_EQ(p->mode, 0);
    EXPECT_EQ(q->x, p->x);
    WriteLe32(m.data() + 6, 77); // no such unit: the step is abandoned
    Send(m);
    WriteLe32(m.data() + 2, 99);
    Send(m);
}

// ---- unit events
namespace
{
std::vector<std::string> sFired;
std::uint32_t sRecord(std::uint32_t kind, CUnit*, CUnit*, std::uint32_t, std::uint32_t a1, std::uint32_t)
{
    sFired.push_back(std::to_string(kind) + ":" + std::to_string(a1));
    return a1;
}
std::uint32_t sRemoveSelfAndOther(std::uint32_t, CUnit* unit, CUnit*, std::uint32_t, std::uint32_t a1,
                                  std::uint32_t)
{
    sFired.push_back("remove:" + std::to_string(a1));
    CUnitRemoveEvents(unit, 1, 7); // its own key
    CUnitRemoveEvents(unit, 1, 8); // the next record's
    return 9;
}
} // namespace

TEST_F(Players, UnitEventsFireNewestFirstAndSurviveRemovalDuringTheWalk)
{
    CUnit* p = Player();
    sFired.clear();
    CUnitAddEvent(p, 0, 1, 0, sRecord, 1, 5);
    CUnitAddEvent(p, 1, 2, 0, sRecord, 1, 6);
    CUnitAddEvent(p, 0, 3, 0, sRecord, 1, 5); // the same state twice
    EXPECT_EQ(CUnitFireEvents(0, p, nullptr, 0), 1u) << "the last callback's result";
    EXPECT_EQ(sFired, (std::vector<std::string>{"0:3", "0:1"}));
    CUnitRemoveEvents(p, 1, 5);
    EXPECT_EQ(CUnitEventCount(p), 1u) << "both records of the state went";
    EXPECT_EQ(CUnitFireEvents(0, p, nullptr, 0), 0u);

    // A callback removing itself and the record the walk would visit next.
    sFired.clear();
    CUnitAddEvent(p, 0, 20, 0, sRecord, 1, 8);
    CUnitAddEvent(p, 0, 10, 0, sRemoveSelfAndOther, 1, 7);
    CUnitFireEvents(0, p, nullptr, 0);
    EXPECT_EQ(sFired, (std::vector<std::string>{"remove:10"}));
    EXPECT_EQ(CUnitEventCount(p), 1u);
    CUnitAddEvent(nullptr, 0, 0, 0, sRecord, 0, 0);
    EXPECT_EQ(CUnitFireEvents(0, nullptr, nullptr, 0), 0u);
    // The unit's records go with it (the leak check sees any left).
    CUnitAddEvent(p, 0, 1, 0, sRecord, 1, 5);
    RemoveUnit(1, CUNIT_PLAYER);
}

// A charged skill arrives as stat 204 of the item: its layer is the skill shifted past the
// table's parameter bits with the level below them, the charges the item's value.
TEST_F(Players, AChargedSkillTakesItsSkillLevelAndChargesFromTheItemsStat)
{
    CUnit* p = Player();
    CUnit* item = CUnitCreate(77, 0, 100, 100, CUNIT_ITEM, 0);
    ASSERT_TRUE(p && item);
    const std::int32_t layer = 12 << 6 | 3;
    CStatsSetUnitStat(item, 204, 0x0105, layer);
    PlayerStatChanged(p, item, 204u << 16 | static_cast<std::uint32_t>(layer), 0, 0x0105);
    const CSkill* s = CSkillsGetSkillByIdAndOwner(p, 12, 77);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->charges, 5) << "the low byte";
    CStatsSetUnitStat(item, 204, 0x0100, layer);
    PlayerStatChanged(p, item, 204u << 16 | static_cast<std::uint32_t>(layer), 0x0105, 0x0100);
    EXPECT_EQ(CSkillsGetSkillByIdAndOwner(p, 12, 77), nullptr) << "no charges left";
}
