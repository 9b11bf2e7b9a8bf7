// One full character image written and read (every section, forty items with sockets, a
// corpse, a hireling), beside a plain copy of its bytes as the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_stream.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/char_image.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{

// Every item unit made, freed at exit.
struct ItemUnits
{
    std::vector<Unit*> all;
    ~ItemUnits()
    {
        for (auto it = all.rbegin(); it != all.rend(); ++it)
        {
            if ((*it)->inventory)
            {
                InventoryUnlinkAllItems((*it)->inventory);
                InventoryFree((*it)->inventory);
            }
            // Item data and position are reached through the unit, so they go before the unit
            // itself.
            ItemsFreeData(0, *it);
            UnitsFreeStaticPosition(*it);
            UnitsFree(*it);
        }
    }
};
ItemUnits sMade;

// Needs the item tables loaded, since the code is looked up there; the benchmarks check that
// first. In sCharacter, mode 1 comes with a body location, mode 0 with a grid position, and mode 6
// is used for the gems put in sockets.
Unit* sItem(const char* code, std::uint32_t mode, std::uint32_t x, std::uint32_t y, std::uint32_t bodyLoc)
{
    Unit* unit = UnitsAlloc(0, UNIT_ITEM);
    // Noted here rather than in sRecord, so that the gems, which get no record of their own, are
    // freed too.
    sMade.all.push_back(unit);
    unit->classId = std::uint32_t(DataTblsGetItemIndexFromCode(ExcelMakeCode(code)));
    ItemsAllocData(0, unit);
    UnitsAllocStaticPosition(unit);
    StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    unit->mode = mode;
    UnitsSetStaticX(unit, x);
    UnitsSetStaticY(unit, y);
    ItemsSetBodyLoc(unit, bodyLoc);
    ItemsSetQuality(unit, 2);
    ItemsSetItemLevel(unit, 30);
    ItemsSetVersion(unit, 101);
    ItemsSetFlag(unit, ITEMFLAG_IDENTIFIED, 1);
    return unit;
}

// The units behind the character's records, in the order sRecord saw them. It stays empty until
// sCharacter has run.
std::vector<Unit*>& sUnits()
{
    static std::vector<Unit*> units;
    return units;
}

// Converts the unit as it stands at the call, so anything that belongs in the record must be set
// before. The order of calls matters: BM_CharImageWriteFromItemUnits finds each unit's list by its
// index.
CharItem sRecord(Unit* unit)
{
    sUnits().push_back(unit);
    CharItem out;
    CharItemFromUnit(unit, &out);
    return out;
}

// Built on the first call and shared unchanged afterwards. That call must come after the tables
// have loaded, because it makes items and asks for the class's skill count.
const CharImage& sCharacter()
{
    static const CharImage c = []
    {
        CharImage c;
        std::snprintf(c.name, sizeof c.name, "Benchmark");
        c.charClass = 5;
        c.status = CHAR_STATUS_EXPANSION | 0x0A00;
        c.level = 70;
        // Sixteen entries, from {0, 0, 100} to {15, 0, 115}.
        for (std::uint16_t s = 0; s < 16; ++s)
            c.stats.push_back({s, 0, 100 + s});
        c.skills.assign(std::size_t(CharClassSkillCount(5)), 3);
        Unit* weapon = sItem("axe", 1, 0, 0, 4);
        weapon->inventory = InventoryAlloc(0, weapon);
        for (int i = 0; i < 2; ++i)
        {
            Unit* gem = sItem("gcv", 6, 0, 0, 0);
            InventoryAddSocketedItem(weapon->inventory, gem);
        }
        c.items.push_back(sRecord(weapon));
        const char* codes[] = {"cap", "rin", "amu", "hp1", "hax"};
        // With the weapon these make forty carried items. Positions fill rows of ten without
        // repeating: i = 38 is an "hp1" at x 8, y 3.
        for (int i = 0; i < 39; ++i)
            c.items.push_back(sRecord(sItem(codes[i % 5], 0, std::uint32_t(i % 10), std::uint32_t(i / 10), 0)));
        c.hasCorpse = true;
        // Recorded after the forty carried items and before the hireling's, which gives this unit
        // index 40 and the hireling's 41.
        c.corpseItems = {sRecord(sItem("hax", 1, 0, 0, 4))};
        c.expansionSections = true;
        c.hireling = {0, 7, 1, 0, 9000};
        c.hirelingItems = {sRecord(sItem("cap", 1, 0, 0, 1))};
        return c;
    }();
    return c;
}

void BM_CharImageWrite(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
        return state.SkipWithError("the sample tables did not load");
    const CharImage& c = sCharacter();
    // Allocated once at the largest size, so the loop times the writing and not the buffer.
    std::vector<std::uint8_t> out(CHAR_IMAGE_LIMIT);
    std::uint32_t size = 0;
    for (auto _ : state)
    {
        size = CharImageWrite(c, out.data(), CHAR_IMAGE_LIMIT, 1, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    // A size of 0 means failure. Testing after the loop keeps the check out of the timing, and the
    // input is the same on every pass.
    if (size == 0)
        state.SkipWithError("the image was not written");
    state.counters["bytes"] = size;
}
BENCHMARK(BM_CharImageWrite);

// As a player's writer does it: every item through the item stream, then the image.
void BM_CharImageWriteFromItemUnits(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
        return state.SkipWithError("the sample tables did not load");
    // A copy, because the loop overwrites its item records while the other benchmarks share the
    // original. The call also makes sure sUnits is filled before the loop reads it.
    CharImage c = sCharacter();
    std::vector<std::uint8_t> out(CHAR_IMAGE_LIMIT);
    std::uint32_t size = 0;
    for (auto _ : state)
    {
        // The units in the order they were recorded: forty carried, one on the corpse, one
        // on the hireling.
        const std::vector<Unit*>& units = sUnits();
        for (std::size_t i = 0; i < units.size(); ++i)
        {
            // Index 39 goes to items[39], 40 to corpseItems[0] and 41 to hirelingItems[0]. The
            // limit of 40 must follow the number of carried items in sCharacter, or records land
            // in the wrong list or past its end.
            std::vector<CharItem>& list = i < 40 ? c.items : i == 40 ? c.corpseItems : c.hirelingItems;
            CharItemFromUnit(units[i], &list[i < 40 ? i : 0]);
        }
        size = CharImageWrite(c, out.data(), CHAR_IMAGE_LIMIT, 1, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    if (size == 0)
        state.SkipWithError("the image was not written");
    state.counters["bytes"] = size;
}
BENCHMARK(BM_CharImageWriteFromItemUnits);

void BM_CharImageRead(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
        return state.SkipWithError("the sample tables did not load");
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(sCharacter(), 1, nullptr);
    CharReadRules rules;
    // Goes with the image, which sCharacter marks with CHAR_STATUS_EXPANSION.
    rules.expansionGame = true;
    std::uint32_t code = 0;
    for (auto _ : state)
    {
        // A new object each pass, so nothing is left over from the last read; making and
        // destroying it is part of the time.
        CharImage back;
        code = CharImageRead(bytes.data(), std::uint32_t(bytes.size()), rules, &back, nullptr);
        benchmark::DoNotOptimize(back.items.data());
    }
    // Code 0 is the accepted image; anything else voids the result.
    if (code != 0)
        state.SkipWithError("the image was refused");
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_CharImageRead);

// The reference: copying the same bytes.
void BM_CharImageCopyReference(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
        return state.SkipWithError("the sample tables did not load");
    const std::vector<std::uint8_t> bytes = CharImageWriteVector(sCharacter(), 1, nullptr);
    // Sized up front, so the loop times the copy alone.
    std::vector<std::uint8_t> out(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CharImageCopyReference);
} // namespace
