// The resync keeps the client near the server without ever fighting the player's own moves:
// the player unit reports where it stands, every other unit is moved.
#include "client/units/unit_modes.h"

#include <cstdlib>

#include "client/act/game_act.h"
#include "client/act/state_outlets.h"
#include "client/act/session_flags.h"
#include "client/units/monster.h"
#include "client/units/object.h"
#include "client/units/player.h"
#include "client/units/unit_reservations.h"
#include "client/units/unit_store.h"
#include "proto/client_commands.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
// Indexed by mode - 3: modes 3 to 5 allow 5 subtiles, modes 6 to 11 allow 7.
constexpr int kMonsterTolerance[9] = {5, 5, 5, 7, 7, 7, 7, 7, 7}; // monster modes 3 to 11
// -1 means no event yet. The initialisers must match CUNIT_TYPES in number, since slots without
// one would start at 0, which reads as an event.
int sLastEvent[CUNIT_TYPES] = {-1, -1, -1, -1, -1, -1};
constexpr std::uint32_t kWalkModeBit = 1u << 2;
constexpr int kEventRunToPoint = 23;
} // namespace

int DispatchUnitModeEvent(int event, CUnit* unit, const ModeEventParams& p, int fromServer)
{
    // The type indexes sLastEvent below, so one out of range must stop here. Nothing is recorded
    // for it, and the result is still 1.
    if (!unit || unit->type >= CUNIT_TYPES)
        return 1;
    // Kept per type, not per unit: an event for one monster replaces that of another.
    sLastEvent[unit->type] = event;
    // The other types' handlers (monsters, objects, items) set the mode from here as they
    // land; the message's point or target is already on the unit.
    if (unit->type == CUNIT_PLAYER)
        return PlayerHandleModeEvent(event, unit, p, fromServer);
    if (unit->type == CUNIT_MONSTER)
        CMonsterHandleModeEvent(event, unit, &p);
    if (unit->type == CUNIT_OBJECT)
        ObjectOnModeEvent(event, unit, p);
    return 1;
}

int CUnitLastModeEvent(std::uint32_t type) { return type < CUNIT_TYPES ? sLastEvent[type] : -1; }
void CUnitForgetModeEvents()
{
    for (int& e : sLastEvent)
        e = -1;
}

// Tolerance modes 1 and 2 are fixed at 10 and 0 and do not look at the unit. Otherwise the unit
// must not be null, and its type and mode decide.
int ResyncTolerance(const CUnit* unit, int toleranceMode, std::uint32_t roundTripMs)
{
    if (toleranceMode == 1)
        return 10;
    if (toleranceMode == 2)
        return 0;
    if (unit != GetPlayerUnit())
    {
        // The range check keeps the table index within 0 to 8.
        if (unit->type == CUNIT_MONSTER && unit->mode >= 3 && unit->mode <= 11)
            return kMonsterTolerance[unit->mode - 3];
        return 15;
    }
    const int base = unit->mode == 3 ? 7 : unit->mode == 1 ? 3 : 5;
    // The player's own allowance grows with the round trip, by one subtile per 128 ms, rounded
    // with an offset of 50: 77 ms adds 0, 78 ms adds 1 and 206 ms adds 2. In mode 3 at 100 ms the
    // tolerance is 7 + 1 = 8.
    return base + static_cast<int>((roundTripMs + 50u) >> 7);
}

void ResyncUnitPosition(CUnit* unit, std::int32_t x, std::int32_t y, int toleranceMode, std::int32_t aimX,
                        std::int32_t aimY)
{
    // A zero in either coordinate counts as no position.
    if (!unit || x == 0 || y == 0 || IsUnitInactive(unit))
        return;
    // Recorded before the tolerance is tested, so the last reported point is kept even when the
    // unit stays where it is.
    unit->lastServerX = static_cast<std::uint16_t>(x);
    unit->lastServerY = static_cast<std::uint16_t>(y);
    const int t = ResyncTolerance(unit, toleranceMode, GetPingTime());
    const std::int32_t dx = x - unit->x, dy = y - unit->y;
    // The axes are tested apart, and a difference equal to the tolerance is still within it: with
    // 5, an offset of (5, 5) passes and (6, 0) does not.
    bool out = std::abs(dx) > t || std::abs(dy) > t;
    if (out && toleranceMode == 0 && aimX >= 1)
    {
        // A unit out of tolerance is left alone if the server point is less than 10 subtiles away
        // and its aim is nearer still. At (100, 100) with tolerance 5, a server point of (106,
        // 100) is out at 36 squared, but an aim of (103, 100) gives 9 and cancels that. The
        // squares are 64-bit so that distant points cannot overflow.
        const std::int64_t toServer = std::int64_t{dx} * dx + std::int64_t{dy} * dy;
        const std::int64_t ax = aimX - unit->x, ay = aimY - unit->y;
        if (toServer <= 99 && ax * ax + ay * ay < toServer)
            out = false;
    }
    // In tolerance a unit is moved only off screen; nothing is drawn on screen yet, so only
    // a point that shares neither coordinate counts.
    if (!out && (x == unit->x || y == unit->y))
        return;
    // With an act loaded, a point that lies in no known room is refused.
    if (ClientGetAct() && !CUnitFindRoomForUnit(x, y))
        return;
    if (unit == GetPlayerUnit())
    {
        StateSendFields(ProtoCmdPoint{static_cast<std::uint16_t>(unit->x), static_cast<std::uint16_t>(unit->y)},
                        CCMD_RESYNC_POSITION);
        return;
    }
    // Done before the move, because the release looks up the spots' rooms starting from
    // unit->room.
    CUnitReleaseSpots(unit);
    if (unit->type == CUNIT_PLAYER)
        PlayerPlaceOther(unit, x, y);
    else
        CUnitPlaceUnit(unit, x, y, 0);
}

void CUnitResyncOrWalk(CUnit* unit, std::int32_t x, std::int32_t y, bool resyncInstead)
{
    if (!unit)
        return;
    bool moves = std::abs(x - unit->x) >= 2 || std::abs(y - unit->y) >= 2;
    if (unit->type == CUNIT_MONSTER)
    {
        const MonStatsRecord* row = CMonsterClassIsValid(unit->classId)
                                        ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                        : nullptr;
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        // A monster whose class is invalid or has no table row counts as one that cannot walk, so
        // its path is stopped below.
        moves = moves && looks && (looks->dwModeFlags & kWalkModeBit);
    }
    if (!moves)
    {
        if (unit->player)
            unit->player->path.active = false;
        return;
    }
    ModeEventParams p;
    p.word[0] = static_cast<std::uint32_t>(x), p.word[1] = static_cast<std::uint32_t>(y);
    p.word[4] = 100, p.word[5] = 15;
    if (unit->type == CUNIT_MONSTER)
    {
        p.word[3] = 1;
        DispatchUnitModeEvent(1, unit, p, 0);
    }
    else if (unit->type == CUNIT_PLAYER && unit != GetPlayerUnit())
    {
        // Tolerance mode 2 allows no difference, and an aimX of 0 skips the aim test, so the point
        // is taken if its room is found.
        if (resyncInstead)
            ResyncUnitPosition(unit, x, y, 2, 0, 0);
        else
            DispatchUnitModeEvent(kEventRunToPoint, unit, p, 0);
    }
    else
        DispatchUnitModeEvent(1, unit, p, 0);
}
