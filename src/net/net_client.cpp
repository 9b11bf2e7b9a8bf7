/*
 * Runs the client end of the link to the server, over TCP or by direct calls when the server is in
 * the same process. NetClientInit sets the mode and starts the connecting thread;
 * NetClientStartReceiveThread is then called until it stops reporting pending, and starts the
 * thread that reads the socket. Received bytes pass through NetClientFeed, are decompressed once a
 * connect packet has switched framing on, and are cut into packets for the game or system list.
 * In-process packets enter those lists through NetClientDeliverLocal. The packet lock keeps
 * NetClientShutdown from freeing the receive buffer while it is being filled.
 */
#include "net/net_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/memory.h"
#include "net/huffman.h"
#include "net/net_server.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "platform/thread.h"
#include "util/mem.h"
#include "util/transport/net_atomic.h"
#include "util/transport/net_log.h"
#include "util/transport/safesock.h"

namespace
{
// Value of the connect packet's second byte that announces a code table, which starts at offset 2.
inline constexpr int CONNECT_INFO_CODE_MODE = 0x81;
inline constexpr int CONNECT_INFO_CODE_AT = 2;
inline constexpr int PONG_TICK_AT = 13;
inline constexpr int HOST_TEXT_SIZE = 256;
inline constexpr int SPLIT_MALFORMED = -1;

// Plain packet bytes waiting to be split; the first `fill` bytes of `data` are valid, and a packet
// begins at offset 0.
struct NetReceiveBuffer
{
    std::uint8_t data[NET_RECEIVE_BUFFER];
    std::int32_t fill;
};

struct NetClientState
{
    // Non-null exactly between init and shutdown, so the other functions also test it to see
    // whether the client is running.
    NetReceiveBuffer* receive = nullptr;
    int socket = -1;
    std::int32_t connected = 0;
    // Set to 1 by shutdown to stop the receive thread, and cleared by the next connecting thread.
    volatile std::uint8_t close = 0;
    HANDLE connectThread = 0;
    HANDLE clientThread = 0;
    DWORD threadId = 0;
    char host[HOST_TEXT_SIZE] = {};
    NetClientStream stream;
};
NetClientState sNetClientState;

// Unpacks 256 code lengths from 128 bytes, low nibble first, each stored as length minus one. Byte
// 0x30 gives lengths 1 and 4. Nibble 15 gives 16, above the longest length allowed, so
// HuffmanBuildTree refuses the table and the current code stays in use.
void sRebuildCode(const std::uint8_t* packet)
{
    std::uint8_t lengths[HUFFMAN_SYMBOLS];
    for (int i = 0; i < HUFFMAN_SYMBOLS / 2; ++i)
    {
        const std::uint8_t b = packet[CONNECT_INFO_CODE_AT + i];
        lengths[2 * i] = static_cast<std::uint8_t>((b & 0x0F) + 1);
        lengths[2 * i + 1] = static_cast<std::uint8_t>((b >> 4) + 1);
    }
    if (!HuffmanBuildTree(lengths))
        NetLogLine("NetClient: server sent an unusable code table, keeping the current one");
}

// Cuts whole packets off the receive buffer; SPLIT_MALFORMED for bytes no packet can begin with.
int sSplit(NetReceiveBuffer* rb)
{
    // Becomes 1 when a connect packet with a non-zero second byte is found, which tells
    // NetClientFeed that frames follow.
    int result = 0;
    int at = 0;
    while (at < rb->fill)
    {
        const std::uint8_t* p = rb->data + at;
        const std::size_t available = static_cast<std::size_t>(rb->fill - at);
        int length = 0;
        // Negative means no packet can start here, 0 means more bytes are needed to tell the
        // length, and positive means `length` is set.
        const int measure = NetServerMeasure(p, available, &length);
        if (measure < 0 || (measure > 0 && length > NET_MAX_PACKET))
        {
            NetLogLine("NetClient: server packet 0x%02x cannot be measured, ending the connection", p[0]);
            return SPLIT_MALFORMED;
        }
        // The packet is still incomplete: its bytes stay in the buffer until a later receive adds
        // the rest.
        if (measure == 0 || static_cast<std::size_t>(length) > available)
            break;
        const std::uint8_t id = p[0];
        NetPacketNode** list = id < NET_SYSTEM_FIRST ? NetGetGameList() : NetGetSystemList();
        NetAppendPacket(list, p, length, 0);
        // Writes the arrival time into the pong itself, low byte first at offsets 13 to 16, so
        // time spent waiting in the list does not count. The packet was just appended, so it is
        // the last node.
        if (id == SCMD_PONG)
        {
            NetPacketNode* tail = *list;
            while (tail->next)
                tail = tail->next;
            const DWORD tick = GetTickCount();
            for (int i = 0; i < 4; ++i)
                tail->data[PONG_TICK_AT + i] = static_cast<std::uint8_t>(tick >> (8 * i));
        }
        if (id == SCMD_SYS_CONNECT_INFO && p[1] != 0)
        {
            result = 1;
            if (p[1] == CONNECT_INFO_CODE_MODE)
                sRebuildCode(p);
        }
        at += length;
    }
    const int left = rb->fill - at;
    // A packet is at most 516 bytes: as many bytes still unmeasured can never become one.
    if (left >= NET_MAX_PACKET)
    {
        NetLogLine("NetClient: %d bytes without a whole packet, ending the connection", left);
        return SPLIT_MALFORMED;
    }
    // Moves the unfinished packet to the front, where the next bytes are added behind it. With 10
    // bytes holding packets of 4 and 3, the last 3 move to offset 0 and `fill` becomes 3. The
    // ranges may overlap, hence memmove.
    std::memmove(rb->data, rb->data + at, static_cast<std::size_t>(left));
    rb->fill = left;
    return result;
}

// Takes the packet lock, so it may be called only between init and shutdown, while that lock
// exists.
void sSetConnected(int flag)
{
    EnterCriticalSection(NetGetPacketLock());
    NetStore(sNetClientState.connected, flag);
    LeaveCriticalSection(NetGetPacketLock());
}

// Decompresses each whole frame behind the bytes left in `rb` and splits the result at once, which
// frees room for the next frame. Returns -2 when no whole frame was there, -1 for malformed input,
// otherwise the size of the last decompressed frame, where 0 means it yielded nothing.
int sFeedFrames(NetClientStream* stream, NetReceiveBuffer* rb)
{
    int result = -2; // no frame handled yet
    int at = 0;
    // Two bytes are needed before the header can be read, and no valid frame is shorter.
    while (stream->pending - at >= 2)
    {
        const std::uint8_t* f = stream->frames + at;
        // The frame length counts its own header. A first byte of 0x50 means 80 bytes in all, 79
        // of them code; 0xF1 0x2C means 0x12C, or 300 bytes, 298 of them code.
        int header = 1;
        int frame = f[0];
        if (f[0] >= 0xF0)
        {
            header = 2;
            frame = ((f[0] & 0x0F) << 8) | f[1];
        }
        // A one-byte header carries at least one code byte; a two-byte one is used only above 239.
        const bool bad = header == 1 ? frame < 2 : (frame <= NET_FRAME_ONE_BYTE_MAX + 1 || frame > NET_MAX_FRAME);
        if (bad)
        {
            NetLogLine("NetClient: bad frame length %d, ending the connection", frame);
            return -1;
        }
        if (stream->pending - at < frame)
            break;
        const std::size_t n =
            HuffmanDecompress(rb->data + rb->fill, static_cast<std::size_t>(NET_RECEIVE_BUFFER - rb->fill),
                              f + header, static_cast<std::size_t>(frame - header));
        result = static_cast<int>(n);
        at += frame;
        if (n == 0)
            break;
        rb->fill += static_cast<int>(n);
        if (sSplit(rb) == SPLIT_MALFORMED)
            return -1;
    }
    std::memmove(stream->frames, stream->frames + at, static_cast<std::size_t>(stream->pending - at));
    stream->pending -= at;
    return result;
}
} // namespace

// Takes one receive of at most NET_RECEIVE_CHUNK bytes. A result above 0 keeps the connection
// going; ClientThread ends it on 0 or less. ClientThread calls this with the packet lock held.
int NetClientFeed(NetClientStream* stream, const std::uint8_t* bytes, int count)
{
    NetReceiveBuffer* rb = sNetClientState.receive;
    if (!rb || count < 0 || count > NET_RECEIVE_CHUNK)
        return -1;
    // The splitter leaves less than one packet and the frame loop less than one frame, so a
    // receive always fits; refuse rather than trust that.
    if (rb->fill + count > NET_RECEIVE_BUFFER || stream->pending + count > NET_FRAME_BUFFER)
        return -1;
    if (!stream->framed)
    {
        std::memcpy(rb->data + rb->fill, bytes, static_cast<std::size_t>(count));
        rb->fill += count;
        const int split = sSplit(rb);
        if (split == SPLIT_MALFORMED)
            return -1;
        // The stream starts out plain; framing applies from the next call on.
        stream->framed = split;
        return count;
    }
    std::memcpy(stream->frames + stream->pending, bytes, static_cast<std::size_t>(count));
    stream->pending += count;
    const int result = sFeedFrames(stream, rb);
    // Part of a frame is normal on TCP, so -2 becomes the byte count and does not look like a
    // failure.
    return result == -2 ? count : result;
}

// Returns the connecting thread's handle in remote mode, 0 if it could not start; otherwise the
// result of connecting the local client.
std::intptr_t NetClientInit(std::int32_t mode, const char* host)
{
    NetServerSetLocalDelivery(NetClientDeliverLocal);
    // Must come before NetSetMode, because shutdown checks the mode of the old connection to
    // decide whether there is a socket to close.
    if (sNetClientState.receive)
        NetClientShutdown();
    *NetGetGameList() = nullptr;
    *NetGetSystemList() = nullptr;
    NetCreatePacketLock();
    sNetClientState.receive = static_cast<NetReceiveBuffer*>(MEM_ALLOC(sizeof(NetReceiveBuffer), ZMEM_ZERO));
    sNetClientState.stream.framed = 0;
    sNetClientState.stream.pending = 0;
    sNetClientState.connected = 0;
    NetSetMode(mode);
    if (mode == NET_MODE_REMOTE)
    {
        // The last byte of `host` is never written and stays zero, so a longer name is cut but
        // still terminated.
        std::strncpy(sNetClientState.host, host ? host : "", sizeof sNetClientState.host - 1);
        sNetClientState.connectThread = CreateNamedThread(nullptr, 0, ConnectThread, sNetClientState.host, 0,
                                                          &sNetClientState.threadId, "ConnectThread");
        if (!sNetClientState.connectThread)
            NetLogLine("Client: cannot start the connection: %s", EmuThreadCreateFailure());
        return static_cast<std::intptr_t>(sNetClientState.connectThread);
    }
    return NetServerConnectLocalClient();
}

// Reports its outcome only through `socket`, which is -1 on failure; the thread returns 1 either
// way.
DWORD ConnectThread(void* host)
{
    // Clears the stop request of an earlier shutdown. The receive thread starts only after this
    // thread has ended, so it cannot see the old value.
    NetStore(sNetClientState.close, 0);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    const char* dotted = SafesockResolveHost(static_cast<const char*>(host));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(NetGetServerPort());
    to.sin_addr.s_addr = dotted ? inet_addr(dotted) : INADDR_NONE;
    if (fd >= 0 && (!dotted || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0))
    {
        close(fd);
        fd = -1;
    }
    sNetClientState.socket = fd;
    return 1;
}

// Meant to be polled: each call waits at most NET_CONNECT_POLL_MS for the connecting thread and
// returns pending while it still runs. Once the receive thread exists, further calls just return
// ready.
int NetClientStartReceiveThread()
{
    if (NetIsInProcess())
        return NET_START_READY;
    if (sNetClientState.clientThread)
        return NET_START_READY;
    if (!sNetClientState.connectThread ||
        WaitForSingleObject(sNetClientState.connectThread, NET_CONNECT_POLL_MS) == WAIT_TIMEOUT)
        return sNetClientState.connectThread ? NET_START_PENDING : NET_START_FAILED;
    if (sNetClientState.socket < 0)
        return NET_START_FAILED;
    // Set before the thread starts: set afterwards, it could overwrite the 0 of a receive thread
    // that had already lost the connection.
    sSetConnected(1);
    sNetClientState.clientThread =
        CreateNamedThread(nullptr, 0, ClientThread, nullptr, 0, &sNetClientState.threadId, "ClientThread");
    // Without its receive thread the connection would hear nothing: it has failed.
    if (!sNetClientState.clientThread)
    {
        sSetConnected(0);
        NetLogLine("Client: cannot start the receive thread: %s", EmuThreadCreateFailure());
        return NET_START_FAILED;
    }
    SetThreadPriority(sNetClientState.clientThread, 1);
    return NET_START_READY;
}

DWORD ClientThread(void*)
{
    std::uint8_t chunk[NET_RECEIVE_CHUNK];
    for (;;)
    {
        if (NetLoad(sNetClientState.close) == 1)
        {
            NetLogLine("Client thread close #2");
            return 0;
        }
        pollfd p{sNetClientState.socket, POLLIN, 0};
        // The wait is limited so that the stop flag is looked at regularly even when the server
        // sends nothing.
        const int ready = poll(&p, 1, static_cast<int>(NET_CONNECT_POLL_MS));
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            // A failing wait would fail again at once: end rather than spin.
            sSetConnected(0);
            NetLogLine("Client thread close #4");
            return 0;
        }
        if (ready == 0)
        {
            if (NetLoad(sNetClientState.close))
            {
                NetLogLine("Client thread close #2");
                return 0;
            }
            continue;
        }
        if (NetLoad(sNetClientState.close) == 1)
        {
            NetLogLine("Client thread close #3");
            return 0;
        }
        // Held from the buffer check to the end of the feed, so shutdown cannot free the buffer in
        // between.
        EnterCriticalSection(NetGetPacketLock());
        if (!sNetClientState.receive)
        {
            LeaveCriticalSection(NetGetPacketLock());
            NetLogLine("Client thread close #3");
            return 0;
        }
        // MSG_DONTWAIT keeps recv from blocking while the lock is held, which would stall everyone
        // else who needs it.
        const ssize_t n = recv(sNetClientState.socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            LeaveCriticalSection(NetGetPacketLock());
            continue;
        }
        // A recv result of 0 means the server closed the connection, a negative one an error; both
        // pass through as the result.
        const int result =
            n <= 0 ? static_cast<int>(n) : NetClientFeed(&sNetClientState.stream, chunk, static_cast<int>(n));
        // Stored directly, as the packet lock is already held here.
        if (result <= 0)
            NetStore(sNetClientState.connected, 0);
        LeaveCriticalSection(NetGetPacketLock());
        if (result == 0)
        {
            NetLogLine("Client thread close #6");
            return 0;
        }
        if (result < 0)
        {
            NetLogLine("Client thread close #5");
            return 0;
        }
    }
}

// Returns 1 only when a connect packet that switches framing on was found; malformed bytes give 0,
// like no such packet.
int NetClientSplitPackets()
{
    if (!sNetClientState.receive)
        return 0;
    return sSplit(sNetClientState.receive) == 1 ? 1 : 0;
}

// Receives one or more whole packets from the in-process server and gives them all the same
// arrival tick, while packets from the socket are queued with 0. A wrong length trips MX_CHECK
// here instead of ending a connection.
void NetClientDeliverLocal(const std::uint8_t* data, int length)
{
    MX_CHECK(length >= 1 && length <= NET_MAX_PACKET);
    if (!sNetClientState.receive)
        return;
    EnterCriticalSection(NetGetPacketLock());
    const DWORD tick = GetTickCount();
    int at = 0;
    while (at < length)
    {
        int packet = 0;
        MX_CHECK(NetServerPacketLength(data + at, static_cast<std::size_t>(length - at), &packet));
        MX_CHECK(packet >= 1 && packet <= length - at && data[at] <= NET_SYSTEM_LAST);
        NetAppendPacket(data[at] < NET_SYSTEM_FIRST ? NetGetGameList() : NetGetSystemList(), data + at, packet,
                        tick);
        at += packet;
    }
    LeaveCriticalSection(NetGetPacketLock());
}

// Returns the number of bytes taken, which for a socket can be less than `length`, or 0 on
// failure.
int NetSendToServer(int length, int kind, const void* data)
{
    (void)kind;
    if (!sNetClientState.receive || length <= 0)
        return 0;
    if (NetIsInProcess())
    {
        MX_CHECK(length <= NET_MAX_PACKET);
        return NetServerReceiveLocal(static_cast<const std::uint8_t*>(data), length);
    }
    if (sNetClientState.socket < 0)
        return 0;
    // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = send(sNetClientState.socket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (n < 0)
    {
        sSetConnected(0);
        return 0;
    }
    return static_cast<int>(n);
}

// Returns 0 when the client is not running, so a second call does nothing.
int NetClientShutdown()
{
    if (!sNetClientState.receive)
        return 0;
    // Waits for a feed in progress to finish; after that the receive thread finds either the null
    // buffer or the stop flag and returns.
    EnterCriticalSection(NetGetPacketLock());
    MEM_FREE(sNetClientState.receive);
    sNetClientState.receive = nullptr;
    NetStore(sNetClientState.close, 1);
    LeaveCriticalSection(NetGetPacketLock());
    if (sNetClientState.clientThread)
    {
        WaitForSingleObject(sNetClientState.clientThread, NET_SHUTDOWN_WAIT_MS);
        CloseHandle(sNetClientState.clientThread);
        sNetClientState.clientThread = 0;
    }
    if (sNetClientState.connectThread)
    {
        WaitForSingleObject(sNetClientState.connectThread, NET_SHUTDOWN_WAIT_MS);
        CloseHandle(sNetClientState.connectThread);
        sNetClientState.connectThread = 0;
    }
    // The lists and the lock go only after the waits above, because the receive thread uses both.
    NetFreePacketList(NetGetSystemList());
    NetFreePacketList(NetGetGameList());
    NetDeletePacketLock();
    sNetClientState.connected = 0;
    if (NetIsInProcess())
        return 1;
    SafesockCloseSocket(sNetClientState.socket);
    sNetClientState.socket = -1;
    return 1;
}

int NetClientIsConnected()
{
    if (NetIsInProcess())
        return 1;
    if (!sNetClientState.receive)
        return 0;
    return NetLoad(sNetClientState.connected);
}

void NetClientSetConnected(int flag)
{
    // Without a receive buffer there is no packet lock to take, and in-process mode counts as
    // connected whatever the flag says.
    if (NetIsInProcess() || !sNetClientState.receive)
        return;
    sSetConnected(flag);
}
