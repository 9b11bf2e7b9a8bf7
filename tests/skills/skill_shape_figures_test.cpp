// The sample's shapes change the hero's figures: each stat its shape gives rises while the
// hero wears the shape and falls back when it leaves it.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "skills/skills_shapeshifter.h"

namespace
{
// Casts each of the sample's two shape skills twice at level 4: the first cast gives the shape,
// the second takes it off. The stats to compare come from the skill's own row, so the test holds
// no figures of its own.
constexpr std::int32_t kBearForm = 230, kWolfForm = 231;

class SkillShapeFiguresTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
    }
    // The sample's shape skill of the state.
    static std::int32_t ShapeSkillOf(std::int32_t wanted)
    {
        // A shape skill is known by its do function, 116, together with the state it gives.
        // Without a match the result is -1, which the caller's check for an id above 0 stops.
        for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
            if (const SkillsRecord* r = DataTblsGetSkillsRecord(id);
                r && r->wSrvdofunc == 116 && r->wAurastate == wanted)
                return id;
        return -1;
    }
};
} // namespace

TEST_F(SkillShapeFiguresTest, EachShapeRaisesItsFiguresAndLeavingItRestoresThem)
{
    for (std::int32_t shape : {kBearForm, kWolfForm})
    {
        SCOPED_TRACE(shape);
        const std::int32_t skill = ShapeSkillOf(shape);
        ASSERT_GT(skill, 0);
        const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
        Unit* p = Caster(60, 10, skill, 4);
        std::vector<std::pair<std::int32_t, std::int32_t>> before;
        // The row's stats end at the first 0xFFFF or after six slots. They are read before the
        // first cast, because the last loop wants exactly these values back.
        for (int i = 0; i < 6 && row->wAurastat[i] != 0xFFFF; ++i)
            before.emplace_back(row->wAurastat[i], StatsGetUnitStat(p, row->wAurastat[i], 0));
        EXPECT_GE(before.size(), 3u) << "life or speed, and more, for the shape";
        ASSERT_EQ(SkillsDoToggleShapeState(Game(), p, skill, 4), 1);
        for (auto [stat, value] : before)
            EXPECT_GT(StatsGetUnitStat(p, stat, 0), value) << "stat " << stat;
        EXPECT_EQ(SkillsDoToggleShapeState(Game(), p, skill, 4), 0) << "the same skill leaves the shape";
        for (auto [stat, value] : before)
            EXPECT_EQ(StatsGetUnitStat(p, stat, 0), value) << "stat " << stat;
    }
}
