// Fuzz target: the mode events a host sends to monsters and objects, against the sample tables.
// Byte 0 and 1 pick a monster and an object class; then each record of 9 bytes is a target
// (bit 0 of its first byte: monster or object; bit 1: an attributes message first), an event
// and seven parameter bytes, followed by a frame. Nothing may end the program, a monster's mode
// stays one of its sixteen and its life within 0 to 128 in 8.8.
#include <cstdint>
#include <cstdlib>

#include "client/game/game_session.h"
#include "client/handlers/monster_handlers.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "support/sample_tables.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size < 2 || size > 2000)
        return 0;
    GameSessionReset();
    GameSessionInit();
    CMonsterCreateRecord r;
    r.id = 5, r.classId = data[0] % 16, r.x = 100, r.y = 100;
    CUnit* monster = CUnitCreateMonster(r, nullptr, nullptr, 0, 0, false);
    const std::int32_t objects = DataTblsGetObjectCount();
    CUnit* object = objects > 0
                        ? CUnitCreate(6, static_cast<std::uint32_t>(data[1] % objects), 102, 100, CUNIT_OBJECT, 0)
                        : nullptr;
    for (std::size_t at = 2; at + 9 <= size; at += 9)
    {
        const std::uint8_t* rec = data + at;
        ModeEventParams p;
        for (int i = 0; i < 7; ++i)
            p.word[i] = rec[2 + i];
        CUnit* unit = (rec[0] & 1) ? object : monster;
        if ((rec[0] & 2) && monster)
        {
            // Attributes with modifier ids the host chose, run again and again.
            const std::uint8_t attrs[14] = {0x55,   5,      0,      0,      0, 1,      rec[2],
                                            rec[3], rec[4], rec[5], rec[6], 0, rec[7], 0};
            SCmdMonsterAttributes(attrs, sizeof attrs);
        }
        if (unit)
            DispatchUnitModeEvent(rec[1], unit, p, 1);
        CUnitUpdateAll();
        monster = FindUnit(5, CUNIT_MONSTER);
        object = FindUnit(6, CUNIT_OBJECT);
        if (monster)
        {
            const std::int32_t life = CStatsGetUnitStat(monster, 6);
            if (monster->mode < 0 || monster->mode >= CMON_MODES || life < 0 || life > 32768)
                std::abort();
        }
    }
    GameSessionShutdown();
    return 0;
}
