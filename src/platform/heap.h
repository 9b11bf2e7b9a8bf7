// The one allocation layer under the Win32 emulation and the base allocator,
// with the emulated heap and virtual-memory calls and the block operations.
#pragma once

#include <cstring>

#include "platform/win32/win32_types.h"

inline constexpr DWORD EMU_MEM_ZERO = 0x100;  // zero the block
inline constexpr DWORD EMU_MEM_FILL = 0x4000; // fill with 0xEE unless zeroing
inline constexpr BYTE EMU_MEM_FILL_BYTE = 0xEE;

void EmuHeapInit();
void EmuHeapDestroy();

void* EmuMemAlloc(std::size_t size, DWORD flags);
void EmuMemFree(void* block);
void* EmuMemRealloc(void* block, std::size_t size);

// The allocation that stops on failure: "Out of Memory", then ExitProcess(0xFFFFFFFF).
void* EmuMemAllocOrExit(std::size_t size, bool zero);

// Relocatable blocks of the platform; here plain blocks, since nothing moves them.
void* EmuHandleAlloc(std::size_t size);
void EmuHandleFree(void* block);

void* HeapAlloc(HANDLE heap, DWORD flags, std::size_t size);
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
HANDLE GetProcessHeap();

inline constexpr DWORD MEM_COMMIT = 0x1000;
inline constexpr DWORD MEM_RESERVE = 0x2000;
inline constexpr DWORD MEM_RELEASE = 0x8000;
inline constexpr DWORD PAGE_NOACCESS = 0x01;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;

void* VirtualAlloc(void* address, std::size_t size, DWORD type, DWORD protection);
BOOL VirtualFree(void* address, std::size_t size, DWORD type);
BOOL VirtualUnlock(void* address, std::size_t size);
BOOL IsBadCodePtr(const void* p);
BOOL IsBadReadPtr(const void* p, std::size_t size);

inline void ZeroMemory(void* destination, std::size_t length) { std::memset(destination, 0, length); }
inline void FillMemory(void* destination, std::size_t length, BYTE value)
{
    std::memset(destination, value, length);
}
inline void CopyMemory(void* destination, const void* source, std::size_t length)
{
    std::memcpy(destination, source, length);
}
inline void MoveMemory(void* destination, const void* source, std::size_t length)
{
    std::memmove(destination, source, length);
}
