// Objects that carry players: waypoints, portals, holes, pads and level links.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct GameClient;
struct SGAMEDATA;
struct Unit;
struct ObjectOperateParams;
struct ObjectInitParams;

// The waypoint lookups read each level's waypoint from the levels table; once at start-up.
void ObjectsInstallWaypointLevels();
void ObjInitWaypoint(const ObjectInitParams& p);
void ObjInitLevelPortal(const ObjectInitParams& p);
void ObjEventOpenPortalPartner(SGAMEDATA* game, Unit* object);
std::uint32_t ObjOperateWaypoint(const ObjectOperateParams& p);
std::uint32_t ObjOperatePortal(const ObjectOperateParams& p);
std::uint32_t ObjOperateHoleWarp(const ObjectOperateParams& p);
std::uint32_t ObjOperateEntrance(const ObjectOperateParams& p);
std::uint32_t ObjOperateEntranceIfOpen(const ObjectOperateParams& p);
std::uint32_t ObjOperateTeleportPad(const ObjectOperateParams& p);
std::uint32_t ObjOperateLevelLink(const ObjectOperateParams& p);
std::uint32_t ObjOperateLevelTravel(const ObjectOperateParams& p);
// 1 when the player was taken to the level; nothing but clearing the request otherwise.
int ObjModeUseWaypoint(SGAMEDATA* game, Unit* player, std::uint32_t waypointId, std::uint32_t levelId);
// A player's move to the level's act, its pets with it. 1 when the player moved to the level's act; 0 when it was refused (no start position
// and no free spot near it): the player stays where it was and the client stays in game.
int LevelChangeAct(SGAMEDATA* game, GameClient* client, std::int32_t levelId, std::uint32_t warpPosition);
// Another act: the stores hear of the level change, then LevelChangeAct. The same act: a
// teleport to the level's start; without one nothing happens. 1 when the player moved.
int LevelWarpPlayerToLevel(SGAMEDATA* game, Unit* player, std::int32_t levelId, std::uint32_t warpPosition);
