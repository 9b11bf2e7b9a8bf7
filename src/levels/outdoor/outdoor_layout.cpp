/*
 * Arranges an act's levels on the tile plane by a backtracking search over tables of rows.
 * OutdoorsLayoutAct runs the tables of an act, index 2 having a layout of its own. LayoutRunTable
 * has each row's place function choose a rectangle, asks the fit function if there is one, and
 * steps back a row when the choices run out. LayoutState carries the rectangles, sides, variants
 * and seed between these calls. When all rows are placed the levels receive their rectangles, and
 * neighbours are noted as visible levels, which LayoutAddLevelLinks later turns into links across
 * shared edges.
 */
#include "levels/outdoor/outdoor_layout.h"

#include <cstring>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/outdoor/outdoor.h"
#include "levels/presets/preset_area.h"
#include "platform/fatal.h"
#include "tables/data_tbls.h"

namespace
{
std::uint32_t sDraw(LayoutState* s) { return SeedStep(&s->seed); }

const DrlgRect& sParent(const LayoutState* s, const LayoutRow* rows)
{
    const std::int32_t p = rows[s->row].parent;
    // A parent has to be an earlier row, since only those have been placed.
    MX_CHECK(p >= 0 && p < s->row);
    return s->rect[p];
}

// Sides are 0 below, 1 left, 2 above and 3 right; the child's width and height must be set before
// the call. mirror aligns the child with the other end of the shared edge. Mode 0 leaves it flush,
// mode 1 pushes it 16 tiles past that end, mode 2 pulls it 8 tiles in on the left and right, and
// mode 3 pushes it 8 tiles out on the right. In mode 1, unmirrored below a parent at x 100, the
// child starts at 84.
void sAttach(LayoutState* s, const LayoutRow* rows, std::int32_t side, int mode, bool mirror)
{
    const DrlgRect& p = sParent(s, rows);
    DrlgRect& c = s->rect[s->row];
    switch (side)
    {
    case 0:
        c.x = mirror ? p.x + p.width - c.width : p.x;
        c.y = p.y + p.height;
        if (mode == 1)
            c.x += mirror ? 16 : -16;
        break;
    case 1:
        c.x = p.x - c.width;
        c.y = mirror ? p.y + p.height - c.height : p.y;
        if (mode == 1)
            c.y += mirror ? 16 : -16;
        if (mode == 2)
            c.y += mirror ? -8 : 8;
        break;
    case 2:
        c.x = mirror ? p.x : p.x + p.width - c.width;
        c.y = p.y - c.height;
        if (mode == 1)
            c.x += mirror ? -16 : 16;
        break;
    default:
        c.x = p.x + p.width;
        c.y = mirror ? p.y : p.y + p.height - c.height;
        if (mode == 1)
            c.y += mirror ? -16 : 16;
        if (mode == 3)
            c.y += mirror ? -8 : 8;
        if (mode == 2)
            c.y += mirror ? 8 : -8;
        break;
    }
}

void sAttachEight(LayoutState* s, const LayoutRow* rows, std::int32_t position, int mode)
{
    const DrlgRect& p = sParent(s, rows);
    DrlgRect& c = s->rect[s->row];
    // The low bit is the way to shift along the edge; the rest is the side, in the order sAttach
    // uses.
    const std::int32_t sign = (position & 1) ? 1 : -1;
    switch (position >> 1)
    {
    case 0:
        c.x = p.x, c.y = p.y + p.height;
        break;
    case 1:
        c.x = p.x - c.width, c.y = p.y;
        break;
    case 2:
        c.x = p.x, c.y = p.y - c.height;
        break;
    default:
        c.x = p.x + p.width, c.y = p.y;
        break;
    }
    if (mode == 1)
    {
        // A child 80 wide moves by 48 tiles, and position 5 puts it above the parent and to the
        // right. In mode 0 the low bit has no effect, so two positions give the same rectangle.
        if ((position >> 1) % 2 == 0)
            c.x += sign * (c.width / 2 + 8);
        else
            c.y += sign * (c.height / 2 + 8);
    }
}

// The next of n choices: the first try draws, later tries step on until the first recurs.
bool sNextChoice(LayoutState* s, std::int32_t n)
{
    const std::int32_t k = s->row;
    if (s->firstSide[k] == -1)
    {
        // The mask needs n to be a power of two. A firstSide of -1 marks a row with no choice made
        // since its last reset. If 2 of 4 is drawn, the tries are 2, 3, 0 and 1, and the fifth
        // call returns false.
        s->side[k] = s->firstSide[k] = std::int32_t(sDraw(s) & std::uint32_t(n - 1));
        return true;
    }
    s->side[k] = (s->side[k] + 1) % n;
    return s->side[k] != s->firstSide[k];
}

// Side and variant pairs: the eight pairs in turn from a drawn one.
bool sNextSideVariant(LayoutState* s)
{
    const std::int32_t k = s->row;
    if (s->firstSide[k] == -1)
    {
        s->side[k] = s->firstSide[k] = std::int32_t(sDraw(s) & 3);
        s->variant[k] = s->firstVariant[k] = std::int32_t(sDraw(s) & 1);
        return true;
    }
    const std::int32_t old = s->variant[k];
    // The side moves on when the variant goes from 1 back to 0. From (2, 1) come (3, 0), (3, 1),
    // (0, 0) and so on up to (2, 0); the ninth call is back at the start and returns false.
    s->variant[k] = (old + 1) % 2;
    s->side[k] = (s->side[k] + old) % 4;
    return s->side[k] != s->firstSide[k] || s->variant[k] != s->firstVariant[k];
}

int sPlaceRoot(LayoutState* s, const LayoutRow*)
{
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(s->levelId);
    s->rect[s->row].x = defs ? defs->nOffsetX : 0;
    s->rect[s->row].y = defs ? defs->nOffsetY : 0;
    s->side[s->row] = -1;
    return 1;
}

int sPlaceAnySide(LayoutState* s, const LayoutRow* rows)
{
    if (!sNextChoice(s, 4))
        return 0;
    sAttach(s, rows, s->side[s->row], 1, false);
    return 1;
}

int sPlaceSideMirror(LayoutState* s, const LayoutRow* rows)
{
    if (!sNextSideVariant(s))
        return 0;
    const std::int32_t k = s->row;
    // Left and right of the parent the level is wide, above and below it is tall. This replaces
    // the size from the level's record and must precede sAttach, which aligns by it.
    const bool odd = s->side[k] & 1;
    s->rect[k].width = odd ? 96 : 56;
    s->rect[k].height = odd ? 56 : 96;
    sAttach(s, rows, s->side[k], 1, s->variant[k] == 0);
    return 1;
}

int sPlaceTown(LayoutState* s, const LayoutRow* rows)
{
    if (!sNextSideVariant(s))
        return 0;
    sAttach(s, rows, s->side[s->row], 2, s->variant[s->row] == 0);
    return 1;
}

int sPlaceBelow(LayoutState* s, const LayoutRow* rows)
{
    s->side[s->row] = 0;
    sAttach(s, rows, 0, 0, false);
    return 1;
}

int sPlaceSide12(LayoutState* s, const LayoutRow* rows)
{
    const std::int32_t k = s->row;
    // 3 - side swaps 1 and 2, so each is tried once before the row gives up. Unmirrored on the
    // left and mirrored above, both line up with the parent's top left corner.
    if (s->firstSide[k] == -1)
        s->side[k] = s->firstSide[k] = std::int32_t(sDraw(s) & 1) + 1;
    else if (s->side[k] == s->firstSide[k])
        s->side[k] = 3 - s->side[k];
    else
        return 0;
    sAttach(s, rows, s->side[k], 0, s->side[k] == 2);
    return 1;
}

int sPlaceEightOffset(LayoutState* s, const LayoutRow* rows)
{
    if (!sNextChoice(s, 8))
        return 0;
    sAttachEight(s, rows, s->side[s->row], 1);
    return 1;
}

int sPlaceEightAligned(LayoutState* s, const LayoutRow* rows)
{
    if (!sNextChoice(s, 8))
        return 0;
    sAttachEight(s, rows, s->side[s->row], 0);
    return 1;
}

int sPlaceRightSide(LayoutState* s, const LayoutRow* rows)
{
    s->side[s->row] = 3;
    const bool odd = sDraw(s) & 1;
    sAttach(s, rows, 3, 3, !odd);
    // Written anew on each placement, so the flag that sNoteLevel104 reads belongs to the one that
    // was kept.
    s->level104Flag = odd ? 0x800000 : 0x400000;
    return 1;
}

void sShape(DrlgRect* r, bool wide)
{
    r->width = wide ? 160 : 64;
    r->height = wide ? 64 : 160;
}

int sPlaceBeside(LayoutState* s, const LayoutRow* rows)
{
    const std::int32_t k = s->row;
    const std::int32_t b = std::int32_t(sDraw(s) & 1);
    // side holds a shape here, 1 being 160 by 64 and 0 being 64 by 160; sPlaceTwoWays reads it as
    // its parent's shape.
    s->side[k] = b;
    sShape(&s->rect[k], b == 1);
    const DrlgRect& p = sParent(s, rows);
    s->rect[k].x = p.x - s->rect[k].width;
    s->rect[k].y = p.y + p.height - 16 - s->rect[k].height;
    return 1;
}

int sPlaceTwoWays(LayoutState* s, const LayoutRow* rows)
{
    const std::int32_t k = s->row;
    if (s->firstSide[k] == -1)
        s->side[k] = s->firstSide[k] = std::int32_t(sDraw(s) & 1);
    else if (s->side[k] == s->firstSide[k])
        s->side[k] = 1 - s->side[k];
    else
        return 0;
    sShape(&s->rect[k], s->side[k] == 1);
    // Indexed by the row's own shape plus twice the parent's, so that the two always share an
    // edge. A tall level on a tall parent goes straight above it at (0, -160); a wide one goes to
    // (-96, -64), its right edge level with the parent's at 64.
    static constexpr std::int32_t kOffsets[4][2] = {{0, -160}, {-96, -64}, {-64, -96}, {-160, 0}};
    const std::int32_t parentSide = s->side[rows[k].parent] & 1;
    const DrlgRect& p = sParent(s, rows);
    s->rect[k].x = p.x + kOffsets[s->side[k] + 2 * parentSide][0];
    s->rect[k].y = p.y + kOffsets[s->side[k] + 2 * parentSide][1];
    return 1;
}

int sPlaceRootShaped(LayoutState* s, const LayoutRow* rows)
{
    sPlaceRoot(s, rows);
    const std::int32_t b = std::int32_t(sDraw(s) & 1);
    s->side[s->row] = b;
    sShape(&s->rect[s->row], b == 1);
    return 1;
}

int sFitsApart(const LayoutState* s, const LayoutRow* rows, std::int32_t k)
{
    // A level placed against its parent must share an edge with it: one that meets it at a
    // corner only, or not at all, would be linked to it across nothing.
    const std::int32_t p = rows[k].parent;
    if (p >= 0 && rows[k].place != sPlaceRoot && !DrlgRectsTouch(&s->rect[k], &s->rect[p], -1))
        return 0;
    // Later rows are left out because they may still hold a rectangle from an abandoned try.
    for (std::int32_t j = 0; j < k; ++j)
        if (j != rows[k].parent && !DrlgRectsApart(&s->rect[k], &s->rect[j], 0))
            return 0;
    return 1;
}

int sFitsAct0(const LayoutState* s, const LayoutRow* rows, std::int32_t k)
{
    if (!sFitsApart(s, rows, k))
        return 0;
    const std::int32_t p = rows[k].parent;
    if (rows[k].levelId == 1 && p >= 0)
        return LayoutAct0TownAllowed(s->variant[p], s->side[p], s->variant[k], s->side[k]) ? 1 : 0;
    // Level 17 may not take a side of its parent that a sibling already has; in kAct0First that
    // sibling is level 2.
    if (rows[k].levelId == 17)
        for (std::int32_t j = 0; j < k; ++j)
            if (rows[j].parent == p && s->side[j] == s->side[k])
                return 0;
    return 1;
}

int sFitsClearAbove(const LayoutState* s, const LayoutRow* rows, std::int32_t k)
{
    if (!sFitsApart(s, rows, k))
        return 0;
    if (k == 0)
        return 1;
    // The first row's rectangle is stretched 200 tiles upwards, so that later rows also keep out
    // of the strip above it.
    DrlgRect above = s->rect[0];
    above.y -= 200;
    above.height += 200;
    return DrlgRectsApart(&above, &s->rect[k], 0) ? 1 : 0;
}

void sSetAct0Flags(const LayoutState* s, const LayoutRow* rows, DrlgLevel* level, std::int32_t k)
{
    DrlgOutdoor* o = OutdoorsFind(level);
    if (!o)
        return;
    // A level of 0 means any level but the two excluded ones. s is compared with the row's own
    // side, next with that of the following table row, whatever its parent. Matching lines add up:
    // level 2 with side 2 and next 2 gets both 0x8 and 0x80.
    struct Line
    {
        std::int32_t level, excludedA, excludedB, s, next;
        std::uint32_t flag;
    };
    static constexpr Line kLines[] = {
        {0, 2, 3, 1, 0, 0x4},   {0, 2, 3, 2, 3, 0x4},   {0, 3, 17, 2, 1, 0x8},  {0, 3, 17, 3, 0, 0x8},
        {0, 3, 17, 1, 1, 0x10}, {0, 3, 17, 3, 3, 0x10}, {2, 0, 0, 0, 0, 0x8},   {2, 0, 0, 2, 2, 0x8},
        {2, 0, 0, 3, 0, 0x8},   {2, 0, 0, 3, 2, 0x8},   {2, 0, 0, 0, 1, 0x400}, {2, 0, 0, 1, 1, 0x400},
        {2, 0, 0, 2, 1, 0x200}, {2, 0, 0, 2, 2, 0x80},  {2, 0, 0, 3, 2, 0x100},
    };
    const std::int32_t side = s->side[k];
    // The closing row of the table makes rows[k + 1] readable for the last level, and -1 matches
    // no line.
    const std::int32_t next = rows[k + 1].levelId ? s->side[k + 1] : -1;
    for (const Line& line : kLines)
    {
        const bool applies = line.level ? level->levelId == line.level
                                        : level->levelId != line.excludedA && level->levelId != line.excludedB;
        if (applies && side == line.s && next == line.next)
            o->flags |= line.flag;
    }
}

// Adds other to level's visible levels with no warp; false (the act refused) when all
// eight entries are taken.
bool sAddVis(DrlgAct* act, std::int32_t levelId, std::int32_t otherId)
{
    LevelLinkRecord* record = DrlgGetLevelLinkRecord(act, levelId);
    // The loop only checks for room: an entry that already names the other level, or one with
    // neither level nor warp. DrlgSetLevelLink is not told which entry was found.
    for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        if (record->vis[i] == otherId || (record->vis[i] == 0 && record->warp[i] == DRLG_NO_WARP))
        {
            DrlgSetLevelLink(record, otherId, DRLG_NO_WARP, -1);
            return true;
        }
    DrlgActFail(act, "level %d: no free link entry for level %d", levelId, otherId);
    return false;
}

void sNoteLevel104(const LayoutState* s, const LayoutRow*, DrlgLevel* level, std::int32_t)
{
    if (DrlgOutdoor* o = OutdoorsFind(level); o && level->levelId == 104)
        o->flags |= s->level104Flag;
}

void sSetPresetFile(DrlgAct* act, std::int32_t levelId, std::int32_t fileIndex)
{
    DrlgLevel* level = DrlgGetLevel(act, levelId);
    if (level->drlgType == DRLG_TYPE_PRESET && level->kindData)
        static_cast<PresetLevelData*>(level->kindData)->fileIndex = fileIndex;
}

// The columns are place function, level id, parent and second parent, the last two as row numbers
// in the same table, -1 for none. A level id of 0 must close each table, as LayoutRunTable counts
// up to it. Here 4, 3, 2 and 1 form a chain, and 17 also hangs off level 3.
constexpr LayoutRow kAct0First[] = {
    {sPlaceRoot, 4, -1, -1}, {sPlaceAnySide, 3, 0, -1},  {sPlaceSideMirror, 2, 1, -1},
    {sPlaceTown, 1, 2, -1},  {sPlaceAnySide, 17, 1, -1}, {nullptr, 0, -1, -1},
};
constexpr LayoutRow kAct0Second[] = {
    {sPlaceRoot, 39, -1, -1},  {sPlaceRoot, 26, -1, -1},  {sPlaceBelow, 7, 1, -1},
    {sPlaceAnySide, 6, 2, -1}, {sPlaceAnySide, 5, 3, -1}, {nullptr, 0, -1, -1},
};
constexpr LayoutRow kAct1First[] = {
    {sPlaceRoot, 40, -1, -1},       {sPlaceSide12, 41, 0, -1},      {sPlaceEightOffset, 42, 1, -1},
    {sPlaceEightOffset, 43, 2, -1}, {sPlaceEightOffset, 44, 3, -1}, {sPlaceEightAligned, 45, 4, -1},
    {nullptr, 0, -1, -1},
};
constexpr LayoutRow kAct1Second[] = {{sPlaceRoot, 46, -1, -1}, {nullptr, 0, -1, -1}};
constexpr LayoutRow kAct3First[] = {
    {sPlaceRoot, 103, -1, -1},   {sPlaceRightSide, 104, 0, -1}, {sPlaceAnySide, 105, 1, -1},
    {sPlaceAnySide, 106, 2, -1}, {nullptr, 0, -1, -1},
};
constexpr LayoutRow kAct3Second[] = {{sPlaceRoot, 108, -1, -1}, {nullptr, 0, -1, -1}};
constexpr LayoutRow kAct4First[] = {
    {sPlaceRoot, 109, -1, -1},   {sPlaceRoot, 110, 0, -1}, {sPlaceBeside, 111, 1, -1},
    {sPlaceTwoWays, 112, 2, -1}, {nullptr, 0, -1, -1},
};
constexpr LayoutRow kAct4Second[] = {{sPlaceRootShaped, 117, -1, -1}, {nullptr, 0, -1, -1}};
constexpr LayoutRow kAct4Third[] = {{sPlaceRoot, 134, -1, -1}, {sPlaceRoot, 136, -1, -1}, {nullptr, 0, -1, -1}};
} // namespace

bool LayoutAct0TownAllowed(std::int32_t parentVariant, std::int32_t parentSide, std::int32_t variant,
                           std::int32_t side)
{
    static constexpr std::uint8_t kTown[8][8] = {
        {1, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 1},
        {0, 1, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 0}, {1, 0, 0, 0, 0, 0, 1, 1},
    };
    if (parentVariant < 0 || parentVariant > 1 || parentSide < 0 || parentSide > 3 || variant < 0 || variant > 1 ||
        side < 0 || side > 3)
        return false;
    // Parent variant 0 and side 2 select row 2, which allows variant 0 with side 3 and variant 1
    // with side 1. The range test above also refuses the -1 of a row that has no side or variant.
    return kTown[parentVariant * 4 + parentSide][variant * 4 + side] != 0;
}

bool LayoutRunTable(DrlgAct* act, const LayoutRow* rows, LayoutFitFn fit, LayoutAfterFn after)
{
    MX_CHECK(act && rows);
    LayoutState s{};
    s.act = act;
    // The place functions draw from this copy, so the length of the search does not move
    // act->seed.
    s.seed = act->seed;
    std::int32_t count = 0;
    while (rows[count].levelId != 0)
        ++count;
    MX_CHECK(count <= LAYOUT_MAX_ROWS);
    const int d = act->difficulty < 3 ? act->difficulty : 0;
    for (std::int32_t k = 0; k < count; ++k)
    {
        s.side[k] = s.firstSide[k] = s.variant[k] = s.firstVariant[k] = -1;
        if (const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(rows[k].levelId))
            s.rect[k].width = defs->nSizeX[d], s.rect[k].height = defs->nSizeY[d];
    }
    std::int32_t k = 0;
    int tries = 0;
    while (k < count)
    {
        if (++tries > LAYOUT_MAX_TRIES)
        {
            DrlgActFail(act, "act %d: no arrangement of the levels from %d fits after %d placements",
                        act->actIndex, rows[0].levelId, LAYOUT_MAX_TRIES);
            return false;
        }
        s.row = k;
        s.levelId = rows[k].levelId;
        // A 0 means the row has run out of choices: they are reset and the row before is placed
        // again, which makes it take its next one. A rectangle that does not fit simply repeats
        // the same row. Some functions, such as sPlaceRoot and sPlaceBelow, always return 1, so
        // stepping back to them changes nothing and the next row draws afresh, with
        // LAYOUT_MAX_TRIES as the bound.
        if (!rows[k].place(&s, rows))
        {
            s.side[k] = s.firstSide[k] = s.variant[k] = s.firstVariant[k] = -1;
            if (k == 0)
            {
                DrlgActFail(act, "act %d: level %d has no place", act->actIndex, rows[0].levelId);
                return false;
            }
            --k;
        }
        else if (!fit || fit(&s, rows, k))
            ++k;
    }
    for (k = 0; k < count; ++k)
    {
        DrlgLevel* level = DrlgGetLevel(act, rows[k].levelId);
        level->tileRect = s.rect[k];
        // The following row is level 41, whose side, 1 or 2, becomes the file index.
        if (rows[k].levelId == 40 && k + 1 < count)
            sSetPresetFile(act, 40, s.side[k + 1]);
        if (rows[k].levelId == 1)
            sSetPresetFile(act, 1, s.side[k]);
        if (rows[k].levelId == 6 && (s.side[k] == 3 || s.side[k] == 1))
        {
            // This draw comes from the act's own seed and is made for the left and right sides
            // only. Level 27 gets file 1 or 0 when level 6 lies to the right, 2 or 1 when it lies
            // to the left.
            const std::int32_t low = std::int32_t(SeedStep(&act->seed) & 1);
            sSetPresetFile(act, 27, (s.side[k] == 3 ? 1 : 2) - low);
        }
        if (after)
            after(&s, rows, level, k);
        // The levels of act index 4 are joined by LayoutLinkTouching in OutdoorsLayoutAct instead.
        if (act->actIndex == 4)
            continue;
        for (std::int32_t other : {rows[k].parent, rows[k].second})
            if (other >= 0 && (!sAddVis(act, rows[k].levelId, rows[other].levelId) ||
                               !sAddVis(act, rows[other].levelId, rows[k].levelId)))
                return false;
    }
    return true;
}

void LayoutLinkTouching(DrlgAct* act, std::int32_t first, std::int32_t last)
{
    for (std::int32_t i = first; i <= last; ++i)
        for (std::int32_t j = first; j <= last; ++j)
        {
            // Both orders of a pair come up in the loops, which is needed because sAddVis writes
            // to one level's record only.
            if (i == j)
                continue;
            DrlgLevel* a = DrlgGetLevel(act, i);
            DrlgLevel* b = DrlgGetLevel(act, j);
            if (DrlgRectsTouch(&a->tileRect, &b->tileRect, -1))
                sAddVis(act, i, j);
        }
}

void LayoutAddLevelLinks(DrlgAct* act, std::int32_t first, std::int32_t last)
{
    for (std::int32_t id = first; id <= last; ++id)
    {
        DrlgLevel* level = DrlgGetLevel(act, id);
        DrlgOutdoor* o = OutdoorsFind(level);
        if (!o)
            continue;
        std::int32_t vis[DRLG_LINK_DIRECTIONS], warps[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(act, id, vis);
        DrlgGetLevelWarps(act, id, warps);
        for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        {
            // An entry with a warp is passed over; only the ones that sAddVis style entries
            // describe, a level and no warp, are candidates for a shared edge.
            if (vis[i] == 0 || warps[i] != DRLG_NO_WARP)
                continue;
            DrlgLevel* other = DrlgGetLevel(act, vis[i]);
            const int direction = DrlgAdjacentDirection(&level->tileRect, &other->tileRect);
            // A visible level that does not touch this one has no shared edge to link.
            if (direction < 0)
                continue;
            DrlgAddLevelLink(act->pool, &o->levelLinks, other, std::uint32_t(direction),
                             other->drlgType == DRLG_TYPE_PRESET ? 1 : 0);
        }
    }
}

bool OutdoorsLayoutAct(DrlgAct* act, int actIndex)
{
    MX_CHECK(act);
    switch (actIndex)
    {
    case 0:
        if (!LayoutRunTable(act, kAct0First, sFitsAct0, sSetAct0Flags) ||
            !LayoutRunTable(act, kAct0Second, sFitsClearAbove, sSetAct0Flags))
            return false;
        // The range is wider than the two tables; LayoutAddLevelLinks passes over levels without
        // outdoor data.
        LayoutAddLevelLinks(act, 1, 17);
        return true;
    case 1:
        if (!LayoutRunTable(act, kAct1First, sFitsApart, nullptr) ||
            !LayoutRunTable(act, kAct1Second, sFitsApart, nullptr))
            return false;
        LayoutAddLevelLinks(act, 40, 46);
        return true;
    case 2:
        return OutdoorsLayoutJungle(act);
    case 3:
    {
        if (!LayoutRunTable(act, kAct3First, sFitsApart, sNoteLevel104) ||
            !LayoutRunTable(act, kAct3Second, sFitsApart, nullptr))
            return false;
        LayoutAddLevelLinks(act, 103, 106);
        return true;
    }
    case 4:
        // With no fit function the first rectangle of each row stands and the search does not step
        // back.
        if (!LayoutRunTable(act, kAct4First, nullptr, nullptr) ||
            !LayoutRunTable(act, kAct4Second, nullptr, nullptr))
            return false;
        // The order decides what gets linked. LayoutAddLevelLinks reads the visible levels noted
        // so far, so the pairs 110 with 111 and 109 with 110, noted after it, are made visible to
        // each other without this call turning them into edge links.
        LayoutLinkTouching(act, 111, 112);
        LayoutAddLevelLinks(act, 111, 112);
        LayoutLinkTouching(act, 110, 111);
        LayoutLinkTouching(act, 109, 110);
        return LayoutRunTable(act, kAct4Third, sFitsApart, nullptr);
    default:
        return true;
    }
}
