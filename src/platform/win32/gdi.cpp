// The typed handle store, the stock objects, DCs, region handles and colours.
// A handle is the address of a slot; slots come in pages that live until
// shutdown, so a stale handle reads a free slot or another object's tag and is
// refused, never followed into freed memory.
#include "platform/win32/gdi.h"

#include <cstring>
#include <span>

#include "platform/crt.h"
#include "platform/heap.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

// A handle points at one of these, so the slot's address must stay fixed for as long as anyone may
// hold the handle, while the object behind it can come and go.
struct GdiSlot
{
    void* object; // header + data, null when free
};

namespace
{
// Sits directly in front of the object's data in the same allocation; the data is reached as
// header + 1.
struct GdiHeader
{
    DWORD handleTag;
    DWORD type;
    // Nested locks add up, and GdiObjectDelete refuses the object while this is above zero.
    DWORD lockCount;
    // Bytes of data after the header, the header itself not counted. An object of size 0 has
    // nothing to point at and cannot be locked.
    DWORD size;
};
// Keeps the data 16 bytes into its block, so it has the same 16-byte alignment as the block
// itself.
static_assert(sizeof(GdiHeader) == 16);

// Allocated zeroed, which makes every slot free and ends the list. Pages are appended and never
// moved, because handles point into them.
struct GdiPage
{
    GdiSlot slots[GDI_PAGE_SLOTS];
    GdiPage* next;
};

inline constexpr int kStockCount = 16;

struct GdiState
{
    GdiPage* pages = nullptr;
    HDC dcs = nullptr; // every DC, newest first
    // GetDC hands out a window DC only while this is 0, so there is one at a time.
    DWORD windowDcsOut = 0;
    HGDIOBJ stock[kStockCount] = {};
};
constinit GdiState sGdiState;

struct SystemColour
{
    BYTE r, g, b;
};
constexpr SystemColour kSystemColours[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
// The 20 system colours occupy the two ends of a 256-entry palette: 0 to 9 map to themselves, 10
// becomes 246 and 19 becomes 255.
DWORD sSystemPaletteIndex(int i) { return i < 10 ? static_cast<DWORD>(i) : static_cast<DWORD>(236 + i); }

// Null for a null handle and for a free slot alike. The handle is dereferenced, so anything else
// passed in must be a slot address from a page that still exists.
GdiHeader* sHeader(HGDIOBJ h) { return h ? static_cast<GdiHeader*>(h->object) : nullptr; }

// Objects are read through a lock held for the scope.
template <typename T>
struct Locked
{
    DWORD tag;
    HGDIOBJ handle;
    T* data;
    // A refused lock leaves data null, and the destructor then skips the unlock, so the count
    // stays balanced. Test the object before using it.
    Locked(DWORD t, HGDIOBJ h) : tag(t), handle(h), data(static_cast<T*>(GdiObjectLock(t, h))) {}
    ~Locked()
    {
        if (data)
            GdiObjectUnlock(tag, handle);
    }
    T* operator->() const { return data; }
    explicit operator bool() const { return data != nullptr; }
};

// Walks the list of DCs, since objects carry no count of the DCs using them. The clip is compared
// too, so a DC's own clip region cannot be deleted while that DC is in the list.
bool sIsSelected(HGDIOBJ object)
{
    for (HDC dc = sGdiState.dcs; dc;)
    {
        Locked<GdiDc> d(GDI_TAG_DC, dc);
        if (!d)
            break;
        if (d->pen == object || d->brush == object || d->palette == object || d->font == object ||
            d->clip == object)
            return true;
        dc = d->next;
    }
    return false;
}

// Reads the first DWORD of the data, so pens, brushes, fonts and palettes must keep their stock
// flag as the first field. Other types have no such flag and give 0.
DWORD sStockFlag(HGDIOBJ object)
{
    DWORD tag = GdiObjectTag(object);
    if (tag == GDI_TAG_PEN || tag == GDI_TAG_BRUSH || tag == GDI_TAG_FONT || tag == GDI_TAG_PALETTE)
    {
        Locked<DWORD> d(tag, object);
        return d ? *d.data : 0;
    }
    return 0;
}

HGDIOBJ sMakePenBrush(DWORD tag, DWORD colour, DWORD isNull)
{
    // The leading 1 is the stock flag: DeleteObject refuses the result until GdiShutdown clears
    // it.
    GdiPenBrush pb{1, colour, isNull, 1, 0};
    return GdiObjectCreate(tag, sizeof pb, &pb);
}

// Tells only empty from not empty, so a region of several rectangles is still SIMPLEREGION here.
// GetRgnBox does count the rectangles.
INT sRegionType(RGNHANDLE r) { return RgnIsEmpty(r) ? NULLREGION : SIMPLEREGION; }

// Metrics of the faces the game names: ascent, descent and external leading by
// height. Unlisted sans heights from -21 to -9 have none; false for anything else.
bool sFaceMetrics(const char* face, LONG height, LONG* ascent, LONG* descent, LONG* leading)
{
    struct Row
    {
        LONG height, ascent, descent, leading;
    };
    static constexpr Row kTimes[] = {{-17, 15, 4, 1}, {-16, 15, 4, 1}, {-10, 10, 2, 0}};
    static constexpr Row kSans[] = {{-21, 19, 5, 1}, {-17, 15, 4, 1}, {-16, 15, 3, 1},
                                    {-13, 13, 3, 0}, {-10, 10, 3, 0}, {-9, 9, 3, 0}};
    // Both sans faces share one table, and names are compared without regard to case.
    bool sans = _stricmp(face, "Arial") == 0 || _stricmp(face, "Verdana") == 0;
    bool times = _stricmp(face, "Times New Roman") == 0;
    for (const Row& r : sans    ? std::span<const Row>(kSans)
                        : times ? std::span<const Row>(kTimes)
                                : std::span<const Row>())
        if (r.height == height)
        {
            *ascent = r.ascent;
            *descent = r.descent;
            *leading = r.leading;
            return true;
        }
    // Success with zero metrics: Arial at -12 returns true and three zeros, while Times New Roman
    // at -12 falls through to false and leaves the outputs untouched.
    if (sans && height >= -21 && height <= -9)
    {
        *ascent = *descent = *leading = 0;
        return true;
    }
    return false;
}
} // namespace

// ---- the store ----

HGDIOBJ GdiObjectCreate(DWORD tag, DWORD size, const void* data)
{
    GdiSlot* slot = nullptr;
    // Follows the search to the link where a new page would go. If no slot is free, it ends at the
    // last page's next pointer, or at the list head when there are no pages.
    GdiPage** tail = &sGdiState.pages;
    for (GdiPage* p = sGdiState.pages; p && !slot; p = p->next)
    {
        for (GdiSlot& s : p->slots)
            if (!s.object)
            {
                slot = &s;
                break;
            }
        tail = &p->next;
    }
    if (!slot)
    {
        // The page is linked in before the object is allocated. If that second allocation fails,
        // the page simply stays in the list with free slots for the next call.
        auto* page = static_cast<GdiPage*>(EmuMemAlloc(sizeof(GdiPage), EMU_MEM_ZERO));
        if (!page)
            return nullptr;
        *tail = page;
        slot = &page->slots[0];
    }
    // Header and data share one block. Without initial data the block is zeroed, so the caller
    // gets an all-zero object.
    auto* h = static_cast<GdiHeader*>(EmuMemAlloc(sizeof(GdiHeader) + size, data ? 0 : EMU_MEM_ZERO));
    if (!h)
        return nullptr;
    *h = GdiHeader{GDI_TAG_HANDLE, tag, 0, size};
    if (data)
        std::memcpy(h + 1, data, size);
    // Filling the slot is the last step, so a failure above leaves it free.
    slot->object = h;
    return slot;
}

// The pointer stays valid until the matching unlock, because a locked object cannot be deleted.
// GDI_TAG_ANY accepts any type; otherwise a mismatched tag gives null.
void* GdiObjectLock(DWORD tag, HGDIOBJ handle)
{
    GdiHeader* h = sHeader(handle);
    if (!h || (tag != GDI_TAG_ANY && h->type != tag) || h->size == 0)
        return nullptr;
    ++h->lockCount;
    return h + 1;
}

// The result says whether the object is still locked: going from 2 to 1 returns TRUE, from 1 to 0
// FALSE. FALSE also means a wrong tag or a free slot, so it is not a plain error signal. A null
// handle or an object that was not locked gives TRUE.
BOOL GdiObjectUnlock(DWORD tag, HGDIOBJ handle)
{
    GdiHeader* h = sHeader(handle);
    if (!handle)
        return TRUE;
    if (!h || (tag != GDI_TAG_ANY && h->type != tag))
        return FALSE;
    if (h->size == 0 || h->lockCount == 0)
        return TRUE;
    --h->lockCount;
    return h->lockCount > 0;
}

// Frees the memory and the slot, nothing more. It does not look at selection or the stock flag,
// and whatever the data owns, such as a region's RGNHANDLE, is the caller's to release.
BOOL GdiObjectDelete(DWORD tag, HGDIOBJ handle)
{
    GdiHeader* h = sHeader(handle);
    if (!h || (tag != GDI_TAG_ANY && h->type != tag) || h->lockCount > 0)
        return FALSE;
    EmuMemFree(h);
    handle->object = nullptr;
    return TRUE;
}

// 0 stands for a null handle or a free slot, which callers treat as a type that matches nothing.
DWORD GdiObjectTag(HGDIOBJ handle)
{
    GdiHeader* h = sHeader(handle);
    return h ? h->type : 0;
}

// ---- objects ----

HGDIOBJ GetStockObject(INT index) { return index >= 0 && index < kStockCount ? sGdiState.stock[index] : nullptr; }

// DCs are not listed, so they give 0 just as a null handle or a free slot does.
DWORD GetObjectType(HGDIOBJ object)
{
    switch (GdiObjectTag(object))
    {
    case GDI_TAG_PEN:
        return OBJ_PEN;
    case GDI_TAG_BRUSH:
        return OBJ_BRUSH;
    case GDI_TAG_PALETTE:
        return OBJ_PAL;
    case GDI_TAG_FONT:
        return OBJ_FONT;
    case GDI_TAG_BITMAP:
        return OBJ_BITMAP;
    case GDI_TAG_REGION:
        return OBJ_REGION;
    default:
        return 0;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc || !object)
        return nullptr;
    DWORD tag = GdiObjectTag(object);
    // A region is copied into the DC's clip instead of being stored, so the value returned is the
    // region type cast to a handle. It must not be selected back or deleted.
    if (tag == GDI_TAG_REGION)
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, object)));
    Locked<GdiDc> d(GDI_TAG_DC, dc);
    if (!d)
        return nullptr;
    // The object's type picks the field to replace. A type without one, such as a DC, is refused
    // and the DC stays as it was.
    HGDIOBJ* field = tag == GDI_TAG_PEN       ? &d->pen
                     : tag == GDI_TAG_BRUSH   ? &d->brush
                     : tag == GDI_TAG_PALETTE ? &d->palette
                     : tag == GDI_TAG_FONT    ? &d->font
                     : tag == GDI_TAG_BITMAP  ? &d->bitmap
                                              : nullptr;
    if (!field)
        return nullptr;
    // Only the handle is swapped. The DC does not own the object; it just keeps DeleteObject from
    // removing a pen, brush, palette or font that is in use.
    HGDIOBJ previous = *field;
    *field = object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    DWORD tag = GdiObjectTag(object);
    // DCs are turned away here; they have to go through DeleteDC, which also unlinks them.
    if (tag != GDI_TAG_PEN && tag != GDI_TAG_BRUSH && tag != GDI_TAG_FONT && tag != GDI_TAG_PALETTE &&
        tag != GDI_TAG_REGION && tag != GDI_TAG_BITMAP)
        return FALSE;
    if (sIsSelected(object) || sStockFlag(object))
        return FALSE;
    if (tag == GDI_TAG_REGION)
    {
        // The region is fetched first because GdiObjectDelete frees the memory holding it. It is
        // disposed of only after that succeeds, so a locked object that survives keeps a valid
        // region.
        RGNHANDLE r = EmuRegionOf(object);
        if (!GdiObjectDelete(tag, object))
            return FALSE;
        RgnDispose(r);
        return TRUE;
    }
    return GdiObjectDelete(tag, object);
}

// Lends out the underlying region, or 0 if the handle is no region. The object still owns it, so
// callers may change it but must not dispose of it.
RGNHANDLE EmuRegionOf(HRGN region)
{
    Locked<RGNHANDLE> r(GDI_TAG_REGION, region);
    return r ? *r.data : 0;
}

// This is the DC's live clip, not a copy: changes made through it take effect on the DC.
RGNHANDLE EmuDcClipRegion(HDC dc)
{
    Locked<GdiDc> d(GDI_TAG_DC, dc);
    return d ? EmuRegionOf(d->clip) : 0;
}

HDC GetDC(HWND window)
{
    // A second call before ReleaseDC gets null, even for a different window.
    if (!window || !IsWindow(window) || sGdiState.windowDcsOut > 0)
        return nullptr;
    // Each DC owns a clip region of its own, filled with the window's visible region and deleted
    // in DeleteDC.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (!clip)
        return nullptr;
    ComputeVisibleRegion(window, EmuRegionOf(clip), TRUE);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    GdiDc data{};
    data.next = sGdiState.dcs;
    data.font = window->font ? window->font : GetStockObject(SYSTEM_FONT);
    data.clip = clip;
    data.backgroundMode = 2;
    data.textColour = 0xFFFFFFFFu;
    data.window = window;
    data.originX = origin.x;
    data.originY = origin.y;
    data.pitch = 1;
    HDC dc = GdiObjectCreate(GDI_TAG_DC, sizeof data, &data);
    if (!dc)
    {
        // No DC refers to the region yet, so the selection check does not block the delete.
        DeleteObject(clip);
        return nullptr;
    }
    // The DC joins the list only once it exists; its next field already holds the old head.
    sGdiState.dcs = dc;
    ++sGdiState.windowDcsOut;
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    HRGN clip;
    {
        Locked<GdiDc> d(GDI_TAG_DC, dc);
        if (!d)
            return FALSE;
        // Walks the links rather than the DCs, so the head and a middle entry are unlinked the
        // same way. The link points into another DC's data after its lock has ended, which works
        // because nothing in the loop deletes that DC.
        for (HDC* link = &sGdiState.dcs; *link;)
        {
            if (*link == dc)
            {
                *link = d->next;
                break;
            }
            Locked<GdiDc> other(GDI_TAG_DC, *link);
            if (!other)
                break;
            link = &other->next;
        }
        // The handle is saved before the data is blanked, since the region must be deleted after
        // the DC has left the list.
        clip = d->clip;
        *d.data = GdiDc{};
    }
    // Both steps need the block above to have ended: the DC is no longer in the list, so its clip
    // counts as unselected, and its lock is gone, so GdiObjectDelete accepts it.
    DeleteObject(clip);
    return GdiObjectDelete(GDI_TAG_DC, dc);
}

// The window is ignored. A DC from GetDC has to come back through here: DeleteDC alone leaves
// windowDcsOut raised, and GetDC would go on returning null.
INT ReleaseDC(HWND, HDC dc)
{
    if (!dc || GdiObjectTag(dc) != GDI_TAG_DC)
        return 0;
    DeleteDC(dc);
    if (sGdiState.windowDcsOut)
        --sGdiState.windowDcsOut;
    return 1;
}

// ---- regions ----

HRGN CreateRectRgn(LONG left, LONG top, LONG right, LONG bottom)
{
    RGNHANDLE r = RgnNewEmpty();
    if (!r)
        return nullptr;
    RgnRect rect{left, top, right, bottom};
    RgnSetRect(r, &rect);
    // The object's data is just the RGNHANDLE, which the object owns from here on. If creation
    // fails, the region is disposed of below.
    HRGN h = GdiObjectCreate(GDI_TAG_REGION, sizeof r, &r);
    if (!h)
        RgnDispose(r);
    return h;
}

BOOL SetRectRgn(HRGN region, LONG left, LONG top, LONG right, LONG bottom)
{
    RGNHANDLE r = EmuRegionOf(region);
    if (!r)
        return FALSE;
    RgnRect rect{left, top, right, bottom};
    RgnSetRect(r, &rect);
    return TRUE;
}

INT CombineRgn(HRGN destination, HRGN source1, HRGN source2, INT mode)
{
    RGNHANDLE d = EmuRegionOf(destination), a = EmuRegionOf(source1), b = EmuRegionOf(source2);
    // OR with no second source is treated as a plain copy of the first.
    if (mode == RGN_OR && !source2)
        mode = RGN_COPY;
    switch (mode)
    {
    case RGN_AND:
    case RGN_OR:
    case RGN_DIFF:
        // The destination may be one of the sources, as in ExtSelectClipRgn, which combines the
        // clip with a region into the clip itself.
        if (!d || !a || !b)
            return RGN_ERROR;
        (mode == RGN_AND ? RgnIntersect : mode == RGN_OR ? RgnUnion : RgnDiff)(d, a, b);
        break;
    case RGN_COPY:
        // Copying a region onto itself is an error here, unlike in ExtSelectClipRgn, which lets it
        // pass as no change.
        if (!d || !a || d == a)
            return RGN_ERROR;
        RgnCopy(d, a);
        break;
    default:
        return RGN_ERROR;
    }
    return sRegionType(d);
}

INT GetRgnBox(HRGN region, RECT* rect)
{
    RGNHANDLE r = EmuRegionOf(region);
    if (!r || !rect)
        return RGN_ERROR;
    if (RgnIsEmpty(r))
    {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    RgnRect box;
    RgnGetBox(r, &box);
    *rect = RECT{box.left, box.top, box.right, box.bottom};
    return RgnGetRectCount(r) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Meant to be called twice: with no buffer, or one too small, it returns the bytes needed and
// writes nothing; with enough room it fills the buffer and returns 1. 0 means the handle is no
// region.
DWORD GetRegionData(HRGN region, DWORD size, void* buffer)
{
    RGNHANDLE r = EmuRegionOf(region);
    if (!r)
        return 0;
    DWORD count = static_cast<DWORD>(RgnGetRectCount(r));
    DWORD needed = sizeof(RGNDATAHEADER) + count * sizeof(RECT);
    if (!buffer || size < needed)
        return needed;
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count, needed, RECT{0, 0, 0, 0}};
    if (count)
    {
        RgnRect box;
        RgnGetBox(r, &box);
        header.rcBound = RECT{box.left, box.top, box.right, box.bottom};
    }
    auto* out = static_cast<BYTE*>(buffer);
    std::memcpy(out, &header, sizeof header);
    // The rectangles follow the header directly and are written as RgnRect, so that type must keep
    // the layout of RECT.
    if (count)
        RgnGetRects(r, reinterpret_cast<RgnRect*>(out + sizeof header), static_cast<LONG>(count));
    return 1;
}

INT SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

// The region is copied or combined into the DC's own clip, so the caller keeps ownership and may
// delete it afterwards. A null region empties the clip whatever the mode.
INT ExtSelectClipRgn(HDC dc, HRGN region, INT mode)
{
    HRGN clip;
    {
        Locked<GdiDc> d(GDI_TAG_DC, dc);
        if (!d)
            return RGN_ERROR;
        clip = d->clip;
    }
    RGNHANDLE c = EmuRegionOf(clip);
    if (!region)
        RgnSetEmpty(c);
    else if (mode == RGN_COPY)
    {
        if (region != clip)
            RgnCopy(c, EmuRegionOf(region));
    }
    else
        CombineRgn(clip, clip, region, mode);
    return sRegionType(c);
}

// Copies the clip into the caller's existing region. Returns -1 for a bad handle, 0 for an empty
// clip and 1 otherwise.
INT GetClipRgn(HDC dc, HRGN region)
{
    RGNHANDLE c = EmuDcClipRegion(dc), r = EmuRegionOf(region);
    if (!c || !r)
        return -1;
    RgnCopy(r, c);
    return RgnIsEmpty(r) ? 0 : 1;
}

INT GetClipBox(HDC dc, RECT* rect)
{
    HRGN clip;
    {
        Locked<GdiDc> d(GDI_TAG_DC, dc);
        if (!d || !rect || !d->clip)
            return -1;
        clip = d->clip;
    }
    return GetRgnBox(clip, rect);
}

// ---- colours ----

namespace
{
COLORREF sSetColour(HDC dc, COLORREF colour, bool text)
{
    Locked<GdiDc> d(GDI_TAG_DC, dc);
    if (!d || colour == CLR_INVALID)
        return CLR_INVALID;
    // A zero top byte marks a plain RGB value, which must exactly equal a system colour and gets
    // its palette index in that byte. RGB(255, 0, 0) is entry 13, index 249, and is stored as
    // 0xF90000FF. A value with its top byte already set is stored as given.
    if ((colour >> 24) == 0)
    {
        int found = -1;
        for (int i = 0; i < 20 && found < 0; ++i)
            if (RGB(kSystemColours[i].r, kSystemColours[i].g, kSystemColours[i].b) == colour)
                found = i;
        if (found < 0)
            return CLR_INVALID;
        colour |= sSystemPaletteIndex(found) << 24;
    }
    COLORREF& field = text ? d->textColour : d->backgroundColour;
    COLORREF previous = field;
    field = colour;
    return previous;
}
} // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) { return sSetColour(dc, colour, true); }
COLORREF SetBkColor(HDC dc, COLORREF colour) { return sSetColour(dc, colour, false); }

COLORREF GetSysColor(INT index)
{
    switch (index)
    {
    case 1:
    case 6:
    case 7:
    case 8:
    case 9:
    case 16:
    case 18:
    case 19:
    case 21:
    case 23:
        return RGB(0, 0, 0);
    case 13:
        return RGB(0, 0, 128);
    case 17:
        return RGB(128, 128, 128);
    default:
        return RGB(255, 255, 255);
    }
}

// ---- text ----

namespace
{
// Copies the font out, so callers can measure without holding a lock on the DC or the font.
bool sDcFont(HDC dc, GdiFont* out)
{
    HFONT font;
    {
        Locked<GdiDc> d(GDI_TAG_DC, dc);
        if (!d)
            return false;
        font = d->font;
    }
    Locked<GdiFont> f(GDI_TAG_FONT, font);
    if (!f)
        return false;
    *out = *f.data;
    return true;
}
} // namespace

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm)
{
    GdiFont f;
    if (!tm || !sDcFont(dc, &f))
        return FALSE;
    *tm = TEXTMETRIC{};
    // External leading is reported separately and not included: ascent 15, descent 4 and leading 1
    // give a height of 19.
    tm->tmHeight = f.ascent + f.descent;
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmExternalLeading = f.externalLeading;
    tm->tmWeight = (f.style & FONT_STYLE_BOLD) ? 700 : 400;
    tm->tmItalic = (f.style & FONT_STYLE_ITALIC) ? 1 : 0;
    tm->tmUnderlined = (f.style & FONT_STYLE_UNDERLINE) ? 1 : 0;
    tm->tmPitchAndFamily = 4;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, INT count, SIZE* size)
{
    return GetTextExtentExPoint(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentExPoint(HDC dc, const char* text, INT count, INT maxExtent, INT* fit, INT* widths, SIZE* size)
{
    GdiFont f;
    if (!dc || !text || !size || !sDcFont(dc, &f))
        return FALSE;
    size->cy = f.ascent + f.descent;
    size->cx = 0;
    // Empty text succeeds with width 0 but still reports the line height.
    if (count < 1)
    {
        if (fit)
            *fit = 0;
        return TRUE;
    }
    DWORD n = static_cast<DWORD>(count);
    if (!fit && !widths)
    {
        size->cx = static_cast<LONG>(GdiTextWidth(&f, text, n));
        return TRUE;
    }
    // One entry more than there are characters, because the loop below reads p[i + 1] up to the
    // last one.
    auto* p = static_cast<DWORD*>(EmuMemAlloc((n + 1) * sizeof(DWORD), 0));
    if (!p)
        return FALSE;
    GdiTextPrefixWidths(&f, text, n, p);
    DWORD i = 0;
    for (; i < n; ++i)
    {
        // Character i fits if the text up to and including it does. With running widths 0, 5, 10,
        // 15 and a limit of 12, the loop stops at i = 2, giving a fit of 2 and a width of 10. A
        // negative limit counts as 0, since the cast to DWORD would make it huge.
        if (fit && p[i + 1] > static_cast<DWORD>(maxExtent < 0 ? 0 : maxExtent))
            break;
        if (widths)
            widths[i] = static_cast<INT>(p[i]);
    }
    size->cx = static_cast<LONG>(p[i]);
    if (fit)
        *fit = static_cast<INT>(i);
    EmuMemFree(p);
    return TRUE;
}

// Returns the total number of lines even if lines is null or holds fewer than maximum requires, so
// a caller can count first and allocate afterwards.
DWORD MeasureTextLines(HDC dc, const char* text, DWORD length, LONG width, TextLine* lines, DWORD maximum)
{
    GdiFont f;
    if (!text || !sDcFont(dc, &f))
        return 0;
    // Finds the next line-break character, or length if there is none. The break itself is not
    // part of the paragraph.
    auto paragraphEnd = [&](DWORD from)
    {
        DWORD e = from;
        while (e < length && text[e] != '\r' && text[e] != '\n')
            ++e;
        return e;
    };
    DWORD count = 0, start = 0, end = paragraphEnd(0);
    // The body runs at least once, so empty text counts as one line. A break at the very end opens
    // no further line: "ab\n" gives 1, while "a\n\nb" gives 3 if the width suffices.
    do
    {
        // Must be at least 1 when text remains in the paragraph; a result of 0 would leave start
        // where it is and the loop would not end.
        DWORD fits = GdiTextLineBreak(&f, text + start, end - start, width);
        DWORD lineEnd, next;
        if (start + fits >= end)
        {
            lineEnd = end;
            next = end;
            // "\r\n" is skipped as one break of two characters, a lone '\r' or '\n' as one.
            if (end < length)
                next += (text[end] == '\r' && end + 1 < length && text[end + 1] == '\n') ? 2 : 1;
            if (next > end)
                end = paragraphEnd(next);
        }
        else
        {
            // A wrapped line continues exactly where it was cut, with no character skipped.
            lineEnd = start + fits;
            next = lineEnd;
        }
        if (lines && count < maximum)
        {
            // Both extents are recorded, without and with trailing spaces: for "ab  " the visible
            // count is 2 and the full count 4.
            DWORD visible = lineEnd;
            while (visible > start && text[visible - 1] == ' ')
                --visible;
            lines[count] = TextLine{start, visible - start, GdiTextWidth(&f, text + start, visible - start),
                                    lineEnd - start, GdiTextWidth(&f, text + start, lineEnd - start)};
        }
        ++count;
        start = next;
    } while (start < length);
    return count;
}

BOOL ExtTextOut(HDC dc, INT, INT, UINT, const RECT*, const char*, UINT)
{
    // Window DCs have no pixel surface: nothing is drawn.
    (void)dc;
    return FALSE;
}

INT FillRect(HDC dc, const RECT*, HBRUSH)
{
    (void)dc;
    return 0;
}

// ---- start and stop ----

void GdiStartup()
{
    // The system font doubles as the "already started" mark, so a repeated call does nothing.
    if (sGdiState.stock[SYSTEM_FONT])
        return;
    EmuSetScreenSize(32767, 32767);
    HGDIOBJ* s = sGdiState.stock;
    s[WHITE_BRUSH] = sMakePenBrush(GDI_TAG_BRUSH, 255, 0);
    s[LTGRAY_BRUSH] = sMakePenBrush(GDI_TAG_BRUSH, 1, 0);
    s[BLACK_BRUSH] = sMakePenBrush(GDI_TAG_BRUSH, 0, 0);
    s[NULL_BRUSH] = sMakePenBrush(GDI_TAG_BRUSH, 0, 1);
    s[WHITE_PEN] = sMakePenBrush(GDI_TAG_PEN, 255, 0);
    s[BLACK_PEN] = sMakePenBrush(GDI_TAG_PEN, 0, 0);
    s[NULL_PEN] = sMakePenBrush(GDI_TAG_PEN, 0, 1);
    GdiFont font{};
    font.stock = 1;
    font.height = -17;
    // The struct is zeroed and one byte is held back, so the name is always terminated.
    std::strncpy(font.face, "Arial", FONT_FACE_SIZE - 1);
    font.textMode = 1;
    font.textSize = 17;
    sFaceMetrics(font.face, font.height, &font.ascent, &font.descent, &font.externalLeading);
    s[SYSTEM_FONT] = GdiObjectCreate(GDI_TAG_FONT, sizeof font, &font);
    GdiPalette palette{};
    palette.stock = 1;
    palette.count = 20;
    for (int i = 0; i < 20; ++i)
    {
        palette.entries[i][0] = kSystemColours[i].r;
        palette.entries[i][1] = kSystemColours[i].g;
        palette.entries[i][2] = kSystemColours[i].b;
    }
    s[DEFAULT_PALETTE] = GdiObjectCreate(GDI_TAG_PALETTE, sizeof palette, &palette);
    GdiTextStartup();
}

void GdiShutdown()
{
    GdiTextShutdown();
    DestroyDesktopWindow();
    // DeleteDC unlinks the head each time, which moves the loop on. The DCs must go before the
    // stock objects, because DeleteObject refuses anything still selected.
    while (sGdiState.dcs)
        DeleteDC(sGdiState.dcs);
    sGdiState.windowDcsOut = 0;
    for (HGDIOBJ& o : sGdiState.stock)
    {
        if (!o)
            continue;
        // The first DWORD of a stock object is its stock flag; clearing it is what lets
        // DeleteObject accept the object.
        if (DWORD* flag = static_cast<DWORD*>(GdiObjectLock(GDI_TAG_ANY, o)))
        {
            *flag = 0;
            GdiObjectUnlock(GDI_TAG_ANY, o);
        }
        DeleteObject(o);
        o = nullptr;
    }
    // Objects the program never deleted go with their pages.
    for (GdiPage* p = sGdiState.pages; p;)
    {
        for (GdiSlot& slot : p->slots)
        {
            // A leftover region object owns an RGNHANDLE outside its own memory, so that is
            // released before the block is freed.
            if (slot.object && static_cast<GdiHeader*>(slot.object)->type == GDI_TAG_REGION)
                RgnDispose(*reinterpret_cast<RGNHANDLE*>(static_cast<GdiHeader*>(slot.object) + 1));
            EmuMemFree(slot.object);
        }
        // Read before the page is freed, as the link lies inside it.
        GdiPage* next = p->next;
        EmuMemFree(p);
        p = next;
    }
    // Every handle is now invalid, since its page is gone. The cleared stock table lets GdiStartup
    // run again.
    sGdiState = GdiState{};
}
