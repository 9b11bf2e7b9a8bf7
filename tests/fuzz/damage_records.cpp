// Random damage records on units of the sample tables: the bytes choose the attacker and
// defender kinds, their resistances, absorbs, reductions and damage stats, the difficulty,
// and every field of the record. The record then passes the attack roll and the pending
// hit of a swing, or the defender's modifiers, the application and the reaction; the game
// runs on until its timed states end. Nothing may crash, overflow or leak.
#include <cstdint>
#include <cstring>

#include "model/items/inventory.h"
#include "model/units/unit.h"
#include "model/players/player_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "server/act_rooms.h"
#include "server/combat/damage.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server_fuzz.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/monsters/monsters.h"

namespace
{
// Drives the server's damage code from one byte stream, which is read in order and yields zeros
// once it runs out. The entry point hosts a game, installs unit hooks that build only what combat
// needs, and has sMake draw an attacker and then a defender from the stream. The remaining bytes
// become damage records applied to that same pair, with frames run in between so that timed events
// mix with new hits. At the end more frames run, the world is released, and only then are the
// hooks removed.
struct Bytes
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t U8() { return at < size ? data[at++] : 0; }
    std::int32_t I32()
    {
        // Assembled little-endian in an unsigned value, so that setting the top bit is well
        // defined: FE FF FF FF gives -2.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{U8()} << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    // Even values from -256 (byte 0x80) to 254 (byte 0x7F).
    std::int32_t Small() { return static_cast<std::int8_t>(U8()) * 2; }
};

// Both kinds of unit get stats; only players also get player data and an inventory, which
// sFreeUnit gives back.
int sInitUnit(SGAMEDATA*, Unit* u)
{
    if (u->unitType == UNIT_PLAYER)
    {
        UnitsAllocPlayerData(u);
        u->inventory = InventoryAlloc(0, u);
    }
    StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
    return 1;
}
void sFreeUnit(SGAMEDATA*, Unit* u)
{
    if (u->unitType != UNIT_PLAYER)
        return;
    InventoryFree(u->inventory);
    // Cleared so that nothing later in the unit's release follows a pointer to the freed
    // inventory.
    u->inventory = nullptr;
    UnitsFreePlayerData(0, u);
}

Unit* sMake(SGAMEDATA* game, DungeonRoom* room, Bytes& in, int x)
{
    const std::uint8_t kind = in.U8();
    const std::int32_t classes = DataTblsGetMonStatsCount();
    // Without monster rows every unit is a player, which also keeps the modulo below from dividing
    // by zero. Otherwise kind 5 makes a player of class 5, and kind 6 a monster of row 3 if the
    // table has that many.
    const bool player = (kind & 1) || classes < 1;
    const std::uint32_t cls = player ? kind % 7 : static_cast<std::uint32_t>((kind >> 1) % classes);
    Unit* u =
        SUnitCreateUnit(player ? UNIT_PLAYER : UNIT_MONSTER, cls, x, 10, game, room, SUNIT_CREATE_PLACE, 1, 0);
    if (!u)
        return nullptr;
    if (!player)
    {
        // A monster's stat 172 comes from a separate list marked with state 105; the list is
        // filled before it is attached.
        StatList* side = StatsAllocList(0, 0, 0, UNIT_MONSTER, u->unitId);
        StatsSetState(side, 105);
        StatsSetStatInList(side, 172, 1, 0);
        StatsAddListToUnit(u, side, 1);
    }
    // Stats 7, 6 and 13 take full 32-bit values, so zero, negative and extreme numbers occur;
    // those in kStats stay small.
    StatsSetUnitStat(u, 7, in.I32(), 0);
    StatsSetUnitStat(u, 6, in.I32(), 0);
    static const std::int32_t kStats[] = {34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
                                          44,  45,  46,  110, 118, 142, 143, 144, 145, 146,
                                          147, 148, 149, 153, 333, 334, 335, 336, 12,  85};
    for (std::int32_t stat : kStats)
        StatsSetUnitStat(u, stat, in.Small(), 0);
    StatsSetUnitStat(u, 13, in.I32(), 0);
    // The attacker's side: damage ranges, percentages, lengths, leech and chances.
    static const std::int32_t kAttack[] = {17,  18,  19,  21,  22,  23,  24,  25,  48,  49,  50,  51,  52,  53,
                                           54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  101,
                                           111, 120, 121, 122, 141, 315, 316, 317, 326, 329, 330, 331, 332, 337};
    // A selector byte comes first: odd reads four more bytes for a full value, even reads one for
    // a small value.
    for (std::int32_t stat : kAttack)
        StatsSetUnitStat(u, stat, in.U8() & 1 ? in.I32() : in.Small(), 0);
    return u;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096 || !SampleTablesBesideProgram())
        return 0;
    Bytes in{data, size};
    server_fuzz::Session session;
    std::uint8_t create[CCMD_SYS_CREATE_GAME_SIZE] = {CCMD_SYS_CREATE_GAME, 'F', 'u', 'z', 'z'};
    create[17] = 1;
    create[18] = 1;
    // The first two stream bytes go to the game's settings, before any unit is drawn.
    create[20] = in.U8() % 3;
    std::memcpy(create + 21, "Tester", 6);
    create[39] = in.U8() & 1 ? 0x4 : 0x4 | 0x10; // expansion bit or not
    session.Host(1, create, sizeof create);
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return 0;
    GameUnlockGame(game);

    // Static, because the hooks are registered by address and must outlive this call's locals.
    static const SUnitTypeHooks hooks{sInitUnit, nullptr, sFreeUnit, nullptr, nullptr};
    SUnitSetTypeHooks(UNIT_PLAYER, &hooks);
    SUnitSetTypeHooks(UNIT_MONSTER, &hooks);
    {
        ServerTestRooms world;
        world.Make(1, 40);
        // The game only borrows this act from world, so it has to be released before the block
        // ends.
        game->acts[0] = world.act.get();
        DungeonRoom* room = world.rooms[0].get();
        Unit* attacker = sMake(game, room, in, 10);
        Unit* defender = sMake(game, room, in, 11);
        // A last record cut short is still run, its missing fields read as zero.
        while (attacker && defender && in.at < in.size)
        {
            const std::uint8_t op = in.U8();
            DamageRecord r{};
            // 25 fields make 100 bytes, so a record uses 101 with its op. The copy below takes
            // sizeof r bytes from here, so the array must be at least as large as DamageRecord.
            std::int32_t fields[25];
            for (std::int32_t& f : fields)
                f = in.I32();
            std::memcpy(&r, fields, sizeof r);
            if (op & 8)
            {
                // A melee swing: computed when queued, landed at once.
                SUnitDmgQueuePendingHit(game, attacker, defender, &r, static_cast<std::uint8_t>(op));
                SUnitDmgResolvePendingHit(game, attacker, defender);
            }
            else
            {
                if (op & 1)
                    SUnitDmgApplyDefenseModifiers(game, attacker, defender, &r);
                // Bits of op steer this path. 0x36 skips the defence modifiers (bit 0), applies
                // the damage without an attacker (bit 1), passes 1 as the flag (bit 2) and then
                // runs 3 frames (upper four bits).
                SUnitDmgApplyDamage(game, (op & 2) ? nullptr : attacker, defender, (op >> 2) & 1, &r);
                SUnitDmgResolveHitOutcome(game, attacker, defender, &r);
            }
            for (int i = 0; i < (op >> 4); ++i)
            {
                // The frame number moves on first, so events due on the new frame are the ones
                // run.
                ++game->frameCount;
                EventsRunFrame(game);
            }
        }
        for (int i = 0; i < 260; ++i)
        {
            ++game->frameCount;
            EventsRunFrame(game);
        }
        // Runs while world and the hooks are still in place, so that sFreeUnit can free what
        // sInitUnit allocated.
        server_fuzz::ReleaseGameWorld(game);
    }
    // The hooks are registered outside this call's locals, so they are taken off before the next
    // input.
    SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
    SUnitSetTypeHooks(UNIT_MONSTER, nullptr);
    return 0;
}
