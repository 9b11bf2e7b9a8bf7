// Event classes live in a hash table keyed by (type, subtype); each class has a
// stack of handler sets, each set a hash table of handlers by id. A dispatch
// walks the handlers of one id by falling sequence number and never holds the
// lock while a callback runs, so callbacks may change the tables freely.
#include "base/event.h"

#include <cstring>

#include "base/memory.h"
#include "base/error.h"
#include "platform/sync.h"

namespace
{
// One registration. Registering the same callback twice under an id makes two records, and a
// dispatch calls it twice.
struct ZEvtHandler
{
    DWORD id;
    // Stamped from the class counter at registration. A dispatch uses it as its place in the
    // chain, which still holds when the record itself has been freed.
    DWORD sequence;
    ZEvtFunction callback;
    ZEvtInvoker invoker;
    ZEvtHandler* next;
};

// A set starts zeroed with no bucket array, so code that masks an id with bucketCount - 1 has to
// rule out a count of 0 first.
struct ZEvtHandlerSet
{
    ZEvtHandler** buckets;
    DWORD bucketCount; // a power of two, 0 at start
    DWORD handlerCount;
    // The set that was active before a push, or null for the bottom one.
    ZEvtHandlerSet* saved;
};

struct ZEvtClass
{
    DWORD type;
    std::uintptr_t subtype;
    // Last sequence given out. It belongs to the class and not to a set, so handlers added after a
    // push still rank above those copied from the set below.
    DWORD counter;
    ZEvtHandlerSet* set;
    ZEvtClass* next;
};

struct ZEvtBreak
{
    ZEvtBreak* next;
    // Only compared as an address to match a break to its dispatch, never dereferenced here.
    void* data;
};

struct EventState
{
    CRITICAL_SECTION lock;
    ZEvtClass** buckets = nullptr;
    DWORD bucketCount = 0;
    DWORD classCount = 0;
    // Set by whatever adds, removes or swaps handlers. It tells a running dispatch that the record
    // it remembered as next may be gone.
    bool changed = false;
    // Dispatches now running, nested ones included. It is raised and lowered outside the lock,
    // hence the interlocked calls.
    volatile LONG depth = 0;
    ZEvtBreak* breaks = nullptr;

    EventState() { InitializeCriticalSection(&lock); }
};

// Built on first use, so handlers registered by other static initialisers find it ready.
EventState& sEvt()
{
    static EventState state;
    return state;
}

// Holds the lock for a scope. A critical section can be entered again by its owner, so functions
// that lock may call each other.
struct Locked
{
    Locked() { EnterCriticalSection(&sEvt().lock); }
    ~Locked() { LeaveCriticalSection(&sEvt().lock); }
};

// Smallest power of two strictly greater than n: 0 gives 1, 2 gives 4, 10 gives 16.
DWORD sPowerAbove(DWORD n)
{
    DWORD p = 1;
    while (p <= n)
        p <<= 1;
    return p;
}

// count must be a power of two for the mask to work. With type 5, subtype 3 and 4 buckets, 5 ^ 3
// is 6, and 6 & 3 picks bucket 2.
DWORD sClassBucket(DWORD type, std::uintptr_t subtype, DWORD count)
{
    return static_cast<DWORD>((type ^ subtype) & (count - 1));
}

// Returns the pointer that leads to the class, so that a caller can unlink it without searching
// for its predecessor. Null when there is no such class or no table yet.
ZEvtClass** sFindClassLink(DWORD type, std::uintptr_t subtype)
{
    EventState& s = sEvt();
    if (!s.bucketCount)
        return nullptr;
    ZEvtClass** link = &s.buckets[sClassBucket(type, subtype, s.bucketCount)];
    for (; *link; link = &(*link)->next)
        if ((*link)->type == type && (*link)->subtype == subtype)
            return link;
    return nullptr;
}

ZEvtClass* sFindClass(DWORD type, std::uintptr_t subtype)
{
    ZEvtClass** link = sFindClassLink(type, subtype);
    return link ? *link : nullptr;
}

void sFreeSet(ZEvtHandlerSet* set)
{
    for (DWORD b = 0; b < set->bucketCount; ++b)
        for (ZEvtHandler* h = set->buckets[b]; h;)
        {
            ZEvtHandler* next = h->next;
            ZFREE(h);
            h = next;
        }
    if (set->buckets)
        ZFREE(set->buckets);
    ZFREE(set);
}

// Frees the active set and every set saved beneath it. Unlinking the class and lowering the count
// are left to the caller.
void sFreeClass(ZEvtClass* c)
{
    for (ZEvtHandlerSet* set = c->set; set;)
    {
        ZEvtHandlerSet* saved = set->saved;
        sFreeSet(set);
        set = saved;
    }
    ZFREE(c);
}

// Rehashing pushes each class onto the head of its new bucket, which may reverse the order. That
// does no harm, since a (type, subtype) pair occurs only once.
void sGrowClasses()
{
    EventState& s = sEvt();
    DWORD count = sPowerAbove(2 * s.classCount + 2);
    auto** buckets = static_cast<ZEvtClass**>(ZALLOC(count * sizeof(ZEvtClass*), ZMEM_ZERO));
    for (DWORD b = 0; b < s.bucketCount; ++b)
        for (ZEvtClass* c = s.buckets[b]; c;)
        {
            ZEvtClass* next = c->next;
            DWORD nb = sClassBucket(c->type, c->subtype, count);
            c->next = buckets[nb];
            buckets[nb] = c;
            c = next;
        }
    if (s.buckets)
        ZFREE(s.buckets);
    s.buckets = buckets;
    s.bucketCount = count;
}

// Rehashes into a larger table, keeping each bucket's order (newest first).
void sGrowSet(ZEvtHandlerSet* set)
{
    // The count goes 0, 4, 16, 64: from 4 buckets, 2 * 4 + 2 is 10, and the next power of two is
    // 16.
    DWORD count = sPowerAbove(2 * set->bucketCount + 2);
    auto** buckets = static_cast<ZEvtHandler**>(ZALLOC(count * sizeof(ZEvtHandler*), ZMEM_ZERO));
    // Each tail points at the link where the next handler of that bucket goes. Appending keeps
    // newest first, and dispatch depends on it because it takes the first match as the highest
    // sequence.
    auto** tails = static_cast<ZEvtHandler***>(ZALLOC(count * sizeof(ZEvtHandler**), 0));
    for (DWORD b = 0; b < count; ++b)
        tails[b] = &buckets[b];
    for (DWORD b = 0; b < set->bucketCount; ++b)
        for (ZEvtHandler* h = set->buckets[b]; h;)
        {
            ZEvtHandler* next = h->next;
            DWORD nb = h->id & (count - 1);
            h->next = nullptr;
            *tails[nb] = h;
            tails[nb] = &h->next;
            h = next;
        }
    ZFREE(tails);
    if (set->buckets)
        ZFREE(set->buckets);
    set->buckets = buckets;
    set->bucketCount = count;
}

// Deep copy with the sequences kept, in the same bucket order. The copy's saved link stays null
// for the caller to fill in.
ZEvtHandlerSet* sCopySet(const ZEvtHandlerSet* from)
{
    auto* set = static_cast<ZEvtHandlerSet*>(ZALLOC(sizeof(ZEvtHandlerSet), ZMEM_ZERO));
    set->bucketCount = from->bucketCount;
    set->handlerCount = from->handlerCount;
    if (from->bucketCount)
        set->buckets = static_cast<ZEvtHandler**>(ZALLOC(from->bucketCount * sizeof(ZEvtHandler*), ZMEM_ZERO));
    for (DWORD b = 0; b < from->bucketCount; ++b)
    {
        ZEvtHandler** tail = &set->buckets[b];
        for (const ZEvtHandler* h = from->buckets[b]; h; h = h->next)
        {
            auto* copy = static_cast<ZEvtHandler*>(ZALLOC(sizeof(ZEvtHandler), 0));
            *copy = *h;
            copy->next = nullptr;
            *tail = copy;
            tail = &copy->next;
        }
    }
    return set;
}

// Removes the oldest break recorded for data, or all of them, and tells whether there was one. The
// caller must hold the lock.
bool sTakeBreak(void* data, bool all)
{
    bool found = false;
    for (ZEvtBreak** link = &sEvt().breaks; *link;)
    {
        if ((*link)->data == data)
        {
            ZEvtBreak* dead = *link;
            *link = dead->next;
            ZFREE(dead);
            found = true;
            if (!all)
                return true;
        }
        else
            link = &(*link)->next;
    }
    return found;
}
void sInvokePlain(ZEvtFunction function, void* data) { reinterpret_cast<ZEvtCallback>(function)(data); }
} // namespace

BOOL ZEvtRegisterHandler(DWORD type, std::uintptr_t subtype, DWORD id, DWORD flags, ZEvtCallback callback)
{
    return ZEvtRegisterHandlerWith(type, subtype, id, flags, reinterpret_cast<ZEvtFunction>(callback),
                                   sInvokePlain);
}

BOOL ZEvtUnregisterHandler(DWORD type, std::uintptr_t subtype, DWORD id, ZEvtCallback callback)
{
    return ZEvtUnregisterFunction(type, subtype, id, reinterpret_cast<ZEvtFunction>(callback));
}

BOOL ZEvtRegisterHandlerWith(DWORD type, std::uintptr_t subtype, DWORD id, DWORD flags, ZEvtFunction callback,
                             ZEvtInvoker invoker)
{
    // Rejected before the lock is taken, so a bad call leaves the tables as they were.
    if (flags != 0 || !callback || !invoker)
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Locked lock;
    EventState& s = sEvt();
    ZEvtClass* c = sFindClass(type, subtype);
    if (!c)
    {
        // Keeps the table at most half full. The first class finds 0 >= 0 and so creates the 4
        // buckets; this must come before the bucket is computed, as the mask needs a real count.
        if (s.classCount >= s.bucketCount / 2)
            sGrowClasses();
        c = static_cast<ZEvtClass*>(ZALLOC(sizeof(ZEvtClass), ZMEM_ZERO));
        c->type = type;
        c->subtype = subtype;
        c->set = static_cast<ZEvtHandlerSet*>(ZALLOC(sizeof(ZEvtHandlerSet), ZMEM_ZERO));
        DWORD b = sClassBucket(type, subtype, s.bucketCount);
        c->next = s.buckets[b];
        s.buckets[b] = c;
        ++s.classCount;
    }
    ZEvtHandlerSet* set = c->set;
    if (set->handlerCount >= set->bucketCount / 2)
        sGrowSet(set);
    auto* h = static_cast<ZEvtHandler*>(ZALLOC(sizeof(ZEvtHandler), 0));
    h->id = id;
    h->sequence = ++c->counter;
    h->callback = callback;
    h->invoker = invoker;
    DWORD b = id & (set->bucketCount - 1);
    // Inserting at the head keeps each bucket in falling sequence order.
    h->next = set->buckets[b];
    set->buckets[b] = h;
    ++set->handlerCount;
    s.changed = true;
    return TRUE;
}

// Removes every matching record from the active set only; copies in saved sets stay and return
// with a pop. A class whose last handler goes is kept, along with its counter.
BOOL ZEvtUnregisterFunction(DWORD type, std::uintptr_t subtype, DWORD id, ZEvtFunction callback)
{
    Locked lock;
    ZEvtClass* c = sFindClass(type, subtype);
    if (!c || !c->set->bucketCount)
        return FALSE;
    ZEvtHandlerSet* set = c->set;
    bool removed = false;
    for (ZEvtHandler** link = &set->buckets[id & (set->bucketCount - 1)]; *link;)
    {
        ZEvtHandler* h = *link;
        if (h->id == id && (!callback || h->callback == callback))
        {
            *link = h->next;
            ZFREE(h);
            --set->handlerCount;
            removed = true;
        }
        else
            link = &h->next;
    }
    if (removed)
        sEvt().changed = true;
    return removed;
}

BOOL ZEvtUnregisterAll(DWORD type, std::uintptr_t subtype)
{
    Locked lock;
    ZEvtClass** link = sFindClassLink(type, subtype);
    if (!link)
        return FALSE;
    ZEvtClass* c = *link;
    *link = c->next;
    sFreeClass(c);
    --sEvt().classCount;
    sEvt().changed = true;
    return TRUE;
}

// The new set starts as a copy, so the existing handlers keep answering until they are removed
// from it. Fails when the class was never registered.
BOOL ZEvtPushHandlers(DWORD type, std::uintptr_t subtype)
{
    Locked lock;
    ZEvtClass* c = sFindClass(type, subtype);
    if (!c)
        return FALSE;
    ZEvtHandlerSet* copy = sCopySet(c->set);
    copy->saved = c->set;
    c->set = copy;
    sEvt().changed = true;
    return TRUE;
}

// TRUE means that the last set went and the class with it. FALSE covers both an ordinary return to
// the saved set and an unknown class.
BOOL ZEvtPopHandlers(DWORD type, std::uintptr_t subtype)
{
    Locked lock;
    ZEvtClass* c = sFindClass(type, subtype);
    if (!c)
        return FALSE;
    if (!c->set->saved)
        return ZEvtUnregisterAll(type, subtype);
    ZEvtHandlerSet* top = c->set;
    c->set = top->saved;
    sFreeSet(top);
    sEvt().changed = true;
    return FALSE;
}

// Each round picks one handler under the lock and calls it after release. With sequences 3, 2, 1
// the limit falls from the maximum to 3, 2, 1; if handler 3 unregisters handler 2, the next round
// searches below 3 and finds 1. Returns TRUE when at least one handler was called.
BOOL ZEvtDispatch(DWORD type, std::uintptr_t subtype, DWORD id, void* data)
{
    EventState& s = sEvt();
    LONG depth = InterlockedIncrement(&s.depth);
    DWORD limit = 0xFFFFFFFFu; // above every sequence: they count from 1
    ZEvtHandler* pending = nullptr;
    bool called = false;
    for (;;)
    {
        ZEvtFunction callback;
        ZEvtInvoker invoker;
        {
            Locked lock;
            // Checked before each call, so a break made by one handler stops the next. Leaving the
            // loop here also releases the lock.
            if (sTakeBreak(data, false))
                break;
            ZEvtHandler* h = pending;
            // The remembered record is used only while nothing has changed; otherwise it may be
            // freed memory, and the search starts again from the tables by limit.
            if (!pending || s.changed)
            {
                ZEvtClass* c = sFindClass(type, subtype);
                if (!c || !c->set->bucketCount)
                    break;
                h = c->set->buckets[id & (c->set->bucketCount - 1)];
                while (h && !(h->id == id && h->sequence < limit))
                    h = h->next;
                if (!h)
                    break;
                // A nested dispatch leaves the flag set, because the outer one has yet to see that
                // its own remembered record is out of date.
                if (depth == 1)
                    s.changed = false;
            }
            // Copied out while locked, since the callback may unregister itself and free this
            // record.
            callback = h->callback;
            invoker = h->invoker;
            limit = h->sequence;
            pending = h->next;
            // Different ids can share a bucket, as 1 and 5 do among 4 buckets, so records of other
            // ids are skipped.
            while (pending && pending->id != id)
                pending = pending->next;
        }
        if (callback)
        {
            invoker(callback, data);
            called = true;
        }
        if (!pending)
            break;
    }
    InterlockedDecrement(&s.depth);
    {
        Locked lock;
        // A break made by the last handler in the chain never meets the check at the top of the
        // loop and is dropped here.
        sTakeBreak(data, true);
        // With no dispatch left running, a break still kept names data no chain ran for (a
        // handler called directly): kept, it would stop a later dispatch whose data happens to
        // lie at the same address.
        if (s.depth == 0)
            while (s.breaks)
            {
                ZEvtBreak* dead = s.breaks;
                s.breaks = dead->next;
                ZFREE(dead);
            }
    }
    return called;
}

// Leaves a record for the dispatch running with the same data pointer; the handler that calls this
// still runs to its end. Always returns TRUE.
BOOL ZEvtBreakHandlerChain(void* data)
{
    Locked lock;
    // Outside every dispatch there is no chain to break.
    if (sEvt().depth == 0)
        return TRUE;
    auto* record = static_cast<ZEvtBreak*>(ZALLOC(sizeof(ZEvtBreak), 0));
    record->data = data;
    record->next = nullptr;
    ZEvtBreak** tail = &sEvt().breaks;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
    return TRUE;
}

// Empties the tables but keeps the lock, so handlers can be registered again afterwards: a bucket
// count of 0 makes the next registration build a new table.
BOOL ZEvtDestroy()
{
    Locked lock;
    EventState& s = sEvt();
    for (DWORD b = 0; b < s.bucketCount; ++b)
        for (ZEvtClass* c = s.buckets[b]; c;)
        {
            ZEvtClass* next = c->next;
            sFreeClass(c);
            c = next;
        }
    if (s.buckets)
        ZFREE(s.buckets);
    s.buckets = nullptr;
    s.bucketCount = 0;
    s.classCount = 0;
    // Makes a dispatch still under way look its class up again instead of following a freed
    // record.
    s.changed = true;
    return TRUE;
}
