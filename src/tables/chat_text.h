// One line of overhead chat and the frame until which it stays on screen.
// Times are game frames of 40 ms.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t CHAT_TEXT_SIZE = 256;
// Longer texts keep this many characters and end with the record's last byte.
inline constexpr std::uint32_t CHAT_TEXT_KEPT = CHAT_TEXT_SIZE - 1;
// The display time stops growing past this many characters.
inline constexpr std::uint32_t CHAT_TIMED_CHARS = 254;
inline constexpr std::uint32_t CHAT_BASE_FRAMES = 125;
inline constexpr std::uint32_t CHAT_FRAMES_PER_CHAR = 8;

struct ChatText
{
    std::uint32_t duration;
    std::uint32_t endTime;
    std::uint8_t language;
    std::uint32_t userValue;
    char text[CHAT_TEXT_SIZE];
};

// Null for a null or empty text.
ChatText* ChatAllocText(std::uint32_t pool, const char* text, std::uint32_t startTime);
void ChatFreeText(std::uint32_t pool, ChatText* record);
std::uint32_t ChatGetEndTime(const ChatText* record);
// The destination must hold CHAT_TEXT_SIZE bytes.
char* ChatCopyText(const ChatText* record, char* destination);
std::uint32_t ChatGetUserValue(const ChatText* record);
void ChatSetUserValue(ChatText* record, std::uint32_t value);
std::uint8_t ChatGetTag(const ChatText* record);
void ChatSetTag(ChatText* record, std::uint8_t tag);
