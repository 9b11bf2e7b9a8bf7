// A test realm server of our own on 127.0.0.1, written from the protocol as a peer sees it and
// sharing no code with the client: the client's oracle. It keeps characters per account,
// games, a ladder and a message of the day, writes a journal line per request, and has
// hostile switches that send the answers a client must refuse.
//
// The startup check: the 20 bytes at +52 of the connect parameters are the SHA-1 of the 16
// bytes at +0 followed by the account name (the text at +72), the rule the test service's
// realm logon follows when it hands the parameters out.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct RealmServerOptions
{
    std::uint16_t port = 0; // 0: the kernel picks
    std::string store;      // characters kept across runs; empty keeps them in memory
    std::string gameHost = "127.0.0.1";
    std::string journal; // empty: no journal
    bool checkTicket = true;
    // silent-startup, early-startup, startup-code=N, wrong-id, unterminated, short-list,
    // big-header, long-name, many-players, zero-ladder, ladder-tail, ladder-newtotal, hangup
    std::set<std::string> hostile;
};

// The connect parameters a realm logon hands out for an account, with a valid ticket.
std::vector<std::uint8_t> RealmServerMakeParams(const std::string& account, std::uint16_t port,
                                                std::uint32_t cookie = 0x5EA1C0DEu);

class RealmServer
{
  public:
    explicit RealmServer(RealmServerOptions options);
    ~RealmServer();
    RealmServer(const RealmServer&) = delete;
    RealmServer& operator=(const RealmServer&) = delete;

    // Binds and starts the accept thread; false with why set when the port cannot be had.
    bool Start(std::string* why);
    std::uint16_t Port() const;
    void Stop();
    // Every journal line so far (also written to the journal file when one is named).
    std::vector<std::string> Journal() const;
    // Hostile switches changed while running apply to the next request.
    void SetHostile(const std::string& name, bool on);
    // The characters of an account: "NAME CLASS LEVEL FLAGS" each.
    std::vector<std::string> Characters(const std::string& account) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};
