/*
 * Checks a typed game address and turns it into dotted form. SplitJoinAddress works on the text
 * alone and separates host from port; ResolveJoinAddress takes its result, looks the name up if
 * the host is not numeric, and writes the final text. The numeric flag carries the choice between
 * the two.
 */
#include "shell/launcher/join_address.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace
{
bool sIsDigit(char c) { return c >= '0' && c <= '9'; }

// Four numbers 0 to 255 without leading zeros' ambiguity, as inet_pton reads them.
bool sIsDotted(const char* text)
{
    in_addr a{};
    return inet_pton(AF_INET, text, &a) == 1;
}

bool sLooksNumeric(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (!sIsDigit(*p) && *p != '.')
            return false;
    return true;
}

// Refuses empty labels too: a dot or hyphen at either end, or two dots in a row.
bool sIsHostName(const char* text)
{
    const std::size_t n = std::strlen(text);
    if (n == 0 || n > JOIN_HOST_MAX || text[0] == '.' || text[0] == '-' || text[n - 1] == '.' ||
        text[n - 1] == '-')
        return false;
    for (const char* p = text; *p; ++p)
    {
        const char c = *p;
        const bool ok = sIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
        if (!ok || (c == '.' && p[1] == '.'))
            return false;
    }
    return true;
}
} // namespace

bool SplitJoinAddress(const char* typed, JoinAddress* out)
{
    if (!typed || !out)
        return false;
    const std::size_t n = std::strlen(typed);
    if (n == 0 || n > JOIN_TYPED_MAX)
        return false;
    JoinAddress a{};
    const char* colon = std::strchr(typed, ':');
    const std::size_t hostLength = colon ? static_cast<std::size_t>(colon - typed) : n;
    // The limit also keeps the copy and its terminator inside host.
    if (hostLength == 0 || hostLength > JOIN_HOST_MAX)
        return false;
    std::memcpy(a.host, typed, hostLength);
    a.host[hostLength] = 0;
    if (colon)
    {
        const char* p = colon + 1;
        // At most five digits, so the sum below stays under 100000 and cannot overflow.
        if (!*p || std::strlen(p) > 5)
            return false;
        int port = 0;
        for (; *p; ++p)
        {
            // A second colon is refused here as well, since the port starts after the first one.
            if (!sIsDigit(*p))
                return false;
            port = port * 10 + (*p - '0');
        }
        // Port 0 is refused because 0 in the result means that none was typed.
        if (port < 1 || port > 65535)
            return false;
        a.port = port;
    }
    if (sLooksNumeric(a.host))
    {
        // All digits and dots: an address or nothing ("999.1.1.1" is no host name either).
        if (!sIsDotted(a.host))
            return false;
        a.numeric = true;
    }
    else if (!sIsHostName(a.host))
        return false;
    *out = a;
    // The result is written only after every check has passed; on failure the caller's structure
    // is unchanged.
    return true;
}

bool ResolveJoinAddress(const JoinAddress& address, char* out, std::size_t size)
{
    in_addr a{};
    if (address.numeric)
    {
        if (inet_pton(AF_INET, address.host, &a) != 1)
            return false;
    }
    else
    {
        addrinfo hints{};
        // IPv4 only, which is what makes the sockaddr_in cast below valid.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(address.host, nullptr, &hints, &found) != 0 || !found)
            return false;
        // The first address found is used, and it is copied before the list is freed.
        a = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    char dotted[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &a, dotted, sizeof dotted))
        return false;
    const int n = address.port ? std::snprintf(out, size, "%s:%d", dotted, address.port)
                               : std::snprintf(out, size, "%s", dotted);
    // snprintf returns the full length even when it cuts the text, so a cut address is reported as
    // failure. The longest result is 15 + 1 + 5 characters, which needs 22 bytes.
    return n > 0 && static_cast<std::size_t>(n) < size;
}
