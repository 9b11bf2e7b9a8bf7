/*
 * Applies the party screen's buttons to the local roster and sends the matching message, to the
 * sink if one is set and through MsgSendFields otherwise. The roster changes first, without
 * waiting for an answer. A button does nothing when the entry or the local player it needs is
 * missing.
 */
#include "client/game/roster_commands.h"

#include "client/act/roster.h"
#include "client/core/senders.h"
#include "client/units/unit_store.h"
#include "proto/command_fields.h"
#include "proto/message_codec.h"

namespace
{
constexpr std::uint16_t kHostileLevel = 9;

void (*sCommandSink)(const std::uint8_t*, int) = nullptr;

template <class M>
void sSendCommand(const M& m)
{
    if (!sCommandSink)
        return MsgSendFields(m);
    const auto bytes = ProtoEncodeAs(M::kId, m);
    // The bytes last only until this function returns, so a sink that needs them later has to copy
    // them.
    sCommandSink(bytes.data(), static_cast<int>(bytes.size()));
}

std::uint32_t sLocalId()
{
    const CUnit* p = GetPlayerUnit();
    return p ? p->id : ROSTER_NO_ID;
}
} // namespace

void RosterSendRelation(std::uint8_t command, bool on, std::uint32_t playerId)
{
    sSendCommand(ProtoCmdPartyRelation{command, static_cast<std::uint8_t>(on ? 1 : 0), playerId});
}

void RosterSetCommandSink(void (*sink)(const std::uint8_t* m, int length)) { sCommandSink = sink; }

void RosterToggleHostile(RosterEntry* entry)
{
    const std::uint32_t l = sLocalId();
    if (!entry || l == ROSTER_NO_ID)
        return;
    // Hostility can be ended at any level but begun only towards an entry of level 9 or more.
    if (!TestPlayerRelation(l, entry->unitId, 8) && entry->level < kHostileLevel)
        return;
    RosterToggleRelation(entry, 8);
    // Read back after the toggle so that the message carries the roster's actual state.
    const bool now = TestPlayerRelation(l, entry->unitId, 8) != 0;
    RosterSendRelation(4, now, entry->unitId);
    const RosterEntry* mine = RosterFindEntry(l);
    if (now && mine && entry->partyId < ROSTER_NO_PARTY && entry->partyId == mine->partyId)
        RosterLocalLeaveParty();
}

void RosterPartyButton(RosterEntry* e)
{
    if (!e || e->partyState == 1)
        return;
    std::uint8_t action = 0;
    // From state 0 a press moves to 4 and sends 6; the next press returns to 0 and sends 7.
    switch (e->partyState)
    {
    case 0:
        e->partyState = 4, action = 6;
        break;
    case 2:
        e->partyState = 1, action = 8;
        break;
    case 3:
        e->partyState = 1, action = 9;
        break;
    case 4:
        e->partyState = 0, action = 7;
        break;
    default:
        break;
    }
    sSendCommand(ProtoCmdPartyAction{action, e->unitId});
    RosterSort();
}

void RosterLeaveParty()
{
    const std::uint32_t l = sLocalId();
    if (l == ROSTER_NO_ID || !RosterFindEntry(l))
        return;
    RosterLocalLeaveParty();
    sSendCommand(ProtoCmdPartyAction{9, l});
}
