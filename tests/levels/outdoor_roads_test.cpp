// Roads and cliff runs of act 0's outdoor levels: hand-made road ends on bare levels, the
// roads of generated levels, the road floor tiles of their rooms, and the cliff runs of an
// outline.
#include "outdoor_fixture.h"

using namespace outdoor_fixture;

namespace
{
std::vector<DrlgVertex*> sVertices(DrlgVertex* head)
{
    std::vector<DrlgVertex*> out;
    for (DrlgVertex* v = head; v; v = v->next)
        out.push_back(v);
    return out;
}

// A road end of kind 0 (file 0) or 1 (file 1): a landmark's id in its origin cell.
void sMarkLandmark(DrlgOutdoor* o, std::int32_t x, std::int32_t y, std::uint32_t file)
{
    DrlgGridApply(&o->presetGrid, x, y, 51, DRLG_OP_SET);
    DrlgGridApply(&o->cellFlagGrid, x, y, OUTDOOR_CELL_PRESET | file << OUTDOOR_CELL_FILE_SHIFT, DRLG_OP_OR);
}

void sTakeAllBut(DrlgOutdoor* o, std::set<std::pair<int, int>> free)
{
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
            if (!free.count({x, y}))
                DrlgGridApply(&o->cellFlagGrid, x, y, OUTDOOR_CELL_PRESET, DRLG_OP_OR);
}
} // namespace

TEST(OutdoorRoads, StepPointsLeaveTheCellByTheirKind)
{
    DrlgLevel level{};
    level.tileRect = {100, 200, 64, 64};
    struct Case
    {
        OutdoorPoint in;
        std::int32_t x, y;
    } cases[] = {
        {{119, 235, 0}, 127, 235}, {{119, 235, 1}, 119, 243}, {{119, 235, 2}, 111, 235},
        {{119, 235, 3}, 119, 227}, {{119, 235, 4}, 119, 235}, {{103, 203, 2}, 95, 203},
    };
    for (const Case& c : cases)
    {
        OutdoorPoint out{};
        OutdoorsRoadStepPoint(&level, &c.in, &out);
        EXPECT_EQ(out.x, c.x) << int(c.in.kind);
        EXPECT_EQ(out.y, c.y) << int(c.in.kind);
        EXPECT_EQ(out.kind, c.in.kind);
    }
}

// An end whose step cell touches the hub gets a two-cell road without a search: one seed
// step for the jitter start and no jittered point.
TEST_F(Outdoor, AnEndBesideTheHubGetsATwoCellRoad)
{
    DrlgLevel* level = bare(5, 17);
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    sMarkLandmark(o, 2, 4, 0);
    const Seed before = level->seed;
    OutdoorsBuildRoads(level);
    ASSERT_EQ(o->roadCount, 1);
    EXPECT_EQ(o->hubs[0].x, lx + 35);
    EXPECT_EQ(o->hubs[0].kind, 4) << "one shared hub at the free centre";
    Seed once = before;
    SeedStep(&once);
    EXPECT_EQ(level->seed.low, once.low);
    const auto road = sVertices(o->roads[0]);
    ASSERT_EQ(road.size(), 3u);
    EXPECT_EQ(std::pair(road[0]->x, road[0]->y), std::pair(lx + 35, ly + 35)) << "the hub step";
    EXPECT_EQ(std::pair(road[1]->x, road[1]->y), std::pair(lx + 27, ly + 35)) << "the end step";
    EXPECT_EQ(std::pair(road[2]->x, road[2]->y), std::pair(lx + 19, ly + 35)) << "the end";
    EXPECT_TRUE(DrlgGridGet(&o->cellFlagGrid, 3, 4) & OUTDOOR_CELL_ROAD);
    EXPECT_TRUE(DrlgGridGet(&o->cellFlagGrid, 4, 4) & OUTDOOR_CELL_ROAD);
    drop();
}

// A searched road runs through free cells one step at a time from the end's step to the hub;
// its middle points lie 2 or 3 tiles off their cells' points, turning east, south, west,
// north from a drawn start.
TEST_F(Outdoor, ASearchedRoadWalksFreeCellsToTheHub)
{
    DrlgLevel* level = bare(6, 17);
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t lx = level->tileRect.x, ly = level->tileRect.y;
    sMarkLandmark(o, 0, 7, 1); // kind 1: its step is the cell below, outside the grid
    sMarkLandmark(o, 0, 0, 0);
    for (int x = 1; x < 7; ++x)
        DrlgGridApply(&o->cellFlagGrid, x, 2, OUTDOOR_CELL_PRESET, DRLG_OP_OR); // a wall to go round
    OutdoorsBuildRoads(level);
    ASSERT_EQ(o->roadCount, 2);
    ASSERT_NE(o->roads[0], nullptr);
    const std::int32_t hx = (o->hubSteps[0].x - lx) / 8, hy = (o->hubSteps[0].y - ly) / 8;
    // The road of the end at (0, 0): cells from its step (1, 0) round the wall to the hub.
    const std::size_t which = o->roadEnds[0].y == ly + 3 ? 0 : 1;
    const auto road = sVertices(o->roads[which]);
    ASSERT_GE(road.size(), 5u);
    EXPECT_EQ(road.back()->x, o->roadEnds[which].x);
    EXPECT_EQ(road[road.size() - 2]->x, o->roadEndSteps[which].x);
    EXPECT_EQ(road[0]->x, o->hubSteps[which].x);
    std::int32_t px = hx, py = hy;
    int turn = -1;
    for (std::size_t k = 1; k + 2 < road.size(); ++k)
    {
        const std::int32_t rx = road[k]->x - lx - 3, ry = road[k]->y - ly - 3;
        // The cell is the nearer multiple of 8; the offset is 2 or 3 along one axis.
        const std::int32_t cx = (rx + 4) / 8, cy = (ry + 4) / 8;
        const std::int32_t ox = rx - 8 * cx, oy = ry - 8 * cy;
        EXPECT_TRUE((std::abs(ox) >= 2 && std::abs(ox) <= 3 && oy == 0) ||
                    (std::abs(oy) >= 2 && std::abs(oy) <= 3 && ox == 0))
            << k << ": " << ox << "," << oy;
        const int d = ox > 0 ? 0 : oy > 0 ? 1 : ox < 0 ? 2 : 3;
        if (turn >= 0)
        {
            EXPECT_EQ(d, (turn + 1) & 3) << k;
        }
        turn = d;
        EXPECT_EQ(std::abs(cx - px) + std::abs(cy - py), 1) << "one cell from the last, at " << k;
        EXPECT_FALSE(DrlgGridGet(&o->cellFlagGrid, cx, cy) & OUTDOOR_CELL_PRESET) << cx << "," << cy;
        EXPECT_TRUE(DrlgGridGet(&o->cellFlagGrid, cx, cy) & OUTDOOR_CELL_ROAD) << cx << "," << cy;
        px = cx, py = cy;
    }
    EXPECT_EQ(std::abs(1 - px) + std::abs(0 - py), 1) << "the last middle cell touches the end's step";
    drop();
}

// A road that finds no way keeps no vertices and takes no draw; a hub with no free cell near
// the centre is the cell seven east of it.
TEST_F(Outdoor, ARoadWithoutAWayIsLeftOutAndTheHubFallsBack)
{
    DrlgLevel* level = bare(7, 17);
    DrlgOutdoor* o = OutdoorsGet(level);
    sMarkLandmark(o, 0, 4, 0);
    sTakeAllBut(o, {{4, 4}});
    const Seed before = level->seed;
    OutdoorsBuildRoads(level);
    ASSERT_EQ(o->roadCount, 1);
    EXPECT_EQ(o->roads[0], nullptr);
    EXPECT_EQ(level->seed.low, before.low);
    drop();

    level = bare(7, 17);
    o = OutdoorsGet(level);
    sMarkLandmark(o, 0, 4, 0);
    sTakeAllBut(o, {});
    OutdoorsBuildRoads(level);
    EXPECT_EQ(o->hubs[0].x, level->tileRect.x + 8 * (4 + 7) + 3) << "centre (4, 4) plus 7 east";
    EXPECT_EQ(o->hubs[0].y, level->tileRect.y + 8 * 4 + 3);
    drop();
}

// Generated act-0 levels: every road runs from its hub to its end through cells marked as
// road, the fixed capacity of six ends holds, and rooms on a road get road floor tiles.
TEST_F(Outdoor, GeneratedLevelsJoinTheirRoadEndsToTheHub)
{
    int roads = 0, roadFloors = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
        for (std::int32_t id : {2, 3, 4, 5, 6, 7})
        {
            DrlgLevel* level = generated(seed, id);
            ASSERT_NE(level, nullptr);
            DrlgOutdoor* o = OutdoorsGet(level);
            ASSERT_LE(o->roadCount, OUTDOOR_ROADS);
            for (int i = 0; i < o->roadCount; ++i)
            {
                const auto road = sVertices(o->roads[i]);
                if (road.empty())
                    continue;
                ++roads;
                ASSERT_GE(road.size(), 3u);
                const std::size_t hubAt = o->hubs[i].kind == 4 ? 0 : 1;
                if (hubAt)
                {
                    EXPECT_EQ(std::pair(road[0]->x, road[0]->y), std::pair(o->hubs[i].x, o->hubs[i].y));
                }
                EXPECT_EQ(std::pair(road[hubAt]->x, road[hubAt]->y),
                          std::pair(o->hubSteps[i].x, o->hubSteps[i].y));
                EXPECT_EQ(std::pair(road.back()->x, road.back()->y),
                          std::pair(o->roadEnds[i].x, o->roadEnds[i].y));
                const DrlgVertex* step = road[road.size() - 2];
                EXPECT_EQ(std::pair(step->x, step->y), std::pair(o->roadEndSteps[i].x, o->roadEndSteps[i].y));
                const std::int32_t cx = (step->x - level->tileRect.x) / 8, cy = (step->y - level->tileRect.y) / 8;
                if (DrlgGridInBounds(&o->cellFlagGrid, cx, cy))
                {
                    EXPECT_TRUE(DrlgGridGet(&o->cellFlagGrid, cx, cy) & OUTDOOR_CELL_ROAD) << seed << " " << id;
                }
            }
            for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
            {
                if (room->kind != DRLG_ROOM_OUTDOOR)
                    continue;
                OutdoorRoomPrepareTiles(room);
                const OutdoorRoomData* d = OutdoorRoomGetData(room);
                int floors = 0;
                for (int ty = 0; ty <= 8; ++ty)
                    for (int tx = 0; tx <= 8; ++tx)
                    {
                        const std::uint32_t v = DrlgGridGet(&d->floorGrid, tx, ty);
                        if ((v & 0xFF) == 0x82)
                        {
                            ++floors;
                            EXPECT_GE(v >> 8 & 0xFF, 1u);
                            EXPECT_LE(v >> 8 & 0xFF, 46u);
                        }
                    }
                roadFloors += floors;
                OutdoorRoomFreeTileData(room);
            }
            drop();
        }
    EXPECT_GT(roads, 30) << "most levels have roads";
    EXPECT_GT(roadFloors, 0);
}

// A north-east staircase on the outline: the walk marks its vertices as a cliff run, from the
// west edge's foot to the corner before the east side goes south.
TEST_F(Outdoor, CliffRunsFollowANorthEastStaircase)
{
    DrlgLevel* level = bare(8, 17);
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::uint32_t pool = level->act->pool;
    DrlgFreeVertexRing(pool, &o->outline);
    o->flags = 0;
    const std::int32_t ring[8][2] = {{0, 8}, {0, 4}, {2, 4}, {2, 2}, {4, 2}, {4, 0}, {8, 0}, {8, 8}};
    DrlgVertex* tail = nullptr;
    for (const auto& p : ring)
    {
        DrlgVertex* v = DrlgVertexAlloc(pool, 0);
        v->x = p[0], v->y = p[1];
        (tail ? tail->next : o->outline) = v;
        tail = v;
    }
    tail->next = o->outline;
    auto kinds = [&]
    {
        std::string out;
        for (const DrlgVertex* v = o->outline;; v = v->next)
        {
            out += char('0' + v->kind);
            if (v == tail)
                return out;
        }
    };
    OutdoorsMarkCliffRuns(level);
    EXPECT_EQ(kinds(), "11111100");
    EXPECT_TRUE(o->flags & OUTDOOR_CLIFF_RUNS);

    // A linked vertex blocks: with the west edge linked the run starts at the first step after it.
    for (DrlgVertex* v = o->outline;; v = v->next)
    {
        v->kind = 0;
        if (v == tail)
            break;
    }
    o->outline->flags = o->outline->next->flags = DRLG_VERTEX_OPENING;
    o->flags = 0;
    OutdoorsMarkCliffRuns(level);
    EXPECT_EQ(kinds(), "00011100");
    drop();
}

// Levels 2, 3 and 17 never get cliff runs; every level of 2 to 7 gets one landmark (52 in
// level 2, 51 or a cliff landmark elsewhere).
TEST_F(Outdoor, LandmarksAndCliffRunsByLevel)
{
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
        for (std::int32_t id : {2, 3, 4, 5, 6, 7, 17})
        {
            DrlgLevel* level = generated(seed, id);
            ASSERT_NE(level, nullptr);
            const DrlgOutdoor* o = OutdoorsGet(level);
            if (id == 2 || id == 3 || id == 17)
            {
                EXPECT_FALSE(o->flags & OUTDOOR_CLIFF_RUNS) << seed << " " << id;
                for (const DrlgVertex* v = o->outline;; v = v->next)
                {
                    EXPECT_EQ(v->kind, 0) << seed << " " << id;
                    if (v->next == o->outline)
                        break;
                }
            }
            if (id != 17)
            {
                EXPECT_TRUE(o->flags & OUTDOOR_LANDMARK_PLACED) << seed << " " << id;
            }
            int landmarks = 0;
            for (int y = 0; y < o->height; ++y)
                for (int x = 0; x < o->width; ++x)
                {
                    const std::uint32_t p = DrlgGridGet(&o->presetGrid, x, y);
                    landmarks += p == 51 || p == 52 || p == 24 || p == 25;
                    if (p == 51 || p == 52)
                    {
                        EXPECT_EQ(p, id == 2 ? 52u : 51u) << seed << " " << id;
                    }
                }
            EXPECT_EQ(landmarks, id == 17 ? 0 : 1) << seed << " " << id;
            drop();
        }
}

namespace
{
std::vector<std::pair<int, int>> sCellsOf(const DrlgOutdoor* o, std::uint32_t id)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < o->height; ++y)
        for (int x = 0; x < o->width; ++x)
            if (DrlgGridGet(&o->presetGrid, x, y) == id)
                out.emplace_back(x, y);
    return out;
}
std::uint32_t sFileAt(const DrlgOutdoor* o, int x, int y)
{
    return (DrlgGridGet(&o->cellFlagGrid, x, y) >> OUTDOOR_CELL_FILE_SHIFT) & 15;
}
} // namespace

// Act index 1: each of levels 41-45 holds its gate once, 42-44 one of the eight camp rows, 46
// its fixed frame of pieces round 394, and 43 the preset 395 with every one of its files.
TEST_F(Outdoor, ActOneLevelsHoldTheirGatesCampsAndPieces)
{
    const std::map<std::int32_t, std::uint32_t> gates{{41, 388}, {42, 388}, {43, 390}, {44, 412}, {45, 389}};
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
        for (std::int32_t id : {41, 42, 43, 44, 45, 46})
        {
            DrlgLevel* level = generated(seed, id);
            ASSERT_NE(level, nullptr);
            const DrlgOutdoor* o = OutdoorsGet(level);
            if (gates.count(id))
            {
                EXPECT_EQ(sCellsOf(o, gates.at(id)).size(), 1u) << seed << " " << id;
            }
            if (id >= 42 && id <= 44)
            {
                const bool across = DrlgGridGet(&o->presetGrid, 0, 4) == 376;
                const bool down = DrlgGridGet(&o->presetGrid, 4, 0) == 379;
                const bool cross = !across && !down && DrlgGridGet(&o->presetGrid, 4, 4) == 382;
                EXPECT_TRUE(across || down || cross) << seed << " " << id;
                if (across)
                {
                    EXPECT_EQ(sFileAt(o, 0, 4), 1u);
                    EXPECT_EQ(DrlgGridGet(&o->presetGrid, 8, 4), 376u);
                    EXPECT_EQ(sFileAt(o, 8, 4), 2u);
                    EXPECT_EQ(sCellsOf(o, 378).size(), 1u) << "one tent in the row";
                }
                if (down || cross)
                {
                    EXPECT_EQ(DrlgGridGet(&o->presetGrid, 4, 8), 379u);
                    EXPECT_EQ(sFileAt(o, 4, 8), 2u);
                }
            }
            if (id == 46)
            {
                const std::uint32_t frame[][4] = {{384, 8, 0, 0}, {383, 6, 0, 2}, {383, 4, 0, 1}, {383, 2, 0, 0},
                                                  {387, 0, 0, 0}, {385, 0, 2, 0}, {385, 0, 4, 1}, {385, 0, 6, 2},
                                                  {386, 0, 8, 0}, {394, 4, 4, 99}};
                for (const auto& f : frame)
                {
                    EXPECT_EQ(DrlgGridGet(&o->presetGrid, int(f[1]), int(f[2])), f[0]) << f[1] << "," << f[2];
                    if (f[3] != 99)
                    {
                        EXPECT_EQ(sFileAt(o, int(f[1]), int(f[2])), f[3]) << f[1] << "," << f[2];
                    }
                }
            }
            if (id == 43)
            {
                std::set<std::uint32_t> files;
                for (const auto& [x, y] : sCellsOf(o, 395))
                    files.insert(sFileAt(o, x, y));
                EXPECT_EQ(files, (std::set<std::uint32_t>{0, 1, 2})) << seed;
            }
            drop();
        }
}

// The gate is required: a level whose gate fits nowhere, or a level that has none, is refused
// with its reason instead of stopping the process.
TEST_F(Outdoor, AnActOneGateThatFitsNowhereRefusesTheLevel)
{
    DrlgLevel* level = bare(2, 45);
    sTakeAllBut(OutdoorsGet(level), {});
    EXPECT_FALSE(OutdoorsAct1PlaceGate(level));
    EXPECT_NE(std::string(DrlgGetActError(act_->drlg)).find("gate 389 fits nowhere"), std::string::npos)
        << DrlgGetActError(act_->drlg);
    drop();
    level = bare(2, 46);
    EXPECT_FALSE(OutdoorsAct1PlaceGate(level));
    EXPECT_NE(std::string(DrlgGetActError(act_->drlg)).find("no gate"), std::string::npos);
    drop();
}
