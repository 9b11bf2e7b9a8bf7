// Chat lines: the display time grows with the text, up to a cap.
#include "tables/chat_text.h"

#include <cstring>

#include "lang/language.h"
#include "platform/fatal.h"
#include "util/mem.h"

ChatText* ChatAllocText(std::uint32_t pool, const char* text, std::uint32_t startTime)
{
    if (!text || !text[0])
        return nullptr;
    // The record belongs to this pool; ChatFreeText must be given the same one.
    auto* record = static_cast<ChatText*>(POOL_ALLOC(pool, sizeof(ChatText), 0));
    MX_CHECK(record != nullptr);
    // At most 255, so the terminator written at text[length] still falls on the last byte of the
    // record's buffer.
    const std::size_t length = strnlen(text, CHAT_TEXT_KEPT);
    // Ten characters give 125 + 8 * 10 = 205 frames, about 8 seconds. From 254 characters on the
    // result stays at 125 + 8 * 254 = 2157.
    const std::uint32_t timed = length < CHAT_TIMED_CHARS ? static_cast<std::uint32_t>(length) : CHAT_TIMED_CHARS;
    record->duration = CHAT_BASE_FRAMES + CHAT_FRAMES_PER_CHAR * timed;
    record->endTime = startTime + record->duration;
    // The tag starts as the current language id; ChatSetTag overwrites this same field.
    record->language = static_cast<std::uint8_t>(LanguageGetId());
    record->userValue = 0;
    std::memcpy(record->text, text, length);
    record->text[length] = '\0';
    return record;
}

void ChatFreeText(std::uint32_t pool, ChatText* record)
{
    if (record)
        POOL_FREE(pool, record);
}

std::uint32_t ChatGetEndTime(const ChatText* record)
{
    MX_CHECK(record != nullptr);
    return record->endTime;
}

char* ChatCopyText(const ChatText* record, char* destination)
{
    MX_CHECK(record != nullptr && destination != nullptr);
    // The extra byte takes the terminator along, so at most 256 bytes are written.
    std::memcpy(destination, record->text, strnlen(record->text, CHAT_TEXT_KEPT) + 1);
    return destination;
}

std::uint32_t ChatGetUserValue(const ChatText* record)
{
    MX_CHECK(record != nullptr);
    return record->userValue;
}

void ChatSetUserValue(ChatText* record, std::uint32_t value)
{
    MX_CHECK(record != nullptr);
    record->userValue = value;
}

std::uint8_t ChatGetTag(const ChatText* record)
{
    MX_CHECK(record != nullptr);
    return record->language;
}

void ChatSetTag(ChatText* record, std::uint8_t tag)
{
    MX_CHECK(record != nullptr);
    record->language = tag;
}
