// Item moves over TCP/IP, made only through the inventory panel's clicks: `mxtool play` joins a
// `mxtool game host` game with the warden's starting kit, picks up, puts down, swaps, takes off
// and puts on, takes a potion from the belt and Shift-clicks it back. After every move the
// client's copy and what the panel draws agree; at the end the character the host sent back
// agrees with both, item for item and place for place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play_join_fixture.h"

namespace
{

// "CODE PLACE" lines, sorted, in the words of `mxtool char dump`.
using Places = std::vector<std::string>;

std::string Join(const Places& p)
{
    std::string s;
    for (const std::string& line : p)
        s += line + "\n";
    return s;
}

// Every `inventory` listing of the output, each as places (the cursor item left out: a move
// is over when nothing is held).
std::vector<Places> CopyListings(const std::string& out)
{
    std::vector<Places> all(1);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
    {
        unsigned id = 0, mode = 0, page = 0, x = 0, y = 0, body = 0;
        char code[8] = {};
        if (std::sscanf(line.c_str(), "item %u %7s %u %u %u %u %u", &id, code, &mode, &page, &x, &y, &body) == 7)
        {
            char place[64] = {};
            if (mode == 0)
                std::snprintf(place, sizeof place, "grid page %u at %u,%u", page, x, y);
            else if (mode == 1)
                std::snprintf(place, sizeof place, "worn at body location %u", body);
            else if (mode == 2)
                std::snprintf(place, sizeof place, "belt slot %u", x);
            else
                std::snprintf(place, sizeof place, "mode %u", mode);
            all.back().push_back(std::string(code) + " " + place);
        }
        else if (line.rfind("inventory ", 0) == 0)
        {
            std::sort(all.back().begin(), all.back().end());
            all.emplace_back();
        }
    }
    all.pop_back();
    return all;
}

// Every `shown` listing: the main grid and the body, the places the panel draws items at.
std::vector<Places> ShownListings(const std::string& out)
{
    std::vector<Places> all;
    std::istringstream in(out);
    bool open = false;
    for (std::string line; std::getline(in, line);)
    {
        unsigned a = 0, b = 0;
        char code[8] = {};
        if (line.rfind("grid inv ", 0) == 0 && !open)
            all.emplace_back(), open = true;
        else if (std::sscanf(line.c_str(), "shown inv %u %u %7s", &a, &b, code) == 3)
            all.back().push_back(std::string(code) + " grid page 0 at " + std::to_string(a) + "," +
                                 std::to_string(b));
        else if (std::sscanf(line.c_str(), "shown stash %u %u %7s", &a, &b, code) == 3)
            all.back().push_back(std::string(code) + " grid page 4 at " + std::to_string(a) + "," +
                                 std::to_string(b));
        else if (std::sscanf(line.c_str(), "shown body %u %7s", &a, code) == 2)
            all.back().push_back(std::string(code) + " worn at body location " + std::to_string(a));
        else if (line.rfind("shown ", 0) == 0 && open)
        {
            std::sort(all.back().begin(), all.back().end());
            open = false;
        }
    }
    return all;
}

// The grid and body places of a listing (the belt is not the panel's).
Places PanelPart(const Places& p)
{
    Places out;
    for (const std::string& line : p)
        if (line.find(" grid page 0 ") != std::string::npos || line.find(" grid page 4 ") != std::string::npos ||
            line.find(" worn ") != std::string::npos)
            out.push_back(line);
    return out;
}

// The player's own items of `mxtool char dump` (the first item list).
Places Saved(const std::string& dump)
{
    Places out;
    std::istringstream in(dump);
    bool inList = false;
    for (std::string line; std::getline(in, line);)
    {
        unsigned n = 0;
        char code[8] = {};
        if (std::sscanf(line.c_str(), "items %u", &n) == 1 && out.empty() && !inList)
            inList = true;
        else if (inList && std::sscanf(line.c_str(), "  item %u %7s", &n, code) == 2)
        {
            const std::size_t at = line.find(std::string(" ") + code + " ") + std::string(code).size() + 2;
            out.push_back(std::string(code) + " " + line.substr(at, line.find(" sockets ") - at));
        }
        else if (inList)
            break;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// At 800 x 600: the grid at 416, 316 in cells of 29 (cell C, R at 430 + 29C, 330 + 29R), the
// right hand's box at 473, 191, the belt's first box at 437, 572, the stash's grid at 95, 142. The mouse rests on the point
// before it clicks, as a hand does (the panels read where it was last moved), and each click
// waits for the host's answer.
std::string At(int x, int y, const char* how = "")
{
    const std::string p = std::to_string(x) + " " + std::to_string(y);
    return "move " + p + "\nwait 2\nclick " + p + how + "\nwait 12\n";
}
const std::vector<std::string> kMoves = {
    // pick up the identify scroll at 9, 2 and put it at 0, 0
    At(691, 388) + At(430, 330),
    // the portal scroll at 9, 3 swapped with it, and the identify scroll put at 5, 1
    At(691, 417) + At(430, 330) + At(575, 359),
    // the sword taken off the right hand into 1, 0
    At(473, 191) + At(460, 330),
    // and back onto the hand
    At(459, 330) + At(473, 191),
    // a potion out of the belt into 7, 3
    At(437, 572) + At(633, 417),
    // and Shift-clicked back to the belt
    At(633, 417, " left shift"),
    // the stash opened (its grid at 95, 142) and the identify scroll put into its cell 2, 1
    "approach object 267 1500\ntouch object 267 750\nwait 5\n" + At(575, 359) + At(167, 185),
};

class ItemMovesJoin : public PlayJoinTest
{
  protected:
    std::string PlayMoves(const std::vector<std::string>& moves, Places* last);
};

// The moves played as Tester joined to a bot's game; after each the client's copy and the panel
// agree, and each move changed the copy. The output, and the copy's last listing in *last.
std::string ItemMovesJoin::PlayMoves(const std::vector<std::string>& moves, Places* last)
{
    std::vector<BotResult> bots;
    std::thread creator([&] { bots = RunBots({{"Owner", "ran", kOwnerStays, ""}}); });
    if (!WaitUntil(BotJoined("Owner"), 60000))
    {
        creator.join();
        ADD_FAILURE() << "the bot did not make the game";
        return "";
    }
    std::string script = "screen play\npanel control 200\nwait 20\nkey I\npanel inventory 10\nwait 2\n"
                         "shown\ninventory\n";
    for (const std::string& move : moves)
        script += move + "shown\ninventory\n";
    script += "key Escape\nnopanel stash 25\nleave\nquit\n";
    const ToolRun run = PlayJoined("moves.play", script);
    creator.join();
    StopHost();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    const std::vector<Places> copies = CopyListings(out), shown = ShownListings(out);
    const std::size_t listings = moves.size() + 1;
    EXPECT_EQ(copies.size(), listings) << out;
    EXPECT_EQ(shown.size(), listings) << out;
    for (std::size_t i = 0; i < listings && i < copies.size() && i < shown.size(); ++i)
    {
        EXPECT_EQ(Join(shown[i]), Join(PanelPart(copies[i]))) << "after move " << i;
        if (i > 0)
            EXPECT_NE(Join(copies[i]), Join(copies[i - 1])) << "move " << i << " moved something\n" << out;
    }
    if (!copies.empty())
        *last = copies.back();
    return out;
}
} // namespace

TEST_F(ItemMovesJoin, MovesThroughThePanelLeaveTheCopyThePanelAndTheHostInAgreement)
{
    NewTester();
    StartHost();
    Places last;
    PlayMoves(kMoves, &last);
    ASSERT_FALSE(HasFailure());
    // The moves went where the clicks put them.
    for (const char* place : {"isc grid page 4 at 2,1", "tsc grid page 0 at 0,0", "ssd worn at body location 4"})
        EXPECT_NE(std::find(last.begin(), last.end(), place), last.end()) << place << "\n" << Join(last);
    EXPECT_EQ(std::count_if(last.begin(), last.end(),
                            [](const std::string& s) { return s.find(" belt slot ") != std::string::npos; }),
              4)
        << "the potion went back to the belt\n"
        << Join(last);

    const ToolRun dump = RunMxtool(dir_, "char dump " + Saves() + "/Tester.vrs");
    ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
    EXPECT_EQ(Join(Saved(dump.out)), Join(last)) << dump.out;
}

// A kit with two keys, a sword with two sockets, a gem and the cube beside the warden's: the
// second key stacked onto the first, the gem put into the sword, the keys into the cube. The
// host's save holds one key, in the cube, and the gem inside the sword.
TEST_F(ItemMovesJoin, StackSocketAndCubeMovesLeaveTheCopyThePanelAndTheHostInAgreement)
{
    NewTester("--carry key --carry key --carry lsd/quality=normal/sockets=2 --carry gcv --carry box");
    StartHost();
    Places last;
    // The carried items' first free cells: the keys at 9, 0 and 9, 1, the sword at 0, 0 (three
    // high), the gem at 0, 3 and the cube at 1, 0.
    const std::vector<std::string> moves = {
        At(691, 359) + At(691, 330), // the key at 9, 1 onto the one at 9, 0
        At(430, 417) + At(430, 359), // the gem onto the sword
        At(691, 330) + At(459, 330), // the keys onto the cube
    };
    const std::string out = PlayMoves(moves, &last);
    ASSERT_FALSE(HasFailure());
    const auto count = [&](const char* code) {
        return std::count_if(last.begin(), last.end(),
                             [&](const std::string& s) { return s.rfind(code, 0) == 0; });
    };
    EXPECT_EQ(count("key "), 1) << Join(last);
    EXPECT_EQ(count("gcv "), 0) << "the gem is the sword's now\n" << Join(last);
    EXPECT_NE(std::find_if(last.begin(), last.end(),
                           [](const std::string& s) { return s.rfind("key grid page 3 ", 0) == 0; }),
              last.end())
        << "the keys lie in the cube\n"
        << Join(last);

    const ToolRun dump = RunMxtool(dir_, "char dump " + Saves() + "/Tester.vrs");
    ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
    EXPECT_EQ(Join(Saved(dump.out)), Join(last)) << dump.out;
    EXPECT_NE(dump.out.find(" lsd grid page 0 at 0,0 sockets 1 "), std::string::npos) << dump.out;
}
