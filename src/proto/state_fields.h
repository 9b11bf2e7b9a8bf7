// The heads of the state messages that carry a bit stream: a state set with its stats, and a
// unit's whole state list. The stream follows the head and runs to the length the head names;
// the stream's fields depend on what it holds (a state's stat count, each stat's widths from
// the tables), so it is read by its bit reader, not by a field list.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

struct ProtoUnitStateWithStatsHead
{
    static constexpr std::uint8_t kId = SCMD_UNIT_STATE_WITH_STATS;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t length = 0, state = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.length, m.state); }
};

struct ProtoUnitStateListHead
{
    static constexpr std::uint8_t kId = SCMD_UNIT_STATE_LIST;
    std::uint8_t unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t length = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.length); }
};
