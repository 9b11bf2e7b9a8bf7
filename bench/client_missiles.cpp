// The client's missiles stepping: about 500 live (arrows, seekers homing on monsters, trails leaving still flames, a
// spawner scattering children and ring makers bursting at their end) among 100 monsters in a
// row of rooms 240 subtiles long (the shots start in the player's room and its neighbours), with unit collisions on. Missiles that end are fired again,
// so every frame steps the same number. The reference is the store's bare walk over them.
// Last, the skill code's share when 100 units start and do a skill once a second each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_store.h"
#include "model/collision_map.h"
#include "server/act_rooms.h"
#include "support/sample_missiles.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/missiles.h"
#include "tables/skills.h"

namespace
{
constexpr int kRooms = 6, kRoomSize = 40;
constexpr int kMonsters = 100;
constexpr std::uint32_t kLive = 500;

struct World
{
    ServerTestRooms rooms;
    CUnit* player = nullptr;
    std::int32_t arrow = 0, seeker = 0, trail = 0, spawner = 0, ring = 0, child = 0;
    std::vector<CUnit*> monsters;
    std::uint32_t fired = 0;
};

MissilesRecord* sRow(std::int32_t cls) { return const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls)); }

void sShape(MissilesRecord* r, std::uint16_t doFn, std::uint8_t vel, std::int16_t range)
{
    r->wFlags = MISSILES_FLAG_TOWN;
    r->wCltDoFunc = doFn;
    r->wCltHitFunc = 0;
    r->wTravelSound = r->wHitSound = r->wExplosionMissile = 0xFFFF;
    for (auto& s : r->wCltSubMissile)
        s = 0xFFFF;
    for (auto& s : r->wCltHitSubMissile)
        s = 0xFFFF;
    r->nVel = vel, r->nVelLev = 0, r->nMaxVel = vel, r->nAccel = 0;
    r->nRange = range, r->nLevRange = 0, r->nActivate = 0, r->nInitSteps = 0;
    r->nAnimLen = 8, r->nAnimSpeed = 16, r->nLoopAnim = 1, r->nSubLoop = 0;
    r->nCollideType = 3, r->nClientCol = 1, r->nCollideKill = 1, r->nSize = 1;
    r->nNextHit = 0, r->nAlwaysExplode = 0, r->nLight = 0, r->nFlicker = 0, r->nCltSrcTown = 0;
}

World& sWorld()
{
    static World& w = *[]
    {
        auto* p = new World;
        World& v = *p;
        if (!SampleTablesBesideProgram())
            return p;
        LevelInstallRoomHooks();
        SetGameType(3);
        v.rooms.Make(kRooms, kRoomSize);
        for (auto& r : v.rooms.rooms)
            CollisnAllocRoomMap(0, r.get());
        v.player = CUnitCreateSimple(1, 0, 60, 20, "Bench");
        v.player->room = v.rooms.rooms[1].get();
        SetPlayerUnit(v.player);
        for (int i = 0; i < kMonsters; ++i)
        {
            const int x = 10 + (i * 7) % 100, y = 4 + (i * 13) % 32;
            CUnit* m = CUnitCreateMonsterUnit(static_cast<std::uint32_t>(100 + i), 0, x, y, 1, false);
            m->room = v.rooms.rooms[static_cast<std::size_t>(x / kRoomSize)].get();
            m->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
            v.monsters.push_back(m);
        }
        v.arrow = SampleMissileRowBesideProgram("mdo1");
        v.trail = SampleMissileRowBesideProgram("mdo2");
        v.seeker = SampleMissileRowBesideProgram("mdo6");
        v.spawner = SampleMissileRowBesideProgram("mdo3");
        v.ring = SampleMissileRowBesideProgram("mdo5");
        v.child = SampleMissileRowBesideProgram("msub");
        sShape(sRow(v.arrow), 1, 24, 60);
        sShape(sRow(v.trail), 6, 12, 60);
        sShape(sRow(v.seeker), 14, 16, 60);
        sRow(v.seeker)->nCltParam[2] = 5, sRow(v.seeker)->nCltParam[3] = 30, sRow(v.seeker)->nCltParam[4] = 2;
        sRow(v.trail)->wCltSubMissile[0] = static_cast<std::uint16_t>(v.child);
        sRow(v.trail)->nCltParam[0] = 0;
        sShape(sRow(v.spawner), 4, 0, 200);
        sRow(v.spawner)->wCltSubMissile[0] = static_cast<std::uint16_t>(v.child);
        sRow(v.spawner)->nCltParam[0] = 4, sRow(v.spawner)->nCltParam[1] = 2, sRow(v.spawner)->nCltParam[2] = 5;
        sShape(sRow(v.ring), 1, 8, 30);
        sRow(v.ring)->wCltHitFunc = 2, sRow(v.ring)->nAlwaysExplode = 1;
        sRow(v.ring)->wCltHitSubMissile[0] = static_cast<std::uint16_t>(v.child);
        sRow(v.ring)->nCltHitParam[1] = 2;
        sShape(sRow(v.child), 1, 10, 12);
        sRow(v.child)->nParam[0] = 10;
        return p;
    }();
    return w;
}

// Keeps about kLive missiles flying: arrows and trails across the rooms, a spawner, rings.
void sTopUp(World& w)
{
    // Starts lie in the player's room and its neighbours (the creation's room rule).
    for (std::uint32_t tries = 0; ClientMissileCount() < kLive && tries < 2 * kLive; ++tries)
    {
        const std::uint32_t k = w.fired++;
        MissileCreateParams p;
        p.owner = w.player;
        p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
        p.x = 5 + static_cast<std::int32_t>(k % 110), p.y = 2 + static_cast<std::int32_t>(k % 36);
        p.targetX = p.x + (k % 2 ? 60 : -60), p.targetY = static_cast<std::int32_t>(39 - k % 36);
        p.classId = k % 50 == 0   ? w.spawner
                    : k % 20 == 0 ? w.ring
                    : k % 4 == 0  ? w.trail
                    : k % 4 == 1  ? w.seeker
                                  : w.arrow;
        if (p.classId == w.seeker)
        {
            // A seeker aims at a monster within reach of its start.
            CUnit* t = w.monsters[k % w.monsters.size()];
            if (std::abs(t->x - p.x) < 90 && std::abs(t->y - p.y) < 90)
                p.targetUnit = t;
        }
        p.level = 1;
        CreateClientMissile(p);
    }
}

void BM_ClientMissilesFrame(benchmark::State& state)
{
    World& w = sWorld();
    if (!w.player)
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    for (int i = 0; i < 50; ++i)
    {
        sTopUp(w);
        CUnitUpdateAll();
    }
    for (auto _ : state)
    {
        sTopUp(w);
        CUnitUpdateAll();
    }
    state.counters["missiles"] = static_cast<double>(ClientMissileCount());
}
BENCHMARK(BM_ClientMissilesFrame)->Unit(benchmark::kMicrosecond);

// The reference: the store's walk over the same missiles, doing nothing with them.
void BM_ClientMissilesWalk(benchmark::State& state)
{
    World& w = sWorld();
    if (!w.player)
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    sTopUp(w);
    for (auto _ : state)
    {
        std::uint32_t n = 0;
        CUnitForEachLocal(
            CUNIT_MISSILE, [](CUnit* u, void* c) { *static_cast<std::uint32_t*>(c) += u->classId; }, &n);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ClientMissilesWalk)->Unit(benchmark::kMicrosecond);

// The skill code's share of a frame: the 100 monsters each start and do a skill once a second
// (four a frame, 25 frames a second) at a point, each do making its arrow, among the missiles
// above; only the start and do calls are timed (the missiles' own step is the frame's above).
void BM_ClientSkillsHundredUnitsASecond(benchmark::State& state)
{
    World& w = sWorld();
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(0));
    if (!w.player || !row)
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    const SkillsRecord saved = *row;
    row->wCltmissile = static_cast<std::uint16_t>(w.arrow);
    std::uint32_t next = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
        {
            CUnit* m = w.monsters[next++ % w.monsters.size()];
            SkillStartRequest req;
            req.skill = 0;
            req.a = static_cast<std::uint32_t>(m->x + 20), req.b = static_cast<std::uint32_t>(m->y % 30 + 4);
            SkillsStartSkillAtPoint(m, req);
            SkillsDoUnitSkill(m);
        }
        state.PauseTiming();
        sTopUp(w);
        CUnitUpdateAll();
        state.ResumeTiming();
    }
    *row = saved;
    state.counters["missiles"] = static_cast<double>(ClientMissileCount());
}
BENCHMARK(BM_ClientSkillsHundredUnitsASecond)->Unit(benchmark::kMicrosecond);
} // namespace
