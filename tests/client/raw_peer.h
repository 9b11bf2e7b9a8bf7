// The server end of the client's transport as a raw loopback socket: the test reads what the
// client sent, byte for byte, from a real TCP connection, and cuts it into messages by the
// transport's own length rules. Only the transport's headers, so tests that also hold the
// server's headers can use it.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "support/socket_waits.h"

using Bytes = std::vector<std::uint8_t>;

class RawPeer
{
  public:
    RawPeer()
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 1);
        socklen_t n = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~RawPeer()
    {
        NetClientShutdown();
        if (fd_ >= 0)
            close(fd_);
        close(listen_);
    }
    std::uint16_t port() const { return port_; }

    // Connects the client's transport to this socket and accepts it.
    bool ConnectClient()
    {
        HuffmanInit();
        NetSetServerPort(port_);
        if (!NetClientInit(NET_MODE_REMOTE, "127.0.0.1"))
            return false;
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return false;
        fd_ = accept(listen_, nullptr, nullptr);
        return WaitUntil([] { return NetClientStartReceiveThread() == NET_START_READY; });
    }

    // What the client sent until `count` bytes came or the wait ended.
    Bytes Read(std::size_t count, int ms = 2000)
    {
        Bytes out;
        pollfd p{fd_, POLLIN, 0};
        while (out.size() < count && poll(&p, 1, ms) == 1)
        {
            std::uint8_t buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            out.insert(out.end(), buffer, buffer + n);
        }
        return out;
    }
    // Everything that arrives within ms.
    Bytes Drain(int ms = 200) { return Read(~std::size_t{0}, ms); }

  private:
    int listen_ = -1, fd_ = -1;
    std::uint16_t port_ = 0;
};

// The messages in what the client sent, cut by the transport's client length rules.
inline std::vector<Bytes> SplitClientMessages(const Bytes& stream)
{
    std::vector<Bytes> out;
    std::size_t at = 0;
    while (at < stream.size())
    {
        int length = 0;
        if (NetClientPacketLength(stream.data() + at, stream.size() - at, &length) <= 0 || length <= 0 ||
            at + static_cast<std::size_t>(length) > stream.size())
        {
            out.emplace_back(stream.begin() + static_cast<long>(at), stream.end());
            break;
        }
        out.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at) + length);
        at += static_cast<std::size_t>(length);
    }
    return out;
}
