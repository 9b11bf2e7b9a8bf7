// mxtool formula eval EXPR: the game's formula compiler and evaluator with no
// unit context (every name is unknown, so 0, and there are no functions).
#include <cstdio>
#include <cstring>

#include "command.h"
#include "util/formula.h"

namespace
{
constexpr const char* kUsage = "formula eval EXPR";

int sNoFunction(const char*) { return -1; }
int sNoName(const char*, int*, int, int) { return -1; }

int sFormula(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "eval") != 0)
    {
        std::fprintf(stderr, "usage: mxtool %s\n", kUsage);
        return 2;
    }
    std::uint8_t code[FORMULA_TABLE_BUFFER];
    int n = FormulaCompile(argv[2], code, sizeof code, sNoFunction, nullptr, sNoName);
    if (n <= 0)
    {
        std::fprintf(stderr, "mxtool formula: cannot compile '%s'\n", argv[2]);
        return 1;
    }
    std::printf("%d\n", FormulaEvaluate(code, n, nullptr, nullptr, 0, nullptr));
    return 0;
}
} // namespace

MX_COMMAND(formula, "formula", kUsage, sFormula);
