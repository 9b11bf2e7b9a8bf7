// The gravecaller's and the warden's client effects on hand-made rooms with the sample tables:
// what each start and do function creates from fixture rows, the corpse missiles by the
// corpse's size, the charge's start, step, end and hit frame, and the flame trail of walking
// units; the draws of the unit seed are replayed from a copy of the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "client/looks/light_map.h"
#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/skills/gravewarden_effects.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/stats/stat_ids.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/anim/anim_data.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "world/world_rooms.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int32_t kSkill = 6; // a spare row the fixtures rewrite
// Missiles of the sample the fixture rows name: a, b, c and a's two sub-missiles.
constexpr std::int32_t kA = 1, kB = 27, kC = 41, kSub1 = 31, kSub2 = 143;

SkillsRecord* Row(std::int32_t skill) { return const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill)); }
MissilesRecord* MissileRow(std::int32_t cls)
{
    return const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls));
}
MonStats2Record* Looks(std::int32_t monsterClass)
{
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(monsterClass);
    return const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(m->wMonStatsEx));
}

struct Made
{
    std::int32_t cls, x, y, tx, ty, level;
    std::uint32_t id;
};
std::vector<Made> Missiles()
{
    std::vector<Made> out;
    CUnitForEachLocal(
        CUNIT_MISSILE,
        [](CUnit* u, void* c)
        {
        const CMissileData* d = MissileGetData(u);
        static_cast<std::vector<Made>*>(c)->push_back({static_cast<std::int32_t>(u->classId), u->x, u->y,
                                                       d->targetX, d->targetY, ClientMissileGetLevel(u), u->id});
        },
        &out);
    std::sort(out.begin(), out.end(), [](const Made& a, const Made& b) { return a.id < b.id; });
    return out;
}
std::map<std::int32_t, int> CountByClass()
{
    std::map<std::int32_t, int> n;
    for (const Made& m : Missiles())
        ++n[m.cls];
    return n;
}
CUnit* OnlyMissile()
{
    CUnit* found = nullptr;
    CUnitForEachLocal(
        CUNIT_MISSILE, [](CUnit* u, void* c) { *static_cast<CUnit**>(c) = u; }, &found);
    return found;
}

class GravecallerWardenSkillFx : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        SetGameType(3);
        LevelInstallRoomHooks();
        CUnitClearTables();
        ClientMissileResetCounts();
        ClientSkillsReset();
        UnitSndReset();
        world_.Make(3, 100);
        for (auto& r : world_.rooms)
            CollisnAllocRoomMap(0, r.get());
        hero_ = Player(1, 50, 50);
        SetPlayerUnit(hero_);
        row_ = Row(kSkill);
        std::memset(row_->flags, 0, sizeof row_->flags);
        row_->wCltstfunc = row_->wCltdofunc = 0;
        row_->wCltmissile = kNone;
        row_->wCltmissilea = kA, row_->wCltmissileb = kB, row_->wCltmissilec = kC;
        row_->wTgtsound = row_->wDosoundA = kNone;
        row_->nAurarangecalc = row_->nCltcalc[0] = -1;
        row_->nParam[0] = 0;
        TakeSounds();
    }
    void TearDown() override
    {
        SetPlayerUnit(nullptr);
        CUnitFreeAllUnits();
        // The glow's light would outlive its unit and show in the next test's light count.
        FreeAllLights();
        for (auto& r : world_.rooms)
        {
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        DataTblsFreeAllTables();
    }

    CUnit* Player(std::uint32_t id, int x, int y)
    {
        CUnit* u = CUnitCreateSimple(id, 0, x, y, "Tester");
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        u->mode = 1;
        u->player->path.px = PathCentre(static_cast<std::uint32_t>(x));
        u->player->path.py = PathCentre(static_cast<std::uint32_t>(y));
        return u;
    }
    CUnit* Monster(std::uint32_t id, int x, int y, std::uint32_t classId = 0, int mode = 1)
    {
        CUnit* u = CUnitCreateMonsterUnit(id, classId, x, y, mode, false);
        EXPECT_NE(u, nullptr);
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return u;
    }
    // The unit uses the fixture skill at its target (a unit) or point.
    CSkill* Use(CUnit* u, CUnit* target, int x = 0, int y = 0)
    {
        CSkill* rec = CSkillsSetBaseLevel(u, kSkill, 1, 0);
        CSkillsSetUsedSkill(u, rec);
        u->targetType = target ? target->type : 6, u->targetId = target ? target->id : 0;
        u->pointX = x, u->pointY = y;
        return CSkillsGetUsedSkill(u);
    }
    int Start(int n, CUnit* u, int level = 1) { return ClientSkillsGetStartFn(n)(u, kSkill, level); }
    int Do(int n, CUnit* u, int level = 1) { return ClientSkillsGetDoFn(n)(u, kSkill, level); }
    void Clear()
    {
        CUnitForEachLocal(
            CUNIT_MISSILE, [](CUnit* u, void*) { RemoveClientUnit(u->id, u->type); }, nullptr);
        ClientMissileResetCounts();
    }
    // A straight walk to the point (the rooms here belong to no act the path could ask).
    static void WalkTo(CUnit* u, int x, int y, std::int32_t velocity)
    {
        CPlayerPath& p = *CUnitGetPath(u);
        p.targetX = x, p.targetY = y;
        p.toUnit = false, p.active = true, p.stepLimit = 0;
        p.velocity = velocity;
    }
    static std::vector<std::int32_t> TakeSounds()
    {
        UnitSoundRequest r[256];
        std::vector<std::int32_t> ids;
        for (int i = 0, n = UnitSndTakeRequests(r, 256); i < n; ++i)
            ids.push_back(r[i].id);
        return ids;
    }
    void MakeTown(int room)
    {
        town_.levelId = 1;
        townRoom_.level = &town_;
        world_.rooms[static_cast<std::size_t>(room)]->drlgRoom = &townRoom_;
    }
    // A sample sound id to stand for the skill's sound columns.
    static constexpr std::uint16_t kSound = 1;

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* hero_ = nullptr;
    SkillsRecord* row_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
};

TEST_F(GravecallerWardenSkillFx, BothClassesFillTheirNumbersOfTheTables)
{
    for (int n = 18; n <= 25; ++n)
        EXPECT_NE(ClientSkillsGetStartFn(n), nullptr) << "start " << n;
    for (int n : {30, 31, 32, 33, 34, 35, 36, 37, 86})
        EXPECT_NE(ClientSkillsGetDoFn(n), nullptr) << "do " << n;
}

// Start 18 at the target; start 19 two steps out towards the point, aimed five times as far,
// shortened along its line where that leaves the creator's reach.
TEST_F(GravecallerWardenSkillFx, StartsMakeMissileCAtOrPastTheTarget)
{
    Use(hero_, nullptr, 56, 52);
    EXPECT_EQ(Start(18, hero_), 1);
    auto made = Missiles();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(std::tie(made[0].cls, made[0].x, made[0].y, made[0].tx, made[0].ty),
              std::make_tuple(kC, 50, 50, 56, 52));
    Clear();
    row_->wCltmissilec = kNone;
    EXPECT_EQ(Start(18, hero_), 1);
    EXPECT_TRUE(Missiles().empty());
    EXPECT_EQ(Start(19, hero_), 0);

    row_->wCltmissilec = kC;
    struct Case
    {
        int tx, ty, sx, sy, ox, oy;
    };
    for (const Case& c : std::vector<Case>{{53, 50, 52, 50, 15, 0},
                                           {50, 46, 50, 48, 0, -20},
                                           {53, 54, 51, 51, 15, 20},
                                           {80, 50, 52, 50, 99, 0},    // 150 cut to the reach
                                           {80, 35, 51, 50, 99, -49}}) // the same line
    {
        Clear();
        Use(hero_, nullptr, c.tx, c.ty);
        EXPECT_EQ(Start(19, hero_), 1) << c.tx << " " << c.ty;
        made = Missiles();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(std::tie(made[0].x, made[0].y), std::tie(c.sx, c.sy)) << c.tx << " " << c.ty;
        EXPECT_EQ(made[0].tx - made[0].x, c.ox) << c.tx << " " << c.ty;
        EXPECT_EQ(made[0].ty - made[0].y, c.oy) << c.tx << " " << c.ty;
    }
}

// Starts 20 and 21 keep the corpse's point (and class) for the do; 22 checks the point's room.
TEST_F(GravecallerWardenSkillFx, StartsKeepTheCorpseForTheDoAndCheckThePoint)
{
    const std::int32_t cls = 0;
    Looks(cls)->dwFlags |= 1u << 7; // corpseSel
    auto* mon = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(cls));
    mon->nVelocity = 4;
    CUnit* corpse = Monster(20, 54, 57, cls, 12);
    CUnit* living = Monster(21, 44, 47, cls, 1);

    CSkill* rec = Use(hero_, corpse);
    EXPECT_EQ(Start(20, hero_), 1);
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType), std::make_tuple(54, 57));
    rec = Use(hero_, living);
    EXPECT_EQ(Start(20, hero_), 0);
    mon->nVelocity = 0; // a corpse of a class that never walks
    rec = Use(hero_, corpse);
    EXPECT_EQ(Start(20, hero_), 0);

    // The local player needs a corpse; another unit's start follows the server.
    rec = Use(hero_, living);
    EXPECT_EQ(Start(21, hero_), 0);
    rec = Use(hero_, corpse);
    EXPECT_EQ(Start(21, hero_), 1);
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType, rec->secondId), std::make_tuple(54, 57, cls));
    CUnit* other = Player(2, 40, 40);
    rec = Use(other, living);
    EXPECT_EQ(Start(21, other), 1);
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType), std::make_tuple(44, 47));
    rec = Use(other, nullptr, 44, 47);
    EXPECT_EQ(Start(21, other), 0);

    // Start 22: the point in the unit's room or the next one; town only for an InTown skill.
    for (auto [x, y, want] : {std::tuple{60, 60, 1}, {150, 60, 1}, {250, 60, 0}})
    {
        Use(hero_, nullptr, x, y);
        EXPECT_EQ(Start(22, hero_), want) << x;
    }
    MakeTown(1);
    Use(hero_, nullptr, 150, 60);
    EXPECT_EQ(Start(22, hero_), 0);
    row_->flags[SKILLS_FLAG_IN_TOWN / 8] |= 1u << (SKILLS_FLAG_IN_TOWN % 8);
    EXPECT_EQ(Start(22, hero_), 1);

    // Start 23 takes only an item on the floor.
    Use(hero_, living);
    EXPECT_EQ(Start(23, hero_), 0);
}

// Start 24: a revivable corpse whose class may switch its AI, its missile by overlay height.
TEST_F(GravecallerWardenSkillFx, TheReviveMissileFollowsTheOverlayHeight)
{
    const std::int32_t cls = 0;
    MonStats2Record* looks = Looks(cls);
    auto* mon = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(cls));
    looks->dwFlags |= (1u << 7) | (1u << 8); // corpseSel, revive
    looks->dwModeFlags |= 1u << 2;           // it walks
    mon->dwFlags |= MONSTATS_FLAG_SWITCHAI;
    mon->dwFlags &= ~MONSTATS_FLAG_BOSS;
    mon->nVelocity = 4;
    CUnit* corpse = Monster(20, 54, 57, cls, 12);
    for (auto [height, want] : {std::pair{1, kB}, {3, kC}, {0, kA}, {2, kA}})
    {
        Clear();
        looks->nOverlayHeight = static_cast<std::uint8_t>(height);
        Use(hero_, corpse);
        EXPECT_EQ(Start(24, hero_), 1) << height;
        const auto made = Missiles();
        ASSERT_EQ(made.size(), 1u) << height;
        EXPECT_EQ(made[0].cls, want) << height;
        EXPECT_EQ(std::tie(made[0].x, made[0].y), std::make_tuple(54, 57)) << height;
    }
    looks->dwFlags &= ~(1u << 8);
    Clear();
    EXPECT_EQ(Start(24, hero_), 0);
    EXPECT_TRUE(Missiles().empty());
}

// Do 32: a corpse's own class decides the scatter: small one missile a, large three and four
// of a's first sub-missile, others two and three of its second; then b and c (level 2) at the
// point, the target sound at b when the unit has no target unit.
TEST_F(GravecallerWardenSkillFx, CorpseMissilesBySmallAndLarge)
{
    const std::int32_t cls = 0;
    MonStats2Record* looks = Looks(cls);
    MissileRow(kA)->wSubMissile[0] = kSub1;
    MissileRow(kA)->wSubMissile[1] = kSub2;
    row_->wTgtsound = kSound;
    struct Case
    {
        std::uint32_t flags;
        std::map<std::int32_t, int> want;
    };
    for (const Case& c : std::vector<Case>{{1u << 10, {{kA, 1}, {kB, 1}, {kC, 1}}},
                                           {1u << 11, {{kA, 3}, {kSub1, 4}, {kB, 1}, {kC, 1}}},
                                           {0, {{kA, 2}, {kSub2, 3}, {kB, 1}, {kC, 1}}}})
    {
        Clear();
        TakeSounds();
        looks->dwFlags = (looks->dwFlags & ~((1u << 10) | (1u << 11))) | c.flags;
        CSkill* rec = Use(hero_, nullptr, 70, 70);
        rec->targetId = 60, rec->targetType = 61, rec->secondId = cls;
        EXPECT_EQ(Do(32, hero_), 1);
        EXPECT_TRUE(hero_->flags1 & CUNIT_F1_DO_DONE);
        EXPECT_EQ(CountByClass(), c.want) << c.flags;
        for (const Made& m : Missiles())
            if (m.cls == kB || m.cls == kC)
            {
                EXPECT_EQ(std::tie(m.x, m.y), std::make_tuple(60, 61));
                EXPECT_LE(std::abs(m.tx - 60), 1);
                EXPECT_LE(std::abs(m.ty - 61), 1);
                EXPECT_EQ(m.level, m.cls == kC ? 2 : 1);
            }
        EXPECT_EQ(TakeSounds(), std::vector<std::int32_t>{kSound});
    }
    // The small corpse's one missile lies on the point; its target is one of the 3 x 3 around.
    looks->dwFlags = (looks->dwFlags & ~(1u << 11)) | (1u << 10);
    for (int round = 0; round < 2; ++round)
    {
        Clear();
        Seed copy = *ClientSkillsUnitSeed(hero_);
        CSkill* rec = Use(hero_, nullptr, 70, 70);
        rec->targetId = 60, rec->targetType = 61, rec->secondId = cls;
        Do(32, hero_);
        const std::int32_t r1 = static_cast<std::int32_t>(SeedStep(&copy) % 3);
        const std::int32_t r2 = static_cast<std::int32_t>(SeedStep(&copy) % 3);
        const auto made = Missiles();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(std::tie(made.back().tx, made.back().ty), std::make_tuple(59 + r1, 60 + r2)); // c, last
    }

    // No point, no class rows or no missile a: nothing at all.
    Clear();
    EXPECT_EQ(ClientSkillsCreateCorpseMissiles(hero_, kSkill, 1, 0, 61, cls), 0);
    EXPECT_EQ(ClientSkillsCreateCorpseMissiles(hero_, kSkill, 1, 60, 61, 100000), 0);
    row_->wCltmissilea = kNone;
    EXPECT_EQ(ClientSkillsCreateCorpseMissiles(hero_, kSkill, 1, 60, 61, cls), 0);
    EXPECT_TRUE(Missiles().empty());
}

// Do 33: missile a at the corpse, c at level 2, a ring of eight b from a; when they have all
// flown and ended, the ground holds no block it did not hold before.
TEST_F(GravecallerWardenSkillFx, ACorpseBurstLeavesNothingBlockingTheGround)
{
    CUnit* corpse = Monster(20, 60, 61, 0, 12);
    DungeonRoom* room = world_.rooms[0].get();
    const auto blocked = [&]
    {
        int n = 0;
        for (int y = 50; y < 72; ++y)
            for (int x = 50; x < 72; ++x)
                n += CollisnGetMaskAt(room, x, y, 0xFFFF) != 0;
        return n;
    };
    ASSERT_EQ(blocked(), 0);
    row_->wTgtsound = kSound;
    CSkill* rec = Use(hero_, corpse);
    rec->targetId = 60, rec->targetType = 61, rec->secondId = 0;
    EXPECT_EQ(Do(33, hero_), 1);
    EXPECT_EQ(CountByClass(), (std::map<std::int32_t, int>{{kA, 1}, {kB, 8}, {kC, 1}}));
    for (const Made& m : Missiles())
        EXPECT_EQ(m.level, m.cls == kC ? 2 : 1) << m.cls;
    // With the corpse as the target unit the do's own target sound stands for it.
    EXPECT_TRUE(TakeSounds().empty());
    RemoveUnit(corpse->id, corpse->type); // the server takes the burst corpse away
    for (int frame = 0; frame < 400 && ClientMissileCount() > 0; ++frame)
        CUnitUpdateAll();
    EXPECT_EQ(ClientMissileCount(), 0u);
    EXPECT_EQ(blocked(), 0);

    Use(hero_, nullptr, 70, 70)->secondId = 0;
    EXPECT_EQ(ClientSkillsCreateCorpseBurst(hero_, kSkill, 1, 60, 61, 0), 1);
    EXPECT_EQ(TakeSounds(), std::vector<std::int32_t>{kSound});
    EXPECT_EQ(ClientSkillsCreateCorpseBurst(hero_, kSkill, 1, 60, 61, -1), 0);
}

// Do 30 lights its fixed missile red by the range; do 31 flies from the point start 20 kept.
TEST_F(GravecallerWardenSkillFx, TheGlowAndTheMissileFromTheKeptPoint)
{
    row_->nAurarangecalc = -1; // range 0: the light's floor of 2
    Use(hero_, nullptr, 56, 52);
    EXPECT_EQ(Do(30, hero_), 1);
    EXPECT_TRUE(hero_->flags1 & CUNIT_F1_DO_DONE);
    CUnit* glow = OnlyMissile();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->classId, 191u);
    EXPECT_EQ(std::tie(glow->x, glow->y), std::make_tuple(56, 52));
    const CMissileLight& l = MissileGetData(glow)->light;
    EXPECT_TRUE(l.on && l.radius == 2 && l.red == 255 && l.green == 0 && l.blue == 0);
    EXPECT_EQ(MissileGetValue4(MissileGetData(glow)->body), kA);
    EXPECT_EQ(MissileGetValue6(MissileGetData(glow)->body), 2);
    Clear();
    row_->wCltmissilea = kNone;
    EXPECT_EQ(Do(30, hero_), 0);
    row_->wCltmissilea = kA;

    CSkill* rec = Use(hero_, nullptr, 56, 52);
    rec->targetId = 63, rec->targetType = 64;
    EXPECT_EQ(Do(31, hero_), 1);
    auto made = Missiles();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(std::tie(made[0].cls, made[0].x, made[0].y), std::make_tuple(kA, 63, 64));
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType), std::make_tuple(0, 0));
    EXPECT_EQ(Do(31, hero_), 1); // the point is spent
    EXPECT_EQ(Missiles().size(), 1u);
}

// Do 34: a ring-2 point turned from the unit's way by the seed, the class a + a draw below
// cltcalc1; do 35 a path of type 14; do 36 on the target, which values 40 and 44 name.
TEST_F(GravecallerWardenSkillFx, TheWardensMissilesAroundAheadAlongAndOnTheTarget)
{
    static constexpr int kRingX[8] = {0, -1, -2, -1, 0, 1, 2, 1}, kRingY[8] = {2, 1, 0, -1, -2, -1, 0, 1};
    CUnit* foe = Monster(20, 58, 50);
    row_->wCltmissilea = kSub1;
    row_->nCltcalc[0] = -1; // no calc: class a alone
    for (bool moving : {true, false})
        for (int direction : {0, 24, 50})
        {
            Clear();
            Use(hero_, foe);
            hero_->player->path.active = moving;
            hero_->player->path.direction = static_cast<std::uint8_t>(direction);
            Seed copy = *ClientSkillsUnitSeed(hero_);
            EXPECT_EQ(Do(34, hero_), 1);
            const std::uint32_t base = moving ? static_cast<std::uint32_t>(direction) / 8 : SeedStep(&copy) & 7;
            const std::uint32_t d = (base + SeedStep(&copy) % 3 + 3) & 7;
            const auto made = Missiles();
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(std::tie(made[0].cls, made[0].tx, made[0].ty),
                      std::make_tuple(kSub1, 50 + kRingX[d], 50 + kRingY[d]))
                << moving << " " << direction;
        }
    Use(hero_, nullptr, 58, 50);
    EXPECT_EQ(Do(34, hero_), 0); // needs a target unit

    Clear();
    row_->wCltmissilea = kA;
    Use(hero_, nullptr, 60, 55);
    EXPECT_EQ(Do(35, hero_), 1);
    CUnit* m = OnlyMissile();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PathGetType(UnitsGetPath(MissileGetData(m)->body)), 14);
    EXPECT_EQ(std::tie(MissileGetData(m)->targetX, MissileGetData(m)->targetY), std::make_tuple(60, 55));

    Clear();
    Use(hero_, foe);
    EXPECT_EQ(Do(36, hero_), 1);
    m = OnlyMissile();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::tie(m->x, m->y), std::make_tuple(58, 50));
    EXPECT_EQ(ClientMissileGetValue40(m), static_cast<std::uint32_t>(CUNIT_MONSTER));
    EXPECT_EQ(ClientMissileGetValue44(m), 20u);
    Use(hero_, nullptr, 58, 50);
    EXPECT_EQ(Do(36, hero_), 0);
}

// Do 86: r² / r1² / (draw % 18 + 1) tries in the circle of r around (unit + 2); never in town,
// and a level from the server whose radius is huge still makes no more than the live bound.
TEST_F(GravecallerWardenSkillFx, TheScatterBesideTheUnitIsBoundedAndNotInTown)
{
    Use(hero_, nullptr, 60, 60);
    EXPECT_EQ(Do(86, hero_), 1); // radius 1: at most one try, at the centre
    for (const Made& m : Missiles())
        EXPECT_EQ(std::tie(m.x, m.y), std::make_tuple(52, 52));
    MakeTown(0);
    Clear();
    EXPECT_EQ(Do(86, hero_), 0);
    EXPECT_TRUE(Missiles().empty());
    world_.rooms[0]->drlgRoom = nullptr;

    // "lvl" as the range: at level 60000 the count is cut to the live bound.
    std::int32_t calc = -1;
    DataTblsSkillCalcCompile("lvl", &calc, 0, 4, 0, 0);
    ASSERT_GE(calc, 0);
    row_->nAurarangecalc = calc;
    Clear();
    EXPECT_EQ(Do(86, hero_, 60000), 1);
    EXPECT_LE(ClientMissileCount(), CLIENT_MISSILE_MAX);
}

// Start 25: the charge's record, target, speed and path; a player already in melee range
// attacks instead, and the local player's click during its run starts nothing.
TEST_F(GravecallerWardenSkillFx, TheChargeStartsItsRunAtTheTarget)
{
    CUnit* foe = Monster(20, 70, 50);
    row_->nParam[0] = 50;
    row_->wDosoundA = kSound;
    CStatsSetUnitStat(hero_, kStatVelocityPercent, 100);
    CSkill* rec = Use(hero_, foe);
    EXPECT_EQ(Start(25, hero_), 1);
    EXPECT_EQ(rec->flags, 0x1001u);
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType, rec->secondId),
              std::make_tuple(static_cast<std::int32_t>(CUNIT_MONSTER), 20, 0));
    const CPlayerPath& path = hero_->player->path;
    EXPECT_TRUE(path.active && path.toUnit);
    EXPECT_EQ(path.velocity, PlayerRunVelocity(hero_) * 150 / 100);
    EXPECT_EQ(TakeSounds(), std::vector<std::int32_t>{kSound});
    EXPECT_EQ(Start(25, hero_), 0); // running: the local player's second click
    CUnit* other = Player(2, 40, 40);
    Use(other, foe)->flags = 0x1;
    EXPECT_EQ(Start(25, other), 1); // another player's start comes from the server

    // Slow units run at half their speed at least; a charged target is no target.
    CStatsSetUnitStat(hero_, kStatVelocityPercent, 10);
    row_->nParam[0] = 0;
    CUnitSetStateBit(foe, 54, true);
    rec = Use(hero_, foe);
    rec->flags = 0;
    EXPECT_EQ(Start(25, hero_), 1);
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType), std::make_tuple(6, 0));
    EXPECT_EQ(hero_->player->path.velocity, PlayerRunVelocity(hero_) / 2);

    // In melee range: the plain attack on it instead, no run.
    CUnitSetStateBit(foe, 54, false);
    CUnit* near = Monster(21, 51, 50);
    rec = Use(hero_, near);
    rec->flags = 0;
    hero_->player->path.active = false;
    EXPECT_EQ(Start(25, hero_), 1);
    EXPECT_NE(rec->flags, 0x1001u);
    EXPECT_FALSE(hero_->player->path.active);
}

// Do 37 in each of its states, without a sequence (15 frames, hit frame 7): a player runs at
// monsters; a monster's own frame event and family decide the rest.
TEST_F(GravecallerWardenSkillFx, TheChargeStepTable)
{
    CUnit* runner = Player(3, 20, 50);
    std::int32_t& length = runner->player->animLength;
    std::int32_t& pos = runner->player->animPos;
    CUnit* foe = Monster(20, 21, 50); // in melee range
    CUnit* far = Monster(22, 30, 50);
    struct Case
    {
        const char* what;
        std::uint32_t flags;
        CUnit* target;
        int frame;
        std::uint32_t wantFlags;
        int wantFrame, wantLength, wantResult, wantCopies;
    };
    const std::vector<Case> cases = {
        {"run reaches the target", 0x1, foe, 3, 0, 8, 15 * 256, 1, 0},
        {"run before the hit frame", 0x1, far, 6, 0x1, 6, 99, 1, 0},
        {"run loops at the hit frame", 0x1001, far, 7, 0x1, 0, 15 * 256, 1, 1},
        {"ended, a unit in reach", 0x3, nullptr, 4, 0, 4, 99, 1, 0},
        {"ended, the target out of reach", 0x3, far, 4, 0, 4, 99, 1, 0},
        {"not running: the attack", 0x0, far, 5, 0, 5, 10 * 256, 1, 0},
    };
    for (const Case& c : cases)
    {
        CSkill* rec = Use(runner, nullptr);
        rec->flags = c.flags;
        rec->targetId = c.target ? static_cast<std::int32_t>(c.target->type) : 6;
        rec->targetType = c.target ? static_cast<std::int32_t>(c.target->id) : 0;
        rec->secondId = 0;
        pos = c.frame * 256;
        length = 99;
        runner->flags1 |= CUNIT_F1_DO_DONE;
        EXPECT_EQ(Do(37, runner), c.wantResult) << c.what;
        EXPECT_EQ(rec->flags, c.wantFlags) << c.what;
        EXPECT_EQ(pos >> 8, c.wantFrame) << c.what;
        EXPECT_EQ(length, c.wantLength) << c.what;
        EXPECT_EQ(rec->secondId, c.wantCopies) << c.what;
        EXPECT_EQ((runner->flags1 & CUNIT_F1_DO_DONE) == 0, c.wantCopies > 0) << c.what;
    }
    // Ended: the next unit within 3 in melee range becomes the target (type and id, as the start
    // keeps them).
    CSkill* rec = Use(runner, nullptr);
    rec->flags = 0x3, rec->targetId = 6, rec->targetType = 0;
    Do(37, runner);
    EXPECT_EQ(std::tie(rec->targetId, rec->targetType),
              std::make_tuple(static_cast<std::int32_t>(CUNIT_MONSTER), 20));

    // The copies stop at two; the attack with nobody in reach gives 0.
    rec = Use(runner, nullptr);
    rec->targetId = static_cast<std::int32_t>(CUNIT_MONSTER), rec->targetType = 22;
    for (int loop = 0; loop < 4; ++loop)
    {
        rec->flags = 0x1;
        pos = 7 * 256;
        Do(37, runner);
    }
    EXPECT_EQ(rec->secondId, 2);
    RemoveUnit(foe->id, foe->type);
    RemoveUnit(far->id, far->type);
    rec->flags = 0, rec->targetId = 6;
    EXPECT_EQ(Do(37, runner), 0);

    // A monster ended with nobody in reach: its attack is cut to one frame, except for two
    // families; its frame event 3 only plays the mode's sound.
    CUnit* mr = Monster(30, 40, 80);
    CMonsterData* d = CMonsterGetData(mr);
    ASSERT_NE(d, nullptr);
    auto* mon = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(0));
    for (auto [base, want] : {std::pair{0, 256}, {436, 99}, {441, 99}})
    {
        mon->nBaseId = static_cast<std::int16_t>(base);
        rec = Use(mr, nullptr);
        rec->flags = 0x3, rec->targetId = 6, rec->targetType = 0;
        d->animLength = 99;
        Do(37, mr);
        EXPECT_EQ(rec->flags, 0u) << base;
        EXPECT_EQ(d->animLength, want) << base;
    }
    rec = Use(mr, nullptr);
    rec->flags = 0x1, rec->targetId = 6;
    d->frameEvent = 3;
    mr->animPos = 7 * 256;
    EXPECT_EQ(Do(37, mr), 0);
    EXPECT_EQ(rec->flags, 0x1u);
    EXPECT_EQ(mr->animPos >> 8, 7);
}

// The server's end: the running record gets the ended bit and state 54 goes, through the end of
// a moving skill; the run's loop is stepped by the movement step; the hit frame is the first row
// of the sequence with an event.
TEST_F(GravecallerWardenSkillFx, TheServerEndsTheRunAndTheHitFrameIsTheFirstEvent)
{
    row_->wSrvdofunc = 67;
    row_->wCltdofunc = 37;
    CSkill* rec = Use(hero_, nullptr, 80, 50);
    rec->flags = 0x1001;
    CUnitSetStateBit(hero_, 54, true);
    EXPECT_TRUE(ClientSkillsEndMoveSkillBy(hero_, kSkill));
    EXPECT_EQ(rec->flags, 0x1003u);
    EXPECT_FALSE(CUnitHasState(hero_, 54));
    rec->flags = 0;
    ClientSkillsEndCharge(hero_, kSkill);
    EXPECT_EQ(rec->flags, 0u);

    // The movement step loops the run at the hit frame (no sequence: 7) and counts a copy.
    rec->flags = 0x1001, rec->targetId = 6, rec->secondId = 0;
    WalkTo(hero_, 80, 50, 1 << 14);
    hero_->player->animPos = 6 * 256;
    CUnitMoveStep(hero_);
    EXPECT_EQ(rec->secondId, 0);
    hero_->player->animPos = 7 * 256;
    CUnitMoveStep(hero_);
    EXPECT_EQ(rec->secondId, 1);
    EXPECT_EQ(hero_->player->animPos >> 8, 0);

    EXPECT_EQ(ClientSkillsFindHitFrame(hero_), 7); // no sequence number
    // A player sequence whose first row has no event: the first row that has one.
    for (int seq = 1; seq < ANIM_SEQ_PLAYER_SEQUENCES; ++seq)
    {
        const AnimSeqRecord* r = AnimSeqGetPlayerRecord(seq, 1);
        if (!r || !r->pFrames || r->pFrames[0].nEvent != 0)
            continue;
        std::int32_t first = -1;
        for (std::uint32_t i = 0; i < r->dwFrames && first < 0; ++i)
            if (r->pFrames[i].nEvent)
                first = static_cast<std::int32_t>(i);
        if (first < 0)
            continue;
        row_->nSeqnum = static_cast<std::uint8_t>(seq);
        EXPECT_EQ(ClientSkillsFindHitFrame(hero_), first) << seq;
        return;
    }
    ADD_FAILURE() << "no player sequence with a later event";
}

// The whole run through the client's own frame step: started as the server's mode event starts
// it, the run loops its frames and counts copies while it moves, and at the target its step
// turns into the attack.
TEST_F(GravecallerWardenSkillFx, AChargeRunsLoopsAndStrikesThroughTheFrameStep)
{
    row_->wSrvdofunc = 67, row_->wCltstfunc = 25, row_->wCltdofunc = 37;
    row_->nAnim = 18;
    row_->flags[SKILLS_FLAG_IN_TOWN / 8] |= 1u << (SKILLS_FLAG_IN_TOWN % 8);
    row_->nParam[0] = 100;
    CUnit* foe = Monster(20, 62, 50);
    Use(hero_, foe);
    ASSERT_EQ(ClientSkillsStartSkill(hero_, kSkill, -1, 1), 1);
    CSkill* rec = CSkillsGetUsedSkill(hero_);
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(rec->flags & 0x1);
    int most = 0, frames = 0;
    for (; frames < 200 && (rec->flags & 0x1); ++frames)
    {
        PlayerUpdate(hero_);
        hero_->room = world_.rooms[0].get();
        most = std::max(most, rec->secondId);
    }
    EXPECT_FALSE(rec->flags & 0x1) << "the run ends";
    EXPECT_LT(frames, 200);
    EXPECT_GE(most, 1) << "copies counted on the way";
    EXPECT_LE(std::max(std::abs(hero_->x - foe->x), std::abs(hero_->y - foe->y)), 1) << "at the target";
}

// State 22's flame: on a step that entered another subtile, beside the path, never in town.
TEST_F(GravecallerWardenSkillFx, TheTrailNeitherInTownNorWithinOneSubtile)
{
    // The rooms belong to no act the store could place the walker by: each step puts it back.
    const auto walk = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            CUnitMoveStep(hero_);
            hero_->room = world_.rooms[0].get();
        }
    };
    CUnitSetStateBit(hero_, 22, true);
    WalkTo(hero_, 90, 50, 1 << 14); // a quarter subtile a frame
    walk(1);                        // still in the first subtile
    EXPECT_TRUE(Missiles().empty());
    walk(8); // two crossings (steps 2 and 6), each dropping its flame on the next step
    const auto made = Missiles();
    ASSERT_EQ(made.size(), 2u);
    for (const Made& m : made)
    {
        EXPECT_EQ(m.cls, 143);
        EXPECT_EQ(m.ty - m.y, 2 * (m.y - 50)) << "aimed on along its step";
    }
    const auto sounds = TakeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1830), 2);

    // The same walk in a town room drops nothing; without the state nothing either.
    Clear();
    MakeTown(0);
    walk(8);
    EXPECT_TRUE(Missiles().empty());
    world_.rooms[0]->drlgRoom = nullptr;
    CUnitSetStateBit(hero_, 22, false);
    walk(8);
    EXPECT_TRUE(Missiles().empty());
}
} // namespace
