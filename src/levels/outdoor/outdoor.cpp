/*
 * Divides an outdoor level's rectangle into square cells and turns those cells into rooms.
 * OutdoorsGenerate allocates three parallel grids (preset ids, room flags, cell flags), builds the
 * outline in cell coordinates, runs the act's generator and then has sMakeRooms read the grids.
 * The placing, marking and clearing functions only edit the grids, so they need them allocated and
 * have to run before sMakeRooms. Random choices draw from level->seed, so adding, dropping or
 * reordering a draw changes the layout that follows. Grids, outline and roads last until
 * OutdoorsFree.
 */
#include "levels/outdoor/outdoor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/outdoor/outdoor_room.h"
#include "levels/presets/preset_area.h"
#include "levels/tiles/tile_subst.h"
#include "platform/fatal.h"
#include "tables/data_tbls.h"

namespace
{
std::uint32_t sPool(const DrlgLevel* level) { return level->act->pool; }

struct OutdoorsActGenerators
{
    // Indexed by act, counted from 0. An entry may be null: OutdoorsGenerate then skips the act
    // step and makes rooms from the grids as they stand.
    OutdoorsActGenerator byAct[DRLG_ACTS] = {OutdoorsGenerateAct0, OutdoorsGenerateAct1, OutdoorsGenerateAct2,
                                             OutdoorsGenerateAct3, OutdoorsGenerateAct4};
};
OutdoorsActGenerators sActGenerators;

// A zero result looks the same as a cell with no flag set, so a caller that must tell "outside the
// grid" from "free" tests the bounds itself, as OutdoorsCellFree does.
std::uint32_t sCell(const DrlgOutdoor* o, std::int32_t x, std::int32_t y)
{
    return DrlgGridGetOrZero(&o->cellFlagGrid, x, y);
}

// The interior cells in the level's shuffled order, as cell coordinates.
struct CellOrder
{
    // Parallel lists of equal length: xs[i] and ys[i] together are one cell.
    std::vector<std::int32_t> xs, ys;
};

// Costs two draws per interior cell even when the caller takes the first one, so each call moves
// the level's seed on by an amount that depends on the level's size.
CellOrder sShuffledInterior(DrlgLevel* level)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    CellOrder order;
    const std::int32_t w = o->width - 2, h = o->height - 2;
    // The one-cell border is left out, so a level under three cells wide or high has no interior.
    // The order is then empty, nothing is drawn and the callers' loops do not run.
    if (w <= 0 || h <= 0)
        return order;
    const std::int32_t n = w * h;
    std::vector<std::int32_t> entries(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        entries[i] = i;
    // One swap of two random places per entry; both may be the same place, which changes nothing.
    // Another shuffle method would give the same seeds different layouts.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t a = static_cast<std::int32_t>(OutdoorsRandom(level, n));
        const std::int32_t b = static_cast<std::int32_t>(OutdoorsRandom(level, n));
        std::swap(entries[a], entries[b]);
    }
    order.xs.reserve(n);
    order.ys.reserve(n);
    for (std::int32_t e : entries)
    {
        // With w = 6, entry 13 becomes x = 13 % 6 + 1 = 2 and y = 13 / 6 + 1 = 3; the + 1 steps
        // over the border.
        order.xs.push_back(e % w + 1);
        order.ys.push_back(e / w + 1);
    }
    return order;
}

// Footprint in cells: 1 x 1 for id 0, else the preset's size over 8.
bool sFootprint(std::int32_t id, std::int32_t* w, std::int32_t* h)
{
    if (id == 0)
        return *w = 1, *h = 1, true;
    // An unknown id leaves the outputs untouched and returns false, which OutdoorsPresetFits
    // reports as not fitting. Only whole cells count: 20 tiles give 2 cells, and fewer than 8 give
    // 0.
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(id);
    if (!row)
        return false;
    *w = row->nSizeX / OUTDOOR_CELL;
    *h = row->nSizeY / OUTDOOR_CELL;
    return true;
}

// Passed on only for plain cells; rooms built from presets do not get this mask.
std::uint32_t sTileFileMask(std::int32_t levelType)
{
    switch (levelType)
    {
    case 2:
        return 0x44103;
    case 16:
    case 22:
    case 27:
    case 28:
        return 1;
    case 21:
        return 4;
    case 30:
    case 31:
        return 17;
    default:
        return 0;
    }
}

// Consecutive outline vertices in one cell merge; a merged head leaves its absorber as head.
void sMergeOutline(std::uint32_t pool, DrlgVertex** head)
{
    DrlgVertex* v = *head;
    if (!v)
        return;
    do
    {
        DrlgVertex* n = v->next;
        // The test against v keeps a ring of one vertex from merging with itself and being freed.
        if (n != v && n->x == v->x && n->y == v->y)
        {
            // Flags are joined so that an opening on either vertex survives the merge, while the
            // kind is the later vertex's.
            v->flags |= n->flags;
            v->kind = n->kind;
            v->next = n->next;
            if (n == *head)
                *head = v;
            POOL_FREE(pool, n);
        }
        v = v->next;
    } while (v != *head && v->next != v);
}

int sPresetFitsCb(DrlgLevel* level, std::int32_t x, std::int32_t y, int id, int margin, int sides)
{
    return OutdoorsPresetFits(level, x, y, id, margin, sides);
}

// The result is dropped because the callback returns nothing. A failed placement still leaves its
// reason on the act, where OutdoorsGenerate looks after the act generator.
void sPlacePresetCb(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t id, int fileIndex, int markEdge)
{
    OutdoorsPlacePreset(level, x, y, id, fileIndex, markEdge);
}

// A preset cell becomes a preset area, a cell marked outside without a preset gets no room, and
// any other cell becomes one plain room of a single cell. Stops at the first failure; rooms made
// before it stay.
bool sMakeRooms(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::uint32_t mask = sTileFileMask(level->levelType);
    for (std::int32_t y = 0; y < o->height; ++y)
        for (std::int32_t x = 0; x < o->width; ++x)
        {
            const std::uint32_t f = DrlgGridGet(&o->cellFlagGrid, x, y);
            const std::uint32_t r = DrlgGridGet(&o->roomFlagGrid, x, y);
            const DrlgRect at{level->tileRect.x + OUTDOOR_CELL * x, level->tileRect.y + OUTDOOR_CELL * y, 0, 0};
            if (f & OUTDOOR_CELL_PRESET)
            {
                const std::int32_t id = static_cast<std::int32_t>(DrlgGridGet(&o->presetGrid, x, y));
                // OutdoorsPlacePreset stores the id only in the preset's first cell and 0 in the
                // others, so a preset spanning several cells is built once.
                if (id == 0)
                    continue;
                PresetPlacement* p = PresetPlacementNew(level, id, &at, &level->seed);
                if (!p)
                    return false;
                // Unpacks the four-bit file number that OutdoorsPlacePreset stored in the cell
                // flags.
                PresetPlacementSetFile(p, static_cast<std::int32_t>((f >> OUTDOOR_CELL_FILE_SHIFT) & 15));
                if (!PresetBuildArea(level, p, r, 0) || DrlgActFailed(level->act))
                    return false;
            }
            else if (!(f & OUTDOOR_CELL_OUTSIDE))
                OutdoorRoomCreate(level, at.x, at.y, OUTDOOR_CELL, OUTDOOR_CELL, r, f, mask);
        }
    return true;
}
} // namespace

// For callers that know the level is outdoor and allocated; OutdoorsFind is the variant that
// answers null instead of failing a check.
DrlgOutdoor* OutdoorsGet(const DrlgLevel* level)
{
    MX_CHECK(level && level->drlgType == DRLG_TYPE_OUTDOOR && level->kindData);
    return static_cast<DrlgOutdoor*>(level->kindData);
}

DrlgOutdoor* OutdoorsFind(const DrlgLevel* level)
{
    // kindData is untyped, so the type number alone is not enough: if another generator is
    // registered for outdoor levels, the data may not be a DrlgOutdoor.
    if (!level || level->drlgType != DRLG_TYPE_OUTDOOR || !level->kindData ||
        DrlgGetLevelGenerator(DRLG_TYPE_OUTDOOR) != &OUTDOOR_LEVEL_GENERATOR)
        return nullptr;
    return static_cast<DrlgOutdoor*>(level->kindData);
}

std::uint32_t OutdoorsRandom(DrlgLevel* level, std::int32_t n)
{
    return std::uint32_t(SeedRandom(&level->seed, n));
}

// Returns the replaced generator so that the caller can put it back. The table is shared, so the
// change holds for every level generated afterwards.
OutdoorsActGenerator OutdoorsSetActGenerator(int actIndex, OutdoorsActGenerator generator)
{
    MX_CHECK(actIndex >= 0 && actIndex < DRLG_ACTS);
    const OutdoorsActGenerator previous = sActGenerators.byAct[actIndex];
    sActGenerators.byAct[actIndex] = generator;
    return previous;
}

void OutdoorsAlloc(DrlgLevel* level)
{
    // Existing data must be freed without keep first, or the new allocation would lose the old
    // one.
    MX_CHECK(level && level->act && !level->kindData);
    level->kindData = DRLG_ALLOC(sPool(level), DrlgOutdoor);
    // The act layout moves the level beside its neighbours; until then it stands where
    // its leveldefs row puts it.
    DrlgSetLevelRect(level->act, level);
}

// Needs OutdoorsAlloc first and the level's final tileRect, since the grid size and outline derive
// from it. On false, whatever was built so far stays in place until OutdoorsFree.
bool OutdoorsGenerate(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::uint32_t pool = sPool(level);
    o->cellRect.x = 0;
    o->cellRect.y = 0;
    // Whole cells only: 80 x 64 tiles give 10 x 8 cells, while a side of 7 tiles gives 0 and fails
    // below.
    o->width = o->cellRect.width = level->tileRect.width / OUTDOOR_CELL;
    o->height = o->cellRect.height = level->tileRect.height / OUTDOOR_CELL;
    if (o->width < 1 || o->height < 1)
    {
        DrlgActFail(level->act, "level %d: an outdoor level of %d x %d tiles holds no cell", level->levelId,
                    level->tileRect.width, level->tileRect.height);
        return false;
    }
    DrlgGridAlloc(pool, &o->presetGrid, o->width, o->height);
    DrlgGridAlloc(pool, &o->roomFlagGrid, o->width, o->height);
    DrlgGridAlloc(pool, &o->cellFlagGrid, o->width, o->height);
    const std::int32_t actIndex = DrlgGetActFromLevelId(level->levelId);

    DrlgBuildOutline(pool, &o->outline, &level->tileRect, 0, o->levelLinks);
    // Converts the outline from tiles to cells. Vertices a few tiles apart can land in the same
    // cell, which is why the merge has to follow this loop.
    if (DrlgVertex* v = o->outline)
        do
        {
            v->x /= OUTDOOR_CELL;
            v->y /= OUTDOOR_CELL;
            v = v->next;
        } while (v != o->outline);
    sMergeOutline(pool, &o->outline);

    // Level 134 uses entry 1 of the table whichever act its id belongs to.
    const int generatorAct = level->levelId == 134 ? 1 : actIndex;
    if (generatorAct >= 0 && generatorAct < DRLG_ACTS)
        if (OutdoorsActGenerator generator = sActGenerators.byAct[generatorAct]; generator && !generator(level))
            return false;
    // A generator can return true although a placement made through a callback has failed, so the
    // act is asked as well.
    if (DrlgActFailed(level->act))
        return false;
    return sMakeRooms(level);
}

// With keep set, the DrlgOutdoor and its level links stay, ready for another OutdoorsGenerate
// without a new OutdoorsAlloc; without it, everything goes and kindData becomes null.
void OutdoorsFree(DrlgLevel* level, int keep)
{
    MX_CHECK(level);
    PresetFreeLevelPlacements(level);
    auto* o = static_cast<DrlgOutdoor*>(level->kindData);
    if (!o)
        return;
    const std::uint32_t pool = sPool(level);
    // Both flags describe the layout being thrown away; the other flags carry over to a kept
    // level.
    o->flags &= ~(OUTDOOR_CLIFF_RUNS | OUTDOOR_LANDMARK_PLACED);
    DrlgGridFree(pool, &o->presetGrid);
    DrlgGridFree(pool, &o->roomFlagGrid);
    DrlgGridFree(pool, &o->cellFlagGrid);
    DrlgFreeVertexRing(pool, &o->outline);
    // Taken by reference, so emptying a list also nulls its entry in the array and a kept level
    // holds no pointer to a freed vertex.
    for (DrlgVertex*& road : o->roads)
    {
        // Roads are open lists, not rings.
        while (DrlgVertex* v = road)
        {
            road = v->next;
            POOL_FREE(pool, v);
        }
    }
    for (int i = 0; i < OUTDOOR_ROADS; ++i)
        o->roadEnds[i] = o->roadEndSteps[i] = o->hubSteps[i] = o->hubs[i] = OutdoorPoint{};
    o->roadCount = 0;
    if (keep)
        return;
    DrlgFreeLinkList(pool, &o->levelLinks);
    if (o->outdoorGrid)
        POOL_FREE(pool, o->outdoorGrid);
    POOL_FREE(pool, o);
    level->kindData = nullptr;
}

// Tests the footprint, widened by margin on the chosen sides: 1 lowers y, 2 extends x, 4 extends
// y, 8 lowers x. A 2 x 2 preset at (5, 5) with margin 1 and sides 15 tests columns 4-7 and rows
// 4-7. With margin 0 the sides have no effect.
int OutdoorsPresetFits(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t margin,
                       std::int32_t sides)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    std::int32_t w = 0, h = 0;
    if (!sFootprint(id, &w, &h))
        return 0;
    if (margin > 0)
    {
        if (sides & 1)
            y -= margin, h += margin;
        if (sides & 4)
            h += margin;
        if (sides & 2)
            w += margin;
        if (sides & 8)
            x -= margin, w += margin;
    }
    // A preset lower than one cell covers no cell, so without a margin it fits anywhere.
    // OutdoorsPlacePreset treats such presets apart too.
    if (h < 1)
        return 1;
    for (std::int32_t cy = y; cy < y + h; ++cy)
        for (std::int32_t cx = x; cx < x + w; ++cx)
        {
            // Stricter than placing: one cell outside the grid refuses the spot, whereas
            // OutdoorsPlacePreset just skips such cells.
            if (!DrlgGridInBounds(&o->cellFlagGrid, cx, cy))
                return 0;
            if (DrlgGridGet(&o->cellFlagGrid, cx, cy) & OUTDOOR_CELL_TAKEN)
                return 0;
        }
    return 1;
}

// Does not test for free cells; callers that care ask OutdoorsPresetFits first. A fileIndex of -1
// takes the next file in the level's own cycle for this preset. False means that the reason is on
// the act.
bool OutdoorsPlacePreset(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t fileIndex,
                         int markEdge)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(id);
    if (!row)
    {
        DrlgActFail(level->act, "level %d: preset %d is not a lvlprest row", level->levelId, id);
        return false;
    }
    if (fileIndex == -1)
    {
        if (row->nFiles < 1)
        {
            DrlgActFail(level->act, "level %d: preset %d has no file to place", level->levelId, id);
            return false;
        }
        PresetChoice* choice = level->presetChoices;
        while (choice && choice->id != std::uint32_t(id))
            choice = choice->next;
        if (!choice)
        {
            choice = DRLG_ALLOC(sPool(level), PresetChoice);
            choice->id = std::uint32_t(id);
            choice->count = std::uint32_t(row->nFiles);
            // Only the first use of a preset on a level draws from the seed. The step below comes
            // before the first use, so with 3 files and a draw of 2 the files run 0, 1, 2, 0.
            choice->current = OutdoorsRandom(level, row->nFiles);
            choice->next = level->presetChoices;
            level->presetChoices = choice;
        }
        choice->current = (choice->current + 1) % choice->count;
        fileIndex = static_cast<std::int32_t>(choice->current);
    }
    // Less than one cell high: only the id is recorded and no cell flag is set, so this call alone
    // does not make sMakeRooms build the preset.
    if (row->nSizeY < OUTDOOR_CELL)
    {
        if (DrlgGridInBounds(&o->presetGrid, x, y))
            DrlgGridApply(&o->presetGrid, x, y, std::uint32_t(id), DRLG_OP_SET);
        return true;
    }
    const bool edgePiece = markEdge && ((id >= 4 && id <= 15) || (id >= 364 && id <= 375));
    const std::uint32_t bits = (std::uint32_t(fileIndex & 15) << OUTDOOR_CELL_FILE_SHIFT) | OUTDOOR_CELL_PRESET |
                               (edgePiece ? OUTDOOR_CELL_EDGE : 0);
    for (std::int32_t cy = y; cy < y + row->nSizeY / OUTDOOR_CELL; ++cy)
        for (std::int32_t cx = x; cx < x + row->nSizeX / OUTDOOR_CELL; ++cx)
        {
            // A preset that reaches past the grid keeps only the cells inside it.
            if (!DrlgGridInBounds(&o->cellFlagGrid, cx, cy))
                continue;
            // The old file number must go before the OR: file 2 over a leftover 5 would otherwise
            // read as 7.
            DrlgGridApply(&o->cellFlagGrid, cx, cy, OUTDOOR_CELL_FILE_MASK, DRLG_OP_CLEAR);
            DrlgGridApply(&o->cellFlagGrid, cx, cy, bits, DRLG_OP_OR);
            DrlgGridApply(&o->presetGrid, cx, cy, 0, DRLG_OP_SET);
        }
    // Has to follow the loop, which zeroes this cell's id along with the rest of the footprint.
    if (DrlgGridInBounds(&o->presetGrid, x, y))
        DrlgGridApply(&o->presetGrid, x, y, std::uint32_t(id), DRLG_OP_SET);
    return true;
}

// Takes the first fitting cell in shuffled order. The anchor is an interior cell, but the
// footprint may reach into the border. Returns 0 both when nothing fits and when placing fails.
int OutdoorsPlacePresetRandom(DrlgLevel* level, std::int32_t id, std::int32_t fileIndex, std::int32_t margin,
                              std::int32_t sides)
{
    const CellOrder order = sShuffledInterior(level);
    for (std::size_t i = 0; i < order.xs.size(); ++i)
        if (OutdoorsPresetFits(level, order.xs[i], order.ys[i], id, margin, sides))
            return OutdoorsPlacePreset(level, order.xs[i], order.ys[i], id, fileIndex, 0) ? 1 : 0;
    return 0;
}

// Scans the whole interior for the fitting cell farthest from the centre of rect. A cell at
// distance 0 is not chosen, so the result can be 0 even though the preset fits there.
int OutdoorsPlacePresetFarFrom(DrlgLevel* level, const DrlgRect* rect, std::int32_t id, std::int32_t fileIndex,
                               std::int32_t margin, std::int32_t sides)
{
    MX_CHECK(rect);
    const DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width - 2, h = o->height - 2;
    const std::int32_t rx = static_cast<std::int32_t>(OutdoorsRandom(level, w));
    const std::int32_t ry = static_cast<std::int32_t>(OutdoorsRandom(level, h));
    if (h < 0 || w <= 0 || h == 0)
        return 0;
    std::int32_t best = 0, bestX = -1, bestY = -1;
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i)
        {
            // The random start only settles ties, because a later cell must be strictly farther to
            // win. With w = 6 and rx = 4 the columns are visited as 5, 6, 1, 2, 3, 4.
            const std::int32_t cx = (rx + i) % w + 1, cy = (ry + j) % h + 1;
            if (!OutdoorsPresetFits(level, cx, cy, id, margin, sides))
                continue;
            // The + 4 aims at the middle of the anchor cell; the preset's own size plays no part
            // in the distance.
            const std::int32_t dx =
                std::abs(level->tileRect.x + OUTDOOR_CELL * cx + 4 - (rect->x + rect->width / 2));
            const std::int32_t dy =
                std::abs(level->tileRect.y + OUTDOOR_CELL * cy + 4 - (rect->y + rect->height / 2));
            // Approximates the straight-line distance as the longer side plus half the shorter: 30
            // and 40 give (30 + 80) / 2 = 55, where the exact value is 50.
            const std::int32_t distance = (std::min(dx, dy) + 2 * std::max(dx, dy)) / 2;
            if (distance > best)
                best = distance, bestX = cx, bestY = cy;
        }
    if (bestX < 0)
        return 0;
    return OutdoorsPlacePreset(level, bestX, bestY, id, fileIndex, 0) ? 1 : 0;
}

int OutdoorsPlacePresetByRoad(DrlgLevel* level, std::int32_t id, std::int32_t fileIndex)
{
    // The four cells sharing a side come before the four diagonal ones, so a diagonal spot is used
    // only when no side spot of that road cell fits.
    static constexpr std::int32_t kNeighbours[8][2] = {{-1, 0},  {0, -1}, {0, 1},  {1, 0},
                                                       {-1, -1}, {1, 1},  {1, -1}, {-1, 1}};
    const DrlgOutdoor* o = OutdoorsGet(level);
    const CellOrder order = sShuffledInterior(level);
    for (std::size_t i = 0; i < order.xs.size(); ++i)
    {
        if (!(sCell(o, order.xs[i], order.ys[i]) & OUTDOOR_CELL_ROAD))
            continue;
        for (const auto& d : kNeighbours)
        {
            const std::int32_t nx = order.xs[i] + d[0], ny = order.ys[i] + d[1];
            if (OutdoorsPresetFits(level, nx, ny, id, 0, 15))
                return OutdoorsPlacePreset(level, nx, ny, id, fileIndex, 0) ? 1 : 0;
        }
    }
    // With no fitting spot beside a road, any interior cell will do. This shuffles again and so
    // spends a second round of draws.
    return OutdoorsPlacePresetRandom(level, id, fileIndex, 0, 15);
}

// Tries each list entry once from a random start, wrapping round: 3 ids from start 2 go 2, 0, 1.
// The order matters because earlier presets take the space. Results are ignored, so a preset that
// does not fit is left out. With allFiles, each file of a preset is tried as its own placement.
void OutdoorsPlacePresetList(DrlgLevel* level, const std::int32_t* ids, std::int32_t count, int allFiles)
{
    if (count <= 0)
        return;
    MX_CHECK(ids);
    const std::int32_t start = static_cast<std::int32_t>(OutdoorsRandom(level, count));
    for (std::int32_t k = 0; k < count; ++k)
    {
        const std::int32_t id = ids[(start + k) % count];
        if (!allFiles)
        {
            OutdoorsPlacePresetRandom(level, id, -1, 0, 15);
            continue;
        }
        const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(id);
        for (std::int32_t f = 0; row && f < row->nFiles; ++f)
            OutdoorsPlacePresetRandom(level, id, f, 0, 15);
    }
}

// Level 3 prefers the spot beside its exit to level 2; other levels, and level 3 when no such cell
// turns up, use the first free interior cell. If none is free, no spot is marked and nothing is
// reported.
void OutdoorsMarkWaypointSpot(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    if (level->levelId == 3)
    {
        std::int32_t vis[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(level->act, 3, vis);
        int i = 0;
        while (i < DRLG_LINK_DIRECTIONS && vis[i] != 2)
            ++i;
        // The same bit that OutdoorsLevelLinkBit gives for this slot and OutdoorsMarkLinkedEdges
        // writes into the room flags, so the edges have to be marked before this search.
        const std::uint32_t bit = 0x10u << i;
        for (std::int32_t y = 0; y < o->height; ++y)
            for (std::int32_t x = 0; x < o->width; ++x)
            {
                if (!(DrlgGridGet(&o->roomFlagGrid, x, y) & bit) || !(sCell(o, x, y) & OUTDOOR_CELL_EXIT))
                    continue;
                // Moves the spot off the border to the nearest interior cell: at width 10, x = 9
                // becomes 8 and x = 0 becomes 1.
                const std::int32_t cx = std::max(1, std::min(x, o->width - 2));
                const std::int32_t cy = std::max(1, std::min(y, o->height - 2));
                if (!DrlgGridInBounds(&o->cellFlagGrid, cx, cy))
                    continue;
                DrlgGridApply(&o->roomFlagGrid, cx, cy, DRLG_ROOM_SPECIAL2, DRLG_OP_OR);
                DrlgGridApply(&o->cellFlagGrid, cx, cy, OUTDOOR_CELL_WAYPOINT, DRLG_OP_OR);
                return;
            }
    }
    const CellOrder order = sShuffledInterior(level);
    for (std::size_t i = 0; i < order.xs.size(); ++i)
        if (OutdoorsCellFree(level, order.xs[i], order.ys[i]))
        {
            DrlgGridApply(&o->roomFlagGrid, order.xs[i], order.ys[i], DRLG_ROOM_SPECIAL1, DRLG_OP_OR);
            DrlgGridApply(&o->cellFlagGrid, order.xs[i], order.ys[i], OUTDOOR_CELL_WAYPOINT, DRLG_OP_OR);
            return;
        }
}

void OutdoorsMarkShrineSpots(DrlgLevel* level, std::int32_t count)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    // Picks which of four room flags comes first, after which they rotate: a start of 2 gives
    // 0x4000, 0x8000, 0x1000, 0x2000. Up to four spots therefore get different flags. Drawn before
    // the shuffle, even for a count of 0.
    std::uint32_t k = SeedStep(&level->seed) & 3;
    const CellOrder order = sShuffledInterior(level);
    // Ends early when free cells run out, so fewer than count spots may be marked.
    for (std::size_t i = 0; i < order.xs.size() && count > 0; ++i)
    {
        if (!OutdoorsCellFree(level, order.xs[i], order.ys[i]))
            continue;
        DrlgGridApply(&o->roomFlagGrid, order.xs[i], order.ys[i], 0x1000u << k, DRLG_OP_OR);
        DrlgGridApply(&o->cellFlagGrid, order.xs[i], order.ys[i], OUTDOOR_CELL_SHRINE, DRLG_OP_OR);
        k = (k + 1) & 3;
        --count;
    }
}

// Fills the context through which the tile substitution reads and edits this level's cells. It
// points into the level's grids, so it must not be used after OutdoorsFree.
void OutdoorsSubstContext(DrlgLevel* level, std::int32_t lvlsubType, std::int32_t baseId, TileSubstGridContext* c)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    *c = TileSubstGridContext{};
    c->level = level;
    c->bounds = o->cellRect;
    c->values = &o->presetGrid;
    c->third = &o->cellFlagGrid;
    c->baseValue = baseId;
    c->excludedMain = -1;
    c->substType = lvlsubType;
    c->wallTest = OutdoorsCellNotExit;
    c->floorTest = sPresetFitsCb;
    c->floorMark = OutdoorsClearCell;
    c->clear = OutdoorsClearCellOutside;
    c->set = sPlacePresetCb;
    // Copied at this moment; flags set on the level later do not reach a context already filled.
    c->outdoorFlags = o->flags;
}

void OutdoorsSubstituteBorders(DrlgLevel* level, std::int32_t lvlsubType, std::int32_t baseId)
{
    TileSubstGridContext c;
    OutdoorsSubstContext(level, lvlsubType, baseId, &c);
    TileSubstApplyGrid(&c);
}

// The bit follows the other level's slot in this level's link table, so slot 2 gives 0x40; 0 means
// that the two are not linked.
std::uint32_t OutdoorsLevelLinkBit(const DrlgLevel* level, const DrlgLevel* otherLevel)
{
    MX_CHECK(level && otherLevel);
    std::int32_t vis[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(level->act, level->levelId, vis);
    for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        if (vis[i] == otherLevel->levelId)
            return 0x10u << i;
    return 0;
}

namespace
{
// Finds which neighbouring level lies across the border at a vertex. Sides are 0 left, 1 top, 2
// right, 3 bottom, and a vertex inside the level yields 0.
std::uint32_t sEdgeLinkBit(const DrlgLevel* level, const DrlgOutdoor* o, const DrlgVertex* v)
{
    int side = -1;
    // Each corner belongs to one side only: (0, 0) to the top, the top right to the right, the
    // bottom right to the bottom and the bottom left to the left.
    if (v->x == 0)
        side = v->y == 0 ? 1 : 0;
    else if (v->y == 0)
        side = v->x == o->width - 1 ? 2 : 1;
    else if (v->x == o->width - 1)
        side = v->y == o->height - 1 ? 3 : 2;
    else if (v->y == o->height - 1)
        side = 3;
    if (side < 0)
        return 0;
    // Tile offsets from the cell's corner to a point 4 tiles beyond its outer edge, halfway along
    // it: -4 lies left of the cell, and 12 is 4 past its 8-tile width.
    static constexpr std::int32_t kProbe[4][2] = {{-4, 4}, {4, -4}, {12, 4}, {4, 12}};
    const std::int32_t px = level->tileRect.x + OUTDOOR_CELL * v->x + kProbe[side][0];
    const std::int32_t py = level->tileRect.y + OUTDOOR_CELL * v->y + kProbe[side][1];
    for (const DrlgLevelLink* link = o->levelLinks; link; link = link->next)
    {
        if (link->direction != std::uint32_t(side) || !link->rect || !DrlgRectContains(link->rect, px, py))
            continue;
        // The target of such a link is not a level, so this has to come before the cast below.
        if (link->isRoom)
            return 0;
        return OutdoorsLevelLinkBit(level, static_cast<const DrlgLevel*>(link->target));
    }
    return 0;
}
} // namespace

// Carries the outline's openings over to the grids. It needs the outline in cell coordinates, as
// OutdoorsGenerate leaves it.
void OutdoorsMarkLinkedEdges(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    DrlgVertex* v = o->outline;
    if (!v)
        return;
    do
    {
        if (v->flags & DRLG_VERTEX_OPENING)
        {
            // May be 0 when no level link matches; the OR then leaves the room flags alone, while
            // the cell flags below are still set.
            const std::uint32_t bit = sEdgeLinkBit(level, o, v);
            DrlgGridApplySegment(&o->roomFlagGrid, v, bit, DRLG_OP_OR, 1);
            DrlgGridApplySegment(&o->cellFlagGrid, v, v->kind ? 3u : 1u, DRLG_OP_OR, 1);
        }
        v = v->next;
    } while (v != o->outline);
}

int OutdoorsCellNotExit(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    return (sCell(OutdoorsGet(level), x, y) & OUTDOOR_CELL_EXIT) ? 0 : 1;
}

int OutdoorsCellFree(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    // The bounds test is needed because a zero read from outside the grid would otherwise count as
    // free.
    return DrlgGridInBounds(&o->cellFlagGrid, x, y) && !(sCell(o, x, y) & OUTDOOR_CELL_TAKEN) ? 1 : 0;
}

// Gives the id only at a preset's first cell; its other cells carry the preset flag but a stored
// id of 0, the same answer as for no preset.
std::int32_t OutdoorsCellPresetId(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    return (sCell(o, x, y) & OUTDOOR_CELL_PRESET) ? std::int32_t(DrlgGridGetOrZero(&o->presetGrid, x, y)) : 0;
}

// Resets a single cell, not the whole preset it may belong to, and leaves its room flags. Unless
// marked again, the cell becomes a plain room in sMakeRooms.
void OutdoorsClearCell(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    if (!DrlgGridInBounds(&o->cellFlagGrid, x, y))
        return;
    DrlgGridApply(&o->presetGrid, x, y, 0, DRLG_OP_SET);
    DrlgGridApply(&o->cellFlagGrid, x, y, 0, DRLG_OP_SET);
}

// Differs from OutdoorsClearCell in the flag it leaves behind, which makes sMakeRooms create no
// room here.
void OutdoorsClearCellOutside(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    if (!DrlgGridInBounds(&o->cellFlagGrid, x, y))
        return;
    DrlgGridApply(&o->presetGrid, x, y, 0, DRLG_OP_SET);
    DrlgGridApply(&o->cellFlagGrid, x, y, OUTDOOR_CELL_OUTSIDE, DRLG_OP_SET);
}

// OutdoorsFind compares against this object's address, so a copy registered in its place would not
// be recognised.
const DrlgLevelGenerator OUTDOOR_LEVEL_GENERATOR{"outdoor", OutdoorsAlloc, OutdoorsGenerate, OutdoorsFree};
