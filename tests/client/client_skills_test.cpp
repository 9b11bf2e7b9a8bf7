// The client's skills on hand-made rooms with the sample tables: the start's checks, sounds,
// overlay and light, the do's missile, function and delay, the server's skill messages, the
// function tables, the shared kit against the server's own patterns, and the plain attacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "skill_state_reset.h"
#include "client/core/dispatch.h"
#include "client/looks/light_map.h"
#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/handlers/player_handlers.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/unit_modes.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "skills/skills_missiles.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "world/world_rooms.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// The 16-bit row columns for sounds, overlays and missiles hold this where they name nothing. The
// function columns mark the same with 0, so the two markers are not interchangeable.
constexpr std::uint16_t kNone = 0xFFFF;

// Casts the const away so that a test can edit the live table row. Edits are not undone one by
// one: TearDown frees the tables and the next SetUp loads them again, so they last for one test
// only.
SkillsRecord* Row(std::int32_t skill) { return const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill)); }
// The flags form a bit array spread over bytes. Flag f sits in byte f / 8 under the mask 1 << (f %
// 8), so flag 10 is bit 0x04 of byte 1.
void SetFlag(SkillsRecord* r, SkillsFlag f, bool on)
{
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (f % 8));
    r->flags[f / 8] = on ? r->flags[f / 8] | bit : r->flags[f / 8] & ~bit;
}

// The tests' own frame clock. SetUp hands Frame to the skill code, so raising gFrame is how a test
// lets skill time pass; nothing else moves it.
std::uint32_t gFrame = 100;
std::uint32_t Frame() { return gFrame; }

// Calls of the functions tests put into empty entries: (entry, first value, second value).
std::vector<std::tuple<int, std::int32_t, std::int32_t>> gCalls;
// An entry of the function tables is a plain function pointer with no context, so the number to
// report is built in as N. N need not be the slot the function is put in: the active state test
// puts Recorder<7> into entry 100.
template <int N>
int Recorder(CUnit*, std::int32_t a, std::int32_t b)
{
    gCalls.emplace_back(N, a, b);
    return 1;
}
// Returning 0 is how a start or do function refuses; Recorder's 1 is success.
int Refuser(CUnit*, std::int32_t, std::int32_t) { return 0; }

// A skill row reset to a bare one: no functions, sounds, overlays, missile or checks.
SkillsRecord* Bare(std::int32_t skill)
{
    // Columns not named below keep the sample's values, and some tests count on that: the skill
    // message test still needs this row's wSkilldesc after the reset. A column that matters to a
    // test and is missing here must be set by the test itself.
    SkillsRecord* r = Row(skill);
    std::memset(r->flags, 0, sizeof r->flags);
    // Must come after the memset, which would wipe it. With the flag set a bare skill also starts
    // in town, so only a test that clears it meets the town refusal.
    SetFlag(r, SKILLS_FLAG_IN_TOWN, true);
    r->wCltstfunc = r->wCltdofunc = 0;
    r->wCltprgfunc[0] = r->wCltprgfunc[1] = r->wCltprgfunc[2] = 0;
    r->wCltmissile = r->wStsound = r->wStsoundclass = r->wDosound = r->wTgtsound = kNone;
    r->wCastoverlay = r->wTgtoverlay = r->wItemCastSound = r->wItemCastOverlay = kNone;
    r->wItemCltEffect = 0;
    r->nLineofsight = 0;
    // A calc column holds the number of a compiled formula, not a frame count; -1 names none, so
    // the do sets no ready frame.
    r->nDelay = -1;
    r->nAnim = 0xFF;
    r->nMaxlvl = 20;
    return r;
}

// Every test gets three rooms in a row, a player with id 1 at (10, 10) in the first of them, a
// frame clock at 100 and freshly loaded tables. What lies outside these, such as the roster, the
// clock mode, the unit looks hooks and the missile sink, is not reset by TearDown, so a test that
// touches it puts it back itself.
class ClientSkillsTest : public ::testing::Test
{
  protected:
    // The steps build on each other: the folder moves before the tables load, and the tables and
    // rooms stand before the player is made. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        SetGameType(3);
        LevelInstallRoomHooks();
        ClientSkillStateReset(Frame);
        SetLightQualityOption(true);
        gFrame = 100;
        gCalls.clear();
        // Three rooms, each 100 wide. Monster relies on that width when it picks a room from x.
        world_.Make(3, 100);
        for (auto& r : world_.rooms)
            CollisnAllocRoomMap(0, r.get());
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        player_->room = world_.rooms[0].get();
        player_->mode = 1;
        SetPlayerUnit(player_);
        // Empties the queue of sound requests, so that a test hears only what it caused itself.
        Sounds();
    }
    void TearDown() override
    {
        // Functions go back in the order they were saved, so a test should pass each number to
        // PutDo once. A second PutDo of the same number would save the first replacement and leave
        // that one in the table, which outlives the fixture.
        for (auto& [n, fn] : savedDo_)
            ClientSkillsReplaceDoFn(n, fn);
        for (auto& [n, fn] : savedStart_)
            ClientSkillsReplaceStartFn(n, fn);
        // The skill code would otherwise keep calling this test's frame function after the test is
        // over.
        ClientSkillsSetFrameSource(nullptr);
        CUnitFreeAllUnits();
        FreeAllLights();
        SetPlayerUnit(nullptr);
        for (auto& r : world_.rooms)
        {
            // MakeTown points rooms at townRoom_, a member of this fixture. Members are destroyed
            // in reverse order, so townRoom_ goes before the rooms in world_; the pointer is
            // cleared here while both still exist.
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        DataTblsFreeAllTables();
    }

    // Replacing an entry returns the function that stood there, which is saved for TearDown.
    // Calling ClientSkillsReplaceDoFn directly saves nothing, so use it only on an entry already
    // passed to PutDo.
    void PutDo(int n, ClientSkillFn fn) { savedDo_.emplace_back(n, ClientSkillsReplaceDoFn(n, fn)); }
    void PutStart(int n, ClientSkillFn fn) { savedStart_.emplace_back(n, ClientSkillsReplaceStartFn(n, fn)); }

    // Makes a monster that unit searches will find: it has a room, and the flags that the default
    // search mask asks for.
    CUnit* Monster(std::uint32_t id, int x, int y, std::uint32_t classId = 0)
    {
        CUnit* u = CUnitCreateMonsterUnit(id, classId, x, y, 1, false);
        EXPECT_NE(u, nullptr);
        // The room comes from x alone: 20 gives room 0 and 250 gives room 2. An x outside 0 to 299
        // would index past the three rooms.
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return u;
    }
    // Reading takes the requests out of the queue, so a second call returns only what was asked
    // for in between. Tests also call it just to throw away earlier sounds.
    static std::vector<UnitSoundRequest> Sounds()
    {
        UnitSoundRequest r[256];
        return std::vector<UnitSoundRequest>(r, r + UnitSndTakeRequests(r, 256));
    }
    static std::vector<std::int32_t> SoundIds()
    {
        std::vector<std::int32_t> out;
        for (const auto& s : Sounds())
            out.push_back(s.id);
        return out;
    }
    // Marks a room as town by giving it a level with id 1. All marked rooms share the same two
    // records, which live in the fixture; a test can undo the mark by setting drlgRoom back to
    // null.
    void MakeTown(int room)
    {
        town_.levelId = 1;
        townRoom_.level = &town_;
        world_.rooms[static_cast<std::size_t>(room)]->drlgRoom = &townRoom_;
    }
    // A missile row with a light of its own.
    static std::int32_t LitMissile(std::int32_t cls, std::uint8_t light)
    {
        // Edits the table row, so every missile of this class made later in the test has the
        // light. The class is handed back so that the call can stand where a class number is
        // wanted.
        auto* m = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls));
        m->nLight = light, m->nRed = 10, m->nGreen = 20, m->nBlue = 30;
        return cls;
    }
    // Overlay 5, or the last row of a shorter table: with 4 rows it gives 3.
    static std::int32_t Overlay() { return std::min(5, DataTblsGetOverlayCount() - 1); }

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
    std::vector<std::pair<int, ClientSkillFn>> savedDo_, savedStart_;
};

// This fixture and the three after it add nothing. They only sort the tests into groups by name,
// all on the same setup.
class ClientSkillStart : public ClientSkillsTest
{
};
class ClientSkillTables : public ClientSkillsTest
{
};
class ClientSkillRoutines : public ClientSkillsTest
{
};
class GenericClientSkills : public ClientSkillsTest
{
};

// The spread as the pattern reads without any stop: the first, then per ring the pairs
// while some are left and one missile on the axis.
std::vector<std::pair<int, int>> UnstoppedSpread(int count)
{
    const int a[7] = {8, 2, 11, 4, 13, 6, 9}, b[7] = {18, 20, 17, 20, 15, 19, 18};
    const int ax[7] = {20, -20, 0, 0, 14, -14, -14}, ay[7] = {0, 0, 20, -20, 14, 14, -14};
    const int sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    std::vector<std::pair<int, int>> out{{14, -14}};
    // One missile is already placed, so r counts those left. It may drop below zero, and the loop
    // stops early only when it is exactly zero at a ring's start. The result can therefore be
    // longer than the count asked for, and callers compare only its first count entries.
    int r = count - 1;
    for (int k = 0; k < 7 && r != 0; ++k)
    {
        if (r > 0)
        {
            // Half of r rounded up, at most 4 pairs a ring. With r = 9 this is 4 pairs, then one
            // on the axis, which leaves 0 and ends the loop. With r = 1 it is 1 pair, r becomes
            // -1, and the later rings go on adding axis points only.
            const int p = std::min((r - 1) / 2 + 1, 4);
            for (int j = 0; j < p; ++j)
            {
                out.emplace_back(sx[j] * b[k], sy[j] * a[k]);
                out.emplace_back(sx[j] * a[k], sy[j] * b[k]);
            }
            r -= 2 * p;
        }
        out.emplace_back(ax[k], ay[k]);
        --r;
    }
    return out;
}
} // namespace

// ---------------------------------------------------------------- shared routines

TEST_F(ClientSkillRoutines, ThePointInFrontFollowsTheFacingSectorAndStandsInForAMissingTarget)
{
    const int steps[8][2] = {{0, 2}, {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1}, {2, 0}, {1, 1}};
    // Steps of 4 hit each sector of 8 directions twice, at its start and its middle. Directions 0
    // and 4 must both give sector 0, which shows that the direction is cut down to its sector and
    // not rounded to the nearest.
    for (int dir = 0; dir < 64; dir += 4)
    {
        CUnitGetPath(player_)->direction = static_cast<std::uint8_t>(dir);
        std::int32_t x = 0, y = 0;
        SkillsGetPointInFront(player_, &x, &y);
        EXPECT_EQ(x, 10 + steps[dir >> 3][0]) << dir;
        EXPECT_EQ(y, 10 + steps[dir >> 3][1]) << dir;
    }
    // Direction 32 is sector 4, a step of (0, -2), so the point in front of the player is (10, 8).
    // The cases below expect that point wherever the aim is missing a coordinate.
    CUnitGetPath(player_)->direction = 32;
    struct Case
    {
        const char* what;
        std::int32_t pointX, pointY;
        bool target;
        std::int32_t x, y;
    } cases[] = {
        {"the aim", 40, 50, false, 40, 50},
        {"an aim at x 0", 0, 50, false, 10, 8},
        {"an aim at y 0", 40, 0, false, 10, 8},
        {"the target over the aim", 40, 50, true, 60, 30},
    };
    CUnit* m = Monster(7, 60, 30);
    for (const Case& c : cases)
    {
        player_->pointX = c.pointX, player_->pointY = c.pointY;
        // Target type 6 stands for no unit, which leaves the aim point to decide. With a monster
        // as target its own place wins, although pointX and pointY are still filled in.
        player_->targetType = c.target ? CUNIT_MONSTER : 6, player_->targetId = c.target ? m->id : 0;
        std::int32_t x = -1, y = -1;
        EXPECT_EQ(SkillsGetTargetPosition(player_, &x, &y), 1);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.what;
    }
}

TEST_F(ClientSkillRoutines, StepsScaleAndTurn)
{
    struct Case
    {
        std::int32_t x, y, scaledX, scaledY, turnedX, turnedY;
    } cases[] = {
        {1, 0, 4, 0, 0, -1},  // squared 1: x4, then 16 is not below 16; turned only
        {2, 0, 4, 0, 0, -1},  // squared 4: x2; turned and halved once
        {3, 3, 3, 3, 1, -1},  // squared 18: kept; halved to squared 2
        {-9, 5, -9, 5, 0, 1}, // halves toward zero: (5, 9) -> (2, 4) -> (1, 2) -> (0, 1)
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Both helpers change their arguments in place, so each one starts from a fresh copy of
        // the case.
        std::int32_t x = c.x, y = c.y;
        ClientSkillsScaleStep(&x, &y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.scaledX, c.scaledY)) << c.x << "," << c.y;
        x = c.x, y = c.y;
        // The turn takes (x, y) to (y, -x) and then halves while the step is too long. (3, 3)
        // becomes (3, -3) with squared length 18, then (1, -1) with 2, where it stops; (2, 0)
        // becomes (0, -2) with 4, which is still halved to (0, -1).
        ClientSkillsShrinkPerpendicular(&x, &y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.turnedX, c.turnedY)) << c.x << "," << c.y;
    }
}

TEST_F(ClientSkillRoutines, TheRangeCreatorReachesASquaredDistanceOf10000AndNoFurther)
{
    const std::int32_t cls = 1;
    // 60 and 80 give a squared distance of exactly 10000, which still counts as in range. The next
    // aim, 65 and 76, gives 10001 and must be refused, so the pair pins the limit from both sides.
    player_->pointX = 10 + 60, player_->pointY = 10 + 80; // 3600 + 6400
    EXPECT_NE(ClientSkillsCreateMissileInRange(player_, cls, 0, 1), nullptr);
    player_->pointX = 10 + 65, player_->pointY = 10 + 76; // 4225 + 5776
    EXPECT_EQ(ClientSkillsCreateMissileInRange(player_, cls, 0, 1), nullptr);
    // One missile in all: the refused call returned null without making any.
    EXPECT_EQ(ClientMissileCount(), 1u);
}

TEST_F(ClientSkillRoutines, KindFlagsCountTheUnitsTheirMaskNames)
{
    CUnit* living = Monster(20, 30, 10);
    CUnit* plain = Monster(21, 31, 10);
    plain->flags1 &= ~0x8u; // not in flag bit 0x8
    CUnit* dead = Monster(22, 32, 10);
    // Mode 12 is a dead monster; the player made below as a corpse gets mode 17. The same state
    // has a different mode number for each unit type.
    dead->mode = 12;
    CUnit* other = CUnitCreateSimple(23, 0, 33, 10, "Other");
    other->room = player_->room, other->flags1 |= 0x4 | 0x8;
    CUnit* corpse = CUnitCreateSimple(24, 0, 34, 10, "Corpse");
    corpse->room = player_->room, corpse->flags1 |= 0x4 | 0x8, corpse->mode = 17;
    // x 250 puts this monster in room 2, which the next line makes a town.
    CUnit* townie = Monster(25, 250, 10);
    MakeTown(2);
    // Read the masks against the results: 0x1 asks for players and 0x2 for monsters, while 0x1000
    // turns the question to the dead, so a living unit fails it. The default mask leaves out units
    // in town, but 0x2 alone does not, and the townie counts there.
    struct Case
    {
        CUnit* unit;
        std::uint32_t mask;
        int counts;
    } cases[] = {
        {living, CLIENT_SKILL_DEFAULT_MASK, 1},
        {plain, CLIENT_SKILL_DEFAULT_MASK, 0},
        {dead, CLIENT_SKILL_DEFAULT_MASK, 0},
        {other, CLIENT_SKILL_DEFAULT_MASK, 1},
        {corpse, CLIENT_SKILL_DEFAULT_MASK, 0},
        {townie, CLIENT_SKILL_DEFAULT_MASK, 0},
        {townie, 0x2, 1},
        {dead, 0x2 | 0x1000, 1},
        {living, 0x2 | 0x1000, 0},
        {corpse, 0x1 | 0x1000, 1},
        {living, 0x1, 0},
        {other, 0x2, 0},
        {living, 0x2 | 0x80000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientSkillsTestUnitKind(player_, c.unit, c.mask), c.counts)
            << c.unit->id << " mask 0x" << std::hex << c.mask;
    // With 0x80000 in the mask a unit in state 86 is passed over. The same monster and mask
    // counted 1 in the table above, so the state alone makes the difference.
    CUnitSetStateBit(living, 86, true);
    EXPECT_EQ(ClientSkillsTestUnitKind(player_, living, 0x2 | 0x80000), 0);
    // Mask 0 is the default; the searcher never counts itself; the count is the callbacks'.
    std::int32_t found = 0;
    // The callback is a lambda without captures, since a plain function pointer is wanted; the
    // counter travels through the search's data pointer. The living monster still has state 86
    // here and still counts, because the default mask does not ask about it. The townie is out of
    // reach of radius 50 anyway.
    ClientSkillsForEachUnitInRadius(
        player_, 0, 0, 50, 0,
        [](ClientSkillSearch* s, CUnit* u)
        {
        ++*static_cast<std::int32_t*>(s->data);
        return u->type == CUNIT_PLAYER ? 1 : 0;
        },
        &found, 0);
    EXPECT_EQ(found, 2) << "the living monster and the other player";
}

TEST_F(ClientSkillRoutines, TargetCyclingVisitsTheUnitsInIdOrderAndCallbacksMayRemoveUnits)
{
    // Made in the order 12, 5, 9 so that neither creation order nor its reverse gives the order
    // the test expects; only a walk by id does.
    for (std::uint32_t id : {12u, 5u, 9u})
        Monster(id, 20 + static_cast<int>(id), 20);
    struct Case
    {
        std::int32_t last;
        std::uint32_t next;
    } cases[] = {{9, 12}, {12, 5}, {-1, 5}, {5, 9}, {100, 5}};
    // The search returns the smallest id above the last one and wraps to the lowest when there is
    // none: after 9 comes 12, after 12 or 100 comes 5. The count is of all the units found,
    // whatever the last id was.
    for (const Case& c : cases)
    {
        std::int32_t count = 0;
        CUnit* u = SkillsFindNextUnitInRadius(player_, 0, 0, 40, 0, c.last, &count);
        ASSERT_NE(u, nullptr) << c.last;
        EXPECT_EQ(u->id, c.next) << c.last;
        EXPECT_EQ(count, 3);
    }
    // The walk takes the ids first: removing every unit it meets leaves it whole.
    std::int32_t seen = 0;
    ClientSkillsForEachUnitInRadius(
        player_, 0, 0, 40, 0x2,
        [](ClientSkillSearch* s, CUnit* u)
        {
        ++*static_cast<std::int32_t*>(s->data);
        // At unit 5 the callback removes 9, which the walk has not reached yet; at 12 it removes
        // the very unit being visited. A walk that held unit pointers would touch freed units in
        // the first case.
        RemoveUnit(u->id == 5 ? 9 : u->id, CUNIT_MONSTER);
        return 1;
        },
        &seen, 0);
    EXPECT_EQ(seen, 2) << "5 removed 9, so 12 came next";
}

TEST_F(ClientSkillRoutines, TheSpreadMakesItsCountInThePatternsOrderAndAgreesWithTheServer)
{
    // 0 and 41 are included to check both ends: the count is clamped to 40, the size of the
    // buffers here.
    for (int count = 0; count <= 41; ++count)
    {
        std::int32_t out[40][2];
        const int made = ClientSkillsSpreadOffsets(count, out);
        const int want = std::clamp(count, 0, 40);
        ASSERT_EQ(made, want) << count;
        // A count of 0 needs its own case, because UnstoppedSpread places its first point before
        // it looks at the count.
        const auto pattern = count ? UnstoppedSpread(std::min(count, 40)) : std::vector<std::pair<int, int>>{};
        for (int i = 0; i < made; ++i)
            EXPECT_EQ(std::make_pair(out[i][0], out[i][1]), pattern[static_cast<std::size_t>(i)])
                << count << " #" << i;
        // These are 1, 10, 19, 28 and 37. After the first missile whole rings of 9 are left, so
        // the pattern stops by itself at the right length, and its size can be compared and not
        // just its beginning.
        if (count % 9 == 1 && count <= 37)
        {
            EXPECT_EQ(pattern.size(), static_cast<std::size_t>(count)) << "9k + 1 keeps the whole pattern";
        }
        std::int32_t server[40][2];
        ASSERT_EQ(SkillsGetSpreadOffsets(count, server), made) << count;
        for (int i = 0; i < made; ++i)
            EXPECT_EQ(std::make_pair(out[i][0], out[i][1]), std::make_pair(server[i][0], server[i][1]))
                << count << " #" << i;
    }
    // Creation makes the same count of missiles, whatever the calc gave.
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY;
    p.owner = p.source = player_;
    p.x = 50, p.y = 50, p.classId = 1, p.level = 1;
    // Covers a count inside a ring, a full ring, one over the limit, zero and a negative count,
    // which makes nothing.
    for (auto [count, made] : {std::pair{2, 2u}, {10, 10u}, {41, 40u}, {0, 0u}, {-3, 0u}})
    {
        // Each round starts with no units and a zero count. Freeing all units frees the player
        // too, so it is made again and the owner and source in p are pointed at the new one; the
        // old pointers would dangle.
        ClientMissileResetCounts();
        CUnitFreeAllUnits();
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        p.owner = p.source = player_;
        ClientSkillsFireMissileSpread(count, p);
        EXPECT_EQ(ClientMissileCount(), made) << count;
    }
}

TEST_F(ClientSkillRoutines, TheRingIsTheCircleOfRadius30AsTheServerHasIt)
{
    // The first quarter of the 64 steps: 30 times the cosine, cut to a whole number and not
    // rounded. Step 4 is 27.7 and gives 27; step 8 is 21.2 and gives 21.
    const int firstX[17] = {30, 29, 29, 28, 27, 26, 24, 23, 21, 19, 16, 14, 11, 8, 5, 2, 0};
    std::int32_t xs[64], ys[64];
    for (int i = 0; i < 64; ++i)
    {
        ClientSkillsRingOffset(i, &xs[i], &ys[i]);
        std::int32_t sx = 0, sy = 0;
        SkillsGetRingOffset(i, &sx, &sy);
        EXPECT_EQ(std::make_pair(xs[i], ys[i]), std::make_pair(sx, sy)) << i;
        if (i < 17)
        {
            EXPECT_EQ(xs[i], firstX[i]) << i;
        }
    }
    // y is the sine, which is the cosine a quarter turn earlier. A quarter is 16 steps, and 16
    // back is the same as 48 forward modulo 64, so ys[16] equals xs[0], which is 30.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(ys[i], xs[(i + 48) % 64]) << i;

    // Class 176 alone lights every second missile, the first without; another lights all.
    CUnit* centre = Monster(40, 50, 50);
    for (auto [cls, lit] : {std::pair{176, "-+-+-+-+"}, {175, "++++++++"}})
    {
        CUnitFreeAllUnits();
        ClientMissileResetCounts();
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        player_->room = world_.rooms[0].get();
        centre = Monster(40, 50, 50);
        // Both classes get the same light in their rows, so a difference in the result comes from
        // the ring's own rule for the class and not from the table.
        ClientSkillsCreateMissileRing(player_, centre, LitMissile(cls, 4), -1, 0, 1, 0);
        std::vector<std::pair<std::uint32_t, bool>> made;
        CUnitForEachLocal(
            CUNIT_MISSILE,
            [](CUnit* u, void* c)
            {
            static_cast<std::vector<std::pair<std::uint32_t, bool>>*>(c)->emplace_back(
                u->id, MissileGetData(u)->light.on);
            },
            &made);
        // The walk over the units promises no order, while the pattern is about the order of
        // making. Sorting by id restores it.
        std::sort(made.begin(), made.end());
        ASSERT_EQ(made.size(), 64u) << cls;
        std::string pattern;
        for (std::size_t i = 0; i < 8; ++i)
            pattern += made[i].second ? '+' : '-';
        EXPECT_EQ(pattern, lit) << cls;
    }
}

TEST_F(ClientSkillRoutines, ScattersTakeTheirPointsFromTheSeed)
{
    // Half-width 0: every missile on the base point.
    MissileCreateParams p;
    p.owner = p.source = player_;
    p.classId = 1, p.level = 1, p.x = 150, p.y = 50;
    // Half-width 0 leaves no range to draw from, so all 6 missiles share one point. The set below
    // folds them into one entry; the count after it shows that all 6 were made.
    ClientSkillsScatterMissilesInSquare(player_, p, 0, 6);
    struct Ctx
    {
        std::set<std::pair<int, int>> at;
    } ctx;
    auto collect = [](CUnit* u, void* c) { static_cast<Ctx*>(c)->at.emplace(u->x, u->y); };
    CUnitForEachLocal(CUNIT_MISSILE, collect, &ctx);
    EXPECT_EQ(ctx.at, (std::set<std::pair<int, int>>{{150, 50}}));
    EXPECT_EQ(ClientMissileCount(), 6u);

    // Around the target: seeded from the target's x, the same points on every call, each
    // one the seed's draws below 2h (a mask for a power of two, a remainder otherwise).
    for (std::int32_t half : {8, 5})
    {
        // Frees the missiles of the previous half-width, and the player with them, so the player
        // is set up again before the calls.
        CUnitFreeAllUnits();
        ClientMissileResetCounts();
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
        // pointX is both the centre and the seed. Two calls with the same aim therefore give the
        // same scatter, which the second call below checks.
        player_->targetType = 6, player_->pointX = 60, player_->pointY = 50;
        ClientSkillsScatterMissilesAroundTarget(player_, 1, 5, half, 0, 1);
        ClientSkillsScatterMissilesAroundTarget(player_, 1, 5, half, 0, 1);
        Seed seed;
        SeedInitLow(&seed, 60);
        std::multiset<std::pair<int, int>> want;
        for (int i = 0; i < 5; ++i)
        {
            // The order of the draws matters: a, for x, is taken before b, for y. Swapping them
            // would give other points from the same seed.
            const std::uint32_t a = SeedStep(&seed), b = SeedStep(&seed);
            // With half 5 the draw is a % 10, so x runs from 55 to 64; with half 8 it is a % 16,
            // the same as masking with 15, and x runs from 52 to 67. The upper edge, 60 + half, is
            // never reached.
            const std::pair<int, int> at{60 - half + static_cast<int>(a % (2u * half)),
                                         50 - half + static_cast<int>(b % (2u * half))};
            // Inserted twice, once for each of the two calls above. A multiset is needed to keep
            // equal points apart.
            want.insert(at), want.insert(at);
        }
        struct Targets
        {
            std::multiset<std::pair<int, int>> at;
        } t;
        // Collects the points the missiles were sent to, not where they are now.
        CUnitForEachLocal(
            CUNIT_MISSILE,
            [](CUnit* u, void* x)
            { static_cast<Targets*>(x)->at.emplace(MissileGetData(u)->targetX, MissileGetData(u)->targetY); },
            &t);
        EXPECT_EQ(t.at, want) << half;
    }
}

TEST_F(ClientSkillRoutines, RewindAttackInsteadSpotAndSpeed)
{
    // The animation position counts 256 parts to a frame. Rewinding frame 9 to 50 percent gives
    // 4.5, cut to frame 4, and the 77 parts are dropped, so the result is a whole frame.
    player_->player->animPos = 9 * 256 + 77;
    ClientSkillsRewindAnimation(player_, 50);
    EXPECT_EQ(player_->player->animPos, 4 * 256);

    CUnit* m = Monster(30, 20, 20);
    ClientSkillsAttackUnitInstead(player_, m);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 22);

    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    auto* row = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(1));
    row->nSize = 3;
    EXPECT_EQ(ClientSkillsIsTargetSpotClear(player_, 1), 1);
    // Blocks a single cell diagonally next to the aim at (40, 40). The aim's own cell stays free,
    // so the refusal that follows shows that the missile's size of 3 is taken into account.
    CollisnSetMaskInRect(world_.rooms[0].get(), 41, 41, 1, 1, 1);
    EXPECT_EQ(ClientSkillsIsTargetSpotClear(player_, 1), 0);
    EXPECT_EQ(ClientSkillsIsTargetSpotClear(player_, 100000), 0) << "a class without a row";
    EXPECT_EQ(ClientSkillsIsTargetSpotClear(player_, -1), 0);

    // The stat is changed by the amount given and not set to it, and a negative amount lowers it:
    // 30 and then -10 leave it 20 above whatever it was.
    const std::int32_t speed = CStatsGetUnitStat(player_, 68);
    ClientSkillsAddSpeedStat(player_, 30);
    ClientSkillsAddSpeedStat(player_, -10);
    EXPECT_EQ(CStatsGetUnitStat(player_, 68), speed + 20);
}

// ---------------------------------------------------------------- tables

TEST_F(ClientSkillTables, SizesCountsAndTheFilledNumbers)
{
    EXPECT_EQ(ClientSkillsStartTable().count, 70);
    EXPECT_EQ(ClientSkillsDoTable().count, 130);
    // The generic entries are this file's; the class and monster effects fill more of 1-53
    // and 1-96, and nothing beyond.
    for (int n : {1, 2, 3, 4})
        EXPECT_NE(ClientSkillsGetStartFn(n), nullptr) << n;
    for (int n : {1, 2, 85})
        EXPECT_NE(ClientSkillsGetDoFn(n), nullptr) << n;
    // Runs from below zero to past both tables, so numbers out of range must also answer null. It
    // also proves empty the entries the tests borrow, start 60 and do 100 to 102; filling one of
    // those means moving the tests that use it.
    for (int n = -2; n < 140; ++n)
    {
        if (n < 1 || n > 53)
            EXPECT_EQ(ClientSkillsGetStartFn(n), nullptr) << n;
        if (n < 1 || n > 96)
            EXPECT_EQ(ClientSkillsGetDoFn(n), nullptr) << n;
    }
}

TEST_F(ClientSkillTables, EmptyAndOutOfRangeNumbers)
{
    SkillsRecord* r = Bare(1);
    // 60 lies inside the start table's 70 entries but has no function. A start treats that as
    // nothing to ask and goes ahead, whereas a do function number beyond its table is refused
    // below.
    r->wCltstfunc = 60;
    EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 1) << "an empty start entry starts";
    r->wCltmissile = 1;
    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    // 130 is the do table's count and so the first number out of range. The row names a missile as
    // well, which shows that the number is checked before anything is made.
    for (std::uint16_t n : {130, 200, 0xFFFF})
    {
        r->wCltdofunc = n;
        // Cleared each round, so that the check below speaks of this call and not of an earlier
        // one.
        player_->flags1 &= ~CUNIT_F1_DO_DONE;
        EXPECT_EQ(ClientSkillsDoSkill(player_, 1, 1, 0), 0) << n;
        EXPECT_EQ(ClientMissileCount(), 0u) << "nothing made before the refusal";
        EXPECT_FALSE(player_->flags1 & CUNIT_F1_DO_DONE);
    }
    for (std::int32_t fn : {0, 2, 7}) // entry 1 is the return fire
        EXPECT_EQ(ClientSkillsAddStateEvent(player_, 3, 0, 0, fn, 1, 9), nullptr) << fn;
    EXPECT_EQ(CUnitEventCount(player_), 0u);
    EXPECT_EQ(ClientSkillsStartSkill(player_, -1, -1, 1), 0);
    // Ids run from 0 to the count less one, so the count itself is the first that must be refused.
    EXPECT_EQ(ClientSkillsStartSkill(player_, DataTblsGetSkillsCount(), -1, 1), 0);
    EXPECT_EQ(ClientSkillsDoSkill(player_, 65535, 1, 0), 0);
}

// ---------------------------------------------------------------- start and do

TEST_F(ClientSkillStart, LineOfSightKinds)
{
    SkillsRecord* r = Bare(1);
    player_->targetType = 6, player_->pointX = 60, player_->pointY = 10;
    // One cell marked 0x4, halfway along the straight line from the player at (10, 10) to the aim
    // at (60, 10). Kind 0 asks for no sight line and kind 3 is not stopped by this mark; the other
    // kinds in the table are.
    CollisnSetMaskInRect(world_.rooms[0].get(), 30, 10, 1, 1, 0x4);
    struct Case
    {
        std::uint8_t kind;
        int started;
    } cases[] = {{0, 1}, {1, 0}, {3, 1}, {6, 0}, {255, 0}};
    for (const Case& c : cases)
    {
        r->nLineofsight = c.kind;
        EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), c.started) << int(c.kind);
    }
}

TEST_F(ClientSkillStart, ARefusingStartFunctionKeepsItsSoundsUnlessSuccessOnlyAndNeverLights)
{
    PutStart(60, Refuser);
    const std::int32_t lit = LitMissile(1, 5);
    for (bool successOnly : {false, true})
    {
        // Bare clears the flags and columns of the previous pass, so every column the case needs
        // is set again after it.
        SkillsRecord* r = Bare(1);
        r->wCltstfunc = 60, r->wStsound = 11, r->wCastoverlay = static_cast<std::uint16_t>(Overlay());
        r->wCltmissile = static_cast<std::uint16_t>(lit);
        SetFlag(r, SKILLS_FLAG_ST_SUCCESS_ONLY, successOnly);
        // The first pass leaves the overlay on the player. Without this the second pass would find
        // it and fail, although it shows none itself.
        GfxRemoveAllUnitOverlays(player_);
        Sounds();
        EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 0);
        EXPECT_EQ(SoundIds(), successOnly ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{11});
        EXPECT_EQ(GfxHasUnitOverlay(player_, Overlay()), !successOnly);
        // The missile row has a light, so only the refusal explains why there is none. The used
        // skill is left unset for the same reason: both belong to a start that went through.
        EXPECT_EQ(ClientSkillsGetLightSlot(player_), nullptr);
        EXPECT_EQ(CSkillsGetUsedSkill(player_), nullptr);
    }
    // A start that succeeds lights; the do takes the light away.
    SkillsRecord* r = Bare(1);
    r->wCltmissile = static_cast<std::uint16_t>(lit);
    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 1);
    EXPECT_NE(ClientSkillsGetLightSlot(player_), nullptr);
    // Its result is not checked; only the light matters here. A light left after the do would stay
    // with the player when the missile has gone.
    ClientSkillsDoSkill(player_, 1, 1, 0);
    EXPECT_EQ(ClientSkillsGetLightSlot(player_), nullptr);
}

TEST_F(ClientSkillStart, AnItemsStartPlaysItsOwnSoundInPlaceOfTheClasss)
{
    CUnit* item = CUnitCreateSimple(77, 0, 12, 10, "Item");
    ASSERT_NE(item, nullptr);
    // CUnitCreateSimple made a unit of the player type, as the type given here shows. It is taken
    // away again and 77 is made anew as an item, since the owner of an item's cast is looked up as
    // one.
    RemoveUnit(77, CUNIT_PLAYER);
    item = CUnitCreate(77, 0, 12, 10, CUNIT_ITEM, 0);
    ASSERT_NE(item, nullptr);
    // An owner of -1 is a cast without an item and plays the start sound and the class sound. An
    // item with a sound of its own plays that one alone, and an item without one falls back to the
    // usual two. With an owner nobody knows, nothing is heard.
    struct Case
    {
        std::int32_t owner;
        std::uint16_t itemSound;
        std::vector<std::int32_t> sounds;
    } cases[] = {
        {-1, 33, {11, 12}}, {77, 33, {33}}, {77, 0, {11, 12}}, {78, 33, {}}, // an item the client does not know
    };
    for (const Case& c : cases)
    {
        SkillsRecord* r = Bare(1);
        r->wStsound = 11, r->wStsoundclass = 12, r->wItemCastSound = c.itemSound;
        r->nCharclass = static_cast<std::uint8_t>(player_->classId);
        CSkillsSetUsedSkill(player_, nullptr);
        Sounds();
        ClientSkillsStartSkill(player_, 1, c.owner, 1);
        EXPECT_EQ(SoundIds(), c.sounds) << c.owner << " " << c.itemSound;
    }
}

TEST_F(ClientSkillStart, ThePlainAttacksModeByTargetAndSeed)
{
    // A bare row names no animation, yet the cases below still expect mode 7: the plain attack
    // picks its mode itself and not from the row's column.
    Bare(0);
    CUnit* tall = Monster(50, 20, 10);
    auto* looks =
        const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
    // Without a weapon in hand the first attack always plays.
    for (std::uint8_t height : {0, 1, 2})
    {
        looks->nHeight = height;
        player_->targetType = CUNIT_MONSTER, player_->targetId = tall->id;
        CSkillsSetUsedSkill(player_, nullptr);
        ASSERT_EQ(ClientSkillsStartSkill(player_, 0, -1, 1), 1);
        EXPECT_EQ(player_->mode, 7) << int(height);
    }
    // A monster casting: the class's mode; a skill without a mode stands the unit.
    SkillsRecord* r = Bare(1);
    r->nMonanim = 0xFF;
    // Mode 3 is only a mark to start from: 1 afterwards means the start stood the unit, and 3
    // means it left the mode alone, as the second half expects.
    player_->mode = 3;
    ClientSkillsStartSkill(player_, 1, -1, 1);
    EXPECT_EQ(player_->mode, 1);
    CUnitSetStateBit(player_, 12, true);
    SetFlag(r, SKILLS_FLAG_REPEAT, true);
    player_->mode = 3;
    CSkillsSetUsedSkill(player_, nullptr);
    ClientSkillsStartSkill(player_, 1, -1, 1);
    EXPECT_EQ(player_->mode, 3) << "state 12 keeps a repeating skill's mode";
}

TEST_F(ClientSkillStart, TownAllyAndOwnedRefusals)
{
    SkillsRecord* r = Bare(1);
    // Bare sets this flag, so it has to be cleared for the town to matter.
    SetFlag(r, SKILLS_FLAG_IN_TOWN, false);
    MakeTown(0);
    ClientResetEffectCounts();
    EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 0);
    EXPECT_EQ(ClientGetEffectCounts().lastVoice, 24);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 7);
    EXPECT_EQ(CSkillsGetUsedSkill(player_), nullptr);
    SetFlag(r, SKILLS_FLAG_IN_TOWN, true);
    EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 1);
    // Takes the town away, so that the party checks that follow cannot be refused for that reason.
    world_.rooms[0]->drlgRoom = nullptr;

    // A hand skill meant for allies keeps other skills off party members.
    CUnit* friendPlayer = CUnitCreateSimple(2, 0, 12, 10, "Friend");
    friendPlayer->room = player_->room;
    RosterAddPlayer(1, 0, "Tester", 1, 7, 0, 0, 0, "", "");
    RosterAddPlayer(2, 0, "Friend", 1, 7, 0, 0, 0, "", "");
    ASSERT_TRUE(RosterInSameParty(1, 2));
    // Skill 2 is the one in the right hand and is meant for allies; skill 1 is the one started.
    // Skill 1 is refused on a party member until it gets the same flag, so the rule looks at both
    // the skill in hand and the skill used.
    SetFlag(Row(2), SKILLS_FLAG_TARGET_ALLY, true);
    CSkillsSetBaseLevel(player_, 2, 1, 0);
    CSkillsSetRightSkill(player_, 2, -1);
    player_->targetType = CUNIT_PLAYER, player_->targetId = 2;
    CSkillsSetUsedSkill(player_, nullptr);
    EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 0);
    SetFlag(r, SKILLS_FLAG_TARGET_ALLY, true);
    EXPECT_EQ(ClientSkillsStartSkill(player_, 1, -1, 1), 1);
    // The roster does not belong to the fixture and TearDown does not empty it, so the two players
    // would still be in one party for a later test.
    RosterClear();
}

TEST_F(ClientSkillStart, TheDoRunsItsFunctionSoundsAndTheCappedDelay)
{
    SkillsRecord* r = Bare(1);
    r->wDosound = 21;
    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    // No do function: the do succeeds, plays and marks itself done.
    EXPECT_EQ(ClientSkillsDoSkill(player_, 1, 1, 0), 1);
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);
    EXPECT_EQ(SoundIds(), std::vector<std::int32_t>{21});
    EXPECT_EQ(GetSkillReadyFrame(), 0u) << "no delay calc";
    // A refusing function without a missile: nothing plays.
    PutDo(100, Refuser);
    r->wCltdofunc = 100;
    EXPECT_EQ(ClientSkillsDoSkill(player_, 1, 1, 0), 0);
    EXPECT_TRUE(SoundIds().empty());
    // The same with a missile made counts as done.
    r->wCltmissile = 1;
    // The function still refuses, but the missile is made by the do itself and is enough for it to
    // count as done.
    EXPECT_EQ(ClientSkillsDoSkill(player_, 1, 1, 0), 1);
    EXPECT_EQ(ClientMissileCount(), 1u);
    // Refusal 8 holds the player only while the delay frame is ahead.
    SetSkillReadyFrame(gFrame + 12);
    // At frame 100 the ready frame is 112 and the use is refused with 8. At 112 itself it is
    // allowed, so the ready frame is the first free one and not the last one held.
    EXPECT_EQ(GetSkillUseRefusal(player_, 0), 8);
    gFrame += 12;
    EXPECT_EQ(GetSkillUseRefusal(player_, 0), 0);
}

// A player's mode plays the sample's animation data for its class, mode and weapon (bare hands
// here: A1 13 frames with the blow on frame 7, SC 15 frames with it on 9): the do comes in the
// step the animation passes that frame, paced by the speed stats, as the server times the same
// mode, and the swing's sound, timed from the start, leads into the blow. A class the data has
// no name for plays 8 frames with its action on frame 1.
TEST_F(ClientSkillStart, ThePlayersDoLandsOnItsAnimationsActionFrame)
{
    SkillsRecord* cast = Bare(1);
    cast->nAnim = 10;
    struct Case
    {
        const char* what;
        std::uint32_t cls;
        // update counts the player updates until the do. From frame 0 an action on frame 7 takes 7
        // updates; classes that start on frame 1 need one fewer, hence 6.
        std::int32_t skill, stat, value, update;
    } cases[] = {
        {"plain attack, frame 7", 4, 0, 0, 0, 7},
        {"faster by the attack bonus", 4, 0, 93, 30, 6},
        {"the first two classes start a bare-handed attack on frame 1", 0, 0, 0, 0, 6},
        {"a cast, frame 9", 4, 1, 0, 0, 9},
        {"faster by the cast bonus", 4, 1, 105, 20, 8},
        {"no animation for the name", 7, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        player_->classId = c.cls;
        if (c.stat)
            CStatsSetUnitStat(player_, c.stat, c.value);
        // 0x40 is raised when the do has run and stays up. If it were left from the case before,
        // the loop would stop at update 1.
        player_->flags1 &= ~0x40u;
        ModeEventParams p;
        p.word[0] = static_cast<std::uint32_t>(c.skill), p.word[1] = 0xFFFFFFFFu;
        p.word[2] = 14, p.word[3] = 10, p.word[4] = 1;
        ASSERT_EQ(PlayerHandleModeEvent(21, player_, p, 0), 1) << c.what;
        int update = 0;
        // The first update in which the flag is up is kept. If the do never comes, update stays 0
        // after 30 rounds and matches no case, so the test fails and does not hang.
        for (int n = 1; n <= 30 && !update; ++n)
        {
            PlayerUpdate(player_);
            if (player_->flags1 & 0x40)
                update = n;
        }
        EXPECT_EQ(update, c.update) << c.what;
        // The speed bonus would otherwise carry over and hurry the cases after this one.
        if (c.stat)
            CStatsSetUnitStat(player_, c.stat, 0);
        PlayerStand(player_, 1, 0);
    }
}

// The sample's plain attack: every class's swing sounds in the update its blow lands, faster
// by the attack bonus too, whatever the hit class's fixed start delay would give.
TEST_F(ClientSkillStart, TheSwingSoundsInTheFrameOfTheBlow)
{
    // The row's swing, played at the start or at the do.
    const SkillsRecord* attack = Row(0);
    // The sample may name the swing in either column, so the test follows whichever is filled.
    const std::int32_t swing = attack->wDosound != kNone ? attack->wDosound : attack->wStsound;
    ASSERT_NE(swing, kNone);
    Row(0)->nLineofsight = 0;
    struct Case
    {
        std::uint32_t cls;
        std::int32_t bonus;
    };
    std::vector<Case> cases;
    for (std::uint32_t cls = 0; cls < 7; ++cls)
        cases.push_back({cls, 0});
    cases.push_back({4, 30});
    for (const Case& c : cases)
    {
        player_->classId = c.cls;
        CStatsSetUnitStat(player_, 93, c.bonus);
        player_->flags1 &= ~0x40u;
        ModeEventParams p;
        p.word[0] = 0, p.word[1] = 0xFFFFFFFFu;
        p.word[2] = 14, p.word[3] = 10, p.word[4] = 1;
        ASSERT_EQ(PlayerHandleModeEvent(21, player_, p, 0), 1) << c.cls;
        std::vector<int> heard; // the update each swing sound starts in
        int blow = 0;
        // Round 0 runs no update; it catches what the start of the mode itself asked for. The
        // round that sees the blow still runs to its end, so a sound asked for in that very update
        // is counted.
        for (int n = 0; n <= 30 && !blow; ++n)
        {
            if (n)
                PlayerUpdate(player_);
            if (n && (player_->flags1 & 0x40))
                blow = n;
            for (const auto& s : Sounds())
                if (s.id == swing)
                    heard.push_back(n + static_cast<int>(s.delay));
        }
        // An animation missing from the data would land its blow in update 1, so this also shows
        // that the class has real animation data.
        ASSERT_GT(blow, 1) << c.cls;
        // The whole list must be the one update of the blow, so a second swing fails the test just
        // as a late one does.
        EXPECT_EQ(heard, std::vector<int>{blow}) << "class " << c.cls << " bonus " << c.bonus;
        CStatsSetUnitStat(player_, 93, 0);
        PlayerStand(player_, 1, 0);
    }
}

// The delay calc sets the player's ready frame at most 12 frames ahead; 0, a negative delay,
// another unit and a later frame of a sequence set nothing.
TEST_F(ClientSkillStart, TheDelayCalcSetsTheReadyFrameCappedAt12)
{
    SkillsRecord* r = Bare(1);
    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    CUnit* other = Monster(60, 20, 10);
    struct Case
    {
        const char* calc;
        bool player;
        std::uint32_t ready; // frames ahead, 0 none
    };
    for (const Case& c : {Case{"30", true, 12}, Case{"12", true, 12}, Case{"5", true, 5}, Case{"0", true, 0},
                          Case{"0-4", true, 0}, Case{"30", false, 0}})
    {
        std::int32_t calc = -1;
        // The row stores the number of a compiled formula, so the text is compiled first and the
        // result goes into nDelay. "0-4" comes out as -4 and is the case of a negative delay.
        DataTblsSkillCalcCompile(c.calc, &calc, 0, 4, 0, 0);
        r->nDelay = calc;
        // Zero means no ready frame. Without the reset, a case that sets nothing would still show
        // the frame of the case before.
        SetSkillReadyFrame(0);
        EXPECT_EQ(ClientSkillsDoSkill(c.player ? player_ : other, 1, 1, 0), 1) << c.calc;
        // With gFrame at 100, the formula 30 is cut to 12 and gives 112, while 5 gives 105. The
        // last case does the skill with a monster, and the player's ready frame stays 0.
        EXPECT_EQ(GetSkillReadyFrame(), c.ready ? gFrame + c.ready : 0u) << c.calc << " " << c.player;
    }
    SetSkillReadyFrame(0);
}

TEST_F(ClientSkillStart, ItemEventsChooseTheirDoFunctionAndRestoreTheTarget)
{
    PutDo(100, Recorder<100>);
    PutDo(101, Recorder<101>);
    SkillsRecord* r = Bare(1);
    r->wCltdofunc = 100;
    CUnit* m = Monster(60, 30, 30);
    player_->targetType = 6, player_->pointX = 44, player_->pointY = 45;
    // ItemCltEffect above 1 names the do function; 1 and 0 keep cltdofunc.
    for (auto [effect, fn] : {std::pair{0, 100}, {1, 100}, {101, 101}})
    {
        r->wItemCltEffect = static_cast<std::uint16_t>(effect);
        gCalls.clear();
        EXPECT_EQ(ClientSkillsDoEventSkillOnUnit(player_, 1, 3, m, 1), 1);
        ASSERT_EQ(gCalls.size(), 1u);
        EXPECT_EQ(std::get<0>(gCalls[0]), fn) << effect;
        EXPECT_EQ(std::get<2>(gCalls[0]), 3);
    }
    // The event aims the player at the monster while the function runs. Afterwards the earlier
    // target, type 6 with the point (44, 45), must be back, or a weapon's event would change what
    // the player was doing.
    EXPECT_EQ(player_->targetType, 6u);
    EXPECT_EQ(std::make_pair(player_->pointX, player_->pointY), std::make_pair(44, 45));
    EXPECT_FALSE(player_->flags1 & CUNIT_F1_DO_DONE) << "the event leaves the flag as it found it";
    // A point with a zero coordinate counts as no point, so the event is refused; so is a missing
    // unit in the call after it.
    EXPECT_EQ(ClientSkillsDoEventSkillAtPoint(player_, 1, 1, 0, 40, 0), 0);
    EXPECT_EQ(ClientSkillsDoEventSkillOnUnit(player_, 1, 1, nullptr, 0), 0);
}

TEST_F(ClientSkillStart, ChargedEventsStackTheirLowerChargesAndClampTheCount)
{
    // Putting null in only saves the three original functions for TearDown. The functions the test
    // uses are set further down by direct calls, which save nothing.
    PutDo(100, nullptr);
    PutDo(101, nullptr);
    PutDo(102, nullptr);
    SkillsRecord* r = Bare(1);
    SetFlag(r, SKILLS_FLAG_PROGRESSIVE, true);
    SetFlag(r, SKILLS_FLAG_PRGSTACK, true);
    r->wCltprgfunc[0] = 100, r->wCltprgfunc[1] = 101, r->wCltprgfunc[2] = 102;
    std::int32_t state = -1;
    for (std::int32_t s = 1; s < DataTblsGetStatesCount() && state < 0; ++s)
        state = s;
    ASSERT_GE(state, 0);
    r->wAurastate = static_cast<std::uint16_t>(state);
    r->wAurastat[0] = 7;
    // With stacking, count n runs the functions 1 up to n, at most three, and each sees its own
    // number in the state's stat. The last one sees the real count: for 5 the stats are 1, 2 and
    // 5.
    struct Case
    {
        std::uint8_t count;
        std::vector<std::pair<int, std::int32_t>> calls; // function, aurastat1 during it
    } cases[] = {
        {0, {}},
        {1, {{1, 1}}},
        {2, {{1, 1}, {2, 2}}},
        {3, {{1, 1}, {2, 2}, {3, 3}}},
        {5, {{1, 1}, {2, 2}, {3, 5}}},
    };
    // Static, because the functions below are lambdas without captures and can reach nothing local
    // to the test.
    static std::int32_t sState = 0;
    sState = state;
    static std::vector<std::pair<int, std::int32_t>> seen;
    ClientSkillsReplaceDoFn(100,
                            [](CUnit* u, std::int32_t, std::int32_t)
                            {
        // Starts at -1, so that a state list that is missing during the call shows up as a wrong
        // value and not as 0.
        std::int32_t v = -1;
        ClientSkillsGetStateStat(u, sState, 7, &v);
        seen.emplace_back(1, v);
        return 1;
    });
    ClientSkillsReplaceDoFn(101,
                            [](CUnit* u, std::int32_t, std::int32_t)
                            {
        std::int32_t v = -1;
        ClientSkillsGetStateStat(u, sState, 7, &v);
        seen.emplace_back(2, v);
        return 1;
    });
    ClientSkillsReplaceDoFn(102,
                            [](CUnit* u, std::int32_t, std::int32_t)
                            {
        std::int32_t v = -1;
        ClientSkillsGetStateStat(u, sState, 7, &v);
        seen.emplace_back(3, v);
        return 1;
    });
    for (const Case& c : cases)
    {
        seen.clear();
        // The event leaves its stat list on the player. Dropping it gives every case the same
        // start, with no charge from the one before.
        ClientSkillsDropStateList(player_, state);
        ClientSkillsDoChargedProgressEvent(player_, nullptr, 1, 1, 40, 40, c.count);
        EXPECT_EQ(seen, c.calls) << int(c.count);
    }
    // The plain progressive event runs its first function with the parameter word filled.
    SetFlag(r, SKILLS_FLAG_PROGRESSIVE, false);
    static std::int32_t param = 0;
    ClientSkillsReplaceDoFn(100,
                            [](CUnit* u, std::int32_t, std::int32_t)
                            {
        param = ClientSkillsGetParam(u);
        return 1;
    });
    ClientSkillsDoProgressEvent(player_, nullptr, 1, 1, 40, 40, 9);
    EXPECT_EQ(param, 9);
    ClientSkillsDoProgressEvent(player_, nullptr, 1, 1, 1234, 0, 9);
    EXPECT_EQ(param, 1234) << "an x without a y is the value";
    // The parameter is filled only while the function runs, so a later skill cannot pick up a
    // value meant for this one.
    EXPECT_EQ(ClientSkillsGetParam(player_), 0) << "restored afterwards";
}

TEST_F(ClientSkillStart, TheServersSkillMessagesReachTheirEntries)
{
    PutDo(100, Recorder<100>);
    SkillsRecord* r = Bare(1);
    r->wCltdofunc = 100;
    CUnit* m = Monster(60, 30, 30);
    // 0x99: caster type and id, skill, level, target type and id, item effect.
    std::uint8_t onUnit[16] = {0x99, 0};
    // Numbers in the messages are little-endian and not aligned: the caster's id is at byte 2, the
    // skill at 6, the level at 8, and the target's type and id at 9 and 10. The zero in byte 1 is
    // the player type.
    WriteLe32(onUnit + 2, 1);
    WriteLe16(onUnit + 6, 1);
    onUnit[8] = 4, onUnit[9] = CUNIT_MONSTER;
    WriteLe32(onUnit + 10, m->id);
    SCmdSkillCastOnUnit(onUnit, 16);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(std::get<2>(gCalls[0]), 4);
    // 0x9A at a point; a zero coordinate does nothing.
    std::uint8_t atXY[17] = {0x9A, 0};
    WriteLe32(atXY + 2, 1);
    WriteLe32(atXY + 6, 0xFFFF0001u); // the skill is the low 16 bits
    atXY[10] = 6;
    WriteLe16(atXY + 11, 50);
    WriteLe16(atXY + 13, 60);
    SCmdSkillCastAtXY(atXY, 17);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(std::get<2>(gCalls[1]), 6);
    WriteLe16(atXY + 13, 0);
    SCmdSkillCastAtXY(atXY, 17);
    // Still two calls: the message with y 0 was dropped, not sent on with a half-empty point.
    EXPECT_EQ(gCalls.size(), 2u);
    // 0xA3's 16-bit level is taken as a byte's widest.
    std::uint8_t prg[24] = {0xA3, 3};
    WriteLe16(prg + 2, 1);
    // 60000 does not fit in the byte the level is handed on in. It has to stop at 255; plain
    // truncation would give 96.
    WriteLe16(prg + 4, 60000);
    prg[6] = 0;
    WriteLe32(prg + 7, 1);
    prg[11] = 200; // no such unit type: no target
    WriteLe32(prg + 16, 50);
    WriteLe32(prg + 20, 60);
    r->wCltprgfunc[0] = 100;
    SCmdSkillMissileEffect(prg, 24);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(std::get<2>(gCalls[2]), 255);
    // Unknown units, types and skills refuse.
    for (auto [type, id, skill] : {std::tuple{0, 9u, 1}, {200, 1u, 1}, {0, 1u, 65535}})
    {
        WriteLe16(onUnit + 6, static_cast<std::uint16_t>(skill));
        onUnit[1] = static_cast<std::uint8_t>(type);
        WriteLe32(onUnit + 2, id);
        SCmdSkillCastOnUnit(onUnit, 16);
    }
    EXPECT_EQ(gCalls.size(), 3u);

    // 0x93: byte 128 adds 128 levels, 200 takes 56; an own skill at 0 is removed.
    SkillsRecord* e = Row(1);
    SetFlag(e, SKILLS_FLAG_ENHANCEABLE, true);
    ASSERT_NE(DataTblsGetSkillDescRecord(e->wSkilldesc), nullptr) << "the sample row has a description";
    CSkillsSetBaseLevel(player_, 1, 56, 0);
    std::uint8_t bonus[8] = {0x93};
    WriteLe32(bonus + 1, 1);
    // The byte is a signed change with its edge at 128: up to 128 it adds, above that it takes 256
    // less the byte. So 56 + 128 = 184 here, and 200 below means -56, which taken three times
    // leaves 16.
    bonus[5] = 128, bonus[6] = 0, bonus[7] = 4;
    SCmdSkillEffect(bonus, 8);
    EXPECT_EQ(ClientSkillsGetSkillLevel(player_, CSkillsGetSkill(player_, 1)), 184);
    bonus[5] = 200;
    SCmdSkillEffect(bonus, 8);
    SCmdSkillEffect(bonus, 8);
    SCmdSkillEffect(bonus, 8);
    EXPECT_EQ(ClientSkillsGetSkillLevel(player_, CSkillsGetSkill(player_, 1)), 16);
    // Picks an element number that is surely not this skill's own, so the message must leave the
    // level at 16. The 0 used before and after it matches the skill.
    bonus[6] = static_cast<std::uint8_t>(e->nEType == 1 ? 2 : 1);
    SCmdSkillEffect(bonus, 8);
    EXPECT_EQ(ClientSkillsGetSkillLevel(player_, CSkillsGetSkill(player_, 1)), 16) << "another element";
    // 240 stands for 240 - 256 = -16, which brings the level from 16 to exactly 0, the point where
    // the skill leaves the list.
    bonus[6] = 0, bonus[5] = 240; // -16
    SCmdSkillEffect(bonus, 8);
    EXPECT_EQ(CSkillsGetSkill(player_, 1), nullptr);
}

TEST_F(ClientSkillStart, MovingSkillsEndBySrvdofuncAndStatesRunTheirFunctions)
{
    for (std::uint16_t fn : {67, 76, 77, 78, 1})
    {
        SkillsRecord* r = Bare(1);
        r->wSrvdofunc = fn;
        CSkill* s = CSkillsSetBaseLevel(player_, 1, 1, 0);
        s->flags = 0x1;
        CSkillsSetUsedSkill(player_, s);
        // States 54 and 18 are both set each time, to show which of them an ending takes away: 18
        // goes whatever the function, and 54 only with function 67.
        CUnitSetStateBit(player_, 54, true);
        CUnitSetStateBit(player_, 18, true);
        std::uint8_t end[8] = {0xA5, 0};
        WriteLe32(end + 2, 1);
        WriteLe16(end + 6, 1);
        SCmdSkillEvent(end, 8);
        // A leap whose collision is normal has nothing left to end.
        EXPECT_EQ((CSkillsGetUsedSkill(player_)->flags & 0x2) != 0, fn == 67 || fn == 76) << fn;
        EXPECT_EQ(CUnitHasState(player_, 54), fn != 67) << fn;
        EXPECT_FALSE(CUnitHasState(player_, 18));
    }

    // The active-state pass: stats 350 and 351 of the state's list, 0 and 1 without one.
    std::uint16_t n = 0;
    const std::uint16_t* active = DataTblsGetStatesList(STATES_LIST_ACTIVE, &n);
    ASSERT_TRUE(active && n > 0) << "the sample has an active state";
    const std::int32_t state = active[0];
    auto* row = const_cast<StatesRecord*>(DataTblsGetStatesRecord(state));
    row->wCltActiveFunc = 100;
    PutDo(100, Recorder<7>);
    ClientSkillsRunActiveStateFunctions(player_);
    EXPECT_TRUE(gCalls.empty()) << "the unit lacks the state";
    CUnitSetStateBit(player_, state, true);
    // The unit has the state but no stat list for it yet, so this run passes the defaults 0 and 1.
    // After stats 350 and 351 are set, the next run passes 40 and 41.
    ClientSkillsRunActiveStateFunctions(player_);
    ClientSetStateStat(player_, state, 350, 40, 0);
    ClientSetStateStat(player_, state, 351, 41, 0);
    ClientSkillsRunActiveStateFunctions(player_);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0], std::make_tuple(7, 0, 1));
    EXPECT_EQ(gCalls[1], std::make_tuple(7, 40, 41));
    ClientEndUnitState(player_, state);
    // Ending the state must drop its stat list too, or the next time the state is set it would
    // start with the old 40 and 41.
    EXPECT_FALSE(ClientSkillsHasStateList(player_, state));
}

TEST_F(ClientSkillStart, AMissingTargetIsLoggedAtMostOnceASecond)
{
    // Stops the clock at a fixed time, so that the one-second limit can be tested to the
    // millisecond. ClockSetReal at the end undoes it; the checks in between are EXPECTs, which do
    // not leave the test early and so cannot skip that call.
    ClockSetManual(50000);
    Bare(1);
    SkillStartRequest req;
    req.skill = 1, req.a = CUNIT_MONSTER, req.b = 999;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(SkillsStartSkillAtUnit(player_, req), 0);
    // All 50 starts fail at the same time but write one line. The line after 999 ms is still held
    // back, and 1 ms more makes the full second that lets the next one through.
    EXPECT_EQ(ClientSkillsInvalidTargetLines(), 1u);
    ClockAdvance(999);
    SkillsStartSkillAtUnit(player_, req);
    EXPECT_EQ(ClientSkillsInvalidTargetLines(), 1u);
    ClockAdvance(1);
    SkillsStartSkillAtUnit(player_, req);
    EXPECT_EQ(ClientSkillsInvalidTargetLines(), 2u);
    ClockSetReal();
}

// ---------------------------------------------------------------- generic functions

TEST_F(GenericClientSkills, StartsOfThePlainAttacksThrowsAndUnsummon)
{
    // Without a weapon in hand: the plain attack starts, a throw does not.
    EXPECT_EQ(ClientSkillsGetStartFn(1)(player_, 0, 1), 1);
    EXPECT_EQ(ClientSkillsGetStartFn(2)(player_, 2, 1), 0);
    EXPECT_EQ(ClientSkillsGetStartFn(4)(player_, 1, 1), 1);

    CUnit* mine = Monster(70, 20, 20);
    CUnit* theirs = Monster(71, 22, 20);
    std::int32_t unsummonable = -1, kept = -1;
    // The conditional chooses which variable is assigned, so one pass finds the last pet type of
    // each kind. A kind that does not occur stays at -1.
    for (std::int32_t t = 0; DataTblsGetPetTypeRecord(t); ++t)
        ((DataTblsGetPetTypeRecord(t)->nFlags & PETTYPE_FLAG_UNSUMMON) ? unsummonable : kept) = t;
    ASSERT_GE(unsummonable, 0) << "the sample has an unsummonable pet type";
    const std::uint32_t data[3] = {};
    // Both pets are of a type that may be unsummoned and differ only in owner, player 1 and player
    // 2. The refusal for the second can therefore only come from whose pet it is.
    RosterPetsAddPet(70, 1, static_cast<std::uint32_t>(unsummonable), 0, data);
    RosterPetsAddPet(71, 2, static_cast<std::uint32_t>(unsummonable), 0, data);
    struct Case
    {
        CUnit* target;
        int result;
    } cases[] = {{mine, 1}, {theirs, 0}, {nullptr, 0}};
    for (const Case& c : cases)
    {
        player_->targetType = c.target ? CUNIT_MONSTER : 6, player_->targetId = c.target ? c.target->id : 0;
        EXPECT_EQ(ClientSkillsGetStartFn(3)(player_, 3, 1), c.result) << (c.target ? c.target->id : 0);
    }
    if (kept >= 0)
    {
        // The same pet is entered again under a type that stays, so owner and target are unchanged
        // and the type alone causes the refusal. A sample without such a type skips this check.
        RosterPetsRemove(70);
        RosterPetsAddPet(70, 1, static_cast<std::uint32_t>(kept), 0, data);
        player_->targetType = CUNIT_MONSTER, player_->targetId = 70;
        EXPECT_EQ(ClientSkillsGetStartFn(3)(player_, 3, 1), 0) << "a pet type that stays";
    }
    RosterPetsClear();
}

TEST_F(GenericClientSkills, DoFunctionsOfThePlainAttacksAndTheBlood)
{
    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    // No ranged weapon: the plain attack makes nothing and is done.
    EXPECT_EQ(ClientSkillsGetDoFn(1)(player_, 0, 1), 1);
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);
    EXPECT_EQ(ClientMissileCount(), 0u);
    player_->flags1 &= ~CUNIT_F1_DO_DONE;
    EXPECT_EQ(ClientSkillsGetDoFn(2)(player_, 2, 1), 0) << "no weapon to throw";
    // A throw that fails still marks the do as done, although it returns 0. The flag was cleared
    // just before, so it comes from this call.
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);

    // The ranged missile by the ammunition's stats: 27 before 41; a non-player's fallback is 0.
    CUnit* m = Monster(80, 20, 20);
    // Stat 157 is looked at before 158, and the one that is set gives both the missile and its
    // level: 3 and 4 together give missile 27 at level 3, and 4 alone gives missile 41 at level 4.
    struct Case
    {
        std::int32_t s157, s158, missile, level;
    } cases[] = {{3, 4, 27, 3}, {0, 4, 41, 4}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        CStatsSetUnitStat(m, 157, c.s157);
        CStatsSetUnitStat(m, 158, c.s158);
        std::int32_t level = -1;
        EXPECT_EQ(SkillsGetRangedMissile(m, &level), c.missile);
        EXPECT_EQ(level, c.level);
    }
    EXPECT_EQ(SkillsGetRangedMissile(player_, nullptr), -1) << "a player without a bow or crossbow";

    // Blood: two units in one frame bleed once; five frames later again.
    auto made = [](std::uint32_t id)
    {
        // The bleeding marks are kept in the monster's own data, so these two are made from a full
        // creation record and not with the fixture's helper; the assertion below checks that the
        // data is there.
        CMonsterCreateRecord rec;
        rec.id = id, rec.classId = 0, rec.x = 30, rec.y = 30, rec.mode = 1;
        return CUnitCreateMonster(rec, nullptr, nullptr, 0, 0, false);
    };
    CUnit* a = made(81);
    CUnit* b = made(82);
    ASSERT_TRUE(a && b && CMonsterGetData(a) && CMonsterGetData(b));
    auto* looks =
        const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx));
    looks->nBleed = 1;
    auto gates = [&] { return std::make_pair(CMonsterGetData(a)->bleedGates, CMonsterGetData(b)->bleedGates); };
    // The mark is shared by all units. The first monster bleeds at frame 100, and the second is
    // held back at 100 and at 105 and bleeds at 106, so more than five frames must have passed.
    EXPECT_EQ(ClientSkillsGetDoFn(85)(a, 0, 1), 1);
    EXPECT_EQ(ClientSkillsGetDoFn(85)(b, 0, 1), 1);
    EXPECT_EQ(gates(), std::make_pair(1u, 0u)) << "the second unit in the frame makes no blood";
    gFrame += 5;
    ClientSkillsGetDoFn(85)(b, 0, 1);
    EXPECT_EQ(gates(), std::make_pair(1u, 0u)) << "not past the mark yet";
    gFrame += 1;
    ClientSkillsGetDoFn(85)(b, 0, 1);
    EXPECT_EQ(gates(), std::make_pair(1u, 1u)) << "the mark has passed";
}

// The plain attack's shot: ammunition without a missile of its own takes the skill's
// cltmissilea, the rows the server takes srvmissilea from (SkillAmmunitionTest has its side).
TEST_F(GenericClientSkills, APlainShotWithoutAnArrowLevelMakesTheSkillsOwnMissile)
{
    static std::uint32_t sWeapon = 0;
    const GfxUnitLooks saved = GfxGetUnitLooks();
    // A copy of the hooks with one replaced, so that the test decides the weapon class without any
    // item and the other looks keep working. The hooks are global, so the saved ones go back at
    // the end.
    GfxUnitLooks looks = saved;
    looks.weaponClass = [](CUnit*, std::int32_t) { return sWeapon; };
    GfxSetUnitLooks(looks);
    SkillsRecord* attack = Row(0);
    const std::uint16_t column = attack->wCltmissilea;
    ASSERT_EQ(column, attack->wSrvmissilea) << "the sample's plain attack names the arrow on both sides";
    ASSERT_EQ(column, 27);
    struct Case
    {
        std::uint32_t weapon;
        std::int32_t s157, s158;
        std::uint16_t column;
        std::int32_t missile, level;
    } cases[] = {
        {CompositCode("bow "), 0, 0, column, 27, 3}, // the ranger's bow and quiver: 0 falls back
        {CompositCode("xbw "), 0, 0, column, 27, 3}, // a crossbow's 31 falls back the same way
        {CompositCode("bow "), 5, 0, kNone, 27, 5},  // an arrow level fires 27 whatever the column
        {CompositCode("xbw "), 0, 4, kNone, 41, 4},
        {CompositCode("bow "), 0, 0, kNone, -1, 3},  // no column: nothing, not missile 0
        {CompositCode("bow "), 0, 0, 2000, -1, 3},   // a column past the table: nothing
        {CompositCode("hth "), 5, 0, column, -1, 0}, // no ranged weapon
    };
    player_->targetType = 6, player_->pointX = 40, player_->pointY = 40;
    for (const Case& c : cases)
    {
        sWeapon = c.weapon;
        attack->wCltmissilea = c.column;
        CStatsSetUnitStat(player_, 157, c.s157);
        CStatsSetUnitStat(player_, 158, c.s158);
        // 3 stands for the skill's level. A missile from the row's column keeps it, an arrow or
        // bolt stat replaces it, and without a ranged weapon it comes back as 0.
        std::int32_t level = 3;
        EXPECT_EQ(ClientSkillsGetAttackMissile(player_, 0, &level), c.missile) << c.s157 << " " << c.column;
        EXPECT_EQ(level, c.level) << c.s157 << " " << c.column;
        // The count keeps growing from case to case, so only the difference belongs to this one.
        // The do returns 1 even when no missile is made, so its result alone would not tell.
        const std::uint32_t before = ClientMissileCount();
        EXPECT_EQ(ClientSkillsGetDoFn(1)(player_, 0, 3), 1);
        EXPECT_EQ(ClientMissileCount() - before, c.missile > 0 ? 1u : 0u) << c.s157 << " " << c.column;
    }
    attack->wCltmissilea = column;
    CStatsSetUnitStat(player_, 157, 0);
    CStatsSetUnitStat(player_, 158, 0);
    GfxSetUnitLooks(saved);
}

// A monster's plain attack shoots by the weapon class of its looks row, as the server's does:
// an archer makes the skill's own missile, a monster with bare hands nothing.
TEST_F(GenericClientSkills, AnArchersPlainAttackShootsAndABareHandedMonsterDoesNot)
{
    static std::vector<std::int32_t> made;
    made.clear();
    ClientMissileSetCreatedSink([](CUnit* m) { made.push_back(static_cast<std::int32_t>(m->classId)); });
    const std::int32_t arrow = Row(0)->wCltmissilea;
    // The sample's first monster class of each weapon class.
    auto classOf = [](std::uint32_t weapon)
    {
        // Returns the first class whose looks row has the weapon class as its base, or 0xFFFF when
        // the sample has none. Rows without looks are passed over.
        for (std::int32_t c = 0; c < DataTblsGetMonStatsCount(); ++c)
        {
            const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
            const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
            if (looks && looks->dwBaseW == weapon)
                return static_cast<std::uint32_t>(c);
        }
        return 0xFFFFu;
    };
    struct Case
    {
        std::uint32_t weapon;
        std::vector<std::int32_t> missiles;
    } cases[] = {{CompositCode("bow "), {arrow}}, {CompositCode("xbw "), {arrow}}, {COMPOSIT_WEAPON_HTH, {}}};
    std::uint32_t id = 90;
    for (const Case& c : cases)
    {
        const std::uint32_t monsterClass = classOf(c.weapon);
        if (monsterClass == 0xFFFFu)
        {
            // Only the bow is required. A sample without a monster for one of the other weapon
            // classes skips that case.
            EXPECT_NE(c.weapon, CompositCode("bow ")) << "the sample has an archer";
            continue;
        }
        CUnit* m = Monster(id++, 20, 20, monsterClass);
        // Makes sure the monster really holds the weapon the case is about, since its class was
        // chosen from the table and not from the unit.
        ASSERT_EQ(GfxGetUnitWeaponClass(m, -1), c.weapon) << monsterClass;
        m->targetType = 6, m->pointX = 30, m->pointY = 24;
        made.clear();
        EXPECT_EQ(ClientSkillsGetStartFn(1)(m, 0, 1), 1) << "a monster needs no quiver";
        EXPECT_EQ(ClientSkillsGetDoFn(1)(m, 0, 1), 1);
        EXPECT_EQ(made, c.missiles) << monsterClass;
    }
    // The sink is global and would go on adding to the static list in later tests.
    ClientMissileSetCreatedSink(nullptr);
}
