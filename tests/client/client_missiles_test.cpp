// The client's own missiles on hand-made rooms with the sample tables: creation from the
// record, the step's phases and collisions, the end's rules, the do and hit tables, the
// order of draws (two runs give the same children) and a host's floods of add-missile
// messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "client/core/dispatch.h"
#include "client/looks/light_map.h"
#include "client/looks/pal_shift.h"
#include "client/draw/unit_draw.h"
#include "client/draw/view.h"
#include "client/act/roster.h"
#include "client/game/game_session.h"
#include "client/handlers/game_handlers.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "server/act_rooms.h"
#include "support/program_folder.h"
#include "support/null_screen.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/missiles.h"
#include "tables/seed.h"

namespace
{
// Fills the 16-bit sound and missile slots of a row that are to stay unset. Zero cannot do that
// job for a missile slot, because row numbers start at 0 and 0 is therefore a real class.
constexpr std::uint16_t kNone = 0xFFFF;

// Gives each test freshly loaded tables, three rooms side by side that are 40 subtiles wide, and a
// current player at (10, 20) in the first one. Tests rewrite rows of the loaded tables in place,
// so the load in SetUp and the release in TearDown are what keep one test's rows from reaching the
// next.
class ClientMissiles : public ::testing::Test
{
  protected:
    // A failed ASSERT leaves this method at once; gtest then skips the test body but still runs
    // TearDown, so TearDown has to cope with a half-built fixture. The move into the sample data
    // folder comes before the table load.
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        // Game type 3 makes a missile step once per frame from its first frame on. Under type 0
        // the current player's shot takes two steps in its first frame, which would shift the
        // frame counts the tests expect.
        SetGameType(3);
        LevelInstallRoomHooks();
        // The unit store and the missile counters outlive a fixture. The bound test expects
        // exactly 100 refusals, so counts left by an earlier test would make it fail.
        CUnitClearTables();
        ClientMissileResetCounts();
        // The light option is a global switch that two tests turn off; setting it here means a
        // test that stopped halfway cannot leave the next one dark.
        SetLightQualityOption(true);
        // Room 0 covers x from 0 to 39, room 1 from 40 to 79 and room 2 from 80 to 119. A shot
        // from the player toward x = 40 therefore ends on the first column of the second room.
        world_.Make(3, 40);
        for (auto& r : world_.rooms)
            CollisnAllocRoomMap(0, r.get());
        player_ = CUnitCreateSimple(1, 0, 10, 20, "Tester");
        player_->room = world_.rooms[0].get();
        player_->mode = 1;
        // Being the current player matters beyond ownership: pierce rolls and the double first
        // step both depend on whether the shooter is this unit. Tests that free all units must
        // create the player again and repeat this call.
        SetPlayerUnit(player_);
    }
    void TearDown() override
    {
        // Units go first, while the rooms they stand in and the table rows they are made from
        // still exist.
        CUnitFreeAllUnits();
        SetPlayerUnit(nullptr);
        for (auto& r : world_.rooms)
        {
            // The level record may be the fixture's own townRoom_, so the room lets go of it
            // before its collision map is freed and before the fixture's members are destroyed.
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        SetGameType(3);
        DataTblsFreeAllTables();
    }

    // Turns a class name into its row number by reading the first column of the sample
    // missiles.txt. The map is built on the first call and kept for the whole process, so later
    // calls do no file work. It relies on the loader numbering the rows in file order: the name on
    // the file's second line is row 0, the one on the third line is row 1.
    static std::int32_t Class(const char* name)
    {
        static const std::map<std::string, std::int32_t> rows = []
        {
            std::map<std::string, std::int32_t> out;
            std::ifstream in(SampleDataFolderOfTests() + "/data/global/excel/missiles.txt");
            std::string line;
            // Drops the heading line, so that counting starts at the first data row.
            std::getline(in, line);
            // The row number rises for every line read, even if emplace refuses a repeated name;
            // the first row of that name keeps the entry and the rows after it keep their right
            // numbers.
            for (std::int32_t row = 0; std::getline(in, line); ++row)
                out.emplace(line.substr(0, line.find('\t')), row);
            return out;
        }();
        // An unknown name fails the test without stopping it and yields -1, a class that creation
        // refuses, so the test goes on with a null missile.
        const auto it = rows.find(name);
        EXPECT_NE(it, rows.end()) << name;
        return it == rows.end() ? -1 : it->second;
    }
    // A row reset to a plain bolt: step only, no sounds, lights, children or explosions.
    static MissilesRecord* Plain(const char* name) { return PlainRow(Class(name)); }
    // Casts away the const of the loaded record and writes to the table itself, so missiles
    // created later see the change. Each call resets the row again: set further fields after the
    // last call for that class, or they are lost. Fields not listed here, such as nParam, nTrans,
    // szCelFile and wHitSubMissile, keep the value they had.
    static MissilesRecord* PlainRow(std::int32_t cls)
    {
        auto* r = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls));
        // Assigned, not or-ed: this clears pierce, slow and the other flags a former test step
        // set, and leaves just the permission to exist in town.
        r->wFlags = MISSILES_FLAG_TOWN;
        r->wCltDoFunc = 1;
        r->wCltHitFunc = 0;
        r->wTravelSound = r->wHitSound = r->wExplosionMissile = kNone;
        for (auto& s : r->wCltSubMissile)
            s = kNone;
        for (auto& s : r->wCltHitSubMissile)
            s = kNone;
        std::memset(r->nCltParam, 0, sizeof r->nCltParam);
        std::memset(r->nCltHitParam, 0, sizeof r->nCltHitParam);
        // Constant speed. Creation takes 75 % of the velocity, so 16 becomes 16 x 256 x 75 / 100 =
        // 3072 in 8.8; a frame moves 3072 x 16 = 49152 in 16.16, or 0.75 subtile. The distances
        // and frame counts in the tests below are built on this step.
        r->nVel = 16, r->nVelLev = 0, r->nMaxVel = 16, r->nAccel = 0;
        // Forty frames of life whatever the level, long enough that children counted a few frames
        // after their birth are still there.
        r->nRange = 40, r->nLevRange = 0;
        r->nActivate = 0, r->nInitSteps = 0, r->nLoopAnim = 0, r->nSubLoop = 0;
        r->nAnimLen = 8, r->nAnimSpeed = 16;
        // Collide type 2 is one of those that hit monsters, and CollideKill lets the first hit end
        // the missile. A test that wants a missile to pass units sets the type to 0.
        r->nCollideType = 2, r->nClientCol = 1, r->nCollideKill = 1, r->nCollideFriend = 0;
        r->nNextHit = 0, r->nNextDelay = 0, r->nAlwaysExplode = 0, r->nSize = 1;
        r->nLight = 0, r->nFlicker = 0, r->nCltSrcTown = 0;
        r->nRandStart = 0;
        return r;
    }

    // Creates a missile from its owner's position, at level 1. With the default flag it is aimed
    // at (tx, ty); tests of still missiles pass 0 for the point and the flags. The owner doubles
    // as the source and falls back to the current player. Null comes back when creation refuses,
    // so callers that read the missile check it or rely on a target within range.
    CUnit* Fire(const char* name, int tx, int ty, std::uint32_t flags = MISSILE_F_TARGET_XY,
                CUnit* owner = nullptr)
    {
        MissileCreateParams p;
        p.flags = flags;
        p.owner = owner ? owner : player_;
        p.source = p.owner;
        p.classId = Class(name);
        p.targetX = tx, p.targetY = ty;
        p.level = 1;
        return CreateClientMissile(p);
    }

    // Puts an attackable monster on the ground. The room is found by x / 40, so x must lie between
    // 0 and 119; x = 44 gives room 1. The test chooses the id, which matters wherever units are
    // visited in id order.
    CUnit* Monster(std::uint32_t id, int x, int y)
    {
        CUnit* u = CUnitCreateMonsterUnit(id, 0, x, y, 1, false);
        EXPECT_NE(u, nullptr);
        u->room = world_.rooms[static_cast<std::size_t>(x / 40)].get();
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return u;
    }

    // Looks the id up and compares pointers without reading through m, so it may be asked after
    // the missile is freed. For that reason the id has to be copied while the missile still lives.
    // Comparing both also rejects a new missile that happens to reuse the memory.
    static bool Alive(CUnit* m, std::uint32_t id) { return FindClientUnit(id, CUNIT_MISSILE) == m; }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            CUnitUpdateAll();
    }
    // Collects the live missiles of one class, or of every class when cls is negative. The walk
    // over the store is finished before the list is returned, so callers may remove the missiles
    // while looping over it. Sorted by id, the list is also in order of creation, as long as ids
    // are handed out upward.
    static std::vector<CUnit*> Live(std::int32_t cls)
    {
        struct Ctx
        {
            std::int32_t cls;
            std::vector<CUnit*> out;
        } ctx{cls, {}};
        // The callback is a plain function pointer and cannot capture, hence the class and the
        // result list travel through the context pointer.
        CUnitForEachLocal(
            CUNIT_MISSILE,
            [](CUnit* u, void* c)
            {
            auto* x = static_cast<Ctx*>(c);
            if (x->cls < 0 || u->classId == static_cast<std::uint32_t>(x->cls))
                x->out.push_back(u);
            },
            &ctx);
        // Bucket order follows ids; the digest wants one order in every run.
        std::sort(ctx.out.begin(), ctx.out.end(), [](CUnit* a, CUnit* b) { return a->id < b->id; });
        return ctx.out;
    }
    // Declares a room to be town by hanging a level with id 1 on it. The records are members of
    // the fixture, so the pointer stays good until TearDown clears it, and a second room can share
    // them.
    void MakeTown(int room)
    {
        town_.levelId = 1;
        townRoom_.level = &town_;
        world_.rooms[static_cast<std::size_t>(room)]->drlgRoom = &townRoom_;
    }

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
};
} // namespace

// ---------------------------------------------------------------- creation

TEST_F(ClientMissiles, CreationFromTheRecord)
{
    // Each case gives the requested velocity, the row's Vel and VelLev, the level, and the path
    // velocity that must come out. A requested velocity replaces the row's only when the velocity
    // flag is set.
    struct Case
    {
        const char* what;
        std::uint32_t flags;
        std::int32_t velocity, vel, velLev, level;
        std::int32_t pathVelocity; // 8.8, 75 % of the velocity
    };
    // The VelLev case runs 12 x 3 = 36, and 36 / 8 = 4 because the division drops the half; 16 + 4
    // = 20 then gives 20 x 256 x 75 / 100 = 3840. The second and third cases ask for the same
    // speed in two units, 10 whole or 2560 in 8.8, and both end at 1920.
    const Case cases[] = {
        {"the row's velocity", MISSILE_F_TARGET_XY, 0, 16, 0, 1, 16 * 256 * 75 / 100},
        {"whole units given", MISSILE_F_TARGET_XY | MISSILE_F_VELOCITY, 10, 16, 0, 1, 10 * 256 * 75 / 100},
        {"8.8 given", MISSILE_F_TARGET_XY | MISSILE_F_VELOCITY | MISSILE_F_FINE_VELOCITY, 2560, 16, 0, 1, 1920},
        {"VelLev in eighths", MISSILE_F_TARGET_XY, 0, 16, 12, 3, (16 + 36 / 8) * 256 * 75 / 100},
        {"VelLev at level 0", MISSILE_F_TARGET_XY, 0, 16, 12, 0, 16 * 256 * 75 / 100},
    };
    for (const Case& c : cases)
    {
        // The row is reset on each pass, so a case's VelLev cannot leak into the next.
        MissilesRecord* r = Plain("mbolt");
        r->nVel = static_cast<std::uint8_t>(c.vel), r->nVelLev = static_cast<std::uint8_t>(c.velLev);
        MissileCreateParams p;
        p.flags = c.flags;
        p.owner = p.source = player_;
        p.classId = Class("mbolt");
        p.targetX = 40, p.targetY = 20;
        p.velocity = c.velocity;
        p.level = c.level;
        CUnit* m = CreateClientMissile(p);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(ClientMissileGetVelocity(m), c.pathVelocity) << c.what;
        EXPECT_EQ(ClientMissileGetLifetime(m), 40) << c.what;
        EXPECT_EQ(FindLinkedUnit(m), player_) << c.what;
        EXPECT_EQ(ClientMissileGetLevel(m), c.level) << c.what;
    }
}

// The owner's state 87 and its stat 161 of 50 act on the missile at creation: life 40 becomes 120,
// and 4096 is halved to 2048 before the 75 % are taken, leaving 1536. The last check keeps the
// slowed owner and takes away only the row's flag, which shows that both sides are needed.
TEST_F(ClientMissiles, SlowingTriplesTheLifeAndHalvesTheSpeed)
{
    MissilesRecord* r = Plain("mbolt");
    r->wFlags |= MISSILES_FLAG_CAN_SLOW;
    CUnitSetStateBit(player_, 87, true);
    CStatsSetUnitStat(player_, 161, 50);
    CUnit* m = Fire("mbolt", 40, 20);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ClientMissileGetLifetime(m), 120);
    EXPECT_EQ(ClientMissileGetVelocity(m), 16 * 256 / 2 * 75 / 100);
    r->wFlags &= ~MISSILES_FLAG_CAN_SLOW;
    EXPECT_EQ(ClientMissileGetLifetime(Fire("mbolt", 40, 20)), 40) << "a row that cannot slow";
}

TEST_F(ClientMissiles, TargetsResolveOnlyForMovingMissiles)
{
    Plain("mbolt");
    // Aimed at its own start: the point in front of the owner.
    CUnit* m = Fire("mbolt", 10, 20);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MissileGetData(m)->targetX, 11);
    EXPECT_EQ(MissileGetData(m)->targetY, 21);
    // A target unit on the owner's subtile: the same point, and the unit is dropped.
    CUnit* beside = Monster(50, 10, 20);
    // These parameters hold a target point and a target unit at once. The unit wins: with the
    // monster moved to x = 25 the missile aims at 25 and not at the given 30.
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = p.source = player_;
    p.targetUnit = beside;
    p.classId = Class("mbolt");
    p.targetX = 30, p.targetY = 30;
    m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MissileGetData(m)->targetX, 11);
    // Elsewhere a target unit is the target point.
    beside->x = 25;
    m = CreateClientMissile(p);
    EXPECT_EQ(MissileGetData(m)->targetX, 25);
    // 99 subtiles on an axis is the farthest target.
    EXPECT_NE(Fire("mbolt", 10 + 99, 20), nullptr);
    // The limit is inclusive and is checked on each axis: a distance of 99 is accepted, 100 along
    // x or along y is refused.
    EXPECT_EQ(Fire("mbolt", 10 + 100, 20), nullptr);
    EXPECT_EQ(Fire("mbolt", 10, 20 + 100), nullptr);
    // A still missile keeps its point (its own start) and knows no limit.
    Plain("mbolt")->nVel = 0;
    // The target x of 310 lies beyond the last room, which ends at 119. The missile itself starts
    // at the owner, so creation still succeeds.
    m = Fire("mbolt", 10 + 300, 20, MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MissileGetData(m)->targetX, 310);
    EXPECT_EQ(ClientMissileGetLifetime(m), 40) << "time to target means nothing to it";
    m = Fire("mbolt", 10, 20);
    EXPECT_EQ(MissileGetData(m)->targetX, 10) << "no point in front";
}

TEST_F(ClientMissiles, RefusalsComeBeforeTheUnit)
{
    Plain("mbolt");
    // The local id counter tells whether a refusal had already taken an id for a unit. Four
    // refusals follow and at most two of them may have moved it.
    const std::uint32_t before = CUnitNextLocalId();
    MissileCreateParams p;
    // The row count is the first number past the table; together with -1 it covers both ends of
    // the class range.
    p.classId = DataTblsGetMissilesCount();
    p.flags = MISSILE_F_AT_XY;
    EXPECT_EQ(CreateClientMissile(p), nullptr);
    p.classId = -1;
    EXPECT_EQ(CreateClientMissile(p), nullptr);
    p.classId = Class("mbolt");
    p.flags = 0;
    EXPECT_EQ(CreateClientMissile(p), nullptr) << "no source";
    p.flags = MISSILE_F_AT_XY;
    p.owner = player_;
    // Far outside the three rooms, so no room can be found for the start point although owner,
    // flags and class are fine.
    p.x = 500, p.y = 500;
    EXPECT_EQ(CreateClientMissile(p), nullptr) << "in no room";
    EXPECT_LE(CUnitNextLocalId(), before + 2);
}

TEST_F(ClientMissiles, TimeToTargetArcsAndTheRandomDirection)
{
    Plain("mbolt");
    // 30 subtiles at 3072 a frame (8.8): 30 x 65536 / (3072 x 16) = 40 frames.
    CUnit* m = Fire("mbolt", 40, 20, MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 40);
    // Half the distance takes half the time: 15 x 65536 / (3072 x 16) = 20 frames. Only the life
    // is shortened, so the activation frame still shows the row's 40.
    m = Fire("mbolt", 25, 20, MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET);
    EXPECT_EQ(ClientMissileGetLifetime(m), 20);
    EXPECT_EQ(ClientMissileGetActivateFrame(m), 40) << "the activation frame stays";

    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY | MISSILE_F_ARC;
    p.owner = p.source = player_;
    p.classId = Class("mbolt");
    p.targetX = 40, p.targetY = 27;
    p.arcHeight = 30;
    m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    // An arcing missile takes its direction from the sum of its target coordinates and not from
    // the angle to the target: 40 + 27 = 67, and 67 & 63 = 3.
    EXPECT_EQ(ClientMissileGetDirection(m), (40 + 27) & 63);
    EXPECT_LT(MissileGetData(m)->motion.height, 30) << "one motion step at creation";

    p.flags = MISSILE_F_TARGET_XY | MISSILE_F_RANDOM_DIRECTION;
    m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    // Repeats the draw from the missile's own recorded seed. It matches only while the direction
    // is the first number creation takes from that seed; a draw added in front of it would break
    // this check.
    Seed seed;
    SeedSet(&seed, m->initSeed, SEED_START_HIGH);
    EXPECT_EQ(ClientMissileGetDirection(m), static_cast<std::int32_t>(SeedStep(&seed) & 63));
}

// Stat 328 on the missile holds how many units it may still pass. The owner's stat 156 switches
// piercing on for the other player, while the current player's chance is set through stat 166.
TEST_F(ClientMissiles, PierceCountsByWhoseShotItIs)
{
    MissilesRecord* r = Plain("mbolt");
    r->wFlags |= MISSILES_FLAG_PIERCE;
    // A second player who is not the current one; its own stats decide nothing more than whether
    // it pierces, and the count is then a fixed 4.
    CUnit* other = CUnitCreateSimple(2, 0, 12, 20, "Other");
    other->room = player_->room;
    CStatsSetUnitStat(other, 156, 1);
    EXPECT_EQ(CStatsGetUnitStat(Fire("mbolt", 40, 20, MISSILE_F_TARGET_XY, other), 328), 4)
        << "another player's always 4";
    // The current player's rolls come from its shot counter, chance 30.
    CStatsSetUnitStat(player_, 166, 30);
    // Rebuilds the expected count by hand: seed with the shot counter, then count draws below 30
    // out of 100 until the first miss or until 4. The counter is written again in each pass, so a
    // pass does not depend on what the shot before it left there.
    for (std::uint32_t counter : {0u, 1u, 7u, 12345u})
    {
        CStatsSetUnitStat(player_, 328, static_cast<std::int32_t>(counter));
        Seed seed;
        SeedInitLow(&seed, counter);
        std::int32_t expect = 0;
        while (expect < 4 && SeedStep(&seed) % 100u < 30u)
            ++expect;
        EXPECT_EQ(CStatsGetUnitStat(Fire("mbolt", 40, 20), 328), expect) << counter;
    }
    CStatsSetUnitStat(player_, 166, 0);
    CStatsSetUnitStat(player_, 328, 0);
    EXPECT_EQ(CStatsGetUnitStat(Fire("mbolt", 40, 20), 328), 0) << "no chance, no count";
}

TEST_F(ClientMissiles, TheLightsSwitchAndForcedLight)
{
    MissilesRecord* r = Plain("mbolt");
    // Light needs a radius in the row, the global option and the absence of the no-light flag; the
    // checks below remove these one at a time.
    r->nLight = 20, r->nRed = 255;
    EXPECT_TRUE(MissileGetData(Fire("mbolt", 40, 20))->light.on);
    EXPECT_EQ(MissileGetData(Fire("mbolt", 40, 20))->light.radius, 20);
    EXPECT_FALSE(MissileGetData(Fire("mbolt", 40, 20, MISSILE_F_TARGET_XY | MISSILE_F_NO_LIGHT))->light.on);
    SetLightQualityOption(false);
    EXPECT_FALSE(MissileGetData(Fire("mbolt", 40, 20))->light.on);
    SetLightQualityOption(true);
    r->nLight = 0;
    MissileCreateParams p;
    p.flags = MISSILE_F_TARGET_XY;
    p.owner = p.source = player_;
    p.classId = Class("mbolt");
    p.targetX = 40, p.targetY = 20;
    EXPECT_FALSE(MissileGetData(CreateClientMissile(p))->light.on);
    // Forcing turns the light on even for a row with no radius, and the radius then stays 0. The
    // light data is copied before it is checked, so both checks look at the same missile.
    p.forceLight = 1;
    const CMissileLight light = MissileGetData(CreateClientMissile(p))->light;
    EXPECT_TRUE(light.on);
    EXPECT_EQ(light.radius, 0);
}

TEST_F(ClientMissiles, LiveMissilesStopAtTheirBound)
{
    // Still missiles, and no frame is run in the loop, so none of them can fly off, collide or run
    // out of life while the bound is being filled.
    Plain("mbolt")->nVel = 0;
    std::uint32_t made = 0;
    for (std::uint32_t i = 0; i < CLIENT_MISSILE_MAX + 100; ++i)
        made += Fire("mbolt", 0, 0, 0) != nullptr;
    // Creation answers null from the bound on: of CLIENT_MISSILE_MAX + 100 attempts the last 100
    // fail, and each of them is counted as refused.
    EXPECT_EQ(made, CLIENT_MISSILE_MAX);
    EXPECT_EQ(ClientMissileCount(), CLIENT_MISSILE_MAX);
    EXPECT_EQ(ClientMissileRefusedCount(), 100u);
}

// ---------------------------------------------------------------- the step

TEST_F(ClientMissiles, FliesAtTheServersSpeedAndAgesOneFrameAFrame)
{
    // The server's own missile test of this row moves 16 x 3072 in 16.16 a frame.
    Plain("mbolt");
    CUnit* m = Fire("mbolt", 40, 20);
    // The 16.16 position is taken before the first frame. Eight frames add 8 x 49152 = 393216,
    // which is exactly 6 subtiles, and the unit's whole coordinate must be the upper half of the
    // precise one.
    const std::uint32_t x0 = ClientMissileGetPreciseX(m);
    Frames(8);
    EXPECT_EQ(ClientMissileGetPreciseX(m) - x0, 8u * 16u * 3072u);
    EXPECT_EQ(m->y, 20);
    EXPECT_EQ(m->x, static_cast<std::int32_t>((x0 + 8u * 16u * 3072u) >> 16));
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 32);
}

TEST_F(ClientMissiles, WaitingMissilesMoveButNeitherAnimateNorCollide)
{
    // Two separate waits: Activate holds back animation and collision, InitSteps holds back only
    // the drawing. Setting them to different values shows which one governs what.
    MissilesRecord* r = Plain("mbolt");
    r->nActivate = 5;
    r->nInitSteps = 3;
    // The monster stands two subtiles ahead, and four waiting frames carry the missile three
    // subtiles, so it has gone past the monster before it can collide.
    Monster(60, 12, 20);
    CUnit* m = Fire("mbolt", 40, 20);
    const std::uint32_t id = m->id;
    EXPECT_TRUE(m->flags2 & CUNIT_F2_MISSILE_HIDDEN);
    const std::uint32_t x0 = ClientMissileGetPreciseX(m);
    Frames(4);
    EXPECT_TRUE(Alive(m, id)) << "passes the monster while waiting";
    EXPECT_GT(ClientMissileGetPreciseX(m), x0);
    // The animation position belongs to the missile's body unit, not to the missile, and counts in
    // 8.8 frames.
    EXPECT_EQ(MissileGetData(m)->body->framePos, 0);
    EXPECT_TRUE(m->flags2 & CUNIT_F2_MISSILE_HIDDEN);
    Frames(2);
    EXPECT_GT(MissileGetData(m)->body->framePos, 0) << "active from the fifth frame";
    EXPECT_FALSE(m->flags2 & CUNIT_F2_MISSILE_HIDDEN) << "older than InitSteps";
    // Activate 0: active and animating from the first frame.
    r->nActivate = 0;
    CUnit* n = Fire("mbolt", 10, 40);
    Frames(1);
    EXPECT_GT(MissileGetData(n)->body->framePos, 0);
}

TEST_F(ClientMissiles, TownRulesRemoveOrShorten)
{
    MakeTown(0);
    MissilesRecord* r = Plain("mbolt");
    // Creation does not look at this flag. The missile is made and is taken away by its first
    // step, so its id can still be read here.
    r->wFlags &= ~MISSILES_FLAG_TOWN;
    CUnit* m = Fire("mbolt", 40, 20);
    const std::uint32_t id = m->id;
    Frames(1);
    EXPECT_FALSE(Alive(m, id)) << "a missile the row forbids in town";
    // The owner in town cuts a long life to CltSrcTown frames.
    r->wFlags |= MISSILES_FLAG_TOWN;
    // The owner stands in town, so the first step replaces the 51 frames by CltSrcTown's 10.
    // Without the town rule the same step would leave 50, as the last case shows.
    r->nRange = 51, r->nCltSrcTown = 10;
    r->nVel = 0;
    m = Fire("mbolt", 0, 0, 0);
    Frames(1);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 10);
    EXPECT_EQ(MissileGetData(m)->body->framePos, 256) << "AnimLen 8 is not above 10: one plain frame";
    // When the animation is longer than the shortened life it is moved ahead, so that its last ten
    // frames are the ones shown: (20 - 10) x 256 = 2560.
    r->nAnimLen = 20;
    m = Fire("mbolt", 0, 0, 0);
    Frames(1);
    EXPECT_EQ(MissileGetData(m)->body->framePos, (20 - 10) * 256);
    // An owner outside town leaves the life as it is.
    world_.rooms[0]->drlgRoom = nullptr;
    m = Fire("mbolt", 0, 0, 0);
    Frames(1);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 50);
}

TEST_F(ClientMissiles, TheCurrentPlayersShotStepsTwiceInItsFirstFrameInSinglePlayer)
{
    Plain("mbolt");
    // Under type 0 the first frame takes the life from 40 to 38 and each later frame takes one.
    // The option is put back before the joined-game half so that the same shot can be compared.
    SetGameType(0);
    CUnit* m = Fire("mbolt", 40, 20);
    Frames(1);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 38);
    Frames(1);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 37);
    SetGameType(3);
    m = Fire("mbolt", 40, 20);
    Frames(1);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 39) << "joined games step once";
}

TEST_F(ClientMissiles, AWallEndsItForcedAndTheEndOfLifeExplodesOnlyWhenAsked)
{
    MissilesRecord* r = Plain("mbolt");
    MissilesRecord* boom = Plain("msub");
    // The explosion stays where it appears and has the plain row's 40 frames, so it can still be
    // counted after the frames run here.
    boom->nVel = 0;
    r->wExplosionMissile = static_cast<std::uint16_t>(Class("msub"));
    // Blocks the subtile (14, 20), four ahead of the player. Six frames cover 4.5 subtiles, enough
    // to run into it.
    CollisnSetMaskAt(world_.rooms[0].get(), 14, 20, 0x4);
    CUnit* m = Fire("mbolt", 40, 20);
    const std::uint32_t id = m->id;
    Frames(6);
    EXPECT_FALSE(Alive(m, id));
    EXPECT_EQ(Live(Class("msub")).size(), 1u) << "a forced end explodes";
    // Out of frames in the open: only with AlwaysExplode.
    r->nRange = 3;
    for (int always : {0, 1})
    {
        r->nAlwaysExplode = static_cast<std::uint8_t>(always);
        // The explosion of the wall case is still alive, so the count is taken as a difference.
        // The shot goes along y, away from the blocked subtile, which leaves running out of life
        // as its only end.
        const std::size_t before = Live(Class("msub")).size();
        Fire("mbolt", 10, 40);
        Frames(3);
        EXPECT_EQ(Live(Class("msub")).size() - before, static_cast<std::size_t>(always));
    }
}

TEST_F(ClientMissiles, EachCollideTypeHitsWhatItsFilterAccepts)
{
    struct Case
    {
        std::uint8_t collideType;
        bool hitsMonster;
    };
    // Only types 2, 3, 5 and 8 among those listed stop at the monster; with the others the missile
    // must still be flying after it has passed x = 16.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false},
                         Case{5, true}, Case{6, false}, Case{8, true}})
    {
        // Removes the monster and any missile of the former case. The player is a unit too and is
        // freed with them, so it must be made again before player_ is used, and named as the
        // current player.
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(1, 0, 10, 20, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        Plain("mbolt")->nCollideType = c.collideType;
        Monster(70, 16, 20);
        CUnit* m = Fire("mbolt", 40, 20);
        const std::uint32_t id = m->id;
        Frames(8); // 0.75 subtiles a frame: past the monster's reach
        EXPECT_EQ(!Alive(m, id), c.hitsMonster) << int(c.collideType);
    }
    // Players take hostile monsters of alignment 2 without further tests.
    Plain("mbolt")->nCollideType = 1;
    CUnit* wild = Monster(71, 16, 30);
    wild->flags1 &= ~(CUNIT_F1_ATTACKABLE | 0x8u);
    // The filter is called on its own here, without a missile: the context holds the owner and the
    // row, and the missile pointer is null.
    const MissileFilterContext ctx{nullptr, player_, Plain("mbolt")};
    EXPECT_FALSE(ClientMissileCollideFilter(1)(wild, ctx));
    CStatsSetUnitStat(wild, 172, 2);
    EXPECT_TRUE(ClientMissileCollideFilter(1)(wild, ctx));
}

// ---------------------------------------------------------------- the end

TEST_F(ClientMissiles, PiercingPassesAsManyUnitsAsItsCount)
{
    // With CollideKill 1 the missile lives on its pierce count; with 0 a collision does not end
    // it, so it outlives all four monsters.
    for (std::uint8_t kill : {1, 0})
    {
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(1, 0, 10, 20, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        MissilesRecord* r = Plain("mbolt");
        r->wFlags |= MISSILES_FLAG_PIERCE | MISSILES_FLAG_LAST_COLLIDE;
        r->nCollideKill = kill;
        CStatsSetUnitStat(player_, 156, 1);
        CUnit* m = Fire("mbolt", 40, 20);
        // Overwrites the count that creation gave, so the outcome does not rest on pierce rolls:
        // two units are passed, and the third of the four ends the missile.
        CStatsSetUnitStat(m, 328, 2);
        const std::uint32_t id = m->id;
        for (int x : {13, 16, 19, 22})
            Monster(100 + static_cast<std::uint32_t>(x), x, 20);
        std::vector<std::int32_t> counts;
        // Twenty frames carry the missile 15 subtiles, beyond the last monster at x = 22. The
        // second Alive check is needed because the frame just run may have freed m, and its stats
        // may only be read while it lives.
        for (int f = 0; f < 20 && Alive(m, id); ++f)
        {
            Frames(1);
            if (Alive(m, id))
                counts.push_back(CStatsGetUnitStat(m, 328));
        }
        if (kill)
        {
            EXPECT_FALSE(Alive(m, id)) << "ends at the third unit";
            EXPECT_EQ(counts.back(), 0);
            EXPECT_NE(std::find(counts.begin(), counts.end(), 1), counts.end());
        }
        else
            EXPECT_TRUE(Alive(m, id)) << "CollideKill 0 flies on";
    }
}

TEST_F(ClientMissiles, NextHitProtectsAUnitForItsDelay)
{
    MissilesRecord* r = Plain("mbolt");
    // NextHit puts state 86 on a unit that was hit, for NextDelay frames. Until then another
    // missile's end on that unit does nothing: it answers null and the missile stays.
    r->nNextHit = 1, r->nNextDelay = 10;
    CUnit* target = Monster(80, 16, 20);
    CUnit* a = Fire("mbolt", 40, 20);
    const std::uint32_t aid = a->id;
    Frames(8);
    ASSERT_FALSE(Alive(a, aid));
    EXPECT_TRUE(CUnitHasState(target, 86));
    CUnit* b = Fire("mbolt", 40, 20);
    const std::uint32_t bid = b->id;
    EXPECT_EQ(ClientMissileEnd(b, target, false), nullptr);
    EXPECT_TRUE(Alive(b, bid)) << "ignored within the delay";
    // The second missile would otherwise reach the same target during the next ten frames and
    // could protect it anew.
    ClientMissileRemove(b);
    Frames(10);
    EXPECT_FALSE(CUnitHasState(target, 86)) << "the protection ends";
}

TEST_F(ClientMissiles, TheExplosionTakesTheMissilesPlaceAndDirection)
{
    MissilesRecord* r = Plain("mbolt");
    Plain("msub")->nVel = 0;
    r->wExplosionMissile = static_cast<std::uint16_t>(Class("msub"));
    CUnit* m = Fire("mbolt", 40, 27);
    Frames(3);
    // Values that flight along a plain path would not produce, so finding them on the explosion
    // proves they were copied from the missile.
    MissileGetData(m)->motion.offsetX = 3;
    MissileGetData(m)->motion.height = 12;
    // Read before the end, because the end frees the missile and only the explosion is left to
    // ask.
    const std::int32_t direction = ClientMissileGetDirection(m);
    CUnit* e = ClientMissileEnd(m, nullptr, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(MissileGetData(e)->motion.offsetX, 3);
    EXPECT_EQ(MissileGetData(e)->motion.height, 12);
    EXPECT_EQ(PathGetNewDirection(UnitsGetPath(MissileGetData(e)->body)), direction);
}

TEST_F(ClientMissiles, AHitFunctionAnsweringZeroLeavesTheMissileAsItWas)
{
    MissilesRecord* r = Plain("mbolt");
    // The function spawns its child first and then answers 0 for a unit, so the child exists
    // although the missile was not ended. Called without a unit it answers 1, and the missile
    // goes.
    r->wCltHitFunc = 24; // spawns and refuses units
    r->wCltHitSubMissile[0] = static_cast<std::uint16_t>(Class("msub"));
    Plain("msub")->nVel = 0;
    CUnit* target = Monster(90, 16, 20);
    CUnit* m = Fire("mbolt", 40, 20);
    const std::uint32_t id = m->id;
    EXPECT_EQ(ClientMissileEnd(m, target, false), nullptr);
    EXPECT_TRUE(Alive(m, id));
    EXPECT_EQ(Live(Class("msub")).size(), 1u);
    // The null answer here does not mean the missile survived: the end returns the explosion it
    // made, and a plain row has none. Whether the missile is gone has to be asked by its id.
    EXPECT_EQ(ClientMissileEnd(m, nullptr, true), nullptr);
    EXPECT_FALSE(Alive(m, id)) << "without a unit it answers 1";
}

// ---------------------------------------------------------------- the tables

TEST_F(ClientMissiles, EmptyAndOutOfRangeDoNumbersNeitherMoveNorAge)
{
    // Zero, holes in the table, the edge at 90 and 91, and the largest 16-bit value: each must
    // find no function. The step then does nothing at all, so position and frames left stay as
    // they were.
    for (std::uint16_t n : {std::uint16_t(0), std::uint16_t(69), std::uint16_t(90), std::uint16_t(91),
                            std::uint16_t(0xFFFF), std::uint16_t(70)})
    {
        Plain("mbolt")->wCltDoFunc = n;
        CUnit* m = Fire("mbolt", 40, 20);
        const std::uint32_t x0 = ClientMissileGetPreciseX(m);
        Frames(3);
        EXPECT_EQ(ClientMissileGetPreciseX(m), x0) << n;
        EXPECT_EQ(ClientMissileGetCurrentFrame(m), 40) << n;
        ClientMissileRemove(m);
    }
    for (std::int32_t n = 1; n <= 90; ++n)
        EXPECT_EQ(ClientMissileDoFunction(n) != nullptr, n <= 68) << n;
    // The numbers that must have a hit function; every other number from 1 to 80 must have none. A
    // function added to or dropped from the table has to be entered here as well.
    const std::vector<std::int32_t> hits{1,  2,  3,  4,  9,  10, 12, 13, 14, 16, 18, 19, 24, 25, 26, 28,
                                         29, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46,
                                         47, 48, 50, 51, 52, 53, 54, 55, 56, 57, 60, 61, 62, 63, 64};
    for (std::int32_t n = 1; n <= 80; ++n)
        EXPECT_EQ(ClientMissileHitFunction(n) != nullptr, std::count(hits.begin(), hits.end(), n) == 1) << n;
    EXPECT_EQ(ClientMissileHitFunction(5), nullptr);
    EXPECT_EQ(ClientMissileHitFunction(65), nullptr);
    EXPECT_EQ(ClientMissileHitFunction(81), nullptr);
    EXPECT_NE(ClientMissileHitFunction(2), nullptr);
    // Two numbers share one function, so a change to either changes both.
    EXPECT_EQ(ClientMissileHitFunction(4), ClientMissileHitFunction(30));
}

TEST_F(ClientMissiles, TrailsAndSpawnersMakeTheirChildren)
{
    // The children stand still and live 100 frames, so none is lost between the first one and the
    // count.
    MissilesRecord* child = Plain("msub");
    child->nVel = 0, child->nRange = 100;
    const std::uint16_t sub = static_cast<std::uint16_t>(Class("msub"));
    // 23: endless; 6: one child per subtile entered.
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 6;
    r->wCltSubMissile[0] = sub;
    CUnit* m = Fire("mbolt", 40, 20);
    const std::int32_t x0 = m->x;
    Frames(5);
    // Each frame looks at the subtile the last frame's move entered.
    const std::int32_t entered = m->x - x0;
    // One more frame lets the trail react to the last subtile entered. Five frames move 3.75
    // subtiles, so at least three new ones have been seen by then.
    Frames(1);
    EXPECT_EQ(static_cast<std::int32_t>(Live(Class("msub")).size()), entered);
    EXPECT_GE(entered, 3);
    for (CUnit* c : Live(Class("msub")))
        EXPECT_EQ(ClientMissileGetLifetime(c), 100) << "the child's own Range";
    ClientMissileRemove(m);
    for (CUnit* c : Live(Class("msub")))
        ClientMissileRemove(c);

    r = Plain("mbolt");
    r->wCltDoFunc = 23;
    m = Fire("mbolt", 40, 20);
    // With 99 frames left the step winds the life up, and one frame later 499 are left, so the
    // missile does not run out while its function runs.
    ClientMissileSetCurrentFrame(m, 99);
    Frames(1);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 499);
    ClientMissileRemove(m);

    // 4: count children toward points at least r away on both axes.
    r = Plain("mbolt");
    r->wCltDoFunc = 4;
    r->nVel = 0;
    // The second parameter is the number of children and the third the smallest distance r. The
    // missile sits at (10, 20), so each child's target must be at least 2 away from 10 in x and
    // from 20 in y.
    r->nCltParam[0] = 0, r->nCltParam[1] = 3, r->nCltParam[2] = 2;
    r->wCltSubMissile[0] = sub;
    child->nVel = 8;
    m = Fire("mbolt", 0, 0, 0);
    Frames(1);
    const auto kids = Live(Class("msub"));
    EXPECT_EQ(kids.size(), 3u);
    for (CUnit* c : kids)
    {
        EXPECT_GE(std::abs(MissileGetData(c)->targetX - 10), 2);
        EXPECT_GE(std::abs(MissileGetData(c)->targetY - 20), 2);
    }
}

TEST_F(ClientMissiles, HitPatternsByNumber)
{
    const std::uint16_t sub = static_cast<std::uint16_t>(Class("msub"));
    // Reading the cases: circle 4 with a step of 4 places 64 / 4 = 16 children, and a step of 0
    // counts as 1 and gives all 64. Pattern 2 with par1 = 2 adds a second ring that takes every
    // second of its 16 points, hence 16 + 8.
    struct Case
    {
        std::uint16_t hit;
        std::int32_t par1, par2;
        std::size_t children;
    };
    // Rings of 16 points by stride, and a second ring; circles of 64 by step; eight ways.
    for (const Case c : {Case{2, 0, 1, 16}, Case{2, 0, 4, 4}, Case{2, 2, 1, 16 + 8}, Case{63, 1, 0, 8 + 15},
                         Case{4, 4, 0, 16}, Case{4, 0, 0, 64}, Case{30, 1, 0, 64}, Case{64, 2, 0, 4},
                         Case{64, 0, 0, 8}, Case{55, 0, 0, 1}, Case{19, 0, 0, 1}})
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        MissilesRecord* child = Plain("msub");
        child->nVel = 0;
        // The plain reset does not touch nParam, so the child's two values are written for each
        // case.
        child->nParam[0] = 4, child->nParam[1] = 2;
        MissilesRecord* r = Plain("mbolt");
        r->wCltHitFunc = c.hit;
        r->wCltHitSubMissile[0] = sub;
        r->nCltHitParam[0] = c.par1, r->nCltHitParam[1] = c.par2;
        CUnit* m = Fire("mbolt", 40, 20);
        // A forced end with no unit calls the hit function. No frame is run before the count, so
        // the children cannot age, move or collide first.
        ClientMissileEnd(m, nullptr, true);
        EXPECT_EQ(Live(Class("msub")).size(), c.children) << c.hit << " " << c.par1 << " " << c.par2;
    }
}

TEST_F(ClientMissiles, SteeringAndTimedSpawners)
{
    const std::uint16_t sub = static_cast<std::uint16_t>(Class("msub"));
    Plain("msub")->nVel = 0;
    // 60: on even ages it circles (first, second): at (70, 20) around (60, 20), toward (70, 10).
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 60;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = player_;
    p.classId = Class("mbolt");
    p.x = 70, p.y = 20, p.targetX = 72, p.targetY = 20;
    CUnit* m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    // The two values hold the centre of the circle. They are set after creation and before the
    // first frame, since the very first step, at age 0, already steers by them.
    ClientMissileSetValue40(m, 60);
    ClientMissileSetValue44(m, 20);
    Frames(1);
    EXPECT_EQ(MissileGetData(m)->targetX, 70);
    EXPECT_EQ(MissileGetData(m)->targetY, 10);
    ClientMissileRemove(m);

    // 67: one child of each class at the age its parameter names.
    r = Plain("mbolt");
    r->wCltDoFunc = 67, r->nVel = 0;
    r->wCltSubMissile[0] = r->wCltSubMissile[1] = sub;
    r->nCltParam[0] = 2, r->nCltParam[1] = 5;
    m = Fire("mbolt", 0, 0, 0);
    std::vector<std::size_t> counts;
    // The list index is the missile's age. With parameters 2 and 5 the first child shows up in
    // entry 2 and the second in entry 5, and both stay because they outlive the loop.
    for (int f = 0; f < 7; ++f)
    {
        Frames(1);
        counts.push_back(Live(Class("msub")).size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 1, 1, 1, 2, 2}));
    ClientMissileRemove(m);

    // 28: four at the owner's sides at age P1.
    r = Plain("mbolt");
    r->wCltDoFunc = 28, r->nVel = 0, r->nCltParam[0] = 1;
    r->wCltSubMissile[0] = sub;
    const std::size_t before = Live(Class("msub")).size();
    Fire("mbolt", 0, 0, 0);
    // The parameter names age 1, which is the second frame.
    Frames(2);
    EXPECT_EQ(Live(Class("msub")).size() - before, 4u);

    // 56: no usable pair ends the missile at once.
    r = Plain("mbolt");
    r->wCltDoFunc = 56;
    m = Fire("mbolt", 40, 20);
    const std::uint32_t id = m->id;
    Frames(1);
    EXPECT_FALSE(Alive(m, id));
}

TEST_F(ClientMissiles, MoreHitPatterns)
{
    const std::uint16_t sub = static_cast<std::uint16_t>(Class("msub"));
    // Clears all missiles, resets both rows and hands back the bolt's row. Changes to the child
    // row have to follow this call, because it sets that row back to standing still.
    auto fresh = [&]
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        MissilesRecord* child = Plain("msub");
        child->nVel = 0;
        return Plain("mbolt");
    };
    // 14: a split of three or four, each facing one of eight ways.
    MissilesRecord* r = fresh();
    r->wCltHitFunc = 14;
    r->wCltHitSubMissile[1] = sub;
    ClientMissileEnd(Fire("mbolt", 40, 20), nullptr, true);
    const std::size_t split = Live(Class("msub")).size();
    EXPECT_TRUE(split == 3 || split == 4) << split;
    // 60: one of each sub, the second lifted.
    r = fresh();
    r->wCltHitFunc = 60;
    r->wCltHitSubMissile[0] = r->wCltHitSubMissile[1] = sub;
    r->nCltHitParam[0] = 40;
    ClientMissileEnd(Fire("mbolt", 40, 20), nullptr, true);
    // Ordered by id, so entry 1 is the child that was made second, the one to be lifted.
    const auto lifted = Live(Class("msub"));
    ASSERT_EQ(lifted.size(), 2u);
    EXPECT_EQ(MissileGetData(lifted[1])->motion.height, 40);
    // 33: as many pieces as the first value, none aimed at its own start.
    r = fresh();
    r->wCltHitFunc = 33;
    r->wCltHitSubMissile[0] = sub;
    Plain("msub")->nVel = 4;
    CUnit* m = Fire("mbolt", 40, 20);
    // The first value is the number of pieces. The missile's position is saved before the end,
    // which frees it.
    ClientMissileSetValue40(m, 12);
    const std::int32_t x = m->x, y = m->y;
    ClientMissileEnd(m, nullptr, true);
    const auto pieces = Live(Class("msub"));
    EXPECT_EQ(pieces.size(), 12u);
    for (CUnit* c : pieces)
        EXPECT_FALSE(MissileGetData(c)->targetX == x && MissileGetData(c)->targetY == y);
    // 62: one toward a point within its radius.
    r = fresh();
    r->wCltHitFunc = 62;
    r->wCltHitSubMissile[0] = sub;
    r->nCltHitParam[0] = 3;
    Plain("msub")->nVel = 4;
    m = Fire("mbolt", 40, 20);
    const std::int32_t mx = m->x;
    ClientMissileEnd(m, nullptr, true);
    ASSERT_EQ(Live(Class("msub")).size(), 1u);
    EXPECT_LE(std::abs(MissileGetData(Live(Class("msub"))[0])->targetX - mx), 3);
}

// Two runs from the same seeds make the same children at the same places.
TEST_F(ClientMissiles, TheSameSeedsGiveTheSameChildren)
{
    // One complete run: an empty store, the same first local id, the same player and the same four
    // emitters, then 300 frames folded into one number. The number of missiles left is returned
    // with it, so runs that differ only in that are caught too.
    auto run = [this]
    {
        CUnitFreeAllUnits();
        // Restarts the local ids, so that anything derived from an id comes out alike in both
        // runs.
        CUnitSetLocalIdCounter(100);
        player_ = CUnitCreateSimple(1, 0, 30, 20, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        const std::uint16_t sub = static_cast<std::uint16_t>(Class("msub"));
        MissilesRecord* child = Plain("msub");
        child->nVel = 4, child->nRange = 12;
        child->nParam[0] = 6;
        MissilesRecord* spawner = Plain("mdo5");
        spawner->wCltDoFunc = 4, spawner->nVel = 0, spawner->nRange = 300;
        spawner->nCltParam[0] = 3, spawner->nCltParam[1] = 2, spawner->nCltParam[2] = 4;
        spawner->wCltSubMissile[0] = sub;
        MissilesRecord* trail = Plain("mdo6");
        trail->wCltDoFunc = 6, trail->nVel = 2, trail->nRange = 300;
        trail->wCltSubMissile[0] = trail->wCltSubMissile[1] = sub;
        trail->nCltParam[0] = 2;
        MissilesRecord* ring = Plain("mdo7");
        // The ring bolt lives 9 frames and explodes when its life ends. One is fired every tenth
        // frame, so its hit pattern of children is made again and again during the run.
        ring->wCltDoFunc = 1, ring->nVel = 0, ring->nRange = 9;
        ring->wCltHitFunc = 2, ring->nAlwaysExplode = 1;
        ring->wCltHitSubMissile[0] = sub;
        ring->nCltHitParam[1] = 1;
        MissilesRecord* scatter = Plain("mdo8");
        scatter->wCltDoFunc = 25, scatter->nVel = 0, scatter->nRange = 300;
        scatter->nCltParam[0] = 3, scatter->nCltParam[1] = 2, scatter->nCltParam[2] = 5;
        scatter->wCltSubMissile[0] = sub;
        Fire("mdo5", 0, 0, 0);
        Fire("mdo6", 60, 20);
        Fire("mdo8", 0, 0, 0);
        // Start value of a running hash: each value is xor-ed in and the result multiplied by the
        // 64-bit FNV prime, wrapping at 64 bits. The order counts, so the same missiles met in
        // another order give another digest; that is why Live sorts by id.
        std::uint64_t digest = 1469598103934665603ull;
        for (int f = 0; f < 300; ++f)
        {
            if (f % 10 == 0)
                Fire("mdo7", 0, 0, 0);
            Frames(1);
            for (CUnit* u : Live(-1))
                for (std::uint32_t v : {u->classId, ClientMissileGetPreciseX(u), ClientMissileGetPreciseY(u)})
                    digest = (digest ^ v) * 1099511628211ull;
        }
        return std::pair{digest, Live(-1).size()};
    };
    const auto first = run();
    // The variable is set only for the process started further down. That process has done one run
    // by now, writes its digest and leaves; without the return it would go on to start a process
    // of its own.
    if (const char* out = std::getenv("MX_MISSILE_DIGEST_OUT"))
    {
        // The child half of the fresh-process run: hand the digest back and stop.
        std::ofstream(out) << first.first << " " << first.second << "\n";
        return;
    }
    const auto second = run();
    EXPECT_EQ(first, second);
    // Two runs that make nothing would also agree, so a minimum of live missiles shows that the
    // digest covers something.
    EXPECT_GT(first.second, 10u);

    // The same digest from a process that has run nothing before.
    const std::string file = ::testing::TempDir() + "missile_digest.txt";
    // A file left over from an earlier run could otherwise be read as this run's answer.
    std::remove(file.c_str());
    // The link is resolved here, in the test process. Inside the shell's command it would name
    // another program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Runs this same test binary with the filter set to this one test. The variable stands in
    // front of the command and so holds only for that process, which takes over the rest of the
    // environment, the data folder setting among it.
    const std::string cmd = "MX_MISSILE_DIGEST_OUT='" + file + "' '" + self +
                            "' --gtest_filter=ClientMissiles.TheSameSeedsGiveTheSameChildren "
                            ">/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(file);
    std::uint64_t digest = 0;
    std::size_t live = 0;
    // Reading fails if the file is missing or incomplete, so a process that exited well but wrote
    // nothing does not pass.
    ASSERT_TRUE(in >> digest >> live);
    EXPECT_EQ(digest, first.first);
    EXPECT_EQ(live, first.second);
    std::remove(file.c_str());
}

// ---------------------------------------------------------------- the host's messages

TEST_F(ClientMissiles, AddMissileFloodsStayWithinTheBound)
{
    // With 500 frames of life and only 30 frames run during the flood, well-formed missiles pile
    // up instead of making room for new ones.
    Plain("mbolt")->nRange = 500;
    Seed seed;
    SeedInitLow(&seed, 99);
    for (int i = 0; i < 3000; ++i)
    {
        // A 32-byte message, number in the first byte, filled with little-endian fields. Every
        // third one has a drawn class and position, which may name no row and lie in no room; the
        // others use a known class between x = 10 and 29 on y = 20. The seed is fixed, so a
        // failure can be repeated.
        std::uint8_t m[32] = {0x73};
        const bool random = i % 3 == 0;
        WriteLe16(m + 5, static_cast<std::uint16_t>(random ? SeedStep(&seed) : Class("mbolt")));
        WriteLe32(m + 7, random ? SeedStep(&seed) % 200 : 10 + i % 20);
        WriteLe32(m + 11, random ? SeedStep(&seed) : 20);
        WriteLe32(m + 15, SeedStep(&seed) % 300);
        WriteLe32(m + 19, SeedStep(&seed) % 300);
        WriteLe16(m + 23, static_cast<std::uint16_t>(SeedStep(&seed)));
        m[25] = static_cast<std::uint8_t>(SeedStep(&seed));
        WriteLe32(m + 26, SeedStep(&seed) % 4);
        m[30] = static_cast<std::uint8_t>(SeedStep(&seed));
        m[31] = static_cast<std::uint8_t>(SeedStep(&seed));
        SCmdAddMissile(m, 32);
        // One frame per hundred messages lets handler and step alternate, so messages also arrive
        // while older missiles are moving and ending.
        if (i % 100 == 0)
            Frames(1);
    }
    EXPECT_LE(ClientMissileCount(), CLIENT_MISSILE_MAX);
    // The bound alone would also hold if every message were refused, so some missiles must have
    // been made.
    EXPECT_GT(ClientMissileCount(), 0u);
    Frames(64);
    EXPECT_LE(ClientMissileCount(), CLIENT_MISSILE_MAX);
}

// ---------------------------------------------------------------- more do-functions

TEST_F(ClientMissiles, AShakeMissileShakesForItsSecondsInThirds)
{
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 12, r->nVel = 0;
    // The first parameter is the amplitude and the second the length in seconds. On the rise, 5 x
    // 500 / 1000 = 2.5 is cut to 2, and the fall at 3500 ms gives the same.
    r->nCltParam[0] = 5, r->nCltParam[1] = 4;
    Fire("mbolt", 0, 0, 0);
    Frames(1);
    // 4 s: a rise of 1000 ms, a hold of 2000 ms and a fall of 1000 ms.
    EXPECT_EQ(ViewShakeAmplitudeAt(500), 2);
    EXPECT_EQ(ViewShakeAmplitudeAt(1000), 5);
    EXPECT_EQ(ViewShakeAmplitudeAt(2999), 5);
    EXPECT_EQ(ViewShakeAmplitudeAt(3500), 2);
    EXPECT_EQ(ViewShakeAmplitudeAt(4001), 0);
    // The shake belongs to the view, not to the missile, and would go on into whatever runs next.
    ViewStopShake();
    // Without seconds the missile is removed before it shakes anything.
    r->nCltParam[1] = 0;
    CUnit* m = Fire("mbolt", 0, 0, 0);
    const std::uint32_t id = m->id;
    Frames(1);
    EXPECT_FALSE(Alive(m, id));
}

TEST_F(ClientMissiles, TheTimedScatterWaitsLongerEarlyThanLate)
{
    MissilesRecord* child = Plain("msub");
    child->nVel = 0, child->nRange = 1000;
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 21, r->nVel = 0, r->nRange = 200;
    r->nCltParam[0] = 3;
    r->wCltSubMissile[0] = static_cast<std::uint16_t>(Class("msub"));
    Fire("mbolt", 0, 0, 0);
    // Ages at which the number of children changed. The children live 1000 frames, so the number
    // only rises and each change is a spawn. The expected list shows waits of 25 frames up to age
    // 125, of 10 up to 175, and of 3 after that.
    std::vector<int> ages;
    std::size_t seen = 0;
    for (int age = 0; age < 182; ++age)
    {
        Frames(1);
        const auto kids = Live(Class("msub"));
        if (kids.size() != seen)
            ages.push_back(age), seen = kids.size();
        for (CUnit* k : kids)
        {
            // The child carries its offset from the spawner in its two values. They are stored
            // unsigned and must be read as signed numbers, since half of the offsets are negative.
            // The parameter 3 bounds both axes.
            const auto dx = static_cast<std::int32_t>(ClientMissileGetValue40(k)),
                       dy = static_cast<std::int32_t>(ClientMissileGetValue44(k));
            EXPECT_TRUE(dx != 0 || dy != 0);
            EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 3);
        }
    }
    EXPECT_EQ(ages, (std::vector<int>{0, 25, 50, 75, 100, 125, 135, 145, 155, 165, 175, 178, 181}));
}

TEST_F(ClientMissiles, FollowersRideTheirOwnerWithoutAging)
{
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 43, r->nVel = 0;
    CUnit* m = Fire("mbolt", 0, 0, 0);
    const std::int32_t left = ClientMissileGetCurrentFrame(m);
    for (int i = 0; i < 5; ++i)
    {
        // The player is moved by hand and not by its path; the missile has to pick up the new
        // position within the same frame.
        player_->x = 12 + i;
        Frames(1);
        EXPECT_EQ(m->x, player_->x);
    }
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), left);
    // An inactive owner ends it.
    const std::uint32_t id = m->id;
    player_->flags1 |= CUNIT_F1_INACTIVE;
    Frames(1);
    EXPECT_FALSE(Alive(m, id));
}

TEST_F(ClientMissiles, HomingStepsTowardItsTarget)
{
    // The target is 10 away in x and 6 in y from the start at (20, 20). The step still goes 3
    // along each axis, because only the sign of each distance counts.
    CUnit* foe = Monster(7, 30, 26);
    MissilesRecord* r = Plain("mbolt");
    // Collide type 0 keeps the missile from hitting anything, so only the steering is seen.
    r->wCltDoFunc = 14, r->nVel = 4, r->nCollideType = 0;
    r->nCltParam[2] = 1, r->nCltParam[3] = 30, r->nCltParam[4] = 3;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = player_, p.classId = Class("mbolt");
    p.x = 20, p.y = 20, p.targetUnit = foe;
    CUnit* m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    Frames(1);
    // Three subtiles along the sign of each axis toward the unit.
    EXPECT_EQ(MissileGetData(m)->targetX, m->x + 3);
    EXPECT_EQ(MissileGetData(m)->targetY, m->y + 3);
}

// ---------------------------------------------------------------- scripted sequences

TEST_F(ClientMissiles, TheOrbitScriptMakesItsPiecesOnItsFrames)
{
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 31, r->nVel = 0, r->nRange = 400;
    for (std::int32_t cls : {340, 339, 150})
        PlainRow(cls)->nRange = 500, PlainRow(cls)->nVel = 0, PlainRow(cls)->wCltDoFunc = 0;
    PlainRow(339)->nVel = 4;
    PlainRow(150)->nVel = 4;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = player_, p.classId = Class("mbolt");
    p.x = 60, p.y = 20;
    ASSERT_NE(CreateClientMissile(p), nullptr);
    std::vector<int> orbit, smoke, sparks;
    std::size_t n340 = 0, n339 = 0, n150 = 0;
    // c is the number of frames the script missile has left when the frame begins, 400 at first
    // and 141 at last. A change in a class's count is noted under that number, which is how the
    // expected lists are written.
    for (int c = 400; c > 140; --c)
    {
        Frames(1);
        const std::size_t a = Live(340).size(), b = Live(339).size(), k = Live(150).size();
        if (a != n340)
            orbit.push_back(c);
        if (b != n339)
            smoke.push_back(c);
        if (k != n150)
            sparks.push_back(c);
        n340 = a, n339 = b, n150 = k;
    }
    EXPECT_EQ(orbit, (std::vector<int>{325, 300, 275, 250, 225, 200, 175}));
    for (CUnit* o : Live(340))
        EXPECT_EQ(ClientMissileGetLifetime(o), ClientMissileGetCurrentFrame(o) + 0) << "lifetime = its frame";
    ASSERT_FALSE(smoke.empty()) << orbit.size() << " " << sparks.size() << " " << Live(-1).size();
    EXPECT_EQ(smoke.front(), 164);
    for (int c : smoke)
        EXPECT_EQ(c % 2, 0);
    ASSERT_FALSE(sparks.empty()) << ::testing::PrintToString(smoke);
    EXPECT_EQ(sparks.front(), 149);
    EXPECT_EQ(sparks.size(), 149u - 141u + 1u);
}

TEST_F(ClientMissiles, StagedSpawnsTakeTheFirstRowBelowTheFrame)
{
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 32, r->nVel = 0, r->nRange = 320;
    PlainRow(348)->nVel = 0, PlainRow(348)->nRange = 900, PlainRow(348)->wCltDoFunc = 0;
    Fire("mbolt", 0, 0, 0);
    // Ninety frames, which the script enters with 320 down to 231 frames left.
    Frames(320 - 230);
    // Each piece keeps the frame it was made on in its second value and the stage value in its
    // first. Keyed by frame, the map does not tell one piece on a frame from several.
    std::map<std::int32_t, std::uint32_t> made; // frame -> stage value
    for (CUnit* k : Live(348))
        made[static_cast<std::int32_t>(ClientMissileGetValue44(k))] = ClientMissileGetValue40(k);
    // Above 300 every 25 frames (none of 301..320); 300 down to 251 every 10 with 3; 250 down
    // to 101 every 8 with 4.
    const std::map<std::int32_t, std::uint32_t> want{{300, 3}, {290, 3}, {280, 3}, {270, 3},
                                                     {260, 3}, {248, 4}, {240, 4}, {232, 4}};
    EXPECT_EQ(made, want);
}

// The staged scripts: the first row whose limit is below the frames left, else the closing row.
TEST_F(ClientMissiles, StagedScriptsSpawnOnTheirRowsPeriods)
{
    // Each case watches one class of one script, so a script that makes two classes on different
    // periods, such as 36, appears twice.
    struct Case
    {
        std::uint16_t script;
        std::int16_t range;
        std::int32_t cls;
        int lastFrame; // watched from the range down to this
        std::vector<int> frames;
    };
    // The limits are strict. In script 33 frame 350 is not above 350, so the second row decides,
    // and 350 is a multiple of its 5; frame 300 falls to the third row in the same way and is a
    // multiple of 4. Script 36 makes class 42 every 3 frames above 350 and every 2 below: 351,
    // then 350, 348.
    const Case cases[] = {
        // Rings: every 10 above 350, every 5 above 300, every 4 above 200.
        {33, 360, 351, 290, {360, 350, 345, 340, 335, 330, 325, 320, 315, 310, 305, 300, 296, 292}},
        // Rain: class 42 by the first period, 364 by the second.
        {36, 360, 42, 340, {360, 357, 354, 351, 350, 348, 346, 344, 342, 340}},
        {36, 360, 364, 340, {360, 355, 348, 345, 342}},
        // Columns: only 270 < c <= 420 spawns, every 5; above 420 the first row spawns nothing.
        {64, 430, 626, 400, {420, 415, 410, 405, 400}},
        {64, 430, 634, 320, {325}},
    };
    for (const Case& c : cases)
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        MissilesRecord* piece = PlainRow(c.cls);
        // Pieces that stand still, do nothing and do not age, so their count changes only when the
        // script makes new ones.
        piece->nVel = 0, piece->nRange = 1000, piece->wCltDoFunc = 0;
        MissilesRecord* r = Plain("mbolt");
        r->wCltDoFunc = c.script, r->nVel = 0, r->nRange = c.range;
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY;
        p.owner = player_, p.classId = Class("mbolt");
        p.x = 60, p.y = 20;
        ASSERT_NE(CreateClientMissile(p), nullptr);
        std::vector<int> seen;
        std::size_t count = 0;
        for (int f = c.range; f >= c.lastFrame; --f)
        {
            Frames(1);
            // Notes the frame once however many pieces it brought; the case checks the timing and
            // not the number per ring or row.
            if (const std::size_t n = Live(c.cls).size(); n != count)
                seen.push_back(f), count = n;
        }
        EXPECT_EQ(seen, c.frames) << c.script << " class " << c.cls;
    }
}

TEST_F(ClientMissiles, TheObjectBlastWeighsEachPiecesLife)
{
    // The blast looks its object up by id, so the unit id 55 here must equal the value written
    // into the missile further down.
    CUnit* object = CUnitCreate(55, 3, 12, 20, CUNIT_OBJECT, 0);
    ASSERT_NE(object, nullptr);
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 38, r->nVel = 0;
    MissilesRecord* piece = PlainRow(374);
    piece->nRange = 12, piece->nVel = 4, piece->wCltDoFunc = 0;
    CUnit* m = Fire("mbolt", 0, 0, 0);
    ClientMissileSetValue40(m, 55);
    Frames(11);
    std::vector<std::int32_t> lives;
    for (CUnit* k : Live(374))
    {
        lives.push_back(ClientMissileGetLifetime(k));
        EXPECT_EQ(ClientMissileGetValue40(k), 55u);
        EXPECT_GE(ClientMissileGetValue44(k), 10u);
        EXPECT_LT(ClientMissileGetValue44(k), 45u);
    }
    // Which piece gets which weight is not checked, only the whole set. Fourteen pieces with
    // weights from 2 to 8 give lives from 12 x 2 / 6 = 4 to 12 x 8 / 6 = 16.
    std::sort(lives.begin(), lives.end());
    // Range 12 x weight / 6: weight 7 gives 14.
    EXPECT_EQ(lives, (std::vector<std::int32_t>{4, 4, 4, 8, 8, 8, 10, 10, 12, 12, 12, 14, 14, 16}));
    EXPECT_GT(ViewShakeAmplitudeAt(100), 0);
    ViewStopShake();
}

// ---------------------------------------------------------------- more hit functions

TEST_F(ClientMissiles, MoreHitFunctionsMakeTheirPatterns)
{
    const std::uint16_t sub = static_cast<std::uint16_t>(Class("msub"));
    // The three parameters and the three sub slots are written to the row in this order. Most
    // functions take their class from a sub slot; 1 and 48 make fixed classes, so cls says which
    // class to count. The two cases of 48 count the two classes of the same pattern.
    struct Case
    {
        std::uint16_t hit;
        std::int32_t par1, par2, par3;
        std::uint16_t sub1, sub2, sub3;
        std::int32_t cls; // the class counted
        std::size_t children;
    };
    const std::int32_t msub = Class("msub");
    for (const Case c : {
             Case{1, 2, 0, 0, sub, kNone, kNone, 265, 13},    // always 265, a disk of radius 2
             Case{1, 2, 0, 0, kNone, kNone, kNone, 265, 0},   // Sub1 only has to be set
             Case{28, 0, 0, 0, sub, kNone, kNone, msub, 8},   // a star of eight
             Case{28, 2, 0, 0, sub, kNone, kNone, msub, 4},   // every second point
             Case{18, 3, 0, 0, sub, kNone, kNone, msub, 3},   // on the cross
             Case{18, 0, 4, 2, kNone, kNone, sub, msub, 4},   // Sub3 on the scatter
             Case{50, 0, 0, 0, kNone, sub, kNone, msub, 18},  // the shower's eighteen
             Case{51, 10, 0, 0, sub, kNone, kNone, msub, 10}, // a fan of ten
             Case{51, 5, 0, 0, sub, kNone, kNone, msub, 5},   // five make five: the pairs overshoot, making stops
             Case{51, 1, 0, 0, sub, kNone, kNone, msub, 1},
             Case{48, 0, 0, 0, kNone, kNone, kNone, 89, 8}, // eight turned ways
             Case{48, 0, 0, 0, kNone, kNone, kNone, 88, 1}, // around one centre
             Case{55, 0, 0, 0, sub, sub, sub, msub, 3},     // one of each set sub
         })
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        // nParam survives the plain reset, so the value some patterns read from the child's row is
        // set on each pass.
        MissilesRecord* child = Plain("msub");
        child->nVel = 0, child->nParam[0] = 4;
        for (std::int32_t cls : {265, 88, 89, 417, 456})
            PlainRow(cls)->nVel = 0;
        MissilesRecord* r = Plain("mbolt");
        r->wCltHitFunc = c.hit;
        r->wCltHitSubMissile[0] = c.sub1, r->wCltHitSubMissile[1] = c.sub2, r->wCltHitSubMissile[2] = c.sub3;
        r->nCltHitParam[0] = c.par1, r->nCltHitParam[1] = c.par2, r->nCltHitParam[2] = c.par3;
        CUnit* m = Fire("mbolt", 40, 20);
        Frames(2);
        ClientMissileEnd(m, nullptr, true);
        EXPECT_EQ(Live(c.cls).size(), c.children) << c.hit << " " << c.par1;
    }
}

TEST_F(ClientMissiles, HitFunctionsThatRefuseUnitsLetTheMissileFlyOn)
{
    CUnit* foe = Monster(9, 30, 20);
    CUnit* other = CUnitCreateSimple(2, 0, 31, 20, "Other");
    other->room = player_->room;
    other->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
    // Refusing units: 31, 36, 37, 38, 41, 61; 9 refuses a player unless cHitPar2 is 0.
    for (std::uint16_t hit : {31, 36, 37, 38, 41, 61, 9})
    {
        MissilesRecord* r = Plain("mbolt");
        r->wCltHitFunc = hit;
        // CollideFriend lets the end reach a unit that is no foe, so the answer comes from the hit
        // function and not from an earlier test of who the unit is.
        r->nCltHitParam[1] = 1, r->nCollideFriend = 1;
        // From here on foe is the other player and is not set back, so 9 has to stay the last
        // number in the list.
        if (hit == 9)
            foe = other;
        r->wCltHitSubMissile[0] = static_cast<std::uint16_t>(Class("msub"));
        CUnit* m = Fire("mbolt", 40, 20);
        const std::uint32_t id = m->id;
        ClientMissileEnd(m, foe, false);
        EXPECT_TRUE(Alive(m, id)) << hit;
        ClientMissileRemove(m);
    }
}

TEST_F(ClientMissiles, OnlyTheOwnersPetEndsAPetMissile)
{
    CUnit* pet = Monster(21, 30, 20);
    CUnit* stranger = Monster(22, 32, 20);
    // The roster entry is what makes this monster the player's pet; the two monsters are otherwise
    // made in the same way. The roster is global and is cleared at the end.
    RosterPetsAddOrUpdate(pet->id, player_->id, 1, 0);
    MissilesRecord* r = Plain("mbolt");
    r->wCltHitFunc = 40;
    r->nCollideFriend = 1; // a pet is no foe: only a friendly row reaches it
    CUnit* m = Fire("mbolt", 40, 20);
    const std::uint32_t id = m->id;
    ClientMissileEnd(m, stranger, false);
    EXPECT_TRUE(Alive(m, id)) << "any other monster: flies on";
    ClientMissileEnd(m, pet, false);
    EXPECT_FALSE(Alive(m, id));
    RosterPetsClear();
}

TEST_F(ClientMissiles, AChainJumpsToTheNextUnitAndCountsDown)
{
    // Monster 29 is nearer to the hit unit than monster 31 is, yet the chain must go to 31: the
    // next id decides, not the distance.
    CUnit* first = Monster(30, 24, 20);
    Monster(31, 26, 21);
    Monster(29, 25, 19);
    MissilesRecord* r = Plain("mbolt");
    r->wCltHitFunc = 16;
    r->nCltHitParam[0] = 20;
    r->nCollideType = 0;
    struct Case
    {
        std::uint32_t jumps;
        std::size_t made;
    };
    // The first value counts the jumps left: with 1 the chain stops, with 3 a child is made that
    // carries 2. Children are of the bolt's own class, so the count of 0 also shows that the bolt
    // itself is gone.
    for (const Case c : {Case{1, 0}, Case{3, 1}})
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        CUnit* m = Fire("mbolt", 40, 20);
        ClientMissileSetValue40(m, c.jumps);
        ClientMissileEnd(m, first, false);
        const auto kids = Live(Class("mbolt"));
        ASSERT_EQ(kids.size(), c.made) << c.jumps;
        if (c.made)
        {
            // The id after the hit unit's, with one jump fewer; the hit unit is its last.
            EXPECT_EQ(MissileGetData(kids[0])->targetUnitId, 31u);
            EXPECT_EQ(MissileGetData(kids[0])->targetX, 26);
            EXPECT_EQ(ClientMissileGetValue40(kids[0]), c.jumps - 1);
            EXPECT_EQ(MissileGetData(kids[0])->lastHitId, first->id);
        }
    }
}

// ---------------------------------------------------------------- the owner's hooks

// A unique with the splitting modifier fires two more of each missile, aimed beside its
// target; the two do not split again. Classes 63 to 66 split onto the target point.
TEST_F(ClientMissiles, ASplittingUniquesShotsSplitOnce)
{
    struct Case
    {
        std::int32_t cls;
        bool unique;
        std::size_t made;
        std::vector<std::pair<std::int32_t, std::int32_t>> targets;
    };
    const std::int32_t bolt = Class("mbolt");
    // The three cases part the conditions: a unique's bolt splits into targets one subtile to
    // either side, the same modifier without the unique's flag does nothing, and class 64 puts all
    // three on one point. The lists are in id order, with the shot that was asked for first.
    for (const Case& c : {Case{bolt, true, 3, {{30, 20}, {30, 19}, {30, 21}}}, Case{bolt, false, 1, {{30, 20}}},
                          Case{64, true, 3, {{30, 20}, {30, 20}, {30, 20}}}})
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(1, 0, 10, 20, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        PlainRow(c.cls)->nRange = 20;
        CUnit* boss = Monster(40, 20, 20);
        CMonsterData* d = CMonsterGetData(boss);
        d->modifiers[2] = 29;
        // The modifier stays in its slot in every case; without this flag the slot is not looked
        // at.
        d->flags = c.unique ? CMONSTER_F_MODIFIERS : 0;
        MissileCreateParams p;
        p.flags = MISSILE_F_TARGET_XY;
        p.owner = p.source = boss;
        p.classId = c.cls;
        p.targetX = 30, p.targetY = 20;
        ASSERT_NE(CreateClientMissile(p), nullptr);
        const auto made = Live(c.cls);
        ASSERT_EQ(made.size(), c.made) << c.cls << " " << c.unique;
        std::vector<std::pair<std::int32_t, std::int32_t>> targets;
        for (CUnit* k : made)
            targets.emplace_back(MissileGetData(k)->targetX, MissileGetData(k)->targetY);
        EXPECT_EQ(targets, c.targets) << c.cls;
        EXPECT_FALSE(d->flags & CMONSTER_F_SPLITTING);
    }
}

// ---------------------------------------------------------------- more scripted sequences

namespace
{
// What was true of a piece at the moment it was made. It is copied, because the piece may have
// moved or gone by the time the script has run.
struct Made
{
    int frame;
    std::int32_t cls, x, y, tx, ty;
    std::uint32_t v40, v44;
};
// The sink is a plain function without a context pointer, so the list and the current frame have
// to be reachable from outside the test.
std::vector<Made> sMade;
int sFrame = 0;
void sRecord(CUnit* m)
{
    sMade.push_back({sFrame, static_cast<std::int32_t>(m->classId), m->x, m->y, MissileGetData(m)->targetX,
                     MissileGetData(m)->targetY, 0, 0});
}
// Returns one entry per piece in the order of creation: a script that makes eight pieces on a
// frame gives that frame eight times, so the size counts pieces and not frames.
std::vector<int> sFramesOf(std::int32_t cls)
{
    std::vector<int> out;
    for (const Made& k : sMade)
        if (k.cls == cls)
            out.push_back(k.frame);
    return out;
}
} // namespace

// Each script from a still missile at (60, 20) owned by the player: the frames its pieces
// come on (frame 0 has the whole lifetime left) and where they start and aim.
TEST_F(ClientMissiles, MoreScriptsMakeTheirPiecesOnTheirFrames)
{
    // Plays one script from a clean field for the given number of frames and leaves the record in
    // sMade. All classes the script is expected to make go into pieces, where their rows are made
    // inert: they neither step nor collide. Rows a script only reads must not be listed, since the
    // reset would wipe their values.
    const auto run = [this](std::uint16_t script, std::int16_t range, int frames, std::vector<std::int32_t> pieces)
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        for (std::int32_t cls : pieces)
        {
            MissilesRecord* piece = PlainRow(cls);
            piece->nVel = 4, piece->nRange = 1000, piece->wCltDoFunc = 0, piece->nCollideType = 0;
        }
        MissilesRecord* r = Plain("mbolt");
        r->wCltDoFunc = script, r->nVel = 0, r->nRange = range;
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY;
        p.owner = player_, p.classId = Class("mbolt");
        p.x = 60, p.y = 20;
        EXPECT_NE(CreateClientMissile(p), nullptr);
        // Cleared and connected after the script missile is created, so the record holds only what
        // the script makes.
        sMade.clear();
        ClientMissileSetCreatedSink(sRecord);
        // The loop variable is the global that the sink reads. It equals the script missile's age,
        // and the frames left are range - sFrame.
        for (sFrame = 0; sFrame < frames; ++sFrame)
            Frames(1);
        ClientMissileSetCreatedSink(nullptr);
    };

    // 35: a spray every fourth frame left, aimed behind and around the missile.
    run(35, 20, 12, {354});
    // With 20 frames of life the multiples of four left are 20, 16 and 12, which are ages 0, 4 and
    // 8.
    EXPECT_EQ(sFramesOf(354), (std::vector<int>{0, 4, 8}));
    for (const Made& k : sMade)
    {
        EXPECT_TRUE(k.tx >= 60 - 11 && k.tx <= 60) << k.tx;
        EXPECT_TRUE(k.ty >= 20 - 6 && k.ty <= 20 + 6) << k.ty;
    }
    // 55: every third frame of age, one start within a subtile up-left, aimed up to 10 away.
    run(55, 20, 7, {542});
    EXPECT_EQ(sFramesOf(542), (std::vector<int>{0, 3, 6}));
    for (const Made& k : sMade)
    {
        EXPECT_TRUE(k.x >= 59 && k.x <= 60 && k.y >= 19 && k.y <= 20) << k.x << " " << k.y;
        EXPECT_TRUE(k.tx - k.x >= -10 && k.tx - k.x < 10 && k.ty - k.y >= -10 && k.ty - k.y < 10);
    }
    // 42: class 380 every frame; class 382 while Range - Param2 < c < Range - Param1 of row 379
    // (80 < c < 90), aimed within 5 of the owner.
    MissilesRecord* r379 = PlainRow(379);
    // Row 379 gives the window: 100 - 20 = 80 and 100 - 10 = 90. The script starts with 95 frames,
    // so 89 to 81 left are ages 6 to 14.
    r379->nRange = 100, r379->nParam[0] = 10, r379->nParam[1] = 20;
    run(42, 95, 20, {380, 382});
    EXPECT_EQ(sFramesOf(380).size(), 20u);
    EXPECT_EQ(sFramesOf(382), (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (const Made& k : sMade)
        if (k.cls == 382)
            EXPECT_TRUE(std::abs(k.tx - player_->x) <= 5 && std::abs(k.ty - player_->y) <= 5);
    // 62: two drifting pieces a frame (607 or one of 608-611), 618 and 617 at age 25, and from
    // age 61 every 20 frames a 285 that keeps its aim in its two values.
    run(62, 130, 101, {607, 608, 609, 610, 611, 285, 617, 618});
    // Which of the five drifting classes comes is drawn, so they are counted together: two on each
    // of the 101 frames.
    std::size_t drift = 0;
    for (const Made& k : sMade)
        drift += k.cls >= 607 && k.cls <= 611;
    EXPECT_EQ(drift, 2u * 101u);
    EXPECT_EQ(sFramesOf(618), (std::vector<int>{25}));
    EXPECT_EQ(sFramesOf(617), (std::vector<int>{25}));
    EXPECT_EQ(sFramesOf(285), (std::vector<int>{80, 100}));
    for (CUnit* k : Live(285))
    {
        // The two values hold the aim relative to the script missile at (60, 20), and may be
        // negative, hence the cast to a signed number.
        EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue40(k)), MissileGetData(k)->targetX - 60);
        EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue44(k)), MissileGetData(k)->targetY - 20);
        EXPECT_EQ(MissileGetData(k)->motion.height, -10);
    }
    // 54: 532 once and eight 597 a frame while young; at ages 0, 7 and 14 a 615 with a 616 on a
    // point never within a subtile of the missile on both axes.
    ViewStopShake();
    run(54, 220, 15, {532, 597, 615, 616});
    EXPECT_EQ(sFramesOf(532), (std::vector<int>{0}));
    EXPECT_EQ(sFramesOf(597).size(), 8u * 15u);
    EXPECT_EQ(sFramesOf(615), (std::vector<int>{0, 7, 14}));
    EXPECT_EQ(sFramesOf(616), sFramesOf(615));
    for (const Made& k : sMade)
        if (k.cls == 615)
            EXPECT_FALSE(std::abs(k.x - 60) <= 1 && std::abs(k.y - 20) <= 1) << k.x << " " << k.y;
    EXPECT_GT(ViewShakeAmplitudeAt(1000), 0) << "the shake at age 5";
    ViewStopShake();
    // 37: the shake comes with 150 frames left, not before.
    run(37, 160, 10, {});
    // Ten frames use up 160 to 151 frames left. The next one begins with 150, and the shake has to
    // start there.
    EXPECT_EQ(ViewShakeAmplitudeAt(2000), 0);
    Frames(1);
    EXPECT_GT(ViewShakeAmplitudeAt(2000), 0);
    ViewStopShake();
}

// 34 and 65 read their partner's first value as its stage: the climb, the fall, the run at the
// partner and the circling.
TEST_F(ClientMissiles, PartnersFollowTheirPartnersStage)
{
    struct Case
    {
        std::uint16_t script;
        std::uint32_t t, s; // the partner's first value, the missile's second
        std::uint32_t after;
        // A tx of 0 likewise means that the target is not looked at. For script 65 the ty given
        // here is not used; the expected value is worked out from the missile's id.
        std::int32_t velocity, tx, ty; // velocity -1: not looked at
    };
    Plain("msub")->wCltDoFunc = 0;
    for (const Case& c :
         {Case{34, 4, 0, 4, -1, 0, 0}, Case{34, 3, 0, 3, -1, 0, 0}, Case{34, 2, 0, 2, 768, 70, 20},
          Case{34, 0, 3, 3, 512, 70, 20}, Case{34, 0, 1, 1, 2560, 60, 10}, Case{65, 0, 1, 1, -1, 60, 0}})
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        MissilesRecord* r = Plain("mbolt");
        r->wCltDoFunc = c.script, r->nVel = 0, r->nCollideType = 0;
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY;
        p.owner = player_, p.classId = Class("msub");
        p.x = 70, p.y = 20;
        CUnit* partner = CreateClientMissile(p);
        p.classId = Class("mbolt"), p.x = 60;
        CUnit* m = CreateClientMissile(p);
        ASSERT_TRUE(partner && m);
        // Links the pair: the partner's first value is its stage, and the missile's first value is
        // the partner's id. Both are set before the first frame, in which the script already reads
        // them.
        ClientMissileSetValue40(partner, c.t);
        ClientMissileSetValue40(m, partner->id);
        ClientMissileSetValue44(m, c.s);
        Frames(1);
        // A partner stage other than 0 becomes the missile's own second value; with the partner at
        // 0 the missile keeps the one it had. Stage 4 thus gives 4, while stage 0 with an own
        // value of 3 leaves 3.
        EXPECT_EQ(ClientMissileGetValue44(m), c.after) << c.script << " t " << c.t << " s " << c.s;
        const CMissileMotion& mo = MissileGetData(m)->motion;
        if (c.t == 4)
            EXPECT_TRUE(mo.stopAbove && mo.stopHeight == 400 && mo.velZ == 20);
        if (c.t == 3)
            EXPECT_TRUE(!mo.stopAbove && mo.stopHeight < 40 && mo.velZ == -6);
        if (c.velocity >= 0)
            EXPECT_EQ(ClientMissileGetVelocity(m), c.velocity) << c.script << " s " << c.s;
        // 65 circles the other way round for ids with bit 1 set.
        const std::int32_t ty = c.script == 65 ? ((m->id & 2) ? 30 : 10) : c.ty;
        if (c.tx)
            EXPECT_EQ(std::pair(MissileGetData(m)->targetX, MissileGetData(m)->targetY), std::pair(c.tx, ty))
                << c.script << " s " << c.s;
    }
    // 65 at stage 0 sets off at speed 3840 after a draw that is a multiple of 10.
    for (CUnit* k : Live(-1))
        ClientMissileRemove(k);
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 65, r->nVel = 0, r->nCollideType = 0, r->nRange = 300;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = player_, p.classId = Class("msub");
    p.x = 78, p.y = 20;
    CUnit* partner = CreateClientMissile(p);
    ASSERT_NE(partner, nullptr);
    p.classId = Class("mbolt"), p.x = 60;
    CUnit* m = CreateClientMissile(p);
    ClientMissileSetValue40(m, partner->id);
    int frames = 0;
    // The bound of 200 frames is below the missile's life of 300, so the missile is still there to
    // be read after the loop.
    while (ClientMissileGetValue44(m) == 0 && frames < 200)
        Frames(1), ++frames;
    EXPECT_LT(frames, 200);
    EXPECT_EQ(ClientMissileGetVelocity(m), 3840);
}

// 40 makes a 377 at its object each time its countdown runs out, the countdown drawn anew.
TEST_F(ClientMissiles, TheObjectPulseBeatsByItsDrawnCountdown)
{
    CUnit* object = CUnitCreate(55, 3, 12, 20, CUNIT_OBJECT, 0);
    ASSERT_NE(object, nullptr);
    PlainRow(377)->nVel = 0, PlainRow(377)->nRange = 1000, PlainRow(377)->wCltDoFunc = 0;
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 40, r->nVel = 0, r->nRange = 200;
    CUnit* m = Fire("mbolt", 0, 0, 0);
    ClientMissileSetValue40(m, 55);
    Frames(1);
    ASSERT_EQ(Live(377).size(), 1u);
    // The pulse keeps the offset from the object at (12, 20) to the missile at (10, 20), which is
    // -2 in x and 0 in y.
    EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue40(Live(377)[0])), 10 - 12);
    EXPECT_EQ(ClientMissileGetValue44(Live(377)[0]), 0u);
    // The second value is what is left of the countdown after this frame; the next beat comes one
    // frame after it has reached 0, hence + 1.
    const std::uint32_t wait = ClientMissileGetValue44(m) + 1;
    EXPECT_TRUE(wait >= 10 && wait < 45) << wait;
    int frames = 0;
    while (Live(377).size() == 1 && frames < 60)
        Frames(1), ++frames;
    EXPECT_EQ(static_cast<std::uint32_t>(frames), wait);
    // Without its object it makes nothing but keeps counting.
    ClientMissileSetValue40(m, 56);
    // Sixty frames are longer than the longest wait of 44, so at least one beat falls due and has
    // to pass without a piece.
    Frames(60);
    EXPECT_EQ(Live(377).size(), 2u);
}

// 61 drops a 416 or 422 beside a monster owner's missile, waiting 20 frames until age 150,
// then 15, 10 and 5.
TEST_F(ClientMissiles, TheTimedCreatorDropsByItsAge)
{
    CUnit* boss = Monster(41, 20, 20);
    for (std::int32_t cls : {416, 422})
    {
        MissilesRecord* drop = PlainRow(cls);
        drop->nRange = 25, drop->nVel = 0, drop->wCltDoFunc = 0;
    }
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 61, r->nVel = 0, r->nRange = 300;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = boss, p.classId = Class("mbolt");
    p.x = 60, p.y = 20;
    ASSERT_NE(CreateClientMissile(p), nullptr);
    // The creator missile already exists and so is not part of the record. Frames 0 to 235 are
    // run, and each frame number is the creator's age.
    sMade.clear();
    ClientMissileSetCreatedSink(sRecord);
    for (sFrame = 0; sFrame < 236; ++sFrame)
        Frames(1);
    ClientMissileSetCreatedSink(nullptr);
    std::vector<int> ages;
    for (const Made& k : sMade)
    {
        EXPECT_TRUE(k.cls == 416 || k.cls == 422) << k.cls;
        EXPECT_TRUE(std::abs(k.x - 60) <= 10 && std::abs(k.y - 20) <= 10);
        ages.push_back(k.frame);
    }
    // The wait is chosen when a drop is made: the one at 140 still waits 20 and leads to 160, and
    // the one at 160 waits 15. The later steps follow the same way, from 205 on by 10 and from 225
    // on by 5.
    EXPECT_EQ(ages, (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 175, 190, 205, 215, 225, 230, 235}));
    // The drop comes down from 400 up, already one step on.
    for (CUnit* k : Live(-1))
        if (k->classId == 416 || k->classId == 422)
            EXPECT_LT(MissileGetData(k)->motion.height, 400);
}

// 66 lives only while its owner stands on level 131 or 132: it rides the owner without aging
// and starts a shake at once.
TEST_F(ClientMissiles, TheLevelShakeRidesItsOwnerOnItsLevelsOnly)
{
    MissilesRecord* r = Plain("mbolt");
    r->wCltDoFunc = 66, r->nVel = 0;
    CUnit* m = Fire("mbolt", 0, 0, 0);
    std::uint32_t id = m->id;
    Frames(1);
    EXPECT_FALSE(Alive(m, id)) << "not on its levels";
    ViewStopShake();
    // These records live in the test body only. The room must be let go of them before the body
    // ends, which the last line does.
    DrlgLevel level{};
    level.levelId = 131;
    DrlgRoomRecord room{};
    room.level = &level;
    world_.rooms[0]->drlgRoom = &room;
    m = Fire("mbolt", 0, 0, 0);
    id = m->id;
    const std::int32_t left = ClientMissileGetCurrentFrame(m);
    for (int i = 0; i < 5; ++i)
    {
        player_->x = 12 + i;
        Frames(1);
        EXPECT_EQ(m->x, player_->x);
    }
    EXPECT_TRUE(Alive(m, id));
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), left);
    EXPECT_EQ(ClientMissileGetValue40(m), 1u);
    EXPECT_GT(ViewShakeAmplitudeAt(2500), 0);
    ViewStopShake();
    ClientMissileRemove(m);
    world_.rooms[0]->drlgRoom = nullptr;
}

// ---------------------------------------------------------------- the rest of the hit table

// Each hit function called as the end calls it, on a fresh bolt at (40, 20) of the player.
TEST_F(ClientMissiles, TheRestOfTheHitFunctionsMakeTheirPatterns)
{
    const std::int32_t msub = Class("msub"), other = Class("mdo5");
    const auto sub = static_cast<std::uint16_t>(msub), sub2 = static_cast<std::uint16_t>(other);
    // Clears the field, makes the child classes inert and creates a still bolt at (40, 20) whose
    // row has the given hit number. It resets the bolt's row, so the slots and parameters of a
    // case are set after it. Any missile kept from a former case is gone once it is called.
    const auto fresh = [&](std::uint16_t hit)
    {
        for (CUnit* k : Live(-1))
            ClientMissileRemove(k);
        for (std::int32_t cls : {msub, other, 69, 104, 105, 349, 352, 375, 376})
        {
            MissilesRecord* c = PlainRow(cls);
            c->nVel = 4, c->wCltDoFunc = 0, c->nCollideType = 0;
        }
        MissilesRecord* r = Plain("mbolt");
        r->wCltHitFunc = hit, r->nVel = 0;
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY;
        p.owner = player_, p.classId = Class("mbolt");
        p.x = 40, p.y = 20, p.level = 1;
        CUnit* m = CreateClientMissile(p);
        EXPECT_NE(m, nullptr);
        return m;
    };
    // The bolt's row as fresh left it.
    const auto row = [&] { return const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(Class("mbolt"))); };
    // Calls the function from the table directly. The end's own checks are left out and nothing
    // removes the missile, so m can be used again after an answer of 1.
    const auto hit = [](std::int32_t n, CUnit* m, CUnit* u) { return ClientMissileHitFunction(n)(m, u); };

    // 12: a disk of radius 2 of the set subs, each point by the chance, lives of Range +- 12.
    CUnit* m = fresh(12);
    row()->wCltHitSubMissile[0] = sub, row()->wCltHitSubMissile[1] = sub2;
    row()->nCltHitParam[0] = 2, row()->nCltHitParam[1] = 100;
    // A disk of radius 2 has 13 points, and at a chance of 100 each gets a child of one of the two
    // classes. Their lives lie between 40 - 12 = 28 and 40 + 12 = 52.
    EXPECT_EQ(hit(12, m, nullptr), 1);
    EXPECT_EQ(Live(msub).size() + Live(other).size(), 13u);
    EXPECT_FALSE(Live(msub).empty() || Live(other).empty());
    for (CUnit* k : Live(msub))
        EXPECT_TRUE(ClientMissileGetLifetime(k) >= 28 && ClientMissileGetLifetime(k) <= 52);
    m = fresh(12);
    row()->wCltHitSubMissile[0] = sub, row()->nCltHitParam[0] = 2;
    EXPECT_EQ(hit(12, m, nullptr), 1);
    EXPECT_TRUE(Live(msub).empty()) << "chance 0";
    MakeTown(0);
    // The disk reaches from x = 38 to 42 and so lies in both rooms; with only one of them as town,
    // the points in the other would still get children.
    world_.rooms[1]->drlgRoom = world_.rooms[0]->drlgRoom;
    m = fresh(12);
    row()->wCltHitSubMissile[0] = sub;
    row()->nCltHitParam[0] = 2, row()->nCltHitParam[1] = 100;
    hit(12, m, nullptr);
    EXPECT_TRUE(Live(msub).empty()) << "nothing on town ground";
    world_.rooms[0]->drlgRoom = world_.rooms[1]->drlgRoom = nullptr;

    // 36: the ground scatter refuses units and scatters 69, 104 and 105 over Param1.
    m = fresh(36);
    row()->nParam[0] = 2;
    CUnit* foe = Monster(50, 44, 20);
    EXPECT_EQ(hit(36, m, foe), 0);
    EXPECT_EQ(hit(36, m, nullptr), 1);
    const std::size_t scattered = Live(69).size() + Live(104).size() + Live(105).size();
    EXPECT_TRUE(scattered > 0 && scattered <= 13u) << scattered;

    // 25: a Sub1 at each unit in the radius up to the limit, by id; 26 only while the unit its
    // values name is in the store.
    Monster(51, 45, 21);
    Monster(52, 46, 19);
    Monster(53, 70, 20); // out of reach
    m = fresh(25);
    row()->wCltHitSubMissile[0] = sub;
    // Reach 8, at most 2 units. Monsters 50, 51 and 52 are in reach and the two lowest ids are
    // taken, so the aims are (44, 20) and (45, 21).
    row()->nCltHitParam[0] = 8, row()->nCltHitParam[1] = 2;
    EXPECT_EQ(hit(25, m, nullptr), 1);
    std::vector<std::pair<std::int32_t, std::int32_t>> aims;
    for (CUnit* k : Live(msub))
        aims.emplace_back(MissileGetData(k)->targetX, MissileGetData(k)->targetY);
    EXPECT_EQ(aims, (std::vector<std::pair<std::int32_t, std::int32_t>>{{44, 20}, {45, 21}}));
    m = fresh(26);
    // Function 26 takes its class from wHitSubMissile and not from the wCltHitSubMissile slots the
    // other cases fill. Plain does not reset that field.
    row()->wHitSubMissile[0] = sub;
    row()->nCltHitParam[0] = 8, row()->nCltHitParam[1] = 5;
    // The two values name a unit by type and id. With no such unit the function answers 0 and
    // makes nothing; with 52 it serves all three monsters in reach, fewer than its limit of 5.
    ClientMissileSetValue40(m, CUNIT_MONSTER), ClientMissileSetValue44(m, 99);
    EXPECT_EQ(hit(26, m, nullptr), 0) << "no unit 99";
    ClientMissileSetValue44(m, 52);
    EXPECT_EQ(hit(26, m, nullptr), 1);
    EXPECT_EQ(Live(msub).size(), 3u);

    // 37: as many 349 as the first value, from a seed restarted with the second, never aimed
    // at the missile itself; the same second value aims them alike.
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> splashes;
    for (int run = 0; run < 2; ++run)
    {
        m = fresh(37);
        // The first value is the number of pieces and the second restarts the seed, so the aims
        // depend on nothing but that value, and two runs with 1234 must match point for point.
        ClientMissileSetValue40(m, 6), ClientMissileSetValue44(m, 1234);
        EXPECT_EQ(hit(37, m, foe), 0);
        EXPECT_EQ(hit(37, m, nullptr), 1);
        splashes.emplace_back();
        for (CUnit* k : Live(349))
        {
            EXPECT_FALSE(MissileGetData(k)->targetX == 40 && MissileGetData(k)->targetY == 20);
            splashes.back().emplace_back(MissileGetData(k)->targetX, MissileGetData(k)->targetY);
        }
        EXPECT_EQ(splashes.back().size(), 6u);
    }
    EXPECT_EQ(splashes[0], splashes[1]);

    // 38: a beam 352 to the partner its first value names, living the partner's frames left.
    m = fresh(38);
    // The partner is fired after fresh, which would have removed it. Its frames left are set to
    // 17, which differs from the row's 40 and so can be recognised as the beam's life.
    CUnit* partner = Fire("msub", 0, 0, 0);
    ClientMissileSetCurrentFrame(partner, 17);
    ClientMissileSetValue40(m, partner->id);
    EXPECT_EQ(hit(38, m, nullptr), 1);
    ASSERT_EQ(Live(352).size(), 1u);
    CUnit* beam = Live(352)[0];
    EXPECT_EQ(ClientMissileGetLifetime(beam), 17);
    EXPECT_EQ(ClientMissileGetValue40(beam), partner->id);
    EXPECT_EQ(std::pair(MissileGetData(beam)->targetX, MissileGetData(beam)->targetY),
              std::pair(partner->x, partner->y));
    m = fresh(38);
    // An id that no missile has: the function still answers 1, so the missile may end, but there
    // is nothing to draw a beam to.
    ClientMissileSetValue40(m, 4000);
    EXPECT_EQ(hit(38, m, nullptr), 1);
    EXPECT_TRUE(Live(352).empty()) << "no partner";

    // 42 and 43: one 375 or 376 carrying the first value; 376 is still, living row 373's Range,
    // with 10 + a draw below 35 as its second value.
    PlainRow(373)->nRange = 33;
    for (std::int32_t n : {42, 43})
    {
        m = fresh(static_cast<std::uint16_t>(n));
        ClientMissileSetValue40(m, 77);
        EXPECT_EQ(hit(n, m, nullptr), 1);
        const auto made = Live(n == 42 ? 375 : 376);
        ASSERT_EQ(made.size(), 1u) << n;
        EXPECT_EQ(ClientMissileGetValue40(made[0]), 77u);
        if (n == 43)
        {
            EXPECT_EQ(ClientMissileGetLifetime(made[0]), 33);
            EXPECT_EQ(ClientMissileGetVelocity(made[0]), 0);
            EXPECT_TRUE(ClientMissileGetValue44(made[0]) >= 10 && ClientMissileGetValue44(made[0]) < 45);
        }
    }

    // 46: a fan of cHitPar1 + (level - 1) x cHitPar2 HitSubMissile1, each on a wandering path.
    m = fresh(46);
    row()->wHitSubMissile[0] = sub;
    // At level 1 the second parameter counts (1 - 1) times, so the fan has just the 5 of the
    // first.
    row()->nCltHitParam[0] = 5;
    EXPECT_EQ(hit(46, m, nullptr), 1);
    EXPECT_EQ(Live(msub).size(), 5u);

    // 47: that many Sub1 scattered about the owner's target, and one Sub2 at the missile.
    player_->pointX = 30, player_->pointY = 30;
    // fresh fires from the player but does not touch its aim point, so the point set above holds.
    // It is put back to 0 afterwards, so later cases start from a player without one.
    m = fresh(47);
    row()->wCltHitSubMissile[0] = sub, row()->wCltHitSubMissile[1] = sub2;
    row()->nCltHitParam[0] = 8;
    EXPECT_EQ(hit(47, m, nullptr), 1);
    EXPECT_EQ(Live(msub).size(), 8u);
    for (CUnit* k : Live(msub))
        EXPECT_TRUE(std::abs(MissileGetData(k)->targetX - 30) <= 2 &&
                    std::abs(MissileGetData(k)->targetY - 30) <= 2);
    EXPECT_EQ(Live(other).size(), 1u);
    player_->pointX = player_->pointY = 0;

    // 53: a Sub1 toward the missile's own aim that bounces cHitPar1 times, keeping cHitPar2 %.
    m = fresh(53);
    row()->wCltHitSubMissile[0] = sub;
    row()->nCltHitParam[0] = 3, row()->nCltHitParam[1] = 60, row()->nCltHitParam[2] = 12;
    EXPECT_EQ(hit(53, m, nullptr), 1);
    ASSERT_EQ(Live(msub).size(), 1u);
    const CMissileMotion& mo = MissileGetData(Live(msub)[0])->motion;
    EXPECT_EQ(mo.bounces, 3);
    EXPECT_EQ(mo.damping, 60);
    EXPECT_EQ(mo.arcFrames, 12);
}

// 13: what a seeking missile's end answers by its state bits, and its new life when its frames
// run out: the next unit in Param2's radius, else the point its second value keeps.
TEST_F(ClientMissiles, ASeekerPicksItsNextTargetWhenItsFramesRunOut)
{
    CUnit* target = Monster(60, 44, 20);
    CUnit* stranger = Monster(61, 46, 20);
    MissilesRecord* r = Plain("mbolt");
    // nParam[1] is the radius searched for the next unit. Both monsters are within 10 of the
    // missile at (40, 20).
    r->wCltHitFunc = 13, r->nVel = 4, r->nRange = 30, r->nParam[1] = 10;
    const auto seek = ClientMissileHitFunction(13);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = player_, p.classId = Class("mbolt");
    p.x = 40, p.y = 20, p.level = 1, p.targetUnit = target;
    CUnit* m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    struct Case
    {
        std::uint32_t v;
        CUnit* u;
        std::int32_t framesLeft;
        int answer;
    };
    // What the cases show: bit 4 ends the missile, even together with bit 2. Bit 1 lets it end
    // only on the unit it was sent at. Bit 2 alone keeps it going while frames are left, and no
    // bit at all lets it end.
    for (const Case& c : {Case{4, nullptr, 10, 1}, Case{1, stranger, 10, 0}, Case{1, target, 10, 1},
                          Case{2, nullptr, 10, 0}, Case{6, nullptr, 10, 1}, Case{0, nullptr, 10, 1}})
    {
        ClientMissileSetValue40(m, c.v);
        ClientMissileSetCurrentFrame(m, c.framesLeft);
        EXPECT_EQ(seek(m, c.u), c.answer) << c.v;
    }
    // Out of frames: the next unit by id in the radius becomes its target.
    ClientMissileSetValue40(m, 2);
    ClientMissileSetCurrentFrame(m, 0);
    EXPECT_EQ(seek(m, nullptr), 0);
    // The value goes from 2 to 5: bit 1 for a chosen unit and bit 4 for the last leg. With nobody
    // in reach it becomes 6 instead, and the point takes the unit's place. Either way the life
    // starts again, here at the row's 30.
    EXPECT_EQ(ClientMissileGetValue40(m), 5u);
    EXPECT_EQ(MissileGetData(m)->targetUnitId, target->id);
    EXPECT_EQ(ClientMissileGetCurrentFrame(m), 30);
    // Nobody in reach: the kept offset (x in the low half, y in the high, signed).
    CUnitFreeUnit(target);
    CUnitFreeUnit(stranger);
    ClientMissileSetValue40(m, 2);
    // Packs x = 5 and y = -3 into one number, 0xFFFD0005. The negative half is cut to 16 bits
    // first, so its sign does not spill over the other half.
    ClientMissileSetValue44(m, (static_cast<std::uint32_t>(static_cast<std::uint16_t>(-3)) << 16) | 5u);
    ClientMissileSetCurrentFrame(m, 0);
    const std::int32_t x = m->x, y = m->y;
    EXPECT_EQ(seek(m, nullptr), 0);
    EXPECT_EQ(ClientMissileGetValue40(m), 6u);
    EXPECT_EQ(std::pair(MissileGetData(m)->targetX, MissileGetData(m)->targetY), std::pair(x + 5, y - 3));
}

// ---------------------------------------------------------------- drawn and lit

namespace
{
// Filled by the layer sink, one entry per image in each list, so the same index belongs to the
// same draw.
std::vector<GfxLayerDraw> sMissileDraws;
std::vector<std::string> sMissileArt;
// Shadows and other kinds are passed over. The art's name is copied into a string because the
// request is only lent for the call; the request pointer in the kept copy must not be followed
// later.
void sKeepDraw(const GfxLayerDraw& d)
{
    if (d.kind != GFX_DRAW_IMAGE)
        return;
    sMissileDraws.push_back(d);
    sMissileArt.emplace_back(d.request && d.request->name ? d.request->name : "");
}
// Stands in for the art loader: it accepts any request and reports one frame per direction, so
// drawing goes ahead without art files.
bool sOneFrame(DrawRequest* r)
{
    r->framesPerDirection = 1;
    return true;
}
} // namespace

// A missile is drawn from its row's art at its path's point lifted by its height, in its own
// light; a hidden one is not drawn. The light map carries its light while it lives.
TEST_F(ClientMissiles, AMissileIsDrawnFromItsArtAndLightsTheMap)
{
    const int lightsBefore = LightCount();
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = player_, p.classId = Class("cltfirebolt");
    p.x = 20, p.y = 20, p.targetX = 28, p.targetY = 20, p.level = 1;
    CUnit* m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    // The light appears on the map with the missile's step, so one frame has to pass before it can
    // be counted.
    Frames(1);
    EXPECT_EQ(LightCount(), lightsBefore + 1) << "the bolt's light";
    GameView view{};
    view.rect = {0, 0, 800, 600};
    GfxSetLayerSink(sKeepDraw);
    GfxSetFrameLoader(sOneFrame);
    // Set after the frame was run, so that no motion step changes it before the draw.
    MissileGetData(m)->motion.height = 30;
    sMissileDraws.clear(), sMissileArt.clear();
    EXPECT_TRUE(GfxDrawWorldUnit(&view, m, 100));
    ASSERT_EQ(sMissileDraws.size(), 1u);
    EXPECT_EQ(sMissileArt[0], "MonFireBolt");
    // Signed 64-bit copies of the unsigned positions: the difference px - py may be negative and
    // would wrap otherwise.
    const std::int64_t px = ClientMissileGetPreciseX(m), py = ClientMissileGetPreciseY(m);
    // The diamond projection: x is (px - py) x 16 and y is (px + py) x 8, brought down from 16.16.
    // At the subtile (20, 20) that is (0, 320), and a height of 30 lifts the image to y = 290.
    EXPECT_EQ(sMissileDraws[0].x, static_cast<std::int32_t>(((px - py) * 16) >> 16));
    EXPECT_EQ(sMissileDraws[0].y, static_cast<std::int32_t>(((px + py) * 8) >> 16) - 30);
    EXPECT_EQ(sMissileDraws[0].colour, 0xFFFFFFFFu) << "lit by its own light, untinted: not black";
    m->flags2 |= CUNIT_F2_MISSILE_HIDDEN;
    EXPECT_FALSE(GfxDrawWorldUnit(&view, m, 100));
    EXPECT_EQ(sMissileDraws.size(), 1u);
    // Sink and loader are global hooks; left in place they would catch the draws of later tests.
    GfxSetLayerSink(nullptr);
    GfxSetFrameLoader(nullptr);
    // Without the lights switch nothing new is lit.
    SetLightQualityOption(false);
    CUnit* dark = CreateClientMissile(p);
    // The first missile's light is still on the map, so the count stays at one more than at the
    // start.
    Frames(1);
    EXPECT_EQ(LightCount(), lightsBefore + 1);
    SetLightQualityOption(true);
    ClientMissileRemove(dark);
    ClientMissileRemove(m);
}

namespace
{
// The parts of a draw the test compares. Direction and frame are copied out of the request, while
// the map stays a pointer and is compared by identity, which holds as long as the palette tables
// are loaded.
struct SeenMissile
{
    DWORD direction, frame;
    std::uint32_t colour;
    int mode;
    const std::uint8_t* map;
};
std::vector<SeenMissile> sSeen;
std::vector<std::pair<std::int32_t, std::int32_t>> sShadows;
void sKeepSeen(const GfxLayerDraw& d)
{
    if (d.kind == GFX_DRAW_SHADOW)
        sShadows.emplace_back(d.x, d.y);
    else
        sSeen.push_back({d.request->direction, d.request->frame, d.colour, d.drawMode, d.map});
}
// Four frames a direction; frame 3 and the art named "Broken" cannot be had.
bool sFourFrames(DrawRequest* r)
{
    // The frame count is reported even when the answer is no, so a missing frame can be told apart
    // from art without frames.
    r->framesPerDirection = 4;
    return r->frame != 3 && std::strcmp(r->name, "Broken") != 0;
}
// The hover source takes no argument, so the unit it reports is kept here and changed by the test.
CUnit* sHovered = nullptr;
CUnit* sHover() { return sHovered; }
// Serves 256 equal bytes for the green-blood table and refuses every other path. The tables are
// then loaded from memory, and only the one the test needs can be had.
bool sBloodFile(const char* path, std::vector<std::uint8_t>* bytes)
{
    if (std::strstr(path, "GreenBlood") == nullptr)
        return false;
    bytes->assign(256, 7);
    return true;
}
} // namespace

// The art's frame follows the missile's flight direction and animation; the row's Trans picks
// the blend, hovering highlights it, and LocalBlood takes the green-blood map only with the
// colour setting. Art that cannot be had leaves the plain figure; a frame that cannot be had
// draws nothing.
TEST_F(ClientMissiles, AMissileDrawsItsArtFrameWithItsRowsBlendAndMap)
{
    NullScreen screen; // the plain figure needs a renderer
    // The source has to be in place before the tables are loaded from it.
    PalShiftSetFileSource(sBloodFile);
    PalShiftLoadTables();
    ASSERT_NE(GetGreenBloodMap(), nullptr);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = player_, p.classId = Class("cltarrow");
    p.x = 20, p.y = 20, p.targetX = 20, p.targetY = 28, p.level = 1;
    CUnit* m = CreateClientMissile(p);
    ASSERT_NE(m, nullptr);
    CMissileData* d = MissileGetData(m);
    // With its own light off the missile is coloured by the light passed to the draw call, so 100
    // has to come back as the colour.
    d->light.on = false;
    // The row is made plain after the missile exists. Its art name is not among the reset fields,
    // so the arrow's art is still drawn.
    MissilesRecord* row = PlainRow(static_cast<std::int32_t>(m->classId));
    GameView view{};
    view.rect = {0, 0, 800, 600};
    GfxSetLayerSink(sKeepSeen);
    GfxSetFrameLoader(sFourFrames);
    GfxSetHoverSource(sHover);
    struct Case
    {
        int trans, blood, setting;
        bool hovered;
        int mode;
        std::uint32_t colour;
        bool green;
    };
    // Trans 0, 1, 2 and 3 give the modes 5, 3, 4 and 5. Hovering overrides the row's blend with
    // mode 7 and doubles the light from 100 to 200. The blood map needs both the row's LocalBlood
    // and the colour setting, as the last two cases show.
    const Case cases[] = {
        {0, 0, 0, false, 5, 100, false}, {1, 0, 0, false, 3, 100, false}, {2, 0, 0, false, 4, 100, false},
        {3, 0, 0, false, 5, 100, false}, {2, 0, 0, true, 7, 200, false},  {0, 1, 1, false, 5, 100, true},
        {0, 1, 0, false, 5, 100, false},
    };
    for (const Case& c : cases)
    {
        row->nTrans = static_cast<std::uint8_t>(c.trans);
        row->nLocalBlood = static_cast<std::uint8_t>(c.blood);
        PalShiftSetColourSetting(c.setting);
        sHovered = c.hovered ? m : nullptr;
        sSeen.clear();
        // The position is in 8.8, so this is frame 6. It runs on past the four frames of a
        // direction and wraps: 6 mod 4 = 2.
        d->body->framePos = 6 << 8;
        EXPECT_TRUE(GfxDrawWorldUnit(&view, m, 100));
        ASSERT_EQ(sSeen.size(), 1u) << "Trans " << c.trans;
        EXPECT_EQ(sSeen[0].direction, static_cast<DWORD>(ClientMissileGetDirection(m) & 63));
        EXPECT_EQ(sSeen[0].frame, 2u) << "frame 6 of four a direction";
        EXPECT_EQ(sSeen[0].mode, c.mode) << "Trans " << c.trans << (c.hovered ? " hovered" : "");
        EXPECT_EQ(sSeen[0].colour, c.colour);
        EXPECT_EQ(sSeen[0].map, c.green ? GetGreenBloodMap() : nullptr);
    }
    sHovered = nullptr;
    PalShiftSetColourSetting(0);
    row->nTrans = 0, row->nLocalBlood = 0;

    // A new missile carries the no-shadow flag; without it the shadow falls on the ground under
    // the raised missile.
    d->motion.height = 40;
    sSeen.clear(), sShadows.clear();
    EXPECT_TRUE(GfxDrawWorldUnit(&view, m, 100));
    EXPECT_TRUE(sShadows.empty()) << "the no-shadow flag of a new missile";
    // Flag 0x20 keeps a missile from casting a shadow. It is cleared for one draw and set again,
    // and the shadow then lies at the projected ground point, without the 40 of height.
    m->flags1 &= ~0x20u;
    EXPECT_TRUE(GfxDrawWorldUnit(&view, m, 100));
    m->flags1 |= 0x20u;
    ASSERT_EQ(sSeen.size(), 2u);
    ASSERT_EQ(sShadows.size(), 1u);
    const std::int64_t px = ClientMissileGetPreciseX(m), py = ClientMissileGetPreciseY(m);
    EXPECT_EQ(sShadows[0], std::pair(static_cast<std::int32_t>(((px - py) * 16) >> 16),
                                     static_cast<std::int32_t>(((px + py) * 8) >> 16)));
    d->motion.height = 0;

    // A frame that cannot be had draws nothing, a far one wraps; art that cannot be had, or
    // none, leaves the plain figure.
    DrawFrameStats& stats = DrawFrameStatsForPass();
    // A reference to the live counters: the assignment clears them in place, and the later checks
    // read what the draws have added since.
    stats = DrawFrameStats{};
    sSeen.clear();
    // Frame 7 wraps to 3, the one the loader refuses. The call answers false and nothing else is
    // drawn in its place.
    d->body->framePos = 7 << 8;
    EXPECT_FALSE(GfxDrawWorldUnit(&view, m, 100));
    EXPECT_TRUE(sSeen.empty());
    // A position near the top of the signed range: shifted down by 8 it is frame 8388604, a
    // multiple of four, so it wraps to frame 0.
    d->body->framePos = 0x7FFFFC00;
    EXPECT_TRUE(GfxDrawWorldUnit(&view, m, 100));
    ASSERT_EQ(sSeen.size(), 1u);
    EXPECT_EQ(sSeen[0].frame, 0u);
    EXPECT_EQ(stats.missileArt, 1u);
    char name[sizeof row->szCelFile];
    // The row belongs to the shared table, so its art name is saved before the two bad names are
    // written and is put back afterwards.
    std::memcpy(name, row->szCelFile, sizeof name);
    for (const char* art : {"Broken", ""})
    {
        std::snprintf(row->szCelFile, sizeof row->szCelFile, "%s", art);
        sSeen.clear();
        // The answer is true because the plain figure was drawn. That figure does not pass through
        // the layer sink, so the list stays empty and only the counter shows it.
        EXPECT_TRUE(GfxDrawWorldUnit(&view, m, 100)) << art;
        EXPECT_TRUE(sSeen.empty()) << art;
    }
    EXPECT_EQ(stats.missilePlain, 2u);
    std::memcpy(row->szCelFile, name, sizeof name);
    GfxSetLayerSink(nullptr);
    GfxSetFrameLoader(nullptr);
    GfxSetHoverSource(nullptr);
    PalShiftFreeTables();
    PalShiftSetFileSource(nullptr);
    ClientMissileRemove(m);
}

// A missile with a travel sound stops its owner's sound of group 314 (the casting sound), and
// only that one; a missile without a travel sound leaves it.
TEST_F(ClientMissiles, ATravelSoundStopsTheOwnersCastingSound)
{
    std::string table =
        "Sound\tFilename\tVolume\tLoop\tFalloff\tPriority\tBlock 1\tBlock 2\tBlock 3\tGroup Size\r\n";
    // Builds 320 equal sounds of which number 314 starts a group of three, so 314, 315 and 316
    // belong together. Sound 315 is then a member that is not the group's first, and 300 lies
    // outside.
    for (int id = 0; id < 320; ++id)
        table += "s\tx.wav\t255\t1\t1\t100\t-1\t-1\t-1\t" + std::string(id == 314 ? "3" : "") + "\r\n";
    SoundInstancesInit();
    SoundLoadTablesFromText(table.data(), table.size(), nullptr, 0, 0);
    // A sound that has been told to stop may still hold its slot, so the stop mark is checked as
    // well as the use.
    const auto playing = [](std::uint32_t number)
    {
        const SoundInstance* s = SoundFindInstance(number);
        return s && s->inUse && !s->stop;
    };
    const std::uint32_t cast = PlayGameSound(315, player_, 0, 0, 0), other = PlayGameSound(300, player_, 0, 0, 0);
    ASSERT_TRUE(playing(cast) && playing(other));
    EXPECT_EQ(ClientMissileFindPlayingInGroup(player_, 314), cast);
    MissilesRecord* r = Plain("mbolt");
    Fire("mbolt", 40, 20);
    EXPECT_TRUE(playing(cast)) << "no travel sound";
    // Any sound outside the group will do, as long as the table has it.
    r->wTravelSound = 2;
    Fire("mbolt", 40, 20);
    EXPECT_FALSE(playing(cast));
    EXPECT_TRUE(playing(other));
    // The second missile has a travel sound, so the missiles are removed while the sound instances
    // and tables still exist.
    for (CUnit* k : Live(-1))
        ClientMissileRemove(k);
    SoundInstancesFreeAll();
    SoundFreeTables();
}
