// A few thousand random well-formed formulas, evaluated by our compiler and
// evaluator and by a small reference evaluator of the same grammar in Python.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/python_oracle.h"
#include "util/formula.h"

namespace
{
// 32-bit wrapping arithmetic, division towards 0 (0 for a divisor of 0), powers by the game's
// rule, comparisons as 0 or 1; unary minus binds tighter than '^', all binary operators are
// left-associative, and a select is written "((c) ? (a) : (b))".
constexpr const char* kReference = R"PY(
import sys
def w(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v
def power(a, b):
    if b <= 0: return 1
    if b == 1: return a
    return w(pow(a, b, 1 << 32))
def div(a, b):
    if b == 0: return 0
    q = abs(a) // abs(b)
    return w(q if (a < 0) == (b < 0) else -q)
class P:
    def __init__(s, t): s.t, s.i = t, 0
    def peek(s): return s.t[s.i] if s.i < len(s.t) else ''
    def take(s, x):
        assert s.t.startswith(x, s.i), (s.t, s.i, x)
        s.i += len(x)
    def expr(s):
        v = s.sum()
        while True:
            for op in ('<=', '>=', '==', '!=', '<', '>'):
                if s.t.startswith(op, s.i):
                    s.take(op); r = s.sum()
                    v = int({'<=': v <= r, '>=': v >= r, '==': v == r, '!=': v != r, '<': v < r, '>': v > r}[op])
                    break
            else:
                return v
    def sum(s):
        v = s.prod()
        while s.peek() in ('+', '-'):
            op = s.peek(); s.take(op); r = s.prod()
            v = w(v + r) if op == '+' else w(v - r)
        return v
    def prod(s):
        v = s.pw()
        while s.peek() in ('*', '/'):
            op = s.peek(); s.take(op); r = s.pw()
            v = w(v * r) if op == '*' else div(v, r)
        return v
    def pw(s):
        v = s.unary()
        while s.peek() == '^':
            s.take('^'); v = power(v, s.unary())
        return v
    def unary(s):
        if s.peek() == '-':
            s.take('-'); return w(-s.unary())
        return s.prim()
    def prim(s):
        if s.t.startswith('((', s.i) and s.select():
            return s.selected
        if s.peek() == '(':
            s.take('('); v = s.expr(); s.take(')'); return v
        j = s.i
        while s.i < len(s.t) and s.t[s.i].isdigit(): s.i += 1
        return w(int(s.t[j:s.i]))
    def select(s):
        save = s.i
        depth, k = 0, s.i + 1
        while k < len(s.t):
            depth += {'(': 1, ')': -1}.get(s.t[k], 0)
            if depth == 0: break
            k += 1
        if not s.t.startswith(')?(', k):
            s.i = save; return False
        s.take('('); s.take('('); c = s.expr(); s.take(')?(')
        a = s.expr(); s.take('):('); b = s.expr(); s.take('))')
        s.selected = a if c != 0 else b
        return True
for line in sys.stdin.read().split('\n'):
    if line: print(P(line).expr())
)PY";

struct Generator
{
    std::mt19937 rng{12345};
    std::string expr(int depth)
    {
        if (depth <= 0 || rng() % 4 == 0)
            return leaf();
        static const char* ops[] = {"+", "-", "*", "/", "^", "<", ">", "<=", ">=", "==", "!="};
        switch (rng() % 6)
        {
        case 0:
            return "(" + expr(depth - 1) + ")";
        case 1:
            return "-" + leaf();
        case 2:
            return "((" + expr(depth - 1) + ")?(" + expr(depth - 1) + "):(" + expr(depth - 1) + "))";
        default:
            return expr(depth - 1) + ops[rng() % 11] + expr(depth - 1);
        }
    }
    std::string leaf()
    {
        switch (rng() % 4)
        {
        case 0:
            return std::to_string(rng() % 10);
        case 1:
            return std::to_string(rng() % 1000);
        case 2:
            return std::to_string(rng() % 100000);
        default:
            return std::to_string(rng());
        }
    }
};

int sNoFunction(const char*) { return -1; }
int sNoName(const char*, int*, int, int) { return -1; }
} // namespace

TEST(FormulaOracle, RandomFormulasAgreeWithAReferenceEvaluator)
{
    Generator g;
    std::vector<std::string> formulas;
    std::vector<std::int32_t> ours;
    std::ostringstream input;
    while (formulas.size() < 3000)
    {
        std::string f = g.expr(4);
        std::uint8_t code[FORMULA_TABLE_BUFFER];
        int n = FormulaCompile(f.c_str(), code, sizeof code, sNoFunction, nullptr, sNoName);
        if (n <= 0)
            continue; // deeper than the operator stack allows
        formulas.push_back(f);
        ours.push_back(FormulaEvaluate(code, n, nullptr, nullptr, 0, nullptr));
        input << f << "\n";
    }
    bool ok = false;
    std::string script = std::string(kReference);
    std::string text = RunPython(
        "import sys, io\nsys.stdin = io.StringIO(" +
            [&]
            {
        std::string quoted = "'''" + input.str() + "'''";
        return quoted;
        }() +
        ")\n" + script,
        &ok);
    if (!ok)
        GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(text);
    for (std::size_t i = 0; i < formulas.size(); ++i)
    {
        long long expect = 0;
        ASSERT_TRUE(lines >> expect) << "reference stopped at " << formulas[i];
        ASSERT_EQ(ours[i], expect) << formulas[i];
    }
}
