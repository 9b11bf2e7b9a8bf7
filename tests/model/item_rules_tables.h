// The item tables with what the item rules also read: skills with costs, an unnamed
// vendor (monster class -1), belts, inventory layouts (page 0 of every class 10 x 4,
// monsters 10 x 4), difficulty levels and a book row, plus helpers that equip and stock.
#pragma once

#include <string>

#include "item_tables.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "tables/general_tables.h"
#include "tables/items/item_lists.h"
#include "tables/layout_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/skills.h"

class ItemRules : public ItemTables
{
  protected:
    static constexpr std::int32_t kVendor = -1;

    void SetUp() override
    {
        ItemTables::SetUp();
        putText("monstats", "Id\nzombie\n");
        putText("skilldesc", "skilldesc\nattack\n");
        // cost mult 2048 doubles, cost add 10
        putText("skills", "skill\treqlevel\tmaxlvl\tcost mult\tcost add\n"
                          "sk0\t1\t20\t1024\t0\n"
                          "sk1\t6\t20\t2048\t10\n"
                          "sk2\t12\t4\t512\t100\n");
        putText("npc", "npc\tsell mult\tbuy mult\trep mult\tquestflag A\tquestsellmult A\tquestbuymult A\t"
                       "questrepmult A\tmax buy\tmax buy (N)\tmax buy (H)\n"
                       "\t2048\t256\t1024\t3\t512\t2048\t512\t5000\t10000\t20000\n");
        std::string belts = "numboxes\n";
        for (int i = 0; i < 15; ++i)
            belts += std::to_string(i == 2 ? 4 : i == 1 ? 8 : i == 0 ? 12 : 4) + "\n";
        putText("belts", belts);
        std::string inventory = "invLeft\tgridX\tgridY\n";
        for (int i = 0; i < 32; ++i)
            inventory += std::to_string(i) + "\t10\t4\n";
        putText("inventory", inventory);
        putText("difficultylevels", "ResistPenalty\tGambleUber\tGambleUltra\n0\t20\t40\n0\t20\t40\n0\t20\t40\n");
        putText("books", "name\tcostpercharge\n\t25\n");
        ASSERT_EQ(DataTblsLoadSkills(nullptr), 1);
        ASSERT_EQ(DataTblsLoadNpc(nullptr), 1);
        ASSERT_EQ(DataTblsLoadBelts(nullptr), 1);
        ASSERT_EQ(DataTblsLoadInventory(nullptr), 1);
        ASSERT_EQ(DataTblsLoadDifficultyLevels(nullptr), 1);
        ASSERT_EQ(DataTblsLoadBooks(nullptr), 1);
    }
    void TearDown() override
    {
        ItemTables::TearDown();
        DataTblsFreeBooks();
        DataTblsFreeDifficultyLevels();
        DataTblsFreeInventory();
        DataTblsFreeBelts();
        DataTblsFreeNpc();
        DataTblsFreeSkills();
    }

    // A unit with an inventory of its own.
    Unit* holder(std::uint32_t type, std::uint32_t id, std::uint32_t classId = 0)
    {
        Unit* u = unit(type, id);
        u->classId = classId;
        EXPECT_NE(InventoryAlloc(0, u), nullptr);
        return u;
    }
    // Identified, at normal quality, at item level 1.
    Unit* plain(const char* code)
    {
        Unit* it = item(code);
        ItemsSetQuality(it, ITEM_QUALITY_NORMAL);
        ItemsSetFlag(it, ITEMFLAG_IDENTIFIED, 1);
        ItemsSetVersion(it, ITEMS_VERSION_EXPANSION);
        return it;
    }
    void wear(Unit* who, Unit* it, std::int32_t location)
    {
        ASSERT_EQ(InventoryPlaceItem(who->inventory, it, location, 0, INVENTORY_BODY_GRID, -1), 1);
        ItemsSetBodyLoc(it, static_cast<std::uint32_t>(location));
        it->mode = ITEM_MODE_EQUIPPED;
    }
};
