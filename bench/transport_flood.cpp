// What floods of one-byte commands cost a hosted game over 127.0.0.1: the host's resident
// memory at the start, at its peak during the floods and after them, and the interval of a
// player's frames during the floods against the same player's frames with no flood, measured
// in the same run. The floods: one connection that never joined sends 2 MB, then eight send
// 1 MB each (seven joined the game, the eighth found it full). The host runs its frames every
// 40 ms and sends the player a tick after each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/thread.h"
#include "server/game_table.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/game/game_lifecycle.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kTickId = 0x13; // 14 bytes, a length the client reads; the server never sends it
// At one tick per 40 ms frame this leaves about 50 ticks to compare the floods with.
constexpr int kReferenceMs = 2000;

// Takes the VmRSS line of the process's own status, in kB, and divides by 1024: 2048 kB gives 2.0.
// The result is 0 when the file can't be opened or has no such line. Host, clients and reader
// share one process, so the figure covers them together.
double sResidentMb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(f);
    return static_cast<double>(kb) / 1024.0;
}

// Gives a connected blocking socket that the caller has to close, or -1 after closing it here when
// the connection is refused.
int sConnect(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE that
// would end the process. The negation only uses up the result, so that the compiler doesn't warn
// about it.
void sSendAll(int fd, const Bytes& m) { (void)!send(fd, m.data(), m.size(), MSG_NOSIGNAL); }

// Sends at most 64 kB per call and counts what the socket really took, so a short send is made up
// by the next one. The last chunk is cut to the rest of the total. A server that drops the
// connection ends the flood early through n <= 0.
void sFlood(int fd, std::size_t total)
{
    const Bytes chunk(64 * 1024, 0x0B);
    for (std::size_t sent = 0; sent < total;)
    {
        const ssize_t n = send(fd, chunk.data(), std::min(chunk.size(), total - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
}

// The buffer starts as zeros, which end both strings. The name begins at byte 21 and byte 39 is
// set after it, so a name may have at most 17 characters to keep its zero.
Bytes sCreate(const char* name)
{
    Bytes m(46, 0);
    m[0] = 0x67;
    std::memcpy(&m[1], "Flood", 5);
    m[17] = 1;
    m[18] = 1;
    std::memcpy(&m[21], name, std::strlen(name));
    m[39] = 0x04;
    return m;
}

// The name has the last 16 bytes, 21 to 36, so at most 15 characters with a closing zero; nothing
// here checks that.
Bytes sJoin(const std::string& name)
{
    Bytes m(37, 0);
    m[0] = 0x68;
    m[5] = 1;  // game number
    m[7] = 2;  // class
    m[8] = 14; // version
    std::memcpy(&m[21], name.data(), name.size());
    return m;
}

// Reads the player's stream and notes when each tick arrives.
struct TickReader
{
    int fd;
    std::atomic<bool> stop{false};
    // Guards ticks, which the reader thread appends to while the benchmark's thread may call
    // Intervals. The fields stream and connectInfo need no lock, as only Split, on the reader
    // thread, touches them.
    std::mutex lock;
    std::vector<Clock::time_point> ticks;
    Bytes stream;
    bool connectInfo = false;
    std::thread thread;

    // The thread starts in the body, when the members are already initialised, and keeps this, so
    // the object must stay where it is until Stop. The socket remains the caller's to close.
    explicit TickReader(int socket) : fd(socket)
    {
        thread = std::thread(
            [this]
            {
            pollfd p{fd, POLLIN, 0};
            while (!stop)
            {
                // The 20 ms limit lets the loop look at stop again even when the server sends
                // nothing, which bounds the wait in Stop.
                if (poll(&p, 1, 20) <= 0)
                    continue;
                std::uint8_t b[8192];
                const ssize_t n = recv(fd, b, sizeof b, MSG_DONTWAIT);
                if (n <= 0)
                    break;
                stream.insert(stream.end(), b, b + n);
                Split();
            }
        });
    }
    ~TickReader() { Stop(); }
    // Can be called twice: after the first join the thread is no longer joinable. The benchmark
    // calls it before closing the socket, and the destructor calls it again.
    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    // Cuts whole frames off the front of stream and leaves an incomplete one for the next recv.
    // The first two bytes of the connection are no frame and are skipped once.
    void Split()
    {
        std::size_t at = 0;
        if (!connectInfo && stream.size() >= 2)
        {
            connectInfo = true;
            at = 2;
        }
        while (connectInfo && at < stream.size())
        {
            // The length counts its own header. A first byte below 0xF0 is the whole length;
            // otherwise its low four bits are the high part, so F1 2C means 0x12C = 300 bytes, of
            // which 298 are payload.
            std::size_t frame = stream[at], header = 1;
            if (frame >= 0xF0)
            {
                if (stream.size() - at < 2)
                    break;
                frame = (std::size_t(stream[at] & 0x0F) << 8) | stream[at + 1];
                header = 2;
            }
            // A length that covers no payload must stop the loop: with a frame of 0 bytes, at
            // would never advance.
            if (frame <= header || stream.size() - at < frame)
                break;
            std::uint8_t out[NET_MAX_PACKET * 2];
            const std::size_t n = HuffmanDecompress(out, sizeof out, stream.data() + at + header, frame - header);
            // The player also receives the game's ordinary messages, so length and id are both
            // checked before the arrival counts as a tick.
            if (n == 14 && out[0] == kTickId)
            {
                std::lock_guard<std::mutex> hold(lock);
                ticks.push_back(Clock::now());
            }
            at += frame;
        }
        stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // Intervals in ms between the ticks that arrived from `from` to `to`.
    std::vector<double> Intervals(Clock::time_point from, Clock::time_point to)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<double> out;
        // Both ends of an interval must lie in the window, so the one that spans the start of the
        // floods counts for neither period.
        for (std::size_t i = 1; i < ticks.size(); ++i)
            if (ticks[i - 1] >= from && ticks[i] <= to)
                out.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
        return out;
    }
};

// Takes its copy by value because it sorts it. The index is rounded down: with 50 values, 50
// percent picks index 25 and 99 percent index 49. The min keeps 100 percent on the last element,
// and an empty list gives 0.
double sPercentile(std::vector<double> v, int percent)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(percent) / 100)];
}
} // namespace

static void BM_FloodsOfOneByteCommands(benchmark::State& state)
{
    for (auto _ : state)
    {
        HuffmanInit();
        ServerSetTransport(nullptr);
        ServerSetClock(nullptr);
        GameSetServerGameType(GAME_TYPE_HOSTED_OWNER);
        GameSetServerQueues(nullptr);
        NetSetListenAddress(htonl(INADDR_LOOPBACK));
        // Port 0 lets the system choose a free port, so the real number is read back once the
        // server listens.
        NetSetServerPort(0);
        if (!NetServerCreate(NET_MODE_REMOTE, 1))
        {
            state.SkipWithError("cannot listen on loopback");
            return;
        }
        // The player, the lone flooder and the crowd make ten connections from the one loopback
        // address.
        NetServerSetMaxConnectionsPerAddress(64);
        NetServerEnableHackList(0);
        const std::uint16_t port = NetGetServerPort();
        GameTable table;
        GameSetGameTable(&table, &table);
        GameServerInit();
        std::atomic<bool> stop{false};
        // Zero means no ticks yet. The host thread reads it each frame, and it is set once the
        // player's client data shows a game or the wait has run out.
        std::atomic<std::int32_t> tickClient{0};
        std::thread host(
            [&]
            {
            auto next = Clock::now();
            while (!stop)
            {
                GamePumpServerMessages();
                GameRunLocalFrame();
                GameHousekeeping(0);
                if (const std::int32_t id = tickClient)
                {
                    const std::uint8_t tick[14] = {kTickId, 'T', 'I', 'C', 'K'};
                    NetSendToClient(NET_SEND_COMPRESS, id, tick, sizeof tick);
                }
                // The deadline advances by fixed steps rather than from the present time, so one
                // slow frame doesn't shift the later ones. A host that has fallen behind runs
                // frames without sleeping until it has caught up.
                next += std::chrono::milliseconds(40);
                std::this_thread::sleep_until(next);
            }
        });

        const int player = sConnect(port);
        TickReader reader(player);
        sSendAll(player, sCreate("Goodone"));
        // Waits up to 5 s for the server to tie client 1, the first to connect, to a game.
        for (int i = 0; i < 500 && NetServerGetClientData(1) == 0; ++i)
            Sleep(10);
        tickClient = 1;
        const Clock::time_point referenceStart = Clock::now();
        Sleep(kReferenceMs);
        const Clock::time_point floodStart = Clock::now();
        const double rssStart = sResidentMb();
        std::atomic<double> rssPeak{rssStart};
        std::atomic<bool> sampling{true};
        std::thread sampler(
            [&]
            {
            while (sampling)
            {
                // This thread is the only writer of the peak, so a separate load and store lose
                // nothing. A rise and fall between two samples, about 5 ms apart, can go unseen.
                rssPeak = std::max(rssPeak.load(), sResidentMb());
                Sleep(5);
            }
        });

        // The second connection, and so client 2; the crowd that follows begins at client 3.
        const int lone = sConnect(port);
        sFlood(lone, 2 << 20);
        std::vector<int> crowd;
        for (int i = 0; i < 8; ++i)
        {
            crowd.push_back(sConnect(port));
            sSendAll(crowd.back(), sJoin(std::string("Flood") + static_cast<char>('a' + i)));
        }
        for (int i = 0; i < 500; ++i)
        {
            bool joined = true;
            // Ids 3 to 9 are the seven that can join beside the player. Waiting for the eighth, id
            // 10, would use up the whole 5 s, since the game is full by then.
            for (std::int32_t id = 3; id <= 9; ++id)
                joined = joined && NetServerGetClientData(id) != 0;
            if (joined)
                break;
            Sleep(10);
        }
        std::vector<std::thread> floods;
        // One thread per socket makes the floods overlap; a blocking send in a single thread would
        // run them one after another.
        for (int fd : crowd)
            floods.emplace_back([fd] { sFlood(fd, 1 << 20); });
        for (std::thread& t : floods)
            t.join();
        // Gives the host a second to work off what is still queued. floodEnd is taken afterwards,
        // so these frames count as flood frames.
        Sleep(1000);
        const Clock::time_point floodEnd = Clock::now();
        sampling = false;
        sampler.join();
        // Read while the flooding sockets are still open, so the figure includes what the server
        // holds for them.
        const double rssEnd = sResidentMb();
        close(lone);
        for (int fd : crowd)
            close(fd);

        QSrvStats stats{};
        QSrvGetStats(NetServerGet(), &stats);
        const std::vector<double> flood = reader.Intervals(floodStart, floodEnd);
        const std::vector<double> reference = reader.Intervals(referenceStart, floodStart);
        state.counters["rss_start_MB"] = rssStart;
        state.counters["rss_peak_over_start_MB"] = rssPeak - rssStart;
        state.counters["rss_end_over_start_MB"] = rssEnd - rssStart;
        state.counters["frame_median_ms"] = sPercentile(flood, 50);
        state.counters["frame_p99_ms"] = sPercentile(flood, 99);
        state.counters["frame_max_ms"] = flood.empty() ? 0 : *std::max_element(flood.begin(), flood.end());
        state.counters["reference_median_ms"] = sPercentile(reference, 50);
        state.counters["reference_p99_ms"] = sPercentile(reference, 99);
        state.counters["median_ratio"] =
            sPercentile(reference, 50) > 0 ? sPercentile(flood, 50) / sPercentile(reference, 50) : 0;
        state.counters["peak_queued_kB"] = stats.peakQueuedBytes / 1024.0;
        state.counters["dropped_input"] = stats.droppedInput;
        state.counters["stray_commands"] = stats.packetsStray;

        // The host thread has to end first, because it runs frames on the game and the server that
        // are taken down next. The reader stops before its socket is closed, so it can't poll a
        // descriptor that has been given away again.
        stop = true;
        host.join();
        tickClient = 0;
        if (HSGAMEDATA h = GameNumberToHandle(1))
            GameCloseGame(h);
        GameServerShutdown();
        reader.Stop();
        close(player);
        NetServerShutdown();
    }
}
// One pass holds over three seconds of fixed waits, and the counters are overwritten by each pass,
// so it runs once.
BENCHMARK(BM_FloodsOfOneByteCommands)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
