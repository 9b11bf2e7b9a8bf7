// Text lists and their packed image: a count byte, a zero byte, then eight
// 4-byte entries {kind byte, zero byte, value u16 little-endian}.
#include "tables/text_list.h"

#include <cstring>

#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
constexpr std::size_t kEntryOffset = 2;
constexpr std::size_t kEntrySize = 4;
static_assert(kEntryOffset + kEntrySize * TEXT_PACKED_MAX_ENTRIES == TEXT_PACKED_SIZE);

// The content of a node without its link, so that TextListNormalize can sort pairs while the chain
// stays as it is.
struct TextPair
{
    std::uint16_t value;
    std::uint32_t kind;
};

// Counts n from 0 over nodes of the wanted kind alone. With kinds 1, 0, 1 in the list, kind 1 and
// n = 1 give the third node; n = 2 runs off the end and gives none.
std::uint16_t sGetNthOfKind(const TextList* list, std::uint32_t kind, std::uint32_t n, std::uint16_t none)
{
    MX_CHECK(list != nullptr);
    for (const TextListNode* node = list->first; node; node = node->next)
    {
        if (node->kind != kind)
            continue;
        if (n == 0)
            return node->value;
        --n;
    }
    return none;
}
} // namespace

TextList* TextAllocList(std::uint32_t pool)
{
    auto* list = static_cast<TextList*>(POOL_ALLOC(pool, sizeof(TextList), 0));
    MX_CHECK(list != nullptr);
    // The list remembers its pool, because the nodes, the sort buffer and the list itself must all
    // go back to the pool they came from.
    list->pool = pool;
    list->count = 0;
    list->first = nullptr;
    return list;
}

void TextClearList(TextList* list)
{
    MX_CHECK(list != nullptr);
    TextListNode* node = list->first;
    while (node)
    {
        // The link has to be read before the node is freed.
        TextListNode* next = node->next;
        POOL_FREE(list->pool, node);
        node = next;
    }
    list->first = nullptr;
    list->count = 0;
}

void TextFreeList(TextList* list)
{
    if (!list)
        return;
    // The nodes go first, while the list can still be read for its first node and its pool.
    TextClearList(list);
    POOL_FREE(list->pool, list);
}

TextListNode* TextListAdd(TextList* list, std::uint16_t value, std::uint32_t kind)
{
    MX_CHECK(list != nullptr);
    // TextUnpackList refuses kinds above the same limit, so a kind let through here is also
    // accepted from an image.
    MX_CHECK(kind <= TEXT_KIND_MAX);
    auto* node = static_cast<TextListNode*>(POOL_ALLOC(list->pool, sizeof(TextListNode), 0));
    MX_CHECK(node != nullptr);
    node->value = value;
    node->kind = kind;
    node->next = list->first;
    list->first = node;
    ++list->count;
    return node;
}

std::uint32_t TextListCountKind2(const TextList* list)
{
    MX_CHECK(list != nullptr);
    std::uint32_t n = 0;
    for (const TextListNode* node = list->first; node; node = node->next)
        n += node->kind == 2;
    return n;
}

std::uint16_t TextListGetNthKind0(const TextList* list, std::uint32_t n)
{
    return sGetNthOfKind(list, 0, n, TEXT_NONE);
}
std::uint16_t TextListGetNthKind1(const TextList* list, std::uint32_t n)
{
    return sGetNthOfKind(list, 1, n, TEXT_NONE);
}
std::uint16_t TextListGetNthKind2(const TextList* list, std::uint32_t n)
{
    // Kind 2 has a not-found value of its own, so callers must compare with TEXT_NONE_KIND2 here.
    return sGetNthOfKind(list, 2, n, TEXT_NONE_KIND2);
}

void TextPackList(const TextList* list, std::uint8_t buffer[TEXT_PACKED_SIZE])
{
    MX_CHECK(list != nullptr && buffer != nullptr);
    // Clears the padding bytes and the unused entries, which TextUnpackList requires to be zero.
    std::memset(buffer, 0, TEXT_PACKED_SIZE);
    buffer[0] = static_cast<std::uint8_t>(list->count);
    std::uint32_t i = 0;
    for (const TextListNode* node = list->first; node; node = node->next, ++i)
    {
        // The server builds these lists; a ninth entry is our own bug.
        MX_CHECK(i < TEXT_PACKED_MAX_ENTRIES);
        // Entry 1 starts at byte 6, after the two header bytes and entry 0. A value of 0x1234 is
        // stored there as 34 then 12.
        std::uint8_t* entry = buffer + kEntryOffset + kEntrySize * i;
        entry[0] = static_cast<std::uint8_t>(node->kind);
        entry[2] = static_cast<std::uint8_t>(node->value);
        entry[3] = static_cast<std::uint8_t>(node->value >> 8);
    }
    MX_CHECK(i == list->count);
}

bool TextUnpackList(TextList* list, const std::uint8_t buffer[TEXT_PACKED_SIZE])
{
    MX_CHECK(list != nullptr && buffer != nullptr);
    // Everything is checked before the old nodes go, so a refused image changes nothing.
    const std::uint32_t n = buffer[0];
    if (n > TEXT_PACKED_MAX_ENTRIES || buffer[1] != 0)
        return false;
    for (std::uint32_t i = 0; i < TEXT_PACKED_MAX_ENTRIES; ++i)
    {
        const std::uint8_t* entry = buffer + kEntryOffset + kEntrySize * i;
        if (entry[1] != 0)
            return false;
        // With n = 3, entries 0 to 2 need a known kind, while entries 3 to 7 must be zero
        // throughout.
        if (i < n ? entry[0] > TEXT_KIND_MAX : (entry[0] | entry[2] | entry[3]) != 0)
            return false;
    }
    TextClearList(list);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const std::uint8_t* entry = buffer + kEntryOffset + kEntrySize * i;
        // Each entry is pushed at the front, so the list ends up in the reverse of the image's
        // order.
        TextListAdd(list, static_cast<std::uint16_t>(entry[2] | entry[3] << 8), entry[0]);
    }
    return true;
}

void TextListNormalize(TextList* list)
{
    MX_CHECK(list != nullptr);
    // Fewer than two nodes are already in order, and an empty list would ask for a buffer of no
    // size.
    if (list->count < 2)
        return;
    auto* pairs = static_cast<TextPair*>(POOL_ALLOC(list->pool, sizeof(TextPair) * list->count, 0));
    MX_CHECK(pairs != nullptr);
    std::uint32_t n = 0;
    for (TextListNode* node = list->first; node; node = node->next)
        pairs[n++] = {node->value, node->kind};
    MX_CHECK(n == list->count);
    for (std::uint32_t i = 1; i < n; ++i)
    {
        TextPair moving = pairs[i];
        std::uint32_t j = i;
        // Only strictly greater values move up, which keeps equal ones in their old order.
        for (; j > 0 && pairs[j - 1].value > moving.value; --j)
            pairs[j] = pairs[j - 1];
        pairs[j] = moving;
    }
    n = 0;
    // Nodes keep their addresses and links while the pairs move between them, so a node pointer
    // kept from TextListAdd may show another pair afterwards.
    for (TextListNode* node = list->first; node; node = node->next, ++n)
    {
        node->value = pairs[n].value;
        node->kind = pairs[n].kind;
    }
    POOL_FREE(list->pool, pairs);
}
