// The monsters' client skill functions on hand-made rooms with the sample tables: a bare
// skill row to fill per test, calcs from text, a monster using the row's skill, and the
// missiles each call made, in creation order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "skill_state_reset.h"
#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/skills/monster_skill_kit.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "client/looks/light_map.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "world/world_rooms.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace monster_fx_test
{
inline constexpr std::int32_t kSkill = 1; // a row every table has, made bare by each test
// The empty value of the 16-bit missile and sound columns. Row 0 is a real row, so zeroing these
// columns would not empty them.
inline constexpr std::uint16_t kNone = 0xFFFF;

// The clock the skill code reads through Frame. It stands still unless a test moves it, as the do
// 77 test does once per step to run out a held cast.
inline std::uint32_t gFrame = 100;
inline std::uint32_t Frame() { return gFrame; }
// Plain pointers that own nothing: they are good only until CUnitFreeAllUnits, and a test clears
// the list before counting what its next call makes.
inline std::vector<CUnit*> gMade;
inline void Made(CUnit* m) { gMade.push_back(m); }

// SetUp builds a fresh world for each test and TearDown undoes it. A test then empties a row with
// Bare, fills the columns it needs, places a Monster, aims it, calls Start or Do and reads gMade.
class MonsterFxTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        // A failed ASSERT here skips the test body, but TearDown still runs, so it must cope with
        // a half-built world.
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        SetGameType(3);
        LevelInstallRoomHooks();
        // Takes the function, not a value, so later changes of gFrame are seen.
        ClientSkillStateReset(Frame);
        gFrame = 100;
        gMade.clear();
        ClientMissileSetCreatedSink(Made);
        world_.Make(3, 100);
        for (auto& r : world_.rooms)
            CollisnAllocRoomMap(0, r.get());
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        player_->room = world_.rooms[0].get();
        SetPlayerUnit(player_);
    }
    void TearDown() override
    {
        ClientMissileSetCreatedSink(nullptr);
        ClientSkillsSetFrameSource(nullptr);
        // Units go while their rooms still exist, since each unit's room points into world_.
        CUnitFreeAllUnits();
        FreeAllLights();
        SetPlayerUnit(nullptr);
        ClientSkillsForgetSpawnPoints();
        for (auto& r : world_.rooms)
        {
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        DataTblsFreeAllTables();
    }

    // Gives write access to the loaded table itself, so the functions under test see the edit. It
    // lasts until TearDown frees the tables.
    static SkillsRecord* Row(std::int32_t skill)
    {
        return const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill));
    }
    // The row with no client missiles, calcs or params.
    static SkillsRecord* Bare(std::int32_t skill = kSkill)
    {
        // Columns not reset below keep their sample values.
        SkillsRecord* r = Row(skill);
        std::memset(r->flags, 0, sizeof r->flags);
        r->wCltmissile = r->wCltmissilea = r->wCltmissileb = r->wCltmissilec = r->wCltmissiled = kNone;
        r->wPrgsound = kNone;
        r->nMonanim = 0xFF;
        for (auto& c : r->nCalc)
            c = -1;
        for (auto& c : r->nCltcalc)
            c = -1;
        r->nAurarangecalc = -1;
        for (auto& p : r->nParam)
            p = 0;
        return r;
    }
    // Returns what a calc column stores, not the number: Calc("40") must go into a column, and the
    // skill function gets 40 when it evaluates it. Text that compiles to nothing leaves -1, the
    // same as a bare column.
    static std::int32_t Calc(const char* text)
    {
        std::int32_t calc = -1;
        DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
        return calc;
    }
    // A moving missile row (sample rows 1-3 fly) with the columns a test reads.
    static MissilesRecord* Mis(std::int32_t cls)
    {
        return const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls));
    }

    // A monster using the skill at the level; its target a point unless one is given.
    CUnit* Monster(std::uint32_t id, int x, int y, std::uint32_t classId = 0)
    {
        // EXPECT, because ASSERT cannot be used in a function that returns a value. No target is
        // set here; AimAt does that.
        CUnit* u = CUnitCreateMonsterUnit(id, classId, x, y, 1, false);
        EXPECT_NE(u, nullptr);
        // Rooms are 100 wide along x: 40 gives room 0, 150 gives room 1. The index is unchecked,
        // so x must lie inside the rooms made.
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        // The skill must be learned before the next line can look it up and put it in use.
        CSkillsSetBaseLevel(u, kSkill, 1, 0);
        CSkillsSetUsedSkill(u, CSkillsGetSkill(u, kSkill));
        return u;
    }
    // Type 6 marks a point target. The unit form below leaves the old pointX and pointY in place.
    static void AimAt(CUnit* u, int x, int y) { u->targetType = 6, u->targetId = 0, u->pointX = x, u->pointY = y; }
    static void AimAt(CUnit* u, const CUnit* t) { u->targetType = t->type, u->targetId = t->id; }

    // Calls function n directly with kSkill. The level is passed as given and need not match the
    // base level 1 set by Monster.
    static int Start(int n, CUnit* u, int level = 1) { return ClientSkillsGetStartFn(n)(u, kSkill, level); }
    static int Do(int n, CUnit* u, int level = 1) { return ClientSkillsGetDoFn(n)(u, kSkill, level); }

    // A map position, not an offset: do 60's middle missile, 12 from its target, starts at x 22
    // and aims at 34.
    static std::pair<int, int> Aim(CUnit* m) { return {MissileGetData(m)->targetX, MissileGetData(m)->targetY}; }
    static std::pair<int, int> At(CUnit* m) { return {m->x, m->y}; }
    static Unit* Body(CUnit* m) { return MissileGetData(m)->body; }
    static int Life(CUnit* m) { return MissileGetTotalFrames(Body(m)); }
    static int Activate(CUnit* m) { return MissileGetActivateFrame(Body(m)); }

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
};
} // namespace monster_fx_test
