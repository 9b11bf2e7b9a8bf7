// The text block: the wrapped multi-line text that the timed, scrolling and overhead texts
// share, with its size and scroll state; and the timed text, a short centred notice that goes
// by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lang/unicode_text.h"

inline constexpr std::size_t TEXT_BLOCK_LINE_MAX = 100; // characters of a line of a mode-2 text
inline constexpr int TEXT_BLOCK_WRAP = 180;             // pixels of a mode-3 line
inline constexpr int TEXT_BLOCK_LINES_DRAWN = 10;

struct TextBlock
{
    std::vector<std::vector<UChar>> lines; // each terminated
    std::uint32_t position = 0, speed = 0;
    std::uint16_t width = 0, height = 0, speedValue = 0;
    std::uint32_t state = 0;
    std::uint32_t lastTick = 0, startTick = 0, frameTime = 0, accumulated = 0;
    std::uint16_t framesInTick = 0;
};

// Mode 3 wraps at 180 pixels in the current font; any other mode cuts at line feeds in font 8
// and reads the first line as the scroll speed.
std::unique_ptr<TextBlock> TextBuildBlock(const UChar* text, int mode);
void TextDrawBlock(const TextBlock& block, int x, int y);
// Skips a block never to be drawn (state 3) and the covered half of a split view.
void TextDrawBlockAt(TextBlock& block, int x, int y);

void TextShowTimedText(std::uint16_t stringId);
bool TextIsTimedOpen();
const TextBlock* TextTimedBlock();
std::uint32_t TextTimedEndTick();
// Draws the timed text until its end tick, then frees it.
void TextDrawTimed();
void TextFreeTimed();

// The topic of a dialogue string (3724 when it has none).
std::uint16_t TextGetTopicString(std::uint16_t id);
int TextTopicRowCount();

// Server message 0x27: an object's timed or scrolling text, a monster's overhead string id
// or an NPC's dialogue list.
void TextOnNpcTextMessage(const std::uint8_t* message, int length);
