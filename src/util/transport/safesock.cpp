/*
 * Opens, uses and closes one outgoing TCP connection per SafesockSocket, a heap record that
 * SafesockConnect allocates and SafesockClose frees. A worker thread given to the connect call can
 * wait in SafesockSelect, then read with SafesockRecv, while other threads send. The record's lock
 * serialises reads, sends and the close, and the closing flag makes them return 0 once shutdown
 * begins. Failures leave a state and an errno value in the record, read through
 * SafesockGetCounters. The address helpers at the end return text in static buffers, so a result
 * lasts only until a later call rewrites it.
 */
#include "util/transport/safesock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/memory.h"
#include "platform/win32/kernel_object.h"
#include "platform/thread.h"
#include "util/mem.h"
#include "util/transport/net_atomic.h"
#include "util/transport/net_log.h"

namespace
{
// hostText is shared by SafesockResolveHost and SafesockGetLocalIp, so either one overwrites the
// other's result. ipText belongs to SafesockIpToText alone. No lock guards them.
struct SafesockState
{
    char hostText[SAFESOCK_IP_TEXT_SIZE];
    char ipText[SAFESOCK_IP_TEXT_SIZE];
    char probe[SAFESOCK_IP_TEXT_SIZE] = "192.0.2.1";
};
SafesockState sSafesockState;

void sSetOption(int fd, int level, int name)
{
    int one = 1;
    setsockopt(fd, level, name, &one, sizeof one);
}

// Call it straight after the failing call, before anything else can change errno.
void sSetError(SafesockSocket* s, std::int32_t state)
{
    NetStore(s->errorState, state);
    s->lastError = errno;
}
} // namespace

// Returns null when the connection fails. With SAFESOCK_NONBLOCKING an attempt still in progress
// also yields a record, with connecting 1 and valid 0, and SafesockSelect answers 0 for as long as
// valid stays 0.
SafesockSocket* SafesockConnect(const char* address, std::uint16_t port, LPTHREAD_START_ROUTINE threadProc,
                                void* threadArg, const char* label, std::uint32_t flags)
{
    (void)label;
    auto* s = static_cast<SafesockSocket*>(MEM_ALLOC(sizeof(SafesockSocket), ZMEM_ZERO));
    InitializeCriticalSection(&s->lock);
    s->socket = socket(AF_INET, SOCK_STREAM, 0);
    if (s->socket < 0)
    {
        sSetError(s, SAFESOCK_ERR_SOCKET);
        DeleteCriticalSection(&s->lock);
        MEM_FREE(s);
        return nullptr;
    }
    sSetOption(s->socket, IPPROTO_TCP, TCP_NODELAY);
    sSetOption(s->socket, SOL_SOCKET, SO_KEEPALIVE);
    // Has to come before connect, which would otherwise block until the handshake ends.
    if (flags & SAFESOCK_NONBLOCKING)
        SafesockSetNonBlocking(s, 1);
    s->connecting = 1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // inet_addr reads dotted text only, so a host name must go through SafesockResolveHost first.
    to.sin_addr.s_addr = address ? inet_addr(address) : INADDR_NONE;
    if (connect(s->socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        const bool pending = (flags & SAFESOCK_NONBLOCKING) && (errno == EAGAIN || errno == EINPROGRESS);
        if (!pending)
        {
            close(s->socket);
            DeleteCriticalSection(&s->lock);
            MEM_FREE(s);
            return nullptr;
        }
    }
    else
    {
        s->valid = 1;
        s->connecting = 0;
    }
    // Started last, when valid and connecting are settled. The thread may run before this function
    // returns, so it cannot count on the caller having stored the returned pointer.
    if (threadProc)
        s->thread = CreateNamedThread(nullptr, 0, threadProc, threadArg, 0, &s->threadId, "lpClientThread");
    return s;
}

SafesockSocket* SafesockConnectBlocking(const char* address, std::uint16_t port, LPTHREAD_START_ROUTINE threadProc,
                                        void* threadArg, const char* label)
{
    return SafesockConnect(address, port, threadProc, threadArg, label, 0);
}

// The thread must end within SAFESOCK_CLOSE_WAIT_MS, since the record is freed after the wait
// either way. No caller may use the pointer afterwards.
void SafesockClose(SafesockSocket* s)
{
    if (!s)
        return;
    EnterCriticalSection(&s->lock);
    NetStore(s->closing, 1);
    // Released before the wait: a thread blocked on this lock could never finish while it was
    // held.
    LeaveCriticalSection(&s->lock);
    if (s->thread)
    {
        WaitForSingleObject(s->thread, SAFESOCK_CLOSE_WAIT_MS);
        CloseHandle(s->thread);
        s->thread = 0;
    }
    EnterCriticalSection(&s->lock);
    if (s->socket >= 0 && close(s->socket) != 0)
        sSetError(s, SAFESOCK_ERR_CLOSE);
    s->socket = -1;
    LeaveCriticalSection(&s->lock);
    DeleteCriticalSection(&s->lock);
    MEM_FREE(s);
}

// On a blocking socket the lock stays held until data arrives, which holds up senders too; calling
// SafesockSelect first keeps that short.
int SafesockRecv(SafesockSocket* s, void* buffer, int size)
{
    if (!s || NetLoad(s->closing))
        return 0;
    EnterCriticalSection(&s->lock);
    int n = -1;
    if (s->socket >= 0)
        n = static_cast<int>(recv(s->socket, buffer, static_cast<std::size_t>(size), 0));
    // Also reached when the peer ends the stream (0) or a non-blocking socket has nothing to read
    // (-1).
    if (n <= 0)
        sSetError(s, SAFESOCK_ERR_IO);
    LeaveCriticalSection(&s->lock);
    return n;
}

// Returns the full length, 0 or -1, never a partial count. If 100 of 300 bytes go out, the result
// is 0 with SAFESOCK_ERR_IO set; a full send buffer also gives 0 but leaves the error state alone.
int SafesockSend(SafesockSocket* s, const void* buffer, int length)
{
    if (!s || NetLoad(s->closing))
        return 0;
    EnterCriticalSection(&s->lock);
    int result;
    // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE that
    // would end the process.
    ssize_t n = s->socket >= 0 ? send(s->socket, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL) : -1;
    if (n == length)
        result = length;
    else if (n >= 0)
    {
        sSetError(s, SAFESOCK_ERR_IO);
        result = 0;
    }
    else if (errno == EAGAIN || errno == EWOULDBLOCK)
        result = 0;
    else
    {
        sSetError(s, SAFESOCK_ERR_IO);
        result = -1;
    }
    LeaveCriticalSection(&s->lock);
    return result;
}

// Takes no lock itself; SafesockLock and SafesockUnlock let a caller hold it around the call.
// Unlike SafesockSend, it can return a partial count.
int SafesockSendRaw(SafesockSocket* s, const void* buffer, int length)
{
    if (!s || s->socket < 0)
        return 0;
    ssize_t n = send(s->socket, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (n < 0 && errno == ETIMEDOUT)
    {
        NetLogLine("ERROR: Disconnecting socket due to WSAETIMEDOUT");
        close(s->socket);
        // Keeps SafesockClose from closing the same number again, which may by then belong to
        // another descriptor.
        NetStore(s->socket, -1);
        NetStore(s->valid, 0);
        return 0;
    }
    return static_cast<int>(n);
}

void SafesockLock(SafesockSocket* s) { EnterCriticalSection(&s->lock); }

void SafesockUnlock(SafesockSocket* s) { LeaveCriticalSection(&s->lock); }

int SafesockSelect(SafesockSocket* s)
{
    if (!s || NetLoad(s->closing) || !NetLoad(s->valid))
        return 0;
    const int fd = NetLoad(s->socket);
    if (fd < 0)
        return 0;
    // poll, not select: a descriptor above FD_SETSIZE would overrun an fd_set.
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, SAFESOCK_SELECT_MS);
    if (n < 0)
    {
        // A signal cutting the wait short is not a socket failure.
        if (errno != EINTR)
            sSetError(s, SAFESOCK_ERR_IO);
        return 0;
    }
    if (n == 0)
        return 0;
    // Tested first, so an error wins even when data is waiting. poll itself succeeded, so errno
    // says nothing here and lastError is left as it was.
    if (p.revents & (POLLERR | POLLNVAL))
    {
        NetStore(s->errorState, SAFESOCK_ERR_IO);
        return 0;
    }
    // A hang-up counts as readable, so that the next receive reports the end of the stream.
    return (p.revents & (POLLIN | POLLHUP)) ? 1 : 0;
}

// length goes in as the size of the address buffer and comes back as the size used.
int SafesockGetPeerName(SafesockSocket* s, sockaddr* address, socklen_t* length)
{
    EnterCriticalSection(&s->lock);
    int ok = s->socket >= 0 && getpeername(s->socket, address, length) == 0;
    LeaveCriticalSection(&s->lock);
    return ok;
}

int SafesockGetSockName(SafesockSocket* s, sockaddr* address, socklen_t* length)
{
    EnterCriticalSection(&s->lock);
    int ok = s->socket >= 0 && getsockname(s->socket, address, length) == 0;
    LeaveCriticalSection(&s->lock);
    return ok;
}

int SafesockGetCounters(SafesockSocket* s, std::int32_t* state, std::int32_t* error)
{
    if (state)
        *state = s->errorState;
    if (error)
        *error = s->lastError;
    return 1;
}

int SafesockSetNonBlocking(SafesockSocket* s, int on)
{
    int value = on ? 1 : 0;
    ioctl(s->socket, FIONBIO, &value);
    return 1;
}

void SafesockCloseSocket(int descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
}

// Dotted text comes back as the caller's own pointer; a name gives its first IPv4 address in
// hostText, or null if the lookup fails.
const char* SafesockResolveHost(const char* host)
{
    if (!host)
        return nullptr;
    in_addr parsed{};
    if (inet_pton(AF_INET, host, &parsed) == 1)
        return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return nullptr;
    auto* in = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &in->sin_addr, sSafesockState.hostText, sizeof sSafesockState.hostText);
    freeaddrinfo(found);
    return sSafesockState.hostText;
}

void SafesockSetProbeAddress(const char* dotted)
{
    // Copying one byte less than the size leaves the final zero in place, so longer text is cut
    // but still terminated.
    std::strncpy(sSafesockState.probe, dotted, sizeof sSafesockState.probe - 1);
}

// Tries the host name's own address first, then the route towards the probe address. If both fail,
// the text is that of the zero address.
const char* SafesockGetLocalIp()
{
    char name[256] = {};
    std::uint32_t address = 0;
    if (gethostname(name, sizeof name - 1) == 0)
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &found) == 0 && found)
        {
            address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
            freeaddrinfo(found);
        }
    }
    if (address == 0)
    {
        // A connected UDP socket names the local address of the route; nothing is sent.
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd >= 0)
        {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(7);
            to.sin_addr.s_addr = inet_addr(sSafesockState.probe);
            sockaddr_in local{};
            socklen_t length = sizeof local;
            if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
                address = local.sin_addr.s_addr;
            close(fd);
        }
    }
    in_addr a{address};
    inet_ntop(AF_INET, &a, sSafesockState.hostText, sizeof sSafesockState.hostText);
    return sSafesockState.hostText;
}

// address is in network order. Two calls within one expression both yield the later text.
const char* SafesockIpToText(std::uint32_t address)
{
    in_addr a{address};
    inet_ntop(AF_INET, &a, sSafesockState.ipText, sizeof sSafesockState.ipText);
    return sSafesockState.ipText;
}

int SafesockStubReturnTrue() { return 1; }

void SafesockStubNoOp() {}
