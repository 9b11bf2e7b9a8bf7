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
// The party notices (event 7): the code at byte 7 says what happened, the byte at 2 is the
// colour the server sends with it; the client shows the code's string, the acting player's
// name before it, after it, or put into it. One table for both ends.
enum PartyNotice : std::uint8_t
{
    PARTY_NOTICE_LOOT_ON_HIS = 1,
    PARTY_NOTICE_LOOT_ON_HERS = 2, // a player of class 0, 1 or 6
    PARTY_NOTICE_HOSTILE = 3,
    PARTY_NOTICE_PEACE = 4,
    PARTY_NOTICE_INVITED = 5,
    PARTY_NOTICE_INVITE_CANCELLED = 6,
    PARTY_NOTICE_MEMBER_JOINED = 7,
    PARTY_NOTICE_JOINED = 8, // the player joined the named player's party
    PARTY_NOTICE_LEFT = 9,
    PARTY_NOTICE_LOOT_OFF_HIS = 10,
    PARTY_NOTICE_LOOT_OFF_HERS = 11,
};
enum PartyNoticeForm : std::uint8_t
{
    PARTY_NOTICE_FORMATTED, // the string formats the name
    PARTY_NOTICE_NAME_FIRST,
    PARTY_NOTICE_NAME_LAST,
};
struct PartyNoticeRow
{
    std::uint8_t code;
    std::uint16_t stringId;
    PartyNoticeForm form;
    std::uint8_t colour;
    bool shownToSquelched; // hostility is told even to a player who ignores the other
    bool sound;
};
inline constexpr PartyNoticeRow PARTY_NOTICES[] = {
    {PARTY_NOTICE_LOOT_ON_HIS, 10106, PARTY_NOTICE_FORMATTED, 4, false, false},
    {PARTY_NOTICE_LOOT_ON_HERS, 10107, PARTY_NOTICE_FORMATTED, 4, false, false},
    {PARTY_NOTICE_HOSTILE, 4026, PARTY_NOTICE_NAME_FIRST, 8, true, true},
    {PARTY_NOTICE_PEACE, 4027, PARTY_NOTICE_NAME_FIRST, 0, true, false},
    {PARTY_NOTICE_INVITED, 4028, PARTY_NOTICE_NAME_FIRST, 2, false, false},
    {PARTY_NOTICE_INVITE_CANCELLED, 4029, PARTY_NOTICE_NAME_FIRST, 9, false, false},
    {PARTY_NOTICE_MEMBER_JOINED, 4030, PARTY_NOTICE_NAME_FIRST, 2, false, false},
    {PARTY_NOTICE_JOINED, 4031, PARTY_NOTICE_NAME_LAST, 2, false, false},
    {PARTY_NOTICE_LEFT, 4032, PARTY_NOTICE_NAME_FIRST, 9, false, false},
    {PARTY_NOTICE_LOOT_OFF_HIS, 10108, PARTY_NOTICE_FORMATTED, 9, false, false},
    {PARTY_NOTICE_LOOT_OFF_HERS, 10109, PARTY_NOTICE_FORMATTED, 9, false, false},
};
// The row of a code; null for a code no notice has.
constexpr const PartyNoticeRow* PartyNoticeOf(std::uint8_t code)
{
    for (const PartyNoticeRow& r : PARTY_NOTICES)
        if (r.code == code)
            return &r;
    return nullptr;
}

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
