// mxtool cof: a built file dumps back to its description and builds again to the same bytes
// (also every sample file); a damaged file and a bad description are refused with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cof_writer.h"

#include "support/temp_dir.h"
#include "support/tool_run.h"

TEST(CofTool, BuildDumpAndBuildAgainGiveTheSameFile)
{
    TempDir dir;
    std::ofstream(dir.file("fig.txt")) << "# a plain figure\n"
                                          "directions 8\nframes 10\nrate 128\nbox -20 20 -80 0\n"
                                          "layer TR shadow select\n"
                                          "layer HD shadow\n"
                                          "layer RH mode 3 wclass 1hs\n"
                                          "framedata 0 0 0 0 1 0 0 0 0 0\n"
                                          "order HD TR RH\n"
                                          "order at 2 5 RH TR HD\n";
    ToolRun r = RunMxtool(dir, "cof build " + dir.file("fig.txt") + " " + dir.file("fig.cof"));
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunMxtool(dir, "cof dump " + dir.file("fig.cof"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"directions 8\n", "frames 10\n", "rate 128\n", "box -20 20 -80 0\n", "layer TR shadow select\n",
          "layer HD shadow\n", "layer RH mode 3 wclass 1hs\n", "framedata 0 0 0 0 1 0 0 0 0 0\n",
          "order at 0 0 HD TR RH\n", "order at 2 5 RH TR HD\n", "order at 7 9 HD TR RH\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    std::ofstream(dir.file("again.txt")) << r.out;
    ASSERT_EQ(RunMxtool(dir, "cof build " + dir.file("again.txt") + " " + dir.file("again.cof")).status, 0);
    EXPECT_EQ(SlurpFile(dir.file("again.cof")), SlurpFile(dir.file("fig.cof")));

    std::string bytes = SlurpFile(dir.file("fig.cof"));
    bytes[3] = 19;
    std::ofstream(dir.file("old.cof"), std::ios::binary) << bytes;
    r = RunMxtool(dir, "cof dump " + dir.file("old.cof"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not version 20"), std::string::npos) << r.err;
    std::ofstream(dir.file("bad.txt")) << "directions 0\nframes 1\nlayer HD\n";
    r = RunMxtool(dir, "cof build " + dir.file("bad.txt") + " " + dir.file("bad.cof"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
}

// The common file: each file behind a 24-byte record of its size and lower-case name, pointer
// words 0; a name too long for the record is refused.
TEST(CofTool, BundleWritesTheRecordsOfACommonFile)
{
    TempDir dir;
    std::ofstream(dir.file("fig.txt")) << "directions 8\nframes 2\nlayer TR\n";
    ASSERT_EQ(RunMxtool(dir, "cof build " + dir.file("fig.txt") + " " + dir.file("SHNUHTH.cof")).status, 0);
    ASSERT_EQ(RunMxtool(dir, "cof build " + dir.file("fig.txt") + " " + dir.file("rwa1.cof")).status, 0);
    const std::string cof = SlurpFile(dir.file("rwa1.cof"));
    ToolRun r = RunMxtool(dir, "cof bundle " + dir.file("c.vr") + " " + dir.file("SHNUHTH.cof") + " " +
                                   dir.file("rwa1.cof"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string vr = SlurpFile(dir.file("c.vr"));
    ASSERT_EQ(vr.size(), 2 * (24 + cof.size()));
    const std::size_t second = 24 + cof.size();
    EXPECT_EQ(vr.substr(0, 8), std::string(8, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(vr[8]) | static_cast<unsigned char>(vr[9]) << 8, cof.size());
    EXPECT_EQ(vr.substr(12, 8), std::string("shnuhth\0", 8));
    EXPECT_EQ(vr.substr(20, 4), std::string(4, '\0'));
    EXPECT_EQ(vr.substr(second + 12, 8), std::string("rwa1\0\0\0\0", 8));
    EXPECT_EQ(vr.substr(second + 24), cof);

    ASSERT_EQ(RunMxtool(dir, "cof build " + dir.file("fig.txt") + " " + dir.file("longname.cof")).status, 0);
    r = RunMxtool(dir, "cof bundle " + dir.file("d.vr") + " " + dir.file("longname.cof"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("1 to 7 characters"), std::string::npos) << r.err;
}

// Every component file of the sample set dumps to a description that builds the same bytes. The
// tool's own round trip is checked above; here the writer runs in process, since the sample holds
// hundreds of files and two tool runs a file cost minutes under the sanitizers.
TEST(CofTool, EverySampleComponentFileDumpsBackToItsBytes)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (!bin)
        GTEST_SKIP() << "MX_BIN_DIR is not set";
    const std::filesystem::path stage = std::filesystem::path(bin).parent_path() / "sample" / "game_data";
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(stage))
    {
        if (e.path().extension() != ".cof")
            continue;
        ++files;
        const std::string bytes = SlurpFile(e.path().string());
        std::string description, error;
        ASSERT_TRUE(
            CofDescribe(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &description, &error))
            << e.path() << ": " << error;
        std::vector<std::uint8_t> again;
        ASSERT_TRUE(CofBuild(description, &again, &error)) << e.path() << ": " << error;
        EXPECT_EQ(std::string(again.begin(), again.end()), bytes) << e.path();
    }
    EXPECT_GE(files, 1) << "the fallback figure at least";
}
