// Item labels: the colour of each kind of item, gold's amount, and a label longer than its room.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gameui/items/item_label.h"

namespace
{
ItemLabelInput sItem(std::uint32_t quality, const char* code, std::int32_t type = 10)
{
    ItemLabelInput i{};
    i.quality = quality;
    std::memcpy(i.code, code, 4);
    i.itemType = type;
    return i;
}

TEST(HoverLabel, AnItemsColourFollowsItsQualityAndKind)
{
    struct Case
    {
        ItemLabelInput item;
        int colour;
    };
    ItemLabelInput quest = sItem(2, "bks ");
    quest.quest = true;
    ItemLabelInput leg = sItem(2, "leg ");
    leg.quest = true;
    ItemLabelInput socketed = sItem(2, "axe ");
    socketed.flags = 0x800;
    ItemLabelInput ethereal = sItem(3, "axe ");
    ethereal.flags = 0x400000;
    const Case cases[] = {{sItem(2, "axe "), 0},
                          {sItem(4, "axe "), 3},
                          {sItem(5, "axe "), 2},
                          {sItem(6, "axe "), 9},
                          {sItem(7, "axe "), 4},
                          {sItem(8, "axe "), 8},
                          {sItem(9, "axe "), 10},
                          {quest, 4},
                          {leg, 0},
                          {sItem(2, "bey "), 8},
                          {sItem(2, "dhn "), 8},
                          {sItem(2, "key ", 74), 8},
                          {socketed, 5},
                          {ethereal, 5},
                          {sItem(77, "axe "), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemLabelColour(c.item), c.colour) << c.item.quality << " " << c.item.code;
}

TEST(HoverLabel, GoldShowsItsAmountAndALongLabelIsCutAtItsRoom)
{
    const UChar gold[] = {'G', 'o', 'l', 'd', 0};
    ItemLabelInput g = sItem(2, "gld ", 4);
    g.goldAmount = 1234;
    g.name = gold;
    std::vector<UChar> out(64, 0xAAAA);
    EXPECT_EQ(ItemLabelText(g, out.data(), out.size()), 0);
    EXPECT_EQ(std::vector<UChar>(out.begin(), out.begin() + 13),
              (std::vector<UChar>{0xFF, 'c', '0', '1', '2', '3', '4', ' ', 'G', 'o', 'l', 'd', 0}));

    std::vector<UChar> longName(3000, 'n');
    longName.back() = 0;
    ItemLabelInput big = sItem(6, "rin ");
    big.name = longName.data();
    std::vector<UChar> room(40, 0xAAAA);
    EXPECT_EQ(ItemLabelText(big, room.data(), 30), 9);
    EXPECT_EQ(room[0], 0xFF); // still coloured
    EXPECT_EQ(room[3], 'n');
    EXPECT_EQ(room[29], 0);
    EXPECT_EQ(room[30], 0xAAAA); // nothing past the room
    EXPECT_EQ(ItemLabelText(big, nullptr, 0), 9);
}
} // namespace
