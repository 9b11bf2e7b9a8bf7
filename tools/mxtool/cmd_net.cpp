// mxtool net: a loopback game server that files what its clients send, and a client
// that sends hex packets to one.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <vector>

#include "command.h"
#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "util/transport/net_log.h"

namespace
{
constexpr DWORD kPumpMs = 5;
// One budget for starting the client and being accepted, counted from a single start time.
constexpr DWORD kConnectWaitMs = 5000;

// Written by the signal handlers; volatile makes the serve loop read it again on each pass.
volatile std::sig_atomic_t sInterrupted = 0;

// The whole text must be a decimal number: "80x" leaves end on 'x' and fails, as do "" and
// "65536". The port is written only on success.
bool sParsePort(const char* text, std::uint16_t* port, long lowest = 1)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < lowest || value > 65535)
        return false;
    *port = static_cast<std::uint16_t>(value);
    return true;
}

// Turns two digits at a time into one byte, so "0aff" gives 0x0a, 0xff. An odd digit count fails,
// and a failure part way leaves the bytes read so far in out.
bool sParseHex(const char* text, std::vector<std::uint8_t>* out)
{
    const std::size_t n = std::strlen(text);
    if (n == 0 || n % 2 || n / 2 > static_cast<std::size_t>(NET_MAX_PACKET))
        return false;
    out->clear();
    for (std::size_t i = 0; i < n; i += 2)
    {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        const long v = std::strtol(pair, &end, 16);
        if (*end)
            return false;
        out->push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

int sServe(int argc, char** argv)
{
    std::uint16_t port = 0;
    long seconds = -1;
    bool checks = false;
    if (argc < 3 || !sParsePort(argv[2], &port, 0))
    {
        std::fprintf(stderr, "mxtool net serve: need a port from 0 (the kernel picks one) to 65535\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--hack-list") == 0)
            checks = true;
        else
        {
            std::fprintf(stderr, "mxtool net serve: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(port);
    // The transport's reason for not listening goes to stderr.
    const NetLogSinkFn sink =
        NetLogSetSink([](const char* line) { std::fprintf(stderr, "mxtool net serve: %s\n", line); });
    QSrvObject* server = NetServerCreate(NET_MODE_REMOTE, 1);
    // The earlier sink goes back as soon as creation is over, so later transport lines are not
    // printed here.
    NetLogSetSink(sink);
    if (!server)
    {
        std::fprintf(stderr, "mxtool net serve: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // With port 0 the kernel has picked one by now, so the real number is read back for the line
    // printed below.
    port = NetGetServerPort();
    NetServerSetMaxConnectionsPerAddress(8);
    NetServerEnableHackList(checks ? 1 : 0);
    std::signal(SIGINT, [](int) { sInterrupted = 1; });
    std::signal(SIGTERM, [](int) { sInterrupted = 1; });
    std::printf("serving on 127.0.0.1:%u\n", port);
    // A piped stdout is buffered, and a script waiting for the port needs this line at once.
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    std::uint32_t taken = 0;
    std::uint8_t packet[NET_RECEIVE_CHUNK];
    // A negative limit runs until a signal. The unsigned difference stays right when the tick
    // counter wraps.
    while (!sInterrupted && (seconds < 0 || GetTickCount() - start < static_cast<DWORD>(seconds) * 1000))
    {
        // Each queue is emptied before the next. A length of zero still counts as a packet; only a
        // negative result ends a queue.
        for (auto pop : {NetServerPopPacketQ0, NetServerPopPacketQ1, NetServerPopPacketQ2})
            while (pop(packet, sizeof packet) >= 0)
                ++taken;
        Sleep(kPumpMs);
    }
    QSrvStats stats{};
    QSrvGetStats(server, &stats);
    NetServerShutdown();
    // No client joins a game here, so its game commands are charged, not filed.
    std::printf("clients accepted: %u\npackets taken: %u\npackets refused: %u\ncommands outside a game: %u\n"
                "clients refused: %u\naddresses banned: %u\n",
                stats.accepted, taken, stats.packetsRefused, stats.packetsStray, stats.refusedConnects,
                stats.addressesBanned);
    return 0;
}

int sSend(int argc, char** argv)
{
    std::uint16_t port = 0;
    if (argc < 3 || !sParsePort(argv[2], &port))
    {
        std::fprintf(stderr, "mxtool net send: need a port from 1 to 65535\n");
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> packets(static_cast<std::size_t>(argc - 3));
    for (int i = 3; i < argc; ++i)
        if (!sParseHex(argv[i], &packets[static_cast<std::size_t>(i - 3)]))
        {
            std::fprintf(stderr, "mxtool net send: '%s' is not a packet in hex (1 to %d bytes)\n", argv[i],
                         NET_MAX_PACKET);
            return 2;
        }
    HuffmanInit();
    NetSetServerPort(port);
    NetClientInit(NET_MODE_REMOTE, "127.0.0.1");
    const DWORD start = GetTickCount();
    int started = NET_START_PENDING;
    while (started == NET_START_PENDING && GetTickCount() - start < kConnectWaitMs)
        started = NetClientStartReceiveThread();
    // The server takes a connection by sending its connect info; a refusal closes the socket.
    bool taken = false;
    std::uint8_t packet[NET_MAX_PACKET];
    while (started == NET_START_READY && !taken && NetClientIsConnected() &&
           GetTickCount() - start < kConnectWaitMs)
    {
        const int n = NetClientPopSystemPacket(packet, sizeof packet);
        // The length is tested first, so a failed or empty pop never has its packet[0] read. Any
        // other system packet is dropped and the wait goes on.
        taken = n >= 2 && packet[0] == SCMD_SYS_CONNECT_INFO;
        if (!taken)
            Sleep(kPumpMs);
    }
    if (!taken)
    {
        NetClientShutdown();
        std::fprintf(stderr, "mxtool net send: the server on 127.0.0.1:%u did not take the connection\n", port);
        return 1;
    }
    int sent = 0;
    // Adds 1 only when the result equals the packet's full size, so the total is packets, not
    // bytes.
    for (const auto& p : packets)
        sent += NetSendToServer(static_cast<int>(p.size()), 1, p.data()) == static_cast<int>(p.size());
    // Give the server a moment to read before the connection closes.
    Sleep(100);
    NetClientShutdown();
    std::printf("packets sent: %d\n", sent);
    return 0;
}

int sNet(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0)
        return sServe(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0)
        return sSend(argc, argv);
    std::fprintf(stderr, "mxtool net: use 'serve PORT [--seconds N] [--hack-list]' or 'send PORT HEX...'\n");
    return 2;
}
} // namespace

MX_COMMAND(net, "net", "net serve PORT [--seconds N] [--hack-list] | net send PORT HEX...", sNet);
