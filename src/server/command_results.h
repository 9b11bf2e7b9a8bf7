// What a client command's handler answers and the ranges the handlers share: below every
// library that handles commands (the players' dispatcher, items, social, trade, the town).
// The status is for tests and the callers' logs only; a refused command does nothing.
#pragma once

#include <cstdint>

#include "proto/message_lengths.h"

inline constexpr int CCMD_DONE = 0;
inline constexpr int CCMD_NOT_FOUND = 1;
inline constexpr int CCMD_OUT_OF_RANGE = 2;
inline constexpr int CCMD_REFUSED = 3;

inline constexpr std::int32_t CCMD_TARGET_RANGE = 50; // subtiles on each axis
inline constexpr std::int32_t CCMD_ITEM_RANGE = 10;

// The fixed length of a command id in the transport's table; 0 for variable or unknown ids.
inline int PlrMsgCommandLength(std::uint8_t id) { return ProtoClientFixedLength(id); }
