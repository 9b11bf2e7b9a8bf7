// mxtool game host on 127.0.0.1, fed by mxtool net send.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;
std::string sQuote(const std::string& s) { return "'" + s + "'"; }
} // namespace


TEST(GameTool, HostTakesAJoinAndReportsFrames)
{
    // The highest seed is a seed like any other.
    FILE* host = popen((MxtoolPath() + " game host 0 --seconds 2 --seed 4294967295 2>/dev/null").c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[512];
    int listening = -1; // the kernel's port, once the host listens on it
    while (listening < 0 && std::fgets(line, sizeof line, host))
        if (std::string(line).rfind("listening on ", 0) == 0)
            listening = LoopbackPortIn(line);
    ASSERT_GT(listening, 0);
    const std::string port = std::to_string(listening);
    // A create request for game "Game" by "Owner", option word 4, then one with a bad class.
    const std::string create = "67" + std::string("47616d65") + std::string(24, '0') + "0101" + "0000" +
                               "4f776e6572" + std::string(22, '0') + "0000" + "04000000" + "000000";
    ASSERT_EQ(create.size(), 92u);
    std::string badClass = create;
    badClass.replace(36, 2, "09");
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + port + " " + create + " >/dev/null"), 0);
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + port + " " + badClass + " >/dev/null"), 0);
    std::string out;
    while (std::fgets(line, sizeof line, host))
        out += line;
    EXPECT_EQ(pclose(host), 0);
    EXPECT_NE(out.find("clients joined: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("clients left: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("commands refused: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frames run: "), std::string::npos) << out;
    EXPECT_NE(out.find("frame time 99th percentile: "), std::string::npos) << out;
    EXPECT_NE(out.find("monster think time median: "), std::string::npos) << out;
    EXPECT_NE(out.find("monster think time 99th percentile: "), std::string::npos) << out;
    EXPECT_NE(out.find("monsters frozen: 0\n"), std::string::npos) << out;
}

TEST(GameTool, HostRefusesBadArguments)
{
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 65536 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host -1 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 5000 --seed x 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 5000 --seed 4294967296 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 5000 --save-dir /nonexistent/folder 2>/dev/null"), 2);
}

// The towns after the first act's are built once the host runs its frames: one that the data
// cannot make ends the host with the same refusal and status 1, in a run of no frames too.
TEST(GameTool, HostEndsOnADamagedLaterTown)
{
    TempDir dir;
    const fs::path stage = dir.path() / "stage";
    fs::copy(fs::path(ToolBinDir()).parent_path() / "sample" / "game_data", stage, fs::copy_options::recursive);
    fs::resize_file(stage / "data/global/tiles/Act3/Town/Floor.dt1", 100);
    const std::string archive = dir.file("act3.zoq");
    const ToolRun packed = RunMxtool(dir, "zoq create " + sQuote(archive) + " " + sQuote(stage.string()) +
                                              " --method zlib --attributes");
    ASSERT_EQ(packed.status, 0) << packed.err;
    for (const char* seconds : {"0", "2"})
    {
        SCOPED_TRACE(seconds);
        const ToolRun run =
            RunMxtool(dir, std::string("game host 0 --seconds ") + seconds + " --data " + sQuote(archive));
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.err, "mxtool game host: the game data archive \"" + archive +
                               "\" does not load: level 75: tile file DATA\\GLOBAL\\TILES\\Act3\\Town\\Floor.dt1 "
                               "refused: shorter than a tile file header\n");
    }
}

// Damaged game data is refused before the host listens: one line names the file and what is
// wrong with it, and the status is 1 (a host that started would refuse every join).
TEST(GameTool, HostRefusesDamagedGameDataAtStart)
{
    TempDir dir;
    const fs::path sample = fs::path(ToolBinDir()).parent_path() / "sample" / "game_data";
    ASSERT_TRUE(fs::is_directory(sample));
    const std::string whole = SlurpFile(ToolBinDir() + "/Morvex II Game Data");
    ASSERT_GT(whole.size(), 4096u);
    // The sample set packed again with one file cut short, or without one.
    auto repack = [&](const std::string& name, const std::string& file, bool remove)
    {
        const fs::path stage = dir.path() / ("stage-" + name);
        fs::copy(sample, stage, fs::copy_options::recursive);
        if (remove)
            fs::remove(stage / file);
        else
            fs::resize_file(stage / file, 100);
        const std::string archive = dir.file(name + ".zoq");
        const ToolRun packed = RunMxtool(dir, "zoq create " + sQuote(archive) + " " + sQuote(stage.string()) +
                                                  " --method zlib --attributes");
        EXPECT_EQ(packed.status, 0) << packed.err;
        return archive;
    };
    std::ofstream(dir.file("truncated.zoq"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    const struct
    {
        std::string data;
        std::string reason;
    } cases[] = {
        {dir.file("none.zoq"), "\"" + dir.file("none.zoq") + "\" is missing"},
        {dir.file("truncated.zoq"), "\"" + dir.file("truncated.zoq") + "\" is truncated: "},
        {repack("floor", "data/global/tiles/Act1/Town/Floor.dt1", false),
         "does not load: act 0: tile file DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.dt1 refused: shorter than a tile "
         "file header"},
        {repack("levels", "data/global/excel/levels.bin", true), "does not load: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        const ToolRun run = RunMxtool(dir, "game host 0 --seconds 5 --data " + sQuote(c.data));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out.find("listening on"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.rfind("mxtool game host: the game data archive ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    // The same set whole starts.
    const ToolRun fine =
        RunMxtool(dir, "game host 0 --seconds 0 --data " + sQuote(ToolBinDir() + "/Morvex II Game Data"));
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_NE(fine.out.find("listening on 127.0.0.1:"), std::string::npos);
}
