// Mana regeneration of the per-frame event: the class's period, the percent bonus, the flat
// amount, the no-regeneration state and the bounds of the pool.
#include "commands_fixture.h"

#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "server/players/player_events.h"
#include "tables/general_tables.h"

namespace
{
constexpr std::int32_t kMana = 8, kManaMax = 9, kFlat = 26, kPercent = 27;

class ManaTest : public CommandTest
{
  protected:
    Unit* Caster(std::int32_t max)
    {
        Unit* p = MakePlayer(10, 10, Client(1));
        StatsSetUnitStat(p, kManaMax, max, 0);
        StatsSetUnitStat(p, kMana, 0, 0);
        PlrModesQueueFirstEvents(Game(), p);
        return p;
    }
    std::int32_t Gain(Unit* p, int frames)
    {
        const std::int32_t before = StatsGetUnitStat(p, kMana, 0);
        Frames(frames);
        return StatsGetUnitStat(p, kMana, 0) - before;
    }
};

TEST_F(ManaTest, AClassRefillsItsPoolOverItsPeriod)
{
    auto* row = const_cast<CharStatsRecord*>(DataTblsGetCharStatsRecord(1));
    ASSERT_NE(row, nullptr);
    const std::int32_t max = 150000; // a whole number of frames for both periods
    for (std::uint8_t regen : {std::uint8_t(0), std::uint8_t(120)})
    {
        row->nManaRegen = regen;
        const std::int32_t period = regen ? regen * 25 : 7500; // frames
        Unit* p = Caster(max);
        const std::int32_t perFrame = max / period;
        EXPECT_EQ(Gain(p, 10), 10 * perFrame) << int(regen);
        StatsSetUnitStat(p, kPercent, 50, 0);
        EXPECT_EQ(Gain(p, 4), 4 * (perFrame * 150 / 100)) << int(regen);
        StatsSetUnitStat(p, kPercent, 0, 0);
        // Full after the period, never above the maximum.
        Frames(period);
        EXPECT_EQ(StatsGetUnitStat(p, kMana, 0), max) << int(regen);
        EXPECT_EQ(Gain(p, 3), 0);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(ManaTest, FlatAmountsDrainsAndTheNoRegenerationState)
{
    Unit* p = Caster(7500 * 4); // 4 a frame
    ASSERT_NE(DataTblsGetCharStatsRecord(1), nullptr);
    const std::int32_t base =
        StatsGetUnitStat9(p) / std::max(1, DataTblsGetCharStatsRecord(1)->nManaRegen
                                               ? DataTblsGetCharStatsRecord(1)->nManaRegen * 25
                                               : 7500);
    StatsSetUnitStat(p, kFlat, 10, 0);
    EXPECT_EQ(Gain(p, 2), 2 * (std::max(base, 1) + 10));
    // Under the state only the flat amount counts; a drain stops at an empty pool.
    StatesSetUnitState(p, 85, 1);
    EXPECT_EQ(Gain(p, 2), 20);
    StatsSetUnitStat(p, kFlat, -1000, 0);
    Frames(1);
    EXPECT_EQ(StatsGetUnitStat(p, kMana, 0), 0);
    // A dead player regains nothing.
    StatsSetUnitStat(p, kFlat, 10, 0);
    p->mode = PLRMODE_DEAD;
    EXPECT_EQ(Gain(p, 3), 0);
}

TEST_F(ManaTest, AFullPoolEndsARunningManaRecovery)
{
    Unit* p = Caster(1000);
    StatsSetUnitStat(p, kMana, 1000, 0);
    StatList* list = StatsAllocList(p->pool, 2, 0, UNIT_PLAYER, p->unitId);
    ASSERT_NE(list, nullptr);
    StatsSetState(list, 106);
    StatsAddListToUnit(p, list, 1);
    ASSERT_NE(StatsGetModifierList(p, 106), nullptr);
    Frames(1);
    EXPECT_EQ(StatsGetModifierList(p, 106), nullptr);
}
} // namespace
