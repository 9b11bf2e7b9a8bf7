// CRC-32 (the reflected 0xEDB88320 polynomial of zlib) in the library's calling
// form: the caller keeps the state and says with flags whether to start, feed
// or finish, so a file read in pieces gets the same CRC as one read whole.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t ZCRC32_START = 0x1;  // state = 0xFFFFFFFF
inline constexpr std::uint32_t ZCRC32_FEED = 0x2;   // run the bytes through the state
inline constexpr std::uint32_t ZCRC32_FINISH = 0x4; // state ^= 0xFFFFFFFF
inline constexpr std::uint32_t ZCRC32_WHOLE = ZCRC32_START | ZCRC32_FEED | ZCRC32_FINISH;

// Returns the resulting state, and stores it in *state when state is not null.
// Without ZCRC32_START the running value comes from *state (0 when state is null).
std::uint32_t ZCrc32(const void* data, std::uint32_t length, std::uint32_t* state, std::uint32_t flags);
