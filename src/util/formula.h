// The integer formula language of the data tables: a compiler from text to a
// compact stack byte code, and the evaluator that runs it with callbacks for
// named quantities and functions. All arithmetic is 32-bit signed, wrapping.
#pragma once

#include <cstdint>

enum FormulaOpcode : std::uint8_t
{
    FORMULA_END = 0,
    FORMULA_CALL = 1,
    FORMULA_STOP = 2,
    FORMULA_STOP_ALT = 3,
    FORMULA_NAME8 = 4,
    FORMULA_NAME16 = 5,
    FORMULA_NAME32 = 6,
    FORMULA_CONST8 = 7,
    FORMULA_CONST16 = 8,
    FORMULA_CONST32 = 9,
    FORMULA_LT = 10,
    FORMULA_GT = 11,
    FORMULA_LE = 12,
    FORMULA_GE = 13,
    FORMULA_EQ = 14,
    FORMULA_NE = 15,
    FORMULA_ADD = 16,
    FORMULA_SUB = 17,
    FORMULA_MUL = 18,
    FORMULA_DIV = 19,
    FORMULA_POW = 20,
    FORMULA_NEG = 21,
    FORMULA_SELECT = 22,
};

inline constexpr int FORMULA_STACK_SIZE = 64;
inline constexpr int FORMULA_NAME_MAX = 255;
inline constexpr int FORMULA_TABLE_BUFFER = 1024; // what the data tables compile into

struct FormulaFunction
{
    std::int32_t (*function)(std::int32_t a, std::int32_t b, std::int32_t c, void* context);
    std::int32_t argumentCount; // 0 to 3
};

// Compile-time callbacks. The function lookup gives an index 0-255 or a negative value for
// "no function"; the arity callback may be null (every function then takes 2); the name lookup
// gives a value (negative: unknown) and sets *isConstant when the value is a constant rather than
// a name id. It sees the operator on top of the compiler's stack (opcode 1 and the function's
// index right inside a call, 2 after a plain '(', 0 and 0 when the stack is empty).
using FormulaFunctionLookup = int (*)(const char* name);
using FormulaArity = int (*)(int functionIndex);
using FormulaNameLookup = int (*)(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand);
using FormulaNameValue = std::int32_t (*)(std::int32_t id, void* context);

// Bytes written, terminator included; 0 on failure, with the first output byte 0.
int FormulaCompile(const char* text, std::uint8_t* output, std::int32_t outputSize,
                   FormulaFunctionLookup functions, FormulaArity arity, FormulaNameLookup names);
// Never fails: missing values are 0, division by 0 gives 0, overflow wraps, and every
// operand read stays inside `length` bytes.
std::int32_t FormulaEvaluate(const std::uint8_t* code, std::int32_t length, FormulaNameValue names,
                             const FormulaFunction* functions, std::int32_t functionCount, void* context);
std::int32_t FormulaStubReturnZero();
