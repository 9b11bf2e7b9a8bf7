/*
 * Checks the records that players keep about each other: flags, party state and a value, all held
 * per direction. The tests build records by hand or by introducing a player to the rest, change
 * them, and then look at the lookup functions and at the messages the clients were sent. A record
 * from one player to another says nothing about the reverse, so both directions are checked where
 * it matters. Special cases are a player paired with itself, corpses and a client that leaves the
 * game.
 */
#include "social_fixture.h"

#include "model/units/unit_states.h"
#include "server/unit_messages.h"

namespace
{
TEST_F(SocialTest, NoRecordAboutOneself)
{
    SGAMEDATA* g = Game();
    // Pairing a player with itself is accepted but stores nothing. The queries still have to
    // answer without a record: flags are 0 and the state is "in party", as if one always shared a
    // party with oneself.
    PlayerListAddRelation(g, P(0), P(0));
    EXPECT_EQ(PlayerListFindRelation(P(0), P(0)), nullptr);
    EXPECT_EQ(PlayerListGetFlags(P(0), P(0)), 0);
    EXPECT_EQ(PlayerListGetState(P(0), P(0)), PARTYSTATE_IN_PARTY);
    PlayerListChangeFlags(g, P(0), P(0), RELATION_HOSTILE, 1);
    EXPECT_EQ(PlayerListTestRelation(P(0), P(0), RELATION_HOSTILE), 0u);
    // The flag change on oneself must not be broadcast either, so another client's queue is
    // checked.
    EXPECT_TRUE(Got(1, SCMD_PLAYER_RELATION).empty());
    EXPECT_EQ(PlayerListGetState(P(0), P(1)), PARTYSTATE_NONE) << "no record yet";
}

TEST_F(SocialTest, FlagChangesReachEveryPlayer)
{
    SGAMEDATA* g = Game();
    PlayerListAddRelation(g, P(0), P(1));
    // Adding the same pair again is allowed. The two flag messages per client counted below come
    // from the two changes alone, so adding a record announces no flags.
    PlayerListAddRelation(g, P(0), P(1));
    ASSERT_NE(PlayerListFindRelation(P(0), P(1)), nullptr);
    EXPECT_EQ(PlayerListFindRelation(P(1), P(0)), nullptr) << "one direction only";
    PlayerListChangeFlags(g, P(0), P(1), RELATION_HOSTILE | RELATION_HIDE_CHAT, 1);
    // Clearing one bit must leave the other standing. The message carries the whole flag word
    // after the change, which is why the second one holds RELATION_HOSTILE alone.
    PlayerListChangeFlags(g, P(0), P(1), RELATION_HIDE_CHAT, 0);
    for (int i = 0; i < 3; ++i)
    {
        auto flags = Got(i, SCMD_PLAYER_RELATION);
        ASSERT_EQ(flags.size(), 2u) << i;
        EXPECT_EQ(U32(flags[1], 1), Id(0));
        EXPECT_EQ(U32(flags[1], 5), Id(1));
        EXPECT_EQ(U16(flags[1], 9), RELATION_HOSTILE);
    }
    // The attack check looks at the attacker's own record, so one-sided hostility permits an
    // attack in one direction only.
    EXPECT_EQ(SUnitCanAttack(g, P(0), P(1)), 1) << "the hostile one may attack";
    EXPECT_EQ(SUnitCanAttack(g, P(1), P(0)), 0) << "the other is not hostile";
    EXPECT_EQ(SUnitCanAttack(g, P(0), P(2)), 0);
}

TEST_F(SocialTest, ANewPlayerIsIntroducedToEveryone)
{
    SGAMEDATA* g = Game();
    PlayerListAddRelation(g, P(0), P(1));
    PlayerListChangeFlags(g, P(0), P(1), RELATION_HIDE_CHAT, 1);
    const std::uint16_t party = PartyCreateParty(g);
    PartyAddPlayer(g, party, P(0));
    PartyAddPlayer(g, party, P(1));
    // The setup above has already queued flag and party messages. Without this the counts below
    // would include them.
    Clear();
    PlayerListIntroducePlayer(g, P(2));
    for (int i : {0, 1})
    {
        ASSERT_NE(PlayerListFindRelation(P(i), P(2)), nullptr);
        ASSERT_NE(PlayerListFindRelation(P(2), P(i)), nullptr);
        // The state depends on the party of the player being looked at: player 2 has none, while
        // the other two are in one, although not with player 2.
        EXPECT_EQ(PlayerListGetState(P(i), P(2)), PARTYSTATE_NONE);
        EXPECT_EQ(PlayerListGetState(P(2), P(i)), PARTYSTATE_IN_PARTY) << "the other is in a party";
        auto state = Got(i, SCMD_PLAYER_PARTY_STATE);
        ASSERT_EQ(state.size(), 1u);
        EXPECT_EQ(U32(state[0], 1), Id(2));
        EXPECT_EQ(state[0][5], PARTYSTATE_NONE);
    }
    auto assigned = Got(2, SCMD_ASSIGN_PLAYER_TO_PARTY);
    ASSERT_EQ(assigned.size(), 3u) << "one about each player, itself included";
    int inParty = 0;
    for (auto& m : assigned)
        inParty += U16(m, 5) == party ? 1 : 0;
    // The two old players are reported with the party's id. The third message is about the
    // newcomer, which has no party.
    EXPECT_EQ(inParty, 2);
    EXPECT_EQ(Got(2, SCMD_PLAYER_PARTY_STATE).size(), 2u);
    // The new player learns the flags others keep, its own new records included.
    bool sawFilter = false;
    for (auto& m : Got(2, SCMD_PLAYER_RELATION))
        sawFilter |= U32(m, 1) == Id(0) && U32(m, 5) == Id(1) && U16(m, 9) == RELATION_HIDE_CHAT;
    EXPECT_TRUE(sawFilter);
}

TEST_F(SocialTest, ACorpseGetsNoRelations)
{
    SGAMEDATA* g = Game();
    StatesSetUnitState(P(2), RELATION_CORPSE_STATE, 1);
    // Both directions are tried, because the corpse must be refused as the owner of a record and
    // also as its subject.
    PlayerListAddRelation(g, P(0), P(2));
    PlayerListAddRelation(g, P(2), P(0));
    EXPECT_EQ(PlayerListFindRelation(P(0), P(2)), nullptr);
    EXPECT_EQ(PlayerListFindRelation(P(2), P(0)), nullptr);
    PlayerListIntroducePlayer(g, P(1));
    EXPECT_NE(PlayerListFindRelation(P(1), P(0)), nullptr);
    EXPECT_EQ(PlayerListFindRelation(P(1), P(2)), nullptr);
    Clear();
    PlayerListIntroducePlayer(g, P(2));
    // Introducing the corpse itself queues no message of any kind for its client.
    EXPECT_TRUE(Queued(C(2)).empty());
}

TEST_F(SocialTest, ALeavingPlayerIsForgottenAndLeavesItsParty)
{
    SGAMEDATA* g = Game();
    // Introducing everyone first creates records in all directions, so there is something to
    // forget when player 2 goes.
    for (int i = 0; i < 3; ++i)
        PlayerListIntroducePlayer(g, P(i));
    const std::uint16_t party = PartyCreateParty(g);
    PartyAddPlayer(g, party, P(1));
    PartyAddPlayer(g, party, P(2));
    PlayerListChangeFlags(g, P(0), P(2), RELATION_HOSTILE, 1);
    // The id is saved now because the unit must not be read once its client has been removed.
    const std::uint32_t gone = Id(2);
    // Client ids start at 1, so slot 2 belongs to client 3. Its slots are set to null afterwards
    // so that TearDown does not touch the removed client.
    ClientsRemoveClient(g, 3, 0);
    clients_[2] = nullptr;
    players_[2] = nullptr;
    EXPECT_EQ(PartyFind(g, party), nullptr) << "its party of two is dissolved";
    // The departed id must be gone both as owner of a list and as the subject of other players'
    // records.
    for (PlrSocialRecord* s = g->socialPlayers; s; s = s->next)
    {
        EXPECT_NE(s->playerId, gone);
        for (RelationRecord* r = s->relations; r; r = r->next)
            EXPECT_NE(r->other, gone);
    }
    EXPECT_NE(PlayerListFindRelation(P(0), P(1)), nullptr);
}

TEST_F(SocialTest, RefreshForgetsInvitationsOfOthersOnly)
{
    SGAMEDATA* g = Game();
    PlayerListAddRelation(g, P(0), P(1));
    PlayerListAddRelation(g, P(0), P(2));
    PlayerListSetState(P(0), P(1), PARTYSTATE_INVITED_BY);
    PlayerListSetState(P(0), P(2), PARTYSTATE_INVITING);
    // An invitation received is reset to none and reported once. An invitation this player has
    // sent out stays and causes no message.
    PlayerListRefreshStates(g, P(0));
    EXPECT_EQ(PlayerListGetState(P(0), P(1)), PARTYSTATE_NONE);
    EXPECT_EQ(PlayerListGetState(P(0), P(2)), PARTYSTATE_INVITING);
    auto sent = Got(0, SCMD_PLAYER_PARTY_STATE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(U32(sent[0], 1), Id(1));
}

TEST_F(SocialTest, HostileStampAndValue)
{
    PlayerListAddRelation(Game(), P(0), P(1));
    net_.now = 5000;
    PlayerListSetValue(P(0), P(1), 65000);
    EXPECT_EQ(PlayerListGetRelationValue(P(0), P(1)), 65000u);
    // Without another player the answer is the current clock, 5000 here. With a player but no
    // record, as in the reverse direction below, it is 0.
    EXPECT_EQ(PlayerListGetRelationValue(P(0), nullptr), 5000u);
    EXPECT_EQ(PlayerListGetRelationValue(P(1), P(0)), 0u);
}
} // namespace
