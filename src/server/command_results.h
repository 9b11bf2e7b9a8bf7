// What a client command's handler answers and the ranges the handlers share: below every
// library that handles commands (the players' dispatcher, items, social, trade, the town).
// The status is for tests and the callers' logs only; a refused command does nothing.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/message_lengths.h"

inline constexpr int CCMD_DONE = 0;
inline constexpr int CCMD_NOT_FOUND = 1;
inline constexpr int CCMD_OUT_OF_RANGE = 2;
inline constexpr int CCMD_REFUSED = 3;

inline constexpr std::int32_t CCMD_TARGET_RANGE = 50; // subtiles on each axis
inline constexpr std::int32_t CCMD_ITEM_RANGE = 10;

// The fixed length of a command id in the transport's table; 0 for variable or unknown ids.
inline int PlrMsgCommandLength(std::uint8_t id) { return ProtoClientFixedLength(id); }

// A fixed command without fields: its size is the transport's measure of its id.
inline bool CCmdSized(const std::uint8_t* p, int size)
{
    return p && size > 0 && size == PlrMsgCommandLength(p[0]);
}

// A fixed command read into its field list: false unless the size is the transport's measure
// of the id and of the list both, so no field is read from past the command.
template <class M>
bool CCmdRead(const std::uint8_t* p, int size, M& m)
{
    return CCmdSized(p, size) && static_cast<std::size_t>(size) == ProtoFixedSize<M>() &&
           ProtoDecode(p, static_cast<std::size_t>(size), m);
}
