// Parties of a game: the party list, joining and leaving, the members' iterators that
// experience, gold and quests share over, and the messages that tell clients who is in
// which party and how its members fare. Hostility among members is the relations code's
// (server/social/relations.h); the party screen's commands are in party_screen.h.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"
#include "server/party_records.h"

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct PlrSocialRecord;

// The update throttle: small life changes wait for this many before they go out.
inline constexpr std::uint32_t PARTY_SMALL_CHANGE = 9;      // percent points
inline constexpr std::uint8_t PARTY_SMALL_CHANGE_COUNT = 7; // changes
// A member this far from the observer also gets its position sent.
inline constexpr std::int32_t PARTY_POSITION_DISTANCE = 51;

// What an observer last heard about one other unit's life and level.
struct PartyMemberCacheNode
{
    std::uint32_t observedId;
    std::uint32_t lastPercent;
    std::uint32_t lastLevel;
    std::uint8_t smallChanges;
    PartyMemberCacheNode* next;
};

using PartyMemberFn = void (*)(SGAMEDATA* game, Unit* member, void* argument);
// A pet's or hireling's own cache, kept with the monster; null unless the monster belongs to
// the player (the monster code installs it: pets are not this library's units).
using PartyMonsterCacheFn = PartyMemberCacheNode* (*)(Unit* monster, Unit* player);
void PartySetMonsterCacheHook(PartyMonsterCacheFn fn);

void PartyInit(SGAMEDATA* game);
void PartyFree(SGAMEDATA* game);

std::uint16_t PartyCreateParty(SGAMEDATA* game);
// 1 when the player is (now) a member; 0 when the party does not exist or the unit is no player.
int PartyAddPlayer(SGAMEDATA* game, std::uint16_t partyId, Unit* player);
// The party's member count afterwards (a party left with one member is dissolved), or
// PARTY_NONE when the player had no party.
std::uint16_t PartyRemovePlayer(SGAMEDATA* game, Unit* player);
void PartyDissolve(SGAMEDATA* game, std::uint16_t partyId);

// -1 when there is no such party.
int PartyCountRecordMembers(SGAMEDATA* game, std::uint16_t partyId);

// Every member that exists in the game; nothing for PARTY_NONE.
void PartyForEachMember(SGAMEDATA* game, std::uint16_t partyId, PartyMemberFn fn, void* argument);
// Every member whose room is in the unit's level, the unit included; a unit without a
// party is called alone.
void PartyForEachMemberInLevel(SGAMEDATA* game, Unit* unit, PartyMemberFn fn, void* argument);
// The living members that PartyForEachMemberInLevel visits.
int PartyCountMembers(SGAMEDATA* game, Unit* unit);

// Gold picked up by the player, split over the living members in its level; the result
// is the gold nobody could carry.
std::int32_t PartyShareGold(SGAMEDATA* game, Unit* player, std::int32_t amount);
// Splits an amount by the unit's gold capacity.
void PartyClampGold(Unit* unit, std::int32_t amount, std::int32_t* given, std::int32_t* excess);

// The player's client hears about the life and position of every other member.
void PartySendMemberUpdates(SGAMEDATA* game, Unit* player);

// The player's relation record about the other, with its hostile flag cleared or set;
// every player of the game learns the new flags.
void PartyClearHostile(SGAMEDATA* game, Unit* player, Unit* other);
void PartyDeclareHostile(SGAMEDATA* game, Unit* player, Unit* other);

// A leaving player: out of its party, its relations dropped by everyone.
void PartyPlayerLeaves(SGAMEDATA* game, Unit* player);
void PartyFreeMemberCache(PlrSocialRecord* record);
// The observer's cache drops what it knew of a unit that left.
void PartyForgetMember(PlrSocialRecord* record, std::uint32_t unitId);

// 0x8D about the player (its current party) to every player of the game.
void SCmdBroadcastAssignPlayerToParty(SGAMEDATA* game, Unit* player);
void SCmdSendAssignPlayerToParty(GameClient* client, std::uint32_t playerId, std::uint16_t partyId);
// The throttled 0x7F about a party member or the client's own pet, and 0x90 for a far member.
void SCmdSendPartyMemberUpdate(GameClient* client, Unit* unit);
