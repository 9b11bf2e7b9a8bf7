// Pieces the two halves of the item stream share.
#pragma once

#include <cstdint>

struct BitBuffer;
struct StatList;
struct Unit;

// Writes the value limited to its field (no limit for 32 bits); nothing for 0 bits.
void ItemStreamPut(BitBuffer* b, std::uint32_t value, int bits);
// The item's property list of the state (flag 0x40), made, linked and given the state
// when missing; the item gets its own extended list first when it has none.
StatList* ItemStreamOwnList(Unit* item, std::uint32_t state, std::uint32_t flags);
