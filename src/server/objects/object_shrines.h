// Shrines and wells: using them, their resets and refills.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct ObjectOperateParams;

inline constexpr std::uint32_t SHRINE_NAME_STRING_BASE = 3683;
inline constexpr int SHRINE_EFFECT_CODES = 24;

// The strength of a shrine's state for the player: the argument itself for flat stats, a
// percentage of the player's attack rating or damage, or of the stat.
std::int32_t ShrineScaleValue(std::int32_t stat, std::int32_t argument, Unit* player);

std::uint32_t ObjOperateShrine(const ObjectOperateParams& p);
std::uint32_t ObjOperateWell(const ObjectOperateParams& p);
void ObjEventShrineReset(SGAMEDATA* game, Unit* object);
void ObjEventTextExpire(SGAMEDATA* game, Unit* object);
void ObjEventWellRefill(SGAMEDATA* game, Unit* object);
