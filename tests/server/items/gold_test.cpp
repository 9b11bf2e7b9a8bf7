// Gold: given up to the unit's limit, the rest dropped beside it in piles of at most two
// billion and at most 32 piles; what the floor cannot take is handed back, never lost.
#include <gtest/gtest.h>

#include "drop_fixture.h"
#include "server/items/floor_items.h"
#include "server/items/gold.h"

namespace
{
// The gold lying in the game's item units.
std::int64_t sFloorGold(SGAMEDATA* game, int* piles)
{
    std::int64_t sum = 0;
    *piles = 0;
    for (Unit* head : game->unitHash[UNIT_ITEM])
        for (Unit* u = head; u; u = u->nextInHash)
            if (u->mode == ITEM_MODE_FLOOR && ItemsCheckItemType(u, ITEM_TYPE_GOLD))
            {
                sum += StatsGetUnitStat(u, 14, 0);
                ++*piles;
            }
    return sum;
}
} // namespace

TEST_F(DropTest, GoldIsGivenUpToTheLimitAndTheRestDroppedBesideTheUnit)
{
    struct Case
    {
        std::int32_t carried;
        std::int64_t amount;
        std::int32_t after;
        std::int64_t onFloor;
    };
    // Level 1: a limit of 10,000.
    const Case cases[] = {
        {0, 4000, 4000, 0},
        {9000, 5000, 10000, 4000},
        {10000, 300, 10000, 300},
        {300, -500, 0, 0},
    };
    for (const Case& c : cases)
    {
        Unit* player = MakeOwner(20, 20);
        StatsSetUnitStat(player, 12, 1, 0);
        StatsSetUnitStat(player, 14, c.carried, 0);
        EXPECT_EQ(ItemsGiveGold(Game(), player, c.amount), 0) << c.carried << " + " << c.amount;
        EXPECT_EQ(StatsGetUnitStat(player, 14, 0), c.after) << c.carried << " + " << c.amount;
        int piles = 0;
        EXPECT_EQ(sFloorGold(Game(), &piles), c.onFloor) << c.carried << " + " << c.amount;
        ItemsFreeAllItems(Game());
    }
}

TEST_F(DropTest, GoldPilesAreBoundedAndWhatTheyCannotHoldIsHandedBack)
{
    Unit* player = MakeOwner(20, 20);
    constexpr std::int64_t kBeyond = 5;
    const std::int64_t amount = std::int64_t{GOLD_PILE_MAX} * (GOLD_DROP_PILES_MAX + 1) + kBeyond;
    Unit* piles[GOLD_DROP_PILES_MAX] = {};
    int count = 0;
    EXPECT_EQ(ItemsDropGold(Game(), player, amount, piles, &count, GOLD_DROP_PILES_MAX),
              std::int64_t{GOLD_PILE_MAX} + kBeyond);
    EXPECT_EQ(count, GOLD_DROP_PILES_MAX);
    for (Unit* pile : piles)
    {
        ASSERT_NE(pile, nullptr);
        EXPECT_EQ(StatsGetUnitStat(pile, 14, 0), GOLD_PILE_MAX);
        EXPECT_EQ(ItemsData(pile)->expireFrame, Game()->frameCount + ITEM_FLOOR_FRAMES_LONG);
    }

    // A unit already at its limit that cannot drop (no room) keeps nothing new and loses nothing.
    Unit* stranded = MakeOwner(20, 20);
    StatsSetUnitStat(stranded, 12, 1, 0);
    StatsSetUnitStat(stranded, 14, 10000, 0);
    UnitsRemoveFromRoom(stranded);
    EXPECT_EQ(ItemsGiveGold(Game(), stranded, 700), 700);
    EXPECT_EQ(StatsGetUnitStat(stranded, 14, 0), 10000);
}
