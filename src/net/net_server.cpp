/*
 * Connects the game's sends and receives to one queued server, over sockets or by direct calls in
 * process. NetServerCreate hands the queued server its callbacks and stores it in sNetServerState,
 * which the other calls work on until NetServerShutdown clears it. Outgoing data passes through
 * NetSendToClient, which delivers it locally or compresses, frames and posts it. Incoming data is
 * judged by sCheck, which names the queue that the pop functions read. Listen address and port
 * have to be set before the server is created.
 */
#include "net/net_server.h"

#include <cstring>

#include "net/huffman.h"
#include "net/net_core.h"
#include "platform/fatal.h"
#include "util/transport/net_log.h"

// sCheck returns NET_CHECK values straight to the queued server, which knows them as QSRV_CHECK
// values, so the two sets must stay equal.
static_assert(NET_CHECK_QUEUE == QSRV_CHECK_QUEUE && NET_CHECK_QUEUE_WEIGHTED == QSRV_CHECK_QUEUE_WEIGHTED &&
              NET_CHECK_MORE == QSRV_CHECK_MORE && NET_CHECK_INVALID == QSRV_CHECK_INVALID &&
              NET_CHECK_CONSUME == QSRV_CHECK_CONSUME && NET_CHECK_STRAY == QSRV_CHECK_STRAY);

namespace
{
struct NetServerState
{
    QSrvObject* server = nullptr;
    // The value for client id 0, which is kept here and not in the queued server.
    std::uint32_t defaultClientValue = 0;
    NetLocalDeliveryFn deliverLocal = nullptr;
    bool postSends = true;
};
NetServerState sNetServerState;
// Set while the transport files its own lost-connection notice (on the filing thread).
thread_local bool tFilingOwnNotice = false;

void sDeliverLocal(const std::uint8_t* data, int length)
{
    // The pointer is read once, so the test and the call use the same function.
    if (NetLocalDeliveryFn deliver = sNetServerState.deliverLocal)
        deliver(data, length);
}

int sCheck(const std::uint8_t* data, std::size_t available, int* length, int* skip, int* queue, int* weight,
           std::int32_t clientId, std::uint32_t clientValue, std::uint32_t clientAddress)
{
    // The lost-connection notice is the transport's own: one that a client sends is taken and
    // dropped, so it can neither end the client's game nor stand for its connection.
    if (available > 0 && data[0] == CCMD_SYS_CONNECTION_LOST && !tFilingOwnNotice)
    {
        *length = 1;
        *skip = 0;
        *queue = 0;
        *weight = 0;
        // The length of 1 matches the id's entry in the client table, so just that byte is
        // consumed, and the weight of 0 adds no spam.
        return NET_CHECK_CONSUME;
    }
    return NetServerValidatePacket(data, available, length, skip, queue, weight, clientId, clientValue,
                                   clientAddress);
}
} // namespace

// Greets a remote client with mode byte 1; NetServerConnectLocalClient sends 0 instead. The two
// bytes go out plain, without a frame.
int NetServerOnConnect(QSrvObject* server, std::int32_t clientId, const char*, int)
{
    const std::uint8_t info[2] = {SCMD_SYS_CONNECT_INFO, 1};
    QSrvSend(server, clientId, info, sizeof info);
    return 1;
}

int NetServerOnDisconnect(QSrvObject* server, std::int32_t clientId, const char*, int)
{
    const std::uint8_t lost = CCMD_SYS_CONNECTION_LOST;
    // Raised just around the enqueue, so that sCheck lets this notice through to
    // NetServerValidatePacket, which files id 0x70 in queue 0. Left set, it would let the same id
    // from a client pass as well.
    tFilingOwnNotice = true;
    QSrvEnqueuePacket(server, &lost, 1, clientId);
    tFilingOwnNotice = false;
    return 1;
}

void NetServerSetLocalDelivery(NetLocalDeliveryFn deliver) { sNetServerState.deliverLocal = deliver; }

int NetServerOnLocalSend(QSrvObject*, const std::uint8_t* data, int length)
{
    sDeliverLocal(data, length);
    return 1;
}

QSrvObject* NetServerCreate(std::int32_t mode, int flag)
{
    const QSrvCallbacks callbacks{sCheck, NetServerOnConnect, NetServerOnDisconnect, NetServerOnLocalSend};
    QSrvObject* server =
        QSrvCreate(mode, NET_SERVER_QUEUES, NetGetListenAddress(), NetGetServerPort(), flag, &callbacks);
    if (mode == NET_MODE_REMOTE)
    {
        // Only remote mode needs a listening socket. On failure the new server is destroyed and
        // the stored pointer is not touched.
        if (!QSrvIsListening(server))
        {
            QSrvDestroy(server, nullptr, 0);
            return nullptr;
        }
        // A server asked for port 0 tells the client side where it listens.
        NetSetServerPort(QSrvGetPort(server));
    }
    sNetServerState.server = server;
    return server;
}

QSrvObject* NetServerGet() { return sNetServerState.server; }

int NetServerBuildFrame(const std::uint8_t* data, int length, std::uint8_t* out)
{
    std::uint8_t packed[NET_MAX_COMPRESSED];
    const std::size_t n = HuffmanCompress(packed, sizeof packed, data, static_cast<std::size_t>(length));
    MX_CHECK(n != 0);
    // The frame length counts its own header. 238 packed bytes make a one-byte header of 239; 239
    // packed bytes would need 240, so they take two bytes and a length of 241, written as F0 F1.
    int frame = static_cast<int>(n) + 1;
    int header = 1;
    if (frame <= NET_FRAME_ONE_BYTE_MAX)
        out[0] = static_cast<std::uint8_t>(frame);
    else
    {
        frame = static_cast<int>(n) + 2;
        header = 2;
        // The first byte carries the high bits of the length under 0xF0. One-byte lengths stop at
        // 239, so a first byte of 240 or more marks the long form. The largest frame, 1034, is
        // written as F4 0A.
        out[0] = static_cast<std::uint8_t>(0xF0 | (frame >> 8));
        out[1] = static_cast<std::uint8_t>(frame & 0xFF);
    }
    std::memcpy(out + header, packed, n);
    return frame;
}

// The result depends on the path: the message length for local or plain sends, the frame size for
// compressed ones, and 0 when there is no server or the send fails.
int NetSendToClient(int flag, std::int32_t clientId, const std::uint8_t* data, int length)
{
    MX_CHECK(length >= 1 && length <= NET_MAX_PACKET);
    QSrvObject* server = sNetServerState.server;
    // An existing server's own mode decides; the global mode counts only while there is none.
    const bool inProcess = server ? QSrvGetMode(server) != NET_MODE_REMOTE : NetIsInProcess();
    if (inProcess)
    {
        sDeliverLocal(data, length);
        return length;
    }
    if (!server)
        return 0;
    if (flag == NET_SEND_PLAIN || (flag == NET_SEND_COMPRESS_BUT_CONNECT_INFO && data[0] == SCMD_SYS_CONNECT_INFO))
        return QSrvSend(server, clientId, data, length) ? length : 0;
    std::uint8_t frame[NET_MAX_FRAME];
    const int size = NetServerBuildFrame(data, length, frame);
    const int sent = sNetServerState.postSends ? QSrvPost(server, clientId, frame, size)
                                               : QSrvSend(server, clientId, frame, size);
    return sent ? size : 0;
}

void NetServerSetPostedSends(bool on) { sNetServerState.postSends = on; }

void NetServerHoldSends(bool hold) { QSrvHoldWakes(sNetServerState.server, hold); }

// In process this returns 2 even when no delivery function is installed and the message is
// dropped.
int NetServerConnectLocalClient()
{
    const std::uint8_t info[2] = {SCMD_SYS_CONNECT_INFO, 0};
    return NetSendToClient(NET_SEND_COMPRESS_BUT_CONNECT_INFO, 0, info, sizeof info);
}

int NetServerReceiveLocal(const std::uint8_t* data, int length)
{
    MX_CHECK(length <= NET_MAX_PACKET);
    if (!sNetServerState.server)
        return 0;
    return QSrvEnqueuePacket(sNetServerState.server, data, length, 0);
}

// Receives the ids from 103 up, and with them the lost-connection notice; lower ids go to queue 1.
int NetServerPopPacketQ0(void* buffer, int size) { return QSrvPopPacket(sNetServerState.server, 0, buffer, size); }

int NetServerPopPacketQ1(void* buffer, int size) { return QSrvPopPacket(sNetServerState.server, 1, buffer, size); }

// sCheck names queue 0 or 1 only, so it routes no client packet here.
int NetServerPopPacketQ2(void* buffer, int size) { return QSrvPopPacket(sNetServerState.server, 2, buffer, size); }

void NetServerShutdown()
{
    QSrvObject* server = sNetServerState.server;
    // Makes a repeated shutdown do nothing, as the pointer is cleared at the end.
    if (!server)
        return;
    const std::uint8_t closing = SCMD_SYS_SERVER_CLOSING;
    // In process the client side is gone by now; the last message is for remote clients.
    QSrvDestroy(server, QSrvGetMode(server) == NET_MODE_REMOTE ? &closing : nullptr, 1);
    sNetServerState.server = nullptr;
}

void NetServerSetMaxConnectionsPerAddress(std::int32_t limit)
{
    QSrvSetMaxConnectionsPerAddress(sNetServerState.server, limit);
}

void NetServerEnableHackList(int on) { QSrvEnableHackList(sNetServerState.server, on); }

void NetServerSetLimits(const QSrvLimits& limits) { QSrvSetLimits(sNetServerState.server, limits); }

void NetServerGetClientIpText(std::int32_t clientId, char* buffer, int size)
{
    QSrvGetClientIpText(sNetServerState.server, clientId, buffer, size);
}

void NetServerHackList(std::int32_t clientId, const char* file, int line)
{
    QSHackList(sNetServerState.server, clientId, file, line);
}

void NetServerCloseClient(std::int32_t clientId) { QSrvCloseClient(sNetServerState.server, clientId); }

void NetServerSetSpareValue(std::uint32_t value) { QSrvSetSpareValue(sNetServerState.server, value); }

// Client 0's value outlives the server, since shutdown clears only the server pointer.
void NetServerSetClientData(std::int32_t clientId, std::uint32_t value)
{
    if (clientId == 0)
        sNetServerState.defaultClientValue = value;
    else
        QSrvSetClientData(sNetServerState.server, clientId, value);
}

std::uint32_t NetServerGetClientData(std::int32_t clientId)
{
    if (clientId == 0)
        return sNetServerState.defaultClientValue;
    return QSrvGetClientData(sNetServerState.server, clientId);
}
