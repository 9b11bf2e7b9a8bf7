/*
 * Exercises parties through the server's own records and through the bytes queued for clients. One
 * test builds social messages on a bare client and measures them with the transport's length
 * function. The others run on a game with three connected players, change parties, then compare
 * return values, records and queued messages. Output piles up in a client's queue until it is
 * freed, so tests that count messages clear the queues between steps. Gold, life and unit mode are
 * written directly, which lets a case start from an exact state.
 */
#include "social_fixture.h"

#include "model/units/unit_states.h"
#include "net/net_core.h"
#include "server/stat_messages.h"

namespace
{
TEST(SocialMessages, EveryBuiltMessageHasTheTransportLength)
{
    // A bare client with no game behind it is enough here, because the send functions only have to
    // append to its output blocks. The order of the calls must match the order of the table below.
    GameClient c{};
    SCmdSendAssignPlayerToParty(&c, 7, 3);
    SCmdSendPlayerPartyState(&c, 7, 4);
    SCmdSendPlayerRelation(&c, 7, 8, 0xF);
    PartyScreenSendNotice(&c, 7, 5);
    ChatMessageRecord chat{};
    std::memcpy(chat.name, "Aldric", 6);
    std::memcpy(chat.text, "hello", 5);
    SCmdSendChatText(&c, &chat);
    ChatMessageRecord empty{};
    std::memcpy(empty.text, "x", 1);
    SCmdSendChatText(&c, &empty);
    std::vector<std::uint8_t> all;
    // Output sits in a chain of blocks. Joining the used part of each gives one byte stream, so
    // the walk below need not care where a block ends.
    for (SCmdOutputBlock* b = c.firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    const struct
    {
        std::uint8_t id;
        int length;
    } built[] = {{0x8D, 7}, {0x8B, 6}, {0x8C, 11}, {0x5A, 40}, {0x26, 6 + 5 + 12}, {0x26, 0 + 1 + 12}};
    std::size_t at = 0;
    for (const auto& b : built)
    {
        ASSERT_LT(at, all.size());
        EXPECT_EQ(all[at], b.id);
        int length = 0;
        // This has to be an ASSERT: the length found here moves the cursor, so after a failure
        // every later id would be read from the wrong place.
        ASSERT_EQ(NetServerPacketLength(&all[at], all.size() - at, &length), 1) << std::hex << int(b.id);
        EXPECT_EQ(length, b.length) << std::hex << int(b.id);
        at += static_cast<std::size_t>(length);
    }
    // Ending exactly at the end shows that no message wrote more bytes than its length says.
    EXPECT_EQ(at, all.size());
    // An empty name puts the text at 11.
    EXPECT_EQ(all[at - 3], 0);
    // The last message has 13 bytes. Its final three are the terminator of the empty name at 10,
    // the text at 11 and the terminator of the text at 12, so counting back from the end reaches
    // them.
    EXPECT_EQ(all[at - 2], 'x');
    SCmdFreeBlocks(&c);
    // The sizes the handlers demand are those of the transport's table.
    EXPECT_EQ(PlrMsgCommandLength(CCMD_PARTY_RELATION), 7);
    EXPECT_EQ(PlrMsgCommandLength(CCMD_PARTY_ACTION), 6);
    int length = 0;
    const std::uint8_t ids[] = {SCMD_PARTY_MEMBER_UPDATE, SCMD_PARTY_MEMBER_POSITION};
    // A single byte is passed on purpose: for these two messages the id alone must be enough to
    // give the length.
    ASSERT_EQ(NetServerPacketLength(&ids[0], 1, &length), 1);
    EXPECT_EQ(length, SCMD_PARTY_MEMBER_UPDATE_SIZE);
    ASSERT_EQ(NetServerPacketLength(&ids[1], 1, &length), 1);
    EXPECT_EQ(length, SCMD_PARTY_MEMBER_POSITION_SIZE);
}

TEST_F(SocialTest, PartyIdsStartAtThreeAndNeverReachNone)
{
    SGAMEDATA* g = Game();
    EXPECT_EQ(PartyCreateParty(g), 3);
    EXPECT_EQ(PartyCreateParty(g), 4);
    EXPECT_EQ(PartyCreateParty(g), 5);
    std::vector<int> order;
    // A new party goes to the head of the list, so the walk meets the ids in falling order.
    for (PartyRecord* p = g->partyList->parties; p; p = p->next)
        order.push_back(p->partyId);
    EXPECT_EQ(order, (std::vector<int>{5, 4, 3}));
    // Moving the counter to the last usable id tests the restart without creating thousands of
    // parties. The next search starts at 3, finds 3, 4 and 5 taken, and settles on 6.
    g->partyList->nextId = 65534;
    EXPECT_EQ(PartyCreateParty(g), 65534);
    EXPECT_EQ(PartyCreateParty(g), 6) << "after 65534 the count starts again at 3, skipping ids in use";
    // An existing party without members counts 0, while an unknown id gives -1, so callers can
    // tell the two apart.
    EXPECT_EQ(PartyCountRecordMembers(g, 3), 0);
    EXPECT_EQ(PartyCountRecordMembers(g, 99), -1);
}

TEST_F(SocialTest, JoiningLeavingAndDissolving)
{
    SGAMEDATA* g = Game();
    const std::uint16_t party = PartyCreateParty(g);
    EXPECT_EQ(PartyAddPlayer(g, 99, P(0)), 0) << "no such party";
    ASSERT_EQ(PartyAddPlayer(g, party, P(0)), 1);
    // The hostility is declared before the second player joins, so the check further down proves
    // that joining itself removes the flag.
    PartyDeclareHostile(g, P(0), P(1));
    ASSERT_EQ(PartyAddPlayer(g, party, P(1)), 1);
    EXPECT_EQ(PartyAddPlayer(g, party, P(1)), 1) << "already a member";
    ASSERT_EQ(PartyAddPlayer(g, party, P(2)), 1);
    EXPECT_EQ(PartyCountRecordMembers(g, party), 3);
    EXPECT_EQ(SUnitGetPartyId(P(2)), party);
    EXPECT_EQ(PlayerListTestRelation(P(0), P(1), RELATION_HOSTILE), 0u) << "members are never hostile";
    // Every client learns every join.
    for (int i = 0; i < 3; ++i)
    {
        auto assigned = Got(i, SCMD_ASSIGN_PLAYER_TO_PARTY);
        // There is one message per successful new join. Adding the second player again reports
        // success but must not send a fourth. Player 2 also hears the two joins that came before
        // its own.
        ASSERT_EQ(assigned.size(), 3u) << i;
        EXPECT_EQ(U32(assigned[2], 1), Id(2));
        EXPECT_EQ(U16(assigned[2], 5), party);
    }
    Clear();
    // The result is the number of members left: three minus one is 2, and the party lives on.
    EXPECT_EQ(PartyRemovePlayer(g, P(2)), 2);
    ASSERT_NE(PartyFind(g, party), nullptr);
    auto left = Got(2, SCMD_ASSIGN_PLAYER_TO_PARTY);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(U16(left[0], 5), PARTY_NONE);
    Clear();
    // A party of two loses one: it is dissolved and both hear they have none.
    EXPECT_EQ(PartyRemovePlayer(g, P(1)), 1);
    EXPECT_EQ(PartyFind(g, party), nullptr);
    for (int i : {0, 1})
    {
        auto none = Got(i, SCMD_ASSIGN_PLAYER_TO_PARTY);
        // Each of the two gets exactly one message, and it is about itself. Neither is told about
        // the other.
        ASSERT_EQ(none.size(), 1u) << i;
        EXPECT_EQ(U32(none[0], 1), Id(i));
        EXPECT_EQ(U16(none[0], 5), PARTY_NONE);
    }
    // For a player without a party the result is PARTY_NONE and not a member count.
    EXPECT_EQ(PartyRemovePlayer(g, P(0)), PARTY_NONE);
    EXPECT_EQ(SUnitGetPartyId(P(0)), PARTY_NONE);
}

TEST_F(SocialTest, JoiningAnotherPartyLeavesTheOldOne)
{
    SGAMEDATA* g = Game();
    const std::uint16_t a = PartyCreateParty(g), b = PartyCreateParty(g);
    PartyAddPlayer(g, a, P(0));
    PartyAddPlayer(g, a, P(1));
    PartyAddPlayer(g, b, P(2));
    // Player 1 is still in the first party here. Adding it to the second must first take it out of
    // the old one, which leaves player 0 alone there and ends that party.
    PartyAddPlayer(g, b, P(1));
    EXPECT_EQ(PartyGetPartyId(g, P(1)), b);
    EXPECT_EQ(PartyFind(g, a), nullptr) << "the old party kept one member and was dissolved";
    EXPECT_EQ(PartyCountRecordMembers(g, b), 2);
}

TEST_F(SocialTest, IteratorsVisitMembersOfTheLevel)
{
    SGAMEDATA* g = Game();
    auto collect = [&](Unit* u)
    {
        std::vector<std::uint32_t> ids;
        // The callback takes its context through the untyped pointer, so the lambda captures
        // nothing and casts the argument back to the vector.
        PartyForEachMemberInLevel(
            g, u,
            [](SGAMEDATA*, Unit* m, void* a)
            { static_cast<std::vector<std::uint32_t>*>(a)->push_back(m->unitId); },
            &ids);
        // Sorting keeps the comparison independent of the order in which members are visited.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(collect(P(0)), (std::vector<std::uint32_t>{Id(0)})) << "no party: the unit alone";
    const std::uint16_t party = PartyCreateParty(g);
    for (int i = 0; i < 3; ++i)
        PartyAddPlayer(g, party, P(i));
    Unit* far = MakePlayer(50, 10); // another level
    PartyAddPlayer(g, party, far);
    EXPECT_EQ(collect(P(0)), (std::vector<std::uint32_t>{Id(0), Id(1), Id(2)}));
    EXPECT_EQ(collect(far), (std::vector<std::uint32_t>{far->unitId}));
    P(2)->mode = PLRMODE_DEAD;
    // Of four members two are counted: player 2 is dead and the fourth stands in another level.
    EXPECT_EQ(PartyCountMembers(g, P(0)), 2) << "the dead do not count";
    int all = 0;
    // The walk over the whole party filters neither by level nor by life, so the dead and the
    // distant member are both included.
    PartyForEachMember(
        g, party, [](SGAMEDATA*, Unit*, void* a) { ++*static_cast<int*>(a); }, &all);
    EXPECT_EQ(all, 4);
}

TEST_F(SocialTest, GoldIsSharedOverTheLivingMembersOfTheLevel)
{
    SGAMEDATA* g = Game();
    const std::uint16_t party = PartyCreateParty(g);
    for (int i = 0; i < 3; ++i)
        PartyAddPlayer(g, party, P(i));
    auto gold = [&](int i) { return StatsGetUnitStat(P(i), 14, 0); };
    // Each case needs empty purses and living players, since the one before leaves gold behind and
    // may leave a member dead.
    auto reset = [&]
    {
        for (int i = 0; i < 3; ++i)
        {
            StatsSetUnitStat(P(i), 14, 0, 0);
            P(i)->mode = PLRMODE_STAND;
        }
    };
    EXPECT_EQ(PartyShareGold(g, P(0), 100), 0);
    // 100 over three members is 33 each, and the remainder of 1 goes to the picker.
    EXPECT_EQ(gold(0), 34);
    EXPECT_EQ(gold(1), 33);
    EXPECT_EQ(gold(2), 33);
    // A member at its limit (level 10: 100,000) passes its share back to the picker.
    reset();
    StatsSetUnitStat(P(1), 14, 100000, 0);
    EXPECT_EQ(PartyShareGold(g, P(0), 100), 0);
    // The picker keeps its 34 and takes back the 33 that player 1 has no room for, which makes 67.
    EXPECT_EQ(gold(0), 67);
    EXPECT_EQ(gold(1), 100000);
    // A dead member neither counts nor gets a share.
    reset();
    P(2)->mode = PLRMODE_DEAD;
    EXPECT_EQ(PartyShareGold(g, P(0), 100), 0);
    EXPECT_EQ(gold(0), 50);
    EXPECT_EQ(gold(1), 50);
    EXPECT_EQ(gold(2), 0);
    // What the picker cannot carry is the result.
    reset();
    StatsSetUnitStat(P(0), 14, 99990, 0);
    StatsSetUnitStat(P(1), 14, 100000, 0);
    StatsSetUnitStat(P(2), 14, 100000, 0);
    // Both other shares come back, so the picker is offered all 100 but has room for only 10. The
    // other 90 are returned.
    EXPECT_EQ(PartyShareGold(g, P(0), 100), 90);
    EXPECT_EQ(gold(0), 100000);
}

TEST_F(SocialTest, MemberUpdatesAreThrottled)
{
    SGAMEDATA* g = Game();
    // Life is stored with eight fractional bits, so 50 is written as 12800 while the update
    // message carries the plain 50.
    auto setLife = [&](int percent) { StatsSetUnitStat(P(1), 6, percent << 8, 0); };
    auto updates = [&] { return Got(0, SCMD_PARTY_MEMBER_UPDATE); };
    setLife(50);
    SCmdSendPartyMemberUpdate(C(0), P(1));
    EXPECT_TRUE(updates().empty()) << "not in one party";
    const std::uint16_t party = PartyCreateParty(g);
    PartyAddPlayer(g, party, P(0));
    PartyAddPlayer(g, party, P(1));
    SCmdSendPartyMemberUpdate(C(0), P(1));
    auto first = updates();
    ASSERT_EQ(first.size(), 1u) << "a new member goes out at once";
    EXPECT_EQ(first[0][1], 1);
    EXPECT_EQ(U16(first[0], 2), 50u);
    EXPECT_EQ(U32(first[0], 4), Id(1));
    EXPECT_EQ(U16(first[0], 8), std::uint32_t(kTownLevel));
    Clear();
    setLife(54);
    // Going from 50 to 54 is a change of 4, which is held back for six calls. The count of calls
    // matters here, so adding another send before this loop would shift the result.
    for (int step = 1; step <= 6; ++step)
        SCmdSendPartyMemberUpdate(C(0), P(1));
    EXPECT_TRUE(updates().empty()) << "small changes wait";
    SCmdSendPartyMemberUpdate(C(0), P(1));
    ASSERT_EQ(updates().size(), 1u) << "the seventh goes out";
    EXPECT_EQ(U16(updates()[0], 2), 54u);
    Clear();
    SCmdSendPartyMemberUpdate(C(0), P(1));
    EXPECT_TRUE(updates().empty()) << "no change";
    // The last value sent was 54, so this is a change of 14 and skips the wait that a change of 4
    // had to sit out.
    setLife(40);
    SCmdSendPartyMemberUpdate(C(0), P(1));
    EXPECT_EQ(updates().size(), 1u) << "a large change goes out at once";
    EXPECT_TRUE(Got(0, SCMD_PARTY_MEMBER_POSITION).empty()) << "near members' positions are known";
    // A far member's position is sent with every update.
    Clear();
    Unit* far = MakePlayer(100, 10);
    PartyAddPlayer(g, party, far);
    // Joining queues messages of its own. They are dropped so that what follows comes from
    // PartySendMemberUpdates alone.
    Clear();
    PartySendMemberUpdates(g, P(0));
    auto pos = Got(0, SCMD_PARTY_MEMBER_POSITION);
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(U32(pos[0], 1), far->unitId);
    EXPECT_EQ(U32(pos[0], 5), 100u);
    EXPECT_EQ(U32(pos[0], 9), 10u);
    EXPECT_EQ(updates().size(), 1u) << "the new far member, not the unchanged near one";
}
} // namespace
