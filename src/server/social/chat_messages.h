// Chat and player-event messages to clients: chat lines and whispers (0x26), system text,
// and the player-event record (0x5A) that carries party, hostility and whisper notices.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;

inline constexpr std::uint8_t SCMD_CHAT_TEXT = 0x26;
inline constexpr int SCMD_PLAYER_EVENT_SIZE = 40;

// Chat types of 0x26.
inline constexpr std::uint8_t CHAT_TYPE_NORMAL = 1;
inline constexpr std::uint8_t CHAT_TYPE_WHISPER = 2;
inline constexpr std::uint8_t CHAT_TYPE_OVERHEAD = 5;
inline constexpr std::uint8_t CHAT_TYPE_WHISPER_ECHO = 6;

// A chat line's fields; the name keeps at most 15 characters and the text 255.
inline constexpr int CHAT_NAME_MAX = 15;
inline constexpr int CHAT_LINE_MAX = 255;
inline constexpr int CHAT_RECORD_SIZE = 282;

// The prepared form of 0x26.
struct ChatMessageRecord
{
    std::uint8_t head[4]; // id, chat type, chat byte, unit type (2 for chat)
    std::uint32_t unitId;
    std::uint8_t colour;
    std::uint8_t level;
    char name[16];
    char text[256];
};

// Player events (byte 1 of 0x5A) that this code sends.
inline constexpr std::uint8_t PLAYER_EVENT_NO_SUCH_PLAYER = 4;
inline constexpr std::uint8_t PLAYER_EVENT_PARTY = 7;
inline constexpr std::uint8_t PLAYER_EVENT_WHISPER_REFUSED = 13;
inline constexpr std::uint8_t PLAYER_EVENT_REFUSED = 14;
inline constexpr std::uint8_t PLAYER_EVENT_HOSTILE_TOO_SOON = 16;

struct PlayerEventRecord
{
    std::uint8_t event;
    std::uint8_t subCode;
    std::uint32_t unitId;
    std::uint8_t code; // unit type or code
    char name[16];
    std::uint8_t second[16]; // a second name, or a u16 index
};

// The text and name are cut at their limits and always end with their terminator.
void SCmdSendChatText(GameClient* client, ChatMessageRecord* record);
// Type 1 with no name to every in-game client.
void PlrMsgSendSystemText(SGAMEDATA* game, const char* text, std::uint8_t colour);
void SCmdSendPlayerEvent(GameClient* client, const PlayerEventRecord& record);
// To every in-game client, only when the name holds its terminator within 16 bytes.
void PlrMsgBroadcastPlayerEventRecord(SGAMEDATA* game, const PlayerEventRecord& record);
void PlrMsgSendRefusedNotice(SGAMEDATA* game, GameClient* client);
