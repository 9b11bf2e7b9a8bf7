/*
 * Empties rooms that no player occupies and fills them again when they come back. Storing writes
 * the units of a room into a record kept per act and found by the room's corner, then removes the
 * room. Restoring takes that record out of its store, makes the units again and deletes the
 * record. Units that cannot be made again from data, such as player corpses, portals and items
 * that could not be written, are instead detached and held back under their unit id. The frame
 * counter decides what time has changed meanwhile: item expiry, monster life, well charges and
 * shrine resets.
 */
#include "server/game/idle_rooms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_stream.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_units.h"
#include "server/items/sockets.h"
#include "server/objects/object_events.h"
#include "server/objects/objects.h"
#include "server/game/server_frame.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/seed.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kEventModeEnd = 1;
constexpr std::uint32_t kObjectTownPortal = 59, kObjectPortal = 60;
constexpr std::uint32_t kInteractNoStore = 0x2;
constexpr std::uint8_t kSubClassShrine = 0x1, kSubClassWell = 0x20;
constexpr std::uint32_t kModeDeath = 12, kModeNeutral = 1;
// The first two are unit flag bits, which a stored monster carries as bits 1 and 2 of aiValues[1].
// The marker word in aiValues[0] says that they were written.
constexpr std::uint32_t kMarkA = 0x4000000, kMarkB = 0x20000, kMarkerWord = 0xDEADDEAD;
constexpr std::uint32_t kMonsterNoStore = 0x200;
constexpr std::uint32_t kSide2 = 2;
constexpr std::uint32_t kNoStoreClassA = 363, kNoStoreClassB = 364;
// Bits of StoredMonster::recordFlags. The dead bit decides the mode in which the monster returns,
// and at most one side bit is set.
constexpr std::uint16_t kRecDead = 0x4, kRecSide1 = 0x80, kRecSide2 = 0x100, kRecSide0 = 0x200;

// What it takes to make a monster again after its unit has been removed. The unit id is a wish: it
// is used again only if no other monster holds it by then.
struct StoredMonster
{
    std::int32_t x, y;
    std::uint32_t classId, unitId, flags, flagsEx;
    std::uint16_t recordFlags;
    std::uint32_t stat13, maxLife, life;
    std::uint32_t aiValues[2];
    std::uint32_t storedAt;
    InactiveMonsterExtra extra;
};

// Shared by all games of the process, unlike the stores, which hang on each game.
InactiveMonsterHooks sMonsterHooks{};

struct StoredOther
{
    std::int32_t x, y;
    std::uint32_t unitType, classId, mode, storedAt, flags, flagsEx;
    // The meaning depends on the unit: the high and low 16 bits of a shrine's reset frame, the
    // unit id of a portal or player in the first, or another object's interactType in the second.
    std::uint32_t values[2];
    // The object's state byte. For a shrine it also picks the shrine record on restore, and for a
    // well it is the number of charges.
    std::uint8_t charge;
    std::uint32_t dropCode;
    std::uint32_t heldId; // the unit id of a held-back unit
};

// Holds either a written stream or the id of a held-back item. A nonzero heldId tells sRestoreItem
// to look for the unit and ignore the stream, and an expiry of 0 means that the item does not
// expire.
struct StoredItem
{
    std::uint32_t expiry, ownerId;
    std::int32_t x, y;
    std::uint32_t heldId; // an item that could not be written is held back as a unit instead
    std::vector<std::uint8_t> stream;
};
} // namespace

// Lists are pushed at the back and read from the back: the newest record comes first.
struct InactiveRoomRecord
{
    // The room's corner in subtiles, by which the record is found again. Room pointers would not
    // do, since the room is removed after storing.
    std::int32_t x, y;
    std::vector<StoredItem> items;
    std::vector<StoredMonster> monsters;
    std::vector<StoredOther> others;
};

namespace
{
struct ActStore
{
    std::vector<InactiveRoomRecord*> rooms; // by room x, descending; equal x in the order added
};

// An act outside the range gives null, which covers the -1 that sActOfRoom returns for a room
// without an act. The game's slot owns the store until SUnitInactiveFreeAll deletes it.
ActStore* sStore(SGAMEDATA* game, int act, bool create)
{
    if (!game || act < 0 || act >= GAME_ACTS)
        return nullptr;
    auto*& slot = reinterpret_cast<ActStore*&>(game->inactiveStores[act]);
    if (!slot && create)
        slot = new ActStore;
    return slot;
}

int sActOfRoom(const DungeonRoom* room) { return room && room->act ? DungeonGetActNo(room->act) : -1; }

void sRoomXY(const DungeonRoom* room, std::int32_t* x, std::int32_t* y)
{
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    *x = c.subtileX;
    *y = c.subtileY;
}

InactiveRoomRecord* sFind(ActStore* store, std::int32_t x, std::int32_t y, std::size_t* at)
{
    if (!store)
        return nullptr;
    for (std::size_t i = 0; i < store->rooms.size(); ++i)
        if (store->rooms[i]->x == x && store->rooms[i]->y == y)
        {
            // The index is written only on a match; otherwise the caller's value stays as it was.
            if (at)
                *at = i;
            return store->rooms[i];
        }
    return nullptr;
}

// Either the level's own setting or the unit's flag is enough. The unit must still be in its room,
// since the level is read from there.
bool sKeep(Unit* unit)
{
    const std::int32_t level = DungeonGetLevelIdOfRoom(UnitsGetRoom(unit));
    return DrlgGetLevelSaveMonsters(level) != 0 || (unit->flags & UNITFLAG_KEEP_WITH_ROOM);
}

bool sIsCorpse(const Unit* unit)
{
    return unit->unitType == UNIT_PLAYER &&
           (StatesHasState(unit, INACTIVE_CORPSE_STATE) || unit->mode == INACTIVE_CORPSE_MODE);
}

// Takes a unit out of its room without freeing it, so that a restore can find it by id. Collision
// is cleared first, while the unit still has its room; after the detach its place could no longer
// be worked out from there.
void sHoldBack(Unit* unit)
{
    unit->flagsEx |= INACTIVE_HELD_BACK;
    if (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER)
        PathRemoveUnitCollisionIfAny(unit, 1);
    else if (UnitsGetRoom(unit))
        UnitsClearCollision(unit);
    UnitsDetachFromRoom(unit);
}

const MonStats2Record* sLooks(std::uint32_t classId)
{
    const MonStatsRecord* row = static_cast<std::int32_t>(classId) < DataTblsGetMonStatsCount()
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId))
                                    : nullptr;
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

// Whether a monster is stored; the target lists and the pet code decide more once they exist.
bool sStoreMonster(Unit* monster)
{
    DungeonRoom* room = UnitsGetRoom(monster);
    bool store = sKeep(monster);
    // About one body in three is kept: the low 16 bits of the draw must divide by 3, so 9 keeps it
    // and 10 does not. The draw advances the room's own seed and is made only in death mode, so
    // adding or moving a draw changes what the room's seed gives next.
    if (monster->mode == kModeDeath && room && (SeedStep(&room->seed) & 0xFFFF) % 3 != 0)
        store = false;
    const bool dead = SUnitIsDead(monster) != 0;
    if (dead && (static_cast<std::uint32_t>(StatsGetUnitAlignment(monster)) == kSide2 ||
                 monster->classId == kNoStoreClassA || monster->classId == kNoStoreClassB))
        store = false;
    if (monster->flags & UNITFLAG_PET)
        store = false;
    if (monster->flags & kMonsterNoStore)
        store = false;
    const MonStats2Record* looks = sLooks(monster->classId);
    const std::uint8_t restore = looks ? looks->nRestore : 0;
    // The table has the last word: 2 stores the monster whatever the tests above said, 1 follows
    // them, and any other value, or a class without a row, stores nothing.
    return restore == 2 || (restore == 1 && store);
}

void sStoreMonsterRecord(SGAMEDATA* game, Unit* monster, InactiveRoomRecord* record)
{
    // The pending AI event goes first; the unit itself is left for the caller to remove.
    EventRemoveUnitEvents(game, monster, SUNIT_EVENT_AI, 0);
    StoredMonster m{};
    m.x = UnitsGetX(monster);
    m.y = UnitsGetY(monster);
    m.classId = monster->classId;
    m.unitId = monster->unitId;
    m.flags = monster->flags;
    m.flagsEx = monster->flagsEx;
    m.storedAt = game->frameCount;
    if (monster->flags & (kMarkA | kMarkB))
    {
        m.aiValues[0] = kMarkerWord;
        m.aiValues[1] = (monster->flags & kMarkA ? 1u : 0u) | (monster->flags & kMarkB ? 2u : 0u);
    }
    // Any other alignment sets no bit, and sRestoreMonster then brings the monster back on side 0.
    switch (StatsGetUnitAlignment(monster))
    {
    case 0:
        m.recordFlags |= kRecSide0;
        break;
    case 1:
        m.recordFlags |= kRecSide1;
        break;
    case 2:
        m.recordFlags |= kRecSide2;
        break;
    default:
        break;
    }
    // These defaults stand when no save hook is installed. The hook runs after them and may
    // overwrite them.
    m.extra.superUnique = -1;
    m.extra.level = DungeonGetLevelIdOfRoom(UnitsGetRoom(monster));
    if (sMonsterHooks.save)
        sMonsterHooks.save(monster, &m.extra);
    m.stat13 = static_cast<std::uint32_t>(StatsGetUnitStat(monster, kStatExperience, 0));
    m.maxLife = static_cast<std::uint32_t>(StatsGetUnitStat(monster, kStatMaxLife, 0));
    m.life = static_cast<std::uint32_t>(StatsGetUnitStat(monster, kStatLife, 0));
    if (SUnitIsDead(monster))
        m.recordFlags |= kRecDead;
    record->monsters.push_back(m);
}

void sStoreOtherRecord(SGAMEDATA* game, Unit* unit, InactiveRoomRecord* record)
{
    StoredOther o{};
    o.x = UnitsGetX(unit);
    o.y = UnitsGetY(unit);
    o.unitType = unit->unitType;
    o.classId = unit->classId;
    o.mode = unit->mode;
    o.storedAt = game->frameCount;
    o.dropCode = unit->dropItemCode;
    if (unit->unitType == UNIT_OBJECT)
    {
        const ObjectsRecord* row = ObjectsGetRow(unit);
        o.charge = ObjectsGetState(unit);
        if (row && (row->nSubClass & kSubClassShrine))
        {
            const std::uint32_t frame = EventGetUnitEventFrame(game, unit, OBJEVENT_SHRINE_RESET);
            // A shrine with no reset pending is stored as frame 0, which the restore takes to mean
            // that there is nothing to schedule.
            const std::uint32_t at = frame == EVENT_NO_FRAME ? 0 : frame;
            // Frame 0x12345 is stored as 0x1 and 0x2345, and sRestoreOther joins the halves again.
            o.values[0] = at >> 16;
            o.values[1] = at & 0xFFFF;
        }
        else if (unit->classId == kObjectTownPortal || unit->classId == kObjectPortal)
            o.values[0] = unit->unitId;
        else
            o.values[1] = unit->interactType;
        // An opening object caught mid-way is stored as opened.
        if (row && unit->mode == 1 && row->nCycleAnim[1] == 0 && row->nMode[2])
        {
            // The mode was already copied above, so both the unit and the record have to be moved
            // on to 2.
            ObjectsSetMode(unit, 2);
            o.mode = 2;
        }
    }
    else if (unit->unitType == UNIT_PLAYER)
        o.values[0] = unit->unitId;
    o.flags = unit->flags;
    // A restore decides by this copy whether to look for a held-back unit, so callers must set
    // INACTIVE_HELD_BACK before they store the record, not after.
    o.flagsEx = unit->flagsEx;
    o.heldId = unit->unitId;
    record->others.push_back(o);
}

// 1 when the item's stream was written; the item itself is then removed.
bool sStoreItemRecord(Unit* item, InactiveRoomRecord* record)
{
    StoredItem s{};
    const ItemData* data = ItemsData(item);
    s.expiry = data ? data->expireFrame : 0;
    s.ownerId = data ? ItemsGetOwnerId(item) : UNIT_NO_ID;
    s.x = UnitsGetX(item);
    s.y = UnitsGetY(item);
    std::array<std::uint8_t, ITEM_COPY_BUFFER_SIZE> buffer{};
    // An item without item data counts as size 0 and takes the same way as one that does not fit
    // or cannot be written.
    const std::uint32_t size = data ? ItemsWriteToBuffer(item, buffer.data(), buffer.size(), 1, 1, 0) : 0;
    if (size == 0)
    {
        // Never lost: an item that cannot be written waits as a detached unit.
        LogMessage("Rooms: item %u could not be stored and is held back", item->unitId);
        s.heldId = item->unitId;
        sHoldBack(item);
        record->items.push_back(std::move(s));
        // False tells the caller to leave the item alone: it is detached but still alive, and the
        // record holds only its id.
        return false;
    }
    s.stream.assign(buffer.begin(), buffer.begin() + size);
    record->items.push_back(std::move(s));
    return true;
}

Unit* sRestoreItem(SGAMEDATA* game, DungeonRoom* room, const StoredItem& s)
{
    if (s.heldId)
    {
        Unit* item = SUnitFindUnit(game, UNIT_ITEM, s.heldId);
        // The flag is checked because an item that has already been put back in a room must not be
        // moved again.
        if (item && (item->flagsEx & INACTIVE_HELD_BACK))
            SUnitReplaceInRoom(game, item, room, s.x, s.y);
        return item;
    }
    ItemStreamSummary head{};
    std::uint32_t used = 0;
    const auto size = static_cast<std::uint32_t>(s.stream.size());
    Unit* item =
        ItemsCreateItemFromBuffer(game, nullptr, s.stream.data(), size, 1, &head, &used, ITEM_STREAM_VERSION);
    if (!item)
    {
        LogMessage("Rooms: a stored item at (%d, %d) could not be made again and is lost", s.x, s.y);
        return nullptr;
    }
    // The stream holds the item and then its socketed items one after another. If the item takes
    // 40 of 60 bytes and two inner ones take 10 each, they are read at 40 and 50.
    std::uint32_t at = used;
    for (std::uint32_t i = 0; i < head.innerCount; ++i)
    {
        std::uint32_t innerUsed = 0;
        Unit* gem = at < size ? ItemsCreateItemFromBuffer(game, nullptr, s.stream.data() + at, size - at, 1,
                                                          nullptr, &innerUsed, ITEM_STREAM_VERSION)
                              : nullptr;
        // Running out of bytes gives a null gem and ends here too. The loop stops at the first
        // failure, so the inner items after it are dropped, while those already inserted stay.
        if (!gem || ItemModeInsertNewFiller(game, gem, item) != 1)
        {
            // The item comes back without what it cannot hold.
            LogMessage("Rooms: a socketed item of item %u could not be made again", item->unitId);
            if (gem)
                ItemsRemoveItem(game, gem);
            break;
        }
        at += innerUsed;
    }
    ItemsPlaceItemOnFloor(game, nullptr, item, room, s.x, s.y);
    // An item that expires is given at least INACTIVE_ITEM_GRACE more frames, so one that was
    // about to vanish can still be picked up. Zero stays zero.
    if (ItemData* data = ItemsData(item))
        data->expireFrame = s.expiry ? std::max(s.expiry, game->frameCount + INACTIVE_ITEM_GRACE) : 0;
    if (s.ownerId != UNIT_NO_ID)
        ItemsSetOwnerId(item, s.ownerId);
    return item;
}

void sRestoreMonster(SGAMEDATA* game, DungeonRoom* room, const StoredMonster& m)
{
    if (m.flagsEx & INACTIVE_HELD_BACK)
    {
        if (Unit* held = SUnitFindUnit(game, UNIT_MONSTER, m.unitId))
            SUnitReplaceInRoom(game, held, room, m.x, m.y);
        return;
    }
    const bool dead = (m.recordFlags & kRecDead) != 0;
    // A monster of that id that came back meanwhile keeps it; the stored one takes a new id.
    const bool idFree = SUnitFindUnit(game, UNIT_MONSTER, m.unitId) == nullptr;
    // With neither bit set the side is 0, which is also what kRecSide0 stands for, so that bit
    // needs no test.
    const std::uint32_t side = m.recordFlags & kRecSide1 ? 1 : m.recordFlags & kRecSide2 ? 2 : 0;
    const std::uint32_t mode = dead ? kModeDeath : kModeNeutral;
    Unit* monster = nullptr;
    // The hook takes over the whole creation. It is given id 0 when the old id is taken, while
    // SUnitCreateUnit is told the same thing through its flags.
    if (sMonsterHooks.restore)
        monster = sMonsterHooks.restore(game, room, m.x, m.y, m.classId, idFree ? m.unitId : 0, mode, m.extra);
    else
        monster = SUnitCreateUnit(UNIT_MONSTER, m.classId, m.x, m.y, game, room,
                                  SUNIT_CREATE_PLACE | (idFree ? SUNIT_CREATE_GIVEN_ID : 0), mode, m.unitId);
    // Called before the null check, so a moved hook is also told of a monster that could not be
    // made and must accept null.
    if (sMonsterHooks.moved)
        sMonsterHooks.moved(game, m.extra.level, DungeonGetLevelIdOfRoom(room), side, dead, monster);
    if (!monster)
    {
        LogMessage("Rooms: stored monster %u of class %u could not be made again", m.unitId, m.classId);
        return;
    }
    StatsSetUnitStat(monster, kStatExperience, static_cast<std::int32_t>(m.stat13), 0);
    StatsSetUnitStat(monster, kStatMaxLife, static_cast<std::int32_t>(m.maxLife), 0);
    // A short absence keeps the stored life; from INACTIVE_LIFE_FRAMES on, the monster gets its
    // stored maximum. The unsigned subtraction stays right when the frame counter wraps.
    const bool recent = game->frameCount - m.storedAt < INACTIVE_LIFE_FRAMES;
    StatsSetUnitStat(monster, kStatLife, static_cast<std::int32_t>(recent ? m.life : m.maxLife), 0);
    if (m.aiValues[0] == kMarkerWord)
        monster->flags |= (m.aiValues[1] & 1 ? kMarkA : 0) | (m.aiValues[1] & 2 ? kMarkB : 0);
    SUnitSetAlignment(monster, side, 0);
    // Only the bits in INACTIVE_KEEP_FLAGS are carried over; the others stay as creation set them.
    monster->flagsEx |= m.flagsEx & INACTIVE_KEEP_FLAGS;
    monster->flags |= INACTIVE_RESTORED | (m.flags & kMarkB);
}

// Wells gain at most one charge while stored and queue a refill for each charge missing.
void sRestoreWell(SGAMEDATA* game, Unit* well, const ObjectsRecord* row, const StoredOther& o)
{
    // A full well holds two steps. With perStep 2, a well stored with 1 charge and away for at
    // least one interval comes back with 2, in mode 2 - 2 / 2 = 1, and queues two refills, one and
    // two intervals ahead.
    const std::int32_t perStep = row->dwParm[2], interval = row->dwParm[0];
    const std::int32_t capacity = 2 * perStep;
    std::int32_t charges = o.charge;
    if (charges >= capacity)
        return;
    if (interval <= 0 || perStep <= 0)
    {
        LogMessage("Rooms: well class %u has no refill interval", o.classId);
        ObjectsSetState(well, o.charge);
        return;
    }
    // However long the well was stored, the absence is worth one charge; the rest come through the
    // queued events.
    if (game->frameCount - o.storedAt >= static_cast<std::uint32_t>(interval))
        ++charges;
    charges = std::min(charges, capacity);
    ObjectsSetState(well, static_cast<std::uint8_t>(charges));
    const std::int32_t mode = 2 - charges / perStep;
    if (mode >= 3 || charges >= capacity)
        ObjectsSetMode(well, 0);
    else
        ObjectsSetMode(well, static_cast<std::uint32_t>(std::max(mode, 0)));
    for (std::int32_t i = 0; i < capacity - charges; ++i)
        EventAddUnitEvent(game, well, OBJEVENT_WELL_REFILL, game->frameCount + std::uint32_t(interval) * (i + 1),
                          0, 0);
}

void sRestoreOther(SGAMEDATA* game, DungeonRoom* room, const StoredOther& o)
{
    if (o.flagsEx & INACTIVE_HELD_BACK)
    {
        const std::uint32_t id = o.heldId;
        Unit* held = SUnitFindUnit(game, o.unitType, id);
        // The flag must still be set: SUnitReplaceInRoom clears it, so a unit that has already
        // come back is not moved a second time.
        if (!held || !(held->flagsEx & INACTIVE_HELD_BACK))
        {
            LogMessage("Rooms: held-back unit %u of type %u is gone", id, o.unitType);
            return;
        }
        SUnitReplaceInRoom(game, held, room, o.x, o.y);
        held->flags |= UNITFLAG_NEW;
        if (o.unitType == UNIT_PLAYER)
        {
            if (held->mode != INACTIVE_CORPSE_MODE)
                LogMessage("Rooms: corpse %u came back in mode %u", held->unitId, held->mode);
            // A corpse may have been stored because of its state alone, so the mode is set again
            // whatever it was.
            UnitsSetAnimMode(held, INACTIVE_CORPSE_MODE);
        }
        else if (o.unitType == UNIT_OBJECT)
            ObjectsSetState(held, o.charge);
        return;
    }
    // Units of other types are made afresh. Of the stored flags only INACTIVE_RESTORED is carried
    // over.
    if (o.unitType != UNIT_OBJECT)
    {
        if (Unit* unit =
                SUnitCreateUnit(o.unitType, o.classId, o.x, o.y, game, room, SUNIT_CREATE_PLACE, o.mode, 0))
            unit->flags |= o.flags & INACTIVE_RESTORED;
        else
            LogMessage("Rooms: stored unit of type %u class %u could not be made again", o.unitType, o.classId);
        return;
    }
    Unit* object = ObjectsCreateObject(game, room, o.classId, o.x, o.y, o.mode);
    if (!object)
    {
        LogMessage("Rooms: stored object of class %u could not be made again", o.classId);
        return;
    }
    object->flags |= o.flags & INACTIVE_RESTORED;
    const ObjectsRecord* row = ObjectsGetRow(object);
    // Computed for objects of any kind but used only for shrines, since others keep different
    // things in the two values.
    const std::uint32_t frame = (o.values[0] << 16) | (o.values[1] & 0xFFFF);
    if (row && (row->nSubClass & kSubClassShrine) && frame != 0)
    {
        // The signed difference copes with a wrapped frame counter. A reset due at frame 500 stays
        // at 500 when the room returns at 490, but is set to 801 when it returns at 800, because
        // its own frame has passed.
        const std::uint32_t at =
            static_cast<std::int32_t>(frame - game->frameCount) > 0 ? frame : game->frameCount + 1;
        EventAddUnitEvent(game, object, OBJEVENT_SHRINE_RESET, at, 0, 0);
        ObjectsSetState(object, o.charge);
        UnitsSetShrineRecord(object, DataTblsGetShrineRecord(o.charge));
    }
    else if (row && (row->nSubClass & kSubClassWell))
        sRestoreWell(game, object, row, o);
    else
    {
        ObjectsSetState(object, o.charge);
        object->interactType = static_cast<std::uint8_t>(o.values[1]);
        if (o.dropCode)
            object->dropItemCode = o.dropCode;
    }
}

void sFreeRecord(InactiveRoomRecord* record) { delete record; }
} // namespace

// The store owns the record that is returned, and a restore deletes it, so the pointer must not be
// kept across one. Without create, neither a store nor a record is made.
InactiveRoomRecord* SUnitInactiveFindRoomRecord(SGAMEDATA* game, DungeonRoom* room, int create)
{
    ActStore* store = sStore(game, sActOfRoom(room), create != 0);
    if (!store)
        return nullptr;
    std::int32_t x = 0, y = 0;
    sRoomXY(room, &x, &y);
    if (InactiveRoomRecord* found = sFind(store, x, y, nullptr))
        return found;
    if (!create)
        return nullptr;
    auto* record = new InactiveRoomRecord{x, y, {}, {}, {}};
    // Inserting before the first smaller x keeps the order: a new 50 among 90, 50, 20 goes between
    // 50 and 20. sFind does not need this, but SUnitInactiveRemoveRecord searches in this order.
    auto at = std::find_if(store->rooms.begin(), store->rooms.end(),
                           [x](const InactiveRoomRecord* r) { return r->x < x; });
    store->rooms.insert(at, record);
    return record;
}

// The unit must still be in a room, which gives the record its key. Except for items, the unit is
// left where it is and the caller removes it or holds it back.
int SUnitInactiveStoreRecord(SGAMEDATA* game, Unit* unit)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    if (!game || !room)
        return 0;
    InactiveRoomRecord* record = SUnitInactiveFindRoomRecord(game, room, 1);
    if (!record)
        return 0;
    switch (unit->unitType)
    {
    case UNIT_MONSTER:
        sStoreMonsterRecord(game, unit, record);
        return 1;
    case UNIT_ITEM:
        // A written item leaves the floor here. One that could not be written was already detached
        // by sStoreItemRecord and must stay alive, so the result is 1 in both cases.
        if (sStoreItemRecord(unit, record))
            ItemsRemoveFloorItem(game, unit);
        return 1;
    default:
        sStoreOtherRecord(game, unit, record);
        return 1;
    }
}

// Decides for each type whether the unit is stored, held back or dropped. A living player with a
// client is left untouched, which is why SUnitInactiveStoreRoom looks for one before it starts.
void SUnitInactiveStoreUnit(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit)
        return;
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        if (sIsCorpse(unit))
        {
            EventRemoveUnitEvents(game, unit, kEventModeEnd, 0);
            // The flag comes before the record, which copies it, and sHoldBack comes after,
            // because the record reads the position and room that the detach takes away.
            unit->flagsEx |= INACTIVE_HELD_BACK;
            SUnitInactiveStoreRecord(game, unit);
            sHoldBack(unit);
        }
        else if (!SUnitGetPlayerClient(game, unit))
            SUnitRemoveUnit(game, unit); // a player unit without a client cannot be made again
        break;
    case UNIT_OBJECT:
        if (unit->classId == kObjectTownPortal || unit->classId == kObjectPortal)
        {
            EventRemoveUnitEvents(game, unit, kEventModeEnd, 0);
            // Portals are held back in the same order as corpses, so that they return as the same
            // unit with the same id.
            unit->flagsEx |= INACTIVE_HELD_BACK;
            SUnitInactiveStoreRecord(game, unit);
            sHoldBack(unit);
            break;
        }
        {
            const ObjectsRecord* row = ObjectsGetRow(unit);
            bool keep = sKeep(unit) && row && row->nRestore && !(unit->interactType & kInteractNoStore);
            // With nRestoreVirgins set, an object is stored only while it is still in mode 0; one
            // that has left that mode is dropped.
            if (row && row->nRestoreVirgins && unit->mode != 0)
                keep = false;
            EventRemoveUnitEvents(game, unit, kEventModeEnd, 0);
            if (keep)
                SUnitInactiveStoreRecord(game, unit);
            SUnitRemoveUnit(game, unit);
        }
        break;
    case UNIT_MISSILE:
        SUnitRemoveUnit(game, unit);
        break;
    case UNIT_ITEM:
        // No removal follows, because SUnitInactiveStoreRecord has already taken the item off the
        // floor or detached it.
        SUnitInactiveStoreRecord(game, unit);
        break;
    case UNIT_TILE:
        SUnitInactiveStoreRecord(game, unit);
        SUnitRemoveUnit(game, unit);
        break;
    case UNIT_MONSTER:
        if (sStoreMonster(unit))
            SUnitInactiveStoreRecord(game, unit);
        SUnitRemoveUnit(game, unit);
        break;
    default:
        break;
    }
}

void SUnitInactiveStoreRoom(SGAMEDATA* game, DungeonAct* act, DungeonRoom* room)
{
    if (!game || !act || !room)
        return;
    // Checked over the whole room before anything is stored, so a room with a living, connected
    // player is left entirely as it was.
    for (Unit* u = room->units; u; u = u->nextInRoom)
        if (u->unitType == UNIT_PLAYER && !sIsCorpse(u) && SUnitGetPlayerClient(game, u))
            return;
    for (Unit* u = room->units; u;)
    {
        // Taken first, because storing may free the unit or detach it from this list.
        Unit* next = u->nextInRoom;
        SUnitInactiveStoreUnit(game, u);
        u = next;
    }
    // Whatever a decision left behind leaves with the room.
    while (Unit* u = room->units)
    {
        LogMessage("Rooms: unit %u of type %u was left in an idle room", u->unitId, u->unitType);
        if (u->unitType == UNIT_ITEM)
            SUnitInactiveStoreRecord(game, u);
        // Storing an item may already have taken it out of the room. The unit is removed only if
        // it still heads the list, since otherwise the pointer may be stale.
        if (room->units == u)
            SUnitRemoveUnit(game, u);
    }
    // Comes last, once the list is empty; until then units still refer to the room.
    DungeonRemoveRoom(act, room);
}

void SUnitInactiveRestoreRoom(SGAMEDATA* game, DungeonRoom* room)
{
    if (!game || !room)
        return;
    ActStore* store = sStore(game, sActOfRoom(room), false);
    std::int32_t x = 0, y = 0;
    sRoomXY(room, &x, &y);
    std::size_t at = 0;
    InactiveRoomRecord* record = sFind(store, x, y, &at);
    if (!record)
        return;
    // Out of the store before anything is made again: a unit stored in this room meanwhile gets a
    // new record and cannot change the lists being walked here.
    store->rooms.erase(store->rooms.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto m = record->monsters.rbegin(); m != record->monsters.rend(); ++m)
        sRestoreMonster(game, room, *m);
    for (auto i = record->items.rbegin(); i != record->items.rend(); ++i)
    {
        // The signed difference allows for a wrapped counter. An item with expiry 1000 still comes
        // back at frame 1000 and is dropped from 1001 on. A held-back item is exempt, because
        // skipping it would leave its detached unit without a record.
        if (i->expiry && !i->heldId && static_cast<std::int32_t>(game->frameCount - i->expiry) > 0)
            continue; // it would have expired on the floor
        sRestoreItem(game, room, *i);
    }
    for (auto o = record->others.rbegin(); o != record->others.rend(); ++o)
        sRestoreOther(game, room, *o);
    sFreeRecord(record);
}

// Drops expired items by the same test as a restore, so that stores of rooms nobody visits do not
// keep them. The room records stay, even when they become empty.
void SUnitInactivePurgeAct(SGAMEDATA* game, int act)
{
    ActStore* store = sStore(game, act, false);
    if (!store)
        return;
    for (InactiveRoomRecord* r : store->rooms)
        std::erase_if(r->items,
                      [game](const StoredItem& s) {
            return s.expiry && !s.heldId && static_cast<std::int32_t>(game->frameCount - s.expiry) > 0;
        });
}

// Deletes the records and stores only. Held-back units are not touched here; the records know them
// just by id.
void SUnitInactiveFreeAll(SGAMEDATA* game)
{
    for (int act = 0; act < GAME_ACTS; ++act)
        if (ActStore* store = sStore(game, act, false))
        {
            for (InactiveRoomRecord* r : store->rooms)
                sFreeRecord(r);
            delete store;
            game->inactiveStores[act] = nullptr;
        }
}

// Removes a single record: the newest match in the first room that has one, with rooms taken by
// descending x. Items are kept in a list of their own that is not searched.
void SUnitInactiveRemoveRecord(SGAMEDATA* game, std::uint32_t unitType, std::uint32_t classId, int act)
{
    ActStore* store = sStore(game, act, false);
    if (!store)
        return;
    for (InactiveRoomRecord* r : store->rooms)
    {
        if (unitType == UNIT_MONSTER)
        {
            auto it = std::find_if(r->monsters.rbegin(), r->monsters.rend(),
                                   [classId](const StoredMonster& m) { return m.classId == classId; });
            if (it != r->monsters.rend())
            {
                // Turns the reverse iterator into a forward one for the same element. With three
                // monsters and a match on the last, base() alone would be the end, while stepping
                // once first gives index 2.
                r->monsters.erase(std::next(it).base());
                return;
            }
            continue;
        }
        auto it =
            std::find_if(r->others.rbegin(), r->others.rend(),
                         [&](const StoredOther& o) { return o.unitType == unitType && o.classId == classId; });
        if (it != r->others.rend())
        {
            r->others.erase(std::next(it).base());
            return;
        }
    }
}

int SUnitInactiveHasMonster(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                            std::uint32_t classId)
{
    if (!game || !room || x == 0 || y == 0)
        return 0;
    // Looks for the room that contains the point, from the nearest outwards: this room, its
    // neighbours, then the whole act. Only dead monsters of the class count in it.
    DungeonRoom* holder = DungeonRectContains(&room->subtileRect, x, y) ? room : nullptr;
    for (std::uint32_t i = 0; !holder && i < room->nearCount; ++i)
        if (room->nearRooms[i] && DungeonRectContains(&room->nearRooms[i]->subtileRect, x, y))
            holder = room->nearRooms[i];
    if (!holder)
        holder = DungeonFindRoomInAct(room->act, x, y);
    for (Unit* u = holder ? holder->units : nullptr; u; u = u->nextInRoom)
        if (u->unitType == UNIT_MONSTER && u->classId == classId && SUnitIsDead(u))
            return 1;
    if (InactiveRoomRecord* r = sFind(sStore(game, sActOfRoom(room), false), x, y, nullptr))
        for (const StoredMonster& m : r->monsters)
            if (m.classId == classId && (m.recordFlags & kRecDead))
                return 1;
    return 0;
}

InactiveStoreCounts SUnitInactiveCount(SGAMEDATA* game, int act)
{
    InactiveStoreCounts c{};
    if (ActStore* store = sStore(game, act, false))
        for (const InactiveRoomRecord* r : store->rooms)
        {
            ++c.rooms;
            c.items += static_cast<std::uint32_t>(r->items.size());
            c.monsters += static_cast<std::uint32_t>(r->monsters.size());
            c.others += static_cast<std::uint32_t>(r->others.size());
        }
    return c;
}

// Puts a held-back unit into a room. The flag is cleared first, which marks the unit as back for
// later restores.
void SUnitReplaceInRoom(SGAMEDATA* game, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!game || !unit || !room)
        return;
    unit->flagsEx &= ~INACTIVE_HELD_BACK;
    if (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER || unit->unitType == UNIT_MISSILE)
        if (DynamicPath* path = UnitsGetPath(unit))
        {
            // The old path belongs to the place the unit left, so it is freed and the pointer
            // cleared before the unit is placed.
            PathFree(0, path);
            unit->position = nullptr;
        }
    if (unit->unitType == UNIT_ITEM && unit->mode != ITEM_MODE_FLOOR)
        unit->mode = ITEM_MODE_FLOOR;
    SUnitPlaceInRoom(unit, x, y, game, room, 0);
    // Set after placing, and counted afresh from now: a held-back item does not go back to the
    // expiry in its record.
    if (unit->unitType == UNIT_ITEM)
        if (ItemData* data = ItemsData(unit))
            data->expireFrame = ItemsGetFloorExpiryFrame(game, unit);
}

void SUnitInactiveSetMonsterHooks(const InactiveMonsterHooks* hooks)
{
    sMonsterHooks = hooks ? *hooks : InactiveMonsterHooks{};
}

void SUnitInactiveInstall()
{
    // Starts from the hooks in force and changes one, so that the other frame hooks already set
    // stay in place.
    ServerFrameHooks hooks = GameGetFrameHooks();
    hooks.storeRoomUnits = SUnitInactiveStoreRoom;
    GameSetFrameHooks(&hooks);
}
