// Chat and player-event messages to clients: chat lines and whispers (0x26), system text,
// and the player-event record (0x5A) that carries party, hostility and whisper notices.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"
#include "proto/message_fields.h"

struct SGAMEDATA;
struct GameClient;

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
