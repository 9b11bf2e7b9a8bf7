// Motion records and the weather over the sample tables, with the screen, clock, palette and
// drawing put in by the test: arcs, stops, bounces and following; the weather's cycle on a
// fixed clock and seed, the drops' rows and wrap, splashes and bubbles, lightning and wind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/looks/particle_motion.h"
#include "client/draw/weather.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/missile.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/levels.h"
#include "tables/seed.h"

namespace
{
// SetUp asserts that level 2 has rain and the splash test asserts that level 1 has none, so a
// change in the sample tables fails there and not in a later check.
constexpr std::int32_t kRainyFields = 2, kTown = 1;

// What the drawing and sound hooks received, one row per call. A line row is x1, y1, x2, y2,
// colour, alpha; a cel row is cel, frame, x, y; a thunder row is delay, x, y. Rows pile up until
// SetUp or a test clears them.
struct Drawn
{
    std::vector<std::vector<int>> lines, cels;
    int fills = 0;
    std::vector<std::vector<int>> thunder;
} gDrawn;
// The clock and screen the weather sees through its hooks. The hooks capture nothing, so their
// values live at file scope and SetUp puts them back before a test.
std::uint32_t gFrame = 0;
int gW = 800, gH = 600;
bool gDropsDrawn = true;

// Gives a test one unit with a fresh motion record. Tests call ParticleMotionCreate again to start
// a new case on the same unit.
class Motion : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CUnitClearTables();
        world_.Make(1, 100);
        unit_ = CUnitCreateSimple(5, 0, 10, 10, "m");
        ASSERT_NE(unit_, nullptr);
        ParticleMotionCreate(unit_);
    }
    void TearDown() override { CUnitFreeAllUnits(); }
    ServerTestRooms world_;
    CUnit* unit_ = nullptr;
};

TEST_F(Motion, ArcsStopsAndBounces)
{
    // Fetched once but still read in the bounce case, after further ParticleMotionCreate calls, so
    // the test relies on those calls keeping the unit's record at the same address.
    ParticleMotion* m = GfxGetMotionRecord(unit_);
    ASSERT_NE(m, nullptr);
    // An arc of height 0 over 0 frames uses 1: a frame up, then it ends.
    ParticleMotionStartArc(unit_, 0, 0);
    EXPECT_EQ(m->frames, 1);
    EXPECT_EQ(m->acceleration[2], -4096);
    EXPECT_EQ(m->velocity[2], 2048) << "(0 - (-4096 x 1) / 2) / 1";
    ParticleMotionUpdate(unit_);
    EXPECT_TRUE(ParticleMotionIsActive(unit_));
    ParticleMotionUpdate(unit_);
    EXPECT_FALSE(ParticleMotionIsActive(unit_));
    EXPECT_EQ(ParticleMotionGetX(unit_), 0);

    // A stop point equal to the start finishes at the first update.
    ParticleMotionCreate(unit_);
    ParticleMotionSetOffset(unit_, 3, 4, 5);
    ParticleMotionSetStop(unit_, 3, 4, 5, true);
    ParticleMotionUpdate(unit_);
    EXPECT_FALSE(ParticleMotionIsActive(unit_));
    EXPECT_EQ(ParticleMotionGetZ(unit_), 5);
    // Flag 8 makes a finished motion count as active again, with no new record.
    ParticleMotionSetFlag8(unit_);
    EXPECT_TRUE(ParticleMotionIsActive(unit_));

    // Stopping above: moving up to the stop point.
    ParticleMotionCreate(unit_);
    ParticleMotionSetStopAbove(unit_, true);
    ParticleMotionSetStop(unit_, 0, 0, 4, true);
    ParticleMotionSetVelocity(unit_, 0, 0, 1, true);
    int frames = 0;
    // From height 0 at one unit a frame the stop at 4 is met on the fourth update. The limit of
    // 100 keeps a stop that is never reached from hanging the test. Height is taken off the screen
    // row, hence -4 below.
    while (ParticleMotionIsActive(unit_) && frames < 100)
        ParticleMotionUpdate(unit_), ++frames;
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(ParticleMotionGetScreenY(unit_), -4);

    // Damping 50 with 2 bounces: three landings, each keeping half the speed; the third ends it.
    ParticleMotionCreate(unit_);
    ParticleMotionSetOffset(unit_, 0, 0, 20);
    // With false the value is used as it stands: the landing check below adds exactly -512 to the
    // speed for a frame.
    ParticleMotionSetAcceleration(unit_, 0, 0, -512, false);
    ParticleMotionStartBounce(unit_, 2, 50);
    int landings = 0;
    for (int i = 0; i < 1000 && ParticleMotionIsActive(unit_); ++i)
    {
        // Both are read before the update because the landing overwrites them. The speed before is
        // needed to work out the rebound, the bounce count to notice it.
        const std::int32_t before = m->velocity[2], left = m->bounces;
        ParticleMotionUpdate(unit_);
        // The first two landings show as a change in the bounce count, 2 to 1 and 1 to 0. The
        // third has no bounce left to use up, so it shows only by the motion ending.
        if (m->bounces != left || !ParticleMotionIsActive(unit_))
        {
            ++landings;
            // The frame's acceleration is added before the speed is halved and turned round. A
            // unit falling at -6144 reaches -6656 and leaves the floor at 3328.
            EXPECT_EQ(m->velocity[2], -((before - 512) * 50 / 100)) << landings;
            EXPECT_EQ(ParticleMotionGetZ(unit_), 0);
        }
    }
    EXPECT_EQ(landings, 3);
    EXPECT_EQ(ParticleMotionGetBounceCount(unit_), 0);

    ParticleMotionFree(unit_);
    ParticleMotionUpdate(unit_);
    // An active answer is therefore no proof that the unit has a record.
    EXPECT_TRUE(ParticleMotionIsActive(unit_)) << "no record: active, nothing done";
    EXPECT_EQ(ParticleMotionGetX(unit_), 0);
}

TEST_F(Motion, FollowsALinkedMonsterOnly)
{
    CUnit* monster = CUnitCreateMonsterUnit(9, 0, 20, 20, 1, false);
    ASSERT_NE(monster, nullptr);
    CUnit* missile = CreateLocalUnit(0, 20, 20, CUNIT_MISSILE, 0);
    ASSERT_NE(missile, nullptr);
    // The link is the owner's type and id, matching the monster created above with id 9.
    UnitsSetOwnerTypeAndId(missile, CUNIT_MONSTER, 9);
    ParticleMotionCreate(monster);
    ParticleMotionSetOffset(monster, 8, 8, 6);
    // The monster is updated before its follower, so the missile is compared with the position the
    // monster has in the same frame.
    ParticleMotionUpdate(monster);
    ParticleMotionCreate(missile);
    ParticleMotionSetFollowLinked(missile, true);
    ParticleMotionUpdate(missile);
    EXPECT_EQ(ParticleMotionGetOffsetX(missile), ParticleMotionGetOffsetX(monster));
    EXPECT_EQ(ParticleMotionGetScreenY(missile), ParticleMotionGetScreenY(monster) + 10);
    // The follower sits 10 rows below the monster's screen row, and its raw height is that row
    // negated, at 2048 a pixel. A monster at row 2 would give row 12 and a raw height of -24576.
    EXPECT_EQ(ParticleMotionGetRawZ(missile), -(ParticleMotionGetScreenY(monster) + 10) * 2048);
    // A dead monster holds the follower still; so does a missing one.
    const std::int32_t held = ParticleMotionGetScreenY(missile);
    // The monster is moved before its mode changes, so a missile that still followed would land on
    // a different row and fail the check.
    ParticleMotionSetOffset(monster, 8, 8, 12);
    ParticleMotionUpdate(monster);
    monster->mode = 12;
    ParticleMotionUpdate(missile);
    EXPECT_EQ(ParticleMotionGetScreenY(missile), held);
    RemoveUnit(9, CUNIT_MONSTER);
    ParticleMotionUpdate(missile);
    EXPECT_EQ(ParticleMotionGetScreenY(missile), held);
}

// Runs the weather with its surroundings replaced by hooks. Tables are loaded first, then the
// hooks are set and the pools made, and last comes the player, whose level and seed drive the
// weather.
class Weather : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty());
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ASSERT_NE(DataTblsGetLevelRain(kRainyFields), 0) << "the sample's fields rain";
        CUnitClearTables();
        gDrawn = Drawn{};
        gFrame = 0, gW = 800, gH = 600, gDropsDrawn = true;
        WeatherWorld w{};
        w.screenSize = [](int* x, int* y) { *x = gW, *y = gH; };
        w.timeOfDay = [] { return 0u; };
        w.nearestColour = [](int r, int, int) { return r; };
        // Four frames for whichever cel is asked about; the eight updates in the splash test count
        // on this number.
        w.celFrames = [](int) { return 4; };
        w.drawCel = [](int cel, int frame, int x, int y) { gDrawn.cels.push_back({cel, frame, x, y}); };
        w.drawLine = [](int x1, int y1, int x2, int y2, int c, int a) {
            gDrawn.lines.push_back({x1, y1, x2, y2, c, a});
        };
        w.fillWorld = [](int, int, int, int) { ++gDrawn.fills; };
        w.dropsDrawn = [] { return gDropsDrawn; };
        w.framesPerSecond = [] { return 25; };
        w.thunder = [](std::int32_t d, std::int32_t x, std::int32_t y) { gDrawn.thunder.push_back({d, x, y}); };
        w.frame = [] { return gFrame; };
        ParticleSetWeatherWorld(w);
        ParticleCreatePools();
        world_.Make(1, 100);
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        ASSERT_NE(player_, nullptr);
        player_->room = world_.rooms[0].get();
        // The level id decides whether it rains: the splash test changes nothing else to stop the
        // rain.
        player_->levelId = kRainyFields;
        SetPlayerUnit(player_);
        // The weather draws its random numbers from the player's seed, so a fixed seed makes a run
        // repeatable. This has to follow the creation of the player.
        SeedSet(ClientSkillsUnitSeed(player_), 12345, SEED_START_HIGH);
    }
    void TearDown() override
    {
        ParticleSetWeatherWorld(WeatherWorld{});
        ParticleDestroyPools();
        CUnitFreeAllUnits();
        SetPlayerUnit(nullptr);
        DataTblsFreeAllTables();
    }
    static void Frames(int n)
    {
        // The clock moves before the update, so no two updates see the same frame number.
        for (int i = 0; i < n; ++i)
        {
            ++gFrame;
            ParticleUpdateWeather();
        }
    }
    // Frames until the cycle enters the state (at most a bound).
    static int Until(std::int32_t state, int bound = 20000)
    {
        // Returns the frames run, 0 if the state already holds. Reaching the bound is not
        // reported, so callers must check the state where it matters. The longest state the tests
        // allow is 14999 frames, under the default bound.
        int n = 0;
        while (ParticleGetWeatherInfo().state != state && n < bound)
            Frames(1), ++n;
        return n;
    }
    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
};

TEST_F(Weather, TheCycleRampsTheDropsOnTheFixedClock)
{
    Frames(1);
    WeatherInfo w = ParticleGetWeatherInfo();
    ASSERT_EQ(w.state, 1) << "the first frame leaves the clear state at once";
    EXPECT_FALSE(w.snow);
    // At the 25 frames a second set by the hook, rising takes 10 to just under 20 seconds.
    EXPECT_GE(w.length, 250);
    EXPECT_LT(w.length, 500);
    EXPECT_GE(w.maximum, 32);
    EXPECT_LT(w.maximum, 256);
    // Rising: the target climbs with the timer, never past the maximum.
    std::int32_t last = 0;
    while (ParticleGetWeatherInfo().state == 1)
    {
        w = ParticleGetWeatherInfo();
        EXPECT_GE(w.target, last);
        // The timer counts down from the length, and the division drops the remainder. With length
        // 400, timer 300 and maximum 200 the target is 100 x 200 / 400 = 50.
        EXPECT_EQ(w.target, (w.length - w.timer) * w.maximum / w.length);
        EXPECT_LE(w.drops, w.target + 0);
        last = w.target;
        Frames(1);
    }
    w = ParticleGetWeatherInfo();
    ASSERT_EQ(w.state, 2);
    EXPECT_EQ(w.target, w.maximum);
    EXPECT_GE(w.length, 3000);
    EXPECT_LT(w.length, 6000);
    // The maximum stays below 256, so the intensity runs from 0.125 to just under 1.
    EXPECT_FLOAT_EQ(ParticleGetRainIntensity(), static_cast<float>(w.maximum) / 256.0f);
    // The live drops may trail the target, so they get two more frames before they must equal it.
    Frames(2);
    EXPECT_EQ(ParticleGetWeatherInfo().drops, w.maximum);
    // Falling: the count ramps down to the clear state.
    Until(3);
    w = ParticleGetWeatherInfo();
    EXPECT_GE(w.length, 125);
    EXPECT_LT(w.length, 175);
    last = w.target;
    while (ParticleGetWeatherInfo().state == 3)
    {
        EXPECT_LE(ParticleGetWeatherInfo().target, last);
        last = ParticleGetWeatherInfo().target;
        Frames(1);
    }
    w = ParticleGetWeatherInfo();
    EXPECT_EQ(w.state, 0);
    EXPECT_EQ(w.target, 0);
    EXPECT_GE(w.length, 7500);
    EXPECT_LT(w.length, 15000);

    // The same seed gives the same weather again.
    const WeatherInfo first = w;
    ParticleCreatePools();
    SeedSet(ClientSkillsUnitSeed(player_), 12345, SEED_START_HIGH);
    gFrame = 0;
    // Needed before Until(0): it leaves the clear state, without which Until would return at once
    // and no cycle would be run.
    Frames(1);
    Until(0);
    EXPECT_EQ(ParticleGetWeatherInfo().length, first.length);
    EXPECT_EQ(ParticleGetWeatherInfo().wind, first.wind);
}

TEST_F(Weather, DropsLandInTheBandWrapSidewaysAndDrawAsLines)
{
    // The last number is the lowest row a drop may land on, the height less 48: 600 - 48 = 552 and
    // 480 - 48 = 432.
    for (auto [w, h, hi] : {std::tuple{800, 600, 552}, std::tuple{640, 480, 432}})
    {
        gW = w, gH = h;
        ParticleCreatePools();
        gFrame = 0;
        Frames(1);
        Until(2);
        Frames(3);
        const WeatherDrop* d = ParticleGetDrops();
        int seen = 0;
        for (int i = 0; i < WEATHER_DROPS; ++i)
            if (d[i].used)
            {
                ++seen;
                EXPECT_GE(d[i].endY, 40);
                EXPECT_LE(d[i].endY, hi);
                EXPECT_GE(d[i].x, 0);
                EXPECT_LT(d[i].x, w);
                EXPECT_GE(d[i].length, 4);
                EXPECT_LE(d[i].length, 12);
            }
        // Without this an empty pool would pass, since the loop skips unused slots.
        EXPECT_GT(seen, 0) << w;
    }
    // The view scrolls far to one side: the drops stay on the screen.
    ParticleSetViewOrigin(0, 0);
    Frames(1);
    // The screen is still 640 wide from the last round, so this is a jump of more than seven
    // widths in one frame. Moving a drop back by a single width would leave it off the screen.
    ParticleSetViewOrigin(5000, 0);
    Frames(1);
    const WeatherDrop* d = ParticleGetDrops();
    for (int i = 0; i < WEATHER_DROPS; ++i)
        if (d[i].used)
        {
            EXPECT_GE(d[i].x, 0);
            EXPECT_LT(d[i].x, gW);
        }
    // Drawn as lines in the band, and not at all with the reduced lighting.
    ParticleDrawWeather();
    ASSERT_FALSE(gDrawn.lines.empty());
    for (const auto& l : gDrawn.lines)
    {
        // One end inside is enough, as a drop may cross an edge. The row limit is the same as for
        // landing: below 600 - 47 means 552 at most.
        const bool in1 = l[0] >= 0 && l[0] < gW && l[1] >= 0 && l[1] < gH - 47;
        const bool in2 = l[2] >= 0 && l[2] < gW && l[3] >= 0 && l[3] < gH - 47;
        EXPECT_TRUE(in1 || in2);
        EXPECT_EQ(l[5], 127) << "time of day 0: ramp A at alpha 127";
    }
    gDrawn.lines.clear();
    gDropsDrawn = false;
    ParticleDrawWeather();
    EXPECT_TRUE(gDrawn.lines.empty());
    EXPECT_GT(ParticleGetWeatherInfo().drops, 0) << "the state goes on";
}

TEST_F(Weather, SplashesAndBubblesLiveTheirFramesInTheirPools)
{
    // More than the pool holds, so the surplus calls meet a full pool. The count must stay at or
    // above WEATHER_SPLASHES, and likewise the 200 for bubbles.
    for (int i = 0; i < 600; ++i)
        ParticleAddSplash(400, 300, 0, 0);
    for (int i = 0; i < 200; ++i)
        ParticleAddBubble(400, 300, 0, 0);
    WeatherInfo w = ParticleGetWeatherInfo();
    EXPECT_EQ(w.splashes, WEATHER_SPLASHES) << "a full pool refuses more";
    EXPECT_EQ(w.bubbles, WEATHER_BUBBLES);
    const WeatherSplash* s = ParticleGetSplashes();
    // The pool is full, so every slot can be checked without looking for unused ones. A splash is
    // scattered up to 80 columns either side of the point and 0 to 79 rows below it.
    for (int i = 0; i < WEATHER_SPLASHES; ++i)
    {
        EXPECT_TRUE(s[i].cel == 2 || s[i].cel == 3);
        EXPECT_GE(s[i].y, 300);
        EXPECT_LT(s[i].y, 380);
        EXPECT_GE(s[i].x, 320);
        EXPECT_LT(s[i].x, 480);
    }
    EXPECT_EQ(ParticleGetBubbles()[0].cel, 2u);
    ParticleDrawSplashes();
    EXPECT_EQ(gDrawn.cels.size(), static_cast<std::size_t>(WEATHER_SPLASHES + WEATHER_BUBBLES));
    // Four frames two updates each; the rainy fields have no mud: their bubbles stay.
    Frames(8);
    w = ParticleGetWeatherInfo();
    EXPECT_EQ(w.splashes, 0);
    EXPECT_EQ(w.bubbles, WEATHER_BUBBLES);
    ParticleResetEnvironment(0);
    EXPECT_EQ(ParticleGetWeatherInfo().bubbles, 0);
    // Leaving for a dry level empties the drops and splashes.
    Frames(1);
    Until(2);
    // Added just before the level changes: it would outlive a single update, so a count of 0
    // afterwards shows that it was cleared and did not simply run out.
    ParticleAddSplash(400, 300, 0, 0);
    ASSERT_GT(ParticleGetWeatherInfo().drops, 0);
    player_->levelId = kTown;
    ASSERT_EQ(DataTblsGetLevelRain(kTown), 0);
    Frames(1);
    w = ParticleGetWeatherInfo();
    EXPECT_EQ(w.drops, 0);
    EXPECT_EQ(w.splashes, 0);
    ParticleDrawWeather();
    EXPECT_TRUE(gDrawn.lines.empty()) << "no rain, no drops";
}

TEST_F(Weather, LightningFlashesInPairsAndWindTurnsTowardsItsTarget)
{
    Frames(1);
    ParticleEnableLightning(true);
    std::vector<std::uint32_t> flashes;
    // Draws once per frame, since a flash is seen as a new fill during drawing. The clock stops at
    // the second flash, so the delay read below is the freshly drawn one, not yet counted down.
    for (int i = 0; i < 4000 && flashes.size() < 2; ++i)
    {
        const int before = gDrawn.fills;
        ParticleDrawWeather();
        if (gDrawn.fills != before)
            flashes.push_back(gFrame);
        if (flashes.size() < 2)
            Frames(1);
    }
    ASSERT_GE(flashes.size(), 2u);
    EXPECT_EQ(flashes[1] - flashes[0], 3u) << "a second flash three frames later";
    // The pair shares one clap, delayed by 25 to 74 frames, which is 1 to just under 3 seconds at
    // the hook's rate.
    EXPECT_EQ(gDrawn.thunder.size(), 1u);
    EXPECT_GE(gDrawn.thunder[0][0], 25);
    EXPECT_LT(gDrawn.thunder[0][0], 75);
    EXPECT_GE(gDrawn.thunder[0][1], -200);
    EXPECT_LT(gDrawn.thunder[0][1], 200);
    const WeatherInfo w = ParticleGetWeatherInfo();
    EXPECT_GE(w.lightningDelay, 500) << "the next pair 500 to 1999 frames on";
    EXPECT_LT(w.lightningDelay, 2000);
    EXPECT_EQ(w.phase, 0);

    // Wind: two steps a frame for rain, never past the target.
    for (int i = 0; i < 50; ++i)
    {
        const WeatherInfo a = ParticleGetWeatherInfo();
        Frames(1);
        const WeatherInfo b = ParticleGetWeatherInfo();
        // Frames in which a new target may have been picked are left out of the step check; the
        // target's range is checked in all of them.
        if (b.windTarget == a.windTarget && b.windTimer != 0)
        {
            EXPECT_LE(std::abs(b.wind - a.wind), 2);
        }
        EXPECT_GE(b.windTarget, 92);
        EXPECT_LT(b.windTarget, 163);
    }
}

TEST_F(Weather, WithoutAPlayerTheWeatherHoldsStillAndDrawsNothing)
{
    Frames(1);
    Until(2);
    // Taken in state 2, so if the request for state 1 below were obeyed the comparison would show
    // it.
    const WeatherInfo before = ParticleGetWeatherInfo();
    SetPlayerUnit(nullptr);
    Frames(10);
    ParticleDrawWeather();
    ParticleDrawSplashes();
    ParticleAddSplash(1, 1, 0, 0);
    ParticleSetWeatherState(1);
    ParticleDecideLevelWeather(1);
    const WeatherInfo after = ParticleGetWeatherInfo();
    EXPECT_EQ(after.timer, before.timer);
    EXPECT_EQ(after.splashes, before.splashes);
    EXPECT_EQ(after.state, before.state);
    EXPECT_TRUE(gDrawn.lines.empty());
    EXPECT_FALSE(ParticleLevelHasRain());
    // Put back so that TearDown frees the units with the player registered, as in the other
    // weather tests.
    SetPlayerUnit(player_);
}
} // namespace
