// The sample's levels hold their populations at every difficulty: a level whose normal list
// puts classes in its region has classes there in nightmare and hell too, drawn from the
// same kinds the level lists (the harder lists were once short, and empty in the second act).
#include "monster_fixture.h"

#include <set>

#include "monsters/monster_region.h"
#include "tables/levels.h"

namespace
{
class MonsterRegionDifficultyTest : public MonsterTest
{
};

std::set<std::int16_t> sListed(const std::int16_t* list, int n) { return std::set<std::int16_t>(list, list + n); }

TEST_F(MonsterRegionDifficultyTest, EveryPopulatedLevelIsPopulatedAtTheHarderDifficulties)
{
    int checked = 0;
    for (int difficulty = 1; difficulty <= 2; ++difficulty)
    {
        SCOPED_TRACE(difficulty);
        for (std::uint32_t seed : {1u, 7u})
        {
            MonsterRegionTable* normal = MonsterRegionCreateLevels(seed, 0, 1);
            MonsterRegionTable* hard = MonsterRegionCreateLevels(seed, difficulty, 1);
            ASSERT_TRUE(normal && hard);
            for (std::int32_t id = 1; id < normal->count && id < hard->count; ++id)
            {
                const MonsterRegion* n = MonsterRegionGet(normal, id);
                const MonsterRegion* h = MonsterRegionGet(hard, id);
                const LevelsRecord* lv = DataTblsGetLevelRecord(id);
                if (!n || !h || !lv || n->listedCount == 0)
                    continue;
                SCOPED_TRACE(id);
                ++checked;
                EXPECT_EQ(h->listedCount, n->listedCount);
                const std::set<std::int16_t> normalList = sListed(lv->wMon, lv->nNumNormMon);
                const std::set<std::int16_t> hardList = sListed(lv->wNMon, lv->nNumNMon);
                EXPECT_EQ(hardList, normalList) << "the harder list names the level's own classes";
            }
            MonsterRegionFreeTable(normal);
            MonsterRegionFreeTable(hard);
        }
    }
    EXPECT_GT(checked, 20);
}
} // namespace
