// The third act's quests on their records: the greeter's words by class, the book's quest-log
// codes and its completion of the players in the act, and the figurine's claim of a monster,
// freed when the monster is stored away, with the exchange's quest-log codes.
#include <gtest/gtest.h>

#include <cstring>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_hooks.h"
#include "quests/quest_handlers.h"
#include "quests/quests.h"
#include "quests/quests_install.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "tables/items/items.h"
#include "tables/text_list.h"

namespace
{
constexpr std::int32_t kTown3 = 75, kTown1 = 1;

class Act3QuestTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        if (HasFatalFailure())
            return;
        SetRoomLevel(0, kTown3); // x 0-39: the act's town
        SetRoomLevel(1, kTown1); // x 40-79: the first act's
        QuestsInstall();
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
    }
    void TearDown() override
    {
        QuestsFreeGameQuests(Game());
        QuestsUninstall();
        MonsterTest::TearDown();
    }
    GameQuestRecord* Record(std::int32_t id) { return QuestsGetQuestRecord(Game(), id); }
    // A player who took the passage into the act, as the quest log asks of every quest here.
    Unit* Arrived(int x, std::uint32_t cls = 1)
    {
        Unit* p = MakePlayer(x, 12, nullptr, cls);
        QuestsSetPlayerFlag(Game(), p, 15, QFLAG_DONE);
        return p;
    }
    void Give(Unit* player, const char (&code)[5])
    {
        std::int32_t index = -1;
        ASSERT_TRUE(DataTblsGetItemRecordByCode(QuestsItemCode(code), &index)) << code;
        ASSERT_NE(QuestsGivePlayerItem(Game(), player, QuestsItemCode(code), 1, 2, 0), nullptr) << code;
    }
    std::uint8_t Status(std::int32_t quest, Unit* player)
    {
        GameQuestRecord* r = Record(quest);
        std::uint8_t code = 0xFF;
        EXPECT_EQ(r->statusFn(r, player, nullptr, nullptr, &code), 1);
        return code;
    }
    QuestEventArgs Args(std::uint32_t event, Unit* unit, Unit* player)
    {
        QuestEventArgs a{};
        a.game = Game();
        a.eventId = event;
        a.unit = unit;
        a.player = player;
        return a;
    }
    void Heard(std::int32_t quest, Unit* player, std::uint32_t npcClass, std::uint32_t message,
               Unit* npc = nullptr)
    {
        QuestEventArgs a = Args(QEVENT_NPC_MESSAGE, npc, player);
        a.extra1 = npcClass;
        a.extra2 = message;
        GameQuestRecord* r = Record(quest);
        r->events[QEVENT_NPC_MESSAGE](r, &a);
    }
    // The string ids the quest offers the player at the NPC.
    std::vector<std::uint16_t> Offers(std::int32_t quest, Unit* player, Unit* npc)
    {
        TextList* list = TextAllocList(0);
        QuestEventArgs a = Args(QEVENT_NPC_TALK, npc, player);
        a.extra1 = reinterpret_cast<std::uintptr_t>(list);
        GameQuestRecord* r = Record(quest);
        r->events[QEVENT_NPC_TALK](r, &a);
        std::vector<std::uint16_t> ids;
        for (TextListNode* n = list->first; n; n = n->next)
            ids.push_back(n->value);
        TextFreeList(list);
        return ids;
    }
};
} // namespace

TEST_F(Act3QuestTest, TheGreeterSpeaksByClassOnceAndItsHearingMarksTheGame)
{
    Unit* npc = Spawn(253, 20, 14);
    ASSERT_NE(npc, nullptr);
    struct Case
    {
        std::uint32_t cls;
        std::uint16_t words;
    };
    int x = 4;
    for (const Case& c : {Case{1, 466}, Case{0, 465}, Case{3, 465}, Case{6, 465}})
    {
        Unit* p = MakePlayer(x += 3, 12, nullptr, c.cls);
        GameQuestRecord* r = Record(14);
        EXPECT_EQ(r->npcSignalFn(r, 253, p, nullptr, npc), 1) << c.cls;
        EXPECT_EQ(r->npcSignalFn(r, 254, p, nullptr, npc), 0) << c.cls;
        EXPECT_EQ(Offers(14, p, npc), std::vector<std::uint16_t>{c.words}) << c.cls;
        Heard(14, p, 253, c.words, npc);
        EXPECT_TRUE(QuestsTestPlayerFlag(Game(), p, 16, QFLAG_DONE)) << c.cls;
        EXPECT_TRUE(Offers(14, p, npc).empty()) << "greeted once\n" << c.cls;
        EXPECT_EQ(r->npcSignalFn(r, 253, p, nullptr, npc), 0) << c.cls;
    }
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 16, 13));
    // Another NPC's or another string's report marks nothing.
    Unit* late = MakePlayer(30, 12);
    Heard(14, late, 254, 465, npc);
    Heard(14, late, 253, 464, npc);
    EXPECT_FALSE(QuestsTestPlayerFlag(Game(), late, 16, QFLAG_DONE));
}

TEST_F(Act3QuestTest, TheBooksQuestLogCodes)
{
    GameQuestRecord* r = Record(15);
    struct Case
    {
        const char* what;
        std::uint8_t state;
        int booksInGame, bookTaken, inAct, gameType;
        std::uint8_t code;
    };
    // The private data's fields in order: rewardOpen, bookTaken, partyHasBook, bookLost,
    // booksInGame.
    struct BookFields
    {
        std::uint8_t rewardOpen, bookTaken, partyHasBook, bookLost;
        std::int32_t booksInGame;
    };
    auto* d = static_cast<BookFields*>(r->privateData);
    const Case cases[] = {
        {"handed out", 2, 0, 0, 1, 0, 1},
        {"the book lost, a game of others", 3, 0, 1, 1, 0, 9},
        {"the book lost, a single game", 3, 0, 1, 1, 3, 8},
        {"picked up by another, in the act", 4, 1, 1, 1, 0, 1},
        {"picked up by another, elsewhere", 4, 1, 1, 0, 0, 12},
        {"handed in, no book left", 5, 0, 1, 1, 0, 12},
    };
    Unit* inTown = Arrived(10);
    Unit* away = Arrived(50);
    for (const Case& c : cases)
    {
        r->state = c.state;
        d->booksInGame = c.booksInGame;
        d->bookTaken = static_cast<std::uint8_t>(c.bookTaken);
        Game()->gameType = static_cast<std::uint8_t>(c.gameType);
        EXPECT_EQ(Status(15, c.inAct ? inTown : away), c.code) << c.what;
    }
    Game()->gameType = 0;
    // The player's own flags and what he carries come first.
    Unit* newcomer = MakePlayer(12, 12);
    EXPECT_EQ(Status(15, newcomer), 0) << "not yet in the act";
    Give(inTown, "bbb ");
    EXPECT_EQ(Status(15, inTown), 2);
    QuestsSetPlayerFlag(Game(), away, 17, QFLAG_DONE);
    EXPECT_EQ(Status(15, away), 11);
    QuestsSetPlayerFlag(Game(), away, 17, QFLAG_TOOK_PART);
    EXPECT_EQ(Status(15, away), 13);
    r->active = 0;
    d->booksInGame = 0;
    EXPECT_EQ(Status(15, Arrived(14)), 0) << "an inactive quest shows nothing";
}

// The hand-in completes the players standing in the act (5 attribute points each, once) and
// marks the others as having had no part; a second hand-in gives nothing more.
TEST_F(Act3QuestTest, TheBookHandInRewardsThePlayersOfTheActOnce)
{
    GameQuestRecord* r = Record(15);
    Unit* scholar = Spawn(254, 20, 14);
    Unit* carrier = Arrived(10);
    Unit* beside = Arrived(16);
    Unit* away = Arrived(50);
    r->state = 4;
    Give(carrier, "bbb ");
    EXPECT_EQ(Offers(15, carrier, scholar).front(), 564);
    const std::int32_t before = StatsGetUnitBaseStat(beside, kStatStatPoints, 0);
    Heard(15, carrier, 254, 564, scholar);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), carrier, QuestsItemCode("bbb ")), nullptr);
    for (Unit* p : {carrier, beside})
    {
        EXPECT_TRUE(QuestsTestPlayerFlag(Game(), p, 17, QFLAG_DONE));
        EXPECT_TRUE(QuestsTestPlayerFlag(Game(), p, 17, QFLAG_TOOK_PART));
        EXPECT_FALSE(QuestsTestPlayerFlag(Game(), p, 17, QFLAG_REWARD_WAITING));
        EXPECT_EQ(StatsGetUnitBaseStat(p, kStatStatPoints, 0), before + 5);
    }
    EXPECT_FALSE(QuestsTestPlayerFlag(Game(), away, 17, QFLAG_DONE));
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), away, 17, QFLAG_DONE_WITHOUT));
    EXPECT_EQ(StatsGetUnitBaseStat(away, kStatStatPoints, 0), before);
    EXPECT_EQ(r->state, 5);
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 17, 13));
    // A later arrival with a second tome hands it in for nothing.
    Unit* late = Arrived(20);
    Give(late, "bbb ");
    Heard(15, late, 254, 564, scholar);
    EXPECT_FALSE(QuestsTestPlayerFlag(Game(), late, 17, QFLAG_DONE));
    EXPECT_EQ(StatsGetUnitBaseStat(late, kStatStatPoints, 0), before);
    EXPECT_EQ(StatsGetUnitBaseStat(beside, kStatStatPoints, 0), before + 5);
}

// One monster at a time is claimed; one stored away with its room lets the next be claimed; a
// claimed monster's kill drops the figurine, and a kill by a player who finished drops nothing.
TEST_F(Act3QuestTest, TheFigurineClaimFollowsTheMonsterAndItsStore)
{
    const MonsterQuestHooks& hooks = MonstersGetQuestHooks();
    ASSERT_NE(hooks.uniquePlaced, nullptr);
    ASSERT_NE(hooks.monsterStored, nullptr);
    Unit* first = Spawn(0, 10, 20);
    Unit* second = Spawn(0, 14, 20);
    Unit* elsewhere = Spawn(0, 50, 20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    hooks.uniquePlaced(Game(), elsewhere);
    EXPECT_EQ(elsewhere->questData, nullptr) << "only the act's monsters";
    hooks.uniquePlaced(Game(), first);
    hooks.uniquePlaced(Game(), second);
    ASSERT_NE(first->questData, nullptr);
    EXPECT_EQ(second->questData, nullptr) << "one claim at a time";
    // Stored and back (a unit of its own again, unclaimed): the claim goes to another.
    hooks.monsterStored(Game(), second);
    hooks.uniquePlaced(Game(), second);
    EXPECT_EQ(second->questData, nullptr) << "storing another frees nothing";
    hooks.monsterStored(Game(), first);
    hooks.uniquePlaced(Game(), second);
    ASSERT_NE(second->questData, nullptr);
    // A finished player's kill keeps the claim; another's drops the figurine once.
    GameQuestRecord* r = Record(18);
    Unit* done = Arrived(8);
    Unit* hunter = Arrived(12);
    QuestsSetPlayerFlag(Game(), done, 20, QFLAG_DONE);
    QuestsSendMonsterKilled(Game(), second, done);
    EXPECT_NE(r->events[QEVENT_MONSTER_KILLED], nullptr);
    EXPECT_EQ(r->state, 0);
    QuestsSendMonsterKilled(Game(), second, hunter);
    EXPECT_EQ(r->events[QEVENT_MONSTER_KILLED], nullptr);
    EXPECT_EQ(r->state, 1);
    EXPECT_EQ(r->status, 1);
    Unit* third = Spawn(0, 18, 20);
    hooks.uniquePlaced(Game(), third);
    EXPECT_EQ(third->questData, nullptr) << "no claim once the figurine dropped";
}

TEST_F(Act3QuestTest, TheExchangesQuestLogCodesAndSignals)
{
    GameQuestRecord* r = Record(18);
    Unit* p = Arrived(10);
    EXPECT_EQ(Status(18, p), 0);
    r->status = 3;
    EXPECT_EQ(Status(18, p), 3) << "the record's status";
    r->status = 6;
    EXPECT_EQ(Status(18, p), 7) << "lost, in a game of others";
    Game()->gameType = 3;
    EXPECT_EQ(Status(18, p), 6) << "lost, in a single game";
    Game()->gameType = 0;
    Give(p, "j34 ");
    EXPECT_EQ(Status(18, p), 1);
    EXPECT_EQ(r->npcSignalFn(r, 264, p, nullptr, nullptr), 1);
    EXPECT_EQ(r->npcSignalFn(r, 245, p, nullptr, nullptr), 1);
    EXPECT_EQ(r->npcSignalFn(r, 254, p, nullptr, nullptr), 0);
    QuestsSetPlayerFlag(Game(), p, 20, 2);
    EXPECT_EQ(Status(18, p), 2);
    EXPECT_EQ(r->npcSignalFn(r, 245, p, nullptr, nullptr), 0) << "the healer told of it";
    QuestsRemovePlayerItem(Game(), p, QuestsItemCode("j34 "));
    Give(p, "g34 ");
    EXPECT_EQ(Status(18, p), 3);
    EXPECT_EQ(r->npcSignalFn(r, 254, p, nullptr, nullptr), 1);
    EXPECT_EQ(r->npcSignalFn(r, 264, p, nullptr, nullptr), 0);
    QuestsSetPlayerFlag(Game(), p, 20, 4);
    EXPECT_EQ(Status(18, p), 4);
    QuestsSetPlayerFlag(Game(), p, 20, QFLAG_REWARD_WAITING);
    EXPECT_EQ(Status(18, p), 5);
    EXPECT_EQ(r->npcSignalFn(r, 254, p, nullptr, nullptr), 0) << "nothing while the reward waits";
    QuestsClearPlayerFlag(Game(), p, 20, QFLAG_REWARD_WAITING);
    QuestsSetPlayerFlag(Game(), p, 20, QFLAG_DONE);
    EXPECT_EQ(Status(18, p), 11);
}

// What the healer (245) says about the four parts: the quest first, then the whole flail, then
// each part not yet explained in the order flail, eye, heart, brain, then a reminder.
TEST_F(Act3QuestTest, TheHealerExplainsEachPartOnceInItsOrder)
{
    GameQuestRecord* r = Record(16);
    Unit* healer = Spawn(245, 20, 14);
    r->state = 1;
    struct Case
    {
        const char* what;
        std::vector<const char*> carried;
        std::vector<unsigned> flags;
        std::uint16_t said;
    };
    const Case cases[] = {
        {"the quest, before any part", {"qey "}, {}, 543},
        {"the whole flail first", {"qf2 ", "qf1 "}, {2}, 548},
        {"the boss group's part before the chests'", {"qf1 ", "qey "}, {2}, 547},
        {"the eye", {"qey ", "qhr "}, {2}, 545},
        {"the heart once the eye is told", {"qey ", "qhr "}, {2, 3}, 544},
        {"the brain", {"qbr "}, {2}, 546},
        {"all told: the reminder of the flail's part", {"qf1 ", "qey "}, {2, 3, 5}, 547},
        {"all told: the heart's reminder", {"qhr ", "qbr "}, {2, 4, 6}, 544},
        {"nothing carried: the quest's reminder", {}, {2}, 543},
    };
    int x = 2;
    for (const Case& c : cases)
    {
        Unit* p = Arrived(x += 2);
        for (const char* code : c.carried)
        {
            char k[5];
            std::memcpy(k, code, 5);
            ASSERT_NE(QuestsGivePlayerItem(Game(), p, QuestsItemCode(k), 1, 2, 0), nullptr) << code;
        }
        for (unsigned f : c.flags)
            QuestsSetPlayerFlag(Game(), p, 18, f);
        EXPECT_EQ(Offers(16, p, healer), std::vector<std::uint16_t>{c.said}) << c.what;
    }
    // Hearing an explanation marks it: the next talk moves on.
    Unit* p = Arrived(36);
    Give(p, "qey ");
    Give(p, "qbr ");
    QuestsSetPlayerFlag(Game(), p, 18, 2);
    Heard(16, p, 245, 545, healer);
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), p, 18, 3));
    EXPECT_EQ(Offers(16, p, healer), std::vector<std::uint16_t>{546});
    Heard(16, p, 245, 546, healer);
    EXPECT_EQ(Offers(16, p, healer), std::vector<std::uint16_t>{545}) << "both told: the eye's reminder";
}

// The fourth part picked up tells its carrier 5 before the healer explained the flail's part
// and 7 after; the quest log reads the other way round.
TEST_F(Act3QuestTest, TheFourthPartsPickupCodeAndTheQuestLog)
{
    GameQuestRecord* r = Record(16);
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    Unit* p = MakePlayer(10, 12, client);
    QuestsSetPlayerFlag(Game(), p, 15, QFLAG_DONE);
    for (const char* code : {"qey ", "qbr ", "qhr "})
    {
        char k[5];
        std::memcpy(k, code, 5);
        ASSERT_NE(QuestsGivePlayerItem(Game(), p, QuestsItemCode(k), 1, 2, 0), nullptr);
    }
    EXPECT_EQ(Status(16, p), 3) << "three parts, the flail's missing";
    Unit* flail = QuestsGivePlayerItem(Game(), p, QuestsItemCode("qf1 "), 1, 2, 0);
    ASSERT_NE(flail, nullptr);
    auto pickup = [&]
    {
        Queued(client);
        QuestEventArgs a = Args(QEVENT_ITEM_ACQUIRED, flail, p);
        r->events[QEVENT_ITEM_ACQUIRED](r, &a);
        int code = -1;
        for (const auto& m : Queued(client))
            if (m[0] == 0x5D && m[1] == 16)
                code = m[3];
        return code;
    };
    EXPECT_EQ(pickup(), 5);
    EXPECT_EQ(Status(16, p), 7);
    QuestsSetPlayerFlag(Game(), p, 18, 5);
    EXPECT_EQ(pickup(), 7);
    EXPECT_EQ(Status(16, p), 5);
    Give(p, "qf2 ");
    EXPECT_EQ(Status(16, p), 6) << "the whole flail, its target standing";
}
