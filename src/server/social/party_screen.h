// The party screen's commands (0x5D with a value, 0x5E without): relation flags,
// hostility, invitations and leaving a party, with the notices the players get.
#pragma once

#include <cstdint>
#include "proto/client_commands.h"

struct SGAMEDATA;
struct GameClient;
struct Unit;

enum PartyScreenCommand : std::uint8_t
{
    PARTYCMD_NONE = 0,
    PARTYCMD_LOOT = 1,
    PARTYCMD_HIDE_OWN_CHAT = 2,
    PARTYCMD_HIDE_CHAT = 3,
    PARTYCMD_HOSTILITY = 4,
    PARTYCMD_UNUSED = 5,
    PARTYCMD_INVITE = 6,
    PARTYCMD_CANCEL_INVITE = 7,
    PARTYCMD_ACCEPT_INVITE = 8,
    PARTYCMD_LEAVE = 9,
    PARTYCMD_LAST = 10, // accepted, and does nothing
};

// Hostility needs this base level of both players, and may be declared again only after
// the delay; a game whose arena flags carry the bit has no party screen.
inline constexpr std::int32_t PARTY_HOSTILE_MIN_LEVEL = 9;
inline constexpr std::uint32_t PARTY_HOSTILE_DELAY_MS = 60000;
inline constexpr std::uint32_t PARTY_ARENA_NO_PARTIES = 0x10000;
inline constexpr std::uint16_t PARTY_SOUND_REFUSED = 19;

using PartyScreenOp = void (*)(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t value, int* refused);
struct PartyScreenRow
{
    PartyScreenOp op;
};
extern const PartyScreenRow PartyScreenCommandTable[PARTYCMD_LAST];

// The client command handlers; the status codes are those of players/client_commands.h.
int PlrMsgPartyRelation(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int PlrMsgPartyAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
int PartyScreenRun(SGAMEDATA* game, Unit* player, std::uint8_t command, std::uint32_t otherId, std::uint8_t value);

// Everyone forgets the player's invitations when it leaves a party.
void PartyScreenRefreshStates(SGAMEDATA* game, Unit* player);
// 0x5A event 7 to one client: the acting player and the notice code.
void PartyScreenSendNotice(GameClient* client, std::uint32_t playerId, std::uint8_t code);
std::uint8_t PartyScreenNoticeSubCode(std::uint8_t code);
