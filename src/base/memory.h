// The base library's allocator: every allocation names the source file and
// line that asked for it, so a failed allocation can say where it came from.
// Blocks carry no header of their own; they are the heap's blocks.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t ZMEM_ZERO = 0x8;           // zero-fill the block
inline constexpr std::uint32_t ZMEM_NO_MOVE = 0x10;       // ZMemReAlloc: an existing block must not move
inline constexpr std::uint32_t ZMEM_HEAP_HINT = 0x10000000; // passed on to the heap; changes nothing

void* ZMemAlloc(std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags);
int ZMemFree(void* block, const char* file, std::int32_t line, std::uint32_t flags);
void* ZMemReAlloc(void* block, std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags);
void ZMemReportFailure(const char* name, std::int32_t line, std::uint32_t size);

#define ZALLOC(size, flags) ZMemAlloc(static_cast<std::uint32_t>(size), __FILE__, __LINE__, (flags))
#define ZFREE(block) ZMemFree((block), __FILE__, __LINE__, 0)
#define ZREALLOC(block, size, flags) ZMemReAlloc((block), static_cast<std::uint32_t>(size), __FILE__, __LINE__, (flags))
