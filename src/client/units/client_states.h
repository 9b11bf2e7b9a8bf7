// The client side of unit states: the bit, the state's stat list, the on and off sounds, the
// overlays, the palette shift and light colour a unit's states give it, and the state's own
// begin and end functions (the `states` table's setfunc and remfunc columns). The handlers
// of the state messages call these in the order begin, stats, effects and remove, end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CUnit;
struct StatesRecord;

inline constexpr int CLIENT_STATE_SET_FUNCS = 31;
inline constexpr int CLIENT_STATE_REM_FUNCS = 30;

// A state begins: nothing for a null unit or a state outside the table.
void ClientSetUnitState(CUnit* unit, std::int32_t state);
// One value of the state's stat list (made when missing).
void ClientSetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t value,
                        std::int32_t layer);
// The state's setfunc and client event; the handlers call it after the stats.
void ClientApplyStateEffects(CUnit* unit, std::int32_t state);
// A state ends: its remfunc first, then the rest.
void ClientRunStateRemoveFunc(CUnit* unit, std::int32_t state);
void ClientEndUnitState(CUnit* unit, std::int32_t state);

// The palette-shift number and light colour picked from the unit's states.
void ClientUpdateStateColour(CUnit* unit);
// Shows one overlay of the row's family (id + a draw of the unit's seed; -1 gives -1).
std::int32_t ClientPickOverlayOfFamily(CUnit* unit, std::int32_t overlay);
void ClientRemoveOverlayFamily(CUnit* unit, std::int32_t overlay);
void ClientStateAddOverlays(CUnit* unit, std::int32_t state);
void ClientRefreshTransform(CUnit* unit);

// A monster's room counter of walkers (entering or leaving mode 2); others: nothing.
void CUnitUpdateWalkCounter(CUnit* unit, std::int32_t oldMode, std::int32_t newMode);
// The owner of a monster or missile (type -1 or above 5: none).
void CUnitSetOwner(CUnit* unit, std::int32_t type, std::uint32_t id);

// The two drawing hooks around a unit in a sequence mode.
void ClientSkillDrawHookBefore(CUnit* unit, std::int32_t value);
void ClientSkillDrawHookAfter(CUnit* unit, std::int32_t value);
void ClientSkillDrawHookBeforeAlt(CUnit* unit, std::int32_t value);
void ClientSkillDrawHookAfterAlt(CUnit* unit, std::int32_t value);

using ClientStateFn = void (*)(CUnit* unit, std::int32_t state);
ClientStateFn ClientStateGetSetFn(std::int32_t n); // null beyond the table or for an empty entry
ClientStateFn ClientStateGetRemFn(std::int32_t n);

// The video mode test of the "h" colour shift (the graphics front's by default; tests).
void ClientStatesSetHardwareModeTest(int (*isHardware)());

// What the state functions asked of services the client does not have yet (animation speed,
// facing, collision, passives, emitted missiles, the aura's event effect, skill routines of
// the drawing hooks): one line each, oldest first, at most 256 kept.
const std::vector<std::string>& ClientStateRequests();
void ClientStateClearRequests();

// 1-based palette-shift number the unit's states gave it (0 none), and whether the local
// player's light took a state's colour.
std::uint8_t ClientStatePaletteShift(const CUnit* unit);
