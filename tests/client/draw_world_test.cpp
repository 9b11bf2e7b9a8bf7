// The world drawing's own rules, without a renderer: the measures, the draw grid's order and
// store, the wall fades, the floor layers, the backgrounds, the shake and the flash.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "client/looks/draw_utils.h"
#include "client/draw/floor_pass.h"
#include "client/draw/view.h"
#include "client/draw/wall_list.h"
#include "client/draw/world_tiles.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/gl/gl_tiles.h"
#include "gfx/null_renderer.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"
#include "support/null_screen.h"
#include "util/mem.h"

namespace
{
TEST(DrawUtils, OctagonalDistanceAndRectEdges)
{
    struct Case
    {
        std::int32_t dx, dy;
        std::uint32_t want;
    };
    for (const Case& c : {Case{3, -4, 5}, Case{0, 0, 0}, Case{-4, 3, 5}, Case{100, 0, 95}, Case{10, 10, 13}})
        EXPECT_EQ(OctagonalDistance(c.dx, c.dy), c.want) << c.dx << " " << c.dy;
    // The extremes neither overflow nor wrap.
    EXPECT_EQ(OctagonalDistance(INT_MIN, 0), static_cast<std::uint32_t>((2147483648ull * 983) >> 10));
    const DrawRect r{10, 20, 30, 40};
    EXPECT_TRUE(RectContainsPoint(r, 10, 20));
    EXPECT_TRUE(RectContainsPoint(r, 29, 39));
    EXPECT_FALSE(RectContainsPoint(r, 30, 25)); // right edge
    EXPECT_FALSE(RectContainsPoint(r, 15, 40)); // bottom edge
    EXPECT_FALSE(RectContainsPoint(r, 9, 25));
}

class WallListTest : public testing::Test
{
  protected:
    void SetUp() override { WallListInit(&list_); }
    void TearDown() override { WallListFree(&list_); }
    DrawListEntry* Tile(std::uint32_t layer)
    {
        tiles_.push_back(new TileEntry{});
        tiles_.back()->flags = layer << TILE_ENTRY_LAYER_SHIFT;
        DrawListEntry* e = WallListNewEntry(&list_);
        *e = {DRAW_ENTRY_TILE, 0, 0, tiles_.back(), nullptr};
        return e;
    }
    static std::vector<std::uint32_t> Layers(const DrawListEntry* head)
    {
        std::vector<std::uint32_t> out;
        for (; head; head = head->next)
            out.push_back(DrawEntryLayer(head));
        return out;
    }
    ~WallListTest() override
    {
        for (TileEntry* t : tiles_)
            delete t;
    }
    WallDrawList list_{};
    std::vector<TileEntry*> tiles_;
};

TEST_F(WallListTest, InsertionKeepsLayerOrderAndEqualLayersInArrival)
{
    DrawListEntry* head = nullptr;
    WallListInsertByLayer(&head, Tile(2));
    DrawListEntry* one = Tile(1);
    WallListInsertByLayer(&head, one);
    EXPECT_EQ(head, one);
    EXPECT_EQ(Layers(head), (std::vector<std::uint32_t>{1, 2}));

    head = nullptr;
    for (std::uint32_t l : {1u, 3u, 5u})
        WallListInsertByLayer(&head, Tile(l));
    WallListInsertByLayer(&head, Tile(2));
    EXPECT_EQ(Layers(head), (std::vector<std::uint32_t>{1, 2, 3, 5}));
    WallListInsertByLayer(&head, Tile(7));
    DrawListEntry* second3 = Tile(3);
    WallListInsertByLayer(&head, second3);
    EXPECT_EQ(Layers(head), (std::vector<std::uint32_t>{1, 2, 3, 3, 5, 7}));
    // The later layer-3 entry follows the earlier one.
    EXPECT_EQ(head->next->next->next, second3);
}

TEST_F(WallListTest, TheStoreGrowsToTheLargestFrameAndKeepsItsEntriesInPlace)
{
    std::vector<DrawListEntry*> seen;
    for (int i = 0; i < 3001; ++i)
    {
        DrawListEntry* e = WallListNewEntry(&list_);
        ASSERT_NE(e, nullptr) << i;
        *e = {DRAW_ENTRY_UNIT, i, i, nullptr, nullptr};
        seen.push_back(e);
    }
    EXPECT_EQ(list_.count, 3001u);
    // Earlier entries were not moved by the growth: links through them stay good.
    for (int i = 0; i < 3001; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)]->x, i);
    const std::uint32_t capacity = list_.capacity;
    list_.count = 0; // the next frame's build
    for (int i = 0; i < 3001; ++i)
        EXPECT_EQ(WallListNewEntry(&list_), seen[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list_.capacity, capacity);
}

TEST(ViewGrid, TheGridFollowsTheViewSize)
{
    ViewInitBuffers();
    GameView* view = ViewCreate();
    ASSERT_NE(view, nullptr);
    // No player: the grid is made for the size, and nothing is listed.
    ViewSetRect(view, 0, 0, 640, 440);
    ViewUpdate(view, false);
    EXPECT_EQ(view->list.gridCells, 961u);
    EXPECT_EQ(view->list.count, 0u);
    ViewSetRect(view, 0, 0, 800, 560);
    ViewUpdate(view, false);
    EXPECT_EQ(view->list.gridCells, 1156u);
    EXPECT_EQ(view->list.rowMargin, 16u);
    // A rectangle of right and bottom 0 draws and builds nothing.
    ViewSetRect(view, 0, 0, 0, 0);
    view->list.gridCells = 7;
    ViewUpdate(view, false);
    EXPECT_EQ(view->list.gridCells, 7u);
    view->list.gridCells = 1156;
    ViewDestroy(view);
    ViewFreeBuffers();
}

TEST(WallFades, FadesRunOverHalfASecondAndTurnFromWhereTheyAre)
{
    for (const std::uint32_t start : {1000u, 0xFFFFFF00u}) // and across the counter's wrap
    {
        TileEntry t{};
        t.alpha = 255;
        WallDecideFade(&t, true, 10, 10, 9, 20, start); // the player west of the area's corner
        EXPECT_EQ(t.popFlags & (WALL_FADE_FADED | WALL_FADE_FADING), WALL_FADE_FADED | WALL_FADE_FADING);
        WallFadeStep(&t, start + 250);
        EXPECT_EQ(t.alpha, 255 - 127 * 250 / 500) << start;
        const std::uint8_t reached = t.alpha;
        // A second decision while faded changes nothing.
        WallDecideFade(&t, true, 10, 10, 9, 20, start + 250);
        WallFadeStep(&t, start + 250);
        EXPECT_EQ(t.alpha, reached);
        // The player walks out: the fade turns and goes on from the alpha reached.
        WallDecideFade(&t, true, 10, 10, 11, 11, start + 250);
        EXPECT_EQ(t.popFlags & WALL_FADE_FADED, 0);
        WallFadeStep(&t, start + 251);
        EXPECT_NEAR(t.alpha, reached, 1) << start;
        WallFadeStep(&t, start + 2000);
        EXPECT_EQ(t.alpha, 255);
        EXPECT_EQ(t.popFlags & WALL_FADE_FADING, 0);
    }
    // The player's own area (no link) brings a faded wall back; an unfaded one stays.
    TileEntry shown{};
    shown.alpha = 255;
    WallDecideFade(&shown, false, 0, 0, 0, 0, 5);
    EXPECT_EQ(shown.popFlags, 0);
    TileEntry below{};
    below.alpha = 255;
    WallDecideFade(&below, true, 10, 10, 12, 9, 5); // north of the corner
    EXPECT_TRUE(below.popFlags & WALL_FADE_FADED);
}

// A wall of the player's own room: it fades while the player stands behind its area (a smaller
// tile x or y than the area's corner) and comes back when he stands before it or in it; a wall
// without an area never fades.
TEST(WallFades, AWallFadesWhileThePlayerStandsBehindItsAreaInHisOwnRoom)
{
    TileRecord record{};
    TileEntry walls[2] = {};
    for (TileEntry& w : walls)
    {
        w.tile = &record;
        w.orientation = 1;
        w.flags = 1u << TILE_ENTRY_LAYER_SHIFT;
        w.alpha = 255;
        w.tileX = 4, w.tileY = 4; // level tile (14, 4)
        w.screenX = (14 - 4 - 1) * 80;
        w.screenY = (14 + 4 + 1) * 40 + 40;
    }
    walls[0].fadeLink = {14, 4, 16, 6}; // a block of 2 x 2 tiles
    RoomTiles tiles{};
    tiles.used[ROOM_TILES_WALLS] = tiles.count[ROOM_TILES_WALLS] = 2;
    tiles.entries[ROOM_TILES_WALLS] = walls;
    DungeonRoom room{};
    DungeonRoom* near[1] = {&room};
    room.nearRooms = near;
    room.nearCount = 1;
    room.tileLists = &tiles;
    room.tileRect = {10, 0, 8, 8};
    room.subtileRect = {50, 0, 40, 40};
    CUnit hero{};
    hero.room = &room;
    SetPlayerUnit(&hero);
    ViewInitBuffers();
    GameView* view = ViewCreate();
    ViewSetRect(view, 0, 0, 640, 440);
    ViewSetOrigin(view, 400, 412);
    struct Step
    {
        std::int32_t tileX, tileY;
        std::uint8_t alpha;
        const char* where;
    };
    for (const Step& s : {Step{12, 3, 128, "behind: west and north of the corner"}, Step{17, 7, 255, "before it"},
                          Step{13, 6, 128, "west of the corner only"}, Step{15, 5, 255, "in the area"},
                          Step{16, 2, 128, "north of the corner only"}})
    {
        hero.x = s.tileX * 5 + 2, hero.y = s.tileY * 5 + 2;
        ViewUpdate(view, false);
        for (TileEntry& w : walls)
            WallFadeStep(&w, GetTickCount() + WALL_FADE_MS);
        EXPECT_EQ(walls[0].alpha, s.alpha) << s.where;
        EXPECT_EQ(walls[1].alpha, 255) << "no area: " << s.where;
    }
    ViewDestroy(view);
    ViewFreeBuffers();
    SetPlayerUnit(nullptr);
}

TEST(WallLight, SamplePointsFollowTheDirectionAndTheFade)
{
    std::int32_t p[6][2];
    WallLightOffsets(1, false, p);
    EXPECT_EQ(p[0][0], 2);
    EXPECT_EQ(p[5][1], -5);
    WallLightOffsets(6, true, p); // 6 as 1, faded: the other side
    EXPECT_EQ(p[0][0], -2);
    WallLightOffsets(9, true, p);
    EXPECT_EQ(p[3][0], -2);
    EXPECT_EQ(p[3][1], -1);
    WallLightOffsets(42, false, p); // from a damaged file: its own point
    for (auto& q : p)
        EXPECT_TRUE(q[0] == 0 && q[1] == 0);
    GfxFloorVertex v[kFloorGrid * kFloorGrid];
    BuildFloorVertices(100, 50, 0, 0, true, v);
    EXPECT_EQ(v[0].x, 100);
    EXPECT_EQ(v[0].y, 50);
    EXPECT_EQ(v[5].x, 180); // the right corner of the diamond
    EXPECT_EQ(v[5].y, 90);
    EXPECT_EQ(v[35].y, 130); // the bottom corner
    EXPECT_EQ(v[35].level, 255);
}

// The floor pass draws a room's floor tiles of layer 1, then of layer 2, and no other layer, and
// border rows where the player nears the drawn floors' edge; overhead tiles take part in every
// pass whose bits their layer has.
TEST(FloorPass, FloorLayersBorderRowsAndOverheadPassesByLayerBits)
{
    TileRecord record{};
    TileEntry floors[5] = {};
    for (std::uint32_t layer = 0; layer < 5; ++layer)
    {
        floors[layer].tile = &record;
        floors[layer].flags = layer << TILE_ENTRY_LAYER_SHIFT;
        floors[layer].screenX = 100 + 10 * static_cast<std::int32_t>(layer);
        floors[layer].screenY = 300;
    }
    RoomTiles tiles{};
    tiles.used[ROOM_TILES_FLOORS] = tiles.count[ROOM_TILES_FLOORS] = 5;
    tiles.entries[ROOM_TILES_FLOORS] = floors;
    DungeonRoom room{};
    DungeonRoom* near[1] = {&room};
    room.nearRooms = near;
    room.nearCount = 1;
    room.tileLists = &tiles;
    room.tileRect = {0, 0, 8, 8};
    room.subtileRect = {0, 0, 40, 40};
    CUnit hero{};
    hero.room = &room;
    NullScreen screen;
    GameView* view = ViewCreate();
    ViewSetRect(view, 0, 0, 640, 440);
    view->cull = {-80, -80, 720, 433};
    DrawFrameStatsForPass() = {};
    DrawFloorPass(view);
    EXPECT_EQ(DrawFrameStatsForPass().floors, 0u) << "no player: nothing of the world";
    SetPlayerUnit(&hero);
    DrawFloorPass(view);
    EXPECT_EQ(DrawFrameStatsForPass().floors, 2u);
    for (std::uint32_t layer = 0; layer < 5; ++layer)
        EXPECT_EQ((floors[layer].flags & TILE_ENTRY_SEEN) != 0, layer == 1 || layer == 2) << layer;
    SetPlayerUnit(nullptr);

    // Border tiles: only at 800x600 with no panel open in a level that asks for them.
    EXPECT_TRUE(FloorBordersShown(1, 0, 2));
    EXPECT_FALSE(FloorBordersShown(0, 0, 2));
    EXPECT_FALSE(FloorBordersShown(1, 1, 2));
    EXPECT_FALSE(FloorBordersShown(1, 0, 1));
    // The player 10 subtiles from the drawn floors' left and bottom edges, 30 from the other two:
    // a row of three on each near side, and the bounds grow by the rows.
    view->cull = {-100000, -100000, 100000, 100000};
    TileEntry edge{};
    edge.tile = &record;
    FloorBounds bounds{100, 140, 200, 240};
    DrawFrameStatsForPass() = {};
    DrawFloorBorders(view, &edge, 110, 230, &bounds);
    EXPECT_EQ(DrawFrameStatsForPass().floors, 6u);
    EXPECT_EQ(bounds.minX, 95);
    EXPECT_EQ(bounds.maxY, 245);
    EXPECT_EQ(bounds.maxX, 140) << "30 from the edge is not near";
    EXPECT_EQ(bounds.minY, 200);
    TileEntry none{};
    DrawFloorBorders(view, &none, 110, 230, &bounds);
    EXPECT_EQ(DrawFrameStatsForPass().floors, 6u) << "an act without an edge tile draws none";
    ViewDestroy(view);
    MEM_FREE(record.view);

    struct Case
    {
        std::uint32_t layer;
        std::vector<std::uint32_t> passes;
    };
    for (const Case& c : {Case{1, {1}}, Case{2, {2}}, Case{3, {1, 2, 3}}, Case{4, {4}}, Case{5, {1, 4}}})
    {
        std::vector<std::uint32_t> got;
        for (std::uint32_t pass = 1; pass <= 4; ++pass)
            if (OverheadTileInPass(c.layer << TILE_ENTRY_LAYER_SHIFT, pass))
                got.push_back(pass);
        EXPECT_EQ(got, c.passes) << c.layer;
    }
}

// Stars move left each step of more than 40 ms and come back at the right edge in the same
// step; a cloud is moved back only once it is past the edge; the sky is not drawn (nor its
// files tried) while the game quits.
TEST(ViewBackgrounds, StarsWrapCloudsTurnPastTheEdgeAndTheSkyWaitsWhileQuitting)
{
    ClockSetManual(10000);
    NullScreen screen;
    ViewInitBuffers();
    GameView* view = ViewCreate();
    ViewSetRect(view, 0, 0, 640, 440);
    ViewDrawBackgrounds(view, 74, false); // places the stars
    ViewSetStar(0, 0, -1);
    ViewSetStar(1, 5, -5);
    ClockAdvance(40);
    ViewDrawBackgrounds(view, 74, false);
    EXPECT_EQ(ViewGetStar(0).x, 0) << "40 ms is not yet a step";
    ClockAdvance(1);
    ViewDrawBackgrounds(view, 74, false);
    EXPECT_GE(ViewGetStar(0).x, 639);
    EXPECT_LE(ViewGetStar(0).x, 646);
    EXPECT_LE(ViewGetStar(0).speed, -1);
    EXPECT_GE(ViewGetStar(0).speed, -5);
    EXPECT_EQ(ViewGetStar(1).x, 0) << "at 0 a star is still on the screen";

    ViewStepClouds(640);
    ViewCloud& c = ViewGetClouds()[0];
    const std::int32_t edge = 640 * 16 + 5888;
    c.x = edge - c.speed;
    ViewStepClouds(640);
    EXPECT_EQ(c.x, edge);
    ViewStepClouds(640);
    EXPECT_EQ(c.x, -5888);
    EXPECT_LT(c.y, 300);

    const std::uint32_t tries = ViewSkyLoadTries();
    ViewDrawBackgrounds(view, 120, true);
    EXPECT_EQ(ViewSkyLoadTries(), tries);
    ViewDrawBackgrounds(view, 120, false);
    EXPECT_EQ(ViewSkyLoadTries(), tries + 1) << "the sample has no sky: tried again each draw";
    ViewDrawBackgrounds(view, 1, false);
    EXPECT_FALSE(ViewSkyFilesLoaded());
    ViewDestroy(view);
    ViewFreeBuffers();
    ClockSetReal();
}

TEST(ViewShake, EnvelopesAndTheFlash)
{
    ClockSetManual(5000);
    ViewStopShake();                 // from a still view, whatever shook it before
    ViewStartShake(10, 100, 0, 100); // hold 0: nothing starts
    std::int32_t x = 0, y = 0;
    EXPECT_FALSE(ViewGetShakeOffset(&x, &y));
    ViewStartShake(10, 100, 200, 100);
    EXPECT_EQ(ViewShakeAmplitudeAt(50), 5);
    EXPECT_EQ(ViewShakeAmplitudeAt(200), 10);
    EXPECT_EQ(ViewShakeAmplitudeAt(350), 5);
    EXPECT_EQ(ViewShakeAmplitudeAt(401), 0);
    ViewStartShake(10, 0, 200, 0); // no rise, no fall: full at once, gone at the end of the hold
    EXPECT_EQ(ViewShakeAmplitudeAt(0), 10);
    EXPECT_EQ(ViewShakeAmplitudeAt(200), 0);
    ClockAdvance(100);
    ViewApplyShake(&x, &y);
    EXPECT_TRUE(x >= -10 && x < 10 && y >= -10 && y < 10);
    ClockAdvance(200);
    ViewApplyShake(&x, &y);
    EXPECT_FALSE(ViewGetShakeOffset(&x, &y));

    StartScreenFlash();
    EXPECT_EQ(ScreenFlashAlpha(5300), 255);
    EXPECT_EQ(ScreenFlashAlpha(5550), 127);
    EXPECT_EQ(ScreenFlashAlpha(5801), -1);
    ClockSetManual(0xFFFFFF00u); // the end past the counter's wrap still ends by difference
    StartScreenFlash();
    EXPECT_EQ(ScreenFlashAlpha(0xFFFFFF00u + 250), 127);
    EXPECT_EQ(ScreenFlashAlpha(0xFFFFFF00u + 600), -1);
    StopScreenFlash();
    EXPECT_EQ(ScreenFlashAlpha(0xFFFFFF00u), -1);
    ClockSetReal();
}
} // namespace
