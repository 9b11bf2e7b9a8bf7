// Item action messages as the project's server writes them for a few real moves (an item on
// the cursor, into the grid, worn, a gem into a shield's socket), the owner's id rewritten to
// the player a test's host announced: the starting point of the hostile host's item attacks.
#pragma once

#include <cstdint>
#include <vector>

struct HostileItemMessages
{
    std::vector<std::vector<std::uint8_t>> messages; // 0x9C and 0x9D, each whole
    std::vector<std::uint32_t> itemIds;              // the items they name
};
// Runs the server in process on the sample tables and frees it again; empty on a failure.
HostileItemMessages RecordHostileItemMessages(std::uint32_t playerId);
