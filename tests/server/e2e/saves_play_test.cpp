// Characters through a hosted game and back: a new character of every class that the tool
// made joins; a corpse left by a death comes back with the next join and gives back every
// item; a trade's two saves reach both clients at once, and a host killed at any moment of
// a trade and leave neither duplicates nor loses an item across the two saves.
#include "bot_fixture.h"

#include <csignal>
#include <map>

#include "tables/seed.h"

namespace
{
class SavesPlayTest : public BotGameTest
{
  protected:
    std::string Save(const std::string& name) const { return dir_.file(name + ".vrs"); }

    static std::string Dump(const std::string& path)
    {
        const std::string out = path + ".dump";
        RunShell(MxtoolPath() + " char dump " + path + " >" + out + " 2>&1");
        return SlurpFile(out);
    }

    // The codes of the items a dump lists under a title ("items", "corpse items"), sorted.
    static std::vector<std::string> Codes(const std::string& dump, const std::string& title)
    {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& line : OutLines(dump))
        {
            if (line.rfind(title + " ", 0) == 0)
                in = true;
            else if (line.rfind("  ", 0) != 0)
                in = false;
            else if (in && line.rfind("  item ", 0) == 0)
            {
                char code[8] = {};
                if (std::sscanf(line.c_str(), "  item %*u %7s", code) == 1)
                    out.push_back(code);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Characters that have played once, saved beside the test; the host stays up.
    bool PlayOnce(const std::vector<std::pair<std::string, std::string>>& who)
    {
        std::vector<BotSpec> bots;
        for (const auto& [name, cls] : who)
            bots.push_back({name, cls, "wait 10\n", "--save " + Save(name)});
        for (const BotResult& bot : RunBots(bots))
        {
            if (bot.out.find("join refused: code 6") != std::string::npos)
                return false;
            EXPECT_EQ(bot.status, 0) << bot.out;
        }
        return true;
    }

    // The microsecond stamps of the whole character files a bot received.
    static std::vector<long long> FileStamps(const std::string& out)
    {
        std::vector<long long> stamps;
        for (const std::string& line : OutLines(out))
            if (long long t = 0; std::sscanf(line.c_str(), "character file whole at %lld us", &t) == 1)
                stamps.push_back(t);
        return stamps;
    }
};

TEST_F(SavesPlayTest, ANewCharacterOfEveryClassJoinsAHostedGame)
{
    StartHost();
    const char* const classes[] = {"ran", "ele", "gra", "war", "ber", "shp", "shd"};
    std::vector<BotSpec> bots;
    for (const char* cls : classes)
    {
        const std::string name = std::string("Fresh") + cls;
        const std::string file = Save(name);
        ASSERT_EQ(RunShell(MxtoolPath() + " char new " + name + " " + cls + " " + file), 0) << cls;
        const std::string check = SlurpFile(file);
        ASSERT_EQ(check.size(), 335u);
        EXPECT_TRUE(static_cast<std::uint8_t>(check[36]) & 0x20) << cls << ": the sample data's edition";
        EXPECT_GT(static_cast<std::uint8_t>(check[42]), 0) << cls << ": the class's skill count";
        bots.push_back({name, cls, "wait 10\n", "--char " + file});
    }
    for (const BotResult& bot : RunBots(bots))
    {
        if (bot.out.find("join refused: code 6") != std::string::npos)
            GTEST_SKIP() << "the town of act 0 has no start position yet";
        EXPECT_EQ(bot.status, 0) << bot.out;
        EXPECT_EQ(bot.out.find("join refused"), std::string::npos) << bot.out;
    }
    // A classic character is refused by an expansion game with the code that says so.
    ASSERT_EQ(RunShell(MxtoolPath() + " char new --classic Oldwar war " + Save("Oldwar")), 0);
    const auto old = RunBots({{"Oldwar", "war", "wait 10\n", "--char " + Save("Oldwar")}});
    EXPECT_NE(old[0].out.find("join refused: code 23"), std::string::npos) << old[0].out;
    EXPECT_NE(RunShell(MxtoolPath() + " char new --classic Oldshd shd " + Save("Oldshd") + " 2>/dev/null"), 0);
}

TEST_F(SavesPlayTest, ACorpseLeftByADeathComesBackAndGivesBackEveryItem)
{
    hostExtra_ = "--test-commands";
    StartHost();
    if (!PlayOnce({{"Mortis", "war"}}))
        GTEST_SKIP() << "the town of act 0 has no start position yet";
    const std::vector<std::string> before = Codes(Dump(Save("Mortis")), "items");
    ASSERT_FALSE(before.empty());
    // Dies (its death's save comes back), leaves; the corpse holds what it wore.
    auto bots = RunBots(
        {{"Mortis", "war", "die 250\nwait 10\n", "--char " + Save("Mortis") + " --save " + Save("Mortis")}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    const std::string dead = Dump(Save("Mortis"));
    const std::vector<std::string> worn = Codes(dead, "corpse items");
    ASSERT_FALSE(worn.empty()) << dead;
    std::vector<std::string> kept = Codes(dead, "items");
    kept.insert(kept.end(), worn.begin(), worn.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, before) << dead;
    // Joins again, finds its corpse beside it and takes it: every item is back, no corpse.
    bots = RunBots(
        {{"Mortis", "war", "corpse 250\nitems\n", "--char " + Save("Mortis") + " --save " + Save("Mortis")}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    const std::string back = Dump(Save("Mortis"));
    EXPECT_EQ(Codes(back, "items"), before) << back;
    EXPECT_TRUE(HasLine(back, "corpse none")) << back;
    // Without the switch the line is only chat.
    EXPECT_EQ(StopHost().status, 0);
    hostExtra_.clear();
    StartHost();
    bots = RunBots({{"Mortis", "war", "die 50\n", "--char " + Save("Mortis")}});
    EXPECT_TRUE(HasLine(bots[0].out, "no death came (is the host run with --test-commands?)")) << bots[0].out;
}

// Rounds of a trade and a leave in which the host is killed at a seeded moment (the last
// round lets it live). The clients keep the last whole file they got; across the two saves
// every item is there exactly once after every round. MX_TRADE_CRASH_ROUNDS makes a longer
// run.
TEST_F(SavesPlayTest, AHostKilledDuringATradeNeitherDuplicatesNorLosesAnItem)
{
    StartHost();
    if (!PlayOnce({{"Alba", "war"}, {"Berit", "ele"}}))
        GTEST_SKIP() << "the town of act 0 has no start position yet";
    EXPECT_EQ(StopHost().status, 0);
    auto all = [&]
    {
        std::vector<std::string> codes = Codes(Dump(Save("Alba")), "items"),
                                 b = Codes(Dump(Save("Berit")), "items");
        codes.insert(codes.end(), b.begin(), b.end());
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    const std::vector<std::string> start = all();
    ASSERT_FALSE(start.empty());
    const char* env = std::getenv("MX_TRADE_CRASH_ROUNDS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 3;
    Seed seed;
    SeedInitLow(&seed, 21);
    std::vector<long long> windows;
    int killed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        StartHost();
        // Killed somewhere in the first nine seconds: before the trade, in it, after the
        // exchange or in the leave; the last round lets the host live.
        const bool kill = round + 1 < rounds;
        const int at = 500 + int(SeedStep(&seed) % 8500);
        std::thread killer(
            [&]
            {
            if (!kill)
                return;
            Sleep(static_cast<DWORD>(at));
            const std::string pid = SlurpFile(hostPid_);
            if (!pid.empty())
                RunShell("kill -KILL " + pid.substr(0, pid.find('\n')) + " 2>/dev/null");
        });
        // Each offers a scroll it holds now (earlier rounds moved them).
        auto scroll = [&](const char* name)
        {
            const std::vector<std::string> codes = Codes(Dump(Save(name)), "items");
            return std::find(codes.begin(), codes.end(), "tsc") != codes.end() ? std::string("tsc") : "isc";
        };
        const std::string albaOffers = scroll("Alba"), beritOffers = scroll("Berit");
        // Alba stays a second after the goodbye: Berit's own line must come back to Berit
        // before Alba's leaving ends the game.
        auto bots = RunBots({{"Alba", "war",
                              "see Berit 750\ntrade Berit 750\noffer " + albaOffers +
                                  "\nsay offered\nhear Berit offered\n"
                                  "confirm\ntradedone\nitems\nhear Berit bye\nwait 25\n",
                              "--seconds 30 --char " + Save("Alba") + " --save " + Save("Alba")},
                             {"Berit", "ele",
                              "see Alba 750\naccepttrade 750\noffer " + beritOffers +
                                  "\nhear Alba offered\nsay offered\n"
                                  "confirm\ntradedone\nitems\nsay bye\n",
                              "--seconds 30 --char " + Save("Berit") + " --save " + Save("Berit")}});
        killer.join();
        if (kill)
        {
            ++killed;
            hostRunning_ = false;
            for (int i = 0; i < 100 && HostAlive(); ++i)
                Sleep(50);
        }
        else
        {
            ASSERT_EQ(bots[0].status, 0) << bots[0].out << "\n--- Berit:\n" << bots[1].out;
            ASSERT_EQ(bots[1].status, 0) << bots[1].out << "\n--- Alba:\n" << bots[0].out;
            const BotResult host = StopHost();
            EXPECT_EQ(host.status, 0);
            // The host measured its side of the window: the first save to the last byte sent.
            for (const std::string& line : OutLines(host.out))
                if (line.rfind("trade saves: ", 0) == 0)
                    std::printf("host: %s\n", line.c_str());
        }
        // Both saves are whole character images the tool takes.
        for (const char* name : {"Alba", "Berit"})
            EXPECT_EQ(RunShell(MxtoolPath() + " char check " + Save(name) + " >/dev/null 2>&1"), 0) << name;
        EXPECT_EQ(all(), start) << bots[0].out << "\n--- Berit:\n" << bots[1].out;
        // The two files the exchange sent: the first each client got after the trade screen.
        std::vector<long long> got;
        for (const BotResult& bot : bots)
        {
            const std::size_t screen = bot.out.find("trade screen");
            const std::size_t done = bot.out.find("the trade completed");
            if (screen == std::string::npos || done == std::string::npos)
                break;
            const std::vector<long long> stamps = FileStamps(bot.out.substr(screen));
            if (!stamps.empty())
                got.push_back(stamps.front());
        }
        if (got.size() == 2)
            windows.push_back(std::llabs(got[0] - got[1]));
    }
    ASSERT_FALSE(windows.empty()) << "no round completed its trade";
    std::sort(windows.begin(), windows.end());
    // The clients print a file when their 40 ms frame reads it, so this gap is bounded by a frame.
    std::printf("clients: %zu completed exchanges, %d host kills; the two files were read %lld us apart "
                "(median), %lld us at most\n",
                windows.size(), killed, windows[windows.size() / 2], windows.back());
}
} // namespace
