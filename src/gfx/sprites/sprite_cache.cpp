// The sprite cache's requests: headers from the cel-data cache (gfx/unit_gfx.h), groups
// found through the graphics hash (gfx/gfx_hash.h) and held in entries
// (gfx/sprite_cache_entries.h), compressed groups decoded by gfx/sprite_decode.h as
// their bytes arrive. Frames read from a group are checked once, when first used; a group
// whose data does not hold what its header promised is marked failed, never trusted.
#include "gfx/sprites/sprite_cache.h"

#include <cstring>
#include <initializer_list>

#include "base/memory.h"
#include "gfx/gfx_hash.h"
#include "gfx/sprites/sprite_cache_entries.h"
#include "gfx/sprites/sprite_decode.h"
#include "gfx/unit_gfx.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/async_data.h"
#include "util/error_manager.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// One state for the process. The codec lock has its own flag beside `made`, so a repeated
// SpriteCacheInit does not take it twice and SpriteCacheFlush releases it only when held.
struct SpriteCacheState
{
    bool made;
    bool lockHeld;
    bool lowMemory;
    LONG runningDecodes;
    SpriteCache cache;
    GfxHash hash;
};
SpriteCacheState sSpriteState{};

// Lives on the stack of sOpenGroup and reaches sDecodeCallback as a plain address in the
// completion's first user word. The callback must therefore have finished before sOpenGroup
// returns.
struct SpriteDecodeContext
{
    const CelDataHeader* header;
    SpriteRecord* record;
    DWORD firstDirection;
    DWORD directionCount;
};

std::uint32_t sPool() { return sSpriteState.cache.pool; }

bool sFailed(const CelDataHeader* h) { return (h->status & CEL_DATA_STATUS_FAILED) != 0; }

// Handed to SpriteCacheCreate as the release function. sPrefetchGroup can evict an entry before
// sLink has given it a node, so a null node has to be tolerated.
void sReleaseNode(GfxHashNode* node)
{
    if (node)
        GfxHashRemove(sPool(), &sSpriteState.hash, node);
}

// Decodes a compressed group and puts the result in the completion as the replacement buffer. The
// record's offset table goes to the decoder too, because sSetupFrames later finds each direction
// in the data through it.
void sDecodeCallback(void* data, DWORD size, ZFILECOMPLETION* completion)
{
    SpriteCacheState& s = sSpriteState;
    auto* c = reinterpret_cast<AsyncCompletion*>(completion);
    auto* ctx = reinterpret_cast<SpriteDecodeContext*>(c->user[0]);
    SpriteRecord* rec = ctx->record;
    // Counts decodes in progress; SpriteCacheFreeOne reads the count to choose how it evicts.
    // Interlocked steps keep it right when decodes overlap on several threads.
    InterlockedIncrement(&s.runningDecodes);
    DWORD total = 0;
    BYTE* decoded =
        CodecDecodeDcc(static_cast<const BYTE*>(data), sPool(), size, ctx->header, rec->directionOffset,
                       ctx->firstDirection, ctx->directionCount, &total, ctx->header->name);
    InterlockedDecrement(&s.runningDecodes);
    rec->status &= BYTE(~SPRITE_STATUS_DECODING);
    // Passes the size the decoder reported, not the size of the compressed input.
    SpriteCacheGrowEntry(&s.cache, rec->entry, total, FALSE);
    // The failure goes on the header, which is shared by the file's groups, so later loads through
    // it open nothing. It also means a header can turn failed while sOpenGroup runs, and callers
    // must test it again afterwards.
    if (!decoded)
        const_cast<CelDataHeader*>(ctx->header)->status |= CEL_DATA_STATUS_FAILED;
    c->replacementBuffer = decoded;
    c->replacementSize = total;
}

// Class and mode are copied only on request: a record made for a failed header keeps them at zero.
void sCopyKeys(SpriteRecord* rec, const DrawRequest* r, bool withClass)
{
    rec->kind = r->kind;
    rec->token = r->token;
    rec->component = r->component;
    rec->style = r->style;
    rec->modeCode = r->modeCode;
    rec->weaponClass = r->weaponClass;
    if (withClass)
    {
        rec->classId = r->classId;
        rec->mode = r->mode;
    }
}

// Fills the record for directions first to end and opens its file request, read at once
// (decoded on arrival when compressed). False when the file cannot be opened.
bool sOpenGroup(SpriteRecord* rec, CelDataHeader* header, DWORD first, DWORD end, DWORD groupSize,
                const char* path)
{
    rec->groupSize = groupSize;
    rec->firstDirection = first;
    // One slot more than there are directions, for the offset where the last one ends; sFindFrame
    // subtracts it again.
    rec->directionSlots = header->directionCount + 1;
    rec->framesPerDirection = header->framesPerDirection;
    rec->directionsLoaded = end - first;
    // Rebases the offsets to the start of the group but keeps the file's direction numbers as
    // indexes. If directions 4 and 5 start at 1000 and 1400 and end at 1900, slots 4, 5 and 6
    // become 0, 400 and 900.
    for (DWORD d = first; d <= end; ++d)
        rec->directionOffset[d] = header->directionOffset[d] - header->directionOffset[first];
    const DWORD bytes = header->directionOffset[end] - header->directionOffset[first];
    // The read length is passed as a LONG, so a larger span would turn negative.
    if (bytes > 0x7FFFFFFFu)
        return false;
    SpriteDecodeContext ctx{header, rec, first, end - first};
    AsyncCompletion completion{};
    const bool compressed = (header->status & CEL_DATA_STATUS_COMPRESSED) != 0;
    if (compressed)
    {
        completion.header.function = sDecodeCallback;
        completion.user[0] = reinterpret_cast<std::uintptr_t>(&ctx);
        // Must be set before the open, because the callback clears it; set afterwards, it would
        // mark a finished decode as still running.
        rec->status |= SPRITE_STATUS_DECODING;
    }
    rec->request = AsyncDataOpen(sPool(), path, 0, header->directionOffset[first], LONG(bytes), nullptr,
                                 compressed ? &completion : nullptr, 0);
    // Clears the flag also when the callback did not run, for instance because the open failed.
    rec->status &= BYTE(~SPRITE_STATUS_DECODING);
    if (!rec->request)
        LogMessage("Sprite file vanished after its header was read: %s", path);
    return rec->request != nullptr;
}

// The directions a group loads, cut to the file's; false when it loads none.
bool sGroupDirections(const DrawRequest* r, const CelDataHeader* h, DWORD groupIndex, DWORD groupSize,
                      bool forLoad, DWORD* first, DWORD* end)
{
    const DWORD m = CelCmpMapDirection(r->direction, h->directionCount);
    // Computed in 64 bits so that the product cannot wrap. Group 1 of size 4 covers directions 4
    // up to, but not including, 8.
    std::uint64_t f = std::uint64_t{groupIndex} * groupSize, e = f + groupSize;
    if (forLoad)
    {
        // These exceptions hold for a load on demand only; a prefetch keeps the plain group range.
        // Missiles and flagged named sprites load just the direction asked for, as do monsters in
        // groups of one.
        const bool named =
            r->kind == DRAW_KIND_MISSILE || (r->kind == DRAW_KIND_NAMED && (r->flags & DRAW_FLAG_NAMED));
        if ((r->kind == DRAW_KIND_MONSTER && groupSize == 1) || named)
        {
            if (named && groupSize != 1)
                return false;
            f = m;
            e = m + 1;
        }
        else if (r->kind == DRAW_KIND_OBJECT)
            f = 0, e = 1;
        else if (r->kind == DRAW_KIND_ITEM)
            f = r->direction, e = f + 1;
    }
    // An item's direction is used unmapped and may lie beyond the file: direction 5 of a
    // one-direction file has its end cut to 1, and the next test refuses it.
    if (e > h->directionCount)
        e = h->directionCount;
    if (f >= e)
        return false;
    *first = DWORD(f);
    *end = DWORD(e);
    // Directions that hold no bytes count as nothing to load. The caller's range has been written
    // by then, so it means something only when this returns true.
    return h->directionOffset[*end] > h->directionOffset[*first];
}

// Makes the group findable and ties node, entry and record together: lookups go from node to
// record, SpriteCacheTouch needs the record's entry, and release needs the entry's node.
GfxHashNode* sLink(SpriteCacheEntry* entry, const DrawRequest* request, const CelDataHeader* header)
{
    GfxHashNode* node = GfxHashAdd(sPool(), &sSpriteState.hash, entry->data, request, header);
    node->entry = entry;
    entry->user = node;
    entry->data->entry = entry;
    return node;
}

// Turns a group's bytes into checked frame records, once per group. AsyncDataWait gives it the
// data, so a prefetched group still on its way is waited for here. The caller must have ruled out
// a failed header, a missing request and frames already set up.
bool sSetupFrames(const CelDataHeader* header, DrawRequest* request, SpriteRecord* rec)
{
    MX_CHECK(request && rec && rec->request && !sFailed(header) && !rec->framesReady);
    const DWORD count = rec->directionsLoaded * rec->framesPerDirection;
    const auto* data = static_cast<const BYTE*>(AsyncDataWait(rec->request));
    MX_CHECK(data);
    const DWORD size = AsyncDataGetData(rec->request);
    // At least one element is allocated, so a count of zero never asks for an empty block.
    auto* frames = static_cast<CelFrame*>(POOL_ALLOC(sPool(), sizeof(CelFrame) * (count ? count : 1), ZMEM_ZERO));
    auto* blocks =
        static_cast<CelRenderBlock*>(POOL_ALLOC(sPool(), sizeof(CelRenderBlock) * (count ? count : 1), ZMEM_ZERO));
    for (DWORD d = 0; d < rec->directionsLoaded; ++d)
    {
        // Each direction starts at its own offset; within it CelReadFrame moves `at` past the
        // record just read, so the frames are walked one after the other.
        DWORD at = rec->directionOffset[rec->firstDirection + d];
        for (DWORD f = 0; f < rec->framesPerDirection; ++f)
        {
            CelFrame& fr = frames[d * rec->framesPerDirection + f];
            if (!CelReadFrame(data, size, at, &fr, &at) || fr.orientation != 0 ||
                fr.width > SPRITE_MAX_FRAME_SIDE || fr.height > SPRITE_MAX_FRAME_SIDE)
            {
                LogMessage("Sprite refused: %s: frame %u of direction %u", header->name, f,
                           rec->firstDirection + d);
                // Nothing has been stored in the record yet, so freeing both arrays leaves no
                // dangling pointer. The failed mark makes later requests return early instead of
                // parsing the data again.
                POOL_FREE(sPool(), frames);
                POOL_FREE(sPool(), blocks);
                rec->status |= SPRITE_STATUS_FAILED;
                return false;
            }
            // Frames and render blocks share one index, so each frame owns the block at its own
            // position.
            fr.renderBlock = &blocks[d * rec->framesPerDirection + f];
        }
    }
    // The record receives the arrays only after every frame has passed, so sFindFrame cannot meet
    // a half-checked table.
    rec->frames = frames;
    rec->renderBlocks = blocks;
    rec->framesReady = 1;
    (void)request;
    return true;
}

const CelFrame* sFindFrame(DrawRequest* request, const SpriteRecord* rec)
{
    if (!rec || !rec->request || !rec->frames)
        return nullptr;
    // Written before the frame number is tested, so a caller that asked for a frame too many still
    // learns the count.
    request->framesPerDirection = rec->framesPerDirection;
    if (request->frame >= rec->framesPerDirection)
        return nullptr;
    const DWORD count = rec->directionSlots - 1;
    // Has to choose the direction the way sGroupDirections did for the load: 0 for objects, the
    // raw direction for items, the mapped one otherwise.
    const DWORD d = request->kind == DRAW_KIND_OBJECT ? 0
                    : request->kind == DRAW_KIND_ITEM ? request->direction
                                                      : CelCmpMapDirection(request->direction, count);
    if (d >= count || d < rec->firstDirection || d >= rec->firstDirection + rec->directionsLoaded)
        return nullptr;
    // Frames are stored relative to the group. With directions 4 to 7 loaded and 20 frames each,
    // direction 6 frame 3 is at (6 - 4) * 20 + 3 = 43.
    return &rec->frames[(d - rec->firstDirection) * rec->framesPerDirection + request->frame];
}

// Loads a group and waits for it. The entry is linked into the hash even when the load fails, so
// that the next request for it finds a record without usable data and returns at once instead of
// trying the file again.
BOOL sLoadGroup(DrawRequest* request, CelDataHeader* header, DWORD groupIndex, DWORD groupSize, const char* path,
                SpriteCacheEntry** made = nullptr)
{
    SpriteCacheState& s = sSpriteState;
    SpriteCacheEntry* entry = SpriteCacheAllocEntry(&s.cache, SPRITE_RECORD_BYTES, nullptr, FALSE);
    if (!entry)
        return FALSE;
    SpriteRecord* rec = entry->data;
    *rec = SpriteRecord{};
    // Must be set before sOpenGroup: the decode callback grows the entry through this pointer.
    rec->entry = entry;
    if (made)
        *made = entry;
    sCopyKeys(rec, request, !sFailed(header));
    DWORD first = 0, end = 0;
    bool loaded = false;
    if (!sFailed(header) && sGroupDirections(request, header, groupIndex, groupSize, true, &first, &end))
        loaded = sOpenGroup(rec, header, first, end, groupSize, path);
    sLink(entry, request, header);
    // The header is tested again because a decode inside sOpenGroup may have failed it. A nonzero
    // directionsLoaded without a load means the open was tried and did not work; zero means the
    // group had no directions, which is not marked as a failure.
    if (sFailed(header) || (!loaded && rec->directionsLoaded))
    {
        rec->status |= SPRITE_STATUS_FAILED;
        return FALSE;
    }
    if (!loaded || !sSetupFrames(header, request, rec))
        return FALSE;
    request->frameOut = sFindFrame(request, rec);
    return request->frameOut != nullptr;
}

// Starts a group's read without setting up its frames; SpriteCacheGetFrame does that when the
// group is first drawn.
BOOL sPrefetchGroup(DrawRequest* request, CelDataHeader* header, DWORD groupIndex, DWORD groupSize,
                    const char* path)
{
    SpriteCacheState& s = sSpriteState;
    SpriteCacheEntry* entry = SpriteCacheAllocEntry(&s.cache, SPRITE_RECORD_BYTES, nullptr, TRUE);
    if (!entry)
        return FALSE;
    SpriteRecord* rec = entry->data;
    *rec = SpriteRecord{};
    rec->entry = entry;
    sCopyKeys(rec, request, false);
    if (!sFailed(header))
    {
        sCopyKeys(rec, request, true);
        DWORD first = 0, end = 0;
        // Monster files in groups of one are left out when they have several directions: the plain
        // group range used here need not be the direction that a load on demand would pick.
        if ((request->kind == DRAW_KIND_MONSTER && groupSize == 1 && header->directionCount > 1) ||
            !sGroupDirections(request, header, groupIndex, groupSize, false, &first, &end) ||
            !sOpenGroup(rec, header, first, end, groupSize, path))
        {
            // Unlike sLoadGroup, this drops the entry before it is linked, so no trace stays in
            // the hash and a later request starts afresh.
            SpriteCacheEvict(&s.cache, entry, TRUE);
            return FALSE;
        }
        SpriteCacheGrowEntry(&s.cache, entry, header->directionOffset[end] - header->directionOffset[first], TRUE);
    }
    sLink(entry, request, header);
    // Reached with a header that was failed before or that the decode has just failed. The node
    // stays and carries the mark, which SpriteCachePreload reports to its caller.
    if (sFailed(header))
    {
        rec->status |= SPRITE_STATUS_FAILED;
        return FALSE;
    }
    // sForEachPending looks for this mark, so only groups started here count as pending loads;
    // those of sLoadGroup do not.
    rec->status |= SPRITE_STATUS_PREFETCHED;
    return TRUE;
}

// After a hit in the first group, brings in the second one, by prefetch or by a full load. It
// changes the request's direction and leaves it changed; only frameOut is put back.
void sPreloadNextGroup(DrawRequest* request, DWORD groupIndex, DWORD groupSize, CelDataHeader* header, char* name,
                       char* path, BOOL prefetch, SpriteCacheEntry* current)
{
    // The extra conditions bind players alone; other kinds go straight on to the group test.
    if (request->kind == DRAW_KIND_PLAYER && (!(request->flags & DRAW_FLAG_PRELOAD_SECOND) || request->mode == 0 ||
                                              request->mode == 17 || sSpriteState.lowMemory))
        return;
    if (groupIndex != 0 || groupSize < 2)
        return;
    const DWORD dc = header->directionCount;
    // Turns a file direction into one of the game's 64, since the hash is searched with game
    // directions: direction 2 of 8 becomes 2 * 64 / 8 = 16.
    request->direction = dc < 2 ? 1 : CelCmpGetSecondGroupDirection(groupSize, 2 * groupSize) * 64 / dc;
    DWORD index = 0, size = 0;
    // Nothing to do when the group is already known, even as a failed one. On a miss the call
    // still reports the group's index and size, which the load below needs.
    if (GfxHashFind(&sSpriteState.hash, request, &index, &size, header))
        return;
    // Only files of 8 or 16 directions have a second group to reach this way.
    if (index != 1 || size < 2)
        return;
    if (!path[0] && (!SpriteCacheBuildCelName(request, name) || !SpriteCacheBuildPath(request, path, name)))
        return;
    // The frame found for the caller stays the caller's, and its group stays in the cache
    // while the next one takes room: busy entries are never evicted.
    const CelFrame* keep = request->frameOut;
    SpriteCache* cache = &sSpriteState.cache;
    // Remembered so that a busy mark set earlier by someone else survives this function.
    const bool wasBusy = current && (current->flags & SPRITE_ENTRY_BUSY);
    if (current)
    {
        EnterCriticalSection(&cache->lock);
        current->flags |= SPRITE_ENTRY_BUSY;
        LeaveCriticalSection(&cache->lock);
    }
    if (prefetch)
        sPrefetchGroup(request, header, index, size, path);
    else
        sLoadGroup(request, header, index, size, path);
    if (current && !wasBusy)
    {
        EnterCriticalSection(&cache->lock);
        current->flags &= ~SPRITE_ENTRY_BUSY;
        LeaveCriticalSection(&cache->lock);
    }
    // sLoadGroup points frameOut at the next group's frame, which the caller did not ask for.
    request->frameOut = keep;
}
} // namespace

// May be called again to rebuild the cache with new budgets. A memoryFigure of zero means that the
// machine's physical memory, less a reserve, decides whether memory is low; that in turn only
// stops the second-group preload for players.
void SpriteCacheInit(std::uint32_t pool, DWORD spriteBudget, DWORD celDataBudget, DWORD memoryFigure)
{
    SpriteCacheState& s = sSpriteState;
    if (!s.lockHeld)
    {
        CodecLockInit();
        s.lockHeld = true;
    }
    DWORD figure = memoryFigure;
    if (!figure)
    {
        const SystemInfo* info = ErrorManagerGetSystemInfo();
        MX_CHECK(info);
        figure = info->physicalMemory - SPRITE_CACHE_RESERVED_MEMORY;
    }
    s.lowMemory = figure < SPRITE_CACHE_LOW_MEMORY;
    // The old entries go before the hash is cleared: evicting them unlinks their nodes.
    if (s.made)
    {
        SpriteCacheShutdown(&s.cache);
        s.made = false;
    }
    CelDataCacheCreate(pool ? pool : SPRITE_CACHE_NO_POOL, celDataBudget);
    GfxHashClear(&s.hash);
    SpriteCacheCreate(&s.cache, pool, spriteBudget, sReleaseNode);
    s.made = true;
    // Registers the address of the pool field, not its value. The state is static, so the address
    // stays valid until SpriteCacheFlush withdraws it with a null.
    MemSetSpriteCachePoolWord(&s.cache.pool);
}

bool SpriteCacheIsReady() { return sSpriteState.made; }

void SpriteCacheFlush(BOOL)
{
    // Our pools have no bulk free: a flush without free would leak, so both release.
    SpriteCacheState& s = sSpriteState;
    // Entries go first, because releasing them removes their nodes from the hash that is cleared
    // below. After a flush, requests without a cel file need SpriteCacheInit again.
    if (s.made)
    {
        SpriteCacheShutdown(&s.cache);
        s.made = false;
        MemSetSpriteCachePoolWord(nullptr);
    }
    CelDataCacheDestroy(TRUE);
    GfxHashClear(&s.hash);
    if (s.lockHeld)
    {
        CodecLockRelease();
        s.lockHeld = false;
    }
}

// Finds the frame for a request, loading its group if need be. A request with its own cel file is
// answered without the cache and works before SpriteCacheInit. With pollOnly, TRUE for a cached
// group means only that its data has arrived: frameOut stays null.
BOOL SpriteCacheGetFrame(DrawRequest* request, BOOL pollOnly, BOOL prefetchNext)
{
    SpriteCacheState& s = sSpriteState;
    if (!request)
        return FALSE;
    request->frameOut = nullptr;
    if (request->celFile)
    {
        // Frame and direction come from game data, which need not match the file.
        if (request->direction >= CEL_DIRECTIONS || !request->celFile->frames ||
            request->frame >= request->celFile->framesPerDirection)
            return FALSE;
        request->frameOut = CelCmpGetFrame(request);
        return TRUE;
    }
    MX_CHECK(s.made);
    if (request->direction >= CEL_DIRECTIONS)
        return FALSE;
    char path[GFX_PATH_SIZE], name[CEL_DATA_NAME_SIZE];
    CelDataHeader* header = SpriteCacheGetCelHeader(request, path, name);
    if (!header)
        return FALSE;
    DWORD index = 0, size = 0;
    GfxHashNode* node = GfxHashFind(&s.hash, request, &index, &size, header);
    bool laterReady = false;
    // The request falls in a later group. If that group's data is not there yet, the request is
    // turned to a direction of the first group, so that something can be drawn without waiting for
    // the later one.
    if (size >= 2 && index != 0)
    {
        // A known group without a request has failed or was cancelled; it ends here and does not
        // fall back to the first group.
        if (node && (!node->record || !node->record->request))
            return FALSE;
        if (node && AsyncDataPoll(node->record->request))
            laterReady = true;
        else if (!sFailed(header))
        {
            const DWORD dc = header->directionCount;
            // Direction 20 in a 16-direction file is file direction 20 * 16 / 64 = 5. If the
            // conversion answers 4, the request becomes 4 * 64 / 16 = 16, and the second lookup
            // replaces node, index and size to match.
            const DWORD i = CelCmpConvertDirection(request->direction * dc / 64, dc, size,
                                                   request->flags & DRAW_FLAG_SECOND_COLUMN);
            request->direction = dc < 2 ? 1 : i * 64 / dc;
            node = GfxHashFind(&s.hash, request, &index, &size, header);
        }
    }
    if (!node)
    {
        // A poll never starts a load.
        if (pollOnly)
            return FALSE;
        if (!path[0] && !SpriteCacheBuildPath(request, path, name))
            return FALSE;
        SpriteCacheEntry* entry = nullptr;
        const BOOL found = sLoadGroup(request, header, index, size, path, &entry);
        if (found)
            sPreloadNextGroup(request, index, size, header, name, path, prefetchNext, entry);
        return found;
    }
    SpriteRecord* rec = node->record;
    if (!rec || (rec->status & SPRITE_STATUS_FAILED) || !rec->request)
        return FALSE;
    // Returns before the touch, so polling does not count as using the group.
    if (pollOnly)
        return AsyncDataPoll(rec->request) ? TRUE : FALSE;
    SpriteCacheTouch(&s.cache, rec->entry);
    // A prefetched group gets its frames here on first use; this waits if the bytes are still on
    // their way.
    if (!rec->framesReady && !sSetupFrames(header, request, rec))
        return FALSE;
    request->frameOut = sFindFrame(request, rec);
    if (!request->frameOut)
        return FALSE;
    // Drawing from the first group is the cue to fetch the second, so that a later turn finds it
    // ready.
    if (index == 0 && size >= 2 && !laterReady)
    {
        if (!path[0] && !SpriteCacheBuildPath(request, path, name))
            return FALSE;
        sPreloadNextGroup(request, index, size, header, name, path, prefetchNext, rec->entry);
    }
    return TRUE;
}

// Starts loading a group without waiting for its frames. TRUE also covers a group that is already
// known, even a failed one; the failure shows only in the request's stateFlags.
BOOL SpriteCachePreload(DrawRequest* request)
{
    SpriteCacheState& s = sSpriteState;
    MX_CHECK(request);
    if (request->celFile)
        return SpriteCacheGetFrame(request, FALSE, FALSE);
    MX_CHECK(s.made);
    if (request->direction >= CEL_DIRECTIONS)
        return FALSE;
    char path[GFX_PATH_SIZE], name[CEL_DATA_NAME_SIZE];
    CelDataHeader* header = SpriteCacheGetCelHeader(request, path, name);
    if (!header)
        return FALSE;
    DWORD index = 0, size = 0;
    GfxHashNode* node = GfxHashFind(&s.hash, request, &index, &size, header);
    // Like SpriteCacheGetFrame, this rewrites the request's direction, so the caller's request may
    // come back pointing at the first group.
    if (!node && index != 0 && size >= 2 && !sFailed(header))
    {
        // A later group is preloaded through the first one, which must come first anyway.
        const DWORD dc = header->directionCount;
        const DWORD i = CelCmpConvertDirection(request->direction * dc / 64, dc, size,
                                               request->flags & DRAW_FLAG_SECOND_COLUMN);
        request->direction = dc < 2 ? 1 : i * 64 / dc;
        node = GfxHashFind(&s.hash, request, &index, &size, header);
    }
    if (node)
    {
        if (node->record && (node->record->status & SPRITE_STATUS_FAILED))
            request->stateFlags |= DRAW_STATE_PRELOAD_FAILED;
        return TRUE;
    }
    if (!path[0] && !SpriteCacheBuildPath(request, path, name))
        return FALSE;
    return sPrefetchGroup(request, header, index, size, path);
}

namespace
{
// Calls fn for prefetched records that have not failed and whose data has not arrived. The next
// entry is read after fn returns, so fn may change the record but must not evict or unlink its
// entry.
template <typename Fn>
void sForEachPending(Fn fn)
{
    SpriteCacheState& s = sSpriteState;
    if (!s.made)
        return;
    for (SpriteCacheList* list : {&s.cache.usedList, &s.cache.prefetchList})
        for (SpriteCacheEntry* e = list->first; e; e = e->next)
        {
            SpriteRecord* r = e->data;
            if (r && (r->status & SPRITE_STATUS_PREFETCHED) && !(r->status & SPRITE_STATUS_FAILED) && r->request &&
                !AsyncDataPoll(r->request))
                fn(r);
        }
}
} // namespace

BOOL SpriteCacheIsLoadPending(DWORD kind, DWORD mode, DWORD classId)
{
    BOOL pending = FALSE;
    sForEachPending(
        [&](SpriteRecord* r)
        {
        if (r->kind == kind && r->mode == mode && r->classId == classId)
            pending = TRUE;
    });
    return pending;
}

DWORD SpriteCacheCountPendingLoads()
{
    DWORD n = 0;
    sForEachPending([&](SpriteRecord*) { ++n; });
    return n;
}

// Drops the requests but keeps entries and hash nodes. With the request null, sForEachPending
// passes these records over and SpriteCacheGetFrame returns FALSE for them as long as they stay
// cached.
void SpriteCacheCancelPendingLoads()
{
    sForEachPending(
        [](SpriteRecord* r)
        {
        AsyncDataFree(r->request);
        r->request = nullptr;
    });
}

// Evicts one entry of the cache's choosing and returns the bytes gained: usage falling from 5000
// to 3800 gives 1200. The last argument to SpriteCacheEvict is true only while no decode is
// running. Zero means no cache or nothing evicted.
DWORD SpriteCacheFreeOne()
{
    SpriteCacheState& s = sSpriteState;
    if (!s.made)
        return 0;
    const DWORD before = SpriteCacheGetMemoryUsed();
    if (!SpriteCacheEvict(&s.cache, nullptr, s.runningDecodes == 0))
        return 0;
    return before - SpriteCacheGetMemoryUsed();
}

DWORD SpriteCacheGetMemoryUsed()
{
    SpriteCacheState& s = sSpriteState;
    if (!s.made)
        return 0;
    EnterCriticalSection(&s.cache.lock);
    const DWORD used = s.cache.used;
    LeaveCriticalSection(&s.cache.lock);
    return used;
}

DWORD SpriteCacheGetMemorySize() { return sSpriteState.made ? sSpriteState.cache.budget : 0; }

// Returns the address even when no cache has been made, so callers should ask SpriteCacheIsReady
// before using the contents.
SpriteCache* SpriteCacheGetRecord() { return &sSpriteState.cache; }

DWORD SpriteCacheGetEntryCount() { return sSpriteState.made ? sSpriteState.cache.count : 0; }
