// A small online service on loopback for the client's tests: it accepts one connection at a
// time, reads the selector byte, files every frame it receives, answers the client information
// unless told not to, and sends whatever bytes a test hands it.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A received frame without its 4-byte head. The length field is not kept, since it was the
// payload's size plus 4.
struct PeerFrame
{
    std::uint8_t id;
    std::vector<std::uint8_t> payload;
};

// The length field counts the head too and goes low byte first: a payload of 2 bytes gives 06 00.
// It has 16 bits, so a payload may have at most 65531 bytes.
inline std::vector<std::uint8_t> Frame(std::uint8_t id, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> f(payload.size() + 4);
    f[0] = 0xFF;
    f[1] = id;
    f[2] = static_cast<std::uint8_t>((payload.size() + 4) & 0xFF);
    f[3] = static_cast<std::uint8_t>((payload.size() + 4) >> 8);
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!payload.empty())
        std::memcpy(f.data() + 4, payload.data(), payload.size());
    return f;
}

// Low byte first, so 0x1234 is appended as 34 12 00 00.
inline void PutLe32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// A payload too short for the field reads as 0, so a test that expects 0 should check the size as
// well.
inline std::uint32_t ReadLe32Of(const std::vector<std::uint8_t>& v, std::size_t at)
{
    if (v.size() < at + 4)
        return 0;
    // The top byte is made unsigned before the shift; as a promoted int it could reach the sign
    // bit.
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<std::uint32_t>(v[at + 3]) << 24);
}

// The service's answer to the client information: logon type, server token, and a text.
inline std::vector<std::uint8_t> ClientInfoAnswer(std::uint32_t logonType = 0, std::uint32_t token = 0x1234)
{
    std::vector<std::uint8_t> p;
    PutLe32(p, logonType);
    PutLe32(p, token);
    // Twelve zero bytes bring the fixed part to 20. The text follows with its NUL, as sizeof
    // counts it, for 25 bytes in all.
    p.resize(p.size() + 12, 0);
    const char text[] = "peer";
    p.insert(p.end(), text, text + sizeof text);
    return p;
}

// A thread of its own executes Run, while the test calls the public methods. mutex_ guards the
// filed frames; sendMutex_ guards sending, closing the client and afterInfo_. The remaining state
// shared after construction is atomic.
class OnlinePeer
{
  public:
    explicit OnlinePeer(const char* ip = "127.0.0.1", std::uint16_t port = 0)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = inet_addr(ip);
        // A failure here does not throw and is reported through ok().
        ok_ = bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listen_, 4) == 0;
        socklen_t n = sizeof a;
        // With port 0 the system chose the port, and this is where it becomes known.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started last, because Run uses the listening socket at once.
        thread_ = std::thread([this] { Run(); });
    }
    // The thread is joined before the sockets are closed, so that Run never polls a closed
    // descriptor. It sees stop_ after at most one 20 ms poll when idle.
    ~OnlinePeer()
    {
        stop_ = true;
        thread_.join();
        CloseClient();
        close(listen_);
    }
    OnlinePeer(const OnlinePeer&) = delete;
    OnlinePeer& operator=(const OnlinePeer&) = delete;

    bool ok() const { return ok_; }
    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::atomic<bool> answerClientInfo{true};
    std::atomic<bool> answerKeepAlive{false};
    // Sent once behind the answer to the client information.
    void SetAfterInfo(const std::vector<std::uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        afterInfo_ = bytes;
    }
    // -1 until the first byte of the current connection has arrived; a new connection sets it
    // back.
    std::atomic<int> selector{-1};
    std::atomic<int> accepted{0};

    // The next frame of the id not yet taken, within ms; false when none came.
    bool Take(std::uint8_t id, PeerFrame* out = nullptr, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before any waiting, so a frame filed before the call counts too.
        const bool got = cv_.wait_for(lock, std::chrono::milliseconds(ms),
                                      [&]
                                      {
            for (std::size_t i = 0; i < frames_.size(); ++i)
                if (frames_[i].id == id)
                    return true;
            return false;
        });
        if (!got)
            return false;
        for (std::size_t i = 0; i < frames_.size(); ++i)
            if (frames_[i].id == id)
            {
                if (out)
                    *out = frames_[i];
                // Removes just the oldest frame of this id. Frames of other ids stay for later
                // calls, whatever order they came in.
                frames_.erase(frames_.begin() + static_cast<long>(i));
                return true;
            }
        return false;
    }
    // Counts frames that are filed and not yet taken; each successful Take lowers the number.
    std::size_t Count(std::uint8_t id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t n = 0;
        for (const PeerFrame& f : frames_)
            n += f.id == id;
        return n;
    }
    void Send(const std::vector<std::uint8_t>& bytes)
    {
        // Keeps bytes from the test and answers from Run from mixing, and keeps CloseClient from
        // closing the descriptor during a send.
        std::lock_guard<std::mutex> lock(sendMutex_);
        const int fd = client_.load();
        // Without a client the bytes are dropped. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a signal that would end the test program.
        if (fd >= 0)
            send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void SendFrame(std::uint8_t id, const std::vector<std::uint8_t>& payload) { Send(Frame(id, payload)); }
    // accepted counts connections over the peer's whole life, so waiting for a reconnect takes a
    // count of 2. The selector must have arrived as well.
    bool WaitAccepted(int count = 1, int ms = 10000)
    {
        for (int waited = 0; waited < ms; waited += 5)
        {
            if (accepted.load() >= count && selector.load() >= 0)
                return true;
            usleep(5000);
        }
        return false;
    }
    // Whether the client closed its end, within ms.
    bool WaitClosed(int ms = 10000)
    {
        for (int waited = 0; waited < ms; waited += 5)
        {
            if (closedByClient_.load())
                return true;
            usleep(5000);
        }
        return false;
    }
    void CloseClient()
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        // The exchange hands the descriptor to one caller only, so Run and the test may both close
        // without closing it twice.
        const int fd = client_.exchange(-1);
        if (fd >= 0)
            close(fd);
    }

  private:
    void Run()
    {
        std::vector<std::uint8_t> buffer;
        while (!stop_)
        {
            const int fd = client_.load();
            // Watches the client if there is one and the listener otherwise. A second connection
            // therefore waits in the backlog until the first is gone.
            pollfd p{fd >= 0 ? fd : listen_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            if (fd < 0)
            {
                const int c = accept(listen_, nullptr, nullptr);
                if (c >= 0)
                {
                    buffer.clear();
                    // Reset before accepted is raised; otherwise WaitAccepted could see the new
                    // count together with the previous connection's selector.
                    selector = -1;
                    closedByClient_ = false;
                    client_ = c;
                    ++accepted;
                }
                continue;
            }
            std::uint8_t chunk[4096];
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
            {
                closedByClient_ = true;
                CloseClient();
                continue;
            }
            std::size_t at = 0;
            // The first byte of a connection is not part of any frame, so it is taken off before
            // the rest is buffered.
            if (selector.load() < 0)
                selector = chunk[at++];
            buffer.insert(buffer.end(), chunk + at, chunk + n);
            // One recv may bring several frames or part of one; an incomplete frame stays in the
            // buffer for the next round.
            while (buffer.size() >= 4)
            {
                const std::size_t length = buffer[2] | (buffer[3] << 8);
                if (length < 4 || buffer.size() < length)
                    break;
                PeerFrame f{buffer[1], std::vector<std::uint8_t>(buffer.begin() + 4, buffer.begin() + length)};
                buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(length));
                // Answered before the frame is filed, so when Take returns the client information
                // the answer has already been sent.
                if (f.id == 0x50 && answerClientInfo)
                {
                    SendFrame(0x50, ClientInfoAnswer());
                    std::vector<std::uint8_t> after;
                    {
                        // Copied and unlocked before sending, because Send locks the same mutex
                        // and would otherwise block forever.
                        std::lock_guard<std::mutex> lock(sendMutex_);
                        after = afterInfo_;
                    }
                    if (!after.empty())
                        Send(after);
                }
                if (f.id == 0x00 && answerKeepAlive)
                    SendFrame(0x00, {});
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    frames_.push_back(std::move(f));
                }
                cv_.notify_all();
            }
        }
    }

    int listen_ = -1;
    bool ok_ = false;
    std::uint16_t port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> closedByClient_{false};
    std::thread thread_;
    std::mutex mutex_, sendMutex_;
    std::condition_variable cv_;
    std::vector<PeerFrame> frames_;
    std::vector<std::uint8_t> afterInfo_;
};
