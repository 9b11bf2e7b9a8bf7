// The game's client world without a server: the frame clock on the fixed tick source, exit
// reasons, the unit store and its bounds, the position resync's tolerances, and the handlers
// fed messages a host could send.
#include "client_fixture.h"

#include "client/act/game_act.h"
#include "client/core/client_env.h"
#include "client/act/roster.h"
#include "client/handlers/game_handlers.h"
#include "client/units/unit_modes.h"
#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"

namespace
{
std::vector<std::string> sNotes;
void sAdded(const CUnit* u)
{
    sNotes.push_back(std::string("+") + CUnitTypeName(u->type) + std::to_string(u->id));
}
void sRemoved(const CUnit* u)
{
    sNotes.push_back(std::string("-") + CUnitTypeName(u->type) + std::to_string(u->id));
}

class Store : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CUnitClearTables();
        sNotes.clear();
        CUnitSetSinks({sAdded, sRemoved, nullptr});
    }
    void TearDown() override
    {
        CUnitFreeAllUnits();
        CUnitSetSinks({});
    }
};
} // namespace

TEST(FrameClock, TicksAreDueEveryFortyMilliseconds)
{
    GameFrameClock c;
    std::uint32_t elapsed = 0;
    EXPECT_TRUE(GameClockTick(c, 1000, &elapsed)) << "the first frame counts as a tick late";
    EXPECT_FALSE(GameClockTick(c, 1039, &elapsed));
    EXPECT_EQ(elapsed, 39u);
    EXPECT_TRUE(GameClockTick(c, 1040, &elapsed));
    EXPECT_EQ(elapsed, 40u);

    // Within the grace deadline a late frame counts as one tick and the clock does not catch up.
    GameFrameClock g;
    GameClockTick(g, 5000, &elapsed);
    g.grace = 20000;
    g.fps = 3;
    EXPECT_TRUE(GameClockTick(g, 9000, &elapsed));
    EXPECT_EQ(elapsed, 40u);
    EXPECT_EQ(g.reference, 9000u - 39u);
    EXPECT_EQ(g.fps, 25u);
}

TEST(FrameClock, SkipsByFrameRateAndLateness)
{
    const struct
    {
        std::uint32_t fps, elapsed, allowed;
    } cases[] = {{10, 80, 1}, {10, 40, 0}, {6, 40, 1}, {6, 400, 3}, {5, 1200, 5}, {29, 4000, 0}, {28, 80, 1}};
    for (const auto& k : cases)
        EXPECT_EQ(GameClockAllowedSkips(k.fps, k.elapsed), k.allowed) << k.fps << " fps, " << k.elapsed << " ms";

    // At 10 frames per second and two intervals late, every other frame is drawn.
    GameFrameClock c;
    c.fps = 10;
    std::string drawn;
    for (int i = 0; i < 6; ++i)
    {
        GameClockAfterRemote(c, true, 80);
        drawn += GameClockDraws(c, true) ? 'D' : '.';
    }
    EXPECT_EQ(drawn, "D.D.D.");
    // At 29 frames per second nothing is ever skipped.
    GameFrameClock fast;
    fast.fps = 29;
    drawn.clear();
    for (int i = 0; i < 6; ++i)
    {
        GameClockAfterRemote(fast, true, 120);
        drawn += GameClockDraws(fast, true) ? 'D' : '.';
    }
    EXPECT_EQ(drawn, "DDDDDD");
}

// Round trips of 100, 200, ... ms: the average is the mean of the first ten, and stays.
TEST(Ping, TheAverageSettlesOnTheFirstTenRoundTrips)
{
    ClockSetManual(1000);
    GameSessionReset();
    ClientSendersReset();
    const std::uint8_t pong[33] = {0x8F};
    for (std::uint32_t i = 1; i <= 12; ++i)
    {
        MsgSendPing();
        ClockAdvance(100 * i);
        GameNotePong(pong, sizeof pong);
        EXPECT_EQ(GetPingTime(), 100 * i);
        ClockAdvance(PING_PERIOD_MS);
    }
    EXPECT_EQ(GetAveragePing(), 550u) << "(100 + ... + 1000) / 10";
    ClockSetReal();
}

TEST(ExitReasons, TheFirstStandsAndUnknownOnesBecomeNine)
{
    GameSessionReset();
    SetGameExitState(30);
    EXPECT_EQ(GetGameExitState(), 9);
    EXPECT_TRUE(GetGameQuitFlag());
    SetGameExitState(7);
    EXPECT_EQ(GetGameExitState(), 9) << "a second reason is ignored";
    GameSessionReset();
    EXPECT_EQ(ExitReasonStringId(7, false), 5357);
    EXPECT_EQ(ExitReasonStringId(21, false), 5363);
    EXPECT_EQ(ExitReasonStringId(21, true), 21793);
    EXPECT_EQ(ExitReasonStringId(20, true), 21794);
    EXPECT_EQ(ExitReasonStringId(29, false), 0);
}

// The reason stays on screen 2,500 ms after it was set, by tick difference across the wrap.
TEST(ExitReasons, TheExitScreenRunsUntilItsTimerEnds)
{
    ClockSetManual(0xFFFFFFFFu - 1000);
    GameSessionReset();
    SetGameExitState(7);
    EXPECT_EQ(GetTimerRemaining(GameExitTimer()), EXIT_SCREEN_MS);
    EXPECT_EQ(DrawExitScreen(0), 0u);
    ClockAdvance(EXIT_SCREEN_MS - 1);
    EXPECT_EQ(GetTimerRemaining(GameExitTimer()), 1u);
    EXPECT_EQ(DrawExitScreen(0), 0u);
    EXPECT_EQ(GetExitScreenFrames(), 2u);
    ClockAdvance(1);
    EXPECT_EQ(DrawExitScreen(0), 1u);
    EXPECT_EQ(GameExitTimer().duration, 0u) << "a timer that ran out is cleared";
    SetGameExitState(8);
    EXPECT_EQ(GetTimerRemaining(GameExitTimer()), 0u) << "the first reason's timer only";
    GameSessionReset();
    ClockSetReal();
}

// A new time of day in a loaded act refreshes the level's objects; reading the day once went
// through a null out-parameter and ended the client at the first change of the day.
TEST(GameFlags, ATimeOfDayInALoadedActRefreshesTheObjects)
{
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    GameSessionReset();
    GameSessionInit();
    ASSERT_TRUE(LoadAct(0, 7, 0, 1));
    CUnitCreate(40, 20, 0, 0, CUNIT_OBJECT, 0);
    EXPECT_EQ(CUnitUpdateObjectsForLevel(), 1u);
    EXPECT_EQ(CUnitUpdateObjectsForLevel(), 0u) << "the same period again changes nothing";
    GameSessionShutdown();
    DataTblsFreeAllTables();
}

TEST(GameFlags, ADifficultyAboveTwoIsRefused)
{
    const std::uint8_t flags[8] = {0x01, 3, 0, 0, 0, 0, 1, 1};
    SCmdGameFlags(flags, 8);
    EXPECT_EQ(GetGameDifficulty(), 0u);
    EXPECT_TRUE(ClientIsExpansionGame());
    const std::uint8_t hell[8] = {0x01, 2};
    SCmdGameFlags(hell, 8);
    EXPECT_EQ(GetGameDifficulty(), 2u);
    ClientResetGameFlags();
}

// The act the client builds from the server's load-act message takes the difficulty of the
// game flags before it: the cave's room count depends on it, so a client building at
// difficulty 0 would lay other rooms than the server's.
TEST(GameFlags, TheGamesDifficultyBuildsTheClientsAct)
{
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    GameSessionReset();
    GameSessionInit();
    constexpr std::int32_t kCave = 8;
    const auto rooms = [](DrlgAct* act)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> at;
        DrlgLevel* level = DrlgGetLevel(act, kCave);
        if (level && (level->firstRoom || DrlgInitLevel(level)))
            for (const DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
                at.push_back({r->tileRect.x, r->tileRect.y});
        return at;
    };
    std::size_t counts[3] = {};
    for (std::uint8_t difficulty : {0, 2})
    {
        const std::uint8_t flags[8] = {0x01, difficulty};
        SCmdGameFlags(flags, 8);
        const std::uint8_t load[12] = {0x03, 0, 7, 0, 0, 0, 1, 0};
        SCmdLoadAct(load, 12);
        ASSERT_NE(ClientGetAct(), nullptr);
        DrlgAct* client = DungeonGetActDrlg(ClientGetAct());
        EXPECT_EQ(client->difficulty, difficulty);
        DungeonAct* server = DungeonAllocAct(0, 7, 0, nullptr, difficulty, 0, 1, nullptr, nullptr);
        ASSERT_NE(server, nullptr) << DungeonGetLastError();
        const auto mine = rooms(client);
        EXPECT_EQ(mine, rooms(DungeonGetActDrlg(server))) << int(difficulty);
        counts[difficulty] = mine.size();
        DungeonFreeAct(server);
    }
    EXPECT_GT(counts[2], counts[0]) << "the harder cave has more rooms";
    FreeClientAct();
    ClientResetGameFlags();
    GameSessionShutdown();
    DataTblsFreeAllTables();
}

TEST_F(Store, UnitsOfOneIdAndTwoTypesLiveApart)
{
    CUnit* player = CUnitCreateSimple(7, 3, 0, 0, "Tester");
    CUnit* object = CUnitCreate(7, 20, 0, 0, CUNIT_OBJECT, 0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(FindUnit(7, CUNIT_PLAYER), player);
    EXPECT_EQ(FindUnit(7, CUNIT_OBJECT), object);
    EXPECT_EQ(FindClientUnit(7, CUNIT_OBJECT), nullptr);
    EXPECT_STREQ(player->name, "Tester");
    EXPECT_EQ(player->room, nullptr) << "(0, 0) has no room";

    // The server's id again replaces the unit it had.
    CUnit* again = CUnitCreate(7, 21, 0, 0, CUNIT_OBJECT, 0);
    EXPECT_EQ(FindUnit(7, CUNIT_OBJECT), again);
    EXPECT_EQ(again->classId, 21u);
    EXPECT_EQ(CUnitCount(false, CUNIT_OBJECT), 1u);
    EXPECT_EQ(sNotes, (std::vector<std::string>{"+player7", "+object7", "-object7", "+object7"}));
}

TEST_F(Store, TypesAboveFiveMakeAndFindNothing)
{
    for (std::uint32_t type : {6u, 7u, 200u, 255u})
    {
        EXPECT_EQ(CUnitCreate(1, 0, 0, 0, type, 0), nullptr) << type;
        EXPECT_EQ(CreateLocalUnit(0, 0, 0, type, 0), nullptr) << type;
        EXPECT_EQ(FindUnit(1, type), nullptr) << type;
        RemoveUnit(1, type);
    }
    EXPECT_EQ(CUnitCreate(1, 0, 0, 0, CUNIT_MONSTER, 0), nullptr) << "monsters come with their record";
    EXPECT_TRUE(sNotes.empty());
}

TEST_F(Store, LocalIdsSkipTheLastValueAndAreNotTold)
{
    CUnitSetLocalIdCounter(0xFFFFFFFD);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 4; ++i)
    {
        CUnit* u = CreateLocalUnit(1, 0, 0, CUNIT_MISSILE, 0);
        ASSERT_NE(u, nullptr);
        EXPECT_TRUE(u->flags1 & CUNIT_F1_LOCAL);
        EXPECT_TRUE(u->flags1 & CUNIT_F1_CLIENT_ONLY);
        EXPECT_EQ(FindClientUnit(u->id, CUNIT_MISSILE), u);
        ids.push_back(u->id);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0xFFFFFFFE, 0, 1, 2}));
    EXPECT_TRUE(sNotes.empty()) << "local units are the client's own";
}

TEST_F(Store, EachTableStopsAtItsBound)
{
    for (std::uint32_t id = 1; id <= CUNIT_MAIN_MAX; ++id)
        ASSERT_NE(CUnitCreate(id, 0, 0, 0, CUNIT_ITEM, 0), nullptr);
    EXPECT_EQ(CUnitCreate(CUNIT_MAIN_MAX + 1, 0, 0, 0, CUNIT_ITEM, 0), nullptr);
    EXPECT_NE(CUnitCreate(1, 0, 0, 0, CUNIT_OBJECT, 0), nullptr) << "another type's table has room";
    for (std::uint32_t i = 0; i < CUNIT_LOCAL_MAX; ++i)
        ASSERT_NE(CreateLocalUnit(0, 0, 0, CUNIT_MISSILE, 0), nullptr);
    EXPECT_EQ(CreateLocalUnit(0, 0, 0, CUNIT_OBJECT, 0), nullptr);
    EXPECT_EQ(CUnitRefusedCount(), 2u);
    // Removing from the far end of a chain and finding again still work at the bound.
    RemoveUnit(CUNIT_MAIN_MAX, CUNIT_ITEM);
    EXPECT_EQ(FindUnit(CUNIT_MAIN_MAX, CUNIT_ITEM), nullptr);
    EXPECT_NE(FindUnit(CUNIT_MAIN_MAX - 128, CUNIT_ITEM), nullptr);
}

// The host's removal takes a monster off the client, another player's pet too; only the
// player's own summoned pet stays.
TEST_F(Store, TheHostRemovesAMonsterButNotThePlayersOwnPet)
{
    CUnit* player = CUnitCreateSimple(1, 3, 0, 0, "Tester");
    SetPlayerUnit(player);
    ASSERT_NE(CUnitCreateMonsterUnit(40, 5, 10, 10, 1, false), nullptr);
    ASSERT_NE(CUnitCreateMonsterUnit(41, 5, 12, 10, 1, false), nullptr);
    ASSERT_NE(CUnitCreateMonsterUnit(42, 5, 14, 10, 1, false), nullptr);
    const std::uint32_t none[3] = {};
    RosterPetsAddPet(41, 1, 7, 5, none);
    RosterPetsAddPet(42, 9, 7, 5, none);
    for (const std::uint8_t id : {40, 41, 42})
    {
        const std::uint8_t remove[6] = {0x0A, 1, id, 0, 0, 0};
        SCmdRemoveUnit(remove, 6);
    }
    EXPECT_EQ(FindUnit(40, CUNIT_MONSTER), nullptr);
    EXPECT_NE(FindUnit(41, CUNIT_MONSTER), nullptr) << "the own pet";
    EXPECT_EQ(FindUnit(42, CUNIT_MONSTER), nullptr) << "another player's pet";
    RosterPetsClear();
    SetPlayerUnit(nullptr);
}

TEST_F(Store, TheHostMayRemoveThePlayersOwnUnit)
{
    CUnit* player = CUnitCreateSimple(1, 3, 0, 0, "Tester");
    const std::uint8_t assign[6] = {0x0B, 0, 1, 0, 0, 0};
    SCmdPlayerAssigned(assign, 6);
    EXPECT_EQ(GetPlayerUnit(), player);
    EXPECT_FALSE(IsPlayerGone());
    const std::uint8_t remove[6] = {0x0A, 0, 1, 0, 0, 0};
    SCmdRemoveUnit(remove, 6);
    EXPECT_EQ(GetPlayerUnit(), nullptr);
    EXPECT_TRUE(IsPlayerGone());
    GameUpdate(); // the world's step runs without a player
    const std::uint8_t complete[1] = {0x04};
    SCmdLoadComplete(complete, 1);
    EXPECT_FALSE(IsInGame()) << "load complete without a player in a room is ignored";
}

TEST_F(Store, DeadUnitsStayWhereTheyAre)
{
    CUnit* monster = CUnitCreateMonsterUnit(5, 10, 0, 0, 12, false);
    CUnit* player = CUnitCreateSimple(6, 1, 0, 0, "Dead");
    player->mode = 17;
    CUnit* living = CUnitCreateSimple(8, 1, 0, 0, "Alive");
    for (CUnit* u : {monster, player, living})
        CUnitPlaceUnit(u, 30, 40, 0);
    EXPECT_EQ(monster->x, 0);
    EXPECT_EQ(player->x, 0);
    EXPECT_EQ(living->x, 30);
    EXPECT_EQ(living->y, 40);
}

TEST_F(Store, HeldMessagesReplayAtTheUnitsUpdate)
{
    DispatchResetForGame();
    GameSessionInit();       // the store's hooks into the dispatch
    CUnitForgetModeEvents(); // an earlier test's event is not this one's
    CUnit* other = CUnitCreateSimple(9, 1, 0, 0, "Other");
    std::uint8_t m[13] = {0x0D, 0};
    WriteLe32(m + 2, 9);
    m[6] = 23; // run to the point
    WriteLe16(m + 7, 71);
    WriteLe16(m + 9, 72);
    DispatchServerMessages(m, sizeof m);
    EXPECT_NE(CUnitLastModeEvent(CUNIT_PLAYER), 23) << "held until the unit updates";
    ASSERT_NE(other->held, nullptr);
    EXPECT_EQ(other->held->usedCount, 1);
    GameUpdate();
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 23);
    EXPECT_EQ(other->pointX, 71);
    EXPECT_EQ(other->pointY, 72);
    EXPECT_EQ(other->held->usedCount, 0);
    GameSessionShutdown();
}

TEST_F(Store, APositionListReadsNoMoreThanItHolds)
{
    CUnit* a = CUnitCreateSimple(1, 1, 10, 10, "A");
    CUnit* b = CUnitCreateSimple(2, 1, 10, 10, "B");
    // Count 200, one whole entry (for a) and a cut one (for b) in the message.
    std::uint8_t m[4 + 9 + 5] = {0x16, 0, 0, 200};
    m[4] = CUNIT_PLAYER;
    WriteLe32(m + 5, 1);
    WriteLe16(m + 9, 60);
    WriteLe16(m + 11, 70);
    m[13] = CUNIT_PLAYER;
    WriteLe32(m + 14, 2);
    SCmdUnitPositionList(m, sizeof m);
    EXPECT_EQ(a->x, 60);
    EXPECT_EQ(a->y, 70);
    EXPECT_EQ(b->x, 10) << "an entry cut by the message's end is not read";
    const std::uint8_t empty[4] = {0x16, 0, 0, 0};
    SCmdUnitPositionList(empty, 4);
    EXPECT_GE(ClientIgnoredMessages(), 1u);
}

TEST_F(Store, ResyncTolerances)
{
    CUnit* player = CUnitCreateSimple(1, 1, 0, 0, "Me");
    SetPlayerUnit(player);
    player->mode = 1;
    EXPECT_EQ(ResyncTolerance(player, 0, 200), 4) << "3 standing, (200 + 50) >> 7";
    player->mode = 3;
    EXPECT_EQ(ResyncTolerance(player, 0, 0), 7);
    player->mode = 2;
    EXPECT_EQ(ResyncTolerance(player, 0, 0), 5);
    CUnit* monster = CUnitCreateMonsterUnit(4, 1, 0, 0, 6, false);
    EXPECT_EQ(ResyncTolerance(monster, 0, 0), 7);
    monster->mode = 4;
    EXPECT_EQ(ResyncTolerance(monster, 0, 0), 5);
    monster->mode = 2;
    EXPECT_EQ(ResyncTolerance(monster, 0, 0), 15);
    EXPECT_EQ(ResyncTolerance(monster, 1, 0), 10);
    EXPECT_EQ(ResyncTolerance(monster, 2, 0), 0);

    // The player reports its own position instead of being moved.
    player->x = player->y = 50;
    ResyncUnitPosition(player, 62, 62, 0, 0, 0);
    EXPECT_EQ(player->x, 50);
    EXPECT_EQ(player->lastServerX, 62);
    // In tolerance with a shared coordinate nothing moves; tolerance mode 2 moves any unit.
    monster->x = monster->y = 20;
    ResyncUnitPosition(monster, 20, 30, 0, 0, 0);
    EXPECT_EQ(monster->y, 20);
    ResyncUnitPosition(monster, 21, 21, 2, 0, 0);
    EXPECT_EQ(monster->x, 21);
}

// A stand with a point: two subtiles off or more a unit walks there, less and its path stops;
// another player runs, or is resynced when asked; a monster whose class has no row never moves.
TEST_F(Store, AStandWithAPointWalksOrResyncs)
{
    CUnit* other = CUnitCreateSimple(9, 1, 50, 50, "Other");
    CUnit* monster = CUnitCreateMonsterUnit(31, 5, 60, 60, 1, false);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(monster, nullptr);
    other->player->path.active = true;
    CUnitResyncOrWalk(other, 51, 49, false);
    EXPECT_FALSE(other->player->path.active) << "one subtile off: it stays";
    CUnitResyncOrWalk(other, 58, 50, false);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 23) << "another player runs there";
    CUnitResyncOrWalk(other, 80, 81, true);
    EXPECT_EQ(other->x, 80) << "or is put there";
    EXPECT_EQ(other->y, 81);
    const int before = CUnitLastModeEvent(CUNIT_MONSTER);
    CUnitResyncOrWalk(monster, 90, 90, false);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_MONSTER), before) << "no monster row, no walk";
}

// The time-outs of a remote game, on the fixed clock over a real loopback connection.
class GameTimeouts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(200000);
        settings_.GAMETYPE = GAME_JOIN_TCP;
        ClientFreshState(settings_);
        ASSERT_TRUE(peer_.ConnectClient());
        GameSessionInit();
    }
    void TearDown() override
    {
        GameSessionShutdown();
        ClockSetReal();
    }
    LaunchSettings settings_{};
    RawPeer peer_;
};

int sRealmPolls = 0;
TEST_F(GameTimeouts, EveryFramePollsTheRealmConnection)
{
    ClientServices services = ClientGetServices();
    services.pollRealm = [] { ++sRealmPolls; };
    ClientSetServices(services);
    SetServerReady(true);
    GameFrame(0);
    GameFrame(1);
    services.pollRealm = nullptr;
    ClientSetServices(services);
    EXPECT_EQ(sRealmPolls, 2);
}

TEST_F(GameTimeouts, AJoinWhoseServerIsNeverReadyEndsOnTheFirstFrame)
{
    SetServerReady(false);
    EXPECT_EQ(GameFrame(0), 1u);
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_CONNECT_FAILED);
}

TEST_F(GameTimeouts, LeavingWithoutANewLoadEndsAfter300001Milliseconds)
{
    SetServerReady(true);
    SetInGame(false);
    SetGameLeaving(true);
    ClockAdvance(300000);
    EXPECT_EQ(GameFrame(0), 0u);
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE);
    ClockAdvance(1);
    EXPECT_EQ(GameFrame(1), 1u);
    EXPECT_EQ(GetGameExitState(), 7);
}

TEST_F(GameTimeouts, AGameNotLoadedThirtySecondsAfterItsStartEnds)
{
    SetServerReady(true);
    ClockAdvance(GAME_JOIN_TIMEOUT_MS);
    EXPECT_EQ(GameFrame(0), 0u);
    ClockAdvance(1);
    EXPECT_EQ(GameFrame(1), 1u);
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_CONNECT_FAILED);
}
