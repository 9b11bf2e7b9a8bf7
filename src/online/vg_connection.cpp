/*
 * Finds, opens, serves and closes the single connection to the service. VgConnect starts a connect
 * thread that resolves the gateway into a shuffled address list, races staggered connection
 * attempts and keeps the first that succeeds. A receive thread then cuts the byte stream into
 * frames, hands them to the handlers and marks answers as arrived, which wakes callers in
 * VgWaitAnswer. All of it shares sConn: atomics carry the flags and counters, and sendLock guards
 * the socket against being closed during a send. VgDisconnect must have returned 1 before a new
 * connect can begin.
 */
#include "online/vg_connection.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>

#include "base/registry.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/win32/kernel_object.h"
#include "util/folders.h"
#include "util/transport/safesock.h"
#include "online/vg_gateway_host.h"
#include "online/vg_cache.h"
#include "online/vg_download.h"
#include "online/vg_news.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"

namespace
{
constexpr std::size_t kHostSize = 256;
constexpr std::size_t kListSize = 512;
constexpr int kSendTimeoutMs = 2000;

struct ConnState
{
    ConnState() { InitializeCriticalSection(&sendLock); }
    // The socket in use, or null. Whoever exchanges it for null owns it and has to close it.
    std::atomic<SafesockSocket*> connected{nullptr};
    // Set by VgDisconnect to end the loops and waits, and cleared by VgPrepareConnect, so it stays
    // set between connections.
    std::atomic<int> cancel{0};
    // Holds the receive loop back until a winning socket has been chosen.
    std::atomic<int> go{0};
    // Says that the connection was lost or is being ended. The socket may still be open then;
    // VgResetAnswers clears the flag for the next connect.
    std::atomic<int> disconnected{0};
    std::atomic<std::uint32_t> stage{0};
    std::atomic<std::uint32_t> stageEntries[VG_STAGE_READY + 1] = {};
    std::atomic<int> connectThreads{0};
    std::atomic<int> receiveLoops{0};
    // Held while a sender uses the connected socket, and while the socket is taken away.
    CRITICAL_SECTION sendLock;
    char gatewayHost[kHostSize] = {};
    std::uint16_t port = VG_DEFAULT_PORT;
    char addressList[kListSize] = {};
    // A flag per message id that VgClearAnswer resets before a request; count, in contrast, keeps
    // adding up until VgResetAnswers.
    std::atomic<std::uint32_t> arrived[VG_MESSAGE_IDS] = {};
    std::atomic<std::uint32_t> result[VG_MESSAGE_IDS] = {};
    std::atomic<std::uint32_t> count[VG_MESSAGE_IDS] = {};
    std::atomic<std::uint32_t> sent[VG_MESSAGE_IDS] = {};
    char uniqueName[kHostSize] = {};
    std::atomic<int> emailRequested{0};
    HANDLE connectThread = 0;
    HANDLE receiveThread = 0;
    // Added to the tick count by VgClockNow, so timeouts can be moved forward without waiting.
    std::atomic<DWORD> clockOffset{0};
    std::atomic<int> passMs{1000};
    std::atomic<int> emptyPasses{0};
    char attempts[VG_MAX_ATTEMPTS][64] = {};
    std::atomic<int> attemptCount{0}; // entries below it are written
    std::atomic<VgWaitPump> pump{nullptr};
    std::mutex arrivalMutex;
    std::condition_variable arrival;
    std::atomic<DWORD> pumpThread{0};
};
ConnState sConn;

struct Override
{
    // Used for the environment only; the tool's override can be set again and again.
    std::once_flag once;
    bool set = false;
    char host[kHostSize] = {};
    std::uint16_t port = VG_DEFAULT_PORT;
};
Override sEnv;
Override sTool; // mxtool's ADDRESS, over the environment

void sReadEnvironment()
{
    // The variable is read once per process, so later changes to it have no effect. Text that does
    // not parse leaves the override unset.
    std::call_once(sEnv.once,
                   []
                   {
        const char* text = std::getenv("MX_ONLINE_ADDRESS");
        if (text && *text)
            sEnv.set = VgParseAddress(text, sEnv.host, sizeof sEnv.host, &sEnv.port);
    });
}

// The stage indexes stageEntries unchecked, so it must not exceed VG_STAGE_READY.
void sSetStage(std::uint32_t stage)
{
    sConn.stage = stage;
    sConn.stageEntries[stage].fetch_add(1);
}

// Takes the connected socket away, waits for the receive loop to let go of it, and closes it.
void sCloseConnected()
{
    // Taking the lock waits out a send in progress; later senders find null and give up.
    EnterCriticalSection(&sConn.sendLock);
    SafesockSocket* s = sConn.connected.exchange(nullptr);
    LeaveCriticalSection(&sConn.sendLock);
    if (!s)
        return;
    // The null pointer makes the receive loop end. The receive thread itself must not get here, as
    // it would wait for its own counter to drop.
    while (sConn.receiveLoops.load() > 0)
        Sleep(10);
    SafesockClose(s);
}

void sDottedPeer(SafesockSocket* s, char* out, std::size_t size)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // Leaves an empty string when the peer can't be read.
    out[0] = '\0';
    if (SafesockGetPeerName(s, reinterpret_cast<sockaddr*>(&peer), &length))
        inet_ntop(AF_INET, &peer.sin_addr, out, static_cast<socklen_t>(size));
}

DWORD sGetServersList(void* parameter)
{
    auto* list = static_cast<char*>(parameter);
    const char* host = sConn.gatewayHost;
    std::uint32_t addresses[64];
    int found = 0;
    // A leading digit decides: such a host is read as a dotted address and not looked up by name.
    if (host[0] >= '0' && host[0] <= '9')
    {
        const in_addr_t a = inet_addr(host);
        if (a == INADDR_NONE)
        {
            VgLogPrintf("ERROR GetServersList: inet_addr failed to convert IP (%d)", errno);
            return 0;
        }
        addresses[found++] = a;
    }
    else
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        if (!host[0] || getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        {
            VgLogPrintf("ERROR GetServersList: gethostbyname failed to get server list (%d)", errno);
            return 0;
        }
        for (addrinfo* a = result; a && found < 64; a = a->ai_next)
        {
            const std::uint32_t v = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            // The same address can come back more than once; each is kept once so that no attempt
            // is spent on a repeat.
            bool seen = false;
            for (int i = 0; i < found; ++i)
                seen = seen || addresses[i] == v;
            if (!seen)
                addresses[found++] = v;
        }
        freeaddrinfo(result);
    }
    // A Fisher-Yates shuffle, so that clients do not all try the first address first. With three
    // entries, index 2 swaps with one of 0 to 2, then index 1 with one of 0 to 1.
    std::minstd_rand random(GetTickCount() | 1u);
    for (int i = found - 1; i > 0; --i)
        std::swap(addresses[i], addresses[random() % static_cast<unsigned>(i + 1)]);
    std::size_t used = 0;
    for (int i = 0; i < found; ++i)
    {
        char dotted[INET_ADDRSTRLEN];
        in_addr a{addresses[i]};
        inet_ntop(AF_INET, &a, dotted, sizeof dotted);
        const std::size_t n = std::strlen(dotted);
        // Room is needed for the address and its semicolon; addresses that no longer fit are left
        // out.
        if (used + n + 1 >= kListSize)
            break;
        std::memcpy(list + used, dotted, n);
        used += n;
        list[used++] = ';';
    }
    // The last semicolon becomes the terminator: two addresses of 8 characters use 18 bytes, and
    // index 17 is overwritten.
    list[used ? used - 1 : 0] = '\0';
    return 1;
}

// The lookup can block for long, so it runs on a thread of its own while this one watches for a
// cancel. An empty list afterwards means failure or cancel.
void sResolveGateway(char* list)
{
    sSetStage(VG_STAGE_RESOLVING);
    Sleep(10);
    list[0] = '\0';
    DWORD id = 0;
    HANDLE thread = CreateNamedThread(nullptr, 0, sGetServersList, list, 0, &id, "sGetServersList");
    if (!thread)
        return;
    // Polls every 10 ms, and goes on as soon as the resolver has ended.
    while (WaitForSingleObject(thread, 10) != WAIT_OBJECT_0)
    {
        if (sConn.cancel.load())
        {
            // The resolver may still write the list; it is not read after a cancel.
            CloseHandle(thread);
            list[0] = '\0';
            return;
        }
    }
    CloseHandle(thread);
}

DWORD sReceiveLoop(void*)
{
    // fetch_add returns the old value, so a second loop sees 2 here, takes its count back and
    // leaves. Two readers would split the frames between them.
    if (sConn.receiveLoops.fetch_add(1) + 1 >= 2)
    {
        sConn.receiveLoops.fetch_sub(1);
        return 1;
    }
    while (!sConn.go.load() && !sConn.cancel.load())
        Sleep(10);
    std::uint8_t buffer[VG_FRAME_MAX];
    int fill = 0;
    DWORD keepAlive = VgClockNow();
    DWORD result = 1;
    auto ended = []
    {
        SafesockSocket* s = sConn.connected.load();
        return !s || s->closing || sConn.cancel.load();
    };
    while (!ended())
    {
        SafesockSocket* s = sConn.connected.load();
        const int readable = SafesockSelect(s);
        // The socket may have been taken away or the connect cancelled during the select.
        if (ended())
            break;
        if (s->errorState == SAFESOCK_ERR_IO)
        {
            VgSetDisconnected();
            result = 0;
            break;
        }
        if (readable)
        {
            // There is at least one free byte here: VgParseFrames refuses lengths above
            // VG_FRAME_MAX, so a full buffer would have held a complete frame and been emptied.
            const int n = SafesockRecv(s, buffer + fill, VG_FRAME_MAX - fill);
            if (n < 1)
            {
                VgSetDisconnected();
                result = 0;
                break;
            }
            bool bad = false;
            // An unfinished frame stays at the front of the buffer, and fill is its length, so the
            // next receive continues it.
            fill = VgParseFrames(buffer, fill + n, &bad);
            if (bad)
            {
                VgLogPrintf("ERROR: a message with a bad length, the connection is dropped");
                VgSetDisconnected();
                result = 0;
                break;
            }
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 0x20, or 32 ms.
        if (VgClockNow() - keepAlive >= VG_KEEPALIVE_MS)
        {
            VgSendMessage(0x00, nullptr, 0);
            keepAlive = VgClockNow();
        }
    }
    // Dropped only after the last use of the socket, because sCloseConnected closes it once this
    // reaches zero.
    sConn.receiveLoops.fetch_sub(1);
    return result;
}

// Runs one connect from host lookup to the finished handshake. VgConnectFastest's return value is
// not used; failures reach the caller through the status.
DWORD sConnectThread(void*)
{
    if (sConn.connectThreads.fetch_add(1) + 1 >= 2)
    {
        sConn.connectThreads.fetch_sub(1);
        return 0;
    }
    VgGetGatewayHost(sConn.gatewayHost, sizeof sConn.gatewayHost, &sConn.port);
    VgLogControl(2, 4);
    VgLogPrintf("querying gateway %s", sConn.gatewayHost);
    sConn.addressList[0] = '\0';
    sResolveGateway(sConn.addressList);
    if (!sConn.addressList[0])
    {
        VgSetStatus(VG_STATUS_NO_SERVER);
        VgLogControl(2, -4);
        sConn.connectThreads.fetch_sub(1);
        return 0;
    }
    // VgIsConnected answers 0 while a status is pending, so an old one has to go before the
    // search.
    VgSetStatus(VG_STATUS_NONE);
    VgConnectFastest(sConn.addressList, sConn.port);
    VgLogControl(2, -4);
    // A cancelled search is not reported as a missing server.
    if (!sConn.connected.load() && !sConn.cancel.load())
        VgSetStatus(VG_STATUS_NO_SERVER);
    sConn.connectThreads.fetch_sub(1);
    return 1;
}

struct Candidate
{
    SafesockSocket* socket;
};

// The error of a pending connection that poll reported on.
bool sConnectFailed(SafesockSocket* s, short revents)
{
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    // A socket also turns writable when its connect has failed; SO_ERROR tells the two cases
    // apart.
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(s->socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0;
}
} // namespace

DWORD VgClockNow() { return GetTickCount() + sConn.clockOffset.load(); }

void VgClockAdvance(DWORD milliseconds) { sConn.clockOffset.fetch_add(milliseconds); }

// Zero or a negative value brings back the default of 1000 ms.
void VgSetSearchPassMs(int milliseconds) { sConn.passMs = milliseconds > 0 ? milliseconds : 1000; }

std::uint32_t VgStageEntries(std::uint32_t stage)
{
    return stage <= VG_STAGE_READY ? sConn.stageEntries[stage].load() : 0;
}

int VgSearchEmptyPasses() { return sConn.emptyPasses.load(); }

int VgSearchAttempts(char (*hosts)[64], int count)
{
    int n = 0;
    // The count is raised only after an entry's text is written, so the entries below it can be
    // copied.
    for (const int written = sConn.attemptCount.load(); n < count && n < written; ++n)
        std::memcpy(hosts[n], sConn.attempts[n], 64);
    return n;
}

// Races the addresses of a list separated by blanks, commas or semicolons, then does the handshake
// with the winner on the calling thread. It blocks until the connection is ready, lost, timed out
// or cancelled.
int VgConnectFastest(const char* addressList, std::uint16_t port)
{
    sConn.go = 0;
    sSetStage(VG_STAGE_SEARCHING);
    Sleep(10);
    VgLogPrintf("searching for the fastest server");
    char list[kListSize];
    // strtok_r writes into its input, so it works on a copy.
    std::snprintf(list, sizeof list, "%s", addressList ? addressList : "");
    char* save = nullptr;
    const char* token = strtok_r(list, " ,;", &save);
    Candidate candidates[VG_MAX_ATTEMPTS] = {};
    sConn.attemptCount = 0;
    int started = 0;
    int winner = -1;
    sConn.emptyPasses = 0;
    // Set back by one stagger so that the first address is tried at once.
    DWORD lastStart = VgClockNow() - VG_STAGGER_MS;
    for (;;)
    {
        if (sConn.connected.load())
            break;
        if (sConn.cancel.load())
            break;
        // One address is started per stagger, while the earlier attempts stay open and can still
        // win.
        if (VgClockNow() - lastStart >= VG_STAGGER_MS)
        {
            if (token && *token && started < VG_MAX_ATTEMPTS)
            {
                std::snprintf(sConn.attempts[started], sizeof sConn.attempts[started], "%s", token);
                sConn.attemptCount = started + 1;
                // A null result takes up its slot but is skipped by the loops below.
                candidates[started].socket =
                    SafesockConnect(token, port, nullptr, nullptr, "Client->Voss", SAFESOCK_NONBLOCKING);
                ++started;
                lastStart = VgClockNow();
            }
            token = token ? strtok_r(nullptr, " ,;", &save) : nullptr;
        }
        pollfd fds[VG_MAX_ATTEMPTS];
        int which[VG_MAX_ATTEMPTS];
        int open = 0;
        for (int i = 0; i < started; ++i)
            if (candidates[i].socket)
            {
                fds[open] = {candidates[i].socket->socket, POLLOUT, 0};
                which[open++] = i;
            }
        if (open == 0)
        {
            // Nothing is pending but addresses remain: wait in short steps until the next one is
            // due.
            if (token && *token && started < VG_MAX_ATTEMPTS)
            {
                Sleep(10);
                continue;
            }
            break;
        }
        const int n = poll(fds, static_cast<nfds_t>(open), sConn.passMs.load());
        if (n < 0)
            continue;
        if (n == 0)
        {
            // Counts the passes without an event over the whole search, not in a row; only a new
            // search sets it back to zero.
            if (sConn.emptyPasses.fetch_add(1) + 1 > VG_MAX_EMPTY_PASSES)
                break;
            continue;
        }
        for (int k = 0; k < open; ++k)
        {
            Candidate& c = candidates[which[k]];
            // Failed attempts are removed first, with their events cleared, so that the next loop
            // can't choose one of them.
            if (fds[k].revents && sConnectFailed(c.socket, fds[k].revents))
            {
                SafesockClose(c.socket);
                c.socket = nullptr;
                fds[k].revents = 0;
            }
        }
        for (int k = 0; k < open; ++k)
        {
            if (!(fds[k].revents & POLLOUT))
                continue;
            Candidate& c = candidates[which[k]];
            SafesockSocket* expected = nullptr;
            // Succeeds only while no socket is installed. Several may be writable in one pass; the
            // one started earliest is taken.
            if (sConn.connected.compare_exchange_strong(expected, c.socket))
            {
                c.socket->valid = 1;
                c.socket->connecting = 0;
                winner = which[k];
            }
            break;
        }
        if (winner >= 0)
            break;
    }
    // The winner now belongs to sConn.connected; the other sockets are closed here.
    for (int i = 0; i < started; ++i)
        if (i != winner && candidates[i].socket)
            SafesockClose(candidates[i].socket);
    if (winner < 0)
    {
        VgLogPrintf("no servers found");
        return 0;
    }
    SafesockSocket* s = candidates[winner].socket;
    // Set before the receive thread starts, since that thread waits for it.
    sConn.go = 1;
    DWORD id = 0;
    sConn.receiveThread = CreateNamedThread(nullptr, 0, sReceiveLoop, nullptr, 0, &id, "lpClientThread");
    if (!VgIsConnected())
        return 0;
    char dotted[INET_ADDRSTRLEN];
    sDottedPeer(s, dotted, sizeof dotted);
    VgLogPrintf("Connected to server %s", dotted);
    sSetStage(VG_STAGE_CONNECTED);
    Sleep(10);
    VgLogPrintf("accessing accounts");
    SafesockSetNonBlocking(s, 0);
    // A service that stops reading cannot hold a sender (the receive loop answers pings) for long.
    timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    setsockopt(s->socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const std::uint8_t selector = 1;
    // This single byte goes out without a frame header, ahead of the first framed message.
    if (SafesockSend(s, &selector, 1) != 1)
        return 0;
    // Cleared before the request is sent; afterwards, a quick answer could be wiped out and the
    // wait would time out.
    VgClearAnswer(0x50);
    VgSendClientInfo();
    if (!VgWaitAnswer(0x50) && !VgIsConnected())
    {
        sCloseConnected();
        return 0;
    }
    if (sConn.disconnected.load())
    {
        // Here the loss is told by the status, not by the return value.
        VgSetStatus(VG_STATUS_LOST_CLIENT_INFO);
        return 1;
    }
    sSetStage(VG_STAGE_READY);
    if (!VgStatusPending())
    {
        VgRequestFileTime("vgserver-VRCL.ini", 0x80000004u);
        VgLogPrintf("Connected to Vossgard");
    }
    return 1;
}

void VgPrepareConnect()
{
    // VgDisconnect left this set, and the new connect thread would stop at once if it stayed so.
    sConn.cancel = 0;
    sSetStage(VG_STAGE_STARTED);
    Sleep(10);
    VgResetAnswers();
    sConn.emailRequested = 0;
}

// Returns the connect thread's handle, or 0 when already connected or when the previous connect
// thread has not ended yet. The handle stays owned by sConn, and VgDisconnect closes it. A
// non-zero result only says that the attempt was started.
std::intptr_t VgConnect()
{
    VgLogPrintf("Connecting to Vossgard...");
    if (sConn.connected.load())
        return 0;
    // Run even without a connection, to join old threads and close their handles before these are
    // overwritten.
    if (!VgDisconnect())
        return 0;
    VgPrepareConnect();
    VgCacheOpen();
    VgDownloadInstall();
    VgNewsInstall();
    VgSetDownloadState(VG_DOWNLOAD_CONNECTING);
    DWORD id = 0;
    sConn.connectThread = CreateNamedThread(nullptr, 0, sConnectThread, nullptr, 0, &id,
                                            "(LPTHREAD_START_ROUTINE)VossgardConnectFastest");
    return static_cast<std::intptr_t>(sConn.connectThread);
}

// Returns 1 once the threads are joined and the cache is closed. It returns 0 while a connect
// thread without a socket is still winding down; the caller then calls again.
int VgDisconnect()
{
    VgStopDownloads();
    VgFreeStoredLists();
    VgClearQueue();
    sConn.cancel = 1;
    while (sConn.receiveLoops.load() > 0)
        Sleep(10);
    if (sConn.connected.load())
    {
        sConn.disconnected = 1;
        // The connect thread may still be using the socket for its handshake, so it has to end
        // before the close.
        while (sConn.connectThreads.load() > 0)
            Sleep(10);
        sCloseConnected();
    }
    if (sConn.receiveThread)
    {
        WaitForSingleObject(sConn.receiveThread, INFINITE);
        CloseHandle(sConn.receiveThread);
        sConn.receiveThread = 0;
    }
    if (sConn.connectThreads.load() == 0)
    {
        if (sConn.connectThread)
        {
            WaitForSingleObject(sConn.connectThread, INFINITE);
            CloseHandle(sConn.connectThread);
            sConn.connectThread = 0;
        }
        // Again: the receive loop may have started one while the first stop waited.
        VgStopDownloads();
        VgCacheClose();
        return 1;
    }
    Sleep(10);
    return 0;
}

int VgIsConnected()
{
    // A pending status counts as not connected, even with the socket still open.
    if (sConn.disconnected.load() || VgStatusPending())
        return 0;
    return sConn.connected.load() != nullptr;
}

std::uint32_t VgGetConnectStage(std::uint32_t* stage)
{
    MX_CHECK(stage != nullptr);
    *stage = sConn.stage.load();
    return *stage;
}

// Sends one frame: 0xFF, the id, a 16-bit little-endian length that includes these four bytes,
// then the payload. A payload of 300 bytes gives length 304, stored as 0x30 0x01. Returns what the
// send returned, or 0 when nothing was sent.
int VgSendMessage(std::uint8_t id, const void* payload, int length)
{
    if (length < 0 || length + 4 > VG_FRAME_MAX - 1)
    {
        VgLogPrintf("ERROR: message 0x%02x of %d bytes not sent", id, length);
        return 0;
    }
    std::uint8_t frame[VG_FRAME_MAX];
    frame[0] = 0xFF;
    frame[1] = id;
    const int total = (payload && length >= 1) ? length + 4 : 4;
    frame[2] = static_cast<std::uint8_t>((length + 4) & 0xFF);
    frame[3] = static_cast<std::uint8_t>((length + 4) >> 8);
    if (payload && length >= 1)
        std::memcpy(frame + 4, payload, static_cast<std::size_t>(length));
    // Held through the send so that frames from different threads do not mix and the socket can't
    // be closed meanwhile.
    EnterCriticalSection(&sConn.sendLock);
    SafesockSocket* s = sConn.connected.load();
    if (!s || sConn.cancel.load())
    {
        LeaveCriticalSection(&sConn.sendLock);
        VgSetDisconnected();
        return 0;
    }
    const int n = SafesockSend(s, frame, total);
    LeaveCriticalSection(&sConn.sendLock);
    if (n > 0 && id < VG_MESSAGE_IDS)
        sConn.sent[id].fetch_add(1);
    return n;
}

void VgClearAnswer(int id)
{
    if (id < 0 || id >= VG_MESSAGE_IDS)
        return;
    sConn.arrived[id] = 0;
    sConn.result[id] = 0;
}

// Waits for the answer to a request whose flag was cleared with VgClearAnswer before sending.
// Returns 1 on arrival; loss and timeout return 0 and set a status unless one is there, while a
// cancel or a stop by the pump returns 0 without one.
int VgWaitAnswer(int id)
{
    if (id < 0 || id >= VG_MESSAGE_IDS)
        return 0;
    // An answer that is already in counts even if the connection has been lost since.
    if (sConn.arrived[id].load())
        return 1;
    const DWORD start = VgClockNow();
    // The pump runs only on the thread that installed it; other waiters, such as the connect
    // thread, just sleep.
    const bool pumped = sConn.pump.load() && sConn.pumpThread.load() == GetCurrentThreadId();
    for (;;)
    {
        if (sConn.disconnected.load() == 1)
        {
            VgSetStatusIfNone(VG_STATUS_LOST);
            return 0;
        }
        if (VgClockNow() - start >= VG_ANSWER_WAIT_MS)
        {
            VgSetStatusIfNone(VG_STATUS_TIMEOUT);
            return 0;
        }
        if (sConn.arrived[id].load())
            return 1;
        if (sConn.cancel.load())
            return 0;
        if (pumped)
        {
            VgWaitPump pump = sConn.pump.load();
            if (pump && pump())
                return 0;
        }
        // A 10 ms poll that an arrival ends early.
        std::unique_lock<std::mutex> lock(sConn.arrivalMutex);
        // The predicate is checked under the mutex, so an arrival just before the sleep is not
        // missed.
        sConn.arrival.wait_for(lock, std::chrono::milliseconds(10), [&] { return sConn.arrived[id].load() != 0; });
    }
}

int VgAnswerArrived(int id)
{
    return id >= 0 && id < VG_MESSAGE_IDS ? static_cast<int>(sConn.arrived[id].load()) : 0;
}

std::uint32_t VgAnswerResult(int id) { return id >= 0 && id < VG_MESSAGE_IDS ? sConn.result[id].load() : 0; }

void VgSetAnswerResult(int id, std::uint32_t value)
{
    if (id >= 0 && id < VG_MESSAGE_IDS)
        sConn.result[id] = value;
}

std::uint32_t VgAnswerCount(int id) { return id >= 0 && id < VG_MESSAGE_IDS ? sConn.count[id].load() : 0; }

std::uint32_t VgSentCount(int id) { return id >= 0 && id < VG_MESSAGE_IDS ? sConn.sent[id].load() : 0; }

void VgResetAnswers()
{
    for (int i = 0; i < VG_MESSAGE_IDS; ++i)
    {
        sConn.sent[i] = 0;
        sConn.arrived[i] = 0;
        sConn.result[i] = 0;
        sConn.count[i] = 0;
    }
    sConn.disconnected = 0;
    VgSetStatus(VG_STATUS_NONE);
}

int VgSetDisconnected()
{
    sConn.disconnected = 1;
    return 1;
}

int VgIsDisconnected() { return sConn.disconnected.load(); }

int VgGetPeerAddress(void* address, std::uint32_t* size)
{
    EnterCriticalSection(&sConn.sendLock);
    SafesockSocket* s = sConn.connected.load();
    // On entry size gives the room in the buffer; it is replaced by the real length only on
    // success.
    socklen_t length = size ? *size : 0;
    const int ok = s && address && size && SafesockGetPeerName(s, static_cast<sockaddr*>(address), &length);
    if (ok)
        *size = length;
    LeaveCriticalSection(&sConn.sendLock);
    return ok;
}

int VgGetLocalAddress(void* address, std::uint32_t* size)
{
    EnterCriticalSection(&sConn.sendLock);
    SafesockSocket* s = sConn.connected.load();
    socklen_t length = size ? *size : 0;
    const int ok = s && address && size && SafesockGetSockName(s, static_cast<sockaddr*>(address), &length);
    if (ok)
        *size = length;
    LeaveCriticalSection(&sConn.sendLock);
    return ok;
}

// Points into shared state, so the text changes with the next VgSetUniqueName.
char* VgGetUniqueName() { return sConn.uniqueName; }

void VgSetUniqueName(const char* text)
{
    std::snprintf(sConn.uniqueName, sizeof sConn.uniqueName, "%s", text ? text : "");
}

int VgIsEmailRequested() { return sConn.emailRequested.load(); }

void VgSetEmailRequested(int value) { sConn.emailRequested = value; }

std::uint32_t VgGetClientVersion() { return VG_CLIENT_VERSION; }

std::uint32_t VgGetValue71() { return 71; }

int VgIsExpansion() { return IsExpansionInstalled() ? 1 : 0; }

std::uint32_t VgProductCode() { return VgIsExpansion() ? 0x56524558u : 0x5652434Cu; }

void VgSetWaitPump(VgWaitPump pump)
{
    // Stored before the pump, so that a waiter who sees the new pump also sees its thread.
    sConn.pumpThread = GetCurrentThreadId();
    sConn.pump = pump;
}

// Dispatches every complete frame and moves the rest to the front, returning its length. With one
// stray byte, a 4-byte frame and 5 bytes of an 8-byte frame, it skips one, dispatches one and
// returns 5.
int VgParseFrames(std::uint8_t* buffer, int count, bool* bad)
{
    int at = 0;
    for (;;)
    {
        // Bytes before a 0xFF are dropped, which finds the next possible frame start.
        while (at < count && buffer[at] != 0xFF)
            ++at;
        if (count - at < 4)
            break;
        const int length = buffer[at + 2] | (buffer[at + 3] << 8);
        if (length < 4 || length > VG_FRAME_MAX)
        {
            if (bad)
                *bad = true;
            // The remaining bytes are given up, but frames ahead of the bad one have already been
            // dispatched.
            return 0;
        }
        if (count - at < length)
            break;
        VgDispatchMessage(buffer[at + 1], buffer + at + 4, length - 4);
        at += length;
    }
    const int rest = count - at;
    if (rest > 0 && at > 0)
        std::memmove(buffer, buffer + at, static_cast<std::size_t>(rest));
    return rest;
}

void VgDispatchMessage(int id, const std::uint8_t* payload, int length)
{
    if (id < 0 || id >= VG_MESSAGE_IDS)
        return;
    // The handler runs before the flag is set, so a woken waiter finds its result stored. On the
    // receive thread a handler must not wait for an answer, as that same thread would have to
    // deliver it.
    if (VgHandler handler = VgHandlerFor(id))
        handler(payload, length);
    {
        // Without the lock, the flag could change between a waiter's check and its sleep, and the
        // wake-up would be lost.
        std::lock_guard<std::mutex> lock(sConn.arrivalMutex);
        sConn.arrived[id] = 1;
    }
    sConn.count[id].fetch_add(1);
    sConn.arrival.notify_all();
}

// Splits "host:port" or "host"; without a port the default is used. "host:6112" with a trailing
// newline is trimmed to 9 characters, giving 4 for the host and 4 digits. The outputs are written
// only on success.
bool VgParseAddress(const char* text, char* host, std::size_t size, std::uint16_t* port)
{
    if (!text || !host || size == 0)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    std::size_t n = std::strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        --n;
    // The first colon splits the text; a second one fails the digit check, so IPv6 literals are
    // refused.
    const char* colon = static_cast<const char*>(std::memchr(text, ':', n));
    const std::size_t hostLength = colon ? static_cast<std::size_t>(colon - text) : n;
    if (hostLength == 0 || hostLength >= size || hostLength > 255)
        return false;
    for (std::size_t i = 0; i < hostLength; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == '/' || c == '\\' || c >= 0x7F)
            return false;
    }
    std::uint16_t value = VG_DEFAULT_PORT;
    if (colon)
    {
        const std::size_t digits = n - hostLength - 1;
        // Five digits keep the value at 99999 or less, so the sum can't overflow before the range
        // check.
        if (digits == 0 || digits > 5)
            return false;
        unsigned long v = 0;
        for (std::size_t i = 0; i < digits; ++i)
        {
            const char c = colon[1 + i];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + static_cast<unsigned long>(c - '0');
        }
        if (v == 0 || v > 65535)
            return false;
        value = static_cast<std::uint16_t>(v);
    }
    std::memcpy(host, text, hostLength);
    host[hostLength] = '\0';
    if (port)
        *port = value;
    return true;
}

bool VgSetAddressOverride(const char* text)
{
    // Text that does not parse, null included, switches the override off, and the environment
    // counts again.
    sTool.set = VgParseAddress(text, sTool.host, sizeof sTool.host, &sTool.port);
    return sTool.set;
}

// The tool's address wins over the environment, then comes the "VOSSIP" preference, and last the
// selected gateway.
void VgGetGatewayHost(char* buffer, std::size_t size, std::uint16_t* port)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    // The test setting replaces the gateway and "VOSSIP" whole: the gateway list is not read.
    sReadEnvironment();
    const Override& o = sTool.set ? sTool : sEnv;
    if (o.set)
    {
        std::snprintf(buffer, size, "%s", o.host);
        if (port)
            *port = o.port;
        return;
    }
    std::uint16_t chosen = VG_DEFAULT_PORT;
    VgSelectedGatewayHost(buffer, size);
    char preference[kHostSize] = {};
    char host[kHostSize];
    std::uint16_t p = VG_DEFAULT_PORT;
    // Parsed into a local host first, so a missing or malformed preference leaves the selected
    // gateway and the default port in place.
    if (ZRegLoadString("Morvex II", "VOSSIP", 0, preference, sizeof preference) &&
        VgParseAddress(preference, host, sizeof host, &p))
    {
        std::snprintf(buffer, size, "%s", host);
        chosen = p;
    }
    if (port)
        *port = chosen;
}
