#include "util/transport/qserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "base/memory.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/sync.h"
#include "platform/kernel_object.h"
#include "platform/thread.h"
#include "util/mem.h"
#include "util/transport/net_atomic.h"
#include "util/transport/net_log.h"
#include "util/transport/safesock.h"

namespace
{
inline constexpr DWORD NO_AGING = 0xFFFFFFFFu;
inline constexpr int ACCEPTS_PER_PASS = 16;
inline constexpr int POLL_PERIOD_MS = 100;

struct QSrvClient
{
    std::int32_t id;
    QSrvClient* nextById;
    volatile LONG refs;
    volatile LONG closing;
    int socket;
    std::uint32_t address;
    QSrvClient* nextByAddress;
    std::uint32_t value;
    DWORD spamTime;
    std::int32_t spam;
    CRITICAL_SECTION lock;
    std::int32_t inputCount;
    std::uint8_t input[QSRV_INPUT_SIZE];
};

struct QSAddrCount
{
    std::uint32_t address;
    std::int32_t open;
    QSAddrCount* next;
};

struct QSConnectRecord
{
    std::uint32_t address;
    DWORD time;
    std::int32_t count;
    QSConnectRecord* next;
};

struct QSHackEntry
{
    std::uint32_t address;
    DWORD memorySeconds;
    DWORD banSeconds;
    QSHackEntry* next;
};

struct QSrvPacketNode
{
    std::int32_t clientId;
    std::uint8_t data[QSRV_PACKET_DATA];
    std::int32_t length;
    DWORD tick;
    QSrvPacketNode* next;
};

struct QSrvQueue
{
    QSrvPacketNode* head;
    QSrvPacketNode* tail;
};

// What processing a client's input asks of the server thread once the client lock is left.
enum QSrvVerdict
{
    VERDICT_NONE,
    VERDICT_CLOSE,
    VERDICT_BAN,
};

struct QSrvLogState
{
    CRITICAL_SECTION lock;
    DWORD lastSizeLog = 0;
    bool ready = false;
};
QSrvLogState sQSrvLogState;
} // namespace

struct QSrvObject
{
    volatile LONG lastId;
    QSrvClient* byId[QSRV_BUCKETS];
    CRITICAL_SECTION idLocks[QSRV_BUCKETS];
    QSrvClient* byAddress[QSRV_BUCKETS];
    CRITICAL_SECTION addressLock;
    QSAddrCount* counts[QSRV_COUNT_BUCKETS];
    QSConnectRecord* connectHead;
    QSConnectRecord* connectTail;
    CRITICAL_SECTION lock;
    std::int32_t mode;
    QSrvQueue queues[QSRV_MAX_QUEUES];
    QSrvPacketNode* freeNodes;
    int queueCount;
    volatile LONG clientCount;
    std::int32_t limit;
    DWORD lastAging;
    QSHackEntry* hackFree;
    std::int32_t hackCount;
    CRITICAL_SECTION hackLock;
    QSHackEntry* hackBucket[1];
    int listenSocket;
    std::uint16_t port;
    std::uint32_t spare;
    QSrvCallbacks callbacks;
    volatile std::int32_t checksEnabled;
    HANDLE thread;
    volatile LONG stop;
    int cursorBucket;
    int cursorPosition;
    QSrvStats stats;
};

namespace
{
void sLogHackListSize(QSrvObject* server, bool force)
{
    static_assert(sizeof(QSHackEntry) > 0);
    if (!sQSrvLogState.ready)
        return;
    EnterCriticalSection(&sQSrvLogState.lock);
    const DWORD now = GetTickCount();
    const bool due = force || static_cast<DWORD>(now - sQSrvLogState.lastSizeLog) >= QSRV_HACK_LOG_MS;
    if (due)
        sQSrvLogState.lastSizeLog = now;
    LeaveCriticalSection(&sQSrvLogState.lock);
    if (due)
        NetLogLine("[HACKLIST]  Hacklist size is %d", server->hackCount);
}

void sStat(QSrvObject* server, std::uint32_t QSrvStats::*field)
{
    EnterCriticalSection(&server->lock);
    ++(server->stats.*field);
    LeaveCriticalSection(&server->lock);
}

// Takes a reference unless the last one is gone: a record whose count reached 0 is being
// freed by its releaser and stays in the lists only until that thread unlinks it. Under a list lock.
bool sTryReference(QSrvClient* c)
{
    LONG n = NetLoad(c->refs);
    while (n > 0)
    {
        const LONG seen = InterlockedCompareExchange(&c->refs, n + 1, n);
        if (seen == n)
            return true;
        n = seen;
    }
    return false;
}

QSrvClient* sFindClient(QSrvObject* server, std::int32_t id)
{
    const int bucket = id & (QSRV_BUCKETS - 1);
    EnterCriticalSection(&server->idLocks[bucket]);
    QSrvClient* c = server->byId[bucket];
    while (c && c->id != id)
        c = c->nextById;
    if (c && !sTryReference(c))
        c = nullptr;
    LeaveCriticalSection(&server->idLocks[bucket]);
    return c;
}

void sReleaseClient(QSrvObject* server, QSrvClient* c)
{
    if (InterlockedDecrement(&c->refs) != 0)
        return;
    if (server->callbacks.close)
        server->callbacks.close(server, c->id, __FILE__, __LINE__);
    const int bucket = c->id & (QSRV_BUCKETS - 1);
    EnterCriticalSection(&server->idLocks[bucket]);
    for (QSrvClient** at = &server->byId[bucket]; *at; at = &(*at)->nextById)
        if (*at == c)
        {
            *at = c->nextById;
            break;
        }
    LeaveCriticalSection(&server->idLocks[bucket]);
    EnterCriticalSection(&server->addressLock);
    for (QSrvClient** at = &server->byAddress[c->address & (QSRV_BUCKETS - 1)]; *at; at = &(*at)->nextByAddress)
        if (*at == c)
        {
            *at = c->nextByAddress;
            break;
        }
    for (QSAddrCount** at = &server->counts[c->address % QSRV_COUNT_BUCKETS]; *at; at = &(*at)->next)
        if ((*at)->address == c->address)
        {
            if (--(*at)->open == 0)
            {
                QSAddrCount* gone = *at;
                *at = gone->next;
                MEM_FREE(gone);
            }
            break;
        }
    LeaveCriticalSection(&server->addressLock);
    InterlockedDecrement(&server->clientCount);
    DeleteCriticalSection(&c->lock);
    MEM_FREE(c);
}

QSrvClient* sAddClient(QSrvObject* server, int socket, std::uint32_t address)
{
    auto* c = static_cast<QSrvClient*>(MEM_ALLOC(sizeof(QSrvClient), ZMEM_ZERO));
    c->id = InterlockedIncrement(&server->lastId);
    c->refs = 1;
    c->socket = socket;
    c->address = address;
    InitializeCriticalSection(&c->lock);
    EnterCriticalSection(&server->addressLock);
    const int addressBucket = address & (QSRV_BUCKETS - 1);
    c->nextByAddress = server->byAddress[addressBucket];
    server->byAddress[addressBucket] = c;
    QSAddrCount** at = &server->counts[address % QSRV_COUNT_BUCKETS];
    while (*at && (*at)->address != address)
        at = &(*at)->next;
    if (!*at)
    {
        *at = static_cast<QSAddrCount*>(MEM_ALLOC(sizeof(QSAddrCount), ZMEM_ZERO));
        (*at)->address = address;
    }
    ++(*at)->open;
    LeaveCriticalSection(&server->addressLock);
    const int bucket = c->id & (QSRV_BUCKETS - 1);
    EnterCriticalSection(&server->idLocks[bucket]);
    c->nextById = server->byId[bucket];
    server->byId[bucket] = c;
    LeaveCriticalSection(&server->idLocks[bucket]);
    InterlockedIncrement(&server->clientCount);
    return c;
}

// Closes the socket once; the first closer also drops the record's initial reference.
void sCloseClient(QSrvObject* server, QSrvClient* c)
{
    EnterCriticalSection(&c->lock);
    const bool first = InterlockedExchange(&c->closing, 1) == 0;
    if (first && c->socket >= 0)
    {
        const int fd = c->socket;
        NetStore(c->socket, -1);
        if (close(fd) != 0)
            NetLogLine("[QSrvCloseRemoteConnection] *** closesocket() err = %d ***", errno);
    }
    LeaveCriticalSection(&c->lock);
    if (first)
        sReleaseClient(server, c);
}

// Every live client, referenced; the caller releases them.
std::vector<QSrvClient*> sAllClients(QSrvObject* server)
{
    std::vector<QSrvClient*> all;
    for (int b = 0; b < QSRV_BUCKETS; ++b)
    {
        EnterCriticalSection(&server->idLocks[b]);
        for (QSrvClient* c = server->byId[b]; c; c = c->nextById)
            if (!NetLoad(c->closing) && sTryReference(c))
                all.push_back(c);
        LeaveCriticalSection(&server->idLocks[b]);
    }
    return all;
}

QSrvClient* sFindOpenByAddress(QSrvObject* server, std::uint32_t address)
{
    EnterCriticalSection(&server->addressLock);
    QSrvClient* c = server->byAddress[address & (QSRV_BUCKETS - 1)];
    while (c && (c->address != address || NetLoad(c->closing) || !sTryReference(c)))
        c = c->nextByAddress;
    LeaveCriticalSection(&server->addressLock);
    return c;
}

void sBan(QSrvObject* server, QSrvClient* c)
{
    if (!NetLoad(server->checksEnabled))
        return;
    const std::uint32_t address = c->address;
    sCloseClient(server, c);
    QSHackListAddr(server, address);
}

void sQueue(QSrvObject* server, int queue, std::int32_t clientId, const std::uint8_t* data, int length)
{
    MX_CHECK(queue >= 0 && queue < server->queueCount);
    EnterCriticalSection(&server->lock);
    QSrvPacketNode* node = server->freeNodes;
    if (node)
        server->freeNodes = node->next;
    else
        node = static_cast<QSrvPacketNode*>(MEM_ALLOC(sizeof(QSrvPacketNode), 0));
    node->clientId = clientId;
    std::memcpy(node->data, data, static_cast<std::size_t>(length));
    node->length = length;
    node->tick = GetTickCount();
    node->next = nullptr;
    QSrvQueue& q = server->queues[queue];
    if (q.tail)
        q.tail->next = node;
    else
        q.head = node;
    q.tail = node;
    ++server->stats.packetsQueued;
    LeaveCriticalSection(&server->lock);
}

// Runs under the client's lock; anything that closes the client is left to the caller.
QSrvVerdict sProcessMessages(QSrvObject* server, QSrvClient* c)
{
    while (c->inputCount > 0)
    {
        int length = 0, skip = 0, queue = 0, weight = 0;
        const int result = server->callbacks.check(c->input, static_cast<std::size_t>(c->inputCount), &length,
                                                   &skip, &queue, &weight, c->id, c->value, c->address);
        if (result == QSRV_CHECK_MORE)
            return VERDICT_NONE;
        const bool accepted =
            result == QSRV_CHECK_QUEUE || result == QSRV_CHECK_QUEUE_WEIGHTED || result == QSRV_CHECK_CONSUME;
        // The check's own answer is bounded again: its length must lie inside the input.
        if (!accepted || length < 1 || length > c->inputCount || skip < 0 || skip >= length ||
            length - skip > QSRV_PACKET_DATA)
        {
            if (NetLoad(server->checksEnabled))
                NetLogLine("[HACKLIST]  User at %s banned due to PACKET_INVALID in QSrvProcessMsg",
                           SafesockIpToText(c->address));
            else
                NetLogLine("[HACKLIST]  User at %s closed due to PACKET_INVALID in QSrvProcessMsg",
                           SafesockIpToText(c->address));
            sStat(server, &QSrvStats::packetsRefused);
            return NetLoad(server->checksEnabled) ? VERDICT_BAN : VERDICT_CLOSE;
        }
        if (result == QSRV_CHECK_QUEUE_WEIGHTED && NetLoad(server->checksEnabled))
        {
            c->spam += weight;
            if (c->spam > QSRV_SPAM_LIMIT)
            {
                NetLogLine("[HACKLIST]  User at %s banned due to sQSSpamCheck in QSrvProcessMsg",
                           SafesockIpToText(c->address));
                sStat(server, &QSrvStats::packetsRefused);
                return VERDICT_BAN;
            }
            const DWORD now = GetTickCount();
            if (static_cast<DWORD>(now - c->spamTime) >= QSRV_SPAM_PERIOD_MS)
            {
                c->spamTime = now;
                c->spam = std::max(0, c->spam - QSRV_SPAM_DECAY);
            }
        }
        if (result != QSRV_CHECK_CONSUME)
            sQueue(server, queue, c->id, c->input + skip, length - skip);
        c->inputCount -= length;
        std::memmove(c->input, c->input + length, static_cast<std::size_t>(c->inputCount));
    }
    return VERDICT_NONE;
}

void sServeClient(QSrvObject* server, QSrvClient* c, short revents)
{
    QSrvVerdict verdict = VERDICT_NONE;
    EnterCriticalSection(&c->lock);
    if (c->closing || c->socket < 0)
    {
        LeaveCriticalSection(&c->lock);
        return;
    }
    if (revents & (POLLERR | POLLNVAL))
        verdict = VERDICT_CLOSE;
    else
    {
        const int room = QSRV_INPUT_SIZE - c->inputCount;
        // A full buffer without a whole packet cannot make progress: the client is closed.
        const ssize_t n =
            room > 0 ? recv(c->socket, c->input + c->inputCount, static_cast<std::size_t>(room), MSG_DONTWAIT) : 0;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            verdict = VERDICT_NONE;
        else if (n <= 0)
            verdict = VERDICT_CLOSE;
        else
        {
            c->inputCount += static_cast<std::int32_t>(n);
            verdict = sProcessMessages(server, c);
        }
    }
    LeaveCriticalSection(&c->lock);
    if (verdict == VERDICT_BAN)
        sBan(server, c);
    else if (verdict == VERDICT_CLOSE)
        sCloseClient(server, c);
}

void sAccept(QSrvObject* server)
{
    for (int i = 0; i < ACCEPTS_PER_PASS; ++i)
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const int fd =
            accept4(server->listenSocket, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_NONBLOCK);
        if (fd < 0)
        {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            {
                // Out of descriptors the listener stays readable: pause rather than spin.
                NetLogLine("sServerThread: accept failed, errno %d", errno);
                Sleep(10);
            }
            return;
        }
        const std::uint32_t address = from.sin_addr.s_addr;
        bool refuse = false;
        if (QSIsHackListed(server, address))
            refuse = true;
        else if (QSTooManyConnections(server, address))
        {
            QSBanByAddr(server, address, __FILE__, __LINE__);
            refuse = true;
        }
        else if (!QSCheckReconnectSpamAt(server, address, GetTickCount()))
        {
            NetLogLine("[HACKLIST] sServerThread(spamming server with reconnects)");
            QSHackListAddr(server, address);
            refuse = true;
        }
        if (refuse)
        {
            close(fd);
            sStat(server, &QSrvStats::refusedConnects);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        QSrvClient* c = sAddClient(server, fd, address);
        sStat(server, &QSrvStats::accepted);
        if (server->callbacks.connect)
            server->callbacks.connect(server, c->id, __FILE__, __LINE__);
    }
}

// Up to one poll group of clients, referenced, continuing where the last pass stopped.
void sChooseClients(QSrvObject* server, std::vector<QSrvClient*>* chosen)
{
    int bucket = server->cursorBucket;
    int position = server->cursorPosition;
    for (int visited = 0; visited <= QSRV_BUCKETS && static_cast<int>(chosen->size()) < QSRV_POLL_GROUP; ++visited)
    {
        EnterCriticalSection(&server->idLocks[bucket]);
        int index = 0;
        QSrvClient* c = server->byId[bucket];
        for (; c && static_cast<int>(chosen->size()) < QSRV_POLL_GROUP; c = c->nextById, ++index)
        {
            if (index < position || NetLoad(c->closing) || NetLoad(c->socket) < 0 || !sTryReference(c))
                continue;
            chosen->push_back(c);
        }
        LeaveCriticalSection(&server->idLocks[bucket]);
        if (c)
        {
            position = index;
            break;
        }
        position = 0;
        bucket = (bucket + 1) % QSRV_BUCKETS;
        if (bucket == server->cursorBucket && visited > 0)
            break;
    }
    server->cursorBucket = bucket;
    server->cursorPosition = position;
}

DWORD sServerThread(void* parameter)
{
    auto* server = static_cast<QSrvObject*>(parameter);
    std::vector<QSrvClient*> chosen;
    std::vector<pollfd> fds;
    chosen.reserve(QSRV_POLL_GROUP);
    fds.reserve(QSRV_POLL_GROUP + 1);
    for (;;)
    {
        // Checked every pass, so a flood of ready sockets cannot keep the thread from stopping.
        if (NetLoad(server->stop))
        {
            NetStore(server->stop, 0);
            NetLogLine("Server thread close #1");
            return 0;
        }
        QSAgeHackList(server);
        chosen.clear();
        fds.clear();
        sChooseClients(server, &chosen);
        fds.push_back({server->listenSocket, POLLIN, 0});
        for (QSrvClient* c : chosen)
            fds.push_back({NetLoad(c->socket), POLLIN, 0});
        const int timeout = POLL_PERIOD_MS / (NetLoad(server->clientCount) / QSRV_POLL_GROUP + 1);
        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready > 0)
        {
            if (fds[0].revents & (POLLERR | POLLNVAL))
            {
                NetLogLine("Server thread close #2");
                for (QSrvClient* c : chosen)
                    sReleaseClient(server, c);
                return 0;
            }
            if (fds[0].revents & POLLIN)
                sAccept(server);
            for (std::size_t i = 0; i < chosen.size(); ++i)
                if (fds[i + 1].revents)
                    sServeClient(server, chosen[i], fds[i + 1].revents);
        }
        else if (ready < 0 && errno != EINTR)
            Sleep(10);
        for (QSrvClient* c : chosen)
            sReleaseClient(server, c);
    }
}

int sInitListener(QSrvObject* server, std::uint32_t address, std::uint16_t port)
{
    server->limit = 1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ioctl(fd, FIONBIO, &one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = address;
    // A server that cannot listen must not go on waiting on its socket.
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, QSRV_BACKLOG) != 0)
    {
        NetLogLine("QSrv: cannot listen on port %u: %s", port, std::strerror(errno));
        close(fd);
        return 0;
    }
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    server->listenSocket = fd;
    server->port = ntohs(at.sin_port);
    server->thread = CreateNamedThread(nullptr, 0, sServerThread, server, 0, nullptr, "sServerThread");
    if (!server->thread)
        NetLogLine("QSrv: cannot start the server on port %u: %s", server->port, EmuThreadCreateFailure());
    return server->thread ? 1 : 0;
}

void sStopThread(QSrvObject* server)
{
    if (!server->thread)
        return;
    NetStore(server->stop, 1);
    // The thread looks at the flag every pass, so it ends within one poll period.
    while (WaitForSingleObject(server->thread, QSRV_STOP_WAIT_MS) == WAIT_TIMEOUT)
        NetLogLine("QSrv: server thread still running");
    CloseHandle(server->thread);
    server->thread = 0;
}
} // namespace

QSrvObject* QSrvCreate(std::int32_t mode, int queueCount, std::uint32_t address, std::uint16_t port, int flag,
                       const QSrvCallbacks* callbacks)
{
    (void)flag;
    MX_CHECK(queueCount >= 1 && queueCount <= QSRV_MAX_QUEUES && callbacks && callbacks->check);
    if (!sQSrvLogState.ready)
    {
        InitializeCriticalSection(&sQSrvLogState.lock);
        sQSrvLogState.ready = true;
    }
    auto* server = static_cast<QSrvObject*>(MEM_ALLOC(sizeof(QSrvObject), ZMEM_ZERO));
    for (auto& l : server->idLocks)
        InitializeCriticalSection(&l);
    InitializeCriticalSection(&server->addressLock);
    InitializeCriticalSection(&server->lock);
    InitializeCriticalSection(&server->hackLock);
    server->mode = mode;
    server->queueCount = queueCount;
    server->limit = 1;
    server->lastAging = NO_AGING;
    server->listenSocket = -1;
    server->port = port;
    server->callbacks = *callbacks;
    server->checksEnabled = 1;
    if (mode == 0)
        sInitListener(server, address, port);
    return server;
}

bool QSrvIsListening(const QSrvObject* server) { return server && server->listenSocket >= 0 && server->thread; }

std::uint16_t QSrvGetPort(const QSrvObject* server) { return server ? server->port : 0; }

std::int32_t QSrvGetMode(const QSrvObject* server) { return server ? server->mode : 0; }

int QSrvDestroy(QSrvObject* server, const void* lastMessage, int length)
{
    if (!server)
        return 0;
    if (lastMessage && length > 0)
    {
        if (server->mode != 0)
            QSrvSend(server, 0, lastMessage, length);
        else
            for (QSrvClient* c : sAllClients(server))
            {
                QSrvSend(server, c->id, lastMessage, length);
                sReleaseClient(server, c);
            }
    }
    sStopThread(server);
    // Connections still open are closed here, so no socket or record outlives the server.
    for (QSrvClient* c : sAllClients(server))
    {
        sCloseClient(server, c);
        sReleaseClient(server, c);
    }
    for (QSConnectRecord* r = server->connectHead; r;)
    {
        QSConnectRecord* next = r->next;
        MEM_FREE(r);
        r = next;
    }
    for (QSHackEntry* list : {server->hackBucket[0], server->hackFree})
        for (QSHackEntry* e = list; e;)
        {
            QSHackEntry* next = e->next;
            MEM_FREE(e);
            e = next;
        }
    for (int q = 0; q < server->queueCount; ++q)
        for (QSrvPacketNode* n = server->queues[q].head; n;)
        {
            QSrvPacketNode* next = n->next;
            MEM_FREE(n);
            n = next;
        }
    for (QSrvPacketNode* n = server->freeNodes; n;)
    {
        QSrvPacketNode* next = n->next;
        MEM_FREE(n);
        n = next;
    }
    for (QSAddrCount* bucket : server->counts)
        for (QSAddrCount* n = bucket; n;)
        {
            QSAddrCount* next = n->next;
            MEM_FREE(n);
            n = next;
        }
    SafesockCloseSocket(server->listenSocket);
    for (auto& l : server->idLocks)
        DeleteCriticalSection(&l);
    DeleteCriticalSection(&server->addressLock);
    DeleteCriticalSection(&server->lock);
    DeleteCriticalSection(&server->hackLock);
    MEM_FREE(server);
    return 1;
}

int QSrvSend(QSrvObject* server, std::int32_t clientId, const void* data, int length)
{
    if (!server || length <= 0)
        return 0;
    if (server->mode != 0)
        return server->callbacks.localSend
                   ? server->callbacks.localSend(server, static_cast<const std::uint8_t*>(data), length)
                   : 0;
    QSrvClient* c = sFindClient(server, clientId);
    if (!c)
        return 0;
    int result = 0;
    bool broken = false;
    EnterCriticalSection(&c->lock);
    if (!c->closing && c->socket >= 0)
    {
        const ssize_t n = send(c->socket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        if (n == length)
            result = 1;
        // Part of a message on the wire leaves the stream unreadable: the client goes.
        else if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            broken = n >= 0;
    }
    LeaveCriticalSection(&c->lock);
    if (broken)
        sCloseClient(server, c);
    sReleaseClient(server, c);
    return result;
}

int QSrvEnqueuePacket(QSrvObject* server, const std::uint8_t* data, int length, std::int32_t clientId)
{
    if (!server || length <= 0)
        return 0;
    int packet = 0, skip = 0, queue = 0, weight = 0;
    const int result = server->callbacks.check(data, static_cast<std::size_t>(length), &packet, &skip, &queue,
                                               &weight, clientId, 0, 0);
    if (result != QSRV_CHECK_QUEUE && result != QSRV_CHECK_QUEUE_WEIGHTED)
        return 0;
    if (packet < 1 || packet > length || skip < 0 || skip >= packet || packet - skip > QSRV_PACKET_DATA)
        return 0;
    sQueue(server, queue, clientId, data + skip, packet - skip);
    return 1;
}

int QSrvPopPacket(QSrvObject* server, int queue, void* buffer, int size)
{
    if (!server || queue < 0 || queue >= server->queueCount)
        return -1;
    EnterCriticalSection(&server->lock);
    QSrvQueue& q = server->queues[queue];
    QSrvPacketNode* node = q.head;
    if (!node)
    {
        LeaveCriticalSection(&server->lock);
        return -1;
    }
    q.head = node->next;
    if (!q.head)
        q.tail = nullptr;
    const int length = node->length;
    const int total = std::min({std::max(size, 0), QSRV_INPUT_SIZE, length + 4});
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint8_t id[4];
    std::memcpy(id, &node->clientId, 4);
    std::memcpy(out, id, static_cast<std::size_t>(std::min(total, 4)));
    if (total > 4)
        std::memcpy(out + 4, node->data, static_cast<std::size_t>(total - 4));
    std::memset(node, 0, sizeof *node);
    node->next = server->freeNodes;
    server->freeNodes = node;
    LeaveCriticalSection(&server->lock);
    return length;
}

void QSrvCloseClient(QSrvObject* server, std::int32_t clientId) { QSrvCloseRemoteConnection(server, clientId); }

void QSrvCloseRemoteConnection(QSrvObject* server, std::int32_t clientId)
{
    if (!server)
        return;
    if (QSrvClient* c = sFindClient(server, clientId))
    {
        sCloseClient(server, c);
        sReleaseClient(server, c);
    }
}

void QSHackList(QSrvObject* server, std::int32_t clientId, const char* file, int line)
{
    if (!server || !NetLoad(server->checksEnabled))
        return;
    QSrvClient* c = sFindClient(server, clientId);
    if (!c || NetLoad(c->closing))
    {
        NetLogLine("[HACKLIST]  Couldn't hacklist client %d (closed) from FILE:%s  LINE:%d", clientId, file, line);
        if (c)
            sReleaseClient(server, c);
        return;
    }
    NetLogLine("[HACKLIST]  IP:%s  QSHackList() from FILE:%s  LINE:%d", SafesockIpToText(c->address), file, line);
    sBan(server, c);
    sReleaseClient(server, c);
}

void QSBanClient(QSrvObject* server, std::int32_t clientId, int line)
{
    (void)line;
    if (!server || !NetLoad(server->checksEnabled))
        return;
    if (QSrvClient* c = sFindClient(server, clientId))
    {
        sBan(server, c);
        sReleaseClient(server, c);
    }
}

int QSBanByAddr(QSrvObject* server, std::uint32_t address, const char* file, int line)
{
    (void)file;
    if (QSrvClient* c = sFindOpenByAddress(server, address))
    {
        NetLogLine("[HACKLIST]  Client %d at %s banned via QSBanByAddr()", c->id, SafesockIpToText(address));
        QSBanClient(server, c->id, line);
        sReleaseClient(server, c);
    }
    return 1;
}

void QSrvSetMaxConnectionsPerAddress(QSrvObject* server, std::int32_t limit)
{
    if (!server)
        return;
    EnterCriticalSection(&server->lock);
    server->limit = limit == 0 ? 1 : limit;
    LeaveCriticalSection(&server->lock);
}

void QSrvEnableHackList(QSrvObject* server, int on)
{
    if (server)
        NetStore(server->checksEnabled, on ? 1 : 0);
}

void QSrvGetClientIpText(QSrvObject* server, std::int32_t clientId, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = '\0';
    QSrvClient* c = server ? sFindClient(server, clientId) : nullptr;
    if (!c)
        return;
    in_addr a{c->address};
    char text[SAFESOCK_IP_TEXT_SIZE];
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::strncpy(buffer, text, static_cast<std::size_t>(size - 1));
    buffer[size - 1] = '\0';
    sReleaseClient(server, c);
}

void QSrvSetClientData(QSrvObject* server, std::int32_t clientId, std::uint32_t value)
{
    if (QSrvClient* c = server ? sFindClient(server, clientId) : nullptr)
    {
        c->value = value;
        sReleaseClient(server, c);
    }
}

std::uint32_t QSrvGetClientData(QSrvObject* server, std::int32_t clientId)
{
    QSrvClient* c = server ? sFindClient(server, clientId) : nullptr;
    if (!c)
        return 0;
    const std::uint32_t value = c->value;
    sReleaseClient(server, c);
    return value;
}

void QSrvSetSpareValue(QSrvObject* server, std::uint32_t value)
{
    if (server)
        server->spare = value;
}

std::int32_t QSrvGetClientCount(QSrvObject* server) { return server ? NetLoad(server->clientCount) : 0; }

void QSrvGetStats(QSrvObject* server, QSrvStats* stats)
{
    EnterCriticalSection(&server->lock);
    *stats = server->stats;
    LeaveCriticalSection(&server->lock);
}

void QSHackListAddr(QSrvObject* server, std::uint32_t address)
{
    if (!NetLoad(server->checksEnabled))
        return;
    EnterCriticalSection(&server->hackLock);
    QSHackEntry* e = server->hackBucket[0];
    while (e && e->address != address)
        e = e->next;
    if (e)
    {
        if (e->banSeconds == 0)
            sStat(server, &QSrvStats::addressesBanned);
        e->banSeconds = QSRV_HACK_SECONDS;
    }
    else
    {
        e = server->hackFree;
        if (e)
            server->hackFree = e->next;
        else
            e = static_cast<QSHackEntry*>(MEM_ALLOC(sizeof(QSHackEntry), 0));
        e->address = address;
        e->memorySeconds = QSRV_HACK_SECONDS;
        e->banSeconds = 0;
        e->next = server->hackBucket[0];
        server->hackBucket[0] = e;
        ++server->hackCount;
    }
    LeaveCriticalSection(&server->hackLock);
    sLogHackListSize(server, false);
}

bool QSIsHackListed(QSrvObject* server, std::uint32_t address)
{
    EnterCriticalSection(&server->hackLock);
    QSHackEntry* e = server->hackBucket[0];
    while (e && e->address != address)
        e = e->next;
    const bool banned = e && e->banSeconds != 0;
    if (banned)
        e->banSeconds = QSRV_HACK_SECONDS;
    LeaveCriticalSection(&server->hackLock);
    return banned;
}

void QSAgeHackList(QSrvObject* server) { QSAgeHackListAt(server, GetTickCount()); }

void QSAgeHackListAt(QSrvObject* server, DWORD now)
{
    EnterCriticalSection(&server->hackLock);
    if (server->lastAging == NO_AGING)
    {
        server->lastAging = now;
        LeaveCriticalSection(&server->hackLock);
        return;
    }
    const DWORD elapsed = now - server->lastAging;
    if (elapsed < QSRV_HACK_AGING_MS)
    {
        LeaveCriticalSection(&server->hackLock);
        return;
    }
    const DWORD s = elapsed / 1000;
    server->lastAging = now;
    bool removed = false;
    for (QSHackEntry** at = &server->hackBucket[0]; *at;)
    {
        QSHackEntry* e = *at;
        if (e->banSeconds != 0)
        {
            if (e->banSeconds <= s)
            {
                e->banSeconds = 0;
                e->memorySeconds = s >= QSRV_HACK_SECONDS ? s : QSRV_HACK_SECONDS;
            }
            else
                e->banSeconds -= s;
        }
        // The memory runs only outside a ban, so that a refusal's restart of the ban holds.
        if (e->banSeconds == 0 && e->memorySeconds != 0)
        {
            if (e->memorySeconds <= s)
            {
                *at = e->next;
                e->next = server->hackFree;
                server->hackFree = e;
                --server->hackCount;
                removed = true;
                continue;
            }
            e->memorySeconds -= s;
        }
        at = &e->next;
    }
    LeaveCriticalSection(&server->hackLock);
    if (removed)
        sLogHackListSize(server, false);
}

int QSHackListSize(QSrvObject* server)
{
    EnterCriticalSection(&server->hackLock);
    const int n = server->hackCount;
    LeaveCriticalSection(&server->hackLock);
    return n;
}

namespace
{
// The limit is set under the server's lock from any thread.
std::int32_t sLimit(QSrvObject* server)
{
    EnterCriticalSection(&server->lock);
    const std::int32_t limit = server->limit;
    LeaveCriticalSection(&server->lock);
    return limit;
}
} // namespace

bool QSTooManyConnections(QSrvObject* server, std::uint32_t address)
{
    const std::int32_t limit = sLimit(server);
    if (limit < 0)
        return false;
    EnterCriticalSection(&server->addressLock);
    QSAddrCount* n = server->counts[address % QSRV_COUNT_BUCKETS];
    while (n && n->address != address)
        n = n->next;
    const bool tooMany = n && n->open >= limit;
    LeaveCriticalSection(&server->addressLock);
    return tooMany;
}

bool QSCheckReconnectSpamAt(QSrvObject* server, std::uint32_t address, DWORD now)
{
    EnterCriticalSection(&server->lock);
    if (server->limit < 1)
    {
        LeaveCriticalSection(&server->lock);
        return true;
    }
    while (server->connectHead && static_cast<DWORD>(now - server->connectHead->time) > QSRV_RECONNECT_WINDOW_MS)
    {
        QSConnectRecord* old = server->connectHead;
        server->connectHead = old->next;
        MEM_FREE(old);
    }
    if (!server->connectHead)
        server->connectTail = nullptr;
    bool allow = true;
    for (QSConnectRecord* r = server->connectHead; r; r = r->next)
    {
        if (r->address != address)
            continue;
        if (static_cast<DWORD>(now - r->time) < QSRV_RECONNECT_WINDOW_MS)
        {
            if (++r->count > 2 * std::int64_t(server->limit) + 3)
            {
                allow = false;
                break;
            }
        }
        else
        {
            r->time = now;
            r->count = 1;
        }
    }
    if (allow)
    {
        auto* r = static_cast<QSConnectRecord*>(MEM_ALLOC(sizeof(QSConnectRecord), ZMEM_ZERO));
        r->address = address;
        r->time = now;
        r->count = 1;
        if (server->connectTail)
            server->connectTail->next = r;
        else
            server->connectHead = r;
        server->connectTail = r;
    }
    LeaveCriticalSection(&server->lock);
    return allow;
}
