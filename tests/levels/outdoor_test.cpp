// Outdoor levels on the sample tables: the cell grid and its rooms, the placement
// primitives, the borders along the outline, and generation that two threads run at once.
#include "outdoor_fixture.h"

using namespace outdoor_fixture;

// Without an act generator every cell inside the outline is one 8 x 8 outdoor room carrying
// the preset-outdoors flag and the level type's tile file mask.
TEST_F(Outdoor, EveryFreeCellBecomesAnOutdoorRoom)
{
    DrlgLevel* level = bare(3, 2);
    const DrlgOutdoor* o = OutdoorsGet(level);
    ASSERT_EQ(o->width, level->tileRect.width / 8);
    ASSERT_EQ(o->height, level->tileRect.height / 8);
    EXPECT_EQ(level->roomCount, std::uint32_t(o->width * o->height));
    std::set<std::pair<int, int>> cells;
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        EXPECT_EQ(room->kind, DRLG_ROOM_OUTDOOR);
        EXPECT_EQ(room->tileRect.width, 8);
        EXPECT_TRUE(room->flags & DRLG_ROOM_PRESET_OUTDOORS);
        EXPECT_EQ(room->tileFileMask & 0x44103u, 0x44103u) << "level type 2";
        cells.insert({room->tileRect.x / 8, room->tileRect.y / 8});
    }
    EXPECT_EQ(cells.size(), level->roomCount);
    const std::string shape = sShape(level);
    drop();
    EXPECT_EQ(sShape(bare(3, 2)), shape) << "the seed alone decides";
    drop();
    EXPECT_NE(sShape(bare(4, 2)), shape);
    drop();
}

TEST_F(Outdoor, PresetsFitOnlyOnFreeCellsInsideTheGrid)
{
    DrlgLevel* level = bare(1, 2);
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t piece = 29; // 16 x 16 tiles, three files
    ASSERT_EQ(PresetGetSizeX(piece), 16);
    EXPECT_TRUE(OutdoorsPresetFits(level, 0, 0, piece, 0, 15));
    EXPECT_FALSE(OutdoorsPresetFits(level, 0, 0, piece, 1, 15)) << "the margin ring leaves the grid";
    EXPECT_TRUE(OutdoorsPresetFits(level, 1, 1, piece, 1, 15));
    EXPECT_FALSE(OutdoorsPresetFits(level, o->width - 1, 0, piece, 0, 0)) << "the footprint leaves the grid";

    ASSERT_TRUE(OutdoorsPlacePreset(level, 2, 2, piece, -1, 0));
    const std::uint32_t first = (DrlgGridGet(&o->cellFlagGrid, 2, 2) >> 16) & 15;
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
        {
            EXPECT_TRUE(DrlgGridGet(&o->cellFlagGrid, x, y) & OUTDOOR_CELL_PRESET);
            EXPECT_EQ(DrlgGridGet(&o->presetGrid, x, y), x == 2 && y == 2 ? 29u : 0u) << "id only at the origin";
            EXPECT_FALSE(OutdoorsCellFree(level, x, y));
        }
    EXPECT_FALSE(OutdoorsPresetFits(level, 3, 3, piece, 0, 0));
    EXPECT_EQ(OutdoorsCellPresetId(level, 2, 2), 29);
    ASSERT_TRUE(OutdoorsPlacePreset(level, 6, 2, piece, -1, 0));
    EXPECT_EQ((DrlgGridGet(&o->cellFlagGrid, 6, 2) >> 16) & 15, (first + 1) % 3) << "the files cycle";

    EXPECT_FALSE(OutdoorsPlacePreset(level, 1, 1, 99999, -1, 0)) << "a row the table lacks";
    EXPECT_NE(std::string(DrlgGetActError(act_->drlg)).find("99999"), std::string::npos);
    drop();
}

// A rectangular level without neighbours gets a straight piece on every boundary cell and a
// corner piece at each corner; nothing is left outside, and the waypoint and shrines go to
// free interior cells.
TEST_F(Outdoor, BordersFenceTheOutline)
{
    DrlgLevel* level = bare(5, 39);
    DrlgOutdoor* o = OutdoorsGet(level);
    int vertices = 0;
    for (DrlgVertex* v = o->outline; v && (vertices == 0 || v != o->outline); v = v->next)
        ++vertices;
    EXPECT_EQ(vertices, 4);
    OutdoorsBuildBorders(level);
    ASSERT_FALSE(DrlgActFailed(act_->drlg)) << DrlgGetActError(act_->drlg);
    std::set<std::int32_t> corners;
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
        {
            const std::uint32_t f = DrlgGridGet(&o->cellFlagGrid, x, y);
            const bool boundary = x == 0 || y == 0 || x == o->width - 1 || y == o->height - 1;
            EXPECT_EQ((f & OUTDOOR_CELL_EDGE) != 0, boundary) << x << "," << y;
            EXPECT_FALSE(f & OUTDOOR_CELL_OUTSIDE);
            const std::int32_t id = std::int32_t(DrlgGridGet(&o->presetGrid, x, y));
            if (!boundary)
                continue;
            EXPECT_TRUE(id >= 4 && id <= 15) << x << "," << y << " " << id;
            EXPECT_FALSE(f & OUTDOOR_CELL_EXIT);
            if ((x == 0 || x == o->width - 1) && (y == 0 || y == o->height - 1))
                corners.insert(id);
            else
                EXPECT_LE(id, 7) << "a straight piece";
        }
    EXPECT_EQ(corners.size(), 4u) << "each corner its own piece";
    for (std::int32_t id : corners)
        EXPECT_GE(id, 8);
    OutdoorsMarkWaypointSpot(level);
    OutdoorsMarkShrineSpots(level, 5);
    int waypoints = 0, shrines = 0;
    for (int y = 1; y < o->height - 1; ++y)
        for (int x = 1; x < o->width - 1; ++x)
        {
            waypoints += (DrlgGridGet(&o->roomFlagGrid, x, y) & DRLG_ROOM_SPECIALS) != 0;
            shrines += (DrlgGridGet(&o->roomFlagGrid, x, y) & 0xF000) != 0;
        }
    EXPECT_EQ(waypoints, 1);
    EXPECT_EQ(shrines, 5);
    drop();
}

TEST(OutdoorBorders, PieceTables)
{
    struct Case
    {
        std::int32_t inX, inY, outX, outY, column, id;
    } cases[] = {
        {2, 0, 0, 2, 1, 10},  // east then south
        {0, 2, -2, 0, 1, 11}, // south then west
        {0, -2, 2, 0, 1, 9},  // north then east
        {-2, 0, 0, -2, 1, 8}, // west then north
        {1, 0, 0, 2, 1, 7},   // an open link arriving takes the single-step column
        {2, 0, 0, 2, 2, 370}, // the second family
        {2, 0, -2, 0, 1, 0},  // a reversal has no corner
        {2, 0, 0, 2, 9, 0},   // no such family
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutdoorsCornerPieceId(c.inX, c.inY, c.outX, c.outY, c.column), c.id)
            << c.inX << "," << c.inY << " -> " << c.outX << "," << c.outY;
    EXPECT_EQ(OutdoorsBorderPieceId(-1, 0, 1), 4);
    EXPECT_EQ(OutdoorsBorderPieceId(0, 1, 1), 7);
    EXPECT_EQ(OutdoorsBorderPieceId(0, -1, 0), 16);
}

// Generation touches only its own act: a server's and a client's act made from one seed on
// two threads come out the same, roads and all.
TEST_F(Outdoor, TwoThreadsGenerateTheSameAct)
{
    for (const auto& [actIndex, ids] : {std::pair{0, std::vector<std::int32_t>{2, 3, 4, 5}},
                                        std::pair{1, std::vector<std::int32_t>{41, 42, 43, 46}},
                                        std::pair{2, std::vector<std::int32_t>{76, 77, 78, 79, 83}},
                                        std::pair{3, std::vector<std::int32_t>{104, 105, 106, 108}},
                                        std::pair{4, std::vector<std::int32_t>{110, 111, 112, 117, 134}}})
    {
        auto run = [actIndex = actIndex, ids = ids](std::uint32_t isClient, std::string* out)
        {
            DungeonAct* act =
                DungeonAllocAct(std::uint8_t(actIndex), 42, isClient, nullptr, 0, 0, 0, nullptr, nullptr);
            for (int repeat = 0; repeat < 20; ++repeat)
                for (std::int32_t id : ids)
                {
                    DrlgLevel* level = DrlgGetLevel(act->drlg, id);
                    if (level->firstRoom)
                        DrlgFreeLevelData(act->drlg->pool, level, 1);
                    if (!DrlgInitLevel(level))
                        *out += DrlgGetActError(act->drlg);
                    if (repeat != 19)
                        continue;
                    *out += sShape(level);
                    const DrlgOutdoor* o = OutdoorsGet(level);
                    for (int i = 0; i < o->roadCount; ++i)
                        for (const DrlgVertex* v = o->roads[i]; v; v = v->next)
                            *out += std::to_string(v->x) + "," + std::to_string(v->y) + (v->next ? " " : "\n");
                }
            DungeonFreeAct(act);
        };
        std::string server, client;
        std::thread a(run, 0u, &server), b(run, 1u, &client);
        a.join();
        b.join();
        EXPECT_FALSE(server.empty());
        EXPECT_EQ(client, server) << actIndex;
        std::string s;
        run(0, &s);
        EXPECT_EQ(s, server) << actIndex;
    }
}

namespace
{
bool sTouch(const DrlgRect& a, const DrlgRect& b) { return DrlgAdjacentDirection(&a, &b) >= 0; }
bool sOverlap(const DrlgRect& a, const DrlgRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool sSees(DrlgAct* act, std::int32_t a, std::int32_t b)
{
    std::int32_t vis[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(act, a, vis);
    return std::find(vis, vis + DRLG_LINK_DIRECTIONS, b) != vis + DRLG_LINK_DIRECTIONS;
}
} // namespace

// The layouts of acts 0, 1, 3 and 4: each level touches the level it was attached to without
// overlapping any other, the two see each other, outdoor levels get a level link per touching
// visible level in the right direction, act 0's level 2 takes its forced shape, and one seed
// gives one layout.
TEST(OutdoorLayout, NeighboursShareAnEdgeNotACorner)
{
    const DrlgRect a{100, 100, 20, 10};
    const struct
    {
        DrlgRect b;
        int direction;
    } cases[] = {
        {{80, 100, 20, 10}, 0},  {{80, 105, 20, 10}, 0},  {{120, 95, 5, 6}, 2},   {{100, 90, 5, 10}, 1},
        {{119, 110, 8, 8}, 3},   {{80, 110, 20, 10}, -1}, // west, but only its corner meets
        {{120, 90, 10, 10}, -1}, {{90, 110, 10, 5}, -1},  {{80, 120, 20, 5}, -1}, {{130, 100, 5, 5}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrlgAdjacentDirection(&a, &c.b), c.direction) << c.b.x << "," << c.b.y;
}

TEST_F(Outdoor, ActLayoutsAttachEachLevelToItsParent)
{
    struct ActLayout
    {
        std::uint8_t act;
        std::vector<std::pair<int, int>> parents; // child, the level it was attached to
        std::vector<int> ids;
        std::vector<int> linked; // outdoor levels with at least one level link
    };
    const ActLayout layouts[] = {
        {0,
         {{3, 4}, {2, 3}, {1, 2}, {17, 3}, {7, 26}, {6, 7}, {5, 6}},
         {1, 2, 3, 4, 5, 6, 7, 17, 26, 39},
         {2, 3, 4, 5, 6, 7, 17}},
        {1,
         {{41, 40}, {42, 41}, {43, 42}, {44, 43}, {45, 44}},
         {40, 41, 42, 43, 44, 45, 46},
         {41, 42, 43, 44, 45}},
        {3, {{104, 103}, {105, 104}, {106, 105}}, {103, 104, 105, 106, 108}, {104, 105, 106}},
        {4, {{110, 109}, {111, 110}, {112, 111}}, {109, 110, 111, 112, 117, 134}, {111, 112}},
    };
    for (const ActLayout& t : layouts)
        for (std::uint32_t seed = 1; seed <= 40; ++seed)
        {
            DungeonAct* act = DungeonAllocAct(t.act, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
            ASSERT_NE(act, nullptr) << DungeonGetLastError();
            DrlgAct* drlg = act->drlg;
            ASSERT_FALSE(DrlgActFailed(drlg)) << DrlgGetActError(drlg);
            std::string layout;
            for (int a : t.ids)
            {
                const DrlgRect& r = DrlgGetLevel(drlg, a)->tileRect;
                layout += std::to_string(r.x) + "," + std::to_string(r.y) + " ";
                for (int b : t.ids)
                    EXPECT_TRUE(a == b || !sOverlap(r, DrlgGetLevel(drlg, b)->tileRect))
                        << seed << ": " << a << "/" << b;
            }
            for (auto [child, parent] : t.parents)
            {
                EXPECT_TRUE(sTouch(DrlgGetLevel(drlg, child)->tileRect, DrlgGetLevel(drlg, parent)->tileRect))
                    << seed << ": " << child << " by " << parent;
                EXPECT_TRUE(sSees(drlg, child, parent) && sSees(drlg, parent, child)) << seed << ": " << child;
            }
            if (t.act == 0)
            {
                const DrlgRect& two = DrlgGetLevel(drlg, 2)->tileRect;
                EXPECT_TRUE((two.width == 96 && two.height == 56) || (two.width == 56 && two.height == 96));
            }
            for (int id : t.linked)
            {
                DrlgLevel* level = DrlgGetLevel(drlg, id);
                int links = 0;
                for (const DrlgLevelLink* l = OutdoorsGet(level)->levelLinks; l; l = l->next, ++links)
                {
                    const auto* other = static_cast<const DrlgLevel*>(l->target);
                    EXPECT_EQ(int(l->direction), DrlgAdjacentDirection(&level->tileRect, &other->tileRect));
                    EXPECT_EQ(l->open, other->drlgType == DRLG_TYPE_PRESET ? 1u : 0u);
                }
                EXPECT_GE(links, 1) << seed << ": level " << id;
            }
            DungeonFreeAct(act);
            DungeonAct* again = DungeonAllocAct(t.act, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
            std::string second;
            for (int a : t.ids)
            {
                const DrlgRect& r = DrlgGetLevel(again->drlg, a)->tileRect;
                second += std::to_string(r.x) + "," + std::to_string(r.y) + " ";
            }
            EXPECT_EQ(second, layout);
            DungeonFreeAct(again);
        }
}

// The middle cell of each edge shared with a linked level is an exit of file index 3, and
// keeps the straight piece laid there.
TEST_F(Outdoor, LinkedEdgesGetOneExitInTheirMiddle)
{
    DrlgLevel* level = bare(9, 3);
    DrlgOutdoor* o = OutdoorsGet(level);
    int openings = 0;
    for (DrlgVertex* v = o->outline; v && (openings == 0 || v != o->outline); v = v->next)
        openings += (v->flags & DRLG_VERTEX_OPENING) != 0;
    int links = 0;
    for (const DrlgLevelLink* l = o->levelLinks; l; l = l->next)
        ++links;
    ASSERT_GE(links, 2);
    OutdoorsMarkLinkedEdges(level);
    OutdoorsBuildBorders(level);
    int exits = 0, linkedCells = 0;
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
        {
            const std::uint32_t f = DrlgGridGet(&o->cellFlagGrid, x, y);
            linkedCells += (DrlgGridGet(&o->roomFlagGrid, x, y) & DRLG_ROOM_LINK_FLAGS) != 0;
            if (!(f & OUTDOOR_CELL_EXIT))
                continue;
            ++exits;
            EXPECT_EQ((f >> 16) & 15, 3u);
            EXPECT_TRUE(f & OUTDOOR_CELL_PRESET) << "the straight piece stays";
        }
    EXPECT_GE(exits, 1);
    EXPECT_LE(exits, links);
    EXPECT_GT(linkedCells, 0) << "cells on a shared edge name their neighbour";
    drop();
}

TEST(OutdoorLayout, TheTownTableAllowsFewSides)
{
    int allowed = 0;
    for (int pv = 0; pv < 2; ++pv)
        for (int ps = 0; ps < 4; ++ps)
            for (int v = 0; v < 2; ++v)
                for (int s = 0; s < 4; ++s)
                    allowed += LayoutAct0TownAllowed(pv, ps, v, s);
    EXPECT_EQ(allowed, 16);
    EXPECT_TRUE(LayoutAct0TownAllowed(0, 0, 0, 0));
    EXPECT_TRUE(LayoutAct0TownAllowed(1, 3, 1, 3));
    EXPECT_FALSE(LayoutAct0TownAllowed(0, 0, 1, 0));
    EXPECT_FALSE(LayoutAct0TownAllowed(-1, 0, 0, 0));
}

// The act-0 generator on a level whose passes the sample data meets: level 17 is fenced, gets
// its exit, and holds its fixed piece at cell (1, 1).
TEST_F(Outdoor, ActZeroGeneratorFencesLevel17AndPlacesItsPiece)
{
    DrlgLevel* level = generated(11, 17);
    const DrlgOutdoor* o = OutdoorsGet(level);
    EXPECT_EQ(DrlgGridGet(&o->presetGrid, 1, 1), 108u);
    int presetRooms = 0, exits = 0;
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        presetRooms += room->kind == DRLG_ROOM_PRESET;
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
            if (DrlgGridGet(&o->cellFlagGrid, x, y) & OUTDOOR_CELL_EXIT)
            {
                ++exits;
                EXPECT_EQ((DrlgGridGet(&o->cellFlagGrid, x, y) >> 16) & 15, 4u) << "level 17's exits";
            }
    EXPECT_EQ(exits, 1) << "level 17 touches level 3 only";
    EXPECT_GT(presetRooms, o->width * 2) << "the border pieces and the fixed piece";
    const DrlgRoomRecord* inPiece =
        DrlgFindRoomInLevelOrNull(level, level->tileRect.x + 12, level->tileRect.y + 12);
    ASSERT_NE(inPiece, nullptr);
    EXPECT_EQ(inPiece->kind, DRLG_ROOM_PRESET) << "the piece's cells are its area's rooms";
    drop();
}

namespace
{
int sNeverFits(const LayoutState*, const LayoutRow*, std::int32_t k) { return k == 0; }
int sRootForTest(LayoutState* s, const LayoutRow*)
{
    s->rect[s->row] = DrlgRect{0, 0, 64, 64};
    return 1;
}
int sAnySideForTest(LayoutState* s, const LayoutRow*)
{
    // Four sides, then none left; the loop then backs up to the root and starts again.
    const std::int32_t k = s->row;
    if (s->firstSide[k] == -1)
        return s->side[k] = s->firstSide[k] = 0, 1;
    s->side[k] = (s->side[k] + 1) % 4;
    return s->side[k] != s->firstSide[k];
}
} // namespace

// A table whose rows never fit is refused with its reason after a bounded search instead of
// backtracking for ever.
TEST_F(Outdoor, ALayoutThatNeverFitsIsRefused)
{
    act_ = DungeonAllocAct(0, 1, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(act_, nullptr);
    const LayoutRow rows[] = {{sRootForTest, 4, -1, -1}, {sAnySideForTest, 3, 0, -1}, {nullptr, 0, -1, -1}};
    EXPECT_FALSE(LayoutRunTable(act_->drlg, rows, sNeverFits, nullptr));
    EXPECT_NE(std::string(DrlgGetActError(act_->drlg)).find("no arrangement"), std::string::npos)
        << DrlgGetActError(act_->drlg);
    drop();
}

// With act 0's generator on, the town of every act-0 layout has the start room a joining
// player is placed in, and the outdoor levels next to it generate.
TEST_F(Outdoor, TheActZeroTownHasAStartForEverySeed)
{
    // The town's map is read from the archive.
    HZARCHIVE archive = nullptr;
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(ToolBinDir() + "/Morvex II Game Data").c_str(), 100, 0, &archive));
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        act_ = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 1, nullptr, nullptr);
        ASSERT_NE(act_, nullptr) << seed << DungeonGetLastError();
        std::int32_t x = -1, y = -1;
        DungeonRoom* room = DungeonFindLevelStartRoom(act_, 1, 0, &x, &y);
        ASSERT_NE(room, nullptr) << seed << DrlgGetActError(act_->drlg);
        EXPECT_EQ(room->drlgRoom->level->levelId, 1) << seed;
        EXPECT_TRUE(DrlgRectContains(&room->drlgRoom->tileRect, x, y)) << seed << " " << x << "," << y;
        for (std::int32_t id : {2, 3, 4})
        {
            DrlgLevel* level = DrlgGetLevel(act_->drlg, id);
            EXPECT_TRUE(level->firstRoom || DrlgInitLevel(level)) << seed << DrlgGetActError(act_->drlg);
        }
        drop();
    }
    ZFileCloseArchive(archive);
}
