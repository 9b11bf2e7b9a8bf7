// The monsters' corpse burst: every corpse within its radius bursts once with the corpse
// burst's own blast, the radius growing with the level; the living and the far stay whole.
#include <gtest/gtest.h>

#include <vector>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "skills/skills_berserker.h"
#include "skills/skills_monster_seize.h"

namespace
{
// Row 321 sets the reach and row 285 the blast; corpses are then laid on both sides of the
// expected edge, and the burst runs once for each level. The corpse-gone state tells which of them
// burst.
constexpr std::int32_t kSkill = 321, kBurst = 285;

class SkillCorpseBurstTest : public SkillTest
{
  protected:
    Unit* Corpse(int x)
    {
        Unit* m = Spawn(0, x, 10);
        // Mode 12 together with no life makes the spawned monster a corpse.
        m->mode = 12;
        StatsSetUnitStat(m, kStatLife, 0, 0);
        return m;
    }
};

TEST_F(SkillCorpseBurstTest, EveryCorpseInReachBurstsOnceAndTheReachGrowsWithTheLevel)
{
    SkillsRecord* row = PlainRow(kSkill);
    // The reach is 8 at level 1 and 3 more at level 2. From x 50 that takes in 58 but not 59, then
    // 61 but not 62.
    row->nParam[4] = 8, row->nParam[5] = 3;
    SkillsRecord* burst = PlainRow(kBurst);
    burst->nAurarangecalc = Compile("4");
    burst->nCalc[0] = burst->nCalc[1] = Compile("50");
    struct Case
    {
        std::int32_t level;
        std::vector<int> burst, whole; // corpses' x, the caster standing at 50
    } cases[] = {
        {1, {54, 58}, {59, 62}},
        {2, {54, 61}, {62}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Unit* caster = Spawn(0, 50, 10);
        std::vector<Unit*> near, far;
        for (int x : c.burst)
            near.push_back(Corpse(x));
        for (int x : c.whole)
            far.push_back(Corpse(x));
        // It stands nearer to the caster than the corpses do, so only being alive can spare it.
        Unit* living = Spawn(0, 52, 10);
        EXPECT_EQ(SkillsDoBurstCorpsesAround(Game(), caster, kSkill, c.level), 1);
        for (Unit* u : near)
            EXPECT_TRUE(StatesHasState(u, SKILLS_STATE_CORPSE_GONE));
        for (Unit* u : far)
            EXPECT_FALSE(StatesHasState(u, SKILLS_STATE_CORPSE_GONE));
        EXPECT_FALSE(StatesHasState(living, SKILLS_STATE_CORPSE_GONE));
        EXPECT_FALSE(StatesHasState(caster, SKILLS_STATE_CORPSE_GONE));
        // Corpses left lying would be within reach of the next level's burst.
        for (Unit* u : near)
            SUnitRemoveUnit(Game(), u);
        for (Unit* u : far)
            SUnitRemoveUnit(Game(), u);
        SUnitRemoveUnit(Game(), living);
        SUnitRemoveUnit(Game(), caster);
    }
}
} // namespace
