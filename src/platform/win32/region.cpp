// The region engine. A region is one heap record: a header and its rectangles.
// Every combination builds its result band by band in one shared work region,
// folds equal adjacent bands, and copies the result out, so the destination may
// be either source.
#include "platform/win32/region.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/heap.h"

namespace
{
// Header of the heap block; capacity rectangles of 16 bytes follow it directly. Growing or
// shrinking replaces the whole block, so code holds on to the handle and looks the record up
// again.
struct RgnRecord
{
    // Bounding box of all rectangles, all zero while count is 0.
    RgnRect box;
    LONG count;
    LONG useCount; // raised while an operation works on the region
    // Number of rectangles the block has room for; count never exceeds it.
    LONG capacity;
    LONG reserved; // keeps the rectangles 16-byte aligned
};
static_assert(sizeof(RgnRecord) == 32);

// The rectangles start right behind the header. The pointer dies with the record, so it must be
// taken again after a call to sReserve for the same region.
RgnRect* sRects(RgnRecord* r) { return reinterpret_cast<RgnRect*>(r + 1); }

using BandOperator = void (*)(RGNHANDLE work, LONG top, LONG height, const RgnRect* a, const RgnRect* aEnd,
                              const RgnRect* b, const RgnRect* bEnd);

// Shared state of the engine. The table may move when it grows, but handles are indices and stay
// good.
struct RegionState
{
    RgnRecord** table = nullptr; // one record pointer per slot, null when free
    DWORD slots = 0;
    // Scratch region that sCombineBands fills; created at the first combination and kept for later
    // ones, 0 until then.
    RGNHANDLE work = 0;
    bool workFailed = false; // an append to the work region could not get storage
};
constinit RegionState sRegionState;

// Handle 1 is slot 0. Handle 0, a handle past the table and the handle of a disposed region all
// give null, and the public functions rely on that to ignore bad handles.
RgnRecord* sLookup(RGNHANDLE region)
{
    if (region == 0 || region > sRegionState.slots)
        return nullptr;
    return sRegionState.table[region - 1];
}

// The block is zeroed, so a new region starts with count 0 and an all-zero box. The caller sets
// the capacity field.
RgnRecord* sAllocRecord(LONG capacity)
{
    std::size_t size = sizeof(RgnRecord) + static_cast<std::size_t>(capacity) * sizeof(RgnRect);
    return static_cast<RgnRecord*>(EmuMemAlloc(size, EMU_MEM_ZERO));
}

// Gives the region room for n rectangles rounded up to the step; false when the
// storage could not be had (the region keeps its old record).
bool sReserve(RGNHANDLE region, LONG n)
{
    RgnRecord* old = sLookup(region);
    if (!old)
        return false;
    if (n < 0)
        n = 0;
    // Rounds up to a multiple of the step of 8: n = 9 gives (9 + 7) / 8 * 8 = 16, n = 8 gives 8,
    // and n = 0 gives 0, a record with a header only.
    LONG capacity =
        static_cast<LONG>((static_cast<DWORD>(n) + RGN_CAPACITY_STEP - 1) / RGN_CAPACITY_STEP * RGN_CAPACITY_STEP);
    // Only an equal capacity is left alone. A smaller one also gets a new record, which is how
    // sCompact gives memory back.
    if (capacity == old->capacity)
        return true;
    RgnRecord* fresh = sAllocRecord(capacity);
    if (!fresh)
        return false;
    *fresh = *old;
    fresh->capacity = capacity;
    // When shrinking below the present count, the rectangles at the end are dropped.
    fresh->count = std::min(old->count, capacity);
    std::memcpy(sRects(fresh), sRects(old), static_cast<std::size_t>(fresh->count) * sizeof(RgnRect));
    EmuMemFree(old);
    // The handle now leads to the new record; every pointer to the old one or into its rectangles
    // is dead.
    sRegionState.table[region - 1] = fresh;
    return true;
}

// Gives back unused steps: 3 rectangles in room for 16 move to room for 8. If the smaller block
// cannot be had, the old one stays and nothing is lost.
void sCompact(RGNHANDLE region)
{
    RgnRecord* r = sLookup(region);
    if (r && r->capacity > r->count)
        sReserve(region, r->count);
}

// Appends one rectangle and widens the box. Callers must append in band order, by top and then by
// left, because sBandEnd and sMergeBands depend on it.
void sAddRect(RGNHANDLE region, LONG left, LONG top, LONG right, LONG bottom)
{
    RgnRecord* r = sLookup(region);
    if (!r)
        return;
    // Grows one rectangle early: with capacity 8 and count 7 the test is 8 <= 8, so room for 16 is
    // requested while one slot is still free.
    if (r->capacity <= r->count + 1)
    {
        // A failed growth matters only when the record is really full. With one slot left the
        // rectangle is still stored, and the next append tries again.
        if (!sReserve(region, r->capacity + 1) && r->capacity <= r->count)
        {
            sRegionState.workFailed = true;
            return;
        }
        // The growth may have replaced the record.
        r = sLookup(region);
    }
    RgnRect rect{left, top, right, bottom};
    // The first rectangle sets the box outright; merging it with the zeroed box would stretch the
    // box to the origin.
    if (r->count == 0)
        r->box = rect;
    else
    {
        r->box.left = std::min(r->box.left, left);
        r->box.top = std::min(r->box.top, top);
        r->box.right = std::max(r->box.right, right);
        r->box.bottom = std::max(r->box.bottom, bottom);
    }
    sRects(r)[r->count++] = rect;
}

// A band is a run of rectangles with the same top, and they share one bottom as well. Returns one
// past the last, or end when first is already there.
const RgnRect* sBandEnd(const RgnRect* first, const RgnRect* end)
{
    const RgnRect* p = first;
    while (p < end && p->top == first->top)
        ++p;
    return p;
}

// Spans of both bands by left (b's first on equal lefts); touching spans merge.
void sUnionBand(RGNHANDLE work, LONG top, LONG height, const RgnRect* a, const RgnRect* aEnd, const RgnRect* b,
                const RgnRect* bEnd)
{
    // A missing band becomes an empty range, so the loop needs no extra null tests.
    if (!a)
        a = aEnd = nullptr;
    if (!b)
        b = bEnd = nullptr;
    bool open = false;
    LONG runLeft = 0, runRight = 0;
    // Takes spans from both bands in order of left and grows one open run. With a = 0-5 and 10-15
    // and b = 5-10, each next span touches the run, so a single rectangle 0-15 comes out.
    while (a != aEnd || b != bEnd)
    {
        const RgnRect* next;
        if (a == aEnd)
            next = b++;
        else if (b == bEnd)
            next = a++;
        else if (b->left <= a->left)
            next = b++;
        else
            next = a++;
        // The maximum is needed because the next span may end inside the run.
        if (open && next->left <= runRight)
            runRight = std::max(runRight, next->right);
        else
        {
            if (open)
                sAddRect(work, runLeft, top, runRight, top + height);
            open = true;
            runLeft = next->left;
            runRight = next->right;
        }
    }
    // The last run has no following span to close it, so it is written here.
    if (open)
        sAddRect(work, runLeft, top, runRight, top + height);
}

void sIntersectBand(RGNHANDLE work, LONG top, LONG height, const RgnRect* a, const RgnRect* aEnd, const RgnRect* b,
                    const RgnRect* bEnd)
{
    // A strip covered by only one region adds nothing to an intersection.
    if (!a || !b)
        return;
    while (a != aEnd && b != bEnd)
    {
        LONG left = std::max(a->left, b->left);
        LONG right = std::min(a->right, b->right);
        if (left < right)
            sAddRect(work, left, top, right, top + height);
        // The span that ends first cannot meet any later span of the other band, so it is the one
        // to step past.
        if (a->right < b->right)
            ++a;
        else
            ++b;
    }
}

// Cuts the spans of b out of each span of a. With a = 0-10 and b = 2-4 and 6-7, it writes 0-2 and
// 4-6 inside the loop and 7-10 after it.
void sDiffBand(RGNHANDLE work, LONG top, LONG height, const RgnRect* a, const RgnRect* aEnd, const RgnRect* b,
               const RgnRect* bEnd)
{
    if (!a)
        return;
    for (; a != aEnd; ++a)
    {
        LONG left = a->left;
        // The scan restarts at the first span of b for every span of a, since one wide cut can
        // reach several of them. A null b leaves the span whole.
        for (const RgnRect* cut = b; cut && cut != bEnd && left < a->right; ++cut)
        {
            if (cut->right <= left || cut->left >= a->right)
                continue;
            if (cut->left > left)
                sAddRect(work, left, top, cut->left, top + height);
            // Left is the start of what is not yet decided; once it reaches the right end of a,
            // the loop stops and nothing more is written.
            left = std::max(left, cut->right);
        }
        if (a->right > left)
            sAddRect(work, left, top, a->right, top + height);
    }
}

// Folds every band that continues the band above it with the same spans.
void sMergeBands(RgnRecord* r)
{
    // Works in place: out is where the next kept band goes and never passes i. Folding {0,0,10,5}
    // and {0,5,10,9} leaves {0,0,10,9}. The outer bounds do not change, so the box stays right.
    RgnRect* rects = sRects(r);
    LONG out = 0;
    LONG prevStart = -1, prevCount = 0;
    LONG i = 0;
    while (i < r->count)
    {
        LONG j = i;
        while (j < r->count && rects[j].top == rects[i].top)
            ++j;
        LONG n = j - i;
        // Bands fold only when they touch vertically and have the same number of spans; the loop
        // after this compares each left and right.
        bool fold = prevStart >= 0 && prevCount == n && rects[prevStart].bottom == rects[i].top;
        for (LONG k = 0; fold && k < n; ++k)
            fold =
                rects[prevStart + k].left == rects[i + k].left && rects[prevStart + k].right == rects[i + k].right;
        if (fold)
        {
            for (LONG k = 0; k < n; ++k)
                rects[prevStart + k].bottom = rects[i + k].bottom;
        }
        else
        {
            // Source and target may overlap, hence memmove.
            if (out != i)
                std::memmove(rects + out, rects + i, static_cast<std::size_t>(n) * sizeof(RgnRect));
            prevStart = out;
            prevCount = n;
            out += n;
        }
        i = j;
    }
    r->count = out;
}

// Sweeps down both regions and cuts them into strips where the same bands apply, then lets op
// decide the spans of each strip. For a = {0,0,10,10} and b = {5,5,15,15} the strips are 0-5 with
// a alone, 5-10 with both and 10-15 with b alone. Both sources must be valid handles.
void sCombineBands(RGNHANDLE d, RGNHANDLE ha, RGNHANDLE hb, BandOperator op)
{
    if (!sRegionState.work)
    {
        sRegionState.work = RgnNewEmpty();
        if (!sRegionState.work)
            return;
    }
    RGNHANDLE work = sRegionState.work;
    // Only count and box are reset; the capacity from earlier combinations is kept for reuse.
    sLookup(work)->count = 0;
    sLookup(work)->box = RgnRect{};
    sRegionState.workFailed = false;

    RgnRecord* a = sLookup(ha);
    RgnRecord* b = sLookup(hb);
    ++a->useCount;
    ++b->useCount;
    // These raw pointers stay good through the sweep because op appends to the work region only,
    // and no other record is replaced.
    const RgnRect* pa = sRects(a);
    const RgnRect* aEnd = pa + a->count;
    const RgnRect* pb = sRects(b);
    const RgnRect* bEnd = pb + b->count;
    // Everything above y is finished. Starting at the lowest value makes the first strip begin at
    // the band's own top.
    LONG y = INT_MIN;
    while (pa != aEnd && pb != bEnd)
    {
        const RgnRect* aBand = sBandEnd(pa, aEnd);
        const RgnRect* bBand = sBandEnd(pb, bEnd);
        LONG aTop = std::max(y, pa->top), aBottom = pa->bottom;
        LONG bTop = std::max(y, pb->top), bBottom = pb->bottom;
        // The part of the band of a that lies above the band of b is handed over alone, with b as
        // null.
        if (aTop < std::min(aBottom, pb->top))
        {
            LONG bottom = std::min(aBottom, pb->top);
            op(work, aTop, bottom - aTop, pa, aBand, nullptr, nullptr);
            y = bottom;
        }
        else if (bTop < std::min(bBottom, pa->top))
        {
            LONG bottom = std::min(bBottom, pa->top);
            op(work, bTop, bottom - bTop, nullptr, nullptr, pb, bBand);
            y = bottom;
        }
        else
        {
            // Neither band has a part before the other, so the strip runs to the nearer bottom.
            LONG top = std::max(aTop, bTop);
            LONG bottom = std::min(aBottom, bBottom);
            if (top < bottom)
                op(work, top, bottom - top, pa, aBand, pb, bBand);
            y = bottom;
        }
        // Both are tested, since the two bands can end on the same line. A band that reaches
        // further down stays and its rest is handled in the next round.
        if (aBottom <= y)
            pa = aBand;
        if (bBottom <= y)
            pb = bBand;
    }
    // One region is used up. The first remaining band may be partly done already, so its strip
    // starts no higher than y.
    for (; pa != aEnd; pa = sBandEnd(pa, aEnd))
    {
        LONG top = std::max(y, pa->top);
        op(work, top, pa->bottom - top, pa, sBandEnd(pa, aEnd), nullptr, nullptr);
    }
    for (; pb != bEnd; pb = sBandEnd(pb, bEnd))
    {
        LONG top = std::max(y, pb->top);
        op(work, top, pb->bottom - top, nullptr, nullptr, pb, sBandEnd(pb, bEnd));
    }
    --a->useCount;
    --b->useCount;

    // The appends may have replaced the work record, so it is looked up again.
    RgnRecord* w = sLookup(work);
    if (w->count >= 2)
        sMergeBands(w);
    // After a failed append the result has gaps, so it is dropped and the destination keeps its
    // old contents.
    if (!sRegionState.workFailed)
        RgnCopy(d, work);
}
} // namespace

// Takes the lowest free slot, so the handle of a disposed region can come back for a new one.
// Returns 0 when storage fails. The capacity is used as given here and is rounded only by a later
// sReserve.
RGNHANDLE RgnNew(LONG capacity)
{
    if (capacity < 0)
        capacity = 0;
    DWORD slot = 0;
    while (slot < sRegionState.slots && sRegionState.table[slot])
        ++slot;
    if (slot == sRegionState.slots)
    {
        DWORD slots = sRegionState.slots + RGN_TABLE_GROWTH;
        auto* table = static_cast<RgnRecord**>(EmuMemRealloc(sRegionState.table, slots * sizeof(RgnRecord*)));
        if (!table)
            return 0;
        // A null slot means free, so the 32 added entries must be cleared before the table is
        // searched.
        std::memset(table + sRegionState.slots, 0, RGN_TABLE_GROWTH * sizeof(RgnRecord*));
        sRegionState.table = table;
        sRegionState.slots = slots;
    }
    RgnRecord* r = sAllocRecord(capacity);
    if (!r)
        return 0;
    r->capacity = capacity;
    sRegionState.table[slot] = r;
    return slot + 1;
}

RGNHANDLE RgnNewEmpty() { return RgnNew(0); }

void RgnDispose(RGNHANDLE region)
{
    if (RgnRecord* r = sLookup(region))
    {
        EmuMemFree(r);
        sRegionState.table[region - 1] = nullptr;
        // Without this the next combination would use a handle whose record is gone.
        if (region == sRegionState.work)
            sRegionState.work = 0;
    }
}

void RgnSetRect(RGNHANDLE region, const RgnRect* rect)
{
    RgnRecord* r = sLookup(region);
    if (!r || !rect)
        return;
    // A rectangle without width or height makes the region empty, so no empty rectangle gets into
    // the list this way.
    if (rect->right > rect->left && rect->bottom > rect->top)
    {
        if (r->capacity < 1 && !sReserve(region, 1))
            return;
        r = sLookup(region);
        r->box = *rect;
        sRects(r)[0] = *rect;
        r->count = 1;
    }
    else
    {
        r->box = RgnRect{};
        r->count = 0;
    }
    sCompact(region);
}

void RgnSetEmpty(RGNHANDLE region)
{
    RgnRecord* r = sLookup(region);
    if (!r)
        return;
    r->box = RgnRect{};
    r->count = 0;
    sCompact(region);
}

// Replaces the contents of the destination, whose capacity follows the source's count up or down.
// An invalid handle, equal handles or a failed allocation leave the destination as it was.
void RgnCopy(RGNHANDLE destination, RGNHANDLE source)
{
    RgnRecord* s = sLookup(source);
    if (!s || !sLookup(destination) || destination == source)
        return;
    if (!sReserve(destination, s->count))
        return;
    RgnRecord* d = sLookup(destination);
    // Looked up only after the reserve, which may have replaced the destination's record.
    s = sLookup(source);
    d->box = s->box;
    d->count = s->count;
    std::memcpy(sRects(d), sRects(s), static_cast<std::size_t>(s->count) * sizeof(RgnRect));
}

// The cheap cases are settled by copying, so sCombineBands runs only with two different regions
// that both hold rectangles. If any handle is invalid, the destination is untouched.
void RgnUnion(RGNHANDLE d, RGNHANDLE a, RGNHANDLE b)
{
    if (!sLookup(d) || !sLookup(a) || !sLookup(b))
        return;
    if (a == b || RgnIsEmpty(b))
        RgnCopy(d, a);
    else if (RgnIsEmpty(a))
        RgnCopy(d, b);
    else
        sCombineBands(d, a, b, sUnionBand);
}

void RgnIntersect(RGNHANDLE d, RGNHANDLE a, RGNHANDLE b)
{
    if (!sLookup(d) || !sLookup(a) || !sLookup(b))
        return;
    if (a == b)
        RgnCopy(d, a);
    else if (RgnIsEmpty(a) || RgnIsEmpty(b))
        RgnSetEmpty(d);
    else
        sCombineBands(d, a, b, sIntersectBand);
}

void RgnDiff(RGNHANDLE d, RGNHANDLE a, RGNHANDLE b)
{
    if (!sLookup(d) || !sLookup(a) || !sLookup(b))
        return;
    // A region minus itself is empty, and so is anything taken from an empty one; the test on b
    // comes later because then a is the answer.
    if (a == b || RgnIsEmpty(a))
        RgnSetEmpty(d);
    else if (RgnIsEmpty(b))
        RgnCopy(d, a);
    else
        sCombineBands(d, a, b, sDiffBand);
}

// An invalid handle also reads as empty.
bool RgnIsEmpty(RGNHANDLE region)
{
    RgnRecord* r = sLookup(region);
    return !r || r->count == 0;
}

LONG RgnGetRectCount(RGNHANDLE region)
{
    RgnRecord* r = sLookup(region);
    return r ? r->count : 0;
}

// Copies at most maximum rectangles in band order and returns the number written, which may be
// less than the region holds; RgnGetRectCount gives the full number.
LONG RgnGetRects(RGNHANDLE region, RgnRect* rects, LONG maximum)
{
    RgnRecord* r = sLookup(region);
    if (!r || !rects || maximum < 1)
        return 0;
    LONG n = std::min(r->count, maximum);
    std::memcpy(rects, sRects(r), static_cast<std::size_t>(n) * sizeof(RgnRect));
    return n;
}

// An invalid handle leaves the caller's box unchanged; an empty region gives an all-zero one.
void RgnGetBox(RGNHANDLE region, RgnRect* box)
{
    RgnRecord* r = sLookup(region);
    if (r && box)
        *box = r->box;
}

LONG RgnGetCapacity(RGNHANDLE region)
{
    RgnRecord* r = sLookup(region);
    return r ? r->capacity : 0;
}

// Every handle becomes invalid at once. The state returns to its initial values, so RgnNew can
// build a new table afterwards.
void RgnShutdown()
{
    for (DWORD i = 0; i < sRegionState.slots; ++i)
        EmuMemFree(sRegionState.table[i]);
    EmuMemFree(sRegionState.table);
    sRegionState = RegionState{};
}
