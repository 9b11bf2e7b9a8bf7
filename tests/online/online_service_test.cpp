// `mxtool online serve` over a real socket, through a raw client of the test's own: the
// selector, the client information's answer, the ping, file times, the journal, and what each
// hostile switch puts on the wire.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/background_run.h"
#include "support/socket_waits.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Needs four readable bytes at p. The top byte is made unsigned before the shift so that a value
// such as 0x80000004 does not pass through the sign bit.
std::uint32_t sLe32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
void sPut32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
// The length covers the 4-byte head: id 0x0E with "hi" and its NUL gives FF 0E 07 00 68 69 00.
Bytes sFrame(std::uint8_t id, const Bytes& payload)
{
    const std::size_t length = payload.size() + 4;
    Bytes out(length);
    out[0] = 0xFF;
    out[1] = id;
    out[2] = std::uint8_t(length);
    out[3] = std::uint8_t(length >> 8);
    std::copy(payload.begin(), payload.end(), out.begin() + 4);
    return out;
}

// The client information as the client lays it out: 40 fixed bytes and the country's name.
Bytes sClientInfo()
{
    Bytes p;
    sPut32(p, 0);
    // Written in reading order, while the product below is a number sent low byte first and goes
    // out as X E R V. The journal is expected to show both readably, as CAMX and VREX.
    for (char c : std::string("CAMX"))
        p.push_back(std::uint8_t(c));
    sPut32(p, 0x56524558); // VREX
    sPut32(p, 14);
    sPut32(p, 0x656E5553); // enUS
    // Goes out as 7F 00 00 01, the loopback address in network order.
    sPut32(p, 0x0100007F);
    // The negative value is carried in two's complement, as C4 FF FF FF.
    sPut32(p, std::uint32_t(-60));
    sPut32(p, 1033);
    sPut32(p, 1033);
    // The explicit size of 18 is needed because the string holds a NUL: 4 bytes for "USA" and 14
    // for "United States", each with its NUL. Without it the text would end after "USA".
    for (char c : std::string("USA\0United States\0", 18))
        p.push_back(std::uint8_t(c));
    return p;
}

// The length is kept beside the payload because the two can disagree: a length below 4 comes with
// an empty payload.
struct Frame
{
    int id;
    unsigned length; // the length field, as sent
    Bytes payload;
};

// Received bytes collect in in_. Fill adds to it from the socket and Next cuts frames from its
// front, so bytes read beyond one frame are there for the next call.
class RawClient
{
  public:
    explicit RawClient(int port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The result is only stored, since gtest's ASSERT macros cannot be used in a constructor;
        // Handshake checks it.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { close(fd_); }
    bool connected() const { return connected_; }
    void Send(const Bytes& bytes)
    {
        ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Reads until at least `count` bytes are buffered, the peer closes or 10 s pass.
    bool Fill(std::size_t count)
    {
        const std::uint32_t start = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps. The 10 seconds apply to
        // each call, not to the whole connection.
        while (in_.size() < count && GetTickCount() - start < 10000)
        {
            pollfd p{fd_, POLLIN, 0};
            // Waits in slices of 100 ms so that the time limit is looked at even when nothing
            // arrives.
            if (poll(&p, 1, 100) <= 0)
                continue;
            std::uint8_t buffer[16384];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
            {
                // Bytes that came before the close stay in in_, so frames already received can
                // still be read afterwards.
                closed_ = true;
                break;
            }
            in_.insert(in_.end(), buffer, buffer + n);
        }
        return in_.size() >= count;
    }
    // The next frame head and, when its length is sane, its payload; garbage before it counted.
    bool Next(Frame* frame, std::size_t* garbage = nullptr)
    {
        std::size_t skipped = 0;
        for (;;)
        {
            if (!Fill(1))
                return false;
            if (in_[0] == 0xFF)
                break;
            in_.erase(in_.begin());
            ++skipped;
        }
        // Added and not assigned, so one counter can run over many calls.
        if (garbage)
            *garbage += skipped;
        if (!Fill(4))
            return false;
        frame->id = in_[1];
        frame->length = in_[2] | in_[3] << 8;
        // A length below 4 cannot cover its own head. With a length of 2 the four head bytes are
        // taken, the payload is empty, and the next call looks for a mark right behind them.
        const std::size_t take = frame->length >= 4 ? frame->length : 4;
        if (!Fill(take))
            return false;
        frame->payload.assign(in_.begin() + 4, in_.begin() + std::ptrdiff_t(take));
        in_.erase(in_.begin(), in_.begin() + std::ptrdiff_t(take));
        return true;
    }
    bool closed() const { return closed_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    Bytes in_;
};

// Start launches a service on a free port and TearDown requires it to have ended with status 0, so
// whatever a test sends must not bring the service down. Tests look at both sides: the frames a
// RawClient reads and the lines AwaitJournal finds.
class OnlineServiceTest : public testing::Test
{
  protected:
    // Starts the service with these options; its port.
    int Start(const std::string& options)
    {
        // The number gives each start in a test its own output and journal, so no line of an
        // earlier service can satisfy a later wait.
        const std::string name = "service" + std::to_string(++runs_);
        journal_ = dir_.file(name + "-journal.txt");
        // EXPECT is used because ASSERT needs a function that returns void, and this one returns
        // the port.
        EXPECT_TRUE(
            service_.Start(dir_, name, MxtoolPath() + " online serve 0 --journal " + journal_ + " " + options));
        const int port = service_.AwaitListening();
        EXPECT_GT(port, 0) << SlurpFile(service_.out);
        return port;
    }
    void TearDown() override
    {
        // Tests that go through RunMxtool alone never start service_, so there is no status to
        // check.
        if (!runs_)
            return;
        service_.Stop();
        EXPECT_EQ(service_.Status(), 0) << SlurpFile(service_.out);
    }
    // Waits for a journal line holding every piece of text; the line.
    std::string AwaitJournal(const std::vector<std::string>& pieces)
    {
        // Stays empty when the wait runs out, which is why callers compare the result with "".
        std::string found;
        WaitUntil(
            [&]
            {
            // Opened anew on each try because another process is still writing to the file.
            // Reading from the top also finds a line that was written before the call.
            std::ifstream in(journal_);
            for (std::string line; std::getline(in, line);)
            {
                // The pieces must stand in the same line, in any order.
                bool all = true;
                for (const std::string& piece : pieces)
                    all = all && line.find(piece) != std::string::npos;
                if (all)
                {
                    found = line;
                    return true;
                }
            }
            return false;
            },
            20000);
        return found;
    }
    // Connects, opens the message connection and sends the client information; the answer's
    // frames (the information's answer and the ping) are checked and the ping echoed.
    void Handshake(RawClient& client, std::uint32_t logonType)
    {
        ASSERT_TRUE(client.connected());
        // The selector byte and the first frame go out in one send, so the service has to separate
        // them itself.
        Bytes opening = {1};
        const Bytes info = sFrame(0x50, sClientInfo());
        opening.insert(opening.end(), info.begin(), info.end());
        client.Send(opening);
        Frame answer, ping;
        ASSERT_TRUE(client.Next(&answer));
        EXPECT_EQ(answer.id, 0x50);
        EXPECT_EQ(answer.length, answer.payload.size() + 4);
        ASSERT_GE(answer.payload.size(), 22u) << "the client takes no shorter answer";
        EXPECT_EQ(answer.payload.back(), 0) << "and none that does not end in a NUL";
        EXPECT_EQ(sLe32(answer.payload.data()), logonType);
        ASSERT_TRUE(client.Next(&ping));
        ASSERT_EQ(ping.id, 0x25);
        ASSERT_EQ(ping.payload.size(), 4u);
        // The service expects its own 4 bytes back; the payload is returned unchanged.
        client.Send(sFrame(0x25, ping.payload));
    }

    TempDir dir_;
    BackgroundRun service_;
    std::string journal_;
    int runs_ = 0;
};

TEST_F(OnlineServiceTest, AnswersTheClientAndJournalsEveryMessage)
{
    std::filesystem::create_directories(dir_.path() / "files");
    std::ofstream(dir_.path() / "files" / "vgserver-VRCL.ini") << "[Server List Version]\nVER=1001\n";
    struct stat info;
    ASSERT_EQ(stat((dir_.path() / "files" / "vgserver-VRCL.ini").c_str(), &info), 0);
    // The file's modification time in steps of 100 ns: a second is 10000000 of them, and
    // nanoseconds are divided by 100. The large constant is the fixed distance from the file-time
    // epoch to the Unix one.
    const std::uint64_t fileTime = 116444736000000000ull + std::uint64_t(info.st_mtim.tv_sec) * 10000000ull +
                                   std::uint64_t(info.st_mtim.tv_nsec) / 100;

    const int port = Start("--logon-type 1 --files " + (dir_.path() / "files").string() +
                           " --realm Test=127.0.0.1:6113 --accounts " + dir_.file("accounts.txt"));
    RawClient client(port);
    Handshake(client, 1);
    // A journal line starts with the connection's number, the message id in hex and the payload's
    // size.
    EXPECT_NE(AwaitJournal({"1 25 4 ping echoed"}), "");
    const std::string infoLine = AwaitJournal({"1 50 ", " client-info "});
    EXPECT_NE(infoLine.find("platform=CAMX product=VREX version=14"), std::string::npos) << infoLine;
    EXPECT_NE(infoLine.find("country=USA country-name=United_States"), std::string::npos) << infoLine;
    EXPECT_NE(AwaitJournal({"1 selector 1"}), "");

    // The service's gateway list asked for by its file time; a file it does not hold has time 0.
    for (const char* name : {"vgserver-VRCL.ini", "missing.ini"})
    {
        // The request is two 32-bit numbers and a NUL-terminated name. For vgserver-VRCL.ini that
        // is 8 + 17 + 1 = 26 bytes, the size the journal shows further down.
        Bytes request;
        sPut32(request, 0x80000004);
        sPut32(request, 0);
        for (const char* c = name; *c; ++c)
            request.push_back(std::uint8_t(*c));
        request.push_back(0);
        client.Send(sFrame(0x33, request));
        Frame answer;
        ASSERT_TRUE(client.Next(&answer));
        ASSERT_EQ(answer.id, 0x33);
        // The answer has 16 bytes before the name: the request's number comes back at offset 0 and
        // the file time is at 8, low half first.
        ASSERT_EQ(answer.payload.size(), 16 + std::strlen(name) + 1);
        EXPECT_EQ(sLe32(answer.payload.data()), 0x80000004u);
        const std::uint64_t time =
            sLe32(answer.payload.data() + 8) | std::uint64_t(sLe32(answer.payload.data() + 12)) << 32;
        // strcmp gives 0 only for missing.ini, so the other name is held to the real file time.
        EXPECT_EQ(time, std::strcmp(name, "missing.ini") ? fileTime : 0) << name;
        EXPECT_STREQ(reinterpret_cast<const char*>(answer.payload.data() + 16), name);
    }
    EXPECT_NE(AwaitJournal({"1 33 26 file-time request=0x80000004 name=vgserver-VRCL.ini known"}), "");
    EXPECT_NE(AwaitJournal({"name=missing.ini unknown"}), "");

    // Keep-alive, a chat line before entering chat, a stray ping, then a frame whose length is below 4.
    Bytes more = {0x11, 0x22}; // garbage before the next mark
    for (const Bytes& frame :
         {sFrame(0x00, {}), sFrame(0x0E, {'h', 'i', 0}), sFrame(0x25, {9, 9, 9, 9}), sFrame(0x7F, {})})
        more.insert(more.end(), frame.begin(), frame.end());
    // A head with length 2. It has to come last, because the service closes the connection on it.
    for (std::uint8_t b : {0xFF, 0x00, 0x02, 0x00})
        more.push_back(b);
    client.Send(more);
    EXPECT_NE(AwaitJournal({"1 garbage 2"}), "");
    EXPECT_NE(AwaitJournal({"1 00 0 keep-alive answered hex="}), "");
    EXPECT_NE(AwaitJournal({"1 0e 3 chat-command not-in-chat hex=686900"}), "");
    // The handshake's ping was already echoed, so these four bytes answer nothing; the service
    // notes them and carries on.
    EXPECT_NE(AwaitJournal({"1 25 4 ping unexpected"}), "");
    EXPECT_NE(AwaitJournal({"1 7f 0 unknown"}), "");
    EXPECT_NE(AwaitJournal({"1 bad-length 2"}), "");
    EXPECT_NE(AwaitJournal({"1 closed bad-frame"}), "");
}

TEST_F(OnlineServiceTest, OtherSelectorsAndBadDownloadRequestsAreClosed)
{
    const int port = Start("");
    {
        RawClient download(port);
        // The first byte selects a download and the four behind it are not an acceptable request.
        download.Send({2, 3, 0, 0, 1});
        // Fill also returns false after 10 seconds of silence, so closed() is needed to show that
        // the service really hung up.
        EXPECT_FALSE(download.Fill(1));
        EXPECT_TRUE(download.closed());
    }
    EXPECT_NE(AwaitJournal({"1 selector 2"}), "");
    EXPECT_NE(AwaitJournal({"1 closed bad-request"}), "");
    RawClient other(port);
    other.Send({7});
    // Connections are numbered in the order they come, so this one is 2.
    EXPECT_NE(AwaitJournal({"2 closed unknown-selector"}), "");
}

TEST_F(OnlineServiceTest, BadOptionsAreRefused)
{
    // No port, a port above 65535, unacceptable or missing values and an unknown option end alike:
    // status 2 and the usage text on the error stream.
    for (const char* options : {"", "70000", "0 --logon-type 3", "0 --logon-fault none", "0 --realm nameonly",
                                "0 --hostile loud", "0 --seconds", "0 --what 1"})
    {
        const ToolRun run = RunMxtool(dir_, std::string("online serve ") + options);
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_NE(run.err.find("usage: mxtool online serve PORT"), std::string::npos) << options;
    }
}

TEST_F(OnlineServiceTest, EndsWhenItsSecondsAreUp)
{
    // Returns when the service has ended by itself, so its whole output, with the port and the
    // closing count, can be checked at once.
    const ToolRun run = RunMxtool(dir_, "online serve 0 --seconds 1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GT(LoopbackPortIn(run.out), 0) << run.out;
    EXPECT_NE(run.out.find("served 0 connections"), std::string::npos) << run.out;
}

// Each hostile switch, after the handshake, puts on the wire what it says.
TEST_F(OnlineServiceTest, HostileSwitches)
{
    // Each check is a lambda without captures, which converts to a plain function pointer. It gets
    // the frames read after the handshake and the number of garbage bytes between them.
    struct Case
    {
        const char* name;
        bool (*seen)(const std::vector<Frame>& frames, std::size_t garbage);
    };
    const Case cases[] =
        {
            {"random", [](const std::vector<Frame>& frames, std::size_t garbage)
             {
        std::set<int> ids;
        for (const Frame& f : frames)
            if (f.length != f.payload.size() + 4)
                return false;
            else
                ids.insert(f.id);
        // The set is sorted, so its last element is the highest id. The size is tested first,
        // which also rules out an empty set before that element is read.
        return garbage > 0 && ids.size() > 20 && *ids.rbegin() > 93;
             }},
            {"oversize",
             [](const std::vector<Frame>& frames, std::size_t) {
        // Looks at the first frame alone, and asks that its payload came in full and not just a
        // large length.
        return !frames.empty() && frames[0].length > 8192 && frames[0].payload.size() == frames[0].length - 4;
             }},
               {"short-length", [](const std::vector<Frame>& frames, std::size_t)
                {
        std::set<unsigned> lengths;
        for (const Frame& f : frames)
            lengths.insert(f.length);
        return lengths.count(0) && lengths.count(1) && lengths.count(2) && lengths.count(3);
                }},
        {"high-id", [](const std::vector<Frame>& frames, std::size_t)
         {
        std::set<int> ids;
        for (const Frame& f : frames)
            if (f.id > 93)
                ids.insert(f.id);
        // Ids 94 to 255, 162 in number, must each have come at least once; the set drops repeats.
        return ids.size() == 256 - 94;
         }},
        {"short-payload", [](const std::vector<Frame>& frames, std::size_t)
         {
        // One byte short of each handler's rule, among them the client id and the information's answer.
        bool clientId = false, info = false, emptyLogon = false;
        for (const Frame& f : frames)
        {
            // The 21 bytes in the next check are one below the 22 that Handshake demands of the
            // same answer.
            clientId = clientId || (f.id == 0x05 && f.payload.size() == 15);
            info = info || (f.id == 0x50 && f.payload.size() == 21);
            emptyLogon = emptyLogon || (f.id == 0x53 && f.payload.empty());
        }
        return clientId && info && emptyLogon;
         }},
        };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The switch is fixed when the service starts, so each case needs a service of its own.
        const int port = Start(std::string("--hostile ") + c.name);
        {
            // The inner block closes this connection before the service is stopped.
            RawClient client(port);
            Handshake(client, 0);
            std::vector<Frame> frames;
            std::size_t garbage = 0;
            Frame frame;
            // Two rounds' worth of frames at the least.
            while (frames.size() < 600 && client.Next(&frame, &garbage))
            {
                frames.push_back(frame);
                // Frames with a length below 4 are bare heads; reading ends once eight or more
                // frames are in instead of going on to 600.
                if (frame.length < 4 && frames.size() >= 8)
                    break;
                // One frame of this size settles the oversize case, so no more are read.
                if (frame.length > 8192)
                    break;
            }
            EXPECT_TRUE(c.seen(frames, garbage)) << frames.size() << " frames";
        }
        // Stopped and checked in each round, because the next Start uses service_ again and
        // TearDown sees just the last one.
        service_.Stop();
        EXPECT_EQ(service_.Status(), 0);
    }
}
} // namespace
