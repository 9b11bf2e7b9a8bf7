// The cooldown casters against their rolls, phases and cooldowns, and row 15's switch that
// keeps the count of its third skill across a change of state.
#include "ai_think_fixture.h"

namespace
{
class AiThinkCooldownTest : public AiThinkTest
{
  protected:
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
};

constexpr std::int16_t kSkill = 1;
constexpr std::int32_t kLater = 1 << 30;

TEST_F(AiThinkCooldownTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK;
    const Case cases[] = {
        // Row 15 at full life: no roll for its Skill2.
        {"15 phase 3 without Skill1 only waits", 15, false, {}, {}, kWait, 20, 8, false, 3},
        {"15 melee strikes", 15, true, {{4, 0, true}}, {}, A1, 0},
        {"15 near enemy second attack", 15, false, {{2, 0, true}}, {}, A2, 0, 8},
        {"15 sidesteps", 15, false, {{2, 0, false}, {-20, 1, true}}, {}, WL, 0, 8},
        {"15 sidestep into phase 2",
         15,
         false,
         {{2, 0, false}, {-20, 1, false}, {1, 2, true}},
         {{3, 5}},
         WL,
         0,
         8},
        {"15 otherwise thinks within 12",
         15,
         false,
         {{2, 0, false}, {-20, 1, false}, {1, 2, false}},
         {{3, 5}},
         kWait,
         12,
         8},
        {"49 melee strikes", 49, true, {{1, 0, true}}, {}, A1, 0},
        {"49 sidesteps", 49, false, {{4, 0, false}, {-30, 1, true}}, {}, WL, 0, 8},
        {"49 waits 20", 49, false, {{4, 0, false}, {-30, 1, false}}, {}, kWait, 20, 8},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Skill2's cooldown of row 49 is 20 frames; row 15's phase 3 waits until its shared cooldown
// is over; the switch of row 15 carries its count of Skill3 casts into the new state.
TEST_F(AiThinkCooldownTest, CooldownsHoldAndTheSwitchKeepsTheThirdSkillsCount)
{
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    Row(0)->wAI = 15;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(60, 20);
    PrepareTarget(t);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    const Case c{"", 15, false, {}, {}, 0, 0, 8};
    AiThinkContext context = Context(m, t, c);
    AiControlRecord* r = AiGeneralGetRecord(m);
    r->param[0] = 3;
    r->param[1] = kLater;
    AiThink15(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_NEUTRAL) << "the cooldown holds";
    EXPECT_EQ(r->param[0], 3);
    r->param[1] = -100;
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiThink15(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_SKILL1) << "over: Skill1";
    EXPECT_EQ(r->param[0], 1);
    EXPECT_EQ(r->param[1], static_cast<std::int32_t>(Now()) + 0) << "aip5 ahead";
    MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);

    ASSERT_EQ(AiGetMainRow(15)->switchFunc, &AiSwitch15);
    r->param[2] = 2;
    r->think = &AiSwitch15;
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    AiSwitch15(Game(), m, &context);
    EXPECT_EQ(r->think, &AiThink15) << "switched";
    EXPECT_EQ(r->param[0], 0);
    EXPECT_EQ(r->param[2], 2) << "kept across the switch";
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);

    // Row 49 casts Skill2 on a free line only once its 20 frames are over.
    Row(0)->wAI = 49;
    Row(0)->nSkill[0] = -1;
    Row(0)->nSkill[1] = kSkill;
    Row(0)->nSkillMode[1] = MONMODE_SKILL2;
    SetAip(3, 100);
    SetAip(4, 100);
    Unit* healer = Spawn(0, 50, 25);
    EventRemoveUnitEvents(Game(), healer, MONSTER_EVENT_AI, 0);
    AiThinkContext c49 = Context(healer, t, Case{"", 49, false, {}, {}, 0, 0, 8});
    AiControlRecord* h = AiGeneralGetRecord(healer);
    for (const std::int32_t until : {kLater, -100})
    {
        h->param[2] = until;
        MonsterSetMode(Game(), healer, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), healer, MONSTER_EVENT_AI, 0);
        AiThink49(Game(), healer, &c49);
        EXPECT_EQ(healer->mode == MONMODE_SKILL2, until < 0) << until;
    }
    EXPECT_EQ(h->param[2], static_cast<std::int32_t>(Now()) + 20);
}
} // namespace
