// Fuzz target: any text as the "Default Command Line" preference, run through the client's
// option table as a start does.
#include <cstdint>
#include <string>

#include "base/registry.h"
#include "client/core/client_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 260));
    for (char& ch : line)
        if (ch == '@' || ch == 0)
            ch = '#'; // response files would reach the file system
    ZRegSaveString(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0, line.c_str());
    ClientResetOptionEffects();
    ClientRunDefaultCommandLine();
    ZRegDeleteValue(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0);
    return 0;
}
