// The bit-packed form of one item, shared by save files and the server's item messages.
// Fields are packed least significant bit first, field by field (util/bit_buffer.h). The
// writer always writes stream version 96; the reader takes the version from its caller and
// reads older streams by their own rules. Reading is bounded by the bytes given: a stream
// that ends early, a name longer than the item's name field, a stat id beyond the stat
// table, a list longer than its limit or an unknown code is refused through the error flag.
#pragma once

#include <cstdint>

struct Unit;
struct BitBuffer;

inline constexpr std::uint32_t ITEM_STREAM_VERSION = 96;
inline constexpr std::int32_t ITEM_STREAM_MAGIC = 0x4D4A;
// The room a message item is written into.
inline constexpr std::uint32_t ITEM_STREAM_MESSAGE_SIZE = 244;
inline constexpr std::int32_t ITEM_STREAM_STAT_END = 511;
inline constexpr std::int32_t ITEM_STREAM_LIST_LIMIT = 511;

struct ItemStreamSummary
{
    std::int32_t baseIndex; // items-table index of the code; negative when no row has it
    std::uint16_t x;
    std::uint16_t y;
    std::uint8_t mode;
    std::uint32_t flags;
    std::uint8_t page; // page field minus 1 (255 for 0)
    std::uint8_t bodyLoc;
    std::uint32_t innerCount;
    std::uint32_t code; // as sent, before any row is looked up
};

// Bytes used, or 0 when the buffer was too small.
std::uint32_t ItemsWriteToBuffer(Unit* item, std::uint8_t* buffer, std::uint32_t size, int saveVariant,
                                 int withInner, int shortForm);
std::uint32_t ItemsWriteBitStream(Unit* item, BitBuffer* writer, int saveVariant, int withInner, int shortForm);
void ItemsWriteBitStreamFields(Unit* item, BitBuffer* writer, int saveVariant, int shortForm);

// Fills an existing item unit from one stream and returns the bytes used; *error is 0 or 1.
// Inner items follow at the returned offset, *innerCount of them, one call each.
std::uint32_t ItemsReadFromBuffer(Unit* item, const std::uint8_t* buffer, std::uint32_t size, int saveVariant,
                                  std::uint32_t* innerCount, std::uint32_t version, int* error);
// 1, or -1 when an error was seen.
int ItemsReadBitStreamFields(Unit* item, BitBuffer* reader, int saveVariant, int shortForm,
                             std::uint32_t* innerCount, std::uint32_t version);

// The head of a stream without an item: 1, or 0 for a wrong magic or a stream too short.
int ItemsPeekStreamHeader(const std::uint8_t* buffer, std::uint32_t size, int saveVariant, ItemStreamSummary* out,
                          std::uint32_t version);
int ItemsPeekStream(const std::uint8_t* buffer, std::uint32_t size, int saveVariant, ItemStreamSummary* out);

// The stat section at the end of a full item (internal to the stream, shared with its tests).
void ItemsWriteStatLists(Unit* item, BitBuffer* writer, int emptyLists);
// 1, or -1 when a list was refused.
int ItemsReadStatLists(Unit* item, BitBuffer* reader, std::uint32_t version);
// Raises base damage or defence of an item to the minimum its base record gives.
void ItemsRaiseBaseStatsToMinimum(Unit* item, std::int32_t stat);
