// The program's entry: start-up runs before main (base/startup.h); --version and --help are
// answered before the shell starts, and everything else is the shell's.
#include <cstdio>
#include <cstring>

#include "app/composition.h"
#include "app/version.h"
#include "base/startup.h"
#include "platform/module.h"
#include "shell/shell.h"

namespace
{
// The text ends in its own line break because fputs adds none.
constexpr const char* kHelp =
    "usage: morvex2 [STATE] [-OPTION [VALUE]]...\n"
    "States: launcher (the default), client, expand, multiplayer, modstate0 (start and stop only), server.\n"
    "Options: -w (windowed), -ns (no sound), -s ADDRESS, -gametype N, -name NAME, -realm REALM, -seed N,\n"
    "         -gamma N, -per, -vsync, -nofixaspect, -crash and the rest of the option table (README).\n"
    "Keys: Alt+Return or Super+F switches window and full screen; Super+Q quits.\n"
    "Exit status: 0 done, 1 the start failed (data, display, disk, another copy running), 2 no such module.\n";
} // namespace

int main(int argc, char** argv)
{
    MacStartupTouch();
    // Every argument is looked at, so either switch works after other options too. If both are
    // given, the first one decides, and the exit status is 0.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("%s\n", MX_VERSION_TEXT);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    // The shell gets the whole command line as GetCommandLine returns it, not argv, and its result
    // becomes the program's exit status.
    return AppRunShell(GetCommandLine());
}
