// A missile launched by a skill takes its damage from the skill's own level formulas.
#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "skill_fixture.h"
#include "tables/missiles.h"

namespace
{
using SkillMissiles = SampleSkills;

TEST_F(SkillMissiles, ASkillMissileCarriesTheSkillsElementalDamageByLevel)
{
    // The sample's fire bolt: fire 4-8, plus 3 and 4 a level from level 2.
    Unit* caster = make(UNIT_PLAYER, 0);
    const std::int32_t bolt = skill("FlameBolt");
    SkillsSetBaseLevel(caster, bolt, 3, 0);
    const std::int32_t classId = DataTblsFindMissile("flamebolt");
    ASSERT_GE(classId, 0);
    Unit* missile = make(UNIT_MISSILE, static_cast<std::uint32_t>(classId), 50);
    MissileAllocData(missile);
    MissileDamage one{}, three{};
    MissileCalcDamage(&one, caster, nullptr, missile, 1);
    MissileCalcDamage(&three, caster, nullptr, missile, 3);
    constexpr int kFireMin = 3, kFireMax = 4;
    ASSERT_GT(one.word[kFireMin], 0) << "the skill's damage reaches the missile";
    // Whatever the shift, level 3 is (4 + 2 * 3) / 4 and (8 + 2 * 4) / 8 of level 1.
    EXPECT_EQ(three.word[kFireMin] * 4, one.word[kFireMin] * 10);
    EXPECT_EQ(three.word[kFireMax], one.word[kFireMax] * 2);
    EXPECT_EQ(three.word[kFireMin], SkillsGetElemMinDamage(caster, bolt, 3, 1));
    MissileFreeData(missile);
}
} // namespace
