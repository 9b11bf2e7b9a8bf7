// The parties of a game as records: which party a player is in, found by its member id.
// Units and messages below the party code read them here; forming and leaving parties is
// the party code's (server/social/party.h).
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint16_t PARTY_NONE = 65535;
inline constexpr std::uint16_t PARTY_FIRST_ID = 3;

struct PartyMember
{
    std::uint32_t playerId;
    PartyMember* next;
};

struct PartyRecord
{
    std::uint16_t partyId;
    PartyMember* members; // newest first
    PartyRecord* next;
};

struct PartyList
{
    std::uint16_t nextId;
    PartyRecord* parties; // newest first
};

// The id a party names a member by: a corpse names its owner through its inventory.
std::uint32_t PartyGetMemberId(Unit* player);
// The party with the member, and where its link to the member is kept (when link is given).
PartyRecord* PartyFindByMember(SGAMEDATA* game, std::uint32_t memberId, PartyMember*** link);
PartyRecord* PartyFind(SGAMEDATA* game, std::uint16_t partyId);
std::uint16_t PartyGetPartyId(SGAMEDATA* game, Unit* player);
// The same for a unit of a game: PARTY_NONE when none or not a player.
std::uint16_t SUnitGetPartyId(Unit* unit);
