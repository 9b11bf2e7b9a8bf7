/*
 * Builds client messages by copying arguments into a field record and encoding that record through
 * one shared helper. The id normally comes from the record type; the point and unit builders pass
 * their own, since one record shape serves many commands. A character file becomes a list of chunk
 * messages, each naming the whole file's size.
 */
#include "proto/client_messages.h"

#include "proto/command_fields.h"

namespace
{
template <class M>
std::vector<std::uint8_t> sBytes(const M& m, std::uint8_t id = M::kId)
{
    const auto b = ProtoEncodeAs(id, m);
    return {b.begin(), b.end()};
}
} // namespace

std::vector<std::uint8_t> ProtoBuildCreateGame(const ProtoCreateGame& m)
{
    ProtoCmdCreateGame f;
    f.gameName.Set(m.gameName);
    f.typeCode = m.typeCode, f.charClass = m.charClass, f.byte525 = m.byte525, f.difficulty = m.difficulty;
    f.playerName.Set(m.playerName);
    f.arena = m.arena, f.flags = m.flags;
    f.byte526a = m.byte526a, f.byte526b = m.byte526b, f.language = m.language;
    return sBytes(f);
}

std::vector<std::uint8_t> ProtoBuildJoinGame(const ProtoJoinGame& m)
{
    ProtoCmdJoinGame f;
    f.value553 = m.value553, f.joinId = m.joinId, f.charClass = m.charClass, f.version = m.version;
    f.check = m.expansion ? CLIENT_JOIN_CHECK_EXPANSION : CLIENT_JOIN_CHECK_CLASSIC;
    f.fixedCheck = CLIENT_JOIN_CHECK_FIXED;
    f.language = m.language;
    f.playerName.Set(m.playerName);
    return sBytes(f);
}

std::vector<std::uint8_t> ProtoBuildSelectSkill(std::uint32_t skill, bool left, std::uint32_t itemId)
{
    // The mask keeps a skill id from touching the hand bit: skill 5 goes out as 0x80000005 for the
    // left hand and 0x00000005 for the right.
    return sBytes(
        ProtoCmdSelectSkill{.word = (skill & 0x7FFFFFFFu) | (left ? 0x80000000u : 0u), .itemId = itemId});
}

std::vector<std::uint8_t> ProtoBuildPointCommand(std::uint8_t id, std::int32_t x, std::int32_t y)
{
    // Only the low 16 bits of a coordinate survive, so -1 goes out as 65535.
    return sBytes(ProtoCmdPoint{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)}, id);
}

std::vector<std::uint8_t> ProtoBuildUnitCommand(std::uint8_t id, std::uint32_t type, std::uint32_t unitId)
{
    return sBytes(ProtoCmdUnit{type, unitId}, id);
}

std::vector<std::uint8_t> ProtoBuildPing(std::uint32_t tick, std::uint32_t halfRoundTrip, std::uint32_t check)
{
    return sBytes(ProtoCmdPing{tick, halfRoundTrip, check});
}

std::vector<std::uint8_t> ProtoBuildCharChunk(std::span<const std::uint8_t> chunk, std::uint32_t total)
{
    // The length travels in one byte, so a chunk may hold at most 255 bytes; 256 would be
    // announced as 0.
    std::vector<std::uint8_t> bytes =
        sBytes(ProtoCmdSaveChunkHead{static_cast<std::uint8_t>(chunk.size()), total});
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // The transport measures one byte past the data.
    bytes.push_back(0);
    return bytes;
}

std::vector<std::vector<std::uint8_t>> ProtoBuildCharUpload(std::span<const std::uint8_t> file)
{
    const auto total = static_cast<std::uint32_t>(file.size());
    const std::uint32_t full = total / CHAR_UPLOAD_CHUNK;
    std::vector<std::vector<std::uint8_t>> messages;
    for (std::uint32_t i = 0; i < full; ++i)
        messages.push_back(ProtoBuildCharChunk(file.subspan(i * CHAR_UPLOAD_CHUNK, CHAR_UPLOAD_CHUNK), total));
    // Runs even with nothing left, matching ProtoCharChunkCount: 600 bytes give chunks of 255, 255
    // and 90, while 510 give two full ones and an empty one.
    messages.push_back(ProtoBuildCharChunk(file.subspan(full * CHAR_UPLOAD_CHUNK), total));
    return messages;
}
