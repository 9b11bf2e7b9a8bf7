// The berserker's hurl of its weapon's missile (do 74): a thrown potion is lobbed, so it comes
// down at its target (its flight's frames follow the distance), any other weapon flies its
// missile's own course; a weapon that names no missile hurls nothing.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "server/items/item_create.h"
#include "server/server_units.h"
#include "skills/skills_berserker.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
// Arms a berserker with one item, aims its path at a point, hurls, and reads the starting frame of
// the missile that appears. Comparing that frame at two distances tells a lob from a straight
// flight. Holding prepares both the wearer and the item's table record, and LastMissile finds the
// result among the rooms' units.
constexpr std::int32_t kHurl = 544;
constexpr std::uint32_t kBerserker = 4;

class SkillWeaponMissileTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
    }
    // A berserker holding one item of the code in its right hand as its weapon.
    Unit* Holding(const char* code, std::int16_t missile)
    {
        Unit* p = MakePlayer(50, 10, nullptr, kBerserker);
        SUnitSetAlignment(p, 2, 0);
        // The list must exist before a skill's level can be set, so one is allocated only if the
        // player came without it.
        p->skills = p->skills ? p->skills : SkillsAllocList(p->pool);
        SkillsSetBaseLevel(p, kHurl, 1, 0);
        Use(p, kHurl);
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode(code));
        Unit* item = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceItem(p->inventory, item, INVENTORY_RIGHT_HAND, 0, INVENTORY_BODY_GRID, 0), 1);
        ItemsSetBodyLoc(item, INVENTORY_RIGHT_HAND);
        ItemsSetOwnerId(item, p->unitId);
        item->mode = ITEM_MODE_WORN;
        // The inventory names its weapon by unit id, so wearing the item is not enough on its own.
        p->inventory->weaponId = item->unitId;
        // Written to the record of the item's whole class, so each call decides the missile anew;
        // the last check uses this to turn the knife's off with 0.
        const_cast<ItemsRecord*>(ItemsGetBaseRecord(item))->nMissileType = missile;
        return p;
    }
    // Takes the highest unit id as the newest missile, and returns null if the rooms hold none.
    Unit* LastMissile()
    {
        Unit* last = nullptr;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE && (!last || u->unitId > last->unitId))
                    last = u;
        return last;
    }
};

TEST_F(SkillWeaponMissileTest, AThrownPotionIsLobbedToItsTargetAndAKnifeFliesItsMissilesCourse)
{
    const std::int32_t missile = AnyMissile();
    ASSERT_GT(missile, 0);
    struct Case
    {
        const char* code;
        bool lobbed;
    };
    for (const Case& c : {Case{"gpl", true}, Case{"tkf", false}})
    {
        SCOPED_TRACE(c.code);
        std::vector<std::int32_t> frames;
        for (const int distance : {4, 16})
        {
            Unit* p = Holding(c.code, static_cast<std::int16_t>(missile));
            ASSERT_NE(p, nullptr);
            // No target unit may remain, so that the point set next is what the hurl aims at.
            PathSetTargetUnit(UnitsGetPath(p), nullptr);
            PathSetTarget(UnitsGetPath(p), 50 + distance, 10);
            // Missiles from earlier rounds are not removed here, so the count is compared with its
            // value just before the hurl.
            const std::int32_t before = MissileCount();
            ASSERT_EQ(SkillsDoWeaponMissile(Game(), p, kHurl, 1), 1);
            ASSERT_EQ(MissileCount(), before + 1);
            frames.push_back(MissileGetCurrentFrame(LastMissile()));
            // Frees the spot, since the next round makes its player at the same place.
            SUnitRemoveUnit(Game(), p);
        }
        if (c.lobbed)
            EXPECT_LT(frames[0], frames[1]) << "a lob's flight lasts as far as its target";
        else
            EXPECT_EQ(frames[0], frames[1]) << "a straight missile's course is its own";
    }
    Unit* p = Holding("tkf", 0);
    ASSERT_NE(p, nullptr);
    PathSetTarget(UnitsGetPath(p), 56, 10);
    EXPECT_EQ(SkillsDoWeaponMissile(Game(), p, kHurl, 1), 0) << "a weapon without a missile hurls nothing";
}
} // namespace
