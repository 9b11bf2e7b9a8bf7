// The hostile-host join every relay test makes: a bot makes game 1 on a `mxtool game host`, and
// the client, playing a new "Tester", joins it through the relay of relay_line.h, whose frames of
// the test's own follow the host's once the test lets them. The test brings the packets and the
// pump that drives the client; this brings the relay's state, its random messages and the run.
#pragma once

#include "hosted_game_fixture.h"
#include "relay_line.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/huffman.h"
#include "proto/message_lengths.h"
#include "tables/seed.h"

using RelayBytes = std::vector<std::uint8_t>;

struct RelayJoinState
{
    int listenFd = -1, port = 0;
    std::atomic<bool> stop{false}, inject{false}, clientClosed{false};
    std::atomic<std::uint64_t> injected{0}, forwarded{0};
    Seed seed{};

    // A number below n from the relay's seed.
    std::uint32_t Draw(std::uint32_t n)
    {
        return static_cast<std::uint32_t>(SeedRandom(&seed, static_cast<std::int32_t>(n)));
    }
    // A message of the id at its fixed length with random fields; empty for a variable length.
    RelayBytes Message(std::uint8_t id)
    {
        const int length = ProtoServerFixedLength(id);
        RelayBytes m(static_cast<std::size_t>(length > 0 ? length : 0));
        for (auto& b : m)
            b = static_cast<std::uint8_t>(Draw(256));
        if (!m.empty())
            m[0] = id;
        return m;
    }
};

// Appends the message when the client measures it whole and the packet keeps within its limit.
inline bool RelayAppend(RelayBytes* packet, const RelayBytes& m)
{
    if (m.empty() || ProtoServerMessageLength(m.data(), m.size()) != static_cast<int>(m.size()) ||
        packet->size() + m.size() > static_cast<std::size_t>(NET_MAX_PACKET))
        return false;
    packet->insert(packet->end(), m.begin(), m.end());
    return true;
}

// The relay on a thread of its own between a client that connects to relay->port and the host
// at hostPort, its state reset with the seed first; RelayStop ends it. False when no port.
inline bool RelayStart(RelayJoinState* relay, std::uint32_t seed, int hostPort, RelayBytes (*packet)(),
                       std::thread* line)
{
    relay->stop = false, relay->inject = false, relay->clientClosed = false;
    relay->injected = 0, relay->forwarded = 0;
    SeedInitLow(&relay->seed, seed);
    HuffmanInit();
    relay->listenFd = RelayListen(&relay->port);
    if (relay->listenFd < 0)
        return false;
    *line = std::thread(
        [relay, hostPort, packet]
        {
        RelayRun({relay->listenFd, hostPort, &relay->stop, &relay->inject, &relay->clientClosed, &relay->injected,
                  &relay->forwarded, packet});
    });
    return true;
}

inline void RelayStop(RelayJoinState* relay, std::thread* line)
{
    relay->stop = true;
    if (line->joinable())
        line->join();
    if (relay->listenFd >= 0)
        close(relay->listenFd);
    relay->listenFd = -1;
}

class RelayJoinTest : public HostedGameTest
{
  protected:
    struct RelayJoinRun
    {
        int result = -1;        // what the client's main returned
        long long seconds = 0;  // how long the client ran
        bool botJoined = false; // the game's first player made the game
    };

    // Tester (made by NewTester, the launch flag of its class set by the caller in settings_)
    // joins game 1, which a bot of ownerClass made, through the relay; the relay's state is reset
    // with the seed first. The host runs with hostExtra_; the pump drives the client until it
    // leaves.
    RelayJoinRun JoinThroughRelay(RelayJoinState* relay, std::uint32_t seed, RelayBytes (*packet)(),
                                  void (*pump)(), const char* ownerClass = "war")
    {
        RelayJoinRun run;
        StartHost();
        std::vector<BotResult> creator;
        std::thread bot([&] { creator = RunBots({{"Owner", ownerClass, "wait 900\n", ""}}); });
        run.botJoined = WaitUntil(BotJoined("Owner"), 60000);
        std::thread line;
        if (run.botJoined && RelayStart(relay, seed, port_, packet, &line))
        {
            settings_.JOINID = 1;
            std::snprintf(settings_.SERVERIP, sizeof settings_.SERVERIP, "127.0.0.1:%d", relay->port);
            Pump(pump);
            const auto began = std::chrono::steady_clock::now();
            run.result = ClientMain(nullptr, &settings_);
            run.seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
        }
        RelayStop(relay, &line);
        bot.join();
        StopHost();
        return run;
    }
};
