// The store's goods as cells on the left panel, one page per tab: the few calls the store
// needs (where an item lies, which item a point finds, a frame's drawing), answered by the
// inventory panels' own grid code (gameui/inv_grid) with their pictures and tints.
#pragma once

#include <cstdint>

struct CUnit;

struct StoreGridLayout
{
    int left = 0, top = 0, cellWidth = 29, cellHeight = 29, columns = 10, rows = 10;
};
StoreGridLayout StoreGridGetLayout();
bool StoreGridContains(int x, int y);
// The NPC's item on the tab's page whose cells hold the screen point; null none.
CUnit* StoreGridItemAt(CUnit* npc, int tab, int x, int y);
// The centre of an NPC item's cells on the screen; false when the NPC does not hold it.
bool StoreGridItemCentre(CUnit* npc, std::uint32_t itemId, int* x, int* y);
void StoreGridDraw(CUnit* npc, int tab);
