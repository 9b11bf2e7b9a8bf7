// The graphic code table: the item graphic codes that component tokens index (1-254),
// built once from the item table with the fixed table of reserved positions, so that a
// server and a client with the same data give every code the same token. Built under a
// lock on first use and read-only after, so any thread may read it.
#pragma once

#include <cstdint>

inline constexpr int ITEM_GFX_CODE_COUNT = 255;
inline constexpr int ITEM_GFX_POSITION_COUNT = 283;

struct ItemGfxCode
{
    std::uint32_t code;
    std::int32_t itemType;
};

// The reserved positions: their item types keep places for weapon or armour codes.
const ItemGfxCode* ItemGfxGetPositionTable();
// The built table (built now when not yet).
const ItemGfxCode* ItemGfxGetCodeTable();
// The token 1-254 of the first entry whose code is code1 or code2; 0 when none.
std::int32_t InventoryGetGraphicToken(std::uint32_t code1, std::uint32_t code2);
// Drops the table so the next use rebuilds it from the item table now loaded. Only while
// no other thread reads tokens (a table reload).
void ItemGfxResetCodeTable();
