// Two read-only tables of 32 words that bit operations throughout the game read:
// entry i of the first is 1 << i, entry i of the second its complement.
#pragma once

#include <cstdint>

extern const std::uint32_t BitMaskTable[32];
extern const std::uint32_t InvBitMaskTable[32];
