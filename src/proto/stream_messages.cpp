/*
 * Writes and reads messages in two styles: fields packed bit by bit, and lists of fixed-size
 * entries behind a byte-aligned head. In the packed forms nothing marks where a field starts, so
 * each reader must repeat its writer's order, widths and conditions exactly. The packed readers
 * run through their fields and test for overflow once at the end, so their output counts only when
 * they return true. For the lists, the count or head is read first, and its result bounds the
 * index given to the entry reader.
 */
#include "proto/stream_messages.h"

#include <cstring>

#include "platform/byte_order.h"
#include "util/bit_buffer.h"

namespace
{
// The bit reader only reads here; its one pointer serves both directions.
void sReadFrom(BitBuffer* b, const std::uint8_t* bytes, int size)
{
    // A negative size, as from a declared length shorter than the head, becomes an empty buffer
    // instead of a huge one.
    BitBufferInit(b, const_cast<std::uint8_t*>(bytes), size > 0 ? static_cast<std::uint32_t>(size) : 0);
}

// 8 bits behind "0", 16 behind "1 0", 32 behind "1 1".
void sPutSized(BitBuffer* b, std::uint32_t value)
{
    // The smallest form that holds the value is chosen, at 9, 18 or 34 bits in all; 300 goes out
    // as "1 0" and 16 bits.
    if (value <= 0xFF)
    {
        BitBufferWriteBits(b, 0, 1);
        BitBufferWriteBits(b, value, 8);
    }
    else if (value <= 0xFFFF)
    {
        BitBufferWriteBits(b, 1, 1);
        BitBufferWriteBits(b, 0, 1);
        BitBufferWriteBits(b, value, 16);
    }
    else
    {
        BitBufferWriteBits(b, 1, 1);
        BitBufferWriteBits(b, 1, 1);
        BitBufferWriteBits(b, value, 32);
    }
}

std::uint32_t sGetSized(BitBuffer* b)
{
    if (!BitBufferReadBits(b, 1))
        return BitBufferReadBits(b, 8);
    // The inner read is the second size bit; as an argument it is done before the outer read
    // starts.
    return BitBufferReadBits(b, BitBufferReadBits(b, 1) ? 32 : 16);
}
} // namespace

std::uint32_t ProtoWritePlayerStatus(std::uint8_t id, const ProtoPlayerStatus& f, std::uint8_t* out)
{
    std::memset(out, 0, PROTO_PLAYER_STATUS_MAX);
    BitBuffer bits;
    BitBufferInit(&bits, out, PROTO_PLAYER_STATUS_MAX);
    BitBufferWriteBits(&bits, id, 8);
    // The id alone decides which fields follow, and the reader tests the same two ids. The full
    // form is 115 bits (15 bytes), the one without percents 101 (13 bytes), the stamina form 71 (9
    // bytes).
    if (id != SCMD_PLAYER_STAMINA_PACKED)
    {
        // The mask keeps the low 15 bits and does not clamp, so points must be at most 32767.
        BitBufferWriteBits(&bits, f.life & 0x7FFF, 15);
        BitBufferWriteBits(&bits, f.mana & 0x7FFF, 15);
    }
    BitBufferWriteBits(&bits, f.stamina & 0x7FFF, 15);
    if (id == SCMD_PLAYER_STATUS_PACKED)
    {
        BitBufferWriteBits(&bits, f.lifePercent & 0x7F, 7);
        BitBufferWriteBits(&bits, f.manaPercent & 0x7F, 7);
    }
    BitBufferWriteBits(&bits, f.x, 16);
    BitBufferWriteBits(&bits, f.y, 16);
    BitBufferWriteBits(&bits, f.dx, 8);
    BitBufferWriteBits(&bits, f.dy, 8);
    return BitBufferGetBytesUsed(&bits);
}

bool ProtoReadPlayerStatus(const std::uint8_t* m, int length, ProtoPlayerStatus* out)
{
    *out = ProtoPlayerStatus{};
    if (!m || length < 1)
        return false;
    BitBuffer b;
    sReadFrom(&b, m, length);
    const std::uint32_t id = BitBufferReadBits(&b, 8);
    if (id != SCMD_PLAYER_STAMINA_PACKED)
    {
        out->life = BitBufferReadBits(&b, 15);
        out->mana = BitBufferReadBits(&b, 15);
    }
    out->stamina = BitBufferReadBits(&b, 15);
    if (id == SCMD_PLAYER_STATUS_PACKED)
    {
        out->lifePercent = static_cast<std::uint8_t>(BitBufferReadBits(&b, 7));
        out->manaPercent = static_cast<std::uint8_t>(BitBufferReadBits(&b, 7));
    }
    out->x = static_cast<std::uint16_t>(BitBufferReadBits(&b, 16));
    out->y = static_cast<std::uint16_t>(BitBufferReadBits(&b, 16));
    out->dx = static_cast<std::uint8_t>(BitBufferReadBits(&b, 8));
    out->dy = static_cast<std::uint8_t>(BitBufferReadBits(&b, 8));
    return !b.overflow;
}

// 255 gives -1 and 129 gives -127, but 128 stays +128, which a cast to a signed byte would not
// give.
std::int32_t ProtoStatusOffset(std::uint8_t v) { return v >= 129 ? v - 256 : v; }

std::uint32_t ProtoWriteUpdateItemStat(const ProtoUpdateItemStat& f, std::uint8_t* out)
{
    std::memset(out, 0, PROTO_UPDATE_ITEM_STAT_MAX);
    out[0] = SCMD_UPDATE_ITEM_STAT;
    BitBuffer b;
    BitBufferInit(&b, out + 2, PROTO_UPDATE_ITEM_STAT_MAX - 2);
    // The widest case is 34 + 1 + 9 + 34 + 1 + 16 = 95 bits, or 12 bytes, so the total of 14 fits
    // both the buffer and the length byte.
    sPutSized(&b, f.itemId);
    BitBufferWriteBits(&b, f.flag ? 1 : 0, 1);
    BitBufferWriteBits(&b, f.stat, 9);
    sPutSized(&b, f.value);
    const bool wide = f.parameter > 0xFF;
    BitBufferWriteBits(&b, wide ? 1 : 0, 1);
    BitBufferWriteBits(&b, f.parameter, wide ? 16 : 8);
    const std::uint32_t length = BitBufferGetBytesUsed(&b) + 2;
    out[1] = static_cast<std::uint8_t>(length);
    return length;
}

bool ProtoReadUpdateItemStat(const std::uint8_t* m, int length, ProtoUpdateItemStat* out)
{
    *out = ProtoUpdateItemStat{};
    if (!m || length < 3)
        return false;
    // The declared length counts the two bytes before the bits, so both limits are measured from
    // the message's start.
    const int end = m[1] < length ? m[1] : length;
    BitBuffer b;
    sReadFrom(&b, m + 2, end - 2);
    out->itemId = sGetSized(&b);
    out->flag = BitBufferReadBits(&b, 1);
    out->stat = BitBufferReadBits(&b, 9);
    out->value = sGetSized(&b);
    out->parameter = BitBufferReadBits(&b, BitBufferReadBits(&b, 1) ? 16 : 8);
    return end > 2 && !b.overflow;
}

void ProtoWritePositionList(const ProtoPositionEntry* entries, std::uint8_t count, std::uint8_t* out)
{
    // For 2 units this is 4 + 9 * 3 = 31 bytes; at 255 units it is 2308, still within the 16-bit
    // length field. Clearing the full length is what zeroes the spare entry.
    const std::uint32_t length = ProtoPositionListLength(count);
    std::memset(out, 0, length);
    out[0] = SCMD_UNIT_POSITION_LIST;
    WriteLe16(out + 1, static_cast<std::uint16_t>(length));
    out[3] = count;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint8_t* q = out + PROTO_POSITION_HEAD + PROTO_POSITION_ENTRY * i;
        q[0] = entries[i].unitType;
        WriteLe32(q + 1, entries[i].unitId);
        WriteLe16(q + 5, entries[i].x);
        WriteLe16(q + 7, entries[i].y);
    }
}

int ProtoReadPositionCount(const std::uint8_t* m, int length)
{
    if (!m || length < static_cast<int>(PROTO_POSITION_HEAD))
        return -1;
    // The spare entry counts as present, so the message's count must cap the result: 31 bytes hold
    // 3 entries, but a count of 2 gives 2. The 16-bit length field is not consulted.
    const int present = (length - static_cast<int>(PROTO_POSITION_HEAD)) / static_cast<int>(PROTO_POSITION_ENTRY);
    return m[3] < present ? m[3] : present;
}

ProtoPositionEntry ProtoReadPositionEntry(const std::uint8_t* m, int i)
{
    // No bounds are checked here; i must be from 0 to below the count already obtained.
    const std::uint8_t* e = m + PROTO_POSITION_HEAD + PROTO_POSITION_ENTRY * static_cast<std::uint32_t>(i);
    return {e[0], ReadLe32(e + 1), ReadLe16(e + 5), ReadLe16(e + 7)};
}

void ProtoWriteBaseSkillList(std::uint32_t unitId, const ProtoBaseSkill* entries, std::uint8_t count,
                             std::uint8_t* out)
{
    // Nothing is cleared first, since the head and the 3-byte entries cover every byte of the
    // length.
    out[0] = SCMD_BASE_SKILL_LIST;
    out[1] = count;
    WriteLe32(out + 2, unitId);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint8_t* q = out + PROTO_BASE_SKILL_HEAD + PROTO_BASE_SKILL_ENTRY * i;
        WriteLe16(q, entries[i].skill);
        q[2] = entries[i].level;
    }
}

bool ProtoReadBaseSkillListHead(const std::uint8_t* m, int length, ProtoBaseSkillListHead* out)
{
    *out = ProtoBaseSkillListHead{};
    if (!m || length < static_cast<int>(PROTO_BASE_SKILL_HEAD))
        return false;
    const int present =
        (length - static_cast<int>(PROTO_BASE_SKILL_HEAD)) / static_cast<int>(PROTO_BASE_SKILL_ENTRY);
    // A count of 5 in a 14-byte message becomes 2, as (14 - 6) / 3 leaves two whole entries. The
    // result cannot exceed the count byte, so the narrowing loses nothing.
    out->count = static_cast<std::uint8_t>(m[1] < present ? m[1] : present);
    out->unitId = ReadLe32(m + 2);
    return true;
}

ProtoBaseSkill ProtoReadBaseSkill(const std::uint8_t* m, int i)
{
    // Valid only for i below the count from the head reader; entry 1 starts at byte 9.
    const std::uint8_t* q = m + PROTO_BASE_SKILL_HEAD + PROTO_BASE_SKILL_ENTRY * static_cast<std::uint32_t>(i);
    return {ReadLe16(q), q[2]};
}
