// The outdoor generator of act index 2: jungle levels are filled from the block ids their
// layout left them; the city levels get walls by fixed rules, their pieces and scattered
// dressing; level 83 is six fixed pieces. There is no border builder.
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"
#include "platform/fatal.h"
#include "tables/data_tbls.h"

namespace
{
// Fills an outdoor level along one of three routes chosen by its id. OutdoorsGenerateAct2 calls
// the jungle filler and the city builder for whatever level it gets, and each does nothing for ids
// outside its own range. Jungle levels turn a ready grid of block ids into presets; city levels
// lay walls first, then required pieces, then scatter dressing over what room is left. Random
// choices draw on the level, so the order and number of draws shape the result. Failures travel as
// false or through the act's failure state.
bool sPlace(DrlgLevel* level, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t file)
{
    return OutdoorsPlacePreset(level, x, y, id, file, 0);
}

// Special jungle block files by permutation.
constexpr std::int32_t kPermutations[6][3] = {{0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// The corners are in the order top left, top right, bottom left, bottom right, as sWalls walks
// them.
struct WallSet
{
    std::int32_t top, topMark, bottom, bottomMark, left, right, corners[4];
    int topMode, bottomMode; // 0 plain, 1 the mark at x = mid (x then advances by 2), 2 by the act bit, 3 mirrored
};

bool sWallRow(DrlgLevel* level, std::int32_t y, std::int32_t id, std::int32_t mark, int mode, bool bit)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, mid = (w - 1) / 2;
    // Modes 2 and 3 put the mark next to opposite corners: with w 10 and the bit set, mode 2 gives
    // x 1 and mode 3 gives x 8. Otherwise -1 matches no x, as the walk starts at 1.
    const std::int32_t at = mode == 2 ? (bit ? 1 : w - 2) : mode == 3 ? (bit ? w - 2 : 1) : -1;
    for (std::int32_t x = 1; x < w - 1; ++x)
    {
        if (mode == 1 && x == mid)
        {
            if (!sPlace(level, mark, x, y, -1))
                return false;
            // The mark takes two cells here: with w 10 it stands at x 4, cell 5 is skipped and
            // plain pieces go on from 6.
            ++x;
            continue;
        }
        if (!sPlace(level, x == at ? mark : id, x, y, -1))
            return false;
    }
    return true;
}

bool sWalls(DrlgLevel* level, const WallSet& s)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, h = o->height;
    // The bit belongs to the act, so levels agree on it: the top of level 79 and the bottom of
    // level 80 both use mode 2, the top of 80 and the bottom of 81 both use mode 3, and each pair
    // has its marks at the same end.
    const bool bit = level->act->actBit != 0;
    if (w >= 3 && (!sWallRow(level, 0, s.top, s.topMark, s.topMode, bit) ||
                   !sWallRow(level, h - 1, s.bottom, s.bottomMark, s.bottomMode, bit)))
        return false;
    if (h >= 3)
        for (std::int32_t y = 1; y < h - 1; ++y)
            if (!sPlace(level, s.left, 0, y, -1) || !sPlace(level, s.right, w - 1, y, -1))
                return false;
    const std::int32_t cx[4] = {0, w - 1, 0, w - 1}, cy[4] = {0, 0, h - 1, h - 1};
    for (int i = 0; i < 4; ++i)
        if (!sPlace(level, s.corners[i], cx[i], cy[i], -1))
            return false;
    return true;
}

// A required piece placed at random; false (reason on the act) when it fits nowhere.
bool sRandom(DrlgLevel* level, std::int32_t id, std::int32_t file)
{
    if (OutdoorsPlacePresetRandom(level, id, file, 0, 15))
        return true;
    if (!DrlgActFailed(level->act))
        DrlgActFail(level->act, "level %d: preset %d fits nowhere", level->levelId, id);
    return false;
}
// Walls, a gate piece in each upper (or lower) corner, a pair of pieces and the dressing:
// the scattered ids are a single id up to four times, a range, and a single id.
bool sCityGate(DrlgLevel* level, const WallSet& walls, std::int32_t gate, std::int32_t y, std::int32_t pair,
               std::initializer_list<std::int32_t> scatter)
{
    const std::int32_t w = OutdoorsGet(level)->width;
    // The two gates stand equally far from the sides: with w 16, file 0 is at x 3 and file 1 at x
    // 12.
    if (!sWalls(level, walls) || !sPlace(level, gate, 3, y, 0) || !sPlace(level, gate, w - 4, y, 1) ||
        !sRandom(level, pair, 0) || !sRandom(level, pair, 1) || !sRandom(level, 631, 0))
        return false;
    // The list is read by position, so a caller must pass four ids: {635, 633, 634, 632} means up
    // to four of 635, then 633 to 634, then 632.
    const std::int32_t* ids = scatter.begin();
    OutdoorsScatter(level, ids[0], ids[0], 4);
    OutdoorsScatter(level, ids[1], ids[2], 0);
    OutdoorsScatter(level, ids[3], ids[3], 0);
    return !DrlgActFailed(level->act);
}
} // namespace

bool OutdoorsJungleFill(DrlgLevel* level)
{
    const std::int32_t id = level->levelId;
    if (id < 76 || id > 78)
        return true;
    DrlgOutdoor* o = OutdoorsGet(level);
    // The sizes come from the row of level 76 for all three jungle levels.
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(76);
    const int diff = level->act->difficulty < 3 ? level->act->difficulty : 0;
    if (!defs)
    {
        DrlgActFail(level->act, "level %d: level 76 has no leveldefs row", id);
        return false;
    }
    const std::int32_t W = defs->nSizeX[diff], H = defs->nSizeY[diff];
    const std::int32_t columns = W / 32, rows = H / 32;
    const std::uint32_t v = SeedStep(&level->seed);
    // Kind 3 draws from all six permutations, other kinds from the first two, which only swap
    // files 0 and 1. A draw of 9 gives row 3, {1, 2, 0}, for kind 3 and row 1, {1, 0, 2},
    // otherwise.
    const std::int32_t p = o->outdoorKind == 3 ? std::int32_t(v % 6) : std::int32_t(v & 1);
    if (!o->outdoorGrid)
    {
        DrlgActFail(level->act, "jungle level %d has no block grid", id);
        return false;
    }
    if (H < 32)
        return true;
    // Special ids shift by 0, 10 or 20, so block 575 becomes preset 585 on level 77.
    const std::int32_t offset = (id - 76) * 10;
    std::int32_t i = 0, s = 0;
    for (std::int32_t r = 0; r < rows; ++r)
    {
        const std::int32_t first = i;
        if (id == 78 && r == 0)
        {
            // One piece stands for the whole top row; the second grid cell only picks its file.
            if (!sPlace(level, 574, 0, 0, o->outdoorGrid[1] != 0 ? 0 : 1))
                return false;
            i += 2;
            continue;
        }
        if (id == 76 && r == rows - 1)
        {
            if (!sPlace(level, 573, 0, 4 * (rows - 1), o->outdoorGrid[rows * columns - 1] != 0 ? 0 : 1))
                return false;
            i += 2;
            continue;
        }
        if (W < 32)
            continue;
        for (std::int32_t c = 0; c < columns; ++c, ++i)
        {
            std::int32_t block = o->outdoorGrid[i], file = -1;
            if (block >= 575)
            {
                // A permutation has three entries, so a fourth special block would read past its
                // end.
                if (s >= 3)
                {
                    DrlgActFail(level->act, "jungle level %d holds a fourth special block", id);
                    return false;
                }
                block += offset;
                file = kPermutations[p][s++];
            }
            if (block != 0 && !sPlace(level, block, 4 * c, 4 * r, file))
                return false;
        }
        i = first + std::max(columns, std::int32_t(1));
    }
    return true;
}

void OutdoorsScatter(DrlgLevel* level, std::int32_t firstId, std::int32_t lastId, std::int32_t maxCount)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, n = o->width * o->height;
    if (n <= 0)
        return;
    std::vector<std::int32_t> cells(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        cells[i] = i;
    // Shuffles the cells with n random swaps, so the pieces do not gather at the top left.
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t a = std::int32_t(OutdoorsRandom(level, n));
        const std::int32_t b = std::int32_t(OutdoorsRandom(level, n));
        std::swap(cells[a], cells[b]);
    }
    std::int32_t count = 0;
    for (std::int32_t c : cells)
    {
        const std::int32_t x = c % w, y = c / w;
        if (lastId - firstId < 0)
            continue;
        // The range includes lastId. An id is drawn before the fit test, so cells where nothing
        // fits also use up a draw.
        const std::int32_t id = firstId + std::int32_t(OutdoorsRandom(level, lastId - firstId + 1));
        if (OutdoorsPresetFits(level, x, y, id, 0, 15))
        {
            if (!OutdoorsPlacePreset(level, x, y, id, -1, 0))
                return;
            ++count;
        }
        // A maxCount of 0 sets no limit, and the walk goes on through all cells.
        if (maxCount > 0 && count >= maxCount)
            return;
    }
}

bool OutdoorsCityBuild(DrlgLevel* level)
{
    const DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t h = o->height;
    static constexpr WallSet k79{605, 613, 606, 614, 608, 607, {610, 609, 612, 611}, 2, 1};
    static constexpr WallSet k80{619, 627, 620, 628, 622, 621, {624, 623, 626, 625}, 3, 2};
    static constexpr WallSet k81{636, 644, 637, 645, 639, 638, {641, 640, 643, 642}, 1, 3};
    switch (level->levelId)
    {
    case 79:
        if (!sWalls(level, k79) || !sRandom(level, 631, 0))
            return false;
        OutdoorsScatter(level, 618, 618, 4);
        OutdoorsScatter(level, 616, 617, 0);
        OutdoorsScatter(level, 615, 615, 0);
        break;
    case 80:
        return sCityGate(level, k80, 629, 3, 630, {635, 633, 634, 632});
    case 81:
        return sCityGate(level, k81, 646, h - 4, 647, {651, 649, 650, 648});
    case 82:
        return sPlace(level, 652, 0, 0, 0);
    default:
        break;
    }
    return !DrlgActFailed(level->act);
}

bool OutdoorsGenerateAct2(DrlgLevel* level)
{
    OutdoorsMarkLinkedEdges(level);
    if (!OutdoorsJungleFill(level) || !OutdoorsCityBuild(level))
        return false;
    if (level->levelId == 83)
    {
        static constexpr std::int32_t kPieces[6][3] = {{653, 0, 0}, {654, 2, 0}, {655, 6, 0},
                                                       {656, 0, 4}, {657, 2, 4}, {658, 6, 4}};
        for (const auto& p : kPieces)
            if (!sPlace(level, p[0], p[1], p[2], -1))
                return false;
    }
    return !DrlgActFailed(level->act);
}
