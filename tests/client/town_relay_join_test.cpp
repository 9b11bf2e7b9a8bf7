// The town's panels against a hostile host: `mxtool play` joins a `mxtool game host` game in
// town through a relay of ours which, a few seconds in, adds frames of the messages the NPC
// talk, the store, the hire list, the waypoint panel, the trade prompts and the item-use panel
// read, with random fields (unit types of any value, ids of the townsfolk, the players and
// nobody, any result code and subtype, names without terminators, hire offers by the dozen),
// while the client talks to the captain and the smith, trades with them and opens the party
// screen. The client keeps running to its leave, which closes every panel it opened, and its
// memory stays flat.
#include "play_join_fixture.h"
#include "relay_join.h"

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/byte_order.h"

namespace
{
RelayJoinState sRelay;
std::atomic<bool> sArmed{false};
std::chrono::steady_clock::time_point sFirstFrame;

// Mostly a townsman or a player of the game (small ids), else anyone.
std::uint32_t sId() { return sRelay.Draw(3) ? sRelay.Draw(16) : sRelay.Draw(0x7FFFFFFF); }
// Mostly a monster, as the townsfolk are, else any type at all.
std::uint8_t sType() { return static_cast<std::uint8_t>(sRelay.Draw(2) ? 1 : sRelay.Draw(256)); }

// Nothing until the hero has been in the game a while; then a packet of the town's messages.
RelayBytes sTownPacket()
{
    RelayBytes packet;
    const auto now = std::chrono::steady_clock::now();
    if (!sArmed)
        sArmed = true, sFirstFrame = now;
    if (now - sFirstFrame < std::chrono::seconds(8))
        return packet;
    static constexpr std::uint8_t kIds[] = {SCMD_QUEST_FLAGS,
                                            SCMD_GAME_QUEST_FLAGS,
                                            SCMD_NPC_TRANSACTION,
                                            SCMD_NPC_HIRE_INFO,
                                            SCMD_NPC_MENU_DONE,
                                            SCMD_NPC_MENU_OPEN,
                                            0x8A,
                                            0x91,
                                            0x9B,
                                            SCMD_WAYPOINT_MENU,
                                            SCMD_TRADE_ACTION,
                                            SCMD_TRADE_REQUEST,
                                            SCMD_TRADE_GOLD,
                                            SCMD_USE_ITEM_UI,
                                            SCMD_NPC_HIRE_INFO,
                                            SCMD_NPC_MENU_OPEN};
    for (int k = 0; k < 12; ++k)
    {
        const std::uint8_t id = kIds[sRelay.Draw(sizeof kIds)];
        RelayBytes m = sRelay.Message(id);
        if (m.size() >= 6 && id != SCMD_TRADE_REQUEST && id != SCMD_GAME_QUEST_FLAGS)
            m[1] = sType(), WriteLe32(&m[2], sId());
        // The trade prompts' 30-second wait would end the game, as a host may make it: the run
        // here is shorter, and a request now and then keeps the prompt's paths busy.
        if (id == SCMD_TRADE_REQUEST && sRelay.Draw(4))
            continue;
        RelayAppend(&packet, m);
    }
    return packet;
}

// Each "panel NAME open" line, counted against its "panel NAME closed" ones.
std::map<std::string, int> sOpenPanels(const std::string& out)
{
    std::map<std::string, int> open;
    std::istringstream lines(out);
    std::string line, name, state;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string verb;
        if (words >> verb >> name >> state && verb == "panel")
            open[name] += state == "open" ? 1 : state == "closed" ? -1 : 0;
    }
    return open;
}

// The resident kilobytes of each "framestats memory rss N" line.
std::vector<long> sResident(const std::string& out)
{
    std::vector<long> v;
    for (std::size_t at = out.find("\nframestats memory rss "); at != std::string::npos;
         at = out.find("\nframestats memory rss ", at + 1))
        v.push_back(std::strtol(out.c_str() + at + 23, nullptr, 10));
    return v;
}

using TownRelayJoin = PlayJoinTest;

TEST_F(TownRelayJoin, HostileTownMessagesWhileThePanelsAreUsedNeitherStopNorSwellTheClient)
{
    NewTester("--gold 5000");
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot;
    if (!StartOwnerBot(bot, bots))
        FAIL() << "the bot did not join";
    sArmed = false;
    std::thread line;
    ASSERT_TRUE(RelayStart(&sRelay, 76, port_, sTownPacket, &line));
    sRelay.inject = true;
    // Clicks about the inventory, the character panel and the party screen, each opened by its
    // key: none of them can fail.
    std::string pokes;
    for (int i = 0; i < 12; ++i)
        pokes += "click " + std::to_string(60 + 53 * i) + " " + std::to_string(120 + 31 * i) + "\nwait 3\n";
    std::ofstream(dir_.file("town.play")) << "screen play\nwait 250\nframestats 25\nkey I\nwait 10\n" + pokes +
                                                 "key Escape\nwait 5\nkey Escape\nwait 5\nkey P\nwait 5\n" +
                                                 pokes + "key Escape\nwait 5\nkey A\nwait 10\n" + pokes +
                                                 "key Escape\nwait 5\nkey Escape\nkey P\n" + pokes +
                                                 "key Escape\nwait 50\nframestats 25\nleave\nquit\n";
    const auto began = std::chrono::steady_clock::now();
    const ToolRun run = RunMxtool(dir_, "play " + dir_.file("town.play") +
                                            " --seconds 150 --null-renderer -- client -gametype 9 -s 127.0.0.1:" +
                                            std::to_string(sRelay.port) + " -joinid 1 -name Tester -war -ns");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
    RelayStop(&sRelay, &line);
    bot.join();
    StopHost();

    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_LT(seconds, 150) << "the run ended on time";
    EXPECT_GT(sRelay.injected.load(), 50u) << "frames of ours reached the client (a town sends few of its own)";
    const std::string& out = run.out;
    EXPECT_NE(out.find("\nscreen leave\n"), std::string::npos) << out;
    for (const auto& [name, open] : sOpenPanels(out))
        EXPECT_LE(open, 0) << "panel " << name << " still open at the leave\n" << out;
    const std::vector<long> rss = sResident(out);
    ASSERT_EQ(rss.size(), 2u) << out;
    EXPECT_LT(rss[1] - rss[0], 64L << 10) << "kB from " << rss[0] << " to " << rss[1];
    std::printf("relay: %llu frames passed, %llu of ours; resident %ld kB then %ld kB\n",
                static_cast<unsigned long long>(sRelay.forwarded.load()),
                static_cast<unsigned long long>(sRelay.injected.load()), rss[0], rss[1]);
}
} // namespace
