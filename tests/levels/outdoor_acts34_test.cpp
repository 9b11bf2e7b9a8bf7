// The outdoor generators of act indexes 3 and 4 over the sample data: what each level is
// made of, the code table, and the refusals.
#include "outdoor_fixture.h"

#include <map>

#include "levels/maze/maze.h"
#include "levels/tiles/tile_subst.h"

using namespace outdoor_fixture;

namespace
{
std::int32_t sAt(const DrlgOutdoor* o, std::int32_t x, std::int32_t y)
{
    return std::int32_t(DrlgGridGet(&o->presetGrid, x, y));
}

// Every even cell of the two-cell border ring holds a piece of the family starting at first
// (outer border, inner ring or the ring ends), none of the odd cells names one.
void sExpectEvenRing(const DrlgOutdoor* o, std::int32_t first, std::int32_t last, std::int32_t levelId)
{
    const std::int32_t w = o->width, h = o->height;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
        {
            const bool ring = x == 0 || y == 0 || x == w - 2 || y == h - 2;
            if (!ring || (x & 1) || (y & 1))
                continue;
            const std::int32_t id = sAt(o, x, y);
            EXPECT_TRUE(id >= first && id <= last) << levelId << " at " << x << "," << y << ": " << id;
        }
    for (std::int32_t x = 1; x < w; x += 2)
        EXPECT_EQ(sAt(o, x, 0), 0) << levelId << " odd cell " << x;
}
} // namespace

// Level 108 is its 5 x 5 arrangement and nothing else; levels 104-106 are fenced by the
// act's border family, and 104 holds the town edge piece where the layout put the town.
TEST_F(Outdoor, ActThreeLevelsHoldTheirPieces)
{
    const std::int32_t arrangement[5][5] = {
        {836, 836, 836, 836, 836}, {836, 836, 861, 836, 836}, {836, 858, 862, 859, 836},
        {836, 836, 860, 836, 836}, {836, 836, 857, 836, 836},
    };
    std::set<std::int32_t> edgeRows;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        DrlgLevel* court = generated(seed, 108);
        ASSERT_NE(court, nullptr);
        const DrlgOutdoor* c = OutdoorsGet(court);
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(sAt(c, 3 * k, 3 * r), arrangement[r][k]) << r << "," << k;
        EXPECT_EQ(sAt(c, 1, 1), 0) << "no border inside the arrangement";
        drop();

        for (std::int32_t id : {104, 105, 106})
        {
            DrlgLevel* level = generated(seed, id);
            ASSERT_NE(level, nullptr);
            const DrlgOutdoor* o = OutdoorsGet(level);
            int border = 0, pieces = 0;
            for (std::int32_t y = 0; y < o->height; ++y)
                for (std::int32_t x = 0; x < o->width; ++x)
                {
                    const std::int32_t p = sAt(o, x, y);
                    border += p >= 799 && p <= 810;
                    pieces += p >= 811 && p <= 835;
                }
            EXPECT_GT(border, 2 * o->width) << id;
            EXPECT_GE(pieces, 10) << id;
            if (id == 104)
            {
                const bool north = o->flags & 0x400000, south = o->flags & 0x800000;
                ASSERT_NE(north, south) << "one side noted";
                EXPECT_EQ(sAt(o, 0, north ? 1 : 4), 798);
                edgeRows.insert(north ? 1 : 4);
            }
            drop();
        }
    }
    EXPECT_EQ(edgeRows.size(), 2u) << "both sides occur";
}

// The lava maze 107 is moved to stand right below level 108, under its span.
TEST_F(Outdoor, TheLavaMazeStandsBelowTheCourt)
{
    const DrlgLevelGenerator* saved = DrlgSetLevelGenerator(DRLG_TYPE_MAZE, &MAZE_LEVEL_GENERATOR);
    for (std::uint32_t seed : {1u, 2u, 3u})
    {
        DrlgLevel* maze = generated(seed, 107);
        ASSERT_NE(maze, nullptr);
        const DrlgRect& m = maze->tileRect;
        const DrlgRect& court = DrlgGetLevel(maze->act, 108)->tileRect;
        EXPECT_EQ(m.y, court.y + court.height) << seed;
        EXPECT_TRUE(m.x < court.x + court.width && court.x < m.x + m.width) << seed;
        EXPECT_GT(maze->roomCount, 0u);
        drop();
    }
    DrlgSetLevelGenerator(DRLG_TYPE_MAZE, saved);
}

// Level 110 is the fifteen pieces laid right to left along its top; the other act-4 levels
// get their outer ring on even cells, the inner ring from the top right corner round to the
// bottom left, both ring ends, and their required presets; level 111 turns three lava pieces.
TEST_F(Outdoor, ActFourLevelsBuildTheirRings)
{
    for (std::uint32_t seed : {1u, 7u, 12u, 33u})
    {
        DrlgLevel* causeway = generated(seed, 110);
        ASSERT_NE(causeway, nullptr);
        const DrlgOutdoor* c = OutdoorsGet(causeway);
        for (std::int32_t i = 0; i < 15; ++i)
            EXPECT_EQ(sAt(c, c->width - 1 - i, 0), 865 + i);
        for (std::int32_t y = 0; y < c->height; ++y)
            for (std::int32_t x = 0; x < c->width; ++x)
                EXPECT_TRUE(y == 0 || sAt(c, x, y) == 0) << "nothing else";
        drop();

        for (std::int32_t id : {111, 112, 117})
        {
            DrlgLevel* level = generated(seed, id);
            ASSERT_NE(level, nullptr);
            const DrlgOutdoor* o = OutdoorsGet(level);
            const std::int32_t w = o->width, h = o->height;
            const std::int32_t outer = id == 117 ? 957 : 881, inner = outer + 12;
            // Exits, edge pieces and level 111's corner pieces may stand on the ring too. The
            // outline's far vertices lie on odd cells and are taken with the low bit cleared.
            sExpectEvenRing(o, 880, 1002, id);
            EXPECT_EQ(sAt(o, w - 2, 0), inner + 13);
            EXPECT_EQ(sAt(o, 0, h - 2), inner + 12);
            // The right column below the corner belongs to the inner ring, the left column
            // keeps the outer family.
            const std::int32_t right = sAt(o, w - 2, h / 2 & ~1), left = sAt(o, 0, h / 2 & ~1);
            EXPECT_TRUE((right >= inner && right < inner + 12) || (right >= 907 && right <= 910))
                << id << " " << right;
            EXPECT_TRUE((left >= outer && left < outer + 12) || (left >= 907 && left <= 914)) << id << " " << left;
            std::map<std::int32_t, int> counts;
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x)
                    ++counts[sAt(o, x, y)];
            const bool narrow = level->tileRect.width < level->tileRect.height;
            const std::int32_t required = narrow ? 955 : 956;
            EXPECT_EQ(counts[required], 1) << id;
            // Each edge shared with a linked level holds the exit of its side (level 111's
            // east side gets its corner pieces over it).
            for (const DrlgLevelLink* l = o->levelLinks; l; l = l->next)
            {
                if (id == 111 && l->direction == 2)
                    continue;
                static constexpr std::int32_t kExits[4] = {910, 909, 907, 908}; // west, north, east, south
                const std::int32_t exit = kExits[l->direction & 3];
                const bool column = l->direction == 0 || l->direction == 2;
                bool found = false;
                for (std::int32_t k = 0; k < (column ? h : w); ++k)
                    found = found || sAt(o, column ? (l->direction == 0 ? 0 : w - 2) : k,
                                         column ? k : (l->direction == 1 ? 0 : h - 2)) == exit;
                EXPECT_TRUE(found) << seed << " level " << id << " side " << l->direction;
            }
            if (id == 111)
            {
                int turned = 0;
                for (std::int32_t p = 931; p <= 938; ++p)
                    turned += counts[p];
                EXPECT_EQ(turned, 3) << seed;
                EXPECT_EQ(sAt(o, w - 2, h - 2), 880);
                EXPECT_EQ(sAt(o, w - 2, h - 4), 896);
                EXPECT_EQ(counts[narrow ? 942 : 945], 4);
            }
            if (id == 112)
            {
                EXPECT_EQ(counts[953], 1);
            }
            if (id == 117)
            {
                EXPECT_EQ(counts[954], 1);
            }
            drop();
        }
    }
}

// The code table maps sub index ranges onto piece ranges, level 117 onto its own family;
// an unknown code refuses the level.
TEST_F(Outdoor, ActFourCodeTable)
{
    act_ = DungeonAllocAct(4, 1, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(act_, nullptr);
    DrlgLevel* level = DrlgGetLevel(act_->drlg, 111);
    ASSERT_TRUE(DrlgInitLevel(level)) << DrlgGetActError(act_->drlg);
    struct Case
    {
        std::int32_t main, sub, id, id117;
    };
    const Case cases[] = {{49, 1, 915, 987},  {49, 16, 930, 1002},
                          {49, 31, 915, 987}, {49, 46, 930, 1002},
                          {48, 1, 883, 959},  {48, 2, 881, 957},
                          {48, 3, 882, 958},  {48, 4, 884, 960},
                          {48, 5, 895, 971},  {48, 6, 893, 969},
                          {48, 7, 894, 970},  {48, 8, 896, 972},
                          {48, 30, 0, 0},     {48, 31, TILE_SUBST_NO_VALUE, TILE_SUBST_NO_VALUE}};
    for (const Case& c : cases)
    {
        level->levelId = 111;
        EXPECT_EQ(OutdoorsAct4CodeToId(level, c.main, c.sub), c.id) << c.main << "/" << c.sub;
        level->levelId = 117;
        EXPECT_EQ(OutdoorsAct4CodeToId(level, c.main, c.sub), c.id117) << c.main << "/" << c.sub;
    }
    level->levelId = 111;
    ASSERT_FALSE(DrlgActFailed(level->act));
    // Any-piece cells match anywhere; a plain-cell code matches only where no piece stands.
    const std::uint32_t any = (48u << 20) | (31u << 8) | 1, plain = (48u << 20) | (30u << 8) | 1;
    EXPECT_EQ(OutdoorsAct4CellTest(level, 1, 1, 881, 0, any), 1);
    EXPECT_EQ(OutdoorsAct4CellTest(level, 1, 1, 0, 0, plain), 1);
    EXPECT_EQ(OutdoorsAct4CellTest(level, 1, 1, 881, 0, plain), 0);
    EXPECT_EQ(OutdoorsAct4CodeToId(level, 49, 20), TILE_SUBST_NO_VALUE);
    EXPECT_TRUE(DrlgActFailed(level->act));
    EXPECT_NE(std::string(DrlgGetActError(level->act)).find("code table"), std::string::npos);
    drop();
}

// A required piece that fits nowhere and a fixed row that runs off the level refuse the
// level with a reason.
TEST_F(Outdoor, ActFourRefusesWhatTheLevelCannotHold)
{
    auto* row = const_cast<LvlPrestRecord*>(DataTblsGetLvlPrestRecord(956));
    ASSERT_NE(row, nullptr);
    const LvlPrestRecord saved = *row;
    row->nSizeX = row->nSizeY = 160;
    DrlgLevel* wide = nullptr;
    for (std::uint32_t seed = 1; seed <= 20 && !wide; ++seed)
    {
        drop();
        act_ = DungeonAllocAct(4, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_NE(act_, nullptr);
        for (std::int32_t id : {111, 112, 117})
            if (DrlgLevel* l = DrlgGetLevel(act_->drlg, id); l->tileRect.width > l->tileRect.height)
                wide = l;
    }
    ASSERT_NE(wide, nullptr) << "some seed lays a level wide";
    EXPECT_FALSE(DrlgInitLevel(wide));
    EXPECT_NE(std::string(DrlgGetActError(act_->drlg)).find("fits nowhere"), std::string::npos)
        << DrlgGetActError(act_->drlg);
    *row = saved;
    drop();

    auto* column = const_cast<LvlPrestRecord*>(DataTblsGetLvlPrestRecord(865));
    const LvlPrestRecord columnSaved = *column;
    column->nSizeX = 16;
    act_ = DungeonAllocAct(4, 2, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    EXPECT_FALSE(DrlgInitLevel(DrlgGetLevel(act_->drlg, 110)));
    EXPECT_NE(std::string(DrlgGetActError(act_->drlg)).find("left edge"), std::string::npos);
    *column = columnSaved;
    drop();
}

// Level 134 of act index 4 is made by the act-1 generator: its centre piece and the act-1
// border family.
TEST_F(Outdoor, LevelOneThirtyFourTakesTheActOneGenerator)
{
    DrlgLevel* level = generated(5, 134);
    ASSERT_NE(level, nullptr);
    const DrlgOutdoor* o = OutdoorsGet(level);
    EXPECT_EQ(sAt(o, 4, 4), 394);
    int border = 0;
    for (std::int32_t x = 0; x < o->width; ++x)
        border += sAt(o, x, 0) >= 364 && sAt(o, x, 0) <= 375;
    EXPECT_GT(border, 0);
    drop();
}

// Every act lays all its levels, towns first, at positive tiles: the wire carries unsigned
// tile positions.
TEST_F(Outdoor, EveryActLiesAtPositiveTiles)
{
    for (std::uint8_t a = 0; a < 5; ++a)
        for (std::uint32_t seed = 1; seed <= 200; ++seed)
        {
            DungeonAct* act = DungeonAllocAct(a, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
            ASSERT_NE(act, nullptr) << int(a) << " " << seed << " " << DungeonGetLastError();
            const std::int32_t count = DataTblsGetLevelsCount();
            for (std::int32_t id = 1; id < count; ++id)
            {
                if (DrlgGetActFromLevelId(id) != a || !DataTblsGetLevelDefRecord(id))
                    continue;
                const DrlgRect& r = DrlgGetLevel(act->drlg, id)->tileRect;
                ASSERT_TRUE(r.x >= 0 && r.y >= 0)
                    << int(a) << " " << seed << " level " << id << " at " << r.x << "," << r.y;
            }
            DungeonFreeAct(act);
        }
}
