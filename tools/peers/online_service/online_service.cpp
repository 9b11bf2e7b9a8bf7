// The service's loop: one thread polls the listening socket and every connection, reads
// selectors and frames, writes what the handlers and the hostile streams queued.
#include "online_service.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "service_session.h"

namespace
{
// The handler does nothing but set this flag; the service loop tests it between rounds and does
// the closing itself.
volatile std::sig_atomic_t sStopRequested = 0;
void sOnSignal(int) { sStopRequested = 1; }

// The steady clock does not jump when the system time is set, so run time and stream intervals
// hold.
std::uint64_t sNowMs()
{
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

bool sNonBlocking(int fd) { return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK) == 0; }

// Listens on the loopback address only. With port 0 the system picks a free port, and getsockname
// gives the real number for boundPort. On failure the socket is closed and -1 returned.
int sListen(int port, int* boundPort)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || !sNonBlocking(fd))
    {
        close(fd);
        return -1;
    }
    *boundPort = ntohs(address.sin_port);
    return fd;
}

// Only marks the session with fd -1; the loop removes it from the list at the end of the round, so
// references to it hold until then. A second call does nothing, and the first reason is the one
// journalled.
void sClose(ServiceContext& context, ServiceSession& session, const char* why)
{
    if (session.fd < 0)
        return;
    ServiceJournal(context, "%d closed %s", session.number, why);
    ServiceChatClosed(context, session);
    close(session.fd);
    session.fd = -1;
}

// The first byte chooses what the connection is: messages or one download.
bool sTakeSelector(ServiceContext& context, ServiceSession& session)
{
    session.selector = session.in[0];
    session.in.erase(session.in.begin());
    ServiceJournal(context, "%d selector %d", session.number, session.selector);
    if (session.selector == kSelectorMessages || session.selector == kSelectorDownload)
        return true;
    sClose(context, session, "unknown-selector");
    return false;
}

// Works through what has gathered in session.in: the selector byte once, then either the download
// reader or as many whole frames as are there.
void sReadFrames(ServiceContext& context, ServiceSession& session)
{
    if (session.selector < 0 && !session.in.empty() && !sTakeSelector(context, session))
        return;
    if (session.selector == kSelectorDownload && !session.closing)
    {
        ServiceDownloadRead(context, session);
        return;
    }
    // fd is tested again on each turn because handling a frame can close the session.
    while (session.fd >= 0 && session.selector == kSelectorMessages)
    {
        std::size_t consumed = 0;
        WireFrame frame{};
        const WireSplit split = WireNextFrame(session.in, &consumed, &frame);
        // A partial frame stays in session.in until a later receive completes it.
        if (split == WireSplit::More)
            return;
        if (split == WireSplit::BadLength)
        {
            // Bytes 2 and 3 hold the length, low byte first: 0x10, 0x02 is 528.
            ServiceJournal(context, "%d bad-length %u", session.number,
                           unsigned(session.in[2]) | unsigned(session.in[3]) << 8);
            sClose(context, session, "bad-frame");
            return;
        }
        if (split == WireSplit::Garbage)
            ServiceJournal(context, "%d garbage %zu", session.number, consumed);
        else
            ServiceHandleFrame(context, session, frame);
        session.in.erase(session.in.begin(), session.in.begin() + std::ptrdiff_t(consumed));
    }
}

void sReceive(ServiceContext& context, ServiceSession& session)
{
    std::uint8_t buffer[4096];
    // One read of at most 4096 bytes per round, so a busy sender cannot hold up the others; poll
    // reports what is left over next time. Zero bytes means the peer closed, while a would-block
    // or interrupted read is simply tried again later.
    const ssize_t n = recv(session.fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
    {
        sClose(context, session, n == 0 ? "by-client" : "receive-error");
        return;
    }
    if (n < 0)
        return;
    session.in.insert(session.in.end(), buffer, buffer + n);
    if (session.in.size() > kSessionInLimit)
    {
        sClose(context, session, "too-much-input");
        return;
    }
    sReadFrames(context, session);
}

// Sends until the queue is empty or the socket takes no more; the rest stays queued, and the next
// round asks poll for POLLOUT.
void sSend(ServiceContext& context, ServiceSession& session)
{
    while (!session.out.empty())
    {
        // Without MSG_NOSIGNAL, writing to a connection the peer has dropped could raise SIGPIPE
        // and end the process.
        const ssize_t n = send(session.fd, session.out.data(), session.out.size(), MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                sClose(context, session, "send-error");
            return;
        }
        session.out.erase(session.out.begin(), session.out.begin() + n);
    }
    // Reached only with an empty queue, so a closing session still delivers its last answer.
    if (session.closing)
        sClose(context, session, "by-service");
}
} // namespace

void ServiceJournal(ServiceContext& context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(context.journal, format, args);
    va_end(args);
    // Flushed line by line, so the journal can be followed while the service runs.
    std::fputc('\n', context.journal);
    std::fflush(context.journal);
}

// Multiply with carry: seedHigh is the carry of the last step, and the sum always fits 64 bits.
// From low 4 and high 0 the product is 0x1AB1A4314, which leaves low 0xAB1A4314 and high 1. The
// same seed gives the same sequence.
std::uint32_t ServiceRandom(ServiceContext& context)
{
    const std::uint64_t next = std::uint64_t(context.seedLow) * 0x6AC690C5u + context.seedHigh;
    context.seedLow = std::uint32_t(next);
    context.seedHigh = std::uint32_t(next >> 32);
    return context.seedLow;
}

int OnlineServiceRun(const OnlineServiceConfig& config, std::FILE* out, std::FILE* err)
{
    ServiceContext context;
    context.config = &config;
    context.seedLow = config.seed;
    context.journal = out;
    std::string accountsError;
    if (!config.accountsFile.empty() &&
        !ServiceLoadAccounts(config.accountsFile, &context.accounts, &accountsError))
    {
        std::fprintf(err, "mxtool online serve: %s\n", accountsError.c_str());
        return 1;
    }
    if (!config.journalFile.empty())
    {
        context.journal = std::fopen(config.journalFile.c_str(), "w");
        if (!context.journal)
        {
            std::fprintf(err, "mxtool online serve: cannot write the journal %s\n", config.journalFile.c_str());
            return 1;
        }
    }
    int port = 0;
    const int listener = sListen(config.port, &port);
    if (listener < 0)
    {
        std::fprintf(err, "mxtool online serve: cannot listen on 127.0.0.1:%d (%s)\n", config.port,
                     std::strerror(errno));
        // `out` is the caller's, so only a journal opened here is closed.
        if (context.journal != out)
            std::fclose(context.journal);
        return 1;
    }
    // Cleared so that a stop left from an earlier run does not end this one at once.
    sStopRequested = 0;
    struct sigaction action
    {
    }, oldTerm{}, oldInt{};
    action.sa_handler = sOnSignal;
    sigaction(SIGTERM, &action, &oldTerm);
    sigaction(SIGINT, &action, &oldInt);
    std::fprintf(out, "listening on 127.0.0.1:%d\n", port);
    std::fflush(out);

    const std::uint64_t start = sNowMs();
    // A list, so sessions keep their addresses while others are added and removed.
    std::list<ServiceSession> sessions;
    context.sessions = &sessions;
    int served = 0;
    std::vector<pollfd> polls;
    while (!sStopRequested && (config.seconds <= 0 || sNowMs() - start < std::uint64_t(config.seconds) * 1000))
    {
        // Rebuilt each round: slot 0 is the listener, then one slot per session in list order.
        // POLLOUT is asked only with output queued, as an idle socket is nearly always writable
        // and would make poll return at once.
        polls.assign(1, pollfd{listener, POLLIN, 0});
        for (ServiceSession& session : sessions)
            polls.push_back(pollfd{session.fd, short(POLLIN | (session.out.empty() ? 0 : POLLOUT)), 0});
        // The 10 ms limit keeps the stop flag, the run time and the hostile streams served when
        // nothing arrives.
        if (poll(polls.data(), nfds_t(polls.size()), 10) < 0 && errno != EINTR)
            break;
        // The listener does not block, so accepting goes on until none is waiting.
        if (polls[0].revents & POLLIN)
            for (int fd; (fd = accept(listener, nullptr, nullptr)) >= 0;)
            {
                sNonBlocking(fd);
                ServiceSession& session = sessions.emplace_back();
                session.fd = fd;
                session.number = ++served;
                ServiceJournal(context, "%d connected", session.number);
            }
        std::size_t at = 1;
        const std::uint64_t now = sNowMs();
        for (ServiceSession& session : sessions)
        {
            // Sessions accepted this round sit at the list's end without a slot: with two polled,
            // polls holds three entries, and the third session finds `at` at 3 and gets no events
            // until the next round.
            const short events = at < polls.size() ? polls[at++].revents : 0;
            // A hang-up or error also goes to the receive, which finds the reason and closes.
            if (session.fd >= 0 && (events & (POLLIN | POLLHUP | POLLERR)))
                sReceive(context, session);
            if (session.fd >= 0 && config.hostile && session.infoAnswered && now >= session.nextHostileMs &&
                session.out.size() < kSessionOutLimit)
            {
                ServiceHostileRound(context, session);
                session.nextHostileMs = now + 10;
            }
            if (session.fd >= 0)
                sSend(context, session);
            // A download's answer is the whole file at once.
            if (session.fd >= 0 && session.selector != kSelectorDownload && session.out.size() > kSessionOutMost)
                sClose(context, session, "not-reading");
        }
        // Done after the walk, since removing a session inside it would upset the iteration.
        sessions.remove_if([](const ServiceSession& session) { return session.fd < 0; });
    }
    for (ServiceSession& session : sessions)
        sClose(context, session, "service-ended");
    context.sessions = nullptr;
    close(listener);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    std::fprintf(out, "served %d connections\n", served);
    if (context.journal != out)
        std::fclose(context.journal);
    return 0;
}
