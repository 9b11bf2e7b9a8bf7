// Fuzz target: any text as a typed join address. What is accepted is one the setting can hold
// once canonical; numeric addresses only, so the run never looks a name up.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/launcher/join_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string typed(reinterpret_cast<const char*>(data), size);
    JoinAddress a{};
    if (!SplitJoinAddress(typed.c_str(), &a))
        return 0;
    if (std::strlen(a.host) > JOIN_HOST_MAX || a.port < 0 || a.port > 65535)
        std::abort();
    if (a.numeric)
    {
        char out[24];
        if (!ResolveJoinAddress(a, out, sizeof out))
            std::abort();
    }
    return 0;
}
