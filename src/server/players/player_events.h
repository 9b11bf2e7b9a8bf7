// Timed events of player units: the mode step and end, regeneration every frame, the end of
// an overhead text, the periodic update and the count-down of timed stat lists.
#pragma once

#include <cstdint>
#include "server/player_queries.h"

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t PLREVENT_REGENERATE = 3;
inline constexpr std::uint32_t PLREVENT_PERIODIC = 11;
inline constexpr std::uint32_t PLREVENT_COUNT_DOWN = 12;
inline constexpr std::uint32_t PLREVENT_PERIODIC_FRAMES = 30;
inline constexpr std::uint32_t PLREVENT_FIRST_PERIODIC = 250;

using PlayerEventFn = std::uint32_t (*)(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
extern const PlayerEventFn PlayerEventTable[15];

void PlrModesRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t value1, std::uint32_t value2);
std::uint32_t PlrModesModeEvent(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
std::uint32_t PlrModesEndMode(SGAMEDATA* game, Unit* unit);
std::uint32_t PlrModesRegenerate(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
// The libraries above fill the slots the player code leaves empty (the skills' 5, 8 and 9);
// a slot the player code owns is refused (0). Null empties a slot.
int PlrModesSetEventHandler(std::uint32_t type, PlayerEventFn handler);

// The first events of a player put into the game: regeneration next frame, the periodic
// update after 250 frames.
void PlrModesQueueFirstEvents(SGAMEDATA* game, Unit* unit);
// Makes the event wheel run player events here; once at start-up.
void PlrModesInstallEvents();
