// Operating objects with hostile targets and states: a game of three hand-made rooms holds
// objects of classes, modes and state bytes the input picks, and a player (or nobody)
// operates, points at, cancels and travels by ids the input picks, between frames. Nothing
// may crash, leak or reach a fatal check; the game closes cleanly afterwards.
#include <cstdint>
#include <cstring>

#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_travel.h"
#include "server/objects/objects.h"
#include "server/server_units.h"
#include "server/act_rooms.h"
#include "server/game/host_messages.h"
#include "server/timed_events.h"
#include "server_fuzz.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace
{
using server_fuzz::Reader;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size > 4096)
        return 0;
    server_fuzz::Session session;
    SGAMEDATA* game = session.HostGame("A");
    if (!game)
        return 0;
    // Static, so the address handed to the hook setter stays valid after this function returns.
    static const SUnitTypeHooks playerHooks{server_fuzz::InitBarePlayer, nullptr, server_fuzz::FreeBarePlayer,
                                            nullptr, nullptr};
    SUnitSetTypeHooks(UNIT_PLAYER, &playerHooks);
    ServerTestRooms world;
    world.Make(3, 40);
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    // The act is only lent by `world`; the pointer is cleared again before the game is unlocked.
    game->acts[0] = world.act.get();

    Reader in{data, size};
    Unit* player =
        SUnitCreateUnit(UNIT_PLAYER, in.Take(1) % 7, 20, 20, game, world.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0);
    // A ring of the last 16 object ids: the 17th object made overwrites slot 0. Unused slots hold
    // 0, and ids of removed objects stay, so stale targets are tried as well.
    std::uint32_t ids[16] = {};
    int made = 0;
    while (in.left)
    {
        const std::uint32_t op = in.Take(1);
        // The low three bits choose the action and bit 3 its variant: op 9 is case 1 with no
        // player, op 1 the same case with one.
        switch (op % 8)
        {
        case 0: // an object of any class, mode and state, anywhere in the rooms
        {
            const std::uint32_t cls = in.Take(2) % 600, mode = in.Take(1) % 10;
            const auto x = static_cast<std::int32_t>(in.Take(1) % 120),
                       y = static_cast<std::int32_t>(in.Take(1) % 40);
            // x stays below 120, so x / 40 is always a valid room index from 0 to 2; x = 85 lands
            // in room 2.
            Unit* o = ObjectsCreateObject(game, world.rooms[x / 40].get(), cls, x, y, mode);
            if (o)
            {
                // The state byte is read only when the object was made, so a refused creation
                // leaves it to serve as the next op.
                ObjectsSetState(o, static_cast<std::uint8_t>(in.Take(1)));
                ids[made++ & 15] = o->unitId;
            }
            break;
        }
        case 1:
            ObjModeOperateObject(game, (op & 8) ? nullptr : player, in.Take(1) % 6, ids[in.Take(1) & 15]);
            break;
        case 2:
        {
            // Takes a raw 32-bit id, which need not belong to any object made here.
            int out = 0;
            ObjModeRunOperateFunc(game, (op & 8) ? nullptr : player, UNIT_OBJECT, in.Take(4), &out);
            break;
        }
        case 3:
            ObjModeTargetObject(game, player, (op & 8) ? in.Take(4) : ids[in.Take(1) & 15]);
            break;
        case 4:
            ObjModeUseWaypoint(game, player, ids[in.Take(1) & 15], in.Take(4));
            break;
        case 5:
            for (std::uint32_t n = in.Take(1) % 64; n; --n)
            {
                // The counter moves before the events run, so each pass handles a new frame, up to
                // 63 in a row.
                ++game->frameCount;
                EventsRunFrame(game);
            }
            break;
        case 6:
            // Looked up afresh by id, because an earlier step may have removed the object; then
            // nothing is run.
            if (Unit* o = SUnitFindUnit(game, UNIT_OBJECT, ids[in.Take(1) & 15]))
                ObjModeRunEvent(game, o, in.Take(1) % 16, 0, 0);
            break;
        default:
            if (Unit* o = SUnitFindUnit(game, UNIT_OBJECT, ids[in.Take(1) & 15]))
            {
                // Op 15 cancels the player's use of the object, op 7 removes the object itself
                // while its id remains in the ring.
                if (op & 8)
                    ObjModeCancelObjectUse(game, player, o);
                else
                    SUnitRemoveUnit(game, o);
            }
            break;
        }
    }
    // Units go first, while their rooms, collision maps and the player hooks are still in place;
    // the maps are freed and the hooks cleared only afterwards.
    SUnitRemoveAllUnits(game);
    LevelFreeRoomUnitRefs(game);
    game->acts[0] = nullptr;
    GameUnlockGame(game);
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
    return 0;
}
