// Tile files are read through the archives (loose files beside the program are found too)
// and kept for the life of the process, newest project first. The server's and the client's
// level builds run on two threads and share the projects: one lock guards the list, and a
// lookup is complete before the lock that publishes it is released, so finding tiles in a
// lookup one holds needs no lock.
#include "levels/tiles/tile_projects.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/archive/archive.h"
#include "levels/tiles/tile_cache.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/log_thread.h"
#include "util/mem.h"

struct TileNode
{
    const TileRecord* tile;
    TileNode* next;
};

struct TileGroup
{
    std::uint32_t keyB;
    std::uint32_t keyC;
    std::uint32_t keyA;
    TileNode* tiles; // newest first
    TileGroup* next;
};

struct TileLookup
{
    TileGroup* buckets[TILE_LOOKUP_BUCKETS];
    const TileFile* file;
};

namespace
{
struct TileProject
{
    char name[TILE_FILE_NAME_SIZE];
    TileFile* file;
    TileLookup* lookup;
    TileProject* next;
};

struct TileProjectsState
{
    std::mutex lock;       // the list, and each load from its search to its insertion
    TileProject* projects; // newest first
    std::atomic<std::uint32_t> reads;
};
TileProjectsState sTileProjectsState;
// Each thread reads the reason of its own last refusal.
thread_local char tTileProjectsError[TILE_FILE_NAME_SIZE + 96];

std::uint32_t sBucket(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return (b + 2 * c - a) & TILE_LOOKUP_BUCKET_MASK;
}

void sAddToLookup(TileLookup* lookup, const TileRecord* tile)
{
    TileGroup** head = &lookup->buckets[sBucket(tile->keyA, tile->keyB, tile->keyC)];
    TileGroup* group = *head;
    while (group && !(group->keyA == tile->keyA && group->keyB == tile->keyB && group->keyC == tile->keyC))
        group = group->next;
    if (!group)
    {
        group = static_cast<TileGroup*>(MEM_ALLOC(sizeof(TileGroup), 0));
        *group = {tile->keyB, tile->keyC, tile->keyA, nullptr, *head};
        *head = group;
    }
    for (TileNode* n = group->tiles; n; n = n->next)
        if (n->tile == tile)
            return;
    auto* node = static_cast<TileNode*>(MEM_ALLOC(sizeof(TileNode), 0));
    *node = {tile, group->tiles};
    group->tiles = node;
}

void sFreeLookup(TileLookup* lookup)
{
    for (TileGroup* g : lookup->buckets)
        while (g)
        {
            TileGroup* next = g->next;
            for (TileNode* n = g->tiles; n;)
            {
                TileNode* nextNode = n->next;
                MEM_FREE(n);
                n = nextNode;
            }
            MEM_FREE(g);
            g = next;
        }
    MEM_FREE(lookup);
}

bool sReadExactly(HZFILE file, std::uint8_t* into, std::size_t count)
{
    DWORD read = 0;
    return count == 0 || (ZFileReadFile(file, into, static_cast<DWORD>(count), &read, nullptr) && read == count);
}

// The file's size and its first bytes up to the end of its records.
bool sReadHead(const char* name, std::vector<std::uint8_t>* head, std::size_t* size)
{
    HZFILE file = nullptr;
    if (!ZFileOpenFile(name, &file))
        return false;
    const DWORD fileSize = ZFileGetFileSize(file, nullptr);
    bool ok = fileSize != 0xFFFFFFFFu;
    if (ok)
    {
        *size = fileSize;
        head->resize(std::min<std::size_t>(fileSize, TILE_FILE_HEADER_SIZE));
        ok = sReadExactly(file, head->data(), head->size());
    }
    if (ok)
    {
        const std::size_t got = head->size();
        head->resize(TileFileHeadSize(head->data(), *size));
        ok = sReadExactly(file, head->data() + got, head->size() - got);
    }
    ZFileCloseFile(file);
    return ok;
}

TileFile* sRefuse(const char* name, const char* reason)
{
    std::snprintf(tTileProjectsError, sizeof tTileProjectsError, "tile file %s refused: %s", name, reason);
    LogMessage("%s", tTileProjectsError);
    return nullptr;
}

const TileRecord* sTile(const TileRecord* tile)
{
    MX_CHECK(tile);
    return tile;
}
} // namespace

TileFile* TileProjectsLoadTileFile(TileLookup** lookup, const char* name)
{
    MX_CHECK(lookup && name);
    // Held while the file loads: a second thread asking for the same name waits for it
    // instead of reading it again.
    std::lock_guard<std::mutex> hold(sTileProjectsState.lock);
    for (TileProject* p = sTileProjectsState.projects; p; p = p->next)
        if (std::strcmp(p->name, name) == 0)
        {
            *lookup = p->lookup;
            return p->file;
        }
    if (std::strlen(name) >= TILE_FILE_NAME_SIZE)
        return sRefuse(name, "the name is longer than 259 characters");
    // The header and the records only: the block data behind them is the drawing's, which the
    // tile cache reads on demand, and most of the file.
    std::vector<std::uint8_t> head;
    std::size_t size = 0;
    if (!sReadHead(name, &head, &size))
        return sRefuse(name, "the file cannot be read");
    ++sTileProjectsState.reads;
    const char* reason = nullptr;
    TileFile* file = TileFileReadHead(head.data(), head.size(), size, name, &reason);
    if (!file)
        return sRefuse(name, reason);
    auto* index = static_cast<TileLookup*>(MEM_ALLOC(sizeof(TileLookup), 0));
    std::memset(index, 0, sizeof *index);
    index->file = file;
    for (std::uint32_t i = 0; i < file->tileCount; ++i)
        sAddToLookup(index, &file->tiles[i]);
    auto* project = static_cast<TileProject*>(MEM_ALLOC(sizeof(TileProject), 0));
    std::memset(project, 0, sizeof *project);
    std::snprintf(project->name, sizeof project->name, "%s", name);
    project->file = file;
    project->lookup = index;
    project->next = sTileProjectsState.projects;
    sTileProjectsState.projects = project;
    *lookup = index;
    return file;
}

TileFile* TileProjectsAddTileFile(TileLookup** list, const char* name)
{
    MX_CHECK(list && name);
    const int used = TileProjectsListCount(list);
    if (used >= TILE_LIST_SIZE)
        return sRefuse(name, "the tile list already holds 32 files");
    TileLookup* lookup = nullptr;
    TileFile* file = TileProjectsLoadTileFile(&lookup, name);
    if (file)
        list[used] = lookup;
    return file;
}

int TileProjectsListCount(TileLookup* const* list)
{
    MX_CHECK(list);
    int n = 0;
    while (n < TILE_LIST_SIZE && list[n])
        ++n;
    return n;
}

const TileFile* TileProjectsGetLookupFile(const TileLookup* lookup) { return lookup ? lookup->file : nullptr; }

int TileProjectsFindTiles(TileLookup* const* list, std::uint32_t keyA, std::uint32_t keyB, std::uint32_t keyC,
                          const TileRecord** out, int max)
{
    MX_CHECK(list);
    int found = 0;
    for (int i = 0; i < TILE_LIST_SIZE && list[i] && found < max; ++i)
    {
        const TileGroup* g = list[i]->buckets[sBucket(keyA, keyB, keyC)];
        while (g && !(g->keyA == keyA && g->keyB == keyB && g->keyC == keyC))
            g = g->next;
        for (const TileNode* n = g ? g->tiles : nullptr; n && found < max; n = n->next)
            out[found++] = n->tile;
    }
    return found;
}

std::uint32_t TileProjectsGetTileKeyA(const TileRecord* tile) { return sTile(tile)->keyA; }
std::uint32_t TileProjectsGetTileKeyB(const TileRecord* tile) { return sTile(tile)->keyB; }
std::uint32_t TileProjectsGetTileKeyC(const TileRecord* tile) { return sTile(tile)->keyC; }
std::uint16_t TileProjectsGetTileFlags(const TileRecord* tile) { return sTile(tile)->flags; }
std::uint32_t TileProjectsGetTileWord8(const TileRecord* tile) { return sTile(tile)->weight; }
std::int32_t TileProjectsGetTileHeight(const TileRecord* tile) { return sTile(tile)->height; }
const std::uint8_t* TileProjectsGetSubtileFlags(const TileRecord* tile) { return sTile(tile)->subtileFlags; }

void TileProjectsFreeAll()
{
    std::lock_guard<std::mutex> hold(sTileProjectsState.lock);
    for (TileProject* p = sTileProjectsState.projects; p;)
    {
        TileProject* next = p->next;
        sFreeLookup(p->lookup);
        TileCacheForgetFile(p->file); // its tiles' block data and views go first
        TileFileFree(p->file);
        MEM_FREE(p);
        p = next;
    }
    sTileProjectsState.projects = nullptr;
}

void TileCacheShutdown(int freeCache)
{
    TileCacheClose(freeCache);
    TileProjectsFreeAll();
}

std::uint32_t TileProjectsGetReadCount() { return sTileProjectsState.reads; }
const char* TileProjectsGetLastError() { return tTileProjectsError; }
