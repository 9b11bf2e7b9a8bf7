// The text scroll (panel 37): one text the server sends (chat kind 7) shown on a scroll on the
// left half of the screen in expansion games, closed by a click on that half.
#pragma once

#include <cstddef>

#include "lang/unicode_text.h"

struct ZMsgParams;

inline constexpr std::size_t TEXT_SCROLL_CHARS = 4096; // with the terminator

// Keeps the text (cut at 4,095 characters) and its colour and opens the panel; the language
// is not used.
void TextScrollOpen(const UChar* text, int language, int colour);
const UChar* TextScrollText();
int TextScrollColour();
void TextScrollDraw();
void TextScrollOnLButtonDown(ZMsgParams* params);
void TextScrollFreeArt();
void TextScrollInstall();
