// A loopback listener for tests of a client that must survive what a host sends it.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

// A loopback listener on a port the kernel picks; each connection gets `greeting` (repeated
// `times`) and is then held open until the peer leaves or the listener ends.
class GreetingPeer
{
  public:
    GreetingPeer(std::string greeting, int times) : greeting_(std::move(greeting)), times_(times)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(fd_, 4), 0);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread(
            [this]
            {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            for (int i = 0; i < times_ && !stop_; ++i)
                if (send(c, greeting_.data(), greeting_.size(), MSG_NOSIGNAL) < 0)
                    break;
            char sink[256];
            while (!stop_ && recv(c, sink, sizeof sink, 0) > 0)
            {
            }
            close(c);
        });
    }
    ~GreetingPeer()
    {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

  private:
    std::string greeting_;
    int times_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
