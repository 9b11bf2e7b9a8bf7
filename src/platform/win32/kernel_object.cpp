// The handle table and the handle registry. Lookup takes no lock: records
// sit in fixed blocks whose pointers are published once and never move.
#include "platform/win32/kernel_object.h"

#include <atomic>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/heap.h"

namespace
{
// The mutex guards the free list, the in-use count and growth. The block pointers and the capacity
// are atomics because KernelObjectLookup reads them without the mutex.
struct HandleTable
{
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<KernelObject*> blocks[HANDLE_TABLE_MAX_BLOCKS] = {};
    std::atomic<DWORD> capacity{0}; // records made so far
    // Head of a chain of free record indices linked through nextFree. It starts empty, so the
    // first KernelObjectCreate grows the table.
    DWORD freeHead = KERNEL_OBJECT_NO_NEXT;
    DWORD inUse = 0;
};

// Handles of the kinds accepted by sIsRegisteredKind, in the order they were added, so that the
// Find functions walk these instead of the whole table.
struct HandleRegistry
{
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    HANDLE* entries = nullptr;
    WORD count = 0;
    WORD capacity = 0;
};

inline constexpr WORD REGISTRY_FIRST_CAPACITY = 32;
inline constexpr WORD REGISTRY_GROWTH = 16;

HandleTable sHandleTable;
HandleRegistry sHandleRegistry;
std::atomic<DWORD> sLastError{0};

// Index 50 is slot 6 of block 2, since a block holds 22 records. The acquire load pairs with the
// release store in sGrowTable, so whoever sees the pointer also sees the block's contents.
KernelObject* sRecordAt(DWORD index)
{
    KernelObject* block = sHandleTable.blocks[index / HANDLE_TABLE_BLOCK].load(std::memory_order_acquire);
    return block ? &block[index % HANDLE_TABLE_BLOCK] : nullptr;
}

// KernelObjectCreate and KernelObjectRelease must get the same answer for a kind, or a released
// handle would stay in the registry.
bool sIsRegisteredKind(DWORD kind)
{
    return kind == KERNEL_OBJECT_EVENT || kind == KERNEL_OBJECT_MODULE || kind == KERNEL_OBJECT_THREAD;
}

// Called with the table lock held. Adds records in whole blocks and chains them in index order.
bool sGrowTable()
{
    DWORD first = sHandleTable.capacity.load(std::memory_order_relaxed);
    DWORD target = first + HANDLE_TABLE_GROWTH;
    if (target > HANDLE_TABLE_MAX_BLOCKS * HANDLE_TABLE_BLOCK)
        return false;
    // Growth steps and blocks do not line up. The first step of 64 records makes blocks 0 to 2,
    // which hold 66; the second starts in block 2 again, skips it because it exists, and makes
    // blocks 3 to 5.
    for (DWORD b = first / HANDLE_TABLE_BLOCK; b * HANDLE_TABLE_BLOCK < target; ++b)
    {
        if (sHandleTable.blocks[b].load(std::memory_order_relaxed))
            continue;
        auto* block =
            static_cast<KernelObject*>(EmuMemAllocOrExit(sizeof(KernelObject) * HANDLE_TABLE_BLOCK, true));
        sHandleTable.blocks[b].store(block, std::memory_order_release);
    }
    for (DWORD i = first; i < target; ++i)
        sRecordAt(i)->nextFree = (i + 1 < target) ? i + 1 : KERNEL_OBJECT_NO_NEXT;
    // Growth happens just when the free list is empty, so overwriting the head loses no records.
    sHandleTable.freeHead = first;
    // Published after the block pointers and with release order, so a lookup that accepts an index
    // under the new capacity also finds its block.
    sHandleTable.capacity.store(target, std::memory_order_release);
    return true;
}

void sRegistryAdd(HANDLE handle)
{
    HandleRegistry& r = sHandleRegistry;
    pthread_mutex_lock(&r.lock);
    if (r.count == r.capacity)
    {
        // Capacities run 32, 48, 64 and so on. At 65520 the next step wraps the WORD to 0, which
        // fails the comparison below and skips the reallocation. The handle still works but the
        // Find functions will not see it.
        WORD grown = r.capacity ? static_cast<WORD>(r.capacity + REGISTRY_GROWTH) : REGISTRY_FIRST_CAPACITY;
        // When the registry cannot grow the handle is simply not registered.
        auto* entries =
            grown > r.capacity ? static_cast<HANDLE*>(EmuMemRealloc(r.entries, grown * sizeof(HANDLE))) : nullptr;
        if (!entries)
        {
            pthread_mutex_unlock(&r.lock);
            return;
        }
        r.entries = entries;
        r.capacity = grown;
    }
    r.entries[r.count++] = handle;
    pthread_mutex_unlock(&r.lock);
}

void sRegistryRemove(HANDLE handle)
{
    HandleRegistry& r = sHandleRegistry;
    pthread_mutex_lock(&r.lock);
    for (WORD i = 0; i < r.count; ++i)
    {
        if (r.entries[i] != handle)
            continue;
        // Closes the gap and keeps the order, so the earliest added match still wins a search.
        // With 5 entries, removing index 1 moves 3.
        std::memmove(&r.entries[i], &r.entries[i + 1], (r.count - i - 1) * sizeof(HANDLE));
        --r.count;
        break;
    }
    pthread_mutex_unlock(&r.lock);
}

// Returns the first registered handle whose record satisfies the predicate, or 0. A hit carries a
// new reference that the caller must give back with CloseHandle. KernelObjectRelease needs the
// registry lock to unregister a handle before it clears the record, so a record is not wiped while
// it is being matched.
template <typename Match>
HANDLE sRegistryFind(Match match)
{
    HandleRegistry& r = sHandleRegistry;
    HANDLE found = 0;
    pthread_mutex_lock(&r.lock);
    for (WORD i = 0; i < r.count; ++i)
    {
        KernelObject* object = KernelObjectLookup(r.entries[i]);
        if (object && match(*object))
        {
            KernelObjectAddRef(object);
            found = r.entries[i];
            break;
        }
    }
    pthread_mutex_unlock(&r.lock);
    return found;
}

struct timespec sFileTimeToTimespec(const FILETIME& t)
{
    // 100 ns units since 1601 to seconds since 1970.
    constexpr std::uint64_t kUnixEpochUnits = 116444736000000000ull;
    std::uint64_t units = (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    // The unsigned subtraction wraps for times before 1970, and the cast turns the result into a
    // negative count.
    std::int64_t since = static_cast<std::int64_t>(units - kUnixEpochUnits);
    struct timespec ts;
    ts.tv_sec = since / 10000000;
    ts.tv_nsec = (since % 10000000) * 100;
    // Division truncates towards zero, so a time before 1970 can leave negative nanoseconds, which
    // a timespec may not hold. One unit before the epoch gives 0 s and -100 ns, corrected to -1 s
    // and 999999900 ns.
    if (ts.tv_nsec < 0)
    {
        ts.tv_nsec += 1000000000;
        ts.tv_sec -= 1;
    }
    return ts;
}

bool sFileTimeSet(const FILETIME& t) { return t.dwLowDateTime || t.dwHighDateTime; }

void sCloseFile(KernelObject& object)
{
    if (object.fileDescriptor >= 0)
    {
        // Only the last-write time is applied: the host cannot set a creation
        // time, and a recorded last-access time is never applied.
        const FILETIME& write = object.fileTimes[2];
        if (sFileTimeSet(write))
        {
            struct timespec times[2];
            // UTIME_OMIT leaves the file's access time as it is.
            times[0] = timespec{0, UTIME_OMIT};
            times[1] = sFileTimeToTimespec(write);
            futimens(object.fileDescriptor, times);
        }
        // Comes after futimens so that the new time is flushed along with the data.
        if (object.flushOnClose)
            fsync(object.fileDescriptor);
        close(object.fileDescriptor);
        object.fileDescriptor = -1;
    }
    EmuMemFree(object.filePath);
    object.filePath = nullptr;
}
} // namespace

DWORD KernelObjectAddRef(KernelObject* object)
{
    return std::atomic_ref<DWORD>(object->references).fetch_add(1) + 1;
}

DWORD KernelObjectDropRef(KernelObject* object)
{
    return std::atomic_ref<DWORD>(object->references).fetch_sub(1) - 1;
}

// Takes a record off the free list and returns its handle with one reference held by the caller,
// or 0 on failure. Once unlinked, the record belongs to this thread alone, so it is set up outside
// the table lock.
HANDLE KernelObjectCreate(DWORD kind)
{
    if (kind == KERNEL_OBJECT_FREE)
        return 0;
    pthread_mutex_lock(&sHandleTable.lock);
    if (sHandleTable.freeHead == KERNEL_OBJECT_NO_NEXT && !sGrowTable())
    {
        pthread_mutex_unlock(&sHandleTable.lock);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    DWORD index = sHandleTable.freeHead;
    KernelObject* object = sRecordAt(index);
    // Must be read before the memset below, which wipes the link.
    sHandleTable.freeHead = object->nextFree;
    ++sHandleTable.inUse;
    pthread_mutex_unlock(&sHandleTable.lock);

    std::memset(static_cast<void*>(object), 0, sizeof(KernelObject));
    pthread_mutex_init(&object->lock, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Timed waits measure against the monotonic clock, so changes of the wall clock do not stretch them.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&object->changed, &attributes);
    pthread_condattr_destroy(&attributes);
    object->references = 1;
    // Zero is a valid descriptor, so a cleared record would otherwise make sCloseFile close
    // descriptor 0.
    if (kind == KERNEL_OBJECT_FILE)
        object->fileDescriptor = -1;
    // Stored last, with release order: until then a lookup sees a free record, and afterwards a
    // fully initialised one.
    std::atomic_ref<DWORD>(object->kind).store(kind, std::memory_order_release);

    // Handles are the index plus one, which keeps 0 free to mean no handle.
    HANDLE handle = index + 1;
    if (sIsRegisteredKind(kind))
        sRegistryAdd(handle);
    return handle;
}

// Returns null for 0, for numbers past the capacity and for free records. It takes no reference,
// so the pointer is good only while someone else's reference keeps the record in use.
KernelObject* KernelObjectLookup(HANDLE handle)
{
    if (handle == 0 || handle > sHandleTable.capacity.load(std::memory_order_acquire))
        return nullptr;
    KernelObject* object = sRecordAt(handle - 1);
    if (!object || std::atomic_ref<DWORD>(object->kind).load(std::memory_order_acquire) == KERNEL_OBJECT_FREE)
        return nullptr;
    return object;
}

// Frees the record whatever its reference count and without freeing the strings it owns;
// CloseHandle deals with both first. The handle number is then reused, so an old copy of it can
// name a different object.
void KernelObjectRelease(HANDLE handle)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
        return;
    pthread_mutex_lock(&sHandleTable.lock);
    // Lock order: the handle-table lock, then the registry lock.
    if (sIsRegisteredKind(object->kind))
        sRegistryRemove(handle);
    pthread_cond_destroy(&object->changed);
    pthread_mutex_destroy(&object->lock);
    // Zeroing also sets the kind to KERNEL_OBJECT_FREE, so lookups reject the handle from here on.
    // The free link has to be written after it.
    std::memset(static_cast<void*>(object), 0, sizeof(KernelObject));
    object->nextFree = sHandleTable.freeHead; // the most recently freed record is reused first
    sHandleTable.freeHead = handle - 1;
    --sHandleTable.inUse;
    pthread_mutex_unlock(&sHandleTable.lock);
}

HANDLE ModuleObjectCreate() { return KernelObjectCreate(KERNEL_OBJECT_MODULE); }

// Marks the object closed and wakes its waiters, but leaves the record in the table. The flag
// changes under the object's lock so that a waiter cannot miss the broadcast between testing the
// flag and going to sleep.
void AbandonKernelObject(HANDLE handle)
{
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
        return;
    pthread_mutex_lock(&object->lock);
    __atomic_store_n(&object->closed, BYTE{1}, __ATOMIC_RELEASE);
    pthread_cond_broadcast(&object->changed);
    pthread_mutex_unlock(&object->lock);
}

HANDLE FindThreadHandle(DWORD threadId)
{
    return sRegistryFind(
        [threadId](const KernelObject& o)
        {
        // The thread writes its own id as it starts, while others may be searching.
        return o.kind == KERNEL_OBJECT_THREAD && __atomic_load_n(&o.threadId, __ATOMIC_SEQ_CST) == threadId;
    });
}

HANDLE FindModuleByProcess(const DWORD identity[2])
{
    return sRegistryFind(
        [identity](const KernelObject& o) {
        return o.kind == KERNEL_OBJECT_MODULE && o.processId[0] == identity[0] && o.processId[1] == identity[1];
    });
}

HANDLE FindModuleByPath(const char* path)
{
    return sRegistryFind(
        [path](const KernelObject& o)
        { return o.kind == KERNEL_OBJECT_MODULE && o.modulePath && std::strcmp(o.modulePath, path) == 0; });
}

// Drops one reference. The last one wakes the waiters, frees what the record owns for its kind and
// then returns the record to the table.
BOOL CloseHandle(HANDLE handle)
{
    if (handle == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Other holders remain: going from 2 references to 1 tears nothing down and still counts as
    // success.
    if (KernelObjectDropRef(object) != 0)
        return TRUE;
    switch (object->kind)
    {
    case KERNEL_OBJECT_EVENT:
        AbandonKernelObject(handle);
        EmuMemFree(object->eventName);
        object->eventName = nullptr;
        break;
    case KERNEL_OBJECT_FILE:
        AbandonKernelObject(handle);
        sCloseFile(*object);
        break;
    case KERNEL_OBJECT_MODULE:
        AbandonKernelObject(handle);
        EmuMemFree(object->modulePath);
        object->modulePath = nullptr;
        break;
    case KERNEL_OBJECT_THREAD:
        AbandonKernelObject(handle);
        break;
    default:
        // Folder searches are closed with FindClose.
        FatalErrorExit("bad case in CloseHandle");
    }
    KernelObjectRelease(handle);
    return TRUE;
}

// One value serves all threads, so a failure on one thread can replace the code another has yet to
// read.
void SetLastError(DWORD code) { sLastError.store(code, std::memory_order_relaxed); }
DWORD GetLastError() { return sLastError.load(std::memory_order_relaxed); }

DWORD KernelObjectCountInUse()
{
    pthread_mutex_lock(&sHandleTable.lock);
    DWORD n = sHandleTable.inUse;
    pthread_mutex_unlock(&sHandleTable.lock);
    return n;
}
