// The towns' people: the home set once, the greeting every 60 thinks, the walk toward a
// player, the script points, the game's count of walks, and the quests' word through fake hooks.
#include "ai_think_memory.h"

#include "levels/presets/preset_file.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_npc_quests.h"
#include "monsters/monster_region.h"
#include "server/act_rooms.h"
#include "server/players/client_commands.h"
#include "model/paths/dynamic_path.h"

namespace
{
class AiThinkTownTest : public AiThinkMemoryTest
{
  protected:
    void TearDown() override
    {
        AiSetNpcQuestHooks(nullptr);
        AiThinkMemoryTest::TearDown();
    }
    AiCommandNode* Home(Unit* npc) { return AiGeneralFindCommand(npc, 10, 0); }
    void Greeted(Unit* npc, bool expected, const char* what)
    {
        EXPECT_EQ((npc->flags & UNITFLAG_SOUND_QUEUED) && npc->pendingSound == 18, expected) << what;
        npc->flags &= ~UNITFLAG_SOUND_QUEUED;
        npc->pendingSound = 0;
    }
};

TEST_F(AiThinkTownTest, TheStandingRowsWaitAndTheGuardStrikes)
{
    const Case cases[] = {
        {"100 stands", 100, false, {}, {}, kWait, 200, 0},
        {"41 first sets its home", 41, false, {}, {}, kWait, 20, 0},
        {"32 first sets its home", 32, false, {}, {}, kWait, 20, 0},
        {"54 greets a player near", 54, false, {}, {}, kWait, 20, 0},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// The home is the point the NPC stood on at its first think and is set only once; a player 2
// away is greeted at once and again after 60 more thinks; one 10 away is walked toward.
TEST_F(AiThinkTownTest, HomeOnceGreetingEvery60ThinksAndATurnToAPlayerNear)
{
    Unit* npc = Brain(32);
    Think(npc, nullptr, 0);
    ASSERT_NE(Home(npc), nullptr);
    EXPECT_EQ(Home(npc)->param[0], 50);
    EXPECT_EQ(Home(npc)->param[1], 20);
    EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), 20);
    Home(npc)->param[0] = 51;
    Think(npc, nullptr, 0);
    EXPECT_EQ(Home(npc)->param[0], 51) << "set once";
    Home(npc)->param[0] = 50;

    ASSERT_NE(Client(1), nullptr);
    Unit* p = MakePlayer(52, 20, Client(1));
    ClientsChangeRooms(Game(), Client(1), RoomAt(52));
    npc->flags &= ~UNITFLAG_SOUND_QUEUED;
    Think(npc, nullptr, 0);
    Greeted(npc, true, "first think near");
    EXPECT_EQ(P(npc, 2), 60);
    for (int k = 0; k < 60; ++k)
        Think(npc, nullptr, 0), Greeted(npc, false, "counting down");
    EXPECT_EQ(P(npc, 2), 0);
    Think(npc, nullptr, 0);
    Greeted(npc, true, "61 thinks later");

    ASSERT_EQ(SUnitTeleport(Game(), p, nullptr, 60, 20, 1, 0), 1);
    Think(npc, nullptr, 0);
    EXPECT_EQ(npc->mode, MONMODE_WALK) << "a player 10 away: turns to it";
}

// An NPC players talk to greets only a player some quest wants it to talk to: nobody without
// the quests, the wanted player once a quest names it, and never another beside it.
TEST_F(AiThinkTownTest, AnNpcPlayersTalkToGreetsOnlyThePlayerAQuestWants)
{
    Row(0)->dwFlags |= MONSTATS_FLAG_INTERACT;
    Unit* npc = Brain(32);
    Think(npc, nullptr, 0); // the home
    ASSERT_NE(Client(1), nullptr);
    Unit* p = MakePlayer(52, 20, Client(1));
    ClientsChangeRooms(Game(), Client(1), RoomAt(52));
    npc->flags &= ~UNITFLAG_SOUND_QUEUED;
    Think(npc, nullptr, 0);
    Greeted(npc, false, "no quest wants the player");
    EXPECT_EQ(P(npc, 2), 0);
    EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), 8) << "it goes on with its round";

    static Unit* wanted = nullptr;
    static Unit* askedFor = nullptr;
    AiNpcQuestHooks hooks{};
    hooks.npcWantsPlayer = [](SGAMEDATA*, Unit* who, Unit* player)
    {
        askedFor = who;
        return player == wanted ? 1 : 0;
    };
    AiSetNpcQuestHooks(&hooks);
    wanted = nullptr;
    Think(npc, nullptr, 0);
    Greeted(npc, false, "the quest wants someone else");
    EXPECT_EQ(askedFor, npc);
    wanted = p;
    Think(npc, nullptr, 0);
    Greeted(npc, true, "the wanted player");
    EXPECT_EQ(P(npc, 2), 60);
    EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), 20);
}

// Without a player near the NPC strolls its script points; each walk of the game's NPCs counts
// in the game's own record, so two NPCs share one count and another game's record stays.
TEST_F(AiThinkTownTest, ScriptPointsAndTheGamesCountOfWalks)
{
    PresetPathPoint points[] = {{1, 40, 20}};
    const PresetPath path{1, points};
    Unit* npc = Brain(32);
    AiGeneralSetScriptPoints(npc, &path, 0, 0);
    Think(npc, nullptr, 0); // the home
    ASSERT_EQ(Game()->monsterRegions, nullptr);
    MonsterRegionTable* table = Game()->monsterRegions = MonsterRegionCreateLevels(1, 0, 1);
    MonsterRegionTable* other = MonsterRegionCreateLevels(7, 0, 1);
    const std::uint32_t before = table->npcWalkCount;
    bool walked = false;
    for (int k = 0; k < 20 && !walked; ++k)
    {
        Think(npc, nullptr, 0);
        walked = npc->mode == MONMODE_WALK;
    }
    ASSERT_TRUE(walked) << "a roll of 65 or less runs the point";
    AiCommandNode* walk = AiGeneralFindCommand(npc, 4, 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->param[0], 40);
    EXPECT_EQ(walk->param[2], 12);

    Unit* second = Brain(41, 50, 24);
    AiCommandNode w{};
    w.kind = 4;
    w.param[0] = 70, w.param[1] = 24, w.param[2] = 2, w.param[3] = 10;
    AiGeneralPushCommand(Game(), second, &w);
    Think(second, nullptr, 0); // the home
    for (Unit* u : {npc, second})
    {
        Think(u, nullptr, 0);
        EXPECT_EQ(u->mode, MONMODE_WALK);
    }
    EXPECT_EQ(table->npcWalkCount, before + 2);
    EXPECT_EQ(other->npcWalkCount, 0u);
    MonsterRegionFreeTable(other);
    MonsterRegionFreeTable(table);
    Game()->monsterRegions = nullptr;
}

// A leaving NPC its quest no longer wants is set dead at its first think; without the quest it
// stays and goes on.
TEST_F(AiThinkTownTest, TheLeavingNpcIsSetDeadWhenItsQuestNoLongerWantsIt)
{
    Unit* stays = Brain(31);
    Think(stays, nullptr, 0);
    EXPECT_NE(stays->mode, MONMODE_DEAD);
    ASSERT_NE(AiGeneralFindCommand(stays, 3, 0), nullptr);
    EXPECT_EQ(AiGeneralFindCommand(stays, 3, 0)->param[0], 53);

    static int removed;
    removed = 0;
    AiNpcQuestHooks hooks{};
    hooks.isLeavingNpcWanted = [](SGAMEDATA*, Unit*) { return 0; };
    hooks.leavingNpcRemoved = [](SGAMEDATA*, Unit*) { ++removed; };
    AiSetNpcQuestHooks(&hooks);
    Unit* leaves = Brain(31, 50, 24);
    Think(leaves, nullptr, 0);
    EXPECT_EQ(leaves->mode, MONMODE_DEAD);
    EXPECT_EQ(StatsGetUnitStat(leaves, kStatLife, 0), 0);
    EXPECT_EQ(removed, 1);
}

// The quests take row 32's think over when they say so; row 54 leaves once alone when its
// quest allows; row 58 with no one near waits 50.
TEST_F(AiThinkTownTest, QuestHooksDecideAndTheGuardDefendsItself)
{
    AiNpcQuestHooks hooks{};
    hooks.townNpcThink = [](SGAMEDATA* g, Unit* npc)
    {
        AiTaticsStopAndIdle(g, npc, 33);
        return 1;
    };
    hooks.mayNpcLeave = [](SGAMEDATA*, Unit*) { return 1; };
    hooks.npcLeft = [](SGAMEDATA*, Unit*) { return std::int32_t{1}; };
    AiSetNpcQuestHooks(&hooks);
    Unit* npc = Brain(32);
    Think(npc, nullptr, 0);
    Think(npc, nullptr, 0);
    EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), 33);

    Unit* leaver = Brain(54, 50, 24);
    Think(leaver, nullptr, 0);
    EXPECT_EQ(leaver->mode, MONMODE_DEATH) << "no player near: it vanishes";

    Unit* guard = Brain(58, 50, 28);
    Think(guard, nullptr, 0);
    EXPECT_EQ(FramesTo(guard, MONSTER_EVENT_AI), 50) << "no player and no enemy near";
}
// Row 32's class-201 NPC by its quest's word: not idle waits 40, idle for the move 20, a move
// without a go still waits 20 (else it would think no more), a go with the home shift moves the
// home 9 east and waits 50.
TEST_F(AiThinkTownTest, TheShiftingQuestNpcWaitsOnEveryAnswerOfItsQuest)
{
    static int idleForQuest, idleMove, go;
    AiNpcQuestHooks hooks{};
    hooks.isQuestNpcIdle = [](SGAMEDATA*, Unit*) { return idleForQuest; };
    hooks.moveQuestNpc = [](SGAMEDATA*, Unit*, int* idle, int* g) { *idle = idleMove, *g = go; };
    hooks.takeHomeShift = [](SGAMEDATA*, Unit*) { return 1; };
    AiSetNpcQuestHooks(&hooks);
    // The sample's class 201 only holds its id: it takes the test class's row.
    const std::uint16_t id = Row(201)->wId;
    *Row(201) = *Row(0);
    Row(201)->wId = id;
    Unit* npc = Brain(32, 50, 20, 201);
    ASSERT_NE(npc, nullptr);
    Think(npc, nullptr, 0); // the home
    const struct
    {
        int questIdle, moveIdle, go, wait;
    } answers[] = {{0, 0, 0, 40}, {1, 1, 0, 20}, {1, 0, 0, 20}, {1, 0, 1, 50}};
    for (const auto& a : answers)
    {
        idleForQuest = a.questIdle, idleMove = a.moveIdle, go = a.go;
        Think(npc, nullptr, 0);
        EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), a.wait) << a.questIdle << a.moveIdle << a.go;
    }
    EXPECT_EQ(Home(npc)->param[0], 59);
}
// A player's interaction stops a townsman walking his rounds, from any distance: his path is
// cleared, his next think comes on the next frame and he stands for 40 thinks. A point set from
// outside with the countdown is walked to.
TEST_F(AiThinkTownTest, AnInteractionStopsAWalkingTownsmanForTheTalk)
{
    Row(0)->dwFlags |= MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTERACT;
    PresetPathPoint points[] = {{1, 80, 20}};
    const PresetPath path{1, points};
    Unit* npc = Brain(32);
    AiGeneralSetScriptPoints(npc, &path, 0, 0);
    Think(npc, nullptr, 0); // the home
    bool walked = false;
    for (int k = 0; k < 20 && !walked; ++k)
    {
        Think(npc, nullptr, 0);
        walked = npc->mode == MONMODE_WALK;
    }
    ASSERT_TRUE(walked);

    Unit* p = Player(70, 20);
    ASSERT_EQ(PlrMsgInteractWithUnit(p, UNIT_MONSTER, npc->unitId, 0, Game()), CCMD_DONE);
    EXPECT_EQ(P(npc, 1), 40);
    EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), 1);
    EXPECT_EQ(PathGetPointCount(UnitsGetPath(npc)), 0);
    Think(npc, nullptr, 0, false, false);
    EXPECT_EQ(npc->mode, MONMODE_NEUTRAL) << "stopped where he stood";
    EXPECT_EQ(FramesTo(npc, MONSTER_EVENT_AI), 8);
    for (int k = 1; k < 40; ++k)
    {
        Think(npc, nullptr, 0);
        ASSERT_NE(npc->mode, MONMODE_WALK) << "think " << k << " of the stop";
    }
    EXPECT_LE(P(npc, 1), 0);

    P(npc, 1) = 40, P(npc, 2) = 60, P(npc, 3) = 20;
    Think(npc, nullptr, 0);
    EXPECT_EQ(npc->mode, MONMODE_WALK) << "to the point set from outside";
}

} // namespace
