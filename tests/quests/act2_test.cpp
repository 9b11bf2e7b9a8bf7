// What the second act's town NPCs offer a player and whom they signal, by the quests' states and
// the player's and the game's flags: the greeter and the messenger, the lair's giver, the two
// hint NPCs.
#include <gtest/gtest.h>

#include <vector>

#include "monsters/monster_fixture.h"
#include "quests/quests.h"
#include "server/town/npc_intro.h"
#include "monsters/monster_hooks.h"
#include "quests/quests_install.h"
#include "server/clients.h"

namespace
{
class Act2QuestTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 40); // the act's town
        QuestsInstall();
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
        player_ = MakePlayer(12, 12, client_);
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override
    {
        QuestsFreeGameQuests(Game());
        QuestsUninstall();
        MonsterTest::TearDown();
    }
    // The string ids the NPC of the class offers the player now.
    std::vector<int> Offers(std::uint32_t npcClass)
    {
        Unit* npc = Spawn(npcClass, 14, 12);
        EXPECT_NE(npc, nullptr);
        // Met already: the townsman's introduction would speak beside the quests.
        PlrIntroSetIntroduced(player_, Game(), static_cast<std::int32_t>(npcClass));
        std::uint8_t kinds[8];
        std::uint16_t ids[8];
        const int n = npc ? QuestsCollectNpcTalk(Game(), player_, npc, kinds, ids) : 0;
        return std::vector<int>(ids, ids + n);
    }
    int Signal(std::int32_t questId, std::int32_t npcClass)
    {
        GameQuestRecord* r = QuestsGetQuestRecord(Game(), questId);
        return r->npcSignalFn(r, npcClass, player_, QuestsGetPlayerFlags(Game(), player_), nullptr);
    }
    void Flag(std::int32_t index, unsigned flag) { QuestsSetPlayerFlag(Game(), player_, index, flag); }
    GameClient* client_ = nullptr;
    Unit* player_ = nullptr;
};
} // namespace

TEST_F(Act2QuestTest, TheGreeterSpeaksUntilHeardAndTheMessengerOnlyWithActOnesMessage)
{
    EXPECT_EQ(Offers(201), std::vector<int>{253});
    EXPECT_EQ(Signal(7, 201), 1);
    EXPECT_EQ(Signal(7, 244), 0);
    EXPECT_TRUE(Offers(244).empty()) << "no message of act 1 waits";
    Flag(4, 14);
    EXPECT_EQ(Offers(244), std::vector<int>{125});
    Flag(8, 0);
    EXPECT_TRUE(Offers(201).empty());
    EXPECT_EQ(Signal(7, 201), 0);
}

// The lair giver's speech by the quest's state and the player's flags.
TEST_F(Act2QuestTest, TheLairGiverSpeaksByTheQuestsStateAndThePlayersCredit)
{
    struct Case
    {
        std::uint8_t state;
        std::vector<unsigned> flags;
        std::vector<int> offers;
        int signal;
    };
    const Case cases[] = {
        {1, {}, {304}, 1},      {2, {}, {310}, 0}, {3, {}, {317}, 0},   {4, {}, {}, 0}, {4, {13}, {334}, 0},
        {4, {13, 1}, {334}, 1}, {2, {0}, {}, 0},   {1, {15}, {304}, 0}, {0, {}, {}, 0}, {5, {13}, {334}, 0},
    };
    GameQuestRecord* lair = QuestsGetQuestRecord(Game(), 8);
    for (const Case& c : cases)
    {
        for (unsigned f = 0; f < 16; ++f)
            QuestsClearPlayerFlag(Game(), player_, 9, f);
        for (unsigned f : c.flags)
            Flag(9, f);
        lair->state = c.state;
        EXPECT_EQ(Offers(176), c.offers) << "state " << int{c.state} << " flags " << c.flags.size();
        EXPECT_EQ(Signal(8, 176), c.signal) << "state " << int{c.state} << " flags " << c.flags.size();
    }
}

// The hint NPC's first two hints while the lair is open, the three later ones after, chosen by the
// player's own seed, which each talk advances.
TEST_F(Act2QuestTest, TheHintNpcGivesEarlyHintsUntilOneIsHeardThenTheLaterOnes)
{
    const auto in = [](const std::vector<int>& ids, int lo, int hi)
    { return ids.size() == 1 && ids[0] >= lo && ids[0] <= hi; };
    SeedInit(&player_->seed);
    const Seed before = player_->seed;
    EXPECT_TRUE(in(Offers(377), 59, 60));
    EXPECT_NE(player_->seed.low, before.low) << "the talk draws from the player's seed";
    EXPECT_EQ(Signal(26, 377), 1);
    Flag(30, 13); // 59 or 60 heard
    EXPECT_EQ(Signal(26, 377), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(in(Offers(377), 61, 63));
    Flag(9, 13); // took part in the lair's kill: signalled until a later hint is heard
    EXPECT_EQ(Signal(26, 377), 1);
    Flag(30, 0);
    EXPECT_EQ(Signal(26, 377), 0);
}

// The late hint speaks between the darkness's end and the boss quest's second phase.
TEST_F(Act2QuestTest, TheLateHintSpeaksOnlyAfterTheDarknessAndBeforeTheBossQuestMovesOn)
{
    EXPECT_TRUE(Offers(378).empty()) << "the darkness still lasts";
    EXPECT_EQ(Signal(27, 378), 0);
    QuestsGetQuestRecord(Game(), 10)->state = 4;
    QuestsSetGameFlag(Game(), 11, 13);
    EXPECT_EQ(Offers(378), std::vector<int>{303});
    EXPECT_EQ(Signal(27, 378), 1);
    QuestsGetQuestRecord(Game(), 13)->state = 2;
    EXPECT_TRUE(Offers(378).empty());
    EXPECT_EQ(Signal(27, 378), 0);
    QuestsGetQuestRecord(Game(), 13)->state = 1;
    Flag(14, 1);
    EXPECT_TRUE(Offers(378).empty()) << "credited with the boss quest";
    EXPECT_EQ(Signal(27, 378), 0);
}

// The darkness quest's witness is signalled and speaks only while the darkness lasts; a player
// credited at the altar is signalled by every townsman and offered the reward speech.
TEST_F(Act2QuestTest, TheDarknessWitnessSpeaksWhileItLastsAndTheCreditedAreCalledBack)
{
    GameQuestRecord* dark = QuestsGetQuestRecord(Game(), 10);
    QuestsGetQuestRecord(Game(), 8)->state = 0; // the lair's giver says nothing of his own
    EXPECT_TRUE(Offers(177).empty()) << "no darkness yet";
    EXPECT_EQ(Signal(10, 177), 0);
    dark->state = 1;
    EXPECT_EQ(Offers(177), std::vector<int>{348});
    EXPECT_EQ(Signal(10, 177), 1);
    EXPECT_EQ(Signal(10, 176), 0);
    dark->state = 4;
    EXPECT_TRUE(Offers(176).empty()) << "the altar used, the player not credited";
    Flag(11, 1);
    Flag(11, 13);
    EXPECT_EQ(Offers(176), std::vector<int>{368});
    for (std::int32_t npc : {175, 176, 177, 198, 199, 200, 201, 202, 210, 244})
        EXPECT_EQ(Signal(10, npc), 1) << npc;
    EXPECT_EQ(Signal(10, 178), 0);
    Flag(11, 0);
    EXPECT_EQ(Signal(10, 176), 0) << "done";
}

// The tomb's boss starts its quest at its first think; its death credits the player beside it,
// every townsman but one then calls the player back, and the report finishes the quest once.
TEST_F(Act2QuestTest, TheTombBossStartsItsQuestWhenMetAndItsDeathIsReportedOnce)
{
    GameQuestRecord* q = QuestsGetQuestRecord(Game(), 12);
    QuestsGetQuestRecord(Game(), 8)->state = 0; // the lair's giver says nothing of his own
    EXPECT_TRUE(Offers(176).empty()) << "nobody has met the boss";
    Unit* boss = Spawn(250, 16, 12);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(QuestsAttachUnit(Game(), boss, 12), 1);
    MonstersGetQuestHooks().noteBossQuest12(Game());
    EXPECT_EQ(q->state, 1);
    EXPECT_EQ(q->status, 2);
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), player_, 13, 2)) << "reached";
    EXPECT_EQ(Offers(176), std::vector<int>{414});
    QuestsSendMonsterKilled(Game(), boss, player_);
    EXPECT_EQ(q->state, 2);
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), player_, 13, 13));
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), player_, 13, 1));
    EXPECT_EQ(Signal(12, 176), 1);
    EXPECT_EQ(Signal(12, 198), 0) << "the one townsman who does not call";
    Unit* giver = Spawn(176, 13, 13);
    ASSERT_NE(giver, nullptr);
    QuestsSendMonsterCommand(Game(), player_, giver->unitId, 427);
    EXPECT_EQ(q->state, 3);
    EXPECT_EQ(q->status, QSTATUS_FINISHED_HERE);
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), player_, 13, 0));
    EXPECT_FALSE(QuestsTestPlayerFlag(Game(), player_, 13, 1));
    EXPECT_TRUE(QuestsTestGameFlag(Game(), 13, 13));
    q->state = 2;
    QuestsSendMonsterCommand(Game(), player_, giver->unitId, 427);
    EXPECT_EQ(q->state, 2) << "a second report changes nothing";
    EXPECT_EQ(Signal(12, 176), 0);
}
