// The links of the item tables: indexes of other tables that their columns
// look up while a text table compiles. Kept apart from every item unit so the
// units share them without using each other.
#pragma once

#include "util/excel_index.h"

// Indexes of other tables that the item tables' columns look up in compile mode. Any may
// be null: a lookup in a missing index reads as not found.
struct ItemsLinks
{
    ExcelIndex* states;       // items state, cstate1, cstate2 (states name index)
    ExcelIndex* itemStatCost; // items stat1-3 and stat names in formulas (itemstatcost name index)
    ExcelIndex* sounds;       // items dropsound, usesound (sounds name index)
    ExcelIndex* hitClass;     // items hit class (hitclass link index)
    ExcelIndex* bodyLocs;     // itemtypes bodyloc1, bodyloc2 (bodylocs link index)
    ExcelIndex* playerClass;  // itemtypes staffmods, class (playerclass link index)
    ExcelIndex* storePage;    // itemtypes storepage (storepage link index)
    ExcelIndex* skills;       // books scrollskill, bookskill (skill-name link index)
    ExcelIndex* properties;   // qualityitems mod1code, mod2code (properties name index)
};
// Null clears them. The master load sets them before each item step.
void DataTblsSetItemsLinks(const ItemsLinks* links);
const ItemsLinks& DataTblsGetItemsLinks();
// The record itself, for column definitions that point at a link.
ItemsLinks* DataTblsItemsLinksRecord();
