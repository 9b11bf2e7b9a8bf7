// Shrines and wells: using them, their resets and refills.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct ObjectOperateParams;

inline constexpr std::uint32_t SHRINE_NAME_STRING_BASE = 3683;

std::uint32_t ObjOperateShrine(const ObjectOperateParams& p);
std::uint32_t ObjOperateWell(const ObjectOperateParams& p);
void ObjEventShrineReset(SGAMEDATA* game, Unit* object);
void ObjEventTextExpire(SGAMEDATA* game, Unit* object);
void ObjEventWellRefill(SGAMEDATA* game, Unit* object);
