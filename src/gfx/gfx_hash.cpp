// The graphics hash over 8,192 buckets. Its nodes own their group's frames and file
// request, so removing a node is what gives a cached group's memory back.
#include "gfx/gfx_hash.h"

#include "base/memory.h"
#include "base/strings.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/async_data.h"
#include "util/mem.h"

namespace
{
// Decides whether GfxHashKey hashes the name string or sums the name words, and whether
// GfxHashFind compares the class key. A named graphic without its flag goes by the words.
bool sKeyedByName(const DrawRequest* r)
{
    return r->kind == DRAW_KIND_MISSILE || r->kind == DRAW_KIND_ITEM ||
           (r->kind == DRAW_KIND_NAMED && (r->flags & DRAW_FLAG_NAMED));
}

DWORD sClassKey(const DrawRequest* r)
{
    if (r->kind == DRAW_KIND_MISSILE || r->kind == DRAW_KIND_ITEM)
        return r->classId;
    if (r->kind == DRAW_KIND_NAMED && (r->flags & DRAW_FLAG_NAMED))
        return r->overlayId;
    return 0;
}
} // namespace

// Splits the directions into groups of *size and returns the group's number. With groups of 8, a
// player's mapped direction 11 is in group 11 / 8 = 1; a monster with 8 directions has groups of
// 4, so direction 5 is in group 1. A failed header gives group 0, except for items, which use the
// request's direction unmapped.
DWORD GfxHashGetGroup(const DrawRequest* request, const CelDataHeader* header, DWORD* size)
{
    const bool failed = (header->status & CEL_DATA_STATUS_FAILED) != 0;
    const DWORD m = CelCmpMapDirection(request->direction, header->directionCount);
    switch (request->kind)
    {
    case DRAW_KIND_PLAYER:
        *size = (request->mode == 0 || request->mode == 17 || (request->stateFlags & DRAW_STATE_ONE_DIRECTION))
                    ? 1
                    : 8;
        return failed ? 0 : m / *size;
    case DRAW_KIND_MONSTER:
        if (failed)
        {
            *size = 0;
            // Returns before the division below, which a size of 0 would break.
            return 0;
        }
        *size = header->directionCount == 8 ? 4 : 1;
        return m / *size;
    case DRAW_KIND_MISSILE:
        *size = 1;
        return failed ? 0 : m;
    case DRAW_KIND_ITEM:
        *size = 1;
        return request->direction;
    case DRAW_KIND_NAMED:
        *size = 1;
        return (request->flags & DRAW_FLAG_NAMED) && !failed ? m : 0;
    default:
        *size = 1;
        return 0;
    }
}

DWORD GfxHashKey(const DrawRequest* request, const CelDataHeader* header, DWORD* index, DWORD* size)
{
    *index = GfxHashGetGroup(request, header, size);
    DWORD h;
    if (sKeyedByName(request))
    {
        MX_CHECK(request->name);
        h = ZStrHash(request->name, 0, 0) + *index;
    }
    else
        h = request->token + request->component + request->style + request->modeCode + request->weaponClass +
            *index;
    // Folds the upper bytes into the low 13 bits. The last term is at most 255, so the bucket
    // stays below 8,192: h = 0x01020304 gives 5 after the mask, then 5 ^ 1 = 4.
    return ((h ^ h >> 8 ^ h >> 16) & (GFX_HASH_BUCKETS - 1)) ^ (h >> 24);
}

// Different requests can share a bucket, so the node's fields are compared too. *index and *size
// are filled even on a miss, which returns null.
GfxHashNode* GfxHashFind(GfxHash* hash, const DrawRequest* request, DWORD* index, DWORD* size,
                         const CelDataHeader* header)
{
    const DWORD bucket = GfxHashKey(request, header, index, size);
    const bool byName = sKeyedByName(request);
    const DWORD classKey = sClassKey(request);
    for (GfxHashNode* n = hash->buckets[bucket]; n; n = n->next)
        if (n->groupIndex == *index && n->token == request->token && n->component == request->component &&
            n->style == request->style && n->modeCode == request->modeCode &&
            n->weaponClass == request->weaponClass && (!byName || n->classKey == classKey))
            return n;
    return nullptr;
}

// Does not look for an equal node: the new one heads its chain and is found before an older match.
GfxHashNode* GfxHashAdd(std::uint32_t pool, GfxHash* hash, SpriteRecord* record, const DrawRequest* request,
                        const CelDataHeader* header)
{
    DWORD index = 0, size = 0;
    const DWORD bucket = GfxHashKey(request, header, &index, &size);
    // Zeroed memory leaves previous null, which GfxHashRemove takes to mean first in the bucket.
    auto* n = static_cast<GfxHashNode*>(POOL_ALLOC(pool, sizeof(GfxHashNode), ZMEM_ZERO));
    MX_CHECK(n);
    n->bucket = bucket;
    n->classKey = sClassKey(request);
    n->token = request->token;
    n->component = request->component;
    n->style = request->style;
    n->modeCode = request->modeCode;
    n->weaponClass = request->weaponClass;
    n->groupIndex = index;
    n->record = record;
    n->next = hash->buckets[bucket];
    if (n->next)
        n->next->previous = n;
    hash->buckets[bucket] = n;
    return n;
}

void GfxHashRemove(std::uint32_t pool, GfxHash* hash, GfxHashNode* node)
{
    MX_CHECK(node);
    (node->previous ? node->previous->next : hash->buckets[node->bucket]) = node->next;
    if (node->next)
        node->next->previous = node->previous;
    // The record itself is not freed, only what it holds, so its pointers are cleared.
    if (SpriteRecord* r = node->record; r && r->request)
    {
        if (r->framesReady)
        {
            const CelEvictionHookFn hook = CelCmpGetEvictionHook();
            const DWORD count = r->directionsLoaded * r->framesPerDirection;
            for (DWORD i = 0; i < count; ++i)
            {
                // The hook must run before the pool frees renderBlocks and frames below.
                if (hook)
                    hook(r->frames[i].renderBlock);
                r->frames[i].renderBlock = nullptr;
            }
            POOL_FREE(pool, r->renderBlocks);
            POOL_FREE(pool, r->frames);
            r->renderBlocks = nullptr;
            r->frames = nullptr;
            r->framesReady = 0;
        }
        AsyncDataFree(r->request);
        r->request = nullptr;
    }
    POOL_FREE(pool, node);
}

// Only empties the buckets: nodes and what their records hold are not freed, unlike in
// GfxHashRemove.
void GfxHashClear(GfxHash* hash)
{
    for (GfxHashNode*& b : hash->buckets)
        b = nullptr;
}
