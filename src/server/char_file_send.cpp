// Sending a client its character file, chunk by chunk.
#include "server/char_file_send.h"

#include <cstring>

#include "proto/server_messages.h"
#include "proto/system_fields.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "server/server_env.h"

namespace
{
// One chunk now: 1 sent (or nothing left), 0 failed.
int sSendChunk(GameClient* client)
{
    // Callers come here through sSending, so sentOffset is below saveSize and the subtraction
    // cannot wrap. A 600-byte file goes out as 255, 255 and 90 bytes.
    const std::uint32_t left = client->saveSize - client->sentOffset;
    const std::uint32_t n = left < CHAR_FILE_CHUNK_MAX ? left : CHAR_FILE_CHUNK_MAX;
    constexpr std::size_t kHead = ProtoFixedSize<ProtoSysCharFileChunkHead>();
    std::uint8_t m[kHead + CHAR_FILE_CHUNK_MAX];
    // The chunk at offset 0 carries the start mark 1, later ones 0; each repeats the size of the
    // whole file.
    const auto head = ProtoEncode(
        ProtoSysCharFileChunkHead{static_cast<std::uint8_t>(n),
                                  static_cast<std::uint8_t>(client->sentOffset == 0 ? 1 : 0), client->saveSize});
    std::memcpy(m, head.data(), kHead);
    std::memcpy(m + kHead, client->saveBuffer + client->sentOffset, n);
    if (ServerGetTransport().send(0, client->clientId, m, static_cast<int>(kHead + n)) <= 0)
        return 0;
    // The offset moves only after a send that worked, so a failed chunk is sent again from the
    // same place.
    client->sentOffset += n;
    client->sendFailures = 0;
    if (client->sentOffset >= client->saveSize)
        ClientsFreeSaveData(client);
    return 1;
}

bool sSending(const GameClient* client)
{
    return ClientsIsSendingCharFile(client) && client->saveBuffer && client->sentOffset < client->saveSize;
}

int sChunkFailed(SGAMEDATA* game, GameClient* client)
{
    // A send that works resets this count, so only failures in a row lead to the drop.
    if (++client->sendFailures < SEND_FAILURES_TO_DROP)
        return 1;
    client->recordFlags &= static_cast<std::uint8_t>(~CLIENT_FLAG_SENDING_FILE);
    GameDropClient(game, client);
    return 0;
}
} // namespace

int GameSendCharFileChunk(SGAMEDATA* game, GameClient* client)
{
    if (!sSending(client))
        return 1;
    if (client->chunkCountdown > 0)
    {
        --client->chunkCountdown;
        return 1;
    }
    // With the countdown at 5, the next five calls only count down and the sixth sends.
    client->chunkCountdown = CHAR_FILE_CHUNK_INTERVAL;
    return sSendChunk(client) ? 1 : sChunkFailed(game, client);
}

int GameSendCharFileNow(GameClient* client)
{
    while (sSending(client))
        if (!sSendChunk(client))
        {
            // The failure is counted but drops nobody here; the count carries over to the chunks
            // sent later.
            ++client->sendFailures;
            return 0;
        }
    return 1;
}

void GameFlushCharFile(SGAMEDATA* game, GameClient* client)
{
    // Each pass either moves the offset or adds a failure, so the loop ends with the file out or
    // the client dropped.
    while (sSending(client))
        if (!sSendChunk(client) && !sChunkFailed(game, client))
            return;
}
