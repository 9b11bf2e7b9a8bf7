// Chat and player-event messages, written field by field. Chat text is copied as bytes
// and never formatted.
#include "server/chat_messages.h"

#include <cstring>
#include <string_view>

#include "proto/chat_fields.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/message_blocks.h"

namespace
{
// The length of a string within its field, at most limit characters.
std::size_t sBounded(const char* s, std::size_t field, std::size_t limit)
{
    // Both range tests stand before s[n], so nothing past the field is read when the text has no
    // terminator.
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
    // The caller's record is changed here: its last text byte becomes a terminator. The name may
    // fill its 16 bytes without one, so sBounded has to cut it.
    record->text[sizeof record->text - 1] = 0;
    const std::size_t name = sBounded(record->name, sizeof record->name, CHAT_NAME_MAX);
    const std::size_t text = sBounded(record->text, sizeof record->text, CHAT_LINE_MAX);
    const auto head = ProtoEncode(ProtoChatHead{record->head[1], record->head[2], record->head[3], record->unitId,
                                                record->colour, record->level});
    // The zeroed buffer supplies both terminators, as the copies below bring none. A name of 3
    // characters and a text of 2 take 3 + 1 + 2 + 1 = 7 bytes after the head.
    std::uint8_t m[CHAT_RECORD_SIZE] = {};
    std::memcpy(m, head.data(), head.size());
    std::memcpy(m + head.size(), record->name, name);
    std::memcpy(m + head.size() + name + 1, record->text, text);
    SCmdQueueMessage(client, m, static_cast<std::uint32_t>(head.size() + name + 1 + text + 1));
}

void PlrMsgSendSystemText(SGAMEDATA* game, const char* text, std::uint8_t colour)
{
    if (!game || !text)
        return;
    ChatMessageRecord r{};
    r.head[1] = CHAT_TYPE_NORMAL;
    r.head[3] = 2;
    r.colour = colour;
    // The size given is the destination's, so a longer line is cut; the source must be terminated
    // or at least that long. The zeroed record ends the copy.
    std::memcpy(r.text, text, sBounded(text, sizeof r.text, CHAT_LINE_MAX));
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdSendChatText(c, &r);
}

void SCmdSendPlayerEvent(GameClient* client, const PlayerEventRecord& record)
{
    if (!client)
        return;
    ProtoPlayerEvent m{record.event, record.subCode, record.unitId, record.code, {}, {}};
    m.name.Set(std::string_view(record.name, sBounded(record.name, sizeof record.name, 15)));
    // The second field may hold a number instead of text, so its bytes go out as they are, zeros
    // included.
    static_assert(sizeof m.second.bytes == sizeof record.second);
    std::memcpy(m.second.bytes, record.second, sizeof record.second);
    SCmdQueueFields(client, m);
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
    // The fields not set stay zero, so the name is empty. SCmdSendPlayerEvent drops a null client.
    PlayerEventRecord r{};
    r.event = PLAYER_EVENT_REFUSED;
    r.subCode = 1;
    SCmdSendPlayerEvent(client, r);
}
