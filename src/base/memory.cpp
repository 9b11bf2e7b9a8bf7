// Tracked allocation over the emulation's heap, and the program's global
// operator new and delete, which come through here too.
#include "base/memory.h"

#include <cstdio>
#include <new>

#include "base/error.h"
#include "platform/heap.h"
#include "platform/process.h"

namespace
{
constexpr const char* kCoreSource = "ZelkoMac/Zelko Mac/SOURCE/ZELKO";

// Read from the preferences once at start-up; no allocation path depends on them.
struct MemDebugState
{
    DWORD debugMemory = 0;
    DWORD protectMemory = 0;
    BYTE loaded = 0;
    ZMemOptionReader reader = nullptr;
};
constinit MemDebugState sMemDebugState;

DWORD sHeapFlags(std::uint32_t flags)
{
    DWORD heap = (flags & ZMEM_ZERO) ? EMU_MEM_ZERO : 0;
    heap |= (flags >> 18) & 0x400;
    return heap;
}
} // namespace

void* ZMemAlloc(std::uint32_t size, const char* file, std::int32_t line, std::uint32_t flags)
{
    void* block = EmuMemAlloc(size, sHeapFlags(flags));
    if (block)
        return block;
    if (!file || !*file)
        ZMemReportFailure("ZMemAlloc()", -1, size);
    else
        ZMemReportFailure(file, line, size);
    return nullptr;
}

int ZMemFree(void* block, const char*, std::int32_t, std::uint32_t)
{
    EmuMemFree(block);
    return 1;
}

void* ZMemReAlloc(void* block, std::uint32_t size, const char*, std::int32_t, std::uint32_t flags)
{
    // Blocks never grow in place, so a block that must not move cannot be resized.
    if (block && (flags & ZMEM_NO_MOVE))
        return nullptr;
    return EmuMemRealloc(block, size);
}

void ZMemReportFailure(const char* name, std::int32_t line, std::uint32_t size)
{
    char text[ZMEM_FAILURE_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(size));
    ZErrDisplay(ERROR_NOT_ENOUGH_MEMORY, name, line, text, false, 1);
    // Also when the user broke into the debugger: a failed allocation never goes on.
    ExitProcess(1);
}

void ZMemSetOptionReader(ZMemOptionReader reader) { sMemDebugState.reader = reader; }

int ZMemLoadDebugOptions()
{
    if (sMemDebugState.loaded)
        return sMemDebugState.loaded;
    int protect = 0;
    if (ZMemOptionReader read = sMemDebugState.reader)
    {
        read("Debug Memory", &sMemDebugState.debugMemory);
        protect = read("Protect Memory", &sMemDebugState.protectMemory);
    }
    sMemDebugState.loaded = 1;
    return protect;
}

int ZMemResetDebug()
{
    sMemDebugState.loaded = 0;
    return 1;
}

void ZMemGetDebugOptions(DWORD* debugMemory, DWORD* protectMemory)
{
    if (debugMemory)
        *debugMemory = sMemDebugState.debugMemory;
    if (protectMemory)
        *protectMemory = sMemDebugState.protectMemory;
}

void* operator new(std::size_t size)
{
    // Sizes are 32-bit here; a larger request must fail, not shrink.
    if (size > 0xFFFFFFFFu)
        throw std::bad_alloc();
    if (void* p = ZMemAlloc(static_cast<std::uint32_t>(size), kCoreSource, 35, 0))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        throw std::bad_alloc();
    if (void* p = ZMemAlloc(static_cast<std::uint32_t>(size), kCoreSource, 50, 0))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    if (p)
        ZMemFree(p, kCoreSource, 40, 0);
}

void operator delete[](void* p) noexcept
{
    if (p)
        ZMemFree(p, kCoreSource, 46, 0);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }

// The no-throw forms come through here too, so that every block is freed by the allocator that made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (size > 0xFFFFFFFFu)
        return nullptr;
    return ZMemAlloc(static_cast<std::uint32_t>(size), kCoreSource, 35, 0);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (size > 0xFFFFFFFFu)
        return nullptr;
    return ZMemAlloc(static_cast<std::uint32_t>(size), kCoreSource, 50, 0);
}

void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete[](p); }
