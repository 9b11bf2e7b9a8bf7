// Monsters of populated field levels of the sample act wear their monequip items: the fallen
// imps and bone guards of Thornwood and Stoneridge hold a base item in the right hand.
#include <gtest/gtest.h>

#include "../server/players/generated_act_fixture.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "monsters/monsters_install.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_region.h"
#include "server/items/item_units.h"
#include "server/room_population.h"
#include "skills/skills_install.h"
#include "tables/items/items.h"

namespace
{
class SkillMonsterEquipTest : public GeneratedActTest
{
  protected:
    void SetUp() override
    {
        GeneratedActTest::SetUp();
        ItemsInstallUnitHooks();
        MonstersInstall();
        SkillsInstall();
        GameSetRoomPopulator(MonstersOnRoomActivated);
        MonsterRegionCreateAll(Game());
    }
    void TearDown() override
    {
        MonsterRegionFreeAll(Game());
        GeneratedActTest::TearDown();
        GameSetRoomPopulator(nullptr);
        SkillsUninstall();
        MonstersUninstall();
    }
    // Every room of the level built and populated; the monsters of the class, and how many
    // hold an item in the right hand.
    std::pair<int, int> Worn(std::int32_t levelId, std::uint32_t classId)
    {
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        if (!level || (!level->firstRoom && !DrlgInitLevel(level)))
            return {-1, -1};
        int seen = 0, wearing = 0;
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        {
            if (!DrlgComputeNearRooms(act_->pool, r))
                continue;
            DungeonRoom* room = DrlgRoomEnsureBuilt(r);
            if (!room)
                continue;
            GamePopulateRoom(Game(), room);
            for (Unit* u = room->units; u; u = u->nextInRoom)
            {
                if (u->unitType != UNIT_MONSTER || u->classId != classId)
                    continue;
                ++seen;
                Unit* item =
                    u->inventory ? InventoryGetItemAtBodyLoc(u->inventory, INVENTORY_RIGHT_HAND) : nullptr;
                if (item && DataTblsGetItemRecordByCode(ItemsGetCode(item), nullptr))
                    ++wearing;
            }
        }
        return {seen, wearing};
    }
};

TEST_F(SkillMonsterEquipTest, PopulatedFieldMonstersWearTheirMonequipItems)
{
    // The regions pick a share of each level's list: the classes are counted over both levels.
    constexpr std::uint32_t kBoneGuard = 3, kFallenImp = 6;
    int seen = 0, wearing = 0;
    for (std::int32_t levelId : {3, 4})
        for (std::uint32_t classId : {kFallenImp, kBoneGuard})
        {
            const auto [n, worn] = Worn(levelId, classId);
            seen += n, wearing += worn;
        }
    EXPECT_GT(seen, 0);
    EXPECT_EQ(wearing, seen);
}
} // namespace
