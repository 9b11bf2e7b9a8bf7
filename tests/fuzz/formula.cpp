// Formulas from data files: compile any text and run what comes out, and run
// raw bytes as byte code. Neither may hang, crash or read outside its buffer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "util/formula.h"

namespace
{
int sFunctions(const char* name) { return name[0] == 'f' ? static_cast<unsigned char>(name[1]) % 4 : -1; }
int sArity(int index) { return index; } // 0 to 3 arguments
int sNames(const char* name, int* isConstant, int, int)
{
    *isConstant = name[0] == 'c';
    return name[0] == 'u' ? -1 : static_cast<int>(std::min<std::size_t>(std::strlen(name), 1000000)) * 1000;
}
// Ids come from the input's byte code, so the product wraps rather than overflows.
std::int32_t sValue(std::int32_t id, void*)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) * 3u);
}
std::int32_t sCall(std::int32_t a, std::int32_t b, std::int32_t c, void*) { return a ^ b ^ c; }
const FormulaFunction kFunctions[] = {{sCall, 0}, {sCall, 1}, {sCall, 2}, {sCall, 3}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::uint8_t code[FORMULA_TABLE_BUFFER];
    int n = FormulaCompile(text.c_str(), code, sizeof code, sFunctions, sArity, sNames);
    if (n > 0)
        FormulaEvaluate(code, n, sValue, kFunctions, 4, nullptr);
    if (size > 0)
        FormulaEvaluate(data, static_cast<std::int32_t>(size > 4096 ? 4096 : size), sValue, kFunctions, 4,
                        nullptr);
    return 0;
}
