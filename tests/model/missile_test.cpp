// The missile data record, and missile damage and formulas on a hand-made missile table
// (formula cells compiled by the table's own compiler) and on the sample set's missiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model_tables.h"
#include "model_units.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "util/mem.h"

namespace
{
// Level brackets as the skill code sums them: levels 2-8, 9-16, 17-22, 23-28, 29 on.
std::int32_t Brackets(std::int32_t level, const std::int32_t b[5])
{
    // Last level of each bracket. The huge final entry keeps the search in Brackets from running
    // past the array.
    static constexpr int kLast[5] = {8, 16, 22, 28, 1 << 30};
    std::int32_t sum = 0;
    // Level 1 adds nothing, so counting starts at 2. With rates 1 to 5, level 10 gives 7 * 1 + 2 *
    // 2 = 11.
    for (std::int32_t l = 2; l <= level; ++l)
    {
        int i = 0;
        while (l > kLast[i])
            ++i;
        sum += b[i];
    }
    return sum;
}

// "cN" names missile calc code N.
int CodeName(const char* name, int* isConstant, int, int)
{
    *isConstant = 0;
    // "c24" yields code 24, and a name that does not start with c yields -1.
    return name[0] == 'c' ? std::atoi(name + 1) : -1;
}

std::int32_t Formula(const char* text)
{
    // The compiled code goes into the missile table's own buffer. The returned value is what a
    // row's calc cell holds and what MissileEvalCalc takes, with -1 standing for no formula.
    return DataTblsCompileFormula(text, DataTblsGetMissilesCode(), DataTblsMissileCalcFunction, nullptr, CodeName);
}

// The values are row indexes into the table SetUp builds, so the order here and the size of that
// array must stay in step. Classes 77 and 99, used below, lie outside it on purpose.
enum Class
{
    PLAIN = 0,    // MinDamage 2, HitShift 8
    BRACKETS = 1, // brackets and a percentage calc
    PARAMS = 2,   // every parameter column, range and level range
    SOURCE = 3,   // half the shooter's damage, cold element, holy bits
    LOOP = 4,     // a damage percentage that asks for its own damage
    COLLIDE = 5,  // remembers the last unit hit
};

// Fixture that puts six hand-made missile rows on top of the base stat tables and hands out
// missiles of those classes. It remembers each missile it makes, because their missile data has to
// be freed before the units themselves go.
class Missiles : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        loadTables({});
        MissilesRecord rows[6]{};
        for (MissilesRecord& r : rows)
        {
            // The rows start zeroed, but 0 is a valid formula position, so cells without a formula
            // need an explicit -1.
            r.nDmgSymPerCalc = r.nElemDmgSymPerCalc = -1;
            r.wSkill = 0xFFFF;
        }
        rows[PLAIN].nMinDamage = 2;
        rows[PLAIN].nHitShift = 8;
        rows[BRACKETS].nMinDamage = 10;
        rows[BRACKETS].nMaxDamage = 20;
        // Minimum damage grows by 1 to 5 per level across the brackets and maximum elemental
        // damage by 2 to 10, so a mix-up of the two columns changes the sums.
        for (int i = 0; i < 5; ++i)
            rows[BRACKETS].nMinLevDam[i] = i + 1, rows[BRACKETS].nMaxElemLev[i] = 2 * (i + 1);
        rows[BRACKETS].nElemMax = 3;
        rows[BRACKETS].nElemLen = 10;
        // Length has three brackets, not five; at level 17 it is 10 + 7 * 1 + 8 * 2 + 1 * 3 = 36.
        rows[BRACKETS].nElemLevLen[0] = 1, rows[BRACKETS].nElemLevLen[1] = 2, rows[BRACKETS].nElemLevLen[2] = 3;
        FillParams(rows[PARAMS]);
        // Source damage is counted in 128ths, so 64 passes on half.
        rows[SOURCE].nSrcDamage = 64;
        rows[SOURCE].nMinDamage = 1;
        rows[SOURCE].nMaxDamage = 2;
        rows[SOURCE].nHitShift = 8;
        rows[SOURCE].nElemType = 4;
        rows[SOURCE].nElemMin = 3;
        rows[SOURCE].nElemMax = 5;
        rows[SOURCE].nElemLen = 25;
        rows[SOURCE].nHoly = 0x4;
        rows[COLLIDE].wFlags = MISSILES_FLAG_LAST_COLLIDE;
        ASSERT_TRUE(DataTblsSetMissilesRows(rows, sizeof rows));
        // Formula cells after the rows are in: the rows point at them.
        auto* table = const_cast<MissilesRecord*>(DataTblsGetMissilesRows());
        table[BRACKETS].nDmgSymPerCalc = Formula("50");
        // Code 24 reads the class's minimum damage, which in turn evaluates this formula, so the
        // row refers to itself.
        table[LOOP].nDmgSymPerCalc = Formula("c24 + 1");
        ASSERT_GE(table[BRACKETS].nDmgSymPerCalc, 0);
    }
    void TearDown() override
    {
        // Missile data goes first, while the units still exist; units_ frees those later, when the
        // fixture object is destroyed. The missile table is dropped before the base tables.
        for (Unit* missile : missiles_)
            MissileFreeData(missile);
        DataTblsFreeMissiles();
        ModelTables::TearDown();
    }
    static void FillParams(MissilesRecord& r)
    {
        // Each column gets its own range of ten, so a calc code that reads the wrong column or
        // index returns a visibly wrong number.
        for (int i = 0; i < 5; ++i)
            r.nParam[i] = 10 + i, r.nCltParam[i] = 20 + i;
        // Replaces the 11 from the loop. Parameters 0 and 1 also act as the lower and upper bound
        // of code 30, which needs a wide gap: 10 at the bottom and 60 at the top.
        r.nParam[1] = 60;
        for (int i = 0; i < 3; ++i)
            r.nSrvHitParam[i] = 30 + i, r.nCltHitParam[i] = 40 + i;
        r.nDmgParam[0] = 50, r.nDmgParam[1] = 51;
        r.nRange = 20, r.nLevRange = 5;
        r.nMinDamage = 3, r.nMaxDamage = 7, r.nHitShift = 8;
    }
    Unit* missile(std::uint32_t classId, std::int32_t level = 1)
    {
        // Ids count up from 100, which keeps missiles apart from the small ids the tests give to
        // other units.
        Unit* m = units_.make(UNIT_MISSILE, 100 + static_cast<std::uint32_t>(missiles_.size()), classId);
        MissileAllocData(m);
        MissileSetLevel(m, level);
        // A fixed seed makes the random draws of a formula repeatable.
        SeedInitLow(&m->seed, 77);
        missiles_.push_back(m);
        return m;
    }
    ModelUnits units_;
    std::vector<Unit*> missiles_;
};

TEST_F(Missiles, DamageOfAClassByLevel)
{
    // PLAIN has no level rates, so each level gives 2 << 8 = 512.
    for (int level : {1, 10, 30})
        EXPECT_EQ(MissileGetMinDamage(nullptr, nullptr, PLAIN, level), 512) << level;
    // 10 + (7 + 16 + 18 + 24 + 10) brackets at level 30, then 50 percent on top.
    EXPECT_EQ(MissileGetMinDamage(nullptr, nullptr, BRACKETS, 30), 85 + 42);
    EXPECT_EQ(MissileGetMinDamage(nullptr, nullptr, BRACKETS, 1), 15);
    // The skill code's bracket sum against a level-by-level count, past every bracket edge.
    const std::int32_t lev[5] = {1, 2, 3, 4, 5};
    for (int level = 1; level <= 40; ++level)
    {
        const std::int32_t base = 10 + Brackets(level, lev);
        // The 50 percent is added with integer division: at level 2 the base is 11 and the result
        // 11 + 5 = 16.
        EXPECT_EQ(MissileGetMinDamage(nullptr, nullptr, BRACKETS, level), base + base / 2) << level;
    }
    EXPECT_EQ(MissileGetElemMaxDamage(nullptr, nullptr, BRACKETS, 9), 3 + 7 * 2 + 4);
    EXPECT_EQ(MissileGetElemLength(nullptr, nullptr, BRACKETS, 17), 10 + 7 + 16 + 3);
    // Level 0 without a missile to supply a level gives the bare base, the same as level 1 would.
    EXPECT_EQ(MissileGetElemLength(nullptr, nullptr, BRACKETS, 0), 10);
    EXPECT_EQ(MissileGetElemLength(nullptr, nullptr, BRACKETS, 8), 17);
    // A missile's own class and level stand in for a negative class and a level below 1.
    Unit* m = missile(BRACKETS, 30);
    EXPECT_EQ(MissileGetMinDamage(m, nullptr, -1, 0), 127);
    // A unit that is not a missile gives 0 even when class and level are valid.
    EXPECT_EQ(MissileGetMinDamage(units_.make(UNIT_MONSTER, 5), nullptr, BRACKETS, 30), 0);
    EXPECT_EQ(MissileGetMinDamage(nullptr, nullptr, 99, 3), 0);
    EXPECT_EQ(MissileGetElemLength(nullptr, nullptr, -1, 3), 0);
    // A table whose damage formula asks for that damage again is cut off, not followed.
    EXPECT_GE(MissileGetMinDamage(nullptr, nullptr, LOOP, 3), 0);
}

TEST_F(Missiles, CalcCodesOnATableOfLevels)
{
    // Expected values follow from FillParams. Code 28 is range plus level times level range, 20 +
    // 3 * 5 = 35, while the linear codes count from level 1: code 29 at level 14 is 10 + 13 * 60 =
    // 790. Codes 26 and 27 are the damages of 24 and 25 after the hit shift, 3 << 8 = 768 and 7 <<
    // 8 = 1792. Codes outside the known range, such as 43 and -1, give 0.
    struct Case
    {
        std::int32_t code, level, want;
    } cases[] = {
        {0, 1, 10},   {1, 1, 60},    {4, 1, 14},   {5, 1, 20},    {9, 1, 24},  {10, 1, 30},
        {12, 1, 32},  {13, 1, 40},   {15, 1, 42},  {16, 1, 50},   {17, 1, 51}, {18, 1, 0},
        {24, 5, 3},   {25, 5, 7},    {26, 5, 768}, {27, 5, 1792}, {28, 3, 35}, {29, 14, 790},
        {30, 14, 48}, {30, 100, 60}, {31, 2, 25},  {33, 3, 62},   {35, 1, 22}, {37, 2, 61},
        {39, 1, 40},  {41, 3, 152},  {42, 0, 50},  {43, 1, 0},    {-1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissileGetCalcParam(nullptr, nullptr, c.code, PARAMS, c.level), c.want)
            << "code " << c.code << " level " << c.level;
    EXPECT_EQ(MissileGetCalcParam(nullptr, nullptr, 0, -1, 1), 0);
    EXPECT_EQ(MissileGetCalcParam(units_.make(UNIT_ITEM, 6), nullptr, 0, PARAMS, 1), 0);
}

TEST_F(Missiles, CalcFunctionsDrawFromTheMissilesSeed)
{
    Unit* m = missile(PARAMS, 3);
    // Passing -1 for class and level makes the evaluation take both from the missile.
    auto eval = [&](const char* text) { return MissileEvalCalc(m, nullptr, Formula(text), -1, -1); };
    EXPECT_EQ(eval("c28"), 35); // the missile's own class and level
    EXPECT_EQ(eval("min(c0, c5) + max(c0, c5)"), 30);
    const Seed before = m->seed;
    EXPECT_EQ(eval("rand(4, 4)"), 4);
    EXPECT_EQ(std::memcmp(&before, &m->seed, sizeof before), 0) << "no draw for an empty range";
    // A range whose size is a power of two is reduced with a mask, other sizes with a remainder,
    // so one of each is tried.
    for (const auto& [text, mod] : {std::pair{"rand(0, 7)", 8u}, std::pair{"rand(0, 9)", 10u}})
    {
        // Stepping a copy predicts the draw. It must be taken before eval, which advances the
        // missile's own seed.
        Seed copy = m->seed;
        const std::uint32_t r = SeedStep(&copy);
        EXPECT_EQ(static_cast<std::uint32_t>(eval(text)), mod == 8 ? (r & 7) : r % 10) << text;
    }
    // Without a missile there is no seed to draw from, so the result is 0.
    EXPECT_EQ(MissileEvalCalc(nullptr, nullptr, Formula("rand(0, 9)"), PARAMS, 1), 0);
    EXPECT_EQ(eval("skill(3, 1)"), 0) << "no skills known";
    EXPECT_EQ(MissileEvalCalc(m, nullptr, 1 << 20, -1, -1), 0) << "a calc beyond the buffer";
    EXPECT_EQ(MissileEvalCalc(m, nullptr, -1, -1, -1), 0);
}

TEST_F(Missiles, DamageRecordTakesHalfTheShootersDamage)
{
    Unit* shooter = units_.make(UNIT_MONSTER, 1);
    StatsSetUnitStat(shooter, 21, 10, 0);
    StatsSetUnitStat(shooter, 22, 20, 0);
    StatsSetUnitStat(shooter, 48, 4, 0);  // fire minimum, 8.8 after the shift, then halved
    StatsSetUnitStat(shooter, 121, 7, 0); // carried whole
    StatsSetUnitStat(shooter, 103, 1, 0);
    // Far below the floor, so the record must show -90 instead.
    StatsSetUnitStat(shooter, 25, -300, 0);
    Unit* m = missile(SOURCE, 2);
    MissileDamage r;
    MissileCalcDamage(&r, shooter, nullptr, m, 2);
    EXPECT_EQ(r.word[0] & 0xFF, MISSILE_DAMAGE_SOURCE);
    EXPECT_EQ(r.word[0] & 0x700, 0x400 | MISSILE_DAMAGE_HOLY1) << "the row's holy bits and the shooter's";
    // The shooter's 10 is shifted and halved, (10 << 8) / 2 = 1280, and the row's own minimum is
    // then added in full, giving 1536.
    EXPECT_EQ(r.word[1], 1280 + (1 << 8));
    EXPECT_EQ(r.word[2], 2560 + (2 << 8));
    EXPECT_EQ(r.word[3], (4 << 8) * 64 / 128);
    // Unlike the row's physical damage, its elemental damage is scaled by the source share too:
    // 768 becomes 384. The length below is cut the same way, 25 * 64 / 128 = 12.
    EXPECT_EQ(r.word[9], (3 << 8) * 64 / 128) << "cold minimum, scaled";
    EXPECT_EQ(r.word[10], (5 << 8) * 64 / 128);
    EXPECT_EQ(r.word[11], 25 * 64 / 128) << "the length word of its slot";
    EXPECT_EQ(r.word[26], 7);
    EXPECT_EQ(r.word[29], -90) << "the to-hit floor";

    // Copies the record onto the missile as stats, stores the level passed in as stat 12 and
    // raises flag bit 0.
    MissileSetDamageStats(shooter, m, &r, 2);
    EXPECT_EQ(MissileGetFlags(m) & 1u, 1u);
    EXPECT_EQ(StatsGetUnitStat(m, 12, 0), 2);
    EXPECT_EQ(StatsGetUnitStat(m, 21, 0), r.word[1]);
    EXPECT_EQ(StatsGetUnitStat(m, 56, 0), r.word[11]);
    EXPECT_EQ(StatsGetUnitStat(m, 25, 0), -90);
    EXPECT_EQ(StatsGetUnitStat(m, 103, 0), 1);
    EXPECT_EQ(StatsGetUnitStat(m, 104, 0), 0);

    // Without source damage the shooter's stats play no part; nothing at all for a bad class.
    MissileCalcDamage(&r, shooter, nullptr, missile(PLAIN, 4), 4);
    EXPECT_EQ(r.word[1], 512);
    EXPECT_EQ(r.word[29], 0);
    // r still holds the previous result, so the zeros show that a class outside the table clears
    // the whole record.
    MissileCalcDamage(&r, shooter, nullptr, missile(77), 4);
    for (std::int32_t w : r.word)
        EXPECT_EQ(w, 0);
}

TEST_F(Missiles, DataRecordClampsAndIgnoresOtherUnits)
{
    Unit* m = missile(COLLIDE);
    EXPECT_EQ(MissileGetLevel(m), 1);
    MissileSetLevel(m, 0);
    // All bits set is the initial value, meaning no unit has been hit yet.
    EXPECT_EQ(static_cast<const MissileData*>(m->typeData)->lastHitId, 0xFFFFFFFFu);
    // Joining the values with OR checks them together: the result is 0 only if each of them is 0.
    EXPECT_EQ(MissileGetFlags(m) | MissileGetSkill(m) | MissileGetTotalFrames(m) | MissileGetValue6(m), 0u);
    // Skill is held to 0 to 32767, whereas the total frame count below may go negative, down to
    // -32768.
    MissileSetSkill(m, 40000);
    EXPECT_EQ(MissileGetSkill(m), 32767);
    MissileSetSkill(m, -5);
    EXPECT_EQ(MissileGetSkill(m), 0);
    MissileSetTotalFrames(m, 70000);
    EXPECT_EQ(MissileGetTotalFrames(m), 32767);
    MissileSetTotalFrames(m, -40000);
    EXPECT_EQ(MissileGetTotalFrames(m), -32768);
    MissileSetTotalFrames(m, 30);
    MissileSetCurrentFrame(m, 12);
    // Elapsed frames are total minus current, 30 - 12, so the current frame counts down.
    EXPECT_EQ(MissileGetElapsedFrames(m), 18);
    // The value is read back as a signed 16-bit number, so 0xFFFE becomes -2.
    MissileSetValue4(m, 0xFFFE);
    EXPECT_EQ(MissileGetValue4(m), -2);
    MissileSetAnimSpeed(m, 99999);
    EXPECT_EQ(m->animSpeed, 32767);

    Unit* target = units_.make(UNIT_MONSTER, 9);
    MissileSetLastHitUnit(m, target);
    EXPECT_EQ(MissileIsLastHitUnit(m, target), 1);
    MissileSetLastHitUnit(m, nullptr);
    EXPECT_EQ(MissileIsLastHitUnit(m, target), 0);
    Unit* plain = missile(PLAIN);
    // PLAIN lacks the last-collide flag, so setting the unit has no effect here.
    MissileSetLastHitUnit(plain, target);
    EXPECT_EQ(MissileIsLastHitUnit(plain, target), 0) << "only classes that remember";

    // On a unit that is not a missile the getters return a neutral value, which is -1 for this one
    // and 0 for those that follow.
    EXPECT_EQ(MissileGetValue4(target), -1);
    EXPECT_EQ(MissileGetLevel(target) | MissileGetSkill(target) | MissileGetElapsedFrames(target), 0);
    EXPECT_EQ(MissileGetClassId(target), 0u);
    EXPECT_EQ(MissileGetElemType(-3), 0);

    // The stream's buffer and record go back to the pool once.
    auto* stream = static_cast<MissileStream*>(POOL_ALLOC(0, sizeof(MissileStream), 0));
    // The stream owns this buffer, so freeing the stream returns both blocks. The missile's
    // pointer is cleared as well, which makes the second MissileFreeStream harmless.
    stream->buffer = POOL_ALLOC(0, 16, 0);
    MissileSetStream(m, stream);
    MissileFreeStream(m);
    MissileFreeStream(m);
    EXPECT_EQ(MissileGetStream(m), nullptr);
}
} // namespace
