// The item warnings: the durability figure's parts and the quantity and ammunition icons.
#include <gtest/gtest.h>

#include <vector>

#include "gameui/control/item_warnings.h"

namespace
{
WarningItem Worn(std::int64_t durability, std::int64_t maximum = 100)
{
    WarningItem i;
    i.present = i.hasDurability = true;
    i.durability = durability, i.maxDurability = maximum;
    return i;
}
WarningItem Stack(std::int32_t kind, std::int64_t quantity, std::uint32_t code = 1, bool magic = false)
{
    WarningItem i;
    i.present = i.stackable = true;
    i.qntWarning = kind, i.quantity = quantity, i.code = code, i.magicOrBetter = magic;
    return i;
}

using Frames = std::vector<std::uint32_t>;

TEST(ItemWarnings, TheFigureShowsEachPartsLevel)
{
    struct Case
    {
        const char* what;
        int location; // index into the figure's locations
        WarningItem item;
        Frames frames;
    };
    const Case cases[] = {
        {"a helm at 15 %", 0, Worn(15), {12, 4, 2, 3, 0}},
        {"a weapon at 0", 5, Worn(0), {1, 4, 2, 3, 0, 28}},
        {"a helm at 21 %", 0, Worn(21), {}},
        {"no maximum", 0, Worn(0, 0), {}},
        {"a host's huge numbers", 0, Worn(0x7FFFFFFF, 0x7FFFFFFF), {}},
        {"a stack never wears", 5, Stack(1, 1), {}},
    };
    for (const Case& c : cases)
    {
        WarningItem items[WARNING_LOCATIONS];
        items[c.location] = c.item;
        EXPECT_EQ(ItemWarningsFigureFrames(items), c.frames) << c.what;
    }
    // A shooting weapon at location 4 and a type-51 item at 5, both worn out.
    WarningItem items[WARNING_LOCATIONS];
    items[5] = Worn(10);
    items[5].quiverType = 1;
    items[6] = Worn(0);
    items[6].type51 = true;
    EXPECT_EQ(ItemWarningsFigureFrames(items), (Frames{1, 4, 2, 3, 0, 21, 27}));
}

TEST(ItemWarnings, AmmunitionAndQuantities)
{
    WarningItem bow;
    bow.present = true;
    bow.shootsType = 5;
    auto quiver = [](std::int64_t n)
    {
        WarningItem q = Stack(1, n);
        q.ownType = 5;
        return q;
    };
    struct Case
    {
        const char* what;
        WarningItem right, left;
        std::vector<WarningItem> page;
        Frames frames;
    };
    const Case cases[] = {
        {"a bow alone", bow, {}, {}, {2}},
        {"a bow with its quiver of 51", bow, quiver(51), {}, {}},
        {"30", bow, quiver(30), {}, {0}},
        {"20", bow, quiver(20), {}, {1}},
        {"8", bow, quiver(8), {}, {2}},
        {"a quiver that does not fit", bow, Stack(1, 60), {}, {2}},
        {"another stack adds", Stack(2, 10, 7), {}, {Stack(2, 20, 7), Stack(2, 99, 8)}, {}},
        {"a stack of 10 alone", Stack(2, 10, 7), {}, {Stack(2, 99, 8)}, {4}},
        {"a magic stack counts alone", Stack(2, 10, 7, true), {}, {Stack(2, 20, 7)}, {4}},
        {"a kind the table lacks", Stack(9, 1), {}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemWarningsQuantityFrames(c.right, c.left, c.page), c.frames) << c.what;
}
} // namespace
