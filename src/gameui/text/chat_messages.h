// What the server says to the player: chat (0x26) as message lines, and the game event
// notices (0x5A) of players joining, leaving, dying and forming parties. Both messages come
// from a host and are read within their length and fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

inline constexpr std::size_t CHAT_NAME_FIELD = 16;
inline constexpr std::size_t CHAT_TEXT_FIELD = 256;
inline constexpr std::size_t CHAT_CONVERTED_MAX = 512;
inline constexpr std::size_t CHAT_SHOWN_MAX = 305; // bytes of a text shown without its name
inline constexpr std::size_t EVENT_MESSAGE_SIZE = 40;
inline constexpr std::size_t EVENT_TEXT_MAX = 306;

enum ChatKind : std::uint8_t
{
    CHAT_KIND_CHAT = 1,
    CHAT_KIND_WHISPER = 2,
    CHAT_KIND_NOTICE = 4,
    CHAT_KIND_OVERHEAD = 5,
    CHAT_KIND_WHISPER_SENT = 6,
    CHAT_KIND_TEXT_PANEL = 7,
};

struct ServerChatRecord
{
    std::uint8_t id = 0, kind = 0, language = 0, senderType = 0;
    std::uint32_t unitId = 0;
    std::uint8_t colour = 0, extra = 0;
    char name[CHAT_NAME_FIELD] = {}; // always terminated
    char text[CHAT_TEXT_FIELD] = {}; // always terminated
};

// Fills the record from a 0x26 message; false when it is shorter than its fixed part. Name
// and text are copied within the message and their fields, whether or not they end.
bool ChatParseMessage(const std::uint8_t* message, std::size_t length, ServerChatRecord* out);
void ChatShowServerMessage(const ServerChatRecord& record);
// Server text in 16 bits: the Asian languages through their scripts, the others byte by byte.
UChar* TextConvertServerText(UChar* out, const char* text, int language);

// The notice of a 40-byte event record; a shorter record shows nothing.
void TextShowGameEventMessage(const std::uint8_t* record, std::size_t length);

// The handlers of the client's dispatch.
void ChatOnServerMessage(const std::uint8_t* message, int length);
void TextOnGameEventMessage(const std::uint8_t* message, int length);

// A lookup tried before the string tables (tests: texts of any length and conversions); it
// answers null for the ids it leaves to the tables.
void TextSetStringOverride(const UChar* (*lookup)(std::uint16_t id));

// Where a text of kind 7 goes (the text scroll), with its language and colour.
void TextSetTextScrollSink(void (*open)(const UChar* text, int language, int colour));

// Event 18's world effects (the act's day period, the view's shake, its sound), where the
// client provides them.
void TextSetEventEffect(void (*effect)());
