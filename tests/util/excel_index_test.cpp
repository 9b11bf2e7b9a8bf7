// Code and name indexes: sorted insertion with duplicates moved up, lookups, code
// texts, name numbering, and the fatal checks on the wrong kind of index.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "util/excel_index.h"

namespace
{
struct IndexHolder
{
    IndexHolder() : index(ExcelCreateIndex(__FILE__, __LINE__)) {}
    ~IndexHolder() { ExcelFreeIndex(index); }
    ExcelIndex* index;
};

bool sSorted(const ExcelIndex* index)
{
    for (std::int32_t i = 1; i < index->count; ++i)
        if (index->entries[i - 1].code >= index->entries[i].code)
            return false;
    return true;
}
} // namespace

TEST(ExcelIndex, CodesAgreeWithAnOrderedMapThroughGrowth)
{
    IndexHolder h;
    std::map<std::uint32_t, std::int32_t> oracle;
    // A fixed pseudo-random walk with repeats, so the duplicate rule is exercised too.
    std::uint32_t x = 12345;
    for (std::int32_t row = 0; row < 1000; ++row)
    {
        x = x * 1103515245u + 12345u;
        std::uint32_t code = (x >> 8) % 700 * 0x01000001u;
        std::uint32_t slot = code;
        while (oracle.count(slot))
            ++slot;
        oracle[slot] = row;
        EXPECT_EQ(ExcelIndexAdd(h.index, code), row);
    }
    ASSERT_EQ(h.index->count, 1000);
    EXPECT_EQ(h.index->capacity % EXCEL_INDEX_GROWTH, 0);
    EXPECT_GE(h.index->capacity, 1000);
    // Lookups see both runs before they are merged.
    for (auto [code, row] : oracle)
        EXPECT_EQ(ExcelIndexFind(h.index, code), row);
    ExcelIndexCompact(h.index);
    EXPECT_EQ(h.index->sorted, h.index->count);
    EXPECT_TRUE(sSorted(h.index));
    std::int32_t i = 0;
    for (auto [code, row] : oracle)
    {
        EXPECT_EQ(h.index->entries[i].code, code);
        EXPECT_EQ(h.index->entries[i++].row, row);
        EXPECT_EQ(ExcelIndexFind(h.index, code), row);
    }
    EXPECT_EQ(ExcelIndexFind(h.index, 0x7FFFFFFF), -1);
}

TEST(ExcelIndex, DuplicatesMoveUpAndWrapAtTheTop)
{
    IndexHolder h;
    std::uint32_t ab = ExcelMakeCode("ab");
    EXPECT_EQ(ab, 0x20206261u);
    EXPECT_EQ(ExcelMakeCode(""), 0x20202020u);
    EXPECT_EQ(ExcelMakeCode("abcdef"), ExcelMakeCode("abcd"));
    EXPECT_EQ(ExcelIndexAdd(h.index, ab), 0);
    EXPECT_EQ(ExcelIndexAdd(h.index, ab + 1), 1);
    EXPECT_EQ(ExcelIndexAdd(h.index, ab), 2); // ab and ab+1 are taken: ab+2
    EXPECT_EQ(ExcelIndexFind(h.index, ab), 0);
    EXPECT_EQ(ExcelIndexFind(h.index, ab + 2), 2);
    EXPECT_EQ(ExcelIndexAdd(h.index, 0xFFFFFFFFu), 3);
    EXPECT_EQ(ExcelIndexAdd(h.index, 0xFFFFFFFFu), 4);
    EXPECT_EQ(ExcelIndexFind(h.index, 0), 4);
    ExcelIndexCompact(h.index);
    EXPECT_TRUE(sSorted(h.index));
    EXPECT_EQ(ExcelIndexFind(nullptr, ab), -1);
}

TEST(ExcelIndex, CodeTextTurnsBlanksIntoZeros)
{
    IndexHolder h;
    ExcelIndexAdd(h.index, ExcelMakeCode("hax"));
    ExcelIndexAdd(h.index, ExcelMakeCode("a b"));
    char out[5] = {'?', '?', '?', '?', '?'};
    ASSERT_TRUE(ExcelGetCodeText(h.index, 0, out));
    EXPECT_EQ(std::string(out, 5), std::string("hax\0\0", 5));
    ASSERT_TRUE(ExcelGetCodeText(h.index, 1, out));
    EXPECT_EQ(std::string(out, 5), std::string("a\0b\0\0", 5));
    std::memset(out, '?', sizeof out);
    for (std::int32_t row : {-1, 2, 100})
        EXPECT_FALSE(ExcelGetCodeText(h.index, row, out)) << row;
    IndexHolder empty;
    EXPECT_FALSE(ExcelGetCodeText(empty.index, 0, out));
    EXPECT_EQ(std::string(out, 5), "?????");
}

TEST(ExcelIndex, NamesAreNumberedAsTheyComeAndFoundWithoutCase)
{
    IndexHolder h;
    EXPECT_EQ(ExcelCodeIndexFind(h.index, "fire"), -1);
    EXPECT_EQ(ExcelCodeIndexAdd(h.index, "Fire"), 0);
    EXPECT_EQ(ExcelCodeIndexAdd(h.index, "FIRE"), 0); // kept under its first number
    EXPECT_EQ(h.index->count, 2);                     // yet a number was used up
    EXPECT_EQ(ExcelCodeIndexGetOrAdd(h.index, "ice"), 2);
    EXPECT_EQ(ExcelCodeIndexGetOrAdd(h.index, "fIrE"), 0);
    EXPECT_EQ(h.index->count, 3);
    EXPECT_EQ(ExcelCodeIndexFind(h.index, "ICE"), 2);
    // Only A to Z fold, and only 31 characters count.
    EXPECT_EQ(ExcelCodeIndexAdd(h.index, "\xC4x"), 3);
    EXPECT_EQ(ExcelCodeIndexFind(h.index, "\xE4x"), -1);
    std::string long1(31, 'n'), long2 = long1;
    long1 += "A";
    long2 += "B";
    EXPECT_EQ(ExcelCodeIndexAdd(h.index, long1.c_str()), 4);
    EXPECT_EQ(ExcelCodeIndexFind(h.index, long2.c_str()), 4);
    EXPECT_EQ(h.index->entries, nullptr);
}

TEST(ExcelIndex, ScrambledAndSortedNamesThroughGrowth)
{
    // Tables list names in any order, often sorted; every name keeps its number as the
    // index grows, and the leak checker sees anything the free misses.
    IndexHolder h;
    char name[16];
    for (int i = 0; i < 2000; ++i)
    {
        std::snprintf(name, sizeof name, "m%05d", i * 7919 % 2000);
        ExcelCodeIndexAdd(h.index, name);
    }
    for (int i = 0; i < 2000; ++i)
    {
        std::snprintf(name, sizeof name, "n%05d", i);
        ExcelCodeIndexAdd(h.index, name);
    }
    for (int i = 0; i < 2000; ++i)
    {
        std::snprintf(name, sizeof name, "M%05d", i * 7919 % 2000);
        ASSERT_EQ(ExcelCodeIndexFind(h.index, name), i) << name;
        std::snprintf(name, sizeof name, "N%05d", i);
        ASSERT_EQ(ExcelCodeIndexFind(h.index, name), 2000 + i) << name;
    }
    EXPECT_EQ(ExcelCodeIndexFind(h.index, "n02000"), -1);
    ASSERT_EQ(ExcelCodeIndexNameCount(h.index), 4000);
    std::int32_t number = -1;
    EXPECT_STREQ(ExcelCodeIndexNameAt(h.index, 2001, &number), "n00001");
    EXPECT_EQ(number, 2001);
    EXPECT_EQ(ExcelCodeIndexNameAt(h.index, 4000, &number), nullptr);
}

TEST(ExcelIndex, LinkEndFindsTheZeroEntry)
{
    const ExcelLinkEntry empty[] = {{0, 5}, {1, 1}};
    EXPECT_EQ(ExcelGetLinkEnd(empty), empty);
    const ExcelLinkEntry list[] = {{3, 0}, {0, 0}, {2, 0}, {0, 0}};
    EXPECT_EQ(ExcelGetLinkEnd(list), list + 2);
    const ExcelLinkEntry longer[] = {{3, 0}, {4, 0}, {5, 0}, {0, 9}};
    EXPECT_EQ(ExcelGetLinkEnd(longer), longer + 4);
}

TEST(ExcelIndex, WrongKindOrNullIsOurBug)
{
    EXPECT_EXIT(ExcelIndexAdd(nullptr, 1), testing::ExitedWithCode(1), "Unrecoverable internal error");
    EXPECT_EXIT(ExcelCodeIndexAdd(nullptr, "a"), testing::ExitedWithCode(1), "Unrecoverable internal error");
    EXPECT_EXIT(
        {
            IndexHolder h;
            ExcelCodeIndexAdd(h.index, "a");
            ExcelIndexAdd(h.index, 1);
        },
        testing::ExitedWithCode(1), "Unrecoverable internal error");
    EXPECT_EXIT(
        {
            IndexHolder h;
            ExcelIndexAdd(h.index, 1);
            ExcelCodeIndexGetOrAdd(h.index, "a");
        },
        testing::ExitedWithCode(1), "Unrecoverable internal error");
    EXPECT_EXIT(
        {
            IndexHolder h;
            ExcelIndexAdd(h.index, 1);
            ExcelCodeIndexFind(h.index, "a");
        },
        testing::ExitedWithCode(1), "Unrecoverable internal error");
}
