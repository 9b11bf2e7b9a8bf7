// The item-stat events as the skill event table runs them: elemental strikes, life and mana
// gains within their maximum, slows capped by the kind of target, drains, the level scale,
// and the revive mark's bounded search for its player.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/stats/stat_ids.h"
#include "monsters/monster_mods.h"
#include "server/items/item_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "skills/skills_events.h"
#include "skills/skills_item_events.h"
#include "skills/skills_item_use.h"
#include "tables/items/item_stats.h"

namespace
{
// Runs entries of the skill event table straight through SkillsRunItemStatEvent. The fixture's Run
// writes a value into one stat of the holder and passes that stat's key, so a test only picks an
// entry, two units and a value. Results are read back from life and mana, modifier lists, states
// and event counts. Later tests reach the same code from outside: through the stat change
// callback, through a monster's death, and through item casts whose do function is placed in the
// skill function table. Chance tests foresee each roll from a copy of the holder's seed, so
// nothing may step that seed between the forecast and the event.
constexpr std::int32_t kEventStat = 190; // any stat: the event reads the value by its key
// The stat id sits in the high 16 bits and the layer in the low 16. The layer is 0 here and must
// match the layer Run writes to, or the event would read another value.
constexpr std::uint32_t kKey = static_cast<std::uint32_t>(kEventStat) << 16;

class SkillItemEventsTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 2);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
    }
    // The value goes on the holder itself and stays there until the next call overwrites it. The
    // event's own result comes back: 1 when it acted, 0 when it did not.
    std::int32_t Run(std::uint32_t entry, Unit* holder, Unit* other, std::int32_t value, std::uint8_t kind = 1)
    {
        StatsSetUnitStat(holder, kEventStat, value, 0);
        return SkillsRunItemStatEvent(Game(), kind, holder, other, 0, entry, kKey);
    }
    // Life and mana come back in 256ths of a point, so expectations on them are written as points
    // << 8.
    static std::int32_t St(Unit* u, std::int32_t stat) { return StatsGetUnitStat(u, stat, 0); }
};

TEST_F(SkillItemEventsTest, ElementalStrikesHurtOnlyWithAValue)
{
    Unit* p = Caster(10, 10, -1);
    for (std::uint32_t entry : {6u, 10u, 11u, 12u})
    {
        // Each entry gets a monster of its own, at x 18, 22, 23 and 24, so one strike's damage
        // cannot blur the next check.
        Unit* m = Spawn(0, 12 + static_cast<int>(entry), 10);
        ASSERT_TRUE(m);
        m->flags |= 0x4;
        const std::int32_t life = St(m, kStatLife);
        // The value of 0 runs first, while life is still untouched, so the same reading serves as
        // the baseline for the strike that follows.
        EXPECT_EQ(Run(entry, p, m, 0), 0) << entry;
        EXPECT_EQ(St(m, kStatLife), life) << entry;
        EXPECT_EQ(Run(entry, p, m, 5), 1) << entry;
        EXPECT_LT(St(m, kStatLife), life) << entry;
    }
    // The value is one that struck above, so only the null unit can be the reason for the 0.
    EXPECT_EQ(Run(6, p, nullptr, 5), 0) << "no other unit";
}

TEST_F(SkillItemEventsTest, LifeAndManaGainsStopAtTheirMaximum)
{
    Unit* p = Caster(10, 10, -1, 1, 10 << 8);
    Unit* m = Spawn(0, 14, 10);
    // Mana starts at 10 points with a maximum of 12 and life at 99 of 100, so a gain of 5 or 50
    // has to be cut short.
    StatsSetUnitStat(p, kStatMaxMana, 12 << 8, 0);
    StatsSetUnitStat(p, kStatMaxLife, 100 << 8, 0);
    StatsSetUnitStat(p, kStatLife, 99 << 8, 0);
    struct Case
    {
        std::uint32_t entry;
        std::int32_t stat, value, after;
        std::int32_t result;
    } cases[] = {
        {17, kStatMana, 1, 11 << 8, 1},   {17, kStatMana, 5, 12 << 8, 1},  // within the maximum
        {17, kStatMana, 5, 12 << 8, 0},                                    // already full
        {28, kStatLife, 50, 100 << 8, 1}, {18, kStatLife, 1, 100 << 8, 0}, // the other unit is no demon
    };
    // The cases share one player and build on each other: mana goes 10, 11, then 12 instead of 16,
    // and only then is it full and the event returns 0. Changing their order changes the expected
    // values.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run(c.entry, p, m, c.value), c.result) << c.entry << " " << c.value;
        EXPECT_EQ(St(p, c.stat), c.after) << c.entry << " " << c.value;
    }
    Unit* monsterHolder = Spawn(0, 16, 10);
    EXPECT_EQ(Run(17, monsterHolder, m, 5), 0) << "mana is for players";
}

TEST_F(SkillItemEventsTest, SlowsAreCappedByTheKindOfTarget)
{
    Unit* p = Caster(10, 10, -1);
    Unit* plain = Spawn(0, 14, 10);
    Unit* champion = Spawn(0, 18, 10);
    // Both monsters are spawned from row 0, so this flag alone separates the cap of 50 from the
    // cap of 90.
    MonsterSetTypeFlag(champion, 0x4, 1);
    Unit* other = Caster(22, 10, -1);
    struct Case
    {
        Unit* target;
        std::int32_t value, slow;
    } cases[] = {{plain, 100, 90}, {plain, 30, 30}, {champion, 100, 50}, {other, 100, 50}};
    for (const Case& c : cases)
    {
        StatsSetUnitStat(c.target, kStatVelocityPercent, 0, 0);
        ASSERT_EQ(Run(19, p, c.target, c.value), 1);
        StatList* list = StatsGetModifierList(c.target, 24);
        ASSERT_TRUE(list);
        // The plain monster is slowed twice, so its second slow must replace the first in the
        // list: -30, not -120.
        EXPECT_EQ(StatsGetListBaseStat(list, kStatVelocityPercent, 0), -c.slow) << c.value;
        // The list holds the frame it ends on, not a length. No frame runs between the cases, so a
        // repeated slow starts its 750 frames anew instead of adding to them.
        EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 750));
    }
}

TEST_F(SkillItemEventsTest, ADrainIsAQuarterOrAnEighthAgainstPlayers)
{
    static constexpr std::int32_t kSlopes[5] = {9, 18, 27, 36, 45};
    Unit* p = Caster(10, 10, -1);
    StatsSetUnitStat(p, kStatLevel, 20, 0);
    // Level 20 gives 14 x 9 + 5 x 18 = 216, and 40 on top makes 256. A player struck directly then
    // loses 64 and one hit by a missile 32.
    const std::int32_t amount = SkillItemLevelScale(20, kSlopes) + 40;
    Unit* m = Spawn(0, 14, 10);
    Unit* struck = Caster(18, 10, -1);
    Unit* shot = Caster(22, 10, -1);
    // For this entry the value is a chance, not an amount: the size of the drain comes from the
    // holder's level.
    ASSERT_EQ(Run(15, p, m, 100), 1);
    ASSERT_EQ(Run(15, p, struck, 100), 1);
    ASSERT_EQ(Run(15, p, shot, 100, SKILLS_EVENT_MISSILE_HIT), 1);
    // The drain is a negative life regeneration in the list of state 62, so life itself is not
    // read here.
    EXPECT_EQ(StatsGetListBaseStat(StatsGetModifierList(m, 62), kStatLifeRegen, 0), -amount);
    EXPECT_EQ(StatsGetListBaseStat(StatsGetModifierList(struck, 62), kStatLifeRegen, 0), -(amount / 4));
    EXPECT_EQ(StatsGetListBaseStat(StatsGetModifierList(shot, 62), kStatLifeRegen, 0), -(amount / 8));
    EXPECT_EQ(Run(15, p, m, 0), 0) << "a chance of 0";
}

TEST_F(SkillItemEventsTest, TheLevelScaleRisesBySlopesPerSpan)
{
    static constexpr std::int32_t s[5] = {1, 2, 3, 4, 5};
    struct Case
    {
        // Levels 0 and 1 give 0. Each slope then covers the levels up to 15, 30, 45 and 60, and
        // the last one everything above, so the cases sit on both sides of each border: 15 gives
        // 14 x 1 = 14, 16 adds the second slope for 16, and 61 gives 14 + 30 + 45 + 60 + 5 = 154.
        std::int32_t level, value;
    } cases[] = {{0, 0},   {1, 0},   {2, 1},   {15, 14},  {16, 16}, {30, 44},
                 {31, 47}, {45, 89}, {46, 93}, {60, 149}, {61, 154}};
    for (const Case& c : cases)
        EXPECT_EQ(SkillItemLevelScale(c.level, s), c.value) << c.level;
}

TEST_F(SkillItemEventsTest, TheReviveMarkFindsItsPlayerOrStopsAtALoop)
{
    Unit* p = Caster(10, 10, -1);
    Unit* pet = Spawn(0, 14, 10);
    AiGeneralSetTarget(Game(), pet, p->unitId, UNIT_PLAYER, 0, 0);
    EXPECT_EQ(SkillItemFindReviveMaster(p), p);
    // The pet needs one step along its link, while the player above is its own answer.
    EXPECT_EQ(SkillItemFindReviveMaster(pet), p);
    // A leader links to itself: no player, and the walk ends.
    Unit* leader = Spawn(0, 18, 10);
    AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 0);
    EXPECT_EQ(SkillItemFindReviveMaster(leader), nullptr);
    Unit* minion = Spawn(0, 22, 10);
    AiGeneralSetTarget(Game(), minion, leader->unitId, UNIT_MONSTER, 0, 0);
    // The walk goes from minion to leader and then from the leader to itself. It has to notice
    // that it gets no further, or it would never return.
    EXPECT_EQ(SkillItemFindReviveMaster(minion), nullptr);
    // The mark goes only on a plain monster for a holder that leads back to a player.
    Unit* victim = Spawn(0, 26, 10);
    // The same value acts for the pet on the next line, so the holder's missing player is what
    // refuses it here.
    EXPECT_EQ(Run(31, leader, victim, 100), 0);
    EXPECT_EQ(Run(31, pet, victim, 100), 1);
    EXPECT_EQ(Run(29, p, victim, 1), 1);
    EXPECT_TRUE(StatesHasState(victim, 172));
}

TEST_F(SkillItemEventsTest, TheItemCodeRunsRegisteredEventsThroughTheTable)
{
    // Called directly because Run would first write a stat on the null holder.
    EXPECT_EQ(SkillsRunItemStatEvent(Game(), 1, nullptr, nullptr, 0, 28, kKey), 0);
    EXPECT_EQ(SkillsRunItemStatEvent(Game(), 1, Caster(10, 10, -1), nullptr, 0, 49, kKey), 0) << "an empty entry";
    EXPECT_TRUE(SkillsGetEventFunc(6) && SkillsGetEventFunc(31) && !SkillsGetEventFunc(45));
    // Entries 7, 13, 20, 21 and 30 are run by no test in this file, so for them this is the only
    // check.
    for (std::int32_t e : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 28, 29, 30, 31})
        EXPECT_TRUE(SkillsGetEventFunc(e)) << e;
}

TEST_F(SkillItemEventsTest, TheItemStatCallbackRegistersEventsOnceAndRunsItemAuras)
{
    // A stat whose item event gains life when its kind is raised.
    auto* row = const_cast<ItemStatCostRecord*>(DataTblsGetItemStatCostRecord(kEventStat));
    ASSERT_TRUE(row);
    constexpr std::uint8_t kKind = 5;
    // The first field says which event kind sets the effect off, the second which table entry then
    // runs; 28 is the life gain.
    row->wItemEvent[0] = kKind;
    row->wItemEventFunc[0] = 28;
    Unit* p = Caster(10, 10, -1);
    Unit* m = Spawn(0, 14, 10);
    StatsSetUnitStat(p, kStatMaxLife, 100 << 8, 0);
    StatsSetUnitStat(p, kStatLife, 50 << 8, 0);
    StatsSetUnitStat(p, kEventStat, 2, 0);
    // The last two arguments are the old and the new value: 0 to 2 registers the event, while 2 to
    // 2 must not add a second one.
    ItemModeOnPlayerStatChanged(Game(), p, nullptr, kKey, 0, 2);
    ItemModeOnPlayerStatChanged(Game(), p, nullptr, kKey, 2, 2); // registered once
    SUnitEventRun(Game(), kKind, p, m, 0);
    // 50 points plus one gain of 2. Registered twice, the event would have given 54.
    EXPECT_EQ(St(p, kStatLife), 52 << 8);
    ItemModeOnPlayerStatChanged(Game(), p, nullptr, kKey, 2, 0);
    SUnitEventRun(Game(), kKind, p, m, 0);
    // The unit's stat still holds 2, so a registration left behind would raise life to 54 here.
    EXPECT_EQ(St(p, kStatLife), 52 << 8) << "removed with its stat";
    // Stat 151 starts the item's aura and its end stops it.
    constexpr std::int32_t kAura = 319;
    SkillsRecord* aura = PlainRow(kAura);
    SetFlag(aura, SKILLS_FLAG_AURA, true);
    aura->wAurastate = 30;
    // The skill id takes the place of the layer: stat 151 with skill 319 gives 0x97013F. The stat
    // is written under the same layer on the next line.
    const std::uint32_t auraKey = static_cast<std::uint32_t>(SKILLS_STAT_ITEM_AURA) << 16 | kAura;
    StatsSetUnitStat(p, SKILLS_STAT_ITEM_AURA, 3, kAura);
    ItemModeOnPlayerStatChanged(Game(), p, m, auraKey, 0, 3);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_ITEM_AURA), 1);
    StatsSetUnitStat(p, SKILLS_STAT_ITEM_AURA, 0, kAura);
    ItemModeOnPlayerStatChanged(Game(), p, m, auraKey, 3, 0);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_ITEM_AURA), 0);
}

// These live outside the fixture because the do function is a plain function with no object to
// keep them in. They carry over between tests, so a test that counts casts sets the counter to 0
// first.
int sCasts = 0;
Unit* sCastTarget = nullptr;
std::int32_t sCastDo(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // The target has to be noted during the cast, since the unit gets its own target back
    // afterwards.
    sCastTarget = SUnitGetActionTarget(game, unit);
    return ++sCasts, 1;
}
std::int32_t sRefuseStart(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return 0; }

TEST_F(SkillItemEventsTest, ItemsCastTheirSkillAtTheTargetOrPointAndGiveTheUnitItsTargetBack)
{
    SkillsRecord* row = PlainRow(SKILLS_ITEM_CAST_SKILL);
    tables_.doFn[170] = sCastDo;
    // The row only holds an index into the function table, so the slot and this field have to name
    // the same number.
    row->wSrvdofunc = 170;
    row->wItemEffect = 1;
    Unit* p = Caster(10, 10, -1);
    Unit* m = Spawn(0, 14, 10);
    Unit* own = Spawn(0, 18, 10);
    sCasts = 0;
    UnitsSetTargetUnit(p, m);
    // No target is passed in: the cast takes the one the unit already has, which is why it is set
    // just before.
    EXPECT_EQ(SkillItemCastOnTarget(Game(), p, nullptr, nullptr, 0, 0, -1), 1);
    EXPECT_EQ(sCastTarget, m);
    EXPECT_EQ(SkillItemCastAtPoint(Game(), p, nullptr, nullptr, 20, 12, -1), 1);
    EXPECT_EQ(sCastTarget, nullptr) << "at the point, without a unit";
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), m) << "its own target back";
    EXPECT_EQ(sCasts, 2);
    // The target rule 1 casts on the unit itself.
    row->nItemTarget = 1;
    std::uint32_t type = 0, id = 0;
    // The monster passed in is overridden by the rule, and the type and id handed back name the
    // player. This is the third cast in the count checked at the end.
    EXPECT_EQ(SkillItemCastSkill(Game(), p, SKILLS_ITEM_CAST_SKILL, 1, own, 0, 0, &type, &id, nullptr, nullptr, 0),
              1);
    EXPECT_EQ(type, static_cast<std::uint32_t>(UNIT_PLAYER));
    EXPECT_EQ(id, p->unitId);
    row->nItemTarget = 0;
    // A start that refuses casts nothing; a skill items may not cast is refused.
    tables_.start[60] = sRefuseStart;
    row->wSrvstfunc = 60;
    SetFlag(row, SKILLS_FLAG_ITEM_CHECK_START, true);
    EXPECT_EQ(SkillItemCastSkillOnUnit(p, SKILLS_ITEM_CAST_SKILL, 1, own, 0), false);
    EXPECT_EQ(SUnitGetActionTarget(Game(), p), m);
    // Taken off again so that the next refusal can come only from the item effect of 0.
    SetFlag(row, SKILLS_FLAG_ITEM_CHECK_START, false);
    row->wItemEffect = 0;
    EXPECT_EQ(SkillItemCastAtPoint(Game(), p, nullptr, nullptr, 20, 12, -1), 0);
    // Two casts at the start and the one on the unit itself; neither refusal added to them.
    EXPECT_EQ(sCasts, 3);
}
} // namespace

#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "proto/server_messages.h"
#include "server/pets/pets.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// The roll the holder's next seed step gives, without stepping the seed.
std::uint32_t sNextRoll(Unit* holder)
{
    // Stepping the holder's own seed would use up the very roll the event is about to take.
    Seed copy = holder->seed;
    return SeedStep(&copy);
}

TEST_F(SkillItemEventsTest, ChancedEventsActExactlyWhenTheRollFallsBelowTheirChance)
{
    SkillRow(71)->wAuratargetstate = 60;
    Unit* p = Caster(10, 10, -1);
    SeedSet(&p->seed, 12345, 666); // players take theirs from the save
    StatsSetUnitStat(p, kStatLevel, 10, 0);
    Unit* plain = Spawn(0, 14, 10);
    Unit* champion = Spawn(0, 18, 10);
    MonsterSetTypeFlag(champion, 0x4, 1);
    struct Case
    {
        std::uint32_t entry;
        Unit* other;
        // The holder is level 10, so a monster of level 10 takes the level difference out of the
        // sum, while one of level 20 lowers the chance by 5 x 10 = 50.
        std::int32_t otherLevel, value;
        std::uint8_t kind;
        std::int32_t chance; // -1: never acts
        // Chooses the range of the roll: the low seven bits, 0 to 127, or a percentage, 0 to 99.
        // Out of 128 a chance of 40 is about 31 percent.
        bool outOf128;
    } cases[] = {
        // 200 trials a case: every roll band of a chance is met.
        {8, plain, 10, 40, 1, 40, true}, // fear: the value out of 128
        {8, champion, 10, 127, 1, -1, true},
        {9, plain, 20, 1, 1, 1, false},                          // ten levels above: 5 x -10 + 50 = 0, held at 1
        {9, plain, 10, 3, 1, 90, false},                         // 5 x 8 + 50
        {9, plain, 10, 3, SKILLS_EVENT_MISSILE_HIT, 30, false},  // a third for a missile hit
        {9, plain, 1, 30, 1, 99, false},                         // held at 99
        {14, plain, 10, 2, 1, 70, false},                        // 5 x 4 + 50
        {14, plain, 10, 2, SKILLS_EVENT_MISSILE_HIT, 13, false}, // (5 x -2 + 50) / 3
        {14, plain, 40, 1, 1, 0, false},                         // held at 0
        {16, plain, 10, 35, 1, 35, false},                       // crush: the value in percent
    };
    for (const Case& c : cases)
        for (int trial = 0; trial < 200; ++trial)
        {
            StatsSetUnitStat(c.other, kStatLevel, c.otherLevel, 0);
            // The crush entry cuts life, so without a refill 200 trials would wear the monster
            // down.
            StatsSetUnitStat(c.other, kStatLife, 100 << 8, 0);
            // Taken anew right before each Run, because the event moves the real seed on.
            const std::uint32_t roll = sNextRoll(p);
            const std::int32_t r = static_cast<std::int32_t>(c.outOf128 ? roll & 127 : roll % 100);
            // The comparison is strict: a chance of 40 acts on rolls 0 to 39, and a chance of 0 on
            // none.
            const std::int32_t expected = c.chance >= 0 && r < c.chance ? 1 : 0;
            ASSERT_EQ(Run(c.entry, p, c.other, c.value, c.kind), expected)
                << "entry " << c.entry << " chance " << c.chance << " roll " << r;
        }
}

TEST_F(SkillItemEventsTest, ACrushCutsLifeByTheKindOfTargetAndItsResistance)
{
    Unit* p = Caster(10, 10, -1);
    Unit* plain = Spawn(0, 14, 10);
    Unit* resisting = Spawn(0, 18, 10);
    Unit* player = Caster(22, 10, -1);
    const std::int32_t bonus = static_cast<std::int32_t>(MonsterGetPlayerCountBonus(1));
    // Integer division: a bonus of 0 leaves the divisor at 4, a bonus of 50 makes it 4 + 200 / 100
    // = 6. With 4, the plain monster loses 250 of 1000, or 125 to a missile, and a resistance of
    // 50 also halves the 250 to 125.
    const std::int32_t monsterDivisor = 4 + 4 * bonus / 100;
    struct Case
    {
        Unit* other;
        std::int32_t resist;
        std::uint8_t kind;
        std::int32_t cut; // of 1000 points
    } cases[] = {
        {plain, 0, 1, 1000 / monsterDivisor},
        {plain, 0, SKILLS_EVENT_MISSILE_HIT, 1000 / (monsterDivisor * 2)},
        {resisting, 50, 1, 1000 / monsterDivisor - 1000 / monsterDivisor * 50 / 100},
        {player, 0, 1, 100},
    };
    for (const Case& c : cases)
    {
        StatsSetUnitStat(c.other, 100, 1, 0);
        StatsSetUnitStat(c.other, 36, c.resist, 0);
        StatsSetUnitStat(c.other, kStatMaxLife, 1000, 0);
        // The plain monster is used twice, so without this its second case would start from what
        // the first crush left.
        StatsSetUnitStat(c.other, kStatLife, 1000, 0);
        ASSERT_EQ(Run(16, p, c.other, 100, c.kind), 1);
        EXPECT_EQ(St(c.other, kStatLife), 1000 - c.cut) << c.resist << " " << int(c.kind);
    }
}

TEST_F(SkillItemEventsTest, AMarkedMonsterRisesForThePlayerWhenItsDeathEndsAndOnlyThen)
{
    // Spawned only to reach the record its class shares with the victim, yet it stays in the room
    // and is one of the three monsters counted below.
    auto* looks = const_cast<MonStats2Record*>(MonsterLooksOf(Spawn(0, 40, 10)));
    ASSERT_TRUE(looks);
    looks->dwFlags |= 1u << 7; // corpses of the class may be used
    Row(0)->nVelocity = std::max<std::int32_t>(Row(0)->nVelocity, 1);
    Unit* p = Caster(10, 10, -1);
    Unit* pet = Spawn(0, 14, 10);
    AiGeneralSetTarget(Game(), pet, p->unitId, UNIT_PLAYER, 0, 0);
    Unit* victim = Spawn(0, 26, 10);
    Unit* removed = Spawn(0, 30, 10);
    ASSERT_EQ(Run(31, pet, victim, 100), 1);
    ASSERT_EQ(Run(31, pet, removed, 100), 1);
    // Kept before the removal, since the unit must not be read afterwards.
    const std::uint32_t removedId = removed->unitId;
    SUnitRemoveUnit(Game(), removed);
    auto monsters = [&]()
    {
        int n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_MONSTER && !SUnitIsDead(u);
        return n;
    };
    const int before = monsters();
    EXPECT_EQ(before, 3) << "the pet, the victim and the one at 40";
    // Nothing calls the revive handler here: the frames below carry the death to its end, and that
    // alone must raise the monster.
    MonsterSetMode(Game(), victim, MONMODE_DEATH, nullptr);
    // The limit makes a death that never ends fail at the check below instead of hanging the test.
    for (int i = 0; i < 200 && victim->mode != MONMODE_DEAD; ++i)
        Frames(1);
    ASSERT_EQ(victim->mode, MONMODE_DEAD);
    ASSERT_EQ(monsters(), before) << "one died, one rose";
    Unit* risen = nullptr;
    // The corpse is still in the list, so the risen monster is told apart as another living one at
    // the same x.
    for (Unit* u = RoomAt(26)->units; u; u = u->nextInRoom)
        if (u->unitType == UNIT_MONSTER && u != victim && !SUnitIsDead(u) && UnitsGetX(u) == UnitsGetX(victim))
            risen = u;
    ASSERT_TRUE(risen);
    EXPECT_EQ(StatsGetUnitStat(risen, kStatAlignment, 0), 2);
    // The pet carried the event, but the risen monster belongs to the player at the end of the
    // pet's link.
    EXPECT_EQ(AiGeneralGetTargetUnit(risen), p);
    EXPECT_TRUE(StatesHasState(risen, 96));
    EXPECT_EQ(MonsterGetModifierIds(risen)[0], 21);
    EXPECT_TRUE(StatesHasState(p, 173));
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, removedId), nullptr);
    // A corpse without its mark, or of a player gone, raises nothing.
    EXPECT_EQ(SkillItemReviveHandler(Game(), SKILLS_EVENT_REVIVE, victim, nullptr, 0, 0, 0xDEAD), 0);
    // The player's id is valid here, so the null unit is the reason for the 0.
    EXPECT_EQ(SkillItemReviveHandler(Game(), SKILLS_EVENT_REVIVE, nullptr, nullptr, 0, 0, p->unitId), 0);
}

TEST_F(SkillItemEventsTest, AnItemCastTellsTheClientsOnTheUnitOrAtThePoint)
{
    SkillsRecord* row = PlainRow(SKILLS_ITEM_CAST_SKILL);
    tables_.doFn[170] = sCastDo;
    row->wSrvdofunc = 170;
    row->wItemEffect = 1;
    Unit* p = Caster(10, 10, -1);
    Unit* m = Spawn(0, 14, 10);
    // Emptied first so that the head of the queue is the first cast's message; the second cast's
    // follows it.
    SUnitMsgFreeQueued(p);
    ASSERT_TRUE(SkillItemCastSkillOnUnit(p, SKILLS_ITEM_CAST_SKILL, 3, m, 1));
    ASSERT_TRUE(SkillItemCastSkillAtXY(p, SKILLS_ITEM_CAST_SKILL, 2, 20, 12, 0));
    const SUnitMsgRecord* onUnit = p->queuedMsgs;
    ASSERT_TRUE(onUnit && onUnit->next);
    const SUnitMsgRecord* atXY = onUnit->next;
    EXPECT_EQ(onUnit->kind, SCMD_SKILL_CAST_ON_UNIT);
    EXPECT_EQ(onUnit->targetId, m->unitId);
    EXPECT_EQ(onUnit->level, 3);
    EXPECT_EQ(onUnit->extra, 1);
    EXPECT_EQ(atXY->kind, SCMD_SKILL_CAST_AT_XY);
    EXPECT_EQ(atXY->x, 20);
    EXPECT_EQ(atXY->y, 12);
    // The two records read above are gone after this. The empty queue lets the last check show
    // that the refused cast added nothing.
    SUnitMsgFreeQueued(p);
    // A cast that does not happen tells nobody.
    row->wItemEffect = 0;
    EXPECT_FALSE(SkillItemCastSkillOnUnit(p, SKILLS_ITEM_CAST_SKILL, 3, m, 1));
    EXPECT_EQ(p->queuedMsgs, nullptr);
}
} // namespace
