// A small world for the level tests and the benchmark: the sample data tables loaded from
// the built game data archive, then tile files of the test's own written as loose files
// into a private program folder, and a hand-made generator whose levels are lists of
// room rectangles laid as floors with a north wall.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "base/archive/archive.h"
#include "host_path.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_anim.h"
#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_regions.h"
#include "levels/drlg/drlg_room.h"
#include "levels/dungeon.h"
#include "levels/tiles/room_tiles.h"
#include "levels/tiles/tile_projects.h"
#include "platform/path.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tile_writer.h"
#include "util/library.h"

namespace level_fixture
{
namespace fs = std::filesystem;

struct HandRoom
{
    DrlgRect rect;
    std::uint32_t flags = 0;
    std::uint32_t tileFileMask = 0;
};

// A cell of a hand room, relative to the room; orientation out.
using HandCellFn = std::uint32_t (*)(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y,
                                     std::uint32_t* orientation);

inline std::uint32_t FloorWithNorthWall(const DrlgRoomRecord*, std::int32_t, std::int32_t y, std::uint32_t* o)
{
    *o = y == 0 ? 1 : 0;
    return CELL_FLOOR | (y == 0 ? CELL_WALL : 0);
}

struct HandState
{
    std::map<std::int32_t, std::vector<HandRoom>> levels;
    HandCellFn cell = FloorWithNorthWall;
    bool fullRegions = false;
    bool layFarEdge = false; // lay the far column and row too (no neighbour shares them)
    bool fillBlank = false;  // blank floors where a cell has none
    int generated = 0;       // generations run, all levels
};
inline HandState& Hand()
{
    static HandState state;
    return state;
}

inline bool HandGenerate(DrlgLevel* level)
{
    ++Hand().generated;
    auto it = Hand().levels.find(level->levelId);
    if (it == Hand().levels.end())
        return true;
    bool first = true;
    DrlgRect bounds{};
    for (const HandRoom& spec : it->second)
    {
        DrlgRoomRecord* room = DrlgAllocRoom(level, DRLG_ROOM_PRESET);
        room->tileRect = spec.rect;
        room->flags |= spec.flags;
        room->tileFileMask = spec.tileFileMask;
        DrlgAddRoomToLevel(level, room);
        const DrlgRect& r = spec.rect;
        if (first)
            bounds = r, first = false;
        const std::int32_t x1 = std::max(bounds.x + bounds.width, r.x + r.width);
        const std::int32_t y1 = std::max(bounds.y + bounds.height, r.y + r.height);
        bounds.x = std::min(bounds.x, r.x), bounds.y = std::min(bounds.y, r.y);
        bounds.width = x1 - bounds.x, bounds.height = y1 - bounds.y;
    }
    level->tileRect = bounds;
    return true;
}

// A hand room's grids live beside it, as a room kind's grids live in its data.
struct HandGrids
{
    std::vector<std::uint32_t> cells, orient;
    std::vector<std::int32_t> rows;
    DrlgGrid cellGrid{}, orientGrid{};
};
inline std::map<const DrlgRoomRecord*, HandGrids>& HandGridsOf()
{
    static std::map<const DrlgRoomRecord*, HandGrids> grids;
    return grids;
}

inline void HandPrepare(DrlgRoomRecord* room)
{
    HandGrids& g = HandGridsOf()[room];
    const std::int32_t w = room->tileRect.width + 1, h = room->tileRect.height + 1;
    g.cells.assign(std::size_t(w) * h, 0);
    g.orient.assign(std::size_t(w) * h, 0);
    g.rows.resize(std::size_t(h));
    for (std::int32_t y = 0; y < h; ++y)
    {
        g.rows[std::size_t(y)] = y * w;
        for (std::int32_t x = 0; x < w; ++x)
        {
            std::uint32_t o = 0;
            g.cells[std::size_t(y * w + x)] = Hand().cell(room, x, y, &o);
            g.orient[std::size_t(y * w + x)] = o;
        }
    }
    g.cellGrid = DrlgGrid{g.cells.data(), g.rows.data(), w, h, 1};
    g.orientGrid = DrlgGrid{g.orient.data(), g.rows.data(), w, h, 1};
}

inline int HandPasses(DrlgRoomRecord* room, RoomTilesPass* out, int max)
{
    auto it = HandGridsOf().find(room);
    if (it == HandGridsOf().end() || max < 1)
        return 0;
    const int skip = Hand().layFarEdge ? 0 : 1;
    out[0] = {&it->second.cellGrid, &it->second.orientGrid, Hand().fillBlank ? 1 : 0, skip, skip};
    return 1;
}

inline void HandFreeGrids(DrlgRoomRecord* room) { HandGridsOf().erase(room); }

inline bool HandLay(DrlgRoomRecord* room)
{
    if (!HandGridsOf().count(room))
        HandPrepare(room);
    HandGrids& g = HandGridsOf()[room];
    DrlgGrid* cells = &g.cellGrid;
    DrlgGrid* orient = &g.orientGrid;
    const int skip = Hand().layFarEdge ? 0 : 1;
    RoomTilesCountCells(room, cells, Hand().fillBlank, skip, skip);
    RoomTilesCountExtras(room, cells, orient, skip, skip);
    DrlgAnimCountFrames(room, cells, orient, 0, skip, skip);
    bool ok = RoomTilesAllocArrays(room);
    ok = ok && RoomTilesLayCells(room, cells, orient, Hand().fillBlank, skip, skip);
    const DrlgGrid* layers[1] = {cells};
    ok = ok && DrlgAnimCreate(room, 0, layers, layers, layers, 1);
    if (ok && Hand().fullRegions)
        DrlgRegionsBuild(room, orient, cells, nullptr);
    else if (ok)
        DrlgRegionsSingle(room);
    return ok;
}

inline const DrlgLevelGenerator kHandGenerator{"hand", nullptr, HandGenerate, nullptr};
inline const DrlgRoomKind kHandRoomKind{nullptr, nullptr,       nullptr,   HandPrepare,
                                        HandLay, HandFreeGrids, HandPasses};

// The tile files every act and room opens, in a plain form: floors of three weights,
// walls of orientations 1-9, blank floors and the fallback tile, warps.
inline std::vector<TileSpec> DefaultFloorTiles()
{
    std::vector<TileSpec> tiles;
    for (std::uint32_t w : {4u, 2u, 1u})
    {
        TileSpec t;
        t.weight = w;
        tiles.push_back(t);
    }
    TileSpec act2;
    act2.sub = 1;
    tiles.push_back(act2);
    TileSpec act3;
    act3.main = 29, act3.sub = 12;
    tiles.push_back(act3);
    for (std::uint32_t o = 1; o <= 9; ++o)
    {
        TileSpec wall;
        wall.orientation = o;
        wall.height = 80;
        tiles.push_back(wall);
    }
    return tiles;
}
inline std::vector<TileSpec> BlankTiles()
{
    TileSpec blank, blank1;
    blank.main = blank1.main = TILE_BLANK_MAIN;
    blank1.sub = 1;
    TileSpec fallback;
    fallback.orientation = TILE_FALLBACK_ORIENTATION;
    return {blank, blank1, fallback};
}

class World
{
  public:
    // False with the reason in error when the sample tables cannot be loaded.
    bool open(std::string* error)
    {
        // A numbered slot of the process, so a whole test program in one process keeps the
        // path table small; the program folder goes back where it was at close.
        dir_ = std::make_unique<TempDir>();
        root_ = dir_->path().string();
        const char* bin = std::getenv("MX_BIN_DIR");
        char program[EMU_POSIX_PATH_SIZE] = {};
        if (!bin && EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, program, sizeof program) == MAC_NO_ERR)
            bin = program;
        const fs::path archivePath = fs::path(bin ? bin : ".") / "Morvex II Game Data";
        folder_ = std::make_unique<ProgramFolderScope>();
        if (!folder_->moveTo(root_))
            return *error = "cannot use the program folder", false;
        UtilLibraryInit(0, 0);
        HZARCHIVE archive = nullptr;
        if (!ZFileOpenArchive(ZoqWinPath(archivePath.string()).c_str(), 100, 0, &archive))
            return *error = "cannot open " + archivePath.string(), false;
        DataTblsSetTextMode(1);
        const int loaded = DataTblsLoadAll(archive, 0, 0);
        // A substitution map loads when first used: the maps come along into the program folder.
        const LvlSubRecord* sub = loaded ? DataTblsGetLvlSubRecord(0) : nullptr;
        for (std::int32_t i = 0; sub && i < DataTblsGetLvlSubCount(); ++i)
        {
            void* bytes = nullptr;
            DWORD size = 0;
            if (!sub[i].szFile[0] || !ZFileLoadFile(sub[i].szFile, &bytes, &size, 0, nullptr))
                continue;
            const auto* b = static_cast<const std::uint8_t*>(bytes);
            // One spelling of the tile folder, the one the act's tile files are written under.
            std::string name = sub[i].szFile;
            const std::string folder = "DATA\\GLOBAL\\Tiles\\";
            if (name.size() > folder.size() && strncasecmp(name.c_str(), folder.c_str(), folder.size()) == 0)
                name.replace(0, folder.size(), folder);
            writeBytes(name, std::vector<std::uint8_t>(b, b + size));
            ZFileUnloadFile(bytes);
        }
        // The tables stay in memory; tile files then come from the program folder.
        ZFileCloseArchive(archive);
        if (!loaded)
            return *error = DataTblsGetLastError(), false;
        tablesLoaded_ = true;
        for (int type = DRLG_TYPE_MAZE; type <= DRLG_TYPE_OUTDOOR; ++type)
            saved_[type] = DrlgSetLevelGenerator(type, &kHandGenerator);
        savedKind_ = DrlgSetRoomKind(DRLG_ROOM_PRESET, &kHandRoomKind);
        Hand() = HandState{};
        HandGridsOf().clear();
        for (const char* name : DRLG_ACT_TILE_FILES)
            writeTiles(name, DefaultFloorTiles());
        writeTiles(DRLG_ROOM_TILE_FILES[0], BlankTiles());
        writeTiles(DRLG_ROOM_TILE_FILES[1], {});
        writeTiles(DRLG_ROOM_TILE_FILES[2], {});
        return true;
    }

    void close()
    {
        TileProjectsFreeAll();
        if (tablesLoaded_)
        {
            for (int type = DRLG_TYPE_MAZE; type <= DRLG_TYPE_OUTDOOR; ++type)
                DrlgSetLevelGenerator(type, saved_[type]);
            DrlgSetRoomKind(DRLG_ROOM_PRESET, savedKind_);
            DataTblsFreeAllTables();
            tablesLoaded_ = false;
        }
        folder_.reset();
        dir_.reset();
        root_.clear();
    }

    // Writes a tile file under the game's name of it (backslashes, any case).
    void writeTiles(const std::string& gameName, const std::vector<TileSpec>& tiles)
    {
        writeBytes(gameName, TileFileEncode(tiles));
    }
    void writeBytes(const std::string& gameName, const std::vector<std::uint8_t>& bytes)
    {
        std::string rel = gameName;
        for (char& c : rel)
            if (c == '\\')
                c = '/';
        const fs::path path = fs::path(root_) / rel;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    const std::string& root() const { return root_; }

  private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ProgramFolderScope> folder_;
    std::string root_;
    bool tablesLoaded_ = false;
    const DrlgLevelGenerator* saved_[4] = {};
    const DrlgRoomKind* savedKind_ = nullptr;
};

// The generator room of a level whose rectangle starts at (x, y).
inline DrlgRoomRecord* RoomAt(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        if (r->tileRect.x == x && r->tileRect.y == y)
            return r;
    return nullptr;
}
} // namespace level_fixture
