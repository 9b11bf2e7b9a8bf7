// Think functions against their aip columns: a case names which rolls pass which column (or a
// fixed threshold), a seed is found that makes them so, and the think must end in the mode
// (and wait) the row prescribes.
#pragma once

#include "monster_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "model/collision_map.h"
#include "model/stats/stat_list.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_util.h"
#include "tables/monsters/monster_looks.h"

inline constexpr std::int32_t kWait = -1; // no mode check: the mode is neutral and the wait is checked

struct Roll
{
    int aip;  // column 1-8; a negative value is a fixed threshold -aip
    int roll; // 0 for the first roll of the think, 1 for the second, 2 for the third
    bool pass;
};

struct Case
{
    const char* name;
    std::uint16_t row;
    bool melee;
    std::vector<Roll> rolls;
    std::map<int, int> fixed; // columns used as frame counts or distances
    std::int32_t mode;        // the mode it ends in, or kWait
    std::int32_t wait;        // frames to the next think when it waits
    std::int32_t distance = 2;
    bool justHit = false;
    std::int32_t param1 = 0;
    std::int16_t skill1 = -1; // Skill1 and Skill2, in modes S1 and S2
    std::int16_t skill2 = -1;
    std::pair<int, int> at{0, 0}; // the target's offset when not (distance + 2, 0)
    std::int32_t life = -1;       // the monster's life in percent; -1 leaves it full
    std::int32_t param2 = 0;
    std::int32_t param3 = 0;
    bool boxedIn = false; // walled in, so that no walk starts
};

// Case modifiers for the fields past the common ones.
inline constexpr std::int16_t kCaseSkill = 1;
inline Case Life(Case c, std::int32_t life)
{
    c.life = life;
    return c;
}
inline Case Hit(Case c)
{
    c.justHit = true;
    return c;
}
inline Case Boxed(Case c)
{
    c.boxedIn = true;
    return c;
}
inline Case Mem(Case c, std::int32_t p1, std::int32_t p2 = 0, std::int32_t p3 = 0)
{
    c.param1 = p1, c.param2 = p2, c.param3 = p3;
    return c;
}
// Skill1 and Skill2 set or not.
inline Case Sk(Case c, bool first = true, bool second = false)
{
    c.skill1 = first ? kCaseSkill : -1;
    c.skill2 = second ? kCaseSkill : -1;
    return c;
}

class AiThinkTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        // The test class can do everything a row may ask for.
        auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(0)->wMonStatsEx));
        looks->dwModeFlags |= 1u << MONMODE_ATTACK2 | 1u << MONMODE_RUN | 1u << MONMODE_WALK |
                              1u << MONMODE_SKILL1 | 1u << MONMODE_SKILL2 | 1u << MONMODE_DEATH;
    }
    static std::vector<std::int32_t> Rolls(Seed s, int n)
    {
        std::vector<std::int32_t> r;
        for (int i = 0; i < n; ++i)
            r.push_back(static_cast<std::int32_t>(SeedStep(&s) % 100));
        return r;
    }
    // A seed whose rolls meet the case, with the columns set to make them so.
    Seed Solve(const Case& c)
    {
        for (std::uint32_t low = 1; low < 20000; ++low)
        {
            Seed s{};
            SeedSet(&s, low, 666);
            const auto r = Rolls(s, 3);
            std::map<int, std::pair<int, int>> range; // column -> [lowest, highest]
            bool ok = true;
            for (const Roll& k : c.rolls)
            {
                if (k.aip < 0)
                {
                    ok = ok && (r[k.roll] < -k.aip) == k.pass;
                    continue;
                }
                auto& [lo, hi] = range.try_emplace(k.aip, 0, 100).first->second;
                if (k.pass)
                    lo = std::max(lo, r[k.roll] + 1);
                else
                    hi = std::min(hi, r[k.roll]);
            }
            for (auto& [col, lh] : range)
                ok = ok && lh.first <= lh.second;
            if (!ok)
                continue;
            for (auto& [col, lh] : range)
            {
                const bool anyPass = std::any_of(c.rolls.begin(), c.rolls.end(),
                                                 [col = col](const Roll& k) { return k.aip == col && k.pass; });
                // A failing roll meets its column exactly: the tests are strictly below.
                SetAip(col, anyPass ? lh.first : lh.second);
            }
            return s;
        }
        ADD_FAILURE() << c.name << ": no seed";
        return Seed{};
    }
    static void SetAip(int col, int value)
    {
        for (int d = 0; d < 3; ++d)
            Row(0)->nAiParam[col - 1][d] = static_cast<std::int16_t>(value);
    }
    AiThinkContext Context(Unit* m, Unit* t, const Case& c)
    {
        return AiThinkContext{AiGeneralGetRecord(m), t,      c.distance,
                              c.melee ? 1 : 0,       Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
    }
    // What a family needs of its target beyond standing there.
    virtual void PrepareTarget(Unit*) {}
    static void SetLifePercent(Unit* m, std::int32_t percent)
    {
        StatsSetUnitStat(m, 7, 100 << 8, 0);
        StatsSetUnitStat(m, 6, percent << 8, 0);
    }
    // A ring of wall around the point, or its removal.
    void Box(int x, int y, bool on)
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (std::max(std::abs(dx), std::abs(dy)) == 2)
                    on ? CollisnSetMaskAt(RoomAt(x + dx), x + dx, y + dy, 0x1)
                       : CollisnClearMaskAt(RoomAt(x + dx), x + dx, y + dy, 0x1);
    }
    // Runs one case on a fresh monster and target and checks where the think left it.
    void RunCase(const Case& c)
    {
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        for (auto [col, v] : c.fixed)
            SetAip(col, v);
        const Seed seed = Solve(c);
        Row(0)->wAI = c.row;
        Row(0)->nSkill[0] = c.skill1;
        Row(0)->nSkillMode[0] = MONMODE_SKILL1;
        Row(0)->nSkill[1] = c.skill2;
        Row(0)->nSkillMode[1] = MONMODE_SKILL2;
        Unit* m = Spawn(0, 50, 20);
        const auto [dx, dy] = c.at == std::pair{0, 0} ? std::pair{c.distance + 2, 0} : c.at;
        Unit* t = Player(50 + dx, 20 + dy);
        ASSERT_TRUE(m && t) << c.name;
        PrepareTarget(t);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        m->seed = seed;
        if (c.justHit)
            MonsterSetLastMode(m, MONMODE_GET_HIT);
        AiGeneralGetRecord(m)->param[0] = c.param1;
        AiGeneralGetRecord(m)->param[1] = c.param2;
        AiGeneralGetRecord(m)->param[2] = c.param3;
        if (c.life >= 0)
            SetLifePercent(m, c.life);
        if (c.boxedIn)
            Box(50, 20, true);
        AiThinkContext context = Context(m, t, c);
        AiGetMainRow(c.row)->thinkFunc(Game(), m, &context);
        if (c.boxedIn)
            Box(50, 20, false);
        if (c.mode == kWait)
        {
            EXPECT_EQ(m->mode, MONMODE_NEUTRAL) << c.name;
            if (c.wait >= 0)
            {
                EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), c.wait) << c.name;
            }
        }
        else
        {
            EXPECT_EQ(static_cast<std::int32_t>(m->mode), c.mode) << c.name;
        }
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0) << c.name;
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), t);
    }
};
