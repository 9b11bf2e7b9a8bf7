/*
 * Chooses a label's colour from the quest mark, the code, the type and then the quality, the first
 * match winning, and builds the text. ItemLabelText joins the plain parts first and hands the
 * buffer to ColorizeText last.
 */
#include "gameui/items/item_label.h"

#include <cstdio>
#include <cstring>

#include "gameui/text/color_codes.h"

namespace
{
constexpr const char* kSpecialCodes[] = {"bey ", "pk1 ", "pk2 ", "pk3 ", "toa ", "fed ",
                                         "ceh ", "mbr ", "tes ", "bet ", "dhn "};

void sAppend(UChar* buffer, std::size_t capacity, std::size_t* at, const UChar* text)
{
    // Continues at the caller's position, so calls chain; a null text adds nothing but the
    // terminator.
    for (; text && *text && *at + 1 < capacity; ++text)
        buffer[(*at)++] = *text;
    buffer[*at] = 0;
}
} // namespace

int ItemLabelColour(const ItemLabelInput& item)
{
    // A quest item coded "leg " goes on to the later tests.
    if (item.quest && std::strncmp(item.code, "leg ", 4) != 0)
        return 4;
    for (const char* code : kSpecialCodes)
        if (std::strncmp(item.code, code, 4) == 0)
            return 8;
    if (item.itemType == 74)
        return 8;
    return ItemQualityColour(item.quality, (item.flags & 0x800) || (item.flags & 0x400000));
}

int ItemQualityColour(std::uint32_t quality, bool socketedOrEthereal)
{
    switch (quality)
    {
    case 4:
        return 3;
    case 5:
        return 2;
    case 6:
        return 9;
    case 7:
        return 4;
    case 8:
        return 8;
    case 9:
        return 10;
    default:
        return socketedOrEthereal ? 5 : 0;
    }
}

int ItemLabelText(const ItemLabelInput& item, UChar* buffer, std::size_t capacity)
{
    const int colour = ItemLabelColour(item);
    // The colour is returned even without a buffer to fill.
    if (!buffer || capacity == 0)
        return colour;
    buffer[0] = 0;
    // The text leaves room for its colour prefix.
    const std::size_t room = capacity > 4 ? capacity - 3 : capacity;
    // Of 256 characters, 253 go to the text with its terminator; a buffer of four or less sets
    // nothing aside.
    std::size_t at = 0;
    if (item.itemType == 4)
    {
        char amount[16];
        std::snprintf(amount, sizeof amount, "%i", static_cast<int>(item.goldAmount));
        UChar wide[16];
        UnicodeFromAscii(wide, amount, 16);
        sAppend(buffer, room, &at, wide);
        const UChar* blank = UiString(3995);
        static const UChar kSpace[] = {' ', 0};
        sAppend(buffer, room, &at, blank ? blank : kSpace);
    }
    sAppend(buffer, room, &at, item.name);
    ColorizeText(buffer, capacity, colour);
    return colour;
}
