// Text lists through their packed image, reading back by kind, sorting, and chat lines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tables/chat_text.h"
#include "tables/text_list.h"

namespace
{
using Packed = std::array<std::uint8_t, TEXT_PACKED_SIZE>;

// The array starts zeroed, so a whole list compares with one EXPECT_EQ. Byte 0 is the count and
// byte 1 padding; entry i has its kind at 2 + 4 * i and its value, low byte first, at 4 + 4 * i.
Packed sPack(const TextList* list)
{
    Packed p{};
    TextPackList(list, p.data());
    return p;
}

// Added (5,0), (7,2), (6,2): the newest entry comes first.
constexpr Packed kThree = {3, 0, 2, 0, 6, 0, 2, 0, 7, 0, 0, 0, 5, 0};
} // namespace

TEST(TextList, PacksNewestFirstAndReadsBackByKind)
{
    TextList* list = TextAllocList(0);
    TextListAdd(list, 5, 0);
    TextListAdd(list, 7, 2);
    TextListAdd(list, 6, 2);
    EXPECT_EQ(sPack(list), kThree);
    EXPECT_EQ(TextListCountKind2(list), 2u);
    // The index counts only nodes of the asked kind, from the front: 6 was added after 7, so it is
    // number 0 of kind 2.
    EXPECT_EQ(TextListGetNthKind2(list, 0), 6);
    EXPECT_EQ(TextListGetNthKind0(list, 0), 5);
    EXPECT_EQ(TextListGetNthKind0(list, 1), TEXT_NONE);

    TextClearList(list);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(sPack(list), Packed{});
    TextFreeList(list);
}

TEST(TextList, UnpackNormaliseAndRepack)
{
    TextList* list = TextAllocList(0);
    TextListAdd(list, 99, 1); // replaced by the unpack
    ASSERT_TRUE(TextUnpackList(list, kThree.data()));
    EXPECT_EQ(list->count, 3u);
    // Unpacked in reverse: repacking gives the entries back to front.
    EXPECT_EQ(sPack(list), (Packed{3, 0, 0, 0, 5, 0, 2, 0, 7, 0, 2, 0, 6, 0}));
    // The order here is 5, 7, 6; sorting goes by rising value and keeps each kind with its value.
    TextListNormalize(list);
    const std::uint16_t values[] = {5, 6, 7};
    const std::uint32_t kinds[] = {0, 2, 2};
    int i = 0;
    for (const TextListNode* n = list->first; n; n = n->next, ++i)
    {
        EXPECT_EQ(n->value, values[i]);
        EXPECT_EQ(n->kind, kinds[i]);
    }
    EXPECT_EQ(TextListGetNthKind2(list, 1), 7);
    // Kind 2 has its own answer for an index past the end; kinds 0 and 1 give TEXT_NONE.
    EXPECT_EQ(TextListGetNthKind2(list, 2), TEXT_NONE_KIND2);
    EXPECT_EQ(TextListGetNthKind1(list, 0), TEXT_NONE);
    TextFreeList(list);
}

TEST(TextList, NormaliseIsStableForEqualValues)
{
    TextList* list = TextAllocList(0);
    TextListAdd(list, 4, 0);
    TextListAdd(list, 4, 1);
    TextListAdd(list, 2, 2);
    TextListAdd(list, 4, 2);
    TextListNormalize(list); // list order was 4/2, 2/2, 4/1, 4/0
    // Only 2/2 moves, to the front; the 4s keep their kinds in the order 2, 1, 0, so the kind
    // plays no part in the sort.
    const std::uint32_t kinds[] = {2, 2, 1, 0};
    int i = 0;
    for (const TextListNode* n = list->first; n; n = n->next, ++i)
    {
        EXPECT_EQ(n->value, i == 0 ? 2 : 4);
        EXPECT_EQ(n->kind, kinds[i]);
    }
    TextFreeList(list);
}

TEST(TextList, EightEntriesAndFullValuesRoundTrip)
{
    Packed full{8, 0};
    // Kinds cycle through 0, 1, 2 and values run from 0xFFF0 to 0xFFF7, so a value cut to one byte
    // would show.
    for (int i = 0; i < 8; ++i)
        full[2 + 4 * i] = static_cast<std::uint8_t>(i % 3), full[4 + 4 * i] = static_cast<std::uint8_t>(0xF0 + i),
                     full[5 + 4 * i] = 0xFF;
    TextList* list = TextAllocList(0);
    ASSERT_TRUE(TextUnpackList(list, full.data()));
    // One unpack reverses the entries, so a second one from the first list's image brings back the
    // original order.
    TextList* again = TextAllocList(0);
    ASSERT_TRUE(TextUnpackList(again, sPack(list).data()));
    EXPECT_EQ(sPack(again), full);
    EXPECT_EQ(TextListGetNthKind0(again, 0), 0xFFF0);
    TextFreeList(list);
    TextFreeList(again);
}

TEST(TextList, HostileImagesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::size_t offset;
        std::uint8_t byte;
    };
    // Each case changes one byte of a good image of three entries. Offset 16 is the value of the
    // fourth entry and offset 30 the kind of the eighth, so entries beyond the count have to be
    // zero too.
    const Case cases[] = {
        {"count of 9", 0, 9},
        {"count of 255", 0, 255},
        {"padding after the count", 1, 1},
        {"padding inside an entry", 3, 1},
        {"unknown kind", 2, 3},
        {"kind above a byte's low values", 6, 0x80},
        {"value in an unused entry", 4 + 4 * 3, 1},
        {"kind in the last unused entry", 2 + 4 * 7, 1},
    };
    TextList* list = TextAllocList(0);
    ASSERT_TRUE(TextUnpackList(list, kThree.data()));
    // Taken from the list, not from kThree, because the unpack has reversed the entries.
    const Packed before = sPack(list);
    for (const Case& c : cases)
    {
        Packed bad = kThree;
        bad[c.offset] = c.byte;
        EXPECT_FALSE(TextUnpackList(list, bad.data())) << c.what;
        EXPECT_EQ(sPack(list), before) << c.what;
    }
    TextFreeList(list);
}

TEST(TextListDeath, NinthNodeIsOurBug)
{
    TextList* list = TextAllocList(0);
    for (int i = 0; i < 9; ++i)
        TextListAdd(list, static_cast<std::uint16_t>(i), 0);
    Packed p{};
    // Adding nine is accepted; the packing must end the program. That happens in a child process,
    // so the list is still here to be freed.
    EXPECT_DEATH(TextPackList(list, p.data()), "");
    TextFreeList(list);
}

TEST(ChatText, DurationTextAndFields)
{
    EXPECT_EQ(ChatAllocText(0, "", 10), nullptr);
    EXPECT_EQ(ChatAllocText(0, nullptr, 10), nullptr);

    struct Case
    {
        std::size_t length;
        std::uint32_t duration;
        std::size_t kept;
    };
    // Duration is 125 plus 8 per character: 133 for 1, 205 for 10, 2157 for 254. It stays at 2157
    // from there on, while the text keeps up to 255 characters.
    const Case cases[] = {{1, 133, 1}, {10, 205, 10}, {254, 2157, 254}, {255, 2157, 255}, {300, 2157, 255}};
    for (const Case& c : cases)
    {
        const std::string text(c.length, 'a');
        ChatText* chat = ChatAllocText(0, text.c_str(), 1000);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->duration, c.duration) << c.length;
        EXPECT_EQ(ChatGetEndTime(chat), 1000 + c.duration) << c.length;
        char out[CHAT_TEXT_SIZE];
        // Filled with a non-zero byte, so strlen is right only if the copy writes its own
        // terminator.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(ChatCopyText(chat, out), out);
        EXPECT_EQ(std::strlen(out), c.kept) << c.length;
        ChatFreeText(0, chat);
    }

    // Five characters last 125 + 40 = 165, and the 32-bit sum wraps to 149.
    ChatText* chat = ChatAllocText(0, "hello", 0xFFFFFFF0u);
    EXPECT_EQ(ChatGetEndTime(chat), 0xFFFFFFF0u + 165u); // frame counters wrap
    EXPECT_EQ(ChatGetUserValue(chat), 0u);
    ChatSetUserValue(chat, 42);
    ChatSetTag(chat, 7);
    EXPECT_EQ(ChatGetUserValue(chat), 42u);
    EXPECT_EQ(ChatGetTag(chat), 7);
    ChatFreeText(0, chat);
    ChatFreeText(0, nullptr);
}
