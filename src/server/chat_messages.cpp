// Chat and player-event messages, written field by field. Chat text is copied as bytes
// and never formatted.
#include "server/chat_messages.h"

#include <cstring>

#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/message_blocks.h"

namespace
{
// The length of a string within its field, at most limit characters.
std::size_t sBounded(const char* s, std::size_t field, std::size_t limit)
{
    std::size_t n = 0;
    while (n < field && n < limit && s[n])
        ++n;
    return n;
}
} // namespace

void SCmdSendChatText(GameClient* client, ChatMessageRecord* record)
{
    if (!client || !record)
        return;
    record->text[sizeof record->text - 1] = 0;
    const std::size_t name = sBounded(record->name, sizeof record->name, CHAT_NAME_MAX);
    const std::size_t text = sBounded(record->text, sizeof record->text, CHAT_LINE_MAX);
    std::uint8_t m[CHAT_RECORD_SIZE] = {};
    std::memcpy(m, record->head, 4);
    m[0] = SCMD_CHAT_TEXT;
    WriteLe32(m + 4, record->unitId);
    m[8] = record->colour;
    m[9] = record->level;
    std::memcpy(m + 10, record->name, name);
    m[10 + name] = 0;
    std::memcpy(m + 11 + name, record->text, text);
    m[11 + name + text] = 0;
    SCmdQueueMessage(client, m, static_cast<std::uint32_t>(name + text + 12));
}

void PlrMsgSendSystemText(SGAMEDATA* game, const char* text, std::uint8_t colour)
{
    if (!game || !text)
        return;
    ChatMessageRecord r{};
    r.head[1] = CHAT_TYPE_NORMAL;
    r.head[3] = 2;
    r.colour = colour;
    std::memcpy(r.text, text, sBounded(text, sizeof r.text, CHAT_LINE_MAX));
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdSendChatText(c, &r);
}

void SCmdSendPlayerEvent(GameClient* client, const PlayerEventRecord& record)
{
    if (!client)
        return;
    std::uint8_t m[SCMD_PLAYER_EVENT_SIZE] = {SCMD_PLAYER_EVENT, record.event, record.subCode};
    WriteLe32(m + 3, record.unitId);
    m[7] = record.code;
    std::memcpy(m + 8, record.name, sBounded(record.name, sizeof record.name, 15));
    std::memcpy(m + 24, record.second, sizeof record.second);
    SCmdQueueMessage(client, m, sizeof m);
}

void PlrMsgBroadcastPlayerEventRecord(SGAMEDATA* game, const PlayerEventRecord& record)
{
    if (!game || !std::memchr(record.name, 0, sizeof record.name))
        return;
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdSendPlayerEvent(c, record);
}

void PlrMsgSendRefusedNotice(SGAMEDATA*, GameClient* client)
{
    PlayerEventRecord r{};
    r.event = PLAYER_EVENT_REFUSED;
    r.subCode = 1;
    SCmdSendPlayerEvent(client, r);
}
