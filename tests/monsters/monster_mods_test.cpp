// Modifier set-ups (stats, flags, the resistance rule) and the event callbacks the monster's
// life calls: the timed modifier event, modifier 17's burst spacing, and the hooks of the
// combat and missile code.
#include <gtest/gtest.h>

#include <vector>

#include "monster_fixture.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_region.h"
#include "server/combat/combat_hooks.h"
#include "server/game_table.h"
#include "server/missiles/missile_services.h"
#include "server/missiles/missile_create.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_level.h"
#include "model/units/unit_position.h"
#include "tables/missiles.h"

namespace
{
// Bits of a monster's typeFlags. Leader() ORs them in, and the tests use a monster without 0x8 as
// the plain group member.
constexpr std::uint32_t kLeaderFlag = 0x8, kChampionFlag = 0x4;

// Adds monster regions to the base fixture. They are built on the game the base set-up provides,
// so the base SetUp runs first, and in TearDown the regions are freed while Game() can still be
// used.
class MonsterModsTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        MonsterRegionCreateAll(Game());
    }
    void TearDown() override
    {
        MonsterRegionFreeAll(Game());
        MonsterTest::TearDown();
    }
    // Spawns a class 0 monster at y 10 and marks it by flag alone: no modifier set-up runs and no
    // modifier is added. Tests therefore choose the modifier themselves, mostly by writing
    // modifierIds[0]. A failed spawn comes back as null, which callers assert on. The flags are
    // ORed in, so bits the spawn set are kept.
    Unit* Leader(int x, std::uint32_t flags = kLeaderFlag)
    {
        Unit* m = Spawn(0, x, 10);
        if (m)
            Data(m)->typeFlags |= flags;
        return m;
    }
    static std::int32_t St(Unit* m, std::int32_t stat) { return StatsGetUnitStat(m, stat, 0); }
    // Reads through the record without a null check, so the test that uses it first asserts that a
    // difficulty record exists.
    std::int32_t Cdb() { return DataTblsGetDifficultyLevelRecord(Game()->difficulty)->nChampionDamageBonus; }
    // A missile of the class from the monster toward the point, through the missile creator.
    Unit* Fire(Unit* m, std::int32_t cls, int tx, int ty, std::int32_t level)
    {
        // Zero-initialised, so every creation parameter not named below is 0. The monster is both
        // owner and source of the missile.
        MissileCreateParams c{};
        c.flags = MISSILE_CREATE_TARGET_POINT;
        c.owner = c.source = m;
        c.classId = cls;
        c.targetX = tx;
        c.targetY = ty;
        c.level = level;
        return MissilesCreateMissile(Game(), &c);
    }
    // Walks the unit lists of the fixture's rooms, so a missile outside them is not counted. Tests
    // compare two calls, since missiles of earlier cases may still be lying in the rooms.
    int Missiles()
    {
        int n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_MISSILE;
        return n;
    }
};

// Every row gets a freshly spawned monster, because the changes would otherwise pile up on one
// unit. The stat is read after the spawn and before the set-up, and the row's function turns that
// reading into the expected value. Row {39, 1, 7} takes off 75 percent with integer division: a
// life of 10 becomes 10 - 750 / 100 = 3, not 2.
TEST_F(MonsterModsTest, EachSetUpChangesItsStatsForLeadersAndMembersAsItSays)
{
    ASSERT_NE(DataTblsGetDifficultyLevelRecord(0), nullptr);
    const std::int32_t cdb = Cdb();
    struct Case
    {
        std::int32_t id;
        int leader;
        std::int32_t stat;
        // A plain function pointer, so the lambdas cannot capture: the champion damage bonus has
        // to come in as the second argument, even for the rows that ignore it.
        std::int32_t (*expected)(std::int32_t before, std::int32_t cdb);
    } cases[] = {
        {4, 0, 12, [](std::int32_t b, std::int32_t) { return b + 3; }},
        {4, 1, 12, [](std::int32_t b, std::int32_t) { return b + 3; }},
        {5, 1, 25, [](std::int32_t b, std::int32_t c) { return b + c * MonsterModConstant(15) / 100; }},
        {5, 0, 119, [](std::int32_t b, std::int32_t c) { return b + c * MonsterModConstant(12) / 100; }},
        {16, 1, 12, [](std::int32_t b, std::int32_t) { return b - 1; }},
        {16, 0, 12, [](std::int32_t b, std::int32_t) { return b; }},
        {39, 1, 25, [](std::int32_t b, std::int32_t c) { return b + c * 3; }},
        {38, 1, 7, [](std::int32_t b, std::int32_t) { return b * 2; }},
        {39, 1, 7, [](std::int32_t b, std::int32_t) { return b - b * 75 / 100; }},
        {8, 0, 43, [](std::int32_t b, std::int32_t) { return b; }},
        {8, 1, 43, [](std::int32_t b, std::int32_t) { return b + 40; }},
        {9, 1, 39, [](std::int32_t b, std::int32_t) { return b + 75; }},
        {25, 1, 37, [](std::int32_t b, std::int32_t) { return b + 20; }},
        {36, 1, 36, [](std::int32_t, std::int32_t) { return 80; }},
        {37, 1, 16, [](std::int32_t, std::int32_t) { return -70; }},
    };
    // Fifteen rows two subtiles apart use x 10 to 38, which leaves 40 and 42 free for the two
    // leaders after the loop.
    int x = 10;
    for (const Case& c : cases)
    {
        Unit* m = Spawn(0, x, 10);
        x += 2;
        ASSERT_TRUE(m);
        const std::int32_t before = St(m, c.stat);
        MonsterRunModifierSetup(Game(), m, c.id, c.leader);
        EXPECT_EQ(St(m, c.stat), c.expected(before, cdb)) << "modifier " << c.id << " leader " << c.leader;
    }
    // Flags set by modifiers 36 and 38; modifier 2 follows the champion flag.
    Unit* cold = Leader(40);
    MonsterRunModifierSetup(Game(), cold, 36, 1);
    EXPECT_TRUE(MonsterHasTypeFlag(cold, 0x40));
    // Carries both bits, 0x8 and 0x4, as the champion bit is what modifier 2 looks at. The life
    // must grow by a percentage taken from constant 4, while stat 74 stays at 0.
    Unit* champion = Leader(42, kLeaderFlag | kChampionFlag);
    const std::int32_t life = St(champion, 7);
    MonsterRunModifierSetup(Game(), champion, 2, 1);
    EXPECT_EQ(St(champion, 7), life + life * MonsterModConstant(4) / 100);
    EXPECT_EQ(St(champion, 74), 0);
}

// A resistance of 100 or more counts as an immunity. First row: lightning at 100 is one, cold goes
// 70 + 40 = 110 and is the second, so fire stays at 50. In the third row two stand at the start
// and nothing moves. For modifier 27, lightning at 80 is left alone while fire goes 10 + 20 = 30
// and cold 74 + 20 = 94, so a raise may end above 75.
TEST_F(MonsterModsTest, TheResistanceRuleStopsAtTwoImmunities)
{
    struct Case
    {
        std::int32_t id;
        std::int32_t light, fire, cold;
        std::int32_t lightAfter, fireAfter, coldAfter;
    } cases[] = {
        // Modifier 8 raises cold, then fire, then lightning: the second immunity ends it.
        {8, 100, 50, 70, 100, 50, 110},
        {8, 0, 0, 0, 40, 40, 40},
        {8, 100, 100, 0, 100, 100, 0},
        // A single raise is made only while fewer than two immunities stand.
        {9, 100, 0, 100, 100, 0, 100},
        {9, 100, 0, 0, 100, 75, 0},
        // Modifier 27 only raises what lies below 75.
        {27, 80, 10, 74, 80, 30, 94},
    };
    int x = 10;
    for (const Case& c : cases)
    {
        Unit* m = Spawn(0, x, 10);
        x += 2;
        ASSERT_TRUE(m);
        // Overwrites whatever the spawn gave the monster, so that the number of immunities at the
        // start is the row's own. Stat 41 is lightning, 39 fire and 43 cold.
        StatsSetUnitStat(m, 41, c.light, 0);
        StatsSetUnitStat(m, 39, c.fire, 0);
        StatsSetUnitStat(m, 43, c.cold, 0);
        MonsterRunModifierSetup(Game(), m, c.id, 1);
        EXPECT_EQ(St(m, 41), c.lightAfter) << c.id << " " << c.light << c.fire << c.cold;
        EXPECT_EQ(St(m, 39), c.fireAfter) << c.id << " " << c.light << c.fire << c.cold;
        EXPECT_EQ(St(m, 43), c.coldAfter) << c.id << " " << c.light << c.fire << c.cold;
    }
}

TEST_F(MonsterModsTest, LifeAndDamageProductsStayInRange)
{
    Unit* m = Leader(10);
    // Doubling 0x40000000 gives 0x80000000, one more than a signed 32-bit value can hold. The
    // set-up has to stop at 0x7FFFFFFF for both life stats instead of turning negative.
    StatsSetUnitStat(m, 7, 0x40000000, 0);
    StatsSetUnitStat(m, 6, 0x40000000, 0);
    MonsterRunModifierSetup(Game(), m, 38, 1); // doubles the life
    EXPECT_EQ(St(m, 7), 0x7FFFFFFF);
    EXPECT_EQ(St(m, 6), 0x7FFFFFFF);
    // Minus 200 percent of 0x7FFFFFFF is about -0x7FFFFFFF, which fits in 32 bits, but the product
    // with 200 on the way there does not. A wrapped product could land on either side of zero, so
    // the sign is what gets checked.
    MonsterAddLifePercent(m, -200);
    EXPECT_LT(St(m, 7), 0) << "formed without wrapping";
}

TEST_F(MonsterModsTest, ABurstsTwoMissilesToEachPointTakeTheTwoRandomPaths)
{
    // Static because the hook is a plain function pointer and its lambda cannot capture a local.
    // It outlives the test body, hence the clear before use when the test is repeated in one
    // process.
    static std::vector<std::uint32_t> arguments;
    arguments.clear();
    // Starts from a copy of the installed hooks and changes one member, so the other skill hooks
    // stay in place when the whole set is written back.
    MonsterSkillHooks hooks = MonstersGetSkillHooks();
    hooks.randomPath = [](Unit*, std::uint32_t argument) { arguments.push_back(argument); };
    MonstersSetSkillHooks(&hooks);
    Unit* m = Leader(20);
    ASSERT_TRUE(m);
    Data(m)->modifierIds[0] = 23;
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_MODE_START);
    // Eight calls in creation order: four points with two missiles each, the first of a pair given
    // path 0 and the second path 1.
    EXPECT_EQ(arguments, (std::vector<std::uint32_t>{0, 1, 0, 1, 0, 1, 0, 1}));
    // The hook set outlasts the test, so the recorder is taken out again; later bursts would
    // otherwise keep appending to the vector.
    hooks.randomPath = nullptr;
    MonstersSetSkillHooks(&hooks);
}

// Counted from the starting frame, the steps run at 1, 6, 10, 11 and 21. The burst at 1 blocks 6
// and 10, which are 5 and 9 frames later; 11 is exactly ten frames on and bursts, and so does 21.
// The boundary is inclusive: a gap of ten is enough.
TEST_F(MonsterModsTest, ModifierSeventeenBurstsAtMostOnceInTenFrames)
{
    Unit* m = Leader(30);
    ASSERT_TRUE(m);
    Data(m)->modifierIds[0] = 17;
    struct Step
    {
        int frames;
        bool bursts;
    } steps[] = {{1, true}, {5, false}, {4, false}, {1, true}, {10, true}};
    for (const Step& s : steps)
    {
        // Moves the clock alone. No frame is processed, so no queued event can fire and add
        // missiles between two steps.
        for (int i = 0; i < s.frames; ++i)
            ++Game()->frameCount;
        const int before = Missiles();
        MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
        EXPECT_EQ(Missiles() > before, s.bursts) << "frame " << Now();
        // Flag 0x100 follows the outcome of the latest run: it is set by a burst and must be off
        // again after a run that was held back.
        EXPECT_EQ(MonsterHasTypeFlag(m, 0x100) != 0, s.bursts);
    }
    // A member (no leader flag) never bursts.
    Unit* member = Spawn(0, 40, 10);
    Data(member)->modifierIds[0] = 17;
    // Twenty frames are twice the spacing, so a missing burst can be put down to the absent leader
    // flag and not to the wait.
    Game()->frameCount += 20;
    const int before = Missiles();
    MonsterModsRunEvent(Game(), member, nullptr, MONSTER_MOD_SLOT_EVENT);
    EXPECT_EQ(Missiles(), before);
}

// Two modifiers that act at different times. 41 keeps itself going: adding it queues the timed
// event, and running that event queues the next one. 35 looks at the monster's mode when a mode is
// applied and does nothing while it is alive.
TEST_F(MonsterModsTest, ModifierFortyOneRearmsEverySeventyFiveFramesWhileAlive)
{
    Unit* m = Leader(30);
    MonsterAddModifier(Game(), m, 41, 0);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_MODIFIER), 75);
    // Processes the 75 frames for real, so the queued event fires by itself; the next check then
    // sees the new one, again 75 frames ahead.
    Frames(75);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_MODIFIER), 75) << "queued again by the timed event";
    // State 107 comes with modifier 35 at death.
    Unit* d = Leader(40);
    Data(d)->modifierIds[0] = 35;
    MonsterModsRunEvent(Game(), d, nullptr, MONSTER_MOD_SLOT_MODE_APPLIED);
    EXPECT_FALSE(StatesHasState(d, 107)) << "alive";
    // The mode is written straight into the unit, so none of the callbacks of a real death run.
    // State 107 can then only come from the explicit call that follows.
    d->mode = MONMODE_DEATH;
    MonsterModsRunEvent(Game(), d, nullptr, MONSTER_MOD_SLOT_MODE_APPLIED);
    EXPECT_TRUE(StatesHasState(d, 107));
}

// Runs one slot for each row, then the event slot if that queued something, and counts the
// missiles of both together. Row 20: being hit queues the event two frames ahead, and running it
// makes 8 missiles. Row 23 queues nothing and makes its 8 at once. Modifier 10 appears twice to
// show that it needs the death mode.
TEST_F(MonsterModsTest, DeathAndHitModifiersQueueTheirEventAndFireTheirMissiles)
{
    struct Case
    {
        std::int32_t id;
        std::uint32_t mode;
        int slot;
        std::int32_t queuedIn; // -1: none
        int missiles;          // created by the slot, or by the queued event when one is queued
    } cases[] = {
        {10, MONMODE_DEATH, MONSTER_MOD_SLOT_MODE_APPLIED, 4, 1},
        {10, MONMODE_NEUTRAL, MONSTER_MOD_SLOT_MODE_APPLIED, -1, 0},
        {20, MONMODE_GET_HIT, MONSTER_MOD_SLOT_MODE_APPLIED, 2, 8},
        {23, MONMODE_NEUTRAL, MONSTER_MOD_SLOT_MODE_START, -1, 8},
        {18, MONMODE_DEATH, MONSTER_MOD_SLOT_MODE_APPLIED, 4, 16},
        {42, MONMODE_DEATH, MONSTER_MOD_SLOT_MODE_APPLIED, 4, 16},
        {31, MONMODE_DEATH, MONSTER_MOD_SLOT_MODE_APPLIED, 4, 1},
    };
    int x = 10;
    for (const Case& c : cases)
    {
        Unit* m = Leader(x);
        x += 6;
        ASSERT_TRUE(m);
        Data(m)->modifierIds[0] = static_cast<std::uint8_t>(c.id);
        m->mode = c.mode;
        const int before = Missiles();
        MonsterModsRunEvent(Game(), m, nullptr, c.slot);
        // FramesTo gives -1 when no such event is queued, so the -1 rows check that nothing was
        // put in the queue.
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_MODIFIER), c.queuedIn) << c.id;
        // Calls the event slot directly instead of letting the frames pass. Missiles would move or
        // expire in those frames, and the count is meant to show creation alone.
        if (c.queuedIn >= 0)
            MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
        EXPECT_EQ(Missiles() - before, c.missiles) << c.id;
    }
    // Bursts and rings start at the monster, not at the map's corner.
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
        {
            if (u->unitType == UNIT_MISSILE)
            {
                // The first monster stands at x 10, so 8 allows two subtiles of spread. A missile
                // whose start was left at 0 falls below it.
                EXPECT_GE(UnitsGetX(u), 8) << "a missile at " << UnitsGetX(u) << "," << UnitsGetY(u);
            }
        }
}

// Goes through the installed hook tables rather than the monster functions, so it fails if a hook
// is left unset as well as if it is wired to the wrong function.
TEST_F(MonsterModsTest, TheCombatAndMissileHooksAreTheMonsterCodes)
{
    const CombatHooks& combat = CombatGetHooks();
    ASSERT_TRUE(combat.monsterHasTypeFlag && combat.monsterModsOnDamage && combat.monsterModsOnHitOutcome);
    const MissileServiceHooks& missiles = MissilesGetServiceHooks();
    ASSERT_TRUE(missiles.spawnMonster && missiles.spawnLevelMonster && missiles.missileCreated);
    Unit* m = Leader(30, kLeaderFlag | kChampionFlag);
    EXPECT_TRUE(combat.monsterHasTypeFlag(m, 0x4));
    // The monster carries 0x8 and 0x4, so 0x2 must read as off: the hook has to test the bit it is
    // given, not whether any flag is set.
    EXPECT_FALSE(combat.monsterHasTypeFlag(m, 0x2));
    Unit* made = missiles.spawnMonster(Game(), RoomAt(50), 50, 12, 0, MONMODE_NEUTRAL);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->classId, 0u);
    EXPECT_EQ(missiles.spawnMonster(Game(), nullptr, 50, 12, 0, MONMODE_NEUTRAL), nullptr);
    // A hit outcome on a leader with modifier 17 outside its get-hit mode bursts at once.
    Data(m)->modifierIds[0] = 17;
    const int before = Missiles();
    combat.monsterModsOnHitOutcome(Game(), m, nullptr);
    EXPECT_GT(Missiles(), before);
}
} // namespace

#include "server/objects/object_placeholders.h"

namespace
{
// Inherits the region set-up of MonsterModsTest, because the object hooks pick their classes from
// the region of a level.
class MonsterObjectCallsTest : public MonsterModsTest
{
  protected:
    // Replaces the class list of a level's region: the count goes back to 0 and the given classes
    // are written from the first entry on. Just the class of an entry is changed. Null means the
    // level has no region, and an empty list leaves the region in place with nothing to choose
    // from.
    MonsterRegion* Region(std::int32_t level, std::initializer_list<std::int16_t> classes)
    {
        MonsterRegion* r = MonsterRegionGet(MonsterRegionTableOf(Game()), level);
        if (!r)
            return nullptr;
        r->entryCount = 0;
        for (std::int16_t c : classes)
            r->entries[r->entryCount++].monsterClass = c;
        return r;
    }
};

// The classes are tried in list order and the first one inside a family's range gives that
// family's base: 172 gives 170 and 390 gives 387. With {7, 172}, act 0 stops at 7 and answers 5,
// while act 1 skips 7 and goes on to 172. The last argument, 234, is what comes back when no class
// matches.
TEST_F(MonsterObjectCallsTest, TheAmbushFamilyIsTheFirstRegionClassInAFamilysRange)
{
    const ObjMonsterHooks& hooks = ObjGetMonsterHooks();
    ASSERT_TRUE(hooks.ambushFamily && hooks.spawnMonster && hooks.spawnLevelUnique && hooks.spawnLevelClassNear);
    struct Case
    {
        std::initializer_list<std::int16_t> classes;
        int act;
        std::int32_t family;
    } cases[] = {
        {{172, 7}, 0, 170},                       // the first class in any range decides
        {{7, 172}, 0, 5},     {{7, 172}, 1, 170}, // 7 is a family of the other acts only
        {{98}, 1, 96},        {{98}, 0, 234},     // and 98 of the second act only
        {{390, 276}, 0, 387}, {{}, 0, 234},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Region(2, c.classes));
        EXPECT_EQ(hooks.ambushFamily(Game(), 2, c.act, 234), c.family) << c.act << " " << c.classes.size();
    }
    EXPECT_EQ(hooks.ambushFamily(Game(), 100000, 0, 234), 234) << "a level without a region";
}

TEST_F(MonsterObjectCallsTest, ObjectsSpawnThroughTheCoreAndRollUniquesFromTheRegion)
{
    // Puts the second room in level 2, the level whose region list is filled further down for the
    // unique.
    SetRoomLevel(1, 2);
    Unit* m = ObjPlaceholderSpawnMonster(Game(), RoomAt(50), 0, 50, 12);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->classId, 0u);
    EXPECT_EQ(UnitsGetX(m), 50);
    // The spot taken: the next lands within three subtiles.
    Unit* next = ObjPlaceholderSpawnMonster(Game(), RoomAt(50), 0, 50, 12);
    ASSERT_TRUE(next);
    // Three subtiles along both axes add up to 6, the largest sum of the two distances that is
    // still allowed.
    EXPECT_LE(std::abs(UnitsGetX(next) - 50) + std::abs(UnitsGetY(next) - 12), 6);
    EXPECT_EQ(ObjPlaceholderSpawnMonster(Game(), nullptr, 0, 50, 12), nullptr);
    EXPECT_EQ(ObjPlaceholderSpawnMonster(Game(), RoomAt(50), 0x7FFF, 50, 12), nullptr) << "outside the table";
    // A unique of the level's first walking class.
    ASSERT_TRUE(Region(2, {0}));
    Unit* unique = ObjGetMonsterHooks().spawnLevelUnique(Game(), RoomAt(50));
    ASSERT_TRUE(unique);
    // The roll may turn out either kind, so one of the two flags is enough. With the list emptied
    // below there is no class to roll and the hook answers null.
    EXPECT_TRUE(MonsterHasTypeFlag(unique, 0x1) || MonsterHasTypeFlag(unique, 0x4));
    ASSERT_TRUE(Region(2, {}));
    EXPECT_EQ(ObjGetMonsterHooks().spawnLevelUnique(Game(), RoomAt(50)), nullptr);
}
} // namespace

#include "model/collision_map.h"
#include "monsters/monster_formation.h"
#include "tables/skills.h"

namespace
{
// Rows refused for their skill id still pass a target, so a missing one cannot be the reason: the
// same arguments with skill 164 are accepted. Ids run from 0 to the count less one, which makes
// the count itself the first id that is too high. The rows without a target judge the point
// instead.
TEST_F(MonsterObjectCallsTest, SkillChecksRefuseWhatTheSkillCannotReachOrTake)
{
    SetRoomLevel(0, 1); // the town
    SetRoomLevel(1, 2);
    Unit* m = Spawn(0, 40, 10);
    Unit* other = Spawn(0, 44, 10);
    ASSERT_TRUE(m && other);
    // Blocks a single subtile for the row at 46, 14. The spot 42, 12 in the same table stays open
    // and shows that 184 is otherwise usable.
    CollisnSetMaskAt(RoomAt(46), 46, 14, 0x1);
    const std::int32_t townX = 5;
    struct Case
    {
        std::int32_t skill;
        bool withTarget;
        std::int32_t x, y;
        int usable;
    } cases[] = {
        {-1, true, 0, 0, 0},        {DataTblsGetSkillsCount(), true, 0, 0, 0},
        {167, true, 0, 0, 0}, // never for monsters
        {164, false, 0, 0, 0},      {164, true, 0, 0, 1},
        {184, false, 42, 12, 1},    {184, false, 46, 14, 0}, // its spot is blocked
        {184, false, townX, 10, 0},                          // in town
        {184, false, 900, 10, 0},                            // in no room near it
        {203, false, 42, 12, 1},    {203, false, townX, 10, 0},
        {0, false, 0, 0, 1}, // anything else
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonsterCheckSkillUsable(Game(), m, c.skill, c.withTarget ? other : nullptr, c.x, c.y), c.usable)
            << c.skill << " at " << c.x << "," << c.y;
    // Skill 0 was accepted for a living monster above, so this 0 comes from the null unit.
    EXPECT_EQ(MonsterCheckSkillUsable(Game(), nullptr, 0, nullptr, 0, 0), 0);
}
} // namespace

namespace
{
// The champion is 2 subtiles from the player and the plain monster 6, so distance alone would pick
// the champion. Promotion sets 0x1 on the plain one, which then no longer counts as plain, and the
// second call finds nobody.
TEST_F(MonsterObjectCallsTest, AShrinePromotesTheNearestPlainMonsterOnly)
{
    Unit* p = Player(40, 10);
    Unit* champion = Spawn(0, 42, 10);
    Unit* plain = Spawn(0, 46, 10);
    ASSERT_TRUE(p && champion && plain);
    MonsterSetTypeFlag(champion, 0x4, 1);
    const auto promote = ObjGetMonsterHooks().promoteNearest;
    ASSERT_TRUE(promote);
    EXPECT_EQ(promote(Game(), p), plain) << "a champion is passed over";
    EXPECT_TRUE(MonsterHasTypeFlag(plain, 0x1));
    EXPECT_EQ(promote(Game(), p), nullptr) << "none plain is left";
    EXPECT_EQ(promote(Game(), nullptr), nullptr);
}
} // namespace

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_internal.h"
#include "server/items/floor_items.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/missiles/missile_create.h"

namespace
{
class MonsterModCallbacksTest : public MonsterModsTest
{
  protected:
    // Creates the item in cursor mode, then places it in the belt and sets the belt mode by hand,
    // so that position and mode agree. Null covers both a failed creation and a slot that would
    // not take the item.
    Unit* BeltItem(Unit* player, const char* code, std::int32_t slot)
    {
        Unit* item = ItemsCreateItemFromClass(player, ItemsClassOfCode(code), Game(), ITEM_MODE_CURSOR,
                                              ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
        if (!item || InventoryPlaceBeltItem(player->inventory, item, slot) != 1)
            return nullptr;
        item->mode = ITEM_MODE_BELT;
        return item;
    }
    // Runs slot 3 until the seed lets the steal through (seven in ten), at most 40 hits.
    void HitUntilStolen(Unit* m, Unit* item)
    {
        // An item in a belt has no room, and a stolen one lies on the floor of a room, so gaining
        // a room ends the loop. With seven chances in ten, 40 misses in a row have a probability
        // of 0.3 to the power of 40.
        for (int i = 0; i < 40 && !UnitsGetRoom(item); ++i)
            MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_DAMAGE);
    }
};

// Follows one potion from the belt to the floor. The theft needs a leader, a target player and an
// empty cursor; the cursor is blocked first, then freed, and a member without the leader flag is
// tried last.
TEST_F(MonsterModCallbacksTest, ModifierTwentyFourMovesTheBeltItemItselfAndNeverWhileTheCursorHoldsOne)
{
    Unit* p = Player(44, 10);
    Unit* m = Leader(42);
    ASSERT_TRUE(p && m && p->inventory);
    Data(m)->modifierIds[0] = 24;
    UnitsSetTargetUnit(m, p);
    Unit* first = BeltItem(p, "hp1", 0);
    // Slot 4 lies directly above slot 0 in the same belt column, so this item has to drop into
    // slot 0 once the first one is gone.
    Unit* above = BeltItem(p, "hp1", 4);
    ASSERT_TRUE(first && above);
    // A cursor item blocks every steal, however often the monster is struck.
    Unit* held = ItemsCreateItemFromClass(p, ItemsClassOfCode("hp1"), Game(), ITEM_MODE_CURSOR,
                                          ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
    ASSERT_TRUE(held);
    InventorySetCursorItem(p->inventory, held);
    for (int i = 0; i < 40; ++i)
        MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_DAMAGE);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 0), first);
    // The cursor is emptied before the held item is destroyed, so the inventory keeps no pointer
    // to a removed unit and the next hits are free to steal.
    InventorySetCursorItem(p->inventory, nullptr);
    ItemsRemoveItem(Game(), held);

    HitUntilStolen(m, first);
    ASSERT_NE(UnitsGetRoom(first), nullptr) << "seven hits in ten steal";
    EXPECT_FALSE(InventoryContainsItem(p->inventory, first)) << "one place per item: no copy stays";
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 0), above) << "the column closes up";
    int items = 0;
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            items += u->unitType == UNIT_ITEM;
    // Counts items lying in rooms, so the one left in the belt is not included. A count of 2 would
    // mean that the theft had dropped a copy.
    EXPECT_EQ(items, 1) << "the item moved, none was made";
    // A member never steals.
    Unit* member = Spawn(0, 40, 10);
    Data(member)->modifierIds[0] = 24;
    UnitsSetTargetUnit(member, p);
    for (int i = 0; i < 40; ++i)
        MonsterModsRunEvent(Game(), member, nullptr, MONSTER_MOD_SLOT_DAMAGE);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 0), above);
}

// Three deaths, two revivals. The third death still queues its event, as the 21-frame check inside
// the loop shows, but running it leaves the AI parameter unchanged. The first death also tries a
// blocked spot before the successful attempt.
TEST_F(MonsterModCallbacksTest, ModifierThirtyFourRevivesAtMostTwiceAndWaitsForAFreeSpot)
{
    // Skill ids start at 0, so id 293 exists only if the count is larger than 293.
    ASSERT_GT(DataTblsGetSkillsCount(), 293);
    MonStatsRecord* row = Row(0);
    const int col = MonsterDifficultyColumn(Game());
    row->nAiParam[0][col] = 2; // 21 frames between tries
    row->nAiParam[7][col] = 100;
    Unit* m = Spawn(0, 30, 10);
    ASSERT_TRUE(m);
    SkillsSetBaseLevel(m, 293, 1, 0);
    Data(m)->modifierIds[0] = 34;
    int revivals = 0;
    for (int death = 0; death < 3; ++death)
    {
        // Goes through MonsterSetMode and not a plain assignment to mode, since entering the mode
        // is what runs the modifier and queues its event.
        MonsterSetMode(Game(), m, MONMODE_DEATH, nullptr);
        ASSERT_TRUE(SUnitIsDead(m));
        const std::int32_t due = FramesTo(m, MONSTER_EVENT_MODIFIER);
        ASSERT_EQ(due, 21) << "death " << death;
        if (death == 0)
        {
            // A unit on the corpse's spot: the event comes back, nothing rises.
            CollisnSetMaskAt(RoomAt(30), UnitsGetX(m), UnitsGetY(m), 0x400);
            // Lets the queued event fire by itself on the blocked spot. It must leave the corpse
            // dead and queue another try 21 frames ahead; the mask is then cleared so the direct
            // call below can succeed.
            Frames(21);
            EXPECT_TRUE(SUnitIsDead(m));
            EXPECT_EQ(FramesTo(m, MONSTER_EVENT_MODIFIER), 21);
            CollisnClearMaskAt(RoomAt(30), UnitsGetX(m), UnitsGetY(m), 0x400);
        }
        // AI parameter 1 goes up with a revival, so comparing it before and after tells a revival
        // from a refused try without relying on the mode.
        const std::int32_t before = AiGeneralGetParam(m, 1);
        MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
        if (AiGeneralGetParam(m, 1) > before)
        {
            ++revivals;
            EXPECT_EQ(m->mode, MONMODE_SKILL1);
            EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 51);
        }
        // Stand it up again by hand for the next death, as the revive skill would.
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
    }
    EXPECT_EQ(revivals, 2);
    // A counted unique never revives this way.
    Unit* unique = Leader(36);
    SkillsSetBaseLevel(unique, 293, 1, 0);
    Data(unique)->modifierIds[0] = 34;
    MonsterSetMode(Game(), unique, MONMODE_DEATH, nullptr);
    MonsterModsRunEvent(Game(), unique, nullptr, MONSTER_MOD_SLOT_EVENT);
    // The parameter is still 0: the event ran on the dead leader and counted no revival.
    EXPECT_EQ(AiGeneralGetParam(unique, 1), 0);
}

// Modifier 26 gives a leader skill 184 and a member nothing. Modifier 30 is run on two leaders of
// the same name and level, which must end up with the same aura.
TEST_F(MonsterModCallbacksTest, SkillModifiersGiveLeadersTheirSkill)
{
    ASSERT_GT(DataTblsGetSkillsCount(), 184);
    Unit* leader = Leader(10);
    MonsterRunModifierSetup(Game(), leader, 26, 1);
    Skill* pad = SkillsGetSkillById(leader, 184);
    ASSERT_TRUE(pad);
    EXPECT_EQ(SkillsGetSkillMode(pad), MONMODE_ATTACK1);
    Unit* member = Spawn(0, 14, 10);
    MonsterRunModifierSetup(Game(), member, 26, 0);
    EXPECT_EQ(SkillsGetSkillById(member, 184), nullptr);
    // Modifier 30: the aura follows the name, so the same name gives the same aura; level 30
    // allows the seven rows of minimum level up to 20.
    const std::int32_t auras[] = {98, 102, 108, 114, 123, 122, 118};
    // Gives the first listed skill the monster has, or -1 if it has none of them.
    auto auraOf = [&](Unit* m)
    {
        for (std::int32_t s : auras)
            if (SkillsGetSkillById(m, s))
                return s;
        return -1;
    };
    std::int32_t first = -1;
    for (int i = 0; i < 2; ++i)
    {
        Unit* m = Leader(20 + 4 * i);
        // The level is set before the set-up runs, because both the choice of auras and the skill
        // level depend on it.
        StatsSetUnitStat(m, 12, 30, 0);
        Data(m)->nameId = 4242;
        MonsterRunModifierSetup(Game(), m, 30, 1);
        const std::int32_t a = auraOf(m);
        ASSERT_NE(a, -1);
        if (i == 0)
            first = a;
        EXPECT_EQ(a, first);
        Skill* s = SkillsGetSkillById(m, a);
        EXPECT_GE(s->baseLevel, 1);
        // For level 30 the upper limit is 30 / 5 + 1 = 7.
        EXPECT_LE(s->baseLevel, 30 / 5 + 1);
        EXPECT_EQ(SkillsListGetRight(m->skills), s) << "made its current skill";
    }
}

// Writes into the monster's attack list itself, since that is the list these modifiers rewrite
// when a mode starts. Modifier 19 on the values below: 4 + 3 - 1 = 6 for the lower end, and 8 - 20
// - 1 = -13 for the upper end, which is held at 0.
TEST_F(MonsterModCallbacksTest, ModeStartModifiersRewriteTheAttackStats)
{
    Unit* m = Leader(10);
    ASSERT_TRUE(m);
    StatList* list = StatsGetModifierListByFlags(m, MONSTER_ATTACK_LIST_FLAGS);
    ASSERT_TRUE(list);
    // 19: the range grows by the second pair less one, never below zero.
    StatsSetStatInList(list, 21, 4, 0);
    StatsSetStatInList(list, 22, 8, 0);
    StatsSetStatInList(list, 23, 3, 0);
    StatsSetStatInList(list, 24, -20, 0);
    Data(m)->modifierIds[0] = 19;
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_MODE_START);
    EXPECT_EQ(StatsGetListBaseStat(list, 21, 0), 6);
    EXPECT_EQ(StatsGetListBaseStat(list, 22, 0), 0);
    // 27: exactly one element pair is set, from the base damage.
    StatsClearList(list);
    // Each modifier takes the place of the last in the first slot, so the earlier one does not run
    // again.
    Data(m)->modifierIds[0] = 27;
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_MODE_START);
    int pairs = 0;
    // The numbers are the first stats of the pairs, the second being one higher, and a pair counts
    // if either half is set. No visible pair passes too, as a pair of zero damage cannot be told
    // from none.
    for (std::int32_t s : {48, 50, 52, 54, 57})
        pairs += StatsGetListBaseStat(list, s + 1, 0) != 0 || StatsGetListBaseStat(list, s, 0) != 0;
    EXPECT_LE(pairs, 1);
    // 14: the attack rating follows the monster level, capped at 90.
    Data(m)->modifierIds[0] = 14;
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_MODE_START);
    EXPECT_EQ(St(m, 19), 52) << "outside a level the level is 2";
}

// The near player is 3 subtiles from the corpse and the far one 30, on either side of the limit of
// 6. The death mode is written directly, so the blast comes from the one explicit event call and
// from nothing queued by a real death.
TEST_F(MonsterModCallbacksTest, ModifierThirtyOneBlastsThePlayersAroundTheCorpse)
{
    Unit* m = Leader(30);
    Unit* near = Player(33, 10);
    Unit* far = Player(60, 10);
    ASSERT_TRUE(m && near && far);
    for (Unit* p : {near, far})
    {
        p->flags |= UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2; // as a player standing in the world
        // Life is kept in 256ths, so this is 1000 points. Maximum and current life are set alike,
        // and any damage shows as a current life below that value.
        StatsSetUnitStat(p, 7, 1000 << 8, 0);
        StatsSetUnitStat(p, 6, 1000 << 8, 0);
    }
    Data(m)->modifierIds[0] = 31;
    m->mode = MONMODE_DEATH;
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
    EXPECT_LT(St(near, 6), 1000 << 8);
    EXPECT_EQ(St(far, 6), 1000 << 8) << "beyond six subtiles";
}

// The missile creator itself calls back into the modifiers, and the extra missiles go through
// creation too. A leader's shot gives 1 + 2 = 3; if the extra two had set off the modifier again,
// the count would be higher. A member's shot stays at 1.
TEST_F(MonsterModCallbacksTest, ModifierTwentyNineFiresTwoMoreBesideEachMissileOfALeader)
{
    Unit* p = Player(40, 10);
    Unit* leader = Leader(30);
    Unit* member = Spawn(0, 30, 14);
    ASSERT_TRUE(p && leader && member);
    auto fire = [&](Unit* m)
    {
        Data(m)->modifierIds[0] = 29;
        UnitsSetTargetUnit(m, p);
        const int before = Missiles();
        EXPECT_TRUE(Fire(m, 195, 40, 10, 1));
        return Missiles() - before;
    };
    EXPECT_EQ(fire(leader), 3) << "the extra two make no more of their own";
    // Flag 0x80 must be off again once the creator has returned, not left standing on the leader.
    EXPECT_FALSE(MonsterHasTypeFlag(leader, 0x80));
    EXPECT_EQ(fire(member), 1);
}

// Builds a group by hand: the leader is set as its own target, and both members point at the
// leader and are added as its minions. Just one member carries the modifier, yet its death must
// reach the other member and the leader, and stop there.
TEST_F(MonsterModCallbacksTest, ModifierFifteenTakesTheWholeGroupDownWithAMember)
{
    Unit* leader = Spawn(0, 30, 10);
    Unit* a = Spawn(0, 34, 10);
    Unit* b = Spawn(0, 38, 10);
    Unit* outsider = Spawn(0, 42, 10);
    ASSERT_TRUE(leader && a && b && outsider);
    AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
    for (Unit* member : {a, b})
    {
        AiGeneralSetTarget(Game(), member, leader->unitId, UNIT_MONSTER, 1, 0);
        AiGeneralAddMinion(Game(), leader, member);
    }
    int members = 0;
    AiGeneralForEachGroupMember(a, &members, nullptr, [](Unit*, void* n, void*) { ++*static_cast<int*>(n); });
    // Checks the links before the kill, so a badly built group fails here and not as a missing
    // death below.
    ASSERT_EQ(members, 2);
    Data(a)->modifierIds[0] = 15;
    MonsterSetMode(Game(), a, MONMODE_DEATH, nullptr);
    EXPECT_TRUE(SUnitIsDead(b));
    EXPECT_TRUE(SUnitIsDead(leader));
    EXPECT_FALSE(SUnitIsDead(outsider));
    EXPECT_EQ(AiGeneralGetTargetUnit(b), nullptr) << "the member's leader link is cleared";
}

// The same event is run twice with the deferring state on and then off. The first run keeps the
// monster alive and queues another try 3 frames ahead; the second one kills it.
TEST_F(MonsterModCallbacksTest, ModifierTwentyOneEndsABoundSummonWhenItsTimeComes)
{
    Unit* m = Spawn(0, 30, 10);
    Data(m)->modifierIds[0] = 21;
    StatesSetUnitState(m, MONSTER_STATE_DEFER_DEATH, 1);
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
    EXPECT_FALSE(SUnitIsDead(m)) << "waits while death is deferred";
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_MODIFIER), 3);
    StatesSetUnitState(m, MONSTER_STATE_DEFER_DEATH, 0);
    MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
    EXPECT_TRUE(SUnitIsDead(m)) << "without a player leader it dies";
}

// The blasts some modifiers set off after a death: each reaches the players within its own
// reach and no farther, and the struck exploder of 33 goes off as it is hit.
TEST_F(MonsterModCallbacksTest, DeathBlastsHitThePlayersWithinTheirReachOnly)
{
    const std::int32_t col = 0; // the fixture's game is of the first difficulty
    MonStatsRecord* row = Row(0);
    // These writes go to the table row of class 0, so they hold for all monsters the test spawns
    // from it. The elemental damage is set here to 10 to 20.
    row->nElMinD[0][col] = 10;
    row->nElMaxD[0][col] = 20;
    row->nAiParam[3][col] = 3; // 33's reach
    struct Case
    {
        std::int32_t id;
        std::int16_t kind; // 33: the AI's first value (fire 1, cold 2 and up, plain 0)
        int reach;         // subtiles the blast reaches
        bool fire, cold;
    } cases[] = {
        {9, 0, 4, true, false},   // the difficulty plus four
        {32, 0, -1, true, false}, // the level times the AI's third value (set below)
        {33, 0, 3, false, false}, {33, 1, 3, true, false}, {33, 2, 3, false, true},
    };
    int y = 4;
    for (const Case& c : cases)
    {
        // Written before the blast, since modifier 33 reads its kind from the row and not from the
        // monster.
        row->nAiParam[0][col] = c.kind;
        Unit* m = Spawn(0, 30, y);
        ASSERT_TRUE(m);
        Data(m)->typeFlags |= kLeaderFlag;
        int reach = c.reach;
        // A reach of -1 marks the row whose distance depends on the monster's level, known only
        // after the spawn. With the AI's third value at 1, the level times 1 is the reach.
        if (reach < 0)
        {
            row->nAiParam[2][col] = 1;
            reach = St(m, 12);
        }
        Unit* near = Player(30 + reach, y);
        // Three subtiles past the limit: modifier 9 reaches 0 + 4 = 4, so the near player stands
        // at 34 and the far one at 37.
        Unit* far = Player(30 + reach + 3, y);
        ASSERT_TRUE(near && far);
        for (Unit* p : {near, far})
        {
            p->flags |= UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;
            StatsSetUnitStat(p, 7, 100000 << 8, 0);
            StatsSetUnitStat(p, 6, 100000 << 8, 0);
        }
        Data(m)->modifierIds[0] = static_cast<std::uint8_t>(c.id);
        MonsterSetMode(Game(), m, MONMODE_DEATH, nullptr);
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_MODIFIER), 4) << c.id;
        MonsterModsRunEvent(Game(), m, nullptr, MONSTER_MOD_SLOT_EVENT);
        EXPECT_LT(St(near, 6), 100000 << 8) << c.id << " kind " << c.kind << " reaches " << reach;
        EXPECT_EQ(St(far, 6), 100000 << 8) << c.id << " kind " << c.kind;
        y += 8;
    }
    // Struck, the exploder dies at once and its blast is queued once.
    Unit* m = Leader(60);
    ASSERT_TRUE(m);
    Data(m)->modifierIds[0] = 33;
    MonsterSetMode(Game(), m, MONMODE_GET_HIT, nullptr);
    EXPECT_TRUE(SUnitIsDead(m));
    // Entering the get-hit mode turns into a death, which passes through the modifier as well. A
    // count of 2 would mean that both steps had queued the blast.
    EXPECT_EQ(CountEvents(m, MONSTER_EVENT_MODIFIER), 1);
    // Modifier 9's blast is a leader's only.
    Unit* member = Spawn(0, 70, 10);
    ASSERT_TRUE(member);
    Data(member)->modifierIds[0] = 9;
    MonsterSetMode(Game(), member, MONMODE_DEATH, nullptr);
    EXPECT_EQ(FramesTo(member, MONSTER_EVENT_MODIFIER), -1);
}

// A leader's missiles take its random element (unless their row says no) and class 271's
// missiles its wider range, in 256ths; a quest boss's death reaches the quests' hook.
TEST_F(MonsterModCallbacksTest, MissileModifiersChangeTheMissileAndQuestBossesAreHeard)
{
    Unit* p = Player(40, 10);
    Unit* leader = Leader(30);
    ASSERT_TRUE(p && leader);
    auto fire = [&](Unit* m) { return Fire(m, 195, 40, 10, 5); };
    Data(leader)->modifierIds[0] = 27;
    Unit* missile = fire(leader);
    ASSERT_TRUE(missile);
    int pairs = 0;
    for (std::int32_t s : {48, 50, 52, 54, 57})
        pairs += St(missile, s) != 0 || St(missile, s + 1) != 0;
    EXPECT_EQ(pairs, 1) << "one element of the missile's own";
    // The accessor gives a const record, and the cast lets the test change the shared row. The
    // flag is removed again after this check, because the shots below use the same missile class.
    auto* row = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(195));
    row->wFlags |= MISSILES_FLAG_NO_UNIQUE_MOD;
    missile = fire(leader);
    ASSERT_TRUE(missile);
    for (std::int32_t s : {48, 50, 52, 54, 57})
        EXPECT_EQ(St(missile, s + 1), 0) << "the row refuses unique modifiers";
    row->wFlags &= ~MISSILES_FLAG_NO_UNIQUE_MOD;

    // 19 on a missile: only class 271's, and only with a range to widen.
    Data(leader)->modifierIds[0] = 19;
    StatsSetUnitStat(leader, 23, 3, 0);
    StatsSetUnitStat(leader, 24, 5, 0);
    for (std::uint32_t cls : {0u, 271u})
    {
        // The class is switched on the living leader, as the widening looks at the class of the
        // firing monster and not at that of the missile, which is 195 for both rounds.
        leader->classId = cls;
        missile = fire(leader);
        ASSERT_TRUE(missile);
        StatsSetUnitStat(missile, 21, 0, 0);
        StatsSetUnitStat(missile, 22, 0, 0);
        if (cls == 271)
        {
            // The widening ran on the creation's own damage: undo it to see the step.
            StatsSetUnitStat(missile, 21, 2, 0);
            StatsSetUnitStat(missile, 22, 4, 0);
            MonsterModsRunEvent(Game(), leader, missile, MONSTER_MOD_SLOT_MISSILE);
            // The two ends grow by the leader's values less one, in 256ths: 2 + (3 - 1) * 256 =
            // 514 and 4 + (5 - 1) * 256 = 1028.
            EXPECT_EQ(St(missile, 21), 2 + 256 * 3 - 256);
            EXPECT_EQ(St(missile, 22), 4 + 256 * 5 - 256);
            // With the upper end at 0 there is no range, and the same call must leave it at 0.
            StatsSetUnitStat(missile, 22, 0, 0);
            MonsterModsRunEvent(Game(), leader, missile, MONSTER_MOD_SLOT_MISSILE);
            EXPECT_EQ(St(missile, 22), 0) << "nothing to widen";
        }
        else
        {
            StatsSetUnitStat(missile, 22, 4, 0);
            MonsterModsRunEvent(Game(), leader, missile, MONSTER_MOD_SLOT_MISSILE);
            EXPECT_EQ(St(missile, 22), 4) << "another class's missile keeps its range";
        }
    }
    // Back to the class it was spawned with, once the two rounds are done.
    leader->classId = 0;

    static int heard = 0;
    // The counter is static so that the captureless hook can reach it, and it is reset here for a
    // repeated run.
    heard = 0;
    MonsterQuestHooks q = MonstersGetQuestHooks();
    q.questBossDied = [](SGAMEDATA*, Unit*) { ++heard; };
    MonstersSetQuestHooks(&q);
    for (std::uint32_t cls : {156u, 157u})
    {
        Unit* boss = Leader(50 + static_cast<int>(cls - 156) * 6);
        ASSERT_TRUE(boss);
        boss->classId = cls;
        Data(boss)->modifierIds[0] = 22;
        // A real mode change, so the death callback of modifier 22 runs. Both bosses carry the
        // modifier and differ in class, which makes the class the reason one of them is not
        // reported.
        MonsterSetMode(Game(), boss, MONMODE_DEATH, nullptr);
    }
    q.questBossDied = nullptr;
    MonstersSetQuestHooks(&q);
    EXPECT_EQ(heard, 1) << "class 156 is a quest boss, 157 is not";
}
} // namespace
