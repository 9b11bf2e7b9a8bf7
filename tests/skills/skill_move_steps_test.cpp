// The spin's steps and a monster's rebound: the expansion's pacing by the weapon (two hits a
// frame with a melee weapon in each hand, a slow weapon every 16 frames), a spinning monster's random
// half of steps, and the rebound of the leaping class that bounces off its victim, never into
// a town.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "skill_fixture.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_position.h"
#include "server/items/item_create.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "skills/skills_berserker_moves.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
constexpr std::int32_t kSpin = 602, kLeap = 600;
constexpr std::uint32_t kBerserker = 4;

class SkillMoveStepsTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
    }
    // A spinning berserker under way to a far spot, with three sturdy monsters within 5.
    Unit* Spinner()
    {
        Unit* p = MakePlayer(60, 20, nullptr, kBerserker);
        SUnitSetAlignment(p, 2, 0);
        p->skills = p->skills ? p->skills : SkillsAllocList(p->pool);
        SkillsSetBaseLevel(p, kSpin, 1, 0);
        StatsSetUnitStat(p, kStatAttackRating, 50000, 0);
        Skill* used = Use(p, kSpin);
        SkillsSetFlags(used, SKILLS_MOVE_ON_PATH);
        SkillsSetTargetUnitId(used, 100);
        SkillsSetTargetUnitType(used, 20);
        SkillsSetSecondUnitId(used, 0xFFFFFFFFu);
        for (const auto& [x, y] : {std::pair(61, 20), std::pair(60, 22), std::pair(58, 19)})
            if (Unit* m = Spawn(0, x, y))
            {
                StatsSetUnitStat(m, kStatMaxLife, 100000 << 8, 0);
                StatsSetUnitStat(m, kStatLife, 100000 << 8, 0);
                sturdy_.push_back(m);
            }
        return p;
    }
    Unit* Wear(Unit* p, const char* code, std::int32_t hand, std::int32_t attackSpeed = 0)
    {
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode(code));
        Unit* item = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceItem(p->inventory, item, hand, 0, INVENTORY_BODY_GRID, 0), 1) << code;
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(hand));
        ItemsSetOwnerId(item, p->unitId);
        item->mode = ITEM_MODE_WORN;
        if (hand == INVENTORY_RIGHT_HAND)
            p->inventory->weaponId = item->unitId; // as equipping the right hand makes it
        if (attackSpeed)
            StatsSetUnitStat(item, kStatAttackSpeed, attackSpeed, 0);
        return item;
    }
    int Hits() // units struck since the last call
    {
        int n = 0;
        for (Unit* m : sturdy_)
        {
            const std::int32_t life = StatsGetUnitStat(m, kStatLife, 0);
            n += life != lives_[m];
            lives_[m] = life;
        }
        return n;
    }
    std::vector<Unit*> sturdy_;
    std::map<Unit*, std::int32_t> lives_;
};

TEST_F(SkillMoveStepsTest, AnExpansionSpinPacesItsHitsByTheWeaponAndAMeleeWeaponInEachHandHitsTwice)
{
    struct Case
    {
        const char* what;
        bool expansion;
        const char* right;
        const char* left;
        std::int32_t attackSpeed;
        int hitsPerHitFrame;
        int period; // frames between hit frames after the first (0: every step hits)
    };
    const Case cases[] = {
        {"the classic game hits every step", false, "ssd", nullptr, 0, 1, 0},
        {"one sword", true, "ssd", nullptr, 0, 1, -1},
        {"two claws", true, "ktr", "ktr", 0, 2, -1},
        {"a slow sword", true, "ssd", nullptr, -60, 1, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game()->expansion = c.expansion ? 1 : 0;
        sturdy_.clear();
        lives_.clear();
        Unit* p = Spinner();
        ASSERT_EQ(sturdy_.size(), 3u);
        ASSERT_NE(Wear(p, c.right, INVENTORY_RIGHT_HAND, c.attackSpeed), nullptr);
        if (c.left)
            ASSERT_NE(Wear(p, c.left, INVENTORY_LEFT_HAND), nullptr);
        Hits();
        std::vector<std::uint32_t> hitFrames;
        int mostInAFrame = 0;
        for (int f = 0; f < 40; ++f)
        {
            ASSERT_EQ(SkillsDoSpinMove(Game(), p, kSpin, 1), 1);
            // A hit may miss: a step's try shows in the record's last unit as well.
            const int n = Hits();
            mostInAFrame = std::max(mostInAFrame, n);
            if (n > 0)
                hitFrames.push_back(Game()->frameCount);
            ++Game()->frameCount;
        }
        EXPECT_EQ(mostInAFrame, c.hitsPerHitFrame);
        ASSERT_GE(hitFrames.size(), 2u);
        if (c.period == 0)
            EXPECT_GE(hitFrames.size(), 30u) << "nearly every step hits";
        else
        {
            // The first hit frame, then 4 frames on, then the weapon's period.
            EXPECT_EQ(hitFrames[1] - hitFrames[0], 4u);
            if (c.period > 0)
                for (std::size_t i = 2; i < hitFrames.size(); ++i)
                    EXPECT_EQ((hitFrames[i] - hitFrames[1]) % static_cast<std::uint32_t>(c.period), 0u)
                        << "hit frame " << i;
            if (c.period > 0)
                EXPECT_LE(hitFrames.size(), 4u) << "a slow weapon: frames 0, 4, 20 and 36";
        }
        for (Unit* m : sturdy_)
            SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillMoveStepsTest, ASpinningMonsterSkipsARandomHalfOfItsSteps)
{
    Unit* m = Spawn(0, 60, 20);
    ASSERT_NE(m, nullptr);
    SkillsSetBaseLevel(m, kSpin, 1, 0);
    Skill* used = Use(m, kSpin);
    SkillsSetFlags(used, SKILLS_MOVE_ON_PATH);
    SkillsSetTargetUnitId(used, 100);
    SkillsSetTargetUnitType(used, 20);
    SkillsSetSecondUnitId(used, 0xFFFFFFFFu);
    Unit* p = Player(61, 20);
    p->flags |= UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2; // as a player unit is made
    StatsSetUnitStat(p, kStatMaxLife, 100000 << 8, 0);
    StatsSetUnitStat(p, kStatLife, 100000 << 8, 0);
    int tried = 0;
    constexpr int kSteps = 60;
    for (int i = 0; i < kSteps; ++i)
    {
        SkillsSetSecondUnitId(used, 0xFFFFFFFFu);
        m->frameCount = 9 << 8;
        ASSERT_EQ(SkillsDoSpinMove(Game(), m, kSpin, 1), 1);
        EXPECT_EQ(m->frameCount, 4 << 8) << "the spin's sequence is four frames long";
        tried += SkillsGetSecondUnitId(used) == p->unitId;
    }
    EXPECT_GT(tried, kSteps / 5);
    EXPECT_LT(tried, kSteps * 4 / 5);
}

// A monster of the rebounding base lands from its leap and bounces off the unit it leapt at,
// twice as far beyond the spot as the unit stood before it; a bounce point in town is not taken.
TEST_F(SkillMoveStepsTest, TheReboundingLeaperBouncesOffItsVictimButNeverIntoTown)
{
    constexpr std::uint32_t kLeaper = 16;
    struct Case
    {
        int lx, vx; // landing and victim x (y 10)
        bool victim;
        std::uint32_t base;
        std::uint32_t flags;
        int pathTarget; // x, or -1 when the path is left alone
    };
    const Case cases[] = {
        {64, 62, true, 78, SKILLS_MOVE_ON_PATH, 68},     // bounces on
        {42, 44, true, 78, SKILLS_MOVE_ON_PATH, -1},     // the bounce point lies in town
        {64, 62, false, 78, 0, -1},                      // the victim is gone
        {64, 62, true, kLeaper, SKILLS_MOVE_LANDED, -1}, // any other base just lands
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "landing " << c.lx << " base " << c.base << " victim " << c.victim);
        Row(kLeaper)->nBaseId = static_cast<std::int16_t>(c.base);
        Unit* m = Spawn(kLeaper, c.lx - 4, 10);
        Unit* v = Player(c.vx, 10);
        ASSERT_TRUE(m && v);
        SkillsSetBaseLevel(m, kLeap, 1, 0);
        Skill* used = Use(m, kLeap);
        SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(c.lx));
        SkillsSetTargetUnitType(used, 10);
        SkillsSetSecondUnitId(used, c.victim ? v->unitType : 6);
        SkillsSetStepValue(used, c.victim ? v->unitId : 0xFFFFFFFFu);
        SkillsSetFlags(used, SKILLS_MOVE_FLYING);
        ASSERT_TRUE(SUnitTeleport(Game(), m, RoomAt(c.lx), c.lx, 10, 1, 0));
        DynamicPath* path = UnitsGetPath(m);
        PathSetTarget(path, c.lx, 10);
        PathSetType(path, 9);
        ASSERT_EQ(SkillsLeapLanding(Game(), m, used), 1);
        EXPECT_EQ(SkillsGetFlags(used), c.flags);
        EXPECT_EQ(PathGetFootprintMask(path), 0x100u);
        EXPECT_EQ(PathGetBlockMask(path), 0x3C01u);
        if (c.pathTarget >= 0)
        {
            EXPECT_EQ(PathGetTargetX(path), c.pathTarget);
            EXPECT_EQ(PathGetType(path), 8);
        }
        else
        {
            EXPECT_EQ(PathGetTargetX(path), c.lx) << "no bounce path";
            EXPECT_NE(PathGetType(path), 8);
        }
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), v);
    }
}
} // namespace
