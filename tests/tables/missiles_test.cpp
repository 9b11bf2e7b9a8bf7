// The missile table compiled from a small text table: every column lands at its byte
// offset, links resolve through the indexes handed in, formulas compile into the code
// buffer and run, collision types are clamped, and bad input is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tables/missiles.h"
#include "tables/table_folder.h"
#include "util/formula.h"
#include "util/mem.h"

namespace
{
using Rows = std::vector<std::vector<std::string>>;


// The text goes into a writable MEM_ALLOC block one byte longer than itself. The size passed on
// leaves that spare byte out, so the compile sees just the characters of the table.
bool sCompile(const std::string& text)
{
    // Rounding up by one also keeps the request above zero bytes when the text is empty.
    char* buffer = static_cast<char*>(MEM_ALLOC(text.size() + 1, 0));
    std::memcpy(buffer, text.data(), text.size());
    return DataTblsCompileMissilesText(buffer, static_cast<std::uint32_t>(text.size()));
}

// Puts the value together byte by byte, lowest first, so a check rests on file offsets alone and
// not on the record's field names or on alignment. With width 2 the bytes FE FF read as -2 when
// signed and as 65534 when unsigned.
std::int64_t sRead(const MissilesRecord* record, std::size_t offset, int width, bool isSigned)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(record) + offset;
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    // Widening the unsigned 32-bit value keeps it positive, so an unresolved 2-byte link compares
    // equal to 0xFFFF and not to -1.
    if (!isSigned)
        return v;
    if (width == 1)
        return static_cast<std::int8_t>(v);
    if (width == 2)
        return static_cast<std::int16_t>(v);
    // The cast to a signed 32-bit type has to come before the widening to 64 bits: without it the
    // bytes of -1 would come back as 4294967295.
    return static_cast<std::int32_t>(v);
}

// The link tables the columns look up, and the missile table freed around each test.
struct MissilesFixture : ::testing::Test
{
    // The indexes are created by member initialisers, so they exist before SetUp fills them.
    // Googletest builds a new fixture object for each test, so no test sees names added by
    // another.
    ExcelIndex* sounds = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* overlays = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* elemTypes = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* skillNames = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* skillCalc = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* missCalc = ExcelCreateIndex(__FILE__, __LINE__);

    // The order of the names is part of the tests: a link is expected to hold the position at
    // which its name was added, so whoosh is 1, ltng is 2 and firebolt is 2. Inserting a name
    // ahead of another changes the numbers expected further down.
    void SetUp() override
    {
        DataTblsFreeMissiles();
        for (const char* name : {"snd0", "whoosh", "boom"})
            ExcelCodeIndexAdd(sounds, name);
        for (const char* name : {"ov0", "glow"})
            ExcelCodeIndexAdd(overlays, name);
        for (const char* code : {"phy", "fire", "ltng", "cold"})
            ExcelIndexAdd(elemTypes, ExcelMakeCode(code));
        for (const char* name : {"attack", "kick", "firebolt"})
            ExcelCodeIndexAdd(skillNames, name);
        for (const char* code : {"ln12", "ln34", "clc1"})
            ExcelIndexAdd(skillCalc, ExcelMakeCode(code));
        // The codes ln12 and ln34 sit at 1 and 2 here but at 0 and 1 in the skill codes above. A
        // lookup in the wrong index therefore gives a different number instead of passing by luck.
        for (const char* code : {"min", "ln12", "ln34"})
            ExcelIndexAdd(missCalc, ExcelMakeCode(code));
        // The last member is the code buffer. It is null here, and FormulasGoToAHandedInCodeBuffer
        // shows the other case, where the formulas go to a buffer the caller hands in.
        MissilesLinks links{sounds, overlays, elemTypes, skillNames, skillCalc, missCalc, nullptr};
        DataTblsSetMissilesLinks(&links);
    }
    void TearDown() override
    {
        // The table goes first, then the links, and the indexes last, so no index is freed while
        // the links still point at it.
        DataTblsFreeMissiles();
        DataTblsSetMissilesLinks(nullptr);
        for (ExcelIndex* index : {sounds, overlays, elemTypes, skillNames, skillCalc, missCalc})
            ExcelFreeIndex(index);
    }
};

// Offsets and widths as the compiled file lays them out, written out independently of the
// column definitions; each column gets its own value so a swapped pair shows.
struct Plain
{
    // Header text of the column, also printed when its check fails.
    const char* column;
    std::size_t offset;
    // Size in bytes: 1, 2 or 4. It picks both the range of the test value and the number of bytes
    // read back.
    int width;
    // Chooses sign extension in sRead. Where it is false, the expected value is cut to the field's
    // width before comparing.
    bool isSigned;
};
// A column's position in this array decides its test value, and the same position is used for
// writing the cell and for checking it, so rows can be added or moved freely. The limit is the
// one-byte range: they get position + 101, which is 199 for the last of the 99 rows and must not
// pass 255.
const Plain kPlain[] = {
    {"pCltDoFunc", 8, 2, false},      {"pCltHitFunc", 10, 2, false},    {"pSrvDoFunc", 12, 2, false},
    {"pSrvHitFunc", 14, 2, false},    {"pSrvDmgFunc", 16, 2, false},    {"Param1", 56, 4, true},
    {"Param2", 60, 4, true},          {"Param3", 64, 4, true},          {"Param4", 68, 4, true},
    {"Param5", 72, 4, true},          {"sHitPar1", 76, 4, true},        {"sHitPar2", 80, 4, true},
    {"sHitPar3", 84, 4, true},        {"CltParam1", 88, 4, true},       {"CltParam2", 92, 4, true},
    {"CltParam3", 96, 4, true},       {"CltParam4", 100, 4, true},      {"CltParam5", 104, 4, true},
    {"cHitPar1", 108, 4, true},       {"cHitPar2", 112, 4, true},       {"cHitPar3", 116, 4, true},
    {"dParam1", 120, 4, true},        {"dParam2", 124, 4, true},        {"HitClass", 148, 1, false},
    {"Range", 150, 2, true},          {"LevRange", 152, 2, true},       {"Vel", 154, 1, false},
    {"VelLev", 155, 1, false},        {"MaxVel", 156, 1, false},        {"Accel", 158, 2, true},
    {"animrate", 160, 2, true},       {"xoffset", 162, 2, true},        {"yoffset", 164, 2, true},
    {"zoffset", 166, 2, true},        {"HitFlags", 168, 4, false},      {"ResultFlags", 172, 2, true},
    {"KnockBack", 174, 1, false},     {"MinDamage", 176, 4, true},      {"MaxDamage", 180, 4, true},
    {"MinLevDam1", 184, 4, true},     {"MinLevDam2", 188, 4, true},     {"MinLevDam3", 192, 4, true},
    {"MinLevDam4", 196, 4, true},     {"MinLevDam5", 200, 4, true},     {"MaxLevDam1", 204, 4, true},
    {"MaxLevDam2", 208, 4, true},     {"MaxLevDam3", 212, 4, true},     {"MaxLevDam4", 216, 4, true},
    {"MaxLevDam5", 220, 4, true},     {"EMin", 232, 4, true},           {"EMax", 236, 4, true},
    {"MinELev1", 240, 4, true},       {"MinELev2", 244, 4, true},       {"MinELev3", 248, 4, true},
    {"MinELev4", 252, 4, true},       {"MinELev5", 256, 4, true},       {"MaxELev1", 260, 4, true},
    {"MaxELev2", 264, 4, true},       {"MaxELev3", 268, 4, true},       {"MaxELev4", 272, 4, true},
    {"MaxELev5", 276, 4, true},       {"ELen", 284, 4, true},           {"ELevLen1", 288, 4, true},
    {"ELevLen2", 292, 4, true},       {"ELevLen3", 296, 4, true},       {"CltSrcTown", 300, 1, false},
    {"SrcDamage", 301, 1, false},     {"SrcMissDmg", 302, 1, false},    {"Holy", 303, 1, false},
    {"Light", 304, 1, false},         {"Flicker", 305, 1, false},       {"Red", 306, 1, false},
    {"Green", 307, 1, false},         {"Blue", 308, 1, false},          {"InitSteps", 309, 1, false},
    {"Activate", 310, 1, false},      {"LoopAnim", 311, 1, false},      {"AnimLen", 376, 1, false},
    {"RandStart", 380, 4, true},      {"SubLoop", 384, 1, false},       {"SubStart", 385, 1, false},
    {"SubStop", 386, 1, false},       {"Collision", 388, 1, false},     {"ClientCol", 389, 1, false},
    {"CollideKill", 390, 1, false},   {"CollideFriend", 391, 1, false}, {"NextHit", 392, 1, false},
    {"NextDelay", 393, 1, false},     {"Size", 394, 1, false},          {"ToHit", 395, 1, false},
    {"AlwaysExplode", 396, 1, false}, {"Trans", 397, 1, false},         {"Qty", 398, 1, false},
    {"SpecialSetup", 400, 4, true},   {"HitShift", 406, 1, false},      {"DamageRate", 412, 4, true},
    {"NumDirections", 416, 1, false}, {"AnimSpeed", 417, 1, false},     {"LocalBlood", 418, 1, false},
};

std::int64_t sValueFor(std::size_t i, int width)
{
    // Distinct per column, and past 16 bits for the 4-byte fields so truncation shows.
    std::int64_t v = static_cast<std::int64_t>(i) + 1;
    // The subtractions give some columns negative values, which tests signed reading. For
    // pCltDoFunc, position 0 and width 2, this is 1 * 301 - 1000 = -699, which its unsigned field
    // holds as 64837.
    return width == 4 ? v * 70001 - 3500000 : width == 2 ? v * 301 - 1000 : v + 100;
}

TEST_F(MissilesFixture, EveryColumnLandsAtItsOffset)
{
    // Header and values grow side by side, so cell n of the data row always belongs to column n.
    // The name comes first and makes FireBolt row 0.
    std::vector<std::string> header{"Missile"};
    std::vector<std::string> values{"FireBolt"};
    for (std::size_t i = 0; i < std::size(kPlain); ++i)
    {
        header.push_back(kPlain[i].column);
        values.push_back(std::to_string(sValueFor(i, kPlain[i].width)));
    }
    // Neighbouring missile links mostly alternate between FireBolt, row 0, and Spark, row 1, so
    // two swapped offsets show up. The mixed case of BOOM, the unknown name and the empty cell
    // each try another path of the lookup.
    const char* links[][2] = {
        {"TravelSound", "whoosh"},
        {"HitSound", "BOOM"},
        {"ExplosionMissile", "Spark"},
        {"SubMissile1", "FireBolt"},
        {"SubMissile2", "Spark"},
        {"SubMissile3", "nothing"},
        {"CltSubMissile1", "Spark"},
        {"CltSubMissile2", ""},
        {"CltSubMissile3", "FireBolt"},
        {"HitSubMissile1", "Spark"},
        {"HitSubMissile2", "FireBolt"},
        {"HitSubMissile3", "Spark"},
        {"HitSubMissile4", "FireBolt"},
        {"CltHitSubMissile1", "FireBolt"},
        {"CltHitSubMissile2", "Spark"},
        {"CltHitSubMissile3", "FireBolt"},
        {"CltHitSubMissile4", "Spark"},
        {"ProgSound", "snd0"},
        {"ProgOverlay", "glow"},
        {"EType", "ltng"},
        {"Skill", "firebolt"},
        {"CelFile", "FireBoltCel"},
        {"CollideType", "3"},
        {"Pierce", "1"},
        {"Town", "1"},
        {"MissileSkill", "1"},
        {"LastCollide", "0"},
    };
    for (const auto& link : links)
    {
        header.push_back(link[0]);
        values.push_back(link[1]);
    }
    // The second row only names itself, so its fields show what an empty cell reads as.
    std::vector<std::string> spark(header.size(), "");
    // Spark is row 1, and FireBolt's cells already name it although it comes later in the text.
    spark[0] = "Spark";
    ASSERT_TRUE(sCompile(TableTextOfRows({header, values, spark})));
    ASSERT_EQ(DataTblsGetMissilesCount(), 2);

    const MissilesRecord* r = DataTblsGetMissilesRecord(0);
    ASSERT_NE(r, nullptr);
    for (std::size_t i = 0; i < std::size(kPlain); ++i)
    {
        const Plain& p = kPlain[i];
        std::int64_t want = sValueFor(i, p.width);
        // Keeps the low bits that the field can hold, as sRead returns them. For a 2-byte column
        // -699 becomes 64837, and a 4-byte unsigned column wraps at 32 bits. The shift is done in
        // 64 bits because 8 * 4 would be too far for a 32-bit one.
        if (!p.isSigned)
            want &= (std::int64_t{1} << (8 * p.width)) - 1;
        EXPECT_EQ(sRead(r, p.offset, p.width, p.isSigned), want) << p.column;
    }
    EXPECT_EQ(sRead(r, 0, 2, false), 0);  // Missile: its own row
    EXPECT_EQ(sRead(r, 18, 2, false), 1); // whoosh
    EXPECT_EQ(sRead(r, 20, 2, false), 2); // boom, names ignore case
    EXPECT_EQ(sRead(r, 22, 2, false), 1); // Spark, a later row: names are all registered first
    EXPECT_EQ(sRead(r, 24, 2, false), 0);
    EXPECT_EQ(sRead(r, 26, 2, false), 1);
    EXPECT_EQ(sRead(r, 28, 2, false), 0xFFFF); // unknown name
    EXPECT_EQ(sRead(r, 30, 2, false), 1);
    EXPECT_EQ(sRead(r, 34, 2, false), 0);
    // Both groups hold four links of two bytes each, at 36 and at 44. The text gives them opposite
    // patterns, Spark first in one and FireBolt first in the other, so reading one group for the
    // other fails.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sRead(r, 36 + 2 * i, 2, false), i % 2 == 0 ? 1 : 0) << "HitSubMissile" << i + 1;
        EXPECT_EQ(sRead(r, 44 + 2 * i, 2, false), i % 2 == 0 ? 0 : 1) << "CltHitSubMissile" << i + 1;
    }
    EXPECT_EQ(sRead(r, 52, 2, false), 0);  // snd0
    EXPECT_EQ(sRead(r, 54, 2, false), 1);  // glow
    EXPECT_EQ(sRead(r, 228, 1, false), 2); // ltng
    EXPECT_EQ(sRead(r, 404, 2, false), 2); // firebolt
    EXPECT_STREQ(reinterpret_cast<const char*>(r) + 312, "FireBoltCel");
    EXPECT_EQ(sRead(r, 387, 1, false), 3);
    // The whole flag word is compared, so LastCollide, given as 0, must leave its bit clear and no
    // other bit may be set.
    EXPECT_EQ(sRead(r, 4, 2, false), MISSILES_FLAG_PIERCE | MISSILES_FLAG_TOWN | MISSILES_FLAG_MISSILE_SKILL);
    // An absent formula has to read as -1 and not 0, because 0 is a real position: the first
    // formula compiled starts the code buffer.
    for (std::size_t calc : {128u, 132u, 136u, 140u, 144u, 224u, 280u})
        EXPECT_EQ(sRead(r, calc, 4, true), -1) << "calc at " << calc; // absent columns

    // An empty link cell gives all bits set in the width of its field, 0xFFFF for two bytes and
    // 0xFF for one, while an empty number gives 0.
    const MissilesRecord* s = DataTblsGetMissilesRecord(1);
    EXPECT_EQ(s->wMissile, 1);
    EXPECT_EQ(s->wFlags, 0);
    EXPECT_EQ(s->wTravelSound, 0xFFFF);
    EXPECT_EQ(s->nElemType, 0xFF);
    EXPECT_EQ(s->nParam[0], 0);
    // The lookup by name ignores case as well, and a name that is not in the table gives -1, which
    // no row can have.
    EXPECT_EQ(DataTblsFindMissile("spark"), 1);
    EXPECT_EQ(DataTblsFindMissile("none"), -1);

    // The compiled rows, read back as the loader reads a compiled file, come back byte for byte.
    std::vector<std::uint8_t> image(2 * MISSILES_RECORD_SIZE);
    // The rows are copied out before the reload, because the pointer belongs to the table that the
    // next call replaces.
    std::memcpy(image.data(), DataTblsGetMissilesRows(), image.size());
    ASSERT_TRUE(DataTblsSetMissilesRows(image.data(), static_cast<std::uint32_t>(image.size())));
    ASSERT_EQ(DataTblsGetMissilesCount(), 2);
    EXPECT_EQ(std::memcmp(DataTblsGetMissilesRows(), image.data(), image.size()), 0);
}

// Collision types above 8 are stored as 8 and lower ones are kept. Velocity is Vel plus VelLev *
// level / 8 in whole numbers, and no less than 0.
TEST_F(MissilesFixture, CollideTypeClampsAndVelocityGrowsByEighths)
{
    ASSERT_TRUE(sCompile(TableTextOfRows({{"Missile", "CollideType", "Vel", "VelLev"},
                                          {"a", "200", "10", "3"},
                                          {"b", "8", "0", "0"},
                                          {"c", "9", "250", "255"},
                                          {"d", "0", "1", "1"}})));
    ASSERT_EQ(DataTblsGetMissilesCount(), 4);
    const std::uint8_t want[] = {8, 8, 8, 0};
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(DataTblsGetMissilesRecord(i)->nCollideType, want[i]) << i;

    struct Case
    {
        // Row of the missile, level passed in and the velocity expected back.
        std::int32_t row, level, velocity;
    };
    // For row 0, level 5 gives 10 + 3 * 5 / 8 = 11, as 15 / 8 is cut to 1; level -5 gives 10 - 1 =
    // 9. Multiplying first matters, since 3 / 8 alone would be 0. Row 2 reaches 250 + 3155 = 3405,
    // so the result is not held to the one-byte range of its columns. Row 3 at level -9 is 1 - 1 =
    // 0. Rows outside the table, such as 4, -1 and INT32_MIN, give 0.
    const Case cases[] = {
        {0, 5, 11},
        {0, -5, 9},
        {0, 0, 10},
        {0, 8, 13},
        {0, -1, 10}, // -3/8 truncates to 0
        {2, 99, 250 + 255 * 99 / 8},
        {3, -9, 0},
        {4, 5, 0},
        {-1, 5, 0},
        {INT32_MIN, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataTblsGetMissileVelocity(c.row, c.level), c.velocity) << c.row << " " << c.level;
}

// Functions as the evaluator sees them: min, max, rand, skill, miss, each of two arguments.
std::int32_t sMin(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a < b ? a : b; }
std::int32_t sMax(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a > b ? a : b; }
// Keeps both arguments visible in one number: 1008 can be read as a first argument of 1 and a
// second of 8, so swapped arguments would show.
std::int32_t sTag(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a * 1000 + b; }
// The added 7 tells a name looked up at run time from a constant put into the code: id 1 evaluates
// to 8, while the constant 1 stays 1.
std::int32_t sNameValue(std::int32_t id, void*) { return 7 + id; }

// Runs the formula that starts at the given offset. The plain EXPECT is followed by its own return
// because the fatal ASSERT macros can't be used in a function that returns a value.
std::int32_t sRun(std::int32_t offset)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetMissileCalcCode(offset, &length);
    EXPECT_NE(code, nullptr);
    if (!code)
        return INT32_MIN;
    // The order must match the numbers DataTblsMissileCalcFunction gives: min 0, max 1, rand 2,
    // skill 3, miss 4. Slot 2 is filled with sMin to keep the later ones in place, as no formula
    // run here calls rand. The second member is the argument count.
    const FormulaFunction functions[] = {{sMin, 2}, {sMax, 2}, {sMin, 2}, {sTag, 2}, {sTag, 2}};
    return FormulaEvaluate(code, length, sNameValue, functions, 5, nullptr);
}

// Arrow's formulas use names that resolve, Bolt's use names that don't, and both leave SHitCalc1
// empty. Arrow also names Bolt, the row after it.
TEST_F(MissilesFixture, FormulasCompileIntoTheCodeBufferAndResolveNames)
{
    ASSERT_TRUE(sCompile(
        TableTextOfRows({{"Missile", "SrvCalc1", "CltCalc1", "DmgCalc1", "EDmgSymPerCalc", "SHitCalc1"},
                         {"Arrow", "ln34*2", "MAX(3,9)", "miss(bolt,ln12)", "skill(kick,clc1)", ""},
                         {"Bolt", "nosuchname+1", "skill(unknown,1)", "miss(ghost,2)", "min(ln12,4)", ""}})));
    const MissilesRecord* a = DataTblsGetMissilesRecord(0);
    const MissilesRecord* b = DataTblsGetMissilesRecord(1);
    EXPECT_EQ(a->nSrvCalc, 0);                 // the first formula starts the buffer
    EXPECT_EQ(sRun(a->nSrvCalc), (7 + 2) * 2); // misscalc row 2
    EXPECT_EQ(sRun(a->nCltCalc), 9);
    EXPECT_EQ(sRun(a->nDmgCalc), 1 * 1000 + 7 + 1);           // Bolt is row 1, a constant; ln12 a name id
    EXPECT_EQ(sRun(a->nElemDmgSymPerCalc), 1 * 1000 + 7 + 2); // kick constant; clc1 skillcalc row 2
    EXPECT_EQ(a->nSrvHitCalc, -1);                            // empty cell
    EXPECT_EQ(b->nSrvHitCalc, -1);
    // A name found nowhere compiles as 0 (the formula compiler's rule), also inside calls.
    EXPECT_EQ(sRun(b->nSrvCalc), 1);
    // The call comes to 0 * 1000 + 1 = 1. If the unknown name were compiled as name id 0 instead
    // of the constant 0, sNameValue would make it 7 and the result 7001.
    EXPECT_EQ(sRun(b->nCltCalc), 1);
    EXPECT_EQ(sRun(b->nDmgCalc), 2);
    EXPECT_EQ(sRun(b->nElemDmgSymPerCalc), 4); // min(8, 4)

    // The pointer is taken before the free and read again after it, to see that the buffer's
    // fields were reset and not only the row count.
    MissilesCode* code = DataTblsGetMissilesCode();
    EXPECT_GT(code->size, 0u);
    EXPECT_GE(code->capacity, code->size);
    std::int32_t length = 0;
    // Two offsets without code: -1, which an empty cell holds, and the size itself, one past the
    // last byte. Both give null, and the length comes back as 0.
    EXPECT_EQ(DataTblsGetMissileCalcCode(-1, &length), nullptr);
    EXPECT_EQ(DataTblsGetMissileCalcCode(static_cast<std::int32_t>(code->size), &length), nullptr);
    EXPECT_EQ(length, 0);

    DataTblsFreeMissiles();
    EXPECT_EQ(code->data, nullptr);
    EXPECT_EQ(code->size, 0u);
    EXPECT_EQ(code->capacity, 0u);
    EXPECT_EQ(DataTblsGetMissilesCount(), 0);
    EXPECT_EQ(DataTblsGetMissilesRecord(0), nullptr);
}

// With a buffer in the links, compiling fills that one, and DataTblsGetMissilesCode returns its
// address.
TEST_F(MissilesFixture, FormulasGoToAHandedInCodeBuffer)
{
    // Starts empty, with null data and zero sizes, so all growth seen below comes from the
    // compile.
    MissilesCode shared{};
    MissilesLinks links{sounds, overlays, elemTypes, skillNames, skillCalc, missCalc, &shared};
    DataTblsSetMissilesLinks(&links);
    // Enough formulas to grow the buffer past its first step.
    Rows rows{{"Missile", "SrvCalc1"}};
    // Each row gets a constant of its own, 100000 + i, so a formula read from a wrong offset gives
    // another row's number.
    for (int i = 0; i < 200; ++i)
        rows.push_back({"m" + std::to_string(i), "ln12+" + std::to_string(100000 + i)});
    ASSERT_TRUE(sCompile(TableTextOfRows(rows)));
    EXPECT_EQ(DataTblsGetMissilesCode(), &shared);
    EXPECT_GT(shared.capacity, static_cast<std::uint32_t>(MISSILES_CODE_GROWTH));
    // The records hold offsets and not pointers, so the first rows must still be right after the
    // buffer has grown. Row 199 gives 8 + 100199 = 100207.
    for (std::int32_t i : {0, 1, 199})
        EXPECT_EQ(sRun(DataTblsGetMissilesRecord(i)->nSrvCalc), 7 + 1 + 100000 + i) << i;
    // Freeing the table releases the code in the handed-in buffer too, not only the rows.
    DataTblsFreeMissiles();
    EXPECT_EQ(shared.data, nullptr);
    EXPECT_EQ(shared.size, 0u);
}

// The same name resolves differently by the call it stands in. Inside skill a skill name is a
// constant row and other names are skill codes; inside miss a missile name is the constant;
// elsewhere only the missile codes count.
TEST_F(MissilesFixture, CalcResolveAndFunctionNames)
{
    ASSERT_TRUE(sCompile(TableTextOfRows({{"Missile"}, {"arrow"}, {"bolt"}})));
    struct Case
    {
        const char* name;
        // Opcode and operand tell which call the name stands in; value is the row found, or -1;
        // isConstant is 1 when that row itself is the argument.
        int opcode, operand, value, isConstant;
    };
    // The code ln34 shows the two indexes apart: 1 inside skill and 2 inside miss. The name bolt
    // is a row only inside miss, and inside min or on its own it gives -1.
    const Case cases[] = {
        {"kick", FORMULA_CALL, MISSILES_CALC_SKILL, 1, 1},
        {"ln34", FORMULA_CALL, MISSILES_CALC_SKILL, 1, 0},
        {"BOLT", FORMULA_CALL, MISSILES_CALC_MISS, 1, 1},
        {"ln34", FORMULA_CALL, MISSILES_CALC_MISS, 2, 0},
        {"bolt", FORMULA_CALL, MISSILES_CALC_MIN, -1, 0},
        {"bolt", 0, 0, -1, 0},
        {"ln12", FORMULA_STOP, 0, 1, 0},
        {"kick", 0, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        // Neither 0 nor 1, so the check below fails if the flag is left unwritten, also for names
        // that are not found.
        int isConstant = -5;
        EXPECT_EQ(DataTblsMissileCalcResolve(c.name, &isConstant, c.opcode, c.operand), c.value) << c.name;
        EXPECT_EQ(isConstant, c.isConstant) << c.name;
    }
    // Without the skill-name link, a skill call's name is only a calc code.
    MissilesLinks links{sounds, overlays, elemTypes, nullptr, skillCalc, missCalc, nullptr};
    DataTblsSetMissilesLinks(&links);
    int isConstant = -5;
    EXPECT_EQ(DataTblsMissileCalcResolve("kick", &isConstant, FORMULA_CALL, MISSILES_CALC_SKILL), -1);
    EXPECT_EQ(isConstant, 0);

    // Function names ignore case but must match in full: missile is not taken for miss, and the
    // empty name gives -1.
    const std::pair<const char*, int> functions[] = {{"min", 0},  {"MAX", 1},   {"Rand", 2}, {"skill", 3},
                                                     {"miss", 4}, {"stat", -1}, {"", -1},    {"missile", -1}};
    for (const auto& [name, index] : functions)
        EXPECT_EQ(DataTblsMissileCalcFunction(name), index) << name;
}

// A good table is compiled first, so the count of 0 after the refused text shows that the old rows
// are gone as well.
TEST_F(MissilesFixture, BadInputIsRefused)
{
    // A row with one cell too many: the reader refuses the text and the table stays empty.
    ASSERT_TRUE(sCompile(TableTextOfRows({{"Missile", "Vel"}, {"a", "1"}})));
    EXPECT_FALSE(sCompile(TableTextOfRows({{"Missile", "Vel"}, {"a", "1", "2"}})));
    EXPECT_EQ(DataTblsGetMissilesCount(), 0);
    // A header without any data row is refused too, not taken as an empty table.
    EXPECT_FALSE(sCompile(TableTextOfRows({{"Missile", "Vel"}})));
    EXPECT_EQ(DataTblsGetMissilesCount(), 0);

    // Compiled rows: only a whole number of records is taken, and the clamp applies.
    std::vector<std::uint8_t> bytes(2 * MISSILES_RECORD_SIZE, 0);
    // Byte 387 of the second record is its collision type. The first record stays 0, to show that
    // the clamp leaves low values alone.
    bytes[MISSILES_RECORD_SIZE + 387] = 77;
    // One byte more than a whole record is refused, and so is a null pointer with a valid size.
    EXPECT_FALSE(DataTblsSetMissilesRows(bytes.data(), MISSILES_RECORD_SIZE + 1));
    EXPECT_FALSE(DataTblsSetMissilesRows(nullptr, MISSILES_RECORD_SIZE));
    EXPECT_EQ(DataTblsGetMissilesCount(), 0);
    ASSERT_TRUE(DataTblsSetMissilesRows(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(DataTblsGetMissilesCount(), 2);
    EXPECT_EQ(DataTblsGetMissilesRecord(1)->nCollideType, 8);
    EXPECT_EQ(DataTblsGetMissilesRecord(0)->nCollideType, 0);
}
} // namespace
