// What a client sends, as field lists (proto/message_codec.h): the client's and the test
// bot's senders encode these records and the server's command readers decode the same ones,
// so a command is read within its bytes and at the offsets its sender wrote. Records that
// several ids share take the id from the caller (ProtoEncodeAs).
#pragma once

#include <cstdint>

#include "proto/client_commands.h"
#include "proto/message_codec.h"

// A subtile point: the walks and runs, the skill commands at a point, the position resync.
struct ProtoCmdPoint
{
    std::uint16_t x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.x, m.y); }
};

// A unit by type and id: walks and runs to a unit, skills on a unit, interaction, the NPC
// talk's start and end, a unit update or move request.
struct ProtoCmdUnit
{
    std::uint32_t unitType = 0, unitId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId); }
};

// The interaction that may ask for the unit's second action (flag non-zero).
struct ProtoCmdInteractEx
{
    static constexpr std::uint8_t kId = CCMD_INTERACT_EX;
    std::uint32_t unitType = 0, unitId = 0, flag = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.flag); }
};

// One item, NPC or object id: drop or pick, belt take, identify, the item to a quest, the
// target object, the end of an item use, the NPC services of one id.
struct ProtoCmdId
{
    std::uint32_t id = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.id); }
};

// Two ids: an item and the item, box, slot or offer it goes to (stack, sockets, belt, cube,
// apply, hire, waypoint travel, hotkeys, gold moves).
struct ProtoCmdTwoIds
{
    std::uint32_t first = 0, second = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.first, m.second); }
};

struct ProtoCmdPutInGrid
{
    static constexpr std::uint8_t kId = CCMD_PUT_IN_GRID;
    std::uint32_t itemId = 0, x = 0, y = 0, page = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.itemId, m.x, m.y, m.page); }
};

// The cursor item put where a grid item lies, which goes to the cursor.
struct ProtoCmdSwapGridItem
{
    static constexpr std::uint8_t kId = CCMD_SWAP_GRID_ITEM;
    std::uint32_t cursorId = 0, gridId = 0, x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.cursorId, m.gridId, m.x, m.y); }
};

// An equip or swap: the cursor item and the body location, whose low byte alone counts.
struct ProtoCmdEquip
{
    std::uint32_t itemId = 0;
    std::uint8_t location = 0;
    ProtoPad<3> rest;
    static constexpr void Fields(auto& io, auto& m) { io(m.itemId, m.location, m.rest); }
};

// One 16-bit value: a body location to unequip or take from the hireling, the skill to
// raise, the player's call-out, the quest log's quest, the NPC menu's class.
struct ProtoCmdWord
{
    std::uint16_t value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.value); }
};

struct ProtoCmdUseItem
{
    static constexpr std::uint8_t kId = CCMD_USE_ITEM;
    std::uint32_t itemId = 0, x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.itemId, m.x, m.y); }
};

struct ProtoCmdUseBeltItem
{
    static constexpr std::uint8_t kId = CCMD_USE_BELT_ITEM;
    std::uint32_t itemId = 0, onHireling = 0, unused = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.itemId, m.onHireling, m.unused); }
};

// A service of the NPC menu: the choice, the NPC and the item it concerns.
struct ProtoCmdNpcMenuAction
{
    static constexpr std::uint8_t kId = CCMD_NPC_MENU_ACTION;
    std::uint32_t choice = 0, npcId = 0, itemId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.choice, m.npcId, m.itemId); }
};

// The hireling's orders: the hireling, then the target's id and type (on a unit) or the
// point's x and y (move to).
struct ProtoCmdHirelingOrder
{
    std::uint32_t hirelingId = 0, first = 0, second = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.hirelingId, m.first, m.second); }
};

// The store's buy: the packed word holds the page (bits 16-30), the item mode (low half)
// and the fill flag (bit 31).
struct ProtoCmdNpcBuy
{
    static constexpr std::uint8_t kId = CCMD_NPC_BUY;
    std::uint32_t npcId = 0, itemId = 0, packed = 0, spare = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.npcId, m.itemId, m.packed, m.spare); }
};

// The store's sale: the price the client showed is not trusted.
struct ProtoCmdNpcSell
{
    static constexpr std::uint8_t kId = CCMD_NPC_SELL;
    std::uint32_t npcId = 0, itemId = 0, itemMode = 0, price = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.npcId, m.itemId, m.itemMode, m.price); }
};

// A repair of one item (its mode and durability), or of all (durability 0x80000000).
struct ProtoCmdNpcRepair
{
    static constexpr std::uint8_t kId = CCMD_NPC_REPAIR;
    std::uint32_t npcId = 0, itemId = 0, itemMode = 0, durability = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.npcId, m.itemId, m.itemMode, m.durability); }
};

// The NPC talk's start (the unit's type first) and end (1, or the quest flag byte, first).
struct ProtoCmdNpcTalk
{
    std::uint32_t value = 0, npcId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.value, m.npcId); }
};

// An attribute point spent, and how many more times (0 for once).
struct ProtoCmdStatPoint
{
    static constexpr std::uint8_t kId = CCMD_ADD_STAT_POINT;
    std::uint8_t stat = 0, repeat = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.stat, m.repeat); }
};

// A hand's skill: the id with bit 31 for the left hand, and the item that grants it (all
// bits set for the player's own skill).
struct ProtoCmdSelectSkill
{
    static constexpr std::uint8_t kId = CCMD_SELECT_SKILL;
    std::uint32_t word = 0, itemId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.word, m.itemId); }
};

// An item used on an object: the fourth word's low half is the kind (place or cancel).
struct ProtoCmdUseItemOnObject
{
    static constexpr std::uint8_t kId = CCMD_USE_ITEM_ACTION;
    std::uint32_t unused = 0, objectId = 0, itemId = 0, kind = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unused, m.objectId, m.itemId, m.kind); }
};

// A unit sent somewhere: the monster by type and id and the point.
struct ProtoCmdUnitMove
{
    static constexpr std::uint8_t kId = CCMD_UNIT_MOVE_REQUEST;
    std::uint32_t unitType = 0, unitId = 0, x = 0, y = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.unitId, m.x, m.y); }
};

struct ProtoCmdWaypointTravel
{
    static constexpr std::uint8_t kId = CCMD_WAYPOINT_TRAVEL;
    std::uint32_t waypointId = 0, levelId = 0; // level 0 closes the panel
    static constexpr void Fields(auto& io, auto& m) { io(m.waypointId, m.levelId); }
};

// Gold moved by the player whose unit id is named (to the stash or the floor).
struct ProtoCmdMoveGold
{
    static constexpr std::uint8_t kId = CCMD_MOVE_GOLD;
    std::uint32_t unitId = 0, amount = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitId, m.amount); }
};

// A skill hotkey: the skill in bits 0-14, the hand in bit 15, the slot from bit 16; and the
// item that grants the skill.
struct ProtoCmdSetSkillHotkey
{
    static constexpr std::uint8_t kId = CCMD_SET_SKILL_HOTKEY;
    std::uint32_t packed = 0, itemId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.packed, m.itemId); }
};

// A trade, stash or cube action and its value (an amount of gold, or 0).
struct ProtoCmdTradeAction
{
    static constexpr std::uint8_t kId = CCMD_TRADE_ACTION;
    std::uint16_t action = 0;
    std::uint32_t value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.action, m.value); }
};

// A relation to another player (hide chat, hostile, ...) switched on or off.
struct ProtoCmdPartyRelation
{
    static constexpr std::uint8_t kId = CCMD_PARTY_RELATION;
    std::uint8_t command = 0, flag = 0;
    std::uint32_t playerId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.command, m.flag, m.playerId); }
};

struct ProtoCmdPartyAction
{
    static constexpr std::uint8_t kId = CCMD_PARTY_ACTION;
    std::uint8_t command = 0;
    std::uint32_t playerId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.command, m.playerId); }
};

// System messages.
struct ProtoCmdCreateGame
{
    static constexpr std::uint8_t kId = CCMD_SYS_CREATE_GAME;
    ProtoName<16> gameName;
    std::uint8_t typeCode = 0, charClass = 0, byte525 = 0, difficulty = 0;
    ProtoName<16> playerName;
    std::uint16_t arena = 0;
    std::uint32_t flags = 0;
    std::uint8_t byte526a = 0, byte526b = 0, language = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.gameName, m.typeCode, m.charClass, m.byte525, m.difficulty, m.playerName, m.arena, m.flags,
           m.byte526a, m.byte526b, m.language);
    }
};

struct ProtoCmdJoinGame
{
    static constexpr std::uint8_t kId = CCMD_SYS_JOIN_GAME;
    std::uint32_t value553 = 0;
    std::uint16_t joinId = 0;
    std::uint8_t charClass = 0;
    std::uint32_t version = 0, check = 0, fixedCheck = 0;
    std::uint8_t language = 0;
    ProtoName<16> playerName;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.value553, m.joinId, m.charClass, m.version, m.check, m.fixedCheck, m.language, m.playerName);
    }
};

struct ProtoCmdPing
{
    static constexpr std::uint8_t kId = CCMD_SYS_PING;
    std::uint32_t tick = 0, halfRoundTrip = 0, check = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.tick, m.halfRoundTrip, m.check); }
};

// The head of a character file's chunk: the data's size and the whole file's follow.
struct ProtoCmdSaveChunkHead
{
    static constexpr std::uint8_t kId = CCMD_SYS_SAVE_CHUNK;
    std::uint8_t chunk = 0;
    std::uint32_t total = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.chunk, m.total); }
};
static_assert(ProtoFixedSize<ProtoCmdCreateGame>() == CCMD_SYS_CREATE_GAME_SIZE);
static_assert(ProtoFixedSize<ProtoCmdJoinGame>() == CCMD_SYS_JOIN_GAME_SIZE);
static_assert(ProtoFixedSize<ProtoCmdPing>() == CCMD_SYS_PING_SIZE);
static_assert(ProtoFixedSize<ProtoCmdSaveChunkHead>() == CCMD_SYS_SAVE_CHUNK_HEADER);
