// Warps of server units and their mode changes.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct LvlWarpRecord;

// The first warp unit of the class in the room, or null.
Unit* SUnitFindTileUnit(DungeonRoom* room, std::uint32_t classId);
// The warp unit across the warp's link (its room is populated first) and the record of that
// warp; null when the link leads nowhere the player can go.
Unit* SUnitGetWarpDestination(SGAMEDATA* game, Unit* warp, const LvlWarpRecord** destRecord);
// Drops the unit's pending hits as attacker, then sets the animation mode.
int SUnitSetMode(SGAMEDATA* game, Unit* unit, std::uint32_t mode);
// Run before every mode change; the skill code installs it, null clears it.
using SUnitModeEndHook = void (*)(SGAMEDATA* game, Unit* unit);
void SUnitSetModeEndHook(SUnitModeEndHook hook);
// Run when a unit leaves its room outside a mode change (its removal, a level change), while it
// is still there: what its mode held in the room goes back. The skill code installs it.
void SUnitSetLeaveHook(SUnitModeEndHook hook);
void SUnitRunLeaveHook(SGAMEDATA* game, Unit* unit);
inline constexpr std::uint32_t SUNIT_PLAYER_SEQUENCE_MODE = 18;
inline constexpr std::uint32_t SUNIT_MONSTER_SEQUENCE_MODE = 14;
// A skill's sequence restarts; any other mode's animation starts again from frame 0.
void SUnitResetAnimation(Unit* unit);
