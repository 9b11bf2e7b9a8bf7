// Text lists: short lists of {value, kind} pairs built on the server for an NPC
// conversation, carried in messages as a fixed 34-byte image and read back by kind
// on the client. Nodes come from the caller's memory pool (util/mem.h).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t TEXT_PACKED_SIZE = 34;
inline constexpr std::uint32_t TEXT_PACKED_MAX_ENTRIES = 8;
inline constexpr std::uint32_t TEXT_KIND_MAX = 2; // kinds 0, 1 and 2 are the only ones in use
inline constexpr std::uint16_t TEXT_NONE_KIND2 = 3724;
inline constexpr std::uint16_t TEXT_NONE = 65535;

struct TextListNode
{
    std::uint16_t value;
    std::uint32_t kind;
    TextListNode* next;
};

struct TextList
{
    std::uint32_t pool;
    std::uint32_t count;
    TextListNode* first;
};

TextList* TextAllocList(std::uint32_t pool);
void TextFreeList(TextList* list);
void TextClearList(TextList* list);
// Pushes at the front, so the newest entry comes first in the list and in its image.
TextListNode* TextListAdd(TextList* list, std::uint16_t value, std::uint32_t kind);
std::uint32_t TextListCountKind2(const TextList* list);
std::uint16_t TextListGetNthKind0(const TextList* list, std::uint32_t n);
std::uint16_t TextListGetNthKind1(const TextList* list, std::uint32_t n);
std::uint16_t TextListGetNthKind2(const TextList* list, std::uint32_t n);
void TextPackList(const TextList* list, std::uint8_t buffer[TEXT_PACKED_SIZE]);
// The image comes from a peer: one with more than 8 entries, an unknown kind or
// non-zero padding is refused (false) and the list keeps its nodes.
bool TextUnpackList(TextList* list, const std::uint8_t buffer[TEXT_PACKED_SIZE]);
// Stable sort by value, in place; kinds travel with their values.
void TextListNormalize(TextList* list);
