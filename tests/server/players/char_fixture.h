// The sample data tables loaded from the build's staged sample set, item units made from
// its item codes, and characters built from them: a new one and one that fills every section.
#pragma once

#include "support/sample_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "server/char_image.h"
#include "support/program_folder.h"
#include "tables/data_tbls.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/master_load.h"
#include "tables/skills.h"
#include "util/excel_index.h"
#include "util/library.h"

// The staged sample game data beside the test programs.
inline std::string CharSampleDataFolder() { return SampleDataFolderOfTests(); }

// The checksum made right again after a test changed the bytes; the size field is left.
inline void CharMendChecksum(std::vector<std::uint8_t>& image)
{
    WriteLe32(image.data() + 12, CharImageChecksum(image.data(), std::uint32_t(image.size())));
}
// The size and checksum fields made right again after a test changed the bytes.
inline void CharReseal(std::vector<std::uint8_t>& image)
{
    WriteLe32(image.data() + 8, std::uint32_t(image.size()));
    CharMendChecksum(image);
}

class CharTables : public testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = CharSampleDataFolder();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    }
    void TearDown() override
    {
        for (auto it = units_.rbegin(); it != units_.rend(); ++it)
        {
            Unit* u = *it;
            if (u->inventory)
            {
                InventoryUnlinkAllItems(u->inventory);
                InventoryFree(u->inventory);
            }
            ItemsFreeData(0, u);
            UnitsFreeStaticPosition(u);
            UnitsFree(u);
        }
        units_.clear();
        DataTblsFreeAllTables();
    }

    // An item of the code at a place: mode, x, y, body location, page.
    Unit* item(const char* code, std::uint32_t mode, std::uint32_t x = 0, std::uint32_t y = 0,
               std::uint32_t bodyLoc = 0, std::uint8_t page = 0)
    {
        Unit* unit = UnitsAlloc(0, UNIT_ITEM);
        unit->unitId = nextId_++;
        const std::int32_t index = DataTblsGetItemIndexFromCode(ExcelMakeCode(code));
        EXPECT_GE(index, 0) << code;
        unit->classId = std::uint32_t(index);
        ItemsAllocData(0, unit);
        UnitsAllocStaticPosition(unit);
        StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
        units_.push_back(unit);
        unit->mode = mode;
        UnitsSetStaticX(unit, x);
        UnitsSetStaticY(unit, y);
        ItemsSetBodyLoc(unit, bodyLoc);
        ItemsSetInvPage(unit, page);
        ItemsSetQuality(unit, 2);
        ItemsSetItemLevel(unit, 12);
        ItemsSetVersion(unit, 101);
        ItemsSetFlag(unit, ITEMFLAG_IDENTIFIED, 1);
        unit->initSeed = 0x1234 + unit->unitId;
        return unit;
    }
    void socket(Unit* holder, Unit* gem)
    {
        if (!holder->inventory)
            holder->inventory = InventoryAlloc(0, holder);
        gem->mode = 6;
        // The holder has a socket for it, as every holder of a played save does.
        ItemsSetSocketCountRaw(holder, InventoryGetSocketedCount(holder->inventory) + 1);
        ASSERT_EQ(InventoryAddSocketedItem(holder->inventory, gem), 1);
    }
    // The item's save record with its socketed items, as a player's save holds it.
    // The writer's summary must be the one the reader finds.
    CharItem record(Unit* unit)
    {
        CharItem made;
        EXPECT_TRUE(CharItemFromUnit(unit, &made));
        CharItem out;
        std::uint32_t at = 0;
        std::string why;
        EXPECT_TRUE(CharReadItemRecord(made.bytes.data(), std::uint32_t(made.bytes.size()), &at, 96, &out, &why))
            << why;
        EXPECT_EQ(at, made.bytes.size());
        EXPECT_EQ(out.code, made.code);
        EXPECT_EQ(out.mode, made.mode);
        EXPECT_EQ(out.bodyLoc, made.bodyLoc);
        EXPECT_EQ(out.x, made.x);
        EXPECT_EQ(out.innerCount, made.innerCount);
        return out;
    }

    static std::int32_t classSkill(int charClass, int index)
    {
        return index < DataTblsGetClassSkillCount(charClass) ? DataTblsGetClassSkillList(charClass)[index] : -1;
    }
    // A class whose skills include the skill, or -1.
    static int classHolding(std::int32_t skill)
    {
        for (int c = 0; c < CHAR_CLASSES; ++c)
            for (int i = 0; i < DataTblsGetClassSkillCount(c); ++i)
                if (DataTblsGetClassSkillList(c)[i] == skill)
                    return c;
        return -1;
    }

    // A played character: stats, skills, hotkeys, quests, waypoints, introductions, items in
    // every place, a socketed weapon, a corpse, and in an expansion character a hireling
    // with items and (when the class has the golem skill) a golem item.
    CharImage rich(int charClass, bool expansion)
    {
        CharImage c;
        std::snprintf(c.name, sizeof c.name, "Aldric");
        c.charClass = std::uint8_t(charClass);
        c.status = 0x0300 | (expansion ? CHAR_STATUS_EXPANSION : 0);
        c.level = 23;
        c.saveFlags = 1;
        c.headerValue44 = 0xCAFE0001;
        c.mapSeed = 0x5EED1234;
        c.progress[0] = 0x82;
        c.saveBytes[0] = 7;
        for (int i = 0; i < 16; ++i)
            c.appearance[i] = std::uint8_t(i);
        c.hotkeys[0] = CharMakeHotkey(classSkill(charClass, 0), 0, 0);
        c.hotkeys[3] = CharMakeHotkey(classSkill(charClass, 1), 1, 2);
        c.activeSkills[0] = CharMakeHotkey(0, 1, 0);
        c.activeSkills[1] = CharMakeHotkey(classSkill(charClass, 0), 0, 0);
        for (int d = 0; d < CHAR_DIFFICULTIES; ++d)
        {
            for (int i = 0; i < CHAR_QUEST_RECORD_BYTES; ++i)
                c.quests[d][i] = std::uint8_t(i * 7 + d);
            c.waypoints[d][0] = 0x02;
            c.waypoints[d][1] = 0x01;
            c.waypoints[d][2] = std::uint8_t(0x0F >> d);
            c.introduced[d][1] = 0xA5;
            c.news[d][2] = 0x5A;
        }
        c.stats = {{0, 0, 55},      {1, 0, 20},      {2, 0, 40},  {3, 0, 35},      {4, 0, 3},    {5, 0, 1},
                   {6, 0, 90 << 8}, {7, 0, 90 << 8}, {12, 0, 23}, {13, 0, 123456}, {14, 0, 5000}};
        c.skills.assign(std::size_t(CharClassSkillCount(charClass)), 0);
        for (std::size_t i = 0; i < c.skills.size(); i += 3)
            c.skills[i] = std::uint8_t(1 + i % 20);
        Unit* weapon = item("axe", 1, 0, 0, 4);
        socket(weapon, item("gcv", 6));
        c.items = {record(item("cap", 0, 2, 1)), record(weapon), record(item("rin", 1, 0, 0, 6)),
                   record(item("hp1", 2, 3)), record(item("amu", 4))};
        c.hasCorpse = true;
        c.corpseX = 5120;
        c.corpseY = 4388;
        c.corpseItems = {record(item("hax", 1, 0, 0, 4)), record(item("rin", 0, 1, 1))};
        c.expansionSections = expansion;
        if (expansion)
        {
            c.hireling = {0, 0x7777, 3, 1, 5000};
            c.hirelingItems = {record(item("cap", 1, 0, 0, 1))};
            const int golemClass = classHolding(90);
            if (golemClass == charClass)
            {
                for (int i = 0; i < DataTblsGetClassSkillCount(charClass); ++i)
                    if (DataTblsGetClassSkillList(charClass)[i] == 90)
                        c.skills[std::size_t(i)] = 4;
                c.hasGolemItem = true;
                c.golemItem = record(item("axe", 3));
            }
        }
        return c;
    }

    std::vector<Unit*> units_;
    std::uint32_t nextId_ = 100;
    ProgramFolderScope folder_;
};
