#include "proto/client_messages.h"

#include "proto/fields.h"

std::vector<std::uint8_t> ProtoBuildCreateGame(const ProtoCreateGame& m)
{
    ProtoWriter w(CCMD_SYS_CREATE_GAME);
    w.FixedString(m.gameName, 16).U8(m.typeCode).U8(m.charClass).U8(m.byte525).U8(m.difficulty);
    w.FixedString(m.playerName, 16).U16(m.arena).U32(m.flags).U8(m.byte526a).U8(m.byte526b).U8(m.language);
    static_assert(1 + 16 + 4 + 16 + 2 + 4 + 3 == CCMD_SYS_CREATE_GAME_SIZE);
    return std::move(w.bytes);
}

std::vector<std::uint8_t> ProtoBuildJoinGame(const ProtoJoinGame& m)
{
    ProtoWriter w(CCMD_SYS_JOIN_GAME);
    w.U32(m.value553).U16(m.joinId).U8(m.charClass).U32(m.version);
    w.U32(m.expansion ? CLIENT_JOIN_CHECK_EXPANSION : CLIENT_JOIN_CHECK_CLASSIC).U32(CLIENT_JOIN_CHECK_FIXED);
    w.U8(m.language).FixedString(m.playerName, 16);
    static_assert(1 + 4 + 2 + 1 + 12 + 1 + 16 == CCMD_SYS_JOIN_GAME_SIZE);
    return std::move(w.bytes);
}

std::vector<std::uint8_t> ProtoBuildSelectSkill(std::uint32_t skill, bool left, std::uint32_t itemId)
{
    ProtoWriter w(CCMD_SELECT_SKILL);
    w.U32((skill & 0x7FFFFFFFu) | (left ? 0x80000000u : 0u)).U32(itemId);
    return std::move(w.bytes);
}

std::vector<std::uint8_t> ProtoBuildPointCommand(std::uint8_t id, std::int32_t x, std::int32_t y)
{
    return std::move(ProtoWriter(id).Point16(x, y).bytes);
}

std::vector<std::uint8_t> ProtoBuildUnitCommand(std::uint8_t id, std::uint32_t type, std::uint32_t unitId)
{
    return std::move(ProtoWriter(id).UnitRef32(type, unitId).bytes);
}

std::vector<std::uint8_t> ProtoBuildPing(std::uint32_t tick, std::uint32_t halfRoundTrip, std::uint32_t check)
{
    ProtoWriter w(CCMD_SYS_PING);
    w.U32(tick).U32(halfRoundTrip).U32(check);
    return std::move(w.bytes);
}

std::vector<std::uint8_t> ProtoBuildCharChunk(std::span<const std::uint8_t> chunk, std::uint32_t total)
{
    ProtoWriter w(CCMD_SYS_SAVE_CHUNK);
    w.U8(static_cast<std::uint32_t>(chunk.size())).U32(total);
    w.bytes.insert(w.bytes.end(), chunk.begin(), chunk.end());
    // The transport measures one byte past the data.
    w.U8(0);
    return std::move(w.bytes);
}

std::vector<std::vector<std::uint8_t>> ProtoBuildCharUpload(std::span<const std::uint8_t> file)
{
    const auto total = static_cast<std::uint32_t>(file.size());
    const std::uint32_t full = total / CHAR_UPLOAD_CHUNK;
    std::vector<std::vector<std::uint8_t>> messages;
    for (std::uint32_t i = 0; i < full; ++i)
        messages.push_back(ProtoBuildCharChunk(file.subspan(i * CHAR_UPLOAD_CHUNK, CHAR_UPLOAD_CHUNK), total));
    messages.push_back(ProtoBuildCharChunk(file.subspan(full * CHAR_UPLOAD_CHUNK), total));
    return messages;
}
