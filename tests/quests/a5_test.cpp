// The quests of act 5 on the monsters' fixture: three rooms in a row (each near its
// neighbours) of act 5's levels, players with their quest flags, and the events the server
// sends the quests (talk, heard speech, level changes, kills).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "model/items/item_queries.h"
#include "model/units/unit_position.h"
#include "server/town/npc_intro.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_region.h"
#include "quests/act5.h"
#include "quests/quest_handlers.h"
#include "quests/quests.h"
#include "quests/quests_install.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/party_records.h"
#include "server/social/party.h"
#include "server/unit_warps.h"
#include "server/objects/object_operate.h"
#include "tables/objects.h"
#include "tables/general_tables.h"

namespace
{
// Shared ground for the act 5 tests. SetUp builds a game with its quests on top of the monsters'
// fixture; the helpers then make players, set their flags and pass events either straight to one
// quest's handler (Event) or through the server's own calls (Heard, Kill). A test sets a quest's
// state by hand, sends events and reads back the quest's record and the players' flags.
class A5Test : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // lines below would go on with a half-built game.
        if (HasFatalFailure())
            return;
        // Set before anything spawns, because a guard spawned while this is 0 gets no quest data.
        Game()->expansion = 1;
        // Rooms 0 and 1 share a level while room 2 lies in the next one. Tests pick a room by x:
        // 12 is in room 0, 52 in room 1 and 92 in room 2; some give the rooms other levels first.
        SetRoomLevel(0, 110);
        SetRoomLevel(1, 110);
        SetRoomLevel(2, 111);
        QuestsInstall();
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override
    {
        // The quests are freed while the game still exists; the base teardown has to come last.
        QuestsFreeGameQuests(Game());
        QuestsUninstall();
        MonsterTest::TearDown();
    }
    GameQuestRecord* Q(std::int32_t id) { return QuestsGetQuestRecord(Game(), id); }
    // The index selects a player's flags and is not the quest's id: in these tests it is the id
    // plus 4, so quest 31 goes with index 35 and quest 36 with index 40.
    int F(Unit* p, std::int32_t index, unsigned f) { return QuestsTestPlayerFlag(Game(), p, index, f); }
    // Flags are added and none is cleared, so a test that needs a clean set of flags makes a new
    // player.
    void Set(Unit* p, std::int32_t index, std::initializer_list<unsigned> flags)
    {
        for (unsigned f : flags)
            QuestsSetPlayerFlag(Game(), p, index, f);
    }
    // Makes a player at y 12 and writes the level to stat 12. Just the first player of a test gets
    // the client; later ones have none, so a test that depends on the client must use the first.
    Unit* At(int x, int level = 0)
    {
        Unit* p = MakePlayer(x, 12, players_.empty() ? client_ : nullptr);
        StatsSetUnitStat(p, 12, level, 0);
        players_.push_back(p);
        return p;
    }
    // Calls one quest's handler directly, past the server's dispatch, so no other quest sees the
    // event. A quest without a handler for the event fails the test here instead of calling
    // through a null pointer.
    void Event(std::int32_t quest, std::uint32_t event, Unit* player, Unit* unit = nullptr,
               std::uintptr_t extra1 = 0, std::uint32_t extra2 = 0)
    {
        // Zeroed first, so the fields not filled in below reach the handler as null or 0.
        QuestEventArgs a{};
        a.game = Game();
        a.eventId = event;
        a.player = player;
        a.unit = unit;
        a.extra1 = extra1;
        a.extra2 = extra2;
        GameQuestRecord* r = Q(quest);
        ASSERT_NE(r->events[event], nullptr);
        r->events[event](r, &a);
    }
    // What the NPC offers the player in a talk's start, by every act 5 quest.
    std::set<std::uint16_t> Offers(Unit* p, Unit* npc)
    {
        // Met already: the townsman's introduction would speak beside the quests.
        if (p && npc)
            PlrIntroSetIntroduced(p, Game(), static_cast<std::int32_t>(npc->classId));
        // The call below is passed no length, so one talk's offers have to fit in these eight
        // entries.
        std::uint8_t kinds[8];
        std::uint16_t ids[8];
        const int n = QuestsCollectNpcTalk(Game(), p, npc, kinds, ids);
        // The kinds are dropped and the messages become a set, so a count of 1 says that a message
        // is offered, not that it was offered by one quest alone.
        return {ids, ids + n};
    }
    void Heard(Unit* p, Unit* npc, std::uint32_t message)
    {
        QuestsSendMonsterCommand(Game(), p, npc->unitId, message);
    }
    // Spawns a monster and ties it to a quest, for classes such as 0 whose number alone does not
    // name a quest. It may return null after a failed spawn: a fatal assertion cannot be used in a
    // function that returns a value.
    Unit* Attached(std::uint32_t cls, int x, std::int32_t quest)
    {
        Unit* m = Spawn(cls, x, 14);
        EXPECT_NE(m, nullptr);
        if (m)
            QuestsAttachUnit(Game(), m, quest); // once: the spawn may have attached it already
        return m;
    }
    void Kill(Unit* m, Unit* killer)
    {
        // The mode changes before the event goes out, so the handlers see the unit as already
        // dead. No damage is dealt and no combat code is run by this helper.
        SUnitSetMode(Game(), m, MONMODE_DEAD);
        QuestsSendMonsterKilled(Game(), m, killer);
    }
    GameClient* client_ = nullptr;
    // In order of creation. At looks at whether it is empty to decide who gets the client, and the
    // rune test takes the front entry as the player who has it.
    std::vector<Unit*> players_;
};

TEST_F(A5Test, TheFirstPlayersHuntFlagsSetTheHuntsStateAndStatus)
{
    struct Case
    {
        std::initializer_list<unsigned> flags;
        std::uint8_t status, state;
    };
    // The cases also fix which flag wins: with flags 4 and 2 together the result is status 2 and
    // state 3, that of flag 4, while flag 2 alone gives status 1 and state 2. No flags leave both
    // at 0.
    const Case cases[] = {
        {{0}, 5, 0}, {{15}, 5, 0}, {{1}, 5, 0}, {{4, 2}, 2, 3}, {{3}, 1, 3}, {{2}, 1, 2}, {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        GameQuestRecord* r = Q(31);
        // The cases share one record, so what the last case wrote must be wiped before the next.
        r->status = 0, r->state = 0;
        Unit* p = At(12);
        Set(p, 35, c.flags);
        Event(31, QEVENT_FIRST_PLAYER, p);
        // An empty list has no first element to read, so 99 stands for it in the message.
        EXPECT_EQ(r->status, c.status) << "first flag " << (c.flags.size() ? *c.flags.begin() : 99);
        EXPECT_EQ(r->state, c.state) << "first flag " << (c.flags.size() ? *c.flags.begin() : 99);
    }
}

TEST_F(A5Test, TheHuntIsTakenAtItsNpcAndGoesOnTheWayInTheFieldLevels)
{
    SetRoomLevel(0, 109);
    Unit* p = At(12);
    Unit* npc = Spawn(511, 15, 12);
    ASSERT_NE(npc, nullptr);
    GameQuestRecord* r = Q(31);
    EXPECT_TRUE(Offers(p, npc).empty()) << "state 0 offers nothing";
    // The offer depends on the quest's state: the same player and NPC gave nothing at state 0 just
    // above.
    r->state = 1;
    EXPECT_EQ(Offers(p, npc).count(20077), 1u);
    EXPECT_EQ(r->npcSignalFn(r, 511, p, nullptr, npc), 1);
    // Hearing the speech moves the state from 1 to 2 and sets the player's flag 2; the status is
    // checked after the talk's end below.
    Heard(p, npc, 20077);
    EXPECT_EQ(r->state, 2);
    EXPECT_TRUE(F(p, 35, 2));
    QuestsSendNpcTalkEnd(Game(), p, npc);
    EXPECT_EQ(r->status, 1);
    // The field levels move the quest on the way; the monster thinking makes flag 4 of it.
    QuestsSendLevelChanged(Game(), 109, 110, p);
    EXPECT_EQ(r->state, 3);
    EXPECT_TRUE(F(p, 35, 3));
    Unit* boss = Spawn(0, 20, 14);
    // The spawn names only a class, so the index is written by hand before the calls that are to
    // take this unit for the boss.
    MonsterGetData(boss)->superUniqueIndex = static_cast<std::uint16_t>(DataTblsGetHardcodedSuperUnique(42));
    A5Q1OnBossThink(Game(), boss);
    EXPECT_EQ(r->status, 2);
    EXPECT_EQ(A5QuestOfMonster(boss), 31);
    // Entering level 110 in state 1 goes straight to state 3.
    r->state = 1;
    QuestsSendLevelChanged(Game(), 109, 110, p);
    EXPECT_EQ(r->state, 3);
}

TEST_F(A5Test, TheHuntsKillRewardsThoseNearItAndMarksTheRestMissed)
{
    Unit* in = At(12);     // room 0, the kill room
    Unit* near = At(52);   // room 1, near it
    Unit* far = At(92);    // room 2, not near room 0
    Unit* member = At(93); // room 2, but in a party with a player who took part
    Unit* done = At(13);
    // Flag 0 marks the quest as done, which must keep this player out of both outcomes although he
    // stands in the kill room.
    Set(done, 35, {0});
    const std::uint16_t party = PartyCreateParty(Game());
    ASSERT_NE(party, PARTY_NONE);
    PartyAddPlayer(Game(), party, in);
    // The member stands beside the far player in room 2, so the shared party is the one thing that
    // can explain why he is rewarded and the other is marked missed.
    PartyAddPlayer(Game(), party, member);
    // Class 0 says nothing of a quest; the attachment is what brings this death to quest 31.
    Unit* boss = Attached(0, 20, 31);
    Kill(boss, in);
    for (Unit* p : {in, near, member})
    {
        EXPECT_TRUE(F(p, 35, 1) && F(p, 35, 13)) << "unit " << p->unitId;
        EXPECT_FALSE(F(p, 35, 14));
    }
    EXPECT_TRUE(F(far, 35, 14));
    EXPECT_FALSE(F(far, 35, 1));
    EXPECT_FALSE(F(done, 35, 1) || F(done, 35, 14)) << "a player who had it done is left alone";
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 35, 13));
    EXPECT_EQ(Q(31)->status, 3);
    EXPECT_EQ(Q(31)->state, 0) << "the kill does not change the state";
}

TEST_F(A5Test, TheHuntsRewardSpeechMovesTheQuestOnOnceAndListsThePlayerOnce)
{
    SetRoomLevel(0, 109);
    Unit* p = At(12);
    Unit* npc = Spawn(511, 15, 12);
    GameQuestRecord* r = Q(31);
    r->state = 3;
    // Flags 1 and 13 are what the kill leaves on a rewarded player; 2 and 3 are the progress marks
    // that the speech has to clear.
    Set(p, 35, {1, 13, 2, 3});
    EXPECT_EQ(Offers(p, npc).count(20090), 1u);
    Heard(p, npc, 20090);
    EXPECT_EQ(r->state, 5);
    EXPECT_EQ(r->status, QSTATUS_FINISHED_HERE);
    EXPECT_TRUE(F(p, 35, 5));
    EXPECT_FALSE(F(p, 35, 2) || F(p, 35, 3)) << "the progress marks are cleared";
    // Writing 4 by hand gives the repeated speech a value to leave alone; the list of players must
    // also still hold one entry after two speeches.
    r->status = 4;
    Heard(p, npc, 20090);
    EXPECT_EQ(r->status, 4) << "only the first reward speech completes the quest";
    EXPECT_EQ(r->players.count, 1);
    EXPECT_TRUE(Offers(p, npc).empty()) << "the reward speech heard is not offered again";
    // The socket service ends it.
    A5Q1ClaimReward(Game(), p);
    EXPECT_TRUE(F(p, 35, 0));
    EXPECT_FALSE(F(p, 35, 1));
    // Without the reward waiting the speech is ignored.
    Unit* other = At(14);
    Heard(other, npc, 20090);
    EXPECT_FALSE(F(other, 35, 5));
}

TEST_F(A5Test, TheHuntsStatusFollowsThePlayersFlags)
{
    GameQuestRecord* r = Q(31);
    // The quest's own status is 2, and a player with no flags is shown just that. The other cases
    // override it: flag 14 gives 12, for instance, and flag 0 gives 0.
    r->status = 2, r->state = 3;
    struct Case
    {
        std::initializer_list<unsigned> flags;
        std::uint8_t expected;
    };
    const Case cases[] = {{{1}, 3}, {{13, 5}, 4}, {{0}, 0}, {{14}, 12}, {{}, 2}};
    for (const Case& c : cases)
    {
        Unit* p = At(12);
        Set(p, 35, c.flags);
        // 99 is none of the expected values, so a status function that returned 1 without writing
        // the result would fail.
        std::uint8_t out = 99;
        EXPECT_EQ(r->statusFn(r, p, nullptr, QuestsGetPlayerFlags(Game(), p), &out), 1);
        EXPECT_EQ(out, c.expected);
    }
}

// ---- the captives ----

TEST_F(A5Test, AGuardsDeathFreesTheLivingCaptivesNearItAndTheCountFollowsEachGroup)
{
    Unit* p = At(12);
    GameQuestRecord* r = Q(32);
    // Three groups of five: 3 * 5 = 15 before any is placed.
    EXPECT_EQ(r->progressValue, 15) << "five for each group not yet placed";
    A5Q2InitCaptiveGroup(Game(), RoomAt(10), 10, 20);
    A5Q2InitCaptiveGroup(Game(), RoomAt(10), 10, 20); // the same place spawns nothing
    A5Q2InitCaptiveGroup(Game(), RoomAt(90), 90, 20);
    // Three calls but two places, so 2 * 5 = 10 captives.
    EXPECT_EQ(A5Q2GetCounts(Game()).spawned, 10);
    EXPECT_EQ(r->state, 2);
    EXPECT_EQ(r->status, 1);
    // Placing a group does not change the count: ten captives still held plus five for the one
    // group not placed is again 15. Freeing five below brings it to 10.
    EXPECT_EQ(r->progressValue, 15);
    // A guard of the family dies beside the first group: its five are freed, the far group not.
    Unit* guard = Attached(434, 12, 32);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(A5QuestOfMonster(guard), 32);
    Kill(guard, p);
    EXPECT_EQ(A5Q2GetCounts(Game()).freed, 5);
    EXPECT_EQ(r->progressValue, 10);
    EXPECT_EQ(A5Q2HasDeadGuardNear(Game(), p, nullptr), 1);
    // A captive of the first group walks up to the player: the exit is made beside the guard.
    Unit* captive = nullptr;
    // Keeps the last match in the room's list; any captive of the first group will do, as the
    // guard's death freed all five.
    for (Unit* u = RoomAt(10)->units; u; u = u->nextInRoom)
        if (u->unitType == UNIT_MONSTER && u->classId == 534)
            captive = u;
    ASSERT_NE(captive, nullptr);
    A5Q2FreeGroup(Game(), p, captive);
    Unit* exit = nullptr;
    for (Unit* u = RoomAt(14)->units; u; u = u->nextInRoom)
        if (u->unitType == UNIT_OBJECT && u->classId == 189)
            exit = u;
    ASSERT_NE(exit, nullptr) << "the exit object beside the dead guard";
    // The exit's place is derived from the dead guard and not from the player: two units along x
    // from the body.
    EXPECT_EQ(UnitsGetX(exit), UnitsGetX(guard) + 2);
    EXPECT_TRUE(F(p, 36, 4));
    EXPECT_EQ(r->status, 2);
    EXPECT_EQ(r->statusDetail, 0x20);
    // A freed captive that dies is gone from its group but not killed.
    Kill(captive, p);
    EXPECT_EQ(A5Q2GetCounts(Game()).killed, 0);
}

TEST_F(A5Test, FiveCaptivesDyingUnfreedFailTheRescueForEveryoneWithoutIt)
{
    Unit* p = At(12);
    Unit* done = At(13);
    Set(done, 36, {0});
    A5Q2InitCaptiveGroup(Game(), RoomAt(10), 10, 20);
    std::vector<Unit*> captives;
    // The captives are gathered before the first kill, so the walk does not depend on the room's
    // list staying as it is while they die.
    for (Unit* u = RoomAt(10)->units; u; u = u->nextInRoom)
        if (u->unitType == UNIT_MONSTER && u->classId == 534)
            captives.push_back(u);
    ASSERT_EQ(captives.size(), 5u);
    // Four deaths must not yet fail the quest; the fifth, killed apart, is the one that does.
    for (int i = 0; i < 4; ++i)
        Kill(captives[static_cast<std::size_t>(i)], p);
    EXPECT_NE(Q(32)->status, QSTATUS_FINISHED);
    Kill(captives[4], p);
    EXPECT_EQ(Q(32)->status, QSTATUS_FINISHED);
    EXPECT_TRUE(F(p, 36, 14));
    EXPECT_FALSE(F(done, 36, 14));
    // The two unplaced groups still count 2 * 5 = 10 and the dead group adds nothing.
    EXPECT_EQ(Q(32)->progressValue, 10) << "two groups not placed, five of five killed";
}

TEST_F(A5Test, TheRescuesRewardGivesARuneForEachStepOfTheCount)
{
    SetRoomLevel(0, 109);
    Unit* npc = Spawn(515, 15, 12);
    struct Case
    {
        unsigned countFlag;
        std::vector<const char*> runes;
    };
    // Flags 5, 6 and 7 stand for three, two and one runes. The codes are padded with a space to
    // four characters, which the packing below needs.
    const Case cases[] = {{5, {"r07 ", "r08 ", "r09 "}}, {6, {"r07 ", "r08 "}}, {7, {"r07 "}}};
    for (const Case& c : cases)
    {
        // A new player for each case: runes and flags left from the case before would spoil the
        // checks.
        Unit* p = At(12);
        Set(p, 36, {1, 13, c.countFlag});
        if (p == players_.front()) // the one player with a client hears the talk's offers
        {
            EXPECT_EQ(Offers(p, npc).count(20110), 1u);
        }
        Heard(p, npc, 20110);
        EXPECT_TRUE(F(p, 36, 0));
        EXPECT_FALSE(F(p, 36, 1));
        for (const char* code : {"r07 ", "r08 ", "r09 "})
        {
            // Compared as strings, because comparing two character pointers would compare
            // addresses and not text.
            const bool wanted =
                std::find_if(c.runes.begin(), c.runes.end(),
                             [&](const char* w) { return std::string(w) == code; }) != c.runes.end();
            // Packs the four characters with the first in the lowest byte: "r07 " becomes
            // 0x20373072.
            const std::uint32_t itemCode =
                static_cast<std::uint32_t>(code[0]) | static_cast<std::uint32_t>(code[1]) << 8 |
                static_cast<std::uint32_t>(code[2]) << 16 | static_cast<std::uint32_t>(code[3]) << 24;
            EXPECT_EQ(ItemsFindUnitItemByCode(Game(), p, itemCode) != nullptr, wanted)
                << "count flag " << c.countFlag << " rune " << code;
        }
        EXPECT_EQ(Q(32)->state, 5);
    }
    // Without the reward waiting the speech gives nothing.
    Unit* other = At(14);
    Heard(other, npc, 20110);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), other, QuestsItemCode("r07 ")), nullptr);
}

// ---- the altars and the final boss ----

class A5AltarTest : public A5Test
{
  protected:
    void SetUp() override
    {
        A5Test::SetUp();
        if (HasFatalFailure())
            return;
        // The levels are changed before the monster regions are created for the game.
        SetRoomLevel(0, 120);
        SetRoomLevel(1, 120);
        MonsterRegionCreateAll(Game());
        // The order matters: the position in this array is the altar's slot given to the quest, so
        // class 475 is slot 0 and 474 is slot 1.
        const std::uint32_t classes[3] = {475, 474, 476};
        for (int s = 0; s < 3; ++s)
        {
            altars_[s] = SUnitCreateUnit(UNIT_OBJECT, classes[s], 20 + 5 * s, 25, Game(), RoomAt(20),
                                         SUNIT_CREATE_PLACE, 0, 0);
            ASSERT_NE(altars_[s], nullptr);
            A5Q5InitAltar(Game(), altars_[s], s);
        }
        Q(35)->state = 3;
    }
    void TearDown() override
    {
        // The quests go before the regions here, and A5Test::TearDown then repeats the call, so it
        // has to accept a game whose quests are already freed.
        QuestsFreeGameQuests(Game());
        MonsterRegionFreeAll(Game());
        A5Test::TearDown();
    }
    // No NPC is spawned for this: the handler gets the number 537 and the message, with a null
    // unit.
    void Challenge(Unit* p) { Event(35, QEVENT_NPC_MESSAGE, p, nullptr, 537, 20002); }
    // Fires the event of the three altars, then searches room 0. The result lists the guardians
    // found there in order of class, including those from earlier calls, so a second call that
    // still returns three proves that none was added.
    std::vector<Unit*> ReleaseGuardians()
    {
        std::vector<Unit*> out;
        for (Unit* altar : altars_)
            A5Q5OnAltarEvent(Game(), altar);
        for (int i = 0; i < 3; ++i)
            for (Unit* u = RoomAt(20)->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && u->classId == 540u + static_cast<std::uint32_t>(i))
                    out.push_back(u);
        return out;
    }
    Unit* altars_[3] = {};
};

TEST_F(A5AltarTest, TheChallengeReleasesAGuardianAtEachAltarAndTheirDeathsOpenTheLastQuest)
{
    Unit* p = At(12, 25);
    // Levels 25 and 19 lie on either side of the level asked for, and both players stand in the
    // same room, so the level alone decides between reward and missed.
    Unit* weak = At(13, 19);
    // 1 means that the quests hold the warp and 0 that they let it pass.
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 120, 118), 1) << "the way on is shut before the fight";
    Challenge(p);
    EXPECT_EQ(Q(35)->status, 3);
    EXPECT_EQ(A5Q5IsFightEngaged(Game()), 1);
    for (Unit* altar : altars_)
        EXPECT_EQ(altar->mode, 3u);
    const std::vector<Unit*> guardians = ReleaseGuardians();
    ASSERT_EQ(guardians.size(), 3u) << "one guardian of each class 540-542";
    for (Unit* altar : altars_)
        EXPECT_EQ(altar->mode, 4u);
    A5Q5OnAltarEvent(Game(), altars_[0]); // a released altar makes no second guardian
    EXPECT_EQ(ReleaseGuardians().size(), 3u);
    for (Unit* g : guardians)
        EXPECT_EQ(A5QuestOfMonster(g), 35);
    // Any order: the third death ends the fight.
    Kill(guardians[2], p);
    Kill(guardians[0], p);
    EXPECT_EQ(A5Q5GuardiansDead(Game()), 0);
    EXPECT_FALSE(F(p, 39, 0));
    Kill(guardians[1], p);
    EXPECT_EQ(A5Q5GuardiansDead(Game()), 1);
    EXPECT_TRUE(F(p, 39, 0) && F(p, 39, 13));
    EXPECT_TRUE(F(weak, 39, 14)) << "below the level the difficulty asks: missed";
    EXPECT_FALSE(F(weak, 39, 0));
    EXPECT_EQ(Q(35)->state, 5);
    EXPECT_EQ(Q(35)->status, QSTATUS_FINISHED_HERE);
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 120, 118), 0);
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 120, 128), 0);
    // Quest 35's chain opens the last quest.
    EXPECT_EQ(Q(36)->state, 2);
    EXPECT_EQ(Q(36)->status, 1);
}

TEST_F(A5AltarTest, APortalIntoTheAltarsLevelResetsTheFightAndHoldsTheChallenge)
{
    Unit* p = At(12, 25);
    Challenge(p);
    const std::vector<Unit*> guardians = ReleaseGuardians();
    ASSERT_EQ(guardians.size(), 3u);
    // The portal opens when the guardians are already out, so the reset must take the altars from
    // mode 4 back to 0, not merely stop a waiting fight.
    A5Q5OnPortalOpened(Game(), p);
    EXPECT_EQ(A5Q5IsFightEngaged(Game()), 0);
    for (Unit* altar : altars_)
        EXPECT_EQ(altar->mode, 0u);
    Challenge(p); // with the portal open the altars stay idle
    EXPECT_EQ(A5Q5IsFightEngaged(Game()), 0);
    for (Unit* altar : altars_)
        EXPECT_EQ(altar->mode, 0u);
}

// The altars as the objects make them: their rows' init functions give the quest their ids, and
// the challenge's event 7 comes through the objects' event hook.
TEST_F(A5AltarTest, AltarsSetUpByTheirRowsReleaseTheGuardiansThroughTheObjectsEvents)
{
    const std::uint32_t classes[3] = {475, 474, 476};
    const std::uint32_t initFns[3] = {65, 63, 64};
    Unit* altars[3] = {};
    for (int s = 0; s < 3; ++s)
    {
        // The row must be changed before the altar is created, since its init function runs as
        // part of the creation. The cast is needed because the lookup returns the row as const.
        const_cast<ObjectsRecord*>(DataTblsGetObjectRecord(static_cast<std::int32_t>(classes[s])))->nInitFn =
            initFns[s];
        altars[s] =
            SUnitCreateUnit(UNIT_OBJECT, classes[s], 22 + 5 * s, 30, Game(), RoomAt(20), SUNIT_CREATE_PLACE, 0, 0);
        ASSERT_NE(altars[s], nullptr);
    }
    Unit* p = At(12, 25);
    Challenge(p);
    // The fixture's altars were registered earlier; these later ones must have taken over their
    // slots to be found by the challenge.
    for (Unit* altar : altars)
        EXPECT_EQ(altar->mode, 3u) << "the challenge found the altars the rows set up";
    // Nothing here calls the altar's event by hand, so frames have to run until the delayed event
    // arrives.
    Frames(30);
    for (Unit* altar : altars)
        EXPECT_EQ(altar->mode, 4u);
    int guardians = 0;
    for (Unit* u = RoomAt(20)->units; u; u = u->nextInRoom)
        guardians += u->unitType == UNIT_MONSTER && u->classId >= 540 && u->classId <= 542;
    EXPECT_EQ(guardians, 3);
}

TEST_F(A5Test, TheExperienceRewardRaisesThePlayerByOneLevelsWorth)
{
    Unit* p = At(12, 25);
    const auto cls = static_cast<std::int32_t>(p->classId);
    const auto at25 = static_cast<std::int32_t>(DataTblsGetLevelExperience(cls, 25));
    const auto at26 = static_cast<std::int32_t>(DataTblsGetLevelExperience(cls, 26));
    ASSERT_GT(at26, at25);
    // The player starts exactly at level 25's threshold, with level 26's as the next one, so one
    // level's worth must carry him to at least at26.
    StatsSetUnitStat(p, 13, at25, 0);
    StatsSetUnitStat(p, 30, at26, 0);
    A5Q5GrantExperience(Game(), p);
    EXPECT_GE(StatsGetUnitBaseStat(p, 13, 0), at26);
    // At the class's last level nothing is given.
    Unit* top = At(14, static_cast<int>(DataTblsGetMaxLevel(cls)));
    StatsSetUnitStat(top, 13, 1000, 0);
    A5Q5GrantExperience(Game(), top);
    EXPECT_EQ(StatsGetUnitBaseStat(top, 13, 0), 1000);
}

TEST_F(A5Test, TheFinalBossCreditsThePlayersInItsLevelAndDropsGoldForEach)
{
    // Room 2 keeps level 111 from the fixture, which puts the third player outside the boss's
    // level.
    SetRoomLevel(0, 132);
    SetRoomLevel(1, 132);
    Unit* p = At(12);
    Unit* other = At(52);
    Unit* away = At(92); // level 111
    GameQuestRecord* r = Q(36);
    r->state = 2;
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 131, 132), 1) << "shut until the boss is seen";
    A5Q6OnBossSeen(Game());
    EXPECT_EQ(r->status, 3);
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 131, 132), 0);
    Unit* boss = Spawn(544, 20, 14);
    ASSERT_NE(boss, nullptr);
    // The boss's class is enough to tie it to quest 36, so it is spawned without Attached.
    EXPECT_EQ(A5QuestOfMonster(boss), 36);
    Kill(boss, p);
    EXPECT_EQ(r->state, 5);
    EXPECT_EQ(r->status, 4);
    for (Unit* u : {p, other})
        EXPECT_TRUE(F(u, 40, 0) && F(u, 40, 13)) << "unit " << u->unitId;
    EXPECT_TRUE(F(away, 40, 14));
    std::vector<std::int32_t> gold;
    // Gold may land in any room, so the three are searched for item units; stat 14 holds a pile's
    // amount.
    for (DungeonRoom* room : rooms_)
        for (Unit* u = room->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_ITEM)
                gold.push_back(StatsGetUnitStat(u, 14, 0));
    ASSERT_EQ(gold.size(), 2u) << "one drop for each credited player";
    for (std::int32_t g : gold)
    {
        EXPECT_GE(g, 1500);
        EXPECT_LE(g, 2999);
    }
    // The healer who comes after the kill: the first talk's end makes the way out, once.
    Unit* healer = Spawn(521, 16, 12);
    ASSERT_NE(healer, nullptr);
    // Sums the matches over the rooms, so a second way out would show wherever it was put.
    const auto exits = [&]
    {
        int n = 0;
        for (DungeonRoom* room : rooms_)
            for (Unit* u = room->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_OBJECT && u->classId == 565;
        return n;
    };
    QuestsSendNpcTalkEnd(Game(), p, healer);
    EXPECT_EQ(exits(), 1);
    QuestsSendNpcTalkEnd(Game(), p, healer);
    EXPECT_EQ(exits(), 1);
}

TEST_F(A5Test, RefusalsTheWarpFromElsewhereAndAClassicGameMakeNoAct5Content)
{
    Unit* p = At(12);
    // Level 118 entered from 119 never asks the quests; from 120 the unfinished fight holds it.
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 119, 118), 0);
    EXPECT_EQ(QuestsOnLevelWarp(Game(), p, 120, 118), 1);
    // A classic game's guards belong to no quest.
    Game()->expansion = 0;
    Unit* guard = Spawn(434, 20, 14);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->questData, nullptr);
    // The setting matters at the spawn: the second guard, of the same class, now gets its quest
    // data.
    Game()->expansion = 1;
    Unit* expansionGuard = Spawn(434, 22, 14);
    EXPECT_NE(expansionGuard->questData, nullptr);
}

// ---- the captive town NPC ----

TEST_F(A5Test, ThePrisonOpensOnlyForAPlayerWithTheItemWhoHasNotDoneTheQuest)
{
    GameQuestRecord* r = Q(33);
    r->state = 3;
    Unit* prison = SUnitCreateUnit(UNIT_OBJECT, 473, 60, 25, Game(), RoomAt(60), SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(prison, nullptr);
    r->status = 0;
    // Setting up the prison raises the status from 0 to 2; the test then writes 1 to see what
    // operating it does.
    A5Q3InitPrison(Game(), prison);
    EXPECT_EQ(r->status, 2) << "the prison set up";
    r->status = 1;
    Unit* without = At(58);
    Unit* done = At(59);
    Set(done, 37, {0});
    // This player has the item but also flag 0, so the refusal below can come only from the quest
    // being done, and his item must not be used up.
    ASSERT_NE(QuestsGivePlayerItem(Game(), done, QuestsItemCode("ice "), 0, 2, 1), nullptr);
    EXPECT_EQ(A5Q3OperatePrison(Game(), prison, without), 0);
    EXPECT_EQ(r->status, 3) << "without the item: the prison only speaks";
    EXPECT_EQ(A5Q3OperatePrison(Game(), prison, done), 0);
    EXPECT_NE(ItemsFindUnitItemByCode(Game(), done, QuestsItemCode("ice ")), nullptr) << "kept";
    EXPECT_EQ(r->state, 3);
    Unit* p = At(61);
    ASSERT_NE(QuestsGivePlayerItem(Game(), p, QuestsItemCode("ice "), 0, 2, 1), nullptr);
    EXPECT_EQ(A5Q3OperatePrison(Game(), prison, p), 1);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), p, QuestsItemCode("ice ")), nullptr) << "taken";
    EXPECT_EQ(r->state, 5);
    EXPECT_EQ(r->status, 5);
    EXPECT_TRUE(F(p, 37, 1) && F(p, 37, 13));
    EXPECT_TRUE(F(without, 37, 14));
    // The quest ticks open the prison and let the captive out beside it, once.
    Unit* captive = nullptr;
    // The release runs on quest ticks, so the tick is advanced by hand before the timers run. The
    // loop stops as soon as the captive appears; 100 ticks bound it if none does.
    for (int tick = 0; tick < 100 && !captive; ++tick)
    {
        Game()->quests->tick += 1;
        QuestsRunTimers(Game());
        for (DungeonRoom* room : rooms_)
            for (Unit* u = room->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && u->classId == 527)
                    captive = u;
    }
    ASSERT_NE(captive, nullptr);
    EXPECT_EQ(UnitsGetRoom(prison), nullptr) << "the prison leaves its room";
}

TEST_F(A5Test, TheCaptiveBackInTownGivesTheClassItemAndTheFurrierTheScroll)
{
    SetRoomLevel(0, 109);
    GameQuestRecord* r = Q(33);
    Unit* anchor = SUnitCreateUnit(UNIT_OBJECT, 473, 20, 30, Game(), RoomAt(20), SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(anchor, nullptr);
    // The anchor only gives the place where the NPC will stand; no NPC exists, and the id is 0,
    // until the captive has left.
    A5Q3InitAnchor(Game(), anchor);
    EXPECT_EQ(A5Q3ReturnedNpcId(Game()), 0u);
    A5Q3CaptiveLeft(Game());
    const std::uint32_t id = A5Q3ReturnedNpcId(Game());
    ASSERT_NE(id, 0u);
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->classId, 512u);
    // The distances along x and y are added, so the NPC may stand a little off the anchor but not
    // elsewhere in the town.
    EXPECT_LE(std::abs(UnitsGetX(back) - 20) + std::abs(UnitsGetY(back) - 30), 24) << "at its spot";
    A5Q3CaptiveLeft(Game());
    EXPECT_EQ(A5Q3ReturnedNpcId(Game()), id) << "one NPC back";
    Unit* p = At(12, 30);
    Set(p, 37, {1, 13});
    r->state = 5;
    Unit* furrier = Spawn(513, 15, 12);
    ASSERT_NE(furrier, nullptr);
    EXPECT_EQ(r->npcSignalFn(r, 513, p, nullptr, furrier), 1);
    // The scroll and the class item are separate debts: this speech sets flag 8 and must leave
    // flag 1, or the captive would have nothing more to give.
    Heard(p, furrier, 20132);
    EXPECT_NE(ItemsFindUnitItemByCode(Game(), p, QuestsItemCode("tr2 ")), nullptr);
    EXPECT_TRUE(F(p, 37, 8));
    EXPECT_TRUE(F(p, 37, 1)) << "the class item is still owed";
    EXPECT_EQ(r->status, 6);
    Heard(p, back, 20136);
    EXPECT_TRUE(F(p, 37, 9) && F(p, 37, 10) && F(p, 37, 0));
    EXPECT_FALSE(F(p, 37, 1));
    int items = 0;
    for (Unit* it = p->inventory ? InventoryGetFirstItem(p->inventory) : nullptr; it;
         it = InventoryGetNextItem(it))
        ++items;
    EXPECT_EQ(items, 2) << "the scroll and one item of the class's row";
    Heard(p, back, 20136);
    items = 0;
    // No null check is needed this time, since the count before found two items in this inventory.
    for (Unit* it = InventoryGetFirstItem(p->inventory); it; it = InventoryGetNextItem(it))
        ++items;
    EXPECT_EQ(items, 2) << "given once";
}

TEST_F(A5Test, TheFurrierGivesTheItemForThePrisonOnlyWhileNoneIsInTheGame)
{
    SetRoomLevel(0, 109);
    GameQuestRecord* r = Q(33);
    r->state = 4, r->status = 3;
    Unit* p = At(12);
    Unit* furrier = Spawn(513, 15, 12);
    ASSERT_NE(furrier, nullptr);
    EXPECT_EQ(Offers(p, furrier).count(20127), 1u);
    Heard(p, furrier, 20127);
    EXPECT_NE(ItemsFindUnitItemByCode(Game(), p, QuestsItemCode("ice ")), nullptr);
    QuestsSendNpcTalkEnd(Game(), p, furrier);
    EXPECT_EQ(r->status, 4);
    EXPECT_TRUE(Offers(p, furrier).empty()) << "one is in the game";
    Unit* other = At(14);
    // The other player carries no such item himself and is refused all the same: the check covers
    // the game, not the one who asks.
    Heard(other, furrier, 20127);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), other, QuestsItemCode("ice ")), nullptr);
}

// ---- the second hunt ----

TEST_F(A5Test, OnlyPlayersWhoFreedTheTownsCaptiveTakePartInTheSecondHunt)
{
    SetRoomLevel(0, 109);
    GameQuestRecord* r = Q(34);
    r->state = 1;
    Unit* p = At(12);
    Unit* stranger = At(13);
    // Flag 0 at index 37, quest 33 done, is the only difference between the two players, who stand
    // side by side.
    Set(p, 37, {0});
    Unit* npc = Spawn(512, 15, 12);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(Offers(p, npc).count(20137), 1u);
    EXPECT_EQ(r->npcSignalFn(r, 512, stranger, nullptr, npc), 0);
    Heard(p, npc, 20137);
    EXPECT_EQ(r->state, 2);
    EXPECT_TRUE(F(p, 38, 2));
    EXPECT_FALSE(F(stranger, 38, 2));
    // The attached monster dies next to both: only the one who freed the captive is rewarded.
    Unit* boss = Attached(0, 20, 34);
    Kill(boss, p);
    EXPECT_TRUE(F(p, 38, 1) && F(p, 38, 13));
    EXPECT_FALSE(F(stranger, 38, 1));
    EXPECT_TRUE(F(stranger, 38, 14));
    EXPECT_EQ(r->state, 4);
    // Eight quest ticks later the status says the monster is dead.
    for (int tick = 0; tick < 12; ++tick)
    {
        Game()->quests->tick += 1;
        QuestsRunTimers(Game());
    }
    EXPECT_EQ(r->status, 4);
    // The reward speech, then the service.
    Heard(p, npc, 20148);
    EXPECT_TRUE(F(p, 38, 4));
    EXPECT_EQ(r->state, 5);
    A5Q4ClaimReward(Game(), p);
    EXPECT_TRUE(F(p, 38, 0));
    EXPECT_FALSE(F(p, 38, 1));
}

// The prison's operate row: a request from afar or without the item opens nothing; at hand with
// the item it opens.
TEST_F(A5Test, ThePrisonOperatedFromAfarOrWithoutTheItemOpensNothing)
{
    auto* row = const_cast<ObjectsRecord*>(DataTblsGetObjectRecord(473));
    ASSERT_NE(row, nullptr);
    // Routes the prison through the operate function under test; the row is read when the request
    // comes, so it is set before the first one.
    row->nOperateFn = 67;
    GameQuestRecord* r = Q(33);
    r->state = 3;
    Unit* prison = SUnitCreateUnit(UNIT_OBJECT, 473, 60, 14, Game(), RoomAt(60), SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(prison, nullptr);
    // Forty units from the prison and in another room, but carrying the item, so distance is the
    // only ground for refusal.
    Unit* afar = At(100);
    Unit* near = At(61);
    for (Unit* p : {afar, near})
        ASSERT_NE(QuestsGivePlayerItem(Game(), p, QuestsItemCode("ice "), 0, 2, 1), nullptr);
    struct Case
    {
        const char* what;
        Unit* player;
        bool withItem;
    };
    Unit* bare = At(62);
    const Case refused[] = {{"from afar", afar, true}, {"without the item", bare, false}};
    // The refusals come first, because a prison once opened takes the state to 5 and would hide a
    // wrong opening. A refused player must also keep what he carried.
    for (const Case& c : refused)
    {
        ObjModeOperateObject(Game(), c.player, UNIT_OBJECT, prison->unitId);
        EXPECT_NE(r->state, 5) << c.what;
        EXPECT_EQ(ItemsFindUnitItemByCode(Game(), c.player, QuestsItemCode("ice ")) != nullptr, c.withItem)
            << c.what;
    }
    ObjModeOperateObject(Game(), near, UNIT_OBJECT, prison->unitId);
    EXPECT_EQ(r->state, 5);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), near, QuestsItemCode("ice ")), nullptr);
}
} // namespace
