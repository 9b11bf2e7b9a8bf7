// Code and name indexes of the data tables. The code index is an array of entries
// found through a hash and sorted in halves as it fills; the name index is an array
// of fixed 32-byte keys found through a hash (tables list their names sorted, which
// made the search tree it replaced a chain).
#include "util/excel_index.h"

#include <algorithm>
#include <cstring>

#include "base/memory.h"
#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
// The mask stands in for a modulo and needs hashCapacity to be a power of two; the product wraps
// at 32 bits. With 64 slots, code 1 lands in slot 49 and code 2 in slot 34.
std::uint32_t sHashSlot(const ExcelIndex* index, std::uint32_t code)
{
    return (code * 2654435761u) & static_cast<std::uint32_t>(index->hashCapacity - 1);
}

// The row of `code`, or -1.
std::int32_t sHashFind(const ExcelIndex* index, std::uint32_t code)
{
    if (index->hashCapacity == 0)
        return -1;
    // Linear probing that wraps at the end of the table. It ends because sHashReserve keeps free
    // slots, and a free slot proves the code absent because entries are never removed one at a
    // time.
    for (std::uint32_t at = sHashSlot(index, code);;
         at = (at + 1) & static_cast<std::uint32_t>(index->hashCapacity - 1))
    {
        const ExcelIndexEntry& e = index->hash[at];
        if (e.row < 0)
            return -1;
        if (e.code == code)
            return e.row;
    }
}

// Needs a table with a free slot and a code that is not in it yet: it checks neither, so callers
// run sHashReserve first.
void sHashInsert(ExcelIndex* index, ExcelIndexEntry entry)
{
    std::uint32_t at = sHashSlot(index, entry.code);
    while (index->hash[at].row >= 0)
        at = (at + 1) & static_cast<std::uint32_t>(index->hashCapacity - 1);
    index->hash[at] = entry;
}

// Keeps the hash at most half full for every entry plus one more.
void sHashReserve(ExcelIndex* index)
{
    // With 64 slots, the add that finds count at 31 needs 64 and stays; the next one needs 66 and
    // doubles the table to 128.
    const std::int64_t needed = (static_cast<std::int64_t>(index->count) + 1) * 2;
    if (needed <= index->hashCapacity)
        return;
    std::int64_t capacity = index->hashCapacity ? index->hashCapacity : 64;
    while (capacity < needed)
        capacity *= 2;
    // At 8 bytes an entry this limit means 2^31 bytes, which still fits the 32-bit size passed to
    // the allocator.
    MX_CHECK(capacity <= (1 << 28));
    // The old table can go before the new one exists, since it is rebuilt from the entry array and
    // not copied.
    if (index->hash)
        MEM_FREE(index->hash);
    index->hash = static_cast<ExcelIndexEntry*>(
        MEM_ALLOC(static_cast<std::uint32_t>(capacity * sizeof(ExcelIndexEntry)), 0));
    MX_CHECK(index->hash != nullptr);
    index->hashCapacity = static_cast<std::int32_t>(capacity);
    for (std::int32_t i = 0; i < index->hashCapacity; ++i)
        index->hash[i] = {0, -1};
    // Slots depend on the capacity, so every entry is placed anew. Only counted entries are read,
    // which is why ExcelIndexAdd raises count after this call.
    for (std::int32_t i = 0; i < index->count; ++i)
        sHashInsert(index, index->entries[i]);
}

std::int32_t sFindRow(const ExcelIndex* index, std::uint32_t code) { return sHashFind(index, code); }

// Zero fill to the full 32 bytes matters because keys are compared whole. "Sword" becomes "sword"
// and 27 zero bytes; names that differ only after the 31st character get the same key.
void sMakeKey(char key[EXCEL_NAME_KEY_SIZE], const char* text)
{
    std::memset(key, 0, EXCEL_NAME_KEY_SIZE);
    for (int i = 0; i < EXCEL_NAME_MAX && text[i]; ++i)
    {
        char c = text[i];
        key[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

// 32-bit FNV-1a over the characters before the first zero. The unsigned cast gives bytes above 127
// the same hash whether char is signed or not.
std::uint32_t sKeyHash(const char key[EXCEL_NAME_KEY_SIZE])
{
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < EXCEL_NAME_KEY_SIZE && key[i]; ++i)
        h = (h ^ static_cast<unsigned char>(key[i])) * 16777619u;
    return h;
}

// The position of key in the names, or -1.
std::int32_t sFindKey(const ExcelIndex* index, const char key[EXCEL_NAME_KEY_SIZE])
{
    if (index->nameHashCapacity == 0)
        return -1;
    const auto mask = static_cast<std::uint32_t>(index->nameHashCapacity - 1);
    for (std::uint32_t at = sKeyHash(key) & mask;; at = (at + 1) & mask)
    {
        const std::int32_t position = index->nameHash[at];
        if (position < 0)
            return -1;
        if (std::memcmp(index->names[position].key, key, EXCEL_NAME_KEY_SIZE) == 0)
            return position;
    }
}

// The name at this position must already hold its key, because the slot is computed from it.
void sNameHashInsert(ExcelIndex* index, std::int32_t position)
{
    const auto mask = static_cast<std::uint32_t>(index->nameHashCapacity - 1);
    std::uint32_t at = sKeyHash(index->names[position].key) & mask;
    while (index->nameHash[at] >= 0)
        at = (at + 1) & mask;
    index->nameHash[at] = position;
}

// Room for one more name, the hash kept at most half full.
void sNameReserve(ExcelIndex* index)
{
    // Growth may move the array. The hash stores positions and not pointers, so it stays valid.
    if (index->nameCount >= index->nameCapacity)
    {
        const std::int64_t capacity = index->nameCapacity ? std::int64_t{index->nameCapacity} * 2 : 64;
        const std::int64_t bytes = capacity * static_cast<std::int64_t>(sizeof(ExcelNameEntry));
        MX_CHECK(capacity <= INT32_MAX && bytes <= UINT32_MAX);
        void* grown = index->names
                          ? MemRealloc(0, index->names, static_cast<std::uint32_t>(bytes), __FILE__, __LINE__, 0)
                          : MEM_ALLOC(static_cast<std::uint32_t>(bytes), 0);
        MX_CHECK(grown != nullptr);
        index->names = static_cast<ExcelNameEntry*>(grown);
        index->nameCapacity = static_cast<std::int32_t>(capacity);
    }
    // Starting from 128 slots, the 65th name needs 130 and takes the table to 256.
    const std::int64_t needed = (std::int64_t{index->nameCount} + 1) * 2;
    if (needed <= index->nameHashCapacity)
        return;
    std::int64_t capacity = index->nameHashCapacity ? index->nameHashCapacity : 128;
    while (capacity < needed)
        capacity *= 2;
    MX_CHECK(capacity <= (1 << 28));
    if (index->nameHash)
        MEM_FREE(index->nameHash);
    index->nameHash =
        static_cast<std::int32_t*>(MEM_ALLOC(static_cast<std::uint32_t>(capacity * sizeof(std::int32_t)), 0));
    MX_CHECK(index->nameHash != nullptr);
    index->nameHashCapacity = static_cast<std::int32_t>(capacity);
    std::fill(index->nameHash, index->nameHash + capacity, -1);
    for (std::int32_t i = 0; i < index->nameCount; ++i)
        sNameHashInsert(index, i);
}

// Name operations refuse a code index: the two kinds never share an object.
void sCheckNameIndex(const ExcelIndex* index)
{
    MX_CHECK(index != nullptr);
    // A fresh index passes this check, as its kind is settled only by the first add.
    MX_CHECK(index->entries == nullptr);
}

} // namespace

// The zeroed block is already a valid empty index: null arrays and zero capacities make lookups
// return -1 and make the first add allocate.
ExcelIndex* ExcelCreateIndex(const char* file, int line)
{
    return static_cast<ExcelIndex*>(MemAlloc(sizeof(ExcelIndex), file, line, ZMEM_ZERO));
}

void ExcelFreeIndex(ExcelIndex* index)
{
    if (!index)
        return;
    if (index->names)
        MEM_FREE(index->names);
    if (index->nameHash)
        MEM_FREE(index->nameHash);
    if (index->entries)
        MEM_FREE(index->entries);
    if (index->hash)
        MEM_FREE(index->hash);
    // Goes last, as the array pointers are read from it.
    MEM_FREE(index);
}

std::int32_t ExcelIndexAdd(ExcelIndex* index, std::uint32_t code)
{
    MX_CHECK(index != nullptr);
    MX_CHECK(index->names == nullptr);
    if (index->count >= index->capacity)
    {
        // Steps stay multiples of 64: capacity 64 grows by 64, 256 by 128, and 384 by 192 to 576.
        const std::uint64_t step =
            std::max<std::uint64_t>(EXCEL_INDEX_GROWTH, static_cast<std::uint64_t>(index->capacity) / 2 /
                                                            EXCEL_INDEX_GROWTH * EXCEL_INDEX_GROWTH);
        std::uint64_t capacity = static_cast<std::uint64_t>(index->capacity) + step;
        std::uint64_t bytes = capacity * sizeof(ExcelIndexEntry);
        MX_CHECK(capacity <= INT32_MAX && bytes <= UINT32_MAX);
        void* grown = index->entries
                          ? MemRealloc(0, index->entries, static_cast<std::uint32_t>(bytes), __FILE__, __LINE__, 0)
                          : MEM_ALLOC(bytes, 0);
        MX_CHECK(grown != nullptr);
        index->entries = static_cast<ExcelIndexEntry*>(grown);
        std::memset(index->entries + index->capacity, 0, step * sizeof(ExcelIndexEntry));
        index->capacity = static_cast<std::int32_t>(capacity);
    }
    // A taken code moves up to the next free value (wrapping past the top).
    while (sFindRow(index, code) >= 0)
        ++code;
    sHashReserve(index);
    const std::int32_t row = index->count;
    index->entries[row] = {code, row};
    sHashInsert(index, index->entries[row]);
    ++index->count;
    // The first merge comes at the 65th entry, the next once 66 more have gathered behind those
    // 65. Lookups don't depend on it, as they use the hash.
    if (index->count - index->sorted > std::max(index->sorted, EXCEL_INDEX_GROWTH))
        ExcelIndexCompact(index);
    return row;
}

void ExcelIndexCompact(ExcelIndex* index)
{
    if (!index || !index->entries || index->sorted == index->count)
        return;
    const auto byCode = [](const ExcelIndexEntry& a, const ExcelIndexEntry& b) { return a.code < b.code; };
    std::sort(index->entries + index->sorted, index->entries + index->count, byCode);
    // Both halves must be in code order here, hence the sort of the tail first. The hash needs no
    // update because it holds codes and rows, not array positions.
    std::inplace_merge(index->entries, index->entries + index->sorted, index->entries + index->count, byCode);
    index->sorted = index->count;
}

std::int32_t ExcelIndexFind(const ExcelIndex* index, std::uint32_t code)
{
    if (!index || !index->entries)
        return -1;
    return sFindRow(index, code);
}

bool ExcelGetCodeText(const ExcelIndex* index, std::int32_t row, char output[EXCEL_CODE_LENGTH + 1])
{
    if (!index || row < 0 || row >= index->count || !index->entries)
        return false;
    // Sorting moves entries away from their row's position, so the row must be searched for; the
    // cost grows with count.
    for (std::int32_t i = 0; i < index->count; ++i)
    {
        if (index->entries[i].row != row)
            continue;
        std::uint32_t code = index->entries[i].code;
        for (int b = 0; b < EXCEL_CODE_LENGTH; ++b)
        {
            char c = static_cast<char>((code >> (8 * b)) & 0xFF);
            output[b] = c == EXCEL_CODE_PAD ? '\0' : c;
        }
        output[EXCEL_CODE_LENGTH] = '\0';
        return true;
    }
    return false;
}

std::int32_t ExcelCodeIndexAdd(ExcelIndex* index, const char* text)
{
    sCheckNameIndex(index);
    MX_CHECK(text != nullptr);
    char key[EXCEL_NAME_KEY_SIZE];
    sMakeKey(key, text);
    // The number is used up before the name is looked up. Adding a, b, a, c returns 0, 1, 0, 3 and
    // leaves count at 4 with three names held.
    const std::int32_t number = index->count++;
    if (const std::int32_t held = sFindKey(index, key); held >= 0)
        return index->names[held].number;
    sNameReserve(index);
    // Taken only after sNameReserve, which may move the array.
    ExcelNameEntry& entry = index->names[index->nameCount];
    std::memcpy(entry.key, key, EXCEL_NAME_KEY_SIZE);
    entry.number = number;
    sNameHashInsert(index, index->nameCount++);
    return number;
}

// Unlike ExcelCodeIndexAdd, a known name uses up no number: a, b, a, c gives 0, 1, 0, 2.
std::int32_t ExcelCodeIndexGetOrAdd(ExcelIndex* index, const char* text)
{
    sCheckNameIndex(index);
    MX_CHECK(text != nullptr);
    char key[EXCEL_NAME_KEY_SIZE];
    sMakeKey(key, text);
    if (const std::int32_t found = sFindKey(index, key); found >= 0)
        return index->names[found].number;
    return ExcelCodeIndexAdd(index, text);
}

std::int32_t ExcelCodeIndexFind(const ExcelIndex* index, const char* text)
{
    if (!index || !text)
        return -1;
    // A count without names is a code index asked for a name.
    MX_CHECK(index->count == 0 || index->names != nullptr);
    char key[EXCEL_NAME_KEY_SIZE];
    sMakeKey(key, text);
    const std::int32_t found = sFindKey(index, key);
    return found >= 0 ? index->names[found].number : -1;
}

std::int32_t ExcelCodeIndexNameCount(const ExcelIndex* index) { return index ? index->nameCount : 0; }

const char* ExcelCodeIndexNameAt(const ExcelIndex* index, std::int32_t position, std::int32_t* number)
{
    if (!index || position < 0 || position >= index->nameCount)
        return nullptr;
    if (number)
        *number = index->names[position].number;
    // Points into the names array, so a later add that grows the array can leave it dangling.
    return index->names[position].key;
}

const ExcelLinkEntry* ExcelGetLinkEnd(const ExcelLinkEntry* entries)
{
    MX_CHECK(entries != nullptr);
    // An empty list returns its own start, not the entry past its zero. Words 5, 7, 0 return the
    // address of the fourth entry.
    if (entries[0].word == 0)
        return entries;
    const ExcelLinkEntry* p = entries + 1;
    while (p->word != 0)
        ++p;
    return p + 1;
}

std::uint32_t ExcelMakeCode(const char* text)
{
    std::uint32_t code = 0;
    bool ended = text == nullptr;
    for (int i = 0; i < EXCEL_CODE_LENGTH; ++i)
    {
        // Once set, this flag stops further reads, so nothing past the terminator is touched. "ab"
        // gives 0x20206261, and null or empty text gives 0x20202020.
        if (!ended && text[i] == '\0')
            ended = true;
        // Unsigned, so that a byte above 127 is not sign-extended over the higher characters of
        // the code.
        auto c = static_cast<unsigned char>(ended ? EXCEL_CODE_PAD : text[i]);
        code |= std::uint32_t{c} << (8 * i);
    }
    return code;
}
