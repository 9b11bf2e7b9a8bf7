/*
 * Keeps downloaded files in one archive on disk, each under its name with a keep time and an
 * expiry time. The archive is a header, an encrypted hash table, an encrypted block table and the
 * data blocks; header and tables are also held in memory, guarded with the descriptor by one lock.
 * A lookup goes from the name's hashes to a block index, then to the entry header and data. A
 * write stores the entry first, then the tables, then the header with their checksums. Negative
 * error codes cost one entry; positive ones, except not found, make the cache start again empty.
 */
#include "online/vg_cache.h"
#include "online/vg_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "base/archive/archive_format.h"
#include "base/crc32.h"
#include "base/memory.h"
#include "online/vg_log.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "platform/sync.h"

namespace
{
constexpr const char* kCacheName = "Vossgard Cache";
constexpr std::uint32_t kMagic = 0x1A334756u;    // "VG3\x1A"
constexpr std::uint32_t kOldMagic = 0x1A324756u; // the previous format: replaced silently
constexpr std::uint32_t kTableBytes = VG_CACHE_MAX_BLOCKS * 16;
constexpr std::uint32_t kHashOffset = VG_CACHE_HEADER_SIZE;
constexpr std::uint32_t kBlockOffset = kHashOffset + kTableBytes;
// An empty slot ends a search, while a deleted one is stepped over, so that names placed beyond it
// stay reachable.
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
constexpr std::uint32_t kDeleted = 0xFFFFFFFEu;
constexpr std::uint32_t kInUse = 0xC0000000u;
constexpr std::uint32_t kNameSize = 260;
// The four regions follow each other without gaps. A changed table size must move the data start
// as well, or this stops the build.
static_assert(kBlockOffset + kTableBytes == VG_CACHE_DATA_START);

// Header words.
enum : int
{
    // The position here is the place on disk: word n lies at byte 4n, little-endian, so
    // H_HEADER_CRC, the ninth word, is at byte 32. Reordering these changes the format.
    H_MAGIC,
    H_SIZE,
    H_END,
    H_ZERO,
    H_HASH_OFFSET,
    H_BLOCK_OFFSET,
    H_HASH_COUNT,
    H_BLOCK_COUNT,
    H_HEADER_CRC,
    H_HASH_CRC,
    H_BLOCK_CRC,
    H_WORDS
};

struct HashEntry
{
    // a and b are two hashes of the name, whose text is kept in the entry header; block is an
    // index into the block table, or one of the two marks above.
    std::uint32_t a, b, zero, block;
};
struct BlockEntry
{
    // reserved is the room taken in the file, entry header included; fileSize counts the data
    // alone. Flags of 0 mean the block can be given to another file.
    std::uint32_t offset, reserved, fileSize, flags;
};

struct EntryHeader
{
    std::uint32_t headerCrc = 0, dataCrc = 0;
    // The five times are FILETIME values. After keepUntil the block may go to another file; after
    // expiry a read refuses the entry. With 60 and 3600 seconds, a file is still served after two
    // minutes unless its block was reclaimed.
    std::uint64_t access = 0, fileTime = 0, stored = 0, keepUntil = 0, expiry = 0;
    char name[kNameSize] = {};
};

struct CacheState
{
    // Made before main, so that every thread finds it ready.
    CacheState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    bool open = false;
    int fd = -1;
    std::uint32_t header[H_WORDS] = {};
    HashEntry hash[VG_CACHE_MAX_BLOCKS] = {};
    BlockEntry blocks[VG_CACHE_MAX_BLOCKS] = {};
    char path[1024] = {};
    // Atomic because it is set and read without the lock.
    std::atomic<std::int64_t> clockShift{0};
};
CacheState sCache;

struct Locked : VgLockHold
{
    Locked() : VgLockHold(&sCache.lock) {}
};

void sPut32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void sPut64(std::uint8_t* p, std::uint64_t v)
{
    sPut32(p, static_cast<std::uint32_t>(v));
    sPut32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint32_t sGet32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint64_t sGet64(const std::uint8_t* p) { return sGet32(p) | std::uint64_t{sGet32(p + 4)} << 32; }

// Reads at an explicit offset and continues after a short read. Reaching the end of the file
// counts as failure, so a block beyond the end gives an error, not zeros.
bool sReadAt(void* buffer, std::uint32_t count, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t n =
            pread(sCache.fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
bool sWriteAt(const void* buffer, std::uint32_t count, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t n = pwrite(sCache.fd, static_cast<const char*>(buffer) + done, count - done,
                                 static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

DWORD sTableKey(const char* name) { return ZFileHashString(name, ZOQ_HASH_KEY); }

void sPackHash(std::uint8_t* out)
{
    for (std::uint32_t i = 0; i < VG_CACHE_MAX_BLOCKS; ++i)
    {
        sPut32(out + i * 16, sCache.hash[i].a);
        sPut32(out + i * 16 + 4, sCache.hash[i].b);
        sPut32(out + i * 16 + 8, sCache.hash[i].zero);
        sPut32(out + i * 16 + 12, sCache.hash[i].block);
    }
    // Encrypted after packing, and the checksum in the header is taken over these encrypted bytes;
    // sCheck therefore tests it before decrypting.
    ZFileEncryptBlock(out, kTableBytes, sTableKey("(hash table)"));
}
void sPackBlocks(std::uint8_t* out)
{
    for (std::uint32_t i = 0; i < VG_CACHE_MAX_BLOCKS; ++i)
    {
        sPut32(out + i * 16, sCache.blocks[i].offset);
        sPut32(out + i * 16 + 4, sCache.blocks[i].reserved);
        sPut32(out + i * 16 + 8, sCache.blocks[i].fileSize);
        sPut32(out + i * 16 + 12, sCache.blocks[i].flags);
    }
    ZFileEncryptBlock(out, kTableBytes, sTableKey("(block table)"));
}
void sUnpackHash(std::uint8_t* bytes)
{
    ZFileDecryptBlock(bytes, kTableBytes, sTableKey("(hash table)"));
    for (std::uint32_t i = 0; i < VG_CACHE_MAX_BLOCKS; ++i)
        sCache.hash[i] = {sGet32(bytes + i * 16), sGet32(bytes + i * 16 + 4), sGet32(bytes + i * 16 + 8),
                          sGet32(bytes + i * 16 + 12)};
}
void sUnpackBlocks(std::uint8_t* bytes)
{
    ZFileDecryptBlock(bytes, kTableBytes, sTableKey("(block table)"));
    for (std::uint32_t i = 0; i < VG_CACHE_MAX_BLOCKS; ++i)
        sCache.blocks[i] = {sGet32(bytes + i * 16), sGet32(bytes + i * 16 + 4), sGet32(bytes + i * 16 + 8),
                            sGet32(bytes + i * 16 + 12)};
}

void sPackHeader(std::uint8_t out[VG_CACHE_HEADER_SIZE])
{
    for (int i = 0; i < H_WORDS; ++i)
        sPut32(out + 4 * i, sCache.header[i]);
}
// A checksum cannot cover itself, so its own word counts as 0, both when writing and when
// checking.
std::uint32_t sHeaderCrc(const std::uint8_t bytes[VG_CACHE_HEADER_SIZE])
{
    std::uint8_t copy[VG_CACHE_HEADER_SIZE];
    std::memcpy(copy, bytes, sizeof copy);
    sPut32(copy + 4 * H_HEADER_CRC, 0);
    return VgCrc32(copy, sizeof copy);
}

void sPackEntry(const EntryHeader& e, std::uint8_t out[VG_CACHE_ENTRY_SIZE])
{
    // The gaps at bytes 4 to 11 and 20 to 23 stay 0, so the checksum over the whole entry depends
    // on nothing but the fields.
    std::memset(out, 0, VG_CACHE_ENTRY_SIZE);
    sPut32(out, VG_CACHE_ENTRY_SIZE);
    sPut32(out + 12, e.headerCrc);
    sPut32(out + 16, e.dataCrc);
    sPut64(out + 24, e.access);
    sPut64(out + 32, e.fileTime);
    sPut64(out + 40, e.stored);
    sPut64(out + 48, e.keepUntil);
    sPut64(out + 56, e.expiry);
    std::memcpy(out + 64, e.name, kNameSize);
    out[64 + kNameSize - 1] = 0;
}
void sUnpackEntry(const std::uint8_t in[VG_CACHE_ENTRY_SIZE], EntryHeader* e)
{
    e->headerCrc = sGet32(in + 12);
    e->dataCrc = sGet32(in + 16);
    e->access = sGet64(in + 24);
    e->fileTime = sGet64(in + 32);
    e->stored = sGet64(in + 40);
    e->keepUntil = sGet64(in + 48);
    e->expiry = sGet64(in + 56);
    std::memcpy(e->name, in + 64, kNameSize);
    e->name[kNameSize - 1] = 0;
}
std::uint32_t sEntryCrc(const std::uint8_t bytes[VG_CACHE_ENTRY_SIZE])
{
    std::uint8_t copy[VG_CACHE_ENTRY_SIZE];
    std::memcpy(copy, bytes, sizeof copy);
    sPut32(copy + 12, 0);
    return VgCrc32(copy, sizeof copy);
}

// Reads a block's entry header: 0, or the archive error (2 short, 3 size word, 4 short rest).
int sReadEntry(std::uint32_t offset, std::uint8_t bytes[VG_CACHE_ENTRY_SIZE])
{
    if (!sReadAt(bytes, 4, offset))
        return 2;
    if (sGet32(bytes) != VG_CACHE_ENTRY_SIZE)
        return 3;
    if (!sReadAt(bytes + 4, VG_CACHE_ENTRY_SIZE - 4, std::uint64_t{offset} + 4))
        return 4;
    return 0;
}

// Writes nothing: the tables reach the file in sWriteLocked alone. The path stays, so that
// sRebuild can reopen the same file.
void sCloseLocked()
{
    if (sCache.fd >= 0)
        close(sCache.fd);
    sCache.fd = -1;
    sCache.open = false;
    std::memset(sCache.header, 0, sizeof sCache.header);
}

// Sets up the tables in memory; the file itself stays empty until the first write, and sOpenLocked
// takes an empty file for a new one.
void sStartEmpty()
{
    std::memset(sCache.header, 0, sizeof sCache.header);
    sCache.header[H_MAGIC] = kMagic;
    sCache.header[H_SIZE] = VG_CACHE_HEADER_SIZE;
    sCache.header[H_HASH_OFFSET] = kHashOffset;
    sCache.header[H_HASH_COUNT] = VG_CACHE_MAX_BLOCKS;
    sCache.header[H_BLOCK_OFFSET] = kBlockOffset;
    sCache.header[H_BLOCK_COUNT] = 0;
    sCache.header[H_END] = VG_CACHE_DATA_START;
    for (auto& h : sCache.hash)
        h = {0, 0, 0, kEmpty};
    std::memset(sCache.blocks, 0, sizeof sCache.blocks);
}

// 0 when the archive passes, else its error (1..12); the old magic gives -1 (no warning).
int sCheck(std::uint64_t fileSize)
{
    if (fileSize < VG_CACHE_HEADER_SIZE)
        return 1;
    std::uint8_t bytes[VG_CACHE_HEADER_SIZE];
    if (!sReadAt(bytes, sizeof bytes, 0))
        return 2;
    std::uint32_t* h = sCache.header;
    for (int i = 0; i < H_WORDS; ++i)
        h[i] = sGet32(bytes + 4 * i);
    if (h[H_MAGIC] == kOldMagic)
        return -1;
    if (h[H_MAGIC] != kMagic)
        return 3;
    if (sHeaderCrc(bytes) != h[H_HEADER_CRC])
        return 4;
    // The tables are held as 1024 entries, so that is the only count taken.
    if (h[H_HASH_OFFSET] == 0 || h[H_HASH_COUNT] != VG_CACHE_MAX_BLOCKS)
        return 5;
    // Later loops over the blocks run up to this count, so a larger one would take them past the
    // array.
    if (h[H_BLOCK_OFFSET] == 0 || h[H_BLOCK_COUNT] > VG_CACHE_MAX_BLOCKS)
        return 6;
    static std::uint8_t table[kTableBytes]; // under the cache lock
    if (std::uint64_t{h[H_HASH_OFFSET]} + kTableBytes > fileSize)
        return 7;
    if (!sReadAt(table, kTableBytes, h[H_HASH_OFFSET]))
        return 8;
    if (VgCrc32(table, kTableBytes) != h[H_HASH_CRC])
        return 9;
    sUnpackHash(table);
    if (std::uint64_t{h[H_BLOCK_OFFSET]} + kTableBytes > fileSize)
        return 10;
    if (!sReadAt(table, kTableBytes, h[H_BLOCK_OFFSET]))
        return 11;
    if (VgCrc32(table, kTableBytes) != h[H_BLOCK_CRC])
        return 12;
    sUnpackBlocks(table);
    return 0;
}

void sOpenLocked()
{
    if (sCache.open || sCache.fd >= 0)
        sCloseLocked();
    if (!sCache.path[0])
        return;
    // Mode 0600 limits the file to its owner, and O_CLOEXEC keeps the descriptor out of started
    // programs such as the link opener.
    sCache.fd = ::open(sCache.path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (sCache.fd < 0)
    {
        VgLogPrintf("WARNING- cache file could not be opened");
        return;
    }
    struct stat st = {};
    const std::uint64_t fileSize = fstat(sCache.fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // A new file has size 0 and goes to the fresh start below without a warning; so does one above
    // the checked size, or one whose size cannot be read.
    if (fileSize != 0 && fileSize <= VG_CACHE_CHECKED_SIZE)
    {
        const int error = sCheck(fileSize);
        if (error == 0)
        {
            sCache.open = true;
            return;
        }
        if (error > 0)
            VgLogPrintf("WARNING- cache file is invalid. Replacing with new cache file");
    }
    close(sCache.fd);
    unlink(sCache.path);
    sCache.fd = ::open(sCache.path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (sCache.fd < 0)
        return;
    sStartEmpty();
    sCache.open = true;
}

// Drops every entry: with the old file unlinked, sOpenLocked creates an empty one at the same
// path. Needs the lock held.
void sRebuild(int error)
{
    VgLogPrintf("Vossgard Cache is corrupt (%d) - rebuilding archive", error);
    sCloseLocked();
    unlink(sCache.path);
    sOpenLocked();
}

std::uint32_t sPosition(const char* name)
{
    // The mask works as a modulo because the count is a power of two, 1024: hash 5000 gives slot
    // 904.
    return ZFileHashString(name, ZOQ_HASH_SLOT) & (sCache.header[H_HASH_COUNT] - 1);
}

// The hash index of the name's live entry, or -1.
int sFind(const char* name)
{
    // Two further hashes stand in for the name, so no strings are compared here; sReadLocked
    // compares the stored name afterwards.
    const std::uint32_t a = ZFileHashString(name, ZOQ_HASH_NAME_A);
    const std::uint32_t b = ZFileHashString(name, ZOQ_HASH_NAME_B);
    const std::uint32_t start = sPosition(name);
    std::uint32_t i = start;
    do
    {
        const HashEntry& h = sCache.hash[i];
        if (h.block == kEmpty)
            return -1;
        if (h.block != kDeleted && h.a == a && h.b == b && h.zero == 0)
            return static_cast<int>(i);
        // Slot 1023 is followed by 0; coming back to the start ends the search in a table without
        // an empty slot.
        i = (i + 1) & (VG_CACHE_MAX_BLOCKS - 1);
    } while (i != start);
    return -1;
}

void sRemoveLocked(const char* name)
{
    for (int i = sFind(name); i >= 0; i = sFind(name))
    {
        const std::uint32_t block = sCache.hash[i].block;
        if (block < sCache.header[H_BLOCK_COUNT])
        {
            // The offset and reserved size stay, so sChooseBlock can hand out the same room again.
            // The change is in memory until the next write stores the tables.
            sCache.blocks[block].fileSize = 0;
            sCache.blocks[block].flags = 0;
        }
        // Deleted, not empty: an empty slot here would cut off names that were placed further
        // along because this slot was taken.
        sCache.hash[i].block = kDeleted;
    }
}

std::uint64_t sNowFileTime()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FILETIME ft = {};
    SystemTimeToFileTime(&st, &ft);
    const std::uint64_t now = ft.dwLowDateTime | std::uint64_t{ft.dwHighDateTime} << 32;
    // Unsigned arithmetic wraps, so a negative shift moves the time back: -1 second, converted and
    // added modulo 2^64, subtracts one second.
    return now + static_cast<std::uint64_t>(sCache.clockShift.load() * std::int64_t{FILETIME_UNITS_PER_SECOND});
}

// 0 and the file in a new buffer, or an archive error (> 0) or a file code (< 0).
int sReadLocked(const char* name, std::uint64_t* fileTime, void** buffer, std::uint32_t* size)
{
    const int index = sFind(name);
    if (index < 0)
        return 0x100; // not found: no repair
    const std::uint32_t block = sCache.hash[index].block;
    // From here a positive result puts the whole archive in doubt and leads to a rebuild; a
    // negative one removes this name alone.
    if (block >= sCache.header[H_BLOCK_COUNT])
        return 1;
    const BlockEntry& be = sCache.blocks[block];
    if (be.flags != kInUse)
        return -1;
    std::uint8_t bytes[VG_CACHE_ENTRY_SIZE];
    if (const int error = sReadEntry(be.offset, bytes))
        return error;
    // If reserved is smaller than the entry header, the subtraction wraps to a huge number and
    // lets the file size through; the last test catches that case.
    if (be.fileSize > VG_CACHE_MAX_FILE || be.fileSize > be.reserved - VG_CACHE_ENTRY_SIZE ||
        be.reserved < VG_CACHE_ENTRY_SIZE)
        return 5;
    EntryHeader e;
    sUnpackEntry(bytes, &e);
    if (sEntryCrc(bytes) != e.headerCrc)
        return -1;
    if (strcasecmp(e.name, name) != 0)
        return -2;
    const std::uint64_t now = sNowFileTime();
    if (now > e.expiry)
        return -3;
    // The access time is covered by the header checksum, so the checksum is renewed and the header
    // written back before the data is read.
    e.access = now;
    sPackEntry(e, bytes);
    e.headerCrc = sEntryCrc(bytes);
    sPut32(bytes + 12, e.headerCrc);
    if (!sWriteAt(bytes, VG_CACHE_ENTRY_SIZE, be.offset))
        return 6;
    void* data = ZMemAlloc(be.fileSize ? be.fileSize : 1, __FILE__, __LINE__, 0);
    if (be.fileSize && !sReadAt(data, be.fileSize, std::uint64_t{be.offset} + VG_CACHE_ENTRY_SIZE))
    {
        ZMemFree(data, __FILE__, __LINE__, 0);
        return 7;
    }
    if (VgCrc32(data, be.fileSize) != e.dataCrc)
    {
        ZMemFree(data, __FILE__, __LINE__, 0);
        return -4;
    }
    *fileTime = e.fileTime;
    *buffer = data;
    *size = be.fileSize;
    return 0;
}

// The block for needed bytes, or an error (11 when the table is full).
int sChooseBlock(std::uint32_t needed, std::uint32_t* chosen)
{
    // Three choices, in order: the first freed block that is large enough; a block whose keep time
    // is over or whose header cannot be read; new room at the end. A reused block keeps its full
    // reserved size, so a need of 500 bytes may occupy a block of 9000.
    const std::uint32_t count = sCache.header[H_BLOCK_COUNT];
    for (std::uint32_t i = 0; i < count; ++i)
        if (sCache.blocks[i].flags == 0 && sCache.blocks[i].reserved >= needed)
        {
            *chosen = i;
            return 0;
        }
    const std::uint64_t now = sNowFileTime();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (sCache.blocks[i].reserved < needed)
            continue;
        std::uint8_t bytes[VG_CACHE_ENTRY_SIZE];
        const int unreadable = sReadEntry(sCache.blocks[i].offset, bytes);
        // Byte 48 holds keepUntil, so a file that has not expired yet can lose its place here.
        // Result 4, a header cut short after a good size word, does not free the block.
        if (unreadable == 2 || unreadable == 3 || (unreadable == 0 && now > sGet64(bytes + 48)))
        {
            // Otherwise the old file's name would lead to a block that holds another file.
            for (auto& h : sCache.hash)
                if (h.block == i)
                    h.block = kDeleted;
            *chosen = i;
            return 0;
        }
    }
    if (count >= VG_CACHE_MAX_BLOCKS)
        return 11;
    // H_END and the block offsets are 32-bit words, so room that would pass 4 GiB counts as a full
    // table, and the caller rebuilds.
    if (std::uint64_t{sCache.header[H_END]} + needed > 0xFFFFFFFFull)
        return 11;
    sCache.blocks[count] = {sCache.header[H_END], needed, 0, 0};
    sCache.header[H_END] += needed;
    sCache.header[H_BLOCK_COUNT] = count + 1;
    *chosen = count;
    return 0;
}

int sWriteLocked(const char* name, const void* data, std::uint32_t size, std::uint64_t fileTime,
                 std::uint32_t keepSeconds, std::uint32_t expirySeconds)
{
    // Removed first, so that a name has one entry and its old block can be reused for the new
    // contents.
    sRemoveLocked(name);
    const std::uint32_t needed = size + VG_CACHE_ENTRY_SIZE;
    std::uint32_t block = 0;
    if (const int error = sChooseBlock(needed, &block))
        return error;
    const std::uint32_t start = sPosition(name);
    std::uint32_t slot = start;
    // Unlike a search, this also stops at a deleted slot; the name was removed above, so no second
    // entry for it can lie further on.
    while (sCache.hash[slot].block != kEmpty && sCache.hash[slot].block != kDeleted)
    {
        slot = (slot + 1) & (VG_CACHE_MAX_BLOCKS - 1);
        if (slot == start)
            return 12;
    }
    sCache.hash[slot] = {ZFileHashString(name, ZOQ_HASH_NAME_A), ZFileHashString(name, ZOQ_HASH_NAME_B), 0, block};
    BlockEntry& be = sCache.blocks[block];
    be.fileSize = size;
    be.flags = kInUse;

    EntryHeader e;
    const std::uint64_t now = sNowFileTime();
    e.access = e.stored = now;
    e.fileTime = fileTime;
    // Widened before multiplying: 600 seconds are already 6,000,000,000 units of 100 ns, more than
    // 32 bits hold.
    e.keepUntil = now + std::uint64_t{keepSeconds} * FILETIME_UNITS_PER_SECOND;
    e.expiry = now + std::uint64_t{expirySeconds} * FILETIME_UNITS_PER_SECOND;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.dataCrc = VgCrc32(data, size);
    std::uint8_t bytes[VG_CACHE_ENTRY_SIZE];
    sPackEntry(e, bytes);
    sPut32(bytes + 12, sEntryCrc(bytes));
    if (!sWriteAt(bytes, VG_CACHE_ENTRY_SIZE, be.offset))
        return 13;
    if (!sWriteAt(data, size, std::uint64_t{be.offset} + VG_CACHE_ENTRY_SIZE))
        return 14;

    static std::uint8_t table[kTableBytes]; // under the cache lock
    // The header is written last because it holds the checksums of both tables. If writing stops
    // halfway, changed tables no longer match the old header, and the next open replaces the file.
    sPackHash(table);
    sCache.header[H_HASH_CRC] = VgCrc32(table, kTableBytes);
    if (!sWriteAt(table, kTableBytes, sCache.header[H_HASH_OFFSET]))
        return 15;
    sPackBlocks(table);
    sCache.header[H_BLOCK_CRC] = VgCrc32(table, kTableBytes);
    if (!sWriteAt(table, kTableBytes, sCache.header[H_BLOCK_OFFSET]))
        return 16;
    std::uint8_t head[VG_CACHE_HEADER_SIZE];
    sCache.header[H_HEADER_CRC] = 0;
    sPackHeader(head);
    sCache.header[H_HEADER_CRC] = sHeaderCrc(head);
    sPut32(head + 4 * H_HEADER_CRC, sCache.header[H_HEADER_CRC]);
    if (!sWriteAt(head, VG_CACHE_HEADER_SIZE, 0))
        return 17;
    return 0;
}
} // namespace

void VgCacheOpenPath(const char* posixPath)
{
    Locked locked;
    // A null path becomes an empty one, for which sOpenLocked leaves the cache closed.
    std::snprintf(sCache.path, sizeof sCache.path, "%s", posixPath ? posixPath : "");
    sOpenLocked();
}

void VgCacheOpen()
{
    char folder[900];
    if (EmuGetFolderPosixPath(EMU_FOLDER_APP_SUPPORT, TRUE, folder, sizeof folder) != MAC_NO_ERR)
    {
        VgLogPrintf("WARNING- no data folder for the cache file");
        return;
    }
    const std::size_t n = std::strlen(folder);
    char path[1024];
    std::snprintf(path, sizeof path, "%s%s%s", folder, n && folder[n - 1] == '/' ? "" : "/", kCacheName);
    VgCacheOpenPath(path);
}

void VgCacheClose()
{
    Locked locked;
    sCloseLocked();
}

int VgCacheIsOpen()
{
    Locked locked;
    return sCache.open ? 1 : 0;
}

void VgCachePath(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    Locked locked;
    std::snprintf(buffer, size, "%s", sCache.path);
}

int VgCacheRead(const char* name, std::uint64_t* fileTime, void** buffer, std::uint32_t* size)
{
    // Cleared before the checks, so that a failure leaves a null buffer and size 0. On success the
    // buffer is the caller's to release with VgFreeBuffer.
    if (fileTime)
        *fileTime = 0;
    if (buffer)
        *buffer = nullptr;
    if (size)
        *size = 0;
    if (!name || !name[0] || !fileTime || !buffer || !size)
        return 0;
    Locked locked;
    if (!sCache.open)
        return 0;
    const int result = sReadLocked(name, fileTime, buffer, size);
    if (result == 0)
        return 1;
    // An expired entry takes this way too and is logged like a damaged one.
    if (result < 0)
    {
        VgLogPrintf("File: '%s' in Vossgard Cache is corrupt (%d) - deleting from cache", name, -result);
        sRemoveLocked(name);
    }
    else if (result != 0x100)
        sRebuild(result);
    return 0;
}

int VgCacheWrite(const char* name, const void* data, std::uint32_t size, std::uint64_t fileTime,
                 std::uint32_t keepSeconds, std::uint32_t expirySeconds)
{
    if (!name || !name[0] || !data || size == 0 || size > VG_CACHE_MAX_FILE || expirySeconds == 0)
        return 0;
    Locked locked;
    if (!sCache.open)
        return 0;
    if (const int error = sWriteLocked(name, data, size, fileTime, keepSeconds, expirySeconds))
    {
        // The file is not stored, though the cache is empty afterwards; the caller sees the 0 and
        // may write it again.
        sRebuild(error);
        return 0;
    }
    return 1;
}

int VgFreeBuffer(void* buffer)
{
    if (!buffer)
        return 0;
    ZMemFree(buffer, __FILE__, __LINE__, 0);
    return 1;
}

void VgCacheRemoveName(const char* name)
{
    if (!name || !name[0])
        return;
    Locked locked;
    if (sCache.open)
        sRemoveLocked(name);
}

std::uint32_t VgCrc32(const void* data, std::uint32_t length)
{
    if (length == 0 || !data)
        return 0;
    return ZCrc32(data, length, nullptr, ZCRC32_WHOLE);
}

int VgCacheList(void (*visit)(const char* name, std::uint32_t size, void* context), void* context)
{
    // The visitor runs with the lock held, so a slow one holds up other threads' reads and writes.
    // Expiry and data checksums are not tested: an expired file not yet removed is still counted.
    Locked locked;
    if (!sCache.open)
        return 0;
    int count = 0;
    for (std::uint32_t i = 0; i < sCache.header[H_BLOCK_COUNT]; ++i)
    {
        const BlockEntry& be = sCache.blocks[i];
        std::uint8_t bytes[VG_CACHE_ENTRY_SIZE];
        if (be.flags != kInUse || sReadEntry(be.offset, bytes) != 0)
            continue;
        EntryHeader e;
        sUnpackEntry(bytes, &e);
        // Only a name whose live hash entry points here is listed (a removed name's block may wait).
        const int index = sFind(e.name);
        if (index < 0 || sCache.hash[index].block != i)
            continue;
        ++count;
        if (visit)
            visit(e.name, be.fileSize, context);
    }
    return count;
}

std::uint64_t VgCacheTimeIn(std::uint32_t seconds)
{
    return sNowFileTime() + std::uint64_t{seconds} * FILETIME_UNITS_PER_SECOND;
}

// Replaces the shift instead of adding to it. Stored times stay as they are: when the shift goes
// from 0 to 3601, a file written before with an expiry of 3600 seconds is refused.
void VgCacheShiftClock(std::int64_t seconds) { sCache.clockShift.store(seconds); }
