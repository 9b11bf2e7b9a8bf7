// What a gem or a rune gives each kind of socketed item, as its pop-up lists it: the weapons',
// helms', armour's and shields' properties of its gem row, one line each (a rune's properties a
// line apiece). The values come from the gem row, never from the item a host sent.
#pragma once

#include <cstddef>

#include "lang/unicode_text.h"

struct Unit;

inline constexpr std::size_t SOCKET_FILLER_TEXT_SIZE = 512;

// Top to bottom, each line ended; empty for anything but a gem or a rune of a known gem row. A
// line that does not fit the output whole is left out.
void ItemTextSocketFillerLines(Unit* item, Unit* player, UChar* output, std::size_t size);
