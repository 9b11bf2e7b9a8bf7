// The item's type data. Only the body location is kept so far, which the stat chains read
// to leave the second weapon set out; the item unit fills in the rest of the record.
#pragma once

#include <cstdint>

struct Unit;

struct ItemData
{
    std::uint32_t bodyLoc;
};

// The item's body location; 0 for null, a unit that is no item, or one without item data.
std::uint32_t ItemsGetBodyLoc(const Unit* item);
void ItemsSetBodyLoc(Unit* item, std::uint32_t bodyLoc);
