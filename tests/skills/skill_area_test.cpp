// The searches through the unit-search code (the area effect and its radius from the skill,
// the units found around the skill's target point, corpses near a unit), an item made beside
// a unit and its stack used up, and the life that state 114 pays in place of mana.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "skill_fixture.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "model/stats/stat_list.h"
#include "server/server_units.h"
#include "skills/skills_missiles.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::int32_t kSkill = 319;
// This bit of dwFlags is switched on and off in the shared looks row by the corpse test.
constexpr std::uint32_t kCorpseSel = 1u << 7;

// A search gets this as its opaque argument and the callback casts it back. sArea fills units and
// levels in step, one entry per call, while sEach fills units alone, so levels stays empty after
// SkillsForEachUnitFound.
struct Found
{
    std::vector<Unit*> units;
    std::vector<std::int32_t> levels;
    // These units are taken out of the game from inside the first callback, while the search that
    // found them is still handing out its results.
    std::vector<Unit*> removeOnFirst;
};

std::int32_t sArea(SGAMEDATA* game, Unit*, Unit* unit, std::int32_t level, void* argument)
{
    auto* f = static_cast<Found*>(argument);
    f->units.push_back(unit);
    f->levels.push_back(level);
    // The unit has already been pushed, so a size of 1 means the first call for this Found. One
    // that is reused for a second search would not remove anything again.
    if (f->units.size() == 1)
        for (Unit* r : f->removeOnFirst)
            SUnitRemoveUnit(game, r);
    return 1;
}

// The counter lives at file scope because SkillsRunAreaEffectArgs is given no argument to pass on.
// It keeps its value between runs, so a test sets it to 0 before counting.
int sCounted = 0;
std::int32_t sCount(SGAMEDATA*, Unit*, Unit*, std::int32_t, void*) { return ++sCounted; }

void sEach(SGAMEDATA*, Unit*, Unit* unit, void* argument) { static_cast<Found*>(argument)->units.push_back(unit); }

class SkillAreaTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
    }
    // The class leads to its monster row, and wMonStatsEx of that row leads to the looks row. The
    // const_cast opens a table row shared by the whole class, so a caller that writes to it has to
    // put the old value back. A class without a monster row gives null.
    MonStats2Record* Looks(std::uint32_t cls)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(cls));
        return row ? const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(row->wMonStatsEx)) : nullptr;
    }
};

TEST_F(SkillAreaTest, AnAreaEffectTakesItsRadiusFromTheSkillAndSurvivesCallbacksThatRemoveUnits)
{
    SkillsRecord* row = SkillRow(kSkill);
    row->nParam[0] = 4;
    row->nParam[1] = 2;
    // The radius is the first parameter plus the second for each level after the first: level 1
    // gives 4, level 3 gives 4 + 2 x 2 = 8. Level 0 and a negative skill id both give 0.
    EXPECT_EQ(SkillsGetAreaRadius(kSkill, 1), 4);
    EXPECT_EQ(SkillsGetAreaRadius(kSkill, 3), 8);
    EXPECT_EQ(SkillsGetAreaRadius(kSkill, 0), 0);
    EXPECT_EQ(SkillsGetAreaRadius(-1, 3), 0);

    Unit* caster = Caster(50, 10, -1);
    std::vector<Unit*> near;
    for (int i = 1; i <= 4; ++i)
        near.push_back(Spawn(0, 50 + i, 11));
    Spawn(0, 50, 20); // ten away: outside radius 8
    sCounted = 0;
    SkillsRunAreaEffectArgs(Game(), 0x2, 50, 10, caster, kSkill, 3, sCount);
    EXPECT_EQ(sCounted, 4) << "radius 4 + 2 x 2 from the skill";
    Found found;
    // The values run: filter, caster, skill, centre x and y, radius, level, argument, callback. A
    // radius of 0 leaves the choice to the skill, which gives 8 at level 3; the requests further
    // down that pass 10 set their own.
    const SkillsAreaRequest request{0x2, caster, kSkill, 50, 10, 0, 3, &found, sArea};
    SkillsRunAreaEffect(Game(), &request);
    ASSERT_EQ(found.units.size(), 4u);
    EXPECT_EQ(found.levels, (std::vector<std::int32_t>(4, 3)));

    // The first callback removes two units found after it: they are skipped, nothing freed is
    // touched.
    Found removing;
    // The entries come from the first run, so this relies on a second search over unchanged units
    // giving the same order. After the run these two pointers are stale, and the check below
    // compares just the first two.
    removing.removeOnFirst = {found.units[2], found.units[3]};
    const SkillsAreaRequest again{0x2, caster, kSkill, 50, 10, 0, 3, &removing, sArea};
    SkillsRunAreaEffect(Game(), &again);
    EXPECT_EQ(removing.units, (std::vector<Unit*>{found.units[0], found.units[1]}));

    // A centre in no room near the caster finds nothing; a null request or callback does nothing.
    Found none;
    const SkillsAreaRequest outside{0x2, caster, kSkill, 5000, 5000, 10, 3, &none, sArea};
    SkillsRunAreaEffect(Game(), &outside);
    SkillsRunAreaEffect(Game(), nullptr);
    // The radius of 10 around the caster would take in the units still alive, so the null callback
    // is the one thing that keeps this request from reporting them.
    const SkillsAreaRequest noCallback{0x2, caster, kSkill, 50, 10, 10, 3, &none, nullptr};
    SkillsRunAreaEffect(Game(), &noCallback);
    EXPECT_TRUE(none.units.empty());
}

TEST_F(SkillAreaTest, SearchesByTheFilterWordDeadTownAndTheTargetPoint)
{
    Unit* caster = Caster(50, 10, -1);
    Unit* living = Spawn(0, 52, 10);
    Unit* corpse = Spawn(0, 54, 10);
    Unit* other = Caster(48, 10, -1);
    ASSERT_TRUE(living && corpse && other);
    // Mode 12 is what makes the searches treat this monster as dead, which moves it from the plain
    // monster filter to the one for dead monsters.
    corpse->mode = 12;
    struct Case
    {
        const char* what;
        std::uint32_t filter;
        std::vector<Unit*> want;
    };
    // Bit 0x1 asks for players and 0x2 for monsters; 0x1000 swaps the living for the dead, and
    // 0x2000 skips town rooms. The units stand at x 48 to 54, outside town, so the last row wants
    // the same corpse as the second.
    const Case cases[] = {
        {"monsters", 0x2, {living}},
        {"dead monsters", 0x1002, {corpse}},
        {"players and monsters, the caster left out", 0x3, {living, other}},
        {"dead monsters, town rooms skipped", 0x3002, {corpse}},
    };
    for (const Case& c : cases)
    {
        Found f;
        const SkillsAreaRequest r{c.filter, caster, kSkill, 50, 10, 6, 1, &f, sArea};
        SkillsRunAreaEffect(Game(), &r);
        // Both lists are sorted by address before they are compared, so a case checks which units
        // were found and not the order in which the rooms gave them.
        std::sort(f.units.begin(), f.units.end());
        std::vector<Unit*> want = c.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(f.units, want) << c.what;
    }

    // The start search is the default word around any centre, and frees cleanly.
    UnitFindSearch* search = SkillsStartUnitSearch(Game(), caster, 6, 50, 10);
    ASSERT_TRUE(search);
    // The other player's flag words lack what the default word asks for.
    other->flags |= 0x4 | 0x8;
    // Results are gathered when a search starts, so the flags set above count only for a new one.
    // The caller owns what it started and frees it before asking again.
    SkillsFreeUnitSearch(Game(), search);
    search = SkillsStartUnitSearch(Game(), caster, 6, 50, 10);
    ASSERT_TRUE(search);
    // The results are copied out because the array belongs to the search and goes with it when it
    // is freed.
    std::vector<Unit*> started(search->results, search->results + search->count);
    std::sort(started.begin(), started.end());
    std::vector<Unit*> want{living, other};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(started, want) << "the living, the caster and the corpse left out";
    SkillsFreeUnitSearch(Game(), search);
    EXPECT_EQ(SkillsStartUnitSearch(Game(), nullptr, 6, 50, 10), nullptr);

    // Around the skill's target point: nothing without one.
    Found atTarget;
    SkillsForEachUnitFound(Game(), 0x2, caster, &atTarget, 3, sEach);
    EXPECT_TRUE(atTarget.units.empty());
    // The living monster at 52 is one step from this point. The corpse at 54 is just as near, but
    // filter 0x2 leaves the dead out, and the other player is no monster.
    PathSetTarget(UnitsGetPath(caster), 53, 10);
    SkillsForEachUnitFound(Game(), 0x2, caster, &atTarget, 3, sEach);
    EXPECT_EQ(atTarget.units, (std::vector<Unit*>{living}));
    // A null callback has to be accepted even when there is a unit to report; returning at all is
    // the check.
    SkillsForEachUnitFound(Game(), 0x2, caster, &atTarget, 3, nullptr);
}

TEST_F(SkillAreaTest, ACorpseNearAUnitMustBeSelectableAndNotOfTheUndeadLook)
{
    Unit* caster = Caster(50, 10, -1);
    Unit* corpse = Spawn(0, 55, 10);
    ASSERT_TRUE(corpse);
    corpse->mode = 12;
    MonStats2Record* looks = Looks(0);
    ASSERT_TRUE(looks);
    // The row serves all monsters of class 0, so its flags are restored at the end. From here on
    // the test uses EXPECT and no ASSERT, because a failed ASSERT would leave the function before
    // the restore.
    const std::uint32_t kept = looks->dwFlags;
    looks->dwFlags |= kCorpseSel;
    EXPECT_EQ(SkillsFindCorpseNear(caster, caster, kSkill, 1), corpse);
    EXPECT_EQ(SkillsFindCorpseNear(caster, caster, kSkill, 0), nullptr) << "level 0";
    EXPECT_EQ(SkillsFindCorpseNear(nullptr, caster, kSkill, 1), nullptr);
    Unit* far = Caster(70, 10, -1);
    // The second unit is the centre of the search. From 70 the corpse at 55 is 15 away, beyond the
    // reach of 10, although it is 5 from the caster.
    EXPECT_EQ(SkillsFindCorpseNear(caster, far, kSkill, 1), nullptr) << "more than 10 from the centre";
    looks->dwFlags &= ~kCorpseSel;
    EXPECT_EQ(SkillsFindCorpseNear(caster, caster, kSkill, 1), nullptr) << "not selectable";
    looks->dwFlags = kept;
}

TEST_F(SkillAreaTest, AnItemMadeBesideAUnitLiesOnTheFloorNearIt)
{
    Unit* p = Caster(50, 10, -1);
    // An item code is four characters, padded with a space, with the first in the lowest byte:
    // 'h', 'a', 'x', ' ' packs to 0x20786168.
    const std::uint32_t axe = 'h' | 'a' << 8 | 'x' << 16 | ' ' << 24;
    Unit* item = SkillsCreateItemByCode(Game(), p, axe, 2);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->unitType, static_cast<std::uint32_t>(UNIT_ITEM));
    EXPECT_EQ(item->mode, ITEM_MODE_ON_FLOOR);
    // The item may be put on a nearby spot instead of under the unit, so the sum of both offsets
    // is bounded: (53, 13) would give 3 + 3 = 6 and pass.
    EXPECT_LE(std::abs(UnitsGetX(item) - 50) + std::abs(UnitsGetY(item) - 10), 8);
    EXPECT_EQ(SkillsCreateItemByCode(Game(), p, 'z' | 'z' << 8 | 'z' << 16 | ' ' << 24, 2), nullptr);
    EXPECT_EQ(SkillsCreateItemByCode(Game(), nullptr, axe, 2), nullptr);
}

TEST_F(SkillAreaTest, UsingTheLastUnitOfAStackLeavesNoneAndReportsOne)
{
    Unit* p = Caster(50, 10, -1);
    Unit* item = SkillsCreateItemByCode(Game(), p, 'h' | 'a' << 8 | 'x' << 16 | ' ' << 24, 2);
    ASSERT_TRUE(item);
    StatsSetUnitStat(item, SKILLS_STAT_QUANTITY, 2, 0);
    // The return value is the quantity before the use: 2 leaves 1, 1 leaves 0, and 0 stays 0. A
    // caller can therefore tell the last use (1) from an empty stack (0).
    EXPECT_EQ(SkillsUseItemQuantity(Game(), p, item), 2);
    EXPECT_EQ(SkillsUseItemQuantity(Game(), p, item), 1);
    EXPECT_EQ(StatsGetUnitStat(item, SKILLS_STAT_QUANTITY, 0), 0);
    EXPECT_EQ(SkillsUseItemQuantity(Game(), p, item), 0) << "an empty stack reports none";
    EXPECT_EQ(StatsGetUnitStat(item, SKILLS_STAT_QUANTITY, 0), 0) << "and never goes below zero";
}

TEST_F(SkillAreaTest, StateOneFourteenPaysInLifeAndEndsBelowItsFloor)
{
    constexpr std::int32_t kLifeSkill = 320;
    // This is the floor. It sits in the row of the skill that applied the state, not in the row of
    // the skill being paid for.
    SkillRow(kLifeSkill)->nParam[4] = 15;
    struct Case
    {
        std::int32_t life, cost;
        bool paid, stays;
        std::int32_t lifeAfter;
    };
    // With the floor at 15, 30 - 20 = 10 is paid but ends the state, and 60 - 20 = 40 is paid and
    // keeps it. A life of 30 cannot cover 40, so the payment fails, yet life still drops to 1.
    const Case cases[] = {
        {30, 40, false, false, 1}, // too little: one point left, the state ends
        {30, 20, true, false, 10}, // paid, and below Param5: the state ends
        {60, 20, true, true, 40},
    };
    for (const Case& c : cases)
    {
        Unit* p = Caster(50, 10, kSkill, 1, 0);
        StatsSetUnitStat(p, 7, 100 << 8, 0);
        // Life is stored in 1/256 of a point, so 30 becomes 7680. The cost handed to
        // SkillsSpendMana is shifted the same way.
        StatsSetUnitStat(p, 6, c.life << 8, 0);
        ASSERT_TRUE(SkillsApplyState({p, p, kLifeSkill, 1, 0, -1, 0, SKILLS_STATE_LIFE_COST, nullptr}));
        EXPECT_EQ(SkillsSpendMana(p, c.cost << 8), c.paid) << c.life << " " << c.cost;
        EXPECT_EQ(StatsGetUnitStat(p, 6, 0), c.lifeAfter << 8) << c.life << " " << c.cost;
        EXPECT_EQ(StatesHasState(p, SKILLS_STATE_LIFE_COST) != 0, c.stays) << c.life << " " << c.cost;
        // The state bit and its modifier list have to go together; a list left behind would
        // outlive the state it belongs to.
        EXPECT_EQ(StatsGetModifierList(p, SKILLS_STATE_LIFE_COST) != nullptr, c.stays);
        EXPECT_EQ(Mana(p), 0) << "no mana is taken";
    }
    // Through the skill's own payment too.
    Unit* p = Caster(50, 10, kSkill, 1, 0);
    StatsSetUnitStat(p, 6, 80 << 8, 0);
    SkillsRecord* row = SkillRow(kSkill);
    // A base of 10 with a shift of 8 costs 10 << 8, or ten whole points, and nothing is added per
    // level. Life goes from 80 to 70, well above the floor of 15.
    row->nMana = 10;
    row->nLvlmana = 0;
    row->nManashift = 8;
    row->nMinmana = 0;
    ASSERT_TRUE(SkillsApplyState({p, p, kLifeSkill, 1, 0, -1, 0, SKILLS_STATE_LIFE_COST, nullptr}));
    Use(p, kSkill);
    EXPECT_TRUE(SkillsUseMana(Game(), p, kSkill, 1));
    EXPECT_EQ(StatsGetUnitStat(p, 6, 0), 70 << 8);
}
} // namespace
