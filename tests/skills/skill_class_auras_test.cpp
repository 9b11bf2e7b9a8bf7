// Every class of the sample holds a right-hand aura: selected on the right hand it puts its
// state on the player at once, and a plain skill selected after it takes the state away.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/units/unit_states.h"
#include "skills/skills_learning.h"

namespace
{
class SkillClassAurasTest : public SkillTest
{
};

TEST_F(SkillClassAurasTest, EveryClassHasARightHandAuraThatSelectionStartsAndStops)
{
    for (std::int32_t playerClass = 0; playerClass < 7; ++playerClass)
    {
        SCOPED_TRACE(playerClass);
        const std::uint16_t* list = DataTblsGetClassSkillList(playerClass);
        const std::int32_t count = DataTblsGetClassSkillCount(playerClass);
        ASSERT_TRUE(list);
        std::int32_t aura = -1;
        for (std::int32_t i = 0; i < count && aura < 0; ++i)
        {
            const SkillsRecord* row = DataTblsGetSkillsRecord(list[i]);
            if (row && DataTblsSkillHasFlag(row, SKILLS_FLAG_AURA) && row->wAurastate != 0xFFFF &&
                row->wAurastate > 0 && SkillsGetDoFunc(row->wSrvdofunc))
                aura = list[i];
        }
        ASSERT_GE(aura, 0) << "no aura in the class's list";
        const SkillsRecord* row = DataTblsGetSkillsRecord(aura);
        EXPECT_GE(row->nMaxlvl, 1);
        EXPECT_GT(row->nReqlevel, 0);
        const std::int32_t state = row->wAurastate;
        Unit* p = Caster(10 + 4 * playerClass, 10, aura);
        SkillsSetBaseLevel(p, 0, 1, 0);
        SkillsChangeUnitSkill(p, 0, aura, SKILLS_OWN_SKILL);
        EXPECT_TRUE(StatesHasState(p, state));
        SkillsChangeUnitSkill(p, 0, 0, SKILLS_OWN_SKILL);
        EXPECT_FALSE(StatesHasState(p, state));
    }
}
} // namespace
