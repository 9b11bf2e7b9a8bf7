// mxtool online group: the SRP group the client logs on with, as `srp g G n HEX`
// (the modulus as a big-endian hex number).
#include <cstdio>

#include "command.h"
#include "online/srp_group.h"

namespace
{
int sGroup(int argc, char** /*argv*/)
{
    // argv[0] and argv[1] are "online" and "group".
    if (argc != 2)
    {
        std::fprintf(stderr, "mxtool online group: takes no arguments\n");
        return 1;
    }
    std::printf("srp g %u n ", unsigned{SrpGroupGenerator()[0]});
    for (int i = SRP_MODULUS_SIZE - 1; i >= 0; --i)
        std::printf("%02X", SrpGroupModulus()[i]);
    std::printf("\n");
    return 0;
}
} // namespace

MX_COMMAND(online_group, "online group", "online group: the SRP group the client uses", sGroup);
