// The charged, scattered, ring and wall effects on hand-made rooms with the sample tables: a
// bare skill row the test fills, the hero and monsters in three rooms, every missile made.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "skill_state_reset.h"
#include "client/looks/light_map.h"
#include "client/looks/unit_overlay.h"
#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "world/world_rooms.h"

namespace charged_fx
{
// Marks a 16-bit id field of a table row as empty; Fx() writes it into the missile, overlay, sound
// and state fields.
constexpr std::uint16_t kNone = 0xFFFF;
// The one skill row that Fx() rewrites and that Use(), Start() and Do() work with.
constexpr std::int32_t kSkill = 1;

// One missile as it was made (after its creation callback).
struct Made
{
    // A cls of -1 stands for a missile that no longer exists when All() reads it.
    std::int32_t cls, x, y, tx, ty;
    std::uint32_t flags, v40, v44;
    std::int32_t v4, v6, height, life;
    std::vector<std::pair<int, int>> path;
};
// Ids are kept and not pointers, since a missile may be freed before All() looks at it. SetUp()
// and Fresh() empty the list.
inline std::vector<std::uint32_t> gMadeIds;
// The client's frame count as the skill code sees it through Frame(). A test moves time on by
// changing it; SetUp() puts it back to 100.
inline std::uint32_t gFrame = 100;
inline std::uint32_t Frame() { return gFrame; }

inline void Collect(CUnit* m) { gMadeIds.push_back(m->id); }

// The missiles made since the last clear as they are now (what the effect set after making
// them included). References stay good while no further missile is made.
inline std::vector<Made>& All()
{
    // One static list is refilled on each call, so a reference from an earlier call shows the
    // newer values after the next one.
    static std::vector<Made> v;
    v.resize(gMadeIds.size());
    for (std::size_t i = 0; i < gMadeIds.size(); ++i)
    {
        CUnit* m = FindClientUnit(gMadeIds[i], CUNIT_MISSILE);
        CMissileData* d = m ? MissileGetData(m) : nullptr;
        if (!d)
        {
            // The missing missile keeps its place, so the index still equals the order of
            // creation.
            v[i] = Made{-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}};
            continue;
        }
        v[i] = Made{static_cast<std::int32_t>(m->classId),
                    m->x,
                    m->y,
                    d->targetX,
                    d->targetY,
                    d->flags,
                    ClientMissileGetValue40(m),
                    ClientMissileGetValue44(m),
                    MissileGetValue4(d->body),
                    MissileGetValue6(d->body),
                    d->motion.height,
                    ClientMissileGetLifetime(m),
                    {}};
        // The points are read up to the smaller of the path's count and n. A null point array
        // leaves the list empty.
        DynamicPath* path = UnitsGetPath(d->body);
        std::int32_t n = 0;
        if (PathPoint* p = PathGetPoints(path, &n))
            for (std::int32_t k = 0; k < PathGetPointCount(path) && k < n; ++k)
                v[i].path.emplace_back(p[k].x, p[k].y);
    }
    return v;
}

// A skills calc text compiled into the table's calc code; -1 when it does not compile.
inline std::int32_t Compile(const char* text)
{
    // Fx() writes the same -1 for an absent calc, so a text that fails to compile acts like no
    // calc at all.
    std::int32_t calc = -1;
    DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
    return calc;
}

// Flags are packed eight to a byte, lowest bit first: flag 10 is byte 1, mask 4. The other flags
// of the byte are kept.
inline void SetFlag(SkillsRecord* r, SkillsFlag f, bool on)
{
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (f % 8));
    r->flags[f / 8] = on ? r->flags[f / 8] | bit : r->flags[f / 8] & ~bit;
}

// The row is the loaded table's own, so a change holds for every later missile of the class until
// TearDown() frees the tables.
inline MissilesRecord* MissileRow(std::int32_t cls)
{
    return const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls));
}

// Fx() gives the bare row to fill, Use() puts the skill on a unit, and Aim() sets the hero's
// target. Start() or Do() then runs an effect function by its number, and All() and Sounds() tell
// what it produced.
class ChargedFxTest : public ::testing::Test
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
        ClientSkillStateReset(Frame);
        gFrame = 100;
        gMadeIds.clear();
        ClientMissileSetCreatedSink(Collect);
        // Rooms are 100 wide along x, which Monster() relies on to pick one.
        world_.Make(3, 100);
        for (auto& r : world_.rooms)
            CollisnAllocRoomMap(0, r.get());
        player_ = Hero();
        // Drops the requests queued during the setup, so the first Sounds() of a test returns its
        // own.
        Sounds();
    }
    void TearDown() override
    {
        // The sink and the frame source are global and would otherwise outlast this test.
        ClientMissileSetCreatedSink(nullptr);
        ClientSkillsSetFrameSource(nullptr);
        // Units hold plain pointers to the rooms, so they go before the room maps do.
        CUnitFreeAllUnits();
        FreeAllLights();
        SetPlayerUnit(nullptr);
        for (auto& r : world_.rooms)
        {
            // MakeTown() may have pointed this at townRoom_, a member destroyed before world_, so
            // the link is cut while both exist.
            r->drlgRoom = nullptr;
            CollisnFreeRoomMap(0, r.get());
        }
        DataTblsFreeAllTables();
    }

    CUnit* Hero()
    {
        CUnit* u = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        u->room = world_.rooms[0].get();
        u->mode = 1;
        SetPlayerUnit(u);
        return u;
    }
    // The units gone and the hero made again: a fresh client of the same game.
    void Fresh()
    {
        // player_ dangles from here until Hero() sets it again. The rooms, the frame count and
        // changed table rows stay as they are.
        CUnitFreeAllUnits();
        ClientMissileResetCounts();
        gMadeIds.clear();
        player_ = Hero();
    }
    // The room follows from x: 150 / 100 picks room 1. With three rooms x must stay within 0 to
    // 299.
    CUnit* Monster(std::uint32_t id, int x, int y)
    {
        CUnit* u = CUnitCreateMonsterUnit(id, 0, x, y, 1, false);
        EXPECT_NE(u, nullptr);
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return u;
    }
    // Without a target the type becomes 6 and the id 0, which leaves the point as the aim. With a
    // target the point still falls back to 0,0 unless given.
    void Aim(CUnit* target, int x = 0, int y = 0)
    {
        player_->targetType = target ? target->type : 6;
        player_->targetId = target ? target->id : 0;
        player_->pointX = x, player_->pointY = y;
    }
    // All rooms turned into town share one room record and one level, so the call can be repeated
    // for several rooms.
    void MakeTown(int room)
    {
        town_.levelId = 1;
        townRoom_.level = &town_;
        world_.rooms[static_cast<std::size_t>(room)]->drlgRoom = &townRoom_;
    }
    // The skill row bare: no functions, missiles, overlays, sounds or calcs; InTown set.
    static SkillsRecord* Fx()
    {
        // Changes the loaded row in place. Fields not named here keep their sample values, and
        // wAurastat is emptied in its first slot only.
        auto* r = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(kSkill));
        std::memset(r->flags, 0, sizeof r->flags);
        SetFlag(r, SKILLS_FLAG_IN_TOWN, true);
        r->wCltstfunc = r->wCltdofunc = 0;
        r->wCltmissile = r->wCltmissilea = r->wCltmissileb = r->wCltmissilec = r->wCltmissiled = kNone;
        r->wPrgoverlay = r->wPrgsound = r->wCltoverlaya = r->wAurastate = kNone;
        r->wAurastat[0] = kNone;
        for (std::int32_t* c : {&r->nCalc[0], &r->nCalc[1], &r->nPrgcalc[0], &r->nPrgcalc[1], &r->nPrgcalc[2],
                                &r->nAurarangecalc, &r->nCltcalc[0], &r->nCltcalc[1], &r->nCltcalc[2]})
            *c = -1;
        return r;
    }
    // The hero holds the skill and uses it.
    CSkill* Use(CUnit* u = nullptr)
    {
        u = u ? u : player_;
        CSkill* s = CSkillsSetBaseLevel(u, kSkill, 1, 0);
        CSkillsSetUsedSkill(u, s);
        return s;
    }
    // Looks the function up by number and calls it directly, whatever the row's wCltstfunc says. n
    // must name an existing function, as the result is called unchecked; level is independent of
    // the level 1 that Use() gives.
    static int Start(int n, CUnit* u, int level = 1) { return ClientSkillsGetStartFn(n)(u, kSkill, level); }
    static int Do(int n, CUnit* u, int level = 1) { return ClientSkillsGetDoFn(n)(u, kSkill, level); }
    // Requests are taken out of the queue, so a second call returns only newer ones; one call
    // returns at most 256.
    static std::vector<UnitSoundRequest> Sounds()
    {
        UnitSoundRequest r[256];
        return std::vector<UnitSoundRequest>(r, r + UnitSndTakeRequests(r, 256));
    }
    // A class that stands where it is made.
    static std::int32_t Still(std::int32_t cls)
    {
        // The per-level speed is cleared too, or a higher level would set the missile moving
        // again.
        MissileRow(cls)->nVel = MissileRow(cls)->nVelLev = 0;
        return cls;
    }
    // Gives valid rows for k from 0 to 3 if the table has at least four: with 20 rows they are 5
    // to 8, with 7 rows 3 to 6.
    static std::int32_t Overlay(int k = 0) { return std::min(5, DataTblsGetOverlayCount() - 4) + k; }

    // Declared first and so destroyed last, after the rooms.
    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
};
} // namespace charged_fx

namespace charged_fx
{
// Two missiles made alike, one given the client's path callback and one the server's on its
// body (the server's paths hold their unit, the client's only while computing): their points.
inline std::pair<std::vector<std::pair<int, int>>, std::vector<std::pair<int, int>>>
TwinPaths(CUnit* owner, std::int32_t cls, void (*client)(CUnit*, std::uint32_t),
          void (*server)(Unit*, std::uint32_t), std::uint32_t argument)
{
    // Both missiles are made from the same parameters, so a difference in their points comes from
    // the callbacks.
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = owner, p.classId = cls, p.level = 1;
    p.x = owner->x, p.y = owner->y, p.targetX = owner->x + 20, p.targetY = owner->y + 7;
    CUnit* a = CreateClientMissile(p);
    CUnit* b = CreateClientMissile(p);
    std::pair<std::vector<std::pair<int, int>>, std::vector<std::pair<int, int>>> out;
    // Two empty lists also compare equal, so a caller should check that there are points before
    // comparing them.
    if (!a || !b)
        return out;
    client(a, argument);
    DynamicPath* path = UnitsGetPath(MissileGetData(b)->body);
    path->unit = MissileGetData(b)->body;
    server(MissileGetData(b)->body, argument);
    // Set back to null to leave the path as the client keeps it between computations.
    path->unit = nullptr;
    // The client's points go into first, the server's into second.
    for (auto [m, v] : {std::pair{a, &out.first}, std::pair{b, &out.second}})
    {
        DynamicPath* q = UnitsGetPath(MissileGetData(m)->body);
        std::int32_t n = 0;
        PathPoint* points = PathGetPoints(q, &n);
        for (std::int32_t k = 0; points && k < PathGetPointCount(q) && k < n; ++k)
            v->emplace_back(points[k].x, points[k].y);
    }
    return out;
}
} // namespace charged_fx
