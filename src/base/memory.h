// The base library's allocator: every allocation names the source file and
// line that asked for it, so a failed allocation can say where it came from.
// Blocks carry no header of their own; they are the heap's blocks.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t ZMEM_ZERO = 0x8;             // zero-fill the block
inline constexpr std::uint32_t ZMEM_NO_MOVE = 0x10;         // ZMemReAlloc: an existing block must not move
inline constexpr std::uint32_t ZMEM_HEAP_HINT = 0x10000000; // passed on to the heap; changes nothing

void* ZMemAlloc(std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags);
int ZMemFree(void* block, const char* file, std::int32_t line, std::uint32_t flags);
void* ZMemReAlloc(void* block, std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags);
// Shows and records the failure, then ends the process with exit code 1.
void ZMemReportFailure(const char* name, std::int32_t line, std::uint32_t size);
inline constexpr std::size_t ZMEM_FAILURE_TEXT_SIZE = 256;

// Reads one value of the preference key "Internal"; nonzero when it was there. Start-up
// installs it, so this unit needs no preferences of its own; without one nothing is read.
using ZMemOptionReader = int (*)(const char* valueName, std::uint32_t* value);
void ZMemSetOptionReader(ZMemOptionReader reader);
// The memory debug options "Debug Memory" and "Protect Memory", through the reader.
// Nonzero when they were loaded before or "Protect Memory" was read.
int ZMemLoadDebugOptions();
// Forgets that the options were loaded; returns 1.
int ZMemResetDebug();
void ZMemGetDebugOptions(std::uint32_t* debugMemory, std::uint32_t* protectMemory);

#define ZALLOC(size, flags) ZMemAlloc(static_cast<std::uint32_t>(size), __FILE__, __LINE__, (flags))
#define ZFREE(block) ZMemFree((block), __FILE__, __LINE__, 0)
#define ZREALLOC(block, size, flags)                                                                              \
    ZMemReAlloc((block), static_cast<std::uint32_t>(size), __FILE__, __LINE__, (flags))
