// The dancer: its fighting rolls, the gathering of four or five of its kin, the figures on the
// game's beat, places out of range, and the bonus a player keeps at most one dance's worth of.
#include "ai_think_memory.h"

#include "model/stats/stat_chains.h"
#include "model/units/unit_position.h"

namespace
{
constexpr std::int32_t kBeat = 67, kBar = 337;

class AiThinkDancerTest : public AiThinkMemoryTest
{
  protected:
    void SetUp() override
    {
        AiThinkMemoryTest::SetUp();
        Row(0)->nBaseId = 118;
        auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
        looks->dwModeFlags |= 1u << MONMODE_CAST;
        // No dance starts by itself: the tests set the state.
        for (int col = 1; col <= 3; ++col)
            SetAip(col, 0);
    }
    void OnBeat(std::uint32_t beats) { Game()->frameCount = kBeat * beats; }
    int DanceLists(Unit* p)
    {
        int n = 0;
        for (StatList* l = p->stats->activeChain; l; l = l->next)
            n += StatsGetListStat(l, 80, 0) != 0;
        return n;
    }
};

TEST_F(AiThinkDancerTest, FightingAndWanderingAgainstTheColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, SC = MONMODE_CAST, WL = MONMODE_WALK, S1 = MONMODE_SKILL1;
    // Far from any dance: the frame is before the pause's end.
    const Case cases[] = {
        Mem({"25 casts next", 25, false, {}, {}, SC, 0, 8}, 2, 0, 1 << 30),
        Mem({"25 strikes next", 25, true, {}, {}, A1, 0}, 3, 0, 1 << 30),
        Mem({"25 casts by aip1", 25, false, {{1, 0, true}}, {}, SC, 0, 8}, 0, 0, 1 << 30),
        Mem({"25 strikes by aip2", 25, true, {{2, 0, true}}, {}, A1, 0}, 0, 0, 1 << 30),
        Mem({"25 failing its roll wanders", 25, true, {{2, 0, false}, {3, 1, false}}, {}, WL, 0}, 0, 0, 1 << 30),
        Mem({"25 wandered out in melee starts S1", 25, true, {}, {}, S1, 0}, 1, 0, 1 << 30),
        Mem({"25 still wandering walks up", 25, false, {{3, 0, true}}, {}, WL, 0, 8}, 1, 2, 1 << 30),
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Three or six dancers start nothing; four get the four-dancer dance (places 1-4) and five
// the five-dancer one, each waiting for the next bar.
TEST_F(AiThinkDancerTest, AGatheringOfFourOrFiveStartsADance)
{
    Unit* t = Target(60);
    std::vector<Unit*> dancers{Brain(25, 50, 20)};
    for (int n = 2; n <= 6; ++n)
    {
        if (n > 1 && dancers.size() < static_cast<std::size_t>(n))
            dancers.push_back(Brain(25, 50 + n, 24));
        Unit* lead = dancers[0];
        for (Unit* d : dancers)
            P(d, 1) = P(d, 2) = P(d, 3) = 0;
        P(lead, 1) = 4;
        Game()->frameCount = 1000;
        Think(lead, t, 10);
        if (n == 4 || n == 5)
        {
            std::vector<std::int32_t> places;
            for (Unit* d : dancers)
            {
                EXPECT_EQ(P(d, 1), n == 4 ? 6 : 5) << n;
                EXPECT_EQ(FramesTo(d, MONSTER_EVENT_AI), kBar - 1000 % kBar) << n;
                places.push_back(P(d, 3));
            }
            std::sort(places.begin(), places.end());
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(places[i], i + 1) << n;
        }
        else
        {
            EXPECT_EQ(P(lead, 1), 2) << n << " dancers: the dancer casts next";
            EXPECT_EQ(FramesTo(lead, MONSTER_EVENT_AI), 8) << n;
        }
    }
}

// Two dancers at their places cast in the same beat; off the beat they wait for it. Place 4
// of figure 12 counts its beats without casting; a place of 5 ends the dance.
TEST_F(AiThinkDancerTest, TheFiguresKeepTheGamesBeat)
{
    Unit* t = Target(60);
    Unit* a = Brain(25, 50, 17);
    Unit* b = Brain(25, 61, 15);
    const auto place = [&](Unit* d, std::int32_t s, std::int32_t v, int dx, int dy)
    {
        P(d, 1) = s, P(d, 2) = 0, P(d, 3) = v;
        ASSERT_EQ(SUnitTeleport(Game(), d, nullptr, 60 + dx, 20 + dy, 1, 0), 1);
    };
    place(a, 6, 1, -10, -3);
    place(b, 6, 2, 1, -5);
    OnBeat(30);
    Think(a, t, 10);
    Think(b, t, 10);
    EXPECT_EQ(a->mode, MONMODE_CAST);
    EXPECT_EQ(b->mode, MONMODE_CAST);
    Game()->frameCount += 5;
    Think(a, t, 10);
    EXPECT_EQ(FramesTo(a, MONSTER_EVENT_AI), kBeat - 5) << "off the beat";

    place(a, 12, 4, 6, 9);
    OnBeat(31);
    Think(a, t, 10);
    EXPECT_EQ(a->mode, MONMODE_NEUTRAL) << "cast point (0, 0): no cast";
    EXPECT_EQ(P(a, 2), 1) << "but the beat counts";

    for (auto [s, v] : {std::pair{6, 5}, {5, 6}, {9, 0}})
    {
        P(a, 1) = s, P(a, 3) = v;
        Think(a, t, 10);
        EXPECT_EQ(P(a, 1), 2) << s << "/" << v;
        EXPECT_EQ(FramesTo(a, MONSTER_EVENT_AI), 8);
    }
}

// Each finished figure gives a living player target a bonus list of stat 80; past 28 the
// oldest goes, so the player never holds more than one dance's worth.
TEST_F(AiThinkDancerTest, APlayerKeepsAtMostOneDancesWorthOfBonus)
{
    Unit* t = Target(60);
    Unit* a = Brain(25, 50, 17);
    for (int k = 0; k < 35; ++k)
    {
        P(a, 1) = 6, P(a, 2) = 3, P(a, 3) = 1;
        ASSERT_EQ(SUnitTeleport(Game(), a, nullptr, 50, 17, 1, 0), 1);
        OnBeat(40 + k);
        Think(a, t, 10);
        EXPECT_EQ(P(a, 1), 7);
    }
    EXPECT_EQ(DanceLists(t), AI_DANCE_BONUS_LISTS);
    EXPECT_EQ(StatsGetUnitStat(t, 80, 0), 50 * AI_DANCE_BONUS_LISTS);
}
} // namespace
