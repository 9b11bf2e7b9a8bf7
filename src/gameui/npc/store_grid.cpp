/*
 * Describes the store page as an inventory grid and lets the shared grid code list, hit-test and
 * draw the goods on it. The layout is worked out from the screen size and offsets at each call,
 * and the goods are listed afresh through sShown, so nothing found in one call is kept for the
 * next.
 */
#include "gameui/npc/store_grid.h"

#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/inventory/inv_grid.h"
#include "gameui/inventory/inv_placement.h"
#include "gfx/sprites/cel_file.h"
#include "gameui/ui_frame.h"
#include "lang/unicode_text.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "tables/items/items.h"
#include "ui/ui_font.h"

namespace
{
// The size of every list buffer here, and the limit sShown holds its count to.
constexpr int kMaxItems = 256;

// The store's page as the inventory grids place it: ten by ten cells on the left panel.
InvGridLayout sGrid()
{
    const StoreGridLayout l = StoreGridGetLayout();
    InvGridLayout g;
    g.columns = static_cast<std::uint8_t>(l.columns);
    g.rows = static_cast<std::uint8_t>(l.rows);
    g.left = l.left;
    g.top = l.top;
    // Right and bottom are the last pixels inside: a left edge of 19 gives 19 + 10 * 29 - 1 = 308.
    g.right = l.left + l.columns * l.cellWidth - 1;
    g.bottom = l.top + l.rows * l.cellHeight - 1;
    g.cellWidth = static_cast<std::uint8_t>(l.cellWidth);
    g.cellHeight = static_cast<std::uint8_t>(l.cellHeight);
    return g;
}

// The NPC's goods on a tab's page, through the grid code the inventory panels draw with.
int sShown(CUnit* npc, int tab, InvShownItem* out)
{
    Inventory* inventory = npc ? CItemsInventory(npc, false) : nullptr;
    if (!inventory || tab < 0 || tab >= INV_PAGE_NONE)
        return 0;
    InvTintSource tints;
    tints.player = InvPlayerRecord();
    const int n = InvListGridItems(inventory, tab, sGrid(), tints, out, kMaxItems);
    // The cut keeps the callers' loops inside their buffers of kMaxItems.
    return n < kMaxItems ? n : kMaxItems;
}
} // namespace

StoreGridLayout StoreGridGetLayout()
{
    StoreGridLayout l;
    l.left = UiGetOffsetX() + 19;
    // The page hangs from the bottom of the screen: height 600 with no offset gives 600 - 480 + 63
    // = 183.
    l.top = UiGetScreenHeight() - 480 + UiGetOffsetY() + 63;
    return l;
}

bool StoreGridContains(int x, int y) { return InvGridHit(sGrid(), x, y); }

CUnit* StoreGridItemAt(CUnit* npc, int tab, int x, int y)
{
    std::int32_t column = 0, row = 0;
    if (!npc || !InvCellAt(sGrid(), x, y, &column, &row))
        return nullptr;
    // Scratch space, filled again on each call and kept off the stack.
    static InvShownItem shown[kMaxItems];
    const InvGridLayout g = sGrid();
    const int n = sShown(npc, tab, shown);
    for (int i = 0; i < n; ++i)
    {
        const InvShownItem& s = shown[i];
        // Sizes are in pixels, so they are divided back into cells: an item 58 wide at column 3
        // covers columns 3 and 4.
        if (column >= s.column && column < s.column + s.w / g.cellWidth && row >= s.row &&
            row < s.row + s.h / g.cellHeight)
            return CItemUnitOf(s.item);
    }
    return nullptr;
}

bool StoreGridItemCentre(CUnit* npc, std::uint32_t itemId, int* x, int* y)
{
    if (!npc)
        return false;
    // When the item is not found, x and y are left as the caller set them.
    static InvShownItem shown[kMaxItems];
    // Every page: the store asks for an item wherever it lies.
    for (int tab = 0; tab < INV_GRID_PAGES; ++tab)
    {
        const int n = sShown(npc, tab, shown);
        for (int i = 0; i < n; ++i)
            if (shown[i].item->unitId == itemId)
            {
                *x = shown[i].x + shown[i].w / 2;
                *y = shown[i].y + shown[i].h / 2;
                return true;
            }
    }
    return false;
}

void StoreGridDraw(CUnit* npc, int tab)
{
    static InvShownItem shown[kMaxItems];
    const int n = sShown(npc, tab, shown);
    InvDrawShownItems(shown, n);
    // An item without an inventory picture shows its code in its cells.
    const int previous = VrWinFontSetCurrent(FONT_6);
    for (int i = 0; i < n; ++i)
    {
        const ItemsRecord* row = ItemsGetBaseRecord(shown[i].item);
        // Needed just to ask whether a picture exists; what it receives is not used.
        DrawRequest req{};
        if (!row || InvGetItemPicture(row, &req))
            continue;
        char code[5] = {};
        // The code's lowest byte is its first letter: 0x20706163 gives "cap ". The fifth byte
        // stays zero and ends the string.
        for (int k = 0; k < 4; ++k)
            code[k] = static_cast<char>((row->dwCode >> (8 * k)) & 0xFF);
        UChar text[8] = {};
        UnicodeFromAscii(text, code, 8);
        VrWinFontDrawText(text, shown[i].x + 2, shown[i].y + shown[i].h - 4, 0, 0);
    }
    VrWinFontSetCurrent(previous);
}
