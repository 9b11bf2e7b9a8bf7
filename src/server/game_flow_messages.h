// Server messages that walk a client into a game and out of it, name its rooms,
// and tell it about the players of the game. All are queued on the client.
#pragma once

#include <cstdint>

#include "net/net_core.h" // the ids the transport itself knows

struct GameClient;
struct SGAMEDATA;

inline constexpr std::uint8_t SCMD_GAME_LOADING = 0x00;
inline constexpr std::uint8_t SCMD_GAME_FLAGS = 0x01;
inline constexpr std::uint8_t SCMD_JOIN_ACCEPTED = 0x02;
inline constexpr std::uint8_t SCMD_LOAD_ACT = 0x03;
inline constexpr std::uint8_t SCMD_LOAD_COMPLETE = 0x04;
inline constexpr std::uint8_t SCMD_UNLOAD_GAME = 0x05;
inline constexpr std::uint8_t SCMD_LEAVE_GAME_DONE = 0x06;
inline constexpr std::uint8_t SCMD_ADD_ROOM = 0x07;
inline constexpr std::uint8_t SCMD_REMOVE_ROOM = 0x08;
inline constexpr std::uint8_t SCMD_ADD_TILE_UNIT = 0x09;
inline constexpr std::uint8_t SCMD_REMOVE_UNIT = 0x0A;
inline constexpr std::uint8_t SCMD_PLAYER_ASSIGNED = 0x0B;
inline constexpr std::uint8_t SCMD_UNIT_POSITION_LIST = 0x16;
inline constexpr std::uint8_t SCMD_NPC_MENU_DONE = 0x4F;
inline constexpr std::uint8_t SCMD_ADD_OBJECT = 0x51;
inline constexpr std::uint8_t SCMD_ENV_TIME = 0x53;
inline constexpr std::uint8_t SCMD_ADD_PLAYER = 0x59;
inline constexpr std::uint8_t SCMD_PLAYER_EVENT = 0x5A;
inline constexpr std::uint8_t SCMD_ROSTER_ADD_PLAYER = 0x5B;
inline constexpr std::uint8_t SCMD_ROSTER_REMOVE_PLAYER = 0x5C;
inline constexpr std::uint8_t SCMD_PLAYER_DATA_VALUE = 0x5F;
inline constexpr std::uint8_t SCMD_SKILL_HOTKEY = 0x7B;
inline constexpr std::uint8_t SCMD_OBJECT_OWNER_STATE = 0x60;
inline constexpr std::uint8_t SCMD_ROSTER_VALUE = 0x65;
inline constexpr std::uint8_t SCMD_LINK_UNITS = 0x74;
inline constexpr std::uint8_t SCMD_ROSTER_PLAYER_INFO = 0x75;
inline constexpr std::uint8_t SCMD_CLEAR_OVERHEAD_TEXT = 0x76;
inline constexpr std::uint8_t SCMD_RELOAD_ACT_GFX = 0x7E;
inline constexpr std::uint8_t SCMD_OBJECT_OWNER_NAME = 0x82;
inline constexpr std::uint8_t SCMD_ROSTER_LINK = 0x8E;
inline constexpr std::uint8_t SCMD_PLAYER_CORPSE = 0x92;
inline constexpr std::uint8_t SCMD_MONSTER_VALUE = 0x98;
inline constexpr std::uint8_t SCMD_ADD_MONSTER = 0xAC;
inline constexpr std::uint32_t ADD_MONSTER_MAX_STREAM = 244;
inline constexpr std::uint8_t SCMD_SYS_GAME_INFO = 0xB2;
inline constexpr std::uint8_t SCMD_SYS_JOIN_ERROR = 0xB4;

void SCmdSendGameFlags(SGAMEDATA* game, GameClient* client);
void SCmdSendLoadAct(SGAMEDATA* game, GameClient* client, std::uint8_t act, std::uint16_t levelValue);
void SCmdSendEnvTime(GameClient* client, std::uint32_t period, std::uint32_t elapsed, std::uint8_t alternate);
void SCmdSendAddRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId);
void SCmdSendRemoveRoom(GameClient* client, std::uint16_t tileX, std::uint16_t tileY, std::uint8_t levelId);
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
// What 0xAC tells about a monster. The monster code (not built yet) fills it from the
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
