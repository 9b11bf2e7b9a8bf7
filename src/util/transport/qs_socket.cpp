/*
 * Carries length-prefixed messages over a socket, using one thread to connect and another to
 * receive. The receive thread cuts the stream into messages and offers each to an optional filter;
 * those not consumed go into a locked queue that the caller polls. Flags read and written
 * atomically tell the threads to stop, and destruction waits for them before the queue and the
 * object are freed.
 */
#include "util/transport/qs_socket.h"

#include <cstring>

#include "base/memory.h"
#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "platform/thread.h"
#include "util/mem.h"
#include "util/transport/net_atomic.h"
#include "util/transport/net_log.h"

namespace
{
inline constexpr DWORD QS_CONNECT_POLL_MS = 10;

// The fields are marked dead before the descriptor is closed, all under the lock, so a thread that
// takes the lock never picks up a number the system may already have given to another socket.
void sCloseConnection(SafesockSocket* s)
{
    SafesockLock(s);
    const int fd = s->socket;
    NetStore(s->socket, -1);
    NetStore(s->valid, 0);
    SafesockCloseSocket(fd);
    SafesockUnlock(s);
}

// Delivers every whole message at the front; false when the stream is malformed.
bool sDeliver(QSSocket* object, std::uint8_t* buffer, int* pending)
{
    int at = 0;
    while (*pending - at >= object->headerSize)
    {
        // Little-endian and counting the header: bytes 0x2C 0x01 mean 300 bytes in all.
        const int length = buffer[at + object->lengthOffset] | (buffer[at + object->lengthOffset + 1] << 8);
        // The lower bound keeps payloadLength from going negative. The upper one makes sure that
        // an accepted message fits the receive buffer, so an incomplete one always leaves room to
        // read more.
        if (length < object->headerSize || length >= QS_MESSAGE_LIMIT)
        {
            NetLogLine("QSSocket: bad message length %d from %s", length, object->host);
            return false;
        }
        if (*pending - at < length)
            break;
        const std::uint8_t* payload = buffer + at + object->headerSize;
        const int payloadLength = length - object->headerSize;
        bool consumed = object->filter && object->filter(payload, payloadLength, object->filterUser) != 0;
        // A message of only a header still reaches the filter but is never queued, since
        // QSQueuePush stops on length 0.
        if (!consumed && payloadLength > 0)
            QSQueuePush(&object->queue, payload, static_cast<std::uint16_t>(payloadLength));
        at += length;
    }
    // Moves the start of an incomplete message to the front, where the next receive appends to it.
    std::memmove(buffer, buffer + at, static_cast<std::size_t>(*pending - at));
    *pending -= at;
    return true;
}

DWORD sReceiveLoop(void* parameter)
{
    auto* object = static_cast<QSSocket*>(parameter);
    // This thread can be running before sConnect has stored the connection it belongs to, so it
    // yields until the pointer appears or the object is closing.
    while (!NetLoad(object->connection) && !NetLoad(object->closing))
        SwitchToThread();
    SafesockSocket* s = NetLoad(object->connection);
    if (!s)
        return 0;
    static_assert(QS_MESSAGE_LIMIT > QS_HEADER_SIZE);
    auto* buffer = static_cast<std::uint8_t*>(MEM_ALLOC(QS_MESSAGE_LIMIT, 0));
    int pending = 0;
    bool alive = true;
    while (alive && !NetLoad(object->closing) && NetLoad(s->valid) && !NetLoad(s->closing) &&
           NetLoad(s->errorState) == SAFESOCK_OK)
    {
        if (!SafesockSelect(s))
            continue;
        for (;;)
        {
            const int room = QS_MESSAGE_LIMIT - pending;
            const int n = SafesockRecv(s, buffer + pending, room);
            if (n <= 0 || NetLoad(s->errorState) != SAFESOCK_OK)
            {
                alive = false;
                break;
            }
            pending += n;
            if (!sDeliver(object, buffer, &pending))
            {
                alive = false;
                break;
            }
            // A short read means nothing more is waiting for now; a full one is followed by
            // another read without a select.
            if (n < room)
                break;
        }
    }
    MEM_FREE(buffer);
    sCloseConnection(s);
    return 0;
}

DWORD sConnect(void* parameter)
{
    auto* object = static_cast<QSSocket*>(parameter);
    NetStore(object->connection,
             SafesockConnectBlocking(object->host, object->port, sReceiveLoop, object, "QSSocket"));
    return 1;
}
} // namespace

QSSocket* QSSocketCreate(const char* host, std::uint16_t port, const char* label)
{
    (void)label;
    MX_CHECK(host != nullptr && std::strlen(host) < QS_HOST_SIZE);
    auto* object = static_cast<QSSocket*>(MEM_ALLOC(sizeof(QSSocket), ZMEM_ZERO));
    std::strcpy(object->host, host);
    object->port = port;
    object->headerSize = QS_HEADER_SIZE;
    object->lengthOffset = 0;
    QSQueueInit(&object->queue);
    return object;
}

void QSSocketSetUserData(QSSocket* object, QSFilterFn filter, void* user)
{
    object->filter = filter;
    object->filterUser = user;
}

void QSSocketConnect(QSSocket* object)
{
    // The handle stays set until the object is destroyed, so a second call does nothing, even
    // after a failed attempt.
    if (object->connectThread)
        return;
    object->closing = 0;
    object->connectThread =
        CreateNamedThread(nullptr, 0, sConnect, object, 0, nullptr, "(LPTHREAD_START_ROUTINE)sConnect");
    // Blocks the caller until the connection attempt is over, however it ended.
    while (WaitForSingleObject(object->connectThread, QS_CONNECT_POLL_MS) == WAIT_TIMEOUT)
    {
    }
}

int QSSocketSend(QSSocket* object, const void* payload, int length)
{
    // The total with header must stay below QS_MESSAGE_LIMIT, the same bound at which sDeliver
    // rejects a message.
    MX_CHECK(length >= 0 && length + QS_HEADER_SIZE < QS_MESSAGE_LIMIT);
    SafesockSocket* s = NetLoad(object->connection);
    if (!s || !NetLoad(s->valid))
        return QS_SEND_NO_CONNECTION;
    if (NetLoad(s->closing))
        return QS_SEND_ERROR;
    std::uint8_t message[QS_MESSAGE_LIMIT];
    const int total = length + QS_HEADER_SIZE;
    message[0] = static_cast<std::uint8_t>(total & 0xFF);
    message[1] = static_cast<std::uint8_t>(total >> 8);
    std::memcpy(message + QS_HEADER_SIZE, payload, static_cast<std::size_t>(length));
    // Takes the header off the count, so a complete send returns the payload's length.
    return SafesockSend(s, message, total) - QS_HEADER_SIZE;
}

int QSSocketSendRaw(QSSocket* object, const void* bytes, int length)
{
    SafesockSocket* s = NetLoad(object->connection);
    if (!s || !NetLoad(s->valid))
        return 0;
    SafesockLock(s);
    const int sent = SafesockSendRaw(s, bytes, length);
    SafesockUnlock(s);
    return sent == length ? 1 : 0;
}

int QSSocketReceive(QSSocket* object, void* buffer, int size) { return QSQueuePop(&object->queue, buffer, size); }

void QSSocketClose(QSSocket* object)
{
    // The object's flag stops a receive thread still waiting for its connection, the socket's flag
    // one already receiving. Neither thread is waited for here.
    NetStore(object->closing, 1);
    if (SafesockSocket* s = NetLoad(object->connection))
    {
        SafesockLock(s);
        NetStore(s->closing, 1);
        SafesockUnlock(s);
    }
}

void QSSocketDestroy(QSSocket* object)
{
    QSSocketClose(object);
    if (object->connectThread)
    {
        // Once the connect thread has ended, the connection pointer can no longer change, so it
        // can be read plainly below.
        WaitForSingleObject(object->connectThread, INFINITE);
        CloseHandle(object->connectThread);
    }
    // The receive thread pushes into the queue until SafesockClose has waited for it.
    SafesockClose(object->connection);
    QSQueueFree(&object->queue);
    MEM_FREE(object);
}

SafesockSocket* QSSocketGetSocket(QSSocket* object) { return NetLoad(object->connection); }
