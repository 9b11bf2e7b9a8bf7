/*
 * Finds component files by base name in two hash-chained banks, and reads, checks and enters the
 * ones not there yet. A path becomes a zero-filled lower-case name, the name picks a bucket, and
 * that bucket's chain is walked for a match. An entry is a file loaded alone, a remembered
 * refusal, or a slot of the array laid over the common block; its flags tell sFree which entries
 * are blocks of their own. One memory count covers both banks. Freeing a bank ends every entry
 * pointer handed out from it.
 */
#include "client/looks/cof_cache.h"

#include <cstdio>
#include <cstring>

#include "base/archive/archive.h"
#include "base/strings.h"
#include "platform/byte_order.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
constexpr std::uint32_t kEntryOverhead = 28;

struct CofBank
{
    bool loaded = false;
    std::uint8_t* common = nullptr; // the common file's bytes
    std::uint32_t commonSize = 0;
    // The chains point into this array, so it is allocated once at its largest size and must not
    // move while the bank lives.
    CofEntry* commonEntries = nullptr;
    std::uint32_t commonCount = 0;
    CofEntry* buckets[COF_BANK_BUCKETS] = {};
};

CofBank sBanks[2];
std::uint32_t sMemory = 0;

bool sArchiveReader(const char* path, std::vector<std::uint8_t>* bytes)
{
    void* buffer = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(path, &buffer, &size, 0, nullptr))
        return false;
    const auto* b = static_cast<const std::uint8_t*>(buffer);
    bytes->assign(b, b + size);
    ZFileUnloadFile(buffer);
    return true;
}
CofFileReader sReader = sArchiveReader;

CofEntry* sFind(CofBank& bank, const char* name)
{
    for (CofEntry* e = bank.buckets[GfxCofBucket(name)]; e; e = e->next)
        if (std::memcmp(e->name, name, COF_NAME_SIZE) == 0)
            return e;
    return nullptr;
}

// The newest entry goes to the head, so of two entries with the same name the later one is found;
// the older stays in the chain until the bank is freed.
void sEnter(CofBank& bank, CofEntry* e)
{
    CofEntry*& head = bank.buckets[GfxCofBucket(e->name)];
    e->next = head;
    head = e;
}

void sFree(CofBank& bank)
{
    for (CofEntry*& head : bank.buckets)
        for (CofEntry* e = head; e;)
        {
            // The link is read first because the entry may be freed below.
            CofEntry* next = e->next;
            if (e->flags & COF_ENTRY_ALONE)
            {
                // Refusals were never added to the count, so only files loaded alone are taken off
                // it here. Entries with neither flag are slots of commonEntries and go with that
                // array.
                sMemory -= kEntryOverhead + e->size;
                MEM_FREE(e);
            }
            else if (e->flags & COF_ENTRY_REFUSED)
                MEM_FREE(e);
            e = next;
        }
    if (bank.common)
    {
        sMemory -= bank.commonSize;
        MEM_FREE(bank.common);
    }
    if (bank.commonEntries)
        MEM_FREE(bank.commonEntries);
    // Clears the loaded mark as well, which lets another act's common file be taken.
    bank = CofBank{};
}
} // namespace

// For "A\BCD.COF" the length is 9, the dot stands at 5, the scan back stops at 2, and the 3
// characters become "bcd". Filling the rest with zeros matters, because sFind compares all 8
// bytes.
bool GfxCofName(const char* path, char name[COF_NAME_SIZE])
{
    std::memset(name, 0, COF_NAME_SIZE);
    if (!path)
        return false;
    const std::size_t n = std::strlen(path);
    if (n < 4 || path[n - 4] != '.')
        return false;
    std::size_t start = n - 4;
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/')
        --start;
    const std::size_t length = n - 4 - start;
    if (length == 0 || length >= COF_NAME_SIZE)
        return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = path[start + i];
        name[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return true;
}

std::uint32_t GfxCofBucket(const char* name)
{
    const std::uint32_t h = ZStrHash(name, 0, 0);
    // The top byte is at most 255 and the masked part at most 511, so the result is below 512 even
    // before the remainder.
    return (((h ^ (h >> 8) ^ (h >> 16)) & 511) ^ (h >> 24)) % COF_BANK_BUCKETS;
}

void GfxSetCofFileReader(CofFileReader reader) { sReader = reader ? reader : sArchiveReader; }

CofEntry* GfxFindCof(CofBankId bank, const char* path)
{
    char name[COF_NAME_SIZE];
    if (!GfxCofName(path, name))
        return nullptr;
    CofEntry* e = sFind(sBanks[bank], name);
    return e && !(e->flags & COF_ENTRY_REFUSED) ? e : nullptr;
}

CofEntry* GfxLoadCof(CofBankId bankId, const char* path)
{
    char name[COF_NAME_SIZE];
    if (!GfxCofName(path, name))
    {
        LogMessage("%s: not a component file name the client can hold", path ? path : "(none)");
        return nullptr;
    }
    CofBank& bank = sBanks[bankId];
    // A refusal found here ends the call without touching the reader.
    if (CofEntry* e = sFind(bank, name))
        return e->flags & COF_ENTRY_REFUSED ? nullptr : e;
    std::vector<std::uint8_t> bytes;
    const bool read = sReader(path, &bytes);
    CofFile cof{};
    const char* why = read ? CofFileOpen(bytes.data(), bytes.size(), &cof) : "not in the game data";
    if (why)
    {
        // Remembered, so the unit's next frame neither reads the file again nor logs again.
        auto* refused = static_cast<CofEntry*>(MEM_ALLOC(sizeof(CofEntry), 0));
        *refused = CofEntry{};
        refused->flags = COF_ENTRY_REFUSED;
        std::memcpy(refused->name, name, COF_NAME_SIZE);
        sEnter(bank, refused);
        LogMessage("%s: %s; its units are not drawn", path, why);
        return nullptr;
    }
    // One block: the record, then the file's bytes.
    auto* e = static_cast<CofEntry*>(MEM_ALLOC(sizeof(CofEntry) + bytes.size(), 0));
    *e = CofEntry{};
    auto* data = reinterpret_cast<std::uint8_t*>(e + 1);
    std::memcpy(data, bytes.data(), bytes.size());
    e->flags = COF_ENTRY_ALONE;
    e->size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(e->name, name, COF_NAME_SIZE);
    e->data = data;
    // Opened a second time so that the view is over the block's own bytes; the vector checked
    // above is gone after the return.
    CofFileOpen(data, bytes.size(), &e->cof);
    sEnter(bank, e);
    sMemory += kEntryOverhead + e->size;
    return e;
}

const char* GfxCommonCofName(int act)
{
    static const char* const kNames[] = {"cmncof_a1.vr", "cmncof_a2.vr", "cmncof_a3.vr", "cmncof_a4.vr",
                                         "cmncof_a6.vr"};
    return act >= 0 && act < 5 ? kNames[act] : nullptr;
}

std::uint32_t GfxLoadCommonCofBytes(const std::uint8_t* bytes, std::size_t size)
{
    CofBank& bank = sBanks[COF_BANK_COMMON];
    // A second file would overwrite the pointers the chains rely on, so the bank must be freed
    // first.
    if (bank.loaded)
        return 0;
    // Entries for at most as many records as fit.
    const std::size_t most = size / COF_COMMON_HEADER;
    bank.common = static_cast<std::uint8_t*>(MEM_ALLOC(size ? size : 1, 0));
    bank.commonEntries = static_cast<CofEntry*>(MEM_ALLOC(sizeof(CofEntry) * (most ? most : 1), 0));
    if (size)
        std::memcpy(bank.common, bytes, size);
    bank.commonSize = static_cast<std::uint32_t>(size);
    sMemory += bank.commonSize;
    // Set before the records are walked: an empty or broken file still counts as loaded, with the
    // entries made up to that point.
    bank.loaded = true;
    std::size_t at = 0;
    while (at < size)
    {
        const std::uint8_t* r = bank.common + at;
        const char* why = nullptr;
        std::uint32_t n = 0;
        char name[COF_NAME_SIZE] = {};
        CofFile cof{};
        // This test comes first: it keeps the header reads inside the block and the subtraction in
        // the next test from wrapping. With 100 bytes and a first record of 30, the next starts at
        // 54 and may hold at most 100 - 54 - 24 = 22.
        if (size - at < COF_COMMON_HEADER)
            why = "a record header runs past the end";
        else if ((n = ReadLe32(r + 8)) > size - at - COF_COMMON_HEADER)
            why = "a record runs past the end";
        else
        {
            std::memcpy(name, r + 12, COF_NAME_SIZE);
            if (std::memchr(name, 0, COF_NAME_SIZE) == nullptr || name[0] == 0)
                why = "a record's name is not a name";
            else
                why = CofFileOpen(r + COF_COMMON_HEADER, n, &cof);
        }
        if (why)
        {
            LogMessage("the common component file: %s at byte %zu; the rest of it is not used", why, at);
            break;
        }
        CofEntry& e = bank.commonEntries[bank.commonCount++];
        e = CofEntry{};
        e.size = n;
        std::memcpy(e.name, name, COF_NAME_SIZE);
        // Names compare over all 8 bytes: nothing after the terminator counts.
        std::memset(e.name + std::strlen(e.name), 0, COF_NAME_SIZE - std::strlen(e.name));
        e.data = r + COF_COMMON_HEADER;
        e.cof = cof;
        sEnter(bank, &e);
        // Moves on by at least a header, so the walk ends even with records of length 0.
        at += COF_COMMON_HEADER + n;
    }
    return bank.commonCount;
}

std::uint32_t GfxLoadCommonCofs(int act)
{
    if (sBanks[COF_BANK_COMMON].loaded)
        return 0;
    const char* file = GfxCommonCofName(act);
    if (!file)
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "%s\\%s", "DATA\\GLOBAL", file);
    std::vector<std::uint8_t> bytes;
    if (!sReader(path, &bytes))
    {
        // The bank stays unloaded here, so a later call tries the file again.
        LogMessage("%s: not in the game data; the act's component files load one by one", path);
        return 0;
    }
    return GfxLoadCommonCofBytes(bytes.data(), bytes.size());
}

void GfxFreePlayerCofBank() { sFree(sBanks[COF_BANK_PLAYER]); }
void GfxFreeCommonCofBank() { sFree(sBanks[COF_BANK_COMMON]); }
bool GfxCommonCofLoaded() { return sBanks[COF_BANK_COMMON].loaded; }
std::uint32_t GfxGetCofMemory() { return sMemory; }
