// Every class of the sample's monster table answers to its own name: a name repeated further
// down would give every later class the number of the one before it, so that a summon, a
// superunique or a minion named by its class would come as another.
#include "monster_fixture.h"

namespace
{
class MonsterNamesTest : public MonsterTest
{
};

TEST_F(MonsterNamesTest, EveryClassAnswersToItsOwnName)
{
    const std::int32_t count = DataTblsGetMonStatsCount();
    ASSERT_GT(count, 851);
    for (std::int32_t cls = 0; cls < count; ++cls)
        EXPECT_EQ(Row(cls)->wId, cls) << "class " << cls;
}
} // namespace
