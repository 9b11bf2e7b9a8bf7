// mxtool item statline over the built sample archive: a stat's property text as the pop-up
// writes it, the class word from the class rows, the skill cap by class, a time-of-day stat
// without an act, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

TEST(ItemTool, StatLinesOfTheSampleTables)
{
    TempDir dir;
    const struct
    {
        const char* args;
        int status;
        const char* out;
    } cases[] = {
        {"item statline 0 12", 0, "line +12 to Strength\nlines 1\n"},
        {"item statline 0 -3", 0, "line -3 to Strength\nlines 1\n"},
        {"item statline 83 2 1", 0, "line +2 to Elementalist Skill Levels\nlines 1\n"},
        {"item statline 83 2 9", 0, "lines 0\n"}, // a layer naming no class
        // A single skill: capped at 3 for the player's own class only.
        {"item statline --class ran 97 5 320", 0, "line +3 to Ember Arrow\nlines 1\n"},
        {"item statline --class ele 97 5 320", 0, "line +5 to Ember Arrow\nlines 1\n"},
        // Period 0 from 10 to 50: without an act the first value shows.
        {"item statline 268 1254440", 0, "line During Nighttime\nline +10 Defense\nlines 2\n"},
        {"item statline 9999 1", 1, ""},
        {"item statline --class nobody 0 1", 2, ""},
        {"item statline 0", 2, ""},
    };
    for (const auto& c : cases)
    {
        const ToolRun run = RunMxtool(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
    EXPECT_NE(RunMxtool(dir, "item statline 9999 1").err.find("refused: stat 9999 is outside the stat table"),
              std::string::npos);
}

// What the store asks for an item and what it gives for the same item: the pop-up of an item
// the player sells shows the selling price, well below the buying one.
TEST(ItemTool, TheStoreOffersLessForAnItemThanItAsksForIt)
{
    TempDir dir;
    for (const char* item :
         {"lsd/quality=normal", "cap/quality=magic/prefix=Sturdy/level=20", "rin/quality=magic"})
    {
        const auto price = [&](const std::string& mode, const std::string& head)
        {
            const ToolRun run = RunMxtool(dir, "item popup --mode " + mode + " --npc 148 " + item);
            const std::size_t at = run.out.find("line 0 " + head);
            EXPECT_NE(at, std::string::npos) << item << "\n" << run.out << run.err;
            return at == std::string::npos ? -1L : std::atol(run.out.c_str() + at + 7 + head.size());
        };
        const long cost = price("buy", "Cost: "), value = price("sell", "Sell value: ");
        EXPECT_GT(value, 0) << item;
        EXPECT_LT(value, cost) << item;
    }
}

// mxtool item popup: the item made by the server, told to the client, and the pop-up the
// inventory builds for it; the record it carried reads back to the same pop-up.
TEST(ItemTool, PopupsOfItemsTheServerMakesAndTheClientIsToldOf)
{
    TempDir dir;
    const struct
    {
        const char* args;
        std::vector<const char*> lines;
    } cases[] = {
        // Ethereal with three sockets: one line, and the strength requirement 10 lower.
        {"item popup lsd/ethereal/sockets=3/quality=normal",
         {"line 5 Long Sword\n", "line 1 Required Strength: 30\n",
          "line 3 Ethereal (Cannot be Repaired), Socketed (3)\n"}},
        {"item popup rin/quality=magic/stat=39:0:25/stat=0:0:12",
         {"line 3 Fire Resist +25%\n", "line 3 +12 to Strength\n"}},
        {"item popup lsd/owner=Alma/quality=superior", {"line 0 Alma's Superior Long Sword\n"}},
        // A forced prefix and a forced suffix, each where its rows allow it.
        {"item popup cap/quality=magic/prefix=Sturdy/level=20", {"line 3 Sturdy Cap", "% Enhanced Defense\n"}},
        {"item popup 'cap/quality=magic/suffix=of Strength/level=20'", {" Cap of Strength\n", "to Strength\n"}},
        {"item popup lsd/unid/quality=rare", {"line 1 Unidentified\n"}},
        // A strong enough player meets the requirement: the line is not in the unmet colour.
        {"item popup --player-stat 0=100 lsd/quality=normal", {"line 0 Required Strength: 40\n"}},
        {"item popup --class ele --clevel 3 ssd/quality=normal",
         {"line 0 Short Sword\n", "line 0 Sword Class - Very Fast Attack Speed\nlines 5\n"}},
        // The hireling's own item: its requirements are the hireling's, and a class item warns
        // it though the player is of that class.
        {"item popup --class grv ne1/quality=normal", {"line 0 (Gravecaller Only)\n"}},
        {"item popup --class grv --mode hireling --npc 338 ne1/quality=normal", {"line 1 (Gravecaller Only)\n"}},
        {"item popup --mode hireling lsd/quality=normal", {"line 1 Required Strength: 40\n"}},
        {"item popup --mode hireling --player-stat 0=100 lsd/quality=normal", {"line 0 Required Strength: 40\n"}},
        // A gamble's goods: the price above the name, the class, and no more.
        {"item popup --mode gamble --expansion ktr/quality=magic",
         {"line 0 Cost: ", "line 0 (Shadowblade Only)\nline 0 Unidentified\nlines 4\n"}},
        // The store's line above the name, by the NPC's kind: a merchant's price and offer, a
        // repair merchant's repair (none for an ethereal item, which cannot be), an identifier's.
        {"item popup --mode buy --npc 148 lsd/quality=normal", {"line 0 Cost: ", "\nline 0 Long Sword\n"}},
        {"item popup --mode sell --npc 148 lsd/quality=normal", {"line 0 Sell value: ", "\nline 0 Long Sword\n"}},
        {"item popup --mode repair --npc 154 lsd/quality=normal/dur=5:40",
         {"line 0 Repair: ", "\nline 0 Long Sword\n"}},
        {"item popup --mode repair --npc 154 lsd/quality=normal/ethereal/dur=5:40",
         {"line 1 Cannot be repaired\nline 5 Long Sword\n"}},
        {"item popup --mode sell --npc 244 rin/quality=magic/unid", {"line 0 Identify: 100\nline 3 Ring\n"}},
    };
    for (const auto& c : cases)
    {
        const ToolRun run = RunMxtool(dir, c.args);
        ASSERT_EQ(run.status, 0) << c.args << "\n" << run.out << run.err;
        for (const char* line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << c.args << ": " << line << run.out;
        EXPECT_NE(run.out.find("\nstream "), std::string::npos) << run.out;
    }

    const ToolRun made = RunMxtool(dir, "item popup ssd/quality=normal");
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::size_t at = made.out.find("stream ");
    ASSERT_NE(at, std::string::npos);
    const std::string hex = made.out.substr(at + 7, made.out.find('\n', at) - at - 7);
    const ToolRun again = RunMxtool(dir, "item popup --stream " + hex);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, made.out) << "the record reads back to the same pop-up";

    for (const char* refused : {"item popup zzz", "item popup lsd/quality=shiny", "item popup lsd/rare=a,b",
                                "item popup --stream 10ff", "item popup lsd/stat=9999:0:1"})
    {
        const ToolRun run = RunMxtool(dir, refused);
        EXPECT_EQ(run.status, 1) << refused;
        EXPECT_EQ(run.out.rfind("refused: ", 0), 0u) << refused << "\n" << run.out;
    }
    EXPECT_EQ(
        RunMxtool(dir, "item popup --mode hireling --npc 60000 lsd").out.rfind("refused: no monster class", 0),
        0u);
    EXPECT_EQ(RunMxtool(dir, "item popup --mode nowhere lsd").status, 2);
    EXPECT_EQ(RunMxtool(dir, "item popup --mode sell lsd").status, 2) << "selling needs a merchant";
    EXPECT_EQ(RunMxtool(dir, "item popup --mode sell --npc 65536 lsd").status, 2);
    EXPECT_EQ(RunMxtool(dir, "item popup --mode sell --npc 60000 lsd").out.rfind("refused: no monster class", 0),
              0u);
}
