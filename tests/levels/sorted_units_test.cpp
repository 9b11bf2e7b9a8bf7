// A room's units in drawing order, over stand-in unit records the level code never reads.
#include <gtest/gtest.h>

#include <vector>

#include "levels/dungeon.h"

namespace
{
struct FakeUnit
{
    int id;
    std::int32_t y;
    FakeUnit* next;
};
Unit* sNext(Unit* u) { return reinterpret_cast<Unit*>(reinterpret_cast<FakeUnit*>(u)->next); }
std::int32_t sY(Unit* u) { return reinterpret_cast<FakeUnit*>(u)->y; }

std::vector<int> sSorted(std::vector<FakeUnit>& units, std::uint32_t capacity)
{
    for (std::size_t i = 0; i + 1 < units.size(); ++i)
        units[i].next = &units[i + 1];
    DungeonRoom room{};
    room.units = units.empty() ? nullptr : reinterpret_cast<Unit*>(units.data());
    std::vector<Unit*> out(capacity + 1, nullptr);
    const std::uint32_t n = DungeonGetSortedRoomUnits(&room, {sNext, sY}, out.data(), capacity);
    std::vector<int> ids;
    for (std::uint32_t i = 0; i < n; ++i)
        ids.push_back(reinterpret_cast<FakeUnit*>(out[i])->id);
    EXPECT_EQ(out[capacity], nullptr); // nothing past the capacity
    return ids;
}

TEST(SortedRoomUnits, AscendingScreenYWithEqualOnesInListOrder)
{
    std::vector<FakeUnit> units{{1, 40, nullptr}, {2, 10, nullptr}, {3, 40, nullptr},
                                {4, -5, nullptr}, {5, 10, nullptr}, {6, 40, nullptr}};
    EXPECT_EQ(sSorted(units, 10), (std::vector<int>{4, 2, 5, 1, 3, 6}));
    // A short array keeps the first of the order, whatever the list order was.
    EXPECT_EQ(sSorted(units, 3), (std::vector<int>{4, 2, 5}));
    EXPECT_EQ(sSorted(units, 0), (std::vector<int>{}));
    std::vector<FakeUnit> none;
    EXPECT_EQ(sSorted(none, 4), (std::vector<int>{}));
}
} // namespace
