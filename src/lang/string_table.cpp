// String tables: loading with every field checked against the file, lookups by
// index and by key, and the remembered texts of keys no table holds.
#include "lang/string_table.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "lang/font_map.h"
#include "lang/language.h"
#include "platform/crt.h"
#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
constexpr std::size_t kPathSize = 260;
constexpr std::size_t kLanguageCodeSize = 16;

// One key that no table holds. The node owns both blocks, and its text is handed out to callers,
// so it must stay in place until sFreeUntranslated.
struct UntranslatedNode
{
    UChar* text;
    char* key;
    UntranslatedNode* next;
};

// Keys missing from every table get a marked text of their own, kept in chains by
// key hash: a data set with many missing keys would make one list quadratic.
constexpr std::size_t kUntranslatedBuckets = 256;

// All the loaded data. A table whose image is null is not loaded, which is how the lookups tell
// that there is no expansion. The two refusal strings differ in kind: refusal points at a literal,
// while lastError is a copy that outlives the tables.
struct StringTableState
{
    StringTableFile base;
    StringTableFile patch;
    StringTableFile expansion;
    int references;
    UntranslatedNode* untranslated[kUntranslatedBuckets];
    const char* refusal; // why the last file was refused, null when it was not
    char lastError[400]; // the table of the last failed StringTableLoad and what is wrong with it
};
StringTableState sStringTableState{};

// Shared by every lookup that has no text to give, so callers get a readable string instead of
// null and must not free it.
constexpr UChar kEmpty[1] = {0};

// Built from single bytes, so the offset needs no alignment and the result does not depend on the
// machine's byte order: 0x34, 0x12 gives 0x1234.
std::uint16_t sRead16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t sRead32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The hash slots follow the header and the index array, which has one 2-byte slot number per
// string. Nothing is checked here; the slot must be below t->slots.
const std::uint8_t* sSlot(const StringTableFile* t, std::uint32_t slot)
{
    return t->image + STRING_TABLE_HEADER_SIZE + 2u * t->count + std::size_t(slot) * STRING_TABLE_SLOT_SIZE;
}

bool sSlotUsed(const StringTableFile* t, std::uint32_t slot)
{
    return sSlot(t, slot)[STRING_TABLE_SLOT_USED] == 1;
}

std::uint16_t sIndexSlot(const StringTableFile* t, std::uint32_t index)
{
    return sRead16(t->image + STRING_TABLE_HEADER_SIZE + 2 * index);
}

// A text must end inside the file, so every later read of it stays there.
bool sTextFits(const StringTableFile* t, std::uint32_t offset)
{
    // The offset is compared first, because otherwise the unsigned subtraction would wrap and the
    // search would run far past the image.
    return offset < t->fileEnd && std::memchr(t->image + offset, 0, t->fileEnd - offset) != nullptr;
}

// Kept per thread and cleared by each StringTableLoadImage, unlike the shared refusal field, which
// sLoadLanguageFile clears and reads. Both point at string literals and need no freeing.
thread_local const char* sLastRefusal = "";

// Frees the whole table, image included, and returns false so a check can end with it. The caller
// must not touch the table's data afterwards. The error code is set last, so the logging and
// freeing before it cannot replace it.
bool sRefuse(StringTableFile* t, const char* what)
{
    sLastRefusal = what;
    LogMessage("String table refused: %s", what);
    sStringTableState.refusal = what;
    StringTableFreeFile(t);
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

// The checks build on each other: the size before the header fields, the file end before the
// tables, and the tables before any slot is read. The lookups rely on them and do not repeat them.
bool sCheckLayout(StringTableFile* t)
{
    const std::uint8_t* h = t->image;
    if (t->size < STRING_TABLE_HEADER_SIZE)
        return sRefuse(t, "shorter than its header");
    t->crc = sRead16(h + STRING_TABLE_HEADER_CRC);
    t->count = sRead16(h + STRING_TABLE_HEADER_COUNT);
    t->slots = sRead32(h + STRING_TABLE_HEADER_SLOTS);
    t->dataStart = sRead32(h + STRING_TABLE_HEADER_DATA_START);
    t->maxProbes = sRead32(h + STRING_TABLE_HEADER_MAX_PROBES);
    t->fileEnd = sRead32(h + STRING_TABLE_HEADER_FILE_END);
    if (t->fileEnd > t->size || t->dataStart > t->fileEnd)
        return sRefuse(t, "file end or data start beyond the file");
    // Summed in 64 bits, since a large slot count from the file would overflow 32 bits and could
    // pass as a small table.
    const std::uint64_t tables =
        STRING_TABLE_HEADER_SIZE + 2ull * t->count + std::uint64_t(t->slots) * STRING_TABLE_SLOT_SIZE;
    if (tables > t->fileEnd)
        return sRefuse(t, "index and hash table beyond the file end");
    // The CRC covers only the bytes from the data start to the file end, so unless the data start
    // lies before them, the header, index and slots rest on the separate checks around it.
    if (StringTableCrc16(h + t->dataStart, t->fileEnd - t->dataStart) != t->crc)
        return sRefuse(t, "CRC mismatch");
    // This lets StringTableGetFromTable go from an index straight to a text with no test of the
    // slot.
    for (std::uint32_t i = 0; i < t->count; ++i)
    {
        const std::uint16_t slot = sIndexSlot(t, i);
        if (slot >= t->slots || !sSlotUsed(t, slot))
            return sRefuse(t, "a string index names a missing slot");
    }
    // Every used slot is checked, even one no index names, because a search by key can reach it
    // too. Unused slots may hold anything and are skipped.
    for (std::uint32_t slot = 0; slot < t->slots; ++slot)
    {
        const std::uint8_t* s = sSlot(t, slot);
        if (sSlotUsed(t, slot) && (!sTextFits(t, sRead32(s + STRING_TABLE_SLOT_KEY)) ||
                                   !sTextFits(t, sRead32(s + STRING_TABLE_SLOT_STRING))))
            return sRefuse(t, "a key or string beyond the file end");
    }
    return true;
}

// Room for a slot's 16-bit copy. The font map's count treats every multi-byte character as
// two bytes, which undercounts UTF-8 (a line feed takes its follower with it), so the room is
// never less than the text's bytes, each of which gives at most one 16-bit unit.
std::uint32_t sSlotRoom(const StringTableFile* t, std::uint32_t slot)
{
    // An unused slot still takes one unit, for the terminator of its empty text.
    if (!sSlotUsed(t, slot))
        return 1;
    const std::uint8_t* s = sSlot(t, slot);
    const std::uint32_t offset = sRead32(s + STRING_TABLE_SLOT_STRING);
    const auto* text = reinterpret_cast<const char*>(t->image + offset);
    // The stored length is only an upper limit: it is cut at the file end here, and both counts
    // below also stop at a NUL.
    std::uint32_t limit = sRead16(s + STRING_TABLE_SLOT_LENGTH);
    if (limit > t->fileEnd - offset)
        limit = t->fileEnd - offset;
    const std::uint32_t chars = FontMapCountChars(text, limit);
    const auto bytes = static_cast<std::uint32_t>(strnlen(text, limit));
    return (chars > bytes ? chars : bytes) + 1;
}

// Works in two passes: the first measures each slot, the second places the texts one after another
// in a single block. Rooms of 4, 1 and 6 units make a block of 11, with texts starting at 0, 4 and
// 5. The strings array only points into the block, so its texts are never freed one by one.
bool sConvert(StringTableFile* t)
{
    std::uint64_t total = 0;
    std::vector<std::uint32_t> rooms(t->slots);
    for (std::uint32_t slot = 0; slot < t->slots; ++slot)
        total += rooms[slot] = sSlotRoom(t, slot);
    // Many slots may point at the same long text, so a small file could ask for a huge block. The
    // limit grows with the file size, plus one unit per slot for the terminators.
    if (total > std::uint64_t(t->fileEnd) * STRING_TABLE_CONVERT_FACTOR + t->slots)
        return sRefuse(t, "texts shared beyond reason");
    t->strings = static_cast<UChar**>(MEM_ALLOC(sizeof(UChar*) * (t->slots ? t->slots : 1), 0));
    t->block = static_cast<UChar*>(MEM_ALLOC(sizeof(UChar) * (total ? total : 1), 0));
    if (!t->strings || !t->block)
    {
        StringTableFreeFile(t);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    UChar* next = t->block;
    for (std::uint32_t slot = 0; slot < t->slots; ++slot)
    {
        const std::uint32_t room = rooms[slot];
        t->strings[slot] = next;
        if (sSlotUsed(t, slot))
            UnicodeFromUtf8(
                next, reinterpret_cast<const char*>(t->image + sRead32(sSlot(t, slot) + STRING_TABLE_SLOT_STRING)),
                room);
        else
            next[0] = 0;
        next += room;
    }
    return true;
}

bool sLoadLanguageFile(StringTableFile* table, const char* format, const char* language)
{
    char path[kPathSize];
    const int n = std::snprintf(path, sizeof path, format, language);
    if (n < 0 || std::size_t(n) >= sizeof path)
        return false;
    // Cleared first, so that after a failure a null here tells a file that could not be read from
    // one whose content was refused.
    sStringTableState.refusal = nullptr;
    if (StringTableLoadFile(table, path))
        return true;
    LogMessage("Unable to load string table %s", path);
    const char* refusal = sStringTableState.refusal;
    std::snprintf(sStringTableState.lastError, sizeof sStringTableState.lastError, "%s %s%s", path,
                  refusal ? "is damaged: " : "is missing or cannot be read", refusal ? refusal : "");
    return false;
}

// Every text returned by StringTableUntranslated becomes invalid here. The next pointer is read
// before its node is freed, and each chain is emptied so it can be used again.
void sFreeUntranslated()
{
    for (UntranslatedNode*& bucket : sStringTableState.untranslated)
    {
        UntranslatedNode* node = bucket;
        while (node)
        {
            UntranslatedNode* next = node->next;
            MEM_FREE(node->text);
            MEM_FREE(node->key);
            MEM_FREE(node);
            node = next;
        }
        bucket = nullptr;
    }
}

std::size_t sUntranslatedBucket(const char* key)
{
    std::uint32_t h = 2166136261u; // FNV-1a
    // The cast to unsigned matters: a signed char from 0x80 up would be sign-extended and change
    // the upper bits of the hash.
    for (const char* p = key; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h % kUntranslatedBuckets;
}

// Used by both the last unload and a failed load, so it must cope with tables that were never
// filled. It leaves lastError alone, so the reason for a failed load can still be read.
void sFreeAll()
{
    StringTableState& s = sStringTableState;
    StringTableFreeFile(&s.base);
    StringTableFreeFile(&s.patch);
    StringTableFreeFile(&s.expansion);
    sFreeUntranslated();
    FontMapUnload();
    s.references = 0;
}

// Needs the tables loaded, as it reads the letters through StringTableGet.
void sSetAbbreviationLetters()
{
    for (int step = 1; step <= 4; ++step)
    {
        char text[5];
        UnicodeToAscii(text,
                       StringTableGet(static_cast<std::uint16_t>(STRING_TABLE_ABBREVIATION_FIRST + step - 1)),
                       sizeof text);
        // Only a text of exactly one character replaces a letter; an empty or longer one leaves
        // the default in place.
        if (std::strlen(text) < 2 && text[0])
            LanguageSetAbbreviationLetter(step, text[0]);
    }
}

void sResetAbbreviationLetters()
{
    constexpr char kDefaults[4] = {'K', 'M', 'B', 'T'};
    for (int step = 1; step <= 4; ++step)
        LanguageSetAbbreviationLetter(step, kDefaults[step - 1]);
}
} // namespace

// The hash gives the slot where a search starts, so it has to agree with the one the files were
// laid out with. Bits that reach the top four are folded back into bits 4 to 7, which keeps the
// result below 2^28. The single byte 0x80 gives 0xFFFFFF80, and folding turns it into 0x0FFFFF70.
// A null key gives 0.
std::uint32_t StringTableKeyHash(const char* key)
{
    std::uint32_t h = 0;
    for (const char* p = key; p && *p; ++p)
    {
        // Each character counts as a signed byte, so bytes from 0x80 subtract.
        h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
        const std::uint32_t g = h & 0xF0000000u;
        if (g)
        {
            h &= 0x0FFFFFFFu;
            h ^= g >> 24;
        }
    }
    return h;
}

const char* StringTableLastRefusal() { return sLastRefusal; }

namespace
{
// entry[k][x]: the register after byte x and then k zero bytes went in. Eight bytes at a time:
// the string files are checked at every start (bit by bit it took tens of ms, a byte at a time
// still a millisecond).
struct Crc16Table
{
    std::uint16_t entry[8][256];
    constexpr Crc16Table() : entry()
    {
        // Row 0 is the usual one-byte table for the polynomial 0x1021, highest bit first:
        // entry[0][1] is 0x1021.
        for (int byte = 0; byte < 256; ++byte)
        {
            auto crc = static_cast<std::uint16_t>(byte << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
            entry[0][byte] = crc;
        }
        // Each row adds one zero byte to the row before it, so the rows must be filled in order.
        // entry[1][1] is 0x2100 ^ entry[0][0x10], that is 0x2100 ^ 0x1231 = 0x3331.
        for (int k = 1; k < 8; ++k)
            for (int byte = 0; byte < 256; ++byte)
            {
                const std::uint16_t before = entry[k - 1][byte];
                entry[k][byte] = static_cast<std::uint16_t>((before << 8) ^ entry[0][before >> 8]);
            }
    }
};
constexpr Crc16Table kCrc16;
} // namespace

// Starts from 0xFFFF with no final change, so empty data gives 0xFFFF. A size of 20 takes two
// steps of eight bytes and then four single ones.
std::uint16_t StringTableCrc16(const std::uint8_t* bytes, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    std::size_t i = 0;
    const auto& t = kCrc16.entry;
    for (; i + 8 <= size; i += 8)
    {
        const std::uint8_t* b = bytes + i;
        // The register meets the first two bytes; the other six go in as they are.
        const unsigned b0 = b[0] ^ (crc >> 8), b1 = b[1] ^ (crc & 0xFF);
        // The first byte has seven more behind it in this step and so uses row 7; the last has
        // none and uses row 0.
        crc = static_cast<std::uint16_t>(t[7][b0] ^ t[6][b1] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^
                                         t[1][b[6]] ^ t[0][b[7]]);
    }
    for (; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

// Takes over a non-null image, which must come from the MEM allocator: it is freed on failure and
// otherwise kept until StringTableFreeFile. The table is overwritten without being freed, so one
// that is still loaded must be freed first.
int StringTableLoadImage(StringTableFile* table, void* image, std::uint32_t size)
{
    MX_CHECK(table != nullptr);
    *table = StringTableFile{};
    sLastRefusal = "";
    if (!image)
        return 0;
    table->image = static_cast<std::uint8_t*>(image);
    table->size = size;
    return sCheckLayout(table) && sConvert(table) ? 1 : 0;
}

int StringTableLoadFile(StringTableFile* table, const char* path)
{
    MX_CHECK(table != nullptr);
    *table = StringTableFile{};
    std::uint32_t size = 0;
    void* image = VrHellLoadFile(nullptr, path, &size);
    return image ? StringTableLoadImage(table, image, size) : 0;
}

// Accepts a null, partly filled or already freed table. The reset at the end clears the old
// pointers, so a second call frees nothing.
void StringTableFreeFile(StringTableFile* table)
{
    if (!table)
        return;
    if (table->image)
        MEM_FREE(table->image);
    if (table->strings)
        MEM_FREE(table->strings);
    if (table->block)
        MEM_FREE(table->block);
    *table = StringTableFile{};
}

const UChar* StringTableGetFromTable(const StringTableFile* table, std::uint16_t index)
{
    MX_CHECK(table != nullptr && table->image != nullptr);
    if (index >= table->count)
    {
        // A table too small for the replacement string gives an empty text.
        if (STRING_TABLE_OUT_OF_RANGE_INDEX >= table->count)
            return kEmpty;
        index = STRING_TABLE_OUT_OF_RANGE_INDEX;
    }
    // Every index was checked at load to name a used slot.
    return table->strings[sIndexSlot(table, index)];
}

const char* StringTableGetKeyFromTable(const StringTableFile* table, std::uint16_t index)
{
    MX_CHECK(table != nullptr && table->image != nullptr);
    // Unlike the text lookup, an index out of range gives an empty key, not the key of the
    // replacement string.
    if (index >= table->count)
        return "";
    const std::uint8_t* slot = sSlot(table, sIndexSlot(table, index));
    return reinterpret_cast<const char*>(table->image + sRead32(slot + STRING_TABLE_SLOT_KEY));
}

// Starts at the key's hash and steps forward, wrapping at the end: with 10 slots, a start at 9 and
// 3 probes it looks at 9, 0 and 1. An unused slot is passed over and does not end the search. On a
// miss both outputs keep their values, which StringTableLookupKey relies on when it tries one
// table after another.
int StringTableFindInTable(const StringTableFile* table, const char* key, std::uint16_t* index,
                           const UChar** string)
{
    MX_CHECK(table != nullptr && key != nullptr);
    if (!table->image || table->maxProbes == 0 || table->slots == 0)
        return 0;
    // Past H probes the search would only revisit slots, so a file cannot make a miss loop long.
    const std::uint32_t probes = table->maxProbes < table->slots ? table->maxProbes : table->slots;
    std::uint32_t slot = StringTableKeyHash(key) % table->slots;
    for (std::uint32_t i = 0; i < probes; ++i)
    {
        const std::uint8_t* s = sSlot(table, slot);
        if (s[STRING_TABLE_SLOT_USED] == 1 &&
            std::strcmp(key, reinterpret_cast<const char*>(table->image + sRead32(s + STRING_TABLE_SLOT_KEY))) ==
                0)
        {
            if (index)
                *index = sRead16(s + STRING_TABLE_SLOT_INDEX);
            if (string)
                *string = table->strings[slot];
            return 1;
        }
        if (++slot == table->slots)
            slot = 0;
    }
    return 0;
}

// Compares without regard to case, and any code not listed, such as DEU, uses the LATIN folder.
const char* StringTableFontFolder(const char* language)
{
    if (!_stricmp(language, "JPN"))
        return "JPN";
    if (!_stricmp(language, "KOR"))
        return "KOR";
    if (!_stricmp(language, "POL"))
        return "LATIN2";
    if (!_stricmp(language, "RUS"))
        return "CYR";
    return "LATIN";
}

const char* StringTableLastError() { return sStringTableState.lastError; }

int StringTableLoad(int, const char* language, int withExpansion)
{
    StringTableState& s = sStringTableState;
    s.lastError[0] = '\0';
    // While the tables are loaded, another call only adds a reference. Its language and expansion
    // arguments are ignored, and it needs its own StringTableUnload.
    if (s.references > 0)
    {
        ++s.references;
        return 1;
    }
    // Sized for the 4 bytes LanguageGetCode writes; a longer language name from the caller is cut
    // to 15 characters.
    char code[kLanguageCodeSize] = {};
    if (language)
        std::snprintf(code, sizeof code, "%s", language);
    else
        LanguageGetCode(code, LANGUAGE_CODE_FOLDER);

    char path[kPathSize];
    // A missing or malformed font map only means no map.
    if (std::snprintf(path, sizeof path, FONT_MAP_PATH_FORMAT, StringTableFontFolder(code)) < int(sizeof path))
        FontMapLoad(path);
    // The font map above has to load before the tables, because sSlotRoom measures with it. The
    // letters return to their defaults first, so any the new tables do not set are not left over
    // from another language.
    sResetAbbreviationLetters();

    // The patch and expansion tables are part of the data set: one that is missing or damaged
    // fails the load like a missing base table, rather than stopping the process.
    if (!sLoadLanguageFile(&s.base, STRING_TABLE_BASE_FORMAT, code) ||
        !sLoadLanguageFile(&s.patch, STRING_TABLE_PATCH_FORMAT, code) ||
        (withExpansion && !sLoadLanguageFile(&s.expansion, STRING_TABLE_EXPANSION_FORMAT, code)))
    {
        sFreeAll();
        return 0;
    }
    // Set only once every table is in, so StringTableIsLoaded never reports a partial load.
    s.references = 1;
    sSetAbbreviationLetters();
    return 1;
}

void StringTableUnload()
{
    StringTableState& s = sStringTableState;
    // An unload with nothing loaded is ignored, so the count cannot go below zero.
    if (s.references <= 0)
        return;
    if (--s.references == 0)
    {
        sFreeAll();
        sResetAbbreviationLetters();
    }
}

int StringTableIsLoaded() { return sStringTableState.references > 0 ? 1 : 0; }

// The index range picks the table, and the table's base is subtracted to get its own index. The
// highest range must be tested first, since it also passes the patch test.
const UChar* StringTableGet(std::uint16_t index)
{
    const StringTableState& s = sStringTableState;
    std::uint32_t i = index;
    if (i >= STRING_TABLE_EXPANSION_BASE)
    {
        if (s.expansion.image)
            return StringTableGetFromTable(&s.expansion,
                                           static_cast<std::uint16_t>(i - STRING_TABLE_EXPANSION_BASE));
        // The substitute index goes on through the tests below like any other, so it is not tied
        // to one table here.
        i = STRING_TABLE_NO_EXPANSION_INDEX;
    }
    if (i >= STRING_TABLE_PATCH_BASE && s.patch.image)
        return StringTableGetFromTable(&s.patch, static_cast<std::uint16_t>(i - STRING_TABLE_PATCH_BASE));
    MX_CHECK(s.base.image != nullptr);
    return StringTableGetFromTable(&s.base, static_cast<std::uint16_t>(i));
}

// Returns the same pointer for the same key until the tables are freed, so repeated misses neither
// allocate again nor invalidate earlier results. The key must not be null.
const UChar* StringTableUntranslated(const char* key)
{
    StringTableState& s = sStringTableState;
    UntranslatedNode*& bucket = s.untranslated[sUntranslatedBucket(key)];
    for (UntranslatedNode* node = bucket; node; node = node->next)
        if (std::strcmp(node->key, key) == 0)
            return node->text;
    const std::size_t keyLength = std::strlen(key);
    // One size serves both buffers: it counts bytes for the 8-bit text and units for the 16-bit
    // one, as UTF-8 never yields more units than it has bytes.
    const std::size_t textSize = keyLength + std::strlen(STRING_TABLE_UNTRANSLATED_MARKER) + 1;
    auto* node = static_cast<UntranslatedNode*>(MEM_ALLOC(sizeof(UntranslatedNode), 0));
    char* keyCopy = static_cast<char*>(MEM_ALLOC(keyLength + 1, 0));
    char* text8 = static_cast<char*>(MEM_ALLOC(textSize, 0));
    UChar* text = static_cast<UChar*>(MEM_ALLOC(textSize * sizeof(UChar), 0));
    // After a partial failure the blocks that were allocated are freed and nothing is remembered,
    // so the next request for this key tries again.
    if (!node || !keyCopy || !text8 || !text)
    {
        void* blocks[] = {node, keyCopy, text8, text};
        for (void* block : blocks)
            if (block)
                MEM_FREE(block);
        return kEmpty;
    }
    std::memcpy(keyCopy, key, keyLength + 1);
    std::snprintf(text8, textSize, "%s%s", key, STRING_TABLE_UNTRANSLATED_MARKER);
    UnicodeFromUtf8(text, text8, textSize);
    MEM_FREE(text8);
    *node = UntranslatedNode{text, keyCopy, bucket};
    bucket = node;
    return text;
}

// The patch is searched first, then the expansion, then the base, so a patch text replaces one
// with the same key elsewhere. Adding the table's base makes the index usable with StringTableGet.
// An index of 0 does not prove a miss, as the base table's own index 0 looks the same. An empty
// key gives 0 and an empty text.
std::uint16_t StringTableLookupKey(const char* key, const UChar** string)
{
    const StringTableState& s = sStringTableState;
    MX_CHECK(s.base.image != nullptr && s.patch.image != nullptr && key != nullptr);
    const UChar* found = kEmpty;
    std::uint16_t index = 0;
    if (*key)
    {
        if (StringTableFindInTable(&s.patch, key, &index, &found))
            index = static_cast<std::uint16_t>(index + STRING_TABLE_PATCH_BASE);
        else if (s.expansion.image && StringTableFindInTable(&s.expansion, key, &index, &found))
            index = static_cast<std::uint16_t>(index + STRING_TABLE_EXPANSION_BASE);
        else if (!StringTableFindInTable(&s.base, key, &index, &found))
        {
            index = 0;
            found = StringTableUntranslated(key);
        }
    }
    if (string)
        *string = found;
    return index;
}

// Does not return null: a missing key gives its marked text, or an empty one when memory runs out.
// The pointer belongs to the tables and is valid until they are freed.
const UChar* StringTableFindKey(const char* key)
{
    const UChar* string = kEmpty;
    StringTableLookupKey(key, &string);
    return string;
}
