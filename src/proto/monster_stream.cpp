/*
 * Packs a monster's arrival into a head and a bit stream, and unpacks it again. Writer and reader
 * walk the same fields in the same order, and no field is tagged, so a change of order or width on
 * one side shifts everything after it on the other. The writer takes component and stat widths
 * from the record it is given, while the reader looks them up in the monster and item stat tables;
 * both ends therefore need matching tables. The stream is written first and the head last, because
 * the head carries the total length.
 */
#include "proto/monster_stream.h"

#include <algorithm>
#include <cstring>

#include "proto/state_streams.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/bit_buffer.h"

namespace
{
// The order the five special flags travel in.
constexpr std::uint32_t kSpecialFlagOrder[5] = {4, 8, 2, 16, 64};

// The class's looks row, or null when the class or its row is missing.
const MonStats2Record* sLooks(std::uint32_t classId)
{
    // The id comes straight from the message when reading, so it is bounded here before it is used
    // as an index; the looks index in the row is bounded the same way.
    if (classId >= static_cast<std::uint32_t>(DataTblsGetMonStatsCount()))
        return nullptr;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    if (!row || row->wMonStatsEx >= DataTblsGetMonStats2Count())
        return nullptr;
    return DataTblsGetMonStats2Record(row->wMonStatsEx);
}
} // namespace

// Counts the bits of the highest index, variants - 1, with a minimum of one: 0, 1 or 2 variants
// take 1 bit, 3 or 4 take 2, and 5 take 3 (4 is binary 100).
int ProtoMonsterComponentBits(std::uint32_t variants)
{
    if (variants < 3)
        return 1;
    int bits = 0;
    for (std::uint32_t v = variants - 1; v; v >>= 1)
        ++bits;
    return bits;
}

std::uint32_t ProtoWriteAddMonster(const ProtoAddMonster& mon, std::uint8_t* out)
{
    constexpr std::uint32_t kHead = PROTO_ADD_MONSTER_HEAD;
    // Clears the whole room, not just the part that gets used, so out must hold all of it even for
    // a small monster.
    std::memset(out, 0, kHead + PROTO_ADD_MONSTER_MAX_STREAM);
    BitBuffer bits;
    BitBufferInit(&bits, out + kHead, PROTO_ADD_MONSTER_MAX_STREAM);
    BitBufferWriteBits(&bits, mon.flagValue, 4);
    BitBufferWriteBits(&bits, mon.hasComponents ? 1 : 0, 1);
    if (mon.hasComponents)
        for (int i = 0; i < PROTO_MONSTER_COMPONENTS; ++i)
            BitBufferWriteBits(&bits, mon.components[i], ProtoMonsterComponentBits(mon.componentVariants[i]));
    BitBufferWriteBits(&bits, mon.special ? 1 : 0, 1);
    if (mon.special)
    {
        // Flags 8 and 2 together (value 10) travel as 0, 1, 1, 0, 0. The name seed can only follow
        // once all five are out, since its presence hangs on one of them.
        for (std::uint32_t flag : kSpecialFlagOrder)
            BitBufferWriteBits(&bits, (mon.specialFlags & flag) ? 1 : 0, 1);
        if (mon.specialFlags & 2)
            BitBufferWriteBits(&bits, mon.nameSeed, 16);
        for (std::uint8_t mod : mon.modifiers)
        {
            if (mod == 0)
                break;
            BitBufferWriteBits(&bits, mod, 8);
        }
        // The zero byte ends the modifier list. It is sent even when all nine slots are filled, or
        // when none is: modifiers 5, 9, 0 go out as 5, 9, 0.
        BitBufferWriteBits(&bits, 0, 8);
        BitBufferWriteBits(&bits, mon.specialNumber, 16);
        BitBufferWriteBits(&bits, mon.hasLink ? 1 : 0, 1);
        if (mon.hasLink)
            BitBufferWriteBits(&bits, static_cast<std::uint32_t>(mon.linkValue), 32);
    }
    BitBufferWriteBits(&bits, mon.hasOwner ? 1 : 0, 1);
    if (mon.hasOwner)
        BitBufferWriteBits(&bits, mon.ownerId & 0x8FFFFFFF, 31);
    bool first = true;
    for (const ProtoAddMonsterStat& st : mon.stats)
    {
        if (st.valueBits == 0)
            continue;
        // A single 1 bit says that stats follow; it waits for the first stat that is really sent,
        // so a list of nothing but skipped stats still counts as empty.
        if (first)
            BitBufferWriteBits(&bits, 1, 1);
        first = false;
        BitBufferWriteBits(&bits, st.stat, 9);
        if (st.paramBits > 0)
            BitBufferWriteBits(&bits, static_cast<std::uint32_t>(st.param), std::min<int>(st.paramBits, 32));
        BitBufferWriteBits(&bits, static_cast<std::uint32_t>(st.value), std::min<int>(st.valueBits, 32));
    }
    // With stats sent, a 9-bit end mark closes the list in the place of a stat id; with none, one
    // 0 bit stands for the whole list.
    BitBufferWriteBits(&bits, first ? 0 : PROTO_STAT_STREAM_END, first ? 1 : 9);
    const std::uint32_t used = std::min(BitBufferGetBytesUsed(&bits), PROTO_ADD_MONSTER_MAX_STREAM);
    ProtoAddMonsterHead head{mon.id,      static_cast<std::uint16_t>(mon.classId), mon.x, mon.y,
                             mon.life128, static_cast<std::uint8_t>(kHead + used)};
    const auto headBytes = ProtoEncode(head);
    std::memcpy(out, headBytes.data(), kHead);
    return kHead + used;
}

ProtoAddMonsterResult ProtoReadAddMonster(const std::uint8_t* m, int length, ProtoAddMonster* out)
{
    *out = ProtoAddMonster{};
    ProtoAddMonsterHead head;
    if (!m || length < PROTO_ADD_MONSTER_HEAD || !ProtoDecode(m, static_cast<std::size_t>(length), head))
        return ProtoAddMonsterResult::Short;
    out->id = head.monsterId;
    out->classId = head.monsterClass;
    out->x = head.x;
    out->y = head.y;
    out->life128 = head.life128;
    // The smaller length wins: a head naming 40 bytes with 30 present is read to 30.
    const int end = std::min<int>(head.length, length);
    if (end < PROTO_ADD_MONSTER_HEAD)
        return ProtoAddMonsterResult::Short;
    BitBuffer b;
    // Only read: the buffer type has one pointer for both directions.
    BitBufferInit(&b, const_cast<std::uint8_t*>(m + PROTO_ADD_MONSTER_HEAD),
                  static_cast<std::uint32_t>(end - PROTO_ADD_MONSTER_HEAD));
    out->flagValue = BitBufferReadBits(&b, 4);
    out->hasComponents = BitBufferReadBits(&b, 1) != 0;
    // Checked before the class lookup, so a cut-off stream is reported as Short and not as
    // NoClass.
    if (b.overflow)
        return ProtoAddMonsterResult::Short;
    if (out->hasComponents)
    {
        // The class is checked before a width is taken from its row.
        const MonStats2Record* looks = sLooks(out->classId);
        if (!looks)
            return ProtoAddMonsterResult::NoClass;
        for (int i = 0; i < PROTO_MONSTER_COMPONENTS; ++i)
        {
            out->componentVariants[i] = looks->nVariants[i];
            out->components[i] =
                static_cast<std::uint8_t>(BitBufferReadBits(&b, ProtoMonsterComponentBits(looks->nVariants[i])));
        }
    }
    out->special = BitBufferReadBits(&b, 1) != 0;
    if (out->special)
    {
        for (std::uint32_t flag : kSpecialFlagOrder)
            out->specialFlags |= BitBufferReadBits(&b, 1) ? flag : 0;
        if (out->specialFlags & 2)
            out->nameSeed = static_cast<std::uint16_t>(BitBufferReadBits(&b, 16));
        // Modifier bytes until a 0 byte; past eight none is kept, and the stream bounds the loop.
        for (int n = 0;; ++n)
        {
            // A read past the end sets overflow, which ends this loop even if no zero byte ever
            // comes.
            const std::uint32_t mod = BitBufferReadBits(&b, 8);
            if (mod == 0 || b.overflow)
                break;
            if (n < PROTO_ADD_MONSTER_MAX_MODIFIERS)
                out->modifiers[n] = static_cast<std::uint8_t>(mod);
        }
        out->specialNumber = static_cast<std::uint16_t>(BitBufferReadBits(&b, 16));
        out->hasLink = BitBufferReadBits(&b, 1) != 0;
        if (out->hasLink)
            out->linkValue = static_cast<std::int32_t>(BitBufferReadBits(&b, 32));
    }
    if (BitBufferReadBits(&b, 1))
    {
        out->hasOwner = true;
        out->ownerId = BitBufferReadBits(&b, 31);
    }
    if (b.overflow)
        return ProtoAddMonsterResult::Short;
    if (BitBufferReadBits(&b, 1))
        for (ProtoStatValue v;;)
        {
            const ProtoStatRead r = ProtoStateStreamReader::ReadStat(&b, &v);
            if (r == ProtoStatRead::Short)
                return ProtoAddMonsterResult::Short;
            if (r != ProtoStatRead::Entry)
                break;
            const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(static_cast<std::int32_t>(v.stat));
            // The widths are kept with the stat, capped at 32 as in the writer.
            out->stats.push_back({static_cast<std::uint16_t>(v.stat), v.param, v.value,
                                  static_cast<std::uint8_t>(std::min<int>(row->nSendParamBits, 32)),
                                  static_cast<std::uint8_t>(std::min<int>(row->nSendBits, 32))});
        }
    return ProtoAddMonsterResult::Ok;
}
