// A hosted game as a player meets it: `mxtool game host` in its own process on a free
// 127.0.0.1 port, and `mxtool game bot` clients run beside it with their scripts. What
// each printed is the evidence; the readers below pick out the lines the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/thread.h"
#include "tables/seed.h"
#include "support/socket_waits.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

struct BotSpec
{
    std::string name, charClass, script;
    std::string extra; // more options: --char, --save, --seconds
};

struct BotResult
{
    int status = -1;
    std::string out;
};

struct Point
{
    int x = -1, y = -1;
    bool operator==(const Point&) const = default;
};

class BotGameTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        if (hostRunning_)
            StopHost();
    }

    // Starts the host on a port of the kernel's choice and waits until it says which.
    void StartHost()
    {
        std::filesystem::create_directories(dir_.path() / "saves");
        const std::string host = dir_.file("host" + std::to_string(round_));
        hostOut_ = host + ".txt";
        hostPid_ = host + ".pid";
        hostRc_ = host + ".rc";
        const std::string command = "sh -c '" + MxtoolPath() + " game host 0" +
                                    " --seconds 240 --seed 2 --no-ban --save-dir " + dir_.file("saves") + " " +
                                    hostExtra_ + " >" + hostOut_ + " 2>&1 & echo $! >" + hostPid_ +
                                    "; wait $!; echo $? >" + hostRc_ + "' &";
        ASSERT_EQ(RunShell(command), 0);
        hostRunning_ = true;
        const std::string mark = "\nlistening on ";
        for (int i = 0; i < 600 && ("\n" + SlurpFile(hostOut_)).find(mark) == std::string::npos; ++i)
            Sleep(50);
        const std::string out = "\n" + SlurpFile(hostOut_);
        ASSERT_NE(out.find(mark), std::string::npos) << out;
        port_ = LoopbackPortIn(out.substr(out.find(mark)));
        ASSERT_GT(port_, 0) << out;
        ++round_;
    }

    // Asks the host to end (as an interrupt does) and waits for its summary.
    BotResult StopHost()
    {
        hostRunning_ = false;
        const std::string pid = SlurpFile(hostPid_);
        if (!pid.empty())
            RunShell("kill -TERM " + pid.substr(0, pid.find('\n')) + " 2>/dev/null");
        for (int i = 0; i < 600 && SlurpFile(hostRc_).empty(); ++i)
            Sleep(50);
        const std::string rc = SlurpFile(hostRc_);
        return {rc.empty() ? -1 : std::atoi(rc.c_str()), SlurpFile(hostOut_)};
    }

    bool HostAlive() const
    {
        const std::string pid = SlurpFile(hostPid_);
        return !pid.empty() && SlurpFile(hostRc_).empty() &&
               RunShell("kill -0 " + pid.substr(0, pid.find('\n')) + " 2>/dev/null") == 0;
    }

    std::string BotCommand(const BotSpec& bot, const std::string& base)
    {
        std::ofstream(base + ".script") << bot.script;
        return MxtoolPath() + " game bot " + std::to_string(port_) + " --name " + bot.name + " --class " +
               bot.charClass + " --script " + base + ".script --seconds 90 " + bot.extra + " >" + base +
               ".txt 2>&1";
    }

    // A bot script that stays until the player of that name has come and gone, however long a
    // loaded machine makes its run, and not a frame longer: for the bot that keeps the game open.
    static std::string StaysUntilGone(const std::string& name)
    {
        return "see " + name + " 1500\ngone " + name + " 3000\n";
    }

    // Where the next RunBots writes the files of the bot of that name.
    std::string BotBase(const std::string& name) const
    {
        return dir_.file("bot" + std::to_string(round_) + "_" + name);
    }
    // A condition for HostileCrowd: the bot of the next RunBots has joined its game.
    std::function<bool()> BotJoined(const std::string& name) const
    {
        return [out = BotBase(name) + ".txt"] { return SlurpFile(out).find("own unit ") != std::string::npos; };
    }

    // Runs the bots side by side, each started a little after the one before.
    std::vector<BotResult> RunBots(const std::vector<BotSpec>& bots)
    {
        std::string command;
        for (std::size_t i = 0; i < bots.size(); ++i)
        {
            const std::string base = BotBase(bots[i].name);
            command += "(sleep " + std::to_string(i) + "; " + BotCommand(bots[i], base) + "; echo $? >" + base +
                       ".rc) & ";
        }
        RunShell(command + "wait");
        std::vector<BotResult> results;
        for (const BotSpec& bot : bots)
        {
            const std::string base = BotBase(bot.name);
            const std::string rc = SlurpFile(base + ".rc");
            results.push_back({rc.empty() ? -1 : std::atoi(rc.c_str()), SlurpFile(base + ".txt")});
        }
        return results;
    }

    static std::vector<std::string> OutLines(const std::string& out)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < out.size())
        {
            const std::size_t end = std::min(out.find('\n', at), out.size());
            lines.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    static bool HasLine(const std::string& out, const std::string& line)
    {
        const std::vector<std::string> lines = OutLines(out);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The number of the first line "PREFIX N", -1 when there is none.
    static long Number(const std::string& out, const std::string& prefix)
    {
        for (const std::string& line : OutLines(out))
            if (long n = 0; line.compare(0, prefix.size(), prefix) == 0 &&
                            std::sscanf(line.c_str() + prefix.size(), "%ld", &n) == 1)
                return n;
        return -1;
    }

    static long OwnId(const std::string& out)
    {
        for (const std::string& line : OutLines(out))
            if (unsigned long id = 0; std::sscanf(line.c_str(), "own unit %lu", &id) == 1)
                return static_cast<long>(id);
        return -1;
    }

    // The points of the lines "PREFIX X Y" (PREFIX ends in a space).
    static std::vector<Point> Points(const std::string& out, const std::string& prefix)
    {
        std::vector<Point> points;
        for (const std::string& line : OutLines(out))
        {
            Point p;
            char tail = 0;
            if (line.compare(0, prefix.size(), prefix) == 0 &&
                std::sscanf(line.c_str() + prefix.size(), "%d %d%c", &p.x, &p.y, &tail) >= 2 &&
                (tail == 0 || tail == ' '))
                points.push_back(p);
        }
        return points;
    }

    static std::vector<Point> Arrivals(const std::string& out) { return Points(out, "arrived at "); }
    static std::vector<Point> Stops(const std::string& out) { return Points(out, "stopped at "); }
    // The points the bot sent its player to, walking or running.
    static std::vector<Point> Targets(const std::string& out)
    {
        std::vector<Point> walks = Points(out, "walk to "), runs = Points(out, "run to "), all;
        for (const std::string& line : OutLines(out))
            if (line.rfind("walk to ", 0) == 0 || line.rfind("run to ", 0) == 0)
            {
                std::vector<Point>& from = line[0] == 'w' ? walks : runs;
                all.push_back(from.front());
                from.erase(from.begin());
            }
        return all;
    }

    // Where another client saw the player stop, and the points it saw it head for.
    static std::vector<Point> StopsSeen(const std::string& out, long id)
    {
        return Points(out, "unit 0 " + std::to_string(id) + " stands at ");
    }
    static std::vector<Point> TargetsSeen(const std::string& out, long id)
    {
        return Points(out, "unit 0 " + std::to_string(id) + " moves to ");
    }

    static bool Contains(const std::vector<Point>& points, const Point& p)
    {
        return std::find(points.begin(), points.end(), p) != points.end();
    }

    TempDir dir_;
    int port_ = 0;
    int round_ = 0;
    bool hostRunning_ = false;
    std::string hostOut_, hostPid_, hostRc_;
    std::string hostExtra_; // more host options; a later one overrides the defaults
};

inline std::ostream& operator<<(std::ostream& os, const Point& p) { return os << p.x << "," << p.y; }

// A join refused with code 6 (the host found no start position) is the host's failure.
inline ::testing::AssertionResult NoJoinRefused(const std::vector<BotResult>& bots)
{
    for (const BotResult& bot : bots)
        if (bot.out.find("join refused: code 6") != std::string::npos)
            return ::testing::AssertionFailure() << "the host refused a join with code 6\n" << bot.out;
    return ::testing::AssertionSuccess();
}

// Raw connections that attack the host.
namespace hostile
{
using Bytes = std::vector<std::uint8_t>;

inline int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

inline void Send(int fd, const Bytes& b) { (void)!send(fd, b.data(), b.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

inline Bytes RandomBytes(Seed* seed, std::size_t n)
{
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(SeedStep(seed) >> 24);
    return b;
}

inline Bytes JoinPacket(const char* name)
{
    Bytes m(37, 0);
    m[0] = 0x68;
    m[5] = 1;
    m[7] = 1;
    m[8] = 14;
    std::memcpy(&m[21], name, std::strlen(name));
    return m;
}
} // namespace hostile

// One attacker's round of kind 0-6: a cut join, a mis-measured chunk, an oversized packet,
// random bytes, a ping flood, a silent connection (kept in silent, at most four) or an upload
// given up half way. Each kind ends its own connection, but for the silent one.
inline void HostileAttack(int port, int kind, Seed* seed, std::vector<int>* silent)
{
    using hostile::Bytes;
    const int fd = hostile::Connect(port);
    if (fd < 0)
        return;
    switch (kind)
    {
    case 0: // a join cut in the middle
    {
        Bytes join = hostile::JoinPacket("Mallory");
        join.resize(1 + SeedStep(seed) % 36);
        hostile::Send(fd, join);
        break;
    }
    case 1: // a character chunk that says it is longer than it is, then another id
        hostile::Send(fd, {0x6C, 200, 0x58, 0x02, 0, 0, 1, 2, 3, 0x6B});
        break;
    case 2: // a word-measured command far over the packet limit
        hostile::Send(fd, {0x66, 0xA0, 0x0F});
        hostile::Send(fd, hostile::RandomBytes(seed, 600));
        break;
    case 3: // random bytes
        for (int i = 0; i < 20; ++i)
            hostile::Send(fd, hostile::RandomBytes(seed, 1 + SeedStep(seed) % 300));
        break;
    case 4: // a flood of pings and game-info requests
        for (int i = 0; i < 2000; ++i)
            hostile::Send(fd, i % 2 ? Bytes{0x6A} : Bytes{0x6D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        break;
    case 5: // connects and sends nothing, and stays (a few of them)
        if (silent->size() < 4)
        {
            silent->push_back(fd);
            return;
        }
        break;
    default: // joins, starts its upload and goes away
    {
        std::string name = "Mallory";
        name += static_cast<char>('a' + SeedStep(seed) % 26);
        hostile::Send(fd, hostile::JoinPacket(name.c_str()));
        AwaitBytes(fd, 2, 2000); // the host's answer, after its two-byte connect notice
        Bytes chunk{0x6C, 100, 0x2C, 0x01, 0, 0};
        const Bytes data = hostile::RandomBytes(seed, 101);
        chunk.insert(chunk.end(), data.begin(), data.end());
        hostile::Send(fd, chunk);
        break;
    }
    }
    Sleep(20);
    close(fd);
}

// A stream of attacks on the host from a thread of its own until Stop, paced below the host's
// reconnect bound for one address, which every test client shares. It starts once ready()
// holds (the players' game exists), or after a minute.
class HostileCrowd
{
  public:
    HostileCrowd(int port, std::uint32_t seed, std::function<bool()> ready)
        : port_(port), ready_(std::move(ready)), thread_([this, seed] { Run(port_, seed); })
    {
    }
    ~HostileCrowd() { Stop(); }
    void Stop()
    {
        if (!thread_.joinable())
            return;
        stop_ = true;
        thread_.join();
        for (int fd : silent_)
            close(fd);
        silent_.clear();
        EXPECT_TRUE(WaitUntil([this] { return LoopbackClosedUnnoticed(port_) == 0; }))
            << "the host has not noticed its closed connections";
    }

  private:
    void Run(int port, std::uint32_t seedValue)
    {
        Seed seed;
        SeedInitLow(&seed, seedValue);
        WaitUntil([this] { return stop_ || ready_(); }, 60000);
        for (int round = 0; !stop_; ++round, Sleep(150))
            HostileAttack(port, round % 7, &seed, &silent_);
    }

    int port_;
    std::function<bool()> ready_;
    std::atomic<bool> stop_{false};
    std::vector<int> silent_;
    std::thread thread_; // last: it starts once the rest is made
};
