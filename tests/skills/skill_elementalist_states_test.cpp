// The elementalist's states and unit events (the group replaced, the mana shield, return fire,
// freezing attackers), the life-share blast, remote action, the ally state, teleport and the
// summon of three, on a server with rooms.
#include <gtest/gtest.h>

#include "server/pets/pets.h"
#include "skill_fixture.h"
#include "model/items/inventory.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_calc.h"
#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "server/combat/damage.h"
#include "server/object_records.h"
#include "server/objects/objects.h"
#include "server/unit_events.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_events.h"
#include "skills/skills_missiles.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/levels.h"
#include "tables/missiles.h"

namespace
{
// Tests that build their own skill rewrite this one row and pass its id to the do functions
// directly, so what a cast does follows from the columns the test has just set. The grasp and
// sample armour tests use other ids and leave those rows as loaded.
constexpr std::int32_t kSkill = 319;
// The tests write this value into the row's event slot and then raise it by hand. Handler and
// event meet only because both sides use the same number.
constexpr std::uint8_t kHitKind = 10; // any kind the damage code raises; the row names it

// Packs an item code with its first character in the lowest byte and pads a three-letter code with
// a space: "hp1" gives 0x20317068. The code must have at least three characters, because the
// fourth position is read to see whether the string ends there.
std::uint32_t Code(const char* c) { return c[0] | c[1] << 8 | c[2] << 16 | (c[3] ? c[3] : ' ') << 24; }

// Rooms lie side by side along x. The tests treat x below 40 as town (room 0), x from 42 to 70 as
// the field (room 1) and x of 110 and 115 as room 2, so a unit's x decides which town and distance
// rules it meets.
class SkillElementalistStatesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        // Blanks the missile and event slots, so a cast attaches just the handler that a test
        // later puts in slot 0.
        row_->wSrvmissilea = row_->wSrvmissileb = row_->wSrvmissilec = 0xFFFF;
        for (auto& e : row_->wAuraevent)
            e = 0xFFFF;
    }
    // Makes a caster with the skill in use and its path aimed at a point, which is where the do
    // functions find their target. Mana is in 1/256 points, so the default is 100 whole points.
    // Tests that need a unit as target replace the point afterwards with PathSetTargetUnit.
    Unit* Aiming(int x, int y, int tx, int ty, std::int32_t mana = 100 << 8)
    {
        Unit* p = Caster(x, y, kSkill, 1, mana);
        Use(p, kSkill);
        PathSetTarget(UnitsGetPath(p), tx, ty);
        return p;
    }
    // A shield state: calc1 percent absorbed, calc2 sixteenths of mana per point.
    StatList* Shield(Unit* p, const char* percent, const char* cost)
    {
        // The settings stay in the shared row after the call, so a later cast in the same test
        // would still see them.
        row_->wAurastate = kShieldState;
        // The state outlasts the tests that use it, since they run no frames. If it is gone, the
        // drained mana ended it.
        row_->nAuralencalc = Compile("500");
        row_->nCalc[0] = Compile(percent);
        // The cost is in sixteenths: "32" means 2 mana for a point absorbed, "16" means 1.
        row_->nCalc[1] = Compile(cost);
        row_->wAuraevent[0] = kHitKind;
        row_->wAuraeventfunc[0] = 24;
        EXPECT_EQ(SkillsDoSelfStateWithEvents(Game(), p, kSkill, 1), 1);
        // Null when the state did not take hold, which is why callers assert on the result before
        // they strike.
        return StatsGetModifierList(p, kShieldState);
    }
    // Stat 6 is current life in 1/256 points, and stat 7, set beside it in later tests, is the
    // most life.
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, 6, 0); }
    static constexpr std::int32_t kShieldState = 30;
    SkillsRecord* row_ = nullptr;
};

// The handler edits the damage record in place and takes the mana from the defender. With 100
// damage and 1000 mana, 50 points are absorbed for 100 mana, leaving 50 damage and 900 mana. With
// 20 mana just 10 points can be paid for, so 90 get through. In the third case the cost equals the
// mana exactly, so the whole half is absorbed and the shield still ends, because mana reached
// zero.
TEST_F(SkillElementalistStatesTest, TheManaShieldAbsorbsWhatTheManaCoversAndEndsAtZero)
{
    struct Case
    {
        std::int32_t mana;   // 1/256
        std::int32_t damage; // physical, 1/256
        std::int32_t left;   // physical after
        std::int32_t manaAfter;
        bool shieldStays;
    };
    // 50 % absorbed at 32/16 mana a point.
    const Case cases[] = {
        {1000 << 8, 100 << 8, 50 << 8, (1000 - 100) << 8, true},
        {20 << 8, 100 << 8, 90 << 8, 0, false},                      // mana covers 10 points of the 50
        {0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0 - 0x3FFFFFF8, 0, false}, // the product passes 32 bits
    };
    for (const Case& c : cases)
    {
        Unit* p = Aiming(60, 10, 62, 10, c.mana);
        Unit* m = Spawn(0, 62, 10);
        ASSERT_NE(Shield(p, "50", "32"), nullptr);
        // Set again after the cast, so the expected figures start from exactly this amount
        // whatever the cast did to mana.
        StatsSetUnitStat(p, SKILLS_STAT_MANA, c.mana, 0);
        DamageRecord hit{};
        hit.physical = c.damage;
        // The defender who carries the state comes first and the attacker second. The record
        // passed here is the one the handler reduces.
        SUnitDmgRunUnitEvents(Game(), kHitKind, p, m, &hit);
        EXPECT_EQ(hit.physical, c.left) << c.mana;
        EXPECT_EQ(StatsGetUnitStat(p, SKILLS_STAT_MANA, 0), c.manaAfter) << c.mana;
        EXPECT_EQ(StatsGetModifierList(p, kShieldState) != nullptr, c.shieldStays) << c.mana;
        EXPECT_GE(StatsGetUnitStat(p, SKILLS_STAT_MANA, 0), 0);
        // Both units go before the next case, which puts a new pair on the same spots.
        SUnitRemoveUnit(Game(), p);
        SUnitRemoveUnit(Game(), m);
    }
}

// At 50 percent a monster's hit has all three parts halved: fire 40 to 20, life leech 20 to 10,
// mana leech 10 to 5. From a player, fire is still halved but both leech parts pass through whole.
// Mana is ample, so the percentage alone decides the result.
TEST_F(SkillElementalistStatesTest, TheShieldSparesTheDrainPartsAgainstAPlayer)
{
    for (bool player : {false, true})
    {
        Unit* p = Aiming(60, 10, 62, 10, 1000 << 8);
        Unit* attacker = player ? Caster(62, 10, -1) : Spawn(0, 62, 10);
        ASSERT_NE(Shield(p, "50", "16"), nullptr);
        DamageRecord hit{};
        hit.fire = 40 << 8;
        hit.lifeLeech = 20 << 8;
        hit.manaLeech = 10 << 8;
        SUnitDmgRunUnitEvents(Game(), kHitKind, p, attacker, &hit);
        EXPECT_EQ(hit.fire, 20 << 8) << player;
        EXPECT_EQ(hit.lifeLeech, player ? 20 << 8 : 10 << 8) << player;
        EXPECT_EQ(hit.manaLeech, player ? 10 << 8 : 5 << 8) << player;
        SUnitRemoveUnit(Game(), p);
        SUnitRemoveUnit(Game(), attacker);
    }
}

TEST_F(SkillElementalistStatesTest, ASelfStateReplacesItsGroupAndTakesItsEventsWhenItEnds)
{
    // Two states of one group: a cast of the second replaces the first with its events.
    const std::int32_t a = 30, b = 31;
    // Sharing a nonzero group number is what makes the two states exclude each other.
    StateRow(a)->wGroup = StateRow(b)->wGroup = 7;
    Unit* p = Aiming(60, 10, 62, 10);
    row_->nAuralencalc = Compile("30");
    row_->wAuraevent[0] = kHitKind;
    row_->wAuraeventfunc[0] = 2;
    row_->wAurastate = static_cast<std::uint16_t>(a);
    ASSERT_EQ(SkillsDoSelfStateWithEvents(Game(), p, kSkill, 1), 1);
    // The event is looked up by state as well as skill. Both casts use the same skill, so the
    // state number alone tells the first cast's event from the second's.
    EXPECT_NE(SUnitEventFind(Game(), p, SKILLS_EVENT_KEEP_STATE, a, kSkill), nullptr);
    row_->wAurastate = static_cast<std::uint16_t>(b);
    ASSERT_EQ(SkillsDoSelfStateWithEvents(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(StatesHasState(p, a));
    // The flag, the stat list and the event are checked separately, since a leftover of any one
    // would outlive the state it belonged to.
    EXPECT_EQ(StatsGetModifierList(p, a), nullptr);
    EXPECT_EQ(SUnitEventFind(Game(), p, SKILLS_EVENT_KEEP_STATE, a, kSkill), nullptr);
    EXPECT_TRUE(StatesHasState(p, b));
    EXPECT_NE(SUnitEventFind(Game(), p, SKILLS_EVENT_KEEP_STATE, b, kSkill), nullptr);
    StatList* list = StatsGetModifierList(p, b);
    ASSERT_NE(list, nullptr);
    // The state's list carries the skill id in stat 350 and the skill level in stat 351.
    EXPECT_EQ(StatsGetListStat(list, 350, 0), kSkill);
    EXPECT_EQ(StatsGetListStat(list, 351, 0), 1);
    // One frame past the length of 30, so the state has run out and must have taken its event
    // along.
    Frames(31);
    EXPECT_FALSE(StatesHasState(p, b));
    EXPECT_EQ(SUnitEventFind(Game(), p, SKILLS_EVENT_KEEP_STATE, b, kSkill), nullptr);
    // The count is the first number past the last state row, so the cast must refuse it and return
    // 0.
    row_->wAurastate = static_cast<std::uint16_t>(DataTblsGetStatesCount());
    EXPECT_EQ(SkillsDoSelfStateWithEvents(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillElementalistStatesTest, ReturnFireAnswersOnlyMissilesThatMayBeReturned)
{
    const std::int32_t missile = AnyMissile();
    ASSERT_GE(missile, 0);
    // The table hands out const rows. The cast allows the flag to be changed in the row that the
    // missile code itself reads.
    MissilesRecord* incoming = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(missile));
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile);
    row_->wAurastate = kShieldState;
    row_->wAuraevent[0] = kHitKind;
    row_->wAuraeventfunc[0] = 1;
    Unit* p = Aiming(60, 10, 62, 10);
    Unit* m = Spawn(0, 70, 12);
    ASSERT_EQ(SkillsDoSelfStateWithEvents(Game(), p, kSkill, 1), 1);
    // The flag is forced both off and on, so the outcome does not depend on how the loaded row had
    // it.
    for (bool returnable : {false, true})
    {
        incoming->wFlags = returnable ? incoming->wFlags | MISSILES_FLAG_RETURN_FIRE
                                      : incoming->wFlags & ~MISSILES_FLAG_RETURN_FIRE;
        Unit* shot = SkillsFireMissile(Game(), missile, m, 0, 1, 0, 0, 60, 10, 0);
        ASSERT_NE(shot, nullptr);
        // Counted after the incoming shot exists, so a rise of one can only be the answering
        // missile.
        const std::int32_t before = MissileCount();
        // The missile itself is passed as the other unit and there is no damage record, so the
        // handler has to judge by the missile.
        SUnitEventRun(Game(), kHitKind, p, shot, 0);
        EXPECT_EQ(MissileCount(), before + (returnable ? 1 : 0)) << returnable;
    }
}

TEST_F(SkillElementalistStatesTest, TheFreezeEventNeedsPhysicalDamageAndTheAllyStateFallsBackToTheCaster)
{
    Unit* p = Aiming(60, 10, 62, 10);
    Unit* m = Spawn(0, 62, 10);
    row_->nCalc[0] = Compile("25");
    DamageRecord none{};
    // Fire damage alone leaves the physical part at zero, which is the case the freeze handler
    // must turn down.
    none.fire = 10 << 8;
    row_->wAurastate = kShieldState;
    row_->wAuraevent[0] = kHitKind;
    row_->wAuraeventfunc[0] = 2;
    // Here the event is attached by the passive state's do function, not by the timed self state
    // used in the other tests.
    ASSERT_EQ(SkillsDoPassiveStatState(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SUnitDmgRunUnitEvents(Game(), kHitKind, p, m, &none), 0) << "no physical damage: no freeze";

    // Aimed at an enemy, the ally state goes to the caster.
    row_->wAurastate = 31;
    row_->nAuralencalc = Compile("40");
    row_->wAurastat[0] = 68;
    row_->nAurastatcalc[0] = Compile("7");
    // Replaces the point set by Aiming with the monster itself, so the ally state has a real but
    // hostile target to reject.
    PathSetTargetUnit(UnitsGetPath(p), m);
    ASSERT_EQ(SkillsDoAllyState(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(StatesHasState(m, 31));
    ASSERT_TRUE(StatesHasState(p, 31));
    // The row's stat 68 with a calc of "7" must arrive in the caster's list, which shows that the
    // state came with its stats and not as a bare flag.
    EXPECT_EQ(StatsGetListStat(StatsGetModifierList(p, 31), 68, 0), 7);
}

TEST_F(SkillElementalistStatesTest, TheBlastTakesAShareOfLifeButNeverKillsNorPassesTheFloor)
{
    struct Case
    {
        std::int32_t life, maxLife; // whole points
        const char* percent;
        std::int32_t floor; // percent of the most life
        std::int32_t resist;
        std::int32_t lifeAfter; // whole points, -1: unchanged
    };
    // Worked through: 25 percent of 100 leaves 75; 90 percent of 2 would leave 0.2 and is held at
    // 1; 40 of 100 is already under a floor of 50 and stays. With resistance at -50 the share of
    // 25 would grow to about 37 if the weakness counted, so 75 left shows the cap.
    const Case cases[] = {
        {100, 100, "25", 0, 0, 75},   {1, 100, "25", 0, 0, -1}, // one point left: nothing
        {2, 100, "90", 0, 0, 1},                                // never below one point
        {40, 100, "25", 50, 0, -1},                             // at or below the floor
        {100, 100, "25", 0, -50, 75}, // a negative resistance takes the planned share, no more
    };
    // A range of 6 takes in the monster, which stands two tiles from the caster.
    row_->nAurarangecalc = Compile("6");
    row_->nAurafilter = static_cast<std::int32_t>(SkillsFilter::Default);
    row_->nEType = 2; // lightning
    row_->nCalc[1] = Compile("0");
    for (const Case& c : cases)
    {
        DifficultyLevelsRecord* difficulty =
            const_cast<DifficultyLevelsRecord*>(DataTblsGetDifficultyLevelRecord(Game()->difficulty));
        ASSERT_NE(difficulty, nullptr);
        // The floor belongs to the difficulty row and not to the skill, so it is written into the
        // row for the game's current difficulty.
        difficulty->nStaticFieldMin = c.floor;
        Game()->expansion = 1;
        row_->nCalc[0] = Compile(c.percent);
        Unit* p = Aiming(60, 10, 62, 10);
        Unit* m = Spawn(0, 62, 10);
        StatsSetUnitStat(m, 7, c.maxLife << 8, 0);
        StatsSetUnitStat(m, 6, c.life << 8, 0);
        // Stat 41 is the resistance matching the lightning element set on the row above.
        StatsSetUnitStat(m, 41, c.resist, 0);
        ASSERT_EQ(SkillsDoLifePercentBlast(Game(), p, kSkill, 1), 1);
        const std::int32_t want = c.lifeAfter < 0 ? c.life : c.lifeAfter;
        // Life is compared in whole points with one point of slack for rounding. The check that
        // the monster is not dead stands apart, because that slack would let a life of zero pass
        // where 1 is wanted.
        EXPECT_NEAR(Life(m) >> 8, want, 1) << c.life << " " << c.percent << " " << c.floor << " " << c.resist;
        EXPECT_FALSE(SUnitIsDead(m));
        SUnitRemoveUnit(Game(), p);
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(SkillElementalistStatesTest, RemoteActionLiftsItemsOfItsTypesAndStrikesOnlyOutsideTown)
{
    Unit* p = Aiming(60, 10, 62, 10);
    Unit* potion = SkillsCreateItemByCode(Game(), p, Code("hp1"), 2);
    Unit* axe = SkillsCreateItemByCode(Game(), p, Code("hax"), 2);
    ASSERT_TRUE(potion && axe);
    // The id is kept because a lifted potion may no longer exist as a unit. After the call the
    // item is looked up again and the old pointer is not used.
    const std::uint32_t potionId = potion->unitId;
    PathSetTargetUnit(UnitsGetPath(p), potion);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), p, kSkill, 1), 1);
    Unit* lifted = SUnitFindUnit(Game(), UNIT_ITEM, potionId);
    EXPECT_TRUE(!lifted || lifted->mode != ITEM_MODE_ON_FLOOR) << "the potion left the floor";
    PathSetTargetUnit(UnitsGetPath(p), axe);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), p, kSkill, 1), 1) << "another type: a sound, and still done";
    EXPECT_EQ(axe->mode, ITEM_MODE_ON_FLOOR);

    // A unit: struck in the field, refused when either stands in town.
    row_->nMinDam = row_->nMaxDam = 4;
    // Shifts the damage of 4 into 1/256 points, the unit life is kept in: 4 << 8 is 1024.
    row_->nHitShift = 8;
    row_->nParam[1] = 100; // sure hit
    Unit* m = Spawn(0, 63, 10);
    // Read just before the strike, so the comparison needs no knowledge of how much life the
    // monster spawned with.
    const std::int32_t before = Life(m);
    PathSetTargetUnit(UnitsGetPath(p), m);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), p, kSkill, 1), 1);
    EXPECT_LT(Life(m), before);
    Unit* inTown = Caster(30, 10, kSkill);
    Use(inTown, kSkill);
    // Caster and target are both in town here. A target in town with the caster in the field is
    // tried in the next test.
    Unit* near = Spawn(0, 38, 10);
    PathSetTargetUnit(UnitsGetPath(inTown), near);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), inTown, kSkill, 1), 0);
    // A target beyond the near rooms is refused.
    Unit* far = Spawn(0, 115, 10);
    Unit* west = Caster(10, 10, kSkill);
    Use(west, kSkill);
    PathSetTargetUnit(UnitsGetPath(west), far);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), west, kSkill, 1), 0);
}

TEST_F(SkillElementalistStatesTest, RemoteActionOnEachItemTypeAnObjectAndAUnitInTown)
{
    // The lifted types (gold, potions of three kinds, a scroll, a thrown potion, a key) leave
    // the floor; a weapon stays and is answered with a sound.
    struct Case
    {
        const char* code;
        bool lifted;
    };
    const Case cases[] = {{"gld", true}, {"hp1", true}, {"vps", true}, {"isc", true},
                          {"gpl", true}, {"key", true}, {"hax", false}};
    for (const Case& c : cases)
    {
        Unit* p = Aiming(60, 10, 62, 10);
        Unit* item = SkillsCreateItemByCode(Game(), p, Code(c.code), 2);
        ASSERT_NE(item, nullptr) << c.code;
        // Saved before the call for the same reason as in the test above: the item may be gone
        // once it is lifted.
        const std::uint32_t id = item->unitId;
        PathSetTargetUnit(UnitsGetPath(p), item);
        EXPECT_EQ(SkillsDoRemoteAct(Game(), p, kSkill, 1), 1) << c.code;
        Unit* after = SUnitFindUnit(Game(), UNIT_ITEM, id);
        EXPECT_EQ(!after || after->mode != ITEM_MODE_ON_FLOOR, c.lifted) << c.code;
        // An item left lying, as the axe is, is removed here so that it does not stay on the floor
        // for the checks that follow.
        if (after && after->mode == ITEM_MODE_ON_FLOOR)
            SUnitRemoveUnit(Game(), after);
        SUnitRemoveUnit(Game(), p);
    }

    // A chest well out of arm's reach opens; one beyond the near rooms stays shut.
    Unit* p = Aiming(60, 10, 62, 10);
    Unit* chest = ObjectsCreateObject(Game(), rooms_[1], 5, 70, 20, 0);
    ASSERT_NE(chest, nullptr);
    // State 0 is the shut chest. Setting it by hand gives the later mode checks a known start.
    ObjectsSetState(chest, 0);
    PathSetTargetUnit(UnitsGetPath(p), chest);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(chest->mode, 1u) << "opening";
    Unit* west = Aiming(10, 10, 12, 10);
    Unit* farChest = ObjectsCreateObject(Game(), rooms_[2], 5, 110, 20, 0);
    ASSERT_NE(farChest, nullptr);
    ObjectsSetState(farChest, 0);
    PathSetTargetUnit(UnitsGetPath(west), farChest);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), west, kSkill, 1), 0);
    EXPECT_EQ(farChest->mode, 0u);

    // A monster standing in town is not struck from the field beside it.
    row_->nMinDam = row_->nMaxDam = 4;
    row_->nHitShift = 8;
    row_->nParam[1] = 100;
    // Only five tiles separate the two, but the town border runs between them. Distance cannot
    // explain the refusal, so it has to come from where the target stands.
    Unit* edge = Aiming(42, 10, 37, 10);
    Unit* townie = Spawn(0, 37, 10);
    ASSERT_NE(townie, nullptr);
    const std::int32_t before = Life(townie);
    PathSetTargetUnit(UnitsGetPath(edge), townie);
    EXPECT_EQ(SkillsDoRemoteAct(Game(), edge, kSkill, 1), 0);
    // A return of 0 alone would not show that the blow was held back, so life is compared as well.
    EXPECT_EQ(Life(townie), before);
}

TEST_F(SkillElementalistStatesTest, AGraspSentByAClientOnAFloorItemLiftsIt)
{
    // The sample's grasp row as loaded, through the command a client sends for it.
    constexpr std::int32_t kGrasp = 506;
    Unit* p = Caster(60, 10, kGrasp, 5);
    // The command sent below names no skill. It acts through the one set on the right button, so
    // this must come first.
    ASSERT_NE(SkillsSetRightSkill(p, kGrasp, SKILLS_OWN), nullptr);
    // The potion is created through a second player six tiles away, so it does not start out at
    // the caster's feet.
    Unit* other = Player(66, 10);
    Unit* item = SkillsCreateItemByCode(Game(), other, Code("hp1"), 2);
    ASSERT_NE(item, nullptr);
    const std::uint32_t id = item->unitId;
    // Nine bytes: the command number, then the target's unit type and unit id, each as 32 bits
    // with the low byte first.
    std::vector<std::uint8_t> cmd(9, 0);
    cmd[0] = 0x0D;
    WriteLe32(cmd.data() + 1, UNIT_ITEM);
    WriteLe32(cmd.data() + 5, id);
    Run(p, cmd);
    // The command only starts the cast. The frames let it run on to the point where the item is
    // lifted.
    Frames(40);
    Unit* after = SUnitFindUnit(Game(), UNIT_ITEM, id);
    EXPECT_TRUE(!after || after->mode != ITEM_MODE_ON_FLOOR) << "the potion left the floor";
}

TEST_F(SkillElementalistStatesTest, TheSampleArmoursAndShieldAnswerAMonstersBlowThroughTheDamageCode)
{
    // The rows as loaded, each cast by do 18, then one blow of a monster through the damage code:
    // the event kinds the rows name must be ones that code raises.
    constexpr std::int32_t kFrostArmor = 501, kThunderArmor = 502, kManaShield = 504;
    for (std::int32_t skill : {kFrostArmor, kThunderArmor, kManaShield})
    {
        Unit* p = Caster(60, 10, skill, 5, 200 << 8);
        // Life is set far above the blow of 40 on both sides, so neither unit dies and what is
        // measured is the armour's answer alone.
        StatsSetUnitStat(p, 7, 500 << 8, 0);
        StatsSetUnitStat(p, 6, 500 << 8, 0);
        Use(p, skill);
        ASSERT_EQ(SkillsDoSelfStateWithEvents(Game(), p, skill, 5), 1) << skill;
        Unit* m = Spawn(0, 61, 10);
        StatsSetUnitStat(m, 7, 5000 << 8, 0);
        StatsSetUnitStat(m, 6, 5000 << 8, 0);
        const std::int32_t mana = Mana(p), life = Life(p), itsLife = Life(m);
        // Cleared after the cast and just before the blow, so a flag found set below was raised by
        // the blow.
        SkillsResetRunRecord();
        DamageRecord hit{};
        hit.physical = 40 << 8;
        hit.resultFlags = HitResultFlags::Hit;
        hit.flags = DamageInputFlags::FromAttacker;
        // The attacker comes first and the defender second, the reverse of the order
        // SUnitDmgRunUnitEvents takes.
        SUnitDmgApplyDamage(Game(), m, p, 1, &hit);
        if (skill == kManaShield)
        {
            // The run record is indexed by event function: 24 is the mana shield, 2 the freeze and
            // 3 the answering damage.
            EXPECT_TRUE(SkillsGetRunRecord().event[24]);
            EXPECT_LT(Mana(p), mana) << "the shield paid for part of the blow";
            EXPECT_GT(Life(p), life - (40 << 8)) << "and life lost less than the blow";
        }
        else if (skill == kFrostArmor)
            EXPECT_TRUE(SkillsGetRunRecord().event[2]) << "the attacker froze";
        else
        {
            EXPECT_TRUE(SkillsGetRunRecord().event[3]);
            EXPECT_LT(Life(m), itsLife) << "the attacker took the armour's damage";
        }
        SUnitRemoveUnit(Game(), p);
        SUnitRemoveUnit(Game(), m);
    }
}

// The column decides: 0 forbids the jump, 1 allows it even through a wall, 2 allows it while no
// wall lies between. A point in town is refused even with column 1.
TEST_F(SkillElementalistStatesTest, TeleportFollowsTheLevelsColumnAndNeverEntersTownOrFarRooms)
{
    LevelsRecord* level = const_cast<LevelsRecord*>(DataTblsGetLevelRecord(2));
    ASSERT_NE(level, nullptr);
    struct Case
    {
        std::uint8_t column;
        int tx, ty;
        bool wall;
        bool moves;
    };
    const Case cases[] = {
        {0, 66, 14, false, false}, {1, 66, 14, false, true}, {2, 66, 14, false, true},
        {2, 66, 14, true, false},  {1, 66, 14, true, true},  {1, 30, 14, false, false}, // into town
    };
    for (const Case& c : cases)
    {
        // Written to level 2, which SetUp gave to the room the caster stands in.
        level->nTeleport = c.column;
        Unit* p = Aiming(58, 14, c.tx, c.ty);
        // The wall fills column x 62 over the room's height, between the caster at 58 and the aim
        // at 66, so the straight line always crosses it.
        if (c.wall)
            for (int y = 0; y < 40; ++y)
                CollisnSetMaskAt(rooms_[1], 62, y, 0x804);
        // The start check looks at where the point lies and not at the column or the wall. It
        // returns 1 even in cases the do function then refuses.
        EXPECT_EQ(SkillsStartNeedTeleportSpot(Game(), p, kSkill, 1), c.tx >= 40 ? 1 : 0);
        const std::int32_t moved = SkillsDoTeleport(Game(), p, kSkill, 1);
        EXPECT_EQ(moved != 0, c.moves) << int(c.column) << " wall " << c.wall << " to " << c.tx;
        if (c.moves)
        {
            // The landing spot may be shifted from the point aimed at, so up to three tiles in x
            // and y together are accepted.
            EXPECT_LE(std::abs(UnitsGetX(p) - c.tx) + std::abs(UnitsGetY(p) - c.ty), 3);
        }
        else
        {
            // The aims all differ from the start in x, so an unchanged x is enough to show that
            // the caster stayed.
            EXPECT_EQ(UnitsGetX(p), 58);
        }
        // The mask is taken off again, or the wall would still stand in the cases that follow.
        if (c.wall)
            for (int y = 0; y < 40; ++y)
                CollisnClearMaskAt(rooms_[1], 62, y, 0x804);
        SUnitRemoveUnit(Game(), p);
    }
    // A point beyond the near rooms (room 2 is near room 1, so stand in room 0's neighbour 1 and
    // aim past room 2): no room holds it.
    level->nTeleport = 1;
    Unit* p = Aiming(50, 14, 130, 14);
    EXPECT_EQ(SkillsStartNeedTeleportSpot(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoTeleport(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillElementalistStatesTest, TheSummonOfThreeIsRefusedInTownAndSkipsClassesPastTheTable)
{
    // With the last row as the first class, the other two would be numbered count and count + 1,
    // both past the table.
    const std::int32_t last = DataTblsGetMonStatsCount() - 1;
    row_->wSummon = static_cast<std::uint16_t>(last);
    row_->nPettype = 0;
    // A limit of nine leaves room for three pets, so the pet limit is not what keeps the number
    // down.
    row_->nPetmax = Compile("9");
    row_->nParam[0] = 100;
    Unit* inTown = Aiming(20, 10, 24, 10);
    EXPECT_EQ(SkillsDoSummonThree(Game(), inTown, kSkill, 1), 0);
    Unit* p = Aiming(60, 10, 64, 10);
    // The class is the table's last row: its two followers are no rows and are never asked for.
    const std::int32_t r = SkillsDoSummonThree(Game(), p, kSkill, 1);
    // Counts monsters over all the rooms, since a summon may be placed away from the point aimed
    // at.
    int monsters = 0;
    for (DungeonRoom* room : rooms_)
        for (Unit* u = room->units; u; u = u->nextInRoom)
            monsters += u->unitType == UNIT_MONSTER;
    EXPECT_LE(monsters, 1);
    // The last class may fail to appear at all, so the return value is held to what was really
    // placed: 1 with a monster, 0 without.
    EXPECT_EQ(r, monsters > 0 ? 1 : 0);
    // The fixture's players are made without the player code, which would free a summon's lists.
    PlayerPetsFreeLists(Game(), p);
}
} // namespace
