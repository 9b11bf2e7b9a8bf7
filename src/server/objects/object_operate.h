// Operating objects: the request and its checks, the operate function table, containers,
// doors, switches and the other plain objects, and what operated objects drop.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct SGAMEDATA;
struct Unit;
struct Seed;

inline constexpr std::uint32_t OBJECT_OPERATE_FUNCTIONS = 101;
inline constexpr std::uint32_t OBJECT_DOOR_CHANGE_MS = 500;

struct ObjectOperateParams
{
    SGAMEDATA* game;
    Unit* object;
    Unit* operator_; // a player or a monster; may be none
    Seed* seed;      // the object region's
    std::uint32_t classId;
};

using ObjOperateFn = std::uint32_t (*)(const ObjectOperateParams& p);
inline constexpr std::uint32_t OBJECT_OPERATE_STASH = 32;
// Fills a slot of the operate function table owned above the objects (the trade's stash).
void ObjModeSetOperateRow(std::uint32_t slot, ObjOperateFn fn);

// 0 when no such unit exists, else 1 (also when the operator is out of reach or refused).
int ObjModeOperateObject(SGAMEDATA* game, Unit* operator_, std::uint32_t objectType, std::uint32_t objectId);
// The operate function's result, 0 when refused; out is always set to 1.
std::uint32_t ObjModeRunOperateFunc(SGAMEDATA* game, Unit* operator_, std::uint32_t objectType,
                                    std::uint32_t objectId, int* out);
// An item of the four-character code (blank-padded) on a free floor spot next to the unit, of
// the unit's item level and the quality (0: rolled); null when the code or a spot is missing.
Unit* ObjModeCreateItemNearUnit(SGAMEDATA* game, Unit* unit, const char* code, std::uint32_t quality);
Unit* ObjModeDropObjectItems(const ObjectOperateParams& p, std::uint32_t quality);
void ObjModeMaybeDrop(const ObjectOperateParams& p);
// A missile broke the object open: magic drops and potions, then it opens.
void ObjModeBreakByMissile(const ObjectOperateParams& p);
inline constexpr std::uint32_t OBJUSE_CANCEL = 2, OBJUSE_PLACE = 3;
// The object part of a player's use of an item on an object (a gem placed in a socket).
void ObjModeUseItemOnObject(SGAMEDATA* game, std::uint32_t playerId, std::uint32_t objectId, std::uint32_t itemId,
                            std::uint32_t action);
void ObjModeOperatorGone(SGAMEDATA* game, Unit* object);
void ObjModeReleaseClaim(SGAMEDATA* game, Unit* player, Unit* object);
void ObjModeCancelObjectUse(SGAMEDATA* game, Unit* player, Unit* object);
void ObjEventDelayedDrop(SGAMEDATA* game, Unit* object);
// A tick source for the doors' change limit; tests replace it. Null restores the clock.
void ObjModeSetTickSource(std::uint32_t (*ticks)());
