// Monsters of populated field levels of the sample act wear their monequip items: the fallen
// imps and bone guards of Thornwood and Stoneridge hold a base item in the right hand, and the
// item audit sees each made once, held by its monster and gone with it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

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
#include "server/audit.h"
#include "server/items/item_units.h"
#include "server/server_units.h"
#include "server/room_population.h"
#include "skills/skills_install.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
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

// The audit of a game whose monsters were equipped, the units removed as a game's end does.
TEST_F(SkillMonsterEquipTest, TheAuditSeesEachWornItemMadeOnceHeldByItsMonsterAndGoneWithIt)
{
    constexpr std::uint32_t kBoneGuard = 3, kFallenImp = 6;
    TempDir dir;
    const std::string path = dir.file("audit.txt");
    ASSERT_TRUE(AuditOpen(path.c_str()));
    AuditGameOpened(Game());
    int wearing = 0;
    for (std::int32_t levelId : {3, 4})
        for (std::uint32_t classId : {kFallenImp, kBoneGuard})
            wearing += Worn(levelId, classId).second;
    AuditFrame(Game());
    SUnitRemoveAllUnits(Game());
    AuditGameClosed(Game());
    AuditClose();
    ASSERT_GT(wearing, 0);

    // item id -> what the audit said of it: made, the holders written, destroyed
    struct Seen
    {
        int made = 0, destroyed = 0;
        std::string holder;
    };
    std::map<unsigned, Seen> items;
    std::istringstream in(SlurpFile(path));
    std::string line;
    int byMonster = 0;
    while (std::getline(in, line))
    {
        std::istringstream f(line);
        std::string kind, holder;
        unsigned game = 0, id = 0;
        f >> kind >> game >> id;
        Seen& seen = items[id];
        if (kind == "create")
            ++seen.made;
        else if (kind == "owner" && (f >> holder))
        {
            EXPECT_EQ(seen.made, 1) << line;
            EXPECT_EQ(seen.destroyed, 0) << line;
            seen.holder = holder;
            byMonster += holder == "monster";
        }
        else if (kind == "destroy")
        {
            EXPECT_EQ(seen.destroyed, 0) << "destroyed twice: " << line;
            ++seen.destroyed;
        }
        else if (kind == "save")
            ADD_FAILURE() << "a monster's item saved: " << line;
    }
    EXPECT_GE(byMonster, wearing);
    for (const auto& [id, seen] : items)
        if (id != 0)
        {
            EXPECT_EQ(seen.made, 1) << id;
            EXPECT_EQ(seen.destroyed, 1) << "every item went with the game: " << id;
        }
}
} // namespace
