/*
 * Checks the life of a game in the table, from its creation through its seeds and options to its
 * closing, and then the task queue and the target lists that hang on a game. The tests send host
 * messages through the fixture, look at the game's fields directly and move net_.now by hand, so
 * nothing waits for real time. The table holds one game at a time here, so a test that makes
 * several closes each before the next.
 */
#include "server/arena.h"
#include "server/game_tasks.h"
#include "server/game/game_lifecycle.h"
#include "server/client_join_leave.h"
#include "server_fixture.h"

namespace
{
using GameTableTest = ServerTest;

TEST_F(GameTableTest, CreateSendsTheJoinStartAndASecondCreateMakesNothing)
{
    CreateGame(1);
    SGAMEDATA* game = Game();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->gameNumber, 1);
    EXPECT_STREQ(game->gameName, "Duel");
    EXPECT_EQ(game->clientCount, 1u);
    EXPECT_EQ(net_.data[1], game->handle);
    GameClient* owner = Client(1);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->state, CLIENT_JOINED);
    EXPECT_TRUE(ClientsIsOwner(owner));

    GameRunLocalFrame();
    // The list was not cleared after the create, so creation and the first frame together send one
    // packet.
    ASSERT_EQ(net_.sent.size(), 1u);
    const std::vector<std::uint8_t> expected = {0x01, 0, 0x04, 0, 0, 0, 0, 0, 0x00, 0x02};
    EXPECT_EQ(net_.sent[0].mode, 1);
    EXPECT_EQ(net_.sent[0].bytes, expected);

    CreateFields other;
    other.charName = "Corwen";
    // Another client asks while game 1 is open: the table stays at one game and client 2 gets no
    // record.
    CreateGame(2, other);
    EXPECT_EQ(table_.Count(), 1u);
    EXPECT_EQ(Client(2), nullptr);
}

TEST_F(GameTableTest, FixedSeedGivesEqualGames)
{
    GameSetFixedSeed(12345);
    CreateGame(1);
    // A copy, because the game is closed before its seeds are compared with those of the second
    // one.
    const SGAMEDATA first = *Game();
    EXPECT_EQ(first.initSeed, 12345u);
    EXPECT_EQ(first.fixedSeed, 1u);
    GameCloseGame(first.handle);
    CreateGame(1);
    const SGAMEDATA* second = Game();
    EXPECT_EQ(second->initSeed, first.initSeed);
    EXPECT_EQ(second->seed.low, first.seed.low);
    EXPECT_EQ(second->seed.high, first.seed.high);
    EXPECT_EQ(second->objectSeed, first.objectSeed);
    // The object seed is the one step taken from (12345, 666).
    Seed s{12345, 666};
    EXPECT_EQ(first.objectSeed, SeedStep(&s));
    GameCloseGame(second->handle);
    // All ones is a seed like any other once fixed.
    GameSetSeed(true, 0xFFFFFFFF);
    CreateGame(1);
    EXPECT_EQ(Game()->initSeed, 0xFFFFFFFFu);
    EXPECT_EQ(Game()->fixedSeed, 1u);
}

TEST_F(GameTableTest, OptionWordSetsEditionLadderAndArenaMask)
{
    // The edition and ladder bits stay in the arena flags: 0x100004 comes back whole, while 0xC
    // loses its 0x8 and leaves 0x4. The item version follows the expansion, 101 with it and 2
    // without.
    struct Case
    {
        std::uint32_t options;
        std::uint32_t expansion, ladder;
        std::uint16_t itemVersion;
        std::uint32_t arena;
    } cases[] = {
        {0x100004, 1, 0, 101, 0x100004},
        {0x200004, 0, 1, 2, 0x200004},
        {0x0000C, 0, 0, 2, 0x4}, // 0x8 is not an option the arena keeps
    };
    for (const Case& c : cases)
    {
        CreateFields f;
        f.options = c.options;
        CreateGame(1, f);
        SGAMEDATA* game = Game();
        ASSERT_NE(game, nullptr) << std::hex << c.options;
        EXPECT_EQ(game->expansion, c.expansion);
        EXPECT_EQ(game->ladder, c.ladder);
        EXPECT_EQ(game->itemVersion, c.itemVersion);
        EXPECT_EQ(ArenaGetFlags(game), c.arena);
        GameCloseGame(game->handle);
    }
}

TEST_F(GameTableTest, TheGameTypeIsTheServersNotTheRequests)
{
    CreateFields f;
    f.gameType = GAME_TYPE_SINGLE; // would read and write the host's save files
    CreateGame(1, f);
    EXPECT_EQ(Game()->gameType, GAME_TYPE_HOSTED_OWNER);
}

TEST_F(GameTableTest, CloseFreesEverythingAndForgetsTheNumber)
{
    CreateGame(1);
    Host(2, JoinMessage({}));
    SGAMEDATA* game = Game();
    Unit* player = UnitsAlloc(0, UNIT_PLAYER); // a unit some later code hashed into the game
    player->unitId = 7;
    // Linked by hand under the slot equal to its id, which is where GameFindLocalUnit(UNIT_PLAYER,
    // 7) finds it.
    game->unitHash[UNIT_PLAYER][7] = player;
    // Two clients have joined but one player unit exists, and the expected count is 1.
    EXPECT_EQ(GameCountPlayers(1), 1u);
    EXPECT_EQ(GameFindLocalUnit(UNIT_PLAYER, 7), player);
    GameCloseGame(game->handle);
    EXPECT_EQ(table_.Count(), 0u);
    EXPECT_EQ(GameNumberToHandle(1), 0u);
    EXPECT_EQ(ClientsFindById(1), nullptr);
    // The joiner's name is free again once the game is gone.
    EXPECT_TRUE(ClientsIsNewName("Berit", nullptr));
    EXPECT_EQ(GameCountPlayers(1), 0u);
    EXPECT_EQ(GameCountPlayers(2), 0u);
    // Nothing is sent by the close itself.
    EXPECT_TRUE(net_.sent.empty());
}

TEST_F(GameTableTest, EmptyGameClosesAfterFiveMinutesOrAtOnceInTheEarlyWindow)
{
    CreateGame(1);
    GameDropClient(Game(), Client(1));
    GameHousekeeping(0);
    ASSERT_NE(Game(), nullptr);
    // One millisecond short of the limit the empty game must stay; at exactly GAME_EMPTY_CLOSE_MS
    // it goes.
    net_.now += GAME_EMPTY_CLOSE_MS - 1;
    GameHousekeeping(0);
    ASSERT_NE(Game(), nullptr);
    net_.now += 1;
    GameHousekeeping(0);
    EXPECT_EQ(Game(), nullptr);

    // The clock stands still in this loop, so the frame count alone decides. 1501 and 7499 are the
    // first and last frames of the window; 1500 and 7500 lie just outside it.
    for (std::uint32_t frames : {1500u, 1501u, 7499u, 7500u})
    {
        CreateGame(1);
        GameDropClient(Game(), Client(1));
        Game()->frameCount = frames;
        GameHousekeeping(0);
        const bool early = frames >= 1501 && frames <= 7499;
        EXPECT_EQ(Game() == nullptr, early) << frames;
        // A game that survived must be closed here, or the next CreateGame would make nothing.
        if (Game())
            GameCloseGame(Game()->handle);
    }
}

TEST_F(GameTableTest, TaskListQueuesOnlyWithAWorkerQueue)
{
    TaskRecord a{}, b{};
    // Without a registered queue the add returns 0, yet the record still gets its game handle.
    EXPECT_EQ(TaskAdd(&a, 3, 9), 0);
    EXPECT_EQ(a.gameHandle, 9u);
    ASSERT_EQ(TaskRegisterQueue(4), 1);
    // A second registration of the same queue is refused, and so is TASK_BUCKETS, the first index
    // past the end.
    EXPECT_EQ(TaskRegisterQueue(4), 0);
    EXPECT_EQ(TaskRegisterQueue(TASK_BUCKETS), 0);
    EXPECT_EQ(TaskAdd(&b, 3, 9), 1);
    EXPECT_EQ(TaskQueuedCount(), 1u);
    TaskClearAll();
    EXPECT_EQ(TaskQueuedCount(), 0u);
    // Clearing also drops the registered queue, so an add is turned down again as at the start.
    EXPECT_EQ(TaskAdd(&a, 3, 9), 0);
}

// Keeps the units a test makes by hand. The game's target lists point at them, so they are freed
// after the base class has torn down.
class TargetsTest : public ServerTest
{
  protected:
    Unit* Make(std::uint32_t type)
    {
        Unit* u = UnitsAlloc(0, type);
        // List 0 is a real list, the first player's, so a unit in no list must carry
        // TARGET_LIST_NONE.
        u->targetList = TARGET_LIST_NONE;
        units_.push_back(u);
        return u;
    }
    void TearDown() override
    {
        ServerTest::TearDown();
        for (Unit* u : units_)
            UnitsFree(u);
    }
    std::vector<Unit*> units_;
};

TEST_F(TargetsTest, PlayersOwnListsAndMinionsMoveOnlyWhenFree)
{
    CreateGame(1);
    SGAMEDATA* game = Game();
    std::vector<Unit*> players;
    // Lists 0 to 7 go to the first eight players in order; the ninth finds none free and stays
    // unlisted.
    for (int i = 0; i < 9; ++i)
    {
        players.push_back(Make(UNIT_PLAYER));
        TargetsCreateList(game, players.back(), 0);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(players[i]->targetList, static_cast<std::uint32_t>(i));
    EXPECT_EQ(players[8]->targetList, TARGET_LIST_NONE);

    Unit* minion = Make(UNIT_MONSTER);
    Unit* other = Make(UNIT_MONSTER);
    TargetsAddToList(game, minion, 5, 2);
    TargetsAddToList(game, other, 6, 2);
    EXPECT_EQ(minion->targetList, 2u);
    EXPECT_EQ(game->targetLists[2]->next->unit, other); // newest first after the head
    // The minion is still in list 2, so this call changes nothing. The same call works after
    // TargetsRemoveUnit and makes it the head of list 8.
    TargetsAddToHeadList(game, minion, 0, 8);
    EXPECT_EQ(minion->targetList, 2u);
    TargetsRemoveUnit(game, minion);
    EXPECT_EQ(minion->targetList, TARGET_LIST_NONE);
    TargetsAddToHeadList(game, minion, 0, 8);
    EXPECT_EQ(minion->targetList, 8u);
    EXPECT_EQ(game->targetLists[8]->unit, minion);
    TargetsAddToList(game, Make(UNIT_ITEM), 0, 2); // only players and monsters are listed
    // List 2 now holds its head, players[2], and `other`; a third node would mean the item had
    // been let in.
    EXPECT_EQ(game->targetLists[2]->next->next, nullptr);

    // Freeing the list resets its members too, the head as well as `other`, so no unit keeps the
    // number of a list that is gone.
    TargetsFreeList(game, players[2]);
    EXPECT_EQ(players[2]->targetList, TARGET_LIST_NONE);
    EXPECT_EQ(other->targetList, TARGET_LIST_NONE);
    EXPECT_EQ(game->targetLists[2], nullptr);
}
} // namespace
