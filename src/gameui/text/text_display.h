// The text display's draw step and its share of the UI's steps: the overhead texts, the scrolling
// and timed texts, the message log and the message lines.
#pragma once

#include <cstdint>

void TextDraw(std::uint32_t arg);
// Fills the text display's entries of the UI's parts; the UI's stop and reset steps it finds
// there keep running before its own.
void TextDisplayInstall();
