// The bytes of the system messages a client sends (create, join, leave, ready, the character
// upload, ping): the game client and the test bot build them here, so both speak one client
// side of the protocol. The check values are the ones the server's join and ping compare.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "proto/client_commands.h"

// A join names these after the client version; the second depends on the expansion.
inline constexpr std::uint32_t CLIENT_JOIN_CHECK_CLASSIC = 0x2185EDD6;
inline constexpr std::uint32_t CLIENT_JOIN_CHECK_EXPANSION = 0x2185EDD7;
inline constexpr std::uint32_t CLIENT_JOIN_CHECK_FIXED = 0x6E2D8C91;
// What a ping carries as its check word once the server's pong asked for it.
inline constexpr std::uint32_t CLIENT_PING_ANSWER = 0x4D58504E;

// A character file goes up in chunks of this many bytes; the last may be empty.
inline constexpr int CHAR_UPLOAD_CHUNK = 255;

struct ProtoCreateGame
{
    std::string_view gameName, playerName; // each cut to 15 characters
    std::uint8_t typeCode = 0;             // 3 single player, 1 hosting owner, 2 hosted, 0 others
    std::uint8_t charClass = 0;
    std::uint8_t byte525 = 0, difficulty = 0; // StartGameByte525, StartGameByte528
    std::uint16_t arena = 0;
    std::uint32_t flags = 0;
    std::uint8_t byte526a = 0, byte526b = 0;
    std::uint8_t language = 0;
};

struct ProtoJoinGame
{
    std::uint32_t value553 = 0;
    std::uint16_t joinId = 0;
    std::uint8_t charClass = 0;
    std::uint32_t version = CLIENT_VERSION;
    bool expansion = true;
    std::uint8_t language = 0;
    std::string_view playerName;
};

std::vector<std::uint8_t> ProtoBuildCreateGame(const ProtoCreateGame& m);
std::vector<std::uint8_t> ProtoBuildJoinGame(const ProtoJoinGame& m);
// A hand's skill (0x3C): the id with bit 31 for the left hand, and the item that grants it
// (all bits set for the player's own skill).
std::vector<std::uint8_t> ProtoBuildSelectSkill(std::uint32_t skill, bool left, std::uint32_t itemId);
// A command at a point (the walks, the skill commands at a point): two 16-bit coordinates.
std::vector<std::uint8_t> ProtoBuildPointCommand(std::uint8_t id, std::int32_t x, std::int32_t y);
// A command on a unit (the skill commands on a unit, interactions): its type and id.
std::vector<std::uint8_t> ProtoBuildUnitCommand(std::uint8_t id, std::uint32_t type, std::uint32_t unitId);
// The skill command of a hand at a point or on a unit.
inline std::uint8_t ProtoSkillCommandId(bool left, bool onUnit)
{
    return left ? (onUnit ? CCMD_LEFT_SKILL_ON_UNIT : CCMD_LEFT_SKILL_AT_XY)
                : (onUnit ? CCMD_RIGHT_SKILL_ON_UNIT : CCMD_RIGHT_SKILL_AT_XY);
}
std::vector<std::uint8_t> ProtoBuildPing(std::uint32_t tick, std::uint32_t halfRoundTrip, std::uint32_t check);
// One chunk message of a character file: 255 data bytes for a full chunk, the rest for the last.
std::vector<std::uint8_t> ProtoBuildCharChunk(std::span<const std::uint8_t> chunk, std::uint32_t total);
// Every chunk message of a character file, in order: the full chunks, then always a last one
// (empty when the size is a multiple of the chunk).
std::vector<std::vector<std::uint8_t>> ProtoBuildCharUpload(std::span<const std::uint8_t> file);
// How many chunk messages a file of this size goes up in: the full ones and always a last one.
inline constexpr std::uint32_t ProtoCharChunkCount(std::uint32_t size) { return size / CHAR_UPLOAD_CHUNK + 1; }
