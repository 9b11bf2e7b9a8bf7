// The marks an item operation leaves on an item for its holder's next sending, and their
// reset at the end of the frame, when the frame's item messages have gone out and items
// marked for removal leave the game.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// Pending actions of an item (its action word).
enum ItemPending : std::uint32_t
{
    ITEMPEND_REMOVE = 0x1, // remove the item from the game once it was sent
    ITEMPEND_PLACED = 0x2,
    ITEMPEND_TAKEN = 0x4,
    ITEMPEND_EQUIPPED = 0x8,
    ITEMPEND_UNEQUIPPED = 0x10,
    ITEMPEND_SWAPPED_OFF = 0x20,
    ITEMPEND_DROP_SELF = 0x40,
    ITEMPEND_AUTO_PLACED = 0x80,
    ITEMPEND_CURSOR_DROP = 0x100,
    ITEMPEND_EQUIPPED_B = 0x200,
    ITEMPEND_BELT_ROW = 0x400,
    ITEMPEND_BELT_MOVE = 0x800,
    ITEMPEND_GRID_MOVE = 0x1000,
    ITEMPEND_UPDATE = 0x2000,
    ITEMPEND_REQS = 0x4000,
    ITEMPEND_AUTO_EQUIP = 0x8000,
    ITEMPEND_SWAPPED_ON = 0x10000,
    ITEMPEND_QUIET = 0x40000,
    ITEMPEND_NEW_OWNED = 0x80000,
    ITEMPEND_ON_CURSOR = 0x100000,
    ITEMPEND_MERCENARY = 0x200000,
};

// Unit flags of an item lying in a room (the first flag word).
inline constexpr std::uint32_t ITEM_UNITFLAG_ON_FLOOR = 0x2;
inline constexpr std::uint32_t ITEM_UNITFLAG_FLOOR_MARK = 0x02000000;
// Second flag word: an item shown by a store, and an item whose own inventory changed.
inline constexpr std::uint32_t ITEM_UNITFLAGEX_STORE = 0x04;
inline constexpr std::uint32_t ITEM_UNITFLAGEX_STORE_PAGE = 0x10;
inline constexpr std::uint32_t ITEM_UNITFLAGEX_OWN_CHANGED = 0x1;

void InvModeResetChangedItems(SGAMEDATA* game, Unit* unit);
void InvModeClearItemFlags(Unit* item);
