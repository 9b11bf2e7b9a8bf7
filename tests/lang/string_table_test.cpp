// String tables packed into an archive as the game finds them: lookups by index
// across the three ranges, by key with the patch first, untranslated keys, the
// reference count, damaged files, the abbreviation letters and the font map.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "host_path.h"
#include "lang/font_map.h"
#include "lang/language.h"
#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "support/temp_dir.h"
#include "tbl_writer.h"
#include "util/mem.h"
#include "zoq_writer.h"

namespace
{
// Null gives "" just as an empty text does, so a check through this helper cannot tell the two
// apart. Units from 0x80 up become '?', which keeps expected values plain ASCII; a test that cares
// about such a unit must look at it directly.
std::string A(const UChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s += *text < 0x80 ? static_cast<char>(*text) : '?';
    return s;
}

// The number in a key and in its text is the entry's position, so sNumbered("exp", 'e', 30) holds
// "exp9" with text "e9" at index 9. Tests derive expected indexes from this, so entries must not
// be inserted or removed ahead of others.
std::vector<TblEntry> sNumbered(const char* prefix, char letter, int count)
{
    std::vector<TblEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({std::string(prefix) + std::to_string(i), std::string(1, letter) + std::to_string(i)});
    return entries;
}

std::vector<std::uint8_t> sBuild(const std::vector<TblEntry>& entries, std::uint32_t slots = 0)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because the fatal macros need a function that returns void. After
    // a failed build the caller goes on with whatever bytes holds.
    EXPECT_TRUE(TblBuild(entries, slots, &bytes, &error)) << error;
    return bytes;
}

std::vector<std::uint8_t> sFontMap(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& ranges)
{
    // The first 16 bytes: six of magic, nine of name and the 0x1A that ends the name at offset 15.
    // MalformedMapsLeaveNoMap cuts and patches by these positions.
    std::string head = "KAMAP\ntest map\n\x1a";
    std::vector<std::uint8_t> b(head.begin(), head.end());
    b.insert(b.end(), {0, 0, 0, 0, 1, 0, std::uint8_t(ranges.size())}); // 4 unread, one pair, R
    for (auto [low, high] : ranges)
        b.insert(b.end(), {low, high});
    // Two 16-bit halves of the pair and one 16-bit value, low bytes first, so 0x34, 0x12 reads
    // back as 0x1234. These six bytes end the image, and the R byte of a map with one range
    // therefore lies nine bytes from the end.
    b.insert(b.end(), {0x81, 0, 0x40, 0, 0x34, 0x12}); // the pair and its value
    return b;
}

// The base table holds the abbreviation strings; the expansion table is small enough that
// its replacement string does not exist.
class StringTableTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The count lies above 5331, the last abbreviation string the tests read, and below 9000,
        // which ByIndexAcrossRanges uses as an index past the end.
        base = sNumbered("base", 'b', 5400);
        base[5328].text = "k";
        base[5329].text = "Mio";
        base[5330].text = "";
        // The key "shared" is in all three tables at different positions, 7, 3 and 4, and with
        // different texts, so a lookup shows which table answered. The replaced entries lose their
        // numbered keys: "base7" does not exist.
        base[7] = {"shared", "base shared"};
        base[8] = {"multi", "a\nb\xc3\x9c"};
        // More than 1078 entries are needed, since patch string 1078 answers for expansion indexes
        // when no expansion table is loaded.
        patch = sNumbered("patch", 'p', 1100);
        patch[3] = {"shared", "patch shared"};
        expansion = sNumbered("exp", 'e', 30);
        expansion[4] = {"shared", "expansion shared"};
    }

    void TearDown() override
    {
        // The loaded tables and their reference count outlive the fixture, and tests end with
        // different counts. A reference left here would turn the next test's load into a mere
        // extra reference to the old tables.
        while (StringTableIsLoaded())
            StringTableUnload();
        if (archive)
            ZFileCloseArchive(archive);
        // Checked after the last unload: the letter that a loaded table replaced, such as the 'k'
        // of string 5328, must be back to its default.
        EXPECT_EQ(LanguageGetAbbreviationLetter(1), 'K');
    }

    void Pack(const char* language, bool withPatch = true, bool withExpansion = true,
              std::vector<ZoqWriterFile> extra = {})
    {
        // The language goes into the path with the case the caller wrote, so "pol" packs under
        // lng\pol.
        const std::string folder = std::string("data\\local\\lng\\") + language + "\\";
        std::vector<ZoqWriterFile> files = std::move(extra);
        files.push_back({folder + "string.tbl", sBuild(base)});
        if (withPatch)
            files.push_back({folder + "patchstring.tbl", sBuild(patch)});
        if (withExpansion)
            files.push_back({folder + "expansionstring.tbl", sBuild(expansion)});
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(ZoqBuildArchive(files, ZoqWriterOptions{}, &bytes, &error)) << error;
        const std::string path = dir.file("lang.zoq");
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the archive is opened.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        PathCacheFlush(); // the new temporary folder is not in the path cache yet
        ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive)) << std::hex << GetLastError();
    }

    TempDir dir;
    // Stays null when Pack fails before opening, and TearDown then skips the close. TearDown runs
    // before the members are destroyed, so the archive is closed while dir still exists.
    HZARCHIVE archive = nullptr;
    std::vector<TblEntry> base, patch, expansion;
};

TEST_F(StringTableTest, ByIndexAcrossRanges)
{
    Pack("ENG");
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    struct Case
    {
        std::uint16_t index;
        const char* text;
    };
    // An index past its table's count falls back to string 500 of the same table: 12000 is patch
    // position 2000, beyond 1100 entries, and gives "p500". For 65535 the position is 45535 in a
    // table of 30, which has no string 500 either, so the text is empty.
    const Case cases[] = {
        {42, "b42"},    {0, "b0"},      {9000, "b500"}, // beyond the base count: its string 500
        {10020, "p20"}, {10000, "p0"},  {12000, "p500"},
        {20005, "e5"},  {20029, "e29"}, {20030, ""}, // a table of 30 has no string 500
        {65535, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(A(StringTableGet(c.index)), c.text) << c.index;
}

TEST_F(StringTableTest, ExpansionIndexWithoutExpansionGivesPatchString)
{
    Pack("ENG", true, false);
    ASSERT_EQ(StringTableLoad(0, "ENG", 0), 1);
    // Not the usual fallback: position 10005 of the patch table would give "p500". Without an
    // expansion table an index from its range gets patch string 1078 instead.
    EXPECT_EQ(A(StringTableGet(20005)), "p1078");
    EXPECT_EQ(A(StringTableGet(10001)), "p1");
}

TEST_F(StringTableTest, ByKeyPatchThenExpansionThenBase)
{
    Pack("ENG");
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    const UChar* s = nullptr;
    // The returned index carries the start of the table's range, so it can go straight to
    // StringTableGet: patch position 3 gives 10003 and expansion position 9 gives 20009.
    EXPECT_EQ(StringTableLookupKey("shared", &s), 10003);
    EXPECT_EQ(A(s), "patch shared");
    EXPECT_EQ(StringTableLookupKey("exp9", &s), 20009);
    EXPECT_EQ(A(s), "e9");
    EXPECT_EQ(StringTableLookupKey("base5399", &s), 5399);
    EXPECT_EQ(A(s), "b5399");
    EXPECT_EQ(StringTableLookupKey("patch1099", &s), 11099);
    EXPECT_EQ(A(StringTableFindKey("base12")), "b12");
    // 0 is also the index of the first base string, so the return value alone does not tell a miss
    // from a hit on "base0".
    EXPECT_EQ(StringTableLookupKey("", &s), 0);
    EXPECT_EQ(A(s), "");
    EXPECT_EQ(StringTableLookupKey("Base12", &s), 0) << "keys compare exactly";

    const UChar* first = nullptr;
    EXPECT_EQ(StringTableLookupKey("no such key", &first), 0);
    EXPECT_EQ(A(first), "no such key -not translated");
    // Pointers are compared here, not texts: a repeated miss hands back the same buffer instead of
    // a new one.
    EXPECT_EQ(StringTableFindKey("no such key"), first) << "the same text object every time";
}

TEST_F(StringTableTest, ReferenceCountAndFirstLanguageStays)
{
    Pack("ENG");
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    // The archive has no DEU folder, so success shows that a load on top of a loaded table does
    // not look for files. Its language and its expansion flag are both ignored, and the expansion
    // string below still answers.
    EXPECT_EQ(StringTableLoad(0, "DEU", 0), 1) << "only a reference";
    EXPECT_EQ(A(StringTableGet(20001)), "e1");
    StringTableUnload();
    EXPECT_TRUE(StringTableIsLoaded());
    EXPECT_EQ(A(StringTableGet(3)), "b3");
    // Two loads need two unloads; the tables had to survive the first one.
    StringTableUnload();
    EXPECT_FALSE(StringTableIsLoaded());
    ASSERT_EQ(StringTableLoad(0, nullptr, 1), 1) << "the current language's folder, ENG here";
}

TEST_F(StringTableTest, MissingTablesFailTheLoad)
{
    Pack("ENG", false, false);
    // Only the base table of ENG is packed, so FRA fails at the first table and ENG at the second.
    // The second failure comes after a base table was found, yet nothing may count as loaded
    // afterwards.
    EXPECT_EQ(StringTableLoad(0, "FRA", 0), 0) << "no base table";
    EXPECT_EQ(StringTableLoad(0, "ENG", 0), 0) << "no patch table";
    EXPECT_FALSE(StringTableIsLoaded());
}

TEST_F(StringTableTest, MissingExpansionFailsOnlyWhenAskedFor)
{
    Pack("ENG", true, false);
    EXPECT_EQ(StringTableLoad(0, "ENG", 1), 0);
    EXPECT_FALSE(StringTableIsLoaded());
    // The same archive loads once the expansion is not asked for, so the failed attempt above must
    // leave no state that blocks a retry.
    EXPECT_EQ(StringTableLoad(0, "ENG", 0), 1);
}

TEST_F(StringTableTest, AbbreviationLettersFromShortStrings)
{
    Pack("ENG");
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    // Language n reads base string 5327 + n. Of the text lengths tried here, 1, 3, 0 and 5, only
    // the single letter replaces the default.
    EXPECT_EQ(LanguageGetAbbreviationLetter(1), 'k'); // one letter replaces K
    EXPECT_EQ(LanguageGetAbbreviationLetter(2), 'M'); // three letters keep M
    EXPECT_EQ(LanguageGetAbbreviationLetter(3), 'B'); // an empty text keeps B
    EXPECT_EQ(LanguageGetAbbreviationLetter(4), 'T'); // "b5331" keeps T
}

TEST_F(StringTableTest, LowerCasePolishUsesLatin2FontMap)
{
    // Single bytes are only ASCII letters; everything else counts as a double-byte lead.
    Pack("pol", true, true, {{"data\\local\\font\\LATIN2\\default.map", sFontMap({{'a', 'z'}})}});
    // Loading the tables also loads the font map, from the folder StringTableFontFolder gives for
    // the language: "pol" leads to LATIN2.
    ASSERT_EQ(StringTableLoad(0, "pol", 1), 1);
    EXPECT_TRUE(FontMapIsLoaded());
    EXPECT_STREQ(FontMapGetName(), "test map\n");
    // The map would count "a\nb\xc3\x9c" as 3 characters; the copy keeps all four.
    EXPECT_EQ(A(StringTableGet(8)), "a\nb?");
    // By the map 'a' is one character, '\n' leads 'b', and 0xC3 leads 0x9C, which makes 3. Decoded
    // as UTF-8 the last two bytes are the single unit U+00DC, the fourth character, which A can
    // only show as '?'.
    EXPECT_EQ(StringTableGet(8)[3], 0xDC);
}

// One file image, checked and converted without the archives.
struct LoadedTable
{
    explicit LoadedTable(const std::vector<std::uint8_t>& bytes)
    {
        // The image has exactly the file's length, with no padding behind it, and at least one
        // byte so that an empty file still gets a block. This struct does not free it directly:
        // the loader receives it, and the destructor releases through the table.
        void* image = MEM_ALLOC(bytes.empty() ? 1 : bytes.size(), 0);
        std::memcpy(image, bytes.data(), bytes.size());
        ok = StringTableLoadImage(&table, image, static_cast<std::uint32_t>(bytes.size()));
    }
    // Runs for refused images too, whose table has a null image. A LoadedTable must not be copied,
    // or two destructors would free one table.
    ~LoadedTable() { StringTableFreeFile(&table); }
    // The initialisers run before the constructor body, so the loader gets a zeroed table.
    StringTableFile table{};
    int ok = 0;
};

// Writes the low byte first, so 0x1000 becomes 00 10 00 00. The four bytes are overwritten in
// place and must already exist.
void sPut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}
void sFixCrc(std::vector<std::uint8_t>& b)
{
    // The CRC covers only what follows the header and is stored in the first two bytes. The image
    // must be at least as long as the header, or the unsigned length would wrap around.
    std::uint16_t crc = StringTableCrc16(b.data() + STRING_TABLE_HEADER_SIZE, b.size() - STRING_TABLE_HEADER_SIZE);
    b[0] = std::uint8_t(crc);
    b[1] = std::uint8_t(crc >> 8);
}

TEST(StringTableFile, FullTableFindsEveryKeyAcrossTheWrap)
{
    // As many slots as strings: long probe runs, and runs that wrap past the last slot.
    std::vector<TblEntry> entries = sNumbered("k", 't', 97);
    // 98 entries in 98 slots leave no empty slot that could end a search.
    entries.push_back({"k5", "duplicate key"}); // the first of two equal keys wins
    LoadedTable t(sBuild(entries, static_cast<std::uint32_t>(entries.size())));
    ASSERT_TRUE(t.ok);
    // Proves that keys really collided; with single probes the searches below would not exercise
    // the runs at all.
    EXPECT_GT(t.table.maxProbes, 1u);
    // Stops before the last entry: its key "k5" finds index 5, so the duplicate can only be
    // reached by its index, 97.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    {
        // A start value that no entry has, so an index the search failed to write shows up.
        std::uint16_t index = 0xFFFF;
        const UChar* text = nullptr;
        ASSERT_TRUE(StringTableFindInTable(&t.table, entries[i].key.c_str(), &index, &text)) << entries[i].key;
        EXPECT_EQ(index, i);
        EXPECT_EQ(A(text), entries[i].text);
    }
    // With every slot in use only the probe limit ends this search. Both outputs may be null when
    // the caller just wants to know whether the key exists.
    EXPECT_FALSE(StringTableFindInTable(&t.table, "absent", nullptr, nullptr));
    EXPECT_EQ(A(StringTableGetFromTable(&t.table, 97)), "duplicate key");
}

TEST(StringTableFile, SearchBoundNeverExceedsTheSlots)
{
    std::vector<std::uint8_t> b = sBuild(sNumbered("k", 't', 10));
    sPut32(b, STRING_TABLE_HEADER_MAX_PROBES, 0xFFFFFFFFu); // outside the CRC
    LoadedTable t(b);
    ASSERT_TRUE(t.ok);
    // The header allows about four billion probes, so the search needs its own limit to come back
    // from a key that is not there.
    EXPECT_FALSE(StringTableFindInTable(&t.table, "absent", nullptr, nullptr));
    EXPECT_TRUE(StringTableFindInTable(&t.table, "k9", nullptr, nullptr));
    // LoadedTable copied the bytes, so changing b does not touch the table already loaded in t.
    sPut32(b, STRING_TABLE_HEADER_MAX_PROBES, 0);
    LoadedTable none(b);
    ASSERT_TRUE(none.ok);
    EXPECT_FALSE(StringTableFindInTable(&none.table, "k9", nullptr, nullptr)) << "no probes: no key";
}

TEST(StringTableFile, DamagedTablesAreRefused)
{
    const std::vector<std::uint8_t> good = sBuild({{"alpha", "one"}, {"beta", "two"}});
    const std::uint32_t slotsAt = STRING_TABLE_HEADER_SIZE + 2 * 2;
    // The first string's entry in the index, low byte first. The shift binds tighter than the OR,
    // so only the second byte is moved up.
    const std::uint32_t slot0 = good[STRING_TABLE_HEADER_SIZE] | good[STRING_TABLE_HEADER_SIZE + 1] << 8;
    const std::size_t slot0At = slotsAt + slot0 * STRING_TABLE_SLOT_SIZE;
    // Each damage is caught by its own check: the reason says which refused it.
    struct Damage
    {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything; the position of the
        // first string's slot is passed in instead.
        void (*apply)(std::vector<std::uint8_t>& b, std::size_t slot0At);
        // True where the damage has to get past the CRC to reach a later check. False where the
        // CRC is the subject, or where the size checks refuse the file before the CRC is compared.
        bool fixCrc;
        const char* reason;
    };
    const char* const beyondFile = "file end or data start beyond the file";
    const char* const beyondText = "a key or string beyond the file end";
    const Damage damages[] =
        {
            {"shorter than the header", [](auto& b, std::size_t) { b.resize(20); }, false,
             "shorter than its header"},
            // A letter of a text changes: every offset still fits, only the CRC differs.
            {"CRC differs", [](auto& b, std::size_t) { b[b.size() - 2] ^= 1; }, false, "CRC mismatch"},
            {"CRC field differs", [](auto& b, std::size_t) { b[STRING_TABLE_HEADER_CRC] ^= 0x80; }, false,
             "CRC mismatch"},
            {"truncated below the file end", [](auto& b, std::size_t) { b.pop_back(); }, false, beyondFile},
            {"data start beyond the end",
             [](auto& b, std::size_t) { sPut32(b, STRING_TABLE_HEADER_DATA_START, 0x7FFFFFFF); }, false,
             beyondFile},
            {"hash table beyond the end",
             [](auto& b, std::size_t) { sPut32(b, STRING_TABLE_HEADER_SLOTS, 0x10000000); }, true,
             "index and hash table beyond the file end"},
            {"string count beyond the end",
             [](auto& b, std::size_t)
             {
        // Bytes 2 and 3 hold the string count. 65535 strings would need 131070 bytes of index
        // alone.
        b[2] = 0xFF;
        b[3] = 0xFF;
             },
             true, "index and hash table beyond the file end"},
            {"index names a slot beyond H", [](auto& b, std::size_t) { b[STRING_TABLE_HEADER_SIZE] = 0x40; }, true,
             "a string index names a missing slot"},
            {"index names an unused slot", [](auto& b, std::size_t at) { b[at] = 0; }, true,
             "a string index names a missing slot"},
            {"key offset beyond the end",
             [](auto& b, std::size_t at) { sPut32(b, at + STRING_TABLE_SLOT_KEY, 0x1000); }, true, beyondText},
            {"string offset beyond the end",
             [](auto& b, std::size_t at) { sPut32(b, at + STRING_TABLE_SLOT_STRING, 0xFFFFFFFFu); }, true,
             beyondText},
            {"last text without its NUL", [](auto& b, std::size_t) { b.back() = 'x'; }, true, beyondText},
    };
    for (const Damage& d : damages)
    {
        std::vector<std::uint8_t> b = good;
        d.apply(b, slot0At);
        // Must follow the damage, as the CRC is computed over the changed bytes.
        if (d.fixCrc)
            sFixCrc(b);
        // Cleared on each round, or the code left by the previous refusal would satisfy the check
        // below.
        SetLastError(0);
        LoadedTable t(b);
        EXPECT_FALSE(t.ok) << d.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << d.what;
        EXPECT_STREQ(StringTableLastRefusal(), d.reason) << d.what;
        EXPECT_EQ(t.table.image, nullptr) << d.what;
    }
    LoadedTable fine(good);
    EXPECT_TRUE(fine.ok);
    // A successful load clears the reason, which still held the last refusal of the loop.
    EXPECT_STREQ(StringTableLastRefusal(), "");
}

TEST(StringTableFile, SharedTextsCannotBlowUpTheConversion)
{
    // Every slot points at one long text: a small file that would convert to a huge block.
    std::vector<TblEntry> entries = sNumbered("k", 't', 200);
    // Once all 200 strings share this text, conversion would produce 200 * 60000 = 12,000,000
    // characters, while the file stores the text only once.
    entries[0].text = std::string(60000, 'x');
    std::vector<std::uint8_t> b = sBuild(entries);
    const std::size_t slotsAt = STRING_TABLE_HEADER_SIZE + 2 * entries.size();
    const std::uint32_t slot0 = b[STRING_TABLE_HEADER_SIZE] | b[STRING_TABLE_HEADER_SIZE + 1] << 8;
    const std::uint8_t* s0 = &b[slotsAt + slot0 * STRING_TABLE_SLOT_SIZE];
    // The division keeps every visited slot wholly inside the buffer.
    for (std::size_t slot = 0; slot < (b.size() - slotsAt) / STRING_TABLE_SLOT_SIZE && slot < 301; ++slot)
    {
        std::uint8_t* s = &b[slotsAt + slot * STRING_TABLE_SLOT_SIZE];
        // The first byte of a slot is 1 when it is in use. The source slot is skipped because
        // memcpy must not copy a range onto itself. Six bytes carry the text offset and the two
        // bytes behind it.
        if (s != s0 && s[0] == 1)
            std::memcpy(s + STRING_TABLE_SLOT_STRING, s0 + STRING_TABLE_SLOT_STRING, 6);
    }
    // The slots lie behind the header; without a new CRC the file would be refused for a mismatch
    // before the shared texts are noticed.
    sFixCrc(b);
    LoadedTable t(b);
    EXPECT_FALSE(t.ok);
    EXPECT_STREQ(StringTableLastRefusal(), "texts shared beyond reason");
}

TEST(StringTableKeyHash, KnownValues)
{
    EXPECT_EQ(StringTableKeyHash(""), 0u);
    EXPECT_EQ(StringTableKeyHash("a"), 0x61u);
    // Each step shifts the hash left by four bits and adds the next byte: 0x61 * 16 + 0x62 =
    // 0x672.
    EXPECT_EQ(StringTableKeyHash("ab"), 0x672u);
    // As a signed char the byte is -128, or 0xFFFFFF80. The top nibble is cleared and XORed into
    // bits 4 to 7, 0x80 ^ 0xF0 = 0x70, which leaves 28 bits.
    EXPECT_EQ(StringTableKeyHash("\x80"), 0x0FFFFF70u) << "a high byte counts as negative";
    // Keys long enough to fold the top nibble back in; every stored table's slots depend on these.
    EXPECT_EQ(StringTableKeyHash("SkRaisethrallName"), 0x08F7E135u);
    EXPECT_EQ(StringTableKeyHash("abcdefghijklmnop"), 0x0BB9A310u);
    EXPECT_EQ(StringTableKeyHash("\xe9t\xe9 long key \xff"), 0x043B224Fu);
}

TEST(StringTableCrc16, CheckValue)
{
    // The check value of this CRC (Python's binascii.crc_hqx with 0xFFFF gives the same).
    const char* digits = "123456789";
    EXPECT_EQ(StringTableCrc16(reinterpret_cast<const std::uint8_t*>(digits), 9), 0x29B1);
    // No input returns the start value, and with a length of 0 the pointer may be null.
    EXPECT_EQ(StringTableCrc16(nullptr, 0), 0xFFFF);
    std::vector<std::uint8_t> bytes(1000);
    // 7 is odd, so 256 consecutive steps reach every byte value once: 3, 10, 17 and so on up to
    // 255 at i = 36, then 6.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    EXPECT_EQ(StringTableCrc16(bytes.data(), bytes.size()), 0xA232) << "every byte value, by crc_hqx";
    // Lengths around the eight bytes taken at a time, by crc_hqx.
    const struct
    {
        std::size_t length;
        // 7, 8 and 9 and 15, 16 and 17 lie on both sides of one and two full blocks; 999 is 124
        // blocks and a rest of seven bytes.
        std::uint16_t crc;
    } prefixes[] = {{1, 0xD193},  {7, 0xA9FC},  {8, 0xAE14},  {9, 0xC71C},
                    {15, 0x1E92}, {16, 0xCCD5}, {17, 0x8334}, {999, 0x218C}};
    for (const auto& p : prefixes)
        EXPECT_EQ(StringTableCrc16(bytes.data(), p.length), p.crc) << p.length;
}

TEST(FontMap, ParseRangesAndCount)
{
    // The two calls build equal images, one for the pointer and one for the length. Both are gone
    // after this statement, so the queries below work only if the map keeps its own copy.
    ASSERT_EQ(
        FontMapLoadImage(sFontMap({{'a', 'z'}, {0xC0, 0xC0}}).data(), sFontMap({{'a', 'z'}, {0xC0, 0xC0}}).size()),
        1);
    EXPECT_EQ(FontMapGetPairCount(), 1u);
    EXPECT_EQ(FontMapGetPairs()[0].first, 0x81);
    EXPECT_EQ(FontMapGetPairs()[0].second, 0x40);
    EXPECT_EQ(FontMapGetValues()[0], 0x1234);
    EXPECT_EQ(FontMapIsSingleByte('m'), 1);
    EXPECT_EQ(FontMapIsSingleByte(0xC0), 1);
    EXPECT_EQ(FontMapIsSingleByte('A'), 0);
    EXPECT_EQ(FontMapIsSingleByte('\n'), 0);
    EXPECT_EQ(FontMapCountChars("abc", 10), 3u);
    // 'a', then 'X' together with 'Y', then 'b'. The second argument limits the bytes looked at,
    // and a lead byte with nothing after it, as in "X" below, still counts as one.
    EXPECT_EQ(FontMapCountChars("aXYb", 10), 3u); // X leads a pair
    EXPECT_EQ(FontMapCountChars("abcdef", 4), 4u);
    EXPECT_EQ(FontMapCountChars("X", 10), 1u);

    ASSERT_EQ(FontMapLoadImage(sFontMap({}).data(), sFontMap({}).size()), 1);
    EXPECT_EQ(FontMapIsSingleByte('A'), 1) << "no ranges: only control bytes are excluded";
    EXPECT_EQ(FontMapIsSingleByte(31), 0);
    FontMapUnload();
    // With the map just unloaded, 0x01 would have led 'b' and the count would be 2. The literal is
    // split because "\x01b" would be read as one escape.
    EXPECT_EQ(FontMapCountChars("a\x01"
                                "b",
                                10),
              3u)
        << "without a map: the byte length";
}

TEST(FontMap, MalformedMapsLeaveNoMap)
{
    std::vector<std::uint8_t> good = sFontMap({{'a', 'z'}});
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back(good), bad.back()[0] = 'X';               // magic
    bad.push_back(good), bad.back().resize(10);             // counts missing
    bad.push_back(good), bad.back().pop_back();             // values cut short
    // The R byte, nine from the end. 200 ranges would need 400 bytes where only eight follow.
    bad.push_back(good), bad.back()[good.size() - 9] = 200; // far more ranges than bytes
    // Keeps the magic, puts 40 letters in place of the nine-byte name and goes on from the 0x1A,
    // so only the length of the name is wrong.
    std::vector<std::uint8_t> longName(good.begin(), good.begin() + 6);
    longName.insert(longName.end(), 40, 'n');
    longName.insert(longName.end(), good.begin() + 15, good.end()); // the 0x1A at byte 46
    bad.push_back(longName);
    for (std::size_t i = 0; i < bad.size(); ++i)
    {
        // A good map is loaded before each bad one, so the check below shows that a failed load
        // also drops the map that was there.
        ASSERT_EQ(FontMapLoadImage(good.data(), good.size()), 1);
        EXPECT_EQ(FontMapLoadImage(bad[i].data(), bad[i].size()), 0) << i;
        EXPECT_FALSE(FontMapIsLoaded()) << i;
    }
    EXPECT_EQ(FontMapLoad("data\\local\\font\\NONE\\default.map"), 0);
}

TEST(StringTableFontFolder, ByLanguageCode)
{
    EXPECT_STREQ(StringTableFontFolder("JPN"), "JPN");
    // The code is matched without regard to case, and the result is the folder's own spelling, not
    // the caller's text. Codes without a folder of their own, ENG and CHI here, get LATIN.
    EXPECT_STREQ(StringTableFontFolder("kor"), "KOR");
    EXPECT_STREQ(StringTableFontFolder("pol"), "LATIN2");
    EXPECT_STREQ(StringTableFontFolder("Rus"), "CYR");
    EXPECT_STREQ(StringTableFontFolder("ENG"), "LATIN");
    EXPECT_STREQ(StringTableFontFolder("CHI"), "LATIN");
}
} // namespace
