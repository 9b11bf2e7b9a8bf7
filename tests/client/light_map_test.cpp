// The light grid over a plain layout: rooms with their ambient light and a set of blocking
// subtiles stand in for the dungeon, so each cell's expected light can be worked out by hand.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "client/looks/light_map.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gfx/render_options.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "platform/clock.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "world/world_rooms.h"

namespace
{
struct Layout
{
    bool havePlayer = true;
    std::int32_t px = 100, py = 100;
    std::vector<LightRoomInfo> rooms;
    std::set<std::pair<std::int32_t, std::int32_t>> walls;
};
Layout gLayout;

const LightWorld kWorld{
    [](std::int32_t* x, std::int32_t* y)
    {
    *x = gLayout.px, *y = gLayout.py;
    return gLayout.havePlayer;
    },
    [](LightRoomInfo* out, int cap)
    {
    int n = 0;
    for (const LightRoomInfo& r : gLayout.rooms)
        if (n < cap)
            out[n++] = r;
    return n;
},
    [](std::int32_t x, std::int32_t y) {
    return gLayout.walls.count({x, y}) != 0;
    },
    };

std::uint8_t I(std::uint32_t c) { return static_cast<std::uint8_t>(c); }
std::uint8_t R(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
std::uint8_t G(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }
std::uint8_t B(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 24); }

class LightMapTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(50000);
        // The counts below start from no light, whatever an earlier test in the process left.
        FreeAllLights();
        CUnitClearTables();
        gLayout = Layout{};
        // One dark room around the player.
        gLayout.rooms.push_back({60, 60, 80, 80, 0, 0, 0, 0});
        LightMapSetWorld(&kWorld);
        LightMapInit();
        LightMapClear();
        LightMapResetQualityMode();
        LightMapSetQualityFlags(0, 1);
        LightMapSetFrameRateOverride(0);
        player_ = CUnitCreateMonsterUnit(1, 5, 100, 100, 1, false);
    }
    void TearDown() override
    {
        FreeAllLights();
        CUnitFreeAllUnits();
        LightMapSetWorld(nullptr);
        LightMapSetFrameRateOverride(0);
        LightMapResetQualityMode();
        ClockSetReal();
    }
    // Brings the light mode to 2 (shadows): a fast frame rate held past the hysteresis.
    static void ShadowMode()
    {
        LightMapSetFrameRateOverride(30);
        LightMapGetQualityMode();
        ClockAdvance(2001);
        ASSERT_EQ(LightMapGetQualityMode(), 2);
    }
    CUnit* player_ = nullptr;
};
} // namespace

TEST_F(LightMapTest, SourcesKeepTheirRadiusInEighthsAndGrowOrFadeOneSubtileABuild)
{
    EXPECT_EQ(CreateLight(player_, LIGHT_PLAIN, 0, 255, 255, 255, 255), nullptr);
    EXPECT_EQ(CreateLight(nullptr, LIGHT_PLAIN, 5, 255, 255, 255, 255), nullptr);
    EXPECT_EQ(LightCount(), 0);
    LightSource* big = CreateLight(player_, LIGHT_PLAIN, 30, 255, 255, 255, 255);
    ASSERT_TRUE(big);
    EXPECT_EQ(LightGetInfo(big).radius, 144);
    EXPECT_EQ(LightGetInfo(big).x, 804) << "the owner's subtile centre in eighths";
    EXPECT_EQ(LightGetOwner(big), player_);
    RemoveLight(big);

    LightSource* grow = CreateLight(player_, LIGHT_PLAIN, 1, 255, 255, 255, 255);
    LightSource* fade = CreateLight(player_, LIGHT_MOVING, 3, 255, 255, 255, 255);
    SetLightRadius(grow, 18);
    EXPECT_TRUE(FadeOutLight(fade));
    for (int build = 1; build <= 17; ++build)
    {
        LightMapBuild();
        EXPECT_EQ(GetLightRadius(grow), 1 + build);
        EXPECT_EQ(LightCount(), build < 3 ? 2 : 1) << "the fading light goes on the third build, build " << build;
    }
    LightMapBuild();
    EXPECT_EQ(GetLightRadius(grow), 18);
    // A fading light stays where it was; a cached light never fades.
    LightSource* cached = CreateLight(player_, LIGHT_CACHED, 4, 255, 255, 255, 255);
    EXPECT_FALSE(FadeOutLight(cached));
    EXPECT_FALSE(LightGetInfo(cached).fading);
    RemoveLight(nullptr);
    FreeAllLights();
    EXPECT_EQ(LightCount(), 0);
}

TEST_F(LightMapTest, TheAmbientFillReachesPastEachRoomsFarEdgesAndLaterRoomsWin)
{
    gLayout.rooms.push_back({110, 90, 5, 5, 100, 10, 20, 30});  // ends at 115 and 95 inclusive
    gLayout.rooms.push_back({114, 94, 10, 10, 50, 40, 40, 40}); // overlaps the last corner
    gLayout.rooms.push_back({200, 200, 4, 4, 99, 9, 9, 9});     // beyond the grid
    LightMapBuild();
    EXPECT_EQ(LightMapCellAt(100, 100), 0u);
    EXPECT_EQ(I(LightMapCellAt(110, 90)), 100);
    EXPECT_EQ(R(LightMapCellAt(115, 92)), 10) << "the column past the far edge";
    EXPECT_EQ(I(LightMapCellAt(112, 95)), 100) << "the row past the far edge";
    EXPECT_EQ(I(LightMapCellAt(116, 92)), 0);
    EXPECT_EQ(I(LightMapCellAt(114, 94)), 50) << "the later room wins";
    EXPECT_EQ(B(LightMapCellAt(115, 95)), 40);
    // Far outside the grid a sample reads the edge cell.
    EXPECT_EQ(LightMapSample(1000000 * 8, 94 * 8), LightMapCellAt(123, 94));
    EXPECT_EQ(LightMapSample(-1000000, -1000000), LightMapCellAt(76, 76));
    // Without a player the grid is dark.
    gLayout.havePlayer = false;
    LightMapBuild();
    EXPECT_EQ(LightMapCellAt(110, 90), 0u);
}

TEST_F(LightMapTest, ALightFallsOffOverItsSquareAndTwoLightsMixTheirColours)
{
    // Shadows on, so that the owner's kind trims nothing.
    ShadowMode();
    // Radius 1: only the 3 x 3 square is looked at, and of it only the four cells whose
    // corner touches the light's subtile centre are near enough.
    CreateLight(player_, LIGHT_PLAIN, 1, 255, 255, 255, 255);
    LightMapBuild();
    for (std::int32_t y = 97; y <= 103; ++y)
        for (std::int32_t x = 97; x <= 103; ++x)
        {
            const bool lit = (x == 100 || x == 101) && (y == 100 || y == 101);
            EXPECT_EQ(I(LightMapCellAt(x, y)), lit ? 95 : 0) << x << "," << y;
        }
    FreeAllLights();

    // Falloff is monotonic along a row.
    CreateLight(player_, LIGHT_PLAIN, 10, 255, 255, 255, 255);
    LightMapBuild();
    for (std::int32_t x = 101; x <= 110; ++x)
        EXPECT_GT(I(LightMapCellAt(x, 100)), I(LightMapCellAt(x + 1, 100))) << x;
    EXPECT_EQ(I(LightMapCellAt(111, 100)), 0);
    FreeAllLights();

    // Two lights of 200: the intensity stops at 255 and the colour is their weighted mean.
    CreateLight(player_, LIGHT_PLAIN, 18, 200, 255, 0, 0);
    CreateLight(player_, LIGHT_PLAIN, 18, 200, 0, 0, 255);
    LightMapBuild();
    const std::uint32_t c = LightMapCellAt(100, 100);
    EXPECT_EQ(I(c), 255);
    EXPECT_NEAR(R(c), 193, 4);
    EXPECT_NEAR(B(c), 193, 4);
    EXPECT_EQ(G(c), 0);
    FreeAllLights();
    CreateLight(player_, LIGHT_PLAIN, 18, 200, 255, 255, 255);
    CreateLight(player_, LIGHT_PLAIN, 18, 200, 255, 255, 255);
    LightMapBuild();
    EXPECT_EQ(LightMapCellAt(100, 100), 0xFFFFFFFFu) << "a component past 255 is clamped";
}

TEST_F(LightMapTest, TheModeFollowsTheFrameRateWithTwoSecondsBetweenChanges)
{
    struct Step
    {
        std::uint32_t fps, advance;
        int mode;
    };
    const Step steps[] = {
        {12, 0, 0},    {12, 2000, 0}, {12, 1, 1}, // more than 2,000 ms after the start
        {14, 5000, 1},                            // 13 to 15 keeps the mode
        {16, 0, 2},                               // the last change was long ago
        {12, 1000, 2}, {12, 1000, 2}, {12, 1, 1}, // 2,000 ms after a change is not enough
        {9, 2001, 0},  {14, 2001, 1},             // from 0, 13 to 15 gives 1
    };
    for (const Step& s : steps)
    {
        LightMapSetFrameRateOverride(s.fps);
        ClockAdvance(s.advance);
        EXPECT_EQ(LightMapGetQualityMode(), s.mode) << s.fps << " fps after " << s.advance;
    }
    // The front's flag caps the mode at 1, or holds 0 without the option.
    LightMapSetQualityFlags(1, 1);
    LightMapSetFrameRateOverride(60);
    ClockAdvance(2001);
    EXPECT_EQ(LightMapGetQualityMode(), 1);
    LightMapSetQualityFlags(1, 0);
    ClockAdvance(2001);
    EXPECT_EQ(LightMapGetQualityMode(), 0);
    LightMapSetQualityFlags(0, 1);
}

TEST_F(LightMapTest, MonsterAndMissileLightsShrinkInTheLowestMode)
{
    // Mode 0 (the start): a monster's light reaches one subtile whatever its radius.
    CUnit* monster = CUnitCreateMonsterUnit(2, 5, 110, 100, 1, false);
    CreateLight(monster, LIGHT_PLAIN, 8, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_GT(I(LightMapCellAt(110, 100)), 0);
    EXPECT_EQ(I(LightMapCellAt(112, 100)), 0);
    ShadowMode();
    LightMapBuild();
    EXPECT_GT(I(LightMapCellAt(112, 100)), 0);
}

// A wall between the light and a cell darkens it, whichever axis leads the interpolation;
// a cached light reads the walls once, and one whose owner has gone adds nothing.
TEST_F(LightMapTest, WallsCastShadowsAndCachedLightsKeepTheirs)
{
    ShadowMode();
    struct Case
    {
        const char* name;
        std::int32_t wallX0, wallY0, wallX1, wallY1; // inclusive
        std::int32_t behindX, behindY, openX, openY; // the same distance on the open side
    };
    const Case cases[] = {
        {"a column east", 103, 90, 103, 110, 106, 101, 95, 101}, // |dx| >= |dy|
        {"a row south", 90, 103, 110, 103, 101, 106, 101, 95},   // |dx| < |dy|
    };
    for (const Case& c : cases)
    {
        for (std::uint32_t kind : {LIGHT_MOVING, LIGHT_CACHED})
        {
            gLayout.walls.clear();
            for (std::int32_t y = c.wallY0; y <= c.wallY1; ++y)
                for (std::int32_t x = c.wallX0; x <= c.wallX1; ++x)
                    gLayout.walls.insert({x, y});
            CreateLight(player_, kind, 10, 255, 255, 255, 255);
            LightMapBuild();
            const std::uint8_t open = I(LightMapCellAt(c.openX, c.openY));
            const std::uint8_t behind = I(LightMapCellAt(c.behindX, c.behindY));
            EXPECT_GT(open, 60) << c.name;
            EXPECT_EQ(behind, 0) << c.name << " kind " << kind;
            if (kind == LIGHT_CACHED)
            {
                // The cache keeps the shadow after the wall has gone.
                gLayout.walls.clear();
                LightMapBuild();
                EXPECT_EQ(I(LightMapCellAt(c.behindX, c.behindY)), 0) << c.name;
            }
            FreeAllLights();
        }
    }
    // Without walls the moving light reaches both sides alike.
    gLayout.walls.clear();
    CreateLight(player_, LIGHT_MOVING, 10, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_EQ(LightMapCellAt(106, 101), LightMapCellAt(95, 101));
    FreeAllLights();

    // A cached light of a unit that has gone: nothing is added and nothing stops.
    CUnit* torch = CUnitCreateMonsterUnit(3, 5, 100, 100, 1, false);
    LightSource* l = CreateLight(torch, LIGHT_CACHED, 6, 255, 255, 255, 255);
    CUnitFreeUnit(torch);
    LightMapBuild();
    EXPECT_EQ(I(LightMapCellAt(100, 100)), 0);
    LightMapOnNewRoom(nullptr);
    LightMapBuild();
    EXPECT_EQ(LightCount(), 1);
    RemoveLight(l);
}

// Shadows over a scattered rubble of walls, lights of both kinds and many sizes at many
// places: every cell of the grid as it was worked out when this digest was taken.
TEST_F(LightMapTest, ShadowsOverRubbleKeepTheirDigest)
{
    ShadowMode();
    std::uint32_t seed = 7;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 260; ++i)
        gLayout.walls.insert({76 + std::int32_t(next() % 49), 76 + std::int32_t(next() % 49)});
    std::vector<CUnit*> owners;
    for (int i = 0; i < 24; ++i)
    {
        // Drawn one by one: the order of a call's arguments is each compiler's own.
        const std::int32_t y = 84 + std::int32_t(next() % 33);
        const std::int32_t x = 84 + std::int32_t(next() % 33);
        CUnit* u = CUnitCreateMonsterUnit(10 + i, 5, x, y, 1, false);
        owners.push_back(u);
        const auto b = std::uint8_t(next());
        const auto g = std::uint8_t(next());
        const auto r = std::uint8_t(next());
        const auto radius = std::uint8_t(2 + next() % 30);
        CreateLight(u, i % 3 == 0 ? LIGHT_CACHED : LIGHT_MOVING, radius, 200, r, g, b);
    }
    std::uint32_t digest = 2166136261u;
    for (int frame = 0; frame < 4; ++frame)
    {
        LightMapBuild();
        for (std::int32_t y = 76; y <= 124; ++y)
            for (std::int32_t x = 76; x <= 124; ++x)
                digest = (digest ^ LightMapCellAt(x, y)) * 16777619u;
    }
    EXPECT_EQ(digest, 2160165597u);
    FreeAllLights();
}

// Over the sample's real cave rooms as the client loads them: the light ends where the loaded
// rooms end, and a cached light recomputes its shadows when a room arrives within its reach.
namespace
{
class LightMapRooms : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ClockSetManual(50000);
        GameSessionReset();
        GameSessionInit();
        LevelInstallRoomHooks(); // the rooms get their collision maps
        ASSERT_TRUE(LoadAct(0, 7, 0, 1));
        act_ = ClientGetAct();
        std::int32_t tx = 0, ty = 0;
        ASSERT_TRUE(DungeonFindLevelStartRoom(act_, kCave, 0, &tx, &ty));
        DungeonAddRoomRefAt(act_, kCave, tx, ty, nullptr);
        LightMapSetFrameRateOverride(30);
        LightMapGetQualityMode();
        ClockAdvance(2001);
        ASSERT_EQ(LightMapGetQualityMode(), 2);
    }
    void TearDown() override
    {
        FreeAllLights();
        CUnitFreeAllUnits();
        LightMapSetFrameRateOverride(0);
        LightMapResetQualityMode();
        GameSessionShutdown();
        DataTblsFreeAllTables();
        ClockSetReal();
    }
    // The loaded room holding a subtile, or null.
    DungeonRoom* RoomAt(std::int32_t x, std::int32_t y) const
    {
        for (DungeonRoom* r = DungeonGetFirstRoom(act_); r; r = r->next)
        {
            DungeonRoomCoords c{};
            DungeonGetRoomCoords(r, &c);
            if (x >= c.subtileX && x < c.subtileX + c.subtileWidth && y >= c.subtileY &&
                y < c.subtileY + c.subtileHeight)
                return r;
        }
        return nullptr;
    }
    // No wall on the row from x0 to x1 (and the rows beside it).
    static bool OpenRow(DungeonRoom* room, std::int32_t x0, std::int32_t x1, std::int32_t y)
    {
        for (std::int32_t x = x0; x <= x1; ++x)
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                if (CollisnGetMaskAt(room, x, y + dy, 0x22))
                    return false;
        return true;
    }
    // An open subtile of a loaded room whose neighbour `step` subtiles east lies in no loaded
    // room while the one as far west does; false when the loaded rooms have no such east edge.
    bool FindEastEdge(std::int32_t step, std::int32_t* x, std::int32_t* y) const
    {
        for (DungeonRoom* r = DungeonGetFirstRoom(act_); r; r = r->next)
        {
            DungeonRoomCoords c{};
            DungeonGetRoomCoords(r, &c);
            const std::int32_t ex = c.subtileX + c.subtileWidth - 1;
            for (std::int32_t sy = c.subtileY + 2; sy < c.subtileY + c.subtileHeight - 2; ++sy)
                if (!RoomAt(ex + step, sy) && RoomAt(ex - step, sy) && RoomAt(ex, sy - 3) && RoomAt(ex, sy + 3) &&
                    OpenRow(r, ex - step, ex, sy))
                {
                    *x = ex, *y = sy;
                    return true;
                }
        }
        return false;
    }
    static constexpr std::int32_t kCave = 8; // dark, so a light shows
    ProgramFolderScope folder_;
    DungeonAct* act_ = nullptr;
};
} // namespace

TEST_F(LightMapRooms, NoLightCrossesPastTheLoadedRoomsAndANewRoomRenewsACachedLight)
{
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(FindEastEdge(8, &x, &y)) << "the start's rooms have an open east edge";
    // A monster stands in for the hero: a player brings its own light.
    CUnit* hero = CUnitCreateMonsterUnit(1, 5, x, y, 1, false);
    SetPlayerUnit(hero);
    ASSERT_EQ(GetPlayerRoom(), RoomAt(x, y));
    std::uint8_t ambient = 0, r = 0, g = 0, b = 0;
    GetRoomAmbientLight(GetPlayerRoom(), &ambient, &r, &g, &b, true);
    ASSERT_LT(ambient, 128) << "the cave is dark";
    // The cells past the edge lie in no room, so they block: 3 subtiles out has the cave's own
    // light only, while 3 subtiles back inside is lit. A light that casts no shadows lights both.
    LightSource* lamp = CreateLight(hero, LIGHT_MOVING, 10, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_GT(I(LightMapCellAt(x - 3, y)), ambient + 60);
    EXPECT_EQ(I(LightMapCellAt(x + 3, y)), ambient) << "the light stops where the loaded rooms end";
    RemoveLight(lamp);
    LightSource* plain = CreateLight(hero, LIGHT_PLAIN, 10, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_GT(I(LightMapCellAt(x + 3, y)), ambient + 60) << "a plain light casts no shadows";
    RemoveLight(plain);

    // A cached light keeps its shadows from frame to frame ...
    LightSource* torch = CreateLight(hero, LIGHT_CACHED, 8, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_TRUE(LightGetInfo(torch).cached);
    LightMapBuild();
    EXPECT_TRUE(LightGetInfo(torch).cached);
    // ... until the room that its reach east falls in is loaded.
    const std::int32_t far = x + 8;
    DungeonAddRoomRefAt(act_, kCave, far / 5, y / 5, GetPlayerRoom());
    ASSERT_NE(RoomAt(far, y), nullptr) << "the room east of the edge arrived";
    EXPECT_FALSE(LightGetInfo(torch).cached);
    LightMapBuild();
    EXPECT_TRUE(LightGetInfo(torch).cached);
    EXPECT_GT(I(LightMapCellAt(x + 3, y)), ambient + 60) << "now the light reaches into the new room";
    SetPlayerUnit(nullptr);
}

// The cave's walls block light as well as walking: the hero's light stops at a wall's face.
TEST_F(LightMapRooms, TheCavesWallsCastShadows)
{
    // The inner face of a wall with open floor east of it.
    std::int32_t wx = 0, wy = 0;
    DungeonRoom* room = nullptr;
    for (DungeonRoom* r = DungeonGetFirstRoom(act_); r && !room; r = r->next)
    {
        DungeonRoomCoords c{};
        DungeonGetRoomCoords(r, &c);
        for (std::int32_t y = c.subtileY + 10; y < c.subtileY + c.subtileHeight - 10 && !room; ++y)
            for (std::int32_t x = c.subtileX + 3; x < c.subtileX + c.subtileWidth - 12 && !room; ++x)
                if (CollisnGetMaskAt(r, x, y, 1) && CollisnGetMaskAt(r, x - 3, y, 1) &&
                    !CollisnGetMaskAt(r, x + 1, y, 1) && !CollisnGetMaskAt(r, x + 12, y, 1))
                    wx = x, wy = y, room = r;
    }
    ASSERT_TRUE(room) << "the cave's rooms have walls";
    EXPECT_NE(CollisnGetMaskAt(room, wx, wy, 0x22), 0) << "a cave wall blocks light";
    CUnit* hero = CUnitCreateMonsterUnit(1, 5, wx + 5, wy, 1, false);
    SetPlayerUnit(hero);
    std::uint8_t ambient = 0, r = 0, g = 0, b = 0;
    GetRoomAmbientLight(GetPlayerRoom(), &ambient, &r, &g, &b, true);
    // Three subtiles behind the face and as far out on the open side.
    const std::int32_t behind = wx - 3, open = wx + 13;
    LightSource* lamp = CreateLight(hero, LIGHT_MOVING, 10, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_GT(I(LightMapCellAt(open, wy)), ambient + 40);
    EXPECT_GT(I(LightMapCellAt(wx, wy)), ambient + 40) << "the face itself is lit";
    EXPECT_EQ(I(LightMapCellAt(behind, wy)), ambient) << "nothing reaches behind the wall";
    RemoveLight(lamp);
    LightSource* torch = CreateLight(hero, LIGHT_CACHED, 10, 255, 255, 255, 255);
    LightMapBuild();
    EXPECT_EQ(I(LightMapCellAt(behind, wy)), ambient) << "nor behind it for a cached light";
    RemoveLight(torch);
    SetPlayerUnit(nullptr);
}
