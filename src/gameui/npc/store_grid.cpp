#include "gameui/npc/store_grid.h"

#include <algorithm>

#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/ui_frame.h"
#include "lang/unicode_text.h"
#include "model/items/item_queries.h"
#include "tables/items/items.h"
#include "ui/ui_font.h"

namespace
{
constexpr int kMaxItems = 256;

struct Cells
{
    int x = 0, y = 0, w = 1, h = 1;
};

Cells sCells(const CItemView& v)
{
    Cells c{v.x, v.y, 1, 1};
    CUnit* u = FindUnit(v.id, CUNIT_ITEM);
    const ItemsRecord* base = u && CItemRecord(u) ? ItemsGetBaseRecord(CItemRecord(u)) : nullptr;
    if (base)
        c.w = std::max<int>(1, base->nInvWidth), c.h = std::max<int>(1, base->nInvHeight);
    return c;
}

template <typename F>
void sEachOnPage(CUnit* npc, int tab, F f)
{
    if (!npc)
        return;
    static CItemView views[kMaxItems];
    const int n = std::min(CItemsListHolder(npc, views, kMaxItems), kMaxItems);
    for (int i = 0; i < n; ++i)
        if (views[i].mode == 0 && static_cast<int>(views[i].page) == tab)
            if (f(views[i], sCells(views[i])))
                return;
}
} // namespace

StoreGridLayout StoreGridGetLayout()
{
    StoreGridLayout l;
    l.left = UiGetOffsetX() + 19;
    l.top = UiGetScreenHeight() - 480 + UiGetOffsetY() + 63;
    return l;
}

bool StoreGridContains(int x, int y)
{
    const StoreGridLayout l = StoreGridGetLayout();
    return x >= l.left && x < l.left + l.columns * l.cellWidth && y >= l.top && y < l.top + l.rows * l.cellHeight;
}

CUnit* StoreGridItemAt(CUnit* npc, int tab, int x, int y)
{
    if (!StoreGridContains(x, y))
        return nullptr;
    const StoreGridLayout l = StoreGridGetLayout();
    const int col = (x - l.left) / l.cellWidth, row = (y - l.top) / l.cellHeight;
    CUnit* found = nullptr;
    sEachOnPage(npc, tab,
                [&](const CItemView& v, const Cells& c)
                {
        if (col >= c.x && col < c.x + c.w && row >= c.y && row < c.y + c.h)
            found = FindUnit(v.id, CUNIT_ITEM);
        return found != nullptr;
    });
    return found;
}

bool StoreGridItemCentre(CUnit* npc, std::uint32_t itemId, int* x, int* y)
{
    if (!npc)
        return false;
    static CItemView views[kMaxItems];
    const int n = std::min(CItemsListHolder(npc, views, kMaxItems), kMaxItems);
    const StoreGridLayout l = StoreGridGetLayout();
    for (int i = 0; i < n; ++i)
        if (views[i].id == itemId && views[i].mode == 0)
        {
            const Cells c = sCells(views[i]);
            *x = l.left + c.x * l.cellWidth + c.w * l.cellWidth / 2;
            *y = l.top + c.y * l.cellHeight + c.h * l.cellHeight / 2;
            return true;
        }
    return false;
}

void StoreGridDraw(CUnit* npc, int tab)
{
    const StoreGridLayout l = StoreGridGetLayout();
    const int previous = VrWinFontSetCurrent(FONT_6);
    // The item's code in its cells until the inventory's pictures draw the goods.
    sEachOnPage(npc, tab,
                [&](const CItemView& v, const Cells& c)
                {
        UChar code[8] = {};
        UnicodeFromAscii(code, v.code, 8);
        VrWinFontDrawText(code, l.left + c.x * l.cellWidth + 2, l.top + (c.y + 1) * l.cellHeight - 4, 0, 0);
        return false;
    });
    VrWinFontSetCurrent(previous);
}
