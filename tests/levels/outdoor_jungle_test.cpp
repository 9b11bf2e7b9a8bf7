// The jungle and city of act index 2: the layout's placement and block paths, the block
// pieces the generator lays from them, the city walls, and the refusals.
#include "outdoor_fixture.h"

#include <map>
#include <queue>

using namespace outdoor_fixture;

namespace
{
constexpr std::uint32_t kUp = 0x8, kDown = 0x4, kRight = 0x2, kLeft = 0x1;

// The path sides of a block id (low nibble) and its special sides (high nibble), decoded
// from the id tables the level data follows.
std::uint32_t sLinksOf(std::int32_t id)
{
    static const std::map<std::int32_t, std::uint32_t> kIds = []
    {
        std::map<std::int32_t, std::uint32_t> m;
        for (std::uint32_t v = 1; v < 16; ++v)
            m[std::int32_t(529 + v)] = v;
        const std::int32_t combined[14][4] = {
            {0, 545, 546, 547}, {548, 0, 549, 550}, {0, 0, 551, 552},   {553, 554, 0, 555}, {0, 556, 0, 557},
            {558, 0, 0, 559},   {0, 0, 0, 560},     {561, 562, 563, 0}, {0, 564, 565, 0},   {566, 0, 567, 0},
            {0, 0, 568, 0},     {569, 570, 0, 0},   {0, 571, 0, 0},     {572, 0, 0, 0}};
        for (std::uint32_t mask = 1; mask <= 14; ++mask)
            for (std::uint32_t b = 0; b < 4; ++b)
                if (combined[mask - 1][b])
                    m[combined[mask - 1][b]] = mask | (0x10u << b);
        const std::uint32_t specials[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 12};
        for (int i = 0; i < 10; ++i)
            m[575 + i] = specials[i] << 4;
        return m;
    }();
    const auto it = kIds.find(id);
    return it == kIds.end() ? 0xFFFFFFFF : it->second;
}

struct Blocks
{
    const std::int32_t* ids;
    std::int32_t columns, rows;
    std::uint32_t at(std::int32_t x, std::int32_t y) const
    {
        return x < 0 || y < 0 || x >= columns || y >= rows ? 0 : sLinksOf(ids[y * columns + x]);
    }
};

// Every side a block claims inside the level is claimed back by the block there (path
// sides by path sides, special sides by the opposite special side), and all non-empty
// blocks hang together.
void sExpectJoined(const Blocks& b, std::int32_t levelId)
{
    struct Side
    {
        std::uint32_t bit, back;
        std::int32_t dx, dy;
    };
    const Side sides[] = {{kUp, kDown, 0, -1}, {kDown, kUp, 0, 1}, {kRight, kLeft, 1, 0}, {kLeft, kRight, -1, 0},
                          {0x80, 0x40, 0, -1}, {0x40, 0x80, 0, 1}, {0x20, 0x10, 1, 0},    {0x10, 0x20, -1, 0}};
    std::int32_t filled = 0, start = -1;
    for (std::int32_t y = 0; y < b.rows; ++y)
        for (std::int32_t x = 0; x < b.columns; ++x)
        {
            const std::int32_t id = b.ids[y * b.columns + x];
            if (id == 0)
                continue;
            ++filled;
            start = y * b.columns + x;
            const std::uint32_t v = b.at(x, y);
            ASSERT_NE(v, 0xFFFFFFFF) << levelId << " id " << id;
            for (const Side& s : sides)
            {
                const std::int32_t nx = x + s.dx, ny = y + s.dy;
                const bool inside = nx >= 0 && ny >= 0 && nx < b.columns && ny < b.rows;
                // A side out of the level joins the neighbouring jungle level.
                if ((v & s.bit) && inside)
                {
                    EXPECT_TRUE(b.at(nx, ny) & s.back) << levelId << " block " << x << "," << y;
                }
            }
        }
    ASSERT_GT(filled, 0) << levelId;
    std::vector<bool> seen(std::size_t(b.columns * b.rows));
    std::queue<std::int32_t> todo;
    todo.push(start);
    seen[start] = true;
    std::int32_t reached = 0;
    while (!todo.empty())
    {
        const std::int32_t i = todo.front();
        todo.pop();
        ++reached;
        const std::int32_t x = i % b.columns, y = i / b.columns;
        for (const Side& s : sides)
        {
            const std::int32_t nx = x + s.dx, ny = y + s.dy, n = ny * b.columns + nx;
            if ((b.at(x, y) & s.bit) && nx >= 0 && ny >= 0 && nx < b.columns && ny < b.rows && !seen[n])
                seen[n] = true, todo.push(n);
        }
    }
    EXPECT_EQ(reached, filled) << levelId << ": blocks off the path";
}

class Jungle : public Outdoor
{
  protected:
    void TearDown() override
    {
        drop();
        Outdoor::TearDown();
    }
    DrlgAct* act(std::uint32_t seed)
    {
        drop();
        act_ = DungeonAllocAct(2, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
        EXPECT_NE(act_, nullptr) << seed << " " << DungeonGetLastError();
        return act_ ? act_->drlg : nullptr;
    }
    static const DrlgRect& rect(DrlgAct* a, std::int32_t id) { return DrlgGetLevel(a, id)->tileRect; }
    static std::string grids(DrlgAct* a)
    {
        std::string out;
        for (std::int32_t id = 76; id <= 83; ++id)
        {
            const DrlgRect& r = rect(a, id);
            out += std::to_string(r.x) + "," + std::to_string(r.y) + ":";
            if (const DrlgOutdoor* o = OutdoorsGet(DrlgGetLevel(a, id)); o->outdoorGrid)
                for (std::int32_t i = 0; i < 12; ++i)
                    out += std::to_string(o->outdoorGrid[i]) + " ";
            out += "\n";
        }
        return out;
    }
};
} // namespace

// Level 76 stands right above the town, the jungle levels touch without overlapping, every
// jungle level's blocks form one joined path with two or three specials, the city levels
// stack centred above level 78, and one seed gives one jungle.
TEST_F(Jungle, LayoutPlacesTheJungleAndCityAndJoinsTheirBlocks)
{
    std::set<std::string> layouts;
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        DrlgAct* a = act(seed);
        ASSERT_NE(a, nullptr);
        const DrlgRect& town = rect(a, 75);
        EXPECT_EQ(rect(a, 76).x, town.x);
        EXPECT_EQ(rect(a, 76).y + rect(a, 76).height, town.y);
        for (std::int32_t id = 76; id <= 78; ++id)
        {
            const DrlgRect& r = rect(a, id);
            if (id > 76)
            {
                EXPECT_LE(r.y, rect(a, id - 1).y) << "southernmost first";
            }
            for (std::int32_t other = 75; other <= 78; ++other)
                if (other != id)
                {
                    EXPECT_TRUE(DrlgRectsApart(&r, &rect(a, other), 0)) << seed << " " << id << " " << other;
                }
            const DrlgOutdoor* o = OutdoorsGet(DrlgGetLevel(a, id));
            ASSERT_NE(o->outdoorGrid, nullptr);
            EXPECT_GE(o->outdoorKind, 2) << seed << " " << id;
            EXPECT_LE(o->outdoorKind, 3) << seed << " " << id;
            sExpectJoined(Blocks{o->outdoorGrid, r.width / 32, r.height / 32}, id);
        }
        const DrlgRect& top = rect(a, 78);
        std::int32_t below = top.y;
        for (std::int32_t id = 79; id <= 83; ++id)
        {
            const DrlgRect& r = rect(a, id);
            EXPECT_EQ(r.y + r.height, below) << id;
            EXPECT_EQ(r.x, top.x + top.width / 2 - r.width / 2) << id;
            below = r.y;
        }
        const std::string g = grids(a);
        layouts.insert(g);
        ASSERT_EQ(grids(act(seed)), g) << seed;
    }
    EXPECT_GT(layouts.size(), 30u);
}

// The jungle generator lays each block id as a preset where its block lies, specials with
// their level's offset and the files of a permutation, and the town edge across level 76's
// bottom row; the city gets its walls and corners, level 82 its one square, level 83 its
// six pieces.
TEST_F(Jungle, GeneratorLaysTheBlocksAndTheCity)
{
    for (std::uint32_t seed : {3u, 17u, 99u})
    {
        for (std::int32_t id = 76; id <= 78; ++id)
        {
            DrlgLevel* level = generated(seed, id);
            ASSERT_NE(level, nullptr);
            const DrlgOutdoor* o = OutdoorsGet(level);
            const std::int32_t columns = o->width / 4, rows = o->height / 4;
            std::set<std::int32_t> files;
            for (std::int32_t r = 0; r < rows; ++r)
                for (std::int32_t c = 0; c < columns; ++c)
                {
                    const std::int32_t got = std::int32_t(DrlgGridGet(&o->presetGrid, 4 * c, 4 * r));
                    std::int32_t want = o->outdoorGrid[r * columns + c];
                    if ((id == 76 && r == rows - 1) || (id == 78 && r == 0))
                        want = c == 0 ? (id == 76 ? 573 : 574) : got;
                    else if (want >= 575)
                    {
                        want += (id - 76) * 10;
                        files.insert(
                            std::int32_t((DrlgGridGet(&o->cellFlagGrid, 4 * c, 4 * r) & OUTDOOR_CELL_FILE_MASK) >>
                                         OUTDOOR_CELL_FILE_SHIFT));
                    }
                    EXPECT_EQ(got, want) << seed << " level " << id << " block " << c << "," << r;
                }
            // Specials take distinct files.
            for (std::int32_t f : files)
                EXPECT_LT(f, 3);
            drop();
        }
        DrlgLevel* city = generated(seed, 79);
        ASSERT_NE(city, nullptr);
        const DrlgOutdoor* o = OutdoorsGet(city);
        const std::int32_t w = o->width, h = o->height;
        auto at = [o](std::int32_t x, std::int32_t y) { return std::int32_t(DrlgGridGet(&o->presetGrid, x, y)); };
        EXPECT_EQ(at(0, 0), 610);
        EXPECT_EQ(at(w - 1, 0), 609);
        EXPECT_EQ(at(0, h - 1), 612);
        EXPECT_EQ(at(w - 1, h - 1), 611);
        EXPECT_EQ(at(0, 3), 608);
        EXPECT_EQ(at(w - 1, 3), 607);
        EXPECT_EQ(at((w - 1) / 2, h - 1), 614);
        const std::int32_t mark = city->act->actBit ? 1 : w - 2;
        EXPECT_EQ(at(mark, 0), 613);
        EXPECT_EQ(at(mark == 1 ? 2 : 1, 0), 605);
        drop();
        DrlgLevel* temple = generated(seed, 83);
        ASSERT_NE(temple, nullptr);
        const DrlgOutdoor* t = OutdoorsGet(temple);
        const std::int32_t pieces[6][3] = {{653, 0, 0}, {654, 2, 0}, {655, 6, 0},
                                           {656, 0, 4}, {657, 2, 4}, {658, 6, 4}};
        for (const auto& p : pieces)
            EXPECT_EQ(std::int32_t(DrlgGridGet(&t->presetGrid, p[1], p[2])), p[0]);
        drop();
        DrlgLevel* square = generated(seed, 82);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(std::int32_t(DrlgGridGet(&OutdoorsGet(square)->presetGrid, 0, 0)), 652);
        drop();
    }
}

// Jungle sizes the block layout cannot hold refuse the act with a reason instead of
// searching or failing a check.
TEST_F(Jungle, SizesOffTheBlockGridRefuseTheAct)
{
    auto* defs = const_cast<LevelDefsRecord*>(DataTblsGetLevelDefRecord(76));
    ASSERT_NE(defs, nullptr);
    const LevelDefsRecord saved = *defs;
    for (const auto& [w, h] : {std::pair{64, 160}, std::pair{96, 192}, std::pair{64, 64}})
    {
        for (int d = 0; d < 3; ++d)
            defs->nSizeX[d] = w, defs->nSizeY[d] = h;
        DungeonAct* a = DungeonAllocAct(2, 5, 0, nullptr, 0, 0, 0, nullptr, nullptr);
        EXPECT_EQ(a, nullptr) << w << "x" << h;
        EXPECT_NE(std::string(DungeonGetLastError()).find("block layout"), std::string::npos)
            << DungeonGetLastError();
        if (a)
            DungeonFreeAct(a);
    }
    *defs = saved;
}
