// The test service's chat between its connections, driven frame by frame in process: who hears
// a join, a line of talk, a whisper by account or character, an emote and a leave. The lobby's
// end-to-end runs stand on these answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "service_session.h"

namespace
{
// One decoded frame. The event, name and text are filled just for 0x0F frames with a payload of 24
// bytes or more; for other frames they stay 0 and empty.
struct Heard
{
    std::uint8_t id;
    std::uint32_t event;
    std::string name, text;
};

class ServiceChat : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        journal_ = std::tmpfile();
        ASSERT_NE(journal_, nullptr);
        context_.config = &config_;
        context_.journal = journal_;
        context_.sessions = &sessions_;
        for (const char* account : {"alice", "bob", "cy"})
        {
            // The session is appended before the size is read, so At(0) is alice with number 1 and
            // fd 101, and At(2) is cy with number 3 and fd 103.
            ServiceSession& s = sessions_.emplace_back();
            s.fd = 100 + int(sessions_.size());
            s.number = int(sessions_.size());
            s.selector = 1;
            s.infoAnswered = true;
            s.logon.loggedOn = account;
        }
    }
    void TearDown() override { std::fclose(journal_); }

    ServiceSession& At(int i)
    {
        auto it = sessions_.begin();
        std::advance(it, i);
        return *it;
    }
    void Frame(int i, std::uint8_t id, const Bytes& payload)
    {
        ServiceHandleFrame(context_, At(i), WireFrame{id, payload.data(), payload.size()});
    }
    // Sends two frames in the order a client must: 0x0A carries the character name and its stats
    // text, then 0x0C carries a 32-bit zero and the channel. The text "realm,stats" comes back in
    // the events that show this user to a channel.
    void EnterAndJoin(int i, const char* character, const char* channel)
    {
        Bytes enter;
        enter.reserve(64);
        WirePutText(enter, character);
        WirePutText(enter, "realm,stats");
        Frame(i, 0x0A, enter);
        Bytes join;
        join.reserve(64);
        WirePut32(join, 0);
        WirePutText(join, channel);
        Frame(i, 0x0C, join);
    }
    void Say(int i, const std::string& text)
    {
        Bytes b;
        b.reserve(text.size() + 1);
        WirePutText(b, text);
        Frame(i, 0x0E, b);
    }
    // Everything sent to a connection since the last look.
    std::vector<Heard> Take(int i)
    {
        std::vector<Heard> heard;
        Bytes& out = At(i).out;
        for (;;)
        {
            std::size_t consumed = 0;
            WireFrame f{};
            // Anything but a complete frame ends the loop, and those bytes stay in the session's
            // out buffer.
            if (WireNextFrame(out, &consumed, &f) != WireSplit::Frame)
                break;
            Heard h{f.id, 0, {}, {}};
            if (f.id == 0x0F && f.size >= 24)
            {
                h.event = WireRead32(f.payload);
                WireText(f.payload, f.size, 24, &h.name);
                // The name starts at byte 24 and ends with a zero byte, so the text follows at 25
                // plus its length: for "Ana*alice", 9 characters, that is byte 34.
                WireText(f.payload, f.size, 25 + h.name.size(), &h.text);
            }
            heard.push_back(h);
            // The fields were copied into h first, since this erase moves the buffer's bytes.
            // Consuming them is what lets the next Take return just what was sent later.
            out.erase(out.begin(), out.begin() + std::ptrdiff_t(consumed));
        }
        return heard;
    }
    // Looks for one exact match anywhere in the list, so neither the order of events nor repeats
    // are checked.
    static bool Has(const std::vector<Heard>& heard, std::uint32_t event, const std::string& name,
                    const std::string& text)
    {
        for (const Heard& h : heard)
            if (h.id == 0x0F && h.event == event && h.name == name && h.text == text)
                return true;
        return false;
    }

    OnlineServiceConfig config_;
    std::FILE* journal_ = nullptr;
    ServiceContext context_;
    std::list<ServiceSession> sessions_;
};

TEST_F(ServiceChat, JoinersHearWhoIsThereAndTheOthersHearThem)
{
    EnterAndJoin(0, "Ana", "Morvex II");
    std::vector<Heard> a = Take(0);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[0].id, 0x0A); // the unique name
    EXPECT_TRUE(Has(a, 7, "Ana*alice", "Morvex II"));
    EXPECT_TRUE(Has(a, 1, "Ana*alice", "realm,stats"));
    EnterAndJoin(1, "Ben", "Morvex II");
    const std::vector<Heard> b = Take(1);
    // Someone already in the channel is shown to a joiner as event 1, while those present hear of
    // the joiner as event 2.
    EXPECT_TRUE(Has(b, 1, "Ana*alice", "realm,stats"));
    EXPECT_TRUE(Has(Take(0), 2, "Ben*bob", "realm,stats"));
    // Another channel hears nothing of it.
    EnterAndJoin(2, "Cat", "Elsewhere");
    EXPECT_TRUE(Take(0).empty());
}

TEST_F(ServiceChat, TalkWhispersAndEmotesReachTheirListeners)
{
    EnterAndJoin(0, "Ana", "Morvex II");
    EnterAndJoin(1, "Ben", "Morvex II");
    EnterAndJoin(2, "Cat", "Elsewhere");
    // Drops the events of the joins, so that the emptiness checks below see the talk alone.
    Take(0), Take(1), Take(2);
    Say(0, "hello all");
    EXPECT_TRUE(Take(0).empty()); // the client shows its own line
    EXPECT_TRUE(Has(Take(1), 5, "Ana*alice", "hello all"));
    EXPECT_TRUE(Take(2).empty());
    // A whisper by account reaches another channel; the sender hears it went out.
    Say(0, "/w *cy psst");
    EXPECT_TRUE(Has(Take(2), 4, "Ana*alice", "psst"));
    EXPECT_TRUE(Has(Take(0), 10, "Cat*cy", "psst"));
    // Without the star the name is matched against characters, and "ana" finds "Ana" whatever the
    // case.
    Say(1, "/whisper ana back");
    EXPECT_TRUE(Has(Take(0), 4, "Ben*bob", "back"));
    Say(1, "/w *nobody hi");
    EXPECT_TRUE(Has(Take(1), 19, "", "That user is not logged on."));
    Say(1, "/me waves");
    EXPECT_TRUE(Has(Take(0), 23, "Ben*bob", "waves"));
    EXPECT_TRUE(Has(Take(1), 23, "Ben*bob", "waves"));
}

TEST_F(ServiceChat, LeavingOrClosingTellsTheChannel)
{
    EnterAndJoin(0, "Ana", "Morvex II");
    EnterAndJoin(1, "Ben", "Morvex II");
    EnterAndJoin(2, "Cat", "Morvex II");
    Take(0), Take(1), Take(2);
    Frame(1, 0x10, Bytes{});
    EXPECT_TRUE(Has(Take(0), 3, "Ben*bob", ""));
    // A closed connection sends no leave frame, so the service is told directly; the channel hears
    // the same event 3 as for frame 0x10.
    ServiceChatClosed(context_, At(2));
    EXPECT_TRUE(Has(Take(0), 3, "Cat*cy", ""));
    Say(1, "am I heard?");
    EXPECT_TRUE(Take(0).empty());
}

TEST_F(ServiceChat, ChatBeforeTheLogonOrMalformedIsRefused)
{
    At(0).logon.loggedOn.clear();
    EnterAndJoin(0, "Ana", "Morvex II");
    EXPECT_TRUE(Take(0).empty());
    EnterAndJoin(1, "Ben", "Morvex II");
    Take(1);
    // Two bytes cannot hold the 32-bit field that opens a join, and the talk frame after it lacks
    // its closing zero. Both go unanswered.
    Frame(1, 0x0C, Bytes{1, 2});
    Frame(1, 0x0E, Bytes{'n', 'o', '-', 'n', 'u', 'l'});
    EXPECT_TRUE(Take(1).empty());
}

TEST_F(ServiceChat, TheHostileSwitchSendsEventsOfEveryKindWithinTheCut)
{
    // The context holds a pointer to config_, so a change made after SetUp takes effect at once.
    config_.hostile = ONLINE_HOSTILE_CHAT;
    EnterAndJoin(0, "Ana", "Morvex II");
    Take(0);
    std::set<std::uint32_t> ids;
    for (int round = 0; round < 64; ++round)
    {
        ServiceHostileRound(context_, At(0));
        for (const Heard& h : Take(0))
        {
            EXPECT_EQ(h.id, 0x0F);
            // Just the low byte of the event is collected, so at most 256 values can occur, and 64
            // rounds must produce at least 201 of them.
            ids.insert(h.event % 256);
        }
    }
    EXPECT_GT(ids.size(), 200u);
}
} // namespace
