// Streams older than the current version, built field by field: each rule of the old
// layouts reads into the stats and fields the current code keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_tables.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"
#include "util/bit_buffer.h"

namespace
{
// Fields written least significant bit first, as the stream packs them.
class Bits
{
  public:
    // Appends the low n bits of value and drops any above them. Fields follow one another without
    // byte alignment, so the calls must be chained in reading order, and one wrong width shifts
    // every field after it. For example, put(5, 3) then put(1, 1) gives the byte 0x0D.
    Bits& put(std::uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i, ++bit_)
        {
            // A byte is added when its first bit is written, so the size is the bit count divided
            // by 8, rounded up, and the unused high bits of the last byte stay 0.
            if (bit_ / 8 >= bytes_.size())
                bytes_.push_back(0);
            if ((value >> i) & 1u)
                bytes_[bit_ / 8] |= static_cast<std::uint8_t>(1u << (bit_ % 8));
        }
        return *this;
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bit_ = 0;
};

// Unlike the fixture's ownList, this only searches: a missing list gives nullptr instead of a new
// empty one. Both chains are walked because the list may hang on either.
StatList* OwnList(Unit* item, std::uint32_t state = 0)
{
    StatListEx* ex = StatsAsExtended(item->stats);
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
            if (l->state == state && (l->flags & STATLIST_ITEM_PROPERTIES))
                return l;
    return nullptr;
}
} // namespace

class ItemStreamVersions : public ItemTables
{
  protected:
    // Reads a stat section of the version into an item of the code and quality.
    Unit* readStats(const Bits& bits, std::uint32_t version, int* result, const char* code = "amu",
                    std::uint32_t quality = ITEM_QUALITY_MAGIC)
    {
        Unit* it = item(code);
        // The quality must be set before the read because the layout depends on it: for a set
        // item, a 5-bit mask comes ahead of the stats.
        ItemsSetQuality(it, quality);
        std::vector<std::uint8_t> bytes = bits.bytes();
        // Adds 32 spare zero bits that count towards the buffer size. They don't end a list; the
        // caller still has to write the closing 511.
        bytes.resize(bytes.size() + 4);
        BitBuffer b;
        BitBufferInit(&b, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        *result = ItemsReadStatLists(it, &b, version);
        return it;
    }
};

TEST_F(ItemStreamVersions, OldResistValueWrittenFiveTimesBecomesOneStat)
{
    Bits bits;
    // The old ids carry a bare 3-bit value and no layer; the id itself implies the layer.
    for (std::uint32_t stat : {83u, 84u, 85u, 86u, 87u})
        bits.put(stat, 9).put(2, 3);
    bits.put(511, 9);
    int result = 0;
    Unit* it = readStats(bits, 92, &result);
    ASSERT_EQ(result, 1);
    StatList* own = OwnList(it);
    EXPECT_EQ(StatsGetListStatValue(own, 127, 0), 2);
    // The merged stat replaces the single ones, so no layer of 83 may keep a value beside 127.
    for (std::uint16_t layer = 0; layer <= 6; ++layer)
        EXPECT_EQ(StatsGetListStatValue(own, 83, layer), 0) << layer;

    // One layer different: nothing merges.
    Bits uneven;
    for (std::uint32_t stat : {83u, 84u, 85u, 86u, 87u})
        uneven.put(stat, 9).put(stat == 86 ? 1 : 2, 3);
    uneven.put(511, 9);
    own = OwnList(readStats(uneven, 92, &result));
    EXPECT_EQ(StatsGetListStatValue(own, 83, 1), 1) << "86 is layer 1";
    EXPECT_EQ(StatsGetListStatValue(own, 83, 3), 2) << "84 is layer 3";
    EXPECT_EQ(StatsGetListStatValue(own, 127, 0), 0);
}

TEST_F(ItemStreamVersions, PackedSkillStatsOfOldStreams)
{
    Bits bits;
    // The class sits in the low 5 bits. Its layer counts three classes to a group of 8: class 4
    // gives (4 / 3) * 8 + 4 % 3 = 9.
    bits.put(188, 9).put(4 | (9u << 5), 10);                             // class 4, value 9 -> 7
    // Stat 196 is stored as 195, with skill and level packed into the layer, (33 << 6) | 5 = 2117,
    // and the chance left as the value.
    bits.put(196, 9).put(33 | (5u << 9) | (40u << 14), 21);              // skill 33, level 5, 40 %
    bits.put(205, 9).put(7 | (3u << 9) | (10u << 14) | (20u << 22), 30); // charges 10 of 20
    bits.put(126, 9).put(6, 4);
    bits.put(94, 9).put(25, 7); // becomes 93, less 20
    bits.put(511, 9);
    int result = 0;
    StatList* own = OwnList(readStats(bits, 92, &result));
    ASSERT_EQ(result, 1);
    EXPECT_EQ(StatsGetListStatValue(own, 188, (4 / 3) * 8 + 4 % 3), 7);
    EXPECT_EQ(StatsGetListStatValue(own, 195, (33 << 6) | 5), 40);
    // The layer is split at the width taken from the loaded tables, not at the stream's own 9 and
    // 5 bits, so the expected value is computed from it.
    const int n = DataTblsGetStatParamBits();
    EXPECT_EQ(StatsGetListStatValue(own, 204, static_cast<std::uint16_t>((7 << n) + (3 & ((1 << n) - 1)))),
              (20 << 8) | 10);
    EXPECT_EQ(StatsGetListStatValue(own, 126, 1), 6);
    EXPECT_EQ(StatsGetListStatValue(own, 93, 0), 5);
    EXPECT_EQ(StatsGetListStatValue(own, 94, 0), 0);
}

TEST_F(ItemStreamVersions, WidthsAndCompanionStatsOfEarlierVersions)
{
    // One row for each side of a layout change: field widths in bits, and whether stat 1 is
    // followed directly by a 21-bit value for stat 9 that has no id of its own.
    struct Case
    {
        std::uint32_t version;
        int width74, width48;
        bool companion;
    } cases[] = {{80, 5, 6, true}, {85, 5, 8, true}, {86, 5, 8, false}, {89, 5, 8, false}, {90, 6, 8, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Bits bits;
        bits.put(1, 9).put(40, 8);
        if (c.companion)
            bits.put(50, 21);
        // Both forms must read as 5: 15 - 10 in 5 bits, or 35 - 30, which needs the sixth bit.
        bits.put(74, 9).put(c.version < 90 ? 15 : 35, c.width74);
        // Stat 49 follows 48 without an id; its width changes at 82, apart from that of 48.
        bits.put(48, 9).put(3, c.width48).put(4, c.version < 82 ? 7 : 9);
        // Before 90 this stat takes 16 bits, and the full value 0xFFFF reads as 1.
        if (c.version < 90)
            bits.put(134, 9).put(0xFFFF, 16);
        bits.put(511, 9);
        int result = 0;
        StatList* own = OwnList(readStats(bits, c.version, &result));
        ASSERT_EQ(result, 1);
        EXPECT_EQ(StatsGetListStatValue(own, 1, 0), 40);
        EXPECT_EQ(StatsGetListStatValue(own, 9, 0), c.companion ? 50 : 0);
        EXPECT_EQ(StatsGetListStatValue(own, 74, 0), 5) << "add 10 before 90, 30 after";
        EXPECT_EQ(StatsGetListStatValue(own, 48, 0), 3);
        EXPECT_EQ(StatsGetListStatValue(own, 49, 0), 4);
        if (c.version < 90)
        {
            EXPECT_EQ(StatsGetListStatValue(own, 134, 0), 1);
        }
    }
}

TEST_F(ItemStreamVersions, SetMaskFromVersion85AndListErrors)
{
    Bits withMask;
    // The mask 2 announces one extra list. The first 511 closes the item's own, empty list; the
    // next list holds stat 0 as 37 - 32 = 5.
    withMask.put(2, 5).put(511, 9).put(0, 9).put(5 + 32, 8).put(511, 9); // old widths below 93
    int result = 0;
    Unit* it = readStats(withMask, 85, &result, "cap", ITEM_QUALITY_SET);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(StatsGetListStatValue(OwnList(it, 166), 0, 0), 5) << "bit 1: list 166";

    Bits twoZeros;
    // The same stat twice in one list is refused, even with equal values.
    twoZeros.put(0, 9).put(32, 10).put(0, 9).put(32, 10).put(511, 9);
    readStats(twoZeros, 96, &result);
    EXPECT_EQ(result, -1);
    Bits beyond;
    // Row 359 is the last of the 360 and has no save width, so the closing 511 follows its id at
    // once.
    beyond.put(359, 9).put(511, 9);
    readStats(beyond, 96, &result);
    EXPECT_EQ(result, 1) << "row 359 exists";
    Bits outside;
    outside.put(400, 9).put(511, 9);
    readStats(outside, 96, &result);
    EXPECT_EQ(result, -1);
}

TEST_F(ItemStreamVersions, FullItemOfVersion80)
{
    // A stackable normal book, old layout: 8-bit quantity, no save words, old durability.
    Bits bits;
    // The magic word and, further on, the 32-bit seed belong to the form read with 1 as the fourth
    // argument; the tests below that pass 0 write neither.
    bits.put(ITEM_STREAM_MAGIC, 16).put(ITEMFLAG_IDENTIFIED | ITEMFLAG_STREAMED, 32);
    // The page is stored one higher than it is kept: the final 1 reads back as page 0.
    bits.put(0, 10).put(0, 3).put(0, 4).put(2, 4).put(1, 4).put(1, 3); // page 0, cell (2, 1)
    bits.put(ExcelMakeCode("tbk"), 32).put(0, 3).put(777, 32).put(12, 7).put(ITEM_QUALITY_NORMAL, 4);
    bits.put(0, 1).put(0, 1); // no graphic variant, no automagic
    bits.put(3, 5);           // book kind
    // The table's maximum stack for this book is 20, yet 200 is expected back unchanged.
    bits.put(200, 8);         // quantity
    bits.put(511, 9);
    const auto bytes = bits.bytes();
    Unit* it = blank();
    int error = -1;
    std::uint32_t inner = 9;
    const std::uint32_t used =
        ItemsReadFromBuffer(it, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, &inner, 80, &error);
    EXPECT_EQ(error, 0);
    // The fields add up to 178 bits, so the reader must report 23 bytes, counting the partly
    // filled last one whole.
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(it->classId, static_cast<std::uint32_t>(index("tbk")));
    EXPECT_EQ(it->initSeed, 777u);
    EXPECT_EQ(ItemsGetSuffix(it, 0), 3);
    EXPECT_EQ(StatsGetUnitStat(it, 70, 0), 200);
    EXPECT_EQ(UnitsGetStaticX(it), 2u);
    EXPECT_EQ(ItemsGetInvPage(it), 0);
}

TEST_F(ItemStreamVersions, PrefixOffsetsAndOldSetRows)
{
    // Prefix ids continue after the suffix rows, of which these tables have 3. Version 96 stores
    // the number within the prefixes, so 2 becomes 5. Older streams count on from their own suffix
    // total, 729 or 674, so 730 and 675 both mean the first prefix, id 4.
    struct Case
    {
        std::uint32_t version;
        std::uint32_t field;
        std::uint16_t prefix;
    } cases[] = {{96, 2, kSuffixes + 2}, {88, 730, 730 + kSuffixes - 729}, {84, 675, 675 + kSuffixes - 674}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Bits bits;
        // The last 15 bits are the location, cell and page fields of 4, 4, 4 and 3 bits, written
        // as one zero.
        bits.put(ITEMFLAG_IDENTIFIED | ITEMFLAG_STREAMED, 32).put(0, 10).put(0, 3).put(0, 15);
        bits.put(ExcelMakeCode("amu"), 32).put(0, 3).put(5, 7).put(ITEM_QUALITY_MAGIC, 4).put(0, 1).put(0, 1);
        bits.put(c.field, 11).put(1, 11).put(511, 9);
        const auto bytes = bits.bytes();
        Unit* it = blank();
        int error = -1;
        ItemsReadFromBuffer(it, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, nullptr, c.version,
                            &error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(ItemsGetPrefix(it, 0), c.prefix);
        EXPECT_EQ(ItemsGetSuffix(it, 0), 1);
    }

    // Before 93 a set item names its set; the member is found by the base code.
    for (const char* code : {"cap", "swd", "shd"})
    {
        SCOPED_TRACE(code);
        Bits bits;
        bits.put(ITEMFLAG_IDENTIFIED | ITEMFLAG_STREAMED, 32).put(0, 10).put(0, 3).put(0, 15);
        bits.put(ExcelMakeCode(code), 32).put(0, 3).put(5, 7).put(ITEM_QUALITY_SET, 4).put(0, 1).put(0, 1);
        bits.put(0, 12);
        if (std::string(code) == "cap")
            bits.put(0, 10);                  // defence
        bits.put(0, 8).put(0, 5).put(511, 9); // no durability, no set lists
        const auto bytes = bits.bytes();
        Unit* it = blank();
        int error = -1;
        ItemsReadFromBuffer(it, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, nullptr, 92, &error);
        // Set 0 has pieces for cap and swd only, so shd finds no member and must report an error.
        EXPECT_EQ(error, std::string(code) == "shd" ? 1 : 0);
        if (!error)
        {
            // The index is the row in the set items table: Piece1 is the cap, Piece2 the sword.
            EXPECT_EQ(ItemsGetQualityIndex(it), std::string(code) == "cap" ? 0u : 1u);
        }
    }
}
