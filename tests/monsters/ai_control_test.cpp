// The AI record: its parameters, the command ring's order and removal, and groups
// (leadership passed at death, a group disbanded, members leaving).
#include "monster_fixture.h"

namespace
{
// Adds two helpers to the monster fixture: one builds a command to push, the other reads a
// monster's ring back as a list of kinds, so a test can compare the whole order at once.
class AiControlTest : public MonsterTest
{
  protected:
    static AiCommandNode Command(std::int32_t kind, std::int32_t p1 = 0)
    {
        // Value-initialised, so the links are null and the parameters other than the first are
        // zero.
        AiCommandNode c{};
        c.kind = kind;
        c.param[0] = p1;
        return c;
    }
    std::vector<std::int32_t> Ring(Unit* m)
    {
        std::vector<std::int32_t> kinds;
        AiCommandNode* first = AiGeneralGetCurrentCommand(m);
        // The nodes form a circle, so the walk ends when next comes back to the first node;
        // testing for null alone would loop forever. It starts at the current node, not at
        // firstCommand, and an empty ring gives an empty list.
        for (AiCommandNode* n = first; n; n = n->next == first ? nullptr : n->next)
            kinds.push_back(n->kind);
        return kinds;
    }
};

TEST_F(AiControlTest, ParametersAndTheKeepMark)
{
    Unit* m = Spawn(0);
    AiControlRecord* r = AiGeneralGetRecord(m);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(AiGeneralSetCommandParams(r, 1, 2, 3), r);
    // AI_KEEP_PARAM leaves its slot as it was: 1, 2, 3 becomes 1, 5, 3.
    EXPECT_EQ(AiGeneralSetCommandParams(r, AI_KEEP_PARAM, 5, AI_KEEP_PARAM), r);
    EXPECT_EQ(AiGeneralGetParam(m, 1), 1);
    EXPECT_EQ(AiGeneralGetParam(m, 2), 5);
    EXPECT_EQ(AiGeneralGetParam(m, 3), 3);
    // The three-value call does not reach slot 4, which still holds its zero from the spawn.
    EXPECT_EQ(AiGeneralGetParam(m, 4), 0);
    AiGeneralSetParam(m, 0, 9); // ignored
    EXPECT_EQ(AiGeneralSetCommandParams(nullptr, 1, 1, 1), nullptr);
    // An unbound record already carries the monster type, so only the id tells whether it is
    // bound.
    EXPECT_EQ(r->boundId, AI_NO_ID);
    EXPECT_EQ(r->boundType, static_cast<std::uint32_t>(UNIT_MONSTER));
}

TEST_F(AiControlTest, TheCommandRingKeepsPushOrderAndSearchesBehindTheCurrentNode)
{
    Unit* m = Spawn(0);
    const AiCommandNode a = Command(1, 10), b = Command(2, 20), c = Command(3, 30);
    for (const AiCommandNode* x : {&a, &b, &c})
        AiGeneralPushCommand(Game(), m, x);
    // Each push goes in front and becomes both head and current, so pushing 1, 2, 3 reads back as
    // 3, 2, 1.
    EXPECT_EQ(Ring(m), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(AiGeneralGetRecord(m)->firstCommand->kind, 3);
    EXPECT_EQ(AiGeneralFindCommand(m, 1, 0)->param[0], 10);
    EXPECT_EQ(AiGeneralGetCurrentCommand(m)->kind, 3) << "a find without make-current moves nothing";
    const AiCommandNode b2 = Command(2, 21);
    AiGeneralPushCommand(Game(), m, &b2); // ring: 2' 3 2 1
    // The current node is the new 2 (21), so the search meets 3, then the old 2 (20). The last
    // argument of 1 makes that old node current.
    EXPECT_EQ(AiGeneralFindCommand(m, 2, 1)->param[0], 20) << "the search starts behind the current node";
    // Now starting behind the old 2, the search passes 1 and wraps round to the new 2, which holds
    // 21.
    EXPECT_EQ(AiGeneralFindCommand(m, 2, 0)->param[0], 21);
    EXPECT_EQ(AiGeneralFindCommand(m, 9, 0), nullptr);
    // The find above returned null for kind 9, so this node had to be added by the call.
    EXPECT_EQ(AiGeneralEnsureCommand(Game(), m, 9, 0)->kind, 9);
    AiGeneralSetCurrentCommand(m, -1, nullptr);
    AiGeneralSetCurrentCommand(m, 1, nullptr);
    // Clearing must empty the ring wherever the current node stands, and reset both the head and
    // the current pointer.
    AiGeneralClearCommands(Game(), m);
    EXPECT_EQ(AiGeneralGetCurrentCommand(m), nullptr);
    EXPECT_EQ(AiGeneralGetRecord(m)->firstCommand, nullptr);
    AiGeneralPushCommand(Game(), m, &a);
    AiGeneralRemoveCurrentCommand(Game(), m);
    EXPECT_EQ(AiGeneralGetRecord(m)->currentCommand, nullptr) << "removing the only node empties the ring";
    EXPECT_EQ(AiGeneralGetRecord(m)->firstCommand, nullptr);
    // Removing the head makes its successor the head.
    for (const AiCommandNode* x : {&a, &b})
        AiGeneralPushCommand(Game(), m, x);
    AiGeneralRemoveCurrentCommand(Game(), m);
    EXPECT_EQ(AiGeneralGetRecord(m)->firstCommand->kind, 1);
    EXPECT_EQ(Ring(m), (std::vector<std::int32_t>{1}));
}

TEST_F(AiControlTest, LeadershipPassesAtDeathAndAGroupDisbands)
{
    Unit* leader = Spawn(0, 10, 10);
    Unit* a = Spawn(0, 12, 10);
    Unit* b = Spawn(0, 14, 10);
    ASSERT_TRUE(leader && a && b);
    // A leader is linked to itself. The last two arguments are the grouped and leader marks, which
    // AiGeneralTakeGroup hands back in the last test.
    AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
    for (Unit* member : {a, b})
    {
        // Membership has two sides, the member's link to the leader and the leader's member list,
        // and each needs its own call.
        AiGeneralSetTarget(Game(), member, leader->unitId, UNIT_MONSTER, 1, 0);
        AiGeneralAddMinion(Game(), leader, member);
    }
    EXPECT_EQ(AiGeneralGetTargetUnit(a), leader);
    std::uint32_t id = 0, type = 0;
    AiGeneralGetTargetRef(a, &id, &type);
    EXPECT_EQ(id, leader->unitId);
    EXPECT_EQ(type, static_cast<std::uint32_t>(UNIT_MONSTER));
    // A member cannot disband; pushing to the group reaches both members.
    AiGeneralDisbandGroup(a);
    EXPECT_EQ(AiGeneralGetTargetUnit(b), leader);
    const AiCommandNode order = Command(2, 7);
    // The order is given through a member, not the leader, and still reaches the giver itself as
    // well as b.
    AiGeneralPushCommandToGroup(Game(), a, &order);
    EXPECT_EQ(AiGeneralGetCurrentCommand(a)->param[0], 7);
    EXPECT_EQ(AiGeneralGetCurrentCommand(b)->param[0], 7);
    // Death passes the lead to the first member that exists (the list is newest first: b).
    SUnitDmgKillUnit(Game(), leader, nullptr, 0);
    // The new leader's link now points to itself, while a and even the dead leader are relinked to
    // b.
    EXPECT_EQ(AiGeneralGetTargetUnit(b), b);
    EXPECT_TRUE(AiTestFlag(AiGeneralGetRecord(b), AI_FLAG_LEADER));
    EXPECT_EQ(AiGeneralGetTargetUnit(a), b);
    EXPECT_EQ(AiGeneralGetTargetUnit(leader), b);
    // The new leader disbands: every member's link is reset.
    AiGeneralDisbandGroup(b);
    // Cleared first, so that AI_NO_ID below can only have come from the call.
    id = 0;
    AiGeneralGetTargetRef(a, &id, &type);
    EXPECT_EQ(id, AI_NO_ID);
    EXPECT_EQ(AiGeneralGetRecord(b)->memberList, nullptr);
}

TEST_F(AiControlTest, ALeaderWithoutLivingMembersKeepsItsLinkAndAMemberLeaves)
{
    Unit* leader = Spawn(0, 10, 10);
    Unit* a = Spawn(0, 12, 10);
    AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
    AiGeneralSetTarget(Game(), a, leader->unitId, UNIT_MONSTER, 1, 0);
    AiGeneralAddMinion(Game(), leader, a);
    AiGeneralAddMinion(Game(), leader, nullptr); // a member id of -1 is skipped
    AiGeneralLeaveGroup(a);
    EXPECT_EQ(AiGeneralGetTargetUnit(a), nullptr);
    ASSERT_NE(AiGeneralGetRecord(leader)->memberList, nullptr);
    // The list can hold a node without a member, so a non-null list does not prove that the group
    // has anyone in it; code walking it has to pass over AI_NO_ID.
    EXPECT_EQ(AiGeneralGetRecord(leader)->memberList->unitId, AI_NO_ID);
    AiGeneralPassLeadership(leader);
    EXPECT_EQ(AiGeneralGetTargetUnit(leader), leader) << "no member exists: nothing changes";
    // Handing a group over keeps the list with the new unit.
    std::uint32_t id = 0, type = 0;
    int grouped = 0, isLeader = 0;
    AiMemberNode* list = nullptr;
    // Taking detaches the list from the record, so until it is given on, the local pointer is what
    // keeps hold of it.
    AiGeneralTakeGroup(leader, &id, &type, &grouped, &isLeader, &list);
    EXPECT_EQ(id, leader->unitId);
    EXPECT_EQ(grouped, 1);
    EXPECT_EQ(isLeader, 1);
    EXPECT_EQ(AiGeneralGetRecord(leader)->memberList, nullptr);
    // The new unit's own id is passed instead of the one taken, because a leader must link to
    // itself; the old id would tie it to the former leader.
    AiGeneralGiveGroup(Game(), a, a->unitId, type, grouped, isLeader, list);
    EXPECT_EQ(AiGeneralGetRecord(a)->memberList, list);
    EXPECT_EQ(AiGeneralGetTargetUnit(a), a);
}
} // namespace
