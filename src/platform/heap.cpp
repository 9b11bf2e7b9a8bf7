// Allocation over the C library, plus the emulated heap and virtual-memory calls.
// The C allocator is thread-safe, so this layer takes no lock.
#include "platform/heap.h"

#include <cstdlib>

#include "platform/fatal.h"
#include "platform/win32/message_box.h"
#include "platform/process.h"

namespace
{
// Holds the two C library functions behind EmuMemAlloc. Both stay null until EmuHeapInit runs, and
// sEnsureAllocator tests only alloc, so the two pointers have to be set together.
struct HeapState
{
    void* (*alloc)(std::size_t) = nullptr;
    void* (*zeroAlloc)(std::size_t, std::size_t) = nullptr;
};
HeapState sHeapState;

void sEnsureAllocator()
{
    // Lets an allocation made before any explicit EmuHeapInit call, such as one from a static
    // constructor, still find its functions.
    if (!sHeapState.alloc)
        EmuHeapInit();
}
} // namespace

void EmuHeapInit()
{
    sHeapState.alloc = std::malloc;
    sHeapState.zeroAlloc = std::calloc;
}

void EmuHeapDestroy() {}

void* EmuMemAlloc(std::size_t size, DWORD flags)
{
    sEnsureAllocator();
    // A request for 0 bytes still yields a unique block.
    std::size_t n = size ? size : 1;
    if (flags & EMU_MEM_ZERO)
        return sHeapState.zeroAlloc(1, n);
    void* block = sHeapState.alloc(n);
    // The fill covers n bytes, so a request for 0 bytes has its single byte filled too.
    if (block && (flags & EMU_MEM_FILL))
        std::memset(block, EMU_MEM_FILL_BYTE, n);
    return block;
}

void EmuMemFree(void* block) { std::free(block); }

void* EmuMemRealloc(void* block, std::size_t size)
{
    sEnsureAllocator();
    // A size of 0 is raised to 1 because realloc with 0 may free the block. On failure the result
    // is null and the old block is still allocated.
    return std::realloc(block, size ? size : 1);
}

void* EmuMemAllocOrExit(std::size_t size, bool zero)
{
    void* block = EmuMemAlloc(size, zero ? EMU_MEM_ZERO : 0);
    if (!block)
    {
        MessageBox(0, "Out of Memory", "", MB_ICONWARNING);
        ExitProcess(0xFFFFFFFFu);
    }
    return block;
}

void* EmuHandleAlloc(std::size_t size) { return EmuMemAlloc(size, 0); }
void EmuHandleFree(void* block) { EmuMemFree(block); }

void* HeapAlloc(HANDLE, DWORD, std::size_t size) { return EmuMemAllocOrExit(size, false); }

BOOL HeapFree(HANDLE, DWORD, void* block)
{
    EmuMemFree(block);
    return TRUE;
}

HANDLE GetProcessHeap() { return 0; }

void* VirtualAlloc(void* address, std::size_t size, DWORD type, DWORD protection)
{
    // A reservation is already a full, usable block, which is why a later commit inside it can
    // simply hand the address back.
    if (!address && type == MEM_RESERVE && protection == PAGE_NOACCESS)
        return EmuMemAlloc(size, 0);
    if (!address && type == MEM_COMMIT && (protection == PAGE_READWRITE || protection == PAGE_EXECUTE_READWRITE))
        return EmuMemAlloc(size, 0);
    // Committing inside a reserved block changes nothing.
    if (address && type == MEM_COMMIT && protection == PAGE_READWRITE)
        return address;
    FatalErrorExit("bad parms to VirtualAlloc");
}

BOOL VirtualFree(void* address, std::size_t size, DWORD type)
{
    // Only a whole block can be released: size must be 0, and address must be the start that
    // VirtualAlloc returned, since it goes straight to free.
    if (!address || size != 0 || type != MEM_RELEASE)
        return FALSE;
    EmuMemFree(address);
    return TRUE;
}

BOOL VirtualUnlock(void*, std::size_t) { return TRUE; }
BOOL IsBadCodePtr(const void*) { return FALSE; }
BOOL IsBadReadPtr(const void*, std::size_t) { return FALSE; }
