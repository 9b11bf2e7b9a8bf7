#include "commands_fixture.h"

#include "server/players/player_events.h"
#include "server/timed_events.h"
#include "tables/seed.h"

namespace
{
TEST_F(CommandTest, WhichModesMayFollowWhich)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    struct Case
    {
        std::uint32_t current, requested;
        int granted;
    };
    const Case cases[] = {{PLRMODE_GET_HIT, PLRMODE_WALK, 0},
                          {PLRMODE_GET_HIT, PLRMODE_STAND, 1},
                          {PLRMODE_BLOCK, PLRMODE_RUN, 0},
                          {PLRMODE_DEAD, PLRMODE_WALK, 0},
                          {PLRMODE_DEAD, PLRMODE_DEAD, 1},
                          {PLRMODE_WALK, PLRMODE_RUN, 1},
                          {PLRMODE_ATTACK1, PLRMODE_GET_HIT, 1},
                          // Past frame 5 with no end event queued, an attack cannot be chained.
                          {PLRMODE_ATTACK1, PLRMODE_ATTACK2, 0},
                          {13, PLRMODE_WALK, 1},
                          {15, PLRMODE_WALK, 1}};
    Game()->frameCount = 100;
    for (const Case& c : cases)
    {
        p->mode = c.current;
        EXPECT_EQ(PlrModesCanChangeMode(Game(), p, c.requested), c.granted) << c.current << " -> " << c.requested;
    }
    // Chaining works while the attack's end event is due and at most 5 frames behind; a swing
    // whose end is still to come is not cut short by a new attack, whoever clicks.
    p->mode = PLRMODE_ATTACK1;
    const std::pair<std::uint32_t, int> ends[] = {{98, 1}, {100, 1}, {95, 1}, {94, 0}, {101, 0}, {112, 0}};
    for (const auto& [due, granted] : ends)
    {
        // Queued while still ahead; the frame then moves on with the event not yet run.
        Game()->frameCount = due - 1;
        EventAddUnitEvent(Game(), p, 1, due, 0, 0);
        Game()->frameCount = 100;
        EXPECT_EQ(PlrModesCanChangeMode(Game(), p, PLRMODE_ATTACK2), granted) << "end due at " << due;
        EXPECT_EQ(PlrModesCanChangeMode(Game(), p, PLRMODE_GET_HIT), 1) << "a hit always interrupts";
        EventRemoveUnitEvents(Game(), p, 1, 0);
    }
    // Near the wrap of the frame count the rule still holds.
    Game()->frameCount = 0xFFFFFFFDu;
    EventAddUnitEvent(Game(), p, 1, 0xFFFFFFFEu, 0, 0);
    Game()->frameCount = 2;
    EXPECT_EQ(PlrModesCanChangeMode(Game(), p, PLRMODE_ATTACK2), 1);
    EventRemoveUnitEvents(Game(), p, 1, 0);
    Game()->frameCount = 100;
    p->classId = 0;
    p->mode = 13;
    EXPECT_EQ(PlrModesCanChangeMode(Game(), p, PLRMODE_WALK), 0);
    p->mode = PLRMODE_STAND;
}

TEST_F(CommandTest, RegenerationFollowsTheMode)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    PlrModesQueueFirstEvents(Game(), p);
    const std::int32_t max = StatsGetUnitStat(p, PLRSTAT_STAMINA_MAX, 0);
    struct Case
    {
        std::uint32_t mode;
        std::int32_t stamina, gain;
    };
    const Case cases[] = {{PLRMODE_STAND, 1000, max >> 8}, {PLRMODE_TOWN_WALK, 1000, max >> 9},
                          {PLRMODE_WALK, 1000, max >> 9},  {PLRMODE_WALK, 255, 0},
                          {PLRMODE_RUN, 1000, 0},          {PLRMODE_STAND, max - 1, 1}};
    for (const Case& c : cases)
    {
        p->mode = c.mode;
        StatsSetUnitStat(p, PLRSTAT_STAMINA, c.stamina, 0);
        Frames(1);
        EXPECT_EQ(StatsGetUnitStat(p, PLRSTAT_STAMINA, 0) - c.stamina, c.gain) << "mode " << c.mode;
    }
    // Life per frame never leaves less than one point, and a change of 5/128 is told.
    p->mode = PLRMODE_STAND;
    StatsSetUnitStat(p, 352, 128, 0);
    StatsSetUnitStat(p, 74, -1000 << 8, 0);
    Frames(1);
    EXPECT_EQ(StatsGetUnitStat(p, PLRSTAT_LIFE, 0), 256);
    EXPECT_NE(p->queuedMsgs, nullptr) << "the fall of life is told";
    StatsSetUnitStat(p, 74, 0, 0);
    // Events of types without a handler do nothing.
    for (std::uint32_t type : {2u, 4u, 7u, 10u, 14u})
        PlrModesRunEvent(Game(), p, type, 0, 0);
    EXPECT_EQ(p->mode, PLRMODE_STAND);
}

TEST_F(CommandTest, KnockBackEndsInHitRecovery)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    ASSERT_EQ(PlrModesStartModeXY(Game(), p, nullptr, PLRMODE_KNOCKBACK, 14, 10, 1), 1u);
    EXPECT_EQ(p->mode, PLRMODE_KNOCKBACK);
    for (int i = 0; i < 200 && p->mode == PLRMODE_KNOCKBACK; ++i)
        Frames(1);
    EXPECT_EQ(p->mode, PLRMODE_GET_HIT);
    EXPECT_LE(UnitsGetX(p), 15);
}

TEST_F(CommandTest, RandomCommandsLeaveTheHostAndAnotherWalkAlone)
{
    Unit* noisy = MakePlayer(10, 10, Client(1));
    Unit* walker = MakePlayer(60, 20);
    ASSERT_EQ(Run(walker, Point(0x01, 90, 25)), 0);
    Seed seed;
    SeedSet(&seed, 12345, 666);
    std::vector<std::uint8_t> m;
    for (int round = 0; round < 4000; ++round)
    {
        const auto id = static_cast<std::uint8_t>(SeedRandom(&seed, CCMD_COUNT + 2));
        const int length = PlrMsgCommandLength(id);
        const int size = length > 0 && SeedRandom(&seed, 2) ? length : 1 + SeedRandom(&seed, 40);
        m.assign(static_cast<std::size_t>(size), 0);
        for (auto& b : m)
            b = static_cast<std::uint8_t>(SeedRandom(&seed, 256));
        m[0] = id;
        // Small ids name real units now and then.
        if (size >= 9 && SeedRandom(&seed, 2))
        {
            Put32(m, 1, static_cast<std::uint32_t>(SeedRandom(&seed, 7)));
            Put32(m, 5, static_cast<std::uint32_t>(SeedRandom(&seed, 4)));
        }
        PlrMsgRunCommand(Game(), noisy, m.data(), size);
        if (round % 20 == 0)
            Frames(1);
        SCmdFreeBlocks(Client(1));
    }
    for (int i = 0; i < 2000 && walker->mode != PLRMODE_STAND; ++i)
        Frames(1);
    EXPECT_EQ(UnitsGetX(walker), 90);
    EXPECT_EQ(UnitsGetY(walker), 25);
}
} // namespace
