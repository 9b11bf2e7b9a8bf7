// mxtool item statline over the built sample archive: a stat's property text as the pop-up
// writes it, the class word from the class rows, the skill cap by class, a time-of-day stat
// without an act, and the refusals.
#include <gtest/gtest.h>

#include <string>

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
