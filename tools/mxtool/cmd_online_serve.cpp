// mxtool online serve: our test service of the online protocol on loopback (see
// tools/peers/online_service/). mxtool online realms: the realm table of the sample data.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "command.h"
#include "online_service.h"

namespace
{
// Turns command lines into a configuration for the test service, and a text list of realms into a
// binary table. sServe fills one OnlineServiceConfig option by option, with sParseRealm and
// sParseHostile taking apart the compound values, and hands it to OnlineServiceRun only once the
// whole line has parsed. A bad command line ends in sServeFail with status 2 before the service is
// started. sRealms shares nothing with that path: it builds the table in memory and opens the
// output only after the last source line was accepted.
constexpr const char* kServeUsage =
    "usage: mxtool online serve PORT [--seconds N] [--logon-type 0|1|2] [--accounts FILE] [--files DIR]\n"
    "       [--news FILE] [--ad FILE LINK]\n"
    "       [--realm NAME=HOST:PORT]... [--realm-password TEXT] [--journal FILE] [--hostile random,oversize,short-length,high-id,"
    "short-payload,dl-name,dl-size,dl-cut,unasked,chat|all] [--seed N]\n"
    "       [--logon-fault zero-b|wrong-proof|short-proof|upgrade-twice] [--email-request 0|1]";

// Returns the usage status itself, so a caller can refuse an argument with a single return
// statement.
int sServeFail(const char* what)
{
    std::fprintf(stderr, "mxtool online serve: %s\n%s\n", what, kServeUsage);
    return 2;
}

bool sParseRealm(const std::string& text, OnlineRealmEntry* realm)
{
    const std::size_t equals = text.find('=');
    // The last colon splits off the port, so a host with colons of its own stays whole:
    // "a=::1:4000" has the host "::1".
    const std::size_t colon = text.rfind(':');
    // Neither name nor host may be empty: "a=:4000" has equals at 1 and colon at 2, which the last
    // test refuses. That test also catches a text whose only colon stands before the '='.
    if (equals == std::string::npos || equals == 0 || colon == std::string::npos || colon <= equals + 1)
        return false;
    long port = 0;
    if (!MxNumberArg(text.c_str() + colon + 1, 1, 65535, &port))
        return false;
    realm->name = text.substr(0, equals);
    realm->host = text.substr(equals + 1, colon - equals - 1);
    realm->port = int(port);
    return true;
}

// ORs the named switches into *bits, so several --hostile options add up. On an unknown name it
// returns false with the bits of the names before it already set; sServe gives up the run then.
bool sParseHostile(const std::string& text, unsigned* bits)
{
    std::size_t at = 0;
    // The bound includes the end of the text, so an empty text or one ending in a comma still
    // looks up an empty name instead of passing over it.
    while (at <= text.size())
    {
        const std::size_t comma = text.find(',', at);
        const std::string name = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        bool known = false;
        // The search goes on after a match, so table entries that share a name would each add
        // their bits.
        for (const OnlineHostileName& entry : kOnlineHostileNames)
            if (name == entry.name)
            {
                *bits |= entry.bits;
                known = true;
            }
        if (!known)
            return false;
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return true;
}

// Options may come in any order. Repeated ones replace the earlier value, except --realm, which
// appends an entry, and --hostile, which adds bits.
int sServe(int argc, char** argv)
{
    // argv: "online" "serve" PORT options...
    if (argc < 3)
        return sServeFail("a port is needed");
    OnlineServiceConfig config;
    long number = 0;
    // Port 0 is accepted here, while a --realm port must be at least 1.
    if (!MxNumberArg(argv[2], 0, 65535, &number))
        return sServeFail("the port must be a number from 0 to 65535");
    config.port = int(number);
    for (int i = 3; i < argc; ++i)
    {
        const std::string option = argv[i];
        // Each option takes a value, so this is checked once, before the name is looked at. An
        // unknown option at the end of the line is therefore reported as lacking its value.
        if (i + 1 >= argc)
            return sServeFail(("a value is needed after " + option).c_str());
        // Moves i onto the value, so the loop's own step lands on the next option. The value is
        // taken as it stands, even when it begins with "--".
        const char* value = argv[++i];
        if (option == "--seconds")
        {
            // The upper limit is one week, 604800 seconds.
            if (!MxNumberArg(value, 0, 86400 * 7, &number))
                return sServeFail("--seconds takes a number of seconds");
            config.seconds = int(number);
        }
        else if (option == "--logon-type")
        {
            if (!MxNumberArg(value, 0, 2, &number))
                return sServeFail("--logon-type takes 0 (hashed), 1 (SRP) or 2 (neither)");
            config.logonType = int(number);
        }
        else if (option == "--seed")
        {
            if (!MxNumberArg(value, 0, 0x7FFFFFFF, &number))
                return sServeFail("--seed takes a number");
            config.seed = std::uint32_t(number);
        }
        else if (option == "--accounts")
            config.accountsFile = value;
        else if (option == "--logon-fault")
        {
            // Stored before it is checked; a refused value goes no further, as the return drops
            // the whole configuration.
            config.logonFault = value;
            if (config.logonFault != "zero-b" && config.logonFault != "wrong-proof" &&
                config.logonFault != "short-proof" && config.logonFault != "upgrade-twice")
                return sServeFail("--logon-fault takes zero-b, wrong-proof, short-proof or upgrade-twice");
        }
        else if (option == "--email-request")
        {
            if (!MxNumberArg(value, 0, 1, &number))
                return sServeFail("--email-request takes 0 or 1");
            config.emailRequest = number == 1;
        }
        else if (option == "--files")
            config.filesDir = value;
        else if (option == "--news")
            config.newsFile = value;
        else if (option == "--ad")
        {
            // The one option with two values: i already stands on FILE, so LINK needs one more
            // argument after it.
            if (i + 1 >= argc)
                return sServeFail("--ad takes FILE LINK");
            config.adFile = value;
            config.adLink = argv[++i];
        }
        else if (option == "--journal")
            config.journalFile = value;
        else if (option == "--realm")
        {
            OnlineRealmEntry realm;
            if (!sParseRealm(value, &realm))
                return sServeFail("--realm takes NAME=HOST:PORT");
            config.realms.push_back(realm);
        }
        else if (option == "--realm-password")
            config.realmPassword = value;
        else if (option == "--hostile")
        {
            if (!sParseHostile(value, &config.hostile))
                return sServeFail("--hostile takes a comma-separated list of the switches named below");
        }
        else
            return sServeFail(("unknown option " + option).c_str());
    }
    return OnlineServiceRun(config, stdout, stderr);
}

// The realm table: one "HOST=REALM" a line ('#' starts a comment) becomes pairs of
// NUL-terminated texts, host then realm name, ended by an empty text.
int sRealms(int argc, char** argv)
{
    // argv holds "online", "realms", SOURCE and OUT.
    if (argc != 4)
    {
        std::fprintf(stderr, "mxtool online realms: usage: mxtool online realms SOURCE OUT\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in)
    {
        std::fprintf(stderr, "mxtool online realms: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string table, line;
    int number = 0, pairs = 0;
    while (std::getline(in, line))
    {
        ++number;
        // The carriage return goes before the test for an empty line, so a blank line with CRLF
        // ending is skipped too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a '#' in the first column starts a comment; further along it belongs to the host or
        // the realm name.
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t equals = line.find('=');
        // Both parts must be 1 to 255 characters long. An empty host would read as the end of the
        // table. The first '=' splits the line, so a later one stays in the realm name.
        if (equals == std::string::npos || equals == 0 || equals + 1 == line.size() || equals > 255 ||
            line.size() - equals - 1 > 255)
        {
            std::fprintf(stderr, "mxtool online realms: %s:%d: expected HOST=REALM\n", argv[2], number);
            return 1;
        }
        table.append(line, 0, equals);
        table.push_back(0);
        table.append(line, equals + 1, std::string::npos);
        table.push_back(0);
        ++pairs;
    }
    // The closing empty text: a source with the single line "a=b" gives the five bytes a, 0, b, 0,
    // 0, and one without pairs gives a single zero byte.
    table.push_back(0);
    // Opened this late so that a source refused above leaves an existing output file untouched.
    std::ofstream out(argv[3], std::ios::binary);
    // A failed open is caught here as well, since a write on a failed stream fails. The flush
    // brings out errors that would otherwise show only when the stream closes, after success was
    // reported.
    if (!out.write(table.data(), std::streamsize(table.size())) || !out.flush())
    {
        std::fprintf(stderr, "mxtool online realms: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%d realms\n", pairs);
    return 0;
}
} // namespace

MX_COMMAND(online_serve, "online serve",
           "online serve PORT [--seconds N] [--journal FILE] [--hostile LIST] ...: our test online service",
           sServe);
MX_COMMAND(online_realms, "online realms", "online realms SOURCE OUT: the realm table of the gateways", sRealms);
