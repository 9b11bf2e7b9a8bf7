/*
 * Decides which store tab to show from the number of items on each page of the NPC's inventory.
 * InvChooseStoreTabByCounts marks the tab records and picks a page with goods;
 * InvStoreTabsFollowGoods repeats that when the NPC or the counts change. The records, the last
 * tab and the remembered counts are shared in s.
 */
#include "gameui/inventory/store_tabs.h"

#include <algorithm>
#include <cstring>

#include "client/units/client_items.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"

namespace
{
struct State
{
    InvStoreTabRecord tabs[INV_STORE_TABS] = {
        {4036, false, false}, {4037, false, false}, {4037, false, false}, {4039, false, false}};
    int last = 3;
    // No count can be -1, so the first check after a reset always differs.
    int seen[INV_STORE_PAGES] = {-1, -1, -1, -1, -1};
    const CUnit* seenNpc = nullptr;
} s;

bool sCounts(CUnit* npc, int counts[INV_STORE_PAGES])
{
    std::fill(counts, counts + INV_STORE_PAGES, 0);
    Inventory* inv = npc ? CItemsInventory(npc, false) : nullptr;
    if (!inv)
        return false;
    for (Unit* item = InventoryGetFirstItem(inv); item; item = InventoryGetNextItem(item))
    {
        // Items on pages outside the range are left out, which also keeps the index inside counts.
        const int page = ItemsGetInvPage(item);
        if (page >= 0 && page < INV_STORE_PAGES)
            ++counts[page];
    }
    return true;
}
} // namespace

const InvStoreTabRecord* InvGetStoreTabs() { return s.tabs; }
void InvSetStoreTabCaption(int tab, std::uint16_t caption)
{
    if (tab >= 0 && tab < INV_STORE_TABS)
        s.tabs[tab].caption = caption;
}
void InvSetLastStoreTab(int last) { s.last = last; }

int InvChooseStoreTabByCounts(const int counts[INV_STORE_PAGES], int tab)
{
    if (tab < 0 || tab > 3)
        tab = 0;
    auto goods = [&](int t) { return t >= 0 && t < INV_STORE_PAGES && counts[t] > 0; };
    for (int i = 0; i < INV_STORE_TABS; ++i)
    {
        s.tabs[i].selected = false;
        s.tabs[i].enabled = goods(i);
    }
    if (!goods(tab))
    {
        int t = tab;
        for (int i = 0; i < 4; ++i)
        {
            // Steps on and wraps after the last tab. With last 3, tab 2 and goods only on page 1,
            // t goes 3, 0, 1 and tab becomes 1. With no goods at all the asked tab stays.
            t = (t >= s.last || t == 255) ? 0 : t + 1;
            if (goods(t))
            {
                tab = t;
                break;
            }
        }
    }
    // A store whose last tab lies past the four records shows that page without a tab marked.
    if (tab < INV_STORE_TABS)
        s.tabs[tab].selected = true;
    return tab;
}

int InvChooseStoreTab(CUnit* npc, int tab)
{
    int counts[INV_STORE_PAGES];
    // Without an NPC or its inventory the answer is -1 and the records keep their state.
    if (!sCounts(npc, counts))
        return -1;
    return InvChooseStoreTabByCounts(counts, tab);
}

void InvStoreTabsFollowGoods(CUnit* npc, int tab, bool locked, void (*set)(int tab))
{
    int counts[INV_STORE_PAGES];
    if (locked || !sCounts(npc, counts))
        return;
    // Unchanged counts leave the tab where it is, even on an empty page.
    if (npc == s.seenNpc && std::equal(counts, counts + INV_STORE_PAGES, s.seen))
        return;
    s.seenNpc = npc;
    std::copy(counts, counts + INV_STORE_PAGES, s.seen);
    const int chosen = InvChooseStoreTabByCounts(counts, tab);
    if (set && chosen != tab)
        set(chosen);
}

void InvStoreTabsReset()
{
    // Captions are not touched here; they stay as last set.
    s.seenNpc = nullptr;
    std::fill(s.seen, s.seen + INV_STORE_PAGES, -1);
    s.last = 3;
    for (InvStoreTabRecord& t : s.tabs)
        t.selected = t.enabled = false;
}
