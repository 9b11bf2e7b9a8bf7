// Fuzz target: the user-interface resource image the shell keeps from the archives, taken in
// or refused whole, then read string by string as the alerts read it. Nothing may read past
// the image, whatever its directories claim.
#include <cstdint>

#include "shell/shell_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ShellSetResources(data, size))
    {
        char text[64];
        // The lists the shell reads, a string cut short, and indices at and past each edge.
        for (int list : {0, 1, 2, 51, 100, 655, 656})
            for (int index : {0, 1, 2, 3, 9, 50, 99, 100})
                GetIndString(text, (list + index) % 3 ? sizeof text : 4, list, index);
    }
    ShellSetResources(nullptr, 0);
    return 0;
}
