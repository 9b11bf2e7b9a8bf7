// The shadowblade's shadow as the sample data gives it: it lives the frames of its lifetime
// calc beside its caster and then the timed-life modifier takes it away.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "server/pets/pets.h"
#include "server/timed_events.h"
#include "skills/skills_shadowblade_summons.h"

namespace
{
// Summons the shadow of the sample skill whose server do function is 49, then steps the game frame
// by frame to see it live up to its evaluated lifetime and not beyond. The fixture finds the clone
// by its owner in the rooms' unit lists. The test then keeps the clone's id instead of its
// pointer, since the unit may be gone once frames have run.
class SkillShadowbladeSampleTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
    }
    Unit* ShadowOf(Unit* caster)
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && u->ownerId == caster->unitId)
                    return u;
        return nullptr;
    }
};

TEST_F(SkillShadowbladeSampleTest, TheSamplesShadowLivesItsLifetimeAndIsThenTakenAway)
{
    std::int32_t shadow = -1;
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount() && shadow < 0; ++id)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(id); row && row->wSrvdofunc == 49)
            shadow = id;
    ASSERT_GE(shadow, 0);
    Unit* p = Caster(60, 10, shadow, 1);
    // Set before the lifetime is evaluated and the shadow summoned, so both work from a level 12
    // caster.
    StatsSetUnitStat(p, kStatLevel, 12, 0);
    Use(p, shadow);
    PathSetTarget(UnitsGetPath(p), 63, 10);
    const std::int32_t lifetime = SkillsEvaluateCalc(p, DataTblsGetSkillsRecord(shadow)->nAuralencalc, shadow, 1);
    ASSERT_GT(lifetime, 0) << "the sample's shadow is timed";
    const std::uint32_t start = Game()->frameCount;
    ASSERT_EQ(SkillsDoSummonShadow(Game(), p, shadow, 1), 1);
    Unit* clone = ShadowOf(p);
    ASSERT_TRUE(clone);
    const std::uint32_t id = clone->unitId;
    // Frames run up to just before its end, then past it.
    auto runTo = [&](std::uint32_t frame)
    {
        // The count moves first, so events due on the new frame run in the same pass. With a
        // lifetime of 100 the first call stops 99 frames after the start and the second goes on to
        // 130.
        while (Game()->frameCount - start < frame)
        {
            ++Game()->frameCount;
            EventsRunFrame(Game());
        }
    };
    runTo(static_cast<std::uint32_t>(lifetime) - 1);
    Unit* still = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    ASSERT_TRUE(still) << "alive until its time";
    EXPECT_FALSE(SUnitIsDead(still));
    runTo(static_cast<std::uint32_t>(lifetime) + 30);
    Unit* after = SUnitFindUnit(Game(), UNIT_MONSTER, id);
    EXPECT_TRUE(!after || SUnitIsDead(after)) << "gone once its time is up";
    PlayerPetsFreeLists(Game(), p);
}
} // namespace
