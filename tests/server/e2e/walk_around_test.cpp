// The test client walks past the townsfolk the town's presets place: its path goes around
// each one where the server would not let a player stand, and the walk arrives.
#include "bot_fixture.h"

namespace
{
TEST_F(BotGameTest, AWalkPastATownsmanGoesAroundHimAndArrives)
{
    StartHost();
    // Where the player starts and where the townsfolk stand.
    auto bots = RunBots({{"Alba", "war", "wait 25\nmonsters 80\n", ""}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    const std::vector<Point> starts = Points(bots[0].out, "own position ");
    ASSERT_FALSE(starts.empty()) << bots[0].out;
    const Point start = starts[0];
    Point npc;
    for (const std::string& line : OutLines(bots[0].out))
        if (Point p; std::sscanf(line.c_str(), "monster %*u class %*u %*s %*s %*u%% at %d %d", &p.x, &p.y) == 2 &&
                     (npc == Point{} || std::max(std::abs(p.x - start.x), std::abs(p.y - start.y)) <
                                            std::max(std::abs(npc.x - start.x), std::abs(npc.y - start.y))))
            npc = p;
    ASSERT_NE(npc, Point{}) << "no townsman in sight\n" << bots[0].out;
    // A point six subtiles beyond the nearest townsman on the line from the start through him.
    const int dx = npc.x - start.x, dy = npc.y - start.y, far = std::max({std::abs(dx), std::abs(dy), 1});
    const Point goal{npc.x + dx * 6 / far, npc.y + dy * 6 / far};

    bots = RunBots(
        {{"Alba", "war", "wait 25\nwalkto " + std::to_string(goal.x) + " " + std::to_string(goal.y) + "\n", ""}});
    const std::string& out = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << out;
    EXPECT_GE(Number(out, "path of "), 1) << out;
    EXPECT_NE(out.find(" legs around "), std::string::npos) << out;
    EXPECT_EQ(out.find(" legs around 0 monsters"), std::string::npos) << out;
    // No leg passes where the townsman's footprint keeps a player out: his subtile and the
    // four beside it.
    std::vector<Point> legs{Points(out, "own position ").at(0)};
    for (const std::string& line : OutLines(out))
        if (line.rfind("legs: ", 0) == 0)
            for (std::size_t at = 6; at < line.size();)
            {
                Point p;
                int used = 0;
                if (std::sscanf(line.c_str() + at, "%d %d%n", &p.x, &p.y, &used) != 2)
                    break;
                legs.push_back(p);
                at += std::size_t(used) + 2; // ", "
            }
    ASSERT_GT(legs.size(), 1u) << out;
    for (std::size_t i = 1; i < legs.size(); ++i)
    {
        const Point a = legs[i - 1], b = legs[i];
        const int steps = std::max({std::abs(b.x - a.x), std::abs(b.y - a.y), 1});
        for (int k = 0; k <= steps; ++k)
        {
            const double x = a.x + (b.x - a.x) * double(k) / steps, y = a.y + (b.y - a.y) * double(k) / steps;
            EXPECT_GT(std::abs(x - npc.x) + std::abs(y - npc.y), 1.0)
                << "leg " << i << " passes the townsman at " << npc.x << " " << npc.y << "\n"
                << out;
        }
    }
    EXPECT_NE(out.find("arrived near " + std::to_string(goal.x) + " " + std::to_string(goal.y)), std::string::npos)
        << out;
    StopHost();
}
} // namespace
