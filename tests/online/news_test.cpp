// News and advertisements: against our test service (mxtool online serve --news, --ad) for what a
// player sees, and in process for the bounds a hostile service runs into.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "online/vg_ads.h"
#include "online/vg_cache.h"
#include "online/vg_news.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

// Runs the service and the client as mxtool processes that inherit this process's environment,
// which SetUp points at temporary directories. home_ stays the same for a whole test, so a second
// Client run finds what the first one cached. Tests put input files into dir_ with News, start a
// service with Serve, drive it with Client and then compare the client's output and the service's
// journal.
class OnlineNewsService : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // An unset variable is saved as an empty string, which TearDown turns back into unset. A
        // variable that was set but empty therefore ends up unset too.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "MX_LINK_OPENER"})
        {
            // Copied into a string at once, because the setenv calls below may invalidate the
            // pointer getenv returned.
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? v : "");
        }
        setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
        // The stand-in opener writes how many arguments it got and each one on a line.
        opener_ = dir_.file("opener.sh");
        marker_ = dir_.file("opened.txt");
        // The shell's printf reuses its format for each argument, so one link gives the two lines
        // "1" and the link. The stream is a temporary and closes at the end of the statement,
        // which leaves the script complete before anything runs it. The marker file does not exist
        // until the opener has run.
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << marker_ << "'\n";
        // A file written by a stream has no execute permission, and the opener has to be runnable
        // as a program.
        fs::permissions(opener_, fs::perms::owner_all);
        setenv("MX_LINK_OPENER", opener_.c_str(), 1);
    }
    void TearDown() override
    {
        // Services end here, before the fixture's members and with them the temporary directories
        // are destroyed.
        for (const BackgroundRun& service : services_)
            service.Stop();
        for (const auto& [name, value] : saved_)
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
    }
    // May be called more than once in a test. The earlier service keeps running until TearDown,
    // while journal_ and port_ move on to the newest one. A failed ASSERT leaves this function but
    // not the test that called it.
    void Serve(const std::string& options)
    {
        // Named before the service is added and the service after, so the first call gives
        // journal0.txt and service1. What matters is that a later call does not reuse either name.
        journal_ = dir_.file("journal" + std::to_string(services_.size()) + ".txt");
        // A std::list never moves its elements, so this reference and the running services stay
        // valid when another is added.
        BackgroundRun& service = services_.emplace_back();
        // Port 0 lets the system choose a free port, which AwaitListening then reports. The 120
        // seconds bound the service's life in case TearDown is never reached.
        ASSERT_TRUE(service.Start(dir_, "service" + std::to_string(services_.size()),
                                  "'" + MxtoolPath() + "' online serve 0 --seconds 120 --journal '" + journal_ +
                                      "' " + options));
        port_ = service.AwaitListening();
        // The streamed Stop() is evaluated only when the assertion fails; a service that came up
        // is left running.
        ASSERT_GT(port_, 0) << service.Stop();
    }
    // The verbs must end in a newline, since "disconnect" is appended directly behind them. The
    // script is overwritten on each call, which works because the run has finished when this
    // returns.
    ToolRun Client(const std::string& verbs)
    {
        const std::string script = dir_.file("script.txt");
        std::ofstream(script) << "connect\nwait stage 4\n" << verbs << "disconnect\n";
        return RunMxtool(dir_, "online client 127.0.0.1:" + std::to_string(port_) + " --script '" + script + "'");
    }
    // Writes the text byte for byte and returns the path, so it serves for banner files as well as
    // for news.
    std::string News(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << text;
        return path;
    }
    std::string Journal() const { return SlurpFile(journal_); }

    TempDir home_, dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
    std::list<BackgroundRun> services_;
    std::string journal_, opener_, marker_;
    int port_ = 0;
};

// The cached size checked at the end is 37 bytes: 8 for the head, 4 + 14 for "third changed" with
// its NUL, and 4 + 7 for "fourth" with its NUL.
TEST_F(OnlineNewsService, NewsIsDeliveredNewestFirstCachedAndMerged)
{
    Serve("--news '" + News("one.txt", "100 first\n200 second\n300 third\n") + "'");
    ToolRun run = Client("news\nwait news 3\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The file lists the oldest item first, and the client shows the newest first behind one
    // "cleared".
    EXPECT_EQ(LinesStarting(run.out, "news "),
              (std::vector<std::string>{"news cleared", "news 300 third", "news 200 second", "news 100 first"}));
    // With nothing cached there is no newest time stamp yet, so the request says 0.
    EXPECT_NE(Journal().find("news-info since=0 items=3"), std::string::npos) << Journal();

    // The next run replays the cache at once, asks for what is newer than 300, and merges an
    // answer that changes 300's text and cuts the two oldest.
    Serve("--news '" + News("two.txt", "cutoff 250\n300 third changed\n400 fourth\n") + "'");
    // Five items are three replayed from the cache plus two from the merged list; the "cleared"
    // lines are not among the five.
    run = Client("news\nwait news 5\ncache list\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The first four lines are the replay. The merge then clears and delivers the whole list anew:
    // 400 is added, 300 has its new text, and 100 and 200 fall below the cutoff of 250.
    EXPECT_EQ(LinesStarting(run.out, "news "),
              (std::vector<std::string>{"news cleared", "news 300 third", "news 200 second", "news 100 first",
                                        "news cleared", "news 400 fourth", "news 300 third changed"}));
    // The item stamped exactly 300 is sent again for since=300. That is how a changed text under a
    // known time stamp reaches the client.
    EXPECT_NE(Journal().find("news-info since=300 items=2 cutoff=250"), std::string::npos) << Journal();
    // Newest, count, then two items: only what is shown is cached.
    EXPECT_EQ(LinesStarting(run.out, "cached VGNews"),
              (std::vector<std::string>{"cached VGNews-VREX " + std::to_string(8 + 4 + 14 + 4 + 7)}));
}

TEST_F(OnlineNewsService, TheBannerIsQueuedAndItsLinkOpenedOnlyOnTheClick)
{
    const std::string banner = News("banner.pcx", "BANNER-BYTES");
    // Printable, so it is opened; a shell's characters reach the opener as they are.
    const std::string link = "https://ads.test/a;b&c=1|d>e";
    // Double quotes keep the link one argument of the command line; it holds no dollar sign,
    // backquote or backslash that they would let through.
    Serve("--ad '" + banner + "' \"" + link + "\"");
    ToolRun run = Client("ad\nwait ad\nad link 1\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The 12 is the length of BANNER-BYTES.
    EXPECT_EQ(LinesStarting(run.out, "ad 1 "), (std::vector<std::string>{"ad 1 0 banner.pcx 12 " + link}));
    EXPECT_EQ(LinesStarting(run.out, "ad link"), (std::vector<std::string>{"ad link 1 " + link}));
    EXPECT_FALSE(fs::exists(marker_)) << "opened without a click";
    EXPECT_NE(Journal().find("ad-displayed"), std::string::npos);

    // The banner comes from the cache now; the click opens the link as the opener's one argument.
    run = Client("ad\nwait ad\nad click 1\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "ad click"), (std::vector<std::string>{"ad click 1 opened"}));
    // The leading 1 is the argument count, which proves that the ; & | and > did not split the
    // link or start anything.
    EXPECT_EQ(SlurpFile(marker_), "1\n" + link + "\n");
    EXPECT_NE(Journal().find("ad-click id=1 opened=1"), std::string::npos) << Journal();
    // Journal() reads the file anew on each call, so both searches use this one copy and the
    // offset of the first hit stays meaningful.
    const std::string journal = Journal();
    // Both client runs talk to the same service and share its journal. A single download line over
    // the two runs means the second one took the banner from its cache.
    const std::size_t first = journal.find("download name=banner.pcx");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(journal.find("download name=banner.pcx", first + 1), std::string::npos) << "sent again: " << journal;
}

TEST_F(OnlineNewsService, ALinkThatIsNotAPlainWebAddressIsNotOpened)
{
    Serve("--ad '" + News("banner.pcx", "B") + "' 'file:///etc/passwd'");
    // A refused link is an ordinary result of the click, so the client still ends with status 0
    // and reports the click with opened=0.
    const ToolRun run = Client("ad\nwait ad\nad click 1\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "ad click"), (std::vector<std::string>{"ad click 1 refused"}));
    EXPECT_FALSE(fs::exists(marker_));
    EXPECT_NE(Journal().find("ad-click id=1 opened=0"), std::string::npos) << Journal();
}

TEST(OnlineAdLinks, OnlyHttpAndHttpsOfPrintableCharacters)
{
    // The scheme is matched without regard to case and needs something behind it. One space,
    // control character, 0x7f or byte above it anywhere in the link is enough to refuse it.
    const struct
    {
        const char* link;
        bool safe;
    } cases[] = {
        {"http://a.test/", true},
        {"HTTPS://a.test/x?y=1", true},
        {"https://", false},
        {"ftp://a.test/", false},
        {"javascript:alert(1)", false},
        {"https://a b.test/", false},
        {"https://a.test/\n", false},
        {"https://a.test/\x7f", false},
        {"https://a.test/\xc3\xa9", false},
        {"", false},
        {" http://a.test/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VgAdLinkSafe(c.link), c.safe) << c.link;
    EXPECT_FALSE(VgAdLinkSafe(nullptr));
    const std::string longest = "https://a.test/" + std::string(VG_AD_LINK_MAX - 15, 'x');
    EXPECT_TRUE(VgAdLinkSafe(longest.c_str()));
    EXPECT_FALSE(VgAdLinkSafe((longest + "x").c_str())) << "refused, not cut";
}

TEST(OnlineAdRecords, RecordsNotTakenAreBoundedAndTakenOnce)
{
    // The queue and the held records outlive a single test, so both are emptied before anything is
    // counted.
    VgQueueInit();
    VgFreeAdRecords();
    for (std::uint32_t id = 1; id <= VG_AD_HELD_MOST + 1; ++id)
        VgAdArrived(id, 7, "b.pcx", "https://a.test/", "xyz", 3);
    std::vector<std::uint32_t> handles;
    std::uint32_t type = 0;
    std::uint8_t data[VG_QUEUE_DATA_SIZE];
    // VgGetMessage returns the size of the message and 0 once the queue is empty. Messages of
    // other types are drained and ignored.
    while (int n = VgGetMessage(&type, data))
        if (type == VG_QUEUE_AD_RECORD)
        {
            // In the queued record the second argument of VgAdArrived, here 7, is at offset 4, the
            // handle at 8 and the data's size at 20.
            ASSERT_EQ(n, static_cast<int>(VG_AD_QUEUE_RECORD));
            EXPECT_EQ(ReadLe32(data + 4), 7u);
            EXPECT_EQ(ReadLe32(data + 20), 3u);
            handles.push_back(ReadLe32(data + 8));
        }
    // One message arrives per record, even for the record that was dropped to keep the bound. A
    // queued handle may thus name nothing any more, and taking it must return 0.
    ASSERT_EQ(handles.size(), VG_AD_HELD_MOST + 1);
    VgAdRecord r{};
    EXPECT_EQ(VgTakeAdRecord(handles[0], &r), 0) << "the oldest goes when the lobby takes none";
    // A taken record belongs to the caller, who gives it back with VgFreeAdRecord. A second take
    // of the same handle then finds nothing.
    ASSERT_EQ(VgTakeAdRecord(handles.back(), &r), 1);
    EXPECT_EQ(r.adId, VG_AD_HELD_MOST + 1);
    EXPECT_STREQ(r.link, "https://a.test/");
    EXPECT_EQ(std::memcmp(r.data, "xyz", 3), 0);
    VgFreeAdRecord(&r);
    EXPECT_EQ(VgTakeAdRecord(handles.back(), &r), 0);
    VgFreeAdRecords();
}

// In process: answers handed to the handler as the receive loop would.
std::vector<std::string> sDelivered;
// Items and clears go into the same vector, so a test can check their order against each other and
// not just the texts.
void sItem(const void* item)
{
    const auto* n = static_cast<const VgNewsItem*>(item);
    sDelivered.push_back(std::to_string(n->stamp) + " " + n->text);
}
void sClear() { sDelivered.push_back("cleared"); }

// Builds a news answer: a count byte, the cutoff at offset 1, the newest time stamp at 5, then
// from 9 on each item as a time stamp and a NUL-terminated text.
struct Answer
{
    std::vector<std::uint8_t> bytes;
    // The count is free to disagree with the items: 128 with no Item call gives a head that
    // promises items which are not there.
    Answer(std::uint32_t cutOff, std::uint32_t newest, std::uint8_t count = 0) : bytes(9)
    {
        bytes[0] = count;
        WriteLe32(bytes.data() + 1, cutOff);
        WriteLe32(bytes.data() + 5, newest);
    }
    Answer& Item(std::uint32_t stamp, const std::string& text, bool nul = true)
    {
        // Kept as an offset because resize may move the bytes.
        const std::size_t at = bytes.size();
        bytes.resize(at + 4);
        WriteLe32(bytes.data() + at, stamp);
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (nul)
            bytes.push_back(0);
        ++bytes[0];
        return *this;
    }
    void Send() const { VgNewsReceived(bytes.data(), static_cast<int>(bytes.size())); }
};

class OnlineNewsBounds : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The cache has to be open before VgRequestNews, which replays the cached file right away.
        // The directory is new for each test, so the replay finds nothing here.
        VgCacheOpenPath(dir_.file("cache").c_str());
        VgSelectNewsKey(0);
        sDelivered.clear();
        VgRequestNews(sItem, sClear);
    }
    void TearDown() override
    {
        VgStopNews();
        VgCacheClose();
    }
    // A record that cannot be read gives 0xFFFFFFFF, which keeps it apart from a cached list with
    // a count of 0. The count sits at offset 4, behind the newest time stamp, and the buffer read
    // must be released with VgFreeBuffer.
    std::uint32_t CachedCount()
    {
        std::uint64_t time = 0;
        void* buffer = nullptr;
        std::uint32_t size = 0;
        if (!VgCacheRead("VGNews-VREX", &time, &buffer, &size))
            return 0xFFFFFFFFu;
        const std::uint32_t count = ReadLe32(static_cast<const std::uint8_t*>(buffer) + 4);
        VgFreeBuffer(buffer);
        return count;
    }
    TempDir dir_;
};

TEST_F(OnlineNewsBounds, ManyAnswersKeepTheNewestTwoHundredFiftyFive)
{
    for (std::uint32_t round = 0; round < 4; ++round)
    {
        // The newest time stamp is stated apart from the items: the first round has items 1 to 127
        // and says 1000, the fourth has 3001 to 3127 and says 4000.
        Answer a(0, (round + 1) * 1000);
        for (std::uint32_t i = 1; i <= VG_NEWS_ANSWER_MOST; ++i)
            a.Item(round * 1000 + i, "item");
        sDelivered.clear(); // every answer delivers all again
        a.Send();
    }
    // The 255 kept are 3001 to 3127, 2001 to 2127, and 1127 alone.
    EXPECT_EQ(VgNewsCount(), VG_NEWS_KEEP);
    EXPECT_EQ(CachedCount(), VG_NEWS_KEEP);
    ASSERT_EQ(sDelivered.size(), 1 + VG_NEWS_KEEP);
    EXPECT_EQ(sDelivered[1], "3127 item");
    // 4 x 127 = 508 items sent; the oldest 253 went: two whole answers and all but one of the second.
    EXPECT_EQ(sDelivered.back(), "1127 item");
    // A count of 128 or more is not read at all.
    Answer big(0, 9999, 128);
    big.Send();
    // Still the 4000 of the fourth answer: the 9999 in the refused head was not taken over.
    EXPECT_EQ(VgNewsNewest(), 4000u);
}

TEST_F(OnlineNewsBounds, TextsAreReadInsideTheirAnswer)
{
    // The second text has no NUL before the answer ends: it and what follows are not read.
    Answer(0, 20).Item(10, "kept").Item(20, "runs past the end", false).Send();
    EXPECT_EQ(sDelivered, (std::vector<std::string>{"cleared", "10 kept"}));
    // A text longer than its field is cut and shown, and the cache is left as it was.
    sDelivered.clear();
    Answer(0, 30).Item(30, std::string(1500, 'x')).Send();
    // The three are "cleared", the cut text and the item 10 kept from before.
    ASSERT_EQ(sDelivered.size(), 3u);
    EXPECT_EQ(sDelivered[1], "30 " + std::string(VG_NEWS_TEXT_FIELD - 1, 'x'));
    EXPECT_EQ(CachedCount(), 1u);
    // Time stamp 0 reaches the callback at once and is neither kept nor cached.
    sDelivered.clear();
    Answer(0, 30).Item(0, "now only").Send();
    // It comes even before the "cleared" of the list that follows it. The count stays at 2, for
    // the items 10 and 30.
    EXPECT_EQ(sDelivered.front(), "0 now only");
    EXPECT_EQ(VgNewsCount(), 2u);
}

TEST_F(OnlineNewsBounds, ABrokenCachedFileIsForgotten)
{
    // Builds a cached file with 50 as its newest time stamp and the text "t" for each item. The
    // count is passed separately from the time stamps so that it can lie.
    const auto file = [](std::uint32_t count, std::initializer_list<std::uint32_t> stamps)
    {
        std::vector<std::uint8_t> f(8);
        WriteLe32(f.data(), 50);
        WriteLe32(f.data() + 4, count);
        for (std::uint32_t s : stamps)
        {
            const std::size_t at = f.size();
            f.resize(at + 4);
            WriteLe32(f.data() + at, s);
            f.push_back('t');
            f.push_back(0);
        }
        return f;
    };
    const std::vector<std::uint8_t> cases[] = {
        file(257, {1}),    // above the count accepted
        file(2, {40, 30}), // time stamps that go down
        file(3, {10, 20}), // a count promising more than the file holds
    };
    for (const auto& f : cases)
    {
        ASSERT_EQ(VgCacheWrite("VGNews-VREX", f.data(), static_cast<std::uint32_t>(f.size()), 1, 0xFFFFFFFFu,
                               0xFFFFFFFFu),
                  1);
        sDelivered.clear();
        VgRequestNews(sItem, sClear);
        // A refused file delivers nothing, not even a clear, and leaves the newest time stamp at 0
        // as if there had been no cache.
        EXPECT_TRUE(sDelivered.empty());
        EXPECT_EQ(VgNewsNewest(), 0u);
        EXPECT_EQ(VgNewsCount(), 0u);
    }
    // The counterpart that must be accepted, which shows the layout built above is right. Equal
    // time stamps are allowed and both items count; the newest, 50, comes from the head and not
    // from the items.
    const std::vector<std::uint8_t> good = file(2, {10, 10});
    VgCacheWrite("VGNews-VREX", good.data(), static_cast<std::uint32_t>(good.size()), 1, 0xFFFFFFFFu, 0xFFFFFFFFu);
    VgRequestNews(sItem, sClear);
    EXPECT_EQ(VgNewsNewest(), 50u);
    EXPECT_EQ(VgNewsCount(), 2u);
}
} // namespace
