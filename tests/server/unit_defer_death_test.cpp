// A death that lands while a movement skill holds a monster waits until the hold ends;
// new AI work ends the hold.
#include "model/units/unit_states.h"
#include "players/commands_fixture.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/combat/damage.h"
#include "tables/monsters/monsters.h"

namespace
{
class DeferDeathTest : public CommandTest
{
  protected:
    // Takes the first monster row that is both enabled and killable, so no class id is fixed here,
    // and creates the unit in mode 1. Returns null if no row qualifies or if the creation fails;
    // later rows are not tried then.
    Unit* Monster()
    {
        for (std::int32_t c = 0; c < DataTblsGetMonStatsCount(); ++c)
        {
            const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
            const std::uint32_t want = MONSTATS_FLAG_ENABLED | MONSTATS_FLAG_KILLABLE;
            if (row && (row->dwFlags & want) == want)
            {
                Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(c), 10, 10, Game(), rooms_[0],
                                          SUNIT_CREATE_PLACE, 1, 0);
                if (m)
                    StatsAllocUnitStatsEx(m, 0, nullptr, nullptr);
                return m;
            }
        }
        return nullptr;
    }
};

TEST_F(DeferDeathTest, QueuedAiWorkEndsTheHoldDropsOldAiEventsAndCarriesOutTheDeath)
{
    Unit* m = Monster();
    ASSERT_NE(m, nullptr) << "the sample monsters have a killable one";
    const std::uint32_t now = Game()->frameCount;
    SUnitQueueAiEvent(Game(), m, now + 20, 0, 0);
    SUnitSetDeferDeathState(Game(), m, 1);
    EXPECT_TRUE(StatesHasState(m, SUNIT_STATE_MOVE_SKILL));
    // Set by hand in place of a killing blow. The mode staying 1 shows that the death is only
    // noted while the hold lasts.
    StatesSetUnitState(m, SUNIT_STATE_DEFERRED_DEATH, 1); // killed during the skill
    EXPECT_EQ(m->mode, 1u);

    // Ending the hold drops the queued AI events, so this call must end it before queuing its own
    // event, or the new one would go with the event at now + 20.
    SUnitQueueAiEvent(Game(), m, now + 5, 0, 0);
    EXPECT_FALSE(StatesHasState(m, SUNIT_STATE_MOVE_SKILL));
    EXPECT_FALSE(StatesHasState(m, SUNIT_STATE_DEFERRED_DEATH));
    EXPECT_EQ(m->mode, 0u) << "the deferred death is carried out";
    EXPECT_EQ(EventGetUnitEventFrame(Game(), m, SUNIT_EVENT_AI), now + 5) << "only the new AI event is queued";
}

TEST_F(DeferDeathTest, EndingAHoldWithoutADeathOnlyDropsTheAiEvents)
{
    Unit* m = Monster();
    ASSERT_NE(m, nullptr);
    SUnitQueueAiEvent(Game(), m, Game()->frameCount + 20, 0, 0);
    SUnitSetDeferDeathState(Game(), m, 1);
    // No death was noted during the hold, so the mode stays 1. A due frame of 0 means that no AI
    // event is queued.
    SUnitSetDeferDeathState(Game(), m, 0);
    EXPECT_FALSE(StatesHasState(m, SUNIT_STATE_MOVE_SKILL));
    EXPECT_EQ(m->mode, 1u);
    EXPECT_EQ(EventGetUnitEventFrame(Game(), m, SUNIT_EVENT_AI), 0u);
}
} // namespace
