// A relay between the client and a host on loopback for the hostile-host tests: it accepts the
// client, connects to the host and passes bytes both ways; the host's stream is cut into its
// frames, and after each one up to three frames of the test's own may follow.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <vector>

#include "net/net_core.h"
#include "net/net_server.h"
#include "proto/server_messages.h"
#include "platform/sanitizers.h"

struct RelayLine
{
    int listenFd = -1, hostPort = 0;
    std::atomic<bool>* stop = nullptr;         // ends the relay
    std::atomic<bool>* inject = nullptr;       // the test's frames follow the host's
    std::atomic<bool>* clientClosed = nullptr; // set when the relay ends
    std::atomic<std::uint64_t>* injected = nullptr;
    std::atomic<std::uint64_t>* forwarded = nullptr;
    std::vector<std::uint8_t> (*packet)() = nullptr; // one packet of the test's messages; empty: none
};

// A socket listening on a loopback port the kernel picks, its port in *port; -1 when none.
inline int RelayListen(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET, a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

#if defined(MX_ADDRESS_SANITIZER)
// The sanitizer's runtime count of the bytes its allocator has given out and not taken back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the process holds: the sanitizer's count where it runs, else the resident pages.
inline std::uint64_t RelayMemoryInUse()
{
#if defined(MX_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
#endif
}

inline bool RelaySendAll(int fd, const std::uint8_t* data, std::size_t n)
{
    while (n > 0)
    {
        const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent, n -= static_cast<std::size_t>(sent);
    }
    return true;
}

inline void RelayRun(const RelayLine& r)
{
    using Bytes = std::vector<std::uint8_t>;
    pollfd a{r.listenFd, POLLIN, 0};
    if (poll(&a, 1, 60000) != 1)
        return;
    const int client = accept(r.listenFd, nullptr, nullptr);
    const int host = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET, to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(r.hostPort));
    if (client < 0 || connect(host, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        close(client), close(host);
        return;
    }
    Bytes fromHost;
    bool greeted = false;
    std::uint8_t buffer[8192];
    while (!*r.stop)
    {
        pollfd p[2] = {{client, POLLIN, 0}, {host, POLLIN, 0}};
        if (poll(p, 2, 10) <= 0)
            continue;
        if (p[0].revents)
        {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !RelaySendAll(host, buffer, static_cast<std::size_t>(n)))
                break;
        }
        if (!p[1].revents)
            continue;
        const ssize_t n = recv(host, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        fromHost.insert(fromHost.end(), buffer, buffer + n);
        std::size_t at = 0;
        // The host's greeting on connect is two plain bytes, before any frame.
        if (!greeted && fromHost.size() >= 2 && fromHost[0] == SCMD_SYS_CONNECT_INFO)
        {
            if (!RelaySendAll(client, fromHost.data(), 2))
                break;
            greeted = true, at = 2;
        }
        while (fromHost.size() - at >= 2)
        {
            const std::uint8_t* f = fromHost.data() + at;
            const std::size_t frame = f[0] >= 0xF0 ? static_cast<std::size_t>(((f[0] & 0x0F) << 8) | f[1]) : f[0];
            if (frame < 2 || fromHost.size() - at < frame)
                break;
            if (!RelaySendAll(client, f, frame))
                break;
            at += frame;
            ++*r.forwarded;
            for (int k = 0; k < 3 && *r.inject; ++k)
            {
                const Bytes packet = r.packet();
                std::uint8_t out[NET_MAX_FRAME];
                if (packet.empty())
                    continue;
                const int length = NetServerBuildFrame(packet.data(), static_cast<int>(packet.size()), out);
                if (!RelaySendAll(client, out, static_cast<std::size_t>(length)))
                    break;
                ++*r.injected;
            }
        }
        fromHost.erase(fromHost.begin(), fromHost.begin() + static_cast<long>(at));
    }
    *r.clientClosed = true;
    close(client), close(host);
}
