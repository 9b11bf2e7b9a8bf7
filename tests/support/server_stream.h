// What a remote client reads from the server, taken apart as the client does: the plain
// connect notice, then one compressed packet per frame. For tests that read the wire
// themselves; the test links mx_net.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_core.h"

struct ServerStream
{
    int fd = -1;
    std::vector<std::uint8_t> stream;
    std::vector<std::vector<std::uint8_t>> packets;
    bool ended = false; // the server closed the connection

    // Reads what is there now, waiting up to ms for the first bytes; returns the bytes read.
    std::size_t Read(int ms)
    {
        std::size_t total = 0;
        pollfd p{fd, POLLIN, 0};
        while (!ended && poll(&p, 1, ms) > 0)
        {
            std::uint8_t buffer[8192];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
            {
                ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
            total += static_cast<std::size_t>(n);
            stream.insert(stream.end(), buffer, buffer + n);
            Split();
            ms = 0;
        }
        return total;
    }

    void Split()
    {
        std::size_t at = 0;
        for (;;)
        {
            const std::size_t left = stream.size() - at;
            if (left >= 2 && stream[at] == SCMD_SYS_CONNECT_INFO && packets.empty())
            {
                packets.push_back({stream.begin() + at, stream.begin() + at + 2});
                at += 2;
                continue;
            }
            if (left == 0)
                break;
            std::size_t frame = stream[at], header = 1;
            if (stream[at] >= 0xF0)
            {
                if (left < 2)
                    break;
                frame = (std::size_t(stream[at] & 0x0F) << 8) | stream[at + 1];
                header = 2;
            }
            if (frame <= header || left < frame)
                break;
            std::uint8_t out[NET_MAX_PACKET * 2];
            const std::size_t n = HuffmanDecompress(out, sizeof out, stream.data() + at + header, frame - header);
            packets.emplace_back(out, out + n);
            at += frame;
        }
        stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    }
};
