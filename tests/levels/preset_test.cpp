// Preset map files against their sources, the shared cache, and preset and maze levels
// generated from the sample tables with the sample preset files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "level_fixture.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_status.h"
#include "levels/maze/maze.h"
#include "levels/presets/preset_area.h"
#include "levels/presets/preset_file.h"
#include "levels/presets/preset_room.h"
#include "levels/tiles/tile_subst.h"
#include "preset_writer.h"

namespace
{
namespace fs = std::filesystem;
using namespace level_fixture;

// __FILE__ is relative to the build folder when the compiler cache rewrote it; CTest runs the
// tests in a folder below that, so the source folder comes from the environment first.
fs::path sSampleDir()
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    return source ? fs::path(source) / "data/sample/presets"
                  : fs::path(__FILE__).parent_path() / "../../data/sample/presets";
}

PresetSource sSource(const std::string& text)
{
    PresetSource source;
    std::string error;
    EXPECT_TRUE(PresetSourceParse(text, &source, &error)) << error;
    return source;
}

struct Parsed
{
    PresetMap map{};
    bool ok = false;
    const char* reason = nullptr;
    explicit Parsed(const std::vector<std::uint8_t>& bytes)
    {
        ok = PresetParseMapBytes(&map, bytes.data(), bytes.size(), &reason);
    }
    ~Parsed() { PresetDestroyMap(&map); }
};

void sExpectCells(const std::uint32_t* cells, const std::vector<std::uint32_t>& want, const std::string& what)
{
    ASSERT_NE(cells, nullptr) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(cells[i], want[i]) << what << " cell " << i;
}
} // namespace

// Every sample preset reads back what its source says: layers, units in reverse order, paths
// on their units, groups. The files are re-encoded here from the same sources the build uses.
TEST(PresetFile, EverySampleFileReadsBackItsSource)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sSampleDir()))
    {
        if (entry.path().extension() != ".txt")
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const PresetSource s = sSource(text.str());
        Parsed p(PresetSourceEncode(s));
        ASSERT_TRUE(p.ok) << entry.path() << ": " << p.reason;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(p.map.width, s.width) << name;
        EXPECT_EQ(p.map.height, s.height) << name;
        ASSERT_EQ(p.map.wallLayerCount, s.walls) << name;
        ASSERT_EQ(p.map.floorLayerCount, s.floors) << name;
        for (int i = 0; i < s.walls; ++i)
        {
            sExpectCells(p.map.wallLayers[i], s.wallCells[std::size_t(i)], name + " wall");
            sExpectCells(p.map.orientationLayers[i], s.orientCells[std::size_t(i)], name + " orient");
        }
        for (int j = 0; j < s.floors; ++j)
            sExpectCells(p.map.floorLayers[j], s.floorCells[std::size_t(j)], name + " floor");
        sExpectCells(p.map.shadowLayer, s.shadowCells, name + " shadow");
        EXPECT_EQ(p.map.groupCount * 5, std::int32_t(s.groups.size())) << name;
        std::size_t u = s.units.size();
        for (const PresetUnit* unit = p.map.units; unit; unit = unit->next)
        {
            ASSERT_GT(u, 0u) << name;
            const PresetSourceUnit& want = s.units[--u];
            EXPECT_EQ(unit->x, want.x) << name;
            EXPECT_EQ(unit->y, want.y) << name;
            if (want.type == 2 && want.classId >= 150)
            {
                EXPECT_EQ(unit->classId, want.classId - 150) << name;
            }
            for (const PresetSourcePath& path : s.paths)
                if (path.x == unit->x && path.y == unit->y)
                {
                    ASSERT_NE(unit->path, nullptr) << name;
                    ASSERT_EQ(unit->path->count * 3, std::int32_t(path.points.size()));
                    EXPECT_EQ(unit->path->points[1].x, path.points[3]);
                    EXPECT_EQ(unit->path->points[1].action, std::uint32_t(path.points[5]));
                }
        }
        EXPECT_EQ(u, 0u) << name << ": a unit was dropped";
    }
    EXPECT_GE(files, 50);
}

// The layouts of the versions: the old five blocks, orientation translation up to version 6,
// substitution layers and groups only for substitution files.
TEST(PresetFile, VersionsLayTheirLayersOut)
{
    const std::string body = "fill floor0 0x2\ncell orient0 1 0 3\ncell orient0 2 0 24\ncell wall0 1 0 0x101\n";
    {
        Parsed p(PresetSourceEncode(sSource("preset 1 2 2\n" + body)));
        ASSERT_TRUE(p.ok) << p.reason;
        EXPECT_EQ(p.map.units, nullptr);
        EXPECT_EQ(p.map.floorLayerCount, 0) << "the floor block is floor layer 0 all the same";
        EXPECT_EQ(p.map.floorLayers[0][0], 0x2u);
        EXPECT_EQ(p.map.orientationLayers[0][1], 1u);
        EXPECT_EQ(p.map.orientationLayers[0][2], 20u);
    }
    {
        Parsed p(PresetSourceEncode(
            sSource("preset 5 2 2\nlayers 2 1\n" + body + "cell wall1 0 0 7\nunit 2 40 1 1\nunit 1 0 2 2\n")));
        ASSERT_TRUE(p.ok) << p.reason;
        EXPECT_EQ(p.map.wallLayers[1][0], 7u);
        EXPECT_EQ(p.map.orientationLayers[0][1], 1u);
        ASSERT_NE(p.map.units, nullptr);
        EXPECT_EQ(p.map.units->unitType, 1) << "the list runs in reverse file order";
    }
    for (int subst : {0, 2})
    {
        const std::string text = "preset 12 2 2\nact 1\nsubst " + std::to_string(subst) + "\n" + body +
                                 "cell subst 0 0 9\nunit 2 0 0 0\n" + (subst ? "group 0 0 1 1\n" : "");
        Parsed p(PresetSourceEncode(sSource(text)));
        ASSERT_TRUE(p.ok) << p.reason;
        EXPECT_EQ(p.map.substLayer != nullptr, subst != 0);
        EXPECT_EQ(p.map.groupCount, subst ? 1 : 0);
        ASSERT_NE(p.map.units, nullptr);
        EXPECT_EQ(p.map.units->classId, 74) << "object class 0 of act 1";
    }
}

// Every prefix of a complete file is refused with a reason, and so are counts the bytes
// cannot hold: the reader never reads past the end.
TEST(PresetFile, ShortAndInconsistentFilesAreRefused)
{
    const std::vector<std::uint8_t> full = PresetSourceEncode(sSource(
        "preset 18 3 2\nsubst 1\nname a\nfill floor0 2\nunit 1 0 5 5\ngroup 0 0 1 1 1\npath 5 5 1,1,1 2,2,2\n"));
    ASSERT_TRUE(Parsed(full).ok);
    for (std::size_t n = 0; n < full.size(); ++n)
    {
        Parsed p(std::vector<std::uint8_t>(full.begin(), full.begin() + std::ptrdiff_t(n)));
        EXPECT_FALSE(p.ok) << n;
        EXPECT_NE(p.reason, nullptr);
    }
    std::vector<std::uint8_t> bad = full;
    bad[4] = 0xFF, bad[5] = 0xFF, bad[6] = 0xFF, bad[7] = 0x7F; // width
    EXPECT_FALSE(Parsed(bad).ok);
    EXPECT_FALSE(Parsed(PresetSourceEncode(sSource("preset 18 4 4\nsubst 2\ngroup 3 0 2 2 1\n"))).ok)
        << "a variant outside the map";
}

class PresetLevels : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        PresetInitLock();
        ASSERT_TRUE(world_.open(&error)) << error;
        DrlgSetLevelGenerator(DRLG_TYPE_MAZE, &MAZE_LEVEL_GENERATOR);
        DrlgSetLevelGenerator(DRLG_TYPE_PRESET, &PRESET_LEVEL_GENERATOR);
        DrlgSetRoomKind(DRLG_ROOM_PRESET, &PRESET_ROOM_KIND);
        // Every file the presets' tile file masks name.
        for (const char* name : {"Act1\\Town\\Floor.dt1", "Act1\\Town\\Walls.dt1", "Act1\\Caves\\Floor.dt1",
                                 "Act1\\Caves\\Walls.dt1", "Act1\\Caves\\Stairs.dt1"})
            world_.writeTiles(std::string(DRLG_ROOM_TILE_FILES[0]).substr(0, 18) + name, DefaultFloorTiles());
        for (const auto& entry : fs::recursive_directory_iterator(sSampleDir()))
        {
            if (entry.path().extension() != ".txt")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string rel = fs::relative(entry.path(), sSampleDir()).replace_extension(".ds1").string();
            // The folder as the fixture's own tile files spell it: one folder, looked up in any case.
            const std::string folder = std::string(DRLG_ROOM_TILE_FILES[0]).substr(0, 18);
            world_.writeBytes(folder + rel, PresetSourceEncode(sSource(text.str())));
        }
    }
    void TearDown() override
    {
        world_.close();
        PresetFreeLock();
        DataTblsSetLevelPresetHooks(nullptr);
    }
    World world_;
};

TEST_F(PresetLevels, TheCacheSharesAFileAndCountsItsReferences)
{
    void* a = nullptr;
    void* b = nullptr;
    const char* name = "DATA\\GLOBAL\\TILES\\Act1\\Town\\TownN.ds1";
    ASSERT_EQ(PresetAllocMap(&a, nullptr, name), 1) << PresetGetLastError();
    ASSERT_EQ(PresetAllocMap(&b, nullptr, name), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(PresetGetRefCount(name), 2);
    PresetReleaseFile(&a);
    EXPECT_EQ(a, b) << "the first release keeps the map";
    PresetReleaseFile(&b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(PresetGetRefCount(name), 0);
    void* missing = &a;
    EXPECT_EQ(PresetAllocMap(&missing, nullptr, "DATA\\GLOBAL\\TILES\\none.ds1"), 0);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(std::string(PresetGetLastError()).find("none.ds1"), std::string::npos);
}

// The town is one area of 56 x 40 cut into 7 x 5 rooms, one of the four variants, and
// hands its units to the rooms they stand in.
TEST_F(PresetLevels, TheTownIsOnePresetAreaOfItsVariant)
{
    std::set<std::int32_t> variants;
    for (std::uint32_t seed = 1; seed <= 24; ++seed)
    {
        DungeonAct* act = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 1, nullptr, nullptr);
        ASSERT_NE(act, nullptr);
        DrlgLevel* level = DrlgGetLevel(act->drlg, 1);
        ASSERT_TRUE(level->firstRoom || DrlgInitLevel(level)) << DrlgGetActError(act->drlg);
        EXPECT_EQ(level->roomCount, 35u);
        ASSERT_EQ(level->entryCount, 2u) << "the two entry markers";
        EXPECT_EQ(level->entries[0].kind, 0u);
        EXPECT_EQ(level->entries[1].kind, 5u);
        EXPECT_EQ(level->entries[0].x - level->tileRect.x, 25);
        EXPECT_EQ(level->entries[0].y - level->tileRect.y, 20);
        auto* data = static_cast<PresetLevelData*>(level->kindData);
        variants.insert(data->fileIndex);
        int units = 0;
        for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        {
            DrlgRoomEnsureBuilt(room);
            ASSERT_FALSE(DrlgActFailed(act->drlg)) << DrlgGetActError(act->drlg);
            EXPECT_LE(room->tileRect.width, 8);
            for (const PresetUnit* u = room->presetUnits; u; u = u->next, ++units)
                EXPECT_TRUE(u->x >= 0 && u->x < room->tileRect.width * 5) << "units are relative to their room";
        }
        EXPECT_EQ(units, 10); // the well or portal, the waypoint, the stash and the seven town people
        DungeonFreeAct(act);
    }
    EXPECT_EQ(variants, (std::set<std::int32_t>{0, 1, 2, 3}));
}

namespace
{
// The maze as text: each room's rectangle, def and file; one line per room.
std::string sMazeShape(std::uint32_t seed, int levelId, std::set<std::int32_t>* defs)
{
    DungeonAct* act = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 1, nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, levelId);
    std::string out;
    if (!DrlgInitLevel(level))
        out = std::string("refused: ") + DrlgGetActError(act->drlg);
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        const PresetRoomData* data = PresetRoomGetData(room);
        const DrlgRect& r = room->tileRect;
        out += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(data->def) + "/" +
               std::to_string(data->fileIndex) + "\n";
        if (defs)
            defs->insert(data->def);
        EXPECT_NE(data->placement, nullptr);
        EXPECT_TRUE(r.width == 8 && r.height == 8);
    }
    DungeonFreeAct(act);
    return out;
}
} // namespace

// A cave level grows to its room count, gets one room of each of its special tables, every
// room is a preset of the cave family, and the seed alone decides the maze.
TEST_F(PresetLevels, MazeLevelsGrowWithTheirSpecialRooms)
{
    for (std::uint32_t seed : {1u, 2u, 77u})
    {
        std::set<std::int32_t> defs;
        const std::string shape = sMazeShape(seed, 8, &defs);
        ASSERT_EQ(shape.find("refused"), std::string::npos) << shape;
        EXPECT_GE(std::count(shape.begin(), shape.end(), '\n'), 10) << "the room count of level 8";
        auto count = [&](int lo, int hi)
        { return std::count_if(defs.begin(), defs.end(), [&](int d) { return d >= lo && d <= hi; }); };
        EXPECT_EQ(count(83, 86), 1) << "table 3a\n" << shape;
        EXPECT_EQ(count(95, 98), 1) << "table 3b in level 8\n" << shape;
        EXPECT_EQ(count(53, 102), std::int64_t(defs.size())) << shape;
        EXPECT_EQ(sMazeShape(seed, 8, nullptr), shape);
        EXPECT_NE(sMazeShape(seed + 1000, 8, nullptr), shape);
    }
    std::set<std::int32_t> defs;
    ASSERT_EQ(sMazeShape(5, 9, &defs).find("refused"), std::string::npos);
    EXPECT_EQ(std::count_if(defs.begin(), defs.end(), [](int d) { return d >= 99 && d <= 102; }), 1)
        << "table 3d in level 9";
}

namespace
{
struct GridCalls
{
    int set = 0, marked = 0, cleared = 0, outside = 0;
};
GridCalls sCalls;
void sNote(std::int32_t x, std::int32_t y, int* counter)
{
    ++*counter;
    sCalls.outside += x < 0 || y < 0 || x >= 20 || y >= 20;
}
} // namespace

// The sample grid rows on a level grid whose callbacks accept everything: a row of border
// type 0 substitutes one of its groups once, one of type 1 each group once, and every call
// stays inside the bounds.
TEST_F(PresetLevels, GridSubstitutionTakesEachGroupOnce)
{
    DungeonAct* act = DungeonAllocAct(0, 3, 0, nullptr, 0, 0, 1, nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 2);
    DrlgGrid values{};
    DrlgGridAlloc(0, &values, 20, 20);
    // type, pieces set, cells marked as floor: one of four pieces; each of eight corners; one floor
    for (const auto& [type, set, marked] : {std::tuple{0, 1, 0}, {1, 8, 0}, {3, 0, 1}})
    {
        TileSubstGridContext c{};
        c.level = level;
        c.bounds = {0, 0, 20, 20};
        c.values = &values;
        c.excludedMain = -1;
        c.substType = type;
        c.wallTest = [](DrlgLevel*, std::int32_t, std::int32_t) { return 1; };
        c.floorTest = [](DrlgLevel*, std::int32_t, std::int32_t, int, int, int) { return 1; };
        c.check = [](DrlgLevel*, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t)
        { return 1; };
        c.floorMark = [](DrlgLevel*, std::int32_t x, std::int32_t y) { sNote(x, y, &sCalls.marked); };
        c.clear = [](DrlgLevel*, std::int32_t x, std::int32_t y) { sNote(x, y, &sCalls.cleared); };
        c.set = [](DrlgLevel*, std::int32_t x, std::int32_t y, std::int32_t, int, int)
        { sNote(x, y, &sCalls.set); };
        sCalls = {};
        TileSubstApplyGrid(&c);
        EXPECT_EQ(c.excludedMain, 62);
        EXPECT_EQ(sCalls.set, set) << type;
        EXPECT_EQ(sCalls.marked, marked) << type;
        EXPECT_EQ(sCalls.cleared, 0) << type;
        EXPECT_EQ(sCalls.outside, 0) << type;
    }
    DrlgGridFree(0, &values);
    DungeonFreeAct(act);
}

// A ring of side 2 in a level of the L-shape type: four rooms whose masks 9, 5, 6, 10 give
// the four L-shapes in ring order from the first room.
TEST_F(PresetLevels, ARingOfTwoTakesTheFourLShapes)
{
    DungeonAct* act = DungeonAllocAct(0, 1, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 8);
    LvlMazeRecord maze{8, {4, 4, 4}, 8, 8, 0};
    level->kindData = &maze;
    level->levelType = 14;
    DrlgRoomRecord* first = DrlgAllocRoom(level, DRLG_ROOM_PRESET);
    first->tileRect = {40, 40, 8, 8};
    DrlgAddRoomToLevel(level, first);
    MazeBuildRing(level, 2);
    std::vector<std::int32_t> defs;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        defs.insert(defs.begin(), PresetRoomGetData(room)->def);
    EXPECT_EQ(defs, (std::vector<std::int32_t>{357, 356, 355, 354}));
    DungeonFreeAct(act);
}

namespace
{
// A built preset room of 10 x 10 tiles at (0, 0) whose placement has one pop: id 1, wall main
// index 7, tiles (2, 2)-(4, 4), a pad of 2 subtiles. Its wall pieces: one of the pop inside the
// rectangle, one of another main index, one pop edge piece, one of the pop far away.
struct PopRoom
{
    TileRecord popTile{}, otherTile{};
    TileEntry walls[4]{};
    RoomTiles tiles{};
    LvlPrestRecord row{};
    std::int32_t ids[1] = {1};
    std::uint32_t mains[1] = {7}, timers[1] = {0};
    std::int32_t rects[1][4] = {{2, 2, 3, 3}};
    PresetPlacement placement{};
    PresetRoomData data{};
    DrlgRoomRecord room{};
    DrlgRoomRecord* near[1] = {&room};
    PopRoom()
    {
        popTile.keyB = 7, otherTile.keyB = 8;
        const std::int32_t at[4][2] = {{3, 3}, {3, 4}, {1, 1}, {9, 9}};
        for (int i = 0; i < 4; ++i)
            walls[i].tileX = at[i][0], walls[i].tileY = at[i][1], walls[i].alpha = 255, walls[i].tile = &popTile;
        walls[1].tile = &otherTile;
        walls[2].flags = TILE_ENTRY_POP_EDGE;
        tiles.entries[ROOM_TILES_WALLS] = walls;
        tiles.used[ROOM_TILES_WALLS] = 4;
        row.nPopPad = 2;
        placement.row = &row;
        placement.popCount = 1;
        placement.popIds = ids, placement.popMains = mains, placement.popTimers = timers;
        placement.popRects = rects;
        data.placement = &placement;
        room.kind = DRLG_ROOM_PRESET;
        room.kindData = &data;
        room.tileRect = {0, 0, 10, 10};
        room.roomTiles = &tiles;
        room.publicRoom = reinterpret_cast<DungeonRoom*>(&room); // only tested for null
        room.nearRooms = near;
        room.nearCount = 1;
    }
};
} // namespace

// Inside the pop (the right edge widened by the pad, the left not) its pieces fade out; outside
// they fade back in from the alpha they reached; other pieces are left alone.
TEST(PresetPops, ThePopThePlayerStandsInFadesOut)
{
    PopRoom r;
    PresetRoomUpdate(&r.room, 5 * (2 + 3) + 2 - 1, 12, 0);
    ASSERT_NE(r.timers[0], 0u) << "inside at the padded right edge";
    EXPECT_EQ(r.walls[0].popFlags & TILE_POP_FADING, TILE_POP_FADING);
    EXPECT_EQ(r.walls[0].fadeFrom, 255);
    EXPECT_EQ(r.walls[0].fadeTo, 0);
    EXPECT_EQ(r.walls[0].fadeStart, r.timers[0]) << "from full alpha the fade starts now";
    EXPECT_EQ(r.walls[1].popFlags, 0) << "another main index";
    EXPECT_EQ(r.walls[3].popFlags, 0) << "outside the grown rectangle";

    r.walls[0].alpha = 51; // a fifth of the way back
    PresetRoomUpdate(&r.room, 5 * (2 + 3) + 2, 12, 0);
    EXPECT_EQ(r.timers[0], 0u) << "one subtile further is outside";
    EXPECT_EQ(r.walls[0].fadeTo, 255);
    const std::uint32_t deadline = r.walls[2].fadeStart;
    EXPECT_EQ(r.walls[0].fadeStart, deadline - 51 * PRESET_POP_FADE_MS / 255);
    EXPECT_EQ(r.walls[2].popFlags & TILE_POP_EDGE_HIDDEN, TILE_POP_EDGE_HIDDEN);

    PresetRoomUpdate(&r.room, 9, 12, 0);
    EXPECT_EQ(r.timers[0], 0u) << "the left edge is not widened";
}

// Each wall's fade link is the rectangle of the map's walls it joins side by side, found across
// the room's edge and in level tiles; hidden cells and roofs join nothing and get none.
TEST(PresetWallAreas, EachWallLinksTheBlockOfWallsItJoins)
{
    Parsed parsed(PresetSourceEncode(sSource("preset 18 10 8\n"
                                             "rect wall0 0 0 11 1 0x1\nrect orient0 0 0 11 1 1\n"
                                             "rect wall0 0 0 1 9 0x1\nrect orient0 0 0 1 9 2\n"
                                             "rect wall0 8 0 1 9 0x1\nrect orient0 8 0 1 9 2\n"
                                             "rect wall0 4 3 2 2 0x1\nrect orient0 4 3 2 2 5\n"
                                             "cell wall0 6 3 0x80000001\ncell orient0 6 3 5\n"
                                             "cell wall0 4 5 0x1\ncell orient0 4 5 15\n")));
    ASSERT_TRUE(parsed.ok) << parsed.reason;
    PresetPlacement placement{};
    placement.map = &parsed.map;
    placement.x = 100, placement.y = 50;
    PresetRoomData data{};
    data.placement = &placement;
    struct Wall
    {
        std::int32_t x, y; // in the room
        TileFadeLink want;
    };
    const Wall cases[] = {
        {0, 0, {104, 53, 106, 55}}, // the block of 2 x 2
        {1, 1, {104, 53, 106, 55}},
        {2, 0, {}},                 // a hidden cell by the block
        {0, 2, {}},                 // a roof under it
        {4, 1, {100, 50, 111, 59}}, // the fence on the room's far edge, joined round its corners
    };
    TileEntry walls[std::size(cases)]{};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        walls[i].tileX = cases[i].x, walls[i].tileY = cases[i].y;
        walls[i].fadeLink = {1, 1, 2, 2}; // left over from a former laying
    }
    RoomTiles tiles{};
    tiles.entries[ROOM_TILES_WALLS] = walls;
    tiles.used[ROOM_TILES_WALLS] = static_cast<std::uint32_t>(std::size(cases));
    DrlgRoomRecord room{};
    room.kind = DRLG_ROOM_PRESET;
    room.kindData = &data;
    room.tileRect = {104, 53, 4, 4};
    room.roomTiles = &tiles;
    PresetLinkWallAreas(&room);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const TileFadeLink& got = walls[i].fadeLink;
        const TileFadeLink& want = cases[i].want;
        EXPECT_TRUE(got.x == want.x && got.y == want.y && got.right == want.right && got.bottom == want.bottom)
            << "wall " << i << ": " << got.x << " " << got.y << " " << got.right << " " << got.bottom;
    }
}

// Growth that cannot reach its room count refuses the level with its reason instead of
// looping: here the only room is fixed, so no pick can grow.
TEST_F(PresetLevels, GrowthThatCannotReachItsCountIsRefused)
{
    DungeonAct* act = DungeonAllocAct(0, 1, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 8);
    LvlMazeRecord maze{8, {5, 5, 5}, 8, 8, 0};
    level->kindData = &maze;
    DrlgRoomRecord* first = DrlgAllocRoom(level, DRLG_ROOM_PRESET);
    first->tileRect = {40, 40, 8, 8};
    PresetRoomGetData(first)->flags |= PRESET_ROOM_FIXED;
    DrlgAddRoomToLevel(level, first);
    EXPECT_FALSE(MazeGrowRooms(level));
    EXPECT_NE(std::string(DrlgGetActError(act->drlg)).find("no room could grow"), std::string::npos)
        << DrlgGetActError(act->drlg);
    EXPECT_EQ(level->roomCount, 1u);
    DungeonFreeAct(act);
}
