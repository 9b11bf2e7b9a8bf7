// Names, paths and headers of unit graphic files. The header of each file is read
// once, failures included, so that a missing graphic costs one failed open per run.
#include "gfx/unit_gfx.h"

#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "base/registry.h"
#include "base/strings.h"
#include "gfx/sprites/sprite_decode.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// The one shared state behind every function here: the compressed setting, the header cache and
// the hash that finds cached headers by name. Each cached header has a hash node and a cache entry
// that point at each other, so the two must come and go together.
struct UnitGfxState
{
    // On until SpriteCacheLoadCompressedPref or the setter changes it.
    BOOL compressed = TRUE;
    bool cacheMade = false;
    std::uint32_t pool = 0;
    CelDataHash hash{};
    LRUCache cache{};
    // Scratch for sReadPlainHeader, overwritten by each read, so nothing may keep a pointer into
    // it.
    BYTE frameTable[CEL_HEADER_SIZE + 4 * CEL_FRAME_TABLE_ENTRIES];
};
UnitGfxState sUnitGfxState;

// Cache entries are allocated as CEL_DATA_HEADER_BYTES and then used as a CelDataHeader, so the
// two sizes must agree.
static_assert(sizeof(CelDataHeader) == CEL_DATA_HEADER_BYTES);

constexpr const char* kCharsFolder = "DATA\\GLOBAL\\CHARS";
constexpr const char* kMonstersFolder = "DATA\\GLOBAL\\MONSTERS";
constexpr const char* kObjectsFolder = "DATA\\GLOBAL\\OBJECTS";
constexpr const char* kMissilesFolder = "DATA\\GLOBAL\\MISSILES";
constexpr const char* kOverlaysFolder = "DATA\\GLOBAL\\OVERLAYS";
constexpr const char* kGlobalFolder = "DATA\\GLOBAL";
constexpr const char* kAlwaysPlainGraphic = "OYTRlitTNhth";
constexpr DWORD kPlainOverlay = 122;
// The item modes that have a graphic file; SpriteCacheBuildPath refuses an item in another mode.
constexpr DWORD kItemModes[] = {3, 4};

// Classes whose graphics exist only in the plain form.
constexpr DWORD kPlainObjects[] = {342, 563};
constexpr DWORD kPlainMonsters[] = {242, 251, 367, 521, 704};
constexpr DWORD kPlainMonstersInMode0[] = {243, 284, 333, 544, 559, 570, 705, 709};

template <std::size_t N>
bool sIn(const DWORD (&list)[N], DWORD v)
{
    for (DWORD x : list)
        if (x == v)
            return true;
    return false;
}

// True when the class has to use .dc6 even with the compressed setting on. Some monsters are plain
// in mode 0 only: class 243 is plain in mode 0 but not in mode 1, while 242 is plain in both.
bool sPlainClass(const DrawRequest* r)
{
    if (r->kind == DRAW_KIND_OBJECT)
        return sIn(kPlainObjects, r->classId);
    if (r->kind == DRAW_KIND_MONSTER)
        return sIn(kPlainMonsters, r->classId) || (r->mode == 0 && sIn(kPlainMonstersInMode0, r->classId));
    return false;
}

// A word's characters up to its first blank or NUL, at most three.
std::size_t sWordChars(DWORD word, char* out)
{
    std::size_t n = 0;
    // The low byte is the first character and the top byte is ignored: 0x00204241 gives 'A', 'B',
    // then a blank, so out is "AB" and the result is 2. With the closing NUL, out needs four
    // bytes.
    for (int i = 0; i < 3; ++i)
    {
        const char c = char(word >> (8 * i));
        if (c == ' ' || c == 0)
            break;
        out[n++] = c;
    }
    out[n] = 0;
    return n;
}

// Refuses a null name or one that would not fit with its NUL, and leaves the target untouched
// then.
bool sCopyName(const char* from, char* name)
{
    if (!from)
        return false;
    const std::size_t n = std::strlen(from);
    if (n >= CEL_DATA_NAME_SIZE)
        return false;
    std::memcpy(name, from, n + 1);
    return true;
}

DWORD sBucket(const char* name)
{
    const DWORD h = ZStrHash(name, 0, 0);
    // Folds the hash into a bucket index. The top byte is mixed in after the mask, so the index
    // stays in the table only if the bucket count is a power of two of at least 256. With 256
    // buckets, 0x12345678 gives 0x78 ^ 0x56 ^ 0x34 = 0x1A, then ^ 0x12 = 0x08.
    return ((h ^ h >> 8 ^ h >> 16) & (CEL_DATA_HASH_BUCKETS - 1)) ^ (h >> 24);
}

// The cache's release callback: unlinks and frees the entry's hash node, so that a later lookup
// can't reach a header that is gone.
void sReleaseHeader(LRUCache*, LRUCacheEntry* entry)
{
    CelDataHashRemove(sUnitGfxState.pool, &sUnitGfxState.hash, static_cast<CelDataHashNode*>(entry->user));
}

bool sReadPlainHeader(const char* path, CelDataHeader* header)
{
    UnitGfxState& s = sUnitGfxState;
    HZFILE file = nullptr;
    if (!UtilFileOpen(path, &file) || !file)
        return false;
    const DWORD fileSize = UtilFileGetSize(file, nullptr);
    DWORD got = 0;
    // Reads no more than the header and the largest frame table accepted; the parser needs only
    // the file's size to check the rest.
    const DWORD want = fileSize < sizeof s.frameTable ? fileSize : DWORD(sizeof s.frameTable);
    const BOOL read = fileSize != 0xFFFFFFFFu && UtilFileRead(file, s.frameTable, want, &got, nullptr, nullptr, 0);
    UtilFileClose(file);
    return read && CelDataParsePlainHeader(s.frameTable, got, fileSize, header);
}
} // namespace

// Returns whether a stored value was found, not the setting itself. Without one the current
// setting stays, and a false allow turns compression off whatever was stored.
BOOL SpriteCacheLoadCompressedPref(BOOL allow)
{
    DWORD value = 0;
    const BOOL read = ZRegLoadValue(GFX_APP_KEY, GFX_COMPRESSED_PREF, 0, &value);
    if (read)
        sUnitGfxState.compressed = value ? TRUE : FALSE;
    if (!allow)
        sUnitGfxState.compressed = FALSE;
    return read;
}

BOOL SpriteCacheGetCompressedSetting() { return sUnitGfxState.compressed; }
void SpriteCacheSetCompressedSetting(BOOL on) { sUnitGfxState.compressed = on ? TRUE : FALSE; }

const char* SpriteCacheGetCelExtension(BOOL wantCompressed)
{
    return sUnitGfxState.compressed && wantCompressed ? ".dcc" : ".dc6";
}

// Builds the name that serves as both cache key and file stem, and marks the request compressed
// where the setting and class permit it. On failure the name is left empty.
BOOL SpriteCacheBuildCelName(DrawRequest* request, char* name)
{
    name[0] = 0;
    const bool on = sUnitGfxState.compressed != 0;
    switch (request->kind)
    {
    case DRAW_KIND_PLAYER:
    case DRAW_KIND_MONSTER:
    case DRAW_KIND_OBJECT:
    {
        std::size_t n = 0;
        // The words are joined without separators, each writing over the NUL of the one before.
        // Five words of three characters need 16 bytes with the NUL.
        for (DWORD word :
             {request->token, request->component, request->style, request->modeCode, request->weaponClass})
            n += sWordChars(word, name + n);
        if (on && !sPlainClass(request))
            request->stateFlags |= DRAW_STATE_COMPRESSED;
        return TRUE;
    }
    case DRAW_KIND_MISSILE:
        if (!sCopyName(request->name, name))
            return FALSE;
        if (on)
            request->stateFlags |= DRAW_STATE_COMPRESSED;
        return TRUE;
    case DRAW_KIND_ITEM:
        return sCopyName(request->name, name) ? TRUE : FALSE;
    case DRAW_KIND_NAMED:
        if (!(request->flags & DRAW_FLAG_NAMED) || !sCopyName(request->name, name))
            return FALSE;
        if (on && request->overlayId != kPlainOverlay)
            request->stateFlags |= DRAW_STATE_COMPRESSED;
        return TRUE;
    default:
        return FALSE;
    }
}

// Builds the file path for a name from SpriteCacheBuildCelName. The extension and the request's
// compressed flag must agree, because SpriteCacheGetCelHeader picks its reader by that flag.
BOOL SpriteCacheBuildPath(DrawRequest* request, char* path, const char* name)
{
    path[0] = 0;
    const bool on = sUnitGfxState.compressed != 0;
    int n = -1;
    switch (request->kind)
    {
    case DRAW_KIND_MISSILE:
        if (on)
            request->stateFlags |= DRAW_STATE_COMPRESSED;
        n = std::snprintf(path, GFX_PATH_SIZE, "%s\\%s%s", kMissilesFolder, name, on ? ".dcc" : ".dc6");
        break;
    case DRAW_KIND_NAMED:
    {
        if (!(request->flags & DRAW_FLAG_NAMED))
            return FALSE;
        const bool compressed = on && request->overlayId != kPlainOverlay;
        if (compressed)
            request->stateFlags |= DRAW_STATE_COMPRESSED;
        n = std::snprintf(path, GFX_PATH_SIZE, "%s\\%s%s", kOverlaysFolder, name, compressed ? ".dcc" : ".dc6");
        break;
    }
    case DRAW_KIND_ITEM:
        if (!sIn(kItemModes, request->mode))
            return FALSE;
        n = std::snprintf(path, GFX_PATH_SIZE, "%s\\items\\%s.dc6", kGlobalFolder, name);
        break;
    case DRAW_KIND_PLAYER:
    case DRAW_KIND_MONSTER:
    case DRAW_KIND_OBJECT:
    {
        const char* folder = request->kind == DRAW_KIND_PLAYER    ? kCharsFolder
                             : request->kind == DRAW_KIND_MONSTER ? kMonstersFolder
                                                                  : kObjectsFolder;
        char token[4], component[4];
        sWordChars(request->token, token);
        sWordChars(request->component, component);
        // The last test excludes a single graphic by name, ignoring case. The name step knows only
        // the class and may have set the flag for it already, so the plain branch has to clear it.
        bool compressed = on && !sPlainClass(request) && ZStrCmpNI(name, kAlwaysPlainGraphic, 32) != 0;
        if (compressed)
            request->stateFlags |= DRAW_STATE_COMPRESSED;
        else
            request->stateFlags &= BYTE(~DRAW_STATE_COMPRESSED);
        n = std::snprintf(path, GFX_PATH_SIZE, "%s\\%s\\%s\\%s%s", folder, token, component, name,
                          compressed ? ".dcc" : ".dc6");
        break;
    }
    default:
        return FALSE;
    }
    // snprintf returns the length it wanted to write, so a result of GFX_PATH_SIZE or more means a
    // cut path, which is refused rather than opened.
    if (n < 0 || std::size_t(n) >= GFX_PATH_SIZE)
    {
        path[0] = 0;
        return FALSE;
    }
    return TRUE;
}

// Fills the header from the first size bytes of a file of fileSize bytes. The name must be set
// beforehand, as the log messages use it. A refusal can leave the header partly filled.
BOOL CelDataParsePlainHeader(const BYTE* data, DWORD size, DWORD fileSize, CelDataHeader* header)
{
    if (size < CEL_HEADER_SIZE)
        return FALSE;
    const DWORD directions = CelReadWord(data + 16);
    const DWORD perDirection = CelReadWord(data + 20);
    // Multiplied in 64 bits so that huge counts can't wrap round and pass the limit below.
    const std::uint64_t frames = std::uint64_t{directions} * perDirection;
    if (CelReadWord(data) != CEL_VERSION || directions > CEL_DATA_MAX_DIRECTIONS ||
        frames >= CEL_FRAME_TABLE_ENTRIES || size < CEL_HEADER_SIZE + 4 * frames)
    {
        LogMessage("Cel file refused as a unit graphic: %s", header->name);
        return FALSE;
    }
    header->version = CEL_VERSION;
    header->flags = CelReadWord(data + 4);
    header->encoding = CelReadWord(data + 8);
    header->directionCount = directions;
    header->framesPerDirection = perDirection;
    // Directions are read as byte ranges, so each must start where the one before ends or later.
    DWORD previous = CEL_HEADER_SIZE + DWORD(4 * frames);
    for (DWORD d = 0; d < directions; ++d)
    {
        // The offset of a direction's first frame is where the direction begins: with 8 frames per
        // direction, direction 2 reads table entry 16. With no frames, each direction becomes an
        // empty range.
        const DWORD offset =
            perDirection ? CelReadWord(data + CEL_HEADER_SIZE + 4 * (d * perDirection)) : previous;
        if (offset < previous || offset > fileSize)
        {
            LogMessage("Cel file refused as a unit graphic: %s: direction %u outside the file", header->name, d);
            return FALSE;
        }
        header->directionOffset[d] = previous = offset;
    }
    // One extra offset closes the last direction, so direction d spans offsets d to d + 1.
    header->directionOffset[directions] = fileSize;
    return TRUE;
}

// Returns the cached header for a request, reading the file on a miss. Null means that no name or
// path could be built; a failed read still returns a header, so callers must check its status. The
// cache owns the header.
CelDataHeader* SpriteCacheGetCelHeader(DrawRequest* request, char* path, char* name)
{
    UnitGfxState& s = sUnitGfxState;
    MX_CHECK(s.cacheMade);
    path[0] = 0;
    if (!SpriteCacheBuildCelName(request, name))
        return nullptr;
    // On a hit the path stays empty, since it is built only for a read.
    if (CelDataHashNode* node = CelDataHashFind(&s.hash, name))
    {
        LRUCacheTouch(&s.cache, node->entry);
        return static_cast<CelDataHeader*>(node->entry->data);
    }
    if (!SpriteCacheBuildPath(request, path, name))
        return nullptr;
    // The node comes first because the cache entry carries it as the user pointer that
    // sReleaseHeader needs; the link back follows.
    CelDataHashNode* node = CelDataHashAdd(s.pool, &s.hash, nullptr, name);
    LRUCacheEntry* entry = LRUCacheAlloc(&s.cache, CEL_DATA_HEADER_BYTES, node);
    node->entry = entry;
    auto* header = static_cast<CelDataHeader*>(entry->data);
    *header = CelDataHeader{};
    std::memcpy(header->name, name, std::strlen(name) + 1);
    const bool ok = (request->stateFlags & DRAW_STATE_COMPRESSED) ? CodecReadDccHeader(path, header) != 0
                                                                  : sReadPlainHeader(path, header);
    if (!ok)
    {
        // The reader may have filled part of the header before failing, so everything except the
        // compressed bit is reset and the name restored.
        const DWORD kept = header->status & CEL_DATA_STATUS_COMPRESSED;
        *header = CelDataHeader{};
        std::memcpy(header->name, name, std::strlen(name) + 1);
        header->status = CEL_DATA_STATUS_FAILED | kept;
    }
    return header;
}

CelDataHashNode* CelDataHashFind(CelDataHash* hash, const char* name)
{
    for (CelDataHashNode* n = hash->buckets[sBucket(name)]; n; n = n->next)
        if (std::strcmp(n->name, name) == 0)
            return n;
    return nullptr;
}

// Puts a new node at the front of its bucket without looking for a duplicate, so callers search
// first. The zeroed allocation leaves previous null, which marks the head of a chain.
CelDataHashNode* CelDataHashAdd(std::uint32_t pool, CelDataHash* hash, LRUCacheEntry* user, const char* name)
{
    auto* node = static_cast<CelDataHashNode*>(POOL_ALLOC(pool, sizeof(CelDataHashNode), ZMEM_ZERO));
    MX_CHECK(node && std::strlen(name) < CEL_DATA_NAME_SIZE);
    node->bucket = sBucket(name);
    std::memcpy(node->name, name, std::strlen(name) + 1);
    node->entry = user;
    node->next = hash->buckets[node->bucket];
    if (node->next)
        node->next->previous = node;
    hash->buckets[node->bucket] = node;
    return node;
}

void CelDataHashRemove(std::uint32_t pool, CelDataHash* hash, CelDataHashNode* node)
{
    // A node without a predecessor is the head, so the bucket itself is moved on to the next node.
    MX_CHECK(node);
    (node->previous ? node->previous->next : hash->buckets[node->bucket]) = node->next;
    if (node->next)
        node->next->previous = node->previous;
    POOL_FREE(pool, node);
}

// Forgets the nodes without freeing them.
void CelDataHashClear(CelDataHash* hash)
{
    for (CelDataHashNode*& b : hash->buckets)
        b = nullptr;
}

void CelDataCacheCreate(std::uint32_t pool, DWORD budget)
{
    UnitGfxState& s = sUnitGfxState;
    // The old cache must go before s.pool changes, because its release callback frees nodes to the
    // pool stored there.
    CelDataCacheDestroy(TRUE);
    CelDataHashClear(&s.hash);
    s.pool = pool;
    LRUCacheInit(&s.cache, pool, budget, sReleaseHeader, CEL_DATA_CACHE_ENTRIES);
    s.cacheMade = true;
}

void CelDataCacheDestroy(BOOL)
{
    // Our pools have no bulk free, so forgetting the headers would leak them: both forms release.
    UnitGfxState& s = sUnitGfxState;
    if (!s.cacheMade)
        return;
    // Runs before the buckets are cleared, since releasing an entry unlinks its node from a chain
    // that must still be intact.
    LRUCacheFree(&s.cache);
    CelDataHashClear(&s.hash);
    s.cacheMade = false;
}

DWORD CelDataCacheGetMemoryUsed() { return sUnitGfxState.cache.used; }
DWORD CelDataCacheGetMemorySize() { return sUnitGfxState.cache.budget; }
