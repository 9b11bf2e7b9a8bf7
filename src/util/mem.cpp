// Allocation wrappers over the base allocator; they add only the large-block
// flag for the sprite cache's pool.
#include "util/mem.h"

#include <atomic>

#include "base/memory.h"

namespace
{
struct MemState
{
    // This holds the address of the pool word, not its value, so PoolAlloc compares against
    // whatever the word contains at that moment. The word must therefore stay readable while it is
    // registered.
    std::atomic<const std::uint32_t*> spriteCachePoolWord{nullptr};
};
MemState sMemState;
} // namespace

void* MemAlloc(std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags)
{
    return ZMemAlloc(size, file, line, flags);
}

int MemFree(void* block, const char* file, std::int32_t line, std::uint32_t flags)
{
    return ZMemFree(block, file, line, flags);
}

void* PoolAlloc(std::uint32_t pool, std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags)
{
    // The acquire load pairs with the release store in MemSetSpriteCachePoolWord: a thread that
    // sees the pointer also sees what was written to the word before it was registered.
    const std::uint32_t* sprite = sMemState.spriteCachePoolWord.load(std::memory_order_acquire);
    if (sprite && pool == *sprite)
        flags |= MEM_LARGE_BLOCK;
    return ZMemAlloc(size, file, line, flags);
}

// The pool is ignored, since the block alone is enough for the base allocator to free it.
int PoolFree(std::uint32_t, void* block, const char* file, std::int32_t line, std::uint32_t flags)
{
    return ZMemFree(block, file, line, flags);
}

void* MemRealloc(std::uint32_t, void* block, std::uint32_t size, const char* file, std::int32_t line,
                 std::uint32_t flags)
{
    return ZMemReAlloc(block, size, file, line, flags);
}

std::uint32_t MemStubReturnZero(std::uint32_t, const char*, std::uint32_t, std::uint32_t) { return 0; }
void MemStubShutdown(std::uint32_t) {}
void MemStubNoOp1() {}
void MemStubNoOp2() {}
std::uint32_t MemStubReturnZero2() { return 0; }

// Passing null turns the matching off again, and PoolAlloc then leaves the caller's flags
// unchanged.
void MemSetSpriteCachePoolWord(const std::uint32_t* poolWord)
{
    sMemState.spriteCachePoolWord.store(poolWord, std::memory_order_release);
}
