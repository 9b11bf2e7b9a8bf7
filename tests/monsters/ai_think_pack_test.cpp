// The packs, the charger and the scavenger: their rolls, a pack's fear of a dying comrade and
// its leader's attack order, the charge-up and its drop, and the scavenger's corpse phases.
#include "ai_think_memory.h"

#include "levels/dungeon.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"

namespace
{
class AiThinkPackTest : public AiThinkMemoryTest
{
};

TEST_F(AiThinkPackTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, S1 = MONMODE_SKILL1,
                       S2 = MONMODE_SKILL2;
    const Case cases[] = {
        // Row 6 without a command or a leader.
        Mem({"6 after a flight strikes without aip3", 6, true, {{4, 0, true}}, {}, A1, 0}, 1),
        {"6 melee waits 10", 6, true, {{3, 0, false}, {-30, 1, false}}, {}, kWait, 10},
        {"6 melee starts S2", 6, true, {{3, 0, false}, {-30, 1, true}}, {}, S2, 0},
        {"6 melee strikes by aip4", 6, true, {{3, 0, true}, {4, 1, true}}, {}, A1, 0},
        {"6 melee starts A2 by aip4", 6, true, {{3, 0, true}, {4, 1, false}}, {}, A2, 0},
        {"6 within aip2 walks up", 6, false, {}, {{2, 10}}, WL, 0, 8},
        {"6 far waits 10", 6, false, {{-30, 0, false}}, {{2, 3}}, kWait, 10, 8},
        {"6 far wanders", 6, false, {{-30, 0, true}}, {{2, 3}}, WL, 0, 8},
        Boxed({"6 walled in waits instead of wandering", 6, false, {{-30, 0, true}}, {{2, 3}}, kWait, 10, 8}),
        Hit({"6 hit walks up", 6, false, {}, {}, WL, 0, 8}),
        // Row 8 (aip5 10: far from the overlay).
        {"8 near and not charged walks by aip4", 8, false, {{4, 0, true}}, {{5, 10}}, WL, 0, 4},
        {"8 far sidesteps by aip2", 8, false, {{2, 0, true}}, {{5, 10}}, WL, 0, 8},
        {"8 far waits 15", 8, false, {{2, 0, false}, {4, 1, false}}, {{5, 10}}, kWait, 15, 8},
        {"8 melee strikes", 8, true, {{3, 0, true}, {7, 1, false}}, {{5, 10}}, A1, 0},
        {"8 melee starts A2", 8, true, {{3, 0, true}, {7, 1, true}}, {{5, 10}}, A2, 0},
        Sk(Mem({"8 charged in melee releases Skill1", 8, true, {}, {{5, 3}}, S1, 0}, 5)),
        Mem({"8 charged walks up without a roll", 8, false, {}, {{5, 3}}, WL, 0, 4}, 5),
        // Row 20 without a leader.
        {"20 first sidesteps", 20, false, {}, {}, WL, 0, 8},
        Mem({"20 then walks up", 20, false, {}, {}, WL, 0, 8}, 1),
        {"20 melee waits aip3", 20, true, {{1, 0, false}}, {{3, 7}}, kWait, 7},
        Sk({"20 melee casts Skill1", 20, true, {{1, 0, true}, {4, 1, true}}, {}, S1, 0}),
        {"20 melee strikes", 20, true, {{1, 0, true}, {2, 1, true}}, {}, A1, 0},
        {"20 melee starts A2", 20, true, {{1, 0, true}, {2, 1, false}}, {}, A2, 0},
        // Row 71 without a corpse around.
        {"71 melee strikes", 71, true, {{1, 0, true}}, {}, A1, 0},
        {"71 melee waits 15", 71, true, {{1, 0, false}}, {}, kWait, 15},
        {"71 walks up by aip3", 71, false, {{3, 0, true}}, {}, WL, 0, 8},
        {"71 without a corpse waits 8", 71, false, {{3, 0, false}}, {}, kWait, 8, 8},
        Mem({"71 phase 4 backs off in melee", 71, true, {}, {}, WL, 0}, 4),
        Boxed(Mem({"71 phase 4 that cannot back off waits 8", 71, true, {}, {}, kWait, 8}, 4)),
        Mem({"71 phase 4 out of melee starts A2", 71, false, {}, {}, A2, 0, 8}, 4),
        Boxed(Mem({"71 phase 5 that cannot back off waits 8", 71, false, {}, {}, kWait, 8, 8}, 5)),
        Mem({"71 phase 1 without a corpse only resets, and waits 8", 71, false, {{-20, 0, true}}, {}, kWait, 8, 8},
            1),
        Mem({"71 phase 1 without a corpse wanders", 71, false, {{-20, 0, false}}, {}, WL, 0, 8}, 1),
        Mem({"71 walking to a corpse that is gone wanders", 71, false, {}, {}, WL, 0, 8}, 2, 999999),
    };
    for (const Case& c : cases)
        RunCase(c);
}

// A comrade in its death mode within 14 sends the pack member away (a corpse does not); a
// member that thinks in another mode than neutral and fears nothing only waits 10.
TEST_F(AiThinkPackTest, Row6FleesOnlyFromAComradeStillDying)
{
    SetAip(3, 100);
    SetAip(4, 100);
    Unit* m = Brain(6);
    Unit* t = Target(53);
    Unit* kin = Spawn(0, 47, 20);
    kin->mode = MONMODE_DEAD;
    DungeonPushRingValue(UnitsGetRoom(kin)->deathRing, kin->unitId);
    Think(m, t, 1, true);
    EXPECT_EQ(m->mode, MONMODE_ATTACK1) << "a corpse is not feared";
    EXPECT_EQ(P(m, 1), 0);

    kin->mode = MONMODE_DEATH;
    Think(m, t, 1, true);
    EXPECT_EQ(m->mode, MONMODE_WALK) << "dying within 14: flight";
    EXPECT_EQ(P(m, 1), 1);

    kin->mode = MONMODE_DEAD;
    MonsterSetMode(Game(), m, MONMODE_GET_HIT, nullptr);
    Think(m, t, 1, true, false);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 10);
}

// The leader orders the attack; its members then walk up at every think without a roll, and
// row 20's members charge until the walk fails or they use Skill1 in melee.
TEST_F(AiThinkPackTest, LeadersOrderTheirPacksIntoTheAttack)
{
    for (const std::uint16_t row : {6, 20})
    {
        SetAip(1, 100);
        SetAip(5, 100);
        Unit* leader = Brain(row, 50, 20);
        Unit* member = Brain(row, 50, 24);
        Group(leader, member);
        Unit* t = Target(58);
        Think(leader, t, 6);
        ASSERT_NE(AiGeneralGetCurrentCommand(member), nullptr) << row;
        EXPECT_EQ(AiGeneralGetCurrentCommand(member)->kind, 1) << row;
        SetAip(1, 0);
        SetAip(5, 0);
        for (int k = 0; k < 3; ++k)
        {
            Think(member, t, 8);
            EXPECT_EQ(member->mode, MONMODE_WALK) << row << " think " << k;
        }
        Row(0)->nSkill[0] = 1;
        Row(0)->nSkillMode[0] = MONMODE_SKILL1;
        Think(member, t, 1, true);
        if (row == 20)
        {
            EXPECT_EQ(member->mode, MONMODE_SKILL1) << "Skill1 in melee ends the charge";
            EXPECT_EQ(AiGeneralGetCurrentCommand(member), nullptr);
        }
        Row(0)->nSkill[0] = -1;
        for (Unit* u : {leader, member, t})
            SUnitRemoveUnit(Game(), u);
    }
}

// Row 8 shows its overlay at think aip5 (waiting aidel + 1), holds the charge state after it,
// and drops a charge not released by think max(24 - aip5, 6) + aip5; hurt, it seeks company
// up to seven times.
TEST_F(AiThinkPackTest, Row8ChargesUpAndDropsAnUnreleasedCharge)
{
    for (int d = 0; d < 3; ++d)
        Row(0)->nAiDel[d] = 4;
    SetAip(5, 3);
    SetAip(6, 1);
    Unit* m = Brain(8);
    Unit* t = Target(53);
    P(m, 1) = 2;
    Think(m, t, 1, true);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 5);
    Think(m, t, 1, true);
    EXPECT_TRUE(StatesHasState(m, 90));
    EXPECT_EQ(P(m, 2), 1);

    SetAip(5, 30);
    P(m, 1) = 36;
    Think(m, t, 1, true);
    EXPECT_EQ(P(m, 1), 0) << "think 37 drops the charge";
    EXPECT_EQ(P(m, 2), 0);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 15);
    Think(m, t, 1, true);
    EXPECT_FALSE(StatesHasState(m, 90)) << "the next think clears the state";

    // Hurt, with a monster near: it walks to it, unless seven searches failed already.
    SetAip(1, 50);
    SetAip(5, 10);
    SetLifePercent(m, 20);
    Unit* company = Spawn(0, 40, 20);
    P(m, 3) = 6;
    Think(m, t, 8);
    EXPECT_EQ(m->mode, MONMODE_WALK);
    SUnitRemoveUnit(Game(), company);
    Think(m, t, 8);
    EXPECT_EQ(P(m, 3), 7) << "a failed search counts";
    company = Spawn(0, 40, 20);
    Think(m, t, 8);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL) << "after seven it no longer seeks";
}

// The scavenger approaches a soft corpse near it, eats it once there, and gives up a corpse
// still 5 or more away after 6 walks, or one that was revived.
TEST_F(AiThinkPackTest, Row71FindsWalksToAndEatsASoftCorpse)
{
    auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
    looks->dwFlags |= 1u << 12;
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    SetAip(2, 100);
    SetAip(6, 10);
    Unit* m = Brain(71);
    Unit* t = Target(62);
    Unit* corpse = Spawn(0, 52, 20);
    corpse->mode = MONMODE_DEAD;
    AiNearestSearch s{nullptr, 100, 0, 0};
    AiSearchUnits(Game(), m, &s, AiSearchCbSoftCorpse, 1);
    EXPECT_EQ(s.unit, corpse);
    Think(m, t, 10);
    EXPECT_EQ(P(m, 1), 2) << "walking to it";
    EXPECT_EQ(P(m, 2), static_cast<std::int32_t>(corpse->unitId));
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 51, 20, 1, 0), 1);
    Think(m, t, 10);
    EXPECT_EQ(P(m, 1), 3) << "there";
    Think(m, t, 10);
    EXPECT_EQ(m->mode, MONMODE_SKILL1) << "eats";
    EXPECT_EQ(P(m, 1), 4);

    // Far from the corpse: after six tries it gives up.
    ASSERT_EQ(SUnitTeleport(Game(), m, nullptr, 40, 20, 1, 0), 1);
    P(m, 1) = 2, P(m, 3) = 6;
    Think(m, t, 20);
    EXPECT_EQ(P(m, 1), 0);
    P(m, 1) = 2, P(m, 2) = static_cast<std::int32_t>(corpse->unitId), P(m, 3) = 0;
    corpse->mode = MONMODE_NEUTRAL;
    Think(m, t, 20);
    EXPECT_EQ(P(m, 1), 0) << "revived";
}
} // namespace
