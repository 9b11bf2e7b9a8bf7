// The two chat commands a client sends: an overhead line (0x14) and a chat line or whisper
// (0x15). Three bytes (id, chat type, the language tag), the text ended by its NUL, the
// whisper's name ended by its NUL (empty for all), then one zero byte. The client's and the
// test bot's senders write with ProtoWriteChatCommand; the server reads with
// ProtoReadChatCommand, which looks for each terminator within the command only.
#pragma once

#include <cstdint>
#include <string_view>

#include "proto/client_commands.h"
#include "proto/message_fields.h"

inline constexpr int PROTO_CHAT_TEXT_AT = 3;
inline constexpr int PROTO_CHAT_COMMAND_MAX = PROTO_CHAT_TEXT_AT + CHAT_LINE_MAX + 1 + CHAT_NAME_MAX + 1 + 1;

struct ProtoChatCommand
{
    std::uint8_t id = CCMD_CHAT_MESSAGE, chatType = 0, tag = 0;
    std::string_view text, name;
};

// At most CHAT_LINE_MAX characters of text and CHAT_NAME_MAX of name go out, each up to its
// first NUL; the size written into out (PROTO_CHAT_COMMAND_MAX of room).
int ProtoWriteChatCommand(const ProtoChatCommand& m, std::uint8_t* out);

// False when the text (or, for 0x15, the name) has no terminator within the command or is
// longer than its limit; the views point into the command.
bool ProtoReadChatCommand(const std::uint8_t* packet, int size, ProtoChatCommand* out);
