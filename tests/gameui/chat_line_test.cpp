// The chat line on the panel manager's window: typing, Enter with its prefixes and commands,
// the history keys and inline input, with what leaves for the server caught.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/game/select.h"
#include "client/core/client_env.h"
#include "client/core/senders.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "gameui/text/chat_line.h"
#include "gameui/text/color_codes.h"
#include "gameui/gameui_fixture.h"
#include "gameui/text/message_lines.h"
#include "gameui/user_folders.h"
#include "lang/string_table.h"
#include "tables/ignore_list.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// Drives the chat line by window messages and checks where each entered line goes. A line can end
// up in three places, each caught by a hook: chat records in sSent, commands for the online
// service in sService, and the player count in sMinPlayers; local answers appear as message lines
// instead. The ChatLine fixture loads texts and fonts, installs the hooks and offers Open, Type
// and Say, which build on each other. TypedCommands adds the ignore list for the slash commands.
struct Sent
{
    int id, type;
    std::string text, target;
};
// The hooks are lambdas without captures, so what they catch lives at file level and SetUp has to
// clear it.
std::vector<Sent> sSent;
std::vector<std::string> sService;
std::uint32_t sMinPlayers = 0;

// Converts for comparison; a null text gives an empty string.
std::string sUtf8(const UChar* text)
{
    char out[2048] = {};
    if (text)
        UnicodeToUtf8(out, text, sizeof out);
    return out;
}
// Joins a message's wrapped lines with nothing between them and without colour codes. Each line is
// copied with its terminator first, because StripColorCodes edits in place and the record must
// stay as it is. A null record gives "".
std::string sPlain(const MessageRecord* r)
{
    std::string out;
    for (int i = 0; r && i < r->lineCount; ++i)
    {
        std::vector<UChar> copy(r->lines[i].get(), r->lines[i].get() + UnicodeLength(r->lines[i].get()) + 1);
        StripColorCodes(copy.data());
        out += sUtf8(copy.data());
    }
    return out;
}
// The newest message has the highest index; with no messages the result is "", which the tests use
// to mean that no notice came.
std::string sNewestLine() { return TextTopCount() ? sPlain(TextTopAt(TextTopCount() - 1)) : ""; }
} // namespace

class ChatLine : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so it has to cope
        // with a setup that is only half done.
        ASSERT_TRUE(VrWinArchiveOpenGameData());
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
        // The private folders are in place before the chat line is installed and go again in
        // TearDown; the optional ties their life to those two calls.
        folders_.emplace();
        ChatLineInstall();
        TextFreeAllMessages();
        sSent.clear();
        sService.clear();
        sMinPlayers = 0;
        ChatSetSender([](const ChatRecord& r) { sSent.push_back({r.id, r.chatType, r.text, r.targetName}); });
        ChatSetServiceCommand([](const char* line) { sService.push_back(line); });
        // Value-initialised, so that just the one callback under test is filled in.
        ClientLocalServer server{};
        server.setMinPlayers = [](std::uint32_t n) { sMinPlayers = n; };
        ClientSetLocalServer(server);
        ChatReset();
        // Tests start as a joined game; those that need another type set it themselves.
        SetGameType(2);
    }
    void TearDown() override
    {
        // Closes a line that a test left open while the hooks are still set. The resources loaded
        // in SetUp are released in reverse order further down.
        SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0);
        ChatSetSender(nullptr);
        ChatSetServiceCommand(nullptr);
        ClientSetLocalServer(ClientLocalServer{});
        SetGameType(0);
        // Some tests add a player to the roster, which would change how later whispers are
        // resolved.
        RosterClear();
        TextFreeAllMessages();
        folders_.reset();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
    std::optional<PrivateUserFolders> folders_;
    // Opens the line and draws it once, so that keys reach it.
    void Open()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so Say would go on
        // typing.
        ASSERT_EQ(SetPanelState(PANEL_CHAT, PANEL_OPEN, 0), 1u);
        // Until the first draw Enter is not taken by the line, so Say could not send without this.
        ChatDraw();
    }
    static void Type(const std::string& s)
    {
        // The unsigned type keeps bytes above 0x7F from being sign-extended into a huge character
        // code.
        for (unsigned char c : s)
            Send(WM_CHAR, c);
    }
    // Opens, types and presses Enter.
    void Say(const std::string& s)
    {
        Open();
        Type(s);
        Send(WM_CHAR, 13);
    }
};

TEST_F(ChatLine, TheOpeningKeyIsNotTyped)
{
    ASSERT_EQ(SetPanelState(PANEL_CHAT, PANEL_OPEN, 0), 1u);
    // The Enter that opens the panel also arrives as a character. Before the first draw it is
    // passed on, or the line would close at once; other keys are already kept.
    EXPECT_FALSE(Send(WM_CHAR, 13)) << "the opening key was taken";
    EXPECT_TRUE(Send(WM_CHAR, 'y')) << "a key typed before the first draw was lost";
    ChatDraw();
    EXPECT_TRUE(Send(WM_CHAR, 'z'));
    EXPECT_EQ(sUtf8(ChatGetLine()), "yz");
    Send(WM_CHAR, 8);
    Send(WM_CHAR, 8);
    // One backspace more than there are characters: on an empty line it must leave the count at 0
    // and not wrap around.
    Send(WM_CHAR, 8);
    EXPECT_EQ(ChatTypedCount(), 0u);
    // Escape closes the line and drops its text without sending.
    Send(WM_CHAR, 27);
    EXPECT_EQ(GetPanelState(PANEL_CHAT), 0u);
    EXPECT_TRUE(sSent.empty());
}

TEST_F(ChatLine, TypingStopsAtThreeWrappedLines)
{
    Open();
    Type(std::string(300, 'w'));
    const std::size_t kept = UnicodeLength(ChatGetLine());
    // How many letters fit depends on the font's widths, so the test checks a range and then that
    // count, typed text and sent text agree.
    EXPECT_GT(kept, 20u);
    EXPECT_LT(kept, 300u);
    EXPECT_EQ(ChatTypedCount(), kept);
    Send(WM_CHAR, 13);
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(sSent[0].text, std::string(kept, 'w'));
    // Refused characters and a line at its bound.
    Open();
    // Control characters, 0x7F among them, are not added to the line.
    Send(WM_CHAR, 0x01);
    Send(WM_CHAR, 0x7F);
    EXPECT_EQ(ChatTypedCount(), 0u);
}

TEST_F(ChatLine, EnterByGameTypeAndPrefix)
{
    RosterAddPlayer(5, 0, "Bram", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    // Plain text goes as id 0x15 type 1, a leading "!" as id 0x14 type 0, and a whisper as type 2
    // with a target. A prefix without text after it, such as "!" or "@Bram", stays plain text, and
    // in game type 0 the whisper forms do too. "/w bram" takes the roster's spelling "Bram". The
    // player count is held to 1..8: 20 becomes 8 and no number becomes 1.
    struct Case
    {
        int gameType;
        const char* typed;
        int id, type;
        const char* text;
        const char* target;
    } cases[] = {
        {2, "hello there", 0x15, 1, "hello there", ""},
        {2, "   padded", 0x15, 1, "padded", ""},
        {2, "!shout", 0x14, 0, "shout", ""},
        {0, "!shout", 0x14, 0, "shout", ""},
        {2, "!", 0x15, 1, "!", ""},
        {2, "@Bram hi you", 0x15, 2, "hi you", "Bram"},
        {2, "@Bram", 0x15, 1, "@Bram", ""},
        {0, "@Bram hi", 0x15, 1, "@Bram hi", ""},
        {0, "/msg Bram hi", 0x15, 1, "/msg Bram hi", ""},
        {2, "/msg Bram hi there", 0x15, 2, "hi there", "Bram"},
        {2, "/w bram hi", 0x15, 2, "hi", "Bram"},
        {0, "/players 20", 0x15, 1, "players set to 8", ""},
        {0, "/players", 0x15, 1, "players set to 1", ""},
        {0, "/PLAYERS 3", 0x15, 1, "players set to 3", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        sSent.clear();
        SetGameType(c.gameType);
        Say(c.typed);
        EXPECT_EQ(GetPanelState(PANEL_CHAT), 0u);
        // Has to stop the test on failure, since the lines below read sSent[0].
        ASSERT_EQ(sSent.size(), 1u);
        EXPECT_EQ(sSent[0].id, c.id);
        EXPECT_EQ(sSent[0].type, c.type);
        EXPECT_EQ(sSent[0].text, c.text);
        EXPECT_EQ(sSent[0].target, c.target);
    }
    // Game type 2 (a joined game) does not set the server's count; the hosted ones did.
    sMinPlayers = 0;
    // The last case above set the server's count to 3, so only after clearing it does a 0 show
    // that the joined game left it alone.
    sSent.clear();
    SetGameType(2);
    Say("/players 4");
    EXPECT_EQ(sMinPlayers, 0u);
    EXPECT_TRUE(sSent.empty()) << "a command for the online service";
    SetGameType(0);
    Say("/players 4");
    EXPECT_EQ(sMinPlayers, 4u);
}

// "/nopickup" turns the hover search's item skip on and off, in any case, and sends nothing.
TEST_F(ChatLine, NoPickupTogglesTheHoverSearchsItemSkip)
{
    // SetUp does not reset this flag, so the test starts from a known state; the two toggles leave
    // it off again.
    SelectSetNoPickup(false);
    Say("/nopickup");
    EXPECT_TRUE(SelectGetNoPickup());
    Say("/NoPickup");
    EXPECT_FALSE(SelectGetNoPickup());
    EXPECT_TRUE(sSent.empty());
    EXPECT_EQ(GetPanelState(PANEL_CHAT), 0u);
}

TEST_F(ChatLine, EmptyLinesSendNothing)
{
    for (const char* typed : {"", "    "})
    {
        Say(typed);
        EXPECT_EQ(GetPanelState(PANEL_CHAT), 0u);
    }
    EXPECT_TRUE(sSent.empty());
    // Nothing entered the history either.
    Open();
    // Key 0x26 is Up. Had an empty line been stored, it would look the same here as no history,
    // but spaces would show.
    Press(0x26);
    EXPECT_EQ(sUtf8(ChatGetLine()), "");
}

TEST_F(ChatLine, HistoryKeys)
{
    for (const char* s : {"one", "two", "three"})
        Say(s);
    Open();
    std::vector<std::string> shown;
    // Four presses over three entries: with fewer than eight stored, Up stops at the oldest, so
    // "one" comes twice.
    for (int i = 0; i < 4; ++i)
    {
        Press(0x26);
        shown.push_back(sUtf8(ChatGetLine()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"three", "two", "one", "one"}));
    // The typed count follows the recalled text, here the three letters of "one", so that editing
    // can go on from its end.
    EXPECT_EQ(ChatTypedCount(), 3u);
    // Back to the newest, then Down stays on it.
    Press(0x28);
    Press(0x28);
    Press(0x28);
    EXPECT_EQ(sUtf8(ChatGetLine()), "three");
    Press(0x28);
    EXPECT_EQ(sUtf8(ChatGetLine()), "three");
    // A repeat is ignored.
    Send(WM_KEYDOWN, 0x26, 1 << 30);
    // Bit 30 of lParam says the key was already down. Had this Up been obeyed, the line would show
    // "two".
    EXPECT_EQ(sUtf8(ChatGetLine()), "three");
    // Closes the line so that the loop's Say opens it anew.
    Send(WM_CHAR, 27);

    // With eight entries and more the cursor wraps over all of them.
    for (int i = 0; i < 10; ++i)
        Say("m" + std::to_string(i));
    Open();
    shown.clear();
    // Of the ten lines the history keeps the last eight, m2 to m9. Eight presses reach m2 and the
    // ninth wraps round to m9, unlike the short history above.
    for (int i = 0; i < 9; ++i)
    {
        Press(0x26);
        shown.push_back(sUtf8(ChatGetLine()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"m9", "m8", "m7", "m6", "m5", "m4", "m3", "m2", "m9"}));
}

TEST_F(ChatLine, InlineCompositionThenBackspace)
{
    Open();
    Type("ab");
    // A composition longer than the line is left: the append is bounded, and the count follows.
    std::u16string longText(400, u'x');
    // The flag marks finished text, which is appended to the line; 2 typed letters and 400 more
    // must be cut to leave room for the terminator.
    ChatOnTextInput(longText.c_str(), true, {0, 0});
    EXPECT_EQ(UnicodeLength(ChatGetLine()), CHAT_LINE_SIZE - 1);
    EXPECT_EQ(ChatTypedCount(), CHAT_LINE_SIZE - 1);
    // The number of backspaces has to be at least CHAT_LINE_SIZE - 1 for the line to end up empty.
    for (int i = 0; i < 300; ++i)
        Send(WM_CHAR, 8);
    EXPECT_EQ(ChatTypedCount(), 0u);
    EXPECT_EQ(sUtf8(ChatGetLine()), "");
    // Text being composed: three coloured parts around the converted segment.
    ChatOnTextInput(u"abcd", false, {1, 3});
    const UChar e = ColorEscape();
    // The segment {1, 3} excludes its end: "a" in colour 4, "bc" in colour 1, "d" in colour 4
    // again.
    const UChar expected[] = {e, 'c', '4', 'a', e, 'c', '1', 'b', 'c', e, 'c', '4', 'd', 0};
    EXPECT_EQ(UnicodeCompare(ChatGetComposition(), expected), 0);
    // A segment outside the text and a null text must both be tolerated; the count of 1 below
    // shows that neither added to the line.
    ChatOnTextInput(u"abcd", false, {-5, 900});
    ChatOnTextInput(nullptr, true, {0, 0});
    ChatOnTextInput(u"\u65E5", true, {0, 0});
    EXPECT_EQ(ChatTypedCount(), 1u);
    // Finished text also clears the composition shown so far.
    EXPECT_EQ(ChatGetComposition()[0], 0);
}

TEST_F(ChatLine, ClickOnTheControlPanelCloses)
{
    Open();
    // The control panel takes the bottom 48 rows of 480, so y 431 is just above it and 432 is its
    // first row. Both clicks return false, so the one that closes the line is still passed on.
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, MAKELPARAM(300, 480 - 49)));
    EXPECT_EQ(GetPanelState(PANEL_CHAT), 1u);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, MAKELPARAM(300, 480 - 48)));
    EXPECT_EQ(GetPanelState(PANEL_CHAT), 0u);
}

// Adds the ignore list to the chat fixture. The pointer comes from IgnoreListGetInstance and is
// not freed here.
class TypedCommands : public ChatLine
{
  protected:
    void SetUp() override
    {
        ChatLine::SetUp();
        ignore_ = IgnoreListGetInstance();
        ASSERT_NE(ignore_, nullptr);
        ignore_->SetPersistentIgnore(1);
    }
    ChatIgnoreList* ignore_ = nullptr;
};

TEST_F(TypedCommands, IgnoreListCommandsAnyCase)
{
    // Commands and names match in any case, while the notice repeats the name as it was typed:
    // "bram" below, though "Bram" was ignored.
    Say("/IGNORE Bram");
    EXPECT_TRUE(ignore_->IsIgnored("Bram"));
    EXPECT_EQ(sNewestLine(), "<VossgardNet>: Bram is now ignored.");
    EXPECT_EQ(TextTopAt(TextTopCount() - 1)->colour, 3u);
    Say("/unsquelch bram");
    EXPECT_FALSE(ignore_->IsIgnored("Bram"));
    EXPECT_EQ(sNewestLine(), "<VossgardNet>: bram is no longer ignored.");
    Say("/unignore Nobody");
    EXPECT_EQ(sNewestLine(), "<VossgardNet>: Nobody was not being ignored.");
    Say("/filtermsg rude");
    // The filter word matches inside a longer text.
    EXPECT_TRUE(ignore_->IsFiltered("so rude"));
    // No space after the word: not the command, so the online service gets it.
    Say("/ignoreBram");
    EXPECT_FALSE(ignore_->IsIgnored("Bram"));
    // The whole line goes out with its slash. It is the single entry, which also shows that the
    // commands above were handled locally.
    EXPECT_EQ(sService, (std::vector<std::string>{"/ignoreBram"}));
    EXPECT_TRUE(sSent.empty());
}

TEST_F(TypedCommands, WhisperAndHelpUsage)
{
    RosterAddPlayer(5, 0, "Bram", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    const std::string usage = "<VossgardNet>: Correct usage is: ";
    // A whisper without a message, or with a name of 16 characters, gets the usage notice with the
    // command word as typed. A well-formed whisper to a name not on the roster goes to the service
    // unchanged, as do unknown commands. "/help" is passed on only without arguments.
    struct Case
    {
        const char* typed;
        const char* notice; // "" for none
        const char* service;
    } cases[] = {
        {"/w Bram", "/w (name) (message)", ""},
        {"/whisper", "/whisper (name) (message)", ""},
        {"/w Bramwellington16 hi", "/w (name) (message)", ""},
        {"/w Someone hi", "", "/w Someone hi"},
        {"/help", "", "/help"},
        {"/help me", "/help", ""},
        {"/? now", "/?", ""},
        {"/unknown thing", "", "/unknown thing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Old notices and commands are dropped for each case, so an expected "" really means that
        // this line caused none.
        TextFreeAllMessages();
        sService.clear();
        Say(c.typed);
        EXPECT_EQ(sNewestLine(), *c.notice ? usage + c.notice : "");
        EXPECT_EQ(sService.empty() ? "" : sService[0], c.service);
    }
    EXPECT_TRUE(sSent.empty());
    // "@" with a 16-character or a 49-character name is refused the same way, never cut.
    for (int length : {16, 49})
    {
        TextFreeAllMessages();
        Say("@" + std::string(static_cast<std::size_t>(length), 'B') + " hi");
        EXPECT_EQ(sNewestLine(), usage + "@ (name) (message)");
        Say("/w " + std::string(static_cast<std::size_t>(length), 'B') + " hi");
        EXPECT_EQ(sNewestLine(), usage + "/w (name) (message)");
    }
    EXPECT_TRUE(sSent.empty());
    // Fifteen characters fit the target field.
    Say("@" + std::string(15, 'B') + " hi");
    ASSERT_EQ(sSent.size(), 1u);
    // This name is not on the roster either, yet "@" sends it as a chat record, whereas "/w
    // Someone hi" above went to the service.
    EXPECT_EQ(sSent[0].target, std::string(15, 'B'));
}
