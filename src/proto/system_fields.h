// The server's system messages, sent past the game's blocks: a game's listing, a refused join
// and the character file's way back in chunks. The server encodes these records; the client
// and the test bot decode them.
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// A game listed: its name, the clients in it, its number (negative when there is none).
struct ProtoSysGameInfo
{
    static constexpr std::uint8_t kId = SCMD_SYS_GAME_INFO;
    ProtoName<16> name;
    ProtoPad<32> unused;
    std::uint16_t clients = 0, number = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.name, m.unused, m.clients, m.number); }
};

struct ProtoSysJoinError
{
    static constexpr std::uint8_t kId = SCMD_SYS_JOIN_ERROR;
    std::uint32_t code = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.code); }
};

// The head of a chunk of the character file: the data's size, 1 on the first chunk, the whole
// file's size; the data follows.
struct ProtoSysCharFileChunkHead
{
    static constexpr std::uint8_t kId = SCMD_SYS_CHAR_FILE_CHUNK;
    std::uint8_t chunk = 0, first = 0;
    std::uint32_t total = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.chunk, m.first, m.total); }
};
