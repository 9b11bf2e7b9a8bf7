// The store's tab choice over the goods on each page: an empty asked tab gives way to the next
// with goods, wrapping after the last tab; with no goods at all the asked tab stays.
#include <gtest/gtest.h>

#include "gameui/inventory/store_tabs.h"

TEST(InvGrid, TheStoreTabChoiceSkipsEmptyTabsAndWrapsAfterTheLast)
{
    const struct
    {
        int counts[INV_STORE_PAGES];
        int asked, last, chosen;
        bool enabled[INV_STORE_TABS];
    } cases[] = {
        {{0, 3, 0, 0, 0}, 0, 3, 1, {false, true, false, false}},
        {{0, 0, 0, 0, 0}, 2, 3, 2, {false, false, false, false}}, // nothing anywhere: as asked
        {{2, 0, 0, 0, 0}, 3, 3, 0, {true, false, false, false}},  // past the last tab to the first
        {{0, 0, 5, 0, 0}, 7, 3, 2, {false, false, true, false}},  // asked outside 0 to 3 is 0
        {{0, 0, 4, 0, 0}, 0, 1, 0, {false, false, true, false}},  // a last tab of 1 never reaches 2
        {{1, 1, 0, 0, 0}, 1, 3, 1, {true, true, false, false}},
        {{0, 0, 0, 0, 6}, 0, 4, 4, {false, false, false, false}}, // a fifth page past the records
    };
    for (const auto& c : cases)
    {
        InvStoreTabsReset();
        InvSetLastStoreTab(c.last);
        EXPECT_EQ(InvChooseStoreTabByCounts(c.counts, c.asked), c.chosen) << c.asked << " last " << c.last;
        const InvStoreTabRecord* tabs = InvGetStoreTabs();
        for (int i = 0; i < INV_STORE_TABS; ++i)
        {
            EXPECT_EQ(tabs[i].enabled, c.enabled[i]) << "tab " << i << " asked " << c.asked;
            EXPECT_EQ(tabs[i].selected, i == c.chosen) << "tab " << i << " asked " << c.asked;
        }
    }
    InvStoreTabsReset();
    EXPECT_EQ(InvChooseStoreTab(nullptr, 1), -1) << "no NPC, no goods: nothing chosen";
    InvStoreTabsFollowGoods(nullptr, 1, false, [](int) { ADD_FAILURE() << "set without goods"; });
}
