// A client's queued output: whole server messages packed into 512-byte blocks,
// handed to the transport block by block at the client's upkeep, and the few
// system messages that go to the transport at once.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"

struct GameClient;
struct SGAMEDATA;

inline constexpr std::uint32_t OUTPUT_BLOCK_DATA = 512;
inline constexpr std::uint32_t SEND_FAILURES_TO_DROP = 3;
inline constexpr std::uint32_t HOSTED_BLOCKS_PER_UPKEEP = 3;

struct SCmdOutputBlock
{
    std::uint32_t used;
    std::uint8_t data[OUTPUT_BLOCK_DATA];
    SCmdOutputBlock* next;
};

// Null clients are ignored. A message above 512 bytes is a bug of its builder. A client
// whose queue is at its bound is marked to be dropped and the message is discarded.
void SCmdQueueMessage(GameClient* client, const std::uint8_t* bytes, std::uint32_t size);
void SCmdQueueByteMessage(GameClient* client, std::uint8_t id);
// A message of proto's field lists, under its own id or one of the caller's.
template <class M>
void SCmdQueueFields(GameClient* client, const M& m)
{
    const auto bytes = ProtoEncode(m);
    SCmdQueueMessage(client, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
template <class M>
void SCmdQueueFieldsAs(GameClient* client, std::uint8_t id, const M& m)
{
    const auto bytes = ProtoEncodeAs(id, m);
    SCmdQueueMessage(client, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
void SCmdSendPositionList(GameClient* client);

// Hands the queued blocks to the transport; marks the client to be dropped after three
// failed sends in a row.
void SCmdSendQueuedBlocks(SGAMEDATA* game, GameClient* client);
void SCmdFreeBlocks(GameClient* client);

// Direct sends.
void SCmdSysSendServerClosing(std::int32_t clientId);
void SCmdSendLeaveGameDoneDirect(std::int32_t clientId);
void SCmdSysSendJoinError(std::int32_t clientId, std::uint32_t code);
void SCmdSysSendGameInfo(std::int32_t clientId, const char* name, std::uint16_t clients, std::int16_t number);
