// What the TCP/IP and credits screens read from outside: a typed address and the credits file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/launcher/credits_text.h"
#include "shell/launcher/join_address.h"

TEST(TcpIpScreens, TypedAddressesAreReadStrictly)
{
    struct Case
    {
        std::string typed;
        bool accepted;
        const char* host;
        int port;
        bool numeric;
    };
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 0, true},
        {"127.0.0.1:4500", true, "127.0.0.1", 4500, true},
        {"localhost:65535", true, "localhost", 65535, false},
        {"game-host.example", true, "game-host.example", 0, false},
        {"999.1.1.1", false, "", 0, false},
        {"1.2.3", false, "", 0, false},
        {"1.2.3.4.5", false, "", 0, false},
        {"1.2.3.4:0", false, "", 0, false},
        {"1.2.3.4:65536", false, "", 0, false},
        {"1.2.3.4:", false, "", 0, false},
        {"1.2.3.4:45a", false, "", 0, false},
        {"1.2.3.4 ", false, "", 0, false},
        {"1.2.3.4" + std::string(250, 'x'), false, "", 0, false},
        {std::string(256, 'a'), false, "", 0, false},
        {"", false, "", 0, false},
        {":4000", false, "", 0, false},
        {"-host", false, "", 0, false},
        {"two..dots", false, "", 0, false},
        {"sp ace", false, "", 0, false},
    };
    for (const Case& c : cases)
    {
        JoinAddress a{};
        EXPECT_EQ(SplitJoinAddress(c.typed.c_str(), &a), c.accepted) << c.typed;
        if (!c.accepted)
            continue;
        EXPECT_STREQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.numeric, c.numeric);
    }
}

TEST(TcpIpScreens, TheSettingGetsTheDottedFormWithItsPort)
{
    char out[24];
    JoinAddress a{};
    ASSERT_TRUE(SplitJoinAddress("127.0.0.1:4500", &a));
    ASSERT_TRUE(ResolveJoinAddress(a, out, sizeof out));
    EXPECT_STREQ(out, "127.0.0.1:4500");
    ASSERT_TRUE(SplitJoinAddress("localhost:4001", &a));
    ASSERT_TRUE(ResolveJoinAddress(a, out, sizeof out));
    EXPECT_STREQ(out, "127.0.0.1:4001");
    ASSERT_TRUE(SplitJoinAddress("255.255.255.255:65535", &a));
    EXPECT_TRUE(ResolveJoinAddress(a, out, sizeof out)) << "the longest form fits the setting";
    EXPECT_FALSE(ResolveJoinAddress(a, out, 10));
}

TEST(Credits, TheThreeEncodingsRollTheSameLines)
{
    const std::string text = "Morvex II\r\n\nThe shell\nEngineer\tOne\n";
    std::vector<std::uint8_t> le{0xFF, 0xFE}, be{0xFE, 0xFF}, plain(text.begin(), text.end());
    for (char c : text)
    {
        le.push_back(std::uint8_t(c)), le.push_back(0);
        be.push_back(0), be.push_back(std::uint8_t(c));
    }
    const std::vector<CreditsLine> expected = {u"Morvex II", u"", u"The shell", u"Engineer\tOne"};
    EXPECT_EQ(DecodeCreditsText(le.data(), le.size()), expected);
    EXPECT_EQ(DecodeCreditsText(be.data(), be.size()), expected);
    EXPECT_EQ(DecodeCreditsText(plain.data(), plain.size()), expected);
    const std::uint8_t tiny[] = {'a', 'b'};
    EXPECT_TRUE(DecodeCreditsText(tiny, sizeof tiny).empty());
    const std::uint8_t odd[] = {0xFF, 0xFE, 'a', 0, 'b'};
    EXPECT_EQ(DecodeCreditsText(odd, sizeof odd), (std::vector<CreditsLine>{u"a"}))
        << "a half character is dropped";
    const std::string longLine(5000, 'x');
    const auto cut = DecodeCreditsText(reinterpret_cast<const std::uint8_t*>(longLine.data()), longLine.size());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), CREDITS_LINE_MAX);
}
