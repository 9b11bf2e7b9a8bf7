// Fuzz target: plays, stops and fades with ids, units, delays and flags from a hostile host
// against a loaded table, and frames between them: nothing crashes, the unit lists stay true.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gamesound/gamesound_context.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "client/units/unit_store.h"

namespace
{
CUnit sUnits[5]{};
// Instance numbers each unit was told of, changed by the two context callbacks alone; the closing
// check compares them with the live instances.
std::map<const CUnit*, std::vector<std::uint32_t>> sLists;

// Builds the table text with columns that cycle at different periods, so ids mix the settings. Id
// 21 gets group size 3, loop 1, fade out 10, defer 1, stop 0, compound 5, falloff 3 and priority
// 21; only id 0 has volume 0.
std::string sTable()
{
    std::string t =
        "Sound\tFilename\tVolume\tGroup Size\tLoop\tFade Out\tDefer Inst\tStop Inst\tCompound\tFalloff\t"
        "Priority\tTracking\tBlock 1\tBlock 2\tBlock 3\r\n";
    for (int id = 0; id < 3100; ++id)
    {
        const int g = id % 7 == 0 ? 3 : 0;
        t += "s\tx.wav\t" + std::to_string(id ? 255 : 0) + "\t" + std::to_string(g) + "\t" +
             std::to_string(id % 2) + "\t" + std::to_string(id % 5 * 10) + "\t" + std::to_string(id % 3 == 0) +
             "\t" + std::to_string(id % 3 == 1) + "\t" + std::to_string(id % 11 - 5) + "\t" +
             std::to_string(id % 6) + "\t" + std::to_string(id % 256) + "\t" + std::to_string(id % 2) +
             "\t-1\t-1\t-1\r\n";
    }
    return t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string table = sTable();
    GameSoundContext c{};
    c.playerUnit = [] { return &sUnits[0]; };
    // The position follows from the id, so giving a unit a new id also moves it: id 255 lands at
    // 735, 905.
    c.unitScreenPos = [](const CUnit* u, int* x, int* y)
    {
        *x = int(u->id * 97 % 2000);
        *y = int(u->id * 31 % 1000);
        return 1;
    };
    c.unitAddInstance = [](CUnit* u, std::uint32_t n) { sLists[u].push_back(n); };
    c.unitRemoveInstance = [](CUnit* u, std::uint32_t n)
    {
        // Erases one match per call, so a number added twice must be removed twice.
        auto& v = sLists[u];
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == n)
            {
                v.erase(it);
                return;
            }
    };
    c.isInGame = [] { return 1; };
    GameSoundSetContext(&c);
    // The map outlives an input; numbers left from the last one would fail the closing check.
    sLists.clear();
    SoundLoadTablesFromText(table.data(), table.size(), nullptr, 0, 0);
    std::vector<std::uint32_t> numbers;
    std::uint32_t f = 0;
    for (std::size_t i = 0; i + 8 <= size; i += 8)
    {
        const std::uint8_t* p = data + i;
        // Joined as unsigned because shifting a high byte by 24 could overflow a signed int.
        // Negative ids and ids past the 3100 rows both result.
        const std::int32_t id = std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                             std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        // Remainder 5 means no unit: 11 gives null, 10 gives the fifth unit.
        CUnit* unit = p[4] % 6 == 5 ? nullptr : &sUnits[p[4] % 6];
        if (unit)
            unit->id = p[5];
        switch (p[6] % 6)
        {
        case 0:
        case 1:
            // Numbers are never taken out again, so later stops and fades can also name sounds
            // that have already ended.
            numbers.push_back(PlayGameSound(id, unit, p[5] % 8, p[7], p[5]));
            break;
        case 2:
            // The empty test comes first because the index is taken modulo the size.
            if (!numbers.empty() && unit)
                UnitStopSound(numbers[p[7] % numbers.size()], unit, p[5] & 1);
            break;
        case 3:
            if (!numbers.empty())
                FadeSoundInstance(numbers[p[7] % numbers.size()], p[5], p[7] % 4, p[5] % 3);
            break;
        case 4:
            StopSoundInstance(std::uint32_t(id));
            break;
        default:
            SoundInstancesUpdate(f++);
            SoundAdvanceFrame();
        }
    }
    // Three more frames run before the check, so it also covers what changes after the last
    // record.
    for (int k = 0; k < 3; ++k)
    {
        SoundInstancesUpdate(f++);
        SoundAdvanceFrame();
    }
    // Every number a unit lists is a live instance that lists the unit.
    for (const auto& [unit, list] : sLists)
        for (std::uint32_t n : list)
        {
            // A number with no instance leaves found false and aborts as well. The check goes one
            // way: an instance naming a unit that does not list it passes.
            const SoundInstance* s = SoundFindInstance(n);
            bool found = false;
            for (int u = 0; s && u < s->unitCount; ++u)
                found = found || s->units[u] == unit;
            if (!found)
                std::abort();
        }
    SoundFreeTables();
    GameSoundSetContext(nullptr);
    return 0;
}
