// Server messages that walk a client into a game and out of it, name its rooms,
// and tell it about the players of the game. All are queued on the client.
#pragma once

#include <cstdint>

#include "net/net_core.h" // the ids the transport itself knows
#include "proto/server_messages.h"
#include "world/act_view.h"

struct GameClient;
struct SGAMEDATA;


void SCmdSendGameFlags(SGAMEDATA* game, GameClient* client);
void SCmdSendLoadAct(SGAMEDATA* game, GameClient* client, std::uint8_t act, std::uint16_t levelValue);
void SCmdSendEnvTime(GameClient* client, std::uint32_t period, std::uint32_t elapsed, std::uint8_t alternate);
void SCmdSendAddRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId);
void SCmdSendRemoveRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId);
// A room by the key the client finds it by.
void SCmdSendAddRoom(GameClient* client, const WorldRoomKey& key);
void SCmdSendRemoveRoom(GameClient* client, const WorldRoomKey& key);
void SCmdSendAddTileUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t classByte,
                         std::uint16_t x, std::uint16_t y);
// Nothing for a missile.
void SCmdSendRemoveUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId);
// 0x0B, 0x76, 0x7C and 0x92.
void SCmdSendUnitRef(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId);
void SCmdSendPlayerDataValue(GameClient* client, std::uint32_t portalMask);
// One slot of the client's hotkey table: the skill in bits 0-11 of the word (all ones for
// none), bit 15 for the left side, and the item that grants the skill (all ones for none).
void SCmdSendSkillHotkey(GameClient* client, std::uint8_t slot, std::uint16_t skill, std::uint8_t side,
                         std::uint32_t itemId);
// Every slot of the client record's hotkey table, in slot order.
void SCmdSendSkillHotkeys(GameClient* client);
void SCmdSendRosterRemovePlayer(GameClient* client, std::uint32_t playerId);
void SCmdSendRosterValue(GameClient* client, std::uint32_t playerId, std::uint16_t score);
void SCmdSendRosterLink(GameClient* client, std::uint8_t flag, std::uint32_t playerId, std::uint32_t unitId);
void SCmdBroadcastRosterLink(SGAMEDATA* game, std::uint8_t flag, std::uint32_t playerId, std::uint32_t unitId);
void SCmdSendLinkUnits(GameClient* client, std::uint8_t flag, std::uint32_t ownerId, std::uint32_t unitId);
void SCmdSendMonsterValue(GameClient* client, std::uint32_t monsterId, std::uint16_t monsterClass);
void SCmdSendReloadActGfx(GameClient* client);
void SCmdSendPong(GameClient* client);

// What the roster messages say about a player; the relation words are the receiver's flags
// and state about it (server/social/relations.h).
struct RosterPlayer
{
    std::uint32_t playerId;
    std::uint8_t charClass;
    const char* name;
    std::uint16_t level;
    std::uint16_t partyId; // 65535 none
    std::uint16_t relationFlags;
    std::uint16_t relationState;
};
void SCmdSendRosterPlayerInfo(GameClient* client, const RosterPlayer& player);
void SCmdSendAddPlayer(GameClient* client, const RosterPlayer& player, std::uint16_t x, std::uint16_t y);
// The save word, dword and text come from the described player's client record.
void SCmdSendRosterAddPlayer(GameClient* client, const RosterPlayer& player, const GameClient* playersClient);
// The object's class, position, mode and interaction byte (server/objects).
void SCmdSendAddObject(GameClient* client, std::uint32_t objectId, std::uint16_t objectClass, std::uint16_t x,
                       std::uint16_t y, std::uint8_t mode, std::uint8_t interaction);
void SCmdSendObjectOwnerState(GameClient* client, std::uint8_t flagByte, std::uint8_t ownerState,
                              std::uint32_t objectId);
void SCmdSendObjectOwnerName(GameClient* client, std::uint32_t ownerId, const char* ownerName,
                             std::uint32_t objectId, std::uint32_t linkedId);
// What 0xAC tells about a monster. The monster code fills it from the
// unit, its monster data, its class's component variants and its state-64 stat list.
struct MonsterStatSent
{
    std::uint16_t stat;
    std::uint32_t layer;
    std::uint32_t value;
    bool sendOther;             // the stat's "send other" column
    std::uint8_t sendBits;      // "send bits"
    std::uint8_t sendParamBits; // "send param bits"
};

struct MonsterAppearance
{
    std::uint32_t unitType; // anything but a monster is not sent
    std::uint32_t monsterId;
    std::uint16_t monsterClass;
    std::uint16_t x, y;
    std::int32_t life, maxLife; // stats 6 and 7, 8 fraction bits
    std::uint32_t mode;
    std::uint8_t components[16];
    std::uint8_t variantCounts[16]; // variants of each component in the class
    bool special;                   // a type-flag word or the unit's flag 0x200
    std::uint32_t typeFlags;
    std::uint16_t namedIndex;
    std::uint8_t modifiers[9];
    std::uint16_t nameStringId;
    bool petOfTarget; // the AI target is a player holding it as pet type 7
    std::uint32_t targetPlayerId;
    bool playerOwned; // flag 0x400 of the second word and a player owner
    std::uint32_t ownerId;
    bool hasStateList;
    const MonsterStatSent* stats;
    int statCount; // at most 16 are read
};
void SCmdSendAddMonster(GameClient* client, const MonsterAppearance& monster);

// Copies a message another part prepared (0x53, 0x73 and the like).
void SCmdSendPreparedPacket(GameClient* client, const std::uint8_t* bytes, std::uint32_t size);
