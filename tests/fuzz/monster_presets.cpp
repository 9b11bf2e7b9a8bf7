// Monster presets from hostile preset files and damaged idle-room records: indexes anywhere
// in (and past) the index space, positions inside and outside the rooms and modes of any
// value are placed in hand-made rooms of a generated level, rooms are populated, and stored
// monsters come back with ids, classes and modifiers the input picks. Nothing may crash,
// leak or reach a fatal check.
#include <cstdint>

#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_region.h"
#include "monsters/monster_unique.h"
#include "monsters/monsters_install.h"
#include "server/act_rooms.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server_fuzz.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/monsters/monsters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size > 4096)
        return 0;
    server_fuzz::Session session;
    SGAMEDATA* game = session.HostGame("A");
    if (!game)
        return 0;
    MonstersInstall();
    ServerTestRooms world;
    world.Make(3, 40);
    DrlgLevel level{};
    level.levelId = 2;
    DrlgRoomRecord records[3]{};
    for (int i = 0; i < 3; ++i)
    {
        CollisnAllocRoomMap(0, world.rooms[i].get());
        SeedInitLow(&world.rooms[i]->seed, 7 + i);
        records[i].level = &level;
        world.rooms[i]->drlgRoom = &records[i];
    }
    game->acts[0] = world.act.get();
    MonsterRegionCreateAll(game);
    if (MonsterRegion* r = MonsterRegionGet(game->monsterRegions, 2))
        r->roomCount = 3;

    server_fuzz::Reader in{data, size};
    const std::int32_t space = DataTblsGetMonStatsCount() + DataTblsGetSuperUniqueCount() + 40;
    while (in.left)
    {
        const std::uint32_t op = in.Take(1);
        DungeonRoom* room = world.rooms[op % 3].get();
        switch ((op >> 2) % 4)
        {
        case 0: // a preset: mostly inside the index space, now and then anything at all
        {
            const std::uint32_t raw = in.Take(4);
            const auto index =
                (op & 0x80) ? static_cast<std::int32_t>(raw) : static_cast<std::int32_t>(raw % space);
            const auto x = static_cast<std::int16_t>(in.Take(2)), y = static_cast<std::int16_t>(in.Take(2));
            MonsterSpawnRoomMonster(game, room, index, x, y, static_cast<std::int32_t>(in.Take(1)) - 8);
            break;
        }
        case 1:
            MonsterPopulateRoom(game, room);
            MonsterSpawnWanderer(game, room);
            break;
        case 2: // a stored record: id, class, name, kind and modifier ids as damaged as they come
        {
            std::uint8_t mods[9];
            for (std::uint8_t& m : mods)
                m = static_cast<std::uint8_t>(in.Take(1));
            const auto cls = static_cast<std::int32_t>(in.Take(2)) - 100;
            const std::uint32_t id = in.Take(4);
            const auto x = static_cast<std::int32_t>(in.Take(1) % 130),
                       y = static_cast<std::int32_t>(in.Take(1) % 45);
            if (op & 0x80)
                MonsterRestoreMinion(game, room, x, y, cls, id, mods);
            else
                MonsterRestoreUnique(game, room, x, y, cls, id, static_cast<std::uint16_t>(in.Take(2)), op & 0x40,
                                     op & 0x20, static_cast<std::int32_t>(in.Take(2)) - 10, mods);
            break;
        }
        default:
            for (std::uint32_t n = in.Take(1) % 32; n; --n)
            {
                ++game->frameCount;
                EventsRunFrame(game);
            }
            break;
        }
    }
    SUnitRemoveAllUnits(game);
    LevelFreeRoomUnitRefs(game);
    MonsterRegionFreeAll(game);
    game->acts[0] = nullptr;
    GameUnlockGame(game);
    for (auto& r : world.rooms)
    {
        CollisnFreeRoomMap(0, r.get());
        r->drlgRoom = nullptr;
    }
    MonstersUninstall();
    return 0;
}
