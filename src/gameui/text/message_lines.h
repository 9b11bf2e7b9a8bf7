// The message lines over the game world: the top list at the upper left (chat, whispers,
// system notices), the bottom list near the lower left (party and relation notices), and the
// history of the last 128 messages that the message log shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lang/unicode_text.h"

inline constexpr int MESSAGE_LINES_MAX = 6;
inline constexpr int MESSAGE_TOP_LINE_LIMIT = 19; // lines of the top list that push the oldest out
inline constexpr int MESSAGE_BOTTOM_MAX = 2;
inline constexpr int MESSAGE_HISTORY_MAX = 128;
inline constexpr std::uint32_t MESSAGE_LIFETIME_MS = 10000;
inline constexpr int MESSAGE_WRAP_MARGIN = 70;   // the lines wrap at the screen width less this
inline constexpr int MESSAGE_COVERED_WRAP = 300; // on the uncovered half of a split view
inline constexpr int MESSAGE_SOUND = 6;

struct MessageRecord
{
    std::unique_ptr<UChar[]> lines[MESSAGE_LINES_MAX];
    std::uint16_t lineCount = 0;
    std::uint32_t colour = 0;
    std::uint32_t expiry = 0;
};

void TextAddMessage(const UChar* text, std::uint32_t colour);
void TextAddBottomMessage(const UChar* text, std::uint8_t colour);
// Every top-list message expires now: the next draw removes them.
void TextExpireMessages();
void TextFreeAllMessages();
// Both lists, in font 13, then the expired messages go; nothing while the log is open.
void TextDrawMessages();

// Where each shown line goes: its dark box and its text.
struct MessageLineDraw
{
    int boxX, boxY, boxWidth;
    int x, y;
    std::uint32_t colour;
    bool bottom;
    std::vector<UChar> text; // terminated
};
// The lines the next draw shows, in drawing order (top list first), in font 13.
std::vector<MessageLineDraw> TextLayoutMessages();

// The lists oldest first and the history newest first, for the log and the play driver.
int TextTopCount();
int TextBottomCount();
int TextHistoryCount();
const MessageRecord* TextTopAt(int index);
const MessageRecord* TextBottomAt(int index);
const MessageRecord* TextHistoryAt(int index);

// The message log's rows change whenever the history does; the log installs this.
void TextSetHistoryObserver(void (*observer)());
