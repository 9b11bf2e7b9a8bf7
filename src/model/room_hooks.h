// What the object model needs to know of rooms. Rooms belong to the level library, which
// sits above this one; it installs these hooks at start-up. Until it does (and in tests
// that install their own), every room reads as having no map and no neighbours.
#pragma once

#include <cstdint>

struct DungeonRoom;
struct CollisionMap;
struct Unit;

struct RoomHooks
{
    CollisionMap* (*getMap)(DungeonRoom* room);
    void (*setMap)(DungeonRoom* room, CollisionMap* map);
    // Subtile rectangle (x, y, w, h) then tile rectangle (x, y, w, h).
    void (*getCoords)(DungeonRoom* room, std::int32_t coords[8]);
    // Count of near rooms; *rooms gets the array (may include the room itself).
    std::int32_t (*getNearRooms)(DungeonRoom* room, DungeonRoom* const** rooms);
    // Stamps the room's tile lists into a freshly zeroed map; may be null.
    void (*stampTiles)(DungeonRoom* room, CollisionMap* map);
    bool (*isTownRoom)(DungeonRoom* room);
    // Room membership: the heads of the room's unit list and updated list (the latter
    // marks the act as changed), its player counter, and whether it is a client room.
    Unit** (*unitListHead)(DungeonRoom* room);
    Unit** (*updatedListHead)(DungeonRoom* room);
    void (*changePlayerCount)(DungeonRoom* room, std::int32_t delta);
    bool (*isClientRoom)(DungeonRoom* room);
    // The room's level id and its act index; -1 when unknown.
    std::int32_t (*getLevelId)(DungeonRoom* room);
    std::int32_t (*getActIndex)(DungeonRoom* room);
    // Keeps a reference (unit type, id) of a server unit lifted out of the room.
    void (*addUnitRef)(DungeonRoom* room, std::uint32_t unitType, std::uint32_t unitId);
};

// Copies the table; null fields fall back to "nothing there".
void RoomSetHooks(const RoomHooks* hooks);
const RoomHooks& RoomGetHooks();

// The room that holds subtile (x, y): the room itself, else the first of its near rooms
// (never their near rooms). Null when none does.
DungeonRoom* RoomFindForSubtile(DungeonRoom* room, std::int32_t x, std::int32_t y);
bool RoomHoldsSubtile(DungeonRoom* room, std::int32_t x, std::int32_t y);
// The hooks' answers with -1 for no room or no hook.
std::int32_t RoomGetLevelId(DungeonRoom* room);
std::int32_t RoomGetActIndex(DungeonRoom* room);
