// The outdoor generator of act index 4: borders of two-cell pieces laid on even cells, a
// second ring inside them, exits where the linked edges marked them, the edge pieces, a
// code-table substitution, the lava of level 111 and the random presets of each level.
// Level 110 is a row of fixed pieces. A piece the level must hold that fits nowhere refuses
// the level with its reason.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"
#include "levels/presets/preset_file.h"
#include "levels/tiles/tile_subst.h"
#include "tables/data_tbls.h"

namespace
{
// Builds an outdoor level in passes that feed one another through the level's preset and cell flag
// grids. The outer border places pieces and marks exit cells; the inner ring reads those pieces
// back to find its way; the exit pass looks for the marks. Substitution then swaps pieces by code,
// the lava pass of level 111 turns some pieces of the 915 family, and the random presets come
// last, so they must fit around the rest. The passes can't be reordered freely. Failures are
// recorded on the act, where sFail keeps the first reason.
bool sIs117(const DrlgLevel* level) { return level->levelId == 117; }

// The outer border family (12 pieces), the inner ring family and the two ring ends.
std::int32_t sOuterBase(const DrlgLevel* level) { return sIs117(level) ? 957 : 881; }
std::int32_t sInnerBase(const DrlgLevel* level) { return sIs117(level) ? 969 : 893; }

// Step of the inner ring walk by outer piece.
constexpr std::int32_t kRingSteps[12][2] = {{-1, 0}, {0, -1}, {1, 0},  {0, 1},  {0, -1}, {1, 0},
                                            {0, 1},  {-1, 0}, {-1, 0}, {0, -1}, {1, 0},  {0, 1}};

struct EdgePiece
{
    std::int32_t levelId, file;
    bool far;
    std::int32_t narrowId, wideId;
};
constexpr EdgePiece kEdgePieces[] = {
    {112, 0, false, 913, 914}, {117, 0, true, 983, 984}, {117, 0, false, 985, 986}};

struct RandomRow
{
    std::int32_t levelId, narrowId, wideId, file, count;
};
// The first five rows are pieces the level must hold.
constexpr int kRequiredRows = 5;
// Whether a row is required depends on its index alone, so a new required row belongs among the
// first ones, with kRequiredRows raised to match. The count is the number of attempts, and
// optional rows may place fewer.
constexpr RandomRow kRandomRows[] = {
    {111, 955, 956, 0, 1},  {112, 955, 956, 0, 1},  {117, 955, 956, 1, 1},  {112, 953, 953, -1, 1},
    {117, 954, 954, -1, 1}, {111, 944, 947, -1, 1}, {111, 942, 945, -1, 4}, {111, 943, 946, -1, 4},
    {112, 941, 941, -1, 1}, {112, 939, 939, -1, 1}, {112, 940, 940, -1, 5}, {117, 948, 948, -1, 4},
    {117, 949, 949, -1, 4}, {117, 950, 950, -1, 4}, {117, 951, 951, -1, 3},
};

struct CodeRow
{
    std::int32_t main, firstSub, lastSub, base, base117;
};
// A positive base is the id for firstSub, and later subs count up from it: main 49 with sub 33
// falls in the row starting at 31 and gives 915 + 2 = 917, or 989 on level 117. A base of 0 or
// below is returned as it stands.
constexpr CodeRow kCodes[] = {
    {49, 1, 16, 915, 987}, {49, 31, 46, 915, 987}, {48, 1, 1, 883, 959}, {48, 2, 3, 881, 957},
    {48, 4, 4, 884, 960},  {48, 5, 5, 895, 971},   {48, 6, 7, 893, 969}, {48, 8, 8, 896, 972},
    {48, 30, 30, 0, 0},    {48, 31, 31, -5, -5},
};

constexpr int kLavaPieces = 3;
constexpr int kLavaTries = 90;

bool sPlace(DrlgLevel* level, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t file)
{
    return OutdoorsPlacePreset(level, x, y, id, file, 0);
}

// Cells outside the grid are skipped silently, and bits already set are kept.
void sOrCell(DrlgOutdoor* o, std::int32_t x, std::int32_t y, std::uint32_t bits)
{
    if (DrlgGridInBounds(&o->cellFlagGrid, x, y))
        DrlgGridApply(&o->cellFlagGrid, x, y, bits, DRLG_OP_OR);
}

// Rounds down to an even cell by clearing the lowest bit: 7 becomes 6, and 6 stays.
std::int32_t sEven(std::int32_t v) { return v & ~1; }

// Returns false in all cases, so that callers can write it straight into their return.
bool sFail(DrlgLevel* level, const char* what, std::int32_t a, std::int32_t b)
{
    if (!DrlgActFailed(level->act))
        DrlgActFail(level->act, "level %d: %s (%d, %d)", level->levelId, what, a, b);
    return false;
}

bool sLevel110(DrlgLevel* level)
{
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(865);
    if (!row)
        return sFail(level, "preset 865 is not a lvlprest row", 865, 0);
    // The width of piece 865 serves as the step for all fifteen pieces. They are laid from the
    // right edge leftwards: with a step of 4 and a width of 60, 865 stands at x 56 and 879 at x 0.
    // A narrower level fails.
    const std::int32_t step = row->nSizeX / OUTDOOR_CELL;
    std::int32_t x = OutdoorsGet(level)->width - step;
    for (std::int32_t id = 865; id <= 879; ++id, x -= step)
    {
        if (x < 0)
            return sFail(level, "the row of fixed pieces runs past the left edge at piece", id, x);
        if (!sPlace(level, id, x, 0, 0))
            return false;
    }
    return true;
}

bool sOuterBorder(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t column = OutdoorsBorderStyle(level);
    DrlgVertex* v = o->outline;
    if (!v)
        return true;
    do
    {
        DrlgVertex* n = v->next;
        std::int32_t dx = 0, dy = 0, dx2 = 0, dy2 = 0;
        DrlgSegmentDirection(v, &dx, &dy);
        DrlgSegmentDirection(n, &dx2, &dy2);
        // An edge with an open link gets neither pieces nor edge marks, but the corner at its end
        // is still handled below.
        if (!(v->flags & DRLG_VERTEX_OPEN_LINK) && (dx || dy))
        {
            const std::int32_t id = OutdoorsBorderPieceId(dx, dy, column);
            const std::int32_t steps =
                (std::abs(sEven(n->x) - sEven(v->x)) + std::abs(sEven(n->y) - sEven(v->y))) / 2;
            // Starting at 1 leaves the first cell to the edge before this one. An edge from x 1 to
            // x 9 is rounded to 0 and 8, so its four pieces stand at 2, 4, 6 and 8.
            for (std::int32_t k = 1; k <= steps; ++k)
            {
                const std::int32_t x = sEven(v->x) + 2 * dx * k, y = sEven(v->y) + 2 * dy * k;
                if (id && !sPlace(level, id, x, y, -1))
                    return false;
                sOrCell(o, x, y, OUTDOOR_CELL_EDGE);
            }
        }
        if (v->flags & DRLG_VERTEX_OPENING)
        {
            // Marks two cells near the end with the larger coordinate, whichever way the outline
            // runs: an edge between x 0 and x 8 on row 0 gets its marks at x 4 and x 6.
            const std::int32_t x = sEven(std::max(v->x, n->x) - 4 * std::abs(dx));
            const std::int32_t y = sEven(std::max(v->y, n->y) - 4 * std::abs(dy));
            sOrCell(o, x, y, OUTDOOR_CELL_EXIT);
            sOrCell(o, x + 2 * std::abs(dx), y + 2 * std::abs(dy), OUTDOOR_CELL_EXIT);
        }
        if (const std::int32_t corner = OutdoorsCornerPieceId(2 * dx, 2 * dy, 2 * dx2, 2 * dy2, column))
        {
            // The corner goes on the cell where the edge's last step ended, so it has to follow
            // the loop above.
            if (!sPlace(level, corner, sEven(n->x), sEven(n->y), -1))
                return false;
            sOrCell(o, sEven(n->x), sEven(n->y), OUTDOOR_CELL_EDGE);
        }
        v = n;
    } while (v != o->outline);
    return true;
}

// From the top right corner round to the bottom left one, each outer piece is replaced by
// its inner form. The walk is bounded by the cells of the grid.
bool sInnerRing(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, h = o->height;
    // On a grid of two by two cells the walk would start on the very cell where it should end.
    if (w == 2 && h == 2)
        return true;
    const std::int32_t outer = sOuterBase(level), inner = sInnerBase(level);
    std::int32_t x = w - 2, y = 0;
    for (std::int32_t walked = 0;; ++walked)
    {
        // The count stops a walk that circles without reaching the bottom left corner.
        if (walked > w * h || !DrlgGridInBounds(&o->presetGrid, x, y))
            return sFail(level, "the inner ring leaves the border at", x, y);
        // The piece's place in its family picks both its inner form and the way onward, so it is
        // read before being replaced. Outside level 117, piece 882 gives 1: it becomes 894 and the
        // walk goes two cells up.
        const std::int32_t k = std::int32_t(DrlgGridGet(&o->presetGrid, x, y)) - outer;
        if (k < 0 || k >= 12)
            return sFail(level, "the inner ring finds no border piece at", x, y);
        if (!sPlace(level, k + inner, x, y, -1))
            return false;
        x += 2 * kRingSteps[k][0];
        y += 2 * kRingSteps[k][1];
        if (x == 0 && y == h - 2)
            break;
    }
    // The loop stops before replacing the bottom left piece, which gets its end piece here. The
    // top right one was replaced as the walk began and is now replaced again.
    return sPlace(level, inner + 13, w - 2, 0, -1) && sPlace(level, inner + 12, 0, h - 2, -1);
}

bool sExits(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, h = o->height;
    // An opening marks two cells, so stopping at the first success gives the pair one exit piece.
    // This also limits a side to one exit.
    for (std::int32_t x = 0; x < w; ++x)
        if (OutdoorsAct4Exit(level, o, x, 0, 909))
            break;
    for (std::int32_t x = 0; x < w; ++x)
        if (OutdoorsAct4Exit(level, o, x, h - 2, 908))
            break;
    for (std::int32_t y = 0; y < h; ++y)
        if (OutdoorsAct4Exit(level, o, 0, y, 910))
            break;
    for (std::int32_t y = 0; y < h; ++y)
        if (OutdoorsAct4Exit(level, o, w - 2, y, 907))
            break;
    // OutdoorsAct4Exit returns 0 both for an unmarked cell and for a failed placement; only the
    // act tells them apart.
    return !DrlgActFailed(level->act);
}

bool sEdgePieces(DrlgLevel* level)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    // A square level counts as narrow here, but as wide in sRandomPresets.
    const bool narrow = level->tileRect.width <= level->tileRect.height;
    for (const EdgePiece& e : kEdgePieces)
    {
        if (e.levelId != level->levelId)
            continue;
        const bool placed = narrow ? sPlace(level, e.narrowId, 2, e.far ? o->height - 2 : 0, e.file)
                                   : sPlace(level, e.wideId, e.far ? o->width - 2 : 0, 2, e.file);
        if (!placed)
            return false;
    }
    return true;
}

bool sLevel111Pieces(DrlgLevel* level)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    const LvlPrestRecord* row = DataTblsGetLvlPrestRecord(880);
    if (!row)
        return sFail(level, "preset 880 is not a lvlprest row", 880, 0);
    // Sizes are turned into cells so that 880 ends flush with the right and bottom edges; 896 goes
    // two cells above its top left cell.
    const std::int32_t x = o->width - row->nSizeX / OUTDOOR_CELL, y = o->height - row->nSizeY / OUTDOOR_CELL;
    return sPlace(level, 880, x, y, -1) && sPlace(level, 896, x, y - 2, -1);
}

// The engine hands the value callback the pattern cell's fields in the order (bits 20-25,
// bits 8-15); the code table reads the first as its main index.
std::int32_t sCodeValue(DrlgLevel* level, std::uint32_t high, std::uint32_t low)
{
    return OutdoorsAct4CodeToId(level, std::int32_t(high), std::int32_t(low));
}

int sCellCheck(DrlgLevel* level, std::int32_t x, std::int32_t y, std::uint32_t value, std::uint32_t floor,
               std::uint32_t wall)
{
    return OutdoorsAct4CellTest(level, x, y, std::int32_t(value), floor, wall);
}

// Every cell is decided by the code table's check; the border passes' wall and floor tests
// are never asked.
void sSubstitute(DrlgLevel* level)
{
    TileSubstGridContext c;
    OutdoorsSubstContext(level, 12, 0, &c);
    // These callbacks must be set after OutdoorsSubstContext has filled the context and before the
    // grid is applied.
    c.check = sCellCheck;
    c.value = sCodeValue;
    TileSubstApplyGrid(&c);
}

bool sLava(DrlgLevel* level)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, h = o->height;
    std::int32_t rx = 0, ry = 0, tries = 0, turned = 0;
    for (;;)
    {
        // The draw comes before the stop test, so when the tries run out a fresh random cell is
        // left as the start of the sweep below.
        if (w >= 2)
            rx = std::int32_t(OutdoorsRandom(level, w / 2));
        if (h >= 2)
            ry = std::int32_t(OutdoorsRandom(level, h / 2));
        if (tries >= kLavaTries || turned >= kLavaPieces)
            break;
        ++tries;
        turned += OutdoorsAct4Lava(level, 2 * rx, 2 * ry);
    }
    // If the random tries fell short, this sweep visits all cells once, odd ones included,
    // wrapping round from the last draw: with w 8 and rx 3 the columns run 6, 7, 0, 1 and so on.
    // The level is refused only if the whole grid holds too few pieces to turn.
    for (std::int32_t r = 0; r < h && turned < kLavaPieces; ++r)
        for (std::int32_t c = 0; c < w && turned < kLavaPieces; ++c)
            turned += OutdoorsAct4Lava(level, (2 * rx + c) % w, (2 * ry + r) % h);
    if (DrlgActFailed(level->act))
        return false;
    return turned >= kLavaPieces || sFail(level, "lava pieces turned, of those needed", turned, kLavaPieces);
}

bool sRandomPresets(DrlgLevel* level)
{
    const bool narrow = level->tileRect.width < level->tileRect.height;
    for (std::size_t i = 0; i < std::size(kRandomRows); ++i)
    {
        const RandomRow& r = kRandomRows[i];
        if (r.levelId != level->levelId)
            continue;
        const std::int32_t id = narrow ? r.narrowId : r.wideId;
        for (std::int32_t n = 0; n < r.count; ++n)
        {
            const int placed = OutdoorsPlacePresetRandom(level, id, r.file, 0, 15);
            if (DrlgActFailed(level->act))
                return false;
            // An optional piece that finds no room is passed over; a required one refuses the
            // level.
            if (!placed && int(i) < kRequiredRows)
                return sFail(level, "a required preset fits nowhere (preset, file)", id, r.file);
        }
    }
    return true;
}
} // namespace

int OutdoorsAct4Exit(DrlgLevel* level, DrlgOutdoor* outdoor, std::int32_t x, std::int32_t y, std::int32_t id)
{
    if (!(DrlgGridGetOrZero(&outdoor->cellFlagGrid, x, y) & OUTDOOR_CELL_EXIT))
        return 0;
    return sPlace(level, id, x, y, -1) ? 1 : 0;
}

int OutdoorsAct4Lava(DrlgLevel* level, std::int32_t x, std::int32_t y)
{
    const std::int32_t id = OutdoorsCellPresetId(level, x, y);
    // The eight ids from 915 to 922 become 931 to 938. Those lie outside the tested range, so a
    // turned piece can't be counted twice.
    if (id < 915 || id > 922)
        return 0;
    return sPlace(level, id + 16, x, y, -1) ? 1 : 0;
}

std::int32_t OutdoorsAct4CodeToId(DrlgLevel* level, std::int32_t main, std::int32_t sub)
{
    for (const CodeRow& r : kCodes)
        if (r.main == main && sub >= r.firstSub && sub <= r.lastSub)
        {
            const std::int32_t base = sIs117(level) ? r.base117 : r.base;
            return base <= 0 ? base : sub - r.firstSub + base;
        }
    sFail(level, "the substitution code (main, sub) is not in the code table", main, sub);
    return TILE_SUBST_NO_VALUE;
}

int OutdoorsAct4CellTest(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t presetId,
                         std::uint32_t floorCell, std::uint32_t wallCell)
{
    (void)floorCell;
    if (DrlgActFailed(level->act))
        return 0;
    // The fields go in crosswise: the wall cell's sub value is the table's main index, and its
    // main value is the table's sub.
    const std::int32_t id =
        OutdoorsAct4CodeToId(level, std::int32_t(PresetCellSub(wallCell)), std::int32_t(PresetCellMain(wallCell)));
    // A code missing from the table also yields TILE_SUBST_NO_VALUE, so the act is asked first;
    // otherwise the unknown code would pass as a match below.
    if (DrlgActFailed(level->act))
        return 0;
    if (id == TILE_SUBST_NO_VALUE)
        return 1;
    if (id != presetId)
        return 0;
    return OutdoorsCellNotExit(level, x, y);
}

bool OutdoorsGenerateAct4(DrlgLevel* level)
{
    const std::int32_t id = level->levelId;
    // The row of fixed pieces needs no border, so this level leaves before the edges are marked.
    if (id == 110)
        return sLevel110(level);
    DrlgOutdoor* o = OutdoorsGet(level);
    OutdoorsMarkLinkedEdges(level);
    if (!sOuterBorder(level))
        return false;
    if (id == 111)
    {
        // Level 111 gets a fixed exit on its right side, marked by hand before sExits looks for
        // marks: with a height of 20, at rows 16 and 17.
        sOrCell(o, o->width - 2, o->height - 4, OUTDOOR_CELL_EXIT);
        sOrCell(o, o->width - 2, o->height - 3, OUTDOOR_CELL_EXIT);
    }
    if (!sInnerRing(level) || !sExits(level) || !sEdgePieces(level))
        return false;
    if (id == 111 && !sLevel111Pieces(level))
        return false;
    sSubstitute(level);
    if (DrlgActFailed(level->act))
        return false;
    // Lava comes after the substitution, whose code table can yield the ids 915 to 922 that it
    // turns.
    if (id == 111 && !sLava(level))
        return false;
    return sRandomPresets(level) && !DrlgActFailed(level->act);
}
