// The store over TCP/IP as a user meets it: `mxtool play` joins a `mxtool game host` game,
// walks up to the captain, opens his store from the menu and, only through the store panel's
// clicks, buys a wand, sells the buckler it wears and has its worn sword repaired. The client's
// gold and items follow the host's answers, and the character the host sends back at the leave
// holds what was traded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "play_join_fixture.h"

namespace
{
using StoreJoin = PlayJoinTest;

// The values of every line "PREFIX N" of an output, in order.
std::vector<long> Values(const std::string& out, const std::string& prefix)
{
    std::vector<long> v;
    for (std::size_t at = out.find("\n" + prefix); at != std::string::npos; at = out.find("\n" + prefix, at + 1))
    {
        long n = 0;
        if (std::sscanf(out.c_str() + at + 1 + prefix.size(), "%ld", &n) == 1)
            v.push_back(n);
    }
    return v;
}

// At 800 x 600: the store's buttons Sell at 271, 453 and Repair at 323, 453, the worn buckler's
// box centred at 648, 192 and the sword's at 473, 191. The host's test line wears the sword to
// half its durability first.
TEST_F(StoreJoin, APurchaseASaleAndARepairThroughTheStorePanelLeaveTheClientAsTheHostHasIt)
{
    NewTester("--gold 5000");
    hostExtra_ = "--test-commands";
    const ToolRun run = PlayBesideOwner(
        "store.play",
        "screen play\nwait 50\nkey Return\nwait 2\ntype #worn 50\nwait 2\nkey Return\nwait 20\n"
        "approach monster 154 1500\ntouch monster 154 1000\nchoose Trade\nwait 40\ngold\ngood wnd right\nwait 40\ngold\n"
        "inventory\nclick 271 453\nwait 5\nclick 648 192\ndialog 50\nchoose Yes\nwait 40\ngold\n"
        "inventory\ntooltip 473 191\nclick 323 453\nwait 5\nclick 473 191\ndialog 50\nchoose Yes\n"
        "wait 40\ngold\ntooltip 473 191\nleave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("\ntouch 1 npcmenu at "), std::string::npos) << out;
    const std::vector<long> gold = Values(out, "gold ");
    ASSERT_EQ(gold.size(), 4u) << out;
    EXPECT_EQ(gold[0], 5000) << out;
    EXPECT_LT(gold[1], gold[0]) << "the wand was paid for\n" << out;
    EXPECT_GT(gold[2], gold[1]) << "the buckler was paid for\n" << out;
    EXPECT_LT(gold[3], gold[2]) << "the repair was paid for\n" << out;
    const std::size_t bought = out.find("\ngood clicked ");
    ASSERT_NE(bought, std::string::npos) << out;
    EXPECT_NE(out.find(" wnd 0 0 ", bought), std::string::npos) << "the wand in the inventory\n" << out;
    EXPECT_EQ(out.find(" buc ", out.find("\nchoose Yes at ")), std::string::npos) << "the buckler gone\n" << out;
    const std::size_t worn = out.find("\nline 0 Durability: 10 of 20\n");
    ASSERT_NE(worn, std::string::npos) << out;
    EXPECT_NE(out.find("\nline 0 Durability: 20 of 20\n", worn), std::string::npos) << "the sword mended\n" << out;

    const ToolRun saved = TesterSaved();
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find("\n  stat 14 layer 0 value " + std::to_string(gold[3]) + "\n"), std::string::npos)
        << "the host's gold is the client's\n"
        << saved.out;
    EXPECT_NE(saved.out.find(" wnd grid page 0 "), std::string::npos) << saved.out;
    EXPECT_EQ(saved.out.find(" buc "), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find(" ssd worn at body location 4 "), std::string::npos) << saved.out;
}
} // namespace

namespace
{
// The captive who stays in town identifies through its menu: the ring carried unidentified (its
// cell 9, 1 of the grid at 691, 359) is identified for 100 gold on the client and in the
// character the host sends back.
TEST_F(StoreJoin, AnIdentifyThroughTheCaptivesMenuLeavesTheClientAsTheHostHasIt)
{
    NewTester("--gold 5000 --carry rin/quality=magic/unid");
    const ToolRun run = PlayBesideOwner(
        "identify.play", "screen play\nwait 50\nkey i\nwait 5\ntooltip 691 359\nkey i\n"
                         "wait 5\napproach monster 265 1500\ntouch monster 265 1000\ndialog 50\nchoose Identify\n"
                         "wait 60\ngold\ndialog 50\nchoose Cancel\nwait 5\nkey i\nwait 5\n"
                         "tooltip 691 359\nleave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("\ndialog entry 0 Captive\n"), std::string::npos) << out;
    const std::size_t asked = out.find("\nchoose Identify items: 100 at ");
    ASSERT_NE(asked, std::string::npos) << "the entry names the price of one item\n" << out;
    const std::size_t before = out.find("\nline ");
    ASSERT_NE(before, std::string::npos) << out;
    EXPECT_LT(out.find("Unidentified", before), asked) << "the ring was unidentified\n" << out;
    const std::size_t after = out.find("\nline ", asked);
    ASSERT_NE(after, std::string::npos) << "the ring's pop-up after\n" << out;
    EXPECT_EQ(out.find("Unidentified", asked), std::string::npos) << "the ring identified\n" << out;
    EXPECT_EQ(out.find("entry 2 Identify", asked), std::string::npos) << "the menu offers no more identify\n"
                                                                      << out;
    const std::vector<long> gold = Values(out, "gold ");
    ASSERT_EQ(gold.size(), 1u) << out;
    EXPECT_EQ(gold[0], 4900) << out;

    const ToolRun saved = TesterSaved();
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_NE(saved.out.find("\n  stat 14 layer 0 value 4900\n"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find(" rin grid page 0 at 9,1 "), std::string::npos) << saved.out;
    EXPECT_EQ(saved.out.find(" unidentified\n"), std::string::npos) << saved.out;
}
} // namespace

namespace
{
// The caravaneer's hire list over TCP/IP: its rows are the offers the host rolled and sent for
// this player, and the one chosen is the hireling the host records for the character.
TEST_F(StoreJoin, TheHireListShowsTheHostsOffersAndTheOneChosenIsTheCharactersHireling)
{
    NewTester("--level 8 --gold 5000");
    const ToolRun run = PlayBesideOwner(
        "hire.play",
        "screen play\nwait 50\napproach monster 150 1500\ntouch monster 150 1000\ndialog 50\nhires 1000\nchoose Hire\nhires 100\n"
        "choose Level\nwait 60\ngold\nunits monster\nleave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    // The offers as they came, then the list's rows: the same offers in the same order.
    const std::size_t came = out.find("\nhire 0 name ");
    ASSERT_NE(came, std::string::npos) << out;
    const std::size_t listed = out.find("\nhire 0 name ", came + 1);
    ASSERT_NE(listed, std::string::npos) << out;
    unsigned name = 0, seed = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + listed, "\nhire 0 name %u seed %u", &name, &seed), 2) << out;
    // The row names the hireling by its name, its level and cost after it.
    const std::string row = out.substr(listed + 1, out.find('\n', listed + 1) - listed - 1);
    EXPECT_NE(row.find(" - Level: "), std::string::npos) << row;
    unsigned cameName = 0, cameSeed = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + came, "\nhire 0 name %u seed %u", &cameName, &cameSeed), 2) << out;
    EXPECT_EQ(cameName, name);
    EXPECT_EQ(cameSeed, seed);
    const std::vector<long> count = Values(out, "hires ");
    ASSERT_EQ(count.size(), 2u) << out;
    EXPECT_EQ(count[0], count[1]) << out;
    EXPECT_GE(count[0], 1) << out;
    EXPECT_LE(count[0], 10) << out;
    const std::vector<long> gold = Values(out, "gold ");
    ASSERT_EQ(gold.size(), 1u) << out;
    EXPECT_LT(gold[0], 5000) << "the hireling was paid for\n" << out;

    const ToolRun saved = TesterSaved();
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    // The save keeps the seed and the name as its place in the act's name range.
    char line[64];
    std::snprintf(line, sizeof line, " seed %08x name ", seed);
    const std::size_t hired = saved.out.find(line);
    ASSERT_NE(hired, std::string::npos) << "the host's hireling is the first row's\n" << line << "\n" << saved.out;
    unsigned offset = 0;
    ASSERT_EQ(std::sscanf(saved.out.c_str() + hired + std::strlen(line), "%u", &offset), 1) << saved.out;
    EXPECT_LE(offset, name) << saved.out;
    EXPECT_NE(out.find("\nunit + monster 271 ", out.find("\nchoose ", listed)), std::string::npos)
        << "the client has the hireling\n"
        << out;
    EXPECT_NE(saved.out.find("\n  stat 14 layer 0 value " + std::to_string(gold[0]) + "\n"), std::string::npos)
        << saved.out;
}
} // namespace
