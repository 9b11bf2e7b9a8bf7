// The server messages held on a unit until its next update: the dispatch fills and replays
// them, the unit store frees them with the unit.
#pragma once

#include <cstdint>
#include <vector>

struct UnitMsgQueue
{
    std::int32_t slotCount = 0, usedCount = 0;
    std::vector<std::uint8_t> buffer;
};
