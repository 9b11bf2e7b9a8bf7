/*
 * Turns server event messages and boss deaths into missiles, music changes, event light and a
 * countdown. Messages are checked for length, then set flags and counters in one shared state
 * block or spawn missiles at once by objects and monsters found near the player. A once-per-update
 * step advances the light pulse and the two level counters, while the light lookup and the
 * countdown text read the same state without changing it. A reset between games keeps flags from
 * carrying over, but the drawing sink and the clock stay.
 */
#include "client/game/event_effects.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "client/core/client_main.h"
#include "client/core/senders.h"
#include "client/looks/light_map.h"
#include "client/looks/particle_motion.h"
#include "client/looks/unit_overlay.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/monster.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_ambience.h"
#include "lang/string_table.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "util/cached_time.h"
#include "util/gamma.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint8_t kEventRed = 255, kEventGreen = 64, kEventBlue = 48;
constexpr std::int32_t kCounterEnd = 30;
constexpr std::int32_t kCountdownString = 5097;
constexpr std::uint16_t kLevel8Block = 5;

struct Pulse
{
    bool active = false;
    std::uint8_t intensity = 0, red = 0, green = 0, blue = 0;
    // A pulse runs from frame 0 to end, the sum of ramp-up, hold and ramp-down. The phase is
    // carried between steps, because a ramp step scales with the phase stored before it.
    std::int32_t rampUp = 0, rampDown = 0, end = 0, frame = 0, phase = 0, level = 0;
};

// Idle counters are -1 because 0 is the first value of a running one. The countdown monster uses
// -1 for "none to wait for".
EventEffectsView sFreshView()
{
    EventEffectsView v{};
    v.level8Counter = v.level107Counter = -1;
    v.countdownMonster = -1;
    v.lastSong = -1;
    return v;
}

// The effects keep their memory in this one object, so assigning a fresh EventState is a full
// reset.
struct EventState
{
    std::uint8_t states[EVENT_STATE_BYTES] = {};
    bool arrived = false;
    Pulse pulse;
    EventEffectsView view = sFreshView();
    // Rooms of level 8 that had their effect, by level and corner: a room made again is new.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> level8Rooms;
    void (*countdownSink)(const UChar*, int, int, int) = nullptr;
    std::uint32_t (*clock)() = nullptr;
} s;

std::uint32_t sNow() { return s.clock ? s.clock() : GetCachedTime(); }

// A null room counts as level 0, which none of the fixed level tests match.
std::int32_t sLevelOf(const DungeonRoom* room) { return room ? DungeonGetLevelIdOfRoom(room) : 0; }

// Hands the missile back unchanged so that a creation call can be wrapped in place. A failed
// creation (null) is not counted.
CUnit* sCounted(CUnit* missile)
{
    if (missile)
        ++s.view.missiles;
    return missile;
}

// At a point, from a unit: skill 0, level 1.
CUnit* sAt(CUnit* from, std::int32_t missile, std::int32_t x, std::int32_t y)
{
    return sCounted(CreateClientMissileArgs(from, missile, x, y, 0, 1));
}

// The monster makes it, aims at itself and lights it; at a point in record form.
CUnit* sOn(CUnit* monster, std::int32_t missile, bool atPoint = false, std::int32_t x = 0, std::int32_t y = 0)
{
    MissileCreateParams p;
    p.owner = p.source = p.targetUnit = monster;
    p.classId = missile;
    p.forceLight = 1;
    if (atPoint)
    {
        p.flags = MISSILE_F_TARGET_XY | MISSILE_F_TIME_TO_TARGET;
        p.targetX = x, p.targetY = y;
    }
    return sCounted(CreateClientMissile(p));
}

void sMusic(std::int32_t song, std::uint32_t length, std::int32_t block)
{
    ScheduleMusicChange(song, 0, length, block, 0, 0, 0);
    ++s.view.musicChanges;
    s.view.lastSong = song;
}

// Carries one search through the unit iterators' void pointer: the filter, the allowed rooms and
// the best match so far. The distance has no meaning while best is null.
struct NearSearch
{
    std::uint32_t classId;
    const CUnit* around;
    DungeonRoom** rooms;
    std::uint32_t count;
    CUnit* best;
    std::int64_t distance;
};

// Iterator callback of sFindNear. It skips the unit searched around, so a monster looking for its
// own class does not find itself, and units without a room, which cannot be matched to the list.
void sConsider(CUnit* u, void* context)
{
    auto* n = static_cast<NearSearch*>(context);
    if (u->classId != n->classId || u == n->around || !u->room)
        return;
    bool near = false;
    for (std::uint32_t i = 0; i < n->count && !near; ++i)
        near = n->rooms[i] == u->room;
    if (!near)
        return;
    // Widened to 64 bits before subtracting, so the squares cannot overflow. Squared distance is
    // enough for comparing: offsets 3 and 4 give 25. On a tie the unit visited first stays.
    const std::int64_t dx = std::int64_t{u->x} - n->around->x, dy = std::int64_t{u->y} - n->around->y;
    const std::int64_t d = dx * dx + dy * dy;
    if (!n->best || d < n->distance)
        n->best = u, n->distance = d;
}

// The nearest unit of the class in the rooms near the unit's room (its own among them).
CUnit* sFindNear(std::uint32_t type, std::uint32_t classId, const CUnit* around)
{
    if (!around || !around->room)
        return nullptr;
    DungeonRoom* own[1] = {around->room};
    // The unit's own room is the fallback list when the dungeon returns no near rooms.
    NearSearch n{classId, around, own, 1, nullptr, 0};
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(around->room, &near, &count);
    if (near && count)
        n.rooms = near, n.count = count;
    bool listed = false;
    for (std::uint32_t i = 0; i < n.count; ++i)
        listed = listed || n.rooms[i] == around->room;
    if (!listed)
    {
        // A room whose list leaves itself out is searched first on its own.
        NearSearch self{classId, around, own, 1, nullptr, 0};
        CUnitForEachMain(type, sConsider, &self);
        CUnitForEachLocal(type, sConsider, &self);
        // A match in the unit's own room wins here, even if a neighbouring room holds a closer
        // one.
        if (self.best)
            return self.best;
    }
    // Both unit lists are walked with the same search object, so the result is the nearest across
    // the two.
    CUnitForEachMain(type, sConsider, &n);
    CUnitForEachLocal(type, sConsider, &n);
    return n.best;
}

// Scatters up to three missiles over a level 8 room, once per room. The player check comes before
// the room is recorded, so a room seen without a player unit can still have its effect later.
void sLevel8Room(DungeonRoom* room)
{
    CUnit* player = GetPlayerUnit();
    if (!player || !room || sLevelOf(room) != 8)
        return;
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    // insert reports false for a corner already recorded. Recording before placing means that a
    // room which yields fewer than three free spots is not tried again.
    if (!s.level8Rooms.insert({8, c.subtileX, c.subtileY}).second)
        return;
    Seed* seed = ClientSkillsUnitSeed(player);
    int made = 0;
    // Blocked spots use up a try but make nothing. The limit of 25 ends the loop in a room with
    // hardly any free ground.
    for (int tries = 0; tries < 25 && made < 3; ++tries)
    {
        const std::int32_t x = c.subtileX + SeedRandom(seed, c.subtileWidth);
        const std::int32_t y = c.subtileY + SeedRandom(seed, c.subtileHeight);
        if (CollisnGetMaskAt(room, x, y, kLevel8Block))
            continue;
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_OFFSET | MISSILE_F_RANDOM_DIRECTION;
        p.owner = p.source = player;
        p.classId = 287;
        p.x = x, p.y = y;
        p.level = 1;
        sCounted(CreateClientMissile(p));
        ++made;
    }
}

// Walks the rooms of the act and leaves the level test to sLevel8Room, which ignores rooms of
// other levels.
void sLevel8AllRooms()
{
    // The act the player is in is the client's own.
    DungeonRoom* room = GetPlayerRoom();
    DungeonAct* act = room && room->act ? room->act : ClientGetAct();
    for (DungeonRoom* r = act ? DungeonGetFirstRoom(act) : nullptr; r; r = r->next)
        sLevel8Room(r);
}

std::uint8_t sScaled(std::uint8_t intensity, std::int32_t phase)
{
    const float v = static_cast<float>(intensity) * TableCos(phase);
    // Clamped before the cast, since converting a float outside 0 to 255 to a byte is undefined.
    // Fractions are cut off, so 79.9 becomes 79.
    return static_cast<std::uint8_t>(v <= 0.0f ? 0 : v >= 255.0f ? 255 : v);
}

// Advances the running pulse by one frame. The colour and base intensity are read again from the
// player's room on each step, so the pulse follows the ambient light as the player moves.
void sPulseStep()
{
    Pulse& p = s.pulse;
    if (!p.active)
        return;
    DungeonRoom* room = GetPlayerRoom();
    std::uint8_t i = 0, r = 0, g = 0, b = 0;
    GetRoomAmbientLight(room, &i, &r, &g, &b, false);
    p.red = r, p.green = g, p.blue = b;
    if (p.frame < p.rampUp)
    {
        p.intensity = sScaled(i, p.phase);
        // Stored for the next step. With a ramp-up of 4, frames 0 to 3 store 0, 32, 64 and 96.
        p.phase = p.frame * 128 / p.rampUp;
    }
    else if (p.frame >= p.end - p.rampDown)
    {
        p.intensity = sScaled(i, p.phase);
        // Runs the phase back from 128 to 0. With a ramp-down of 25, its first frame stores 128,
        // the one 12 frames later stores 128 - 61 = 67, and the frame equal to end stores 0.
        p.phase = 128 - (p.frame - p.end + p.rampDown) * 128 / p.rampDown;
    }
    else
        p.intensity = 0;
    ++p.frame;
    // Leaving the pulse's level or having no room ends it early, and resetting the whole struct
    // also clears the colour and intensity.
    if (p.frame > p.end || !room || sLevelOf(room) != p.level)
        p = Pulse{};
}

// Carries out one server event. Some cases act at once, others just set a flag or counter that
// EventEffectsUpdate, EventGetLightOverride or EventEffectsCheckLevel picks up later. Cases that
// need an object or monster do nothing when none is near the player.
void sNotify(int e)
{
    CUnit* player = GetPlayerUnit();
    switch (e)
    {
    case 0:
        // Starts the level 8 fade. Once level8Done is set, a repeat of this event has no further
        // effect until the reset.
        s.view.level8Counter = 0;
        break;
    case 1:
        if (CUnit* o = sFindNear(CUNIT_OBJECT, 17, player))
        {
            sAt(player, 288, o->x, o->y);
            const MissilesRecord* row = DataTblsGetMissilesRecord(288);
            const std::int32_t up = row ? row->nParam[0] : 0, range = row ? row->nRange : 0;
            // The hold is what remains of the missile's range after both ramps, so the pulse lasts
            // as long as the range: up 10 and range 50 give a hold of 30 and an end of 50. A
            // missing table row gives up 0, which StartLightPulse refuses.
            StartLightPulse(up, range - 2 * up, up, 4, true);
        }
        break;
    case 3:
        if (CUnit* o = sFindNear(CUNIT_OBJECT, 152, player))
        {
            sMusic(4690, 725, 1);
            if (CUnit* m = sAt(player, 338, o->x, o->y))
            {
                ParticleMotionCreate(m);
                ParticleMotionSetOffset(m, 0, 0, 40);
                ParticleMotionSetVelocity(m, 0, 0, 512, false);
                ParticleMotionSetStop(m, 0, 0, 70, true);
                ParticleMotionSetStopAbove(m, true);
            }
            GfxAddUnitOverlay(o, 181, 2, 0, 0, 0, 0, 0);
            GfxRequestMonsterPreload(211);
        }
        break;
    case 6:
        if (CUnit* o = sFindNear(CUNIT_OBJECT, 149, player))
            if (CUnit* m = sAt(player, 350, o->x, o->y))
                ClientMissileSetValue44(m, o->id);
        break;
    case 12:
        // Turns on the light of levels 107 and 108, which shows while level107Counter is idle at
        // -1.
        s.view.level107Flag = true;
        if (player && sLevelOf(player->room) == 108)
        {
            sAt(player, 372, player->x, player->y);
            GfxRequestMonsterPreload(243);
        }
        break;
    case 13:
        // Set outright, so it replaces a countdown that is already running, unlike StartCountdown.
        s.view.countdownEnd = sNow() + 90;
        // Moving the counter off -1 puts the light out at once. The counter then advances while
        // level107Flag is set, and at its end clears both.
        s.view.level107Counter = 0;
        break;
    case 14:
        if (CUnit* o = sFindNear(CUNIT_OBJECT, 376, player))
        {
            sMusic(4689, 350, 0);
            UnitSndPlay(35, o, 0);
            if (CUnit* m = sAt(player, 373, o->x, o->y))
            {
                ClientMissileSetValue40(m, o->id);
                ClientMissileSetValue44(m, 0);
            }
        }
        break;
    case 16:
        if (CUnit* o = sFindNear(CUNIT_OBJECT, 460, player))
            if (CUnit* m = sAt(player, 528, o->x, o->y))
                ClientMissileSetValue40(m, 25);
        break;
    case 17:
        if (CUnit* mon = sFindNear(CUNIT_MONSTER, 526, player))
        {
            sAt(player, 606, mon->x, mon->y);
            sAt(player, 603, mon->x, mon->y);
            mon->flags2 |= 0x40000;
        }
        break;
    case 19:
        s.view.level131Flag = true;
        break;
    default:
        break;
    }
}
} // namespace

// Puts the state back to its defaults, including the record of level 8 rooms. The sink and the
// clock are saved around the assignment because they were installed from outside and are not part
// of a game.
void EventEffectsReset()
{
    auto sink = s.countdownSink;
    auto clock = s.clock;
    s = EventState{};
    s.countdownSink = sink;
    s.clock = clock;
}

std::uint8_t EventEffectsGetState(int index)
{
    MX_CHECK(index >= 0 && index < EVENT_STATE_BYTES);
    // A host that never sends the array must not end the game in the levels that read it.
    return s.arrived ? s.states[index] : 0;
}

bool EventEffectsStateArrived() { return s.arrived; }

void EventEffectsOnGameEvent(const std::uint8_t* m, int length)
{
    if (!m || length < 15)
        return;
    switch (m[1])
    {
    case 1:
        ++s.view.questLogEvents;
        break;
    case 36:
        ++s.view.questLog36;
        s.view.questLog36Value = ReadLe16(m + 3);
        break;
    case 23:
        // With quit-to-desktop cleared and the quit flag set, GameOnClose lets a window close
        // through instead of asking in the menu.
        MsgSendLeaveGame();
        SetQuitToDesktop(0);
        SetLeaveRequested(true);
        SetGameQuitFlag(true);
        break;
    default:
        // 2, 3 and 6 (the NPC menu), 4 and 13 (the text display) reach the UI with its copy.
        break;
    }
}

void EventEffectsSetStateArray(const std::uint8_t* m, int length)
{
    // Byte 0 is the message's own, so the array starts at byte 1 and 38 bytes are needed. Bytes
    // beyond those are ignored.
    if (!m || length < 1 + EVENT_STATE_BYTES)
        return;
    std::memcpy(s.states, m + 1, EVENT_STATE_BYTES);
    s.arrived = true;
}

void EventEffectsOnNotify(const std::uint8_t* m, int length)
{
    if (!m || length < 2)
        return;
    const int e = m[1];
    if (e >= EVENT_NOTIFY_COUNT)
    {
        // Logged for the first unknown event alone, so a server that repeats it cannot flood the
        // log. The count goes on.
        if (s.view.ignoredNotifies++ == 0)
            LogMessage("the server notified event %d, which does not exist: ignored", e);
        return;
    }
    // The range check above keeps the shift below 20, within the mask's 32 bits. Event 12 sets
    // 0x1000, and events without a case in sNotify are recorded here too.
    s.view.seenMask |= 1u << e;
    sNotify(e);
}

void EventEffectsOnPlayMovie(const std::uint8_t* m, int length)
{
    if (!m || length < 2)
        return;
    // A number outside the table plays nothing and still answers the movie-done.
    PlayMovie(m[1]);
}

// Replaces the pulse as a whole, so a forced start begins again at frame 0 whatever the old one
// had reached.
void StartLightPulse(std::int32_t rampUp, std::int32_t hold, std::int32_t rampDown, std::int32_t levelId,
                     bool force)
{
    if (s.pulse.active && !force)
        return;
    if (rampUp <= 0)
    {
        // The ramp comes from the missiles table: a row without one starts no pulse.
        LogMessage("a light pulse without a ramp-up (%d) is not started", rampUp);
        return;
    }
    Pulse p;
    p.active = true;
    p.rampUp = rampUp;
    // A ramp-down of 0 would make sPulseStep divide by zero on the frame equal to end, so it
    // becomes 25.
    p.rampDown = rampDown == 0 ? 25 : rampDown;
    p.end = rampUp + hold + p.rampDown;
    p.level = levelId;
    s.pulse = p;
}

// Runs the show of one dying monster, chosen by class. Missiles come from the monster itself or
// from the player, depending on the case, and classes without a case do nothing.
void EventEffectForBossDeath(CUnit* m)
{
    if (!m || m->type != CUNIT_MONSTER)
        return;
    // The effect belongs to one mode: 14 for class 284 and 0 for the others. A call in another
    // mode is ignored.
    if (m->mode != (m->classId == 284 ? 14 : 0))
        return;
    CUnit* player = GetPlayerUnit();
    switch (m->classId)
    {
    case 45:
    {
        CUnit* o = sFindNear(CUNIT_OBJECT, 371, m);
        // Without the object nearby, the effect is placed 15 units back on both axes: a monster at
        // (100, 80) gives (85, 65).
        const std::int32_t x = o ? o->x : m->x - 15, y = o ? o->y : m->y - 15;
        sOn(m, 291, true, x, y);
        if (CUnit* k = sAt(m, 332, x, y))
            ClientMissileSetValue44(k, 0);
        break;
    }
    case 156:
        sOn(m, 307);
        break;
    case 211:
        sAt(player, 363, m->x, m->y);
        break;
    case 229:
        sAt(player, 347, m->x, m->y);
        break;
    case 242:
        if (CUnit* k = sOn(m, 299))
        {
            ClientMissileSetValue40(k, 75);
            ClientMissileSetValue44(k, 75);
        }
        sOn(m, 358);
        sOn(m, 306);
        break;
    case 243:
        // From here on EventEffectsCountdownText may hold the text back because of this monster.
        s.view.countdownMonster = static_cast<std::int32_t>(m->id);
        break;
    case 256:
        sMusic(4691, 250, 0);
        sOn(m, 379);
        break;
    case 267:
        if (CUnit* k = sOn(m, 284))
            ClientMissileSetValue40(k, 50);
        sOn(m, 296);
        sOn(m, 293);
        break;
    case 284:
        sAt(player, 353, m->x, m->y);
        break;
    case 366:
    {
        CUnit* o = sFindNear(CUNIT_OBJECT, 386, m);
        if (o)
            sMusic(4687, 350, 0);
        const std::int32_t x = o ? o->x : m->x - 15, y = o ? o->y : m->y - 15;
        CUnit* k = sOn(m, 368, true, x, y);
        if (k && o)
            ClientMissileSetValue40(k, o->id);
        break;
    }
    case 479:
        if (CUnit* k = sAt(m, 602, m->x, m->y))
            ClientMissileSetValue40(k, 25);
        break;
    case 540:
    case 541:
    case 542:
    {
        // Each class has its own object: 540 goes with 475, 541 with 476 and 542 with 474. If it
        // is not near, no missile is made.
        const std::uint32_t objectClass = m->classId == 540 ? 475 : m->classId == 541 ? 476 : 474;
        if (CUnit* o = sFindNear(CUNIT_OBJECT, objectClass, m))
            if (CUnit* k = sOn(m, 541, true, o->x, o->y))
                ClientMissileSetValue40(k, o->id);
        break;
    }
    case 544:
        // The search is centred on the player, so the dying monster itself can be the match.
        // EventEffectsOnMonsterCreated later looks for missile 625.
        if (CUnit* other = sFindNear(CUNIT_MONSTER, 544, player))
            sAt(player, 625, other->x, other->y);
        break;
    default:
        break;
    }
}

// Levels 107, 108 and 8 have their own event light and return before the pulse is considered.
// Elsewhere the pulse applies without a level test, because sPulseStep drops it once the player is
// on another level.
std::uint8_t EventGetLightOverride(const DungeonRoom* room, std::uint8_t* red, std::uint8_t* green,
                                   std::uint8_t* blue)
{
    *red = *green = *blue = 0;
    const std::int32_t level = sLevelOf(room);
    if (level == 107 || level == 108)
    {
        // The light needs the flag set and the counter idle, so it goes dark as soon as event 13
        // starts the counter.
        if (s.view.level107Counter == -1 && s.view.level107Flag)
        {
            *red = kEventRed, *green = kEventGreen, *blue = kEventBlue;
            return 160;
        }
        return 0;
    }
    if (level == 8)
    {
        if (s.view.level8Done || !EventEffectsGetState(1))
            return 0;
        *red = kEventRed, *green = kEventGreen, *blue = kEventBlue;
        if (s.view.level8Counter >= 0)
            return sScaled(80, s.view.level8Counter * 128 / kCounterEnd);
        return 80;
    }
    if (!s.pulse.active)
        return 0;
    *red = s.pulse.red, *green = s.pulse.green, *blue = s.pulse.blue;
    return s.pulse.intensity;
}

// Before the fade is over nothing is done here, since sLevel8AllRooms covers the rooms that exist
// when it ends.
void EventEffectsRoomCreated(DungeonRoom* room)
{
    if (s.view.level8Done)
        sLevel8Room(room);
}

void EventEffectsUpdate()
{
    sPulseStep();
    // The counter is raised inside the condition, so a start at 0 reaches 30 on the 30th update.
    // Setting level8Done then stops this branch and opens EventEffectsRoomCreated to new rooms.
    if (s.view.level8Counter >= 0 && !s.view.level8Done && ++s.view.level8Counter >= kCounterEnd)
    {
        s.view.level8Done = true;
        sLevel8AllRooms();
    }
    if (s.view.level107Counter >= 0 && s.view.level107Flag && ++s.view.level107Counter >= kCounterEnd)
    {
        s.view.level107Flag = false;
        s.view.level107Counter = -1;
    }
    if (GetPlayerUnit())
        EventEffectsCheckLevel(GetPlayerRoom());
    s.view.pulseActive = s.pulse.active;
    s.view.pulseFrame = s.pulse.frame;
    s.view.pulseEnd = s.pulse.end;
    s.view.pulseLevel = s.pulse.level;
    s.view.pulseIntensity = s.pulse.intensity;
}

// A monster created near a 625 missile gets a motion from an offset of 300, and the missile's
// value 44 is set to 1. The search does not look at that value, so a second monster near the same
// missile is treated alike.
void EventEffectsOnMonsterCreated(CUnit* monster)
{
    CUnit* missile = sFindNear(CUNIT_MISSILE, 625, monster);
    if (!missile)
        return;
    ParticleMotionCreate(monster);
    ParticleMotionSetOffset(monster, 0, 0, 300);
    ParticleMotionSetVelocity(monster, 0, 0, -2, true);
    ParticleMotionSetStop(monster, 0, 0, 5, true);
    ClientMissileSetValue44(missile, 1);
    EventEffectsCheckLevel(GetPlayerRoom());
}

// Makes missile 639 once per visit to levels 131 and 132. Moving between the two keeps
// level131Done, while any other level, or no room, clears it so that the next visit shows it
// again.
void EventEffectsCheckLevel(DungeonRoom* room)
{
    const std::int32_t level = sLevelOf(room);
    if (level != 131 && level != 132)
    {
        s.view.level131Done = false;
        return;
    }
    if (!s.view.level131Flag || s.view.level131Done)
        return;
    if (CUnit* player = GetPlayerUnit())
        sCounted(SkillsCreateMissileAtTarget(player, 639, 0, 1));
    s.view.level131Done = true;
}

void StartCountdown(std::int32_t seconds)
{
    // An end still ahead of the clock means a countdown is running: started at 1000 for 60
    // seconds, it blocks new starts until 1060.
    if (seconds <= 0 || s.view.countdownEnd > sNow())
        return;
    s.view.countdownEnd = sNow() + static_cast<std::uint32_t>(seconds);
}

bool EventEffectsCountdownText(UChar* out, int size)
{
    if (!out || size < 2)
        return false;
    // Emptied first, so the later false returns leave a valid empty string.
    out[0] = 0;
    const std::uint32_t now = sNow();
    if (s.view.countdownEnd <= now)
        return false;
    const std::uint32_t left = s.view.countdownEnd - now;
    if (s.view.countdownMonster != -1)
    {
        CUnit* watched = FindUnit(static_cast<std::uint32_t>(s.view.countdownMonster), CUNIT_MONSTER);
        // While the watched monster exists in a mode other than 12, the text waits until 70
        // seconds are left. Of the 90 seconds from event 13, the first 20 can pass unseen. A
        // monster that is no longer found does not hold it back.
        if (watched && watched->mode != 12 && left > 70)
            return false;
    }
    const int n = size < 256 ? size : 256;
    const UChar* pattern = StringTableIsLoaded() ? StringTableGet(kCountdownString) : nullptr;
    if (pattern && *pattern)
        UnicodeWordWrap(static_cast<std::size_t>(n), out, pattern, static_cast<int>(left));
    else
    {
        // Without a usable string the bare number is shown. Ten digits and the terminator fit in
        // 16 characters.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u", left);
        UnicodeFromAscii(out, digits, static_cast<std::size_t>(n));
    }
    return true;
}

void DrawCountdown()
{
    UChar text[256];
    if (s.countdownSink && EventEffectsCountdownText(text, 256))
        s.countdownSink(text, 13, 375, 9);
}

void EventEffectsSetCountdownSink(void (*draw)(const UChar* text, int font, int y, int colour))
{
    s.countdownSink = draw;
}

void EventEffectsSetClock(std::uint32_t (*seconds)()) { s.clock = seconds; }

const EventEffectsView& EventEffectsGetView()
{
    // Copied again because a pulse may have started since the last update. The reference points at
    // live state, so the other fields can change under the caller.
    s.view.pulseActive = s.pulse.active;
    s.view.pulseFrame = s.pulse.frame;
    s.view.pulseEnd = s.pulse.end;
    s.view.pulseLevel = s.pulse.level;
    s.view.pulseIntensity = s.pulse.intensity;
    return s.view;
}
