// Conditions of a test's TCP peers read from the kernel's socket table, so that a test waits
// for what it needs (the host closed what its peers closed, a reply arrived) instead of
// sleeping for a time it guesses.
#pragma once

#include <cstdio>
#include <cstdint>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>

#include "platform/clock.h"
#include "platform/thread.h"

// IPv4 sockets with the local port that the peer closed and the owner has not yet closed
// (CLOSE_WAIT): on a listening port these are connections the host has not noticed ending.
inline int LoopbackClosedUnnoticed(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the header
    int n = 0;
    while (std::getline(table, line))
    {
        unsigned address = 0, localPort = 0, state = 0;
        char remote[64] = {};
        if (std::sscanf(line.c_str(), " %*d: %8x:%4x %63s %2x", &address, &localPort, remote, &state) == 4 &&
            static_cast<int>(localPort) == port && state == 0x08)
            ++n;
    }
    return n;
}

// Polls done() until it holds or the deadline passes; the last answer of done().
template <typename F>
bool WaitUntil(F done, std::uint32_t deadlineMs = 10000)
{
    const std::uint32_t start = GetTickCount();
    while (!done())
    {
        if (GetTickCount() - start >= deadlineMs)
            return done();
        Sleep(5);
    }
    return true;
}

// Reads from the socket until more than `beyond` bytes have come in all, the peer closes, or
// the deadline passes; the bytes received.
inline std::size_t AwaitBytes(int fd, std::size_t beyond, std::uint32_t deadlineMs = 5000)
{
    std::size_t got = 0;
    const std::uint32_t start = GetTickCount();
    while (got <= beyond)
    {
        const std::uint32_t spent = GetTickCount() - start;
        if (spent >= deadlineMs)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(deadlineMs - spent)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}
