// The fields of messages both ends read the same way: the game types and options a create
// names, the chat types and limits of a chat line, the item messages' heads, sizes, flags and
// actions (the item's stream follows the head), player events and trade actions.
#pragma once

#include <cstdint>

// Game types a create names and the server keeps, and the options of a create.
inline constexpr std::uint8_t GAME_TYPE_OTHER = 0;
inline constexpr std::uint8_t GAME_TYPE_HOSTED_OWNER = 1;
inline constexpr std::uint8_t GAME_TYPE_HOSTED = 2;
inline constexpr std::uint8_t GAME_TYPE_SINGLE = 3;
inline constexpr std::uint32_t GAME_OPTION_EXPANSION = 1u << 20;
inline constexpr std::uint32_t GAME_OPTION_LADDER = 1u << 21;

// Chat types of 0x26.
inline constexpr std::uint8_t CHAT_TYPE_NORMAL = 1;
inline constexpr std::uint8_t CHAT_TYPE_WHISPER = 2;
inline constexpr std::uint8_t CHAT_TYPE_OVERHEAD = 5;
inline constexpr std::uint8_t CHAT_TYPE_WHISPER_ECHO = 6;
// A chat line's fields; the name keeps at most 15 characters and the text 255.
inline constexpr int CHAT_NAME_MAX = 15;
inline constexpr int CHAT_LINE_MAX = 255;

// Item messages: the head before the item stream, and the largest streams that fit.
inline constexpr std::uint32_t ITEM_ACTION_WORLD_HEAD = 8;
inline constexpr std::uint32_t ITEM_ACTION_OWNED_HEAD = 13;
// The whole message stays below 253 bytes.
inline constexpr std::uint32_t ITEM_ACTION_WORLD_STREAM_MAX = 244;
inline constexpr std::uint32_t ITEM_ACTION_OWNED_STREAM_MAX = 239;
inline constexpr std::uint32_t ITEM_CURSOR_UPDATE_SIZE = 8;
inline constexpr std::uint32_t ITEM_UNIT_REF_SIZE = 6;
inline constexpr std::uint32_t ITEM_UNIT_REFRESH_SIZE = 11;
inline constexpr std::uint32_t ITEM_OWNER_UPDATE_SIZE = 18;
inline constexpr std::uint32_t UPDATE_ITEM_STAT_AREA = 32;
// Extra flags of the item-action messages.
inline constexpr std::uint32_t ITEM_EXTRA_SOCKETED = 0x08; // added to each socketed item sent
inline constexpr std::uint32_t ITEM_EXTRA_LEAVING = 0x20;  // the item leaves its holder; sent alone
// What happened to the item, byte 1 of 0x9C and 0x9D.
enum ItemAction : std::uint8_t
{
    ITEM_ACTION_IN_VIEW = 0,
    ITEM_ACTION_DROP_SELF = 1,
    ITEM_ACTION_DROPPED = 2,
    ITEM_ACTION_ON_FLOOR = 3,
    ITEM_ACTION_PLACED = 4,
    ITEM_ACTION_TAKEN = 5,
    ITEM_ACTION_EQUIPPED = 6,
    ITEM_ACTION_SWAPPED_ON = 7,
    ITEM_ACTION_UNEQUIPPED = 8,
    ITEM_ACTION_SWAPPED_OFF = 9,
    ITEM_ACTION_CURSOR_DROP = 10,
    ITEM_ACTION_STORE = 11,
    ITEM_ACTION_STORE_PAGE = 12,
    ITEM_ACTION_QUIET = 13,
    ITEM_ACTION_UPDATE = 14,
    ITEM_ACTION_BELT_MOVE = 15,
    ITEM_ACTION_GRID_MOVE = 16,
    ITEM_ACTION_REQS = 17,
    ITEM_ACTION_ON_CURSOR = 18,
    ITEM_ACTION_SOCKETED = 19,
    ITEM_ACTION_AUTO_EQUIP = 20,
    ITEM_ACTION_REFRESH = 21,
    ITEM_ACTION_NEW_OWNED = 22,
    ITEM_ACTION_MERCENARY = 23,
};

// Player events (byte 1 of 0x5A) both ends know.
inline constexpr std::uint8_t PLAYER_EVENT_NO_SUCH_PLAYER = 4;
inline constexpr std::uint8_t PLAYER_EVENT_PARTY = 7;
inline constexpr std::uint8_t PLAYER_EVENT_WHISPER_REFUSED = 13;
inline constexpr std::uint8_t PLAYER_EVENT_REFUSED = 14;
inline constexpr std::uint8_t PLAYER_EVENT_HOSTILE_TOO_SOON = 16;
// Player events of a refused trade request or move.
inline constexpr std::uint8_t PLAYER_EVENT_TRADE_BUSY = 8;
inline constexpr std::uint8_t PLAYER_EVENT_TRADE_TOO_SOON = 9;
inline constexpr std::uint8_t PLAYER_EVENT_TRADE_CUBE_FULL = 10;

// Trade actions of the trade command (0x4F) and its notices.
enum TradeAction : std::uint32_t
{
    TRADEACT_LEAVE = 2,
    TRADEACT_OPEN = 3,
    TRADEACT_ACCEPT = 4,
    TRADEACT_UNACCEPT = 7,
    TRADEACT_GOLD = 8,
    TRADEACT_STASH_CLOSE = 18,
    TRADEACT_STASH_TAKE = 19,
    TRADEACT_STASH_PUT = 20,
    TRADEACT_CUBE_CLOSE = 23,
    TRADEACT_CUBE_TRANSMUTE = 24,
};
