// State messages; the streams of the two with stats are written by proto/state_streams.h.
#include "server/unit_state_messages.h"


#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "proto/pet_trade_fields.h"
#include "proto/state_fields.h"
#include "server/message_blocks.h"
#include "tables/states.h"

namespace
{
// A set and an end share this one layout, so the message id alone tells the client which of the
// two happened.
void sFixed(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t state)
{
    SCmdQueueFieldsAs(client, id, ProtoUnitState{unitType, unitId, state});
}

// Fills out with the stats of the state's modifier list and returns how many were written. A unit
// without such a list gives 0, which the changed-states path turns into a plain set message. The
// array must hold STATE_STATS_SENT entries.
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
    // Sized for the fixed head plus the longest stream; the writer returns the length that is
    // really queued.
    std::uint8_t m[ProtoFixedSize<ProtoUnitStateWithStatsHead>() + PROTO_STATE_STREAM_BYTES];
    SCmdQueueMessage(client, m, ProtoWriteStateWithStats(m, unitType, unitId, state, entries, count));
}

void SUnitMsgSendStateUpdate(Unit* unit, GameClient* client, int full)
{
    const std::int32_t count = DataTblsGetStatesCount();
    const auto type = static_cast<std::uint8_t>(unit->unitType);
    StatEntry entries[STATE_STATS_SENT];
    if (!full)
    {
        // The state travels as one byte, so the loop ends at 255 even if the table is longer.
        for (std::int32_t s = 0; s < count && s < 256; ++s)
        {
            // One bit per state in 32-bit words: state 37 is bit 5 of word 1.
            const std::uint32_t* changed = StatsGetChangedStateBits(unit);
            if (!changed || !(changed[s >> 5] & (1u << (s & 31))) || !sSendable(s))
                continue;
            // A changed bit with the state bit now clear means the state ended. A state still on
            // is sent with its stats if it has some.
            if (!StatsTestStateBit(unit, s))
                SCmdSendUnitStateEnd(client, type, unit->unitId, static_cast<std::uint8_t>(s));
            else if (const int n = sStateEntries(unit, s, entries); n > 0)
                SCmdSendUnitStateWithStats(client, type, unit->unitId, static_cast<std::uint8_t>(s), entries, n);
            else
                SCmdSendUnitStateSet(client, type, unit->unitId, static_cast<std::uint8_t>(s));
        }
        return;
    }
    std::uint8_t m[ProtoFixedSize<ProtoUnitStateListHead>() + PROTO_STATE_STREAM_BYTES];
    ProtoStateListWriter list(m);
    for (std::int32_t s = 0; s < count && s < 255; ++s)
    {
        if (!StatsTestStateBit(unit, s) || !sSendable(s))
            continue;
        // A full list drops the remaining states; what was added is still finished and queued
        // below.
        if (list.Full())
            break;
        const int n = sStateEntries(unit, s, entries);
        if (!list.Add(static_cast<std::uint8_t>(s), entries, n))
            break;
    }
    SCmdQueueMessage(client, m, list.Finish(type, unit->unitId));
}
