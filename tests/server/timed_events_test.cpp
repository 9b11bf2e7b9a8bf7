/*
 * Drives the frame scheduler and the per-unit event lists with callbacks that write what happened
 * into globals. Timed events are queued for a frame, and RunFrames then moves the counter and runs
 * the frame, after which the recorded order is compared. Unit events are fired directly by event
 * number instead, without any frame passing. The units are plain members of the fixture, so their
 * events are cleared before the game closes.
 */
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "server_fixture.h"

namespace
{
struct Ran
{
    std::uint32_t frame;
    std::uint32_t cls;
    std::uint32_t param;
};
std::vector<Ran> gRan;
SGAMEDATA* gGame = nullptr;

void sRecord(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t p1, std::uint32_t)
{
    // An event without a unit is recorded as class 6, which none of the fixture's unit types 0 to
    // 4 uses.
    gRan.push_back({game->frameCount, unit ? unit->unitType : 6u, p1});
}

class TimedEventsTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        CreateGame(1);
        gGame = Game();
        // The record is global and would otherwise carry runs over from an earlier test.
        gRan.clear();
        for (std::uint32_t t = 0; t < 5; ++t)
        {
            units_[t].unitType = t;
            units_[t].unitId = 100 + t;
        }
    }
    void TearDown() override
    {
        for (Unit& u : units_)
            EventClearUnitEvents(gGame, &u);
        ServerTest::TearDown();
    }
    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // The counter moves before the run, so starting at 150 the first frame run is 151.
            ++gGame->frameCount;
            EventsRunFrame(gGame);
        }
    }
    Unit units_[5]{};
};

TEST_F(TimedEventsTest, ClassesRunInTheirOrderAndEventsAtTheirFrames)
{
    gGame->frameCount = 150;
    // Items, objects, monsters, players, missiles queued in reverse of the run order.
    for (std::uint32_t t : {4u, 2u, 1u, 0u, 3u})
        EventAddUnitEventCallback(gGame, &units_[t], 3, 152, sRecord, t, 0);
    EventAddUnitEventCallback(gGame, nullptr, 3, 152, sRecord, 9, 0);           // unit-less: with missiles
    EventAddUnitEventCallback(gGame, &units_[0], 3, 100, sRecord, 50, 0);       // the past: next frame
    EventAddUnitEventCallback(gGame, &units_[0], 3, 150, sRecord, 51, 0);       // now: next frame
    // 280 is exactly 128 frames after 152. The event must not run at 152 merely because both
    // frames share a place in the schedule.
    EventAddUnitEventCallback(gGame, &units_[0], 3, 152 + 128, sRecord, 52, 0); // two laps ahead
    // Event type 15 is refused by both add functions, which return null.
    EXPECT_EQ(EventAddUnitEventCallback(gGame, &units_[0], 15, 160, sRecord, 0, 0), nullptr);
    EXPECT_EQ(EventAddUnitEventNoFrame(gGame, &units_[0], 15, 0, 0), nullptr);
    // The earliest pending event counts. Those asked for at 100 and 150 were moved to 151, ahead
    // of 152 and 280.
    EXPECT_EQ(EventGetUnitEventFrame(gGame, &units_[0], 3), 151u);

    RunFrames(1);
    ASSERT_EQ(gRan.size(), 2u);
    EXPECT_EQ(gRan[0].param, 50u);
    EXPECT_EQ(gRan[1].param, 51u);
    gRan.clear();
    RunFrames(1);
    std::vector<std::uint32_t> order;
    for (const Ran& r : gRan)
        order.push_back(r.param);
    // Missiles come first, with the unit-less event behind the missile's own because it was queued
    // later. Players, monsters, objects and items follow, whatever the order of adding.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 9, 0, 1, 2, 4}));
    gRan.clear();
    // 127 more frames lead from 152 to 279, one short of the distant event.
    RunFrames(127);
    EXPECT_TRUE(gRan.empty());
    RunFrames(1);
    ASSERT_EQ(gRan.size(), 1u);
    EXPECT_EQ(gRan[0].frame, 280u);
}

int gFramelessRuns = 0;
EventNode* gSelf = nullptr;
void sRemoveSelf(SGAMEDATA* game, Unit*, std::uint32_t, std::uint32_t, std::uint32_t)
{
    ++gFramelessRuns;
    EventRemoveNode(game, gSelf);
}
EventNode* gVictim = nullptr;
void sRemoveOther(SGAMEDATA* game, Unit*, std::uint32_t, std::uint32_t, std::uint32_t)
{
    EventRemoveNode(game, gVictim);
}

TEST_F(TimedEventsTest, RemovalDuringARunFinishesTheRunAndSkipsLaterNodes)
{
    gFramelessRuns = 0;
    gSelf = EventAddUnitEventNoFrame(gGame, &units_[1], 5, 0, 0);
    // An event without a frame is added without a callback, so it is set on the node. Such an
    // event is run each frame until removed, hence one run in three frames proves the removal.
    gSelf->callback = sRemoveSelf;
    // The remover is queued before its victim for the same frame, so the victim is taken out while
    // the run is under way and before its own turn.
    EventAddUnitEventCallback(gGame, &units_[0], 3, 1, sRemoveOther, 0, 0);
    gVictim = EventAddUnitEventCallback(gGame, &units_[0], 3, 1, sRecord, 7, 0);
    RunFrames(3);
    EXPECT_EQ(gFramelessRuns, 1);
    EXPECT_TRUE(gRan.empty());
    EXPECT_EQ(units_[0].events, nullptr);
    EXPECT_EQ(units_[1].events, nullptr);
}

TEST_F(TimedEventsTest, BlocksGrowPastSixHundredAndRemovalByTypeAndFilter)
{
    for (int i = 0; i < 700; ++i)
        EventAddUnitEvent(gGame, &units_[2], i % 2 ? 3 : 4, 10 + i, i % 3, 0);
    EXPECT_EQ(EventCountBlocks(gGame), 2);
    EventRemoveUnitEvents(gGame, &units_[2], 3, 1); // type 3 with param1 1 only
    int left3 = 0, left4 = 0;
    for (auto* n = static_cast<EventNode*>(units_[2].events); n; n = n->nextOfUnit)
    {
        (n->type == 3 ? left3 : left4)++;
        EXPECT_FALSE(n->type == 3 && n->param1 == 1);
    }
    EXPECT_EQ(left4, 350);
    // Odd i gives type 3, which is 350 events. Those with i % 3 == 1 are 1, 7, 13 up to 697, so
    // 117 are removed and 233 stay.
    EXPECT_EQ(left3, 350 - 117);
    EventRemoveAllUnitEvents(gGame, &units_[2]);
    EXPECT_EQ(units_[2].events, nullptr);
    // The game's close frees both blocks (the sanitizer run checks the leak).
}

TEST_F(TimedEventsTest, EventsScheduledAcrossTheFrameCounterWrapRun)
{
    gGame->frameCount = 0xFFFFFFF0u;
    // The target wraps to 24, which is smaller than the current counter. A plain comparison would
    // take it for the past and run it in the next frame instead of after 40.
    EventAddUnitEventCallback(gGame, &units_[0], 3, 0xFFFFFFF0u + 40, sRecord, 1, 0);
    RunFrames(39);
    EXPECT_TRUE(gRan.empty());
    RunFrames(1);
    ASSERT_EQ(gRan.size(), 1u);
    EXPECT_EQ(gRan[0].frame, 24u); // 0xFFFFFFF0 + 40 wrapped
}

std::vector<int> gUnitEventRuns;
std::int32_t sUnitEvent(SGAMEDATA* game, std::uint8_t, Unit* unit, Unit*, std::int32_t value, std::uint32_t a1,
                        std::uint32_t)
{
    gUnitEventRuns.push_back(static_cast<int>(a1));
    // Removing by id in the middle of a run checks that the walk survives losing the node it
    // stands on.
    if (a1 == 2)
        SUnitEventRemove(game, unit, 7, 1); // removes itself and its twin
    return value + static_cast<std::int32_t>(a1);
}

TEST_F(TimedEventsTest, UnitEventsRunOnceRemoveThemselvesAndAllMatches)
{
    gUnitEventRuns.clear();
    Unit& u = units_[1];
    SUnitEventAdd(gGame, &u, 3, 1, 0, sUnitEvent, 0, 0); // id 0: once
    SUnitEventAdd(gGame, &u, 3, 2, 0, sUnitEvent, 7, 1);
    SUnitEventAdd(gGame, &u, 3, 3, 0, sUnitEvent, 7, 1);
    SUnitEventAdd(gGame, &u, 4, 4, 0, sUnitEvent, 9, 1);
    EXPECT_NE(SUnitEventFind(gGame, &u, 7, 1, 3), nullptr);
    // List order is newest first: 3, 2 (removes 3's twin already run, and itself), 1.
    EXPECT_EQ(SUnitEventRun(gGame, 3, &u, nullptr, 10), 11);
    EXPECT_EQ(gUnitEventRuns, (std::vector<int>{3, 2, 1}));
    gUnitEventRuns.clear();
    EXPECT_EQ(SUnitEventRun(gGame, 3, &u, nullptr, 0), 0);
    // Nothing is left for event 3: the entry with id 0 went after its single run, and the pair
    // with id 7 was removed by the second handler.
    EXPECT_TRUE(gUnitEventRuns.empty());
    EXPECT_EQ(SUnitEventFind(gGame, &u, 7, 1, 3), nullptr);
    // The entry for event 4 has a different id and was not run, so it must still be there.
    EXPECT_NE(SUnitEventFind(gGame, &u, 9, 1, 4), nullptr);
    SUnitEventFreeAll(gGame, &u);
    EXPECT_EQ(u.unitEvents, nullptr);
}
} // namespace
