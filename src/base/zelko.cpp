// Library options, the shutdown order, and the handle units of drawing.
#include "base/zelko.h"

#include <cstring>
#include <new>

#include "base/archive/archive.h"
#include "base/cmd_line.h"
#include "base/comp/comp.h"
#include "base/error.h"
#include "base/event.h"
#include "base/export_table.h"
#include "base/list.h"
#include "base/log.h"
#include "base/memory.h"
#include "base/net_session.h"
#include "base/window_message.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/vid_driver.h"

namespace
{
// Keeps the option values and tracks drawing records on the lists of one shared DrawUnitsState. A
// maker allocates a zeroed record and links it at the tail; the matching delete releases its
// buffers, unlinks it and frees it. A unit's destroy keeps taking the head, reports it as a leak
// and deletes it, so the loop ends only if each pass takes that head off the list. Regions live in
// a handle table instead.
constexpr const char* kCodeSource = "ZelkoMac/Zelko Mac/SOURCE/ZCODE";
constexpr const char* kGdiSource = "ZelkoMac/Zelko Mac/SOURCE/ZGDI";
constexpr const char* kTransSource = "ZelkoMac/Zelko Mac/SOURCE/ZTRANS";

struct ZelkoOptions
{
    // Indexed directly by option id, so slot 0 stays unused; option 6 is passed to the log unit
    // and not stored.
    std::uint32_t values[6];
};
constinit ZelkoOptions sZelkoOptions{};
} // namespace

struct ZCodeStream
{
    TZLink link;
    void* buffers[3];
};

struct ZGdiObject
{
    TZLink link;
    std::uint16_t tag;
    std::uint16_t kind; // 0: a font
    void* buffer;
};

struct ZTransRecord
{
    TZLink link;
    void* buffer;
    std::uint32_t word;
};

struct ZVideo
{
    TZLink link;
    HANDLE file;
    void* buffers[3];
    HZRGN regions[2];
};

namespace
{
struct RGN
{
    std::uint32_t words[3];
};

using RegionTable = TZExportTableSync<RGN, HZRGN, int, CCritSect, 1>;

// Members without an initializer are zero only because sDraw creates the object with empty
// parentheses; a plain new would leave the pointers indeterminate, and the destroys would free
// garbage.
struct DrawUnitsState
{
    TZList<ZCodeStream> codeStreams{offsetof(ZCodeStream, link)};
    void* codeDescriptors[2];
    std::uint32_t* bltCache; // 256 entries of four words; the second word a code stream
    TZList<ZGdiObject> gdiObjects{offsetof(ZGdiObject, link)};
    ZGdiObject* currentFont;
    void* scratch;
    std::uint32_t scratchSize;
    void* gdiExtra;
    TZList<ZTransRecord> transRecords{offsetof(ZTransRecord, link)};
    void* transCached;
    std::uint32_t transCachedWord;
    void* transExtra;
    TZList<ZVideo> videos{offsetof(ZVideo, link)};
    HMODULE videoLibrary;
};
// Both live until the process ends: the shutdown that empties them runs from an exit
// handler, after function-local statics would already have been destroyed.
DrawUnitsState& sDraw()
{
    static DrawUnitsState* state = new DrawUnitsState(); // zeroed, then its lists set up
    return *state;
}
RegionTable& sRegions()
{
    static RegionTable* table = new RegionTable;
    return *table;
}

// Clears the caller's pointer through the reference, so a second destroy finds null and frees
// nothing.
void sFree(void*& p)
{
    if (p)
        ZMemFree(p, "", 0, 0);
    p = nullptr;
}
} // namespace

BOOL ZelkoSetOption(std::uint32_t id, const void* value, std::uint32_t size)
{
    // Set up front so the early returns share this error; success replaces it at the end. With a
    // non-null value, an id outside 1 to 6 passes the checks, stores nothing and returns TRUE.
    SetLastError(ERROR_INVALID_PARAMETER);
    if (!value)
        return FALSE;
    std::uint32_t want = id == ZELKO_OPTION_LOG_OPTIONS ? 8 : 4;
    if (id >= 1 && id <= 6 && size != want)
        return FALSE;
    if (id >= 1 && id <= 5)
    {
        std::uint32_t v;
        std::memcpy(&v, value, 4);
        // A power of two has one bit set, so 16384 & 16383 is 0, while 24576 & 24575 is 16384 and
        // is refused. Zero would pass that test and needs its own.
        if (id == ZELKO_OPTION_STREAM_CHUNK && (v == 0 || (v & (v - 1)) != 0))
            return FALSE;
        sZelkoOptions.values[id] = v;
        if (id == ZELKO_OPTION_LEAKS_TO_DEBUG_OUTPUT)
            ZErrSetLeakReportsToDebugOutput(v != 0);
        if (id == ZELKO_OPTION_LOG_TO_DEBUG_OUTPUT)
            ZLogSetDebugOutput(v != 0);
    }
    else if (id == ZELKO_OPTION_LOG_OPTIONS)
    {
        std::uint32_t words[2];
        std::memcpy(words, value, 8);
        ZLogSetOptions(words[0], words[1]);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

std::uint32_t ZelkoGetOption(std::uint32_t id)
{
    if (id == ZELKO_OPTION_STREAM_CHUNK && sZelkoOptions.values[id] == 0)
        return ZELKO_DEFAULT_STREAM_CHUNK;
    return id >= 1 && id <= 5 ? sZelkoOptions.values[id] : 0;
}

// The order follows who uses whom. Videos go before regions, since ZVidClose deletes its regions
// through the table; messages before events, since removing a window unregisters event handlers;
// the blit cache before the code streams it names. ZDrawVidDriverDestroy runs the GDI and video
// destroys again, which then find empty lists.
int ZelkoShutdown()
{
    ZDrawDestroy();
    ZGdiDestroy();
    ZVidDestroy();
    ZDrawVidDriverDestroy();
    ZRgnDestroy();
    ZMsgDestroy();
    ZNetDestroy();
    ZEvtDestroy();
    ZBltDestroy();
    ZCodeDestroy();
    ZCmdDestroy();
    ZCompDestroy();
    ZFileDestroy();
    ZTransDestroy();
    return 1;
}

BOOL ZCodeFreeStream(ZCodeStream* stream)
{
    if (!stream)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (void*& b : stream->buffers)
        sFree(b);
    stream->link.Unlink();
    // The record was built by placement new in ZMemAlloc memory, so the destructor is called by
    // hand and ZMemFree, not delete, takes the memory back.
    stream->~ZCodeStream();
    ZMemFree(stream, kCodeSource, 0, 0);
    return TRUE;
}

ZCodeStream* ZCodeCreateStream(std::uint32_t bufferSize)
{
    auto* s = new (ZMemAlloc(sizeof(ZCodeStream), kCodeSource, __LINE__, ZMEM_ZERO)) ZCodeStream{};
    s->buffers[0] = ZMemAlloc(bufferSize, kCodeSource, __LINE__, 0);
    sDraw().codeStreams.LinkTail(s);
    return s;
}

int ZCodeDestroy()
{
    DrawUnitsState& d = sDraw();
    while (ZCodeStream* s = d.codeStreams.Head())
    {
        ZErrReportLeak("HZCODESTREAM");
        ZCodeFreeStream(s);
    }
    for (void*& b : d.codeDescriptors)
        sFree(b);
    return 1;
}

int ZBltDestroy()
{
    DrawUnitsState& d = sDraw();
    if (d.bltCache)
    {
        // The second word of each four-word entry names a code stream, so entry 3 clears index 13.
        // The streams stay on their own list for ZCodeDestroy to free.
        for (int i = 0; i < 256; ++i)
            if (d.bltCache[i * 4 + 1])
                d.bltCache[i * 4 + 1] = 0;
        void* cache = d.bltCache;
        sFree(cache);
        d.bltCache = nullptr;
    }
    return 1;
}

ZGdiObject* ZGdiCreateObject(std::uint16_t kind, std::uint32_t bufferSize)
{
    auto* o = new (ZMemAlloc(sizeof(ZGdiObject), kGdiSource, __LINE__, ZMEM_ZERO)) ZGdiObject{};
    o->tag = ZGDI_OBJECT_TAG;
    o->kind = kind;
    o->buffer = bufferSize ? ZMemAlloc(bufferSize, kGdiSource, __LINE__, 0) : nullptr;
    sDraw().gdiObjects.LinkTail(o);
    if (kind == 0)
        sDraw().currentFont = o;
    return o;
}

BOOL ZGdiDeleteObject(ZGdiObject* object)
{
    if (!object || object->tag != ZGDI_OBJECT_TAG)
        return FALSE;
    if (sDraw().currentFont == object)
        sDraw().currentFont = nullptr;
    sFree(object->buffer);
    object->link.Unlink();
    object->tag = 0;
    object->~ZGdiObject();
    ZMemFree(object, kGdiSource, 0, 0);
    return TRUE;
}

// Holds one buffer that is replaced, not extended: with 4096 bytes held, a request for 1000
// returns at once, while 5000 frees the old buffer with its contents and allocates anew. A size of
// 0 frees it and returns FALSE, which is how ZGdiDestroy uses it.
BOOL ZGdiReserveScratch(std::uint32_t size)
{
    DrawUnitsState& d = sDraw();
    if (size > 0 && size <= d.scratchSize && d.scratch)
        return TRUE;
    sFree(d.scratch);
    d.scratchSize = 0;
    if (size == 0)
        return FALSE;
    d.scratch = ZMemAlloc(size, kGdiSource, 86, 0);
    d.scratchSize = size;
    return TRUE;
}

int ZGdiDestroy()
{
    DrawUnitsState& d = sDraw();
    while (ZGdiObject* o = d.gdiObjects.Head())
    {
        ZErrReportLeak(o->kind == 0 ? "HZGDIFONT" : "HZGDIOBJ");
        if (!ZGdiDeleteObject(o))
            o->link.Unlink(); // a damaged record is taken off the list rather than looped over
    }
    ZGdiReserveScratch(0);
    sFree(d.gdiExtra);
    return 1;
}

ZTransRecord* ZTransCreate(std::uint32_t bufferSize, std::uint32_t word)
{
    auto* r = new (ZMemAlloc(sizeof(ZTransRecord), kTransSource, __LINE__, ZMEM_ZERO)) ZTransRecord{};
    r->buffer = bufferSize ? ZMemAlloc(bufferSize, kTransSource, __LINE__, 0) : nullptr;
    r->word = word;
    sDraw().transRecords.LinkTail(r);
    return r;
}

BOOL ZTransDelete(ZTransRecord* record)
{
    if (!record)
        return FALSE;
    DrawUnitsState& d = sDraw();
    if (record->buffer)
    {
        // The freed buffer is cached for the next record; the one cached before goes.
        sFree(d.transCached);
        d.transCached = record->buffer;
        d.transCachedWord = record->word;
        record->buffer = nullptr;
    }
    record->link.Unlink();
    record->~ZTransRecord();
    ZMemFree(record, kTransSource, 0, 0);
    return TRUE;
}

int ZTransDestroy()
{
    DrawUnitsState& d = sDraw();
    while (ZTransRecord* r = d.transRecords.Head())
    {
        ZErrReportLeak("HZTRANS");
        ZTransDelete(r);
    }
    sFree(d.transExtra);
    // Has to follow the loop, because ZTransDelete moves a record's buffer into the cache, so the
    // last one is still there.
    sFree(d.transCached);
    return 1;
}

// Compares addresses and never reads through the argument, so a pointer to an already closed video
// can be tested.
BOOL ZVidIsValid(const ZVideo* video)
{
    for (ZVideo* v = sDraw().videos.Head(); v; v = sDraw().videos.Next(v))
        if (v == video)
            return TRUE;
    return FALSE;
}

BOOL ZVidClose(ZVideo* video)
{
    if (!video)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ZVidIsValid(video) || !video->buffers[0])
        return FALSE;
    sFree(video->buffers[0]);
    if (video->file)
        CloseHandle(video->file);
    sFree(video->buffers[1]);
    sFree(video->buffers[2]);
    ZRgnDelete(video->regions[0]);
    ZRgnDelete(video->regions[1]);
    video->link.Unlink();
    video->~ZVideo();
    ZMemFree(video, "", 0, 0);
    return TRUE;
}

int ZVidDestroy()
{
    DrawUnitsState& d = sDraw();
    while (ZVideo* v = d.videos.Head())
    {
        ZErrReportLeak("HZVIDEO");
        // A refused video is unlinked here, or Head would return it forever.
        if (!ZVidClose(v))
            v->link.Unlink();
    }
    if (d.videoLibrary)
        FreeLibrary(d.videoLibrary);
    d.videoLibrary = 0;
    return 1;
}

HZRGN ZRgnCreate()
{
    HZRGN handle = 0;
    int state = 0;
    RegionTable& t = sRegions();
    t.NewLock(&handle, &state);
    t.Unlock(state);
    return handle;
}

void ZRgnDelete(HZRGN region)
{
    if (region == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    int state = 0;
    RegionTable& t = sRegions();
    auto* node = t.Lock(region, &state, true);
    if (node)
        t.DeleteUnlock(node, state);
    else
        t.Unlock(state);
}

int ZRgnDestroy()
{
    sRegions().Clear();
    return 1;
}

int ZDrawDestroy() { return 1; }

BOOL ZDrawVidDriverDestroy()
{
    // All three return 1, so && cuts none of them short; ZVidDriverSelect runs whatever the
    // outcome.
    bool ok = ZDrawDestroy() && ZGdiDestroy() && ZVidDestroy();
    ZVidDriverSelect(0);
    return ok ? TRUE : FALSE;
}
