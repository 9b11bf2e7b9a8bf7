// The item data fields the object model reads before the item unit owns the record.
#include "model/item_data.h"

#include "model/unit.h"

std::uint32_t ItemsGetBodyLoc(const Unit* item)
{
    if (!item || item->unitType != UNIT_ITEM || !item->typeData) return 0;
    return static_cast<const ItemData*>(item->typeData)->bodyLoc;
}

void ItemsSetBodyLoc(Unit* item, std::uint32_t bodyLoc)
{
    if (item && item->unitType == UNIT_ITEM && item->typeData)
        static_cast<ItemData*>(item->typeData)->bodyLoc = bodyLoc;
}
