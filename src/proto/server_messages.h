// The ids of every message the server sends a client, with the fixed sizes its builders
// fill; the transport's length table measures each (a size here is that table's entry, by
// name). The ids the transport itself looks at (0x8F, 0xAF, 0xB0) are its own and come with it.
#pragma once

#include <cstdint>

#include "net/net_core.h"

// Game flow, rooms and units coming into view, the roster and the system messages of a join.
inline constexpr std::uint8_t SCMD_GAME_LOADING = 0x00;
// The value is the message's first byte: ProtoServerFixedLength measures an id by handing the
// transport that one byte alone. Changing a number therefore also changes which length entry
// applies.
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
// Ids count per direction. The trade command a client sends is 0x4F as well, and the two do not
// clash because server and client messages are measured by separate functions.
inline constexpr std::uint8_t SCMD_NPC_MENU_DONE = 0x4F;
inline constexpr std::uint8_t SCMD_ADD_OBJECT = 0x51;
inline constexpr std::uint8_t SCMD_ENV_TIME = 0x53;
inline constexpr std::uint8_t SCMD_ADD_PLAYER = 0x59;
// Byte 1 holds the event, one of the PLAYER_EVENT_ values. For event 7 byte 2 is the colour and
// byte 7 the code that PartyNoticeOf looks up.
inline constexpr std::uint8_t SCMD_PLAYER_EVENT = 0x5A;
inline constexpr std::uint8_t SCMD_QUEST_STATE = 0x5D;
// Ids are grouped by subject and not sorted, so compare a new one with the whole list; two
// constants of equal value compile without complaint.
inline constexpr std::uint8_t SCMD_QUEST_FLAGS = 0x28;
inline constexpr std::uint8_t SCMD_GAME_QUEST_FLAGS = 0x29;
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
// Varies in length, so it has no size constant here. The head takes 13 bytes with the id (1 + 4 +
// 2 + 2 + 2 + 1 + 1), and its last byte names the length of head and stream together.
inline constexpr std::uint8_t SCMD_ADD_MONSTER = 0xAC;
inline constexpr std::uint8_t SCMD_SYS_GAME_INFO = 0xB2;
inline constexpr std::uint8_t SCMD_SYS_JOIN_ERROR = 0xB4;

// Equipment.
// Sent to the player's client after its weapon sets traded places.
inline constexpr std::uint8_t SCMD_WEAPON_SWITCH = 0x97;

// Items.
inline constexpr std::uint8_t SCMD_UPDATE_ITEM_STAT = 0x3E;
inline constexpr std::uint8_t SCMD_ITEM_CURSOR_UPDATE = 0x3F;
inline constexpr std::uint8_t SCMD_CLEAR_CURSOR_ITEM = 0x42;
inline constexpr std::uint8_t SCMD_UNIT_REFRESH_A = 0x47;
inline constexpr std::uint8_t SCMD_UNIT_REFRESH_B = 0x48;
inline constexpr std::uint8_t SCMD_ITEM_CONSUMED = 0x7C;
inline constexpr std::uint8_t SCMD_ITEM_OWNER_UPDATE = 0x7D;
// The 8-byte head and a stream of at most 244 bytes make 252, just under the limit of 253.
inline constexpr std::uint8_t SCMD_ITEM_ACTION_WORLD = 0x9C;
// The head is five bytes longer than the world form's, so the stream limit is five lower: 13 + 239
// is again 252.
inline constexpr std::uint8_t SCMD_ITEM_ACTION_OWNED = 0x9D;

// Missiles.
inline constexpr std::uint8_t SCMD_ADD_MISSILE = 0x73;
// Unsigned, like the waypoint menu's size, while the other sizes here are int; comparing the two
// kinds converts the int to unsigned.
inline constexpr std::uint32_t SCMD_ADD_MISSILE_SIZE = 32;

// Unit modes and movement (players 0x0C-0x10, monsters 0x67-0x6D) and casts.
inline constexpr std::uint8_t SCMD_UNIT_MODE_BYTES = 0x0C;
// ProtoUnitModeToXY carries no id of its own because several ids share the form; the sender has to
// supply this one.
inline constexpr std::uint8_t SCMD_UNIT_MODE_TO_XY = 0x0D;
inline constexpr std::uint8_t SCMD_UNIT_MODE_TO_UNIT = 0x0E;
// Not the plain point form with a tail: the life byte is gone and the current x and y stand in its
// place, so the two need separate records.
inline constexpr std::uint8_t SCMD_UNIT_MODE_TO_XY_RESYNC = 0x0F;
inline constexpr std::uint8_t SCMD_UNIT_MODE_TO_UNIT_RESYNC = 0x10;
// Its record holds the skill in 16 bits, whereas the cast at a point uses 32, so the fields after
// the skill sit at different offsets.
inline constexpr std::uint8_t SCMD_UNIT_CAST_ON_UNIT = 0x4C;
inline constexpr std::uint8_t SCMD_UNIT_CAST_AT_XY = 0x4D;
// Uses the same record as SCMD_UNIT_CAST_ON_UNIT; the id alone tells a queued cast from the other.
inline constexpr std::uint8_t SCMD_SKILL_CAST_ON_UNIT = 0x99;
inline constexpr std::uint8_t SCMD_SKILL_CAST_AT_XY = 0x9A;
inline constexpr std::uint8_t SCMD_MONSTER_PATH_TO_XY = 0x67;
// The target's type and id, five bytes, come before the parameter and not at the end, so this
// cannot be read as the point form with extra bytes.
inline constexpr std::uint8_t SCMD_MONSTER_PATH_TO_UNIT = 0x68;
inline constexpr std::uint8_t SCMD_MONSTER_MODE_TO_XY = 0x69;
inline constexpr std::uint8_t SCMD_MONSTER_MODE_TO_UNIT = 0x6A;
inline constexpr std::uint8_t SCMD_MONSTER_MODE_TO_XY_RESYNC = 0x6B;
inline constexpr std::uint8_t SCMD_MONSTER_MODE_TO_UNIT_RESYNC = 0x6C;
// Has no event byte, unlike the other monster mode records: id, monster, x, y and life make 10
// bytes.
inline constexpr std::uint8_t SCMD_MONSTER_MODE7 = 0x6D;

// Monsters.
inline constexpr std::uint8_t SCMD_MONSTER_ATTRIBUTES = 0x57;

// Objects.
inline constexpr std::uint8_t SCMD_USE_ITEM_UI = 0x58;

// Waypoints.
inline constexpr std::uint8_t SCMD_WAYPOINT_MENU = 0x63;
inline constexpr std::uint8_t SCMD_NPC_SIGNAL = 0x8A;
inline constexpr std::uint32_t SCMD_WAYPOINT_MENU_SIZE = 21;

// Pets and hirelings.
inline constexpr std::uint8_t SCMD_PET_INFO = 0x7A;
// Has no added byte, so unlike SCMD_PET_INFO it cannot take a pet out of the roster.
inline constexpr std::uint8_t SCMD_ADD_PET = 0x81;
inline constexpr std::uint8_t SCMD_NPC_MERCHANT_VALUE = 0x9B;

// NPC menus.
inline constexpr std::uint8_t SCMD_NPC_MENU_OPEN = 0x62;

// The character file sent back in chunks.
inline constexpr std::uint8_t SCMD_SYS_CHAR_FILE_CHUNK = 0xB3;

// Chat and player events.
inline constexpr std::uint8_t SCMD_CHAT_TEXT = 0x26;
// A unit's overhead text by string id: unit type, id, then the speech block.
inline constexpr std::uint8_t SCMD_OVERHEAD_TEXT = 0x27;
inline constexpr int SCMD_OVERHEAD_TEXT_SIZE = 40;
inline constexpr int SCMD_PLAYER_EVENT_SIZE = 40;

// Parties.
inline constexpr std::uint8_t SCMD_PARTY_MEMBER_UPDATE = 0x7F;
inline constexpr std::uint8_t SCMD_ASSIGN_PLAYER_TO_PARTY = 0x8D;
inline constexpr std::uint8_t SCMD_PARTY_MEMBER_POSITION = 0x90;
inline constexpr int SCMD_PARTY_MEMBER_UPDATE_SIZE = 10;
// A size counts the id byte, so 7 leaves six bytes of fields.
inline constexpr int SCMD_ASSIGN_PLAYER_TO_PARTY_SIZE = 7;
inline constexpr int SCMD_PARTY_MEMBER_POSITION_SIZE = 13;

// Relations between players.
inline constexpr std::uint8_t SCMD_PLAYER_PARTY_STATE = 0x8B;
inline constexpr std::uint8_t SCMD_PLAYER_RELATION = 0x8C;
inline constexpr int SCMD_PLAYER_PARTY_STATE_SIZE = 6;
inline constexpr int SCMD_PLAYER_RELATION_SIZE = 11;

// Stats, skills, sounds and status.
inline constexpr std::uint8_t SCMD_UNIT_OVERLAY = 0x11;
inline constexpr std::uint8_t SCMD_PLAYER_STATUS_PACKED = 0x18;
inline constexpr std::uint8_t SCMD_STAT14_ADD_BYTE = 0x19;
inline constexpr std::uint8_t SCMD_STAT13_ADD_BYTE = 0x1A;
inline constexpr std::uint8_t SCMD_STAT13_ADD_WORD = 0x1B;
inline constexpr std::uint8_t SCMD_STAT13_SET_DWORD = 0x1C;
inline constexpr std::uint8_t SCMD_PLAYER_STAT_BYTE = 0x1D;
inline constexpr std::uint8_t SCMD_PLAYER_STAT_WORD = 0x1E;
inline constexpr std::uint8_t SCMD_PLAYER_STAT_DWORD = 0x1F;
inline constexpr std::uint8_t SCMD_SET_PLAYER_STAT = 0x20;
inline constexpr std::uint8_t SCMD_SET_UNIT_SKILL = 0x21;
inline constexpr std::uint8_t SCMD_SET_SKILL_QUANTITY = 0x22;
inline constexpr std::uint8_t SCMD_SET_ACTIVE_SKILL = 0x23;
inline constexpr std::uint8_t SCMD_UNIT_PLAY_SOUND = 0x2C;
inline constexpr std::uint8_t SCMD_BASE_SKILL_LIST = 0x94;
inline constexpr std::uint8_t SCMD_PLAYER_STATUS_PACKED2 = 0x95;
inline constexpr std::uint8_t SCMD_PLAYER_STAMINA_PACKED = 0x96;
inline constexpr std::uint8_t SCMD_UNIT_STAT_BYTE = 0x9E;
inline constexpr std::uint8_t SCMD_UNIT_STAT_WORD = 0x9F;
inline constexpr std::uint8_t SCMD_UNIT_STAT_DWORD = 0xA0;
inline constexpr std::uint8_t SCMD_UNIT_STAT_BYTE_ALT = 0xA1;
inline constexpr std::uint8_t SCMD_UNIT_STAT_WORD_ALT = 0xA2;
inline constexpr std::uint8_t SCMD_SKILL_MISSILE_EFFECT = 0xA3;
// Carries just a 16-bit monster class and names no unit, so it can be sent before any monster of
// that class arrives.
inline constexpr std::uint8_t SCMD_PRELOAD_MONSTER = 0xA4;
inline constexpr std::uint8_t SCMD_SKILL_EVENT = 0xA5;
inline constexpr std::uint8_t SCMD_UNIT_LIFE = 0xAB;

// Hirelings and game events.
inline constexpr std::uint8_t SCMD_NPC_HIRE_INFO = 0x4E;
inline constexpr std::uint8_t SCMD_GAME_EVENT = 0x50;

// Quests: the quest log's answer, the table of open quests, an event code and the town NPCs met.
inline constexpr std::uint8_t SCMD_QUEST_LOG_INFO = 0x52;
inline constexpr int SCMD_QUEST_LOG_INFO_SIZE = 42;
inline constexpr std::uint8_t SCMD_EVENT_STATE_ARRAY = 0x5E;
inline constexpr int SCMD_EVENT_STATE_ARRAY_SIZE = 38;
inline constexpr std::uint8_t SCMD_EVENT_NOTIFY = 0x89;
inline constexpr std::uint8_t SCMD_NPC_INFO = 0x91;
inline constexpr int SCMD_NPC_INFO_SIZE = 26;
inline constexpr std::uint8_t SCMD_PLAY_MOVIE = 0x61;

// Stores.
inline constexpr std::uint8_t SCMD_NPC_TRANSACTION = 0x2A;
// Matches ProtoNpcTransaction: id, kind and result take 3 bytes, the unused pad 4, the unit id 4
// and the gold 4. The pad has to be sent, or the unit id and gold would move.
inline constexpr int SCMD_NPC_TRANSACTION_SIZE = 15;

// Trade.
inline constexpr std::uint8_t SCMD_TRADE_ACTION = 0x77;
// Six bytes: the id, one for the side and four for the amount.
inline constexpr std::uint8_t SCMD_TRADE_GOLD = 0x79;
inline constexpr std::uint8_t SCMD_TRADE_REQUEST = 0x78;
// The id byte, a name field of 16 bytes and the other player's 4-byte id: 1 + 16 + 4.
inline constexpr int SCMD_TRADE_REQUEST_SIZE = 21;

// Unit positions.
inline constexpr std::uint8_t SCMD_UNIT_SET_POSITION = 0x15;

// Unit states.
inline constexpr std::uint8_t SCMD_UNIT_STATE_SET = 0xA7;
// Needs a form of its own, since ProtoUnitState ends at the state and has no place for stats.
inline constexpr std::uint8_t SCMD_UNIT_STATE_WITH_STATS = 0xA8;
// Shares the 7-byte ProtoUnitState with SCMD_UNIT_STATE_SET. The bytes after the id look the same
// for both, so sending the wrong id turns an end into a set.
inline constexpr std::uint8_t SCMD_UNIT_STATE_END = 0xA9;
inline constexpr std::uint8_t SCMD_UNIT_STATE_LIST = 0xAA;
