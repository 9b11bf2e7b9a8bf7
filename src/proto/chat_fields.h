// The chat line and the player events: the server encodes these records, the client, its UI
// and the test bot decode them (proto/message_codec.h).
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/server_messages.h"

// The fixed head of SCMD_CHAT_TEXT; the sender's name and the text follow it, each ended by
// its NUL.
struct ProtoChatHead
{
    static constexpr std::uint8_t kId = SCMD_CHAT_TEXT;
    std::uint8_t chatType = 0, chatByte = 0, unitType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t colour = 0, level = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.chatType, m.chatByte, m.unitType, m.unitId, m.colour, m.level);
    }
};

// A player event: the second field is a second name or, for some events, a word.
struct ProtoPlayerEvent
{
    static constexpr std::uint8_t kId = SCMD_PLAYER_EVENT;
    std::uint8_t event = 0, subCode = 0;
    std::uint32_t unitId = 0;
    std::uint8_t code = 0;
    ProtoName<16> name;
    ProtoRaw<16> second;
    static constexpr void Fields(auto& io, auto& m) { io(m.event, m.subCode, m.unitId, m.code, m.name, m.second); }
};
