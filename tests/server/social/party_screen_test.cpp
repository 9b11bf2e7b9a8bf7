// Before the server fixture, whose image maker shares the image record's name.
#include "server/char_image.h"
#include "server/players/player_units.h"
// clang-format off
#include "social_fixture.h"
// clang-format on

#include "server/arena.h"
#include "server/stat_messages.h"

namespace
{
using Notice = std::pair<int, std::uint32_t>;

// Follows a party from the first invitation to three members, checking at each step what the
// actor, the other side and the uninvolved player are told.
TEST_F(SocialTest, InviteAcceptAndAThirdJoins)
{
    SGAMEDATA* g = Game();
    ASSERT_EQ(Action(0, PARTYCMD_INVITE, Id(1)), CCMD_DONE);
    // One invitation leaves the two sides in different states, as each player keeps its own view
    // of the other.
    EXPECT_EQ(PlayerListGetState(P(0), P(1)), PARTYSTATE_INVITING);
    EXPECT_EQ(PlayerListGetState(P(1), P(0)), PARTYSTATE_INVITED_BY);
    // A notice pairs an event number with the id of the player it is about. Here 5 tells the
    // invited player who is asking; the inviter gets a state message and no notice.
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{5, Id(0)}}));
    EXPECT_TRUE(Notices(0).empty());
    ASSERT_EQ(Got(0, SCMD_PLAYER_PARTY_STATE).size(), 1u);
    // Byte 5 is the state as the receiving client should see it, so the two sides get different
    // values for the same invitation.
    EXPECT_EQ(Got(1, SCMD_PLAYER_PARTY_STATE)[0][5], PARTYSTATE_INVITED_BY);
    Clear();

    ASSERT_EQ(Action(1, PARTYCMD_ACCEPT_INVITE, Id(0)), CCMD_DONE);
    const std::uint16_t party = PartyGetPartyId(g, P(0));
    ASSERT_NE(party, PARTY_NONE);
    EXPECT_EQ(PartyGetPartyId(g, P(1)), party);
    EXPECT_EQ(PlayerListGetState(P(0), P(1)), PARTYSTATE_IN_PARTY);
    EXPECT_EQ(PlayerListGetState(P(1), P(0)), PARTYSTATE_IN_PARTY);
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{8, Id(0)}})) << "the one who accepted";
    // One acceptance produces two different notices: 8 goes to the player who accepted and names
    // the inviter, 7 goes to the inviter and names the newcomer.
    EXPECT_EQ(Notices(0), (std::vector<Notice>{{7, Id(1)}})) << "the inviter hears who joined";
    EXPECT_TRUE(Notices(2).empty());
    // Several assignment messages may arrive, one for each player, so the loop looks for one that
    // pairs player 1 with the new party.
    bool bystanderSaw = false;
    for (auto& m : Got(2, SCMD_ASSIGN_PLAYER_TO_PARTY))
        bystanderSaw |= U32(m, 1) == Id(1) && U16(m, 5) == party;
    EXPECT_TRUE(bystanderSaw) << "everyone learns the new party";
    // The third player is in no party, yet sees this state. Seen from outside it tells that the
    // other player is in a party, not that the two share one.
    EXPECT_EQ(PlayerListGetState(P(2), P(0)), PARTYSTATE_IN_PARTY);
    Clear();

    // The inviter this time is player 1, who entered by accepting. An ordinary member can thus
    // bring others in, and player 0 hears of it although it took no part.
    Join(1, 2);
    EXPECT_EQ(PartyGetPartyId(g, P(2)), party) << "the inviter's party is joined";
    EXPECT_EQ(PartyCountRecordMembers(g, party), 3);
    EXPECT_EQ(Notices(0), (std::vector<Notice>{{7, Id(2)}}));
}

// All rows run against the same standing invitation from player 0 to player 1, and none may change
// it, notify player 1 or form a party. The status alone does not tell a resend from a command that
// does nothing; the number of state messages does.
TEST_F(SocialTest, CommandsThatOnlyResendOrAreRefused)
{
    SGAMEDATA* g = Game();
    ASSERT_EQ(Action(0, PARTYCMD_INVITE, Id(1)), CCMD_DONE);
    Clear();
    // Each command is held as a function, so it runs inside the loop after the queues are cleared
    // and not while the table is built.
    struct Case
    {
        const char* what;
        int status;
        std::function<int()> run;
        std::size_t states; // 0x8B messages to player 0
    } cases[] =
        {
            {"invite again", CCMD_DONE, [&] { return Action(0, PARTYCMD_INVITE, Id(1)); }, 1},
            {"accept without an invitation", CCMD_DONE, [&] { return Action(0, PARTYCMD_ACCEPT_INVITE, Id(1)); },
             1},
            {"cancel what was not asked", CCMD_DONE, [&] { return Action(0, PARTYCMD_CANCEL_INVITE, Id(2)); }, 1},
            {"command 10", CCMD_DONE, [&] { return Action(0, PARTYCMD_LAST, Id(1)); }, 0},
            {"command 11", CCMD_OUT_OF_RANGE, [&] { return Action(0, 11, Id(1)); }, 0},
            {"command 0", CCMD_DONE, [&] { return Relation(0, PARTYCMD_NONE, 1, Id(1)); }, 0},
            {"command 5", CCMD_DONE, [&] { return Relation(0, PARTYCMD_UNUSED, 1, Id(1)); }, 0},
            {"no such player", CCMD_DONE, [&] { return Action(0, PARTYCMD_INVITE, 0xDEAD); }, 0},
            {"oneself", CCMD_REFUSED, [&] { return Action(0, PARTYCMD_INVITE, Id(0)); }, 0},
            {"wrong size", CCMD_REFUSED,
             [&] {
        return Run(P(0), {CCMD_PARTY_ACTION, PARTYCMD_INVITE, 1, 0, 0});
             },
             0},
    };
    for (auto& c : cases)
    {
        EXPECT_EQ(c.run(), c.status) << c.what;
        EXPECT_EQ(Got(0, SCMD_PLAYER_PARTY_STATE).size(), c.states) << c.what;
        EXPECT_TRUE(Notices(1).empty()) << c.what;
        EXPECT_EQ(PartyGetPartyId(g, P(0)), PARTY_NONE) << c.what;
        Clear();
    }
    EXPECT_EQ(PlayerListGetState(P(0), P(1)), PARTYSTATE_INVITING) << "the invitation stands";
    // Inviting oneself must not even leave a relation record behind.
    EXPECT_EQ(PlayerListFindRelation(P(0), P(0)), nullptr);
    // A game whose arena rules have no parties refuses the screen.
    g->arena->optionWord |= PARTY_ARENA_NO_PARTIES;
    // The invitation from the start is still open, so this acceptance would succeed if the arena
    // option did not forbid it.
    EXPECT_EQ(Action(1, PARTYCMD_ACCEPT_INVITE, Id(0)), CCMD_REFUSED);
    EXPECT_EQ(PartyGetPartyId(g, P(1)), PARTY_NONE);
}

TEST_F(SocialTest, CancellingAnInvitation)
{
    ASSERT_EQ(Action(0, PARTYCMD_INVITE, Id(1)), CCMD_DONE);
    Clear();
    ASSERT_EQ(Action(0, PARTYCMD_CANCEL_INVITE, Id(1)), CCMD_DONE);
    EXPECT_EQ(PlayerListGetState(P(0), P(1)), PARTYSTATE_NONE);
    EXPECT_EQ(PlayerListGetState(P(1), P(0)), PARTYSTATE_NONE);
    // The player who had been invited is told by notice 6 that the offer is gone.
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{6, Id(0)}}));
    Clear();
    // Accepting too late still reports done, so the missing party is what shows that nothing
    // happened.
    EXPECT_EQ(Action(1, PARTYCMD_ACCEPT_INVITE, Id(0)), CCMD_DONE);
    EXPECT_EQ(PartyGetPartyId(Game(), P(1)), PARTY_NONE) << "a cancelled invitation cannot be accepted";
}

// Players 1 and 2 are both brought in by player 0. The first departure leaves a working party of
// two, the second leaves one member and so ends it.
TEST_F(SocialTest, LeavingTellsTheOthers)
{
    SGAMEDATA* g = Game();
    Join(0, 1);
    Join(0, 2);
    Clear();
    // The command removes its sender, whoever is named: here the sender's own id is given, and
    // further down another member's.
    ASSERT_EQ(Action(2, PARTYCMD_LEAVE, Id(2)), CCMD_DONE) << "leaving may name oneself";
    EXPECT_EQ(Notices(0), (std::vector<Notice>{{9, Id(2)}}));
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{9, Id(2)}}));
    EXPECT_EQ(PartyCountRecordMembers(g, PartyGetPartyId(g, P(0))), 2);
    EXPECT_EQ(PlayerListGetState(P(0), P(2)), PARTYSTATE_NONE);
    Clear();
    ASSERT_EQ(Action(1, PARTYCMD_LEAVE, Id(0)), CCMD_DONE);
    EXPECT_EQ(PartyGetPartyId(g, P(0)), PARTY_NONE) << "a party of one is dissolved";
    // Both former members are sent a new assignment, since the one left behind loses its party as
    // well.
    EXPECT_EQ(Got(0, SCMD_ASSIGN_PLAYER_TO_PARTY).size(), 1u);
    EXPECT_EQ(Got(1, SCMD_ASSIGN_PLAYER_TO_PARTY).size(), 1u);
    EXPECT_EQ(Action(1, PARTYCMD_LEAVE, Id(0)), CCMD_DONE) << "no party: nothing";
}

// Both conditions are tried one at a time around an otherwise valid command, so each refusal has a
// single cause.
TEST_F(SocialTest, HostilityNeedsTownAndLevel)
{
    // The level is lowered on the target and not on the player who declares. The limit lies
    // between 8 and 9.
    StatsSetUnitStat(P(1), 12, 8, 0);
    EXPECT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_REFUSED) << "level 8";
    StatsSetUnitStat(P(1), 12, 9, 0);
    // Swapping the room's level data moves the player out of town without moving the unit; it is
    // put back before the accepted attempt.
    rooms_[0]->drlgRoom = &fieldRoom_;
    EXPECT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_REFUSED) << "outside town";
    rooms_[0]->drlgRoom = &townRoom_;
    // The two refused attempts must leave neither a flag nor a message to the bystander.
    EXPECT_EQ(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u);
    EXPECT_TRUE(Got(2, SCMD_PLAYER_RELATION).empty());
    EXPECT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE) << "level 9 in town";
    EXPECT_NE(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u);
}

TEST_F(SocialTest, DeclaringHostilityClosesThePlayersOpenPortal)
{
    Unit* mine = SUnitCreateUnit(UNIT_OBJECT, 59, 20, 20, Game(), rooms_[0], 0, 0, 0);
    Unit* theirs = SUnitCreateUnit(UNIT_OBJECT, 59, 24, 20, Game(), rooms_[0], 0, 0, 0);
    ASSERT_TRUE(mine && theirs);
    // The ids are copied first because one of the two objects is gone after the command, and its
    // pointer could no longer be read.
    const std::uint32_t mineId = mine->unitId, theirsId = theirs->unitId;
    PlayerSetPortalObjectId(P(0), mineId);
    PlayerSetPortalObjectId(P(1), theirsId);
    // The portal is found through the object id stored for the player, so the other player's
    // portal of the same class stays open.
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, mineId), nullptr);
    EXPECT_NE(SUnitFindUnit(Game(), UNIT_OBJECT, theirsId), nullptr) << "only the declaring player's";
}

// Runs one pair through declaring, repeating, ending and declaring again. Declaring sets the flag
// in both directions, but ending clears only the sender's own.
TEST_F(SocialTest, HostilityBothWaysEndedOneWayAndNotAgainTooSoon)
{
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    EXPECT_NE(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u);
    EXPECT_NE(PlayerListTestRelation(P(1), P(0), RELATION_HOSTILE), 0u);
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{3, Id(0)}}));
    EXPECT_EQ(Got(2, SCMD_PLAYER_RELATION).size(), 2u) << "a bystander learns both flags";
    Clear();
    // A repeat sends the relation to the bystander again without bothering the target with a
    // second notice.
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    EXPECT_EQ(Got(2, SCMD_PLAYER_RELATION).size(), 2u) << "the same value: both flags again";
    EXPECT_TRUE(Notices(1).empty());
    Clear();
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 0, Id(1)), CCMD_DONE);
    EXPECT_EQ(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u);
    EXPECT_NE(PlayerListTestRelation(P(1), P(0), RELATION_HOSTILE), 0u) << "only the player's own flag ends";
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{4, Id(0)}}));
    Clear();
    // The clock has stood still until here, so 59999 ms have passed since both the declaring and
    // the ending.
    net_.now += 59999;
    // Too early a declaration still reports done. The refusal shows in the unset flag, and the
    // player is told by a sound and an event.
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    EXPECT_EQ(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u) << "within 60 s";
    auto sound = Got(0, SCMD_UNIT_PLAY_SOUND);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(U16(sound[0], 6), PARTY_SOUND_REFUSED);
    auto events = Got(0, SCMD_PLAYER_EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], PLAYER_EVENT_HOSTILE_TOO_SOON);
    Clear();
    // One more millisecond makes 60000, the first moment at which the same command works again.
    net_.now += 1;
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    EXPECT_NE(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u) << "after 60 s";
}

TEST_F(SocialTest, HostilityAgainstAPartyReachesItsMembers)
{
    Join(1, 2);
    Clear();
    // The command names player 1 only. Player 2 is drawn in through the shared party, with flags
    // both ways and a notice of its own.
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    for (int i : {1, 2})
    {
        EXPECT_NE(PlayerListTestRelation(P(0), P(i), RELATION_HOSTILE), 0u) << i;
        EXPECT_NE(PlayerListTestRelation(P(i), P(0), RELATION_HOSTILE), 0u) << i;
        EXPECT_EQ(Notices(i), (std::vector<Notice>{{3, Id(0)}})) << i;
    }
}

TEST_F(SocialTest, HostilityAgainstOwnPartyLeavesIt)
{
    SGAMEDATA* g = Game();
    Join(0, 1);
    Join(0, 2);
    Clear();
    // Declaring against one member costs the declarer its place in the party and makes the other
    // member hostile too, although only player 1 is named.
    ASSERT_EQ(Relation(0, PARTYCMD_HOSTILITY, 1, Id(1)), CCMD_DONE);
    EXPECT_EQ(PartyGetPartyId(g, P(0)), PARTY_NONE);
    EXPECT_NE(PartyGetPartyId(g, P(1)), PARTY_NONE) << "the rest stay together";
    EXPECT_EQ(PartyGetPartyId(g, P(1)), PartyGetPartyId(g, P(2)));
    for (int i : {1, 2})
    {
        // The order matters to this check: the hostility notice 3 comes before the leaving notice
        // 9.
        EXPECT_EQ(Notices(i), (std::vector<Notice>{{3, Id(0)}, {9, Id(0)}})) << i;
        EXPECT_NE(PlayerListTestRelation(P(0), P(i), RELATION_HOSTILE), 0u) << i;
    }
}

TEST_F(SocialTest, RelationFlagsFromTheScreen)
{
    // Looting a corpse is a hardcore matter only.
    ASSERT_EQ(Relation(0, PARTYCMD_LOOT, 1, Id(1)), CCMD_DONE);
    // For a character that is not hardcore the command reports done and changes nothing.
    EXPECT_EQ(PlayerListTestRelation(P(0), P(1), RELATION_LOOT), 0u);
    C(0)->flagWord |= CLIENT_CHAR_HARDCORE;
    ASSERT_EQ(Relation(0, PARTYCMD_LOOT, 1, Id(1)), CCMD_DONE);
    EXPECT_NE(PlayerListTestRelation(P(0), P(1), RELATION_LOOT), 0u);
    // Granting as class 1 gives notice 2. The class is then changed to 3 and the permission
    // withdrawn, which gives notice 10, so just these two pairings are covered.
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{2, Id(0)}})) << "class 1";
    Clear();
    P(0)->classId = 3;
    ASSERT_EQ(Relation(0, PARTYCMD_LOOT, 0, Id(1)), CCMD_DONE);
    EXPECT_EQ(PlayerListTestRelation(P(0), P(1), RELATION_LOOT), 0u);
    EXPECT_EQ(Notices(1), (std::vector<Notice>{{10, Id(0)}}));
    Clear();
    ASSERT_EQ(Relation(0, PARTYCMD_HIDE_CHAT, 1, Id(2)), CCMD_DONE);
    ASSERT_EQ(Relation(0, PARTYCMD_HIDE_OWN_CHAT, 1, Id(2)), CCMD_DONE);
    // The second flag joins the first and does not replace it, and the other player's flags stay
    // at zero because relations are one-way.
    EXPECT_EQ(PlayerListGetFlags(P(0), P(2)), RELATION_HIDE_CHAT | RELATION_HIDE_OWN_CHAT);
    EXPECT_EQ(PlayerListGetFlags(P(2), P(0)), 0);
    // Both see the other's roster line again, with their own view of it.
    auto roster = Got(0, SCMD_ROSTER_PLAYER_INFO);
    // Each of the two commands sends the roster line again. The second line, at index 1, is the
    // one that holds both flags.
    ASSERT_EQ(roster.size(), 2u);
    EXPECT_EQ(U32(roster[1], 1), Id(2));
    EXPECT_EQ(U16(roster[1], 9), RELATION_HIDE_CHAT | RELATION_HIDE_OWN_CHAT);
    EXPECT_EQ(U16(Got(2, SCMD_ROSTER_PLAYER_INFO)[1], 9), 0u);
}
} // namespace
