// The rules of the online screens on their own: the account fields, the status messages, the
// wrong-password count, the terms file's lines, and the realm's character-list answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/launcher/online_screens.h"
#include "shell/launcher/realm_rows.h"

namespace
{
// Widens byte by byte and adds the closing zero, so it suits plain ASCII. Where the result is a
// temporary, its data() lasts until the end of the full expression, long enough for one call.
std::vector<UChar> U(const char* text)
{
    std::vector<UChar> out(text, text + std::strlen(text));
    out.push_back(0);
    return out;
}

TEST(OnlineRules, TheAccountFields)
{
    // The refused set is the blank, some punctuation, and the two control codes 31 and 127 that
    // border the printable range.
    for (int c : {32, 34, 35, 37, 42, 44, 47, 60, 62, 63, 92, 127, 31})
        EXPECT_FALSE(AccountNameCharAllowed(c)) << c;
    for (int c : {int('a'), int('Z'), int('0'), int('-'), int('_'), int('!'), int('~'), int('@'), int('.')})
        EXPECT_TRUE(AccountNameCharAllowed(c)) << c;
    // A one-character name logs on but cannot be made.
    EXPECT_TRUE(LoginOffered(1, 1));
    // The first number is the length of the name and the second that of the password. 50 and 13
    // are the largest accepted; 51 and 14 lie just past them.
    EXPECT_TRUE(LoginOffered(50, 13));
    EXPECT_FALSE(LoginOffered(0, 5));
    EXPECT_FALSE(LoginOffered(51, 5));
    EXPECT_FALSE(LoginOffered(5, 14));
    struct Case
    {
        const char *name, *password, *confirmation;
        int error;
    };
    // Zero means no error. A one-letter name gives 5216 and a 16-letter one 5217; a one-letter
    // password gives 5219 and a 21-letter one 5220. The last row shows that two letters are enough
    // for both fields.
    for (const Case& c : {Case{"W", "Gale42", "Gale42", 5216}, Case{"Abcdefghijklmnop", "Gale42", "Gale42", 5217},
                          Case{"Wren", "Gale42", "Gale43", 5218}, Case{"Wren", "G", "G", 5219},
                          Case{"Wren", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu", 5220},
                          // A confirmation in another case passes.
                          Case{"Wren", "Gale42", "gALE42", 0}, Case{"Wr", "Ga", "Ga", 0}})
        EXPECT_EQ(AccountFieldsError(U(c.name).data(), U(c.password).data(), U(c.confirmation).data()), c.error)
            << c.name << " " << c.password << " " << c.confirmation;
}

TEST(OnlineRules, TheAddressTest)
{
    for (const char* good : {"a@b.c", "someone@example.org", "x@y.z.w"})
        EXPECT_TRUE(LooksLikeEmail(good)) << good;
    // Something must stand before the at sign, between it and a dot, and after that dot. So "a@.c"
    // fails for its empty middle, "a@b." for its empty end and "a@b" for having no dot.
    for (const char* bad : {"@b.c", "a@.c", "a@b.", "ab.c", "a@b", ""})
        EXPECT_FALSE(LooksLikeEmail(bad)) << bad;
}

TEST(OnlineRules, EachStatusCodeHasItsMessageAndItsWay)
{
    struct Case
    {
        std::uint32_t code;
        int heading, body, second;
        bool large, drop;
    };
    // Codes 0 and 16 have no texts of their own and get the general pair 5189 and 5190 in the
    // large box; code 12 shares that pair under another heading. In these rows drop goes with
    // headings 5247 and 5248 and not with 5244 or 5249. A body of 0, as for code 27, means there
    // is no text.
    for (const Case& c : {Case{11, 5247, 5356, 0, false, true}, Case{12, 5247, 5189, 5190, true, true},
                          Case{13, 5244, 5208, 0, false, false}, Case{14, 5244, 5207, 0, false, false},
                          Case{15, 5244, 5209, 0, false, false}, Case{17, 5248, 5354, 0, false, true},
                          Case{18, 5248, 5347, 0, false, true}, Case{19, 5249, 5231, 0, false, false},
                          Case{20, 5249, 5232, 0, false, false}, Case{22, 5249, 5239, 0, false, false},
                          Case{26, 5249, 5237, 0, false, false}, Case{27, 5244, 0, 0, false, false},
                          Case{0, 5248, 5189, 5190, true, true}, Case{16, 5248, 5189, 5190, true, true}})
    {
        const OnlineStatusTexts t = OnlineStatusTextsFor(c.code);
        EXPECT_EQ(t.heading, c.heading) << c.code;
        EXPECT_EQ(t.body, c.body) << c.code;
        EXPECT_EQ(t.second, c.second) << c.code;
        EXPECT_EQ(t.large, c.large) << c.code;
        EXPECT_EQ(t.drop, c.drop) << c.code;
    }
}

// The count lives outside the test and is not reset here, so the order of the calls matters and
// the first line relies on Rowan being new.
TEST(OnlineRules, TheHintComesFromTheSecondWrongPasswordOfOneAccount)
{
    EXPECT_FALSE(OnlineCountWrongPassword("Rowan"));
    EXPECT_TRUE(OnlineCountWrongPassword("Rowan"));
    EXPECT_TRUE(OnlineLoginHint());
    // Another account starts the count again.
    EXPECT_FALSE(OnlineCountWrongPassword("Wren"));
    EXPECT_TRUE(OnlineCountWrongPassword("Wren"));
    // One account is remembered at a time. Rowan already had two failures, but Wren came in
    // between, so this is a first failure again.
    EXPECT_FALSE(OnlineCountWrongPassword("Rowan"));
}

// Starts with the byte order mark, FF FE for low byte first and FE FF when swapped. The high byte
// is 0, so the text must be ASCII: 'A' becomes 41 00 or 00 41.
std::vector<std::uint8_t> Utf16(const std::string& text, bool swapped)
{
    std::vector<std::uint8_t> out =
        swapped ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
    for (char c : text)
    {
        const std::uint8_t lo = static_cast<std::uint8_t>(c), hi = 0;
        out.push_back(swapped ? hi : lo);
        out.push_back(swapped ? lo : hi);
    }
    return out;
}

TEST(OnlineRules, TheTermsLinesAreTheSameInEveryEncoding)
{
    // CR LF, a lone LF and a lone CR each end a line here. The empty line and the one of two
    // blanks disappear, and the tab before "Be kind." comes out as a blank.
    const std::string text = "Terms\r\n\r\n  \n\tBe kind.\rEnd";
    const std::vector<std::u16string> want{u"Terms", u" Be kind.", u"End"};
    EXPECT_EQ(OnlineTermsLines(Utf16(text, false)), want);
    EXPECT_EQ(OnlineTermsLines(Utf16(text, true)), want);
    // Without a byte order mark the input is read one byte to a character.
    EXPECT_EQ(OnlineTermsLines(std::vector<std::uint8_t>(text.begin(), text.end())), want);
    // Fewer than three bytes: nothing.
    EXPECT_TRUE(OnlineTermsLines({'a', 'b'}).empty());
    // A line holds at most 200 characters.
    const std::string longLine(450, 'x');
    // 450 characters make lines of 200, 200 and 50, so a long line is split and nothing is cut
    // off.
    const std::vector<std::u16string> split =
        OnlineTermsLines(std::vector<std::uint8_t>(longLine.begin(), longLine.end()));
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].size(), 200u);
    EXPECT_EQ(split[2].size(), 50u);
}

// A list answer: id, limit, total, a skipped word, the count, then the entries.
std::vector<std::uint8_t> ListAnswer(std::uint8_t id, std::uint16_t limit, std::uint16_t total,
                                     std::uint16_t listed, const std::vector<std::string>& names)
{
    // Every number goes out low byte first. The head takes nine bytes: the id and four 16-bit
    // words, of which the third is the skipped one.
    std::vector<std::uint8_t> m{id,
                                static_cast<std::uint8_t>(limit),
                                static_cast<std::uint8_t>(limit >> 8),
                                static_cast<std::uint8_t>(total),
                                static_cast<std::uint8_t>(total >> 8),
                                0,
                                0,
                                static_cast<std::uint8_t>(listed),
                                static_cast<std::uint8_t>(listed >> 8)};
    for (const std::string& n : names)
    {
        // Just this form of the answer carries a four-byte expiry, and it stands before the name.
        if (id == 0x19)
            m.insert(m.end(), {1, 2, 3, 4});
        m.insert(m.end(), n.begin(), n.end());
        m.push_back(0);
        // The preview is closed by a zero like the name.
        m.insert(m.end(), {'p', 'v', 0});
    }
    return m;
}

TEST(RealmRows, TheListAnswerIsReadByItsOwnCounts)
{
    RealmRowList list;
    // Its length is 9 + (4 + 8 + 3) + (4 + 5 + 3) = 36 bytes, and used must come to the same
    // number.
    const std::vector<std::uint8_t> two = ListAnswer(0x19, 8, 2, 2, {"Kestrel", "Wren"});
    ASSERT_TRUE(RealmRowsRead(two.data(), static_cast<int>(two.size()), &list));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "Kestrel");
    // The bytes 1, 2, 3, 4 read low byte first.
    EXPECT_EQ(list.entries[0].expiry, 0x04030201u);
    EXPECT_EQ(list.entries[1].preview, (std::vector<std::uint8_t>{'p', 'v'}));
    EXPECT_EQ(list.used, two.size());
    // 0x17 has no expiry; the entries stop at min(listed, total).
    const std::vector<std::uint8_t> old = ListAnswer(0x17, 8, 1, 2, {"Kestrel", "Wren"});
    ASSERT_TRUE(RealmRowsRead(old.data(), static_cast<int>(old.size()), &list));
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].expiry, 0u);
    // Entries stop where the bytes do: a cut one is left out.
    std::vector<std::uint8_t> cut = two;
    // This removes the last preview's 'v' and its closing zero. Wren is then incomplete and
    // dropped, yet the answer as a whole still counts as read.
    cut.resize(cut.size() - 2);
    ASSERT_TRUE(RealmRowsRead(cut.data(), static_cast<int>(cut.size()), &list));
    EXPECT_EQ(list.entries.size(), 1u);
    // A short answer or another id is no list.
    EXPECT_FALSE(RealmRowsRead(two.data(), 8, &list));
    std::vector<std::uint8_t> other = two;
    other[0] = 0x18;
    EXPECT_FALSE(RealmRowsRead(other.data(), static_cast<int>(other.size()), &list));
}

TEST(RealmRows, RetiredRealmsAndThePreferredRealm)
{
    EXPECT_TRUE(RealmRowsIsRetired("TrialAsia"));
    // The comparison for retired realms minds the case, while the one for the preferred realm
    // below does not.
    EXPECT_FALSE(RealmRowsIsRetired("trialasia"));
    EXPECT_FALSE(RealmRowsIsRetired("Alpha"));
    const std::vector<std::string> realms{"Alpha", "Beta"};
    // The answer uses the list's own spelling, not the preference's. An unknown preference falls
    // back to the first realm, and an empty list gives an empty name.
    EXPECT_EQ(RealmRowsSettlePreferred(realms, "beta"), "Beta");
    EXPECT_EQ(RealmRowsSettlePreferred(realms, "Gone"), "Alpha");
    EXPECT_EQ(RealmRowsSettlePreferred({}, "Alpha"), "");
}
} // namespace
