// Tables by type and origin, chained by id in falling order. What a server sends can only
// ever make a unit or not: a type above 5, a point in no room or a full table creates nothing.
#include "client/units/unit_store.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "client/units/held_messages.h"
#include "client/looks/unit_gfx_info.h"
#include "tables/chat_text.h"
#include "client/looks/particle_motion.h"
#include "client/looks/unit_overlay.h"
#include "client/act/game_act.h"
#include "client/act/ui_entries.h"
#include "client/units/client_items.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/object.h"
#include "client/units/unit_fx.h"
#include "client/units/player.h"
#include "client/units/player_anim.h"
#include "client/units/unit_mirror.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/unit_reservations.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "levels/environment.h"
#include "platform/fatal.h"
#include "util/log_thread.h"

namespace
{
// The heads of the bucket chains, linked through CUnit::next, and the number of units in all of
// them.
struct Table
{
    CUnit* buckets[CUNIT_BUCKETS] = {};
    std::uint32_t count = 0;
};

// Server units live in main and the client's own in local, so the same type and id may name one
// unit in each. localCount runs over all local types together, while the limit on main units is
// checked against each table's own count.
struct StoreState
{
    Table main[CUNIT_TYPES];
    Table local[CUNIT_TYPES];
    std::uint32_t localCount = 0;
    std::uint32_t idCounter = 1; // never reset
    // Stands for no period seen yet, so that the first call of CUnitUpdateObjectsForLevel finds a
    // change.
    std::uint32_t lastDayPeriod = 0xFFFFFFFFu;
    CUnit* player = nullptr;
    std::int32_t playerLevel = 0;
    CUnitSinks sinks{};
    std::uint32_t refused = 0;
    bool refusedLogged = false;
} sStore;
// The dispatch's replay of a unit's held server messages; it installs it with its own hooks.
void (*sReplayHeld)(CUnit* unit) = nullptr;

Table& sTable(bool local, std::uint32_t type) { return local ? sStore.local[type] : sStore.main[type]; }

CUnit* sFind(const Table& table, std::uint32_t id, std::uint32_t type)
{
    // The mask picks a bucket by the low bits of the id, which needs CUNIT_BUCKETS to be a power
    // of two.
    for (CUnit* u = table.buckets[id & (CUNIT_BUCKETS - 1)]; u; u = u->next)
        if (u->id == id)
        {
            MX_CHECK(u->type == type);
            return u;
        }
    return nullptr;
}

// The unit's local flag, type and id decide where it goes, so they must be final before this call.
// It is linked in ahead of the first smaller id. An id already in the table gives false and
// changes nothing.
bool sInsert(CUnit* unit)
{
    const bool local = unit->flags1 & CUNIT_F1_LOCAL;
    Table& table = sTable(local, unit->type);
    if (sFind(table, unit->id, unit->type))
        return false;
    CUnit** at = &table.buckets[unit->id & (CUNIT_BUCKETS - 1)];
    while (*at && (*at)->id > unit->id)
        at = &(*at)->next;
    unit->next = *at;
    *at = unit;
    ++table.count;
    if (local)
        ++sStore.localCount;
    return true;
}

// Finds the chain by the same flag, type and id that sInsert used; if one changed in between, the
// unit is not found. Walking the links rather than the units lets the head be replaced like any
// other link. False means the unit was in no table.
bool sUnlink(CUnit* unit)
{
    const bool local = unit->flags1 & CUNIT_F1_LOCAL;
    Table& table = sTable(local, unit->type);
    for (CUnit** at = &table.buckets[unit->id & (CUNIT_BUCKETS - 1)]; *at; at = &(*at)->next)
        if (*at == unit)
        {
            *at = unit->next;
            unit->next = nullptr;
            --table.count;
            if (local)
                --sStore.localCount;
            return true;
        }
    return false;
}

// Every refusal is counted, but only the first is logged until CUnitClearTables, so a stream of
// bad units cannot flood the log.
void sRefuse(const char* why, std::uint32_t type, std::uint32_t id)
{
    ++sStore.refused;
    if (sStore.refusedLogged)
        return;
    sStore.refusedLogged = true;
    LogMessage("client unit %u of type %u not created: %s", id, type, why);
}

// Tells the levelEntered sink when the player's level changes to a nonzero one. Going from level 3
// to none and back to 3 tells it once more, because 0 is remembered too.
void sNoteLevel()
{
    CUnit* p = sStore.player;
    const std::int32_t level = p ? p->levelId : 0;
    if (level == sStore.playerLevel)
        return;
    // Stored before the sink is called, so a nested call from the sink sees no change and does not
    // tell it again.
    sStore.playerLevel = level;
    if (level && sStore.sinks.levelEntered)
        sStore.sinks.levelEntered(level);
}

// Keeps room and levelId in step. Without a room the level becomes 0, but the unit keeps its last
// act number.
void sSetRoom(CUnit* unit, DungeonRoom* room)
{
    unit->room = room;
    unit->levelId = room ? DungeonGetLevelIdOfRoom(room) : 0;
    if (DungeonAct* act = ClientGetAct(); act && room)
        unit->act = DungeonGetActNo(act);
}

// The store side of every creation: the unit placed in its room, then added.
CUnit* sMake(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
             bool local)
{
    if (type >= CUNIT_TYPES)
        return nullptr;
    // Local units share one limit across all types; server units have a limit for each type.
    if (local ? sStore.localCount >= CUNIT_LOCAL_MAX : sStore.main[type].count >= CUNIT_MAIN_MAX)
    {
        sRefuse("its table is full", type, id);
        return nullptr;
    }
    // Position 0, 0 means no place yet: the unit is made without a room instead of being refused.
    DungeonRoom* room = nullptr;
    // Before the act arrives (the player comes first) a unit waits for its placement.
    if ((x || y) && ClientGetAct())
    {
        room = CUnitFindRoomForUnit(x, y);
        if (!room)
        {
            sRefuse("its position lies in no room of the act", type, id);
            return nullptr;
        }
    }
    auto* unit = new CUnit;
    unit->type = type;
    unit->classId = classId;
    unit->id = id;
    unit->x = x;
    unit->y = y;
    // sInsert and sUnlink choose the table by this flag, so it is set before the unit is added.
    if (local)
        unit->flags1 |= CUNIT_F1_LOCAL | CUNIT_F1_CLIENT_ONLY;
    if (type == CUNIT_WARP)
        unit->flags1 |= CUNIT_F1_WARP_BITS;
    if (ClientIsExpansionGame())
        unit->flags2 |= CUNIT_F2_EXPANSION;
    sSetRoom(unit, room);
    return unit;
}

// Insert; on a clash the unit already there is freed and the insert made again.
CUnit* sAdd(CUnit* unit)
{
    if (sInsert(unit))
        return unit;
    CUnit* old = sFind(sStore.main[unit->type], unit->id, unit->type);
    MX_CHECK(old != unit);
    if (old)
    {
        CUnitFreeUnit(old);
        if (sInsert(unit))
            return unit;
    }
    // The unit never entered a table and has only plain fields set, so a bare delete is enough.
    // The caller gets null and must drop its old pointer.
    delete unit;
    return nullptr;
}

// The last step of the creators: it accepts null, so they can pass on a refused unit unchecked.
// Fields that the init, collision or sink calls should see must be filled in before it.
CUnit* sAddAndTell(CUnit* unit)
{
    unit = unit ? sAdd(unit) : nullptr;
    if (unit && unit->type == CUNIT_PLAYER)
        PlayerInit(unit, unit->room, unit->x, unit->y);
    if (unit && unit->type == CUNIT_OBJECT)
        ObjectPlaceCollision(unit);
    // Told last, when the player's init or the object's collision is done. Local units are not
    // reported, and CUnitFreeUnit keeps to the same rule for removals.
    if (unit && !(unit->flags1 & CUNIT_F1_LOCAL) && sStore.sinks.added)
        sStore.sinks.added(unit);
    return unit;
}

// The far edges are outside: a room starting at 100 with width 40 holds 100 to 139, and 140 falls
// to its neighbour.
bool sRectHolds(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    return x >= c.subtileX && x < c.subtileX + c.subtileWidth && y >= c.subtileY &&
           y < c.subtileY + c.subtileHeight;
}

void sForEach(Table& table, void (*fn)(CUnit*, void*), void* context)
{
    for (CUnit*& head : table.buckets)
        for (CUnit* u = head; u;)
        {
            // Read before the call, so fn may free the unit it is given. It must not free the one
            // after it, which the walk visits next.
            CUnit* next = u->next;
            fn(u, context);
            u = next;
        }
}

// One frame of one unit. A unit whose room went only has its marks settled; others run the update
// of their type and then the replay of held messages.
void sUpdateOne(CUnit* unit, void*)
{
    const bool local = unit->flags1 & CUNIT_F1_LOCAL;
    if (unit != sStore.player && (unit->flags1 & CUNIT_F1_DETACHED))
    {
        // Its room was freed: a local unit goes, a server unit waits to be sent again.
        unit->flags1 &= ~CUNIT_F1_DETACHED;
        // The server unit skips this one frame. With the mark cleared it is updated again from the
        // next frame on, still without a room unless it has been placed meanwhile.
        unit->flags2 &= ~CUNIT_F2_ASK_AGAIN;
        if (local)
            RemoveClientUnit(unit->id, unit->type);
        return;
    }
    // Copied while the unit surely exists. An update may free it, so the checks below look it up
    // by these values and compare pointers without reading through the old one.
    const std::uint32_t id = unit->id, type = unit->type;
    if (type == CUNIT_PLAYER)
        PlayerUpdate(unit);
    if (unit == sStore.player)
        UnitFxLevelEntrySpeech(unit);
    if (type == CUNIT_OBJECT)
        ObjectUpdateFrame(unit);
    if (type == CUNIT_ITEM)
        CItemUpdateFrame(unit);
    if (type == CUNIT_MONSTER)
    {
        CMonsterDoFrame(unit);
        if (local)
        {
            // A critter may remove itself.
            CritterThink(unit);
            if (FindClientUnit(id, type) != unit)
                return;
        }
    }
    if (type == CUNIT_MISSILE && local)
    {
        // It may end in its own update.
        ClientMissileUpdate(unit);
        if (FindClientUnit(id, type) != unit)
            return;
    }
    // Held messages are replayed after the update, and only if the unit is still in its table.
    if ((local ? FindClientUnit(id, type) : FindUnit(id, type)) == unit)
        if (sReplayHeld)
            sReplayHeld(unit);
}
} // namespace

const char* CUnitTypeName(std::uint32_t type)
{
    static constexpr const char* kNames[CUNIT_TYPES] = {"player", "monster", "object", "missile", "item", "warp"};
    return type < CUNIT_TYPES ? kNames[type] : "unit";
}

CUnit* FindUnit(std::uint32_t id, std::uint32_t type)
{
    return type < CUNIT_TYPES ? sFind(sStore.main[type], id, type) : nullptr;
}

CUnit* FindClientUnit(std::uint32_t id, std::uint32_t type)
{
    return type < CUNIT_TYPES ? sFind(sStore.local[type], id, type) : nullptr;
}

// Makes a server unit of any type but monster; null when the type, table or position is refused.
// An existing unit of the same type and id is freed and replaced.
CUnit* CUnitCreate(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
                   std::uint32_t itemFlags)
{
    // Monsters come only through their own creation, with their record.
    if (type == CUNIT_MONSTER)
        return nullptr;
    CUnit* unit = sMake(id, classId, x, y, type, false);
    if (unit)
        unit->itemFlags = itemFlags;
    return sAddAndTell(unit);
}

CUnit* CUnitCreateSimple(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y, const char* name)
{
    CUnit* unit = sMake(id, classId, x, y, CUNIT_PLAYER, false);
    // Keeps at most 15 characters of the name; a null name leaves the field as it was made.
    if (unit && name)
        std::snprintf(unit->name, sizeof unit->name, "%.15s", name);
    return sAddAndTell(unit);
}

CUnit* CUnitCreateEx(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
                     std::uint32_t itemFlags, std::uint8_t mode, std::uint8_t extra)
{
    if (type == CUNIT_MONSTER)
        return nullptr;
    CUnit* unit = sMake(id, classId, x, y, type, false);
    // Filled in before sAddAndTell, so the collision and the added sink meet an object already in
    // its mode.
    if (unit)
    {
        unit->itemFlags = itemFlags;
        unit->objectMode = mode;
        unit->mode = mode;
        unit->interact = extra;
    }
    return sAddAndTell(unit);
}

CUnit* CUnitCreateMonsterUnit(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y,
                              std::int32_t mode, bool local)
{
    CUnit* unit = sMake(id, classId, x, y, CUNIT_MONSTER, local);
    if (unit)
        unit->mode = mode;
    return sAddAndTell(unit);
}

// Steps first, then returns: a counter of 1 gives id 2. After 0xFFFFFFFE comes 0, so 0xFFFFFFFF is
// never handed out.
std::uint32_t CUnitNextLocalId()
{
    ++sStore.idCounter;
    if (sStore.idCounter == 0xFFFFFFFFu)
        sStore.idCounter = 0;
    return sStore.idCounter;
}

// The next id is the one after value: setting 10 makes the next local unit 11.
void CUnitSetLocalIdCounter(std::uint32_t value) { sStore.idCounter = value; }

CUnit* CreateLocalUnit(std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
                       std::uint32_t itemFlags)
{
    // Tested before an id is drawn, so a bad type uses none up. A creation refused later has
    // already spent its id.
    if (type >= CUNIT_TYPES)
        return nullptr;
    const std::uint32_t id = CUnitNextLocalId();
    // A monster needs its record, so it takes the monster creation path; itemFlags is not used for
    // it.
    if (type == CUNIT_MONSTER)
    {
        CMonsterCreateRecord record;
        record.id = id, record.classId = classId, record.x = x, record.y = y;
        return CUnitCreateMonster(record, nullptr, nullptr, 0, 0, true);
    }
    CUnit* unit = sMake(id, classId, x, y, type, true);
    if (unit)
        unit->itemFlags = itemFlags;
    return sAddAndTell(unit);
}

void RemoveUnit(std::uint32_t id, std::uint32_t type)
{
    if (CUnit* unit = FindUnit(id, type))
        CUnitFreeUnit(unit);
}

void RemoveClientUnit(std::uint32_t id, std::uint32_t type)
{
    if (CUnit* unit = FindClientUnit(id, type))
        CUnitFreeUnit(unit);
}

// Relights all objects, server and local, when the time of day enters another period, and returns
// how many. Within the same period, or without an act and its environment, it returns 0 at once,
// so it is cheap to call often.
std::uint32_t CUnitUpdateObjectsForLevel()
{
    DungeonAct* act = ClientGetAct();
    if (!act || !act->env)
        return 0;
    std::uint32_t units = 0;
    const std::uint32_t period = EnvGetTimeOfDay(act, &units);
    if (period == sStore.lastDayPeriod)
        return 0;
    sStore.lastDayPeriod = period;
    struct Walk
    {
        std::uint32_t period, count;
    } walk{period, 0};
    // sForEach takes a plain function pointer, so the lambda cannot capture; the period and the
    // count travel through walk.
    for (Table* t : {&sStore.main[CUNIT_OBJECT], &sStore.local[CUNIT_OBJECT]})
        sForEach(
            *t,
            [](CUnit* u, void* c)
            {
            auto* w = static_cast<Walk*>(c);
            ObjectUpdateEnvLight(u, w->period);
            ++w->count;
            },
            &walk);
    return walk.count;
}

// Takes the unit out of its table, tells the removed sink, releases what hangs on it and deletes
// it. Pointers to the unit held elsewhere are dead afterwards.
void CUnitFreeUnit(CUnit* unit)
{
    MX_CHECK(unit != nullptr);
    // Unlinked first, so a sink looking the unit up no longer finds it, while the unit it is
    // handed is still whole. A unit in no table is freed without telling the sink.
    const bool linked = sUnlink(unit);
    if (linked && !(unit->flags1 & CUNIT_F1_LOCAL) && sStore.sinks.removed)
        sStore.sinks.removed(unit);
    // Only while its room is still one of the act's: a freed room took the footprint with it.
    if (unit->type == CUNIT_OBJECT && unit->room && ClientGetAct() &&
        CUnitFindRoomForUnit(unit->x, unit->y) == unit->room)
        ObjectReleaseCollision(unit);
    // From here on, what belongs to the unit is released. These calls take its pointer, so all
    // must run before the delete at the end.
    UnitFxStopSounds(unit);
    delete unit->held;
    unit->held = nullptr;
    ChatFreeText(0, unit->chatText);
    unit->chatText = nullptr;
    PlayerFree(unit);
    CMonsterFree(unit);
    ClientMissileUnitFree(unit);
    CUnitFreeEvents(unit);
    CSkillsFree(unit);
    CStatsFree(unit);
    GfxRemoveAllUnitOverlays(unit);
    ParticleMotionFree(unit);
    GfxFreeUnitGfx(unit);
    CItemsFreeUnit(unit);
    CUnitReleaseSpots(unit);
    CUnitForgetMasks(unit);
    // Cleared so that GetPlayerUnit does not return a freed unit. sNoteLevel then records level 0,
    // which the levelEntered sink is not told.
    if (unit == sStore.player)
    {
        sStore.player = nullptr;
        sNoteLevel();
    }
    delete unit;
}

// Empties the tables without freeing any unit, so units still in them must be freed first. The
// sinks, the id counter and the replay hook stay.
void CUnitClearTables()
{
    for (int t = 0; t < CUNIT_TYPES; ++t)
        sStore.main[t] = Table{}, sStore.local[t] = Table{};
    sStore.localCount = 0;
    sStore.player = nullptr;
    sStore.playerLevel = 0;
    sStore.refused = 0;
    sStore.refusedLogged = false;
    sStore.lastDayPeriod = 0xFFFFFFFFu;
    CritterPlayersClear();
    CritterForgetRooms();
    CUnitForgetReservations();
}

// Frees server units before local ones, and monsters before players within each. Each linked
// server unit is still reported to the removed sink. The refusal count and the last day period are
// kept, unlike in CUnitClearTables.
void CUnitFreeAllUnits()
{
    constexpr std::uint32_t kOrder[CUNIT_TYPES] = {1, 0, 2, 3, 4, 5};
    for (bool local : {false, true})
        for (std::uint32_t type : kOrder)
            sForEach(
                sTable(local, type), [](CUnit* u, void*) { CUnitFreeUnit(u); }, nullptr);
    // Every unit went: no chain may keep one whose flags no longer name its table.
    for (int t = 0; t < CUNIT_TYPES; ++t)
        sStore.main[t] = Table{}, sStore.local[t] = Table{};
    sStore.localCount = 0;
    CritterPlayersClear();
    CritterForgetRooms();
    sStore.player = nullptr;
    sStore.playerLevel = 0;
}

void CUnitReleaseActUnits()
{
    constexpr std::uint32_t kOrder[CUNIT_TYPES] = {1, 0, 2, 3, 4, 5};
    for (bool local : {false, true})
        for (std::uint32_t type : kOrder)
            sForEach(
                sTable(local, type),
                [](CUnit* u, void*)
                {
                // The player and items lying in no room outlast the act; they stay linked in their
                // tables.
                if (u == sStore.player || (u->type == CUNIT_ITEM && !u->room))
                    return;
                CUnitFreeUnit(u);
                },
                nullptr);
    if (CUnit* p = sStore.player)
    {
        // Must come before CUnitForgetReservations, which drops the records without clearing the
        // map; afterwards the player's spots could no longer be given back.
        CUnitReleaseSpots(p);
        p->room = nullptr;
        p->levelId = 0;
    }
    // The spots and critters named rooms of the act: they go with it, no map touched.
    CUnitForgetReservations();
    CritterPlayersClear();
    CritterForgetRooms();
}

// Call it for each room that goes, so no unit keeps a pointer to it. Units are only marked, not
// freed: sUpdateOne settles the mark at the unit's next update. The player just loses room and
// level until it is placed again.
void CUnitOnRoomGone(const DungeonRoom* room)
{
    if (!room)
        return;
    for (bool local : {false, true})
        for (int t = 0; t < CUNIT_TYPES; ++t)
            sForEach(
                sTable(local, static_cast<std::uint32_t>(t)),
                [](CUnit* u, void* gone)
                {
                if (u->room != gone)
                    return;
                u->room = nullptr;
                u->levelId = 0;
                if (u != sStore.player)
                    u->flags1 |= CUNIT_F1_DETACHED;
                },
                const_cast<DungeonRoom*>(room));
}

std::uint32_t CUnitCount(bool local, std::uint32_t type)
{
    return type < CUNIT_TYPES ? sTable(local, type).count : 0;
}

void CUnitForEachLocal(std::uint32_t type, void (*fn)(CUnit* unit, void* context), void* context)
{
    if (type < CUNIT_TYPES)
        sForEach(sStore.local[type], fn, context);
}

// A type of CUNIT_TYPES or more visits every server table; a valid type visits only its own. As in
// sForEach, fn may free the unit it is given.
void CUnitForEachMain(std::uint32_t type, void (*fn)(CUnit* unit, void* context), void* context)
{
    MX_CHECK(fn != nullptr);
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        if (type >= CUNIT_TYPES || t == type)
            sForEach(sStore.main[t], fn, context);
}

// The store keeps the pointer and drops it when that unit is freed. If the unit already stands in
// another level, the levelEntered sink is told at once.
void SetPlayerUnit(CUnit* unit)
{
    sStore.player = unit;
    sNoteLevel();
}

CUnit* GetPlayerUnit() { return sStore.player; }
// Only mode 17 or no player counts here; a player in mode 0 is not gone, though IsUnitInactive
// calls it inactive.
bool IsPlayerGone() { return !sStore.player || sStore.player->mode == 17; }
DungeonRoom* GetPlayerRoom() { return sStore.player ? sStore.player->room : nullptr; }

// Null counts as inactive, so callers need no test of their own. Types other than monster and
// player go by the flag alone.
bool IsUnitInactive(const CUnit* unit)
{
    if (!unit || (unit->flags1 & CUNIT_F1_INACTIVE))
        return true;
    if (unit->type == CUNIT_MONSTER)
        return unit->mode == 0 || unit->mode == 12;
    if (unit->type == CUNIT_PLAYER)
        return unit->mode == 0 || unit->mode == 17;
    return false;
}

DungeonRoom* CUnitFindRoomForUnit(std::int32_t x, std::int32_t y)
{
    DungeonAct* act = ClientGetAct();
    if ((x == 0 && y == 0) || !act)
        return nullptr;
    // Tries the player's room, then the rooms near it, and leaves the lookup in the whole act for
    // points outside them. Without a player's room it goes straight to the act.
    if (DungeonRoom* own = GetPlayerRoom())
    {
        if (sRectHolds(own, x, y))
            return own;
        DungeonRoom** near = nullptr;
        std::uint32_t count = 0;
        DungeonGetNearRooms(own, &near, &count);
        for (std::uint32_t i = 0; near && i < count; ++i)
            if (near[i] && sRectHolds(near[i], x, y))
                return near[i];
    }
    return DungeonFindRoomInAct(act, x, y);
}

// Moves a unit to a point and gives it the room, level and act found there. Dead and inactive
// units stay put. Position 0, 0 is accepted and leaves the unit without a room, as is any point
// before the act exists.
void CUnitPlaceUnit(CUnit* unit, std::int32_t x, std::int32_t y, int)
{
    if (!unit)
        return;
    DungeonRoom* room = CUnitFindRoomForUnit(x, y);
    if ((x || y) && !room && ClientGetAct())
        return; // a point in no room: the unit stays where it was
    const bool dead = (unit->type == CUNIT_MONSTER && (unit->mode == 0 || unit->mode == 12)) ||
                      (unit->type == CUNIT_PLAYER && (unit->mode == 0 || unit->mode == 17));
    if ((unit->flags1 & CUNIT_F1_INACTIVE) || dead)
        return;
    // Compared before the fields are overwritten; placing the player where it already stands does
    // not reach the automap.
    if (unit == sStore.player && (unit->x != x || unit->y != y || unit->room != room))
        ClientUiAutomapPlayerPlaced();
    unit->x = x;
    unit->y = y;
    // The path keeps positions with 16 fraction bits. A path already in this subtile keeps its
    // fraction; otherwise it is set to the middle: x 100 becomes 0x648000.
    if (CPlayerPath* p = CUnitGetPath(unit);
        p && (static_cast<std::int32_t>(p->px >> 16) != x || static_cast<std::int32_t>(p->py >> 16) != y))
    {
        p->px = (static_cast<std::uint32_t>(x) << 16) | 0x8000u;
        p->py = (static_cast<std::uint32_t>(y) << 16) | 0x8000u;
    }
    sSetRoom(unit, room);
    // Reads the level that sSetRoom has just stored, so it has to follow it.
    if (unit == sStore.player)
        sNoteLevel();
}

// Stores the mode before the start calls, and makes those calls even when the mode is unchanged.
// Mode 12 ends a monster, 17 any other type, and 0 both; these give back the unit's reserved
// spots.
void CUnitSetMode(CUnit* unit, std::int32_t mode)
{
    if (!unit)
        return;
    unit->mode = mode;
    // A dead unit stands nowhere it moved to.
    if (mode == 0 || mode == (unit->type == CUNIT_MONSTER ? 12 : 17))
        CUnitReleaseSpots(unit);
    if (unit->type == CUNIT_MONSTER)
        CMonsterStartMode(unit);
    else if (unit->player)
        PlayerStartAnimation(unit);
}

void SetUnitMode(CUnit* unit, std::int32_t mode)
{
    if (!unit)
        return;
    // Compared before CUnitSetMode overwrites the mode. Setting the same mode again starts it anew
    // but plays no sound.
    const bool changed = unit->mode != mode;
    CUnitSetMode(unit, mode);
    if (changed)
        UnitFxModeSound(unit, mode);
}

// Runs one frame for the units. Of the local ones only missiles, objects and, near the end,
// monsters are walked.
void CUnitUpdateAll()
{
    // Server missiles, local missiles and objects, the other server units, local monsters.
    ClientMissilesBeginFrame();
    CritterSpawnInNewRooms();
    sForEach(sStore.main[CUNIT_MISSILE], sUpdateOne, nullptr);
    for (std::uint32_t type : {CUNIT_MISSILE, CUNIT_OBJECT})
        sForEach(sStore.local[type], sUpdateOne, nullptr);
    for (std::uint32_t type : {CUNIT_PLAYER, CUNIT_MONSTER, CUNIT_OBJECT, CUNIT_ITEM, CUNIT_WARP})
        sForEach(sStore.main[type], sUpdateOne, nullptr);
    sForEach(sStore.local[CUNIT_MONSTER], sUpdateOne, nullptr);
    // Runs after all the updates, so the mirror is handed server players and monsters as this
    // frame left them.
    for (std::uint32_t type : {CUNIT_PLAYER, CUNIT_MONSTER})
        sForEach(
            sStore.main[type], [](CUnit* unit, void*) { CUnitMirrorServerUnit(unit); }, nullptr);
}

// Replaces all sinks at once. Each is tested before it is called, so a null one is simply not
// told.
void CUnitSetSinks(const CUnitSinks& sinks) { sStore.sinks = sinks; }
std::uint32_t CUnitRefusedCount() { return sStore.refused; }

// Null turns the replay off; sUpdateOne tests the pointer each time.
void CUnitSetHeldMessageReplay(void (*replay)(CUnit* unit)) { sReplayHeld = replay; }
