// The jungle of act index 2: three levels placed above the town by a random walk, a winding
// path of 32-tile blocks laid up through each with side pockets (specials) off it, and the
// block ids each level keeps for its generator. Draws come from the act's own seed.
#include <algorithm>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/outdoor/outdoor.h"
#include "levels/outdoor/outdoor_layout.h"
#include "platform/fatal.h"
#include "tables/data_tbls.h"

namespace
{
constexpr std::int32_t BLOCK = 32;
constexpr int ENTRIES = 3;
constexpr int MAX_CHILDREN = 3;
constexpr std::int32_t FIRST_SPECIAL_ID = 575;

// Side order of the searches: up, down, right, left.
constexpr std::int32_t kDx[4] = {0, 0, 1, -1};
// y grows downwards, so up is -1. In a links value the low four bits are sides joined to the path
// and the next four sides joined to a special. The opposite tables give the bit that the neighbour
// needs for the same join: up is 0x8 here and 0x4 there.
constexpr std::int32_t kDy[4] = {-1, 1, 0, 0};
constexpr std::uint32_t kPathBit[4] = {0x8, 0x4, 0x2, 0x1};
constexpr std::uint32_t kSpecialBit[4] = {0x80, 0x40, 0x20, 0x10};
constexpr std::uint32_t kOppositeSpecialBit[4] = {0x40, 0x80, 0x10, 0x20};
constexpr std::uint32_t kOppositePathBit[4] = {0x4, 0x8, 0x1, 0x2};

// One of the three levels while it is being laid. rect is in tiles, gx and gy are its top left
// block in Grid. direction indexes kOffX and offY in sPlaceEntries and kConnect in sWalk, so those
// tables must keep one order. blocks is a pool array that stays with the entry until
// OutdoorsLayoutJungle hands it to a level.
struct Entry
{
    DrlgRect rect;
    std::int32_t direction;
    std::int32_t childCount;
    std::int32_t parent;
    std::int32_t children[MAX_CHILDREN];
    std::int32_t gx, gy;
    std::int32_t* blocks;
    std::int32_t specials;
};

struct Grid
{
    std::int32_t w = 0, h = 0;
    // entry is the 1-based index of the level on a block, 0 outside them. path is 100 * (k + 1)
    // plus the step along entry k's walk. marks is 1 where two levels connect and 2 for a special
    // that is still to be joined. links collects the side bits that sBlockId turns into an id.
    std::vector<std::uint32_t> entry, path, marks, links;
    bool In(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    std::size_t At(std::int32_t x, std::int32_t y) const
    {
        return std::size_t(y) * std::size_t(w) + std::size_t(x);
    }
    void Zero()
    {
        for (auto* v : {&entry, &path, &marks, &links})
            v->assign(std::size_t(w) * std::size_t(h), 0);
    }
};

// Path block with one special, by mask m (row) and side: left, right, below, above.
constexpr std::int32_t kCombined[15][4] = {
    {0, 0, 0, 0},     {0, 545, 546, 547}, {548, 0, 549, 550}, {0, 0, 551, 552},   {553, 554, 0, 555},
    {0, 556, 0, 557}, {558, 0, 0, 559},   {0, 0, 0, 560},     {561, 562, 563, 0}, {0, 564, 565, 0},
    {566, 0, 567, 0}, {0, 0, 568, 0},     {569, 570, 0, 0},   {0, 571, 0, 0},     {572, 0, 0, 0},
};

// Block id of a links value; 0 for a value no block has.
std::int32_t sBlockId(std::uint32_t v)
{
    if (v == 0)
        return 0;
    if ((v & 15) == 0)
    {
        // A block with special sides alone may have one or two of them; three or four have no id.
        switch (v >> 4)
        {
        case 1:
            return 575;
        case 2:
            return 576;
        case 3:
            return 577;
        case 4:
            return 578;
        case 5:
            return 579;
        case 6:
            return 580;
        case 8:
            return 581;
        case 9:
            return 582;
        case 10:
            return 583;
        case 12:
            return 584;
        default:
            return 0;
        }
    }
    if (v < 16)
        return std::int32_t(529 + v);
    std::int32_t id = 0;
    const std::uint32_t m = v & 15;
    for (int b = 0; b < 4; ++b)
        if (v & (0x10u << b))
        {
            if (id != 0 || m > 14)
                return 0; // a second special on one path block
            // For v = 0x2c, a path up and down with a special to the right, m is 12 and b is 1,
            // which gives 570. A 0 in rows 1 to 14 is a side the path already uses.
            id = kCombined[m][b];
            if (id == 0)
                return 0;
        }
    return id;
}

struct Jungle
{
    DrlgAct* act;
    Entry e[ENTRIES];
    Grid g;
    std::int32_t bc, br;
};

std::uint32_t sStep(Jungle* j) { return SeedStep(&j->act->seed); }

// Steps 3-4 of an entry's blocks: marks, then the walk up; the special count.
std::int32_t sWalk(Jungle* j, std::int32_t k, std::int32_t* flip)
{
    Grid& g = j->g;
    Entry& en = j->e[k];
    for (std::int32_t y = 0; y < j->br; ++y)
        for (std::int32_t x = 0; x < j->bc; ++x)
        {
            const std::size_t at = g.At(en.gx + x, en.gy + y);
            g.entry[at] = std::uint32_t(k + 1);
            g.path[at] = g.marks[at] = g.links[at] = 0;
        }
    const std::int32_t bottom = en.gy + j->br - 1;
    std::int32_t specials = 0;
    if (k > 0)
    {
        // flip is the column, 0 or 1, in which the walk starts. A child level starts on its
        // connection to the parent, and the other bottom block becomes a special.
        g.marks[g.At(en.gx + *flip, bottom)] = 1;
        g.marks[g.At(en.gx + *flip + (*flip ? -1 : 1), bottom)] = 2;
        specials = 1;
    }
    // Column and row where a child of each direction meets this level. With six rows, the bottom
    // row 5 of a child raised by two blocks lies beside row 3 here, and that of one raised by four
    // beside row 1.
    static constexpr std::int32_t kConnect[5][2] = {{0, 0}, {0, 3}, {1, 3}, {0, 1}, {1, 1}};
    for (std::int32_t c = 0; c < en.childCount; ++c)
    {
        const std::int32_t d = j->e[en.children[c]].direction;
        g.marks[g.At(en.gx + kConnect[d][0], en.gy + kConnect[d][1])] = 1;
    }
    std::int32_t col = en.gx + *flip, s = 0, i = 0;
    const std::uint32_t base = std::uint32_t(100 * (k + 1));
    for (std::int32_t r = bottom; r >= en.gy; --r, ++i)
    {
        // Numbers rise by one along the path, also through a turn: 100, 101, then 102 in the other
        // column of the same row, and 103 above it. sLinks joins blocks by these numbers; the base
        // keeps the levels' ranges apart while a path has fewer than 100 blocks.
        g.path[g.At(col, r)] = base + std::uint32_t(s + i);
        bool turned = false;
        // The draw comes last in the test, so the first and the top row take none from the seed.
        // Reordering the conditions would change all that is drawn later.
        if (i != 0 && r != en.gy && sStep(j) % 3 == 0)
        {
            s += i + 1;
            col += *flip ? -1 : 1;
            *flip ^= 1;
            i = 0;
            g.path[g.At(col, r)] = base + std::uint32_t(s);
            turned = true;
        }
        const std::int32_t side = col + (*flip ? -1 : 1);
        // The free block beside a straight step becomes a special; a connection keeps its mark.
        // Row 1 is the first row under the grid's empty border and gets no special.
        if (!turned && i > 0 && r >= 2 && g.In(side, r) && g.marks[g.At(side, r)] == 0)
        {
            g.marks[g.At(side, r)] = 2;
            ++specials;
        }
    }
    return specials;
}

bool sEntryBlocks(Jungle* j, std::int32_t k, std::int32_t flip)
{
    Grid& g = j->g;
    Entry& en = j->e[k];
    std::int32_t specials = 0;
    // Each turn uses up the side block of its row, so a walk with many turns can leave too few
    // specials and is laid again.
    for (int tries = 0; (specials = sWalk(j, k, &flip)) < 2; ++tries)
        if (tries >= JUNGLE_MAX_TRIES)
        {
            DrlgActFail(j->act, "jungle level %d: its path holds no two special blocks", 76 + k);
            return false;
        }
    // Trims the specials to three. q counts them in row order: with five and q = 2 the third is
    // cleared, and q is negative from then on, so no other matches.
    while (specials >= 4)
    {
        std::int32_t q = SeedRandom(&j->act->seed, specials);
        for (std::int32_t y = 0; y < j->br; ++y)
            for (std::int32_t x = 0; x < j->bc; ++x)
            {
                const std::size_t at = g.At(en.gx + x, en.gy + y);
                if (g.marks[at] == 2 && q-- == 0)
                    g.marks[at] = 0;
            }
        --specials;
    }
    return true;
}

void sLinks(Jungle* j)
{
    Grid& g = j->g;
    for (std::int32_t y = 0; y < g.h; ++y)
        for (std::int32_t x = 0; x < g.w; ++x)
        {
            const std::size_t at = g.At(x, y);
            std::uint32_t mask = 0;
            if (g.marks[at] == 1)
            {
                // A connection joins the lowest-numbered path block beside it in its own level,
                // and both ends get their bit here. Towards another level's connection it sets
                // only its own bit, as that block does the same when the scan reaches it.
                int best = -1;
                for (int d = 0; d < 4; ++d)
                {
                    const std::int32_t nx = x + kDx[d], ny = y + kDy[d];
                    if (!g.In(nx, ny))
                        continue;
                    const std::size_t n = g.At(nx, ny);
                    if (g.entry[n] == g.entry[at] && g.path[n] != 0 &&
                        (best < 0 || g.path[n] < g.path[g.At(x + kDx[best], y + kDy[best])]))
                        best = d;
                    if (g.marks[n] == 1 && g.entry[n] != 0 && g.entry[n] != g.entry[at])
                        mask |= kPathBit[d];
                }
                if (best >= 0)
                {
                    mask |= kPathBit[best];
                    g.links[g.At(x + kDx[best], y + kDy[best])] |= kOppositePathBit[best];
                }
            }
            if (g.path[at] != 0)
                for (int d = 0; d < 4; ++d)
                {
                    const std::int32_t nx = x + kDx[d], ny = y + kDy[d];
                    if (!g.In(nx, ny))
                        continue;
                    const std::uint32_t p = g.path[g.At(nx, ny)];
                    // Path blocks can touch without a link: after turns on two successive rows,
                    // 104 lies above 101 and the two stay apart.
                    if (p == g.path[at] + 1 || p + 1 == g.path[at])
                        mask |= kPathBit[d];
                }
            // ORed, because a connection scanned earlier may already have set a bit on this block.
            g.links[at] |= mask;
        }
}

// Joins a special to its neighbours; false when the blocks must be laid again.
bool sSpecials(Jungle* j)
{
    Grid& g = j->g;
    for (std::int32_t y = 0; y < g.h; ++y)
        for (std::int32_t x = 0; x < g.w; ++x)
        {
            // Drawn for each block, special or not. Moving it below the test would shift the later
            // draws and change the jungle a seed gives; the same holds for l2 and l3, which are
            // drawn even if unused.
            const std::uint32_t v = sStep(j);
            const std::size_t at = g.At(x, y);
            if (g.marks[at] != 2)
                continue;
            const std::uint32_t before = g.links[at];
            const int d0 = int(v & 3);
            std::uint32_t joined = 0; // side indexes as bits
            auto neighbour = [&](int d, std::size_t* n)
            {
                const std::int32_t nx = x + kDx[d], ny = y + kDy[d];
                if (!g.In(nx, ny))
                    return false;
                *n = g.At(nx, ny);
                return true;
            };
            for (int t = 0; t < 4; ++t)
            {
                const int d = (d0 + t) & 3;
                std::size_t n;
                // A value from 1 to 14 has path sides only and one still free. Once a special is
                // joined the value is at least 16, so this search does not give a path block a
                // second one, for which sBlockId has no id.
                if (neighbour(d, &n) && g.entry[n] == g.entry[at] && g.links[n] != 0 && g.links[n] < 15)
                {
                    joined |= 1u << d;
                    break;
                }
            }
            // No path block beside it and no earlier special joined to it: the special would be
            // cut off, so the caller lays all blocks again.
            if (joined == 0 && before == 0)
                return false;
            if (before == 0)
            {
                const std::uint32_t l2 = sStep(j), l3 = sStep(j);
                bool more = false;
                for (int t = 0; t < 4 && !more; ++t)
                {
                    const int d = (d0 + t) & 3;
                    std::size_t n;
                    // The preferred second join is a special of another level that still has its
                    // mark and so has not been handled. When the scan reaches that one, before is
                    // non-zero and it looks for a path block only.
                    if (neighbour(d, &n) && g.entry[n] != 0 && g.entry[n] != g.entry[at] && g.marks[n] == 2)
                        joined |= 1u << d, more = true;
                }
                for (int t = 0; t < 4 && !more && (l2 & 1); ++t)
                {
                    const int d = int((l3 + std::uint32_t(t)) & 3);
                    std::size_t n;
                    // Otherwise, when l2 is odd, a second path block is tried. entry is not
                    // compared here, so it may belong to another level.
                    if (neighbour(d, &n) && g.links[n] != 0 && g.links[n] <= 14 && !(joined & (1u << d)))
                        joined |= 1u << d, more = true;
                }
            }
            g.marks[at] = 0;
            for (int d = 0; d < 4; ++d)
                if (joined & (1u << d))
                {
                    g.links[at] |= kSpecialBit[d];
                    g.links[g.At(x + kDx[d], y + kDy[d])] |= kOppositeSpecialBit[d];
                }
        }
    return true;
}

bool sPlaceEntries(Jungle* j, const DrlgRect& town, std::int32_t W, std::int32_t H, DrlgRect* bounds)
{
    static constexpr std::int32_t kOffX[5] = {0, -1, 1, -1, 1};
    Entry* e = j->e;
    e[0] = Entry{};
    e[0].rect = {town.x, town.y - H, W, H};
    e[0].parent = -1;
    std::int32_t minX = e[0].rect.x, maxX = e[0].rect.x + W, minY = e[0].rect.y;
    const std::int32_t maxY = town.y;
    for (std::int32_t i = 1; i < ENTRIES; ++i)
    {
        // Side children are raised by one or two thirds of the height: for H = 192 that is 64 or
        // 128 tiles, 2 or 4 whole blocks. All the offsets are negative, so no level reaches below
        // the first and maxY stays at the town's top edge.
        const std::int32_t offY[5] = {-H, -H / 3, -H / 3, -2 * H / 3, -2 * H / 3};
        std::int32_t p = 0, d = 0;
        DrlgRect c{};
        for (int tries = 0;; ++tries)
        {
            if (tries >= JUNGLE_MAX_TRIES)
            {
                DrlgActFail(j->act, "jungle level %d finds no place beside the others", 76 + i);
                return false;
            }
            p = SeedRandom(&j->act->seed, i);
            d = std::int32_t(sStep(j) % 5);
            c = {e[p].rect.x + kOffX[d] * W, e[p].rect.y + offY[d], W, H};
            bool apart = true;
            for (std::int32_t q = 0; q < i; ++q)
                apart = apart && DrlgRectsApart(&c, &e[q].rect, 0);
            if (apart)
                break;
        }
        if (e[p].childCount >= MAX_CHILDREN)
        {
            DrlgActFail(j->act, "jungle level %d: a fourth child", 76 + p);
            return false;
        }
        e[i] = Entry{};
        e[i].rect = c;
        e[i].direction = d;
        e[i].parent = p;
        e[p].children[e[p].childCount++] = i;
        maxX = std::max(maxX, c.x + W);
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
    }
    *bounds = {minX, minY, maxX - minX, maxY - minY};
    return true;
}

bool sBuildBlocks(Jungle* j, const DrlgRect& bounds)
{
    const std::uint32_t pool = j->act->pool;
    for (int tries = 0;; ++tries)
    {
        if (tries >= JUNGLE_MAX_TRIES)
        {
            DrlgActFail(j->act, "the jungle's special blocks find no path to hang on");
            return false;
        }
        j->g.Zero();
        for (std::int32_t k = 0; k < ENTRIES; ++k)
        {
            Entry& en = j->e[k];
            // The added 1 leaves an empty border of one block round the levels, which the 2 added
            // to the grid's width and height makes room for.
            en.gx = (en.rect.x - bounds.x) / BLOCK + 1;
            en.gy = (en.rect.y - bounds.y) / BLOCK + 1;
            if (en.blocks)
                POOL_FREE(pool, en.blocks);
            en.blocks = DRLG_ALLOC_ARRAY(pool, std::int32_t, std::size_t(j->bc) * std::size_t(j->br));
            // Directions 1 and 3 lie left of the parent, so their walk starts in the right-hand
            // column to meet it; the other children start in the left one.
            const std::int32_t flip =
                k == 0 ? std::int32_t(sStep(j) & 1) : (en.direction == 1 || en.direction == 3);
            if (!sEntryBlocks(j, k, flip))
                return false;
        }
        sLinks(j);
        if (sSpecials(j))
            return true;
    }
}

bool sBlockIds(Jungle* j)
{
    Grid& g = j->g;
    for (std::int32_t k = 0; k < ENTRIES; ++k)
    {
        Entry& en = j->e[k];
        en.specials = 0;
        for (std::int32_t y = 0; y < j->br; ++y)
            for (std::int32_t x = 0; x < j->bc; ++x)
            {
                const std::uint32_t v = g.links[g.At(en.gx + x, en.gy + y)];
                const std::int32_t id = sBlockId(v);
                // A links value of 0 is an empty block and keeps id 0; any other value without an
                // id is a shape that cannot be built.
                if (v != 0 && id == 0)
                {
                    DrlgActFail(j->act, "jungle level %d: block (%d, %d) has no block id for links 0x%x", 76 + k,
                                x, y, v);
                    return false;
                }
                en.blocks[y * j->bc + x] = id;
                if (id >= FIRST_SPECIAL_ID)
                    ++en.specials;
            }
    }
    return true;
}

void sFreeBlocks(Jungle* j)
{
    for (Entry& en : j->e)
        if (en.blocks)
            POOL_FREE(j->act->pool, en.blocks);
}
} // namespace

bool OutdoorsLayoutJungle(DrlgAct* act)
{
    MX_CHECK(act);
    const int diff = act->difficulty < 3 ? act->difficulty : 0;
    const LevelDefsRecord* townDefs = DataTblsGetLevelDefRecord(75);
    const LevelDefsRecord* jungleDefs = DataTblsGetLevelDefRecord(76);
    if (!townDefs || !jungleDefs)
    {
        DrlgActFail(act, "act 2: levels 75 and 76 need leveldefs rows");
        return false;
    }
    DrlgLevel* town = DrlgGetLevel(act, 75);
    town->tileRect = {townDefs->nOffsetX, townDefs->nOffsetY, townDefs->nSizeX[diff], townDefs->nSizeY[diff]};
    const std::int32_t W = jungleDefs->nSizeX[diff], H = jungleDefs->nSizeY[diff];
    // Children attach at blocks (1, 3) and (1, 1): two block columns, six rows, and thirds
    // of the height on the block grid.
    if (W != 2 * BLOCK || H < 6 * BLOCK || H % (3 * BLOCK) != 0)
    {
        DrlgActFail(act, "act 2: jungle levels of %d x %d tiles do not fit the block layout", W, H);
        return false;
    }
    Jungle j{};
    j.act = act;
    DrlgRect bounds{};
    if (!sPlaceEntries(&j, town->tileRect, W, H, &bounds))
        return false;
    if (bounds.width % BLOCK != 0 || bounds.height % BLOCK != 0)
    {
        DrlgActFail(act, "act 2: the jungle spans %d x %d tiles, not whole blocks", bounds.width, bounds.height);
        return false;
    }
    j.g.w = bounds.width / BLOCK + 2;
    j.g.h = bounds.height / BLOCK + 2;
    j.bc = W / BLOCK;
    j.br = H / BLOCK;
    if (!sBuildBlocks(&j, bounds) || !sBlockIds(&j))
    {
        sFreeBlocks(&j);
        return false;
    }
    // Southernmost first: levels 76, 77 and 78 in that order.
    std::int32_t order[ENTRIES] = {0, 1, 2};
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        // The largest y is the southernmost. The comparison must stay strict: two levels at the
        // same height would otherwise be swapped for ever.
        for (int i = 0; i + 1 < ENTRIES; ++i)
            if (j.e[order[i + 1]].rect.y > j.e[order[i]].rect.y)
                std::swap(order[i], order[i + 1]), swapped = true;
    }
    for (int i = 0; i < ENTRIES; ++i)
    {
        Entry& en = j.e[order[i]];
        DrlgLevel* level = DrlgGetLevel(act, 76 + i);
        level->tileRect = en.rect;
        // The level takes over the block array, and clearing en.blocks keeps sFreeBlocks from
        // freeing it. If the level has no outdoor data the array stays with the entry and is freed
        // below.
        if (DrlgOutdoor* o = OutdoorsFind(level))
        {
            if (o->outdoorGrid)
                POOL_FREE(act->pool, o->outdoorGrid);
            o->outdoorGrid = en.blocks;
            o->outdoorKind = en.specials;
            en.blocks = nullptr;
        }
    }
    sFreeBlocks(&j);
    DrlgLevel* below = DrlgGetLevel(act, 78);
    const DrlgRect top = below->tileRect;
    // Levels 79 to 83 are stacked upwards from the top edge of level 78, each centred on it: with
    // 78 at x 100 and 64 wide, a level 80 wide starts at 100 + 32 - 40 = 92.
    std::int32_t y = top.y;
    for (std::int32_t id = 79; id <= 83; ++id)
    {
        const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(id);
        if (!defs)
        {
            DrlgActFail(act, "act 2: level %d needs a leveldefs row", id);
            return false;
        }
        DrlgLevel* level = DrlgGetLevel(act, id);
        const std::int32_t w = defs->nSizeX[diff], h = defs->nSizeY[diff];
        y -= h;
        level->tileRect = {top.x + top.width / 2 - w / 2, y, w, h};
    }
    // The first call writes the visible levels that the second reads. Neither returns a result, so
    // a failure is picked up from the act afterwards.
    LayoutLinkTouching(act, 75, 83);
    LayoutAddLevelLinks(act, 75, 83);
    return !DrlgActFailed(act);
}
