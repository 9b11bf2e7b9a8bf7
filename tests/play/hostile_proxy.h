// A host that turns hostile after a valid join: a loopback proxy in front of a real hosted game
// that passes both ways untouched until told, then, at the next whole frame, stops passing the
// host's frames to the client and sends its own instead (HostileMessages), each compressed
// and framed as the host frames them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using HostileMessage = std::vector<std::uint8_t>;

// An act change there and back, lone loads, a far room of another act's level asked for twice
// and the quest rows' states (player: the client's own unit, the game's second player); players,
// a chat line and a roster entry whose names hold path characters; a character file larger than
// any save and one whose chunks run past its total; then every message id with random contents
// three times at the length its id's measure asks, then each once cut short.
std::vector<HostileMessage> HostileMessages(std::uint32_t seed, std::uint32_t player = 2);

class HostileProxy
{
  public:
    HostileProxy(int upstreamPort, std::uint32_t seed);
    ~HostileProxy();
    HostileProxy(const HostileProxy&) = delete;
    HostileProxy& operator=(const HostileProxy&) = delete;
    int port() const { return port_; }
    void TurnHostile() { hostile_ = true; }
    // Sends these at the next whole frame and goes on passing both ways.
    void Inject(std::vector<HostileMessage> messages)
    {
        std::lock_guard<std::mutex> hold(injectLock_);
        injected_ = std::move(messages);
        inject_ = true;
    }
    // Messages sent in place of the host's, and the connections taken.
    int sent() const { return sent_; }
    int connections() const { return connections_; }

  private:
    void Accept();
    void Serve(int client);

    int upstream_, listen_ = -1, port_ = 0;
    std::vector<HostileMessage> messages_;
    std::atomic<bool> hostile_{false}, stop_{false}, inject_{false};
    std::vector<HostileMessage> injected_;
    std::mutex injectLock_;
    std::atomic<int> sent_{0}, connections_{0};
    std::mutex lock_;
    std::vector<std::thread> served_;
    std::thread acceptor_;
};
