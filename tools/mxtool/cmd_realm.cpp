// mxtool realm serve PORT [--store FILE] [--game-host ADDR] [--journal FILE] [--no-ticket]
// [--hostile NAME]...: the test realm on 127.0.0.1 until a signal ends it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "command.h"
#include "realm_server/realm_server.h"

namespace
{
// Runs a RealmServer for as long as the process is left alone: the options are gathered first, the
// server is started from them, and the main thread sleeps until SIGINT or SIGTERM. The handler
// does no more than set this flag, as little else is allowed in a signal handler; the server is
// stopped from the main thread afterwards.
volatile std::sig_atomic_t sStop = 0;
void sOnSignal(int) { sStop = 1; }

int sUsage()
{
    std::fputs("usage: mxtool realm serve PORT [--store FILE] [--game-host 127.0.0.1] [--journal FILE] "
               "[--no-ticket] [--hostile NAME]...\n",
               stderr);
    return 2;
}

int sRealm(int argc, char** argv)
{
    long port = 0;
    if (argc < 3 || std::strcmp(argv[1], "serve") != 0 || !MxNumberArg(argv[2], 0, 65535, &port))
        return sUsage();
    RealmServerOptions options;
    options.port = static_cast<std::uint16_t>(port);
    for (int i = 3; i < argc; ++i)
    {
        // An option that needs a value but stands last matches no branch and ends in the usage
        // text.
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--store") && more)
            options.store = argv[++i];
        else if (!std::strcmp(argv[i], "--game-host") && more)
            options.gameHost = argv[++i];
        else if (!std::strcmp(argv[i], "--journal") && more)
            options.journal = argv[++i];
        else if (!std::strcmp(argv[i], "--hostile") && more)
            options.hostile.insert(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-ticket"))
            options.checkTicket = false;
        else
            return sUsage();
    }
    RealmServer server(options);
    std::string why;
    if (!server.Start(&why))
    {
        std::fprintf(stderr, "mxtool realm serve: port %ld: %s\n", port, why.c_str());
        return 1;
    }
    // Prints the port the server reports, since the argument may have been 0. The flush matters
    // when stdout is a pipe: the line would otherwise sit in the buffer while the process sleeps.
    std::printf("listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    std::signal(SIGINT, sOnSignal);
    std::signal(SIGTERM, sOnSignal);
    while (!sStop)
        pause();
    server.Stop();
    return 0;
}
} // namespace

MX_COMMAND(realm, "realm", "realm serve PORT: the test realm on 127.0.0.1", sRealm);
