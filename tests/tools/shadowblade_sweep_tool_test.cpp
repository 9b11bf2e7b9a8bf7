// mxtool skill sweep over the shadowblade's rows of the sample: every start and do entry of the
// class's charge strikes, finishers, kicks, area and missile skills, states, summons and
// conversion runs, on more than one seed and difficulty, and no monster freezes.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// The numbers of a "start run: a,b,c;" list of the summary.
std::set<int> sRunList(const std::string& out, const std::string& name)
{
    std::set<int> ids;
    const std::size_t at = out.find(name + ": ");
    if (at == std::string::npos)
        return ids;
    std::istringstream in(out.substr(at + name.size() + 2, out.find(';', at) - at - name.size() - 2));
    for (std::string n; std::getline(in, n, ',');)
        if (!n.empty() && n != "-")
            ids.insert(std::stoi(n));
    return ids;
}

TEST(ShadowbladeSweepTool, EveryStartAndDoEntryOfTheClassRunsOnEachSeedAndDifficulty)
{
    TempDir dir;
    std::set<int> starts, dos;
    for (int e = 22; e <= 28; ++e)
        starts.insert(e);
    for (int e = 33; e <= 54; ++e)
        dos.insert(e);
    dos.insert(142);
    dos.insert(143);
    for (const char* args : {"--seed 1 --difficulty 0", "--seed 2 --difficulty 1", "--seed 3 --difficulty 2"})
    {
        const ToolRun run = RunMxtool(dir, std::string("skill sweep --class shd ") + args);
        ASSERT_EQ(run.status, 0) << args << "\n" << run.err << run.out;
        EXPECT_NE(run.out.find(" 0 frozen;"), std::string::npos) << args << "\n" << run.out;
        const std::set<int> ranStarts = sRunList(run.out, "start run"), ranDos = sRunList(run.out, "do run");
        for (int e : starts)
            EXPECT_TRUE(ranStarts.count(e)) << args << ": start " << e << " never ran";
        for (int e : dos)
            EXPECT_TRUE(ranDos.count(e)) << args << ": do " << e << " never ran";
    }
}
} // namespace
