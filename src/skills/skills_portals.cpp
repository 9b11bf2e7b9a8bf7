/*
 * Places two portal objects in one act and ties them together, either for a caller that names the
 * target level or for an item that leads to the act's town. SkillItemTownPortal checks the
 * player's room and calls SkillsOpenPortal, which creates the near object and passes it to
 * SkillsCreatePortalPartner for the far one. The near object exists first, so a failure in the
 * partner step has to remove it again. The only state kept here is the hook that can move the
 * partner away from the level entry.
 */
#include "skills/skills_portals.h"

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/paths/line_trace.h"
#include "model/object_data.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/item_messages.h"
#include "server/object_records.h"
#include "server/objects/objects.h"
#include "server/players/player_units.h"
#include "server/room_population.h"
#include "server/server_units.h"
#include "tables/levels.h"

namespace
{
constexpr std::uint32_t kNearMask = 0x3E01, kNearFieldMask = 0xC01, kPartnerMask = 0xBE11;
constexpr std::int32_t kPortalSize = 3, kPartnerStep = 5;
constexpr std::uint32_t kEntryKind = 11;
constexpr std::int32_t kQuestPortalLevel = 73;
constexpr std::uint8_t kPortalObjectFlags = 0x1 | 0x2;

// While this is null, a partner made from level 73 stays at the entry like the others.
SkillsPortalTargetFn sPortalTarget = nullptr;

// A level without a row gives -1, which keeps it apart from act 0; callers that index or compare
// acts test for it.
std::int32_t sActOfLevel(std::int32_t level)
{
    const LevelsRecord* row = DataTblsGetLevelRecord(level);
    return row ? row->nAct : -1;
}

bool sHolds(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    return room && DungeonRectContains(&room->subtileRect, x, y);
}

// The room or the first of its near rooms that holds the point.
DungeonRoom* sRoomHolding(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    // The room itself is tried before its neighbours, and the search goes one step out: near rooms
    // of near rooms are not looked at.
    if (sHolds(room, x, y))
        return room;
    for (std::uint32_t i = 0; room && i < room->nearCount; ++i)
        if (sHolds(room->nearRooms[i], x, y))
            return room->nearRooms[i];
    return nullptr;
}

// A half pair never stays: the near object goes, with its room told of the removal.
void sRemoveNear(SGAMEDATA* game, Unit* nearObject)
{
    // The room and the id are read while the object still exists, so this has to come before the
    // removal.
    if (DungeonRoom* room = UnitsGetRoom(nearObject))
        DungeonAddRoomUnitRef(room, UNIT_OBJECT, nearObject->unitId);
    SUnitRemoveUnit(game, nearObject);
}

bool sTownTargetAllowed(std::int32_t level, std::uint32_t objectClass)
{
    // From a town only the fixed portal class may open, and only to level 39 or to levels 133 to
    // 136, both ends included.
    return objectClass == SKILLS_FIXED_PORTAL_CLASS && ((level >= 133 && level <= 136) || level == 39);
}
} // namespace

void SkillsSetPortalTargetHook(SkillsPortalTargetFn fn) { sPortalTarget = fn; }

// Takes over the near object: on failure it is removed here, so a caller that gets null must not
// touch it again.
Unit* SkillsCreatePortalPartner(SGAMEDATA* game, void*, Unit* nearObject, std::int32_t targetLevel,
                                std::int32_t sourceLevel)
{
    if (!game || !nearObject)
        return nullptr;
    const std::int32_t act = sActOfLevel(targetLevel);
    // The act is bounded before it indexes the act table; -1 for an unknown level ends as a null
    // dungeon and so in the failure branch below.
    DungeonAct* dungeon = act >= 0 && act < GAME_ACTS ? game->acts[act] : nullptr;
    std::int32_t x = 0, y = 0;
    DungeonRoom* start = dungeon ? DungeonFindLevelStartPos(dungeon, targetLevel, kEntryKind, &x, &y, 3) : nullptr;
    // The source level is kept in a byte of the partner: a level beyond it cannot be led back to.
    if (!start || sourceLevel < 0 || sourceLevel >= 256)
    {
        sRemoveNear(game, nearObject);
        return nullptr;
    }
    // Populated before the free spot is searched, so that whatever this puts in the room is
    // already in place when the spot is chosen.
    GamePopulateRoom(game, start);
    DungeonRoom* room = start;
    if (sourceLevel == kQuestPortalLevel && sPortalTarget)
    {
        // The hook works on copies: if it writes a point and then returns false, the entry
        // position is still intact.
        std::int32_t qx = x, qy = y;
        if (sPortalTarget(game, nearObject, &qx, &qy))
        {
            // The hook's point counts only when the start room or one of its near rooms holds it;
            // otherwise the partner keeps the entry.
            DungeonRoom* holding = sRoomHolding(start, qx, qy);
            room = holding ? holding : start;
            if (holding)
                x = qx, y = qy;
        }
    }
    // The search may move this point and name another room. If it finds nothing, the partner is
    // still created at x and y instead of giving up.
    CollisnPoint point{x, y};
    if (DungeonRoom* free = CollisnFindFreeSpotSpaced(room, &point, kPortalSize, kPartnerMask, kPartnerStep))
        room = free;
    else
        point = {x, y}, room = start;
    Unit* partner =
        SUnitCreateUnit(UNIT_OBJECT, nearObject->classId, point.x, point.y, game, room, SUNIT_CREATE_PLACE, 2, 0);
    if (!partner)
    {
        sRemoveNear(game, nearObject);
        return nullptr;
    }
    // The bits are added to those the object already has.
    UnitsSetObjectFlags(partner, static_cast<std::uint8_t>(UnitsGetObjectFlags(partner) | kPortalObjectFlags));
    // The cast loses nothing, since source levels outside 0 to 255 were turned away above.
    ObjectsSetState(partner, static_cast<std::uint8_t>(sourceLevel));
    // The operate step reads the level a portal leads to from its state byte: the near object
    // leads to the target level as the partner leads back.
    if (targetLevel > 0 && targetLevel < 256)
        ObjectsSetState(nearObject, static_cast<std::uint8_t>(targetLevel));
    UnitsSetAnimMode(partner, 2);
    SUnitExchangePositions(nearObject, partner);
    UnitsSetOwner(nearObject, partner);
    UnitsSetOwner(partner, nearObject);
    return partner;
}

bool SkillsOpenPortal(SGAMEDATA* game, Unit* caster, DungeonRoom* room, std::int32_t x, std::int32_t y,
                      std::int32_t targetLevel, Unit** out, std::uint32_t objectClass, int exact)
{
    if (out)
        *out = nullptr;
    // Players, objects, the cube and quests open portals with data of any level: a place the
    // pair cannot be made of is refused, never fatal.
    if (!game || !room || !room->drlgRoom)
        return false;
    // The town rule binds only calls with a caster; a null caster skips both the rule and the
    // sound.
    if (caster && DungeonIsTownRoom(room) && !sTownTargetAllowed(targetLevel, objectClass))
    {
        SUnitQueueSound(caster, SKILLS_SOUND_REFUSED, caster);
        return false;
    }
    const std::int32_t sourceLevel = DungeonGetLevelIdOfRoom(room);
    // The test for -1 is needed beside the comparison: two levels without rows would both give -1
    // and pass as the same act.
    if (sActOfLevel(targetLevel) < 0 || sActOfLevel(targetLevel) != sActOfLevel(sourceLevel))
        return false;
    CollisnPoint point{x, y};
    // A nonzero exact keeps the given point and skips the collision search; the room lookup below
    // still applies to it.
    if (!exact)
    {
        const CollisnPoint centre{x, y};
        if (!CollisnFindFreeSpotNear(room, &point, &centre, kPortalSize, kNearMask, kNearFieldMask))
            return false;
    }
    // The search may have moved the point across a room border, so the room that holds it is
    // looked up again before anything is created there.
    DungeonRoom* holding = sRoomHolding(room, point.x, point.y);
    if (!holding)
        return false;
    Unit* nearObject =
        SUnitCreateUnit(UNIT_OBJECT, objectClass, point.x, point.y, game, holding, SUNIT_CREATE_PLACE, 1, 0);
    if (!nearObject)
        return false;
    // On failure the near object is already gone, so there is nothing to undo here and *out stays
    // null.
    Unit* partner = SkillsCreatePortalPartner(game, nullptr, nearObject, targetLevel, sourceLevel);
    if (!partner)
        return false;
    if (out)
        *out = nearObject;
    UnitsSetObjectFlags(partner, static_cast<std::uint8_t>(UnitsGetObjectFlags(partner) | kPortalObjectFlags));
    DungeonSetRoomStatusFlag(UnitsGetRoom(nearObject), 0);
    DungeonSetRoomStatusFlag(UnitsGetRoom(partner), 0);
    return true;
}

int SkillItemTownPortal(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t, std::int32_t)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER)
        return 0;
    // Set before the place is checked, so a refused use marks the unit as well.
    unit->flags |= UNITFLAG_SKILL_ACTED;
    DungeonRoom* room = UnitsGetRoom(unit);
    // A room without its drlg room counts as level 0, which the next test refuses.
    const std::int32_t level = room && room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0;
    if (!room || DungeonIsTownRoom(room) || level == SKILLS_NO_PORTAL_LEVEL || level <= 0)
    {
        SUnitQueueSound(unit, SKILLS_SOUND_REFUSED, unit);
        return 0;
    }
    const std::int32_t act = sActOfLevel(level);
    // The earlier portal goes before the new one is tried, so the player is never left with two.
    PlayerRemovePortal(game, unit);
    Unit* nearObject = nullptr;
    const bool opened = SkillsOpenPortal(game, unit, room, UnitsGetX(unit), UnitsGetY(unit),
                                         DungeonGetTownLevelId(act), &nearObject, SKILLS_TOWN_PORTAL_CLASS, 0);
    SUnitQueueSound(unit, SKILLS_SOUND_PORTAL, nullptr);
    if (opened && nearObject)
    {
        // The links are ids, not pointers: the player keeps the near object's id, and both objects
        // keep the player's.
        PlayerSetPortalObjectId(unit, nearObject->unitId);
        ObjectsSetLinkedObjectId(nearObject, unit->unitId);
        if (Unit* partner = SUnitFetchInteractUnit(game, nearObject))
            ObjectsSetLinkedObjectId(partner, unit->unitId);
    }
    // Reached whether or not a pair was made; only the refusals above return before it.
    if (item)
        if (GameClient* client = SUnitGetPlayerClient(game, unit))
            SCmdSendItemConsumed(client, item);
    return opened ? 1 : 0;
}
