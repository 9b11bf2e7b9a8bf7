/*
 * Finds places on a level grid or in a room where a group cut from a substitution map fits, and
 * writes that group or one of its variants there. Both paths get their data from TileSubstLoad,
 * which parses a row's map once and keeps the layer copies in the row's runtime slot until
 * TileSubstFree. The level path is TileSubstApplyGrid alone, which touches the level through
 * callbacks. In the room path the bits from TileSubstRollThemes have the layout TileSubstApplyRoom
 * expects in rowMask; it hands each chosen row to TileSubstApplyRoomRow, which tests positions and
 * calls TileSubstPaste. Choices are drawn from the level's or the room's own seed, so adding,
 * dropping or reordering a draw changes every later result.
 */
#include "levels/tiles/tile_subst.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"
#include "util/log_thread.h"

namespace
{
// Row data is cached per table row and shared by all levels and rooms, so it is allocated here and
// not in an act's pool.
constexpr std::uint32_t kProcessPool = 0;
// Compared with a wall cell's main index minus one, so it matches cells whose main index is 63.
constexpr std::int32_t kDefaultExcluded = 62;

// Pasted shadows and units are allocated from the pool of the room's act; a break anywhere in the
// chain from room to act falls back to the process pool.
std::uint32_t sRoomPool(const DrlgRoomRecord* room)
{
    return room && room->level && room->level->act ? room->level->act->pool : kProcessPool;
}

// The layer must hold (width + 1) * (height + 1) cells, one column and one row more than the map's
// size: a map of 8 by 8 gives 81 cells. orBits is added to every copied cell, including empty
// ones.
void sCopyLayer(DrlgGrid* grid, const PresetMap* map, const std::uint32_t* layer, std::uint32_t orBits)
{
    const std::int32_t w = map->width + 1, h = map->height + 1;
    DrlgGridAlloc(kProcessPool, grid, w, h);
    for (std::int32_t i = 0; i < w * h; ++i)
        grid->cells[i] = layer[i] | orBits;
}

// The rows of a type: the first row's index and the count of rows that follow it.
bool sTypeRows(std::int32_t type, std::int32_t* first, std::int32_t* count)
{
    *first = 0, *count = 0;
    // The rows of a type must be adjacent in the table, as counting stops at the first row of
    // another type. The count includes the first row: with types 0, 0, 1, 1, 1, 2, type 1 gives
    // first 2 and count 3.
    if (type < 0)
        return false;
    const LvlSubRecord* row = DataTblsGetLvlSubRecord(type);
    const LvlSubRecord* base = row ? DataTblsGetLvlSubRecord(0) : nullptr;
    // The lookup's result is accepted only if the row really carries the type asked for; the index
    // is then its distance from the row returned for 0, which serves as the start of the table.
    if (!row || !base || row->nType != type)
        return false;
    *first = std::int32_t(row - base);
    const std::int32_t total = DataTblsGetLvlSubCount();
    while (*first + *count < total && base[*first + *count].nType == type)
        ++*count;
    return *count > 0;
}

// Guards the index into the per-theme columns nProb, nTrials and nMax.
bool sInRange(std::int32_t theme) { return theme >= 0 && theme < TILE_SUBST_THEMES; }

// Only the first wall layer takes part in matching. A map without wall layers reads as zero, so
// callers see no CELL_WALL there.
std::uint32_t sWallAt(const TileSubstRow* d, std::int32_t x, std::int32_t y)
{
    return d->map->wallLayerCount > 0 ? DrlgGridGetOrZero(&d->walls[0], x, y) : 0;
}
} // namespace

// Fills d from scratch, so any grids it held before must already have been freed. The map pointer
// is stored, not copied, and has to outlive d.
bool TileSubstInitRow(TileSubstRow* d, PresetMap* map)
{
    MX_CHECK(d && map);
    std::memset(d, 0, sizeof *d);
    // This test comes before any grid is allocated, so after a false result the caller has no
    // views to free.
    if (map->groupCount <= 0)
        return false;
    d->map = map;
    for (std::int32_t i = 0; i < map->wallLayerCount; ++i)
    {
        sCopyLayer(&d->orientations[i], map, map->orientationLayers[i], 0);
        // Each wall copy is tagged with its layer number from bit 18 up: layer 2 gets 0x80000. The
        // tag travels with the cell when it is pasted into a room.
        sCopyLayer(&d->walls[i], map, map->wallLayers[i], 0x40000u * std::uint32_t(i));
    }
    // Further floor layers of the map are ignored.
    if (map->floorLayerCount > 0)
        sCopyLayer(&d->floor, map, map->floorLayers[0], 0);
    if (map->shadowLayer)
        sCopyLayer(&d->shadow, map, map->shadowLayer, 0);
    return true;
}

// Frees only the layer copies; the map and d itself stay with the caller. It visits every layer
// slot, including those TileSubstInitRow merely zeroed.
void TileSubstFreeRowViews(TileSubstRow* d)
{
    if (!d)
        return;
    for (DrlgGrid& g : d->orientations)
        DrlgGridFree(kProcessPool, &g);
    for (DrlgGrid& g : d->walls)
        DrlgGridFree(kProcessPool, &g);
    DrlgGridFree(kProcessPool, &d->floor);
    DrlgGridFree(kProcessPool, &d->shadow);
}

TileSubstRow* TileSubstLoad(HZARCHIVE archive, std::int32_t rowIndex)
{
    LvlSubRuntime* runtime = DataTblsGetLvlSubRuntime(rowIndex);
    const LvlSubRecord* base = DataTblsGetLvlSubRecord(0);
    if (!runtime || !base)
        return nullptr;
    // The cached pointer is tested under the lock, so two threads asking for the same row cannot
    // both load it.
    std::lock_guard<std::recursive_mutex> hold(PresetGetLock());
    if (runtime->substitution)
        return static_cast<TileSubstRow*>(runtime->substitution);
    void* slot = nullptr;
    if (!PresetAllocMap(&slot, archive, base[rowIndex].szFile))
        return nullptr;
    auto* d = DRLG_ALLOC(kProcessPool, TileSubstRow);
    // On refusal the map reference goes back through the local slot and d is freed. Nothing is
    // cached for the row, so the next call tries the load again.
    if (!TileSubstInitRow(d, static_cast<PresetMap*>(slot)))
    {
        LogMessage("lvlsub row %d: its map \"%s\" has no groups; the row is skipped", rowIndex,
                   base[rowIndex].szFile);
        PresetReleaseFile(&slot);
        POOL_FREE(kProcessPool, d);
        return nullptr;
    }
    // Stored only once the row is fully set up, so a cached pointer always has a map with at least
    // one group.
    runtime->substitution = d;
    return d;
}

// The views go first, then the map reference, then the block that holds them. Clearing the slot
// makes a second call return at once and lets TileSubstLoad load the row anew.
void TileSubstFree(LvlSubRecord*, LvlSubRuntime* runtime)
{
    if (!runtime || !runtime->substitution)
        return;
    auto* d = static_cast<TileSubstRow*>(runtime->substitution);
    TileSubstFreeRowViews(d);
    void* slot = d->map;
    PresetReleaseFile(&slot);
    POOL_FREE(kProcessPool, d);
    runtime->substitution = nullptr;
}

// Handles each row of the type in table order. A group's own rectangle in the map is the pattern
// to find, and one of its variants supplies what is written. Later groups and rows are tested
// after the earlier writes.
void TileSubstApplyGrid(TileSubstGridContext* c)
{
    MX_CHECK(c && c->level && c->values && c->set && c->clear && c->floorMark && c->wallTest && c->floorTest);
    std::int32_t first = 0, count = 0;
    if (!sTypeRows(c->substType, &first, &count))
        return;
    const LvlSubRecord* base = DataTblsGetLvlSubRecord(0);
    Seed* seed = &c->level->seed;
    const std::int32_t W = c->bounds.width, H = c->bounds.height;
    for (std::int32_t r = first; r < first + count; ++r)
    {
        const LvlSubRecord& row = base[r];
        const TileSubstRow* d = TileSubstLoad(nullptr, r);
        if (!d)
            continue;
        // Written back to the context, so the caller finds 62 there afterwards. A context whose
        // rows all fail to load keeps its -1.
        if (c->excludedMain == -1)
            c->excludedMain = kDefaultExcluded;
        const std::int32_t G = d->map->groupCount;
        // S is the number of level cells per map cell in each direction; anything below 1 counts
        // as 1.
        const std::int32_t S = row.nGridSize >= 1 ? row.nGridSize : 1;
        // With nBordType 0 the groups are tried in a circle from a random one, and the first
        // placement ends the row. Other rows start at group 0 and draw nothing here.
        const std::int32_t start = row.nBordType == 0 ? SeedRandom(seed, G) : 0;
        bool rowDone = false;
        for (std::int32_t k = 0; k < G && !rowDone; ++k)
        {
            const PresetSubstGroup& g = d->map->groups[(start + k) % G];
            // Normally a group may reach the last column: with W 8, width 2 and S 1, xr is 7 and x
            // runs to 6. With -1, xr is 5 and x stops at 4, which leaves the last two columns
            // free. Only the horizontal range shrinks.
            const std::int32_t e = c->substType == 1 && (c->outdoorFlags & 0xC) ? -1 : 1;
            const std::int32_t xr = W - g.width * S + e, yr = H - g.height * S + 1;
            if (xr <= 0 || yr <= 0)
                continue;
            std::vector<std::pair<std::int32_t, std::int32_t>> positions;
            for (std::int32_t y = 0; y < yr; ++y)
                for (std::int32_t x = 0; x < xr; ++x)
                    positions.emplace_back(x, y);
            const std::int32_t n = std::int32_t(positions.size());
            // Shuffles by n random swaps, taking two draws for each position before any is tested.
            // The draws are spent even if the group fits nowhere.
            for (std::int32_t s = 0; s < n; ++s)
            {
                const std::int32_t a = SeedRandom(seed, n), b = SeedRandom(seed, n);
                std::swap(positions[std::size_t(a)], positions[std::size_t(b)]);
            }
            const std::int32_t levelId = c->level->levelId;
            for (const auto& [x, y] : positions)
            {
                // On these levels, when fewer than 6 positions remain each way, a type-1 group is
                // not tried at position (2, 2). The test uses the position before it is aligned to
                // S.
                if (levelId >= 2 && levelId <= 7 && c->substType == 1 && xr < 6 && yr < 6 && x == 2 && y == 2)
                    continue;
                // Aligns the position down to a multiple of S: with S 3, x 7 becomes 6. Several
                // shuffled positions can therefore lead to the same place.
                const std::int32_t x0 = x - x % S, y0 = y - y % S;
                bool fits = true;
                for (std::int32_t j = 0; j < g.height && fits; ++j)
                    for (std::int32_t i = 0; i < g.width && fits; ++i)
                    {
                        const std::int32_t lx = x0 + i * S, ly = y0 + j * S;
                        const std::uint32_t f = DrlgGridGetOrZero(&d->floor, g.x + i, g.y + j);
                        const std::uint32_t w = sWallAt(d, g.x + i, g.y + j);
                        const std::uint32_t v = DrlgGridGetOrZero(c->values, lx, ly);
                        // A check callback replaces the built-in rules entirely. Without one, a
                        // wall in the pattern takes precedence over a floor, and a pattern cell
                        // with neither accepts anything.
                        if (c->check)
                            fits = c->check(c->level, lx, ly, v, f, w) != 0;
                        else if (w & CELL_WALL)
                        {
                            // Main indices count from one here. With baseValue 10, a wall of main
                            // index 4 needs the level value 13. A wall whose index gives
                            // excludedMain matches any value, but wallTest must still agree.
                            const std::int32_t m = std::int32_t(PresetCellMain(w)) - 1;
                            fits = (m == c->excludedMain || std::uint32_t(c->baseValue + m) == v) &&
                                   c->wallTest(c->level, lx, ly);
                        }
                        else if (f & CELL_FLOOR)
                            fits = c->floorTest(c->level, lx, ly, 0, 0, 0) != 0;
                    }
                if (!fits)
                    continue;
                const std::int32_t variant = g.variants > 0 ? SeedRandom(seed, g.variants) : 0;
                for (std::int32_t j = 0; j < g.height; ++j)
                    for (std::int32_t i = 0; i < g.width; ++i)
                    {
                        // Variants lie to the right of the pattern, each after a gap of one
                        // column. For a group at x 0 of width 3, the pattern is columns 0 to 2,
                        // variant 0 is 4 to 6 and variant 1 is 8 to 10.
                        const std::int32_t sx = g.x + (variant + 1) * (g.width + 1) + i, sy = g.y + j;
                        const std::int32_t lx = x0 + i * S, ly = y0 + j * S;
                        const std::uint32_t w = sWallAt(d, sx, sy);
                        if (w & CELL_WALL)
                        {
                            const std::int32_t M = std::int32_t(PresetCellMain(w));
                            const std::int32_t value = c->value
                                                           ? c->value(c->level, PresetCellSub(w), std::uint32_t(M))
                                                           : c->baseValue + M - 1;
                            // A wall with no value or with the excluded index leaves the level
                            // cell as it is: it is neither set nor cleared.
                            if (value != TILE_SUBST_NO_VALUE && M - 1 != c->excludedMain)
                                c->set(c->level, lx, ly, value, 0, 1);
                        }
                        else if (DrlgGridGetOrZero(&d->floor, sx, sy) & CELL_FLOOR)
                            c->floorMark(c->level, lx, ly);
                        else
                            c->clear(c->level, lx, ly);
                    }
                // From 2 up, the group goes on to every remaining position that fits. With 1 it is
                // placed once and the next group follows; with 0 the whole row ends.
                if (row.nBordType >= 2)
                    continue;
                if (row.nBordType == 0)
                    rowDone = true;
                break;
            }
        }
    }
}

// Bit i of the result stands for the i-th row of the type, not for its table index, and
// TileSubstApplyRoom reads rowMask the same way. Rows past the 32nd have no bit and are not
// rolled.
std::uint32_t TileSubstRollThemes(DrlgRoomRecord* room, std::int32_t type, std::int32_t theme)
{
    MX_CHECK(room);
    std::int32_t first = 0, count = 0;
    if (type == -1 || !sInRange(theme) || !sTypeRows(type, &first, &count))
        return 0;
    const LvlSubRecord* base = DataTblsGetLvlSubRecord(0);
    std::uint32_t mask = 0;
    for (std::int32_t i = 0; i < count && i < 32; ++i)
    {
        const LvlSubRecord& row = base[first + i];
        // Each row takes one draw whether or not it is chosen. A draw is 0 to 99, so a chance of 0
        // never passes and 100 always does.
        if (std::int32_t(SeedStep(&room->seed) % 100) < row.nProb[theme])
        {
            // Adds the chosen row's tile files to those the room already asks for.
            room->tileFileMask |= row.dwDt1Mask;
            mask |= 1u << i;
        }
    }
    return mask;
}

// Coordinates are cells within the room. Only pattern cells with a floor or a wall are tested; the
// rest may lie over anything, even outside the room.
bool TileSubstCanPlace(std::int32_t x, std::int32_t y, const TileSubstRoomContext* c, const PresetSubstGroup* g,
                       const TileSubstRow* d)
{
    MX_CHECK(c && g && d);
    if (d->map->floorLayerCount <= 0 || !c->floor)
        return false;
    for (std::int32_t j = 0; j < g->height; ++j)
        for (std::int32_t i = 0; i < g->width; ++i)
        {
            const bool counts = (DrlgGridGetOrZero(&d->floor, g->x + i, g->y + j) & CELL_FLOOR) ||
                                (sWallAt(d, g->x + i, g->y + j) & CELL_WALL);
            if (!counts)
                continue;
            // The room cell must have a floor whose kind bits are all zero. A cell already given a
            // floor of another kind is refused, as is one outside the grid, which is ruled out
            // before the read.
            if (!DrlgGridInBounds(c->floor, x + i, y + j) ||
                (DrlgGridGet(c->floor, x + i, y + j) & (TILE_SUBST_KIND_MASK | CELL_FLOOR)) != CELL_FLOOR)
                return false;
            // A wall in any of the room's layers blocks the place, though the pattern itself is
            // read from its first layer only.
            for (std::int32_t k = 0; k < c->wallCount && k < PRESET_MAX_WALL_LAYERS; ++k)
                if (DrlgGridGetOrZero(c->walls[k], x + i, y + j) & CELL_WALL)
                    return false;
        }
    return true;
}

// offset moves the source columns to the right: 0 pastes the group itself, and (width + 1) * (v +
// 1) pastes variant v. Empty source cells leave the room's cells unchanged.
void TileSubstPaste(std::uint32_t pool, std::int32_t x, std::int32_t y, TileSubstRoomContext* c,
                    const PresetSubstGroup* g, const TileSubstRow* d, std::int32_t offset)
{
    MX_CHECK(c && c->room && g && d);
    DrlgRoomRecord* room = c->room;
    const PresetMap* map = d->map;
    const std::int32_t gx = g->x + offset;
    std::uint32_t shadows = 0;
    for (std::int32_t j = 0; j < g->height; ++j)
        for (std::int32_t i = 0; i < g->width; ++i)
            shadows += (DrlgGridGetOrZero(&d->shadow, gx + i, g->y + j) & TILE_SUBST_SHADOW) != 0;
    // Room for all the shadows is made in one step before the loop below adds them.
    if (shadows && room->roomTiles)
        RoomTilesGrowShadows(pool, room->roomTiles, shadows);
    // A layer the room lacks, or a cell beyond its grid, is skipped, so a paste may be cut off at
    // the edge.
    auto put = [](DrlgGrid* grid, std::int32_t px, std::int32_t py, std::uint32_t v)
    {
        if (grid && DrlgGridInBounds(grid, px, py))
            *DrlgGridCellPtr(grid, px, py) = v;
    };
    for (std::int32_t j = 0; j < g->height; ++j)
        for (std::int32_t i = 0; i < g->width; ++i)
        {
            const std::int32_t sx = gx + i, sy = g->y + j, tx = x + i, ty = y + j;
            if (map->floorLayerCount > 0)
                if (const std::uint32_t f = DrlgGridGetOrZero(&d->floor, sx, sy); f & CELL_FLOOR)
                    put(c->floor, tx, ty, f | 0x80);
            for (std::int32_t k = 0; k < map->wallLayerCount; ++k)
            {
                if (const std::uint32_t w = DrlgGridGetOrZero(&d->walls[k], sx, sy); w & CELL_WALL)
                    put(c->walls[k], tx, ty, w);
                // Orientations are copied whenever they are nonzero, whether or not the cell has a
                // wall.
                if (const std::uint32_t o = DrlgGridGetOrZero(&d->orientations[k], sx, sy))
                    put(c->orientations[k], tx, ty, o);
            }
            const std::uint32_t s = DrlgGridGetOrZero(&d->shadow, sx, sy);
            // The grids use cells relative to the room, while shadows are placed with the room's
            // own origin added.
            if ((s & TILE_SUBST_SHADOW) && room->roomTiles)
                RoomTilesAddShadowAt(room, room->tileRect.x + tx, room->tileRect.y + ty, s);
        }
    const std::int32_t left = g->x * SUBTILES_PER_TILE, top = g->y * SUBTILES_PER_TILE;
    const std::int32_t right = (g->x + g->width) * SUBTILES_PER_TILE,
                       bottom = (g->y + g->height) * SUBTILES_PER_TILE;
    // Units come from the group's own rectangle, whatever the offset, and those exactly on its
    // border are left out. A unit 3 subtiles right of the group's left edge lands 3 subtiles right
    // of the pasted one.
    for (const PresetUnit* u = map->units; u; u = u->next)
        if (u->x > left && u->y > top && u->x < right && u->y < bottom)
            PresetUnitNew(room, pool, u->unitType, u->classId, u->mode, x * SUBTILES_PER_TILE + u->x - left,
                          y * SUBTILES_PER_TILE + u->y - top);
}

// nCheckAll rows scan every group over the whole room; other rows make up to nMax random
// placements. The caller must pass a valid theme, which is checked here and not skipped.
void TileSubstApplyRoomRow(TileSubstRoomContext* c, const LvlSubRecord* row, const TileSubstRow* d)
{
    MX_CHECK(c && c->room && row && d && sInRange(c->theme));
    DrlgRoomRecord* room = c->room;
    Seed* seed = &room->seed;
    const std::uint32_t pool = sRoomPool(room);
    const PresetMap* map = d->map;
    const std::int32_t G = map->groupCount;
    const std::int32_t Wr = room->tileRect.width, Hr = room->tileRect.height;
    if (row->nCheckAll)
    {
        for (std::int32_t k = 0; k < G; ++k)
        {
            const PresetSubstGroup& g = map->groups[k];
            const std::int32_t xr = Wr + 1 - g.width, yr = Hr + 1 - g.height;
            if (xr <= 0 || yr <= 0)
                continue;
            // The map's type decides the scan: 2 replaces patterns found in the room with a
            // variant, 1 pastes the group itself on free floor, and other types do nothing.
            if (map->substType == 2)
            {
                for (std::int32_t y = 0; y < yr; ++y)
                    for (std::int32_t x = 0; x < xr; ++x)
                    {
                        bool match = true;
                        for (std::int32_t j = 0; j < g.height && match; ++j)
                            for (std::int32_t i = 0; i < g.width && match; ++i)
                            {
                                const std::int32_t px = g.x + i, py = g.y + j;
                                // Orientations must be equal in every cell, empty ones included.
                                // Floors and walls are compared only where the pattern has them,
                                // and then by their kind bits alone. Earlier pastes have already
                                // changed the grids being compared.
                                match = DrlgGridGetOrZero(c->orientations[0], x + i, y + j) ==
                                        DrlgGridGetOrZero(&d->orientations[0], px, py);
                                const std::uint32_t pf = DrlgGridGetOrZero(&d->floor, px, py);
                                if (match && map->floorLayerCount > 0 && (pf & CELL_FLOOR))
                                {
                                    const std::uint32_t rf = DrlgGridGetOrZero(c->floor, x + i, y + j);
                                    match = (rf & CELL_FLOOR) &&
                                            (rf & TILE_SUBST_KIND_MASK) == (pf & TILE_SUBST_KIND_MASK);
                                }
                                const std::uint32_t pw = sWallAt(d, px, py);
                                if (match && map->wallLayerCount > 0 && (pw & CELL_WALL))
                                {
                                    const std::uint32_t rw = DrlgGridGetOrZero(c->walls[0], x + i, y + j);
                                    match = (rw & CELL_WALL) &&
                                            (rw & TILE_SUBST_KIND_MASK) == (pw & TILE_SUBST_KIND_MASK);
                                }
                            }
                        if (!match)
                            continue;
                        if (std::int32_t(SeedStep(seed) % 100) > row->nProb[c->theme])
                        {
                            const std::int32_t v = g.variants > 0 ? SeedRandom(seed, g.variants) : 0;
                            TileSubstPaste(pool, x, y, c, &g, d, (g.width + 1) * (v + 1));
                        }
                    }
            }
            else if (map->substType == 1)
                for (std::int32_t y = 1; y < yr; ++y)
                    for (std::int32_t x = 1; x < xr; ++x)
                        if (TileSubstCanPlace(x, y, c, &g, d))
                            TileSubstPaste(pool, x, y, c, &g, d, 0);
        }
        return;
    }
    const std::int32_t trials = row->nTrials[c->theme];
    // nMax limits the attempts, not the results: a group that is too large or finds no place still
    // uses one up.
    for (std::int32_t m = 0; m < row->nMax[c->theme]; ++m)
    {
        const PresetSubstGroup& g = map->groups[SeedRandom(seed, G)];
        const std::int32_t xr = Wr + 1 - g.width, yr = Hr + 1 - g.height;
        // Positions start at 1, so at least two are needed in each direction; this also keeps the
        // ranges of the draws below above zero.
        if (xr < 2 || yr < 2)
            continue;
        std::int32_t px = -1, py = -1;
        // With -1 every position is tried in shuffled order, so a place is found if there is one.
        // Otherwise only that many random positions are tried, and a free place can be missed.
        if (trials == -1)
        {
            std::vector<std::pair<std::int32_t, std::int32_t>> positions;
            for (std::int32_t y = 0; y < yr - 1; ++y)
                for (std::int32_t x = 0; x < xr - 1; ++x)
                    positions.emplace_back(x + 1, y + 1);
            const std::int32_t n = std::int32_t(positions.size());
            for (std::int32_t s = 0; s < n; ++s)
            {
                const std::int32_t a = SeedRandom(seed, n), b = SeedRandom(seed, n);
                std::swap(positions[std::size_t(a)], positions[std::size_t(b)]);
            }
            for (const auto& [x, y] : positions)
                if (TileSubstCanPlace(x, y, c, &g, d))
                {
                    px = x, py = y;
                    break;
                }
        }
        else
            for (std::int32_t t = 0; t < trials; ++t)
            {
                const std::int32_t x = SeedRandom(seed, xr - 1) + 1, y = SeedRandom(seed, yr - 1) + 1;
                if (TileSubstCanPlace(x, y, c, &g, d))
                {
                    px = x, py = y;
                    break;
                }
            }
        // Valid positions start at 1, so -1 can only mean that no place was found.
        if (px >= 0)
            TileSubstPaste(pool, px, py, c, &g, d, 0);
    }
}

void TileSubstApplyRoom(TileSubstRoomContext* c)
{
    MX_CHECK(c && c->room);
    std::int32_t first = 0, count = 0;
    if (c->substType == -1 || c->rowMask == 0 || !sInRange(c->theme) || !sTypeRows(c->substType, &first, &count))
        return;
    const LvlSubRecord* base = DataTblsGetLvlSubRecord(0);
    // The loop ends once no higher bit is left, and the limit of 32 keeps the shifts defined. A
    // mask of 5 applies the type's first and third rows.
    for (std::int32_t i = 0; i < count && i < 32 && (c->rowMask >> i); ++i)
    {
        if (!(c->rowMask & (1u << i)))
            continue;
        if (const TileSubstRow* d = TileSubstLoad(nullptr, first + i))
            TileSubstApplyRoomRow(c, &base[first + i], d);
    }
}
