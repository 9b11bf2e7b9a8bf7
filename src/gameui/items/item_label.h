// The label of an item on the ground: its colour by quality and kind, and its text (the
// amount first for gold), cut to the caller's room and always terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

// What the label needs of an item; the client's item code fills it.
struct ItemLabelInput
{
    std::uint32_t quality;   // 1 to 9
    std::uint32_t flags;     // 0x800 socketed, 0x400000 ethereal
    bool quest;              // the items table's quest column
    char code[5];            // "leg ", "bey ", ...
    std::int32_t itemType;   // 4 gold, 74 ...
    std::int32_t goldAmount; // stat 14
    const UChar* name;       // the full name; null for none
};

int ItemLabelColour(const ItemLabelInput& item);
// The colour code of an item's name by its quality alone: plain names are white, or grey when
// socketed or ethereal. Labels and pop-ups both take it.
int ItemQualityColour(std::uint32_t quality, bool socketedOrEthereal);
// The coloured label in `buffer` (capacity in characters, terminator included); returns the
// colour. A label longer than the room is cut.
int ItemLabelText(const ItemLabelInput& item, UChar* buffer, std::size_t capacity);
