// Unit states: the bits and their changed marks, the transformed flag of disguises, drops
// at death, the flag questions, and a unit's side.
#include <gtest/gtest.h>

#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "model_tables.h"
#include "model_units.h"

namespace
{
// 3 and 4 disguise; 5 stays on a player's death, 6 on a monster's, 7 on a boss's; 8 is a
// charge state; state ids from 40 up cross a word of the bit arrays.
const ModelRows kStates = {
    {3, {{"disguise", "1"}}},
    {4, {{"disguise", "1"}, {"curse", "1"}}},
    {5, {{"plrstaydeath", "1"}}},
    {6, {{"monstaydeath", "1"}}},
    {7, {{"bossstaydeath", "1"}}},
    {8, {{"pgsv", "1"}}},
    {40, {{"pgsv", "1"}, {"aura", "1"}, {"curable", "1"}, {"exp", "1"}}},
};

// Loads kStates afresh before each test, because the flag questions and the drops below depend on
// a state's row as well as on the unit's bits.
class UnitStates : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        loadTables({}, kStates);
    }
    // Word n covers states 32n to 32n + 31, so state 40 is bit 8 of word 1. The array is indexed
    // unchecked, so the unit must already have its state bits.
    std::uint32_t changedWord(Unit* unit, int word) { return StatesGetChangedArray(unit)[word]; }
    ModelUnits units_;
};
} // namespace

TEST_F(UnitStates, OnlyFlipsAreMarkedChanged)
{
    Unit* monster = units_.make(UNIT_MONSTER, 1);
    StatesSetUnitState(monster, 40, 1);
    EXPECT_TRUE(StatesHasState(monster, 40));
    EXPECT_EQ(changedWord(monster, 1), 1u << 8);
    StatesClearChanged(monster);
    // The state is on already, so this call flips nothing and must leave the cleared mark clear.
    StatesSetUnitState(monster, 40, 1);
    EXPECT_FALSE(StatesHasAnyChanged(monster));
    StatesSetUnitState(monster, 40, 0);
    EXPECT_EQ(changedWord(monster, 1), 1u << 8);
    StatesSetChanged(monster, 40, 0);
    EXPECT_FALSE(StatesHasAnyChanged(monster));
    // Both ids lie outside the table; a word index made from -1 would fall before the bit arrays,
    // so such calls must change nothing.
    StatesSetUnitState(monster, kStateRows, 1);
    StatesSetUnitState(monster, -1, 1);
    EXPECT_FALSE(StatesHasAnyChanged(monster));
    EXPECT_FALSE(StatesHasState(monster, kStateRows));
}

TEST_F(UnitStates, TransformedWhileAnyDisguiseLasts)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    StatesSetUnitState(player, 3, 1);
    StatesSetUnitState(player, 4, 1);
    EXPECT_TRUE(StatesIsDisguised(player));
    // State 4 still disguises, so the transformed flag may go only with the last such state.
    StatesSetUnitState(player, 3, 0);
    EXPECT_TRUE(StatesIsDisguised(player));
    StatesSetUnitState(player, 4, 0);
    EXPECT_FALSE(StatesIsDisguised(player));
}

TEST_F(UnitStates, OnlyActingUnitsAnswerForTheirStates)
{
    Unit* item = units_.make(UNIT_ITEM, 1);
    StatesSetUnitState(item, 5, 1);
    // The bit itself is stored on an item; StatesHasState looks at the unit's type as well and
    // answers no.
    EXPECT_TRUE(StatsTestStateBit(item, 5));
    EXPECT_FALSE(StatesHasState(item, 5));
    EXPECT_TRUE(StatesHasState(units_.make(UNIT_MISSILE, 2), 5) == 0);
    // A unit straight from UnitsAlloc has no stats, hence no state bits: setting is ignored and
    // asking answers no. It is not in units_, so the test frees it.
    Unit* bare = UnitsAlloc(0, UNIT_MONSTER);
    StatesSetUnitState(bare, 5, 1);
    EXPECT_FALSE(StatesHasState(bare, 5));
    EXPECT_EQ(StatsGetStateBits(bare), nullptr);
    UnitsFree(bare);
}

TEST_F(UnitStates, DeathKeepsOnlyTheStatesThatStay)
{
    struct Case
    {
        std::uint32_t type;
        int boss;
        std::int32_t stays;
    };
    // The boss case keeps 7 but loses 6: for a boss, the boss flag takes the place of the monster
    // flag instead of adding to it.
    for (const Case& c : {Case{UNIT_PLAYER, 0, 5}, Case{UNIT_MONSTER, 0, 6}, Case{UNIT_MONSTER, 1, 7}})
    {
        Unit* unit = units_.make(c.type, 1);
        for (std::int32_t s : {5, 6, 7, 40})
            StatesSetUnitState(unit, s, 1);
        StatesClearChanged(unit);
        StatesDropOnDeath(unit, c.boss);
        for (std::int32_t s : {5, 6, 7, 40})
        {
            EXPECT_EQ(StatesHasState(unit, s), s == c.stays) << c.type << " " << c.boss << " " << s;
            const std::uint32_t mark = StatesGetChangedArray(unit)[s >> 5] & (1u << (s & 31));
            EXPECT_EQ(mark != 0, s != c.stays);
        }
        EXPECT_EQ(StatesStaysOnDeath(unit, 5), c.type == UNIT_PLAYER);
        // This question takes no boss argument, so for the boss it still says that 6 stays,
        // although the drop above removed it.
        EXPECT_EQ(StatesStaysOnDeath(unit, 6), c.type == UNIT_MONSTER);
    }
    EXPECT_TRUE(StatesStaysOnDeath(nullptr, 5));
}

TEST_F(UnitStates, ChargeStatesDropTogether)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    for (std::int32_t s : {3, 8, 40})
        StatesSetUnitState(player, s, 1);
    EXPECT_TRUE(StatesHasPgsvState(player));
    StatesClearChanged(player);
    StatesDropPgsvStates(player);
    EXPECT_FALSE(StatesHasPgsvState(player));
    EXPECT_TRUE(StatesHasState(player, 3));
    // Exact equality also proves that state 3, bit 3 of this word, got no mark. State 8 is bit 8
    // here, and 40 is the same bit one word up.
    EXPECT_EQ(changedWord(player, 0), 1u << 8);
    EXPECT_EQ(changedWord(player, 1), 1u << 8);
}

TEST_F(UnitStates, FlagQuestions)
{
    Unit* monster = units_.make(UNIT_MONSTER, 1);
    EXPECT_FALSE(StatesHasAuraState(monster));
    StatesSetUnitState(monster, 40, 1);
    EXPECT_TRUE(StatesHasAuraState(monster));
    EXPECT_TRUE(StatesHasExpState(monster));
    EXPECT_FALSE(StatesHasHideState(monster));
    EXPECT_FALSE(StatesHasFlagState(monster, 40));
    // These questions take a state id and no unit, so they are answered from the table row alone;
    // state 4 is not even set here.
    EXPECT_TRUE(StatesIsAura(40) && StatesIsCurable(40) && StatesIsExp(40));
    EXPECT_TRUE(StatesIsCurse(4));
    EXPECT_FALSE(StatesIsCurse(40) || StatesIsAura(kStateRows) || StatesIsAura(-1));
}

TEST_F(UnitStates, SidesComeFromTheAlignmentList)
{
    Unit* a = units_.make(UNIT_MONSTER, 1);
    Unit* b = units_.make(UNIT_MONSTER, 2);
    Unit* object = units_.make(UNIT_OBJECT, 3);
    // A unit's side is stat 172 in a list of its own, tagged STATE_ALIGNMENT. Units without that
    // list read a default: 0 for monsters, 2 for objects.
    const auto side = [](Unit* unit, std::int32_t value)
    {
        StatList* list = StatsAllocList(0, 0, 0, unit->unitType, unit->unitId);
        StatsSetState(list, STATE_ALIGNMENT);
        StatsSetStatInList(list, 172, value, 0);
        StatsAddListToUnit(unit, list, 1);
    };
    EXPECT_TRUE(UnitsIsSameSide(a, b)) << "both 0";
    EXPECT_EQ(StatsGetUnitAlignment(object), 2);
    side(a, 2);
    EXPECT_TRUE(UnitsIsSameSide(a, object));
    EXPECT_FALSE(UnitsIsSameSide(a, b));
    side(b, 1);
    Unit* c = units_.make(UNIT_PLAYER, 4);
    side(c, 1);
    // Both units hold 1, yet equal values do not make them allies here, while 0 with 0 and 2 with
    // 2 did. A unit is still on its own side.
    EXPECT_FALSE(UnitsIsSameSide(b, c));
    EXPECT_TRUE(UnitsIsSameSide(b, b));
    EXPECT_FALSE(UnitsIsSameSide(b, nullptr));
}
