// The ids of what a client sends: the game commands of play (0x01-0x66, one row each in the
// server's command table), the host and system messages (0x67-0x6E) and the transport's own
// notices, with the fixed sizes and field limits both ends hold them to. The transport's
// length table measures every one of them; the sizes here are its entries, by name.
#pragma once

#include <cstdint>

#include "net/net_core.h"

// Game commands, by id. Skill commands come in a left and a right set of six (at a point, on
// a unit, on a unit of the second kind, and the three held forms).
inline constexpr std::uint8_t CCMD_WALK_TO_XY = 0x01;
inline constexpr std::uint8_t CCMD_WALK_TO_UNIT = 0x02;
inline constexpr std::uint8_t CCMD_RUN_TO_XY = 0x03;
inline constexpr std::uint8_t CCMD_RUN_TO_UNIT = 0x04;
inline constexpr std::uint8_t CCMD_LEFT_SKILL_AT_XY = 0x05;
inline constexpr std::uint8_t CCMD_LEFT_SKILL_ON_UNIT = 0x06;
inline constexpr std::uint8_t CCMD_LEFT_SKILL_ON_UNIT_B = 0x07;
inline constexpr std::uint8_t CCMD_LEFT_SKILL_AT_XY_HOLD = 0x08;
inline constexpr std::uint8_t CCMD_LEFT_SKILL_ON_UNIT_HOLD = 0x09;
inline constexpr std::uint8_t CCMD_LEFT_SKILL_ON_UNIT_B_HOLD = 0x0A;
inline constexpr std::uint8_t CCMD_NO_OP_0B = 0x0B;
inline constexpr std::uint8_t CCMD_RIGHT_SKILL_AT_XY = 0x0C;
inline constexpr std::uint8_t CCMD_RIGHT_SKILL_ON_UNIT = 0x0D;
inline constexpr std::uint8_t CCMD_RIGHT_SKILL_ON_UNIT_B = 0x0E;
inline constexpr std::uint8_t CCMD_RIGHT_SKILL_AT_XY_HOLD = 0x0F;
inline constexpr std::uint8_t CCMD_RIGHT_SKILL_ON_UNIT_HOLD = 0x10;
inline constexpr std::uint8_t CCMD_RIGHT_SKILL_ON_UNIT_B_HOLD = 0x11;
inline constexpr std::uint8_t CCMD_CLEAR_STATE_12 = 0x12;
inline constexpr std::uint8_t CCMD_INTERACT = 0x13;
inline constexpr std::uint8_t CCMD_OVERHEAD_CHAT = 0x14;
inline constexpr std::uint8_t CCMD_CHAT_MESSAGE = 0x15;
inline constexpr std::uint8_t CCMD_INTERACT_EX = 0x16;
inline constexpr std::uint8_t CCMD_DROP_CURSOR_ITEM = 0x17;
inline constexpr std::uint8_t CCMD_PUT_IN_GRID = 0x18;
inline constexpr std::uint8_t CCMD_PICK_FROM_GRID = 0x19;
inline constexpr std::uint8_t CCMD_EQUIP_ITEM = 0x1A;
inline constexpr std::uint8_t CCMD_EQUIP_ITEM_B = 0x1B;
inline constexpr std::uint8_t CCMD_UNEQUIP_ITEM = 0x1C;
inline constexpr std::uint8_t CCMD_SWAP_EQUIPPED_ITEM = 0x1D;
inline constexpr std::uint8_t CCMD_SWAP_EQUIPPED_ITEM_B = 0x1E;
inline constexpr std::uint8_t CCMD_SWAP_GRID_ITEM = 0x1F;
inline constexpr std::uint8_t CCMD_USE_ITEM = 0x20;
inline constexpr std::uint8_t CCMD_STACK_ITEM = 0x21;
inline constexpr std::uint8_t CCMD_ITEM_CMD_22 = 0x22;
inline constexpr std::uint8_t CCMD_PUT_IN_BELT = 0x23;
inline constexpr std::uint8_t CCMD_TAKE_FROM_BELT = 0x24;
inline constexpr std::uint8_t CCMD_SWAP_BELT_ITEM = 0x25;
inline constexpr std::uint8_t CCMD_USE_BELT_ITEM = 0x26;
inline constexpr std::uint8_t CCMD_APPLY_ITEM_TO_ITEM = 0x27;
inline constexpr std::uint8_t CCMD_INSERT_SOCKET = 0x28;
inline constexpr std::uint8_t CCMD_ITEM_CMD_29 = 0x29;
inline constexpr std::uint8_t CCMD_ITEM_CMD_2A = 0x2A; // into the cube's grid
inline constexpr std::uint8_t CCMD_REFUSED_2C = 0x2C;
inline constexpr std::uint8_t CCMD_REFUSED_2D = 0x2D;
inline constexpr std::uint8_t CCMD_NO_OP_2E = 0x2E;
inline constexpr std::uint8_t CCMD_NPC_INIT = 0x2F;
inline constexpr std::uint8_t CCMD_NPC_CANCEL = 0x30;
inline constexpr std::uint8_t CCMD_QUEST_MESSAGE = 0x31;
inline constexpr std::uint8_t CCMD_NPC_BUY = 0x32;
inline constexpr std::uint8_t CCMD_NPC_SELL = 0x33;
inline constexpr std::uint8_t CCMD_NPC_IDENTIFY_ALL = 0x34;
inline constexpr std::uint8_t CCMD_NPC_REPAIR = 0x35;
inline constexpr std::uint8_t CCMD_NPC_HIRE = 0x36;
inline constexpr std::uint8_t CCMD_IDENTIFY_ITEM = 0x37;
inline constexpr std::uint8_t CCMD_NPC_MENU_ACTION = 0x38;
inline constexpr std::uint8_t CCMD_REFUSED_39 = 0x39;
inline constexpr std::uint8_t CCMD_ADD_STAT_POINT = 0x3A;
inline constexpr std::uint8_t CCMD_ADD_SKILL_POINT = 0x3B;
inline constexpr std::uint8_t CCMD_SELECT_SKILL = 0x3C;
inline constexpr std::uint8_t CCMD_TARGET_OBJECT = 0x3D;
inline constexpr std::uint8_t CCMD_UNIT_ACTION_3E = 0x3E;
inline constexpr std::uint8_t CCMD_PLAYER_SOUND = 0x3F;
inline constexpr std::uint8_t CCMD_REQUEST_QUEST_INFO = 0x40;
inline constexpr std::uint8_t CCMD_REVIVE = 0x41;
inline constexpr std::uint8_t CCMD_NO_OP_42 = 0x42;
inline constexpr std::uint8_t CCMD_NO_OP_43 = 0x43;
inline constexpr std::uint8_t CCMD_USE_ITEM_ACTION = 0x44;
inline constexpr std::uint8_t CCMD_REFUSED_45 = 0x45;
inline constexpr std::uint8_t CCMD_HIRELING_ACT_ON_UNIT = 0x46;
inline constexpr std::uint8_t CCMD_HIRELING_MOVE_TO = 0x47;
inline constexpr std::uint8_t CCMD_MOVIE_DONE = 0x48;
inline constexpr std::uint8_t CCMD_WAYPOINT_TRAVEL = 0x49;
inline constexpr std::uint8_t CCMD_REQUEST_UNIT_UPDATE = 0x4B;
inline constexpr std::uint8_t CCMD_ITEM_CMD_4C = 0x4C;
inline constexpr std::uint8_t CCMD_NPC_MENU_CHOICE = 0x4D;
inline constexpr std::uint8_t CCMD_TRADE_ACTION = 0x4F;
inline constexpr std::uint8_t CCMD_MOVE_GOLD = 0x50;
inline constexpr std::uint8_t CCMD_SET_SKILL_HOTKEY = 0x51;
inline constexpr std::uint8_t CCMD_REFUSED_52 = 0x52;
inline constexpr std::uint8_t CCMD_START_RUNNING = 0x53;
inline constexpr std::uint8_t CCMD_STOP_RUNNING = 0x54;
inline constexpr std::uint8_t CCMD_QUEST_LOG_VIEWED = 0x58;
inline constexpr std::uint8_t CCMD_UNIT_MOVE_REQUEST = 0x59;
inline constexpr std::uint8_t CCMD_PARTY_RELATION = 0x5D;
inline constexpr std::uint8_t CCMD_PARTY_ACTION = 0x5E;
inline constexpr std::uint8_t CCMD_RESYNC_POSITION = 0x5F;
inline constexpr std::uint8_t CCMD_SWITCH_WEAPONS = 0x60;
inline constexpr std::uint8_t CCMD_HIRELING_EQUIP = 0x61;
inline constexpr std::uint8_t CCMD_NPC_REVIVE_HIRELING = 0x62;
inline constexpr std::uint8_t CCMD_MOVE_ITEM_TO_BELT = 0x63;
inline constexpr std::uint8_t CCMD_NO_OP_66 = 0x66;
// Rows of the command table: one per game command id, 0x00 included (it has no handler).
inline constexpr int CCMD_COUNT = 0x67;

// Field limits of the chat commands: an overhead line's packet size.
inline constexpr int CCMD_OVERHEAD_MIN = 4;
inline constexpr int CCMD_OVERHEAD_MAX = 275;

// Host and system messages (the transport queues them apart from game commands).
inline constexpr std::uint8_t CCMD_SYS_CREATE_GAME = 0x67;
inline constexpr std::uint8_t CCMD_SYS_JOIN_GAME = 0x68;
inline constexpr std::uint8_t CCMD_SYS_LEAVE_GAME = 0x69;
inline constexpr std::uint8_t CCMD_SYS_GAME_INFO_REQUEST = 0x6A;
inline constexpr std::uint8_t CCMD_SYS_PLAYER_READY = 0x6B;
inline constexpr std::uint8_t CCMD_SYS_SAVE_CHUNK = 0x6C;
inline constexpr std::uint8_t CCMD_SYS_PING = 0x6D;
inline constexpr std::uint8_t CCMD_SYS_REMOVE_CLIENT = 0x6E;
inline constexpr int CCMD_SYS_CREATE_GAME_SIZE = 46;
inline constexpr int CCMD_SYS_JOIN_GAME_SIZE = 37;
inline constexpr int CCMD_SYS_PING_SIZE = 13;
inline constexpr int CCMD_SYS_SAVE_CHUNK_HEADER = 6;
// The version a join names; the server refuses others.
inline constexpr std::uint32_t CLIENT_VERSION = 14;
