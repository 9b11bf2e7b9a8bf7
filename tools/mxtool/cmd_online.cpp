// mxtool online VERB ...: the online service's tools, one row a verb.
#include <cstdio>
#include <cstring>

#include "cmd_online.h"
#include "command.h"

namespace
{
// Looks up the word after the command in a table and runs the matching function, or prints the
// usage and returns 1.
struct Verb
{
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Verb kVerbs[] = {
    {"group", MxOnlineGroup},
};

int sOnline(int argc, char** argv)
{
    if (argc >= 2)
        for (const Verb& verb : kVerbs)
            if (std::strcmp(argv[1], verb.name) == 0)
                return verb.run(argc - 1, argv + 1);
    std::fprintf(stderr, "mxtool online: usage: online group\n");
    return 1;
}
} // namespace

MX_COMMAND(online, "online", "online group: the SRP group the client uses", sOnline);
