// The outdoor generator of act index 0: borders and exits, the border substitutions, the
// river, the level's landmark and its fixed presets, then the waypoint and shrine spots.
#include <initializer_list>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"
#include "platform/fatal.h"

namespace
{
// River file indexes by the border piece found in the column (pieces 4-15).
constexpr std::int32_t kRiverLeft[12] = {2, 0, 1, 3, 0, 0, 1, 2, 2, 1, 3, 3};
// Pieces 5, 12 and 13 give file 3 here, while 7, 14 and 15 do so in the left table. The entry for
// piece 7 is never read, because sRiverFile answers that piece before it reaches the table.
constexpr std::int32_t kRiverRight[12] = {2, 3, 1, 0, 2, 1, 0, 0, 3, 3, 1, 2};

// Picks the river file from what stands in the cell, so it has to run before the river preset is
// placed there. An empty cell gives 0 outside the outline and 3 inside; a piece outside 4-15 also
// gives 3, the file the bridge search in OutdoorsPlaceRiver looks for.
std::int32_t sRiverFile(const DrlgOutdoor* o, std::int32_t x, std::int32_t y, bool right)
{
    const std::uint32_t p = DrlgGridGetOrZero(&o->presetGrid, x, y);
    const std::uint32_t f = DrlgGridGetOrZero(&o->cellFlagGrid, x, y);
    if (p == 0)
        return (f & OUTDOOR_CELL_OUTSIDE) ? 0 : 3;
    // For piece 7 in the right column the piece number is not enough: the file already stored in
    // the cell's flag bits decides between 3 and 0.
    if (right && p == 7)
        return ((f >> OUTDOOR_CELL_FILE_SHIFT) & 15) == 3 ? 3 : 0;
    if (p < 4 || p > 15)
        return 3;
    return right ? kRiverRight[p - 4] : kRiverLeft[p - 4];
}

std::uint32_t sFileBits(const DrlgOutdoor* o, std::int32_t x, std::int32_t y)
{
    return (DrlgGridGetOrZero(&o->cellFlagGrid, x, y) >> OUTDOOR_CELL_FILE_SHIFT) & 15;
}

int sRandom(DrlgLevel* level, std::int32_t id) { return OutdoorsPlacePresetRandom(level, id, -1, 0, 15); }
int sByRoad(DrlgLevel* level, std::int32_t id) { return OutdoorsPlacePresetByRoad(level, id, -1); }

// Results of the random and roadside placements are dropped, so a preset that fits nowhere is
// simply left out. The order within each case matters, since the draws share the level's seed; the
// comma operator keeps it left to right.
bool sFixedPresets(DrlgLevel* level)
{
    auto pair = [&](std::int32_t id, int allowSecond) { OutdoorsPlaceRoadPair(level, id, allowSecond); };
    auto corners = [&] { sRandom(level, 29), sRandom(level, 30); };
    switch (level->levelId)
    {
    case 39:
        for (std::int32_t id : {50, 46, 31, 38, 39})
            sRandom(level, id);
        break;
    case 2:
        sByRoad(level, 46), pair(47, 0), corners();
        break;
    case 3:
        pair(48, 1), sRandom(level, 44), corners();
        break;
    case 4:
        sByRoad(level, 160), sByRoad(level, 45), sRandom(level, 162), pair(47, 1), pair(42, 0), sRandom(level, 31);
        break;
    case 5:
        sRandom(level, 161), sRandom(level, 41), sRandom(level, 40), pair(48, 1), pair(43, 0), corners();
        break;
    case 6:
        sRandom(level, 163), sRandom(level, 38), sRandom(level, 39), pair(47, 1), pair(42, 0), corners();
        break;
    case 7:
        pair(48, 1), pair(43, 0), sRandom(level, 31);
        break;
    case 17:
        return OutdoorsPlacePreset(level, 1, 1, 108, -1, 0);
    default:
        break;
    }
    return !DrlgActFailed(level->act);
}
enum class Edge
{
    East,
    South,
    West,
    North,
    None,
};

// The y axis grows southward, so a smaller y is north. x is compared first, which makes a slanted
// edge count as east or west; None means both vertices share a point.
Edge sEdge(const DrlgVertex* a, const DrlgVertex* b)
{
    if (b->x > a->x)
        return Edge::East;
    if (b->x < a->x)
        return Edge::West;
    if (b->y < a->y)
        return Edge::North;
    return b->y > a->y ? Edge::South : Edge::None;
}

bool sBlocks(const DrlgVertex* v) { return v->flags & DRLG_VERTEX_OPENING; }
} // namespace

void OutdoorsMarkCliffRuns(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    DrlgVertex* head = o->outline;
    if (!head || head->next == head)
        return;
    // prev ends on the vertex before head, so the first corner can be judged like the others.
    // ringSize ends one below the vertex count.
    std::int32_t ringSize = 0;
    DrlgVertex* prev = head;
    do
        ++ringSize, prev = prev->next;
    while (prev->next != head);
    DrlgVertex* cur = head;
    // Every resume point lies after the last start, so one lap ends the walk; the count is a
    // guard of our own.
    for (std::int32_t visits = 0; visits <= 2 * ringSize; ++visits)
    {
        DrlgVertex* next = cur->next;
        const Edge out = sEdge(cur, next);
        // A run starts where the outline turns from north to east or from west to north, with no
        // opening at the corner or just before it.
        const bool starts = !sBlocks(cur) && !sBlocks(prev) &&
                            ((out == Edge::East && prev->y > cur->y) || (out == Edge::North && prev->x > cur->x));
        if (!starts)
        {
            prev = cur, cur = next;
            if (cur == head)
                return;
            continue;
        }
        DrlgVertex* s = cur;
        // a and b are the ends of the edge under test. r is the last vertex the run could end on,
        // and q is the candidate one step earlier, null while there is none.
        DrlgVertex *a = s, *b = s->next, *r = s, *q = nullptr;
        bool overHead = s == head;
        enum class Stop
        {
            WestOrBlock,
            BackToStart,
            NextSouth,
        } stop;
        for (;;)
        {
            const Edge e = sEdge(a, b);
            if (e == Edge::West || sBlocks(a) || sBlocks(b))
            {
                stop = Stop::WestOrBlock;
                break;
            }
            // Only east-to-south and north-to-east turns let the run reach the current edge; at
            // another turn the candidate falls back to q. With vertices (0,8), (8,8), (8,0),
            // (16,0) and then south, the turn at (8,8) clears r, the next two keep it, and the run
            // ends on (8,0), marking the first three vertices.
            const Edge after = sEdge(b, b->next);
            if (!((e == Edge::East && after == Edge::South) || (e == Edge::North && after == Edge::East)))
                r = q;
            if (b == s)
            {
                stop = Stop::BackToStart;
                break;
            }
            overHead |= b == head;
            if (after == Edge::South)
            {
                stop = Stop::NextSouth;
                break;
            }
            q = r, r = b, a = b, b = b->next;
        }
        // A west edge or an opening spoils the edge just entered, so the run ends one candidate
        // earlier. A null end means no usable staircase, and nothing is marked.
        DrlgVertex* end = stop == Stop::WestOrBlock ? q : r;
        if (end)
        {
            for (DrlgVertex* v = s;; v = v->next)
            {
                v->kind = 1;
                if (v == end)
                    break;
            }
            o->flags |= OUTDOOR_CLIFF_RUNS;
        }
        // Once the run has passed head, the rest of the ring has already been walked.
        if (overHead)
            return;
        DrlgVertex* from = stop == Stop::WestOrBlock ? (r ? r : s) : stop == Stop::BackToStart ? s : b;
        prev = from, cur = from->next;
        if (cur == head)
            return;
    }
}

// Tests two columns, this one and the next, because a river is two cells wide. Only cliff cells
// count; other pieces do not stop a river.
bool OutdoorsColumnFree(DrlgLevel* level, std::int32_t column)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    for (std::int32_t y = 0; y < o->height; ++y)
        if ((DrlgGridGetOrZero(&o->cellFlagGrid, column, y) | DrlgGridGetOrZero(&o->cellFlagGrid, column + 1, y)) &
            OUTDOOR_CELL_CLIFF)
            return false;
    return true;
}

void OutdoorsPlaceRiver(DrlgLevel* level, std::int32_t c)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    for (std::int32_t y = 0; y < o->height; ++y)
    {
        OutdoorsPlacePreset(level, c, y, 26, sRiverFile(o, c, y, false), 0);
        OutdoorsPlacePreset(level, c + 1, y, 27, sRiverFile(o, c + 1, y, true), 0);
    }
    // Only flags 0x4 and 0x10 ask for a bridge. The height test also keeps the modulo below from
    // dividing by zero.
    if (!(o->flags & 0x14) || o->height - 2 < 1)
        return;
    const std::int32_t r = std::int32_t(OutdoorsRandom(level, o->height - 2));
    for (std::int32_t k = 0; k <= o->height - 3; ++k)
    {
        // Tries each row from 1 to height - 2 once, starting at a random one and wrapping. With
        // height 10, r = 6 and k = 3 this gives 9 % 8 + 1 = 2.
        const std::int32_t y = (r + k) % (o->height - 2) + 1;
        if (!OutdoorsCellFree(level, c - 1, y) || (!(o->flags & 0x4) && !OutdoorsCellFree(level, c + 2, y)))
            continue;
        // Both halves must be plain river, file 3. If no row qualifies, the river stays without a
        // bridge.
        if (sFileBits(o, c, y) != 3 || sFileBits(o, c + 1, y) != 3)
            continue;
        // The left half uses file 1, which is what OutdoorsFindBridge searches for.
        OutdoorsPlacePreset(level, c, y, 28, 1, 0);
        OutdoorsPlacePreset(level, c + 1, y, 28, (o->flags & 0x4) ? 3 : 2, 0);
        return;
    }
}

int OutdoorsPlaceCliffLandmark(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::uint32_t p = DrlgGridGetOrZero(&o->presetGrid, x, y);
    if (p != 16 && p != 17)
        return 0;
    OutdoorsPlacePreset(level, x, y, p == 17 ? 24 : 25, -1, 0);
    o->flags |= OUTDOOR_LANDMARK_PLACED;
    return 1;
}

// The first draw is taken before anything is placed. One time in four the same preset is tried
// again; otherwise, if allowed, a second draw gives 49 an even chance. That draw is skipped in the
// other cases, so reordering the tests would shift every later draw.
void OutdoorsPlaceRoadPair(DrlgLevel* level, std::int32_t id, int allowSecond)
{
    const std::uint32_t r = SeedStep(&level->seed);
    sByRoad(level, id);
    if ((r & 3) == 0)
        sByRoad(level, id);
    else if (allowSecond && (SeedStep(&level->seed) & 1))
        sByRoad(level, 49);
}

bool OutdoorsGenerateAct0(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t id = level->levelId;
    // Has to precede the border building, since the vertex kinds set here select the border
    // column.
    if (id != 2 && id != 3 && id != 17)
        OutdoorsMarkCliffRuns(level);
    OutdoorsMarkLinkedEdges(level);
    if (OutdoorsBorderColumn(level, 0) >= 0)
        OutdoorsBuildBorders(level);
    if (id >= 2 && id <= 7)
    {
        const std::int32_t w = o->width, h = o->height;
        OutdoorsSubstituteBorders(level, 0, 4);
        if ((o->flags & 0xC) && OutdoorsColumnFree(level, w - 2))
            OutdoorsPlaceRiver(level, w - 2);
        if ((o->flags & 0x60) == OUTDOOR_CLIFF_RUNS)
        {
            // The draw chooses whether columns or rows are scanned first, and the first cell
            // holding piece 16 or 17 takes the landmark.
            const bool byColumn = SeedStep(&level->seed) & 1;
            bool placed = false;
            for (std::int32_t a = 0; !placed && a < (byColumn ? w : h); ++a)
                for (std::int32_t b = 0; !placed && b < (byColumn ? h : w); ++b)
                    placed = byColumn ? OutdoorsPlaceCliffLandmark(level, a, b)
                                      : OutdoorsPlaceCliffLandmark(level, b, a);
            if (!placed)
            {
                DrlgActFail(level->act, "level %d: no cliff corner takes the landmark", id);
                return false;
            }
        }
        if ((o->flags & 0x1C) && !(o->flags & OUTDOOR_LANDMARK_PLACED))
        {
            const std::uint32_t r = SeedStep(&level->seed);
            // Two bits choose one of four corners. With r & 3 = 1 the spot is x = 3, y = h - 4;
            // with 2 it is y = 3 and x near the right side, one cell further in unless 0x10 is
            // set.
            const std::int32_t x = (r & 1) ? 3 : ((o->flags & 0x10) ? w - 4 : w - 5);
            const std::int32_t y = (r & 3) >= 2 ? 3 : h - 4;
            if (!OutdoorsPlacePreset(level, x, y, id == 2 ? 52 : 51, -1, 0))
                return false;
            o->flags |= OUTDOOR_LANDMARK_PLACED;
        }
        OutdoorsSubstituteBorders(level, 1, 4);
        OutdoorsSubstituteBorders(level, 2, 4);
        // The middle river covers columns w / 2 - 1 and w / 2, so 4 and 5 for a width of 10.
        if ((o->flags & 0x10) && OutdoorsColumnFree(level, w / 2 - 1))
            OutdoorsPlaceRiver(level, w / 2 - 1);
        if (o->flags & 0x80)
            OutdoorsPlacePreset(level, 0, 0, 3, 1, 0);
        if (o->flags & 0x100)
            OutdoorsPlacePreset(level, w - 7, 0, 3, 2, 0);
        if (o->flags & 0x200)
            OutdoorsPlacePreset(level, 0, 1, 2, 1, 0);
        if (o->flags & 0x400)
            OutdoorsPlacePreset(level, 0, h - 6, 2, 1, 0);
        // Beyond this block the landmark is guaranteed: either an earlier step placed it, this one
        // does, or the level is refused.
        if (!(o->flags & OUTDOOR_LANDMARK_PLACED))
        {
            const int placed =
                id == 2 ? OutdoorsPlacePresetFarFrom(level, &DrlgGetLevel(level->act, 1)->tileRect, 52, -1, 1, 15)
                        : OutdoorsPlacePresetRandom(level, 51, -1, 1, 15);
            if (!placed)
            {
                DrlgActFail(level->act, "level %d: its landmark fits nowhere", id);
                return false;
            }
            o->flags |= OUTDOOR_LANDMARK_PLACED;
        }
        OutdoorsSubstituteBorders(level, 3, 4);
        OutdoorsBuildRoads(level);
    }
    if (id == 39)
        for (std::int32_t type = 0; type < 4; ++type)
            OutdoorsSubstituteBorders(level, type, 4);
    // Waypoint and shrine flags are part of OUTDOOR_CELL_TAKEN, so marking the spots before
    // sFixedPresets keeps those cells from counting as free.
    if (id >= 3 && id <= 6)
        OutdoorsMarkWaypointSpot(level);
    if (id >= 2 && id <= 7)
        OutdoorsMarkShrineSpots(level, 5);
    // Catches failures recorded on the act by steps whose results were ignored above, such as the
    // river pieces.
    if (DrlgActFailed(level->act))
        return false;
    return sFixedPresets(level);
}
