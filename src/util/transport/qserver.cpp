/*
 * Serves TCP clients from one thread: it accepts connections, cuts their input into packets with
 * the caller's check callback and appends these to numbered queues, which the owner empties with
 * QSrvPopPacket. QSrvSend tries the socket at once, while QSrvPost leaves the bytes to the server
 * thread and wakes it; whatever a socket does not take waits in the client's output buffer. Client
 * records are counted by reference, so a lookup by id or address must be paired with a release,
 * and the last release unlinks and frees the record. Connections are refused or closed by address
 * memory, reconnect rate, per-address count and configurable limits. With a non-zero mode there is
 * no listener or thread: sends go to the localSend callback and input arrives through
 * QSrvEnqueuePacket.
 */
#include "util/transport/qserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "base/memory.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/sync.h"
#include "platform/win32/kernel_object.h"
#include "platform/thread.h"
#include "util/mem.h"
#include "util/transport/net_atomic.h"
#include "util/transport/net_log.h"
#include "util/transport/safesock.h"

namespace
{
// Marks lastAging as not yet set, so the first ageing call only notes the time instead of counting
// from tick 0.
inline constexpr DWORD NO_AGING = 0xFFFFFFFFu;
// Bounds one pass of sAccept, so that a burst of newcomers cannot hold up the clients already
// connected; the rest stay in the backlog for the next pass.
inline constexpr int ACCEPTS_PER_PASS = 16;
// The longest wait of one poll call, and therefore about how long the stop flag can go unnoticed
// on an idle server.
inline constexpr int POLL_PERIOD_MS = 100;

// What one client's waiting packets cost. The client and each of its nodes hold a share,
// so a node taken after its client has gone still settles the account. Under the object lock.
struct QSrvInputLedger
{
    // Packets now in the queues, not a running total; sQueue raises it and sRetireNode lowers it.
    std::int32_t packets;
    // Whole node sizes, record and size class included, so many tiny packets use up the limit
    // faster than their payload suggests.
    std::int32_t bytes;
    // One for the client plus one for each queued node. The ledger is freed when this reaches 0,
    // whether the client or its last packet goes first.
    std::int32_t shares;
};

// One connection's record. It sits in two lists, by id and by address, each under its own lock;
// the critical section in the record guards the socket, the buffers and the spam count. The record
// must not be touched without a reference, except under a list lock while walking that list.
struct QSrvClient
{
    std::int32_t id;
    QSrvClient* nextById;
    // Starts at 1 for the open connection itself; each lookup adds one. Once it is 0 it never
    // rises again, which sTryReference ensures.
    volatile LONG refs;
    // Goes from 0 to 1 once and never back. Lookups that want open clients skip the record from
    // then on, though others may still hold it.
    volatile LONG closing;
    // Becomes -1 when closed. It is written under the client lock but read without it when clients
    // are chosen for polling.
    int socket;
    std::uint32_t address;
    QSrvClient* nextByAddress;
    // Written under the client lock by the owner's thread, read by the server thread's sweeps.
    volatile std::uint32_t value;
    // The tick of the last decay of spam, not of the last counted packet.
    DWORD spamTime;
    std::int32_t spam;
    CRITICAL_SECTION lock;
    // Compared by unsigned subtraction from the current tick, which gives the right age across the
    // wrap of the tick counter.
    DWORD acceptTick;
    QSrvInputLedger* ledger;
    // Bytes accepted for sending that the socket has not taken yet, from outputStart on.
    std::uint8_t* output;
    std::int32_t outputStart;
    volatile std::int32_t outputCount; // read without the lock when the poll set is made
    std::int32_t outputCapacity;
    // Bytes held at the start of input. The first of them is always the start of a packet, because
    // sProcessMessages moves the remainder down after each one.
    std::int32_t inputCount;
    std::uint8_t input[QSRV_INPUT_SIZE];
};

// How many client records one address has. A closed connection still counts until its last
// reference is dropped, and the entry is freed when the count reaches 0.
struct QSAddrCount
{
    std::uint32_t address;
    std::int32_t open;
    QSAddrCount* next;
};

// One allowed connect, kept for the reconnect check. Its count starts at 1 and rises with each
// later attempt from the same address inside the window.
struct QSConnectRecord
{
    std::uint32_t address;
    DWORD time;
    std::int32_t count;
    QSConnectRecord* next;
};

// What is remembered about an address. With banSeconds 0 it has merely been noted and may still
// connect; with banSeconds above 0 it is refused. Both times are counted down by QSAgeHackListAt.
struct QSHackEntry
{
    std::uint32_t address;
    DWORD memorySeconds;
    DWORD banSeconds;
    QSHackEntry* next;
};

// One queued packet; its data follows the record, in a node of the smallest size class
// that holds it, so a one-byte command costs a small node.
struct QSrvPacketNode
{
    std::int32_t clientId;
    std::int32_t length;
    DWORD tick;
    std::int32_t sizeClass;
    QSrvInputLedger* ledger;
    QSrvPacketNode* next;
};

// The transport's packets are at most 516 bytes; the last size is for other owners' checks.
constexpr int kNodeSizes[] = {16, 64, 256, 520, QSRV_PACKET_DATA};
constexpr int kNodeClasses = static_cast<int>(std::size(kNodeSizes));
static_assert(kNodeSizes[kNodeClasses - 1] == QSRV_PACKET_DATA);

// The data starts directly behind the record, so a node must be allocated with sNodeBytes and not
// with sizeof alone.
std::uint8_t* sNodeData(QSrvPacketNode* node) { return reinterpret_cast<std::uint8_t*>(node + 1); }

// Gives the first class that fits: 16 bytes go to class 0, 17 to class 1 and 65 to class 2. The
// length must not exceed QSRV_PACKET_DATA, or the loop would run past the table; sQueue checks
// that first.
int sNodeClass(int length)
{
    int c = 0;
    while (kNodeSizes[c] < length)
        ++c;
    return c;
}

// The full cost of a node. On a 64-bit build the record takes 32 bytes, so a one-byte packet costs
// 32 + 16 = 48 and a 100-byte packet 32 + 256 = 288.
std::uint32_t sNodeBytes(int sizeClass)
{
    return static_cast<std::uint32_t>(sizeof(QSrvPacketNode) + kNodeSizes[sizeClass]);
}

// First in, first out. Head and tail are both null when it is empty, and sQueue relies on the null
// tail to set the head.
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

// Shared by all servers in the process, so the interval between size lines holds for them together
// and not for each one.
struct QSrvLogState
{
    CRITICAL_SECTION lock;
    DWORD lastSizeLog = 0;
    bool ready = false;
};
QSrvLogState sQSrvLogState;
} // namespace

// The server and its locks. The object lock covers queues, reserve nodes, ledgers, limits,
// statistics and reconnect records. It is the innermost one: it may be taken while a client lock
// or hackLock is held, so code holding it must not take either of those.
struct QSrvObject
{
    volatile LONG lastId;
    // Buckets are picked by masking the id with QSRV_BUCKETS - 1, and each has its own lock, so
    // lookups of different clients seldom wait for each other.
    QSrvClient* byId[QSRV_BUCKETS];
    CRITICAL_SECTION idLocks[QSRV_BUCKETS];
    // Chained through nextByAddress. One lock, addressLock, covers these buckets and the
    // connection counts, so both change together.
    QSrvClient* byAddress[QSRV_BUCKETS];
    CRITICAL_SECTION addressLock;
    QSAddrCount* counts[QSRV_COUNT_BUCKETS];
    // Connect records in the order they were added, with new ones put at the tail and expired ones
    // taken from the head.
    QSConnectRecord* connectHead;
    QSConnectRecord* connectTail;
    CRITICAL_SECTION lock;
    std::int32_t mode;
    QSrvQueue queues[QSRV_MAX_QUEUES];
    // Retired nodes kept for reuse, one list per size class, so a node taken from list n always
    // has room for kNodeSizes[n] bytes.
    QSrvPacketNode* freeNodes[kNodeClasses];
    int freeCounts[kNodeClasses];
    int queueCount;
    volatile LONG clientCount;
    // Connections allowed per address. It also sets the threshold of the reconnect check; a
    // negative value turns both off.
    std::int32_t limit;
    DWORD lastAging;
    // Forgotten entries, kept for reuse by QSHackListAddr. They are not part of hackCount.
    QSHackEntry* hackFree;
    std::int32_t hackCount;
    CRITICAL_SECTION hackLock;
    QSHackEntry* hackBucket[1];
    int listenSocket;
    // Wakes the server thread for posted output; wakePending saves a write per post.
    int wakeEvent;
    volatile LONG wakePending;
    // While held (a frame's sends), posts only note that a wake is wanted.
    volatile LONG holdWakes;
    volatile LONG wakeWanted;
    std::uint16_t port;
    std::uint32_t spare;
    QSrvCallbacks callbacks;
    volatile std::int32_t checksEnabled;
    HANDLE thread;
    volatile LONG stop;
    // Where sChooseClients continues: a bucket, and the number of entries in it that were already
    // looked at. The server thread alone uses the pair.
    int cursorBucket;
    int cursorPosition;
    QSrvStats stats;
    QSrvLimits limits;          // under the object lock
    std::int32_t connectionCap; // under the object lock
    DWORD lastSweep;
};

namespace
{
// Writes the size at most once per QSRV_HACK_LOG_MS unless forced. The lock covers the test and
// the new time together, so of two threads arriving at once only one writes the line.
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

// Adds one to the statistic named by a member pointer. It takes the object lock itself, so it must
// be called without that lock, though a client lock or hackLock may be held.
void sStat(QSrvObject* server, std::uint32_t QSrvStats::*field)
{
    EnterCriticalSection(&server->lock);
    ++(server->stats.*field);
    LeaveCriticalSection(&server->lock);
}

// Returns a copy, so that the caller sees one consistent set even when QSrvSetLimits replaces the
// limits meanwhile.
QSrvLimits sLimitsOf(QSrvObject* server)
{
    EnterCriticalSection(&server->lock);
    const QSrvLimits limits = server->limits;
    LeaveCriticalSection(&server->lock);
    return limits;
}

// A cap that leaves the process descriptors for its own files, whatever the setting.
std::int32_t sConnectionCap(std::int32_t setting)
{
    rlimit r{};
    std::int64_t descriptors = 1024;
    // Without an answer from the system 1024 descriptors are assumed, and an unlimited setting
    // counts as 1048576.
    if (getrlimit(RLIMIT_NOFILE, &r) == 0)
        descriptors = r.rlim_cur == RLIM_INFINITY ? std::int64_t(1) << 20 : static_cast<std::int64_t>(r.rlim_cur);
    // At least 16 connections are allowed even where the reserve would leave fewer. A setting of 0
    // or less asks for all the room, and a larger one is cut down to it: with room for 900, a
    // setting of 5000 gives 900 and a setting of 200 gives 200.
    const std::int64_t room = std::max<std::int64_t>(16, descriptors - QSRV_DESCRIPTOR_RESERVE);
    const std::int64_t cap = setting > 0 ? std::min<std::int64_t>(setting, room) : room;
    return static_cast<std::int32_t>(std::min<std::int64_t>(cap, 1 << 20));
}

// Under the object lock.
void sDropShare(QSrvInputLedger* ledger)
{
    // A null ledger is accepted because the local client's packets carry none.
    if (ledger && --ledger->shares == 0)
        MEM_FREE(ledger);
}

// Frees the buffer and resets all four fields together, so that the next sHoldOutput starts from
// capacity 0. Under the client lock, or when the last reference has gone.
void sFreeOutput(QSrvClient* c)
{
    if (c->output)
        MEM_FREE(c->output);
    c->output = nullptr;
    c->outputStart = c->outputCapacity = 0;
    NetStore(c->outputCount, 0);
}

// Takes a reference unless the last one is gone: a record whose count reached 0 is being
// freed by its releaser and stays in the lists only until that thread unlinks it. Under a list lock.
bool sTryReference(QSrvClient* c)
{
    LONG n = NetLoad(c->refs);
    while (n > 0)
    {
        // The count is raised only if it is still the value just read. When another thread changed
        // it first, the loop retries with the value that was seen and gives up if that is 0.
        const LONG seen = InterlockedCompareExchange(&c->refs, n + 1, n);
        if (seen == n)
            return true;
        n = seen;
    }
    return false;
}

// Returns the client with a reference that the caller must drop with sReleaseClient, or null. A
// closed client can still be found while someone holds it, so callers that need an open one check
// closing themselves.
QSrvClient* sFindClient(QSrvObject* server, std::int32_t id)
{
    const int bucket = id & (QSRV_BUCKETS - 1);
    EnterCriticalSection(&server->idLocks[bucket]);
    QSrvClient* c = server->byId[bucket];
    while (c && c->id != id)
        c = c->nextById;
    // Taken before the bucket lock is left: the releaser needs the same lock to unlink the record,
    // so it cannot free it in between.
    if (c && !sTryReference(c))
        c = nullptr;
    LeaveCriticalSection(&server->idLocks[bucket]);
    return c;
}

// Drops one reference; the thread that drops the last one dismantles the record. That may be any
// thread that used the client, so the close callback can run on the server thread or on a
// caller's. No client or list lock may be held here.
void sReleaseClient(QSrvObject* server, QSrvClient* c)
{
    if (InterlockedDecrement(&c->refs) != 0)
        return;
    // Called once per client, before the record is unlinked. By now the count is 0, so a lookup of
    // this id from inside the callback finds nothing.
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
    // The per-address count is settled here and not at the close, under the same lock that raised
    // it in sAddClient.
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
    EnterCriticalSection(&server->lock);
    // Packets still queued keep their own shares, so the owner can go on popping them after the
    // client has gone.
    sDropShare(c->ledger);
    LeaveCriticalSection(&server->lock);
    sFreeOutput(c);
    DeleteCriticalSection(&c->lock);
    MEM_FREE(c);
}

// Builds the record completely before linking it, since other threads can find it as soon as it is
// in a list. The caller gets no reference of its own: the 1 in refs belongs to the connection and
// is dropped by sCloseClient.
QSrvClient* sAddClient(QSrvObject* server, int socket, std::uint32_t address)
{
    auto* c = static_cast<QSrvClient*>(MEM_ALLOC(sizeof(QSrvClient), ZMEM_ZERO));
    // The object starts zeroed, so the first client gets id 1; the local client's sends use id 0.
    c->id = InterlockedIncrement(&server->lastId);
    c->refs = 1;
    c->socket = socket;
    c->address = address;
    c->acceptTick = GetTickCount();
    c->ledger = static_cast<QSrvInputLedger*>(MEM_ALLOC(sizeof(QSrvInputLedger), ZMEM_ZERO));
    c->ledger->shares = 1;
    InitializeCriticalSection(&c->lock);
    EnterCriticalSection(&server->addressLock);
    const int addressBucket = address & (QSRV_BUCKETS - 1);
    c->nextByAddress = server->byAddress[addressBucket];
    server->byAddress[addressBucket] = c;
    // The walk ends either at the address's entry or at the null link at the end of the chain,
    // where a new entry is hung in place.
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

bool sFlushOutput(QSrvClient* c);

// Closes the socket once; the first closer also drops the record's initial reference.
void sCloseClient(QSrvObject* server, QSrvClient* c)
{
    EnterCriticalSection(&c->lock);
    const bool first = InterlockedExchange(&c->closing, 1) == 0;
    if (first && c->socket >= 0)
    {
        // Posted bytes the server thread has not sent yet (a last message before a close) get
        // their one try, as they would have had if sent at once.
        if (c->outputCount > 0)
            sFlushOutput(c);
        const int fd = c->socket;
        // The field is cleared before the descriptor is closed. The server thread reads it without
        // the client lock, and the system may hand the same number to another file as soon as it
        // is closed.
        NetStore(c->socket, -1);
        if (close(fd) != 0)
            NetLogLine("[QSrvCloseRemoteConnection] *** closesocket() err = %d ***", errno);
    }
    LeaveCriticalSection(&c->lock);
    // Done after leaving the client lock, since the last release deletes that lock and calls the
    // owner's callback.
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
    // The tests run from left to right, so a reference is taken only for a record with the right
    // address that is still open, and the loop stops at the first one that grants it.
    while (c && (c->address != address || NetLoad(c->closing) || !sTryReference(c)))
        c = c->nextByAddress;
    LeaveCriticalSection(&server->addressLock);
    return c;
}

// Closes the client and notes its address. Other open connections from that address stay, since
// the list is consulted when connections are accepted. With the checks off nothing happens at all,
// not even the close.
void sBan(QSrvObject* server, QSrvClient* c)
{
    if (!NetLoad(server->checksEnabled))
        return;
    const std::uint32_t address = c->address;
    sCloseClient(server, c);
    QSHackListAddr(server, address);
}

// Queues one packet; false, with nothing queued, when it would take the client past its
// input limits. A packet without a ledger (the local client's) has no limits.
bool sQueue(QSrvObject* server, int queue, std::int32_t clientId, QSrvInputLedger* ledger,
            const std::uint8_t* data, int length)
{
    // The queue number comes from the check callback, so it is verified here before it is used as
    // an index. The upper bound on length also keeps sNodeClass inside its table.
    MX_CHECK(queue >= 0 && queue < server->queueCount && length >= 1 && length <= QSRV_PACKET_DATA);
    const int sizeClass = sNodeClass(length);
    const std::uint32_t bytes = sNodeBytes(sizeClass);
    EnterCriticalSection(&server->lock);
    // The packet being added is counted too: with 1000 bytes allowed and 960 in use, a node of 48
    // bytes is refused. The sum is made in 64 bits so that it cannot overflow before the
    // comparison.
    if (ledger && (ledger->packets >= server->limits.maxQueuedPackets ||
                   static_cast<std::int64_t>(ledger->bytes) + bytes > server->limits.maxBufferedBytes))
    {
        LeaveCriticalSection(&server->lock);
        return false;
    }
    // A reserve node moves from reserveBytes to queuedBytes. Its fields are all written again
    // below, so nothing of its former packet's record remains.
    QSrvPacketNode* node = server->freeNodes[sizeClass];
    if (node)
    {
        server->freeNodes[sizeClass] = node->next;
        --server->freeCounts[sizeClass];
        server->stats.reserveBytes -= bytes;
    }
    else
        node = static_cast<QSrvPacketNode*>(MEM_ALLOC(bytes, 0));
    node->clientId = clientId;
    node->length = length;
    node->tick = GetTickCount();
    node->sizeClass = sizeClass;
    node->ledger = ledger;
    node->next = nullptr;
    std::memcpy(sNodeData(node), data, static_cast<std::size_t>(length));
    if (ledger)
    {
        ++ledger->packets;
        ledger->bytes += static_cast<std::int32_t>(bytes);
        ++ledger->shares;
    }
    QSrvQueue& q = server->queues[queue];
    if (q.tail)
        q.tail->next = node;
    else
        q.head = node;
    q.tail = node;
    ++server->stats.packetsQueued;
    server->stats.queuedBytes += bytes;
    server->stats.peakQueuedBytes = std::max(server->stats.peakQueuedBytes, server->stats.queuedBytes);
    LeaveCriticalSection(&server->lock);
    return true;
}

// A node leaves its queue: its client's account is settled and the node kept or freed.
// Under the object lock.
void sRetireNode(QSrvObject* server, QSrvPacketNode* node)
{
    const int sizeClass = node->sizeClass;
    const std::uint32_t bytes = sNodeBytes(sizeClass);
    if (QSrvInputLedger* ledger = node->ledger)
    {
        --ledger->packets;
        ledger->bytes -= static_cast<std::int32_t>(bytes);
        sDropShare(ledger);
    }
    server->stats.queuedBytes -= bytes;
    // Up to QSRV_NODE_RESERVE nodes of each class are kept, which saves an allocation per packet
    // in steady traffic but bounds what a burst leaves behind.
    if (server->freeCounts[sizeClass] < QSRV_NODE_RESERVE)
    {
        std::memset(node, 0, sizeof *node);
        node->next = server->freeNodes[sizeClass];
        server->freeNodes[sizeClass] = node;
        ++server->freeCounts[sizeClass];
        server->stats.reserveBytes += bytes;
    }
    else
        MEM_FREE(node);
}

// Sends what waits for the client; false when the connection is broken. Under the client lock.
bool sFlushOutput(QSrvClient* c)
{
    while (c->outputCount > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which would end the process by default. MSG_DONTWAIT keeps the client lock from being
        // held while the peer is slow.
        const ssize_t n = send(c->socket, c->output + c->outputStart, static_cast<std::size_t>(c->outputCount),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            // A partial send moves the start and leaves the data in place: with 1000 bytes waiting
            // and 300 taken, the next round sends 700 from 300 bytes further on.
            c->outputStart += static_cast<std::int32_t>(n);
            NetStore(c->outputCount, c->outputCount - static_cast<std::int32_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    c->outputStart = 0;
    // A drained buffer keeps a little for the next burst; a big one goes back to the system.
    if (c->outputCapacity > QSRV_OUTPUT_KEEP)
        sFreeOutput(c);
    return true;
}

// Keeps bytes the socket did not take, behind what already waits; false when they would
// take the client past its output limit. Under the client lock.
bool sHoldOutput(QSrvClient* c, const std::uint8_t* data, int length, std::int32_t limit)
{
    const std::int64_t needed = static_cast<std::int64_t>(c->outputCount) + length;
    // Refusal changes nothing in the buffer. Since needed is at most limit from here on, the
    // capacity computed below, which is capped by limit, still holds everything.
    if (needed > limit)
        return false;
    if (c->outputStart + needed > c->outputCapacity)
    {
        // There is enough room in total, only not behind the waiting bytes. With capacity 1000,
        // start 600, 300 waiting and 200 new, 1100 would be passed the end, but 500 fit once the
        // 300 are moved to the front.
        if (needed <= c->outputCapacity)
            std::memmove(c->output, c->output + c->outputStart, static_cast<std::size_t>(c->outputCount));
        else
        {
            // Doubling keeps the number of copies low while a backlog grows, and the first
            // allocation is QSRV_OUTPUT_KEEP bytes unless more is needed or the limit is lower.
            const std::int64_t grown =
                std::max<std::int64_t>(2 * std::int64_t(c->outputCapacity), QSRV_OUTPUT_KEEP);
            const auto capacity =
                static_cast<std::int32_t>(std::min<std::int64_t>(std::max(needed, grown), limit));
            auto* bigger = static_cast<std::uint8_t*>(MEM_ALLOC(static_cast<std::uint32_t>(capacity), 0));
            if (c->outputCount > 0)
                std::memcpy(bigger, c->output + c->outputStart, static_cast<std::size_t>(c->outputCount));
            if (c->output)
                MEM_FREE(c->output);
            c->output = bigger;
            c->outputCapacity = capacity;
        }
        c->outputStart = 0;
    }
    std::memcpy(c->output + c->outputStart + c->outputCount, data, static_cast<std::size_t>(length));
    NetStore(c->outputCount, c->outputCount + length);
    return true;
}

// Runs under the client's lock; anything that closes the client is left to the caller.
QSrvVerdict sProcessMessages(QSrvObject* server, QSrvClient* c)
{
    while (c->inputCount > 0)
    {
        int length = 0, skip = 0, queue = 0, weight = 0;
        // The callback is told how many bytes there are and answers with the packet's length, the
        // header bytes to skip, the queue and the spam weight. It runs under the client lock.
        const int result = server->callbacks.check(c->input, static_cast<std::size_t>(c->inputCount), &length,
                                                   &skip, &queue, &weight, c->id, NetLoad(c->value), c->address);
        // The partial packet stays at the front of the input, and the next read appends to it.
        if (result == QSRV_CHECK_MORE)
            return VERDICT_NONE;
        const bool accepted = result == QSRV_CHECK_QUEUE || result == QSRV_CHECK_QUEUE_WEIGHTED ||
                              result == QSRV_CHECK_CONSUME || result == QSRV_CHECK_STRAY;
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
        // Packets that no game takes from this connection cost it even with checks off: they
        // are its only way to make the server work without having joined.
        const bool stray = result == QSRV_CHECK_STRAY;
        // Weighted packets count only while the checks are on, stray ones in either case. A
        // negative weight is taken as 0, so a packet cannot lower the count.
        if ((result == QSRV_CHECK_QUEUE_WEIGHTED && NetLoad(server->checksEnabled)) || stray)
        {
            c->spam += std::max(weight, 0);
            // The limit is tested before the decay below, so a pause does not excuse the packet
            // that goes past it.
            if (c->spam > QSRV_SPAM_LIMIT)
            {
                if (NetLoad(server->checksEnabled))
                    NetLogLine("[HACKLIST]  User at %s banned due to sQSSpamCheck in QSrvProcessMsg",
                               SafesockIpToText(c->address));
                else
                    NetLogLine("[LIMITS]  User at %s closed: game commands outside a game",
                               SafesockIpToText(c->address));
                sStat(server, &QSrvStats::packetsRefused);
                return NetLoad(server->checksEnabled) ? VERDICT_BAN : VERDICT_CLOSE;
            }
            const DWORD now = GetTickCount();
            // At most one decay per period, made when a counted packet arrives. A long silence
            // therefore takes off QSRV_SPAM_DECAY once and not once per elapsed period.
            if (static_cast<DWORD>(now - c->spamTime) >= QSRV_SPAM_PERIOD_MS)
            {
                c->spamTime = now;
                c->spam = std::max(0, c->spam - QSRV_SPAM_DECAY);
            }
        }
        // Stray and consumed packets are removed from the input without being queued; the former
        // are counted as well. For the others the header is left out: a 10-byte packet with skip 2
        // queues 8 bytes.
        if (stray)
            sStat(server, &QSrvStats::packetsStray);
        else if (result != QSRV_CHECK_CONSUME &&
                 !sQueue(server, queue, c->id, c->ledger, c->input + skip, length - skip))
        {
            const QSrvLimits limits = sLimitsOf(server);
            NetLogLine("[LIMITS]  User at %s closed: past %d queued packets or %d queued bytes",
                       SafesockIpToText(c->address), limits.maxQueuedPackets, limits.maxBufferedBytes);
            sStat(server, &QSrvStats::droppedInput);
            return VERDICT_CLOSE;
        }
        // All 10 bytes of such a packet leave the input: of 15 bytes held, the last 5 move to the
        // front and are checked next.
        c->inputCount -= length;
        std::memmove(c->input, c->input + length, static_cast<std::size_t>(c->inputCount));
    }
    return VERDICT_NONE;
}

// Handles one client's poll result. The verdict is carried out after the client lock is left,
// because closing can lead to the owner's callback and a ban goes on to the address list.
void sServeClient(QSrvObject* server, QSrvClient* c, short revents)
{
    QSrvVerdict verdict = VERDICT_NONE;
    EnterCriticalSection(&c->lock);
    // Another thread, or an earlier step of this same pass, may have closed the client since it
    // was chosen.
    if (c->closing || c->socket < 0)
    {
        LeaveCriticalSection(&c->lock);
        return;
    }
    if (revents & (POLLERR | POLLNVAL))
        verdict = VERDICT_CLOSE;
    else if ((revents & POLLOUT) && !sFlushOutput(c))
        verdict = VERDICT_CLOSE;
    // A hang-up is handled as a read, so that data which arrived before the peer closed is still
    // processed; the end then shows as a read of 0 bytes.
    if (verdict == VERDICT_NONE && (revents & (POLLIN | POLLHUP)))
    {
        const int room = QSRV_INPUT_SIZE - c->inputCount;
        // A full buffer without a whole packet cannot make progress: the client is closed.
        const ssize_t n =
            room > 0 ? recv(c->socket, c->input + c->inputCount, static_cast<std::size_t>(room), MSG_DONTWAIT) : 0;
        // Nothing to read after all is no error, as the client simply waits for the next pass. A
        // result of 0 means that the peer has finished or that the buffer was full.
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

// At the cap a newcomer takes the place of the connection that has waited longest
// without joining, so idle connections cannot keep a player out; false when every open
// connection has joined.
bool sMakeRoom(QSrvObject* server, std::int32_t cap)
{
    std::vector<QSrvClient*> all = sAllClients(server);
    // Counted afresh, because clientCount also includes closed records that someone still refers
    // to, and these do not take up a place.
    bool room = static_cast<std::int32_t>(all.size()) < cap;
    QSrvClient* oldest = nullptr;
    const DWORD now = GetTickCount();
    // A zero value means not joined. Ages are compared and not ticks, so the order holds across a
    // wrap: accepted at 0xFFFFFF00 and looked at from 0x100, a connection is 512 ms old.
    for (QSrvClient* c : all)
        if (!NetLoad(c->value) && (!oldest || now - c->acceptTick > now - oldest->acceptTick))
            oldest = c;
    if (!room && oldest)
    {
        NetLogLine("[LIMITS]  Client %d at %s closed: %d connections open, it had not joined", oldest->id,
                   SafesockIpToText(oldest->address), static_cast<int>(all.size()));
        sStat(server, &QSrvStats::droppedForRoom);
        sCloseClient(server, oldest);
        room = true;
    }
    // The references from sAllClients are dropped here, the closed one's too, and that release
    // usually frees it.
    for (QSrvClient* c : all)
        sReleaseClient(server, c);
    return room;
}

// Closes the connections that have not joined within the join time-out.
void sSweep(QSrvObject* server)
{
    const DWORD now = GetTickCount();
    // sServerThread calls this on every pass, so the period keeps the walk over all clients rare.
    // A connection can thus outstay the time-out by up to about one period.
    if (now - server->lastSweep < QSRV_SWEEP_PERIOD_MS)
        return;
    server->lastSweep = now;
    const DWORD timeout = sLimitsOf(server).joinTimeoutMs;
    // A join time-out of 0 turns the sweep off.
    if (timeout == 0)
        return;
    for (QSrvClient* c : sAllClients(server))
    {
        if (!NetLoad(c->value) && now - c->acceptTick >= timeout)
        {
            NetLogLine("[LIMITS]  Client %d at %s closed: no join within %u ms", c->id,
                       SafesockIpToText(c->address), static_cast<unsigned>(timeout));
            sStat(server, &QSrvStats::droppedJoinTimeOut);
            sCloseClient(server, c);
        }
        sReleaseClient(server, c);
    }
}

// Takes waiting connections and decides on each before a record exists, so a refused one costs no
// client record and calls neither the connect nor the close callback.
void sAccept(QSrvObject* server)
{
    // The listener is non-blocking, so the loop ends early with EAGAIN once the backlog is empty.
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
        // The order matters. A banned address is turned away first, which renews its ban, and a
        // refusal by the first two tests leaves no record for the reconnect check.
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
        else
        {
            EnterCriticalSection(&server->lock);
            const std::int32_t cap = server->connectionCap;
            LeaveCriticalSection(&server->lock);
            // sMakeRoom walks every client, so it is called only when the cheap count says that
            // the cap is reached.
            if (NetLoad(server->clientCount) >= cap && !sMakeRoom(server, cap))
            {
                NetLogLine("[LIMITS]  Connection from %s refused: %d joined connections open",
                           SafesockIpToText(address), static_cast<int>(cap));
                refuse = true;
            }
        }
        if (refuse)
        {
            close(fd);
            sStat(server, &QSrvStats::refusedConnects);
            continue;
        }
        // TCP_NODELAY sends small packets without waiting to gather more, and keep-alive lets the
        // system notice peers that vanished silently.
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
    // Walks the id buckets from the cursor so that every client gets its turn when there are more
    // than one group holds. The references taken here keep the records alive through the poll and
    // are dropped by sServerThread.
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
        // A client left over means that the group filled up in the middle of this bucket. Index is
        // then the first entry not looked at, and the next pass starts there.
        if (c)
        {
            position = index;
            break;
        }
        position = 0;
        bucket = (bucket + 1) % QSRV_BUCKETS;
        // Back at the starting bucket the round ends with position 0, so the entries skipped at
        // its beginning come first in the next pass.
        if (bucket == server->cursorBucket && visited > 0)
            break;
    }
    server->cursorBucket = bucket;
    server->cursorPosition = position;
}

// Sends what the frame posted, to every client that has some; a socket that takes no more
// keeps the rest for its POLLOUT.
void sFlushPosted(QSrvObject* server)
{
    std::uint64_t count = 0;
    // Reading an eventfd sets its counter back to 0. This must come before wakePending is cleared:
    // a post in between would otherwise write a wake that this read swallows, leaving the flag set
    // and later posts silent.
    if (read(server->wakeEvent, &count, sizeof count) < 0 && errno != EAGAIN)
        NetLogLine("sServerThread: wake read failed, errno %d", errno);
    // Cleared before the sweep: a post after this either is seen by it or wakes us again.
    InterlockedExchange(&server->wakePending, 0);
    for (QSrvClient* c : sAllClients(server))
    {
        bool broken = false;
        // A look without the lock spares the idle clients; the state is tested again under the
        // lock before anything is sent.
        if (NetLoad(c->outputCount) > 0)
        {
            EnterCriticalSection(&c->lock);
            if (!c->closing && c->socket >= 0)
                broken = !sFlushOutput(c);
            LeaveCriticalSection(&c->lock);
        }
        if (broken)
            sCloseClient(server, c);
        sReleaseClient(server, c);
    }
}

// Each pass ages the address list, closes connections that did not join, picks a group of clients,
// polls them along with the listener and the wake event, and serves what is ready. References to
// the group are dropped on every way out after the poll.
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
        sSweep(server);
        chosen.clear();
        fds.clear();
        sChooseClients(server, &chosen);
        // The listener is always entry 0 and the wake event entry 1, so client i is at i + 2
        // below.
        fds.push_back({server->listenSocket, POLLIN, 0});
        fds.push_back({server->wakeEvent, POLLIN, 0});
        for (QSrvClient* c : chosen)
        {
            // POLLOUT is asked for only while output waits, since an idle socket is nearly always
            // writable and poll would return at once each time. This also picks up what a direct
            // send left over, which raises no wake.
            const short events = NetLoad(c->outputCount) > 0 ? POLLIN | POLLOUT : POLLIN;
            // A client closed in the meantime gives -1 here, and poll ignores entries with a
            // negative descriptor.
            fds.push_back({NetLoad(c->socket), events, 0});
        }
        // With several groups each gets a shorter wait, so a full round stays near the period: at
        // three times QSRV_POLL_GROUP clients the wait is 100 / 4 = 25 ms.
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
            if (fds[1].revents & POLLIN)
                sFlushPosted(server);
            for (std::size_t i = 0; i < chosen.size(); ++i)
                if (fds[i + 2].revents)
                    sServeClient(server, chosen[i], fds[i + 2].revents);
        }
        else if (ready < 0 && errno != EINTR)
            Sleep(10);
        for (QSrvClient* c : chosen)
            sReleaseClient(server, c);
    }
}

// Opens the listener and the wake event and starts the thread. The address is taken in network
// byte order and the port in host order. Returns 1 on success; after a failure before the thread
// starts, listenSocket remains -1.
int sInitListener(QSrvObject* server, std::uint32_t address, std::uint16_t port)
{
    server->limit = 1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    // Lets a restarted server bind its port while old connections from it are still in TIME_WAIT.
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
    // Asks for the port actually bound, because port 0 lets the system choose one, and QSrvGetPort
    // should report the real number.
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    server->wakeEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (server->wakeEvent < 0)
    {
        NetLogLine("QSrv: cannot make the sender's wake event: %s", std::strerror(errno));
        close(fd);
        return 0;
    }
    // Socket and port are stored before the thread starts, as it polls listenSocket from its first
    // pass.
    server->listenSocket = fd;
    server->port = ntohs(at.sin_port);
    server->thread = CreateNamedThread(nullptr, 0, sServerThread, server, 0, nullptr, "sServerThread");
    if (!server->thread)
        NetLogLine("QSrv: cannot start the server on port %u: %s", server->port, EmuThreadCreateFailure());
    return server->thread ? 1 : 0;
}

// Raises the flag and waits for the thread itself to end, however long that takes, because
// QSrvDestroy frees everything it uses. Does nothing when no thread was started.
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

// Returns an object even when the listener could not be started, so the caller learns of that from
// QSrvIsListening. The callbacks are copied, but the check callback must be given.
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
    server->wakeEvent = -1;
    server->port = port;
    // Set before sInitListener, because the server thread may call back as soon as it runs.
    server->callbacks = *callbacks;
    server->checksEnabled = 1;
    // The allocated memory is only zeroed and no constructor has run, so the default limits are
    // assigned explicitly.
    server->limits = QSrvLimits{};
    server->connectionCap = sConnectionCap(server->limits.maxConnections);
    server->lastSweep = GetTickCount();
    if (mode == 0)
        sInitListener(server, address, port);
    return server;
}

bool QSrvIsListening(const QSrvObject* server) { return server && server->listenSocket >= 0 && server->thread; }

std::uint16_t QSrvGetPort(const QSrvObject* server) { return server ? server->port : 0; }

std::int32_t QSrvGetMode(const QSrvObject* server) { return server ? server->mode : 0; }

// Ends the server in a fixed order: last message, thread, clients, lists, sockets, locks. No other
// thread may use the object once this starts. A null server gives 0, otherwise the result is 1.
int QSrvDestroy(QSrvObject* server, const void* lastMessage, int length)
{
    if (!server)
        return 0;
    // Sent while the thread still runs, so what a socket does not take at once gets some more
    // chances before the stop.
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
    // Connections still open are closed here, so no socket or record outlives the server;
    // what still waits to go out to them gets one last try first.
    for (QSrvClient* c : sAllClients(server))
    {
        EnterCriticalSection(&c->lock);
        if (!c->closing && c->socket >= 0)
            sFlushOutput(c);
        LeaveCriticalSection(&c->lock);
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
    // Packets nobody popped are freed along with their shares; the last share of each client takes
    // its ledger with it. Nodes in the reserve carry no ledger, so below they are freed directly.
    for (int q = 0; q < server->queueCount; ++q)
        for (QSrvPacketNode* n = server->queues[q].head; n;)
        {
            QSrvPacketNode* next = n->next;
            sDropShare(n->ledger);
            MEM_FREE(n);
            n = next;
        }
    for (QSrvPacketNode* list : server->freeNodes)
        for (QSrvPacketNode* n = list; n;)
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
    if (server->wakeEvent >= 0)
        close(server->wakeEvent);
    for (auto& l : server->idLocks)
        DeleteCriticalSection(&l);
    DeleteCriticalSection(&server->addressLock);
    DeleteCriticalSection(&server->lock);
    DeleteCriticalSection(&server->hackLock);
    MEM_FREE(server);
    return 1;
}

namespace
{
// One write wakes the server thread however many posts came since it last looked.
void sWakeSender(QSrvObject* server)
{
    if (InterlockedExchange(&server->wakePending, 1) != 0)
        return;
    const std::uint64_t one = 1;
    if (write(server->wakeEvent, &one, sizeof one) < 0 && errno != EAGAIN)
        NetLogLine("QSrvPost: wake write failed, errno %d", errno);
}

// Common to QSrvSend and QSrvPost. Returns 1 when the whole message was sent or is waiting to be
// sent, and 0 when it was not accepted. With a non-zero mode the localSend callback decides the
// result.
int sSend(QSrvObject* server, std::int32_t clientId, const void* data, int length, bool post)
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
    const std::int32_t limit = sLimitsOf(server).maxOutputBytes;
    int result = 0;
    bool broken = false, overflow = false;
    EnterCriticalSection(&c->lock);
    if (!c->closing && c->socket >= 0)
    {
        // What the socket does not take now waits, in order, behind what already waits; the
        // server thread sends it once the socket can take more.
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        int left = length;
        // Older bytes go first. If some still wait after this, the new message is not offered to
        // the socket but put behind them, or the stream would be out of order.
        if (!post)
            broken = !sFlushOutput(c);
        if (!post && !broken && c->outputCount == 0)
        {
            ssize_t n;
            do
                n = send(c->socket, bytes, static_cast<std::size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
            while (n < 0 && errno == EINTR);
            // A partial send is normal: of 1000 bytes the socket may take 600, and the other 400
            // are held below.
            if (n > 0)
            {
                bytes += n;
                left -= static_cast<int>(n);
            }
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                broken = true;
        }
        // By now part of the message may already be on its way, so an overflow cannot be answered
        // by dropping the rest; the connection is closed instead.
        if (!broken && left > 0 && !sHoldOutput(c, bytes, left, limit))
            overflow = true;
        result = broken || overflow ? 0 : 1;
    }
    LeaveCriticalSection(&c->lock);
    // A message is never lost while the connection stays: a client that cannot take what it
    // is sent within its output limit goes.
    if (overflow)
    {
        NetLogLine("[LIMITS]  User at %s closed: past %d bytes waiting to go out", SafesockIpToText(c->address),
                   static_cast<int>(limit));
        sStat(server, &QSrvStats::droppedOutput);
    }
    // Closed after the client lock is left, while the reference from sFindClient still keeps the
    // record.
    if (broken || overflow)
        sCloseClient(server, c);
    sReleaseClient(server, c);
    // The wake comes after the bytes are in the buffer, so the sweep it causes finds them.
    if (post && result)
    {
        if (NetLoad(server->holdWakes))
            InterlockedExchange(&server->wakeWanted, 1);
        else
            sWakeSender(server);
    }
    return result;
}
} // namespace

// Brackets a run of posts: while held, they only set wakeWanted, and ending the hold gives one
// wake for all of them, or none if nothing was posted. Without a listening server there is nobody
// to wake.
void QSrvHoldWakes(QSrvObject* server, bool hold)
{
    if (!server || server->mode != 0 || !server->thread)
        return;
    InterlockedExchange(&server->holdWakes, hold ? 1 : 0);
    if (!hold && InterlockedExchange(&server->wakeWanted, 0))
        sWakeSender(server);
}

int QSrvSend(QSrvObject* server, std::int32_t clientId, const void* data, int length)
{
    return sSend(server, clientId, data, length, false);
}

int QSrvPost(QSrvObject* server, std::int32_t clientId, const void* data, int length)
{
    // Without the server thread (in process) there is nothing to hand the bytes to.
    return sSend(server, clientId, data, length, server && server->mode == 0 && server->thread);
}

// Feeds one packet from the local client through the same check as network input. Only the first
// packet in the data is taken, and stray, consumed or incomplete ones give 0. The null ledger
// means that no input limit applies.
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
    return sQueue(server, queue, clientId, nullptr, data + skip, packet - skip) ? 1 : 0;
}

// Writes the client id as 4 bytes in the machine's own order, followed by the data, and returns
// the data length without the id. -1 means an empty queue or an unknown queue number. The packet
// is removed even when the buffer was too small for it.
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
    // The returned length is not cut: a 10-byte packet read into 8 bytes gives the id and 4 data
    // bytes but still returns 10, so the caller can tell that some were lost.
    const int total = std::min({std::max(size, 0), QSRV_INPUT_SIZE, length + 4});
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint8_t id[4];
    std::memcpy(id, &node->clientId, 4);
    std::memcpy(out, id, static_cast<std::size_t>(std::min(total, 4)));
    if (total > 4)
        std::memcpy(out + 4, sNodeData(node), static_cast<std::size_t>(total - 4));
    sRetireNode(server, node);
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

// Bans a client for the place in the code given by file and line, which go to the log. A client
// that is unknown or already closing is only logged, and with the checks off nothing is done.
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

// Bans one open client of the address, the first that sFindOpenByAddress grants, and returns 1
// whether or not there was one. sAccept calls it when an address has too many connections.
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
    // 0 would refuse every connection once an address is counted, so it is taken as 1. A negative
    // limit is stored as it is and lifts both the count and the reconnect check.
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
    // An unknown client leaves an empty string, so the caller can print the buffer in any case.
    buffer[0] = '\0';
    QSrvClient* c = server ? sFindClient(server, clientId) : nullptr;
    if (!c)
        return;
    in_addr a{c->address};
    char text[SAFESOCK_IP_TEXT_SIZE];
    inet_ntop(AF_INET, &a, text, sizeof text);
    // Strncpy writes no terminator when the text fills the space, hence the explicit one; a short
    // buffer gets a truncated address.
    std::strncpy(buffer, text, static_cast<std::size_t>(size - 1));
    buffer[size - 1] = '\0';
    sReleaseClient(server, c);
}

// A non-zero value marks the client as joined: sSweep and sMakeRoom then leave it alone. Setting
// it back to 0 makes it subject to both again, with its age still counted from the accept.
void QSrvSetClientData(QSrvObject* server, std::int32_t clientId, std::uint32_t value)
{
    if (QSrvClient* c = server ? sFindClient(server, clientId) : nullptr)
    {
        // The client's worker reads it under this lock while it checks the client's input.
        EnterCriticalSection(&c->lock);
        NetStore(c->value, value);
        LeaveCriticalSection(&c->lock);
        sReleaseClient(server, c);
    }
}

// Returns 0 both for a client whose value is 0 and for an unknown one.
std::uint32_t QSrvGetClientData(QSrvObject* server, std::int32_t clientId)
{
    QSrvClient* c = server ? sFindClient(server, clientId) : nullptr;
    if (!c)
        return 0;
    const std::uint32_t value = NetLoad(c->value);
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

// Takes effect for the next packet, send or accept. A lower connection cap closes nobody by
// itself; it shows when the next newcomer arrives.
void QSrvSetLimits(QSrvObject* server, const QSrvLimits& limits)
{
    if (!server)
        return;
    const std::int32_t cap = sConnectionCap(limits.maxConnections);
    EnterCriticalSection(&server->lock);
    server->limits = limits;
    server->connectionCap = cap;
    LeaveCriticalSection(&server->lock);
}

QSrvLimits QSrvGetLimits(QSrvObject* server) { return server ? sLimitsOf(server) : QSrvLimits{}; }

std::int32_t QSrvGetConnectionCap(QSrvObject* server)
{
    if (!server)
        return 0;
    EnterCriticalSection(&server->lock);
    const std::int32_t cap = server->connectionCap;
    LeaveCriticalSection(&server->lock);
    return cap;
}

// Bytes not yet handed to the socket, or -1 for an unknown client, so that 0 clearly means that
// nothing waits.
int QSrvGetPendingOutput(QSrvObject* server, std::int32_t clientId)
{
    QSrvClient* c = server ? sFindClient(server, clientId) : nullptr;
    if (!c)
        return -1;
    EnterCriticalSection(&c->lock);
    const int pending = c->outputCount;
    LeaveCriticalSection(&c->lock);
    sReleaseClient(server, c);
    return pending;
}

// Works in two steps: the first report of an address only notes it for QSRV_HACK_SECONDS, and a
// further one while it is remembered starts the ban. During a ban another report starts the time
// again without counting a new ban.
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
        // sStat takes the object lock inside hackLock, so the two must never be taken the other
        // way round.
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

// Asking has an effect: a banned address that tries again gets its full time back, so it must stay
// away for a whole QSRV_HACK_SECONDS to be let in.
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

// Takes the time as a parameter and subtracts the seconds since the last ageing from every entry.
// Calls that come sooner than QSRV_HACK_AGING_MS change nothing, so it can be called on every
// pass.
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
    // Whole seconds are counted: 61500 ms elapsed take 61 off each entry.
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
                // When a ban ends the address is still remembered, so one more report would ban it
                // again. If the elapsed time alone covers QSRV_HACK_SECONDS, the memory is set to
                // that time and the test below drops the entry in this same pass.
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
                // The link already points to the next entry, so the loop goes on without
                // advancing.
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

// Asked before the new connection is counted: with limit 2, an address that has two records gets
// true for its third. A negative limit gives false at once.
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

// Returns false when an address connects too often within QSRV_RECONNECT_WINDOW_MS, and records
// the connect when it returns true. A limit below 1 turns the check off.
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
    // The loop above moves only the head, so an emptied list must lose its tail too, or the next
    // record would be linked to freed memory.
    if (!server->connectHead)
        server->connectTail = nullptr;
    bool allow = true;
    for (QSConnectRecord* r = server->connectHead; r; r = r->next)
    {
        if (r->address != address)
            continue;
        if (static_cast<DWORD>(now - r->time) < QSRV_RECONNECT_WINDOW_MS)
        {
            // Every attempt raises the count of the address's older records, and the oldest
            // reaches the bound first. With limit 1 the bound is 5: the first connect leaves a
            // record at 1, the fifth raises it to 5 and passes, and the sixth makes it 6 and is
            // refused.
            if (++r->count > 2 * std::int64_t(server->limit) + 3)
            {
                allow = false;
                break;
            }
        }
        else
        {
            // Reached when the record is exactly as old as the window, which the removal above
            // does not yet count as expired; it starts again as if new.
            r->time = now;
            r->count = 1;
        }
    }
    // Refused attempts add no record, so they do not prolong the refusal beyond the life of the
    // records already there.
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
