/*
 * Packs messages for a client into a queue of blocks and hands them to the transport in order. A
 * message is never split across blocks. Sent blocks move to the client's free list and are reused
 * before new ones are allocated, and queuedBlocks counts just those still waiting. Direct sends
 * bypass the queue and can overtake it.
 */
#include "server/message_blocks.h"

#include <cstring>

#include "platform/byte_order.h"
#include "proto/stream_messages.h"
#include "proto/system_fields.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/server_env.h"

namespace
{

void sSendDirect(int mode, std::int32_t clientId, const std::uint8_t* data, int length)
{
    ServerGetTransport().send(mode, clientId, data, length);
}
} // namespace

void SCmdQueueMessage(GameClient* client, const std::uint8_t* bytes, std::uint32_t size)
{
    if (!client)
        return;
    // The upper bound guarantees that the message fits an empty block.
    MX_CHECK(size >= 1 && size <= OUTPUT_BLOCK_DATA);
    ++ServerGetCounters().messagesSent;
    SCmdOutputBlock* tail = client->lastBlock;
    // With 500 bytes used, a 12-byte message fills the block to 512; one of 13 starts a new block.
    if (!tail || tail->used + size > OUTPUT_BLOCK_DATA)
    {
        // A client that does not read must not grow the host's memory.
        if (client->queuedBlocks >= ServerGetLimits().maxQueuedBlocks)
        {
            client->dropPending = 1;
            return;
        }
        SCmdOutputBlock* block = client->freeBlocks;
        if (block)
            client->freeBlocks = block->next;
        else
            block = new SCmdOutputBlock;
        // Also clears the next pointer, which in a reused block still leads into the free list.
        std::memset(block, 0, sizeof *block);
        if (tail)
            tail->next = block;
        else
            client->firstBlock = block;
        client->lastBlock = block;
        ++client->queuedBlocks;
        tail = block;
    }
    std::memcpy(tail->data + tail->used, bytes, size);
    tail->used += size;
}

void SCmdQueueByteMessage(GameClient* client, std::uint8_t id) { SCmdQueueMessage(client, &id, 1); }

void SCmdSendPositionList(GameClient* client)
{
    if (!client || client->positionCount == 0 || !client->firstBlock)
        return;
    // The list joins the head block, so it leaves before messages in later blocks. It must be
    // written before that block is sent.
    SCmdOutputBlock* head = client->firstBlock;
    if (head->used > 499)
        return;
    std::uint32_t count = (499 - head->used) / PROTO_POSITION_ENTRY;
    // Positions that do not fit are left out, and positionCount is not changed here.
    if (count > client->positionCount)
        count = client->positionCount;
    if (count == 0)
        return;
    ProtoPositionEntry entries[CLIENT_POSITION_ENTRIES];
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const ClientPosition& e = client->positions[i];
        entries[i] = {e.unitType, e.unitId, e.x, e.y};
    }
    const std::uint32_t length = ProtoPositionListLength(count);
    ProtoWritePositionList(entries, static_cast<std::uint8_t>(count), head->data + head->used);
    head->used += length;
}

// The client must not be null. With 5 blocks queued, a hosted game sends 3 and keeps 2 for the
// next call; other games try to empty the queue.
void SCmdSendQueuedBlocks(SGAMEDATA* game, GameClient* client)
{
    const bool hosted = game && (game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED);
    std::uint32_t sent = 0;
    while (SCmdOutputBlock* block = client->firstBlock)
    {
        if (hosted && sent >= HOSTED_BLOCKS_PER_UPKEEP)
            break;
        if (ServerGetTransport().send(1, client->clientId, block->data, static_cast<int>(block->used)) <= 0)
        {
            // The block stays at the head and goes out with the next attempt.
            if (++client->sendFailures >= SEND_FAILURES_TO_DROP)
                client->dropPending = 1;
            return;
        }
        client->sendFailures = 0;
        client->firstBlock = block->next;
        // Without this the next message would be appended to a block already on the free list.
        if (!client->firstBlock)
            client->lastBlock = nullptr;
        --client->queuedBlocks;
        block->used = 0;
        block->next = client->freeBlocks;
        client->freeBlocks = block;
        ++sent;
    }
}

void SCmdFreeBlocks(GameClient* client)
{
    // The loop walks copies of both list heads, so the client's own pointers are reset afterwards.
    for (SCmdOutputBlock* list : {client->firstBlock, client->freeBlocks})
        while (list)
        {
            SCmdOutputBlock* next = list->next;
            delete list;
            list = next;
        }
    client->firstBlock = client->lastBlock = client->freeBlocks = nullptr;
    client->queuedBlocks = 0;
}

void SCmdSysSendServerClosing(std::int32_t clientId)
{
    const std::uint8_t id = SCMD_SYS_SERVER_CLOSING;
    sSendDirect(0, clientId, &id, 1);
}

// Uses the same mode as queued blocks but does not flush them first.
void SCmdSendLeaveGameDoneDirect(std::int32_t clientId)
{
    const std::uint8_t id = SCMD_LEAVE_GAME_DONE;
    sSendDirect(1, clientId, &id, 1);
}

void SCmdSysSendJoinError(std::int32_t clientId, std::uint32_t code)
{
    const auto m = ProtoEncode(ProtoSysJoinError{code});
    sSendDirect(0, clientId, m.data(), static_cast<int>(m.size()));
}

void SCmdSysSendGameInfo(std::int32_t clientId, const char* name, std::uint16_t clients, std::int16_t number)
{
    ProtoSysGameInfo f;
    f.name.SetBounded(name);
    // The cast keeps the bits of a negative number: -1 goes out as 65535.
    f.clients = clients, f.number = static_cast<std::uint16_t>(number);
    const auto m = ProtoEncode(f);
    sSendDirect(0, clientId, m.data(), static_cast<int>(m.size()));
}
