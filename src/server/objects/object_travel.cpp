// Waypoints, portals, holes, pads and level links: objects that move players. A player is
// only ever taken to a level it may reach: a waypoint it has activated, a portal's own level.
#include "server/objects/object_travel.h"

#include <algorithm>

#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/paths/path_move.h"
#include "model/players/player_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "platform/byte_order.h"
#include "server/act_rooms.h"
#include "server/arena.h"
#include "server/items/store_records.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/objects/object_events.h"
#include "server/objects/object_init.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_placeholders.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/player_modes.h"
#include "model/units/unit_states.h"
#include "model/players/player_modes.h"
#include "server/social/party.h"
#include "server/social/relations.h"
#include "server/server_env.h"
#include "server/combat/damage.h"
#include "server/move_messages.h"
#include "server/player_modes.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/pets/pets.h"
#include "tables/levels.h"
#include "tables/objects.h"
#include "tables/waypoint.h"
#include "tables/waypoint_levels.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr std::uint32_t kWaypointOperateFn = 23;
constexpr std::uint32_t kArrivalWaypoint = 13;
constexpr std::uint32_t kSoundRefused = 19;
constexpr std::uint32_t kFixedPortalClass = 60;
constexpr std::int32_t kPortalHostileDelayMs = 5000;
constexpr std::uint32_t kSoundPortal = 8;
constexpr std::int32_t kPortalExitStep = 5;
constexpr std::int32_t kStateJustThroughPortal = 102, kPortalStateFrames = 75;
constexpr std::uint32_t kFreeSpotMask = 0x1C09;
constexpr std::uint16_t kNoParty = 0xFFFF;

WaypointRecord* sWaypoints(SGAMEDATA* game, Unit* player)
{
    if (!player || player->unitType != UNIT_PLAYER || !player->typeData)
        return nullptr;
    const std::uint8_t d = game->difficulty < PLAYER_DIFFICULTIES ? game->difficulty : 0;
    return UnitsGetTypeData(player)->waypoints[d];
}

bool sIsPlayer(Unit* u) { return u && u->unitType == UNIT_PLAYER && u->typeData; }

void sSendMenu(SGAMEDATA* game, Unit* player, Unit* waypoint, WaypointRecord* record)
{
    GameClient* client = SUnitGetPlayerClient(game, player);
    if (!client)
        return;
    static_assert(WAYPOINT_IMAGE_SIZE == WAYPOINT_MENU_IMAGE_SIZE);
    ProtoWaypointMenu m{waypoint->unitId, {}};
    WaypointWriteImage(record, m.image.bytes);
    SCmdQueueFields(client, m);
}

// The destination of a fixed level portal by the level it stands in; 0 for none.
std::int32_t sFixedPortalDestination(SGAMEDATA* game, std::int32_t level)
{
    static constexpr std::int32_t kPairs[][2] = {{1, 39},    {4, 38},    {46, 74},  {109, 121},
                                                 {111, 125}, {112, 126}, {117, 127}};
    for (const auto& pair : kPairs)
    {
        if (level == pair[0])
            return pair[1];
        if (level == pair[1])
            return pair[0];
    }
    const std::int32_t chosen =
        game->acts[1] ? static_cast<std::int32_t>(DungeonGetActRandomLevelId(game->acts[1])) : 0;
    if (level == 73)
        return chosen;
    if (chosen != 0 && level == chosen)
        return 73;
    return 0;
}

bool sTeleportNear(SGAMEDATA* game, Unit* player, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    CollisnPoint point{x, y};
    DungeonRoom* at = CollisnFindFreeSpot(room, &point, 3, kFreeSpotMask, 0);
    if (!at || !PlayerPetsTeleport(game, player, at, point.x, point.y, 0, 1))
        return false;
    player->flagsEx |= UNITFLAGEX_RESEND_POSITION; // the player's own client places it too
    return true;
}

// The removal tells the room's clients that the portal went; its room may be freed again.
void sClosePortal(SGAMEDATA* game, Unit* portal)
{
    DungeonRoom* room = UnitsGetRoom(portal);
    SUnitRemoveUnit(game, portal);
    if (room && room->drlgRoom)
        DungeonSetRoomStatusFlag(room, 1);
}

Unit* sFindWarpIn(DungeonRoom* room)
{
    for (Unit* u = room ? room->units : nullptr; u; u = u->nextInRoom)
        if (u->unitType == UNIT_TILE)
            return u;
    return nullptr;
}

// Through a warp unit the player is taken to the level the room's warp leads to.
std::uint32_t sUseWarp(const ObjectOperateParams& p, Unit* warp)
{
    if (!warp || !sIsPlayer(p.operator_))
        return 0;
    DungeonRoom* room = UnitsGetRoom(warp);
    const std::int32_t level = DungeonGetRoomWarpLevelId(room, static_cast<std::int32_t>(warp->classId));
    if (level <= 0 || !SUnitGetPlayerClient(p.game, p.operator_))
        return 0;
    return LevelWarpPlayerToLevel(p.game, p.operator_, level, 0) ? 1 : 0;
}
} // namespace

void ObjectsInstallWaypointLevels() { WaypointUseLevelsTable(); }

void ObjInitWaypoint(const ObjectInitParams& p)
{
    ObjectRegion* region = ObjRgnGet(p.game);
    ObjectArrivalNode* found = nullptr;
    for (ObjectArrivalNode** at = region ? &region->arrivals : nullptr; at && *at; at = &(*at)->next)
    {
        ObjectArrivalNode* node = *at;
        if (node->room == p.room ||
            (p.room && DungeonRectContains(&p.room->subtileRect, static_cast<std::int32_t>(node->x),
                                           static_cast<std::int32_t>(node->y))))
        {
            *at = node->next;
            found = node;
            break;
        }
    }
    if (!found)
    {
        if (DungeonIsTownRoom(p.room))
            ObjectsSetMode(p.object, 2);
        return;
    }
    if (p.object->mode == 0)
    {
        ObjectsSetMode(p.object, 1);
        const std::int32_t frames = p.row->dwFrameCnt[1] >> 8;
        EventAddUnitEvent(p.game, p.object, OBJEVENT_OPENED,
                          p.game->frameCount + static_cast<std::uint32_t>(frames), 0, 0);
    }
    POOL_FREE(0, found);
}

void ObjInitLevelPortal(const ObjectInitParams& p)
{
    if (p.object->mode == 0)
    {
        ObjectsSetMode(p.object, 1);
        if (p.room && DungeonGetRoomCollisionMap(p.room))
            UnitsSetCollision(p.object, p.room, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
    const std::int32_t level = p.room && p.room->drlgRoom ? DungeonGetLevelIdOfRoom(p.room) : 0;
    const std::int32_t destination = sFixedPortalDestination(p.game, level);
    if (destination <= 0 || destination > 255)
        return;
    if (level == 111 || level == 112 || level == 117)
    {
        if (ObjectsGetState(p.object) == destination)
            return;
        ObjectsSetState(p.object, static_cast<std::uint8_t>(destination));
        ObjectsQueueEvent(p.game, p.object, OBJEVENT_OPEN_PORTAL_PARTNER, 1);
        return;
    }
    ObjectsSetState(p.object, static_cast<std::uint8_t>(destination));
}

void ObjEventOpenPortalPartner(SGAMEDATA* game, Unit* object)
{
    DungeonRoom* room = UnitsGetRoom(object);
    const std::int32_t level = room && room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0;
    const std::int32_t destination = level == 112 ? 126 : (level == 111 ? 125 : 127);
    const std::uint32_t id = object->unitId;
    Unit* partner = nullptr;
    if (ObjPortalPartnerFn make = ObjGetPortalPartnerHook(); make && game && room)
        partner = make(game, object, destination, level);
    // A failed partner removes the near object: it is looked up again, never read.
    if (!partner)
    {
        if (room && room->drlgRoom && game && SUnitFindUnit(game, UNIT_OBJECT, id))
            DungeonSetRoomStatusFlag(room, 0);
        return;
    }
    UnitsSetObjectFlags(partner, static_cast<std::uint8_t>(UnitsGetObjectFlags(partner) | 0x3));
    if (room && room->drlgRoom)
        DungeonSetRoomStatusFlag(room, 0);
    if (DungeonRoom* other = UnitsGetRoom(partner); other && other->drlgRoom)
        DungeonSetRoomStatusFlag(other, 0);
}

std::uint32_t ObjOperateWaypoint(const ObjectOperateParams& p)
{
    Unit* player = p.operator_;
    if (!sIsPlayer(player))
        return 0;
    WaypointRecord* record = sWaypoints(p.game, player);
    std::uint16_t index = WAYPOINT_NONE;
    if (record && WaypointGetIndexOfLevel(static_cast<std::uint32_t>(ObjectsGetLevelId(p.object)), &index))
        WaypointSetFlag(record, index);
    if (p.object->mode == 1 || p.object->mode == 2)
    {
        if (PlayerIsBusy(player) || !record)
            return 1;
        sSendMenu(p.game, player, p.object, record);
        SUnitSetOperateRequest(player, UNIT_OBJECT, p.object->unitId);
        return 1;
    }
    if (p.object->mode == 0)
    {
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
    return 1;
}

int ObjModeUseWaypoint(SGAMEDATA* game, Unit* player, std::uint32_t waypointId, std::uint32_t levelId)
{
    if (!sIsPlayer(player))
        return 0;
    Unit* waypoint = SUnitFindUnit(game, UNIT_OBJECT, waypointId);
    if (!waypoint || !waypoint->typeData || ObjectsGetRow(waypoint)->nOperateFn != kWaypointOperateFn)
        return 0;
    const std::int32_t here = ObjectsGetLevelId(waypoint);
    SUnitClearOperateRequest(player);
    if (waypoint->act != player->act)
        return 0;
    const auto destination = static_cast<std::int32_t>(levelId);
    std::uint16_t index = WAYPOINT_NONE;
    WaypointRecord* record = sWaypoints(game, player);
    if (destination == here || destination <= 0 || !record || !WaypointGetIndexOfLevel(levelId, &index) ||
        !WaypointTestFlag(record, index) || !SUnitGetPlayerClient(game, player))
        return 0;
    const bool arrivalAtWaypoint = DrlgIsTownLevel(destination) || (destination >= 133 && destination <= 136) ||
                                   destination == 46 || destination == 74;
    if (!LevelWarpPlayerToLevel(game, player, destination, arrivalAtWaypoint ? kArrivalWaypoint : 0))
        return 0;
    ObjRgnAddArrival(game, player, UnitsGetRoom(player));
    return 1;
}

std::uint32_t ObjOperatePortal(const ObjectOperateParams& p)
{
    Unit* player = p.operator_;
    if (!sIsPlayer(player) || PlayerIsBusy(player))
        return 0;
    const std::uint32_t ownerId = ObjectsGetLinkedObjectId(p.object);
    // While someone is hostile to the player, only its own portals take it; and no portal takes
    // it within a few seconds of its own declaration of hostility.
    const std::uint32_t declared = PlayerListGetRelationValue(player, nullptr);
    if ((PlayerHasHostilePlayer(p.game, player) && ownerId != player->unitId) ||
        (declared != 0 && static_cast<std::int32_t>(ServerNow() - declared) < kPortalHostileDelayMs))
    {
        ObjPlaceholderQueueSound(player, kSoundRefused);
        return 0;
    }
    // Another player's portal takes only the members of the owner's party.
    if (ownerId != OBJECT_NO_ID && ownerId != player->unitId)
    {
        Unit* owner = SUnitFindUnit(p.game, UNIT_PLAYER, ownerId);
        const std::uint16_t party = SUnitGetPartyId(player);
        if (party == kNoParty || (owner && SUnitGetPartyId(owner) != party))
        {
            ObjPlaceholderQueueSound(player, kSoundRefused);
            return 0;
        }
    }
    Unit* partner = SUnitGetInteractUnit(p.game, p.object);
    if (partner && partner->unitType != UNIT_OBJECT)
        partner = nullptr;
    const std::int32_t destination = ObjectsGetState(p.object);
    if (destination <= 0 || !DataTblsGetLevelDefRecord(destination) || !DataTblsGetLevelRecord(destination))
    {
        ObjPlaceholderQueueSound(player, kSoundRefused);
        return 0;
    }
    UnitsSetObjectFlags(p.object, UnitsGetObjectFlags(p.object) | 5);
    bool moved = false;
    if (partner && UnitsGetRoom(partner))
        moved = sTeleportNear(p.game, player, UnitsGetRoom(partner), UnitsGetX(partner), UnitsGetY(partner));
    else if (SUnitGetPlayerClient(p.game, player))
        moved = LevelWarpPlayerToLevel(p.game, player, destination, 0) != 0;
    if (!moved)
        return 0;
    // Out of the portal the player takes a step, and for a moment no portal takes it back.
    ObjPlaceholderQueueSound(player, kSoundPortal);
    const std::int32_t x = UnitsGetX(player) + kPortalExitStep, y = UnitsGetY(player) + kPortalExitStep;
    PlrModesStartModeXY(p.game, player, nullptr, PLRMODE_WALK, x, y, 1);
    if (GameClient* client = SUnitGetPlayerClient(p.game, player))
        SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId,
                             PlrMsgModeMessageTable[PLRMODE_WALK].eventA, static_cast<std::uint16_t>(x),
                             static_cast<std::uint16_t>(y), 0, PlrMsgLifePercent(player));
    SUnitApplyTimedState(p.game, nullptr, player, kStateJustThroughPortal, kPortalStateFrames, nullptr);
    if (p.classId != kFixedPortalClass && partner && PlayerGetPortalObjectId(player) == partner->unitId)
    {
        Unit* object = p.object;
        sClosePortal(p.game, object);
        sClosePortal(p.game, partner);
        return 0;
    }
    if (p.object->mode == 1)
        ObjectsQueueOpeningEvent(p.game, p.object);
    return 0;
}

std::uint32_t ObjOperateHoleWarp(const ObjectOperateParams& p)
{
    if (p.object->mode == 2)
        sUseWarp(p, sFindWarpIn(UnitsGetRoom(p.object)));
    if (p.object->mode == 0)
        ObjectsSetMode(p.object, 2);
    return 1;
}

std::uint32_t ObjOperateEntrance(const ObjectOperateParams& p)
{
    if (p.object->mode == 2)
    {
        DungeonRoom* room = UnitsGetRoom(p.object);
        Unit* warp = sFindWarpIn(room);
        for (std::uint32_t i = 0; !warp && room && i < room->nearCount; ++i)
            warp = sFindWarpIn(room->nearRooms[i]);
        sUseWarp(p, warp);
    }
    else if (p.object->mode == 0)
    {
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
    }
    return 1;
}

std::uint32_t ObjOperateEntranceIfOpen(const ObjectOperateParams& p)
{
    return p.object->mode == 2 ? ObjOperateEntrance(p) : 0;
}

std::uint32_t ObjOperateTeleportPad(const ObjectOperateParams& p)
{
    if (!sIsPlayer(p.operator_))
        return 0;
    DungeonRoom* room = UnitsGetRoom(p.object);
    auto findIn = [&](DungeonRoom* r) -> Unit*
    {
        for (Unit* u = r ? r->units : nullptr; u; u = u->nextInRoom)
            if (u != p.object && u->unitType == UNIT_OBJECT && u->classId == p.object->classId)
                return u;
        return nullptr;
    };
    Unit* target = findIn(room);
    for (std::uint32_t i = 0; !target && room && i < room->nearCount; ++i)
        target = findIn(room->nearRooms[i]);
    if (target)
        sTeleportNear(p.game, p.operator_, UnitsGetRoom(target), UnitsGetX(target), UnitsGetY(target));
    return 0;
}

std::uint32_t ObjOperateLevelLink(const ObjectOperateParams& p)
{
    if (p.object->mode == 0)
    {
        ObjectsSetMode(p.object, 1);
        ObjectsQueueOpeningEvent(p.game, p.object);
        return 0;
    }
    const std::int32_t level = ObjectsGetLevelId(p.object);
    if (!sIsPlayer(p.operator_) || !SUnitGetPlayerClient(p.game, p.operator_))
        return 0;
    if (level == 54)
        LevelWarpPlayerToLevel(p.game, p.operator_, 74, 11);
    else if (level == 74)
        LevelWarpPlayerToLevel(p.game, p.operator_, 54, 0);
    return 0;
}

std::uint32_t ObjOperateLevelTravel(const ObjectOperateParams& p)
{
    if (!sIsPlayer(p.operator_))
        return 0;
    UnitsSetObjectFlags(p.object, UnitsGetObjectFlags(p.object) | 5);
    std::int32_t destination = 0;
    if (p.classId == 377)
        destination = ObjectsGetState(p.object);
    else if (p.classId == 100)
        destination = 73;
    if (destination <= 0 || !DataTblsGetLevelRecord(destination) || !SUnitGetPlayerClient(p.game, p.operator_))
        return 0;
    LevelWarpPlayerToLevel(p.game, p.operator_, destination, 0);
    return 0;
}

int LevelChangeAct(SGAMEDATA* game, GameClient* client, std::int32_t levelId, std::uint32_t warpPosition)
{
    MX_CHECK(game && client && client->playerUnit);
    if (game->arena && (ArenaGetFlags(game) & 2))
        return 0;
    const auto act = static_cast<std::uint8_t>(DrlgGetActFromLevelId(levelId));
    MX_CHECK(act != client->act);
    if (!LevelEnsureAct(game, act))
        return 0;
    Unit* player = client->playerUnit;
    std::int32_t startX = 0, startY = 0;
    DungeonRoom* room =
        DungeonFindLevelStartPos(game->acts[act], levelId, warpPosition, &startX, &startY, UnitsGetSizeX(player));
    const CollisnPoint start{startX, startY};
    CollisnPoint spot = start;
    DungeonRoom* free = room ? CollisnFindFreeSpotSpaced(room, &spot, UnitsGetSizeX(player), ACT_CHANGE_FREE_MASK,
                                                         ACT_CHANGE_SPOT_STEP)
                             : nullptr;
    // A taken start falls back to the nearest free spot; with none the change is refused
    // rather than leaving the client waiting for rooms that never come.
    if (room && !free)
    {
        spot = start;
        free = CollisnFindFreeSpotInRadius(room, &spot, UnitsGetSizeX(player), ACT_CHANGE_FREE_MASK, 0,
                                           ACT_CHANGE_SPOT_RADIUS);
    }
    if (!free)
    {
        LogMessage("Game: %s cannot enter level %d: no free start position", client->charName, levelId);
        return 0;
    }
    ClientsSetState(client, CLIENT_CHANGING_ACT);
    if (!game->expansion)
        PlayerPetsOnOwnerDeath(game, player);
    // A move under way ends in the act it was made in.
    if (StatesHasState(player, SUNIT_STATE_MOVE_SKILL))
        PlrModesSetNeutral(game, player, PLRMODE_STAND);
    DungeonRoom* oldRoom = UnitsGetRoom(player);
    PathRemoveUnitCollisionIfAny(player, 1);
    UnitsDetachFromRoom(player);
    SUnitUpdateRoom(game, player, oldRoom);
    ClientsChangeRooms(game, client, nullptr);
    SCmdQueueByteMessage(client, SCMD_UNLOAD_GAME);
    client->act = act;
    player->act = game->acts[act];
    player->actNo = act;
    GameSendActStart(game, client);
    if (DynamicPath* path = UnitsGetPath(player))
        PathPlaceAtSubtile(path, player, free, spot.x, spot.y);
    ClientsChangeRooms(game, client, free);
    UnitsMarkUpdated(player);
    player->flagsEx |= UNITFLAGEX_RESEND_POSITION;
    PlayerPetsMoveWithOwner(game, player, UnitsGetX(player), UnitsGetY(player));
    return 1;
}

int LevelWarpPlayerToLevel(SGAMEDATA* game, Unit* player, std::int32_t levelId, std::uint32_t warpPosition)
{
    GameClient* client = SUnitGetPlayerClient(game, player);
    MX_CHECK(client);
    if (DrlgGetActFromLevelId(levelId) != client->act)
    {
        DungeonRoom* room = UnitsGetRoom(player);
        NpcStoreOnLevelChange(game, player, room && room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0, levelId);
        return LevelChangeAct(game, client, levelId, warpPosition);
    }
    std::int32_t x = 0, y = 0;
    DungeonRoom* room =
        DungeonFindLevelStartPos(game->acts[client->act], levelId, warpPosition, &x, &y, UnitsGetSizeX(player));
    // The player's own client is told of the new position too (it stands in none of the old
    // rooms any more).
    return room ? PlayerPetsTeleport(game, player, room, x, y, 0, 0) : 0;
}
