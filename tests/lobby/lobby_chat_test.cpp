// The lobby's chat rules against a fake online client: what a typed line sends, what each chat
// event shows and in which colour, the commands the lobby answers itself, and the text queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "base/strings.h"
#include "lobby/lobby_chat.h"
#include "lobby/lobby_text.h"
#include "online/online_interface.h"
#include "shell/launch_settings.h"
#include "support/temp_dir.h"
#include "tables/ignore_list.h"

namespace
{
// One line as the lobby handed it to the line hook.
struct Shown
{
    std::string text; // colour codes removed
    std::uint32_t colour;
    // The text with its colour codes, for the tests that check which codes were put in front of
    // name and text.
    std::string raw;
};

// What the callbacks answer, and a record of what the lobby asked of them. Tests change the
// answers (connected, now) and read the records.
struct Fake
{
    std::vector<std::string> sent;
    std::vector<std::string> joined;
    bool connected = true;
    char unique[32] = "acct1";
    std::vector<Shown> shown;
    int warnings = 0, losts = 0, clears = 0;
    // The lobby's clock in milliseconds. It moves when a test moves it, so timing rules can be
    // checked to the millisecond without waiting.
    std::uint32_t now = 10000;
};
// The callbacks are lambdas without captures, so they reach the running fixture through this
// pointer. It is set in SetUp and null again after TearDown.
Fake* gFake = nullptr;

// An ignore list in memory that matches names exactly, case included. Adding and removing return 1
// when the set changed, so a second add of the same name returns 0.
class FakeIgnore final : public ChatIgnoreList
{
  public:
    std::set<std::string> names, filters;
    std::int32_t persistent = 1;
    int AddIgnore(const char* n) override { return names.insert(n).second ? 1 : 0; }
    int RemoveIgnore(const char* n) override { return names.erase(n) ? 1 : 0; }
    int IsIgnored(const char* n) override { return names.count(n) ? 1 : 0; }
    int AddFilter(const char* t) override { return filters.insert(t).second ? 1 : 0; }
    int RemoveFilter(const char* t) override { return filters.erase(t) ? 1 : 0; }
    // A filter matches anywhere in the text, even inside a longer word: "rude" also drops "crude".
    int IsFiltered(const char* t) override
    {
        for (const std::string& f : filters)
            if (std::strstr(t, f.c_str()))
                return 1;
        return 0;
    }
    // The name mappings play no part in these tests; both calls report 0 and leave the buffer
    // untouched.
    int AddNameMapping(const char*, std::size_t) override { return 0; }
    int GetNameMapping(const char*, char*, std::size_t) override { return 0; }
    std::int32_t GetPersistentIgnore() override { return persistent; }
    void SetPersistentIgnore(std::int32_t v) override { persistent = v; }
    void ClearNameMappings() override {}
};

// Builds the bytes of one chat event: a 24-byte header with the id in bytes 0 to 3 and the flags
// in 4 to 7, the rest zero, then name and text, each with its terminator.
std::vector<std::uint8_t> Event(std::uint32_t id, std::uint32_t flags, const std::string& name,
                                const std::string& text)
{
    std::string bytes(24, '\0');
    // Lowest byte first, whatever the machine's own order: id 0x10005 is stored as 05 00 01 00.
    for (int i = 0; i < 4; ++i)
    {
        bytes[std::size_t(i)] = char(id >> (8 * i));
        bytes[std::size_t(4 + i)] = char(flags >> (8 * i));
    }
    bytes.append(name);
    bytes.push_back('\0');
    bytes.append(text);
    bytes.push_back('\0');
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

class LobbyChat : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The home-channel preference goes to a scratch folder.
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        ZRegFreeAll();
        // Set before the lobby starts, because every callback installed below goes through it.
        gFake = &fake_;
        // Starts from an empty table, so entries the tests do not fill in carry nothing over.
        vg_ = VgClientInterface{};
        vg_.isConnected = [] { return gFake->connected ? 1 : 0; };
        vg_.sendChatCommand = [](const char* t)
        {
            gFake->sent.emplace_back(t);
            return 1;
        };
        vg_.getUniqueName = [] { return gFake->unique; };
        vg_.joinChannel = [](const char* c, int, int)
        {
            gFake->joined.emplace_back(c);
            return 1;
        };
        settings_ = LaunchSettings{};
        // The same account as the fake's unique name; the test on ignoring oneself depends on it.
        std::strcpy(settings_.AccountName, "acct1");
        SetPassword("Secret9");
        LobbyChatHooks hooks;
        // Keeps each line both stripped and raw. The stripping is the lobby's own function, so a
        // mistake there would show in nearly every text comparison; it has direct checks further
        // down.
        hooks.line = [](const char* text, std::uint32_t colour) {
            gFake->shown.push_back({LobbyStripColourCodes(std::string(text)), colour, text});
        };
        hooks.warning = [] { ++gFake->warnings; };
        hooks.lost = [] { ++gFake->losts; };
        hooks.clearInput = [] { ++gFake->clears; };
        hooks.now = [] { return gFake->now; };
        // The lobby is given the addresses of fixture members, so it has to be stopped before they
        // are destroyed, which TearDown does.
        LobbyChatStart(&settings_, &vg_, &ignore_, hooks);
    }
    // The lobby stops first, while the callbacks can still follow gFake; clearing the pointer
    // earlier would leave them a null to read through.
    void TearDown() override
    {
        LobbyChatStop();
        gFake = nullptr;
        ZRegFreeAll();
        unsetenv("XDG_CONFIG_HOME");
    }
    // The settings receive the length and a hash, not the text, so the lobby has to recognise the
    // password in a typed line from these two.
    void SetPassword(const char* password)
    {
        settings_.AccountPasswordLength = std::uint32_t(std::strlen(password));
        settings_.AccountPasswordHash = ZStrHashPath(password);
    }
    void Send(std::uint32_t id, std::uint32_t flags, const std::string& name, const std::string& text)
    {
        const std::vector<std::uint8_t> e = Event(id, flags, name, text);
        LobbyChatEvent(e.data(), e.size());
    }
    std::string Last() const { return fake_.shown.empty() ? "" : fake_.shown.back().text; }
    // 99 is a colour no test expects, so a check made before anything was shown fails instead of
    // matching colour 0.
    std::uint32_t LastColour() const { return fake_.shown.empty() ? 99 : fake_.shown.back().colour; }

    TempDir config_;
    Fake fake_;
    VgClientInterface vg_{};
    LaunchSettings settings_{};
    FakeIgnore ignore_;
};

TEST_F(LobbyChat, EachEventIdShowsItsLineInItsColour)
{
    // Puts the lobby in a channel with one known user, so the table below can cover talk from
    // somebody on the list.
    Send(7, 0, "", "Morvex II");
    Send(2, 0, "Vera*acct2", "stats");
    struct Case
    {
        std::uint32_t id;
        std::string name, text, shown;
        std::uint32_t colour;
    };
    // Names arrive as character*account. A whisper shows both parts, talk just the character; a
    // sender with no character, "*acct3", is shown by account.
    const Case cases[] = {
        {4, "Vera*acct2", "psst", "Vera (*acct2) whispers: psst", 2},
        {4, "*acct3", "hi", "*acct3 whispers: hi", 2},
        {5, "Vera*acct2", "hello all", "<Vera> hello all", 0},
        {6, "", "news of the day", "news of the day", 3},
        {10, "Vera*acct2", "back", "You whisper to Vera: back", 2},
        {13, "", "Busy",
         "The channel \"Busy\" is full. If you are having problems using chat commands, please click the "
         "Help button.",
         1},
        {15, "", "Closed",
         "The channel \"Closed\" is restricted. If you are having problems using chat commands, please "
         "click the Help button.",
         1},
        {18, "", "eighteen", "eighteen", 3},
        {19, "", "an error", "an error", 1},
        {21, "", "twenty-one", "twenty-one", 3},
        {22, "", "twenty-two", "twenty-two", 3},
        {23, "Vera*acct2", "waves", "*Vera waves*", 5},
    };
    for (const Case& c : cases)
    {
        Send(c.id, 0, c.name, c.text);
        EXPECT_EQ(Last(), c.shown) << "id " << c.id;
        EXPECT_EQ(LastColour(), c.colour) << "id " << c.id;
    }
    // The ids without a handler, and those past the table, show nothing.
    const std::size_t before = fake_.shown.size();
    // 0x10005 has 5, the id of talk, in its low 16 bits: a handler lookup that cut the id short
    // would show a line here.
    for (std::uint32_t id : {0u, 8u, 11u, 12u, 16u, 17u, 20u, 24u, 255u, 0x10005u})
        Send(id, 0, "Vera*acct2", "nothing");
    EXPECT_EQ(fake_.shown.size(), before);
    // Vera, added by event 2 at the top, is still alone: the whisper from acct3 made no user, and
    // neither did the ids without a handler.
    EXPECT_EQ(LobbyUsers().size(), 1u);
}

TEST_F(LobbyChat, JoiningAChannelEmptiesTheUsersAndNoticesFollowTheSwitch)
{
    Send(7, 0, "", "First");
    // Events 1 and 2 both add a user and 3 removes one; the notice checked here comes from 2.
    Send(1, 0, "Vera*acct2", "s");
    Send(2, 0, "Bo*acct3", "s");
    EXPECT_EQ(Last(), "Bo has joined the channel.");
    EXPECT_EQ(LastColour(), 5u);
    ASSERT_EQ(LobbyUsers().size(), 2u);
    // The same account with another character replaces its record.
    Send(1, 0, "Other*acct2", "s");
    // Still two, because a record is found by the account after the star and not by the character
    // before it.
    EXPECT_EQ(LobbyUsers().size(), 2u);
    Send(3, 0, "Bo*acct3", "");
    EXPECT_EQ(Last(), "Bo has left the channel.");
    EXPECT_EQ(LobbyUsers().size(), 1u);
    Send(7, 0, "", "Second");
    EXPECT_EQ(Last(), "You have joined channel: Second");
    EXPECT_EQ(LobbyChannelName(), "Second");
    EXPECT_TRUE(LobbyUsers().empty());
    EXPECT_EQ(settings_.LastChannel, 1u);

    // The command is a switch: this first use turns the notices off, and the one in capitals below
    // turns them on again, so case does not matter.
    LobbyChatEnter("/vrnotify");
    EXPECT_EQ(Last(), "Player entering/leaving notifications are disabled.");
    const std::size_t before = fake_.shown.size();
    Send(2, 0, "Cy*acct4", "s");
    EXPECT_EQ(fake_.shown.size(), before);
    LobbyChatEnter("/VRNOTIFY");
    EXPECT_TRUE(LobbyNotificationsOn());
    // Followed by a letter it is not the command, and goes to the service.
    LobbyChatEnter("/vrnotifyx");
    EXPECT_EQ(fake_.sent.back(), "/vrnotifyx");
}

TEST_F(LobbyChat, TalkOfAnIgnoredUserIsDroppedButTheirJoinIsShown)
{
    Send(7, 0, "", "C");
    // The list receives the name whole, character and account, which is the form the events carry.
    LobbyChatEnter("/ignore Vera*acct2");
    EXPECT_TRUE(ignore_.names.count("Vera*acct2"));
    Send(2, 0, "Vera*acct2", "s");
    EXPECT_EQ(Last(), "Vera has joined the channel.");
    // Talk, whisper and emote from the ignored user must all leave this count as it is.
    const std::size_t before = fake_.shown.size();
    Send(5, 0, "Vera*acct2", "hello");
    Send(4, 0, "Vera*acct2", "psst");
    Send(23, 0, "Vera*acct2", "waves");
    EXPECT_EQ(fake_.shown.size(), before);
    // A filter word drops the talk of anyone.
    LobbyChatEnter("/filtermsg rude");
    Send(5, 0, "Bo*acct3", "so rude");
    // The newest line is still text 11175 and not Bo's talk, so the filtered message was not
    // shown.
    EXPECT_EQ(Last(), LobbyText(11175));
    LobbyChatEnter("/unignore Vera*acct2");
    Send(5, 0, "Vera*acct2", "again");
    EXPECT_EQ(Last(), "<Vera> again");
    // The own account is never ignored.
    LobbyChatEnter("/squelch *ACCT1");
    // Neither the capitals nor the missing character name may hide that this is the player's own
    // account.
    EXPECT_FALSE(ignore_.names.count("*ACCT1"));
}

TEST_F(LobbyChat, ColourCodesAreRemovedAndRankPicksTheColours)
{
    Send(7, 0, "", "C");
    // The rank is given by the flags of this event. The talk that follows has flags 0 and is still
    // shown in colour 3, so the colour comes from the stored user.
    Send(1, 1, "Op*acct5", "s");
    // The literal is split after \xFF because a hex escape takes in all hex digits that follow,
    // and c and 1 would count as such.
    Send(5, 0, "Op*acct5",
         "\xFF"
         "c1red\xFF"
         "c");
    // A code is three characters: 0xFF, c and one more. The first is removed whole; the one at the
    // end lacks its third character and stays as text.
    EXPECT_EQ(Last(), "<Op> red\xFF"
                      "c");
    EXPECT_EQ(LastColour(), 3u);
    // The raw line carries the name colour, then the text colour.
    EXPECT_EQ(fake_.shown.back().raw.substr(0, 3), "\xFF"
                                                   "c3");
    // A sender who is not on the user list gets plain colour 0, and 4 for the name.
    Send(5, 0, "Nobody*acct9", "plain");
    EXPECT_EQ(LastColour(), 0u);
    EXPECT_EQ(fake_.shown.back().raw.substr(0, 3), "\xFF"
                                                   "c4");
    char text[] = "a\xFF"
                  "cXb\xFF"
                  "c";
    // Works in place and returns the new length: of 7 characters the complete code takes 3 away,
    // leaving a, b and the unfinished pair, 4 in all. The text must therefore be a writable array.
    EXPECT_EQ(LobbyStripColourCodes(text), 4u);
    EXPECT_STREQ(text, "ab\xFF"
                       "c");
}

TEST_F(LobbyChat, TypedLinesAreSentAndShownAsTheServiceWouldEchoThem)
{
    EXPECT_EQ(LobbyChatEnter(""), 0);
    EXPECT_EQ(LobbyChatEnter("   "), 0);
    // Neither the empty nor the blank line is sent, and between them they clear the input once.
    EXPECT_EQ(fake_.clears, 1);
    EXPECT_TRUE(fake_.sent.empty());
    LobbyChatEnter("hello there");
    ASSERT_EQ(fake_.sent.size(), 1u);
    EXPECT_EQ(fake_.sent[0], "hello there");
    // No event has arrived in this test, so the lobby itself shows the typed line, under the
    // account's name.
    EXPECT_EQ(Last(), "<acct1> hello there");
    // Without the service the line is not sent and the lost box shows.
    fake_.connected = false;
    LobbyChatEnter("anyone?");
    // Still the one line from before: text typed while disconnected is not sent, and the lost hook
    // runs once.
    EXPECT_EQ(fake_.sent.size(), 1u);
    EXPECT_EQ(fake_.losts, 1);
}

TEST_F(LobbyChat, ThePasswordAsAWordIsNeverSent)
{
    struct Case
    {
        const char* line;
        bool refused;
    };
    // A word counts when no letter or digit touches it, and case is ignored: "(SECRET9)!" is
    // refused, while "xSecret9" and "Secret99" go out. A command does not exempt the line, as the
    // whisper shows.
    const Case cases[] = {
        {"my password is Secret9", true}, {"secret9", true},         {"(SECRET9)!", true},
        {"Secret99 is not it", false},    {"xSecret9", false},       {"Secret9x", false},
        {"/w *acct2 Secret9", true},      {"nothing to see", false},
    };
    for (const Case& c : cases)
    {
        fake_.sent.clear();
        // The counter runs on through all cases, so each one compares the difference with 1 or 0.
        const int warnings = fake_.warnings;
        EXPECT_EQ(LobbySendLine(c.line, 0), c.refused ? 0 : 1) << c.line;
        EXPECT_EQ(fake_.warnings - warnings, c.refused ? 1 : 0) << c.line;
        EXPECT_EQ(fake_.sent.empty(), c.refused) << c.line;
    }
    // The warning's OK processes the emptied line: nothing goes out.
    LobbySendLine("Secret9", 0);
    fake_.sent.clear();
    LobbyProcessLine();
    EXPECT_TRUE(fake_.sent.empty());
}

TEST_F(LobbyChat, RepliesGoToTheLastWhisperer)
{
    // Nobody has whispered yet, so there is no target and an error line in colour 1 takes the
    // place of a message.
    LobbyChatEnter("/r hi");
    EXPECT_EQ(Last(), "Nobody to reply to!");
    EXPECT_EQ(LastColour(), 1u);
    // An incoming whisper sets the target for the replies below.
    Send(4, 0, "Vera*acct2", "psst");
    LobbyChatEnter("/R hello back");
    // The reply is rewritten as a whisper to the account alone, "*acct2", without the character
    // name.
    EXPECT_EQ(fake_.sent.back(), "/w *acct2 hello back");
    LobbyChatEnter("/reply");
    EXPECT_EQ(Last(), "Correct usage is: /reply (message)");
    // "/rx" is not the reply: the service gets it.
    LobbyChatEnter("/rx what");
    EXPECT_EQ(fake_.sent.back(), "/rx what");
}

TEST_F(LobbyChat, TheWhisperButtonNamesTheSelectedAccount)
{
    Send(7, 0, "", "C");
    Send(1, 0, "Vera*acct2", "s");
    LobbySendLine("psst", 1); // nobody selected: plain talk
    EXPECT_EQ(fake_.sent.back(), "psst");
    // Selection takes the full name from the user list, while the whisper built from it uses the
    // account part.
    LobbySelectUser("Vera*acct2");
    LobbySendLine("psst", 1);
    EXPECT_EQ(fake_.sent.back(), "/whisper *acct2 psst");
    // A line that starts with a slash goes out as typed even when the whisper button is used; a
    // prefix would turn the command into talk.
    LobbySendLine("/who", 1);
    EXPECT_EQ(fake_.sent.back(), "/who");
    std::string input = "hi ";
    // 3 is the insert position, here the end of "hi ". What is inserted is the character's name,
    // not the account.
    EXPECT_TRUE(LobbyInsertSelectedName(&input, 3));
    EXPECT_EQ(input, "hi Vera");
}

TEST_F(LobbyChat, TwoSquelchClicksWithinASecondSendOneCommand)
{
    Send(7, 0, "", "C");
    Send(1, 0, "Vera*acct2", "s");
    LobbySelectUser("Vera*acct2");
    // One click does three things: it sends the command with the account, puts the full name on
    // the ignore list and drops the selection, so the next click needs a new one.
    LobbySquelchSelected();
    EXPECT_EQ(fake_.sent.back(), "/squelch *acct2");
    EXPECT_TRUE(ignore_.names.count("Vera*acct2"));
    EXPECT_EQ(LobbySelectedUser(), nullptr);
    LobbySelectUser("Vera*acct2");
    // 999 ms after the first command is still too early, so nothing is sent and the count stays 1.
    fake_.now += 999;
    LobbyUnsquelchSelected();
    EXPECT_EQ(fake_.sent.size(), 1u);
    // At exactly 1000 ms the click counts. The refused one neither restarted the wait nor dropped
    // the selection, or this call would send nothing.
    fake_.now += 1;
    LobbyUnsquelchSelected();
    EXPECT_EQ(fake_.sent.back(), "/unsquelch *acct2");
    EXPECT_FALSE(ignore_.names.count("Vera*acct2"));
}

TEST_F(LobbyChat, HistoryKeepsTenCommandsNewestFirstAndTabCycles)
{
    EXPECT_EQ(LobbyHistoryNext(), nullptr);
    LobbyChatEnter("/one");
    LobbyChatEnter("plain talk is not kept");
    LobbyChatEnter("/two");
    // Starts at the newest command, steps to older ones and wraps round after the oldest. The
    // plain talk entered between the two does not appear.
    EXPECT_STREQ(LobbyHistoryNext(), "/two");
    EXPECT_STREQ(LobbyHistoryNext(), "/one");
    EXPECT_STREQ(LobbyHistoryNext(), "/two");
    // Twelve more commands overflow the ten places: /c11 down to /c2 remain, while /c1, /c0 and
    // the two from before fall out.
    for (int i = 0; i < 12; ++i)
        LobbyChatEnter(("/c" + std::to_string(i)).c_str());
    EXPECT_EQ(LobbyHistoryCount(), 10);
    EXPECT_STREQ(LobbyHistoryLine(0), "/c11");
    EXPECT_STREQ(LobbyHistoryLine(9), "/c2");
}

TEST_F(LobbyChat, HomeChannelCommands)
{
    // Stores the name, spaces included, and sends nothing; /homex below joins the stored channel
    // through joinChannel.
    LobbyChatEnter("/home Trade Hall");
    EXPECT_TRUE(fake_.sent.empty());
    LobbyChatEnter("/homex");
    ASSERT_EQ(fake_.joined.size(), 1u);
    EXPECT_EQ(fake_.joined[0], "Trade Hall");
    LobbyChatEnter("/ignorepersist");
    // The fake starts with 1, so the command has switched the setting off.
    EXPECT_EQ(ignore_.persistent, 0);
    EXPECT_EQ(Last(), LobbyText(11170));
}

TEST_F(LobbyChat, MalformedEventsChangeNothing)
{
    std::vector<std::uint8_t> e = Event(5, 0, "Vera*acct2", "hi");
    // Feeds every length from nothing to the bare header, all of them too short to hold a name.
    for (std::size_t n = 0; n <= 24; ++n)
        LobbyChatEvent(e.data(), n);
    // No terminators at all: the name runs to the end, the text is empty.
    std::vector<std::uint8_t> open(24, 0);
    // The id's lowest byte alone makes this talk; the other header bytes stay zero.
    open[0] = 5;
    open.insert(open.end(), 300, 'x');
    LobbyChatEvent(open.data(), open.size());
    ASSERT_FALSE(fake_.shown.empty());
    // The 300 characters are no reason to show a line without limit: it has to stay below the text
    // bound plus a small allowance for what is put around the name.
    EXPECT_LT(fake_.shown.back().text.size(), LOBBY_TEXT_REFUSED + 8);
}

TEST(LobbyTextQueue, TheBoundDropsTheOldestAndThreadsMayQueue)
{
    // The queue is shared by the whole program and not tied to a fixture, so the test empties it
    // first.
    LobbyQueueReset();
    std::vector<std::thread> threads;
    // Four threads queue 1000 texts each, 4000 in all, with no order between the threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
            char text[32];
            for (int i = 0; i < 1000; ++i)
            {
                std::snprintf(text, sizeof text, "t%d %d", t, i);
                LobbyQueueText(text, 0, false);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(LobbyQueuedCount(), LOBBY_QUEUE_MAX);
    // Checked after the joins, so the sum is exact: everything past the bound pushed out one older
    // text, and none was lost uncounted.
    EXPECT_EQ(LobbyQueueDropped(), 4000 - LOBBY_QUEUE_MAX);
    LobbyQueueReset();
    // A null text is queued as an empty one, so a clear request can travel without text and keep
    // its place in the order.
    LobbyQueueText(nullptr, 3, true);
    LobbyQueueText("b", 4, false);
    LobbyQueuedText item;
    ASSERT_TRUE(LobbyTakeText(&item));
    EXPECT_TRUE(item.text.empty());
    EXPECT_TRUE(item.clear);
    ASSERT_TRUE(LobbyTakeText(&item));
    EXPECT_EQ(item.text, "b");
    // An empty queue answers false, which ends a loop that takes texts until none is left.
    EXPECT_FALSE(LobbyTakeText(&item));
}

TEST(LobbyMotd, PartsJoinInTheirOrderAndReplaceByNumber)
{
    LobbyMotdClear();
    // The parts arrive as 2, 0, 1 and are joined by number. Nothing is put between them: the
    // spaces in the result are the parts' own.
    LobbyMotdSetPart(2, "three", 5);
    LobbyMotdSetPart(0, "one ", 4);
    LobbyMotdSetPart(1, "two ", 4);
    EXPECT_EQ(LobbyMotdText(), "one two three");
    LobbyMotdSetPart(1, "TWO ", 99); // bounded by its terminator
    EXPECT_EQ(LobbyMotdText(), "one TWO three");
    // One part of 600 characters takes the whole past the limit, and the joined text is cut to
    // exactly LOBBY_MOTD_CHARS.
    const std::string big(600, 'x');
    LobbyMotdSetPart(3, big.c_str(), big.size());
    EXPECT_EQ(LobbyMotdText().size(), LOBBY_MOTD_CHARS);
    LobbyMotdClear();
    EXPECT_TRUE(LobbyMotdText().empty());
}
} // namespace
