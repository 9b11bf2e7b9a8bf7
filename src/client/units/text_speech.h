// The speech sounds of texts: which spoken recording goes with a string of the tables, so that
// a quest or NPC text can play its voice while it scrolls.
#pragma once

#include <cstdint>

// The sound of the first pair with that text id; 0 when none or while speech is off.
std::int32_t TextGetSpeechSound(std::uint16_t textId);
// The options screen's switch; on at start.
void TextSetSpeechEnabled(bool on);
