// The party screen's commands: each changes the roster as the server will and tells the
// server; the roster itself (client/act/roster.h) only keeps what it is told.
#pragma once

#include <cstdint>

struct RosterEntry;

void RosterToggleHostile(RosterEntry* entry);
void RosterPartyButton(RosterEntry* entry);
void RosterLeaveParty();
// CCmdPartyRelation: 1 relation flag 1, 2 relation flag 2, 3 squelch, 4 hostility.
void RosterSendRelation(std::uint8_t command, bool on, std::uint32_t playerId);
// The commands go to the sink when one is set (a test, the bot) and through the client's gate
// otherwise.
void RosterSetCommandSink(void (*sink)(const std::uint8_t* m, int length));
