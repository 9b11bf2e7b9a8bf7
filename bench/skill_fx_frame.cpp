// Eight players casting the heaviest of the ranger's and the volley effects once a second each
// (a volley of 12, an orbiting swarm of 24, a line of 9 across the aim), with every missile
// they make stepped each frame among 40 monsters. The reference is the same frames with the
// monsters and players alone; the ratio is the skill code's and its missiles' share.
#include <benchmark/benchmark.h>

#include <vector>

#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/collision_map.h"
#include "server/act_rooms.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/skills.h"

namespace
{
constexpr int kPlayers = 8, kMonsters = 40, kFramesPerSecond = 25;
// Placeholder rows the bench fills: one per effect.
constexpr std::int32_t kVolley = 6, kSwarm = 7, kLine = 8;
constexpr std::int32_t kMissile = 1;

struct World
{
    ServerTestRooms rooms;
    std::vector<CUnit*> players;
    std::uint32_t frame = 0;
};

std::int32_t sCalc(const char* text)
{
    std::int32_t calc = -1;
    DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
    return calc;
}

void sRow(std::int32_t skill, std::uint16_t doFn)
{
    auto* r = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill));
    r->wCltdofunc = doFn;
    r->wCltmissilea = kMissile;
    r->wCltmissileb = r->wCltmissilec = r->wPrgsound = 0xFFFF;
    r->nCalc[0] = sCalc(doFn == 17 ? "9" : "12");
    r->nCalc[1] = sCalc("0");
    r->nCltcalc[0] = sCalc("8");
    r->nCltcalc[1] = sCalc("16");
}

World& sWorld()
{
    static World& w = *[]
    {
        auto* p = new World;
        if (!SampleTablesBesideProgram())
            return p;
        LevelInstallRoomHooks();
        SetGameType(3);
        p->rooms.Make(3, 100);
        for (auto& r : p->rooms.rooms)
            CollisnAllocRoomMap(0, r.get());
        for (int i = 0; i < kPlayers; ++i)
        {
            CUnit* u = CUnitCreateSimple(static_cast<std::uint32_t>(1 + i), 0, 40 + 8 * i, 40, "Bench");
            u->room = p->rooms.rooms[static_cast<std::size_t>(u->x / 100)].get();
            u->mode = 1;
            u->pointX = u->x + 12, u->pointY = u->y + 9;
            p->players.push_back(u);
        }
        SetPlayerUnit(p->players[0]);
        for (int i = 0; i < kMonsters; ++i)
        {
            const int x = 20 + (i * 7) % 160, y = 20 + (i * 13) % 60;
            CUnit* m = CUnitCreateMonsterUnit(static_cast<std::uint32_t>(100 + i), 0, x, y, 1, false);
            m->room = p->rooms.rooms[static_cast<std::size_t>(x / 100)].get();
            m->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        }
        sRow(kVolley, 67);
        sRow(kSwarm, 90);
        sRow(kLine, 17);
        return p;
    }();
    return w;
}

void sFrame(World& w, bool cast)
{
    static constexpr std::int32_t kCycle[3] = {kVolley, kSwarm, kLine};
    if (cast)
        for (int i = 0; i < kPlayers; ++i)
            if ((w.frame + static_cast<std::uint32_t>(i) * 3) % kFramesPerSecond == 0)
            {
                const std::int32_t skill = kCycle[(w.frame / kFramesPerSecond + i) % 3];
                ClientSkillsDoSkill(w.players[static_cast<std::size_t>(i)], skill, 10, 0);
            }
    ClientMissilesBeginFrame();
    CUnitUpdateAll();
    ++w.frame;
}

void sRun(benchmark::State& state, bool cast)
{
    World& w = sWorld();
    if (w.players.empty())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    for (int i = 0; i < 4 * kFramesPerSecond; ++i)
        sFrame(w, cast); // the live missiles reach their steady count
    for (auto _ : state)
        sFrame(w, cast);
    state.counters["live_missiles"] = ClientMissileCount();
}

void BM_EightPlayersCastingVolleysSwarmsAndLines(benchmark::State& state) { sRun(state, true); }
BENCHMARK(BM_EightPlayersCastingVolleysSwarmsAndLines)->Unit(benchmark::kMicrosecond);

void BM_TheSameFramesWithoutCastsReference(benchmark::State& state) { sRun(state, false); }
BENCHMARK(BM_TheSameFramesWithoutCastsReference)->Unit(benchmark::kMicrosecond);
} // namespace
