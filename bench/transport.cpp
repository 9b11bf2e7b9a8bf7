// Messages per second through the queued server over loopback: every client sends a
// batch of game commands and the server's pump takes them all off its queue.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/thread.h"

namespace
{
constexpr int kBatch = 16;
constexpr int kCommandLength = 5;

int sConnect(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}
// A loopback server with the given number of connected clients (their sockets in fds).
bool sStartServer(int clients, std::vector<int>* fds)
{
    HuffmanInit();
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    NetSetServerPort(0);
    QSrvObject* server = NetServerCreate(NET_MODE_REMOTE, 1);
    if (!server)
        return false;
    NetServerSetMaxConnectionsPerAddress(clients);
    NetServerEnableHackList(0);
    for (int i = 0; i < clients; ++i)
        fds->push_back(sConnect(QSrvGetPort(server)));
    for (int waited = 0; QSrvGetClientCount(server) < clients && waited < 5000; waited += 5)
        Sleep(5);
    // As if each had joined a game: the server takes game commands only from those.
    for (int id = 1; id <= clients; ++id)
        NetServerSetClientData(id, 1);
    return true;
}

void sStopServer(const std::vector<int>& fds)
{
    for (int fd : fds)
        close(fd);
    NetServerShutdown();
}
} // namespace

static void BM_ServerMessagesPerSecond(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    std::vector<int> fds;
    if (!sStartServer(clients, &fds))
    {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    std::vector<std::uint8_t> batch;
    for (int i = 0; i < kBatch; ++i)
        batch.insert(batch.end(), {0x01, static_cast<std::uint8_t>(i), 0, 0, 0});
    std::uint8_t packet[64];
    std::int64_t taken = 0;
    for (auto _ : state)
    {
        for (int fd : fds)
            send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
        for (int got = 0; got < clients * kBatch;)
        {
            if (NetServerPopPacketQ1(packet, sizeof packet) == kCommandLength)
                ++got;
        }
        taken += clients * kBatch;
    }
    state.SetItemsProcessed(taken);
    sStopServer(fds);
}
BENCHMARK(BM_ServerMessagesPerSecond)->Arg(8)->Arg(64)->UseRealTime();

// The send side: one game message compressed, framed and written to every client.
static void BM_ServerBroadcastFramed(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    std::vector<int> fds;
    if (!sStartServer(clients, &fds))
    {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    std::uint8_t message[90] = {0x24};
    std::vector<std::uint8_t> sink(1 << 16);
    for (auto _ : state)
    {
        for (int id = 1; id <= clients; ++id)
            NetSendToClient(NET_SEND_COMPRESS, id, message, sizeof message);
        // Keep the clients' buffers from filling so no send would block.
        for (int fd : fds)
            while (recv(fd, sink.data(), sink.size(), MSG_DONTWAIT) > 0)
            {
            }
    }
    state.SetItemsProcessed(state.iterations() * clients);
    sStopServer(fds);
}
BENCHMARK(BM_ServerBroadcastFramed)->Arg(8)->Arg(64)->UseRealTime();
