// Skill usability, learning, ranges, corpses, disguise forms, kicks and landing spots over
// the sample tables (a few rows patched where the sample has no such skill or state).
#include <gtest/gtest.h>

#include "model/paths/dynamic_path.h"
#include "model/items/item_queries.h"
#include "model/units/unit_modes.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_targets.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_states.h"
#include "model/weapon_timing.h"
#include "room_fixture.h"
#include "skill_fixture.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
using SkillUse = SampleSkills;

// Drops the const of the loaded table row so that a test can patch it in place. The code under
// test reads the same row, so a patch takes effect at the next call.
SkillsRecord* Row(std::int32_t id) { return const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(id)); }
// The flags are an array of bytes: bit 13, for example, is byte 1, mask 0x20. The bit is or-ed in,
// so the row's other flags stay. The bit must lie inside the array.
void SetFlag(SkillsRecord* row, int bit) { row->flags[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }
// Turns formula text into the value that a calc field such as nDelay holds; it is not the
// formula's result. The start value is SKILLS_NO_CALC, so if the compiler writes nothing, the
// field reads as having no formula.
std::int32_t Compile(const char* text)
{
    std::int32_t calc = SKILLS_NO_CALC;
    DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
    return calc;
}
// The looks are found in two steps: the class's row in the first table gives the index of its row
// in the second. The first row is dereferenced at once, so the class must exist.
MonStats2Record* Looks(std::int32_t monsterClass)
{
    return const_cast<MonStats2Record*>(
        DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(monsterClass)->wMonStatsEx));
}
} // namespace

TEST_F(SkillUse, KindLevelAndCostDecideInOrder)
{
    Unit* player = make(UNIT_PLAYER, 0);
    const std::int32_t keen = skill("KeenEye");
    EXPECT_EQ(SkillsCheckUsable(player, SkillsAddSkillRecord(player, keen)), SKILL_IS_PASSIVE)
        << "even without mana";
    const std::int32_t might = skill("ChampionMight");
    // Set so that the in-game test does not answer before the aura test. LeftHandThrow below is
    // left unpatched and gets SKILL_NOT_IN_GAME.
    SetFlag(Row(might), SKILLS_FLAG_IN_GAME);
    EXPECT_EQ(SkillsCheckUsable(player, SkillsAddSkillRecord(player, might)), SKILL_IS_AURA);
    EXPECT_EQ(SkillsCheckUsable(player, SkillsAddSkillRecord(player, skill("LeftHandThrow"))), SKILL_NOT_IN_GAME);

    const std::int32_t shot = skill("PowerShot"); // 4 mana (8.8 in stat 8)
    // Setting level 0 still leaves a record to fetch. The pointer taken next is used to the end of
    // the test, so raising the level must change that same record.
    SkillsSetBaseLevel(player, shot, 0, 0);
    Skill* record = SkillsGetSkillById(player, shot);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_NO_LEVEL);
    SkillsSetBaseLevel(player, shot, 1, 0);
    // Stat 8 counts in 256ths: 4 mana is 4 * 256 = 1024, so 1023 is one 256th short and 1024 is
    // just enough.
    StatsSetUnitStat(player, 8, 1023, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_NO_MANA);
    StatsSetUnitStat(player, 8, 1024, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE);
    // Blood mana pays from life.
    StatesSetUnitState(player, 114, 1);
    // Stat 8 still holds 1024, enough for the cost, so this refusal shows that mana is not what is
    // looked at under state 114. Stat 6 is still unset here.
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_NO_MANA);
    StatsSetUnitStat(player, 6, 4096, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE);
    // Must be cleared before the next part: with 4096 in stat 6 the skill would stay usable, and
    // the refusal for lack of mana expected below would not come.
    StatesSetUnitState(player, 114, 0);
    // A disguised unit's transform skill is free.
    StatsSetUnitStat(player, 8, 0, 0);
    Row(shot)->wSrvdofunc = 116;
    // The function number alone does not waive the cost; it takes a disguise state as well, which
    // the next lines add.
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_NO_MANA);
    StatesSetUnitState(player, state("dodge"), 1);
    // Guards the case that follows: if the sample's state did not count as a disguise, the free
    // cost would not be tested at all.
    ASSERT_TRUE(StatesIsDisguised(player));
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE);

    // A cool-down runs while the player has state 121 and the delay is above 0.
    Row(shot)->nDelay = Compile("5");
    StatesSetUnitState(player, 121, 1);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_COOLING_DOWN);
    // At level 1 this gives 1 - 1 = 0. State 121 is still on, so it is the delay of 0 that lets
    // the skill through.
    Row(shot)->nDelay = Compile("lvl-1");
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE);
}

TEST_F(SkillUse, ItemGrantsNeedChargesOnTheirItem)
{
    Unit* player = make(UNIT_PLAYER, 0);
    Unit* staff = item("ssd", 40);
    equip(player, staff, 4);
    const std::int32_t shot = skill("PowerShot");
    // The owner id 40 is the staff's unit id, which ties the grant to the item. After the skill
    // come the level, 3, and the charges, 0.
    SkillsAddOwnedSkill(player, 40, shot, 3, 0, 0);
    Skill* granted = SkillsGetSkillByIdAndOwner(player, shot, 40);
    EXPECT_EQ(SkillsCheckUsable(player, granted), SKILL_NO_MANA) << "no charges left";
    // Same owner and same skill, so the existing record is updated rather than a second one made,
    // and the pointer in granted stays good.
    SkillsAddOwnedSkill(player, 40, shot, 3, 5, 0);
    EXPECT_EQ(SkillsCheckUsable(player, granted), SKILL_BAD_HANDS) << "the item's stat 204 is empty";
    // The layer packs the skill id into the upper ten bits and the level into the lower six: id 10
    // at level 3 would be 10 * 64 + 3 = 643. The level has to be that of the grant, 3.
    StatsSetUnitStat(staff, 204, 0x0205, static_cast<std::uint16_t>((shot & 0x3FF) << 6 | 3));
    EXPECT_EQ(SkillsCheckUsable(player, granted), SKILL_USABLE);
    // Records are told apart by owner as well as by skill, so this adds a second one beside the
    // staff's.
    SkillsAddOwnedSkill(player, 41, shot, 3, 5, 0);
    EXPECT_EQ(SkillsCheckUsable(player, SkillsGetSkillByIdAndOwner(player, shot, 41)), SKILL_USABLE)
        << "an item not in the inventory passes";
}

TEST_F(SkillUse, ThrowingNeedsAThrowableWeaponInTheActiveHand)
{
    const std::int32_t throwSkill = 2;
    Unit* player = make(UNIT_PLAYER, 0);
    Skill* record = SkillsAddSkillRecord(player, throwSkill);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_BAD_HANDS) << "no inventory";
    Unit* sword = item("ssd", 50);
    equip(player, sword, 4);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_BAD_HANDS) << "a sword does not fly";
    // The sword is otherwise unchanged, so stat 125 alone turns the refusal into a yes.
    StatsSetUnitStat(sword, 125, 1, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE);
}

TEST_F(SkillUse, LearningNeedsLevelAndOwnPrerequisites)
{
    Unit* player = make(UNIT_PLAYER, 0);
    SkillsInitDefaultSkills(player);
    const std::int32_t volley = skill("Volley"); // level 18, after PowerShot
    const std::int32_t shot = skill("PowerShot");
    // Stat 12 is the character's level. At 17 the skill is refused on level; at 18 the level is
    // enough and the missing prerequisite is what still refuses it.
    StatsSetUnitStat(player, 12, 17, 0);
    EXPECT_FALSE(SkillsCanLearn(player, volley));
    StatsSetUnitStat(player, 12, 18, 0);
    EXPECT_FALSE(SkillsCanLearn(player, volley));
    SkillsAddOwnedSkill(player, 9, shot, 5, 5, 0);
    EXPECT_FALSE(SkillsCanLearn(player, volley)) << "known only through an item";
    SkillsAddSkillRecord(player, shot);
    EXPECT_TRUE(SkillsCanLearn(player, volley));
    EXPECT_TRUE(SkillsCheckStatRequirements(player, volley));
    SkillsAddSkillRecord(player, volley);
    // Each point of its own moves the requirement up: level 18 for the first point, 19 for the
    // second.
    EXPECT_EQ(SkillsGetNextReqLevel(player, volley), 19);
    EXPECT_FALSE(SkillsCanLearn(player, volley)) << "the next point needs level 19";
    EXPECT_FALSE(SkillsCheckStatRequirements(player, skill("LeftHandThrow"))) << "not in game";
    EXPECT_FALSE(SkillsCanLearn(player, -1));
    // An unknown id gets the largest 32-bit value, a level that no character reaches, so a plain
    // comparison refuses it.
    EXPECT_EQ(SkillsGetReqLevel(-1), 0x7FFFFFFF);
}

TEST_F(SkillUse, RangeKindsAndRangedMissiles)
{
    Unit* player = make(UNIT_PLAYER, 0);
    Unit* monster = make(UNIT_MONSTER, 0);
    Skill* shot = SkillsAddSkillRecord(player, skill("PowerShot"));
    Skill* attack = SkillsAddSkillRecord(player, 0); // "both": by the weapon
    // PowerShot's kind comes from its own row. Skill 0 leaves the choice to the weapon, and with
    // no ranged weapon in hand that gives 1. A null skill gives 0.
    EXPECT_EQ(SkillsGetRangeKind(player, shot), 2);
    EXPECT_EQ(SkillsGetRangeKind(player, attack), 1);
    EXPECT_EQ(SkillsGetRangeKind(monster, attack), 1);
    EXPECT_EQ(SkillsGetRangeKind(player, nullptr), 0);

    std::int32_t value = 0;
    // A monster is judged by its stats, and with neither 157 nor 158 set the answer is 0. A player
    // without a shooting weapon gets -1 instead, so callers must tell the two apart.
    EXPECT_EQ(SkillsGetRangedMissile(monster, &value), 0);
    StatsSetUnitStat(monster, 158, 3, 0);
    EXPECT_EQ(SkillsGetRangedMissile(monster, &value), 41);
    EXPECT_EQ(value, 3);
    // Stat 158 still holds 3 here, so this shows the order: 157 is looked at first and decides
    // both the missile and the value handed back.
    StatsSetUnitStat(monster, 157, 4, 0);
    EXPECT_EQ(SkillsGetRangedMissile(monster, &value), 27);
    EXPECT_EQ(value, 4);
    // A player shoots by the weapon class of the hand it strikes with.
    EXPECT_EQ(SkillsGetRangedMissile(player, &value), -1) << "empty hands";
    Unit* crossbow = item("sbw", 90);
    // The weapon class is read from the base row, so the patch is what makes this item shoot as a
    // crossbow. It applies to all items that share the row.
    const_cast<ItemsRecord*>(ItemsGetBaseRecord(crossbow))->dwWClass = ExcelMakeCode("xbw");
    equip(player, crossbow, 4);
    EXPECT_EQ(SkillsGetRangedMissile(player, &value), 31) << "a crossbow without bolts";
    Unit* fighter = make(UNIT_PLAYER, 0);
    equip(fighter, item("ssd", 91), 4);
    // The same stat gave a monster missile 27. For a player the weapon is judged first, so a sword
    // yields -1 whatever the stat says.
    StatsSetUnitStat(fighter, 157, 4, 0);
    EXPECT_EQ(SkillsGetRangedMissile(fighter, &value), -1) << "a sword shoots nothing";
}

TEST_F(SkillUse, CorpsesAreDeadSelectableAndNotUsedUp)
{
    Unit* monster = make(UNIT_MONSTER, 0); // corpseSel, soft, velocity 3
    // Mode 12 is what makes the monster count as dead; the same unit in mode 0 is refused below.
    monster->mode = 12;
    EXPECT_TRUE(SkillsIsCorpse(monster));
    EXPECT_TRUE(SkillsIsSoftCorpse(monster));
    EXPECT_TRUE(SkillsIsMovingCorpse(monster, 0));
    monster->mode = 0;
    EXPECT_FALSE(SkillsIsCorpse(monster));
    // True even in mode 0: called with 1, this check does not ask for the dead mode, which
    // SkillsIsCorpse does.
    EXPECT_TRUE(SkillsIsCorpseSelectable(monster, 1));
    monster->mode = 12;
    StatesSetUnitState(monster, state("corpseused"), 1);
    EXPECT_FALSE(SkillsIsCorpse(monster)) << "a used-up corpse";
    // Cleared so that the next refusal can come from the class flag alone.
    StatesSetUnitState(monster, state("corpseused"), 0);
    // Bit 7 of the looks flags is corpseSel. The row belongs to the class, so the patch holds for
    // all monsters of class 0.
    Looks(0)->dwFlags &= ~(1u << 7);
    EXPECT_FALSE(SkillsIsCorpse(monster)) << "a class without corpseSel";
    Unit* player = make(UNIT_PLAYER, 0);
    player->mode = 12;
    EXPECT_FALSE(SkillsIsCorpseSelectable(player, 1));
}

TEST_F(SkillUse, DisguisesDrawAndTimeTheUnitAsAnotherClass)
{
    const std::int32_t dodge = state("dodge"), avoid = state("avoid");
    // Type 1 draws the bearer as the monster class in wGfxClass; type 2, set further down, draws
    // it as a player class.
    auto* asMonster = const_cast<StatesRecord*>(DataTblsGetStatesRecord(dodge));
    asMonster->nGfxType = 1;
    asMonster->wGfxClass = 3;
    MonStats2Record* looks = Looks(3);
    struct Case
    {
        std::int32_t playerMode;
        // Bit n says that the class has mode n. These bits are added to the class's own for one
        // case.
        std::uint32_t extraModes;
        std::int32_t monsterMode;
    };
    const Case cases[] = {
        {14, 0, 1},                 // 9, then 8, then 1
        {14, 1u << 8, 8},           //
        {14, 1u << 8 | 1u << 9, 9}, //
        {9, 0, 6},                  // block
        {3, 0, 2},                  // run falls back to walk
        {19, 0, 13},                // knock-back, which the class has
    };
    // Kept so that each case starts from the class's own modes. Otherwise bits 8 and 9, added for
    // the earlier cases, would still be there for the later ones.
    const std::uint32_t own = looks->dwModeFlags;
    for (const Case& c : cases)
    {
        looks->dwModeFlags = own | c.extraModes;
        EXPECT_EQ(SkillsMapModeForMonster(c.playerMode, 3), c.monsterMode) << c.playerMode;
    }
    looks->dwModeFlags = own;
    // A mode outside the mapping gives 1, the same mode that ends the fallback chain for mode 14.
    EXPECT_EQ(SkillsMapModeForMonster(99, 3), 1);

    Unit* player = make(UNIT_PLAYER, 0);
    player->mode = 9;
    EXPECT_EQ(UnitsGetEffectiveForm(player).type, UNIT_PLAYER);
    StatesSetUnitState(player, dodge, 1);
    const UnitForm form = UnitsGetEffectiveForm(player);
    EXPECT_EQ(form.type, UNIT_MONSTER);
    EXPECT_EQ(form.classId, 3u);
    // Player mode 9 goes through the same mapping as in the table above and becomes the monster's
    // block, 6.
    EXPECT_EQ(form.mode, 6u);
    EXPECT_EQ(player->mode, 9u) << "the unit's own fields stay";

    auto* asPlayer = const_cast<StatesRecord*>(DataTblsGetStatesRecord(avoid));
    asPlayer->nGfxType = 2;
    asPlayer->wGfxClass = 6;
    Unit* monster = make(UNIT_MONSTER, 0);
    StatesSetUnitState(monster, avoid, 1);
    // The other direction, from monster modes to player modes. The two types number their modes
    // differently, so the number has to be translated and not copied.
    for (auto [mode, shown] : {std::pair{4u, 12u}, {3u, 4u}, {14u, 18u}})
    {
        monster->mode = mode;
        EXPECT_EQ(UnitsGetEffectiveForm(monster).mode, shown) << mode;
    }

    // Ending disguises frees their lists and clears the transformed flag.
    for (std::int32_t s : {dodge, avoid})
    {
        // A disguise is held in two places, the state on the unit and a modifier list that carries
        // the state. Both are set up here, because the removal has to end both.
        StatList* list = StatsAllocList(0, 0, 0, UNIT_PLAYER, player->unitId);
        StatsSetState(list, static_cast<std::uint32_t>(s));
        StatsAddListToUnit(player, list, 1);
        StatesSetUnitState(player, s, 1);
    }
    EXPECT_TRUE(SkillsRemoveDisguiseStates(player));
    EXPECT_FALSE(StatesIsDisguised(player));
    EXPECT_EQ(StatsGetModifierList(player, static_cast<std::uint32_t>(dodge)), nullptr);
    EXPECT_EQ(StatsGetModifierList(player, static_cast<std::uint32_t>(avoid)), nullptr);
    // The result tells whether a disguise was taken off, so a second call finds nothing and says
    // false.
    EXPECT_FALSE(SkillsRemoveDisguiseStates(player));
}

TEST_F(SkillUse, KickAddsBootDamageAndKeepsWeaponStats)
{
    Unit* player = make(UNIT_PLAYER, 0);
    Unit* boots = item("lbt", 60);
    std::int32_t index = -1;
    auto* base = const_cast<ItemsRecord*>(DataTblsGetItemRecordByCode(ExcelMakeCode("lbt"), &index));
    // The minimum is above the maximum here, yet the range still comes out in order, with both
    // ends at 7. Stat 137 gives 2 of that.
    base->nMinDam = 3;
    base->nMaxDam = 1;
    equip(player, boots, 9);
    StatsSetUnitStat(player, 137, 2, 0);
    StatsSetUnitStat(player, 17, 10, 0);
    // Counts as -90 and not as -200: with the 10 from stat 17 the result is -80, where the plain
    // sum would be -190.
    StatsSetUnitStat(player, 25, -200, 0);
    std::int32_t low = 0, high = 0, percent = 0;
    SkillsGetKickDamageRange(player, &low, &high, &percent);
    EXPECT_EQ(low, 2 + 5);
    EXPECT_EQ(high, 2 + 5);
    EXPECT_EQ(percent, 10 - 90);
}

TEST_F(SkillUse, LeapLandsTwoSubtilesPastTheTarget)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Unit* leaper = make(UNIT_PLAYER, 0);
    Unit* target = make(UNIT_MONSTER, 0, 2);
    leaper->position = PathAlloc(0, room, 10, 10, leaper, 0);
    target->position = PathAlloc(0, room, 20, 10, target, 0);
    std::int32_t x = 0, y = 0;
    EXPECT_TRUE(SkillsFindTargetSpot(leaper, target, &x, &y));
    // The leaper at x 10 and the target at x 20 share a row, so the spot two subtiles further
    // along the line is 20 + 2 = 22 with y unchanged.
    EXPECT_EQ(x, 22);
    EXPECT_EQ(y, 10);
    AsTest(room)->town = true;
    // Reset so that the 22 seen below must have been written by this call, even though it returns
    // false.
    x = y = 0;
    EXPECT_FALSE(SkillsFindTargetSpot(leaper, target, &x, &y)) << "no landing in town";
    EXPECT_EQ(x, 22) << "the spot is still given";
    // Town is switched off again so that the refusals below come from the wall and from the
    // distance.
    AsTest(room)->town = false;
    EXPECT_TRUE(SkillsTraceLineToUnit(10, 10, target, 0x1));
    // The wall stands at x 15, between the two units, and carries bit 0x4. A trace is stopped by
    // the bits in its mask, and the leap's own line test includes this one.
    rooms.draw(room, 15, 10, {"#"}, 0x4);
    EXPECT_FALSE(SkillsTraceLineToUnit(10, 10, target, 0x4));
    EXPECT_FALSE(SkillsFindTargetSpot(leaper, target, &x, &y)) << "a wall on the way";
    Unit* near = make(UNIT_MONSTER, 0, 3);
    near->position = PathAlloc(0, room, 11, 10, near, 0);
    EXPECT_FALSE(SkillsFindTargetSpot(leaper, near, &x, &y)) << "a target in melee reach needs no leap";
    // The paths were allocated by hand and are freed by hand while the room still exists. Clearing
    // the pointers leaves no unit pointing at a freed path.
    PathFree(0, static_cast<DynamicPath*>(near->position));
    near->position = nullptr;
    PathFree(0, static_cast<DynamicPath*>(leaper->position));
    PathFree(0, static_cast<DynamicPath*>(target->position));
    leaper->position = target->position = nullptr;
}

TEST_F(SkillUse, ABowSkillNeedsArrowsInTheOtherHand)
{
    const std::int32_t shot = skill("PowerShot");
    SkillsRecord* row = Row(shot);
    row->wItypea[0] = 27; // bow, which shoots arrows
    Unit* player = make(UNIT_PLAYER, 0);
    Skill* record = SkillsAddSkillRecord(player, shot);
    // This is 4096 mana in 256ths, so the cost cannot be what refuses the skill in the checks
    // below.
    StatsSetUnitStat(player, 8, 1 << 20, 0);
    Unit* bow = item("sbw", 70);
    equip(player, bow, 4);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_BAD_HANDS) << "no quiver";
    Unit* arrows = item("aqv", 71);
    // The bow is in location 4, so 5 is the other hand, where the ammunition is looked for.
    equip(player, arrows, 5);
    StatsSetUnitStat(arrows, 70, 0, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_BAD_HANDS) << "an empty quiver";
    StatsSetUnitStat(arrows, 70, 12, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE);
    SetFlag(row, SKILLS_FLAG_NO_AMMO);
    // Emptied again so that the flag alone explains the yes: the same empty quiver was refused
    // above.
    StatsSetUnitStat(arrows, 70, 0, 0);
    EXPECT_EQ(SkillsCheckUsable(player, record), SKILL_USABLE) << "a skill without ammunition";
    // The item-type rule on its own: a sword is no bow.
    Unit* sword = item("ssd", 72);
    // The last argument picks the row's set of item types, 0 for set a and 1 for set b. A set that
    // names no type accepts the item.
    EXPECT_FALSE(SkillsCheckItemTypes(sword, nullptr, row, 0));
    EXPECT_TRUE(SkillsCheckItemTypes(sword, nullptr, row, 1)) << "set b names no type";
}

TEST_F(SkillUse, StrikingWithOneHandWithholdsTheOthersDamageAndKicksKeepBoth)
{
    Unit* player = make(UNIT_PLAYER, 4); // a dual-wield class
    Unit* first = item("ssd", 80);
    Unit* second = item("scm", 81);
    equip(player, first, 4);
    equip(player, second, 5);
    // With 5 on one weapon and 7 on the other, the total shows which of them count: 5, 7 or 12.
    StatsSetUnitStat(first, 21, 5, 0);
    StatsSetUnitStat(second, 21, 7, 0);
    StatsSetItemListEnabled(player, first, 1);
    StatsSetItemListEnabled(player, second, 1);
    ASSERT_EQ(StatsGetUnitStat(player, 21, 0), 12);

    std::int32_t low = 0, high = 0, percent = 0;
    // Working out a kick must leave the weapons' lists as it found them, or the player's later
    // strikes would lack their damage.
    SkillsGetKickDamageRange(player, &low, &high, &percent);
    EXPECT_EQ(StatsGetUnitStat(player, 21, 0), 12) << "both weapons count again after a kick";

    SkillsListSetInUse(player->skills, SkillsAddSkillRecord(player, 5)); // alternating hands
    player->seqPos = 0;
    UnitsSelectStrikingWeaponStats(player, 1);
    EXPECT_EQ(StatsGetUnitStat(player, 21, 0), 5) << "frame 0 strikes with the first";
    // The sequence position counts in 256ths of a frame, so this is frame 3, which is odd. Frame 0
    // above chose the first weapon.
    player->seqPos = 3 << 8;
    player->flagsEx |= UNITFLAGEX_SERVER;
    UnitsSelectStrikingWeaponStats(player, 1);
    EXPECT_EQ(StatsGetUnitStat(player, 21, 0), 7) << "an odd frame on the server: the second";
}

TEST_F(SkillUse, MonstersWalkAtTheirClassRateTimesTheirVelocityBonus)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 20, 20);
    Unit* monster = make(UNIT_MONSTER, 0);
    auto* path = PathAlloc(0, room, 5, 5, monster, 0);
    // The path must be on the unit before the mode is set, since setting the mode also writes the
    // velocity to it.
    monster->position = path;
    // A run bonus of 100 is the neutral value: with stat 96 at 0, speed and velocity are exactly
    // those of the class.
    StatsSetUnitStat(monster, UNITS_STAT_RUN_BONUS, 100, 0);
    UnitsSetAnimMode(monster, 2);
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(0);
    EXPECT_EQ(monster->animSpeed, mon->wWalkSpeed);
    EXPECT_EQ(PathGetVelocity(path), (mon->nVelocity << 8));
    StatsSetUnitStat(monster, 96, 150, 0); // diminishes to 75
    // Rates are worked out when a mode is set, so after a change of stats the unit leaves the walk
    // and enters it again.
    UnitsSetAnimMode(monster, 1);
    UnitsSetAnimMode(monster, 2);
    EXPECT_EQ(monster->animSpeed, mon->wWalkSpeed * 175 / 100);
    // 100 + 75 gives 175 percent. With the class velocity of 3 that is 768 * 175 / 100 = 1344. The
    // shift comes first, which keeps the fraction.
    EXPECT_EQ(PathGetVelocity(path), (mon->nVelocity << 8) * 175 / 100);
    StatsSetUnitStat(monster, UNITS_STAT_RUN_BONUS, -500, 0);
    StatsSetUnitStat(monster, 96, 0, 0);
    UnitsSetAnimMode(monster, 1);
    UnitsSetAnimMode(monster, 2);
    EXPECT_EQ(monster->animSpeed, mon->wWalkSpeed * 25 / 100) << "never below a quarter";
    PathFree(0, path);
    monster->position = nullptr;
}

TEST_F(SkillUse, AMeleeOnlyDisguiseTimesAttacksByTheWeaponsAttackFrames)
{
    const std::int32_t dodge = state("dodge");
    auto* asMonster = const_cast<StatesRecord*>(DataTblsGetStatesRecord(dodge));
    asMonster->nGfxType = 1;
    asMonster->wGfxClass = 3;
    Unit* player = make(UNIT_PLAYER, 0);
    StatsSetUnitStat(player, UNITS_STAT_ATTACK_RATE, 100, 0);
    StatesSetUnitState(player, dodge, 1);
    StatesSetUnitState(player, state("frenzy"), 1); // melee only
    UnitsSetAnimMode(player, 7);                    // drawn as the monster's attack
    ASSERT_EQ(UnitsGetEffectiveForm(player).mode, 4u);
    // The length of the animation being shown, in 256ths of a frame. It is read after the mode is
    // set, as that chooses the animation.
    const std::int32_t frames = static_cast<std::int32_t>(player->animData->dwFrames << 8);
    // The factor is the speed that fits the whole animation into the swing: 8 frames would be 2048
    // / 19 = 107 a tick, rounded down.
    EXPECT_EQ(SkillsGetDisguiseAnimFactor(player), frames / 19) << "unarmed: 19 attack frames";
    EXPECT_EQ(player->animSpeed, std::min(frames / 19, 32767));

    Unit* sword = item("ssd", 85);
    equip(player, sword, 4);
    const std::int32_t swing = ItemsGetAttackFrames(player, sword);
    // The swing is the divisor below, so zero has to stop the test here.
    ASSERT_GT(swing, 0);
    // The weapon is looked up at each call: the factor follows the sword without the mode being
    // set again.
    EXPECT_EQ(SkillsGetDisguiseAnimFactor(player), frames / swing) << "the sword's own swing";
}
