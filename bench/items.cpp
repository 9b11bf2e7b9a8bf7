// Items through the stream: a rare sword with sockets, durability and a dozen properties
// written and read back, per second, beside a raw copy of its bytes as the reference; and
// one item's full property-to-stats pass (an affix row of three triples and a unique row);
// and treasure-class drops of the sample tables made on the floor, per item, beside the
// walk that only decides them as the reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/model/item_tables_text.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "platform/path.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/items/drop_treasure.h"
#include "server/items/floor_items.h"
#include "server/items/item_units.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/master_load.h"
#include "support/server_rooms.h"
#include "model/collision_map.h"
#include "tables/treasure_classes.h"
#include "util/excel_index.h"
#include "tables/layout_tables.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

// Each benchmark loads the tables it runs on and frees them at its end, so they run in any
// order (--benchmark_enable_random_interleaving): the small item tables of the tests, or the
// sample tables.
bool sLoadSmallTables()
{
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string pattern = "/tmp/mxbench-items-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    const fs::path excel = fs::path(pattern) / "DATA" / "GLOBAL" / "EXCEL";
    fs::create_directories(excel);
    if (!EmuSetProgramFolder(pattern.c_str()))
        return false;
    UtilLibraryInit(0, 0);
    // Writes one table as text with CRLF line ends; binary mode keeps the bytes as given. The
    // temporary stream closes at the end of its statement, so the file is complete before the path
    // cache is flushed and the loader looks for it.
    auto write = [&](const std::string& name, const std::string& text)
    {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        std::ofstream(excel / (name + ".txt"), std::ios::binary) << crlf;
        PathCacheFlush();
    };
    bool ok = ItemTestLoadTables(write);
    // Thirty-two inventory rows, each with a grid of 10 by 4, written after the item tables so
    // that this text replaces any inventory table they wrote. The full-grid benchmark relies on
    // this size.
    std::string inventory = "invLeft\tgridX\tgridY\n";
    for (int i = 0; i < 32; ++i)
        inventory += std::to_string(i) + "\t10\t4\n";
    write("inventory", inventory);
    // The inventory is loaded only if the item tables were accepted.
    ok = ok && DataTblsLoadInventory(nullptr) == 1;
    // The text files are needed only while loading. The error code form keeps a failed removal
    // from throwing.
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return ok;
}

bool sLoadSampleTables()
{
    char self[4096];
    // readlink adds no terminating zero, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = 0;
    // Two steps up from the program file: /a/bench/prog leads to /a/sample/game_data.
    const std::string data = (fs::path(self).parent_path().parent_path() / "sample" / "game_data").string();
    if (!EmuSetProgramFolder(data.c_str()))
        return false;
    UtilLibraryInit(0, 0);
    // Text mode is chosen before the load that depends on it.
    DataTblsSetTextMode(1);
    return DataTblsLoadAll(nullptr, 0, 0) == 1;
}

// Ties the loaded tables to a scope: the constructor runs the given loader and the destructor
// frees the tables, even after a refused load. Declare it before anything that uses the tables, so
// that it is destroyed last. Copying is disabled because a copy would free them a second time.
struct Tables
{
    bool ready;
    explicit Tables(bool (*load)()) : ready(load()) {}
    ~Tables() { DataTblsFreeAllTables(); }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;
};

// Builds a bare item from its code: the unit first, then its item data, position and stats, which
// all attach to it. The class comes from the loaded item table, so tables must be ready. Every
// item gets id 1, and a caller that needs distinct ids sets its own. Release it with sFree.
Unit* sMake(const char* code)
{
    Unit* unit = UnitsAlloc(0, UNIT_ITEM);
    unit->unitId = 1;
    unit->classId = static_cast<std::uint32_t>(DataTblsGetItemIndexFromCode(ExcelMakeCode(code)));
    ItemsAllocData(0, unit);
    UnitsAllocStaticPosition(unit);
    StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    ItemsSetVersion(unit, 101);
    ItemsSetItemLevel(unit, 30);
    return unit;
}

// The item data and position are released through the unit, so the unit itself goes last.
void sFree(Unit* unit)
{
    ItemsFreeData(0, unit);
    UnitsFreeStaticPosition(unit);
    UnitsFree(unit);
}

// Builds the sample for the stream benchmarks. Stats 73 and 72 are set on the unit itself, while
// the twelve properties go into a separate list attached to it. That list names its owner as item
// 1, the id sMake assigned.
Unit* sRareSword()
{
    Unit* it = sMake("swd");
    ItemsSetQuality(it, ITEM_QUALITY_RARE);
    ItemsSetFlag(it, ITEMFLAG_IDENTIFIED, 1);
    ItemsSetRarePrefix(it, 4);
    ItemsSetRareSuffix(it, 9);
    ItemsSetPrefix(it, 5, 0);
    ItemsSetSuffix(it, 2, 1);
    StatsSetUnitStat(it, 73, 30, 0);
    StatsSetUnitStat(it, 72, 25, 0);
    ItemsSetSocketCountRaw(it, 3);
    StatList* own = StatsAllocList(0, STATLIST_ITEM_PROPERTIES, 0, UNIT_ITEM, 1);
    StatsAddListToUnit(it, own, 1);
    // Each row is stat, value and the extra number passed as the last argument: {83, 2, 3} sets
    // stat 83 to 2 with 3. One value is negative, so the stream carries a signed case too.
    const int stats[][3] = {{0, 15, 0}, {2, 8, 0},  {39, 20, 0},  {48, 5, 0},   {49, 12, 0},    {83, 2, 3},
                            {93, 9, 0}, {74, 4, 0}, {214, 40, 0}, {300, -5, 0}, {204, 2563, 9}, {16, 30, 0}};
    for (const auto& s : stats)
        StatsSetStatInList(own, s[0], s[1], static_cast<std::uint16_t>(s[2]));
    return it;
}

// Times the loop by hand as well, because the library's own timing can't be divided by a reference
// measured in the same function. Both parts make and free a unit per pass, so the ratio shows what
// the stream adds to that shared cost.
void BM_ItemStreamWriteRead(benchmark::State& state)
{
    const Tables tables(sLoadSmallTables);
    if (!tables.ready)
        return state.SkipWithError("tables refused");
    Unit* it = sRareSword();
    std::uint8_t buffer[512];
    std::uint32_t used = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The written length is passed on to the reader and later sets how much the reference
        // copies.
        used = ItemsWriteToBuffer(it, buffer, sizeof buffer, 1, 0, 0);
        // A fresh target each pass, so a read never lands on properties left by the one before.
        Unit* copy = sMake("swd");
        int error = 0;
        ItemsReadFromBuffer(copy, buffer, used, 1, nullptr, ITEM_STREAM_VERSION, &error);
        benchmark::DoNotOptimize(error);
        sFree(copy);
    }
    const double streamed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The reference in the same run: the bytes copied and a unit made and freed.
    std::uint8_t copyBytes[512];
    const auto referenceStart = std::chrono::steady_clock::now();
    // Runs as many passes as the measured loop, so the two totals divide directly: 9 ms against 3
    // ms reports 3.
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        std::memcpy(copyBytes, buffer, used);
        benchmark::DoNotOptimize(copyBytes);
        Unit* copy = sMake("swd");
        sFree(copy);
    }
    const double reference =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - referenceStart).count();
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = used;
    state.counters["x_reference"] = reference > 0 ? streamed / reference : 0;
    sFree(it);
}
BENCHMARK(BM_ItemStreamWriteRead);

// The reference: the same bytes copied into a second buffer and a unit made and freed,
// what any item transfer costs before the stream does anything.
void BM_ItemStreamReferenceCopy(benchmark::State& state)
{
    const Tables tables(sLoadSmallTables);
    if (!tables.ready)
        return state.SkipWithError("tables refused");
    Unit* it = sRareSword();
    std::uint8_t buffer[512], copyBytes[512];
    // The sword is written once, outside the timing; the loop copies just the bytes used, not the
    // whole 512.
    const std::uint32_t used = ItemsWriteToBuffer(it, buffer, sizeof buffer, 1, 0, 0);
    for (auto _ : state)
    {
        std::memcpy(copyBytes, buffer, used);
        Unit* copy = sMake("swd");
        benchmark::DoNotOptimize(copyBytes);
        sFree(copy);
    }
    state.SetItemsProcessed(state.iterations());
    sFree(it);
}
BENCHMARK(BM_ItemStreamReferenceCopy);

void BM_ItemPropertyPass(benchmark::State& state)
{
    const Tables tables(sLoadSmallTables);
    if (!tables.ready)
        return state.SkipWithError("tables refused");
    // An affix row made by hand: three slots are filled and the remaining fields stay zero.
    MagicAffixRecord affix{};
    affix.mods[0] = {0, 0, 1, 30};
    affix.mods[1] = {6, 0, 5, 25};
    affix.mods[2] = {3, 0, 20, 80};
    UniqueItemsRecord unique = *DataTblsGetUniqueItemsRecord(1);
    (void)unique;
    for (auto _ : state)
    {
        Unit* it = sMake("swd");
        // The new item's seed is set to the same value each pass, so passes start from identical
        // random state and do comparable work.
        SeedInitLow(ItemsGetSeed(it), 77);
        ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, it, &affix, 0, 0);
        // Four slots applied one by one as unique properties, on top of the affix already on the
        // item and into the item property list.
        const ItemPropertySlot more[] = {{1, 0, 2, 4}, {2, 0, 3, 9}, {5, 0, 2, 3}, {10, 0, 3, 5}};
        for (const ItemPropertySlot& t : more)
            ItemModsCallPropertyFunc(ITEMMODS_UNIQUE, nullptr, it, &t, 0, STATLIST_ITEM_PROPERTIES, nullptr);
        // Reading a stat back keeps the result in use, so the work can't be dropped.
        benchmark::DoNotOptimize(StatsGetUnitStat(it, 0, 0));
        sFree(it);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItemPropertyPass);

// Free-spot searches on a full 10 x 4 page of a player (one hole at the end of the scan):
// a 1 x 1 search scores every cell it meets, a 2 x 2 search finds nothing after testing
// them all. The reference in the same run is a plain scan of the cells for a free one.
void BM_InventoryFitFullGrid(benchmark::State& state)
{
    const Tables tables(sLoadSmallTables);
    if (!tables.ready)
        return state.SkipWithError("tables refused");
    Unit* owner = UnitsAlloc(0, UNIT_PLAYER);
    Inventory* inventory = InventoryAlloc(0, owner);
    std::vector<Unit*> held;
    // Fills 39 of the 40 cells and leaves only (0, 0) open. Ids run from 2 to 40, set before
    // placing, so no held item shares id 1 with the two items being searched for.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            if (x != 0 || y != 0)
            {
                Unit* it = sMake("gld");
                it->unitId = static_cast<std::uint32_t>(held.size() + 2);
                InventoryPlaceItemAt(inventory, it, x, y, 0, 0, 0);
                held.push_back(it);
            }
    Unit* small = sMake("gld");
    Unit* large = sMake("cap");
    // Adds up the results of both searches. Divided by the passes at the end, one success and one
    // failure per pass show as 1.
    std::int32_t x = 0, y = 0, found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        found += InventoryFindFreeSpot(inventory, small, 0, &x, &y, 0);
        found += InventoryFindFreeSpot(inventory, large, 0, &x, &y, 0);
        benchmark::DoNotOptimize(found);
    }
    const double searched = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const InventoryItemGrid* grid = &inventory->grids[INVENTORY_PAGE_GRID];
    const auto referenceStart = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        for (int pass = 0; pass < 2; ++pass)
        {
            int free = -1;
            // Scans from the last cell down, so the hole at index 0 is reached only after the 39
            // occupied cells: the longest successful scan. A null cell is a free one.
            for (int c = grid->width * grid->height - 1; c >= 0 && free < 0; --c)
                if (!grid->cells[c])
                    free = c;
            benchmark::DoNotOptimize(free);
        }
    const double reference =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - referenceStart).count();
    // Each pass counts as two items, one for each search.
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["x_reference"] = reference > 0 ? searched / reference : 0;
    // The inventory is freed first, while the items in it still exist. The items follow, and the
    // owner it was allocated for goes last.
    InventoryFree(inventory);
    for (Unit* it : held)
        sFree(it);
    sFree(small);
    sFree(large);
    UnitsFree(owner);
}
BENCHMARK(BM_InventoryFitFullGrid);

// ---- treasure-class drops on the sample tables ----

// A monster in a one-room game to drop from; everything it made goes with it.
struct DropWorld
{
    // First member, so the tables load before the rest is built and are freed after the rooms are
    // gone.
    Tables tables{sLoadSampleTables};
    SGAMEDATA game{};
    ServerTestRooms rooms;
    Unit* source = nullptr;
    const TreasureClass* boss = nullptr;

    // Builds the world in order of need: tables, seed, event table, room and its collision map,
    // hooks, and then the monster placed in that room. If the tables don't load it stops at once,
    // leaving both pointers null so that Ready reports false.
    DropWorld()
    {
        if (!tables.ready)
            return;
        game.expansion = 1;
        SeedInitLow(&game.seed, 99);
        EventTableCreate(&game);
        rooms.Make(1, 40);
        // The game only borrows this act; the rooms member owns it.
        game.acts[0] = rooms.act.get();
        LevelInstallRoomHooks();
        CollisnAllocRoomMap(0, rooms.rooms[0].get());
        ItemsInstallUnitHooks();
        source = SUnitCreateUnit(UNIT_MONSTER, 0, 20, 20, &game, rooms.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0);
        boss = DataTblsGetTreasureClass(ExcelCodeIndexFind(DataTblsGetTreasureClassIndex(), "Act 1 Boss"));
    }
    // Units are removed first, while the room, collision map and event table they were created
    // with still exist. The borrowed act pointer is cleared before the rooms member destroys the
    // act. When the tables failed to load nothing was set up, so there is nothing to undo.
    ~DropWorld()
    {
        if (!tables.ready)
            return;
        SUnitRemoveAllUnits(&game);
        LevelFreeRoomUnitRefs(&game);
        CollisnFreeRoomMap(0, rooms.rooms[0].get());
        EventTableFree(&game);
        game.acts[0] = nullptr;
    }
    // A copy would share the monster and act pointers and tear them down twice.
    DropWorld(const DropWorld&) = delete;
    DropWorld& operator=(const DropWorld&) = delete;
    bool Ready() const { return source && boss; }
};

// Stands in for making an item during the walk: it adds one to the 64-bit counter passed as
// context and reports the pick as made. The context must therefore point to a std::int64_t.
int sCountPick(void* context, const ItemDropPick&)
{
    ++*static_cast<std::int64_t*>(context);
    return ITEMDROP_MADE;
}

void BM_TreasureDropCreate(benchmark::State& state)
{
    DropWorld world;
    DropWorld* w = &world;
    if (!w->Ready())
    {
        state.SkipWithError("sample tables not staged beside the program");
        return;
    }
    std::int64_t made = 0;
    for (auto _ : state)
    {
        // Array and count start empty each pass, so the removal below touches only items from this
        // drop.
        Unit* items[ITEM_DROP_DEFAULT_MAX] = {};
        int count = 0;
        made += ItemsDropTreasureClass(&w->game, w->source, nullptr, w->boss, 0, 0, 1, items, &count,
                                       ITEM_DROP_DEFAULT_MAX);
        // Dropped items are removed at once, so they don't pile up on the floor and change the
        // next drop. This removal is part of the measured time.
        for (int i = 0; i < count; ++i)
            ItemsRemoveItem(&w->game, items[i]);
        LevelFreeRoomUnitRefs(&w->game);
    }
    // The library divides the total by the elapsed time: 600 items in 2 seconds show as 300.
    state.counters["items_per_s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TreasureDropCreate);

// The reference: the same walk deciding the same picks without making them.
void BM_TreasureDropWalkOnly(benchmark::State& state)
{
    DropWorld world;
    DropWorld* w = &world;
    if (!w->Ready())
    {
        state.SkipWithError("sample tables not staged beside the program");
        return;
    }
    // Describes the walk for the same kind of world, starting from the same game seed as the
    // creating benchmark. It is built once because the loop passes it unchanged.
    const ItemDropWalk walk{&w->game, w->source, nullptr, 0, 10, 1};
    std::int64_t picks = 0;
    for (auto _ : state)
        ItemsWalkTreasureClass(walk, w->boss, sCountPick, &picks);
    // Reported under the same counter name as the creating benchmark, so the two rates can be set
    // side by side.
    state.counters["items_per_s"] = benchmark::Counter(static_cast<double>(picks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TreasureDropWalkOnly);
} // namespace
