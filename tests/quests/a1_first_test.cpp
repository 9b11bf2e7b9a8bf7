// The introductions' and act 1's first quests' state tables on a bare game: what each NPC offers
// to whom, which heard strings count, whom the NPCs signal, and the cave quest's set-up from a
// first player's saved flags in every combination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "quests/act1_first.h"
#include "quests/quests.h"
#include "server/game_table.h"
#include "server/town/npc_intro.h"
#include "tables/text_list.h"

namespace
{
struct Game
{
    SGAMEDATA game{};
    Game()
    {
        QuestsCreateGameQuests(&game);
        game.quests->setUp = 1;
    }
    ~Game()
    {
        PlrIntroFreeAll(&game);
        QuestsFreeGameQuests(&game);
    }
    GameQuestRecord* Record(std::int32_t id) { return QuestsGetQuestRecord(&game, id); }
};

struct Player
{
    PlayerData data{};
    Unit unit{};
    Player(std::uint32_t id, std::uint32_t playerClass)
    {
        for (auto& q : data.quests)
            q = QuestRecordAlloc(0);
        unit.unitType = UNIT_PLAYER;
        unit.unitId = id;
        unit.classId = playerClass;
        unit.typeData = &data;
        SeedSet(&unit.seed, 77, 1);
    }
    ~Player()
    {
        for (auto* q : data.quests)
            QuestRecordFree(0, q);
    }
    QuestRecord* Flags() { return data.quests[0]; }
};

Unit sNpc(std::uint32_t cls)
{
    Unit u{};
    u.unitType = UNIT_MONSTER;
    u.unitId = 500 + cls;
    u.classId = cls;
    return u;
}

// The strings one record offers the player at the NPC, in the order added.
std::string sOffers(Game& g, std::int32_t questId, Player& p, std::uint32_t npcClass)
{
    GameQuestRecord* r = g.Record(questId);
    Unit npc = sNpc(npcClass);
    TextList* list = TextAllocList(0);
    QuestEventArgs a{};
    a.game = &g.game;
    a.eventId = QEVENT_NPC_TALK;
    a.unit = &npc;
    a.player = &p.unit;
    a.extra1 = reinterpret_cast<std::uintptr_t>(list);
    r->events[QEVENT_NPC_TALK](r, &a);
    std::string out;
    for (TextListNode* n = list->first; n; n = n->next)
        out += (out.empty() ? "" : " ") + std::to_string(n->value);
    TextFreeList(list);
    return out;
}

void sHeard(Game& g, std::int32_t questId, Player& p, std::uint32_t npcClass, std::uint16_t id)
{
    GameQuestRecord* r = g.Record(questId);
    QuestEventArgs a{};
    a.game = &g.game;
    a.eventId = QEVENT_NPC_MESSAGE;
    a.player = &p.unit;
    a.extra1 = npcClass;
    a.extra2 = id;
    r->events[QEVENT_NPC_MESSAGE](r, &a);
}

std::uint8_t sSignal(Game& g, std::int32_t questId, Player& p, std::uint32_t npcClass)
{
    GameQuestRecord* r = g.Record(questId);
    Unit npc = sNpc(npcClass);
    return r->npcSignalFn(r, static_cast<std::int32_t>(npcClass), &p.unit, p.Flags(), &npc);
}
} // namespace

// Set 1 for the NPC's own player class, set 2 for act 5's second class, set 0 for the rest;
// once met, nothing more.
TEST(A1FirstIntro, EachNpcSpeaksItsSetToAPlayerClassUntilMet)
{
    struct Case
    {
        std::int32_t quest;
        std::uint32_t npc, playerClass;
        const char* offered;
    };
    const Case cases[] = {
        {37, 148, 1, "12"},    {37, 148, 0, "11"},    {37, 150, 0, "25"},    {37, 150, 3, "24"},
        {38, 198, 2, "190"},   {38, 176, 0, ""},      {39, 245, 0, "458"},   {39, 245, 4, "458"},
        {39, 264, 4, "479"},   {40, 513, 4, "20039"}, {40, 513, 1, "20038"}, {40, 513, 0, "20037"},
        {40, 520, 5, "20003"}, {37, 155, 0, ""},      {38, 148, 1, ""},
    };
    for (const Case& c : cases)
    {
        Game g;
        Player p(1, c.playerClass);
        EXPECT_EQ(sOffers(g, c.quest, p, c.npc), c.offered) << c.quest << " " << c.npc << " " << c.playerClass;
        PlrIntroSetIntroduced(&p.unit, &g.game, static_cast<std::int32_t>(c.npc));
        EXPECT_EQ(sOffers(g, c.quest, p, c.npc), "") << "met: " << c.quest << " " << c.npc;
    }
}

TEST(A1FirstIntro, OnlyTheNpcsOwnAcceptedStringsIntroduceAndAct5OpensQuest31)
{
    Game g;
    Player p(1, 0);
    sHeard(g, 37, p, 147, 12); // the smith's string for the trader
    EXPECT_FALSE(PlrIntroIsIntroduced(&p.unit, &g.game, 147));
    sHeard(g, 37, p, 147, 46); // the other set's string counts too
    EXPECT_TRUE(PlrIntroIsIntroduced(&p.unit, &g.game, 147));
    sHeard(g, 39, p, 245, 459);
    EXPECT_FALSE(PlrIntroIsIntroduced(&p.unit, &g.game, 245));

    GameQuestRecord* q31 = g.Record(31);
    q31->active = 0;
    sHeard(g, 40, p, 513, 20038);
    EXPECT_TRUE(PlrIntroIsIntroduced(&p.unit, &g.game, 513));
    EXPECT_EQ(q31->state, 0) << "an inactive quest stays";
    q31->active = 1;
    q31->status = 7;
    sHeard(g, 40, p, 513, 20037);
    EXPECT_EQ(q31->state, 1);
    EXPECT_EQ(q31->status, 7);
    q31->state = 2;
    sHeard(g, 40, p, 513, 20037);
    EXPECT_EQ(q31->state, 2) << "only from state 0";
}

TEST(A1FirstIntro, TheSmithIsSignalledUntilMetOrTheCaveIsDone)
{
    Game g;
    Player p(1, 0), done(2, 0);
    EXPECT_EQ(sSignal(g, 37, p, 148), 1);
    EXPECT_EQ(sSignal(g, 37, p, 147), 0);
    EXPECT_EQ(sSignal(g, 38, p, 199), 0);
    EXPECT_EQ(sSignal(g, 39, p, 245), 1);
    EXPECT_EQ(sSignal(g, 40, p, 513), 1);
    QuestRecordSetFlag(done.Flags(), 1, QFLAG_DONE);
    EXPECT_EQ(sSignal(g, 37, done, 148), 0) << "never met, but the cave is done";
    PlrIntroSetIntroduced(&p.unit, &g.game, 148);
    EXPECT_EQ(sSignal(g, 37, p, 148), 0);
    std::uint8_t status = 9;
    GameQuestRecord* r = g.Record(37);
    EXPECT_EQ(r->statusFn(r, &p.unit, nullptr, p.Flags(), &status), 0);
    EXPECT_EQ(status, 0);
}

TEST(A1FirstGreeting, TheElderGreetsOnceWithTheStringOfTheClass)
{
    Game g;
    Player p(1, 0), warden(2, 3);
    EXPECT_EQ(sOffers(g, 0, p, 155), "0");
    EXPECT_EQ(sOffers(g, 0, warden, 155), "1");
    EXPECT_EQ(sOffers(g, 0, p, 148), "");
    EXPECT_EQ(sSignal(g, 0, p, 155), 1);
    sHeard(g, 0, p, 155, 2);
    EXPECT_FALSE(QuestRecordTestFlag(p.Flags(), 0, QFLAG_DONE));
    sHeard(g, 0, p, 155, 1); // either string, whichever was offered
    EXPECT_TRUE(QuestRecordTestFlag(p.Flags(), 0, QFLAG_DONE));
    EXPECT_EQ(sOffers(g, 0, p, 155), "");
    EXPECT_EQ(sSignal(g, 0, p, 155), 0);
}

// The wanderer hints at the cave (59 or 60) while the player has not touched it and the game
// has not finished it; otherwise it chats (61-63). Both records it serves speak.
TEST(A1FirstWanderer, HintsAtTheCaveUntilThePlayerOrTheGameHasIt)
{
    Game g;
    Player p(1, 0);
    for (int i = 0; i < 6; ++i)
        for (std::int32_t q : {25, 30})
        {
            const int s = std::stoi(sOffers(g, q, p, 266));
            EXPECT_TRUE(s == 59 || s == 60) << s;
        }
    EXPECT_EQ(sSignal(g, 30, p, 266), 1);
    QuestRecordSetFlag(p.Flags(), 1, QFLAG_TOOK_PART);
    const int chat = std::stoi(sOffers(g, 25, p, 266));
    EXPECT_TRUE(chat >= 61 && chat <= 63) << chat;
    EXPECT_EQ(sSignal(g, 25, p, 266), 0);
    Player q(2, 0);
    QuestsSetGameFlag(&g.game, 1, QFLAG_TOOK_PART);
    EXPECT_EQ(sSignal(g, 25, q, 266), 0);
}

// What the cave quest offers by its state and the player's flags, and whom the smith signals.
TEST(A1FirstCave, TalkSetsAndTheSmithsSignalByStateAndFlags)
{
    struct Case
    {
        std::uint8_t state, active;
        std::vector<unsigned> flags;
        const char* smith;  // what 148 offers
        const char* trader; // what 147 offers
        std::uint8_t signal;
    };
    const Case cases[] = {
        {1, 1, {}, "64", "", 1},        {2, 1, {}, "65", "69", 0},
        {3, 1, {2, 3}, "71", "74", 0},  {4, 1, {}, "", "", 0}, // cleared without the player
        {4, 1, {13}, "76", "79", 0},                           // took part, reward not yet given
        {4, 1, {1, 13}, "76", "79", 1},                        // reward waiting
        {5, 1, {0}, "", "", 0},                                // done
        {1, 0, {}, "", "", 0},                                 // closed in this game
        {0, 1, {}, "", "", 0},
    };
    for (const Case& c : cases)
    {
        Game g;
        Player p(1, 0);
        GameQuestRecord* r = g.Record(1);
        r->state = c.state;
        r->active = c.active;
        for (unsigned f : c.flags)
            QuestRecordSetFlag(p.Flags(), 1, f);
        const std::string at = "state " + std::to_string(c.state) + " flags " + std::to_string(c.flags.size());
        EXPECT_EQ(sOffers(g, 1, p, 148), c.smith) << at;
        EXPECT_EQ(sOffers(g, 1, p, 147), c.trader) << at;
        EXPECT_EQ(sSignal(g, 1, p, 148), c.signal) << at;
    }
}

// A loaded first player's flags of index 1, every combination of the ones the set-up reads:
// done (0 or 15) keeps the quest as made; else the furthest progress mark wins. No reward.
TEST(A1FirstCave, TheFirstPlayersSavedFlagsInEveryCombination)
{
    constexpr unsigned kRead[] = {0, 2, 3, 4, 15, 1, 13};
    for (unsigned bits = 0; bits < (1u << std::size(kRead)); ++bits)
    {
        Game g;
        Player p(1, 0);
        for (std::size_t i = 0; i < std::size(kRead); ++i)
            if (bits & (1u << i))
                QuestRecordSetFlag(p.Flags(), 1, kRead[i]);
        GameQuestRecord* r = g.Record(1);
        QuestEventArgs a{};
        a.game = &g.game;
        a.eventId = QEVENT_FIRST_PLAYER;
        a.player = &p.unit;
        r->events[QEVENT_FIRST_PLAYER](r, &a);
        const auto has = [&](unsigned f) { return QuestRecordTestFlag(p.Flags(), 1, f) != 0; };
        std::uint8_t state = 1, status = 0;
        if (!has(0) && !has(15))
        {
            if (has(4))
                state = 3, status = 2;
            else if (has(3))
                state = 3, status = 1;
            else if (has(2))
                state = 2, status = 1;
        }
        EXPECT_EQ(r->state, state) << bits;
        EXPECT_EQ(r->status, status) << bits;
        EXPECT_FALSE(QuestRecordTestFlag(p.Flags(), 41, QFLAG_REWARD_WAITING)) << bits;
        EXPECT_EQ(r->players.count, 0) << bits;
    }
}

TEST(A1FirstCave, TheResetUsedSwitchesQuest30OffUnlessDoneEarlier)
{
    Game g;
    Player p(1, 0), earlier(2, 0);
    A1Q1GrantRespec(&g.game, &p.unit);
    EXPECT_TRUE(QuestRecordTestFlag(p.Flags(), 41, QFLAG_TOOK_PART));
    EXPECT_TRUE(QuestRecordTestFlag(p.Flags(), 41, QFLAG_REWARD_WAITING));
    QuestRecordSetFlag(earlier.Flags(), 41, QFLAG_DONE_EARLIER);
    A1Q1UseRespec(&g.game, &earlier.unit);
    EXPECT_EQ(g.Record(30)->attachedEventsEnabled, 1);
    A1Q1UseRespec(&g.game, &p.unit);
    EXPECT_TRUE(QuestRecordTestFlag(p.Flags(), 41, QFLAG_DONE));
    EXPECT_FALSE(QuestRecordTestFlag(p.Flags(), 41, QFLAG_REWARD_WAITING));
    EXPECT_EQ(g.Record(30)->attachedEventsEnabled, 0);
    // Without a world the reset service asks nothing of a player who has no grant.
    EXPECT_EQ(A1Q1RunRespec(&g.game, &earlier.unit, nullptr), 0);
}

// The boss quest's talk by state and flags, and the caravaneer's signal.
TEST(A1FirstBoss, TalkSetsAndTheCaravaneersSignalByStateAndFlags)
{
    struct Case
    {
        std::uint8_t state;
        std::vector<unsigned> flags;
        bool rewarded;          // in the record's list of this game's rewarded players
        const char* caravaneer; // what 150 offers
        const char* smith;      // what 148 offers
        std::uint8_t signal;
    };
    const Case cases[] = {
        {0, {}, false, "", "", 0},      {1, {}, false, "81", "", 1}, {2, {}, false, "82", "85", 0},
        {3, {3}, false, "87", "88", 0}, {4, {}, false, "", "", 0},   {4, {1, 13}, false, "92", "93", 1},
        {5, {0}, true, "92", "93", 0},  {5, {0}, false, "", "", 0},
    };
    for (const Case& c : cases)
    {
        Game g;
        Player p(1, 0);
        GameQuestRecord* r = g.Record(2);
        r->state = c.state;
        for (unsigned f : c.flags)
            QuestRecordSetFlag(p.Flags(), 2, f);
        if (c.rewarded)
            QuestsPlayerListAdd(&r->players, p.unit.unitId);
        const std::string at = "state " + std::to_string(c.state) + " flags " + std::to_string(c.flags.size());
        EXPECT_EQ(sOffers(g, 2, p, 150), c.caravaneer) << at;
        EXPECT_EQ(sOffers(g, 2, p, 148), c.smith) << at;
        EXPECT_EQ(sSignal(g, 2, p, 150), c.signal) << at;
    }
}

// The boss dies (heard only while the record is active): state 4, the game's flag, the closing
// timer; the reward speech counts only with flag 1, and the chain then asks quest 4.
TEST(A1FirstBoss, TheBossDiesAwayFromThePlayersAndTheRewardNeedsItsFlag)
{
    Game g;
    Player far(1, 0);
    GameQuestRecord* r = g.Record(2);
    r->state = 3;
    QuestEventArgs kill{};
    kill.game = &g.game;
    kill.eventId = QEVENT_MONSTER_KILLED;
    r->active = 0;
    r->events[QEVENT_MONSTER_KILLED](r, &kill);
    EXPECT_EQ(r->state, 3) << "an inactive record hears no kill";
    r->active = 1;
    r->events[QEVENT_MONSTER_KILLED](r, &kill);
    EXPECT_EQ(r->state, 4);
    EXPECT_TRUE(QuestsTestGameFlag(&g.game, 2, QFLAG_TOOK_PART));
    EXPECT_EQ(r->events[QEVENT_NPC_TALK_END], nullptr);
    ASSERT_NE(g.game.quests->timers, nullptr);
    EXPECT_EQ(g.game.quests->timers->interval, 15u);

    Player winner(3, 0);
    sHeard(g, 2, far, 150, 92);
    EXPECT_FALSE(QuestRecordTestFlag(far.Flags(), 2, QFLAG_DONE)) << "no reward waits";
    QuestRecordSetFlag(winner.Flags(), 2, QFLAG_TOOK_PART);
    QuestRecordSetFlag(winner.Flags(), 2, QFLAG_REWARD_WAITING);
    sHeard(g, 2, winner, 150, 93); // another NPC's string
    EXPECT_EQ(r->state, 4);
    sHeard(g, 2, winner, 150, 92);
    EXPECT_EQ(r->state, 5);
    EXPECT_EQ(r->status, QSTATUS_FINISHED_HERE);
    EXPECT_TRUE(QuestRecordTestFlag(winner.Flags(), 2, QFLAG_DONE));
    EXPECT_FALSE(QuestRecordTestFlag(winner.Flags(), 2, QFLAG_REWARD_WAITING));
    EXPECT_TRUE(QuestsRecordHasPlayer(r, winner.unit.unitId));
    g.Record(4)->startUpFn = [](GameQuestRecord*) -> std::uint8_t { return 7; };
    EXPECT_EQ(r->startUpFn(r), 7) << "done: quest 4 answers";
}

// The hammer quest without a hammer in anyone's hands: the talk by state, the status shown in
// the quest log, the hand-in that finds no hammer, and the upgrade used.
TEST(A1FirstHammer, TalkStatusAndTheHandInWithoutAHammer)
{
    struct Case
    {
        std::uint8_t state, status, active;
        std::vector<unsigned> flags;
        bool gameDone;
        const char* npc154;
        std::uint8_t shown;
    };
    const Case cases[] = {
        {0, 0, 1, {}, false, "", 0},     {1, 0, 1, {}, false, "146", 0}, {2, 1, 1, {2}, false, "150", 1},
        {3, 1, 1, {3}, false, "157", 1}, {4, 1, 1, {}, false, "", 1},    {5, 13, 1, {}, true, "", 12},
        {5, 13, 1, {}, false, "", 0},    {5, 13, 1, {13}, true, "", 13}, {2, 1, 1, {1}, false, "150", 10},
        {2, 1, 0, {}, false, "150", 0},  {5, 13, 1, {14}, true, "", 12},
    };
    for (const Case& c : cases)
    {
        Game g;
        Player p(1, 0);
        GameQuestRecord* r = g.Record(3);
        r->state = c.state;
        r->status = c.status;
        r->active = c.active;
        for (unsigned f : c.flags)
            QuestRecordSetFlag(p.Flags(), 3, f);
        if (c.gameDone)
            QuestsSetGameFlag(&g.game, 3, QFLAG_TOOK_PART);
        const std::string at = "state " + std::to_string(c.state) + " flags " + std::to_string(c.flags.size());
        EXPECT_EQ(sOffers(g, 3, p, 154), c.npc154) << at;
        std::uint8_t shown = 99;
        EXPECT_EQ(r->statusFn(r, &p.unit, g.game.quests->gameFlags, p.Flags(), &shown), 1) << at;
        // Level 0 here: a finished game shows 4 to a player below level 8.
        EXPECT_EQ(shown, c.shown == 12 && c.flags.empty() ? 4 : c.shown) << at;
    }
    Game g;
    Player p(1, 0);
    GameQuestRecord* r = g.Record(3);
    r->state = 4;
    sHeard(g, 3, p, 154, 163);
    EXPECT_EQ(r->state, 4) << "no hammer, no hand-in";
    EXPECT_FALSE(QuestRecordTestFlag(p.Flags(), 3, QFLAG_REWARD_WAITING));
    A1Q3UseReward(&g.game, &p.unit);
    EXPECT_TRUE(QuestRecordTestFlag(p.Flags(), 3, QFLAG_DONE));
    EXPECT_EQ(r->attachedEventsEnabled, 0);
    EXPECT_EQ(sSignal(g, 3, p, 154), 0);
    // An object operated by no player does nothing.
    Unit object{};
    EXPECT_EQ(A1Q3OperateObject(&g.game, &object, nullptr), 0u);
}
