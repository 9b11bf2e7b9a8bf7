// A small world for the class skill effects: the sample tables, three rooms of 100 subtiles
// in a row, a player at (50, 50), monsters where a test puts them, and every client missile
// made recorded as it is made.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/missiles.h"
#include "tables/skills.h"
#include "world/world_rooms.h"

struct SeenMissile
{
    std::int32_t classId;
    std::int32_t x, y, targetX, targetY;
    std::uint32_t flags;
    CUnit* unit;
    // Values 40 and 44 are set after the creation: read them from the missile.
    std::uint32_t v40() const { return ClientMissileGetValue40(unit); }
    std::uint32_t v44() const { return ClientMissileGetValue44(unit); }
};

class SkillFxTest : public ::testing::Test
{
  protected:
    static constexpr std::uint16_t kNone = 0xFFFF;
    static constexpr std::int32_t kSkill = 6;   // a placeholder row the tests fill
    static constexpr std::int32_t kMissile = 1; // a plain flying missile of the sample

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
        ClientResetEffectCounts();
        ClientSkillsReset();
        UnitSndReset();
        SetLightQualityOption(true);
        world_.Make(3, 100);
        for (auto& r : world_.rooms)
            CollisnAllocRoomMap(0, r.get());
        player_ = CUnitCreateSimple(1, 0, 50, 50, "Tester");
        player_->room = world_.rooms[0].get();
        player_->mode = 1;
        SetPlayerUnit(player_);
        Sounds();
        seen() = {};
        ClientMissileSetCreatedSink(
            [](CUnit* m)
            {
            const CMissileData* d = MissileGetData(m);
            seen().push_back(SeenMissile{static_cast<std::int32_t>(m->classId), m->x, m->y, d->targetX, d->targetY,
                                         d->flags, m});
        });
    }
    void TearDown() override
    {
        ClientMissileSetCreatedSink(nullptr);
        CUnitFreeAllUnits();
        SetPlayerUnit(nullptr);
        for (auto& r : world_.rooms)
        {
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        DataTblsFreeAllTables();
    }

    static std::vector<SeenMissile>& seen()
    {
        static std::vector<SeenMissile> s;
        return s;
    }
    static SkillsRecord* Row(std::int32_t skill)
    {
        return const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill));
    }
    static std::int32_t Calc(const char* text)
    {
        std::int32_t calc = -1;
        DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
        return calc;
    }
    // The fixture row with no client columns: no functions, missiles, calcs, sounds, overlays.
    static SkillsRecord* Bare()
    {
        SkillsRecord* r = Row(kSkill);
        r->wCltstfunc = r->wCltdofunc = 0;
        r->wCltmissile = r->wCltmissilea = r->wCltmissileb = r->wCltmissilec = r->wCltmissiled = kNone;
        r->wDosound = r->wDosoundA = r->wDosoundB = r->wPrgsound = r->wTgtsound = kNone;
        r->wCltoverlaya = r->wCltoverlayb = r->wCastoverlay = r->wTgtoverlay = kNone;
        r->wAurastate = kNone;
        for (std::int32_t& c : r->nCalc)
            c = -1;
        for (std::int32_t& c : r->nCltcalc)
            c = -1;
        for (std::int32_t& c : r->nParam)
            c = 0;
        r->nAurarangecalc = -1;
        std::memset(r->flags, 0, sizeof r->flags);
        return r;
    }
    CUnit* Monster(std::uint32_t id, int x, int y)
    {
        CUnit* u = CUnitCreateMonsterUnit(id, 0, x, y, 1, false);
        EXPECT_NE(u, nullptr);
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return u;
    }
    static void Aim(CUnit* unit, CUnit* target)
    {
        unit->targetType = target ? target->type : 6;
        unit->targetId = target ? target->id : 0;
    }
    static void AimAt(CUnit* unit, std::int32_t x, std::int32_t y)
    {
        Aim(unit, nullptr);
        unit->pointX = x, unit->pointY = y;
    }
    // The player's skill in use is the fixture row.
    CSkill* Use()
    {
        CSkillsSetBaseLevel(player_, kSkill, 1, 0);
        CSkill* rec = CSkillsGetSkillByIdAndOwner(player_, kSkill, -1);
        CSkillsSetUsedSkill(player_, rec);
        return rec;
    }
    static std::vector<UnitSoundRequest> Sounds()
    {
        UnitSoundRequest r[256];
        return std::vector<UnitSoundRequest>(r, r + UnitSndTakeRequests(r, 256));
    }
    void MakeTown(int room)
    {
        town_.levelId = 1;
        townRoom_.level = &town_;
        world_.rooms[static_cast<std::size_t>(room)]->drlgRoom = &townRoom_;
    }
    static int Start(std::int32_t n, CUnit* u, std::int32_t level = 1)
    {
        const ClientSkillFn fn = ClientSkillsGetStartFn(n);
        EXPECT_NE(fn, nullptr) << "start " << n;
        return fn ? fn(u, kSkill, level) : -1;
    }
    static int Do(std::int32_t n, CUnit* u, std::int32_t level = 1)
    {
        const ClientSkillFn fn = ClientSkillsGetDoFn(n);
        EXPECT_NE(fn, nullptr) << "do " << n;
        return fn ? fn(u, kSkill, level) : -1;
    }
    // Live missiles up to `left` short of the bound, made outside the list of seen ones; the
    // seen ones before go first.
    void FillMissiles(std::uint32_t left)
    {
        for (const SeenMissile& s : seen())
            ClientMissileRemove(s.unit);
        seen().clear();
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET;
        p.owner = player_, p.classId = kMissile;
        p.x = 150, p.y = 50, p.targetX = 5, p.targetY = 0;
        while (ClientMissileCount() + left < CLIENT_MISSILE_MAX)
            ASSERT_NE(CreateClientMissile(p), nullptr);
        seen().clear();
    }

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
};
