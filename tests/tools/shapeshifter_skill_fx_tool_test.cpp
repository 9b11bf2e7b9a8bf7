// mxtool skill fx over the shapeshifter's rows: a shape, a strike, a spread of thorns, the
// falling burst and a summon each show their client missiles, as the other classes' rows do.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
TEST(ShapeshifterSkillFxTool, EachKindOfRowShowsItsClientMissiles)
{
    const struct
    {
        const char *skill, *target, *fn;
    } kCases[] = {
        {"BearShape", "point 3 3", " fn 90 result 1"},  {"FeralRend", "monster 0 3 1", " fn 34 result 1"},
        {"ThornLance", "point 3 3", " fn 91 result 1"}, {"WildBurst", "point 3 3", " fn 92 result 1"},
        {"SpiritBear", "point 3 3", " fn 91 result 1"},
    };
    TempDir dir;
    for (const auto& c : kCases)
    {
        const std::string args =
            std::string("skill fx --class shp --level 12 ") + c.skill + " --frames 24 --target " + c.target;
        const ToolRun run = RunMxtool(dir, args);
        ASSERT_EQ(run.status, 0) << args << run.err;
        EXPECT_NE(run.out.find(c.fn), std::string::npos) << args << "\n" << run.out;
        EXPECT_NE(run.out.find(" missile 76"), std::string::npos) << "a leaf or a thorn\n"
                                                                  << args << "\n"
                                                                  << run.out;
    }
}
} // namespace
