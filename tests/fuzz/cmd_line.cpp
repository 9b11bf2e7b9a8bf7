// Fuzz target: any text parsed as a command line against switches of every
// kind and a positional argument, with and without callbacks.
#include <cstdint>
#include <string>

#include "base/cmd_line.h"

namespace
{
BOOL sAccept(const ZCmdArgInfo*, const char*) { return TRUE; }
BOOL sUnmatched(const char* token) { return token[0] != 'x'; }
BOOL sError(const ZCmdErrorInfo*) { return FALSE; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static DWORD flag, number;
    static char text[8];
    ZCmdDestroy();
    ZCmdRegisterArg(ZCMD_KIND_BOOL, 1, "c", &flag, 4, 1, 1, sAccept);
    ZCmdRegisterArg(ZCMD_KIND_BOOL | ZCMD_BOOL_INVERTED, 2, "cr", nullptr, 0, 2, 3, nullptr);
    ZCmdRegisterArg(ZCMD_KIND_NUMBER | ZCMD_NUMBER_SIGNED, 3, "n", &number, 2, 0, 0, sAccept);
    ZCmdRegisterArg(ZCMD_KIND_STRING, 4, "set", text, sizeof text, 0, 0, sAccept);
    ZCmdRegisterArg(ZCMD_KIND_STRING, 4, "SET", nullptr, 0, 0, 0, nullptr);
    ZCmdRegisterArg(ZCMD_KIND_STRING | ZCMD_OPTIONAL, 5, nullptr, nullptr, 0, 0, 0, sAccept);
    // Response files would reach the file system; the parser's own paths are what is fuzzed here.
    std::string line(reinterpret_cast<const char*>(data), size);
    for (char& ch : line)
        if (ch == '@')
            ch = '#';
    ZCmdProcess(line.c_str(), size && data[0] & 1, sUnmatched, sError);
    ZCmdProcess(line.c_str(), FALSE, nullptr, nullptr);
    ZCmdDestroy();
    return 0;
}
