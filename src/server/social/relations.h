// Player relations: what each player keeps about every other player of the game (corpse
// looting, the two chat filters, hostility, the party-screen invitation state), the
// messages that tell clients about them, and the introduction of a player who joins.
// The records live in a per-player record the game owns, found by unit id, so that they
// go with the game however a player unit is freed.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct PartyMemberCacheNode;
struct ChatText;

// Relation flags: the keeper's view of the other.
inline constexpr std::uint32_t RELATION_LOOT = 1;          // the other may loot the keeper's corpse
inline constexpr std::uint32_t RELATION_HIDE_OWN_CHAT = 2; // the keeper's chat is not shown to the other
inline constexpr std::uint32_t RELATION_HIDE_CHAT = 4;     // the other's chat is not shown to the keeper
inline constexpr std::uint32_t RELATION_HOSTILE = 8;

// Party-screen states: the keeper's view of the other.
inline constexpr std::uint32_t PARTYSTATE_NONE = 0;
inline constexpr std::uint32_t PARTYSTATE_IN_PARTY = 1;
inline constexpr std::uint32_t PARTYSTATE_INVITED_BY = 2; // the other invited the keeper
inline constexpr std::uint32_t PARTYSTATE_INVITING = 4;   // the keeper invited the other

// A corpse carries this unit state; it gets no new relations.
inline constexpr std::int32_t RELATION_CORPSE_STATE = 7;

struct RelationRecord
{
    std::uint32_t other;
    std::uint32_t flags;
    std::uint32_t value; // ms: the earliest tick the keeper may declare hostility on the other again
    std::uint32_t state;
    RelationRecord* next;
};

// The social part of one player of a game.
struct PlrSocialRecord
{
    std::uint32_t playerId;
    RelationRecord* relations;  // newest first
    std::uint32_t hostileStamp; // the tick of the player's last declaration of hostility
    PartyMemberCacheNode* memberCache;
    std::uint32_t chatWindowStart; // the chat rate bound (server/social/chat_commands.cpp)
    std::uint32_t chatLines;
    ChatText* overhead; // the line over the player's head
    PlrSocialRecord* next;
};

// The player's record, made on first use when create is set; null for a non-player.
PlrSocialRecord* PlayerListGetRecord(SGAMEDATA* game, Unit* player, int create);
// Every record of the game (at game close).
void PlayerListFreeAll(SGAMEDATA* game);

void PlayerListAddRelation(SGAMEDATA* game, Unit* keeper, Unit* other);
RelationRecord* PlayerListFindRelation(Unit* keeper, Unit* other);
void PlayerListRemoveRelation(SGAMEDATA* game, Unit* keeper, Unit* other);
// Every other player drops its record about the player; then the player's own go.
void PlayerListFreeRelations(SGAMEDATA* game, Unit* player);

// Sets or clears the mask and tells every player the new flags.
void PlayerListChangeFlags(SGAMEDATA* game, Unit* keeper, Unit* other, std::uint32_t mask, int set);
std::uint32_t PlayerListTestRelation(Unit* keeper, Unit* other, std::uint32_t mask);
std::uint16_t PlayerListGetFlags(Unit* keeper, Unit* other);
void PlayerListSetState(Unit* keeper, Unit* other, std::uint32_t state);
// 1 for the keeper itself, 0 without a record.
std::uint32_t PlayerListGetState(Unit* keeper, Unit* other);
void PlayerListSendState(SGAMEDATA* game, Unit* keeper, Unit* other);
void PlayerListSendFlags(SGAMEDATA* game, Unit* keeper, Unit* other);
// The record's value; with no other, the keeper's hostile stamp.
std::uint32_t PlayerListGetRelationValue(Unit* player, Unit* other);
// Stores the value and stamps the keeper's last declaration with the current tick.
void PlayerListSetValue(Unit* keeper, Unit* other, std::uint32_t value);

void PlayerListIntroducePlayer(SGAMEDATA* game, Unit* newPlayer);
void PlayerListRefreshStates(SGAMEDATA* game, Unit* player);

// Whether two players may hurt each other: the attacker's hostile flag about the defender.
int PlayerListCanAttack(SGAMEDATA* game, Unit* attacker, Unit* defender);

// The client of a player unit of the game, or null.
GameClient* PlayerListClientOf(SGAMEDATA* game, Unit* player);

void SCmdSendPlayerPartyState(GameClient* client, std::uint32_t otherId, std::uint8_t state);
void SCmdSendPlayerRelation(GameClient* client, std::uint32_t keeperId, std::uint32_t otherId,
                            std::uint16_t flags);
void SCmdBroadcastPlayerRelation(SGAMEDATA* game, std::uint32_t keeperId, std::uint32_t otherId,
                                 std::uint16_t flags);
// 0x75 to the receiver about the described player, with the receiver's flags and state about it.
void SCmdSendRelationRoster(SGAMEDATA* game, Unit* receiver, Unit* described);

// 1 when any player of the game has declared itself hostile to this one.
int PlayerHasHostilePlayer(SGAMEDATA* game, Unit* unit);
