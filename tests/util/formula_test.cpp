// Formula compilation and evaluation: precedence, folding, the lexical corner
// cases, and hostile byte code.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "util/formula.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Functions: max (index 0, 2 args), neg (index 1, 1 arg), seven (index 2, 0 args).
int sFunctions(const char* name)
{
    if (!std::strcmp(name, "max"))
        return 0;
    if (!std::strcmp(name, "neg"))
        return 1;
    if (!std::strcmp(name, "seven"))
        return 2;
    return -1;
}
int sArity(int index) { return index == 0 ? 2 : index == 1 ? 1 : 0; }

struct Seen
{
    std::string name;
    int opcode, operand;
};
std::vector<Seen> sSeen;

// Names: lvl is id 1, big is id 300, k is the constant 1000; anything else unknown.
int sNames(const char* name, int* isConstant, int opcode, int operand)
{
    sSeen.push_back({name, opcode, operand});
    if (!std::strcmp(name, "lvl"))
        return 1;
    if (!std::strcmp(name, "big"))
        return 300;
    if (!std::strcmp(name, "k"))
    {
        *isConstant = 1;
        return 1000;
    }
    return -1;
}

std::int32_t sNameValue(std::int32_t id, void*) { return id == 1 ? 5 : id == 300 ? 9 : 0; }
std::int32_t sMax(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a > b ? a : b; }
std::int32_t sNeg(std::int32_t a, std::int32_t, std::int32_t, void*) { return -a; }
std::int32_t sSeven(std::int32_t, std::int32_t, std::int32_t, void*) { return 7; }
const FormulaFunction kTable[] = {{sMax, 2}, {sNeg, 1}, {sSeven, 0}};

Bytes sCompile(const char* text, int size = FORMULA_TABLE_BUFFER)
{
    Bytes out(static_cast<std::size_t>(size));
    int n = FormulaCompile(text, out.data(), size, sFunctions, sArity, sNames);
    if (n == 0)
    {
        EXPECT_EQ(out[0], 0);
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::int32_t sRun(const Bytes& code)
{
    return FormulaEvaluate(code.data(), static_cast<std::int32_t>(code.size()), sNameValue, kTable, 3, nullptr);
}
} // namespace

TEST(Formula, FoldedConstantsAndTheirValues)
{
    struct
    {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"2+3*4", 14},        {"2^3^2", 64},
        {"2^0", 1},           {"2^-1", 1},
        {"-2^2", 4},          {"7/0", 0},
        {"-7/2", -3},         {"(1<2) ? 10 : 20", 10},
        {"1<2 ? 10 : 20", 1}, {"0 ? 10 : 20+1", 21},
        {"1 + (2", 2},        {"5 = 5", 5},
        {"3 != 3", 0},        {"4 >= 4", 1},
        {"10 - 2 - 3", 5},    {"2147483647 + 1", -2147483647 - 1},
        {"q + 2", 2},         {"k * 2", 2000},
        {"\"4\" + 1", 5},     {"9 <= 8", 0},
        {"3 == 3", 1},        {"1 > 0", 1},
    };
    for (auto c : cases)
    {
        Bytes code = sCompile(c.text);
        ASSERT_FALSE(code.empty()) << c.text;
        EXPECT_EQ(sRun(code), c.value) << c.text;
        // Without names or calls the code folds to one constant.
        EXPECT_TRUE(code.size() == 3 || code.size() == 4 || code.size() == 6) << c.text;
    }
    EXPECT_EQ(sCompile("2+3*4"), (Bytes{7, 14, 0}));
    EXPECT_EQ(sCompile("200"), (Bytes{8, 200, 0, 0}));
    EXPECT_EQ(sCompile("-128"), (Bytes{7, 0x80, 0}));
    EXPECT_EQ(sCompile("100000"), (Bytes{9, 0xA0, 0x86, 0x01, 0x00, 0}));
}

TEST(Formula, UnfoldedCodeKeepsItsShape)
{
    EXPECT_EQ(sCompile("lvl*2+3"), (Bytes{4, 1, 7, 2, 18, 7, 3, 16, 0}));
    EXPECT_EQ(sCompile("big"), (Bytes{5, 0x2C, 0x01, 0}));
    EXPECT_EQ(sRun(sCompile("lvl*2+3")), 13);
    EXPECT_EQ(sRun(sCompile("max(lvl, big)")), 9);
    EXPECT_EQ(sRun(sCompile("max(0-1, 2)")), 2);
    EXPECT_EQ(sRun(sCompile("neg(lvl) + seven()")), 2);
    EXPECT_EQ(sRun(sCompile("'lvl' + 1")), 6);
    EXPECT_EQ(sRun(sCompile(".k + 1")), 1001);
    // An unknown function followed by '(' is a name (0) and a parenthesised group.
    EXPECT_EQ(sRun(sCompile("nofn(3) + lvl")), 8); // 0, then (3) + lvl
    // An unclosed call compiles only its arguments.
    EXPECT_EQ(sCompile("max(1, 2"), (Bytes{7, 1, 7, 2, 0}));
}

TEST(Formula, CompileFailures)
{
    const char* bad[] = {"max(-1, 2)",
                         ")",
                         "1 + ",
                         "*",
                         "",
                         "lvl ? lvl + 1 : 2",
                         ("(((((((((((((((((((((((((((((((("
                          "((((((((((((((((((((((((((((((((((1")};
    for (const char* text : bad)
        EXPECT_TRUE(sCompile(text).empty()) << text;
    // No room: the wide form of 200 takes three bytes and needs one more free after it.
    EXPECT_TRUE(sCompile("200", 3).empty());
    EXPECT_FALSE(sCompile("200", 4).empty());
    EXPECT_TRUE(sCompile("lvl", 2).empty()); // no room for the terminator
    // An unknown constant name ends the text there.
    EXPECT_EQ(sRun(sCompile("3 .nope + 4")), 3);
}

TEST(Formula, NameLookupSeesTheEnclosingOperator)
{
    sSeen.clear();
    sCompile("lvl + max(lvl, (lvl))");
    ASSERT_EQ(sSeen.size(), 3u);
    EXPECT_EQ(sSeen[0].opcode, 0);
    EXPECT_EQ(sSeen[1].opcode, 1);
    EXPECT_EQ(sSeen[1].operand, 0);
    EXPECT_EQ(sSeen[2].opcode, 2);
    sSeen.clear();
    sCompile("3 * lvl");
    EXPECT_EQ(sSeen.at(0).opcode, 18);
    std::string longName(300, 'a');
    sSeen.clear();
    sCompile(longName.c_str());
    EXPECT_EQ(sSeen.at(0).name.size(), 255u);
}

TEST(Formula, EvaluatorSurvivesHostileCode)
{
    // Huge exponents finish at once and wrap like repeated multiplication.
    Bytes power = {9, 3, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0x7F, 20, 0};
    std::int32_t big =
        FormulaEvaluate(power.data(), static_cast<std::int32_t>(power.size()), nullptr, nullptr, 0, nullptr);
    std::uint32_t slow = 1;
    for (std::uint32_t e = 0; e < 1000003; ++e)
        slow *= 3u;
    Bytes small = {9, 3, 0, 0, 0, 9, 0x43, 0x42, 0x0F, 0x00, 20, 0}; // 3^1000003
    EXPECT_EQ(static_cast<std::uint32_t>(FormulaEvaluate(small.data(), 12, nullptr, nullptr, 0, nullptr)), slow);
    EXPECT_NE(big, 0);
    // INT_MIN / -1 and -INT_MIN wrap instead of trapping.
    Bytes div = {9, 0, 0, 0, 0x80, 7, 0xFF, 19, 0};
    EXPECT_EQ(FormulaEvaluate(div.data(), 9, nullptr, nullptr, 0, nullptr), -2147483647 - 1);
    Bytes neg = {9, 0, 0, 0, 0x80, 21, 0};
    EXPECT_EQ(FormulaEvaluate(neg.data(), 7, nullptr, nullptr, 0, nullptr), -2147483647 - 1);
    // Underflow gives zeros; overflow drops pushes.
    Bytes under = {16, 18, 22, 21, 0};
    EXPECT_EQ(FormulaEvaluate(under.data(), 5, nullptr, nullptr, 0, nullptr), 0);
    Bytes many;
    for (int i = 0; i < 100; ++i)
        many.insert(many.end(), {7, static_cast<std::uint8_t>(i)});
    many.push_back(0);
    EXPECT_EQ(FormulaEvaluate(many.data(), static_cast<std::int32_t>(many.size()), nullptr, nullptr, 0, nullptr),
              63);
    // Operands cut by the length, missing callbacks, bad function indexes, no stop.
    Bytes cut = {9, 1, 2};
    EXPECT_EQ(FormulaEvaluate(cut.data(), 3, nullptr, nullptr, 0, nullptr), 0);
    Bytes name = {4, 1, 0};
    EXPECT_EQ(FormulaEvaluate(name.data(), 3, nullptr, nullptr, 0, nullptr), 0);
    Bytes call = {1, 9, 0};
    EXPECT_EQ(FormulaEvaluate(call.data(), 3, sNameValue, kTable, 3, nullptr), 0);
    Bytes noStop = {7, 5};
    EXPECT_EQ(FormulaEvaluate(noStop.data(), 2, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(FormulaEvaluate(noStop.data(), 0, nullptr, nullptr, 0, nullptr), 0);

    std::mt19937 rng(1);
    for (int round = 0; round < 20000; ++round)
    {
        Bytes junk(1 + rng() % 40);
        for (auto& b : junk)
            b = static_cast<std::uint8_t>(rng() % 26);
        FormulaEvaluate(junk.data(), static_cast<std::int32_t>(junk.size()), sNameValue, kTable, 3, nullptr);
    }
}
