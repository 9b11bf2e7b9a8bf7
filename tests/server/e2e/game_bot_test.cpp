// Two scripted clients in one hosted game over 127.0.0.1: both join with new characters,
// see each other, walk and run to points in the town and see each other get there, leave,
// and come back with the characters the host sent them on leaving.
#include "bot_fixture.h"

namespace
{
// Each walks, then runs, relative to where it starts; the guest stays until the owner says it
// arrived, and the owner waits for the guest to leave.
constexpr const char* kOwnerScript = "see Berit 750\n"
                                     "wait 25\n"
                                     "walk +7 +3   # moves of 4 or less are stretched to 5\n"
                                     "arrive\n"
                                     "run -2 +6\n"
                                     "arrive\n"
                                     "say arrived\n"
                                     "gone Berit 1500\n";
constexpr const char* kGuestScript = "see Alba 750\n"
                                     "wait 25\n"
                                     "walk -7 +3\n"
                                     "arrive\n"
                                     "run +2 +6\n"
                                     "arrive\n"
                                     "hear Alba arrived # the server told of Alba's stops before this line\n"
                                     "leave\n";

TEST_F(BotGameTest, TwoClientsJoinSeeEachOtherWalkLeaveAndComeBack)
{
    StartHost();
    const std::string alba = dir_.file("Alba.vrs"), berit = dir_.file("Berit.vrs");
    auto bots = RunBots(
        {{"Alba", "war", kOwnerScript, "--save " + alba}, {"Berit", "ele", kGuestScript, "--save " + berit}});
    const std::string& a = bots[0].out;
    const std::string& b = bots[1].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    const long albaId = OwnId(a), beritId = OwnId(b);
    ASSERT_GE(albaId, 0);
    ASSERT_GE(beritId, 0);
    EXPECT_NE(albaId, beritId);
    EXPECT_FALSE(Points(a, "player added " + std::to_string(beritId) + " Berit class 1 at ").empty()) << a;
    EXPECT_FALSE(Points(b, "player added " + std::to_string(albaId) + " Alba class 3 at ").empty()) << b;

    // Each arrived exactly where it was sent (the bot checks that against the server's own
    // answer), and the other saw it head for each point and stop on it.
    for (const auto& [mover, watcher, id] : {std::tuple{&a, &b, albaId}, std::tuple{&b, &a, beritId}})
    {
        const std::vector<Point> sent = Targets(*mover), arrived = Arrivals(*mover);
        ASSERT_EQ(sent.size(), 2u) << *mover;
        EXPECT_EQ(arrived, sent) << *mover;
        for (const Point& p : arrived)
        {
            EXPECT_TRUE(Contains(TargetsSeen(*watcher, id), p)) << "heading for " << p << "\n" << *watcher;
            EXPECT_TRUE(Contains(StopsSeen(*watcher, id), p)) << "stopping at " << p << "\n" << *watcher;
        }
    }
    EXPECT_TRUE(HasLine(a, "saw Berit leave")) << a;

    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_NE(host.out.find("clients joined: 2"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("clients left: 2"), std::string::npos) << host.out;

    // The characters sent back load as the server loads them, and join a new game.
    for (const std::string& file : {alba, berit})
    {
        TempDir check;
        const ToolRun run = RunMxtool(check, "char check " + file);
        EXPECT_EQ(run.status, 0) << file << "\n" << run.out << run.err;
    }
    StartHost();
    bots = RunBots({{"Alba", "war", "see Berit 750\ngone Berit 1500\n", "--char " + alba},
                    {"Berit", "ele", "see Alba 750\nwait 25\nleave\n", "--char " + berit}});
    for (const BotResult& bot : bots)
    {
        EXPECT_EQ(bot.status, 0) << bot.out;
        EXPECT_NE(bot.out.find("in game"), std::string::npos) << bot.out;
    }
    EXPECT_EQ(StopHost().status, 0);
}

TEST_F(BotGameTest, ScriptsAndOptionsThatCannotRunAreRefusedBeforeConnecting)
{
    struct Case
    {
        const char* args;
        const char* script;
    };
    const Case cases[] = {
        {"--name Alba --class xyz", ""},
        {"--name A1 --class war", ""},
        {"--class war", ""},
        {"--name Alba --class war", "walk 3\n"},
        {"--name Alba --class war", "fly 1 2\n"},
        {"--name Alba --class war", "wait -5\n"},
        {"--name Alba --class war --bogus 1", ""},
        {"--name Alba --class war", "say\n"},
        {"--name Alba --class war", "whisper Alba\n"},
        {"--name Alba --class war", "hear A1 hello\n"},
        {"--name Alba --class war", "waypoint 0\n"},
        {"--name Alba --class war", "level 3 4\n"},
        {"--name Alba --class war", "gold -1\n"},
        {"--name Alba --class war --waypoints 1", ""}, // a new character has no waypoints to add to
    };
    for (const Case& c : cases)
    {
        TempDir run;
        std::ofstream(run.file("s")) << c.script;
        // Port 1 has no host: a refused script never gets as far as trying.
        const ToolRun r = RunMxtool(run, std::string("game bot 1 ") + c.args + " --script " + run.file("s"));
        EXPECT_EQ(r.status, 2) << c.args << " / " << c.script << r.err;
    }
    TempDir run;
    const RefusingLoopbackPort nobody;
    const ToolRun r = RunMxtool(run, "game bot " + std::to_string(nobody.port()) + " --name Alba --class war");
    EXPECT_EQ(r.status, 1) << "no host there" << r.out << r.err;
}
} // namespace
