// One game frame of animation for 1,000 units: the server's advance with frame events
// (players and monsters in attack, walk and death modes, objects and items, speeds from
// 64 to 1024 and 8 to 40 frames). Reference beside it: the client's plain step without
// events over the same units.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "tables/anim/anim_data.h"

namespace
{
constexpr int kUnits = 1000;
constexpr int kRecords = 8;

struct Bench
{
    std::vector<Unit*> units;
    AnimDataRecord records[kRecords]{};
    Bench()
    {
        for (int r = 0; r < kRecords; ++r)
        {
            records[r].dwFrames = 8 + r * 4;
            records[r].dwSpeed = 256;
            records[r].nEvents[records[r].dwFrames / 2] = 1;
            records[r].nEvents[records[r].dwFrames - 2] = 2;
        }
        const std::uint32_t types[] = {UNIT_PLAYER,  UNIT_MONSTER, UNIT_MONSTER,
                                       UNIT_MONSTER, UNIT_OBJECT,  UNIT_ITEM};
        const std::uint32_t modes[] = {1, 2, 7, 0};
        for (int i = 0; i < kUnits; ++i)
        {
            Unit* unit = UnitsAlloc(0, types[i % 6]);
            unit->classId = 2; // no start frame
            unit->mode = modes[i % 4];
            StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
            const AnimDataRecord& record = records[i % kRecords];
            unit->animData = &record;
            unit->frameCount = static_cast<std::int32_t>(record.dwFrames << 8);
            unit->framePos = (i * 37) % unit->frameCount;
            unit->animSpeed = static_cast<std::int16_t>(64 + (i * 61) % 961);
            units.push_back(unit);
        }
    }
    ~Bench()
    {
        for (Unit* unit : units)
            UnitsFree(unit);
    }
};

void BM_AdvanceAnimation1000(benchmark::State& state)
{
    Bench b;
    int events = 0;
    for (auto _ : state)
        for (Unit* unit : b.units)
        {
            UnitsAdvanceAnimation(unit);
            events += unit->frameEvent != 0;
        }
    benchmark::DoNotOptimize(events);
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_AdvanceAnimation1000);

void BM_ReferenceClientStep1000(benchmark::State& state)
{
    Bench b;
    for (auto _ : state)
        for (Unit* unit : b.units)
            UnitsStepAnimFrame(unit);
    benchmark::DoNotOptimize(b.units.front()->framePos);
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_ReferenceClientStep1000);
} // namespace
