// The utility library's allocation wrappers: every allocation names its source
// file and line and ends in the base library's tracked allocator. A pool is an
// opaque 32-bit value with no storage of its own; callers keep it and hand it back.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t MEM_LARGE_BLOCK = 0x10000000;
// The marker the sprite cache keeps as its pool word when it was started with pool 0.
inline constexpr std::uint32_t SPRITE_CACHE_NO_POOL = 0xDEADD0D0;

void* MemAlloc(std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags);
int MemFree(void* block, const char* file, std::int32_t line, std::uint32_t flags);
void* PoolAlloc(std::uint32_t pool, std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags);
int PoolFree(std::uint32_t pool, void* block, const char* file, std::int32_t line, std::uint32_t flags);
void* MemRealloc(std::uint32_t pool, void* block, std::uint32_t size, const char* file, std::int32_t line,
                 std::uint32_t flags);

std::uint32_t MemStubReturnZero(std::uint32_t, const char*, std::uint32_t, std::uint32_t);
void MemStubShutdown(std::uint32_t pool);
void MemStubNoOp1();
void MemStubNoOp2();
std::uint32_t MemStubReturnZero2();

// The sprite cache (graphics) tells this unit its pool word when it starts, so that its
// allocations are marked as large blocks; until then no pool matches.
void MemSetSpriteCachePoolWord(const std::uint32_t* poolWord);

#define MEM_ALLOC(size, flags) MemAlloc(static_cast<std::uint32_t>(size), __FILE__, __LINE__, (flags))
#define MEM_FREE(block) MemFree((block), __FILE__, __LINE__, 0)
#define POOL_ALLOC(pool, size, flags)                                                                             \
    PoolAlloc((pool), static_cast<std::uint32_t>(size), __FILE__, __LINE__, (flags))
#define POOL_FREE(pool, block) PoolFree((pool), (block), __FILE__, __LINE__, 0)
