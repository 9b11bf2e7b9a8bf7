// Mode events from a unit's animation, and teleports. Frame events are read from the
// animation's per-frame bytes; a unit without animation data has no frame events, only
// the end of its mode, on the next frame.
#include "server/unit_anim_events.h"

#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/paths/path_move.h"
#include "model/room_hooks.h"
#include "model/players/player_modes.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/anim/anim_data.h"

namespace
{
// Turns an animation into timed game events. sQueue walks it one game frame at a time, queues a
// step event for frame bytes 1 to 4, then the end of the mode. Positions and speeds are in 256ths
// of a frame. Rescaling, delaying and restarting go through sRequeueAt, which drops the queued
// events and walks again from a new position. Teleports share only the hook state, and a player's
// mark ends by a timed callback.
struct AnimEventsState
{
    std::int32_t (*startFrame)(Unit*) = nullptr;
    void (*clearTeleport)(SGAMEDATA*, Unit*) = nullptr;
};
AnimEventsState sAnim;

std::uint8_t sFrameEvent(const Unit* unit, std::int32_t frame)
{
    // A player's sequence carries its own events; the mode's animation record has none for it.
    if (unit->unitType == UNIT_PLAYER && unit->mode == PLRMODE_SEQUENCE && unit->seqFrames)
        return UnitsGetFrameEvent(unit, frame);
    // Frames outside the record count as empty, since a delayed animation can start at a negative
    // position.
    if (!unit->animData || frame < 0 || frame >= static_cast<std::int32_t>(ANIM_DATA_EVENT_FRAMES))
        return 0;
    return unit->animData->nEvents[frame];
}

// Steps the animation from position `from` (frames), queuing frame events and the mode's end.
// requeue: the scan starts one frame back, runs past the last scanned frame, counts nothing.
void sQueue(SGAMEDATA* game, Unit* unit, std::int32_t from, bool requeue)
{
    const std::int32_t frames = unit->frameCount;
    const std::int32_t speed = unit->animSpeed;
    const std::uint32_t now = game->frameCount;
    // Without an animation (or a pace) there is nothing to wait for: the mode ends next frame.
    if (speed <= 0 || (!unit->seqFrames && AnimDataIsDefaultRecord(unit->animData)))
    {
        EventAddUnitEvent(game, unit, EVENT_MODE_END, now + 1, 0, 0);
        return;
    }
    std::int32_t position = from * 256;
    std::int32_t scan = requeue ? (from > 0 ? from - 1 : 0) : from;
    std::uint32_t step = now;
    std::uint32_t counter = 0;
    bool stepped = false;
    // A length of 2560 at speed 256 from 0 takes nine steps: the last falls at now + 9 and the end
    // at now + 10.
    while (position + speed < frames)
    {
        position += speed;
        ++step;
        stepped = true;
        const std::int32_t last = position >> 8;
        // Every frame crossed in one step shares its time: at speed 512 from 0 the first step
        // covers frames 0 to 2.
        for (; scan <= last; ++scan)
        {
            // Only the scan stops; the outer loop goes on so the mode's end keeps its time.
            if (!requeue && scan > ANIM_SCAN_LAST_FRAME)
                break;
            const std::uint8_t ev = sFrameEvent(unit, scan);
            if (ev < 1 || ev > 4)
                continue;
            // Events other than 3 are numbered in order: bytes 1, 3, 1 carry 0, 0, 1.
            const bool counts = !requeue && ev != 3;
            EventAddUnitEvent(game, unit, EVENT_MODE_STEP, step, ev, counts ? counter : 0);
            if (counts)
                ++counter;
        }
        scan = last + 1;
    }
    EventAddUnitEvent(game, unit, EVENT_MODE_END, stepped ? step + 1 : now + 2, 0, 0);
}

void sRequeueAt(SGAMEDATA* game, Unit* unit, std::int32_t p)
{
    SUnitRemoveModeEvents(game, unit);
    // Back-dates the start so that sFramesPassed returns p and a later change builds on this one:
    // frame 500 with p 6 gives 494.
    unit->animStartFrame = static_cast<std::int32_t>(game->frameCount - static_cast<std::uint32_t>(p)) * 256;
    sQueue(game, unit, p, true);
}

std::int32_t sFramesPassed(SGAMEDATA* game, const Unit* unit)
{
    return static_cast<std::int32_t>(game->frameCount - static_cast<std::uint32_t>(unit->animStartFrame / 256));
}

void sClearTeleport(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t, std::uint32_t)
{
    if (sAnim.clearTeleport)
        sAnim.clearTeleport(game, unit);
    // A later teleport's expiry goes too: the mark lasts from the first.
    EventRemoveUnitEventsByCallback(game, unit, EVENT_TELEPORT_EXPIRY, sClearTeleport);
}
} // namespace

void SUnitSetAttackStartFrameHook(std::int32_t (*startFrame)(Unit*)) { sAnim.startFrame = startFrame; }
void SUnitSetTeleportClearHook(void (*clear)(SGAMEDATA*, Unit*)) { sAnim.clearTeleport = clear; }

// Only adds: events still queued from an earlier mode stay unless SUnitRemoveModeEvents ran first.
void SUnitQueueAnimEvents(SGAMEDATA* game, Unit* unit)
{
    const std::int32_t start = sAnim.startFrame ? sAnim.startFrame(unit) : 0;
    sQueue(game, unit, start, false);
    unit->animStartFrame = static_cast<std::int32_t>(game->frameCount * 256);
}

void SUnitRescaleModeEvents(SGAMEDATA* game, Unit* unit, std::int32_t percent)
{
    // percent is the progress taken away: 8 frames passed and 25 resume at 75 * 8 / 100 = 6.
    sRequeueAt(game, unit, (100 - percent) * sFramesPassed(game, unit) / 100);
}

void SUnitRescheduleModeEvents(SGAMEDATA* game, Unit* unit, std::int32_t frames)
{
    if (frames < 1)
        return;
    // 10 frames passed and a delay of 3 resume at 7; a longer delay gives a negative position,
    // which lengthens the wait.
    sRequeueAt(game, unit, sFramesPassed(game, unit) - frames);
}

void SUnitRestartModeEvents(SGAMEDATA* game, Unit* unit, std::int32_t frames) { sRequeueAt(game, unit, frames); }

void SUnitRemoveModeEvents(SGAMEDATA* game, Unit* unit)
{
    EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
    EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
}

void SUnitQueueFramelessModeEvent(SGAMEDATA* game, Unit* unit)
{
    EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
    EventAddUnitEventNoFrame(game, unit, EVENT_MODE_STEP, 0, 0);
}

int SUnitTeleport(SGAMEDATA* game, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y, int noFreeCheck,
                  int flag)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return 0;
    if (!room)
        room = RoomFindForSubtile(UnitsGetRoom(unit), x, y);
    if (!room)
        return 0;
    CollisnPoint spot{x, y};
    if (!noFreeCheck)
    {
        // The search may change both spot and room, so use these from here on, not x and y.
        room = CollisnFindFreeSpot(room, &spot, UnitsGetSizeX(unit), TELEPORT_FREE_MASK, 0);
        if (!room)
            return 0;
    }
    // Read before the move, because the steps below need the room the unit left.
    DungeonRoom* old = UnitsGetRoom(unit);
    if (!PathPlaceAtSubtile(path, unit, room, spot.x, spot.y))
        return 0;
    if (UnitsGetRoom(unit) != old)
        UnitsSetRoomChanged(unit, 1);
    UnitsMarkUpdated(unit);
    unit->flagsEx |= flag ? 0x800u : UNITFLAGEX_RESEND_POSITION;
    if (unit->unitType == UNIT_PLAYER)
        if (GameClient* client = SUnitGetPlayerClient(game, unit))
            SCmdSendAddRoom(client, WorldRoomKeyOf(room));
    SUnitUpdateRoom(game, unit, old);
    // Teleports at frames 100 and 120 queue expiries at 150 and 170; the one at 150 removes the
    // other.
    if (unit->unitType == UNIT_PLAYER)
        EventAddUnitEventCallback(game, unit, EVENT_TELEPORT_EXPIRY, game->frameCount + TELEPORT_EXPIRY_FRAMES,
                                  sClearTeleport, 0, 0);
    return 1;
}
