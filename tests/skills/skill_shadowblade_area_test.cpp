// The shadowblade's area, missile and summon skills: novas by their step, missiles over a
// circle and near the target, hits around the caster, the owner of a summon up a leader
// chain, monster equipment by table and owner, and the conversion's level cap and its end.
#include <gtest/gtest.h>

#include <vector>

#include "skill_fixture.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "server/items/item_create.h"
#include "server/pets/pets.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_shadowblade_area.h"
#include "skills/skills_shadowblade_summons.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
// The skill number whose row the fixture resets and most tests here rewrite column by column.
constexpr std::int32_t kSkill = 319;
constexpr std::uint32_t kBoneguard = 3; // act 1, equipped at creation

// Gives each test a plain skill row with one missile class, a town room and two rooms outside it.
// In the tests x 10 lies in town and x 60 outside. The helpers aim a caster, read the missiles
// back and clear them between volleys.
class SkillShadowbladeAreaTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        missile_ = AnyMissile();
        // A class of 0 is refused by the nova, so a missile number of 0 or below would make the
        // missile tests fail for the wrong reason.
        ASSERT_GT(missile_, 0);
        row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
        // Just the first missile column names a class, so the missiles counted later come from
        // that one.
        row_->wSrvmissileb = row_->wSrvmissilec = 0xFFFF;
        row_->nPrgcalc[0] = Compile("0");
    }
    // Makes a level 1 caster with the skill in use and its path target at (tx, ty). The target has
    // to be set before the skill function runs, because the tests give the aim point in no other
    // way.
    Unit* Aiming(int x, int y, int tx, int ty)
    {
        Unit* p = Caster(x, y, kSkill, 1);
        Use(p, kSkill);
        PathSetTarget(UnitsGetPath(p), tx, ty);
        return p;
    }
    // Where a missile stands and the point its path heads for.
    struct Aim
    {
        std::int32_t x, y, tx, ty;
    };
    // Collects missiles room by room in the order of each room's unit list. That order is what a
    // test relies on when it compares two volleys entry by entry.
    std::vector<Aim> Missiles()
    {
        std::vector<Aim> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                {
                    DynamicPath* path = UnitsGetPath(u);
                    out.push_back({UnitsGetX(u), UnitsGetY(u), PathGetTargetX(path), PathGetTargetY(path)});
                }
        return out;
    }
    void ClearMissiles()
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u;)
            {
                // The next unit is read before the removal, since a removed unit can no longer be
                // used to walk on.
                Unit* next = u->nextInRoom;
                if (u->unitType == UNIT_MISSILE)
                    SUnitRemoveUnit(Game(), u);
                u = next;
            }
    }
    // The raw stat, which carries 8 fractional bits: 500 whole points read as 128000. Tests that
    // want whole points shift it right by 8.
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    SkillsRecord* row_ = nullptr;
    std::int32_t missile_ = -1;
};

TEST_F(SkillShadowbladeAreaTest, ANovaStepsThroughTheCircleAndAStepBelowOneCountsAsOne)
{
    struct Case
    {
        const char* step;
        std::int32_t missiles;
    };
    // The nova walks 64 directions by the step. Step 16 gives 0, 16, 32 and 48, so 4 missiles;
    // step 40 gives 0 and 40, so 2, as 80 is past the end. Steps 0 and -3 count as 1 and give all
    // 64, where a raw step of 0 would never get through the circle.
    for (const Case& c : {Case{"1", 64}, Case{"16", 4}, Case{"0", 64}, Case{"-3", 64}, Case{"40", 2}})
    {
        row_->nAurarangecalc = Compile(c.step);
        Unit* p = Aiming(60, 10, 62, 10);
        EXPECT_EQ(SkillsDoNovaAtTarget(Game(), p, kSkill, 1), 1) << c.step;
        EXPECT_EQ(MissileCount(), c.missiles) << c.step;
        for (const Aim& m : Missiles())
            EXPECT_EQ(std::pair(m.x, m.y), std::pair(62, 10)) << "from the target point";
        // The zigzag nova is held to the same count, so the first volley must be gone before it
        // fires.
        ClearMissiles();
        EXPECT_EQ(SkillsDoZigzagNovaAtTarget(Game(), p, kSkill, 1), 1) << c.step;
        EXPECT_EQ(MissileCount(), c.missiles) << c.step;
        ClearMissiles();
        SUnitRemoveUnit(Game(), p);
    }
    // Comes last in the test because it spoils the row's missile column for anything after it.
    row_->wSrvmissilea = 0;
    EXPECT_EQ(SkillsDoNovaAtTarget(Game(), Aiming(60, 10, 62, 10), kSkill, 1), 0) << "class 0 is refused";
}

TEST_F(SkillShadowbladeAreaTest, CircleMissilesStayInTheCastersNearRooms)
{
    // The number of tries is the radius squared: 1 for radius 1, 36 for radius 6.
    row_->nAurarangecalc = Compile("1");
    Unit* p = Aiming(60, 10, 62, 10);
    EXPECT_EQ(SkillsDoMissilesInCircle(Game(), p, kSkill, 1), 1);
    EXPECT_LE(MissileCount(), 1) << "r 1 makes one try";
    ClearMissiles();
    row_->nAurarangecalc = Compile("6");
    SkillsDoMissilesInCircle(Game(), p, kSkill, 1);
    const std::int32_t inside = MissileCount();
    // A circle fills about 0.785 of its square, so some 28 of 36 tries should land. The bound of
    // 18 leaves wide room for uneven rolls, while 36 cannot be passed with one missile a try.
    EXPECT_GT(inside, 18) << "about three quarters of 36 tries";
    EXPECT_LE(inside, 36);
    // Measured from the target point (62, 10), not from the caster at (60, 10). Comparing squares,
    // 6 * 6 = 36, avoids a root.
    for (const Aim& m : Missiles())
        EXPECT_LE((m.x - 62) * (m.x - 62) + (m.y - 10) * (m.y - 10), 36);
    ClearMissiles();
    // Around a point past every room no try finds a room.
    PathSetTarget(UnitsGetPath(p), 600, 10);
    SkillsDoMissilesInCircle(Game(), p, kSkill, 1);
    EXPECT_EQ(MissileCount(), 0);
}

TEST_F(SkillShadowbladeAreaTest, MissilesNearTheTargetSkipPointsBesideTheCaster)
{
    Unit* p = Aiming(60, 10, 66, 10);
    // Five missiles are asked for, yet with a spread of 1 a single one is fired, straight at the
    // target.
    EXPECT_EQ(SkillsFireMissilesNearTarget(Game(), p, p, missile_, 5, 1, kSkill, 1), 1);
    auto one = Missiles();
    ASSERT_EQ(one.size(), 1u) << "a spread of 1 aims straight";
    EXPECT_EQ(std::pair(one[0].tx, one[0].ty), std::pair(66, 10));
    ClearMissiles();
    // At the caster's own point every target within distance 2 of it is skipped.
    PathSetTarget(UnitsGetPath(p), 60, 10);
    SkillsFireMissilesNearTarget(Game(), p, p, missile_, 30, 2, kSkill, 1);
    // With the target on the caster, points drawn close to it are dropped and not drawn again, so
    // fewer than the 30 asked for appear.
    EXPECT_LT(MissileCount(), 30);
    // Distances are compared squared: 4 stands for 2. A missile aimed at (62, 10) passes, one
    // aimed at (61, 11) has 1 + 1 = 2 and would fail.
    for (const Aim& m : Missiles())
        EXPECT_GE((m.tx - 60) * (m.tx - 60) + (m.ty - 10) * (m.ty - 10), 4);
    ClearMissiles();
    // The spread is the same from the same target: the clients repeat it.
    PathSetTarget(UnitsGetPath(p), 66, 12);
    SkillsFireMissilesNearTarget(Game(), p, p, missile_, 6, 4, kSkill, 1);
    auto first = Missiles();
    ClearMissiles();
    // Nothing but the missiles is reset between the two volleys. If the spread drew on a random
    // state that moves on with each call, the second set of targets would be likely to differ.
    SkillsFireMissilesNearTarget(Game(), p, p, missile_, 6, 4, kSkill, 1);
    auto second = Missiles();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::pair(first[i].tx, first[i].ty), std::pair(second[i].tx, second[i].ty));
}

TEST_F(SkillShadowbladeAreaTest, ASprayNeverAimsAtItsOwnStart)
{
    row_->nPrgcalc[0] = Compile("40");
    Unit* p = Aiming(60, 10, 64, 30);
    EXPECT_EQ(SkillsDoMissileSpray(Game(), p, kSkill, 1), 1);
    EXPECT_GT(MissileCount(), 0);
    for (const Aim& m : Missiles())
    {
        // A missile whose target is its own position would have no direction to fly in.
        EXPECT_NE(std::pair(m.tx, m.ty), std::pair(m.x, m.y));
        // The two axes are bounded separately: an offset of (20, 20) passes although it is longer
        // than 20 in a straight line.
        EXPECT_LE(std::abs(m.tx - m.x), 20);
        EXPECT_LE(std::abs(m.ty - m.y), 20);
    }
}

TEST_F(SkillShadowbladeAreaTest, HitsAroundTheCasterLandOutsideTownOnly)
{
    row_->nAurarangecalc = Compile("4");
    row_->nAurafilter = 0x583;
    row_->wResultFlags = 0x9; // a sure hit
    // Equal minimum and maximum take the damage roll out of the test.
    row_->nMinDam = row_->nMaxDam = 5;
    row_->wAurastate = 30;
    Unit* p = Caster(60, 10, kSkill);
    Unit* m = Spawn(0, 61, 10);
    ASSERT_TRUE(m);
    const std::int32_t before = Life(m);
    EXPECT_EQ(SkillsDoHitAroundOutsideTown(Game(), p, kSkill, 1), 1);
    EXPECT_LT(Life(m), before);
    // The hit is settled within the call, so no pending hit between the two may be left behind.
    EXPECT_FALSE(SUnitDmgFindPendingHit(p, m));
    // The damage around the caster carries the hit flag and lands too.
    const std::int32_t mid = Life(m);
    EXPECT_EQ(SkillsDoDamageAround(Game(), p, kSkill, 1), 1);
    EXPECT_LT(Life(m), mid);
    // In town nothing is hit.
    Unit* q = Caster(10, 10, kSkill);
    Unit* n = Spawn(0, 11, 10);
    const std::int32_t townLife = Life(n);
    // In town the function still returns 1; what tells the two places apart is the monster's life,
    // which must not move.
    EXPECT_EQ(SkillsDoHitAroundOutsideTown(Game(), q, kSkill, 1), 1);
    EXPECT_EQ(Life(n), townLife);
    // Without an aura state the call is refused. It uses p, who stands outside town, so that the 0
    // can come from nothing but the state column.
    row_->wAurastate = 0xFFFF;
    EXPECT_EQ(SkillsDoHitAroundOutsideTown(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillShadowbladeAreaTest, TheRepeatingMissileOpensFirstThenFiresAtItsPaceAndPaysOnlyThen)
{
    row_->nPrgcalc[0] = Compile("4"); // a missile every 3 frames
    row_->nMana = 2;
    // The cost of 2 shifted by 8 is 512 raw mana, two whole points. The start threshold is
    // separate, in whole points: 5 << 8 = 1280, so 1279 is refused below.
    row_->nManashift = 8;
    row_->nStartmana = 5;
    Unit* p = Aiming(60, 10, 66, 10);
    StatsSetUnitStat(p, kStatMana, (5 << 8) - 1, 0);
    EXPECT_EQ(SkillsStartTimedMissile(Game(), p, kSkill, 1), 0) << "less than startmana";
    StatsSetUnitStat(p, kStatMana, 50 << 8, 0);
    ASSERT_EQ(SkillsStartTimedMissile(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_CHANNEL));
    EXPECT_EQ(MissileCount(), 0) << "the first start only opens";
    std::vector<std::int32_t> fired;
    for (int frame = 0; frame < 9; ++frame)
    {
        // The frame counter is moved by hand and the game is not stepped, so any missile or loss
        // of mana seen in the loop comes from the call itself.
        Game()->frameCount += 1;
        const std::int32_t mana = StatsGetUnitStat(p, kStatMana, 0);
        const std::int32_t before = MissileCount();
        SkillsStartTimedMissile(Game(), p, kSkill, 1);
        const bool shot = MissileCount() > before;
        if (shot)
            fired.push_back(frame);
        // Ties payment to firing in both directions: a call that shoots must cost mana, and one
        // that only waits must leave it untouched.
        EXPECT_EQ(StatsGetUnitStat(p, kStatMana, 0) < mana, shot) << frame;
    }
    // The first call after the opening fires at once, then each shot follows four frames after the
    // last: 0, 4, 8.
    EXPECT_EQ(fired, (std::vector<std::int32_t>{0, 4, 8}));
    // The channel state is kept alive by the later calls. Nine frames have passed since the
    // opening, so an expiry 7 frames ahead of now lies 16 past the start and must have been pushed
    // on.
    EXPECT_EQ(StatsGetExpireFrame(StatsGetModifierList(p, SKILLS_STATE_CHANNEL)),
              static_cast<std::int32_t>(Now() + 7));
}

TEST_F(SkillShadowbladeAreaTest, TheStateWithATargetAuraMarksTheCasterOnceAndEverythingAround)
{
    // Two different states, so that the caster's mark and the one on those around it can be told
    // apart.
    constexpr std::int32_t kOwn = 30, kAround = 31;
    row_->wAurastate = kOwn;
    row_->wAuratargetstate = kAround;
    row_->nAuralencalc = Compile("50");
    row_->nAurarangecalc = Compile("5");
    row_->nAurafilter = 0x583;
    // The passive pair, stat 0 with value 3, is looked for on the caster's list; the aura pair,
    // stat 2 with value 4, on the monster's. Different numbers show up any mix of the two.
    row_->wPassivestat[0] = 0;
    row_->nPassivecalc[0] = Compile("3");
    row_->wAurastat[0] = 2;
    row_->nAurastatcalc[0] = Compile("4");
    Unit* p = Caster(60, 10, kSkill);
    Unit* m = Spawn(0, 62, 10);
    ASSERT_EQ(SkillsDoStateWithTargetAura(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(StatesHasState(p, kOwn));
    EXPECT_EQ(StatsGetListStat(StatsGetModifierList(p, kOwn), 0, 0), 3);
    ASSERT_TRUE(StatesHasState(m, kAround));
    EXPECT_EQ(StatsGetListStat(StatsGetModifierList(m, kAround), 2, 0), 4);
    // The caster's own state acts as the guard: while it lasts, a second use returns 0.
    EXPECT_EQ(SkillsDoStateWithTargetAura(Game(), p, kSkill, 1), 0) << "the caster has it already";
    // The target state ends as an AI curse: the monster's AI goes back to its plain state.
    StatList* around = StatsGetModifierList(m, kAround);
    // Unlinking and freeing the list by hand brings on the end of the state without waiting out
    // its 50 frames.
    StatsUnlinkList(around);
    StatsFreeList(around);
    EXPECT_FALSE(StatesHasState(m, kAround));
    EXPECT_EQ(AiGetSpecialState(AiGeneralGetRecord(m)), 0u);
}

TEST_F(SkillShadowbladeAreaTest, ASummonsOwnerIsThePlayerAtTheTopOfALeaderChainThatEnds)
{
    Unit* p = Caster(60, 10, kSkill);
    Unit* pet = Spawn(0, 61, 10);
    Unit* lone = Spawn(0, 62, 10);
    Unit* leader = Spawn(0, 63, 10);
    Unit* minion = Spawn(0, 64, 10);
    ASSERT_TRUE(pet && lone && leader && minion);
    // Sets up the links the owner search follows: the pet points at the player, the leader at
    // itself, the minion at the leader, and lone at nobody.
    AiGeneralSetTarget(Game(), pet, p->unitId, UNIT_PLAYER, 0, 0);
    AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
    AiGeneralSetTarget(Game(), minion, leader->unitId, UNIT_MONSTER, 1, 0);
    EXPECT_EQ(SkillsFindSummonOwner(p), p);
    EXPECT_EQ(SkillsFindSummonOwner(pet), p) << "a summoned monster summons for its player";
    EXPECT_EQ(SkillsFindSummonOwner(lone), nullptr) << "no leader, no owner";
    EXPECT_EQ(SkillsFindSummonOwner(leader), nullptr) << "a leader linked to itself";
    // From the minion the search goes to the leader, whose link leads back to itself. It must stop
    // there with no owner; following the link blindly would never end.
    EXPECT_EQ(SkillsFindSummonOwner(minion), nullptr);
    // With no owner to be found, the summon itself gives up and returns null.
    EXPECT_EQ(SkillsSummonAtPosition(Game(), leader, 0, 0, row_, kSkill, 1), nullptr);
}

TEST_F(SkillShadowbladeAreaTest, MonstersWearTheirTableItemsAndABlankCodeTakesTheOwners)
{
    // The sample's class keeps an inventory: creation equips it from its oninit row.
    Unit* m = Spawn(kBoneguard, 61, 10);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->inventory);
    // Creation equips monsters through this hook. Checking it first separates a hook that is not
    // set from a table that gives no item.
    ASSERT_TRUE(MonstersGetSkillHooks().equipMonster);
    Unit* worn = InventoryGetItemAtBodyLoc(m->inventory, INVENTORY_RIGHT_HAND);
    ASSERT_TRUE(worn) << "made with its oninit row";
    EXPECT_EQ(ItemsGetCode(worn), ExcelMakeCode("hax"));
    EXPECT_TRUE(ItemsGetFlags(worn) & ITEMFLAG_MONSTER_GEAR);
    // A blank code: the owner's item at that location, nothing without an owner or its item.
    const MonStatsRecord* stats = DataTblsGetMonStatsRecord(kBoneguard);
    // The loaded table is edited in place, so the change must follow the first spawn, which needs
    // the row as it came, and precede the second, which must find it blank.
    auto* rows = const_cast<MonEquipRecord*>(DataTblsGetMonEquipRecord(stats->wFirstEquip));
    for (MonEquipRecord* r : {rows, rows + 1})
    {
        r->dwItem[0] = MONEQUIP_BLANK_ITEM;
        r->nLoc[1] = 0;
    }
    Unit* p = Caster(60, 10, kSkill);
    Unit* bare = Spawn(kBoneguard, 62, 10);
    ASSERT_TRUE(bare && bare->inventory);
    SkillsEquipMonster(Game(), nullptr, bare, 0, 99, 5, 1);
    EXPECT_FALSE(InventoryGetItemAtBodyLoc(bare->inventory, INVENTORY_RIGHT_HAND)) << "blank, no owner";
    SkillsEquipMonster(Game(), p, bare, 0, 99, 5, 0);
    EXPECT_FALSE(InventoryGetItemAtBodyLoc(bare->inventory, INVENTORY_RIGHT_HAND)) << "the owner wears nothing";
    const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode("ktr"));
    Unit* claw = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
    ASSERT_TRUE(claw);
    ASSERT_EQ(InventoryPlaceItem(p->inventory, claw, INVENTORY_RIGHT_HAND, 0, INVENTORY_BODY_GRID, 0), 1);
    // Placing the item in the body grid and recording the location on the item are two steps, and
    // the test does both so that the claw counts as worn.
    ItemsSetBodyLoc(claw, INVENTORY_RIGHT_HAND);
    SkillsEquipMonster(Game(), p, bare, 0, 99, 5, 0);
    Unit* copy = InventoryGetItemAtBodyLoc(bare->inventory, INVENTORY_RIGHT_HAND);
    ASSERT_TRUE(copy);
    // The code tells where the item came from: the class's own row gave hax, so ktr can only be
    // the owner's.
    EXPECT_EQ(ItemsGetCode(copy), ExcelMakeCode("ktr"));
    // The monster gets an item of its own, and the owner's claw is not handed over.
    EXPECT_NE(copy, claw);
}

TEST_F(SkillShadowbladeAreaTest, TheSamplesShadowFightsInItsCastersWeaponsForItsLevel)
{
    // Takes the first skill row whose server function is 49; the loop stops as soon as shadow is
    // no longer negative, so later matches are left alone.
    std::int32_t shadow = -1;
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount() && shadow < 0; ++id)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(id); row && row->wSrvdofunc == 49)
            shadow = id;
    ASSERT_GE(shadow, 0) << "a sample row summons the shadow";
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(shadow));
    // At skill level 1 the item level would be -40 and is raised to 1. At level 2 it would be -40
    // + 5000 = 4960 and is cut to the maximum.
    row->nParam[4] = -40;
    row->nParam[5] = 5000; // item levels: below 1 at level 1, past the maximum at level 2
    const std::uint32_t maxLevel = DataTblsGetMaxLevel(0);
    struct Case
    {
        std::int32_t level;
        std::uint32_t itemLevel;
    };
    for (const Case& c : {Case{1, 1}, Case{2, maxLevel}})
    {
        const std::int32_t level = c.level;
        Unit* p = Caster(60, 10, shadow, level);
        // Level 12 matches neither skill level used here, so a clone that took the skill's level
        // in place of the caster's would be noticed.
        StatsSetUnitStat(p, kStatLevel, 12, 0);
        const std::int32_t cls = DataTblsGetItemIndexFromCode(ExcelMakeCode("ktr"));
        Unit* claw = ItemsCreateItemFromClass(p, cls, Game(), ITEM_MODE_CURSOR, 2, 1, 1, 1, 0, 0, 0);
        ASSERT_TRUE(claw);
        ASSERT_EQ(InventoryPlaceItem(p->inventory, claw, INVENTORY_RIGHT_HAND, 0, INVENTORY_BODY_GRID, 0), 1);
        ItemsSetBodyLoc(claw, INVENTORY_RIGHT_HAND);
        Use(p, shadow);
        PathSetTarget(UnitsGetPath(p), 63, 10);
        ASSERT_EQ(SkillsDoSummonShadow(Game(), p, shadow, level), 1) << level;
        Unit* clone = nullptr;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MONSTER && u->ownerId == p->unitId)
                    clone = u;
        ASSERT_TRUE(clone) << level;
        EXPECT_EQ(StatsGetUnitStat(clone, kStatLevel, 0), 12) << "the caster's level";
        EXPECT_EQ(StatsGetUnitAlignment(clone), 2);
        ASSERT_TRUE(clone->inventory) << "the class keeps an inventory";
        const MonStatsRecord* cloneRow = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(clone->classId));
        // These checks pin down the sample data: the shadow's first row must be blank at the right
        // hand, or the weapon found there could have come from the table and not from the caster.
        ASSERT_NE(cloneRow->wFirstEquip, MONSTERS_NO_ROW);
        EXPECT_EQ(DataTblsGetMonEquipRecord(cloneRow->wFirstEquip)->dwItem[0], MONEQUIP_BLANK_ITEM);
        EXPECT_EQ(DataTblsGetMonEquipRecord(cloneRow->wFirstEquip)->nLoc[0], INVENTORY_RIGHT_HAND);
        Unit* worn = InventoryGetItemAtBodyLoc(clone->inventory, INVENTORY_RIGHT_HAND);
        ASSERT_TRUE(worn) << "a blank code takes the caster's weapon";
        EXPECT_EQ(ItemsGetCode(worn), ExcelMakeCode("ktr"));
        EXPECT_EQ(ItemsGetItemLevel(worn), c.itemLevel) << level;
        EXPECT_FALSE(InventoryGetItemAtBodyLoc(clone->inventory, INVENTORY_LEFT_HAND)) << "nothing there to copy";
        SUnitRemoveUnit(Game(), clone);
        // The pet lists hang on the player, so they are freed while the player still exists,
        // before its removal on the next line.
        PlayerPetsFreeLists(Game(), p);
        SUnitRemoveUnit(Game(), p);
    }
    // In town the shadow is refused.
    Unit* q = Caster(10, 10, shadow, 1);
    Use(q, shadow);
    PathSetTarget(UnitsGetPath(q), 12, 10);
    EXPECT_EQ(SkillsDoSummonShadow(Game(), q, shadow, 1), 0);
}

TEST_F(SkillShadowbladeAreaTest, AConvertedMonsterDropsToTheCastersLevelAndItsLifeComesBackCapped)
{
    struct Case
    {
        std::int32_t level, maxLife, casterLevel;
        std::int32_t cappedLevel, cappedMax, hurtTo, restoredLife;
    };
    // Restored life is hurtTo / cappedMax * maxLife, held to cappedMax. First row: 250 / 500 *
    // 1000 = 500, just at the limit. Second: 100 / 500 * 1000 = 200. Third: nothing was lowered,
    // so 400 stays 400. Fourth: 1000000 * 4000000 is 4 * 10^12, far beyond 32 bits, and must still
    // give 2000000.
    const Case cases[] = {
        {20, 1000, 10, 10, 500, 250, 500},                // restored by the ratio, at most the lowered max
        {20, 1000, 10, 10, 500, 100, 200},                // a hurt monster keeps its share
        {8, 1000, 10, 8, 1000, 400, 400},                 // no higher than the caster: no cap
        {40, 4000000, 20, 20, 2000000, 1000000, 2000000}, // lives whose products leave 32 bits
    };
    row_->nAurarangecalc = Compile("3");
    row_->nAurafilter = 0x583;
    row_->nParam[4] = row_->nParam[5] = 100; // a sure conversion
    row_->nParam[2] = 50;
    for (const Case& c : cases)
    {
        Unit* p = Caster(60, 10, kSkill);
        StatsSetUnitStat(p, kStatLevel, c.casterLevel, 0);
        Unit* m = Spawn(0, 62, 10);
        ASSERT_TRUE(m);
        StatsSetUnitStat(m, kStatLevel, c.level, 0);
        // Life is stored shifted by 8. The largest case, 4000000 << 8 = 1024000000, still fits a
        // signed 32-bit stat, so the set-up itself does not overflow.
        StatsSetUnitStat(m, kStatMaxLife, c.maxLife << 8, 0);
        StatsSetUnitStat(m, kStatLife, c.maxLife << 8, 0);
        PathSetTarget(UnitsGetPath(p), 62, 10);
        ASSERT_EQ(SkillsDoConvertInRadius(Game(), p, kSkill, 1), 1);
        ASSERT_TRUE(StatesHasState(m, SKILLS_STATE_CONVERTED)) << c.level;
        EXPECT_EQ(StatsGetUnitAlignment(m), 2);
        EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), c.cappedLevel);
        EXPECT_EQ(StatsGetUnitStat(m, kStatMaxLife, 0) >> 8, c.cappedMax);
        // A monster at full life is still full after the conversion, measured against its lowered
        // maximum.
        EXPECT_EQ(Life(m) >> 8, c.cappedMax);
        // The wound is dealt while the lowered maximum holds, so that the return has a share of
        // that maximum to work from.
        StatsSetUnitStat(m, kStatLife, c.hurtTo << 8, 0);
        StatList* list = StatsGetModifierList(m, SKILLS_STATE_CONVERTED);
        ASSERT_TRUE(list);
        // Removing the state's list is what ends the conversion: side, level and maximum life must
        // all return, and life is rescaled.
        StatsUnlinkList(list);
        StatsFreeList(list);
        EXPECT_FALSE(StatesHasState(m, SKILLS_STATE_CONVERTED));
        EXPECT_EQ(StatsGetUnitAlignment(m), 0) << "back to its kin";
        EXPECT_EQ(StatsGetUnitStat(m, kStatLevel, 0), c.level);
        EXPECT_EQ(StatsGetUnitStat(m, kStatMaxLife, 0) >> 8, c.maxLife);
        EXPECT_EQ(Life(m) >> 8, c.restoredLife) << c.level << " " << c.hurtTo;
        // Cleared away so that the next case finds just its own monster within the radius of 3.
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillShadowbladeAreaTest, PlayersAndTheCastersSideAreOnlyDamagedByTheConversion)
{
    row_->nAurarangecalc = Compile("3");
    row_->nAurafilter = 0x583;
    // The chance stays at a sure 100, so a monster left unconverted here was spared for its side
    // and not by a lucky roll.
    row_->nParam[4] = row_->nParam[5] = 100;
    row_->nMinDam = row_->nMaxDam = 4;
    row_->wResultFlags = 0x1;
    Unit* p = Caster(60, 10, kSkill);
    Unit* m = Spawn(0, 62, 10);
    // Must be set before the cast, since the side is what turns the conversion into plain damage.
    SUnitSetAlignment(m, 1, 0); // not on side 0
    const std::int32_t before = Life(m);
    PathSetTarget(UnitsGetPath(p), 62, 10);
    SkillsDoConvertInRadius(Game(), p, kSkill, 1);
    EXPECT_FALSE(StatesHasState(m, SKILLS_STATE_CONVERTED));
    EXPECT_LT(Life(m), before);
}
} // namespace
