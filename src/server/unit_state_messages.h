// The state messages that travel with units: a state set or ended, a state with its
// stats, and the whole list of a unit's states, with stat entries bit-packed as the
// transport's variable lengths expect.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"
#include "proto/state_streams.h"

struct GameClient;
struct StatEntry;
struct Unit;

inline constexpr int STATE_STATS_SENT = PROTO_STATE_STATS_SENT;

void SCmdSendUnitStateSet(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t state);
void SCmdSendUnitStateEnd(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t state);
// At most 16 entries are sent; entries of unknown stats or without send bits are skipped.
void SCmdSendUnitStateWithStats(GameClient* client, std::uint8_t unitType, std::uint32_t unitId,
                                std::uint8_t state, const StatEntry* entries, int count);

// The unit's changed states (full 0) or its whole state list (full non-zero).
void SUnitMsgSendStateUpdate(Unit* unit, GameClient* client, int full);
