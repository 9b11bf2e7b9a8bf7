// The hireling panel's figures: a resistance against its cap and the difficulty, and the damage
// range of the weapon with its bonuses, each with its colour.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "gameui/inventory/hireling_figures.h"

TEST(HirelingFigures, ResistancesAgainstTheirCapAndTheDifficulty)
{
    const struct
    {
        std::int32_t stat, cap;
        bool expansion;
        std::uint32_t difficulty;
        std::int32_t penalty;
        bool blue, red;
        std::int32_t shown;
        int colour;
    } cases[] = {
        {80, 0, false, 0, 0, false, false, 75, 4},       // at the cap: the cap in colour 4
        {-120, 0, false, 0, 0, false, false, -100, 1},   // never below -100, negative in colour 1
        {40, 0, false, 1, 0, false, false, 20, 0},       // classic difficulty 1 takes 20
        {40, 0, false, 2, 0, false, false, -10, 1},      // and 2 takes 50
        {60, 10, true, 2, -40, false, false, 20, 0},     // the expansion's own penalty instead
        {60, 10, true, 2, -40, true, false, 20, 3},      // the element's blue state
        {60, 10, true, 2, -40, true, true, 20, 1},       // red wins
        {100, 30, false, 0, 0, false, false, 95, 4},     // a cap never above 95
        {INT32_MAX, 0, true, 0, 0, false, false, 75, 4}, // a host's extreme value stays a number
        {INT32_MIN, 0, true, 0, -100, false, false, -100, 1},
    };
    for (const auto& c : cases)
    {
        const HirelingFigure f =
            HirelingResistance(c.stat, c.cap, c.expansion, c.difficulty, c.penalty, c.blue, c.red, 0);
        EXPECT_EQ(f.low, c.shown) << c.stat << " difficulty " << c.difficulty;
        EXPECT_EQ(f.colour, c.colour) << c.stat << " difficulty " << c.difficulty;
    }
}

TEST(HirelingFigures, TheDamageRangeOfTheWeaponWithItsBonuses)
{
    using Stats = std::map<std::int32_t, std::int32_t>;
    const auto read = [](const void* c, std::int32_t n)
    {
        const Stats& s = *static_cast<const Stats*>(c);
        const auto it = s.find(n);
        return it == s.end() ? 0 : it->second;
    };
    HirelingWeapon none;
    HirelingWeapon twoHanded;
    twoHanded.present = twoHanded.twoHanded = true;
    twoHanded.min = 5, twoHanded.max = 10, twoHanded.strBonus = 50, twoHanded.flat = 3;
    const struct
    {
        const char* what;
        std::uint32_t cls;
        Stats stats;
        HirelingWeapon weapon;
        std::int32_t low, high;
        int colour;
    } cases[] = {
        {"a bowman counts dexterity", 271, {{21, 2}, {22, 6}, {2, 50}, {0, 90}}, none, 3, 9, 0},
        {"the others strength", 338, {{21, 2}, {22, 6}, {0, 20}, {2, 90}}, none, 2, 7, 0},
        {"two hands swap the damage", 560, {{21, 5}, {22, 10}, {23, 8}, {24, 20}, {0, 100}}, twoHanded, 15, 33, 0},
        {"enhanced damage shows blue", 338, {{21, 10}, {22, 10}, {18, 20}}, none, 12, 10, 3},
        {"fire adds and colours", 338, {{21, 2}, {22, 6}, {48, 5}, {49, 10}}, none, 7, 16, 1},
        {"poison over its length", 338, {{57, 256}, {58, 512}, {59, 75}, {326, 1}}, none, 75, 150, 2},
        {"a bonus of -90 or less is 10%", 338, {{21, 100}, {22, 100}, {25, -95}}, none, 10, 10, 1},
    };
    for (const auto& c : cases)
    {
        const HirelingFigure f = HirelingDamageRange(read, &c.stats, c.cls, c.weapon, 0);
        EXPECT_EQ(f.low, c.low) << c.what;
        EXPECT_EQ(f.high, c.high) << c.what;
        EXPECT_EQ(f.colour, c.colour) << c.what;
    }
}
