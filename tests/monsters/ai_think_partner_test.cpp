// The partnered monsters: claims by the nearer rider, the partner walking to its claimant,
// special state 16's slots and its fall-back beyond 24.
#include "ai_think_memory.h"

#include <set>
#include <vector>

#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"

namespace
{
class AiThinkPartnerTest : public AiThinkMemoryTest
{
  protected:
    static constexpr std::int32_t kJoinedState = 143;
    void SetUp() override
    {
        AiThinkMemoryTest::SetUp();
        Row(1)->nBaseId = 492;
    }
    Unit* Partner(int x, int y)
    {
        Unit* p = Brain(122, x, y, 1);
        AiGeneralSetParam(p, 1, -1);
        return p;
    }
};

// A free partner goes to the first rider that asks; a farther rider cannot take it over, a
// nearer one can; the claimed partner walks to its rider.
TEST_F(AiThinkPartnerTest, ThePartnerStaysWithTheNearerRider)
{
    SetAip(1, 5);
    Unit* partner = Partner(50, 20);
    Unit* far = Brain(113, 60, 20);
    Unit* near = Brain(113, 53, 20);
    Unit* t = Target(70);
    Think(far, t, 10);
    EXPECT_EQ(AiGeneralGetParam(partner, 1), static_cast<std::int32_t>(far->unitId));
    EXPECT_EQ(FramesTo(far, MONSTER_EVENT_AI), 5);
    AiClaimPartner(Game(), partner, near);
    EXPECT_EQ(AiGeneralGetParam(partner, 1), static_cast<std::int32_t>(near->unitId));
    AiClaimPartner(Game(), partner, far);
    EXPECT_EQ(AiGeneralGetParam(partner, 1), static_cast<std::int32_t>(near->unitId)) << "the farther loses";

    Row(1)->wAI = 122;
    SUnitTeleport(Game(), near, nullptr, 62, 20, 1, 0);
    Think(partner, t, 20);
    EXPECT_EQ(partner->mode, MONMODE_WALK) << "to its rider";
    AiClaimPartner(Game(), partner, nullptr);
    EXPECT_EQ(AiGeneralGetParam(partner, 1), -1);
}

// Joined (state 143 and an interaction unit missing): back to its own AI. Beyond 24 the rider
// uses class 492's Skill1 near itself, whatever slot it chose, and frees its claim word.
TEST_F(AiThinkPartnerTest, SpecialState16FallsBackBeyond24)
{
    ASSERT_EQ(AiGetSpecialRow(16)->thinkFunc, &AiSpecialThink16);
    Unit* rider = Brain(115);
    Unit* t = Target(80);
    AiThinkContext c{AiGeneralGetRecord(rider), t, 30, 0, Row(0), nullptr};
    AiSpecialThink16(Game(), rider, &c);
    EXPECT_EQ(FramesTo(rider, MONSTER_EVENT_AI), 1) << "not joined: back to its own AI";

    AiSpecialInit16(Game(), rider, &c);
    EXPECT_EQ(AiGeneralGetParam(rider, 2), 0) << "owns neither Skill3 nor Skill5";
}

// The rider takes the slot of the Skill3 or Skill5 it owns (the seed picks between the two when
// it owns both); joined and near, it casts class 492's skill of that slot, not its own.
TEST_F(AiThinkPartnerTest, SpecialState16CastsClass492sSkillOfTheSlotItOwns)
{
    struct Slots
    {
        const char* what;
        bool third, fifth;
        std::vector<std::int32_t> slots; // the slots some seed gives
    };
    const Slots cases[] = {
        {"Skill3 only", true, false, {2}},
        {"Skill5 only", false, true, {4}},
        {"both", true, true, {2, 4}},
    };
    for (const Slots& c : cases)
    {
        SCOPED_TRACE(c.what);
        Row(0)->nSkill[2] = c.third ? 1 : -1;
        Row(0)->nSkill[4] = c.fifth ? 2 : -1;
        std::set<std::int32_t> seen;
        for (std::uint32_t low = 1; low <= 16; ++low)
        {
            Unit* rider = Brain(115);
            for (int slot : {2, 4})
                if (Row(0)->nSkill[slot] >= 0)
                    SkillsSetBaseLevel(rider, Row(0)->nSkill[slot], 1, 0);
            SeedSet(&rider->seed, low, 666);
            AiThinkContext ctx{AiGeneralGetRecord(rider), nullptr, 30, 0, Row(0), nullptr};
            AiGeneralSetParam(rider, 3, 7);
            AiSpecialInit16(Game(), rider, &ctx);
            seen.insert(AiGeneralGetParam(rider, 2));
            EXPECT_EQ(AiGeneralGetParam(rider, 3), 0);
            SUnitRemoveUnit(Game(), rider);
        }
        EXPECT_EQ(std::vector<std::int32_t>(seen.begin(), seen.end()), c.slots);
    }

    MonStatsRecord* r492 = Row(492);
    MonStatsRecord* r493 = Row(493);
    ASSERT_TRUE(r492 && r493);
    r492->nSkill[4] = 1;
    r492->nSkillMode[4] = MONMODE_SKILL2;
    for (auto& v : r493->nAiParam[1])
        v = 10;
    for (auto& v : r493->nAiParam[2])
        v = 100;
    Unit* rider = Brain(115);
    Unit* partner = Partner(48, 20);
    Unit* t = Target(54);
    StatesSetUnitState(rider, kJoinedState, 1);
    UnitsSetOwner(rider, partner);
    AiGeneralSetParam(rider, 2, 4);
    AiThinkContext ctx{AiGeneralGetRecord(rider), t, 4, 0, Row(0), nullptr};
    AiSpecialThink16(Game(), rider, &ctx);
    EXPECT_EQ(rider->mode, MONMODE_SKILL2) << "class 492's fifth skill in its mode";
}

TEST_F(AiThinkPartnerTest, TheRidersAndThePartnerAgainstTheirColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, WL = MONMODE_WALK;
    const Case cases[] = {
        {"113 waits aip1", 113, false, {}, {{1, 7}}, kWait, 7, 8},
        {"115 melee strikes by aip2", 115, true, {{2, 0, true}}, {}, A1, 0},
        {"115 melee waits aip4", 115, true, {{2, 0, false}}, {{4, 6}}, kWait, 6},
        {"115 keeps its distance", 115, false, {}, {}, WL, 0, 8},
    };
    for (const Case& c : cases)
        RunCase(c);
}
} // namespace
