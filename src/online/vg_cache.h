// The cache archive "Vossgard Cache" in the data folder: files the service delivers, kept between
// runs with their file time, a keep-until time and an expiry time. Any damage found makes it start
// over empty. Every call is safe from any thread (one recursive lock).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t VG_CACHE_MAX_FILE = 16u * 1024u * 1024u; // larger files are refused
inline constexpr std::uint32_t VG_CACHE_MAX_BLOCKS = 1024;
inline constexpr std::uint32_t VG_CACHE_HEADER_SIZE = 44;
inline constexpr std::uint32_t VG_CACHE_ENTRY_SIZE = 324;
inline constexpr std::uint32_t VG_CACHE_DATA_START = 32812;
inline constexpr std::uint32_t VG_CACHE_CHECKED_SIZE = 10485760; // larger archives start over unchecked

// Opens (or reopens) the archive in the data folder, checking it and rebuilding it when needed.
void VgCacheOpen();
// The same at a host path of the caller's (tools and tests).
void VgCacheOpenPath(const char* posixPath);
void VgCacheClose();
int VgCacheIsOpen();
// The archive's host path ("" when none was opened yet).
void VgCachePath(char* buffer, std::size_t size);

// 1 and a buffer the caller frees with VgFreeBuffer; 0 with the outputs zeroed otherwise.
int VgCacheRead(const char* name, std::uint64_t* fileTime, void** buffer, std::uint32_t* size);
// 1 when stored.
int VgCacheWrite(const char* name, const void* data, std::uint32_t size, std::uint64_t fileTime,
                 std::uint32_t keepSeconds, std::uint32_t expirySeconds);
int VgFreeBuffer(void* buffer);
// Frees the name's blocks in memory only; the tables reach the disk with the next write.
void VgCacheRemoveName(const char* name);
// IEEE 802.3 CRC-32; 0 for length 0.
std::uint32_t VgCrc32(const void* data, std::uint32_t length);

// Calls visit for every stored file (name, file size), in block order; returns how many.
int VgCacheList(void (*visit)(const char* name, std::uint32_t size, void* context), void* context);

// The FILETIME now plus seconds (unsigned, so 0xFFFFFFFF lies ~136 years ahead).
std::uint64_t VgCacheTimeIn(std::uint32_t seconds);
// Moves the cache's clock by seconds (tests of keep-until and expiry times).
void VgCacheShiftClock(std::int64_t seconds);
