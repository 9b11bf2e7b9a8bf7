// The unit record: allocation per type, identifiers and their wrap, seeds, and the owner,
// attacker, overlay and inventory marks with the stat lists they keep.
#include <gtest/gtest.h>

#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "model_tables.h"
#include "model_units.h"

namespace
{
class UnitRecord : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        loadTables({}, {{98, {{"nosend", "1"}}}});
    }
    ModelUnits units_;
};
} // namespace

TEST_F(UnitRecord, AllocZeroesTheRecordAndGivesOnlyMonstersTypeData)
{
    for (std::uint32_t type = UNIT_PLAYER; type < UNIT_TYPE_COUNT; ++type)
    {
        // The pool is passed as 7 so that the one field copied from an argument stands out from
        // the zeroed ones.
        Unit* unit = UnitsAlloc(7, type);
        EXPECT_EQ(unit->unitType, type);
        EXPECT_EQ(unit->pool, 7u);
        EXPECT_EQ(unit->unitId, 0u);
        EXPECT_EQ(unit->stats, nullptr);
        EXPECT_EQ(unit->flags | unit->flagsEx, 0u);
        if (type == UNIT_MONSTER)
        {
            ASSERT_NE(unit->typeData, nullptr);
            const auto* data = static_cast<const MonsterData*>(unit->typeData);
            for (std::uint8_t c : data->components)
                EXPECT_EQ(c, 0);
            EXPECT_EQ(data->name, nullptr);
        }
        else
            EXPECT_EQ(unit->typeData, nullptr);
        UnitsFree(unit);
    }
    UnitsFree(nullptr);
}

TEST_F(UnitRecord, FreeReleasesStatsSkillsAndMonsterData)
{
    // The leak check of the sanitizer build sees anything left behind.
    Unit* monster = UnitsAlloc(0, UNIT_MONSTER);
    // The unit needs its own stats before a list can be attached. Once added, the list goes with
    // the unit, so the test frees only the unit.
    StatsAllocUnitStatsEx(monster, 0, nullptr, nullptr);
    StatList* list = StatsAllocList(0, 0, 0, UNIT_MONSTER, 1);
    StatsSetStatInList(list, 5, 9, 0);
    StatsAddListToUnit(monster, list, 1);
    StatsSetUnitStat(monster, 2, 4, 0);
    UnitsFree(monster);
}

TEST_F(UnitRecord, ServerIdsStartOverAtOneAndNeverGiveAllOnes)
{
    struct Case
    {
        // The counter holds the last id given out, not the next one: 41 gives 42. The field "then"
        // is what a second call returns.
        std::uint32_t counter, id, then;
    };
    // The wrap skips two values. From 0xFFFFFFFD the first call gives 0xFFFFFFFE, and the second
    // passes over both 0xFFFFFFFF and 0 to give 1.
    for (const Case& c :
         {Case{0, 1, 2}, Case{41, 42, 43}, Case{0xFFFFFFFD, 0xFFFFFFFE, 1}, Case{0xFFFFFFFE, 1, 2}})
    {
        UnitIdCounters counters{};
        counters.next[UNIT_ITEM] = c.counter;
        EXPECT_EQ(UnitsTakeNewId(&counters, UNIT_ITEM), c.id) << c.counter;
        EXPECT_EQ(UnitsTakeNewId(&counters, UNIT_ITEM), c.then);
        EXPECT_EQ(counters.next[UNIT_MONSTER], 0u) << "counters are per type";
    }
}

TEST_F(UnitRecord, ClientIdsSkipAllOnes)
{
    std::uint32_t counter = 1;
    EXPECT_EQ(UnitsTakeClientId(&counter), 2u);
    counter = 0xFFFFFFFD;
    EXPECT_EQ(UnitsTakeClientId(&counter), 0xFFFFFFFEu);
    // Unlike the server ids, client ids do go on to 0 after the skipped 0xFFFFFFFF, so 0 is a
    // valid result here.
    EXPECT_EQ(UnitsTakeClientId(&counter), 0u);
}

TEST_F(UnitRecord, SeedStartsFromOneStepOfTheSource)
{
    Seed game;
    SeedInit(&game);
    Unit* unit = units_.make(UNIT_OBJECT, 1);
    // One step computes low * 0x6AC690C5 + high in 64 bits, then splits it into the new low and
    // high. The source keeps both halves, its high being 0 for lack of a carry. The unit takes
    // only the low half and starts with its own high of 666.
    UnitsInitSeed(unit, &game);
    // 1 * 0x6AC690C5 + 666 has no carry.
    EXPECT_EQ(unit->initSeed, 0x6AC690C5u + 666u);
    EXPECT_EQ(unit->seed.low, unit->initSeed);
    EXPECT_EQ(unit->seed.high, 666u);
    EXPECT_EQ(game.low, unit->initSeed);
    EXPECT_EQ(game.high, 0u);
}

TEST_F(UnitRecord, OwnerListIsReusedAndFreedWithTheOwner)
{
    Unit* missile = units_.make(UNIT_MISSILE, 3);
    Unit* player = units_.make(UNIT_PLAYER, 9);
    UnitsSetOwnerTypeAndId(missile, UNIT_MONSTER, 77);
    StatList* list = StatsGetModifierList(missile, STATE_OWNER);
    ASSERT_NE(list, nullptr);
    UnitsSetOwner(missile, player);
    // The second owner must go into the same list. With a second list beside the first, the total
    // of stat 354 would be 77 + 9 = 86 instead of 9.
    EXPECT_EQ(StatsGetModifierList(missile, STATE_OWNER), list);
    EXPECT_EQ(StatsGetListStat(list, 353, 0), 0) << "player type 0 leaves no entry";
    EXPECT_EQ(StatsGetListStat(list, 354, 0), 9);
    EXPECT_EQ(Total(missile, 354), 9);
    EXPECT_TRUE(StatesHasState(missile, STATE_OWNER));
    EXPECT_EQ(missile->ownerId, 9u);
    EXPECT_TRUE(missile->flagsEx & UNITFLAGEX_HAS_OWNER);

    // A null owner frees the list, so the pointer held in "list" must not be used after this call.
    UnitsSetOwner(missile, nullptr);
    EXPECT_EQ(StatsGetModifierList(missile, STATE_OWNER), nullptr);
    EXPECT_EQ(Total(missile, 354), 0);
    EXPECT_FALSE(StatesHasState(missile, STATE_OWNER));
    EXPECT_FALSE(missile->flagsEx & UNITFLAGEX_HAS_OWNER);
    EXPECT_EQ(missile->ownerType | missile->ownerId, 0u);
}

TEST_F(UnitRecord, ClearingTheOwnerOfAUnitWithoutStatsTouchesOnlyTheOwner)
{
    Unit* unit = UnitsAlloc(0, UNIT_MISSILE);
    UnitsSetOwnerTypeAndId(unit, UNIT_PLAYER, 5);
    // Storing an owner must not create stats as a side effect; type and id are kept in the record
    // itself, and clearing them has no list to look for.
    EXPECT_EQ(unit->stats, nullptr);
    UnitsSetOwner(unit, nullptr);
    EXPECT_EQ(unit->ownerId, 0u);
    EXPECT_FALSE(unit->flagsEx & UNITFLAGEX_HAS_OWNER);
    UnitsFree(unit);
}

TEST_F(UnitRecord, OverlayGoesIntoItsOwnListWithinTheTable)
{
    Unit* monster = units_.make(UNIT_MONSTER, 2);
    // An overlay id past the table is refused before anything is made: no list appears and the
    // unit is not marked changed.
    UnitsSetOverlay(monster, kOverlayRows, 0);
    EXPECT_EQ(StatsGetModifierListByFlags(monster, STATLIST_OVERLAY), nullptr);
    EXPECT_FALSE(StatsIsChanged(monster));

    UnitsSetOverlay(monster, 3, 0);
    StatList* overlay = StatsGetModifierListByFlags(monster, STATLIST_OVERLAY);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(Total(monster, 178), 3);
    EXPECT_TRUE(StatsIsChanged(monster));
    // A new overlay replaces the old value in the same list: the total goes from 3 to 2, not to 5.
    UnitsSetOverlay(monster, 2, 0);
    EXPECT_EQ(StatsGetModifierListByFlags(monster, STATLIST_OVERLAY), overlay);
    EXPECT_EQ(Total(monster, 178), 2);

    // Clearing the changed mark also takes the overlay away, so an overlay lasts only until the
    // next clear.
    StatsClearChangedAndFlag80List(monster);
    EXPECT_FALSE(StatsIsChanged(monster));
    EXPECT_EQ(Total(monster, 178), 0);
}

TEST_F(UnitRecord, InventoryAndAttackerMarks)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    Unit* monster = units_.make(UNIT_MONSTER, 4);
    UnitsSetInventoryChanged(player, 1);
    // The mask 3 covers two marks: bit 0 for a changed inventory and bit 1 for an unsaved one. A
    // player gets both, a monster only bit 0, as the last check of this group shows.
    EXPECT_EQ(player->flagsEx & 3u, 3u);
    UnitsSetInventoryChanged(player, 0);
    EXPECT_EQ(player->flagsEx & 3u, 2u) << "only a save clears the unsaved mark";
    UnitsSetInventoryChanged(monster, 1);
    EXPECT_EQ(monster->flagsEx & 3u, 1u);

    UnitsSetLastAttacker(player, monster);
    EXPECT_EQ(player->lastAttackerType, UNIT_MONSTER);
    EXPECT_EQ(player->lastAttackerId, 4u);
    EXPECT_TRUE(player->flagsEx & UNITFLAGEX_HAS_ATTACKER);
    // The flag has to go as well as the ids: type 0 is a player, so zeroed fields alone would not
    // tell "no attacker" from a real type.
    UnitsSetLastAttacker(player, nullptr);
    EXPECT_EQ(player->lastAttackerType | player->lastAttackerId, 0u);
    EXPECT_FALSE(player->flagsEx & UNITFLAGEX_HAS_ATTACKER);
    EXPECT_EQ(UnitsGetStat15Limit(), 2500000);
}
