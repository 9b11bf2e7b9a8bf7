// The NPC store's four tabs: which pages of the NPC's goods hold items, and which tab is shown.
// A store opens on the tab its NPC class asks for; when that page is empty the next tab with
// goods is taken, and the choice is made again whenever the goods change.
#pragma once

#include <cstdint>

struct CUnit;

struct InvStoreTabRecord
{
    std::uint16_t caption;
    bool selected, enabled;
};
inline constexpr int INV_STORE_TABS = 4;
inline constexpr int INV_STORE_PAGES = 5;

const InvStoreTabRecord* InvGetStoreTabs();
void InvSetStoreTabCaption(int tab, std::uint16_t caption);
// The number of the last tab (3 unless a store says otherwise).
void InvSetLastStoreTab(int last);

// The choice over the count of goods on each page: the tab shown (asked outside 0 to 3 is 0);
// each tab enabled when its page holds goods; with no goods at all the asked tab stays.
int InvChooseStoreTabByCounts(const int counts[INV_STORE_PAGES], int tab);
// The same over the NPC's goods in the client's copy; -1 (nothing changed) without them.
int InvChooseStoreTab(CUnit* npc, int tab);
// Once a frame with a store open: when the NPC's goods changed since the last call, the tab
// is chosen again and handed to set.
void InvStoreTabsFollowGoods(CUnit* npc, int tab, bool locked, void (*set)(int tab));
void InvStoreTabsReset();
