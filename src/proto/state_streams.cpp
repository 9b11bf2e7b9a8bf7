/*
 * Packs states and their stats into bit streams behind a fixed head, and unpacks them again. Both
 * directions pass a stat through the same row filter and width helpers, because the stream itself
 * holds no widths: if the two sides' tables disagree on a stat, what follows it is misread.
 * Writing fills the stream first and copies the head in last, since the head carries the total
 * size. A list keeps its bit position from one state to the next, and its reader must drain a
 * state's stats up to their end mark before asking for another state.
 */
#include "proto/state_streams.h"

#include <algorithm>
#include <cstring>

#include "model/stats/stat_list.h"
#include "tables/items/item_stats.h"

namespace
{
constexpr std::uint32_t kListHead = ProtoFixedSize<ProtoUnitStateListHead>();
constexpr std::uint32_t kWithStatsHead = ProtoFixedSize<ProtoUnitStateWithStatsHead>();

// The row of a stat that travels, or null.
const ItemStatCostRecord* sSentRow(std::uint32_t stat)
{
    if (stat >= static_cast<std::uint32_t>(DataTblsGetItemStatCostCount()))
        return nullptr;
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(static_cast<std::int32_t>(stat));
    // A row that passes has at least one value bit, which sClamp needs for its shift by bits - 1.
    return row && row->nSendBits > 0 ? row : nullptr;
}

int sParamBits(const ItemStatCostRecord* row) { return std::min<int>(row->nSendParamBits, 32); }
int sValueBits(const ItemStatCostRecord* row) { return std::min<int>(row->nSendBits, 32); }

// Values are clamped to what their bits hold, so a large one does not wrap into a small one.
std::uint32_t sClamp(std::int32_t value, int bits, bool isSigned)
{
    // Full width needs no clamp, and the mask below must not shift a 32-bit 1 by 32, which is
    // undefined.
    if (bits >= 32)
        return static_cast<std::uint32_t>(value);
    const std::int64_t v = value;
    std::int64_t lo = 0, hi = (std::int64_t{1} << bits) - 1;
    if (isSigned)
    {
        lo = -(std::int64_t{1} << (bits - 1));
        hi = (std::int64_t{1} << (bits - 1)) - 1;
    }
    // In 8 bits an unsigned 300 becomes 255 and -5 becomes 0; a signed -200 becomes -128, which
    // the mask turns into 0x80 for the reader to sign-extend.
    const std::int64_t c = v < lo ? lo : v > hi ? hi : v;
    return static_cast<std::uint32_t>(c) & ((1u << bits) - 1);
}

void sWriteEntries(BitBuffer* bits, const StatEntry* entries, int count)
{
    // The limit runs over the entries given, so a skipped one still uses up a place. sEntryBits
    // repeats this loop and must change with it, or Add would reserve the wrong room.
    for (int i = 0; i < count && i < PROTO_STATE_STATS_SENT; ++i)
    {
        const std::uint32_t stat = entries[i].key >> 16;
        const ItemStatCostRecord* row = sSentRow(stat);
        if (!row)
            continue;
        BitBufferWriteBits(bits, stat, 9);
        if (sParamBits(row) > 0)
            BitBufferWriteBits(bits, entries[i].key & 0xFFFF, sParamBits(row));
        BitBufferWriteBits(bits,
                           sClamp(entries[i].value, sValueBits(row), (row->dwFlags & ITEM_STAT_FLAG_SIGNED) != 0),
                           sValueBits(row));
    }
    BitBufferWriteBits(bits, PROTO_STAT_STREAM_END, 9);
}

// The bits sWriteEntries writes for these entries, end mark included.
std::uint32_t sEntryBits(const StatEntry* entries, int count)
{
    std::uint32_t bits = 9;
    for (int i = 0; i < count && i < PROTO_STATE_STATS_SENT; ++i)
        if (const ItemStatCostRecord* row = sSentRow(entries[i].key >> 16))
            bits += 9 + sParamBits(row) + sValueBits(row);
    return bits;
}
} // namespace

std::uint32_t ProtoWriteStateWithStats(std::uint8_t* out, std::uint8_t unitType, std::uint32_t unitId,
                                       std::uint8_t state, const StatEntry* entries, int count)
{
    // The stream fits its room: 16 entries of at most 9 + 32 + 32 bits and the 9-bit end mark are
    // 1177 bits, or 148 bytes.
    std::memset(out, 0, kWithStatsHead + PROTO_STATE_STREAM_BYTES);
    BitBuffer bits;
    BitBufferInit(&bits, out + kWithStatsHead, PROTO_STATE_STREAM_BYTES);
    sWriteEntries(&bits, entries, count);
    const std::uint32_t size = BitBufferGetBytesUsed(&bits) + kWithStatsHead;
    const auto head =
        ProtoEncode(ProtoUnitStateWithStatsHead{unitType, unitId, static_cast<std::uint8_t>(size), state});
    std::memcpy(out, head.data(), kWithStatsHead);
    return size;
}

ProtoStateListWriter::ProtoStateListWriter(std::uint8_t* out) : out_(out)
{
    std::memset(out, 0, kListHead + PROTO_STATE_STREAM_BYTES);
    BitBufferInit(&bits_, out + kListHead, PROTO_STATE_STREAM_BYTES);
}

// Add does not ask this; its own limit is the whole buffer, so a caller that wants the earlier
// stop checks here before each Add.
bool ProtoStateListWriter::Full() const { return BitBufferGetBytesUsed(&bits_) >= PROTO_STATE_LIST_STOP_BYTES; }

bool ProtoStateListWriter::Add(std::uint8_t state, const StatEntry* entries, int count)
{
    // The state's byte and its flag, then its entries; 8 bits stay for the end mark.
    const std::uint32_t stateBits = 9 + (count > 0 ? sEntryBits(entries, count) : 0);
    // Tested before the first bit is written, so a refused state leaves the stream as it was. A
    // state with one stat of 8 value bits and no param takes 9 + 9 + 8 + 9 = 35 bits.
    if (usedBits_ + stateBits + 8 > PROTO_STATE_STREAM_BYTES * 8)
        return false;
    usedBits_ += stateBits;
    // A state numbered 255 would read back as the list's end mark.
    BitBufferWriteBits(&bits_, state, 8);
    BitBufferWriteBits(&bits_, count > 0 ? 1 : 0, 1);
    if (count > 0)
        sWriteEntries(&bits_, entries, count);
    return true;
}

std::uint32_t ProtoStateListWriter::Finish(std::uint8_t unitType, std::uint32_t unitId)
{
    // The room for this mark is what Add held back. A list with no states is still valid: the mark
    // alone after the head.
    BitBufferWriteBits(&bits_, PROTO_STATE_LIST_END, 8);
    const std::uint32_t size = BitBufferGetBytesUsed(&bits_) + kListHead;
    const auto head = ProtoEncode(ProtoUnitStateListHead{unitType, unitId, static_cast<std::uint8_t>(size)});
    std::memcpy(out_, head.data(), kListHead);
    return size;
}

// The declared length counts the head too: with a 7-byte head, 12 declared and 10 present, the
// stream is 3 bytes. A declared length that does not reach past the head gives an empty stream.
void ProtoStateStreamReader::Open(const std::uint8_t* m, int length, int head, std::uint8_t declared)
{
    // Up to the length the head declares, within the bytes present.
    const int end = std::min<int>(declared, length);
    BitBufferInit(&bits_, const_cast<std::uint8_t*>(m + head),
                  end > head ? static_cast<std::uint32_t>(end - head) : 0);
}

bool ProtoStateStreamReader::OpenWithStats(const std::uint8_t* m, int length, ProtoUnitStateWithStatsHead* head)
{
    // A negative length becomes 0 here, as the cast to size_t would make it huge.
    if (!m || !ProtoDecode(m, static_cast<std::size_t>(length < 0 ? 0 : length), *head))
        return false;
    Open(m, length, static_cast<int>(kWithStatsHead), head->length);
    return true;
}

bool ProtoStateStreamReader::OpenList(const std::uint8_t* m, int length, ProtoUnitStateListHead* head)
{
    if (!m || !ProtoDecode(m, static_cast<std::size_t>(length < 0 ? 0 : length), *head))
        return false;
    Open(m, length, static_cast<int>(kListHead), head->length);
    return true;
}

// When withStats comes back true, call NextStat until End before the next call here, or stat bits
// are taken for a state number. False does not tell a proper end from a cut stream.
bool ProtoStateStreamReader::NextState(std::uint8_t* state, bool* withStats)
{
    const std::uint32_t s = BitBufferReadBits(&bits_, 8);
    if (bits_.overflow || s == PROTO_STATE_LIST_END)
        return false;
    *state = static_cast<std::uint8_t>(s);
    *withStats = BitBufferReadBits(&bits_, 1) != 0;
    return !bits_.overflow;
}

ProtoStatRead ProtoStateStreamReader::NextStat(ProtoStatValue* out) { return ReadStat(&bits_, out); }

ProtoStatRead ProtoStateStreamReader::ReadStat(BitBuffer* b, ProtoStatValue* out)
{
    const std::uint32_t stat = BitBufferReadBits(b, 9);
    if (b->overflow)
        return ProtoStatRead::Short;
    if (stat == PROTO_STAT_STREAM_END)
        return ProtoStatRead::End;
    const ItemStatCostRecord* row = sSentRow(stat);
    if (!row)
        return ProtoStatRead::Unknown;
    const int pbits = sParamBits(row), vbits = sValueBits(row);
    out->stat = stat;
    out->param = pbits ? BitBufferReadSignedBits(b, pbits) : 0;
    // Only a signed value narrower than 32 bits needs its sign extended; at 32 bits the cast
    // already gives it back.
    out->value = (vbits < 32 && (row->dwFlags & ITEM_STAT_FLAG_SIGNED))
                     ? BitBufferReadSignedBits(b, vbits)
                     : static_cast<std::int32_t>(BitBufferReadBits(b, vbits));
    // On Short the output may be partly filled, so use it only after Entry.
    return b->overflow ? ProtoStatRead::Short : ProtoStatRead::Entry;
}
