// The minions and spawners: the skill rhythm of rows 56 and 57, row 56's death with its
// leader, row 66's raise, spawn and rest and its dormant end, row 68's casts at free spots.
#include "ai_think_memory.h"

#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit_position.h"

namespace
{
class AiThinkMinionTest : public AiThinkMemoryTest
{
};

TEST_F(AiThinkMinionTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, DT = MONMODE_DEATH, WL = MONMODE_WALK, S1 = MONMODE_SKILL1,
                       S2 = MONMODE_SKILL2;
    const std::int32_t kEarlier = -100, kLater = 1 << 30;
    const Case cases[] = {
        {"56 without a leader dies", 56, false, {}, {}, DT, 0, 8},
        Sk({"57 starts with Skill1", 57, false, {}, {}, S1, 0, 8}),
        Sk(Mem({"57 Skill2 on itself in melee once its time is over", 57, true, {}, {}, S2, 0}, 0, kEarlier, 1),
           false, true),
        Sk(Mem({"57 far from its target keeps Skill2", 57, false, {}, {{5, 7}, {6, 5}}, kWait, 7, 8}, 0, kEarlier,
               1),
           false, true),
        Sk(Mem({"57 before its time thinks again in aip5", 57, true, {}, {{5, 7}}, kWait, 7}, 0, kLater, 1), false,
           true),
        Sk(Mem({"57 Skill1 again when far", 57, false, {}, {{6, 5}}, S1, 0, 8}, 0, kEarlier, 2)),
        {"57 strikes by aip1", 57, true, {{1, 0, true}}, {}, A1, 0},
        {"57 waits aip5", 57, true, {{1, 0, false}}, {{5, 9}}, kWait, 9},
        Mem({"66 rests 25 x aip2", 66, false, {}, {{2, 2}}, kWait, 50, 0}, 0, 0, 1),
        {"66 raises in S1", 66, false, {}, {{1, 2}, {2, 4}}, S1, 0, 0},
        {"68 melee strikes", 68, true, {{4, 0, true}}, {}, A1, 0},
        {"68 melee waits aip7", 68, true, {{4, 0, false}}, {{7, 6}}, kWait, 6},
        {"68 walks up once its casts are spent", 68, false, {}, {}, WL, 0, 8},
        {"68 waits 15", 68, false, {{3, 0, false}}, {{1, 1}}, kWait, 15, 8},
        {"68 sidesteps", 68, false, {{3, 0, false}, {5, 1, false}, {6, 2, true}}, {{1, 1}}, WL, 0, 8},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// With its leader dead the minion dies at a roll below 40, else it goes on casting; row 66 with
// aip1 0 never acts and, queueing nothing, carries the dormant mark.
TEST_F(AiThinkMinionTest, Row56DiesWithItsLeaderAndRow66EndsDormant)
{
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    int died = 0, lived = 0;
    for (std::uint32_t low = 1; low < 40 && (died == 0 || lived == 0); ++low)
    {
        Unit* leader = Brain(2, 40, 20);
        Unit* m = Brain(56);
        Group(leader, m);
        Unit* t = Target(54);
        leader->mode = MONMODE_DEAD;
        SeedSet(&m->seed, low, 666);
        const bool dies = Rolls(m->seed, 1)[0] < 40;
        Think(m, t, 4);
        EXPECT_EQ(m->mode == MONMODE_DEATH, dies) << low;
        if (!dies)
            EXPECT_EQ(m->mode, MONMODE_SKILL1) << "casting on";
        (dies ? died : lived)++;
        for (Unit* u : {leader, m, t})
            SUnitRemoveUnit(Game(), u);
    }
    EXPECT_GT(died, 0);
    EXPECT_GT(lived, 0);

    Unit* s = Brain(66);
    Think(s, nullptr, 0);
    EXPECT_EQ(CountEvents(s, MONSTER_EVENT_AI), 0);
    EXPECT_TRUE(AiIsDormant(s));
}

// Only the four points 3 away in the direction indices 0, 2, 4 and 6 are tried: with all four
// walled no cast comes, with any one of them free the cast does.
TEST_F(AiThinkMinionTest, CastAtFreeSpotTriesFourPoints)
{
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    std::vector<std::pair<int, int>> spots;
    for (int i : {0, 2, 4, 6})
    {
        std::int32_t dx = 0, dy = 0;
        MonstersGetDirectionDelta(i, &dx, &dy);
        spots.emplace_back(50 + 3 * dx, 20 + 3 * dy);
    }
    const auto wall = [&](std::pair<int, int> p, bool on)
    {
        for (int dx = -1; dx <= 2; ++dx)
            for (int dy = -1; dy <= 2; ++dy)
                on ? CollisnSetMaskAt(RoomAt(p.first + dx), p.first + dx, p.second + dy, 0x1)
                   : CollisnClearMaskAt(RoomAt(p.first + dx), p.first + dx, p.second + dy, 0x1);
    };
    for (auto p : spots)
        wall(p, true);
    Unit* m = Brain(68);
    Unit* t = Target(58);
    EXPECT_EQ(AiCastAtFreeSpot(Game(), m, t, Row(0)), 0) << "every tried point walled";
    for (auto p : spots)
    {
        wall(p, false);
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EXPECT_EQ(AiCastAtFreeSpot(Game(), m, t, Row(0)), 1) << p.first << "," << p.second;
        wall(p, true);
    }
    for (auto p : spots)
        wall(p, false);
}
// Row 66 spawns its fixed minion at its point when the point lies in its room or a near one;
// a point in no loaded room spawns nothing and counts nothing, and the rest follows either way.
TEST_F(AiThinkMinionTest, Row66SpawnsOnlyWhereARoomIsLoaded)
{
    Row(0)->nBaseId = 298; // its minion: the class-301 chain, at its path's target point
    SetAip(1, 3), SetAip(2, 4);
    const int outside = 3 * kRoomSize + 20;
    for (int x : {90, outside})
    {
        SCOPED_TRACE(x);
        Unit* s = Brain(66, 70, 20);
        PathSetTarget(UnitsGetPath(s), x, 20);
        P(s, 2) = 1;                        // after its raise
        Think(s, nullptr, 0, false, false); // a neutral start would reset the path's point
        Unit* made = nullptr;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && u != s)
                    made = u;
        EXPECT_EQ(made != nullptr, x != outside);
        if (made)
        {
            EXPECT_EQ(made->classId, 301u);
            EXPECT_LE(std::abs(UnitsGetX(made) - x), 2);
            EXPECT_NE(made->flags & 0x4000000u, 0u);
            SUnitRemoveUnit(Game(), made);
        }
        EXPECT_EQ(P(s, 1), x != outside ? 1 : 0) << "spawned";
        EXPECT_EQ(P(s, 2), 0) << "raises next";
        EXPECT_EQ(P(s, 3), 1) << "rests first";
        EXPECT_EQ(FramesTo(s, MONSTER_EVENT_AI), 4);
        SUnitRemoveUnit(Game(), s);
    }
}
} // namespace
