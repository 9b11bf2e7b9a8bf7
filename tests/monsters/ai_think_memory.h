// A think run by hand on a monster the test keeps, for the cases that follow a monster's memory
// over several thinks or need other units around it.
#pragma once

#include "ai_think_fixture.h"
#include "server/unit_anim_events.h"

class AiThinkMemoryTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
        looks->dwModeFlags |= 1u << MONMODE_SKILL3 | 1u << MONMODE_SKILL4;
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        for (std::int16_t& skill : Row(0)->nSkill)
            skill = -1;
        Game()->difficulty = 0;
    }
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
    // A monster of the class with the row, at (x, y), with nothing queued.
    Unit* Brain(std::uint16_t row, int x = 50, int y = 20, std::uint32_t cls = 0)
    {
        Row(cls)->wAI = row;
        Unit* m = Spawn(cls, x, y);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        return m;
    }
    Unit* Target(int x, int y = 20)
    {
        Unit* t = Player(x, y);
        PrepareTarget(t);
        return t;
    }
    void Group(Unit* leader, Unit* member)
    {
        AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
        AiGeneralSetTarget(Game(), member, leader->unitId, UNIT_MONSTER, 1, 0);
        AiGeneralAddMinion(Game(), leader, member);
    }
    // One think of the monster's row; neutral first unless the test set another mode.
    void Think(Unit* m, Unit* t, std::int32_t d, bool melee = false, bool neutral = true)
    {
        if (neutral)
            MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        const MonStatsRecord* r = Row(static_cast<std::int32_t>(m->classId));
        AiThinkContext context{AiGeneralGetRecord(m), t, d,
                               melee ? 1 : 0,         r, DataTblsGetMonStats2Record(r->wMonStatsEx)};
        AiGetMainRow(r->wAI)->thinkFunc(Game(), m, &context);
        // The others stand as the test left them (units made by Brain wait for their think).
        EXPECT_FALSE(AiIsFrozenMonster(Game(), m)) << "row " << r->wAI;
    }
    static std::int32_t& P(Unit* m, int n) { return AiGeneralGetRecord(m)->param[n - 1]; }
};
