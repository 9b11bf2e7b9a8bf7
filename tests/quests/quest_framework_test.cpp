// The quest framework on a bare game record: the records and their order, the seed, lookups,
// the first player's set-up, attachments, the default status, timers and the player lists.
#include <gtest/gtest.h>

#include <vector>

#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "quests/quests.h"
#include "server/game_table.h"

namespace
{
struct BareGame
{
    SGAMEDATA game{};
    BareGame()
    {
        SeedSet(&game.seed, 1234, 5678);
        QuestsCreateGameQuests(&game);
    }
    ~BareGame() { QuestsFreeGameQuests(&game); }
    QuestControlBlock* cb() { return game.quests; }
};

// A player unit outside the world: its quest records are all the framework reads.
struct BarePlayer
{
    PlayerData data{};
    Unit unit{};
    explicit BarePlayer(std::uint32_t id)
    {
        for (auto& q : data.quests)
            q = QuestRecordAlloc(0);
        unit.unitType = UNIT_PLAYER;
        unit.unitId = id;
        unit.typeData = &data;
    }
    ~BarePlayer()
    {
        for (auto* q : data.quests)
            QuestRecordFree(0, q);
    }
};

int sStartUps = 0;
std::vector<std::uint32_t> sFirstPlayerQuests;
std::uint8_t sCountStartUp(GameQuestRecord*) { return ++sStartUps, 0; }
void sFirstPlayer(GameQuestRecord* r, QuestEventArgs*) { sFirstPlayerQuests.push_back(r->questId); }
} // namespace

TEST(QuestRecords, FortyOneRecordsFromFortyDownAndTheSeedOfOneStep)
{
    SGAMEDATA game{};
    SeedSet(&game.seed, 1234, 5678);
    const Seed before = game.seed;
    Seed expected = game.seed;
    SeedStep(&expected);
    QuestsCreateGameQuests(&game);
    std::vector<std::uint32_t> ids;
    for (GameQuestRecord* r = game.quests->firstRecord; r; r = r->next)
        ids.push_back(r->questId);
    ASSERT_EQ(ids.size(), 41u);
    EXPECT_EQ(ids.front(), 40u);
    EXPECT_EQ(ids[3], 37u);
    EXPECT_EQ(ids[4], 36u); // the table's last row follows the introductions
    EXPECT_EQ(ids.back(), 0u);
    EXPECT_EQ(game.seed.low, before.low); // the game's draws stay where they were
    EXPECT_EQ(game.seed.high, before.high);
    EXPECT_EQ(game.quests->seed.low, expected.low);
    EXPECT_EQ(game.quests->seed.high, QUEST_SEED_HIGH);
    // Rows 7 and 29 share the flag index 29; every record answers the NPC signal.
    EXPECT_EQ(QuestsGetQuestRecord(&game, 30)->flagIndex, 29);
    EXPECT_EQ(QuestsGetQuestRecord(&game, 25)->flagIndex, 29);
    for (GameQuestRecord* r = game.quests->firstRecord; r; r = r->next)
        EXPECT_NE(r->npcSignalFn, nullptr) << r->questId;
    EXPECT_EQ(QuestsGetQuestRecord(&game, 37)->active, 0);
    QuestsFreeGameQuests(&game);
    EXPECT_EQ(game.quests, nullptr);
}

TEST(QuestRecords, LookupsAboveFortyAndBeforeSetUp)
{
    BareGame g;
    EXPECT_EQ(QuestsGetQuestRecord(&g.game, 41), nullptr);
    const std::uint32_t faults = QuestsGetFaultCount();
    EXPECT_EQ(QuestsGetQuestRecord(&g.game, -1), nullptr); // logged, never the end of the process
    EXPECT_EQ(QuestsGetFaultCount(), faults + 1);
    g.cb()->setUp = 1;
    EXPECT_EQ(QuestsIsQuestActive(&g.game, 41), 1);
    EXPECT_EQ(QuestsIsQuestActive(&g.game, 3), 1);
}

TEST(QuestRecords, PrivateDataAndTimersGoWithTheGame)
{
    static int freed = 0;
    freed = 0;
    {
        BareGame g;
        GameQuestRecord* r = QuestsGetQuestRecord(&g.game, 5);
        if (r->freePrivate) // the quest's own data makes way for the test's
            r->freePrivate(r->privateData);
        r->privateData = new int(7);
        r->freePrivate = [](void* p) { delete static_cast<int*>(p), ++freed; };
        QuestsAddTimer(
            r, [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t { return 0; }, 1);
    }
    EXPECT_EQ(freed, 1); // the sanitizer build sees the timer freed
}

TEST(QuestEvents, FirstPlayerNewOrLoaded)
{
    for (const int newCharacter : {1, 0})
    {
        BareGame g;
        sStartUps = 0;
        sFirstPlayerQuests.clear();
        for (GameQuestRecord* r = g.cb()->firstRecord; r; r = r->next)
        {
            if (r->startUpFn)
                r->startUpFn = sCountStartUp;
            r->events[QEVENT_FIRST_PLAYER] = sFirstPlayer;
        }
        BarePlayer p(1);
        QuestRecordSetFlag(p.data.quests[0], 2, QFLAG_DONE);         // quest 2: closed
        QuestRecordSetFlag(p.data.quests[0], 8, QFLAG_DONE_EARLIER); // quest 7 is kept open
        QuestRecordSetFlag(p.data.quests[0], 41, QFLAG_DONE);        // row 7: quest 30
        QuestsPlayerEntersGame(&g.game, &p.unit, newCharacter);
        EXPECT_EQ(g.cb()->setUp, 1u);
        EXPECT_EQ(sStartUps, 5);
        GameQuestRecord* q2 = QuestsGetQuestRecord(&g.game, 2);
        if (newCharacter)
        {
            EXPECT_TRUE(sFirstPlayerQuests.empty());
            EXPECT_EQ(q2->active, 1);
            continue;
        }
        EXPECT_EQ(sFirstPlayerQuests.size(), 41u);
        EXPECT_EQ(q2->active, 0);
        EXPECT_EQ(q2->attachedEventsEnabled, 0);
        EXPECT_EQ(QuestsGetQuestRecord(&g.game, 30)->active, 0);
        EXPECT_EQ(QuestsGetQuestRecord(&g.game, 7)->active, 1);
        EXPECT_TRUE(QuestsTestGameFlag(&g.game, 2, QFLAG_DONE_EARLIER));
        EXPECT_TRUE(QuestsTestGameFlag(&g.game, 41, QFLAG_DONE_EARLIER));
        EXPECT_FALSE(QuestsTestGameFlag(&g.game, 8, QFLAG_DONE_EARLIER));
        // A second player gets event 14 only: no start-up runs again.
        BarePlayer second(2);
        QuestsPlayerEntersGame(&g.game, &second.unit, 0);
        EXPECT_EQ(sStartUps, 5);
    }
}

TEST(QuestEvents, AttachingTwiceKeepsOneNodeAndDisabledQuestsHearOnlyForcedKills)
{
    BareGame g;
    Unit monster{};
    monster.unitType = UNIT_MONSTER;
    monster.classId = 1;
    EXPECT_EQ(QuestsAttachUnit(&g.game, &monster, 2), 1);
    EXPECT_EQ(QuestsAttachUnit(&g.game, &monster, 2), 0);
    EXPECT_EQ(QuestsAttachUnit(&g.game, &monster, 41), 0);
    ASSERT_NE(monster.questData, nullptr);
    EXPECT_EQ(monster.questData->next, nullptr);
    static int heard = 0;
    heard = 0;
    GameQuestRecord* r = QuestsGetQuestRecord(&g.game, 2);
    r->events[QEVENT_MONSTER_KILLED] = [](GameQuestRecord*, QuestEventArgs*) { ++heard; };
    r->attachedEventsEnabled = 0;
    QuestsSendMonsterKilled(&g.game, &monster, nullptr);
    EXPECT_EQ(heard, 0); // the first player had finished the quest
    monster.classId = 242;
    QuestsSendMonsterKilled(&g.game, &monster, nullptr);
    EXPECT_EQ(heard, 1); // a forced class reaches it all the same
    // No attachment, no event, even for a forced class.
    Unit plain{};
    plain.unitType = UNIT_MONSTER;
    plain.classId = 242;
    QuestsSendMonsterKilled(&g.game, &plain, nullptr);
    EXPECT_EQ(heard, 1);
    QuestsFreeUnitAttachments(&g.game, monster.questData);
}

TEST(QuestMessages, DefaultStatusTable)
{
    BareGame g;
    struct Case
    {
        std::uint32_t quest;
        std::uint8_t state, finalState, status;
        bool f13, f14;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {2, 1, 4, 3, false, false, 3},  // below the final state: its own status
        {2, 1, 4, 3, false, true, 12},  // ... unless finished without the player
        {4, 1, 6, 6, false, false, 12}, // quest 4 at status 6 without having taken part
        {4, 1, 6, 6, true, false, 6},   {2, 4, 4, 3, true, false, 3}, // final, took part: its own status
        {2, 4, 4, 3, false, false, 12},                               // final, did not: finished
        {10, 4, 4, 4, false, false, 4},                               // quest 10 keeps status 4
        {4, 6, 6, 5, false, true, 12},                                // quest 4 with f14 in state 6
        {4, 7, 6, 5, false, true, 5},                                 // ... in another state: its status
    };
    BarePlayer p(1);
    for (const Case& c : cases)
    {
        GameQuestRecord* r = QuestsGetQuestRecord(&g.game, static_cast<std::int32_t>(c.quest));
        r->state = c.state, r->finalState = c.finalState, r->status = c.status;
        QuestRecord* q = p.data.quests[0];
        QuestRecordClearQuestFlags(q, static_cast<unsigned>(r->flagIndex));
        QuestRecordClearFlag(q, static_cast<unsigned>(r->flagIndex), 13);
        QuestRecordClearFlag(q, static_cast<unsigned>(r->flagIndex), 14);
        if (c.f13)
            QuestRecordSetFlag(q, static_cast<unsigned>(r->flagIndex), 13);
        if (c.f14)
            QuestRecordSetFlag(q, static_cast<unsigned>(r->flagIndex), 14);
        std::uint8_t out = 99;
        QuestsDefaultStatus(r, &out, q);
        EXPECT_EQ(out, c.expected) << "quest " << c.quest << " state " << int(c.state) << " f13 " << c.f13
                                   << " f14 " << c.f14;
    }
}

TEST(QuestTimers, OrderIntervalAndRearming)
{
    BareGame g;
    static std::vector<std::pair<int, std::uint32_t>> runs;
    runs.clear();
    static SGAMEDATA* game = nullptr;
    game = &g.game;
    for (int i = 0; i < 10; ++i)
        QuestsRunTimers(&g.game);
    ASSERT_EQ(g.cb()->tick, 10u);
    GameQuestRecord* r = QuestsGetQuestRecord(&g.game, 1);
    QuestsAddTimer(
        r,
        [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t { return runs.emplace_back(1, game->quests->tick), 2; },
        3);
    QuestsAddTimer(
        r,
        [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t
        {
        runs.emplace_back(2, game->quests->tick);
        return 1; // done after its first run
        },
        3);
    for (int i = 0; i < 12; ++i)
        QuestsRunTimers(&g.game);
    const std::vector<std::pair<int, std::uint32_t>> expected = {{2, 14}, {1, 14}, {1, 18}, {1, 22}};
    EXPECT_EQ(runs, expected);
}

TEST(QuestTimers, AddedWhileRunningIsRefusedNotFatal)
{
    BareGame g;
    static GameQuestRecord* record = nullptr;
    static QuestTimer* added = reinterpret_cast<QuestTimer*>(1);
    record = QuestsGetQuestRecord(&g.game, 1);
    QuestsAddTimer(
        record,
        [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t
        {
        added = QuestsAddTimer(
            record, [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t { return 1; }, 0);
        return 1;
        },
        0);
    QuestsRunTimers(&g.game);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(g.cb()->timers, nullptr);
}

TEST(QuestShared, PlayerListRules)
{
    QuestPlayerList list{};
    for (std::uint32_t id = 1; id <= 33; ++id)
        QuestsPlayerListAdd(&list, id);
    EXPECT_EQ(list.count, 32);
    EXPECT_FALSE(QuestsPlayerListHas(&list, 33));
    QuestsPlayerListClear(&list);
    QuestsPlayerListAdd(&list, 5);
    QuestsPlayerListAdd(&list, 5);
    QuestsPlayerListAdd(&list, 6);
    QuestsPlayerListAdd(&list, 7);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(QuestsPlayerListRemove(&list, 5), 1);
    EXPECT_EQ(list.ids[0], 7u); // the last id fills the gap
    EXPECT_EQ(QuestsPlayerListRemove(&list, 5), 0);
}

TEST(QuestShared, FreeSpotWithRadiusBelowTwoLeavesThePoint)
{
    std::int32_t x = 10, y = 20;
    DungeonRoom* out = reinterpret_cast<DungeonRoom*>(1);
    EXPECT_EQ(QuestsFindFreeSpot(nullptr, &x, &y, 1, 0x3E01, &out, 1), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST(QuestRecords, AFaultOfOneGameLeavesItAndAnotherGameRunning)
{
    BareGame a, b;
    static int runsB = 0;
    runsB = 0;
    GameQuestRecord* ra = QuestsGetQuestRecord(&a.game, 1);
    static GameQuestRecord* faulty = nullptr;
    faulty = ra;
    // Game a's timer breaks the rule of adding a timer while timers run, and a lookup gets a
    // negative id; both are dropped and counted on game a alone.
    QuestsAddTimer(
        ra,
        [](SGAMEDATA* g, GameQuestRecord*) -> std::uint8_t
        {
        QuestsAddTimer(faulty, nullptr, 0);
        QuestsGetQuestRecord(g, -5);
        return 1;
        },
        0);
    QuestsAddTimer(
        QuestsGetQuestRecord(&b.game, 1), [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t { return ++runsB, 0; },
        0);
    for (int i = 0; i < 3; ++i)
    {
        QuestsRunTimers(&a.game);
        QuestsRunTimers(&b.game);
    }
    EXPECT_EQ(a.cb()->faults, 2u);
    EXPECT_EQ(b.cb()->faults, 0u);
    EXPECT_EQ(runsB, 3);
    // Game a goes on too: a new timer after the run is taken.
    EXPECT_NE(QuestsAddTimer(
                  ra, [](SGAMEDATA*, GameQuestRecord*) -> std::uint8_t { return 1; }, 0),
              nullptr);
    EXPECT_EQ(a.cb()->timersRunning, 0u);
}
