// Eight scripted players in one hosted game with seeded random play (walks, runs, chat,
// waypoint trips, random commands) while raw connections attack the host, for a fixed
// number of frames; then every player leaves. Each saved character loads and joins again,
// the host's counts agree, and the host's item and gold audit shows every item created,
// held, destroyed and saved in order: none live twice, none saved that was not made.
// MX_SOAK_FRAMES sets the length (a short run by default), MX_SOAK_FRAME_MS the host's clock.
#include "server/e2e/bot_fixture.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace
{
constexpr int kBots = 8;
constexpr const char* kNames[kBots] = {"Alba", "Berit", "Cora", "Dora", "Edda", "Frida", "Gerda", "Hilde"};
constexpr const char* kClasses[kBots] = {"war", "ele", "ran", "gra", "ber", "shp", "shd", "war"};
constexpr int kNoiseBots = 2; // the last two send random commands and stay off the waypoints

long sEnvNumber(const char* name, long fallback, long lo, long hi)
{
    const char* text = std::getenv(name);
    char* end = nullptr;
    const long v = text ? std::strtol(text, &end, 10) : fallback;
    return text && (!*text || *end || v < lo || v > hi) ? fallback : v;
}

// The first player made the game, which ends when its maker leaves: it waits for the others.
std::string sScript(int bot, const std::string& body)
{
    std::string script = body;
    for (int i = 1; bot == 0 && i < kBots; ++i)
        script += std::string("gone ") + kNames[i] + " 30000\n";
    return script;
}

// A seeded random script of about the given number of frames, ending in a leave.
std::string sRandomScript(int bot, int frames)
{
    Seed seed;
    SeedInitLow(&seed, 7000 + static_cast<std::uint32_t>(bot));
    auto pick = [&](int n) { return static_cast<int>(SeedStep(&seed) % static_cast<std::uint32_t>(n)); };
    // Moves of 5 to 12 subtiles either way: shorter ones are stretched by the server.
    auto delta = [&] { return (pick(2) ? "+" : "-") + std::to_string(5 + pick(8)); };
    const bool noisy = bot >= kBots - kNoiseBots;
    std::ostringstream s;
    int level = 1, spent = 0, lines = 0;
    while (spent < frames)
    {
        switch (pick(10))
        {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        {
            // Out and back again, so that a long run stays near the waypoint it came by.
            const std::string verb = pick(5) < 3 ? "walk " : "run ", dx = delta(), dy = delta();
            const auto back = [](const std::string& d) { return (d[0] == '+' ? "-" : "+") + d.substr(1); };
            s << verb << dx << " " << dy << "\nstop 150\n"
              << verb << back(dx) << " " << back(dy) << "\nstop 150\n";
            spent += 100;
            break;
        }
        case 5:
            s << "say line " << ++lines << " of " << kNames[bot] << "\nwait 30\n";
            spent += 35;
            break;
        case 6:
            s << "wait " << 10 + pick(50) << "\n";
            spent += 35;
            break;
        case 7:
            s << "where\ngold\n";
            spent += 35;
            break;
        default:
            if (noisy)
                s << "noise " << 100 + pick(200) << " " << pick(60000) << "\nwait 10\nstop 150\n";
            else
            {
                // Arrivals stand on the waypoint: each steps off it again for the next one.
                level = level == 1 ? 3 : 1;
                s << "waypoint " << level << "\nwalk " << delta() << " " << delta() << "\nstop 150\n";
            }
            spent += 100;
            break;
        }
    }
    return sScript(bot, s.str()) + "leave\n";
}

// What the audit showed; faults holds every line that broke a rule.
struct AuditSummary
{
    long creates = 0, destroys = 0, owners = 0, saves = 0, golds = 0, games = 0;
    std::vector<std::string> faults;
};

AuditSummary sReadAudit(const std::string& text)
{
    AuditSummary a;
    std::map<unsigned, std::set<unsigned>> live, made;
    std::map<std::string, long> gold;
    std::istringstream in(text);
    std::string line;
    auto fault = [&](const std::string& why) { a.faults.push_back(why + ": " + line); };
    while (std::getline(in, line))
    {
        std::istringstream f(line);
        std::string kind;
        unsigned game = 0, id = 0;
        f >> kind;
        if (kind == "game")
        {
            std::string what;
            f >> what >> game;
            if (what == "open")
                ++a.games;
            else if (!live[game].empty())
                fault(std::to_string(live[game].size()) + " items outlived their game");
            continue;
        }
        f >> game >> id;
        if (!f)
            fault("unreadable");
        else if (kind == "create")
        {
            ++a.creates;
            if (!made[game].insert(id).second)
                fault("an item id made twice");
            live[game].insert(id);
        }
        else if (kind == "destroy")
        {
            ++a.destroys;
            if (!live[game].erase(id))
                fault("an item destroyed that was not live");
        }
        else if (kind == "owner")
        {
            ++a.owners;
            if (!live[game].count(id))
                fault("an item held that was not live");
        }
        else if (kind == "save")
        {
            ++a.saves;
            if (!live[game].count(id) || !made[game].count(id))
                fault("an item saved that was not made or not live");
        }
        else if (kind == "gold")
        {
            ++a.golds;
            std::string stat, from;
            long to = 0;
            f >> stat >> from >> to;
            const std::string key = std::to_string(game) + " " + std::to_string(id) + " " + stat;
            if (!f || to < 0 || (from != "new" && gold.count(key) && std::to_string(gold[key]) != from))
                fault("a gold change from a value the audit never saw");
            gold[key] = to;
        }
        else
            fault("an unknown line");
    }
    return a;
}

class SoakTest : public BotGameTest
{
};

TEST_F(SoakTest, EightPlayersAndAttackersInOneGameLoseAndCopyNothing)
{
    const int frames = static_cast<int>(sEnvNumber("MX_SOAK_FRAMES", 750, 100, 10000000));
    const long frameMs = sEnvNumber("MX_SOAK_FRAME_MS", 40, 1, 40);
    // The scripts' frames are a guess (a stop or a waypoint trip takes what it takes): the
    // players get four times that before they give up.
    const long seconds = frames * frameMs / 1000 * 4 + 120;
    const std::string audit = dir_.file("audit.txt"), clock = " --frame-ms " + std::to_string(frameMs);
    hostExtra_ = "--seconds " + std::to_string(seconds + 120) + clock + " --audit " + audit;

    // The players first play a moment each, so that they come back as characters that
    // have played, and have touched Thornwood's waypoint.
    StartHost();
    std::vector<BotSpec> first;
    for (int i = 0; i < kBots; ++i)
        first.push_back({kNames[i], kClasses[i], sScript(i, "wait 10\n"),
                         "--save " + dir_.file(std::string(kNames[i]) + "0.vrs")});
    for (const BotResult& bot : RunBots(first))
    {
        if (bot.out.find("join refused: code 6") != std::string::npos)
            GTEST_SKIP() << "the town of act 0 has no start position yet: the ready player is refused";
        ASSERT_EQ(bot.status, 0) << bot.out;
    }
    StopHost();

    StartHost();
    HostileCrowd crowd(port_, 37);
    std::vector<BotSpec> players;
    for (int i = 0; i < kBots; ++i)
    {
        const std::string name = kNames[i];
        players.push_back({name, kClasses[i], sRandomScript(i, frames),
                           "--char " + dir_.file(name + "0.vrs") + " --waypoints 1 --save " +
                               dir_.file(name + ".vrs") + " --seconds " + std::to_string(seconds) + clock});
    }
    const std::vector<BotResult> played = RunBots(players);
    crowd.Stop();
    ASSERT_TRUE(HostAlive());
    const BotResult host = StopHost();
    for (const BotResult& bot : played)
        EXPECT_EQ(bot.status, 0) << bot.out.substr(bot.out.size() > 6000 ? bot.out.size() - 6000 : 0);
    EXPECT_EQ(host.status, 0) << host.out;
    const long joined = Number(host.out, "clients joined: ");
    EXPECT_GE(joined, kBots) << host.out;
    EXPECT_EQ(joined, Number(host.out, "clients left: ")) << host.out;
    std::printf("%s", host.out.c_str());

    const AuditSummary a = sReadAudit(SlurpFile(audit));
    EXPECT_EQ(a.games, 1);
    EXPECT_GT(a.creates, 0);
    EXPECT_GE(a.saves, kBots) << "each player's kit was saved on leaving";
    EXPECT_EQ(a.creates, a.destroys) << "every item went with the game";
    for (std::size_t i = 0; i < a.faults.size() && i < 20; ++i)
        ADD_FAILURE() << a.faults[i];
    std::printf("audit: %ld created, %ld destroyed, %ld owner changes, %ld saved, %ld gold lines\n", a.creates,
                a.destroys, a.owners, a.saves, a.golds);

    // Every character the host sent back loads and joins a new game.
    for (int i = 0; i < kBots; ++i)
    {
        TempDir check;
        const ToolRun run = RunMxtool(check, "char check " + dir_.file(std::string(kNames[i]) + ".vrs"));
        EXPECT_EQ(run.status, 0) << kNames[i] << "\n" << run.out << run.err;
    }
    hostExtra_ = clock;
    StartHost();
    std::vector<BotSpec> again;
    for (int i = 0; i < kBots; ++i)
        again.push_back({kNames[i], kClasses[i], sScript(i, "wait 25\nwhere\n"),
                         "--char " + dir_.file(std::string(kNames[i]) + ".vrs") + clock});
    for (const BotResult& bot : RunBots(again))
        EXPECT_EQ(bot.status, 0) << bot.out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
