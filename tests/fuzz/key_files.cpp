// Both key file loaders over any bytes: a file is taken or refused, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gameui/key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KeyTable table{};
    std::string why;
    if (KeyFileParse(data, size, &table, &why))
    {
        // What is taken holds to the rules the loader checks.
        if (!KeyTableIsConsistent(table, nullptr))
            __builtin_trap();
    }
    DefaultKeyFileParse(data, size, &table, &why);
    return 0;
}
