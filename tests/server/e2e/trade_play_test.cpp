// Scripted clients handing items to each other in the town of a hosted game: a trade with
// items both ways and gold, a trade left after the offers, requests taken back, declined or
// left unanswered, and an item dropped by one player and picked up by the other. The
// characters the host saves afterwards must load again and hold what each client was shown.
#include "bot_fixture.h"
#include "char_gold.h"

#include <cctype>

namespace
{
class TradePlayTest : public BotGameTest
{
  protected:
    // Characters that have played once (a new one has no stats to carry gold), saved beside
    // the test; the host stays up.
    void PlayOnce(const std::vector<std::string>& names)
    {
        StartHost();
        std::vector<BotSpec> bots;
        for (const std::string& name : names)
            bots.push_back({name, "war", "wait 10\n", "--save " + Save(name)});
        const std::vector<BotResult> results = RunBots(bots);
        ASSERT_TRUE(NoJoinRefused(results));
        for (const BotResult& bot : results)
            ASSERT_EQ(bot.status, 0) << bot.out;
    }

    // The text from the first FROM up to the next TO after it.
    static std::string Section(const std::string& out, const std::string& from, const std::string& to)
    {
        const std::size_t at = out.find(from);
        if (at == std::string::npos)
            return {};
        return out.substr(at, out.find(to, at) - at);
    }

    std::string Save(const std::string& name) const { return dir_.file(name + ".vrs"); }

    // `mxtool char dump` of a save, which must pass `char check` first.
    static std::string CheckedDump(const std::string& path)
    {
        const std::string out = path + ".dump";
        EXPECT_EQ(RunShell(MxtoolPath() + " char check " + path + " >" + out + " 2>&1"), 0) << SlurpFile(out);
        RunShell(MxtoolPath() + " char dump " + path + " >" + out + " 2>&1");
        return SlurpFile(out);
    }

    // The item lines of the character's own list in a dump.
    static std::vector<std::string> OwnItemLines(const std::string& dump)
    {
        std::vector<std::string> out;
        bool own = false;
        for (const std::string& line : OutLines(dump))
        {
            if (line.rfind("items ", 0) == 0)
                own = true;
            else if (line.rfind("  ", 0) != 0)
                own = false;
            else if (own && line.rfind("  item ", 0) == 0)
                out.push_back(line);
        }
        return out;
    }

    // The items of a code in the character's own list of a dump.
    static int CountItems(const std::string& dump, const std::string& code)
    {
        int n = 0;
        for (const std::string& line : OwnItemLines(dump))
            n += line.find(" " + code + " ") != std::string::npos;
        return n;
    }

    // Each `items` listing of a bot as its sorted lines "CODE PLACE", in order.
    static std::vector<std::vector<std::string>> Listings(const std::string& out)
    {
        std::vector<std::vector<std::string>> lists;
        bool in = false;
        for (const std::string& line : OutLines(out))
        {
            // `has` says "holds CODE" too; a listing line has the item's id.
            const bool held = line.rfind("holds ", 0) == 0 && line.size() > 6 && std::isdigit(line[6]);
            if (held && !in)
                lists.emplace_back();
            if (held)
            {
                // "holds ID CODE PLACE": the id goes, a copy has one of its own.
                const std::size_t code = line.find(' ', 6) + 1;
                lists.back().push_back(line.substr(code));
            }
            in = held;
        }
        for (auto& list : lists)
            std::sort(list.begin(), list.end());
        return lists;
    }
    // The items of a dump in the same form.
    static std::vector<std::string> DumpListing(const std::string& dump)
    {
        std::vector<std::string> out;
        for (const std::string& line : OwnItemLines(dump))
        {
            char code[8] = {};
            unsigned a = 0, b = 0, c = 0;
            std::string place = "cursor";
            const char* at = line.c_str();
            if (std::sscanf(at, "  item %*u %7s grid page %u at %u,%u", code, &a, &b, &c) == 4)
                place = "page " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
            else if (std::sscanf(at, "  item %*u %7s worn at body location %u", code, &a) == 2)
                place = "body " + std::to_string(a);
            else if (std::sscanf(at, "  item %*u %7s belt slot %u", code, &a) == 2)
                place = "belt " + std::to_string(a);
            out.push_back(std::string(code) + " " + place);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(TradePlayTest, ItemsAndGoldChangeHandsOnceBothAcceptAndALeftTradeKeepsEveryItem)
{
    PlayOnce({"Alba", "Berit"});
    if (HasFatalFailure())
        return;
    GiveCharacterGold(Save("Alba"), 1000);
    GiveCharacterGold(Save("Berit"), 200);
    if (HasFatalFailure())
        return;
    // Berit leaves a trade just opened; then both offer, Alba offers gold and accepts and
    // then leaves: every item stays with its owner, the gold does not move. Then the same
    // offers with gold on both sides, accepted by both. Alba stays a second after the goodbye:
    // Berit's own line must come back to Berit before Alba's leaving ends the game.
    auto bots =
        RunBots({{"Alba", "war",
                  "see Berit 750\ngold 1000\ntrade Berit 750\nhear Berit left\ntrade Berit 750\noffer tsc\n"
                  "offergold 100\nsay offered\n"
                  "hear Berit offered\nconfirm\ncancel\nitems\nsay again\n"
                  "trade Berit 750\noffer tsc\noffergold 300\nsay offered\nhear Berit offered\n"
                  "confirm\ntradedone\nhasnot tsc\nhas isc\nitems\n"
                  "hear Berit bye\nwait 25\n",
                  "--char " + Save("Alba") + " --save " + Save("Alba")},
                 {"Berit", "ele",
                  "see Alba 750\naccepttrade 750\ncancel\nsay left\naccepttrade 750\noffer isc\n"
                  "hear Alba offered\nsay offered\n"
                  "hear Alba again\nitems\naccepttrade 750\noffer isc\n"
                  "offergold 50\nhear Alba offered\nsay offered\nconfirm\ntradedone\nhas tsc\n"
                  "hasnot isc\nitems\nsay bye\n",
                  "--char " + Save("Berit") + " --save " + Save("Berit")}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    // A failed step of one side is best read beside the other's.
    ASSERT_EQ(bots[0].status, 0) << a << "\n--- Berit:\n" << b;
    ASSERT_EQ(bots[1].status, 0) << b << "\n--- Alba:\n" << a;
    // After the leave each holds its own offer in its main page again, and no copy.
    const std::string left = Section(a, "left the trade", "trade screen with Berit"),
                      closed = Section(b, "heard Alba: again", "trade screen with Alba");
    for (const std::string* s : {&left, &closed})
    {
        EXPECT_EQ(s->find(" page 2 "), std::string::npos) << *s;
        EXPECT_EQ(s->find(" page 1 "), std::string::npos) << *s;
    }

    // The offered items themselves changed hands: their ids are now the partner's.
    const long scroll = Number(a, "offered tsc "), other = Number(b, "offered isc ");
    ASSERT_GT(scroll, 0) << a;
    ASSERT_GT(other, 0) << b;
    EXPECT_NE(left.find("holds " + std::to_string(scroll) + " tsc page 0 "), std::string::npos) << left;
    EXPECT_NE(closed.find("holds " + std::to_string(other) + " isc page 0 "), std::string::npos) << closed;
    const std::string albaEnd = a.substr(a.rfind("the trade completed")),
                      beritEnd = b.substr(b.rfind("the trade completed"));
    EXPECT_NE(beritEnd.find("holds " + std::to_string(scroll) + " tsc page 0 "), std::string::npos) << b;
    EXPECT_NE(albaEnd.find("holds " + std::to_string(other) + " isc page 0 "), std::string::npos) << a;
    EXPECT_EQ(albaEnd.find("holds " + std::to_string(scroll) + " "), std::string::npos) << a;
    EXPECT_EQ(beritEnd.find("holds " + std::to_string(other) + " "), std::string::npos) << b;

    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string alba = CheckedDump(Save("Alba")), berit = CheckedDump(Save("Berit"));
    EXPECT_EQ(CountItems(alba, "tsc"), 0) << alba;
    EXPECT_EQ(CountItems(alba, "isc"), 2) << alba;
    EXPECT_EQ(CountItems(berit, "tsc"), 2) << berit;
    EXPECT_EQ(CountItems(berit, "isc"), 0) << berit;
    EXPECT_NE(alba.find("stat 14 layer 0 value 750\n"), std::string::npos) << alba;
    EXPECT_NE(berit.find("stat 14 layer 0 value 450\n"), std::string::npos) << berit;
    // Each client's last picture of its items is what the server saved: no copy of an offer
    // outlived either trade.
    ASSERT_FALSE(Listings(a).empty()) << a;
    ASSERT_FALSE(Listings(b).empty()) << b;
    EXPECT_EQ(Listings(a).back(), DumpListing(alba)) << a;
    EXPECT_EQ(Listings(b).back(), DumpListing(berit)) << b;
}

TEST_F(TradePlayTest, AnItemOnePlayerDropsTheOtherPicksUp)
{
    PlayOnce({"Cora", "Dora"});
    if (HasFatalFailure())
        return;
    auto bots = RunBots({{"Cora", "war", "see Dora 750\ndrop tsc\nhasnot tsc\nsay dropped\nhear Dora got it\n",
                          "--char " + Save("Cora")},
                         {"Dora", "war", "see Cora 750\nhear Cora dropped\npickup tsc\nitems\nsay got it\n",
                          "--char " + Save("Dora")}});
    const std::string &c = bots[0].out, &d = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << c;
    ASSERT_EQ(bots[1].status, 0) << d;
    const long dropped = Number(c, "dropped tsc ");
    ASSERT_GT(dropped, 0) << c;
    EXPECT_EQ(Number(d, "picked up tsc "), dropped) << d;
    EXPECT_NE(d.find("holds " + std::to_string(dropped) + " tsc page 0 "), std::string::npos) << d;
    // A step that cannot be done fails the bot with the reason.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"drop rin\n", "holds no rin in its main page to drop"},
        {"offer rin\n", "holds no rin in its main page to offer"},
        {"confirm\n", "the trade was closed on the acceptance"},
        {"trade Nobody 25\n", "does not see Nobody"},
        {"pickup rin 25\n", "no rin on the floor in sight"},
        // No trade is open: the lifted item goes back, or the player could operate nothing.
        {"offer tsc\nwait 150\nitems\n", "the server did not take tsc into the offer"},
    };
    std::vector<BotSpec> specs;
    for (std::size_t i = 0; i < refused.size(); ++i)
        specs.push_back({std::string("Eda") + char('a' + i), "war", refused[i].first, ""});
    bots = RunBots(specs);
    for (std::size_t i = 0; i < refused.size(); ++i)
    {
        EXPECT_EQ(bots[i].status, 1) << bots[i].out;
        EXPECT_TRUE(HasLine(bots[i].out, refused[i].second)) << bots[i].out;
    }
    const std::string& offered = bots.back().out;
    const std::string listed = offered.substr(offered.find(refused.back().second));
    EXPECT_EQ(listed.find(" tsc cursor"), std::string::npos) << offered;
    EXPECT_NE(listed.find(" tsc page 0 "), std::string::npos) << offered;
    EXPECT_EQ(StopHost().status, 0);
}
TEST_F(TradePlayTest, ARequestCancelledOrDeclinedEndsForBothAndTheyTradeAfterwards)
{
    PlayOnce({"Cyra", "Dana"});
    if (HasFatalFailure())
        return;
    // Cyra asks and takes it back before Dana answers; Dana asks and Cyra declines; then a
    // trade completes; at last Cyra asks and leaves the game before an answer. Each lists its
    // items after every end.
    auto bots = RunBots({{"Cyra", "war",
                          "see Dana 750\nitems\nask Dana 750\ncancel\nitems\nsay cancelled\ndecline 750\nitems\n"
                          "say declined\ntrade Dana 750\noffer tsc\nsay offered\nhear Dana offered\nconfirm\n"
                          "tradedone\nitems\nask Dana 750\nleave\n",
                          "--char " + Save("Cyra") + " --save " + Save("Cyra")},
                         {"Dana", "ele",
                          "see Cyra 750\nitems\nclosed 750\nitems\nhear Cyra cancelled\nask Cyra 750\nclosed 750\n"
                          "items\nhear Cyra declined\naccepttrade 750\nhear Cyra offered\nsay offered\nconfirm\n"
                          "tradedone\nitems\nclosed 750\nitems\n",
                          "--char " + Save("Dana") + " --save " + Save("Dana")}});
    const std::string &c = bots[0].out, &d = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << c << "\n--- Dana:\n" << d;
    ASSERT_EQ(bots[1].status, 0) << d << "\n--- Cyra:\n" << c;
    EXPECT_TRUE(HasLine(c, "declined the trade")) << c;
    const auto cyra = Listings(c), dana = Listings(d);
    ASSERT_EQ(cyra.size(), 4u) << c;
    ASSERT_EQ(dana.size(), 5u) << d;
    // Nothing moved while no trade screen was open.
    EXPECT_EQ(cyra[1], cyra[0]) << c;
    EXPECT_EQ(cyra[2], cyra[0]) << c;
    EXPECT_EQ(dana[1], dana[0]) << d;
    EXPECT_EQ(dana[2], dana[0]) << d;
    EXPECT_EQ(dana[4], dana[3]) << d;
    EXPECT_NE(cyra[3], cyra[0]) << "the scroll went";

    // What each client holds is what the server saved for it.
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string cyraDump = CheckedDump(Save("Cyra")), danaDump = CheckedDump(Save("Dana"));
    EXPECT_EQ(cyra[3], DumpListing(cyraDump)) << c << cyraDump;
    EXPECT_EQ(dana[4], DumpListing(danaDump)) << d << danaDump;
}
} // namespace
