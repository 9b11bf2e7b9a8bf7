// The AI table and special table, entering special states (the deferred switch, the
// switch-AI rule, state 54), the entry's fixed checks, the idle lengths of each search kind
// and the target search (lines, the alert word, the player cut-off, acts, allied monsters).
#include "monster_fixture.h"

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "server/act_rooms.h"
#include "server/clients.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_util.h"
#include "server/game_tasks.h"
#include "server/missiles/missile_services.h"
#include "tables/monsters/monster_looks.h"
#include "tables/objects.h"

namespace
{
constexpr std::uint32_t kWalkBit = 1u << MONMODE_WALK;

class AiEntryTest : public MonsterTest
{
  protected:
    // A neutral monster of class 0 whose row is the given one, its queued AI dropped.
    Unit* Brain(std::uint16_t aiRow, int x = 10, int y = 10)
    {
        Row(0)->wAI = aiRow;
        Unit* m = Spawn(0, x, y);
        if (m)
            EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        return m;
    }
    void Think(Unit* m) { AiRunMonsterAi(Game(), m, 0, 0); }
    static void MakeSwitchAi(std::int32_t cls)
    {
        Row(cls)->dwFlags |= MONSTATS_FLAG_SWITCHAI;
        Row(cls)->dwFlags &= ~MONSTATS_FLAG_BOSS;
        const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(cls)->wMonStatsEx))->dwModeFlags |= kWalkBit;
    }
    // A wall of collision 4 (it blocks lines) across the room at column x.
    void Wall(int x)
    {
        for (int y = 0; y < kRoomSize; ++y)
            CollisnSetMaskAt(RoomAt(x), x, y, 4);
    }
};

TEST_F(AiEntryTest, TableRowsAndTheirDefaults)
{
    EXPECT_EQ(AiGetMainRow(-1), AiGetMainRow(0));
    EXPECT_EQ(AiGetMainRow(148), AiGetMainRow(0));
    EXPECT_EQ(AiGetMainRow(0)->thinkFunc, AiThink0);
    EXPECT_EQ(AiGetMainRow(0)->searchKind, AI_SEARCH_NONE);
    EXPECT_EQ(AiGetMainRow(2)->thinkFunc, AiThink2);
    EXPECT_EQ(AiGetMainRow(2)->searchKind, AI_SEARCH_OR_IDLE);
    EXPECT_EQ(AiGetMainRow(15)->searchKind, AI_SEARCH_OR_WAIT);
    EXPECT_EQ(AiGetMainRow(52)->searchKind, AI_SEARCH_WAIT_THINK);
    EXPECT_EQ(AiGetMainRow(143)->searchKind, AI_SEARCH_ALWAYS);
    EXPECT_EQ(AiGetMainRow(140)->searchKind, AI_SEARCH_NONE);
    EXPECT_EQ(AiGetMainRow(61)->switchFunc, AiSwitch61);
    EXPECT_EQ(AiGetSpecialRow(0)->thinkFunc, nullptr);
    EXPECT_EQ(AiGetSpecialRow(2)->thinkFunc, AiSpecialThink2);
    EXPECT_EQ(AiGetSpecialRow(17)->searchKind, AI_SEARCH_ALWAYS);
    EXPECT_EQ(AiGetSpecialRow(18), nullptr);
    // Every row has a brain of its own; a row outside the table is row 0.
    for (int row = 0; row < AI_TABLE_ROWS; ++row)
        EXPECT_NE(AiGetMainRow(row)->thinkFunc, nullptr) << "row " << row;
    EXPECT_EQ(AiGetMainRow(143)->thinkFunc, AiGetMainRow(106)->thinkFunc);
    Unit* outside = Brain(500, 16);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(AiGeneralGetRecord(outside)->think, AiThink0);
    Think(outside);
    EXPECT_EQ(FramesTo(outside, MONSTER_EVENT_AI), -1);
    EXPECT_TRUE(AiIsDormant(outside));
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
}

TEST_F(AiEntryTest, ASwitchFunctionDefersTheNewStateByOneAiEvent)
{
    Unit* m = Brain(61);
    ASSERT_NE(m, nullptr);
    Player(16, 10); // state 2 searches before its think (here the switch) runs
    AiControlRecord* r = AiGeneralGetRecord(m);
    r->param[0] = 7;
    AiSetSpecialState(Game(), m, r, 2);
    EXPECT_EQ(r->specialState, 2u);
    EXPECT_EQ(r->think, AiSwitch61);
    EXPECT_EQ(r->param[0], 7) << "kept until the switch runs";
    Think(m);
    EXPECT_EQ(r->think, AiSpecialThink2);
    EXPECT_EQ(r->param[0], 0);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
    // Without a switch function the state changes at once.
    Unit* plain = Brain(2, 16);
    AiControlRecord* p = AiGeneralGetRecord(plain);
    p->param[1] = 3;
    AiSetSpecialState(Game(), plain, p, 2);
    EXPECT_EQ(p->think, AiSpecialThink2);
    EXPECT_EQ(p->param[1], 0);
    AiSetSpecialState(Game(), plain, p, 0);
    EXPECT_EQ(p->think, AiThink2);
    AiSetSpecialState(Game(), plain, p, 18);
    EXPECT_EQ(p->specialState, 0u) << "no state 18";
}

TEST_F(AiEntryTest, StatesTenToTwelveAreOnlyForSwitchAiClasses)
{
    Unit* m = Brain(2);
    ASSERT_NE(m, nullptr);
    Row(0)->dwFlags &= ~MONSTATS_FLAG_SWITCHAI;
    for (std::uint32_t s : {10u, 11u, 12u})
        EXPECT_EQ(AiGetTableRow(m, s), AiGetMainRow(2)) << s;
    EXPECT_EQ(AiGetTableRow(m, 9), AiGetSpecialRow(9));
    EXPECT_FALSE(AiCanEnterSpecialState(m, 11));
    MakeSwitchAi(0);
    for (std::uint32_t s : {10u, 11u, 12u})
        EXPECT_EQ(AiGetTableRow(m, s), AiGetSpecialRow(static_cast<std::int32_t>(s))) << s;
    EXPECT_TRUE(AiCanEnterSpecialState(m, 11));
    MonsterGetData(m)->typeFlags |= 0x2;
    EXPECT_FALSE(AiCanEnterSpecialState(m, 11)) << "a champion";
    EXPECT_FALSE(AiIsSpecialStateAllowed(m, 12, 1));
    EXPECT_TRUE(AiIsSpecialStateAllowed(m, 12, 0));
}

TEST_F(AiEntryTest, AMovementSkillHoldMakesAStateRequestDoNothing)
{
    Unit* m = Brain(2);
    ASSERT_NE(m, nullptr);
    MakeSwitchAi(0);
    AiControlRecord* r = AiGeneralGetRecord(m);
    r->param[0] = 5;
    StatesSetUnitState(m, MONSTER_STATE_DEFER_DEATH, 1);
    AiSetSpecialState(Game(), m, r, 11);
    EXPECT_EQ(r->specialState, 0u);
    EXPECT_EQ(r->param[0], 5);
    // The missile service's flee request goes through the same rule.
    Unit* player = Player(14, 10);
    MissilesGetServiceHooks().setSpecialAi(Game(), player, m, 0, 0, 50);
    EXPECT_EQ(r->specialState, 0u);
    StatesSetUnitState(m, MONSTER_STATE_DEFER_DEATH, 0);
    MissilesGetServiceHooks().setSpecialAi(Game(), player, m, 0, 0, 50);
    EXPECT_EQ(r->specialState, 11u);
    EXPECT_TRUE(StatesHasState(m, 56));
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
}

TEST_F(AiEntryTest, PreChecksStunAndABoundUnit)
{
    Unit* m = Brain(2, 50, 20);
    ASSERT_NE(m, nullptr);
    Unit* player = Player(53, 20);
    const std::uint64_t thinks = AiGetStats().thinks;
    StatesSetUnitState(m, MONSTER_STATE_SLOWED_AI, 1);
    Think(m);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 3);
    EXPECT_EQ(AiGetStats().thinks, thinks) << "the think does not run";
    StatesSetUnitState(m, MONSTER_STATE_SLOWED_AI, 0);

    // Bound to a player: far off it walks back, near it does nothing, on top of it it steps away.
    AiControlRecord* r = AiGeneralGetRecord(m);
    struct Case
    {
        int playerX;
        bool acts;
    };
    const AiThinkContext context{r, nullptr, 0, 0, Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
    for (const Case c : {Case{50 + 25, true}, Case{50 + 10, false}, Case{50 + 1, true}})
    {
        SUnitRemoveUnit(Game(), player);
        player = Player(c.playerX, 20);
        r->boundId = player->unitId;
        r->boundType = UNIT_PLAYER;
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        AiThinkContext each = context;
        EXPECT_EQ(AiRunPreChecks(Game(), m, &each), c.acts ? 1 : 0) << c.playerX;
        if (c.acts)
        {
            EXPECT_EQ(m->mode, MONMODE_WALK) << c.playerX;
        }
    }
    SUnitRemoveUnit(Game(), player);
    AiThinkContext each = context;
    EXPECT_EQ(AiRunPreChecks(Game(), m, &each), 0);
    EXPECT_EQ(r->boundId, AI_NO_ID) << "a bound unit that is gone is forgotten";
}

TEST_F(AiEntryTest, AMonsterOnADoorsSpotOpensItOnlyWhenTheDoorLetsMonsters)
{
    std::int32_t doorClass = -1;
    for (std::int32_t cls = 0; cls < DataTblsGetObjectCount() && doorClass < 0; ++cls)
        if (const ObjectsRecord* row = DataTblsGetObjectRecord(cls); row && row->nIsDoor)
            doorClass = cls;
    ASSERT_GE(doorClass, 0) << "the sample has a door";
    auto* door = const_cast<ObjectsRecord*>(DataTblsGetObjectRecord(doorClass));
    Row(0)->dwFlags |= MONSTATS_FLAG_OPENDOORS;
    Unit* m = Brain(2, 50, 20);
    CollisnSetMaskAt(RoomAt(50), 50, 20, 0x800);
    ASSERT_NE(m, nullptr);
    Unit* object = SUnitCreateUnit(UNIT_OBJECT, static_cast<std::uint32_t>(doorClass), 51, 21, Game(), RoomAt(51),
                                   SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(object, nullptr);
    PathSetVelocity(UnitsGetPath(m), 0); // standing, its path reads the spot afresh
    door->nMonsterOK = 0;
    EXPECT_EQ(AiTryOpenDoor(Game(), m), 0);
    door->nMonsterOK = 1;
    EXPECT_EQ(AiTryOpenDoor(Game(), m), 1);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 5);
    Row(0)->dwFlags &= ~MONSTATS_FLAG_OPENDOORS;
    EXPECT_EQ(AiTryOpenDoor(Game(), m), 0) << "a class that cannot open doors";
}

TEST_F(AiEntryTest, EachSearchKindWithAndWithoutATarget)
{
    struct Case
    {
        std::uint16_t row;
        std::uint32_t kind;
        int playerAt; // subtiles east of the monster; 0 for none
        std::int32_t idle;
        bool thinks;
    };
    const Case cases[] = {
        {2, 1, 0, 25, false},  // no player at all
        {2, 1, 30, 20, false}, // one at 30, beyond aidist: distance - 10
        {2, 1, 20, 10, false}, // one at 20: below 25
        {2, 1, 5, -2, true},   // found: the think strikes or walks
        {86, 2, 0, 10, true},  // think anyway: within its life and without a target it waits 10
        {15, 4, 0, 20, false}, // again in 20
        {52, 5, 0, 12, true},  // again in 20, and think: on free ground it waits 12
        {1, 0, 0, 200, true},  // no search
    };
    for (const Case& c : cases)
    {
        Row(0)->nAiDist[0] = 15;
        Unit* m = Brain(c.row);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(AiGetMainRow(c.row)->searchKind, c.kind);
        Unit* player = c.playerAt ? Player(10 + c.playerAt, 10) : nullptr;
        const std::uint64_t thinks = AiGetStats().thinks;
        Think(m);
        EXPECT_EQ(AiGetStats().thinks - thinks, c.thinks ? 1u : 0u) << "row " << c.row;
        if (c.idle > 0)
        {
            EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), c.idle) << "row " << c.row << " player " << c.playerAt;
        }
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0) << "row " << c.row;
        SUnitRemoveUnit(Game(), m);
        if (player)
            SUnitRemoveUnit(Game(), player);
    }
}

TEST_F(AiEntryTest, FindTargetNeedsALineUntilAlerted)
{
    Unit* m = Brain(2, 10, 10);
    Unit* player = Player(20, 10);
    ASSERT_TRUE(m && player);
    Wall(15);
    AiControlRecord* r = AiGeneralGetRecord(m);
    std::int32_t d = 0, melee = 1;
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), nullptr);
    EXPECT_EQ(d, 10) << "the nearest candidate";
    EXPECT_EQ(melee, 0);
    EXPECT_FALSE(AiTestFlag(r, AI_FLAG_ALERTED));
    // The area's alert word lifts the need; the first find then clears it again.
    std::int32_t alert = 1;
    MonsterGetData(m)->spawnArea = &alert;
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), player);
    EXPECT_EQ(d, 10);
    EXPECT_TRUE(AiTestFlag(r, AI_FLAG_ALERTED));
    EXPECT_EQ(alert, 0);
    // Alerted, it looks through walls and keeps the word up.
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), player);
    EXPECT_EQ(alert, 1);
    MonsterGetData(m)->spawnArea = nullptr;
    // A move that asked for sight makes the next search need a line once.
    AiSetFlag(r, AI_FLAG_NEED_SIGHT, 1);
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), nullptr);
    EXPECT_FALSE(AiTestFlag(r, AI_FLAG_NEED_SIGHT));
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), player);
}

TEST_F(AiEntryTest, FindTargetCutOffOtherActsAndAllies)
{
    Row(0)->nAiDist[0] = 200;
    Unit* m = Brain(2, 10, 10);
    AiControlRecord* r = AiGeneralGetRecord(m);
    AiSetFlag(r, AI_FLAG_ALERTED, 1);
    Unit* far = Player(70, 10);
    std::int32_t d = 0, melee = 0;
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), nullptr) << "60 away: past 55, whatever aidist says";
    EXPECT_EQ(d, 60);
    Unit* near = Player(60, 10);
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), near);
    EXPECT_EQ(d, 50);
    near->actNo = 1;
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), nullptr) << "another act";
    near->actNo = m->actNo;
    // A list headed by anything but a player is not searched (and ends nothing).
    Unit* other = Spawn(3, 30, 10);
    TargetNode* saved = Game()->targetLists[near->targetList];
    Game()->targetLists[near->targetList] = new TargetNode{other, 0, saved, nullptr};
    EXPECT_EQ(AiFindTarget(Game(), m, r, &d, &melee), nullptr);
    delete Game()->targetLists[near->targetList];
    Game()->targetLists[near->targetList] = saved;
    SUnitRemoveUnit(Game(), other);
    (void)far;

    // A monster on the players' side hunts the hostile monsters near it in rooms that a client
    // sees, and is never alerted.
    Unit* ally = Spawn(3, 20, 10);
    SUnitSetAlignment(ally, 2, 0);
    std::int32_t none = 0;
    EXPECT_EQ(AiFindTarget(Game(), ally, AiGeneralGetRecord(ally), &none, &melee), nullptr);
    EXPECT_EQ(none, 0x7FFFFFFF);
    GameClient* c = Client(1);
    c->state = CLIENT_IN_GAME;
    c->playerUnit = near;
    ClientsChangeRooms(Game(), c, UnitsGetRoom(near));
    AiControlRecord* ar = AiGeneralGetRecord(ally);
    EXPECT_EQ(AiFindTarget(Game(), ally, ar, &d, &melee), m);
    EXPECT_EQ(d, AiGetUnitDistance(m, ally));
    EXPECT_FALSE(AiTestFlag(ar, AI_FLAG_ALERTED));
    // Its room counted it as a monster when it came; it leaves as one.
    SUnitSetAlignment(ally, 0, 0);
}

TEST_F(AiEntryTest, RetargetTakesTheCandidateOnlyWhenItShould)
{
    Unit* m = Brain(2, 10, 10);
    Unit* player = Player(14, 10);
    Unit* other = Player(12, 12);
    ASSERT_TRUE(m && player && other);
    std::int32_t d = 4;
    Unit* unit = nullptr;
    EXPECT_EQ(AiRetargetIfUnreachable(Game(), m, &unit, &d, other, 2), 1) << "nothing held";
    unit = player;
    EXPECT_EQ(AiRetargetIfUnreachable(Game(), m, &unit, &d, nullptr, 2), 0);
    EXPECT_EQ(AiRetargetIfUnreachable(Game(), player, &unit, &d, other, 2), 0) << "a player asks";
    EXPECT_EQ(AiRetargetIfUnreachable(Game(), m, &unit, &d, other, 6), 0) << "candidate past 5";
    EXPECT_EQ(AiRetargetIfUnreachable(Game(), m, &unit, &d, other, 2), 0) << "the held one is reachable";
    EXPECT_EQ(unit, player);
}

TEST_F(AiEntryTest, SpecialThinkTwoApproachesThenReturnsHome)
{
    Unit* m = Brain(2, 10, 20);
    AiControlRecord* r = AiGeneralGetRecord(m);
    AiSetSpecialState(Game(), m, r, 2);
    Unit* player = Player(30, 20);
    AiThinkContext c{r, player, 20, 0, Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
    AiSpecialThink2(Game(), m, &c);
    EXPECT_EQ(r->param[0], 1);
    EXPECT_EQ(m->mode, MONMODE_WALK);
    c.targetDistance = 2;
    MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
    AiSpecialThink2(Game(), m, &c);
    EXPECT_EQ(r->specialState, 0u);
    EXPECT_EQ(r->think, AiThink2);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 10);
}
} // namespace
