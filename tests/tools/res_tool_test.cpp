// mxtool res as a user runs it: the sample source builds an image whose listing names each
// resource by type, name and language with its strings; bad input is one line and status 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
std::string sQuote(const std::string& s) { return "'" + s + "'"; }
} // namespace

TEST(ResTool, TheSampleSourceBuildsAndLists)
{
    TempDir dir;
    const std::string source = std::string(std::getenv("MX_SOURCE_DIR")) + "/data/sample/macui/ENG/resources.txt";
    const ToolRun built = RunMxtool(dir, "res build " + sQuote(source) + " " + sQuote(dir.file("ui.rsrc")));
    ASSERT_EQ(built.status, 0) << built.err;
    const ToolRun listed = RunMxtool(dir, "res list " + sQuote(dir.file("ui.rsrc")));
    ASSERT_EQ(listed.status, 0) << listed.err;
    // List 200 item 6 is string 20006, in block 20006 / 16 + 1 = 1251.
    EXPECT_NE(listed.out.find("STRING #1251 language 1033, "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("  20006 (list 200 item 6) Morvex II cannot open a display"), std::string::npos);
    EXPECT_NE(listed.out.find("  20102 (list 201 item 2) "), std::string::npos);
    EXPECT_EQ(listed.out.find("#0 "), std::string::npos); // the empty first entry is no resource
}

TEST(ResTool, BadSourcesAndDamagedImagesFail)
{
    TempDir dir;
    std::ofstream(dir.file("bad.txt")) << "list 200\n1 fine\nitem two\n";
    const ToolRun bad = RunMxtool(dir, "res build " + sQuote(dir.file("bad.txt")) + " " + sQuote(dir.file("o")));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.txt: line 3: expected language, list or an item number"), std::string::npos)
        << bad.err;
    std::ofstream(dir.file("good.txt")) << "list 200\n1 fine\n";
    ASSERT_EQ(RunMxtool(dir, "res build " + sQuote(dir.file("good.txt")) + " " + sQuote(dir.file("g"))).status, 0);
    std::string image;
    {
        std::ifstream in(dir.file("g"), std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    image.resize(image.size() - 10);
    std::ofstream(dir.file("cut"), std::ios::binary) << image;
    const ToolRun cut = RunMxtool(dir, "res list " + sQuote(dir.file("cut")));
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("is damaged after the resources listed"), std::string::npos) << cut.err;
    EXPECT_EQ(RunMxtool(dir, "res frobnicate").status, 2);
}
