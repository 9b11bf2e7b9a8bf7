/*
 * Writes a chat command to bytes and reads one back. Both directions share one layout, three head
 * bytes followed by NUL-ended strings, and both bound the lengths. The reader copies no
 * characters, so its views last only as long as the packet.
 */
#include "proto/chat_commands.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// A NUL-terminated string at offset within size bytes: its length, or -1 without terminator.
int sString(const std::uint8_t* p, int size, int at)
{
    // A name start equal to size, when the text's NUL is the packet's last byte, ends here and is
    // refused.
    if (at >= size)
        return -1;
    const void* end = std::memchr(p + at, 0, static_cast<std::size_t>(size - at));
    return end ? static_cast<int>(static_cast<const std::uint8_t*>(end) - (p + at)) : -1;
}

std::size_t sBounded(std::string_view s, std::size_t limit)
{
    // Cutting at the first NUL keeps the reader's offsets right: "ab\0cd" counts as 2.
    const std::size_t n = std::min(s.size(), limit);
    const void* nul = std::memchr(s.data(), 0, n);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s.data()) : n;
}
} // namespace

int ProtoWriteChatCommand(const ProtoChatCommand& m, std::uint8_t* out)
{
    out[0] = m.id, out[1] = m.chatType, out[2] = m.tag;
    int at = PROTO_CHAT_TEXT_AT;
    for (const auto& [s, limit] : {std::pair{m.text, CHAT_LINE_MAX}, std::pair{m.name, CHAT_NAME_MAX}})
    {
        const std::size_t n = sBounded(s, static_cast<std::size_t>(limit));
        std::memcpy(out + at, s.data(), n);
        at += static_cast<int>(n);
        out[at++] = 0;
    }
    // Text "hi" with no name gives 3 + 3 + 1 + 1 = 8 bytes.
    out[at++] = 0;
    return at;
}

// After false, out may already hold the head and text, so use it only on true.
bool ProtoReadChatCommand(const std::uint8_t* packet, int size, ProtoChatCommand* out)
{
    *out = ProtoChatCommand{};
    if (!packet || size < PROTO_CHAT_TEXT_AT)
        return false;
    out->id = packet[0], out->chatType = packet[1], out->tag = packet[2];
    const int textLength = sString(packet, size, PROTO_CHAT_TEXT_AT);
    if (textLength < 0 || textLength > CHAT_LINE_MAX)
        return false;
    out->text = std::string_view(reinterpret_cast<const char*>(packet + PROTO_CHAT_TEXT_AT),
                                 static_cast<std::size_t>(textLength));
    // Other ids leave the name empty, and bytes after the text go unread.
    if (out->id != CCMD_CHAT_MESSAGE)
        return true;
    const int nameAt = PROTO_CHAT_TEXT_AT + textLength + 1;
    const int nameLength = sString(packet, size, nameAt);
    if (nameLength < 0 || nameLength > CHAT_NAME_MAX)
        return false;
    out->name =
        std::string_view(reinterpret_cast<const char*>(packet + nameAt), static_cast<std::size_t>(nameLength));
    return true;
}
