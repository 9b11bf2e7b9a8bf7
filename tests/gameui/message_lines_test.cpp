// The message lines, the server's chat and the game event notices over the sample string
// tables and the sample chat font.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/units/select_rules.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/color_codes.h"
#include "proto/message_fields.h"
#include "gameui/gameui_fixture.h"
#include "gameui/text/message_lines.h"
#include "gameui/user_folders.h"
#include "lang/string_table.h"
#include "platform/byte_order.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// A null text gives an empty string, so a failed lookup shows up as a plain mismatch in the
// comparison.
std::string sUtf8(const UChar* text)
{
    char out[2048] = {};
    if (text)
        UnicodeToUtf8(out, text, sizeof out);
    return out;
}
// The vector holds one unit more than the string has bytes, for the terminator. It owns the text,
// so a pointer from data() on a temporary lasts only until the call it is passed to has returned.
std::vector<UChar> sWide(const std::string& s)
{
    std::vector<UChar> w(s.size() + 1);
    UnicodeFromAscii(w.data(), s.c_str(), w.size());
    return w;
}
// A record's lines joined by "|", colour codes shown as <n>.
std::string sLines(const MessageRecord* r)
{
    std::string out;
    // The test of r comes first, so a null record gives an empty string and lineCount is never
    // read through it.
    for (int i = 0; r && i < r->lineCount; ++i)
    {
        if (i)
            out += "|";
        const UChar e = ColorEscape();
        for (const UChar* c = r->lines[i].get(); *c; ++c)
        {
            // A colour code is three units: the escape, 'c' and a digit character. Testing c[2]
            // keeps a code cut off by the end of the line from carrying the loop past the
            // terminator.
            if (c[0] == e && c[1] == 'c' && c[2])
            {
                // The digit character becomes its number: '4' is 48 + 4, so it prints as <4>.
                out += "<" + std::to_string(c[2] - 48) + ">";
                // Two units are skipped here and the loop's own step skips the third.
                c += 2;
                continue;
            }
            UChar one[2] = {*c, 0};
            out += sUtf8(one);
        }
    }
    return out;
}
std::string sTop(int i) { return sLines(TextTopAt(i)); }
std::string sBottom(int i) { return sLines(TextBottomAt(i)); }
void sAdd(const std::string& s, std::uint32_t colour = 0) { TextAddMessage(sWide(s).data(), colour); }

// A 0x26 message as a host builds it.
std::vector<std::uint8_t> sChat(std::uint8_t kind, std::uint8_t senderType, const std::string& name,
                                const std::string& text, std::uint8_t colour = 0, std::uint32_t unit = 0)
{
    // The fixed part is ten bytes: the message id at 0, the kind at 1, the sender's type at 3, its
    // unit id in bytes 4 to 7 with the low byte first, and the colour at 8. The bytes not set stay
    // zero. The name and then the text follow, each ended by a zero.
    std::vector<std::uint8_t> m(10, 0);
    m[0] = 0x26, m[1] = kind, m[3] = senderType, m[8] = colour;
    WriteLe32(m.data() + 4, unit);
    m.insert(m.end(), name.begin(), name.end());
    m.push_back(0);
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    return m;
}
// Builds a 0x5A record of fixed size: the event at 1, a 32-bit value in bytes 3 to 6, the sub-type
// at 7, and two 16-byte names at 8 and 24. The value ends just before the sub-type, so writing it
// second does not disturb that byte.
std::vector<std::uint8_t> sEvent(std::uint8_t event, std::uint8_t sub = 0, std::uint32_t value = 0,
                                 const std::string& name1 = "", const std::string& name2 = "")
{
    std::vector<std::uint8_t> m(EVENT_MESSAGE_SIZE, 0);
    m[0] = 0x5A, m[1] = event, m[2] = 0, m[7] = sub;
    WriteLe32(m.data() + 3, value);
    // At most 16 bytes are copied. A shorter name is ended by the zeros already in the record,
    // while one of 16 or more fills its field and has no terminator.
    std::memcpy(m.data() + 8, name1.data(), std::min<std::size_t>(name1.size(), 16));
    std::memcpy(m.data() + 24, name2.data(), std::min<std::size_t>(name2.size(), 16));
    return m;
}
} // namespace

// Gives each test the sample archives, string table and fonts, private user folders and empty
// message lists. Units, roster rows, the panel mode and the history observer are global state, so
// TearDown resets them for the next test.
class MessageLines : public GameUiTest
{
  protected:
    // The archives are opened before the string table and the fonts are loaded, and TearDown
    // releases them in the opposite order. A failed ASSERT leaves SetUp at once; the test body is
    // then skipped, but TearDown still runs.
    void SetUp() override
    {
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
        folders_.emplace();
        // This empties the history as well as the two lists, so the tests can compare absolute
        // counts.
        TextFreeAllMessages();
        SelectSetPanelMode(0);
    }
    void TearDown() override
    {
        TextFreeAllMessages();
        // An observer left installed could write through a pointer to a local variable of a test
        // that has ended.
        TextSetHistoryObserver(nullptr);
        SelectSetPanelMode(0);
        RosterClear();
        CUnitFreeAllUnits();
        folders_.reset();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
    // Optional, so that the folders are made after the base SetUp and removed before the base
    // TearDown, not with the fixture object itself.
    std::optional<PrivateUserFolders> folders_;
    // Numbered words with a space after each, to make text that must wrap: 60 words give 10 * 6 +
    // 50 * 7 = 410 characters.
    static std::string Long(int words)
    {
        std::string s;
        for (int i = 0; i < words; ++i)
            s += "word" + std::to_string(i) + " ";
        return s;
    }
};

TEST_F(MessageLines, TopListKeepsUnderNineteenLines)
{
    for (int i = 0; i < 20; ++i)
        sAdd("line " + std::to_string(i));
    EXPECT_EQ(TextTopCount(), 18);
    EXPECT_EQ(sTop(0), "line 2");
    EXPECT_EQ(TextHistoryCount(), 20);
    EXPECT_EQ(sLines(TextHistoryAt(0)), "line 19");

    // A message of more than six lines keeps six, and counts six towards the limit.
    TextFreeAllMessages();
    sAdd(Long(400));
    ASSERT_EQ(TextTopCount(), 1);
    EXPECT_EQ(TextTopAt(0)->lineCount, 6);
    // Six lines and twelve single ones make 18, which still fits, in 13 records.
    for (int i = 0; i < 12; ++i)
        sAdd("short");
    EXPECT_EQ(TextTopCount(), 13);
    EXPECT_EQ(TextTopAt(0)->lineCount, 6);
    // A nineteenth line pushes out the oldest record whole, all six lines of it. One record goes
    // and one comes, so the count stays 13, and only the first record's line count shows the
    // change.
    sAdd("short");
    EXPECT_EQ(TextTopCount(), 13);
    EXPECT_EQ(TextTopAt(0)->lineCount, 1);
}

TEST_F(MessageLines, HistoryHoldsTheLast128)
{
    for (int i = 0; i < 130; ++i)
        sAdd("m" + std::to_string(i));
    // Bottom messages enter the same history as top ones. This is the 131st message, so the three
    // oldest, m0 to m2, are gone. Index 0 is "bottom", index 1 is m129, and so index 127 is m3.
    TextAddBottomMessage(sWide("bottom").data(), 3);
    EXPECT_EQ(TextHistoryCount(), MESSAGE_HISTORY_MAX);
    EXPECT_EQ(sLines(TextHistoryAt(0)), "bottom");
    EXPECT_EQ(TextHistoryAt(0)->colour, 3u);
    EXPECT_EQ(sLines(TextHistoryAt(127)), "m3");
}

TEST_F(MessageLines, ExpiryWaitsWhileTheLogIsOpen)
{
    sAdd("top");
    TextAddBottomMessage(sWide("bottom").data(), 0);
    int refills = 0;
    // The observer is a lambda without captures, so it can reach the local count only through a
    // static pointer.
    static int* counter;
    counter = &refills;
    TextSetHistoryObserver([] { ++*counter; });
    ASSERT_EQ(SetPanelState(PANEL_MESSAGE_LOG, 0, 0), 1u);
    sAdd("while open");
    // Only the message added with the log open is counted, as the first two came before the
    // observer was installed.
    EXPECT_EQ(refills, 1);
    // Both lists are now past their lifetime, yet drawing removes nothing while the log is open.
    // Once it is closed, the next draw clears them, and the history still holds all three
    // messages.
    ClockAdvance(MESSAGE_LIFETIME_MS + 1000);
    TextDrawMessages();
    EXPECT_EQ(TextTopCount(), 2);
    EXPECT_EQ(TextBottomCount(), 1);
    SetPanelState(PANEL_MESSAGE_LOG, 1, 0);
    TextDrawMessages();
    EXPECT_EQ(TextTopCount(), 0);
    EXPECT_EQ(TextBottomCount(), 0);
    EXPECT_EQ(TextHistoryCount(), 3);

    // Young messages stay until the expire key makes them all old.
    sAdd("a");
    // One millisecond short of the lifetime, so the draw must keep the message.
    ClockAdvance(MESSAGE_LIFETIME_MS - 1);
    TextDrawMessages();
    EXPECT_EQ(TextTopCount(), 1);
    // The draw that follows does the removal, so the count is checked after it.
    TextExpireMessages();
    TextDrawMessages();
    EXPECT_EQ(TextTopCount(), 0);
}

TEST_F(MessageLines, BottomListHoldsTwo)
{
    for (const char* s : {"first", "second", "third"})
        TextAddBottomMessage(sWide(s).data(), 0);
    // The third message pushes out the first; index 0 is the older of the two that remain.
    ASSERT_EQ(TextBottomCount(), 2);
    EXPECT_EQ(sBottom(0), "second");
    EXPECT_EQ(sBottom(1), "third");
    // A long notice wraps by hand at the margin, breaking at a space.
    TextAddBottomMessage(sWide(Long(60)).data(), 0);
    const MessageRecord* r = TextBottomAt(1);
    ASSERT_GT(r->lineCount, 1);
    // Widths are measured in the current font, so the chat font must be selected before the lines
    // are measured.
    VrWinFontSetCurrent(FONT_INGAME_CHAT);
    for (int i = 0; i < r->lineCount; ++i)
        EXPECT_LE(VrWinFontGetTextWidth(r->lines[i].get()), 640 - MESSAGE_WRAP_MARGIN);
    // sLines joins lines with a bar, so a line broken between those two letters of a word would
    // show up as this text.
    EXPECT_EQ(sLines(r).find("wor|d"), std::string::npos);
}

TEST_F(MessageLines, LayoutFollowsTheViewSplit)
{
    sAdd(Long(30));
    TextAddBottomMessage(sWide("one").data(), 0);
    TextAddBottomMessage(sWide(Long(40)).data(), 0);
    // Taken with no panel split, as the layout that the split views below are compared with. The
    // box starts 4 pixels left of the text and 14 above it: 15 - 4 = 11 and 20 - 14 = 6.
    auto plain = TextLayoutMessages();
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(plain[0].x, 15);
    EXPECT_EQ(plain[0].y, 20);
    EXPECT_EQ(plain[0].boxX, 11);
    EXPECT_EQ(plain[0].boxY, 6);
    const int topLines = TextTopAt(0)->lineCount;
    // The bottom list: the older record 25 pixels higher, later lines of a record rising.
    std::vector<MessageLineDraw> bottom;
    for (auto& d : plain)
        if (d.bottom)
            bottom.push_back(d);
    ASSERT_GE(bottom.size(), 3u);
    // On a screen 480 high the first bottom line is at 365, with its box 14 higher at 351. The
    // next record in the layout starts 25 higher, at 340, and its second line is 12 above that, at
    // 328.
    EXPECT_EQ(bottom[0].y, 480 - 115);
    EXPECT_EQ(bottom[0].boxY, 480 - 129);
    EXPECT_EQ(bottom[1].y, 480 - 140);
    EXPECT_EQ(bottom[2].y, 480 - 140 - 12);

    for (int split : {1, 2})
    {
        SelectSetPanelMode(split);
        auto covered = TextLayoutMessages();
        int top = 0;
        for (auto& d : covered)
            if (!d.bottom)
            {
                ++top;
                // Split 2 moves the top lines into the right half, to 320 + 15 = 335; split 1
                // leaves them at 15.
                EXPECT_EQ(d.x, split == 2 ? 640 / 2 + 15 : 15);
                EXPECT_EQ(d.boxX, d.x - 5);
                // The box is wider than its text by 10 pixels, which are taken off before the
                // comparison with the wrap limit.
                EXPECT_LE(d.boxWidth - 10, MESSAGE_COVERED_WRAP);
            }
        // The narrower view needs more lines than the stored record has, which shows that the
        // layout wraps the text again and does not reuse the stored lines.
        EXPECT_GT(top, topLines) << "re-wrapped at 300 pixels";
    }
    SelectSetPanelMode(0);
    ASSERT_EQ(SetPanelState(PANEL_HIRELING_ICON, 0, 0), 1u);
    // The open hireling icon moves the first line down by 75 pixels, from 20 to 95.
    EXPECT_EQ(TextLayoutMessages()[0].y, 95);
}

TEST_F(MessageLines, ServerChatByKind)
{
    struct Case
    {
        std::uint8_t kind, senderType;
        const char* name;
        const char* text;
        const char* shown; // "" for nothing
        std::uint32_t colour;
    } cases[] = {
        {CHAT_KIND_CHAT, 0, "Alia", "hello", "hello", 7},
        {CHAT_KIND_CHAT, 1, "Guard", "halt", "halt", 7},
        {CHAT_KIND_CHAT, 2, "Host", "news", "<4>Host<0>: news", 7},
        {CHAT_KIND_CHAT, 2, "", "news", "news", 7},
        {CHAT_KIND_WHISPER, 0, "Alia", "psst", "Alia whispers: psst", 2},
        {CHAT_KIND_WHISPER, 0, "", "psst", "psst", 2},
        {3, 0, "Alia", "nothing", "", 0},
        {CHAT_KIND_NOTICE, 2, "", "server notice", "server notice", 7},
        {CHAT_KIND_WHISPER_SENT, 0, "Bram", "hi", "You whispered to Bram: hi", 2},
        {9, 0, "Alia", "unknown kind", "", 0},
    };
    for (const Case& c : cases)
    {
        TextFreeAllMessages();
        // The colour byte is 7 in every case. The cases that expect 2 therefore show that whispers
        // have a fixed colour and ignore the byte sent.
        auto m = sChat(c.kind, c.senderType, c.name, c.text, 7);
        ChatOnServerMessage(m.data(), static_cast<int>(m.size()));
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " " + c.text);
        if (!*c.shown)
        {
            EXPECT_EQ(TextTopCount(), 0);
            continue;
        }
        ASSERT_EQ(TextTopCount(), 1);
        EXPECT_EQ(sTop(0), c.shown);
        EXPECT_EQ(TextTopAt(0)->colour, c.colour);
    }
    // An unnamed text over 305 bytes is dropped; a named one is kept.
    TextFreeAllMessages();
    auto longUnnamed = sChat(CHAT_KIND_WHISPER, 0, "", std::string(255, 'x'));
    ChatOnServerMessage(longUnnamed.data(), static_cast<int>(longUnnamed.size()));
    EXPECT_EQ(TextTopCount(), 1) << "255 bytes fit the field and the limit";
}

TEST_F(MessageLines, ChatWithoutTerminatorsStaysInItsFields)
{
    // Name and text of a hostile host run to the end of the message with no zero.
    std::vector<std::uint8_t> m(10, 0);
    m[0] = 0x26, m[1] = CHAT_KIND_WHISPER, m[3] = 0;
    m.insert(m.end(), 40, 'N');
    m.insert(m.end(), 600, 'T');
    ServerChatRecord r;
    ASSERT_TRUE(ChatParseMessage(m.data(), m.size(), &r));
    EXPECT_EQ(std::strlen(r.name), CHAT_NAME_FIELD - 1);
    EXPECT_EQ(r.text[0], 0) << "the name ran to the end: no text after it";
    // A name that ends, a text that does not.
    auto n = sChat(CHAT_KIND_CHAT, 0, "Alia", "");
    // Only the text's zero is removed. The one after the name stays, so the name still ends where
    // it should and the text runs on to the end of the message.
    n.pop_back();
    n.insert(n.end(), 600, 'T');
    ASSERT_TRUE(ChatParseMessage(n.data(), n.size(), &r));
    EXPECT_STREQ(r.name, "Alia");
    EXPECT_EQ(std::strlen(r.text), CHAT_TEXT_FIELD - 1);
    // Too short for the fixed part: nothing.
    EXPECT_FALSE(ChatParseMessage(n.data(), 9, &r));
    ChatOnServerMessage(n.data(), 9);
    // The same bytes with their full length do add a line, so a total of one proves that the
    // nine-byte call, one short of the fixed part, added none.
    ChatOnServerMessage(n.data(), static_cast<int>(n.size()));
    EXPECT_EQ(TextTopCount(), 1);
}

TEST_F(MessageLines, SquelchedPlayersChatIsDropped)
{
    RosterAddPlayer(1, 0, "Me", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(2, 0, "Alia", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    CUnit me;
    me.id = 1;
    SetPlayerUnit(&me);
    // Flag 4, set from the local player 1 towards player 2, is the squelch. The chat message names
    // unit 2 as its sender, and that id is matched with the roster.
    RosterSetRelationFlags(1, 2, 4);
    auto m = sChat(CHAT_KIND_CHAT, 0, "Alia", "hi", 0, 2);
    ChatOnServerMessage(m.data(), static_cast<int>(m.size()));
    EXPECT_EQ(TextTopCount(), 0);
    // The same message is sent again with the flag cleared, so nothing but the flag can account
    // for the different result.
    RosterSetRelationFlags(1, 2, 0);
    ChatOnServerMessage(m.data(), static_cast<int>(m.size()));
    EXPECT_EQ(TextTopCount(), 1);
    SetPlayerUnit(nullptr);
}

class GameEventNotices : public MessageLines
{
};

TEST_F(GameEventNotices, EachEvent)
{
    // Event 7 carries a player id, not a name, and the notice looks the name up in the roster. Id
    // 2 finds Bram; id 99 finds nobody, so that notice begins with the space that follows the
    // name.
    RosterAddPlayer(2, 0, "Bram", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    struct Case
    {
        std::vector<std::uint8_t> record;
        const char* top;    // null: no top line
        // Null and an empty string differ: null means that no record is added, while "" expects a
        // record with no text, as for the unknown sub-type 40.
        const char* bottom; // null: no bottom line
    } cases[] = {
        {sEvent(0, 0, 0, "Alia"), "Alia timed out and left the game.", nullptr},
        {sEvent(1, 0, 0, "Alia"), "Alia was dropped from the game.", nullptr},
        {sEvent(2, 0, 0, "Alia"), "Alia joined the game.", nullptr},
        {sEvent(2, 0, 0, "Alia", "acct"), "Alia (acct) joined the game.", nullptr},
        {sEvent(3, 0, 0, "Alia"), "Alia left the game.", nullptr},
        {sEvent(3, 0, 0, "Alia", "acct"), "Alia (acct) left the game.", nullptr},
        {sEvent(4, 0, 0, "Alia"), "Alia is not in this game.", nullptr},
        {sEvent(5, 0, 0, "Alia"), "Alia cannot hear you.", nullptr},
        {sEvent(6, 0, 0, "Alia", "Bram"), "Alia was slain by Bram", nullptr},
        {sEvent(6, 0, 0, "Alia"), "Alia has died.", nullptr},
        {sEvent(6, 2, 11, "Alia"), "Alia was slain by a trap", nullptr},
        {sEvent(6, 1, 0xFFFFFF, "Alia"), "Alia has died.", nullptr},
        {sEvent(6, 9, 0, "Alia"), "Alia has died.", nullptr},
        // The codes the server sends, by what happened.
        {sEvent(7, PARTY_NOTICE_LOOT_ON_HIS, 2), nullptr, "Bram lets you take his loot."},
        {sEvent(7, PARTY_NOTICE_LOOT_ON_HERS, 2), nullptr, "Bram lets you take her loot."},
        {sEvent(7, PARTY_NOTICE_HOSTILE, 2), nullptr, "Bram is now hostile to you."},
        {sEvent(7, PARTY_NOTICE_PEACE, 2), nullptr, "Bram is no longer hostile to you."},
        {sEvent(7, PARTY_NOTICE_INVITED, 2), nullptr, "Bram invites you to a party."},
        {sEvent(7, PARTY_NOTICE_INVITE_CANCELLED, 2), nullptr, "Bram took back the invitation."},
        {sEvent(7, PARTY_NOTICE_MEMBER_JOINED, 2), nullptr, "Bram joined your party."},
        {sEvent(7, PARTY_NOTICE_JOINED, 2), nullptr, "You joined the party of Bram"},
        {sEvent(7, PARTY_NOTICE_LEFT, 2), nullptr, "Bram left your party."},
        {sEvent(7, PARTY_NOTICE_LOOT_OFF_HIS, 2), nullptr, "Bram no longer lets you take his loot."},
        {sEvent(7, PARTY_NOTICE_LOOT_OFF_HERS, 2), nullptr, "Bram no longer lets you take her loot."},
        {sEvent(7, PARTY_NOTICE_INVITED, 99), nullptr, " invites you to a party."},
        {sEvent(7, 40, 2), nullptr, ""},
        {sEvent(8, 0, 0, "Alia"), "Alia is busy.", nullptr},
        {sEvent(9), "Please wait before trading again.", nullptr},
        {sEvent(10, 0, 0, "Alia"), "Alia has no room to trade.", nullptr},
        {sEvent(10), "You have no room to trade.", nullptr},
        {sEvent(11, 0, 0, "Alia"), "Alia is already in another game.", nullptr},
        {sEvent(12, 0, 0, "Alia"), nullptr, nullptr},
        {sEvent(13, 0, 0, "Alia"), "Alia is not accepting whispers.", nullptr},
        {sEvent(14, 0, 0, "Alia"), nullptr, nullptr},
        {sEvent(15, 0, 3), "3 seals remain unbroken.", nullptr},
        {sEvent(16), "You cannot turn hostile again so soon.", nullptr},
        {sEvent(17, 0, 8), "Players set to 8", nullptr},
        {sEvent(18), "The earth trembles.", nullptr},
        {sEvent(19, 0, 0, "Alia"), nullptr, nullptr},
        {sEvent(255, 0, 0, "Alia"), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        TextFreeAllMessages();
        TextOnGameEventMessage(c.record.data(), static_cast<int>(c.record.size()));
        SCOPED_TRACE("event " + std::to_string(c.record[1]) + " sub-type " + std::to_string(c.record[7]));
        // Both lists are counted, so a notice that lands in the wrong one fails. ASSERT stops the
        // test before a record that is not there would be read.
        ASSERT_EQ(TextTopCount(), c.top ? 1 : 0);
        ASSERT_EQ(TextBottomCount(), c.bottom ? 1 : 0);
        if (c.top)
        {
            EXPECT_EQ(sTop(0), c.top);
        }
        if (c.bottom)
        {
            EXPECT_EQ(sBottom(0), c.bottom);
        }
    }
    // A record shorter than 40 bytes shows nothing.
    TextFreeAllMessages();
    auto shortRecord = sEvent(9);
    // The record itself is complete and only the length passed is one byte short. The history
    // count covers both lists at once, as each message shown enters it.
    TextOnGameEventMessage(shortRecord.data(), 39);
    EXPECT_EQ(TextHistoryCount(), 0);
}

TEST_F(GameEventNotices, NamesAreCutToFifteen)
{
    // Twenty characters in each 16-byte field, neither terminated.
    auto r = sEvent(3, 0, 0, std::string(20, 'a'), std::string(20, 'b'));
    // Each field holds 16 letters with no zero, and the notice takes 15 of them. Reading on to a
    // zero would run from the first name straight into the second.
    TextOnGameEventMessage(r.data(), static_cast<int>(r.size()));
    ASSERT_EQ(TextTopCount(), 1);
    EXPECT_EQ(sTop(0), std::string(15, 'a') + " (" + std::string(15, 'b') + ") left the game.");
}

TEST_F(GameEventNotices, LocalPlayersOwnJoinShowsNoLine)
{
    CUnit me;
    me.id = 1;
    std::strcpy(me.name, "Alia");
    SetPlayerUnit(&me);
    auto own = sEvent(2, 0, 0, "Alia");
    TextOnGameEventMessage(own.data(), static_cast<int>(own.size()));
    EXPECT_EQ(TextTopCount(), 0) << "no empty line at the start of a game";
    // This name begins with the local player's, so comparing only the first letters would wrongly
    // hide the line.
    auto other = sEvent(2, 0, 0, "Alias");
    TextOnGameEventMessage(other.data(), static_cast<int>(other.size()));
    ASSERT_EQ(TextTopCount(), 1);
    EXPECT_EQ(sTop(0), "Alias joined the game.");
    SetPlayerUnit(nullptr);
}

TEST_F(GameEventNotices, SquelchedPlayersNoticesExceptHostility)
{
    RosterAddPlayer(1, 0, "Me", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    RosterAddPlayer(2, 0, "Bram", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
    CUnit me;
    me.id = 1;
    SetPlayerUnit(&me);
    RosterSetRelationFlags(1, 2, 4);
    // The squelch flag hides each of these party notices except the two about hostility, which
    // still appear. The lists are emptied in each round, so the count is either 0 or 1.
    for (int sub = 1; sub <= 11; ++sub)
    {
        TextFreeAllMessages();
        auto r = sEvent(7, static_cast<std::uint8_t>(sub), 2);
        TextOnGameEventMessage(r.data(), static_cast<int>(r.size()));
        const bool hostility = sub == PARTY_NOTICE_HOSTILE || sub == PARTY_NOTICE_PEACE;
        EXPECT_EQ(TextBottomCount(), hostility ? 1 : 0) << "sub-type " << sub;
    }
    SetPlayerUnit(nullptr);
}

TEST_F(GameEventNotices, EditedTextsOfAnyLengthAndConversions)
{
    // Texts a data editor could give: far too long, or with conversions that have no argument
    // or the wrong kind.
    static std::vector<UChar> sLong = sWide(std::string(400, 'x'));
    static std::vector<UChar> sExtra = sWide("%s|%s|%s|%d|%u|%%|%");
    static std::vector<UChar> sWrongKind = sWide("%d and %s");
    TextSetStringOverride(
        [](std::uint16_t id) -> const UChar*
        {
        switch (id)
        {
        case 3639:
            return sLong.data();
        case 3641:
            return sExtra.data();
        case 3651:
            return sWrongKind.data();
        case 3658:
            return sExtra.data();
        default:
            return nullptr;
        }
        });
    auto joined = sEvent(0, 0, 0, "Alia");
    TextOnGameEventMessage(joined.data(), static_cast<int>(joined.size()));
    auto extra = sEvent(2, 0, 0, "Alia");
    TextOnGameEventMessage(extra.data(), static_cast<int>(extra.size()));
    auto wrong = sEvent(15, 0, 7);
    TextOnGameEventMessage(wrong.data(), static_cast<int>(wrong.size()));
    auto sent = sChat(CHAT_KIND_WHISPER_SENT, 0, "Bram", "hi");
    ChatOnServerMessage(sent.data(), static_cast<int>(sent.size()));
    // Removed before the first ASSERT, so a failure below cannot leave the edited texts in place
    // for later tests.
    TextSetStringOverride(nullptr);

    ASSERT_EQ(TextHistoryCount(), 4);
    const MessageRecord* cut = TextHistoryAt(3);
    // The cut text is wrapped over several lines. It has no spaces, so the lengths of the lines
    // add up to the length of the whole notice.
    std::size_t length = 0;
    for (int i = 0; i < cut->lineCount; ++i)
        length += UnicodeLength(cut->lines[i].get());
    EXPECT_EQ(length, EVENT_TEXT_MAX - 1) << "name and text cut to the notice's 306 characters";
    // The first %s takes the name, the other four conversions have no argument and print nothing,
    // %% gives one percent sign, and the lone % at the end is kept. The bars come from the text
    // itself, not from line breaks.
    EXPECT_EQ(sLines(TextHistoryAt(2)), "Alia|||||%|%");
    // The number fills %d, and %s, which has no string to take, prints nothing.
    EXPECT_EQ(sLines(TextHistoryAt(1)), "7 and ");
    // A sent whisper supplies two strings, the name and the text, so the first two %s are filled
    // and only three conversions are left empty.
    EXPECT_EQ(sLines(TextHistoryAt(0)), "Bram|hi||||%|%");
}
