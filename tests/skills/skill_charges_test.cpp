// Skills an item grants through charges: the target check refuses a used-up item without
// falling back, each completed use takes one charge and the charges never go below 0.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/items/item_props.h"
#include "skills/skills_input.h"
#include "server/items/item_create.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
constexpr std::int32_t kSkill = 319;

class SkillChargesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        SkillsRecord* row = PlainRow(kSkill);
        row->nMana = 4; // charges pay instead of mana
        row->nManashift = 8;
    }
    // An item of the player's with the skill at level 3 and these charges of at most 5.
    Unit* Charged(Unit* player, std::int32_t charges)
    {
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode("rin"));
        Unit* item = ItemsCreateItemFromClass(player, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item || !item->stats)
            return nullptr;
        StatList* list = StatsAllocList(item->pool, STATLIST_ITEM_PROPERTIES, 0, UNIT_ITEM, item->unitId);
        const std::uint16_t layer = static_cast<std::uint16_t>((kSkill << DataTblsGetStatParamBits()) + 3);
        StatsSetStatInList(list, SKILLS_STAT_CHARGES, 5 << 8 | charges, layer);
        StatsAddListToUnit(item, list, 1);
        item->ownerId = player->unitId;
        SkillsAddOwnedSkill(player, item->unitId, kSkill, 3, charges, 0);
        return item;
    }
    Skill* Granted(Unit* player, Unit* item) { return SkillsGetSkillByIdAndOwner(player, kSkill, item->unitId); }
};

TEST_F(SkillChargesTest, AUsedUpItemIsRefusedAndEachUseTakesOneCharge)
{
    Unit* p = Caster(50, 10, -1, 1, 0);
    Unit* item = Charged(p, 1);
    ASSERT_TRUE(item);
    Skill* s = Granted(p, item);
    ASSERT_TRUE(s);
    UnitsSetUsedSkill(p, s);
    EXPECT_TRUE(SkillsHasEnoughMana(p)) << "charges stand for mana";
    EXPECT_EQ(SkillsCheckSkillTarget(Game(), p), 1);
    std::int32_t charges = -1;
    EXPECT_TRUE(SkillsUseMana(Game(), p, kSkill, 3));
    ASSERT_TRUE(ItemModsFindSkillStat(item, kSkill, 3, &charges, nullptr));
    EXPECT_EQ(charges, 0);
    EXPECT_FALSE(SkillsUseMana(Game(), p, kSkill, 3)) << "no charge below 0";
    ASSERT_TRUE(ItemModsFindSkillStat(item, kSkill, 3, &charges, nullptr));
    EXPECT_EQ(charges, 0);
    p->mode = PLRMODE_CAST;
    EXPECT_EQ(SkillsCheckSkillTarget(Game(), p), 0);
    EXPECT_EQ(p->mode, PLRMODE_CAST) << "a used-up item refuses without the fallback";
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, nullptr, 60, 12), SKILLS_COMMAND_NO_CHARGES);
}
} // namespace
