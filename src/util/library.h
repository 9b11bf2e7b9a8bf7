// The utility library's start: the program folder becomes the archive unit's
// base folder, and the base library's options are set.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t UTIL_STREAM_CHUNK = 32768;

// The first argument is not consulted; the second is the order of queued disk reads.
void UtilLibraryInit(std::uint32_t ignored, std::uint32_t seekOrdering);
