// The records of the sprite cache: a cached direction group (SpriteRecord), the
// cache's entries with their two least-recently-used lists, and the graphics-hash
// node that finds a group by the words of its DrawRequest.
#pragma once

#include <cstdint>

#include "gfx/sprites/cel_data_header.h"
#include "gfx/sprites/cel_file.h"
#include "platform/sync.h"

struct AsyncRequest;
struct SpriteCacheEntry;
struct GfxHashNode;

// What one group counts against the budget before its data.
inline constexpr DWORD SPRITE_RECORD_BYTES = 184;
inline constexpr DWORD SPRITE_CACHE_ENTRIES = 5120;
inline constexpr DWORD GFX_HASH_BUCKETS = 8192;
// A prefetch never evicts entries used this recently.
inline constexpr DWORD SPRITE_PREFETCH_GRACE_MS = 15000;
// Frames of cached groups are at most this wide and high.
inline constexpr DWORD SPRITE_MAX_FRAME_SIDE = 256;

inline constexpr BYTE SPRITE_STATUS_FAILED = 0x1;
inline constexpr BYTE SPRITE_STATUS_PREFETCHED = 0x2;
inline constexpr BYTE SPRITE_STATUS_DECODING = 0x4;

struct SpriteRecord
{
    DWORD kind, mode, classId, token, component, style, modeCode, weaponClass;
    BYTE status;
    DWORD groupSize;
    DWORD firstDirection;
    DWORD directionSlots;
    DWORD framesPerDirection;
    DWORD framesReady;
    DWORD directionOffset[CEL_DATA_MAX_DIRECTIONS + 1];
    AsyncRequest* request;
    SpriteCacheEntry* entry;
    // Beside the record's own fields: how many directions the data holds, and the frames read
    // from it with their render blocks (set up on first use).
    DWORD directionsLoaded;
    CelFrame* frames;
    CelRenderBlock* renderBlocks;
};

inline constexpr DWORD SPRITE_ENTRY_PREFETCHED = 0x1;
inline constexpr DWORD SPRITE_ENTRY_BUSY = 0x2;

struct SpriteCacheEntry
{
    SpriteRecord* data;
    DWORD size;
    GfxHashNode* user;
    DWORD flags;
    DWORD lastUse;
    SpriteCacheEntry* next;
    SpriteCacheEntry* previous;
};

using SpriteCacheReleaseFn = void (*)(GfxHashNode* user);

struct SpriteCacheList
{
    SpriteCacheEntry* first;
    SpriteCacheEntry* last;
};

struct SpriteCache
{
    std::uint32_t pool;
    DWORD budget;
    DWORD used;
    DWORD count;
    SpriteCacheEntry* entries;
    SpriteCacheList usedList;     // drawn from, least recently used first
    SpriteCacheList prefetchList; // loaded ahead of use, oldest first
    SpriteCacheList freeList;
    SpriteCacheReleaseFn release;
    CRITICAL_SECTION lock;
};

struct GfxHashNode
{
    DWORD bucket;
    DWORD classKey;
    DWORD token, component, style, modeCode, weaponClass;
    DWORD groupIndex;
    SpriteRecord* record;
    SpriteCacheEntry* entry;
    GfxHashNode* previous;
    GfxHashNode* next;
};

struct GfxHash
{
    GfxHashNode* buckets[GFX_HASH_BUCKETS];
};
