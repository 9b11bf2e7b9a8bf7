// Eight scripted players in one hosted game with seeded random play (walks, runs, chat,
// waypoint trips, random commands) and pairs meeting in town to drop and pick up each
// other's items, to trade items and gold (some trades left half way) and to put items into
// their stashes, while raw connections attack the host; then every player leaves. The
// host's item and gold audit must show every item created, held, saved and destroyed in
// order and no gold made or lost in any frame; each saved character loads and joins again
// holding what it ended with.
// MX_SOAK_FRAMES sets the length (a short run by default), MX_SOAK_FRAME_MS the host's clock;
// MX_SOAK_KEEP=DIR keeps the monster soak's files (the bots' and the host's output) in DIR.
#include "server/e2e/bot_fixture.h"
#include "server/e2e/char_gold.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// Players that meet in pairs to hand items over; the last two stay apart and make noise.
// Each pair's floor drops use a code no other pair drops, so a pickup takes its partner's.
constexpr int kPairs = 3;
constexpr const char* kDropCodes[kPairs] = {"tsc", "isc", ""};
constexpr const char* kCodes[] = {"tsc", "isc"}; // in every class's main page at the start

// What a player holds by the end of the part of its script written so far.
struct Holdings
{
    std::map<std::string, int> items{{"tsc", 1}, {"isc", 1}}; // in the main page
    std::map<std::string, int> stashed{{"tsc", 0}, {"isc", 0}};
    long gold = 0;
};

long sStartGold(int bot) { return bot < 2 * kPairs ? 500 + 100 * bot : 0; }

// The steps that check a player's items and gold against what it should hold.
std::string sChecks(const Holdings& h, int frames)
{
    std::ostringstream s;
    for (const char* code : kCodes)
        s << (h.items.at(code) + h.stashed.at(code) ? "has " : "hasnot ") << code << " " << frames << "\n";
    s << "gold " << h.gold << "\n";
    return s.str();
}

// Seeded scripts for the whole game: each player's own random play (walks, runs, chat,
// waypoint trips, random commands), broken by meetings of each pair in town where one drops
// an item the other picks up, or the two trade items and gold, a trade left at a random step
// now and then. holdings receives what each should hold at the end.
class SoakScripts
{
  public:
    SoakScripts(int frames, int frameScale) : scale_(frameScale)
    {
        for (int i = 0; i < kBots; ++i)
        {
            SeedInitLow(&seeds_[i], 7000 + static_cast<std::uint32_t>(i));
            holdings_[i].gold = sStartGold(i);
        }
        for (int p = 0; p < kPairs; ++p)
            SeedInitLow(&pairSeeds_[p], 8000 + static_cast<std::uint32_t>(p));
        const int meetings = std::max(3, frames / 1500);
        for (int k = 0; k <= meetings; ++k)
        {
            for (int i = 0; i < kBots; ++i)
                Solo(i, frames / (meetings + 1));
            for (int p = 0; k < meetings && p < kPairs; ++p)
                Meet(p, k);
        }
    }

    std::string Script(int bot, int goneFrames) const
    {
        std::string script = scripts_[bot].str();
        for (int i = 1; bot == 0 && i < kBots; ++i)
            script += std::string("gone ") + kNames[i] + " " + std::to_string(goneFrames) + "\n";
        return script + "leave\n";
    }
    const Holdings& Held(int bot) const { return holdings_[bot]; }
    std::string Counts() const
    {
        return std::to_string(trades_) + " trades completed, " + std::to_string(left_) + " left, " +
               std::to_string(drops_) + " items dropped and picked up, " + std::to_string(stashed_) + " stashed";
    }

  private:
    int Pick(Seed* seed, int n) { return static_cast<int>(SeedStep(seed) % static_cast<std::uint32_t>(n)); }

    void Solo(int bot, int frames)
    {
        Seed* seed = &seeds_[bot];
        std::ostringstream& s = scripts_[bot];
        // Moves of 5 to 12 subtiles either way: shorter ones are stretched by the server.
        auto delta = [&] { return (Pick(seed, 2) ? "+" : "-") + std::to_string(5 + Pick(seed, 8)); };
        const bool noisy = bot >= kBots - kNoiseBots;
        for (int spent = 0; spent < frames;)
            switch (Pick(seed, 10))
            {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            {
                // Out and back again, so that a long run stays near the waypoint it came by.
                const std::string verb = Pick(seed, 5) < 3 ? "walk " : "run ", dx = delta(), dy = delta();
                const auto back = [](const std::string& d) { return (d[0] == '+' ? "-" : "+") + d.substr(1); };
                s << verb << dx << " " << dy << "\nstop 150\n"
                  << verb << back(dx) << " " << back(dy) << "\nstop 150\n";
                spent += 100;
                break;
            }
            case 5:
                s << "say line " << ++lines_[bot] << " of " << kNames[bot] << "\nwait 30\n";
                spent += 35;
                break;
            case 6:
                s << "wait " << 10 + Pick(seed, 50) << "\n";
                spent += 35;
                break;
            case 7:
                s << "where\ngold\nhotkey " << spent % 16 << " 0\n";
                spent += 35;
                break;
            default:
                if (noisy)
                    s << "noise " << 100 + Pick(seed, 200) << " " << Pick(seed, 60000) << "\nwait 10\nstop 150\n";
                else
                    Travel(bot, level_[bot] == 1 ? 3 : 1, delta);
                spent += 100;
                break;
            }
    }

    // Arrivals stand on the waypoint: each steps off it again for the next one.
    template <class Delta>
    void Travel(int bot, int level, Delta delta)
    {
        level_[bot] = level;
        travelled_[bot] = true;
        scripts_[bot] << "waypoint " << level << "\nwalk " << delta() << " " << delta() << "\nstop 150\n";
    }

    // Both go to the town's waypoint and wait for each other there.
    void Gather(int bot, int k)
    {
        Seed* seed = &seeds_[bot];
        auto delta = [&] { return (Pick(seed, 2) ? "+" : "-") + std::to_string(5 + Pick(seed, 8)); };
        if (!travelled_[bot])
            Travel(bot, 3, delta);
        if (level_[bot] != 1)
            Travel(bot, 1, delta);
        Sync(bot, "meet", k);
    }

    // A whisper to the partner and the wait for the partner's.
    void Sync(int bot, const char* what, int k)
    {
        const int other = bot ^ 1;
        scripts_[bot] << "whisper " << kNames[other] << " " << what << " " << k << "\nawait " << kNames[other]
                      << " " << Frames(60) << " " << what << " " << k << "\n";
    }

    // Frames of the bot's clock in the seconds of real time.
    int Frames(int seconds) const { return seconds * 25 * scale_; }

    void Meet(int p, int k)
    {
        const int a = 2 * p, b = a + 1;
        Seed* seed = &pairSeeds_[p];
        Gather(a, k);
        Gather(b, k);
        const std::string code = kDropCodes[p];
        // The first meetings go through every kind, so that a short run has them all.
        const int kind = k < 4 ? (k + 2 * p) % 4 : Pick(seed, 4);
        int giver = Pick(seed, 2) ? a : b;
        if (!code.empty() && !holdings_[giver].items[code])
            giver ^= 1;
        if (kind == 0 && !code.empty() && holdings_[giver].items[code])
            Drop(giver, code, k);
        else
            Trade(p, k, kind == 1 ? 1 + Pick(seed, 3) : 0);
        for (int bot : {a, b})
            Stash(bot, seed);
        for (int bot : {a, b})
        {
            Sync(bot, "end", k);
            scripts_[bot] << sChecks(holdings_[bot], 2 * 25 * scale_);
        }
    }

    // Now and then an item into the stash (the town has no stash object to take it out).
    void Stash(int bot, Seed* seed)
    {
        const std::string code = kCodes[Pick(seed, 2)];
        Holdings& h = holdings_[bot];
        if (Pick(seed, 6) == 0 && h.items[code])
        {
            scripts_[bot] << "stash " << code << " " << Frames(5) << "\n";
            --h.items[code];
            ++h.stashed[code];
            ++stashed_;
        }
    }

    void Drop(int giver, const std::string& code, int k)
    {
        const int taker = giver ^ 1;
        std::ostringstream &g = scripts_[giver], &t = scripts_[taker];
        g << "drop " << code << " " << Frames(10) << "\nwhisper " << kNames[taker] << " dropped " << k
          << "\nawait " << kNames[taker] << " " << Frames(60) << " got " << k << "\n";
        t << "await " << kNames[giver] << " " << Frames(60) << " dropped " << k << "\npickup " << code << " "
          << Frames(20) << "\nwhisper " << kNames[giver] << " got " << k << "\n";
        --holdings_[giver].items[code];
        ++holdings_[taker].items[code];
        ++drops_;
    }

    // A trade asked by one of the pair: left right after it opened (leftAt 1), after the
    // offers (2) or after one side's acceptance (3), or accepted by both (0).
    void Trade(int p, int k, int leftAt)
    {
        const int a = 2 * p, b = a + 1;
        Seed* seed = &pairSeeds_[p];
        const int asker = Pick(seed, 2) ? a : b, leaver = Pick(seed, 2) ? a : b;
        scripts_[asker] << "trade " << kNames[asker ^ 1] << " " << Frames(20) << "\n";
        scripts_[asker ^ 1] << "accepttrade " << Frames(20) << "\n";
        const auto leave = [&](const char* before)
        {
            ++left_;
            scripts_[leaver] << before << "cancel\nwhisper " << kNames[leaver ^ 1] << " left " << k << "\n";
            scripts_[leaver ^ 1] << "await " << kNames[leaver] << " " << Frames(60) << " left " << k << "\n";
        };
        if (leftAt == 1)
            return leave("");
        std::map<std::string, int> offered[2];
        long gold[2] = {0, 0};
        for (int side = 0; side < 2; ++side)
        {
            const int bot = a + side;
            std::ostringstream& s = scripts_[bot];
            for (const char* code : kCodes)
                for (int n = holdings_[bot].items[code]; n > 0; --n)
                    if (Pick(seed, 2))
                        s << "offer " << code << "\n", ++offered[side][code];
            if (holdings_[bot].gold > 0 && Pick(seed, 3))
            {
                gold[side] = 1 + Pick(seed, static_cast<int>(holdings_[bot].gold));
                s << "offergold " << gold[side] << "\n";
            }
        }
        for (int bot : {a, b})
            Sync(bot, "offered", k);
        if (leftAt == 2)
            return leave("");
        if (leftAt == 3)
            return leave("confirm\n");
        for (int bot : {a, b})
            scripts_[bot] << "confirm\ntradedone " << Frames(20) << "\n";
        for (int side = 0; side < 2; ++side)
        {
            Holdings &mine = holdings_[a + side], &theirs = holdings_[a + 1 - side];
            for (const auto& [code, n] : offered[side])
                mine.items[code] -= n, theirs.items[code] += n;
            mine.gold -= gold[side];
            theirs.gold += gold[side];
        }
        ++trades_;
    }

    int scale_;
    Seed seeds_[kBots]{}, pairSeeds_[kPairs]{};
    std::ostringstream scripts_[kBots];
    Holdings holdings_[kBots];
    int level_[kBots] = {1, 1, 1, 1, 1, 1, 1, 1}, lines_[kBots] = {};
    bool travelled_[kBots] = {};
    int trades_ = 0, left_ = 0, drops_ = 0, stashed_ = 0;
};

// What the audit showed; faults holds every line that broke a rule.
struct AuditSummary
{
    long creates = 0, destroys = 0, owners = 0, saves = 0, golds = 0, games = 0, goldFrames = 0;
    std::vector<std::string> faults;
};

// Every item is made once, held, saved and destroyed only while live, saved only by the
// player who holds it, and gone with its holder's save (or from the floor, a store's stock,
// a monster's equipment, or as a trade's copy of an offer, which are never saved); the gold of all players together changes in no
// frame but by the gold a player brings.
AuditSummary sReadAudit(const std::string& text)
{
    AuditSummary a;
    std::map<unsigned, std::set<unsigned>> live, made;
    std::map<std::pair<unsigned, unsigned>, std::string> holder; // item -> holder as written
    std::set<std::pair<unsigned, unsigned>> savedByHolder;       // items saved since they last moved
    std::map<std::string, long> gold;
    std::map<std::pair<unsigned, unsigned long>, long> goldChange; // game, frame -> sum of changes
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
        const std::pair<unsigned, unsigned> key{game, id};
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
            const std::string& h = holder[key];
            if (h != "floor" && h != "none" && h != "view" && h != "store" && h != "monster" && !h.empty() &&
                !savedByHolder.count(key))
                fault("an item gone with its holder " + h + " unsaved");
        }
        else if (kind == "owner")
        {
            ++a.owners;
            if (!live[game].count(id))
                fault("an item held that was not live");
            f >> holder[key];
            savedByHolder.erase(key);
        }
        else if (kind == "save")
        {
            ++a.saves;
            std::string name, by;
            f >> name >> by;
            if (!live[game].count(id) || !made[game].count(id))
                fault("an item saved that was not made or not live");
            else if (holder[key] != by && holder[key] != "none")
                fault("an item saved by a player who does not hold it (held by " + holder[key] + ")");
            else
                savedByHolder.insert(key);
        }
        else if (kind == "gold")
        {
            ++a.golds;
            std::string stat, from;
            long to = 0;
            unsigned long frame = 0;
            f >> stat >> from >> to >> frame;
            const std::string player = std::to_string(game) + " " + std::to_string(id) + " " + stat;
            if (!f || to < 0 || (from != "new" && gold.count(player) && std::to_string(gold[player]) != from))
                fault("a gold change from a value the audit never saw");
            if (from != "new")
                goldChange[{game, frame}] += to - std::atol(from.c_str());
            gold[player] = to;
        }
        else
            fault("an unknown line");
    }
    for (const auto& [at, change] : goldChange)
    {
        ++a.goldFrames;
        if (change != 0)
            a.faults.push_back("the players' gold changed by " + std::to_string(change) + " in frame " +
                               std::to_string(at.second) + " of game " + std::to_string(at.first));
    }
    return a;
}

// The host's heap after its game closed against before it: a game that leaves its memory
// behind (a leak, or a cache that grows with play) shows here. What stays is the game table's
// reused node and what the tile and preset readers keep of the files they read, a few hundred
// kB; a sanitizer's allocator reports no heap, and nothing is checked then.
void sExpectHeapFlat(const std::string& hostOut)
{
    const std::size_t at = hostOut.find("\nheap: ");
    ASSERT_NE(at, std::string::npos) << hostOut;
    long before = 0, after = 0;
    ASSERT_EQ(std::sscanf(hostOut.c_str() + at, "\nheap: %ld kB before the games, %ld kB after they closed",
                          &before, &after),
              2);
    std::printf("host heap: %ld kB before the game, %ld kB after it closed (%+ld kB)\n", before, after,
                after - before);
    if (before > 0)
        EXPECT_LE(after - before, 512) << "the closed game left its memory behind";
}

class SoakTest : public BotGameTest
{
  protected:
    // The attackers start once every player is in: a half-made join of theirs holds a place in
    // the game, and a player still joining would find it full.
    std::function<bool()> AllJoined() const
    {
        std::vector<std::function<bool()>> joined;
        for (const char* name : kNames)
            joined.push_back(BotJoined(name));
        return [joined] { return std::all_of(joined.begin(), joined.end(), [](const auto& f) { return f(); }); };
    }
};

TEST_F(SoakTest, EightPlayersAndAttackersInOneGameLoseAndCopyNothing)
{
    const int frames = static_cast<int>(sEnvNumber("MX_SOAK_FRAMES", 450, 100, 10000000));
    const long frameMs = sEnvNumber("MX_SOAK_FRAME_MS", 40, 1, 40);
    const int scale = static_cast<int>(40 / frameMs);
    // Each step of a script ends by its own limit, so the scripts take what the host takes;
    // these bounds are only for a run that hangs.
    const long seconds = frames * frameMs / 1000 * 30 + 600;
    const std::string audit = dir_.file("audit.txt"), clock = " --frame-ms " + std::to_string(frameMs);
    // The wilderness's monsters stay away: the gold and item counts are the players' own.
    hostExtra_ = "--seconds " + std::to_string(seconds + 300) + clock + " --audit " + audit + " --monsters off";

    // The players first play a moment each, so that they come back as characters that
    // have played, and have touched Thornwood's waypoint.
    StartHost();
    std::vector<BotSpec> first;
    for (int i = 0; i < kBots; ++i)
        first.push_back({kNames[i], kClasses[i], sScript(i, "wait 10\n"),
                         "--save " + dir_.file(std::string(kNames[i]) + "0.vrs")});
    const std::vector<BotResult> firstRun = RunBots(first);
    ASSERT_TRUE(NoJoinRefused(firstRun));
    for (const BotResult& bot : firstRun)
        ASSERT_EQ(bot.status, 0) << bot.out;
    StopHost();
    for (int i = 0; i < kBots; ++i)
        if (sStartGold(i))
            GiveCharacterGold(dir_.file(std::string(kNames[i]) + "0.vrs"),
                              static_cast<std::int32_t>(sStartGold(i)));
    if (HasFatalFailure())
        return;

    StartHost();
    HostileCrowd crowd(port_, 37, AllJoined());
    const SoakScripts scripts(frames, scale);
    std::vector<BotSpec> players;
    for (int i = 0; i < kBots; ++i)
    {
        const std::string name = kNames[i];
        players.push_back({name, kClasses[i], scripts.Script(i, std::max(30000, frames * 4 * scale)),
                           "--char " + dir_.file(name + "0.vrs") + " --waypoints 1 --save " +
                               dir_.file(name + ".vrs") + " --seconds " + std::to_string(seconds) + clock});
    }
    const std::vector<BotResult> played = RunBots(players);
    crowd.Stop();
    ASSERT_TRUE(HostAlive());
    const BotResult host = StopHost();
    for (std::size_t i = 0; i < played.size(); ++i)
    {
        const std::string& out = played[i].out;
        EXPECT_EQ(played[i].status, 0) << kNames[i] << "\n"
                                       << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
        std::printf("%s: exit %d\n", kNames[i], played[i].status);
    }
    EXPECT_EQ(host.status, 0) << host.out;
    const long joined = Number(host.out, "clients joined: ");
    EXPECT_GE(joined, kBots) << host.out;
    EXPECT_EQ(joined, Number(host.out, "clients left: ")) << host.out;
    std::printf("%s", host.out.c_str());
    sExpectHeapFlat(host.out);

    const AuditSummary a = sReadAudit(SlurpFile(audit));
    EXPECT_EQ(a.games, 1);
    EXPECT_GT(a.creates, 0);
    EXPECT_GE(a.saves, kBots) << "each player's kit was saved on leaving";
    EXPECT_EQ(a.creates, a.destroys) << "every item went with the game";
    EXPECT_GT(a.goldFrames, 0) << "gold changed hands";
    for (std::size_t i = 0; i < a.faults.size() && i < 20; ++i)
        ADD_FAILURE() << a.faults[i];
    std::printf("audit: %ld created, %ld destroyed, %ld owner changes, %ld saved, %ld gold lines in %ld frames of "
                "gold changes, %zu faults; %s\n",
                a.creates, a.destroys, a.owners, a.saves, a.golds, a.goldFrames, a.faults.size(),
                scripts.Counts().c_str());

    // Every character the host sent back loads and joins a new game with what it ended with.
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
        again.push_back({kNames[i], kClasses[i],
                         sScript(i, "wait 25\nwhere\n" + sChecks(scripts.Held(i), 50 * scale) + "items\n"),
                         "--char " + dir_.file(std::string(kNames[i]) + ".vrs") + clock});
    const std::vector<BotResult> back = RunBots(again);
    for (int i = 0; i < kBots; ++i)
    {
        EXPECT_EQ(back[i].status, 0) << back[i].out;
        for (const char* code : kCodes)
        {
            int inStash = 0;
            for (const std::string& line : OutLines(back[i].out))
                inStash += line.rfind("holds ", 0) == 0 &&
                           line.find(std::string(" ") + code + " page 4 ") != std::string::npos;
            EXPECT_EQ(inStash, scripts.Held(i).stashed.at(code)) << kNames[i] << " " << code << "\n"
                                                                 << back[i].out;
        }
    }
    EXPECT_EQ(StopHost().status, 0);
}
// Eight players of the seven classes hire a hireling each in town, take the waypoint to
// Thornwood and fight its monsters there (attacks on the nearest, potions), one of them
// sending noise, with raw connections attacking the host; four seek out the wood's shrines,
// they come home by town portal to the smith and a store, and every player leaves. Nothing may
// be lost or copied, no monster may stay frozen, some must die, and every saved character must
// load again.
TEST_F(SoakTest, EightPlayersFightMonstersWithTheirHirelingsAndNothingIsLostOrFrozen)
{
    const int frames = static_cast<int>(sEnvNumber("MX_SOAK_FRAMES", 1500, 100, 10000000));
    const long frameMs = sEnvNumber("MX_SOAK_FRAME_MS", 5, 1, 40);
    const int scale = static_cast<int>(40 / frameMs);
    const long seconds = frames * frameMs / 1000 * 30 + 600;
    const std::string audit = dir_.file("audit.txt"), clock = " --frame-ms " + std::to_string(frameMs);
    constexpr const char* kFighters[kBots] = {"war", "ele", "ran", "gra", "ber", "shp", "shd", "ran"};
    // The caravaneer hires out only to players past level 7.
    for (int i = 0; i < kBots; ++i)
        ASSERT_EQ(RunShell(MxtoolPath() + " char new --level 8 --gold 5000 " + kNames[i] + " " + kFighters[i] +
                           " " + dir_.file(std::string(kNames[i]) + "0.vrs")),
                  0);
    hostExtra_ = "--seconds " + std::to_string(seconds + 300) + clock + " --audit " + audit;
    StartHost();
    HostileCrowd crowd(port_, 41, AllJoined());
    std::vector<BotSpec> players;
    for (int i = 0; i < kBots; ++i)
    {
        Seed seed;
        SeedInitLow(&seed, 9100 + static_cast<std::uint32_t>(i));
        std::ostringstream s;
        s << "wait 25\nhire\nwaypoint 3\nlevel 3\nwait 25\n";
        // Four of them first seek out the wood's shrines (its two give their effect once each;
        // among the monsters a seeker may not get there in time, which fails the step, not the
        // run).
        if (i < 4)
            s << "shrine 400\n";
        for (int spent = 0; spent < frames;)
            switch (SeedStep(&seed) % 8)
            {
            case 0:
                s << "use hp1\nwait 10\n";
                spent += 20;
                break;
            case 1:
                s << (i == kBots - 1 ? "noise 150 " + std::to_string(SeedStep(&seed) % 60000) : "monsters 40")
                  << "\nwait 10\nstop 150\n";
                spent += 50;
                break;
            default:
                s << "attack nearest " << 100 * scale << "\n";
                spent += 100;
                break;
            }
        // Home by the scroll after the fight, a stat point spent, to the townsfolk: the smith
        // mends, a potion is bought and sold.
        s << "tp " << 100 * scale << "\nwait 25\nstat strength\nrepair " << 100 * scale << "\nbuy hp1 "
          << 50 * scale << "\nsell hp1 " << 50 * scale << "\nsummons\nxp\n";
        std::string script = s.str();
        for (int k = 1; i == 0 && k < kBots; ++k)
            script += std::string("gone ") + kNames[k] + " " +
                      std::to_string(std::max(30000, frames * 4 * scale)) + "\n";
        players.push_back({kNames[i], kFighters[i], script + "leave\n",
                           "--char " + dir_.file(std::string(kNames[i]) + "0.vrs") + " --waypoints 1 --save " +
                               dir_.file(std::string(kNames[i]) + ".vrs") + " --seconds " +
                               std::to_string(seconds) + clock});
    }
    const std::vector<BotResult> played = RunBots(players);
    crowd.Stop();
    ASSERT_TRUE(HostAlive());
    const BotResult host = StopHost();
    if (const char* keep = std::getenv("MX_SOAK_KEEP")) // the bots' and the host's files, for a look after
        RunShell(std::string("rm -rf ") + keep + "; cp -r " + dir_.path().string() + " " + keep);
    int hired = 0, kills = 0, used = 0, home = 0, repaired = 0, bought = 0, sold = 0, raised = 0, shrines = 0;
    for (std::size_t i = 0; i < played.size(); ++i)
    {
        // An attack that does not kill in its frames fails the step, not the run: what counts
        // is that the players fought, were paid for nothing twice, and left.
        for (const std::string& line : OutLines(played[i].out))
        {
            hired += line.rfind("hired ", 0) == 0;
            kills += line.find(" killed after ") != std::string::npos;
            // A sold item leaves its holder too: the store keeps a copy of it.
            used += line.rfind("used ", 0) == 0 || line.rfind("tp: read ", 0) == 0 || line.rfind("sold ", 0) == 0;
            shrines += line.find(" effect ") != std::string::npos && line.rfind("shrine ", 0) == 0;
            home += line.rfind("tp: level 3 to level 1 ", 0) == 0;
            repaired += line.rfind("repaired at ", 0) == 0;
            bought += line.rfind("bought hp1 ", 0) == 0;
            sold += line.rfind("sold hp1 to ", 0) == 0;
            raised += line.rfind("stat strength ", 0) == 0;
        }
        EXPECT_FALSE(HasLine(played[i].out, "hire: no seller in sight")) << kNames[i] << "\n" << played[i].out;
        // Whoever came home finds the townsfolk there.
        if (played[i].out.find("\ntp: level 3 to level 1 ") != std::string::npos)
        {
            for (const char* verb : {"repair", "buy hp1", "sell hp1"})
                EXPECT_FALSE(HasLine(played[i].out, std::string(verb) + ": no NPC in sight to talk to"))
                    << kNames[i] << "\n"
                    << played[i].out;
        }
        std::printf("%s: exit %d\n", kNames[i], played[i].status);
    }
    EXPECT_EQ(hired, kBots);
    EXPECT_GT(kills, 0);
    // A player killed in the field stays out of town; the others come home and deal there.
    EXPECT_GT(home, 0);
    EXPECT_GT(repaired, 0);
    EXPECT_GT(bought, 0);
    EXPECT_GT(sold, 0);
    EXPECT_GT(raised, 0);
    EXPECT_EQ(host.status, 0) << host.out;
    const long joined = Number(host.out, "clients joined: ");
    EXPECT_GE(joined, kBots) << host.out;
    EXPECT_EQ(joined, Number(host.out, "clients left: ")) << host.out;
    EXPECT_EQ(Number(host.out, "monsters frozen: "), 0) << host.out;
    EXPECT_GT(Number(host.out, "monsters killed: "), 0) << host.out;
    std::printf("%s", host.out.c_str());
    sExpectHeapFlat(host.out);

    // Gold leaves the players here (hirelings are paid, monsters drop it), and a potion or a
    // scroll used up goes with its holder unsaved: at most one such item for each use.
    const AuditSummary a = sReadAudit(SlurpFile(audit));
    EXPECT_EQ(a.games, 1);
    EXPECT_GE(a.saves, kBots);
    EXPECT_EQ(a.creates, a.destroys) << "every item went with the game";
    int usedUp = 0, faults = 0;
    for (const std::string& f : a.faults)
    {
        if (f.rfind("the players' gold changed", 0) == 0)
            continue;
        if (f.rfind("an item gone with its holder", 0) == 0 && ++usedUp <= used)
            continue;
        if (++faults <= 20)
            ADD_FAILURE() << f;
    }
    std::printf(
        "audit: %ld created, %ld destroyed, %ld owner changes, %ld saved, %d faults, %d items used up in %d "
        "uses; %d hired, %d kills, %d shrines, %d home by portal, %d repaired, %d bought, %d sold\n",
        a.creates, a.destroys, a.owners, a.saves, faults, usedUp, used, hired, kills, shrines, home, repaired,
        bought, sold);
    for (int i = 0; i < kBots; ++i)
    {
        TempDir check;
        const ToolRun run = RunMxtool(check, "char check " + dir_.file(std::string(kNames[i]) + ".vrs"));
        EXPECT_EQ(run.status, 0) << kNames[i] << "\n" << run.out << run.err;
    }
}
} // namespace
