// Overhead texts: what players, monsters and objects say above their heads, drawn every
// frame as wrapped boxes that keep out of each other's way, and the subtitles of spoken lines
// in the languages that show them.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"

struct CUnit;
struct ChatText;

inline constexpr int OVERHEAD_BOXES_MAX = 16;

// Replaces the unit's text (an empty text only removes it), tagged with its language and
// started at the text display's frame counter.
void TextSetUnitOverhead(CUnit* unit, const char* text, int language);
void TextFreeUnitOverhead(ChatText* text);
// Server message 0x76 (byte 1 unit type, bytes 2-5 unit id): the unit's text goes.
void TextOnOverheadClearMessage(const std::uint8_t* message, int length);
// A unit's voice has started: its subtitle in Japanese, Korean and Chinese.
void TextShowSpeechSubtitle(CUnit* unit, std::int32_t speechId);
void TextShowSpeechSubtitleIn(CUnit* unit, std::int32_t speechId, int language);

// One drawn frame: the frame counter moves on and the placed boxes are forgotten; then each
// unit's text is placed.
void TextOverheadBeginFrame();
// Takes a box of the frame for a panel the texts must keep clear of (left, top, right, bottom).
void TextOverheadReserveBox(const std::int32_t rect[4]);
void TextDrawPlayerOverhead(CUnit* unit);
void TextDrawUnitOverhead(CUnit* unit);
// Draws every player's, monster's and object's text (the text display's step).
void TextDrawOverheads();
void TextPlaceOverhead(CUnit* unit, ChatText* text, const UChar* shown, std::int32_t x, std::int32_t y);

std::uint32_t TextOverheadFrame();
void TextOverheadSetFrame(std::uint32_t frame); // tests
// The boxes placed this frame (left, top, right, bottom).
int TextOverheadBoxCount();
void TextOverheadBox(int index, std::int32_t out[4]);
// The subtitle string of a speech sound: 0 when the unit type or class has none.
std::uint16_t TextSubtitleString(std::uint32_t unitType, std::uint32_t classId, std::int32_t speechId);
