/*
 * Places preset maps into a level and cuts each placement into rooms, and also generates the
 * levels that consist of one such area. A placement gets its file index first, loads its map when
 * a scan needs it, and then becomes rooms whose flags come from marker walls and objects in that
 * map. The level's presetMaps list owns the placements; rooms only point back at them. Random
 * choices draw from the seed passed in, so the order of calls is part of the result.
 */
#include "levels/presets/preset_area.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "levels/presets/preset_room.h"
#include "platform/fatal.h"
#include "tables/levels.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
constexpr std::int32_t kObjectClassLimit = 573;
constexpr std::uint32_t kObjectSubClassSpecial = 0x40;
constexpr std::int32_t kUnitMonster = 1;
constexpr std::int32_t kUnitObject = 2;

std::uint32_t sPool(const DrlgLevel* level) { return level->act->pool; }

// Whether a map unit survives into a placement; the draws step the placement's seed.
bool sKeepUnit(const PresetUnit* unit, Seed* seed)
{
    if (unit->unitType == kUnitObject)
    {
        // Only units with a chance draw from the seed. One low bit keeps about half of these
        // classes, and two bits keep three in four of class 581.
        if (unit->classId == 196 || unit->classId == 261)
            return (SeedStep(seed) & 1) == 0;
        if (unit->classId == 581)
            return (SeedStep(seed) & 3) != 0;
        return true;
    }
    if (unit->unitType != kUnitMonster)
        return true;
    const std::int32_t c = unit->classId;
    if (c == 204 || c == 205 || c == 371 || c == 372)
        return SeedStep(seed) % 3 == 0;
    // Monster classes run through three ranges: monster rows, super uniques, then the places that
    // sMonsterClass puts after both. With 700 monsters and 60 super uniques, class 795 is place 35
    // and is kept about one time in four.
    const std::int32_t places = DataTblsGetMonStatsCount() + DataTblsGetSuperUniqueCount();
    if (c < places)
        return true;
    switch (c - places)
    {
    case 35:
        return (SeedStep(seed) & 3) == 0;
    case 34:
        return (SeedStep(seed) & 1) != 0;
    case 33:
        return (SeedStep(seed) & 3) != 0;
    default:
        return true;
    }
}

// The pop entry of a marker sub index, made when first seen.
void sNotePop(PresetPlacement* p, std::int32_t pops, std::uint32_t sub, std::uint32_t main, std::int32_t x,
              std::int32_t y)
{
    // A sub index already seen only moves the second corner, so the rectangle spans the first and
    // last marker in scan order. Markers at (3, 2) and later (6, 5) leave {3, 2, 6, 5}.
    for (std::int32_t i = 0; i < p->popCount; ++i)
        if (p->popSubs[i] == std::int32_t(sub))
        {
            p->popRects[i][2] = x, p->popRects[i][3] = y;
            return;
        }
    if (p->popCount >= pops)
        return; // more distinct pops than the row allows: the rest are not pops
    const std::int32_t i = p->popCount++;
    p->popSubs[i] = std::int32_t(sub);
    p->popMains[i] = main;
    p->popRects[i][0] = p->popRects[i][2] = x;
    p->popRects[i][1] = p->popRects[i][3] = y;
}
} // namespace

// Puts the new placement at the head of the level's list, which frees it later. The file index is
// drawn here; a caller that wants a fixed file overrides it before the map is loaded.
PresetPlacement* PresetPlacementNew(DrlgLevel* level, std::int32_t def, const DrlgRect* rect, Seed* seed)
{
    MX_CHECK(level && rect && seed);
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(def);
    if (!row)
    {
        DrlgActFail(level->act, "level %d: preset %d is not a lvlprest row", level->levelId, def);
        return nullptr;
    }
    PresetPlacement* p = DRLG_ALLOC(sPool(level), PresetPlacement);
    p->def = def;
    p->row = row;
    if (row->nFiles > 0)
        p->fileIndex = SeedRandom(seed, row->nFiles);
    p->x = rect->x;
    p->y = rect->y;
    // The row's size counts only when both sides are non-zero; a row of 8 x 0 takes both sides
    // from the rectangle.
    const bool sized = row->nSizeX != 0 && row->nSizeY != 0;
    p->width = sized ? row->nSizeX : rect->width;
    p->height = sized ? row->nSizeY : rect->height;
    p->unitsPending = 1;
    p->next = static_cast<PresetPlacement*>(level->presetMaps);
    level->presetMaps = p;
    return p;
}

// Has to come before the map is loaded and the rooms are made: a loaded map is not exchanged, and
// PresetRoomNew copies the index into the room.
void PresetPlacementSetFile(PresetPlacement* placement, std::int32_t index)
{
    MX_CHECK(placement);
    placement->fileIndex = index;
}

// Gives 0 both for an unknown preset and for a row without a size.
std::int32_t PresetGetSizeX(std::int32_t def)
{
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(def);
    return row ? row->nSizeX : 0;
}

std::int32_t PresetGetSizeY(std::int32_t def)
{
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(def);
    return row ? row->nSizeY : 0;
}

const char* PresetPlacementFileName(const PresetPlacement* p)
{
    if (!p || !p->row || p->fileIndex < 0 || p->fileIndex >= LVL_PREST_FILES || p->fileIndex >= p->row->nFiles)
        return nullptr;
    const char* name = p->row->szFile[p->fileIndex];
    // A name shorter than two characters, such as "0", counts as no file.
    return std::strlen(name) >= 2 ? name : nullptr;
}

bool PresetPlacementLoadMap(DrlgLevel* level, PresetPlacement* p, Seed* seed)
{
    MX_CHECK(level && p);
    // A second call changes nothing: the units are not copied again and the seed is not drawn
    // from.
    if (p->map)
        return true;
    const char* name = PresetPlacementFileName(p);
    if (!name)
    {
        DrlgActFail(level->act, "level %d: preset %d has no file %d", level->levelId, p->def, p->fileIndex);
        return false;
    }
    void* slot = nullptr;
    if (!PresetAllocMap(&slot, nullptr, name))
    {
        DrlgActFail(level->act, "level %d: %s", level->levelId, PresetGetLastError());
        return false;
    }
    p->map = static_cast<PresetMap*>(slot);
    PresetPlacementCopyUnits(sPool(level), p, seed);
    return true;
}

void PresetPlacementCopyUnits(std::uint32_t pool, PresetPlacement* p, Seed* seed)
{
    MX_CHECK(p && seed);
    if (!p->map)
        return;
    const std::int32_t dx = p->x * SUBTILES_PER_TILE, dy = p->y * SUBTILES_PER_TILE;
    // The parser builds the map's list back to front, and adding each copy at the head turns it
    // round again: file records A, B, C are C, B, A in the map and A, B, C here. The draws follow
    // the map's order.
    for (const PresetUnit* unit = p->map->units; unit; unit = unit->next)
    {
        if (!sKeepUnit(unit, seed))
            continue;
        PresetUnit* copy = PresetCopyUnit(pool, unit, dx, dy);
        copy->next = p->units;
        p->units = copy;
    }
}

// The room copies the definition and file index but keeps pointers to the placement and to the tag
// cell, so both have to stay allocated while the room uses them.
DrlgRoomRecord* PresetRoomNew(DrlgLevel* level, PresetPlacement* p, const DrlgRect* rect,
                              std::uint32_t tileFileMask, std::uint32_t flags, int single, std::uint32_t* tag)
{
    MX_CHECK(level && p && rect);
    DrlgRoomRecord* room = DrlgAllocRoom(level, DRLG_ROOM_PRESET);
    room->tileFileMask = tileFileMask;
    room->flags |= flags;
    room->tileRect = *rect;
    PresetRoomData* data = PresetRoomGetData(room);
    data->placement = p;
    data->def = p->def;
    data->fileIndex = p->fileIndex;
    if (single)
        data->flags |= PRESET_ROOM_SINGLE;
    data->tag = tag;
    if (tag)
        *tag |= 1;
    if (p->row && p->row->nPopulate == 0)
        room->flags |= DRLG_ROOM_NO_POPULATION;
    DrlgAddRoomToLevel(level, room);
    return room;
}

// Gives every 8 x 8 block the common flags, lets the map scan add flags to single blocks, then
// makes the blocks into rooms. The map is loaded only if the row asks for a scan or pops. Rooms
// come last, so a refused map leaves none behind.
DrlgRoomRecord* PresetBuildArea(DrlgLevel* level, PresetPlacement* p, std::uint32_t flags, int single)
{
    MX_CHECK(level && p && p->row);
    DrlgAct* act = level->act;
    const LvlPrestRecord* row = p->row;
    if (p->width <= 0 || p->height <= 0)
    {
        DrlgActFail(act, "level %d: preset %d has a size of %d x %d", level->levelId, p->def, p->width, p->height);
        return nullptr;
    }
    if (row->nOutdoors)
        flags |= DRLG_ROOM_PRESET_OUTDOORS;
    // The extra column and row cover a remainder: a width of 20 gives 3 blocks, while 24 gives 4,
    // of which the rooms use 3.
    const std::int32_t bw = p->width / PRESET_CUT + 1, bh = p->height / PRESET_CUT + 1;
    std::int32_t links[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(act, level->levelId, links);
    // Only links without a warp set a flag, and as it joins the common flags, every room of the
    // area carries it.
    for (int slot = 0; slot < DRLG_LINK_DIRECTIONS; ++slot)
        if (links[slot] != 0 && DrlgGetLevelWarpId(level, slot) == DRLG_NO_WARP)
            flags |= DRLG_ROOM_LINK_FLAG0 << slot;
    std::uint32_t* blocks = DRLG_ALLOC_ARRAY(sPool(level), std::uint32_t, bw * bh);
    std::fill(blocks, blocks + bw * bh, flags);
    auto block = [&](std::int32_t x, std::int32_t y) -> std::uint32_t&
    {
        if (single)
            return blocks[0];
        // Unit positions are not checked against the map size, so a block outside the grid is
        // pulled to the nearest edge.
        x = std::clamp(x, 0, bw - 1), y = std::clamp(y, 0, bh - 1);
        return blocks[y * bw + x];
    };
    if (row->nScan || row->nPops)
    {
        if (!PresetPlacementLoadMap(level, p, &level->seed))
            return POOL_FREE(sPool(level), blocks), nullptr;
        const PresetMap* map = p->map;
        // The scan walks the map's layers with the placement's size, so a larger placement would
        // read past them.
        if (map->width != p->width || map->height != p->height)
        {
            DrlgActFail(act, "level %d: preset %d's map is %d x %d, its row says %d x %d", level->levelId, p->def,
                        map->width, map->height, p->width, p->height);
            POOL_FREE(sPool(level), blocks);
            return nullptr;
        }
        const std::int32_t pops = row->nPops > 0 ? row->nPops : 0;
        if (pops && !p->popIds)
        {
            p->popIds = DRLG_ALLOC_ARRAY(sPool(level), std::int32_t, pops);
            p->popMains = DRLG_ALLOC_ARRAY(sPool(level), std::uint32_t, pops);
            p->popTimers = DRLG_ALLOC_ARRAY(sPool(level), std::uint32_t, pops);
            p->popRects = static_cast<std::int32_t(*)[4]>(
                DrlgAllocZeroAt(sPool(level), sizeof(std::int32_t[4]) * pops, __FILE__, __LINE__));
            p->popSubs = DRLG_ALLOC_ARRAY(sPool(level), std::int32_t, pops);
        }
        // A map stores one column and row more than its size, so a map 8 wide has rows of 9 cells.
        // The loops leave the extra cells out.
        const std::int32_t stride = map->width + 1;
        for (std::int32_t layer = 0; layer < map->wallLayerCount; ++layer)
            for (std::int32_t y = 0; y < p->height; ++y)
                for (std::int32_t x = 0; x < p->width; ++x)
                {
                    const std::uint32_t o = map->orientationLayers[layer][y * stride + x];
                    if (o != 10 && o != 11)
                        continue;
                    const std::uint32_t c = map->wallLayers[layer][y * stride + x];
                    const std::uint32_t s = PresetCellSub(c), m = PresetCellMain(c);
                    // Sub indices 0-7 set room flag bits 4-11 on the marker's block; sub index 3,
                    // for instance, sets 0x80.
                    if (row->nScan && s <= 7 && (m == 0 || m == 4 || (c & PRESET_CELL_MARKER_BIT)))
                        block(x / PRESET_CUT, y / PRESET_CUT) |= 1u << (s + 4);
                    if (pops && s >= 8 && s <= 29)
                        sNotePop(p, pops, s, m, x, y);
                    if (row->nScan && s >= 30 && s <= 33)
                    {
                        if (level->entryCount >= DRLG_LEVEL_ENTRIES)
                            continue; // more entries than a level holds are not kept
                        // Main index 2 gives kind 2 under sub index 30 and kind 7 under 31; 32 and
                        // 33 have fixed kinds.
                        const std::uint32_t kind = s == 30 ? m : s == 31 ? m + 5 : s == 32 ? 10 : 11;
                        level->entries[level->entryCount++] = {p->x + x, p->y + y, kind};
                    }
                }
        for (std::int32_t i = 0; i < p->popCount; ++i)
        {
            std::int32_t* r = p->popRects[i];
            // The last marker can lie left of the first, so the corners are ordered here. With the
            // placement at (100, 40), corners (6, 2) and (3, 5) become position (103, 42) and size
            // 4 x 4.
            const std::int32_t x0 = std::min(r[0], r[2]), y0 = std::min(r[1], r[3]);
            const std::int32_t w = std::abs(r[2] - r[0]) + 1, h = std::abs(r[3] - r[1]) + 1;
            r[0] = x0 + p->x, r[1] = y0 + p->y, r[2] = w, r[3] = h;
            // Four neighbouring sub indices share an id: 8-11 give 1, and 28 and 29 give 6, the
            // highest.
            p->popIds[i] = p->popSubs[i] / 4 - 1;
        }
        if (row->nScan)
            for (const PresetUnit* u = map->units; u; u = u->next)
            {
                // These are the map's own units, so an object marks its block even if sKeepUnit
                // dropped its copy from the placement.
                if (u->unitType != kUnitObject || u->classId >= kObjectClassLimit)
                    continue;
                const ObjectsRecord* object = DataTblsGetObjectRecord(u->classId);
                if (object && (object->nSubClass & kObjectSubClassSpecial))
                    block(u->x / (PRESET_CUT * SUBTILES_PER_TILE), u->y / (PRESET_CUT * SUBTILES_PER_TILE)) |=
                        DRLG_ROOM_SPECIALS;
            }
    }
    DrlgRoomRecord* last = nullptr;
    if (single)
    {
        const DrlgRect rect{p->x, p->y, p->width, p->height};
        last = PresetRoomNew(level, p, &rect, row->dwDt1Mask, blocks[0], 1, nullptr);
    }
    else
        for (std::int32_t y = 0; y < p->height; y += PRESET_CUT)
            for (std::int32_t x = 0; x < p->width; x += PRESET_CUT)
            {
                // Rooms at the right and bottom edges take what is left: a width of 20 gives rooms
                // 8, 8 and 4 wide.
                const DrlgRect rect{p->x + x, p->y + y, std::min(PRESET_CUT, p->width - x),
                                    std::min(PRESET_CUT, p->height - y)};
                std::uint32_t* tag = p->outline && DrlgGridIsSet(&p->tagGrid)
                                         ? DrlgGridCellPtr(&p->tagGrid, x / PRESET_CUT, y / PRESET_CUT)
                                         : nullptr;
                last =
                    PresetRoomNew(level, p, &rect, row->dwDt1Mask, block(x / PRESET_CUT, y / PRESET_CUT), 0, tag);
            }
    POOL_FREE(sPool(level), blocks);
    return last;
}

void PresetPlacementsFree(std::uint32_t pool, PresetPlacement* p)
{
    while (p)
    {
        PresetPlacement* next = p->next;
        if (DrlgGridIsSet(&p->tagGrid))
            DrlgGridFree(pool, &p->tagGrid);
        if (p->outline)
            DrlgFreeVertexRing(pool, &p->outline);
        // The map belongs to the cache in preset_file.cpp, so only the reference is dropped, while
        // the unit copies came from this pool and are freed here.
        void* slot = p->map;
        PresetReleaseFile(&slot);
        while (PresetUnit* u = p->units)
        {
            p->units = u->next;
            PresetFreeUnit(pool, u);
        }
        for (void* array :
             {static_cast<void*>(p->popIds), static_cast<void*>(p->popMains), static_cast<void*>(p->popTimers),
              static_cast<void*>(p->popRects), static_cast<void*>(p->popSubs)})
            if (array)
                POOL_FREE(pool, array);
        POOL_FREE(pool, p);
        p = next;
    }
}

void PresetFreeLevelPlacements(DrlgLevel* level)
{
    MX_CHECK(level);
    PresetPlacementsFree(sPool(level), static_cast<PresetPlacement*>(level->presetMaps));
    level->presetMaps = nullptr;
}

// The file is drawn before the area exists and kept in the level data for PresetLevelGenerate. The
// row may be null, which generation refuses.
void PresetLevelInit(DrlgLevel* level)
{
    MX_CHECK(level && level->act);
    auto* data = DRLG_ALLOC(sPool(level), PresetLevelData);
    level->kindData = data;
    data->row = DataTblsFindLvlPrestByDef(level->levelId);
    data->fileIndex = data->row && data->row->nFiles > 0 ? SeedRandom(&level->seed, data->row->nFiles) : -1;
    DrlgSetLevelRect(level->act, level);
}

bool PresetLevelGenerate(DrlgLevel* level)
{
    MX_CHECK(level && level->act);
    auto* data = static_cast<PresetLevelData*>(level->kindData);
    if (!data || !data->row)
    {
        DrlgActFail(level->act, "level %d: no lvlprest row names it", level->levelId);
        return false;
    }
    PresetPlacement* p = PresetPlacementNew(level, data->row->nDef, &level->tileRect, &level->seed);
    if (!p)
        return false;
    data->placement = p;
    // PresetPlacementNew has drawn an index of its own; the one from init replaces it before the
    // map is loaded. Dropping either draw can shift later draws from the level seed.
    if (data->fileIndex == -1)
        data->fileIndex = p->fileIndex;
    else
        p->fileIndex = data->fileIndex;
    if (!PresetBuildArea(level, p, 0, 0) || DrlgActFailed(level->act))
    {
        DrlgActFail(level->act, "level %d: its preset area was refused", level->levelId);
        return false;
    }
    DrlgAct* act = level->act;
    const DrlgRect& r = level->tileRect;
    // These three levels only report their centre and file index; for other levels with an automap
    // row, every room is built at once and reported.
    if (level->levelId == 40 || level->levelId == 103 || level->levelId == 109)
    {
        if (act->townCallback && data->row->nAutoMap)
            act->townCallback(level->levelId, data->fileIndex, r.x + r.width / 2, r.y + r.height / 2);
    }
    else if (act->roomRevealedCallback && data->row->nAutoMap)
    {
        std::int32_t links[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(act, level->levelId, links);
        for (std::int32_t id : links)
            if (id != 0)
                if (DrlgLevel* linked = DrlgGetLevel(act, id); !linked->firstRoom)
                    DrlgInitLevel(linked);
        for (DrlgRoomRecord* room = level->firstRoom; room && !DrlgActFailed(act); room = room->nextInLevel)
            if (DungeonRoom* pub = DrlgRoomEnsureBuilt(room))
                act->roomRevealedCallback(pub);
    }
    return !DrlgActFailed(act);
}

void PresetLevelFree(DrlgLevel* level, int keep)
{
    MX_CHECK(level);
    PresetFreeLevelPlacements(level);
    auto* data = static_cast<PresetLevelData*>(level->kindData);
    if (!data)
        return;
    // The placement was just freed, so the pointer must not survive. With keep set, the record
    // retains the drawn file index and generating again uses the same file.
    data->placement = nullptr;
    if (!keep)
    {
        POOL_FREE(sPool(level), data);
        level->kindData = nullptr;
    }
}

const DrlgLevelGenerator PRESET_LEVEL_GENERATOR{"preset", PresetLevelInit, PresetLevelGenerate, PresetLevelFree};
