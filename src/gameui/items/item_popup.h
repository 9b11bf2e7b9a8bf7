// The box of text over a hovered item: its name in the colour of its quality, its defence,
// damage, quantity, durability, requirements (in red when unmet), the unidentified line, its
// magic properties and its sockets. The lines are kept top to bottom; the shown text is built
// from the bottom line up, as hover texts are drawn, and never passes 1023 characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

struct Unit;

inline constexpr std::size_t ITEM_POPUP_MAX = 1023;
inline constexpr int ITEM_POPUP_LINES = 64;

struct ItemPopupLine
{
    UChar text[256];
    int colour;
};
// The lines top to bottom (a multi-line part gives several); their count, at most capacity.
// player answers the requirement tests (may be null: every requirement then shows unmet).
int ItemPopupBuildLines(Unit* item, Unit* player, ItemPopupLine* out, int capacity);
// The shown text, bottom line first, each line behind its colour code; size with the terminator.
void ItemPopupBuildText(Unit* item, Unit* player, UChar* out, std::size_t size);
// The colour of an item's name.
int ItemPopupNameColour(Unit* item);

// Where the box goes: above the item when its text fits between the item's top and the
// screen's top, else below it. y is the box's bottom edge.
void ItemPopupPlace(std::int32_t centreX, std::int32_t top, std::int32_t bottom, std::int32_t textHeight,
                    std::int32_t* x, std::int32_t* y);

// The hover texts of the inventory panels' close and gold buttons under the mouse; the pop-up
// sets them first every frame.
void InvSetButtonHovers();

// The inventory panels' pop-up for the hovered item, handed to the hover box. owner answers the
// requirement tests: the hireling for its own items, else (null) the player.
void InvDrawItemPopup(Unit* owner = nullptr);

// The attack speed's text index, 1 (fastest) to 5, for attack frames and the player's class;
// secondColumn for bows and crossbows.
int InvAttackSpeedIndex(int frames, int playerClass, bool secondColumn);
