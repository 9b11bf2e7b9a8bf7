// The timed events of a unit's mode: one per animation frame that carries an event, and
// the mode's end, queued from the animation's frame count and speed; re-queued when the
// animation is sped up, delayed or restarted. Also teleports, whose mark expires by event.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

inline constexpr std::uint32_t EVENT_MODE_STEP = 0;
inline constexpr std::uint32_t EVENT_MODE_END = 1;
inline constexpr std::uint32_t EVENT_TELEPORT_EXPIRY = 14;
inline constexpr std::uint32_t TELEPORT_EXPIRY_FRAMES = 50;
inline constexpr std::uint32_t TELEPORT_FREE_MASK = 0x1C09;
inline constexpr std::int32_t ANIM_SCAN_LAST_FRAME = 143;

// The frame at which a unit's attack animation starts; the skill code installs it.
void SUnitSetAttackStartFrameHook(std::int32_t (*startFrame)(Unit* unit));

void SUnitQueueAnimEvents(SGAMEDATA* game, Unit* unit);
void SUnitRescaleModeEvents(SGAMEDATA* game, Unit* unit, std::int32_t percent);
void SUnitRescheduleModeEvents(SGAMEDATA* game, Unit* unit, std::int32_t frames);
void SUnitRestartModeEvents(SGAMEDATA* game, Unit* unit, std::int32_t frames);
void SUnitRemoveModeEvents(SGAMEDATA* game, Unit* unit);
void SUnitQueueFramelessModeEvent(SGAMEDATA* game, Unit* unit);

// 1 when the unit (which has a path) now stands at the position or the free spot nearest it.
// A player's pets do not follow: PlayerPetsTeleport moves them too.
int SUnitTeleport(SGAMEDATA* game, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y, int noFreeCheck,
                  int flag);
// The player code clears a player's teleport mark when its expiry runs.
void SUnitSetTeleportClearHook(void (*clear)(SGAMEDATA* game, Unit* unit));
