// State messages. A stat entry is 9 bits of stat id, the layer in the stat's send-param
// bits, then the value in its send bits, clamped to what those bits hold.
#include "server/unit_state_messages.h"

#include <cstring>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "proto/pet_trade_fields.h"
#include "proto/state_fields.h"
#include "server/message_blocks.h"
#include "tables/items/item_stats.h"
#include "tables/states.h"
#include "util/bit_buffer.h"

namespace
{
std::uint32_t sClamp(std::int32_t value, int bits, bool isSigned)
{
    if (bits >= 32)
        return static_cast<std::uint32_t>(value);
    const std::int64_t v = value;
    std::int64_t lo = 0, hi = (std::int64_t{1} << bits) - 1;
    if (isSigned)
    {
        lo = -(std::int64_t{1} << (bits - 1));
        hi = (std::int64_t{1} << (bits - 1)) - 1;
    }
    const std::int64_t c = v < lo ? lo : v > hi ? hi : v;
    return static_cast<std::uint32_t>(c) & ((1u << bits) - 1);
}

void sWriteEntries(BitBuffer* bits, const StatEntry* entries, int count)
{
    const std::int32_t known = DataTblsGetItemStatCostCount();
    for (int i = 0; i < count && i < STATE_STATS_SENT; ++i)
    {
        const auto stat = static_cast<std::int32_t>(entries[i].key >> 16);
        const ItemStatCostRecord* row = stat < known ? DataTblsGetItemStatCostRecord(stat) : nullptr;
        if (!row || row->nSendBits == 0)
            continue;
        BitBufferWriteBits(bits, static_cast<std::uint32_t>(stat), 9);
        if (row->nSendParamBits > 0)
            BitBufferWriteBits(bits, entries[i].key & 0xFFFF, row->nSendParamBits > 32 ? 32 : row->nSendParamBits);
        const int n = row->nSendBits > 32 ? 32 : row->nSendBits;
        BitBufferWriteBits(bits, sClamp(entries[i].value, n, (row->dwFlags & ITEM_STAT_FLAG_SIGNED) != 0), n);
    }
    BitBufferWriteBits(bits, STAT_LIST_END, 9);
}

// The bits sWriteEntries writes for these entries, end mark included.
std::uint32_t sEntryBits(const StatEntry* entries, int count)
{
    const std::int32_t known = DataTblsGetItemStatCostCount();
    std::uint32_t bits = 9;
    for (int i = 0; i < count && i < STATE_STATS_SENT; ++i)
    {
        const auto stat = static_cast<std::int32_t>(entries[i].key >> 16);
        const ItemStatCostRecord* row = stat < known ? DataTblsGetItemStatCostRecord(stat) : nullptr;
        if (row && row->nSendBits > 0)
            bits += 9 + (row->nSendParamBits > 32 ? 32 : row->nSendParamBits) +
                    (row->nSendBits > 32 ? 32 : row->nSendBits);
    }
    return bits;
}

void sFixed(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t state)
{
    SCmdQueueFieldsAs(client, id, ProtoUnitState{unitType, unitId, state});
}

int sStateEntries(Unit* unit, std::int32_t state, StatEntry* out)
{
    StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    return list ? StatsGetListEntries(list, out, STATE_STATS_SENT) : 0;
}

bool sSendable(std::int32_t state) { return !DataTblsStateHasFlag(state, STATES_FLAG_NOSEND); }
} // namespace

void SCmdSendUnitStateSet(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t state)
{
    sFixed(client, SCMD_UNIT_STATE_SET, unitType, unitId, state);
}

void SCmdSendUnitStateEnd(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t state)
{
    sFixed(client, SCMD_UNIT_STATE_END, unitType, unitId, state);
}

void SCmdSendUnitStateWithStats(GameClient* client, std::uint8_t unitType, std::uint32_t unitId,
                                std::uint8_t state, const StatEntry* entries, int count)
{
    constexpr std::uint32_t kHead = ProtoFixedSize<ProtoUnitStateWithStatsHead>();
    std::uint8_t m[kHead + STATE_STREAM_BYTES] = {};
    BitBuffer bits;
    BitBufferInit(&bits, m + kHead, STATE_STREAM_BYTES);
    sWriteEntries(&bits, entries, count);
    const std::uint32_t used = BitBufferGetBytesUsed(&bits);
    const auto head =
        ProtoEncode(ProtoUnitStateWithStatsHead{unitType, unitId, static_cast<std::uint8_t>(used + kHead), state});
    std::memcpy(m, head.data(), kHead);
    SCmdQueueMessage(client, m, used + kHead);
}

void SUnitMsgSendStateUpdate(Unit* unit, GameClient* client, int full)
{
    const std::int32_t count = DataTblsGetStatesCount();
    const auto type = static_cast<std::uint8_t>(unit->unitType);
    StatEntry entries[STATE_STATS_SENT];
    if (!full)
    {
        for (std::int32_t s = 0; s < count && s < 256; ++s)
        {
            const std::uint32_t* changed = StatsGetChangedStateBits(unit);
            if (!changed || !(changed[s >> 5] & (1u << (s & 31))) || !sSendable(s))
                continue;
            if (!StatsTestStateBit(unit, s))
                SCmdSendUnitStateEnd(client, type, unit->unitId, static_cast<std::uint8_t>(s));
            else if (const int n = sStateEntries(unit, s, entries); n > 0)
                SCmdSendUnitStateWithStats(client, type, unit->unitId, static_cast<std::uint8_t>(s), entries, n);
            else
                SCmdSendUnitStateSet(client, type, unit->unitId, static_cast<std::uint8_t>(s));
        }
        return;
    }
    constexpr std::uint32_t kHead = ProtoFixedSize<ProtoUnitStateListHead>();
    std::uint8_t m[kHead + STATE_STREAM_BYTES] = {};
    BitBuffer bits;
    BitBufferInit(&bits, m + kHead, STATE_STREAM_BYTES);
    std::uint32_t usedBits = 0;
    for (std::int32_t s = 0; s < count && s < 255; ++s)
    {
        if (!StatsTestStateBit(unit, s) || !sSendable(s))
            continue;
        if (BitBufferGetBytesUsed(&bits) >= STATE_LIST_STOP_BYTES)
            break;
        const int n = sStateEntries(unit, s, entries);
        // A state whose stats would not fit with the end mark is left out rather than cut.
        const std::uint32_t stateBits = 9 + (n > 0 ? sEntryBits(entries, n) : 0);
        if (usedBits + stateBits + 8 > STATE_STREAM_BYTES * 8)
            break;
        usedBits += stateBits;
        BitBufferWriteBits(&bits, static_cast<std::uint32_t>(s), 8);
        BitBufferWriteBits(&bits, n > 0 ? 1 : 0, 1);
        if (n > 0)
            sWriteEntries(&bits, entries, n);
    }
    BitBufferWriteBits(&bits, 255, 8);
    const std::uint32_t used = BitBufferGetBytesUsed(&bits);
    const auto head =
        ProtoEncode(ProtoUnitStateListHead{type, unit->unitId, static_cast<std::uint8_t>(used + kHead)});
    std::memcpy(m, head.data(), kHead);
    SCmdQueueMessage(client, m, used + kHead);
}
