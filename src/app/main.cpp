// The program's entry: start-up runs before main (base/startup.h); main grows
// into the shell's module loop as the shell is built.
#include <cstdio>
#include <cstring>

#include "app/version.h"
#include "base/startup.h"

int main(int argc, char** argv)
{
    MacStartupTouch();
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("%s\n", MX_VERSION_TEXT);
            return 0;
        }
    }
    return 0;
}
