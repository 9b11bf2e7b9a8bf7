// Missiles of random rows and random creation blocks, flown for a bounded number of frames
// in a hand-made level with a wall and a few monsters: every do, hit and damage number,
// collide type, speed, life and pattern count the bytes choose. Nothing may crash, loop,
// or leave a missile or event behind when the game's units are freed.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/missiles/missile_create.h"
#include "server/missiles/missile_modes.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/game/game_lifecycle.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/missiles.h"

namespace
{
constexpr int kFrames = 24;
constexpr std::uint32_t kBusyMissiles = 512;
constexpr int kRoomSize = 40;

// Reads past the end of the input give zero bytes, so a short input still fills the whole row and
// creation block. Bytes are consumed in call order, so moving, adding or dropping a take changes
// what the rest of an existing input means.
struct Bytes
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    // The first byte is the lowest: 0x34 then 0x12 gives 0x1234 for take(2). An n above 4 would
    // shift past the 32-bit result.
    std::uint32_t take(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint32_t{at < size ? data[at++] : std::uint8_t{0}} << (8 * i);
        return v;
    }
    // Both bounds are included and a single byte is spent, so a span wider than 256 values could
    // not be covered. For small(-3, 3) the span is 7, and byte 9 gives 9 % 7 = 2, hence -1.
    std::int32_t small(std::int32_t lo, std::int32_t hi)
    {
        return lo + static_cast<std::int32_t>(take(1) % static_cast<std::uint32_t>(hi - lo + 1));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Tables and server are set up once per process and shared by the inputs that follow; a failed
    // table load makes each run return early.
    static const bool ready = []
    {
        if (!SampleTablesBesideProgram())
            return false;
        GameServerInit();
        return true;
    }();
    if (!ready || size < 8 || size > 4096)
        return 0;
    const std::int32_t rows = DataTblsGetMissilesCount();
    Bytes in{data, size};

    // The row under test: a copy of a sample row with fields from the input, restored after.
    const std::int32_t classId = static_cast<std::int32_t>(in.take(2) % static_cast<std::uint32_t>(rows));
    // The table's own record is changed in place, so server code that looks the row up by classId
    // works with the fuzzed fields.
    auto* row = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(classId));
    // The table outlives this call. Without this copy to put back, a later input would start from
    // a row left by an earlier one, and a crash could not be reproduced from its input alone.
    const MissilesRecord saved = *row;
    row->wSrvDoFunc = static_cast<std::uint16_t>(in.small(0, 60));
    row->wSrvHitFunc = static_cast<std::uint16_t>(in.small(0, 75));
    row->wSrvDmgFunc = static_cast<std::uint16_t>(in.small(0, 35));
    row->nCollideType = static_cast<std::uint8_t>(in.small(0, 8));
    row->nVel = static_cast<std::uint8_t>(in.take(1));
    row->nVelLev = static_cast<std::uint8_t>(in.take(1));
    row->nRange = static_cast<std::int16_t>(in.small(-2, 60));
    row->nLevRange = static_cast<std::int16_t>(in.small(-3, 3));
    row->nActivate = static_cast<std::uint8_t>(in.take(1));
    row->nSize = static_cast<std::uint8_t>(in.small(0, 4));
    row->nCollideKill = static_cast<std::uint8_t>(in.take(1) & 1);
    row->wFlags = static_cast<std::uint16_t>(in.take(2));
    row->nElemType = static_cast<std::uint8_t>(in.small(0, 14));
    row->nSubStart = static_cast<std::uint8_t>(in.take(1));
    row->nSubStop = static_cast<std::uint8_t>(in.take(1));
    // One byte minus 64 covers -64 to 191, so parameters can be negative as well as zero. The two
    // loops below use the same range.
    for (std::int32_t& p : row->nParam)
        p = static_cast<std::int32_t>(in.take(1)) - 64;
    for (std::int32_t& p : row->nSrvHitParam)
        p = static_cast<std::int32_t>(in.take(1)) - 64;
    for (std::int32_t& p : row->nDmgParam)
        p = static_cast<std::int32_t>(in.take(1)) - 64;
    // Sub-missiles name any row, the row itself included, or none.
    for (std::uint16_t& s : row->wSubMissile)
        s = (in.take(1) & 1) ? static_cast<std::uint16_t>(in.take(2) % rows) : static_cast<std::uint16_t>(classId);
    // An odd byte takes two more bytes as a row index modulo the row count. An even one names
    // classId itself, so a missile can spawn its own kind on a hit.
    for (std::uint16_t& s : row->wHitSubMissile)
        s = (in.take(1) & 1) ? static_cast<std::uint16_t>(in.take(2) % rows) : static_cast<std::uint16_t>(classId);

    auto game = std::make_unique<SGAMEDATA>();
    EventTableCreate(game.get());
    ServerTestRooms world;
    // Two rooms side by side make a level 80 cells wide and 40 high, which is why x / kRoomSize
    // picks the room further down.
    world.Make(2, kRoomSize);
    game->acts[0] = world.act.get();
    for (auto& r : world.rooms)
        CollisnAllocRoomMap(0, r.get());
    // The single wall cell, in the first room. It needs the collision maps allocated just above.
    CollisnSetMaskAt(world.rooms[0].get(), 20, 20, 0x4);

    std::vector<Unit*> monsters;
    for (int i = 0; i < 3; ++i)
    {
        // Positions stay one cell inside the outer edge: x is 1 to 78 and y is 1 to 38. An x of 39
        // belongs to the first room, 40 to the second.
        const int x = in.small(1, 2 * kRoomSize - 2), y = in.small(1, kRoomSize - 2);
        if (Unit* u = SUnitCreateUnit(UNIT_MONSTER, 0, x, y, game.get(), world.rooms[x / kRoomSize].get(),
                                      SUNIT_CREATE_PLACE, 1, 0))
        {
            u->flags |= UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;
            monsters.push_back(u);
        }
    }
    // Creation can fail, for instance on an occupied spot, and the block needs an owner; an empty
    // list would also make the modulo below divide by zero.
    if (!monsters.empty())
    {
        MissileCreateParams p{};
        p.flags = in.take(4);
        p.owner = monsters[0];
        p.source = monsters[in.take(1) % monsters.size()];
        p.target = (in.take(1) & 1) ? monsters.back() : nullptr;
        // Seven of eight byte values fly the row under test. The rest pass a raw 32-bit id, which
        // may be negative or beyond the table.
        p.classId = (in.take(1) & 7) ? classId : static_cast<std::int32_t>(in.take(4));
        // The start point may lie outside the 80 by 40 level on each side, so creation also meets
        // points that no room holds.
        p.sourceX = in.small(-5, 90);
        p.sourceY = in.small(-5, 45);
        // Centres the 16-bit value on zero: the range is -32768 to 32767, and 0x8000 gives 0.
        p.targetX = static_cast<std::int32_t>(in.take(2)) - 0x8000;
        p.targetY = static_cast<std::int32_t>(in.take(2)) - 0x8000;
        p.velocity = static_cast<std::int32_t>(in.take(4));
        p.skill = static_cast<std::int32_t>(in.take(2));
        p.level = in.small(-2, 60);
        p.loopCount = static_cast<std::int32_t>(in.take(2));
        p.startFrame = static_cast<std::int32_t>(in.take(2));
        p.activateDelay = static_cast<std::int32_t>(in.take(1));
        p.toHit = static_cast<std::int32_t>(in.take(4));
        p.lifetime = static_cast<std::int32_t>(in.take(2));
        if (Unit* m = MissilesCreateMissile(game.get(), &p))
        {
            MissileSetValue40(m, in.take(4));
            MissileSetValue44(m, in.take(4));
        }
        // A room's unit lists are walked per unit, so thousands of missiles in one room
        // cost quadratic time: a case stops flying once it holds this many.
        for (int f = 0; f < kFrames && game->missileCount <= kBusyMissiles; ++f)
        {
            // The frame number moves first, so the events run are those of the new frame.
            ++game->frameCount;
            EventsRunFrame(game.get());
        }
    }
    // Missiles can spawn others within a single frame, so the count may pass kBusyMissiles before
    // the loop stops, but never the game's own limit.
    if (game->missileCount > MISSILE_MAX_PER_GAME)
        __builtin_trap();
    // Units go first, while rooms, collision maps and the event table still exist. Freeing them
    // must bring the missile count back to zero; a remainder means a missile was lost or counted
    // wrongly.
    SUnitRemoveAllUnits(game.get());
    if (game->missileCount != 0)
        __builtin_trap();
    LevelFreeRoomUnitRefs(game.get());
    EventTableFree(game.get());
    for (auto& r : world.rooms)
        CollisnFreeRoomMap(0, r.get());
    *row = saved;
    return 0;
}
