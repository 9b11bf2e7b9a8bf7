// The layering check as CI runs it, on a small tree of its own: an include of a library not in
// its row fails naming the file and line, a circle of files across two libraries fails, and a
// tree that keeps to its table passes; inside a library, an include against its layers and a
// circle across sub-folders fail unless scripts/layers.txt lists them as known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

void sWrite(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

ToolRun sCheck(const TempDir& dir)
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "MX_SOURCE_DIR is set by CTest";
    const std::string out = (dir.path() / "out.txt").string();
    const int status =
        RunShell("bash '" + std::string(source ? source : ".") + "/scripts/check_layers.sh' --root '" +
                 dir.path().string() + "' >'" + out + "' 2>&1");
    return {status, SlurpFile(out), {}};
}

class CheckLayers : public testing::Test
{
  protected:
    void SetUp() override
    {
        sWrite(dir_.path() / "docs/architecture.md",
               "### Allowed includes\n\n"
               "| files | library | may include |\n|---|---|---|\n"
               "| `src/base/` | `mx_base` | |\n"
               "| `src/model/` | `mx_model` | `mx_base` |\n"
               "| `src/server/` | `mx_server` | `mx_model`, `mx_base` |\n"
               "| `src/server/game/` | `mx_server_game` | `mx_server`, `mx_model`, `mx_base` |\n"
               "| `tools/bot_*` | `bot` | `mx_model`, `mx_base` |\n\n## Next\n");
        sWrite(dir_.path() / "src/base/b.h", "#pragma once\n");
        sWrite(dir_.path() / "src/model/m.h", "#pragma once\n#include \"base/b.h\"\n");
        sWrite(dir_.path() / "src/server/s.h", "#pragma once\n#include \"model/m.h\"\n");
        sWrite(dir_.path() / "src/server/game/g.h", "#pragma once\n#include \"server/s.h\"\n");
        sWrite(dir_.path() / "tools/bot_x.cpp", "#include \"model/m.h\"\n#include \"bot_x.h\"\n");
    }
    TempDir dir_;
};

TEST_F(CheckLayers, ATreeThatKeepsToItsTablePasses)
{
    const ToolRun r = sCheck(dir_);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(CheckLayers, AnIncludeOfALibraryNotInItsRowFailsWithItsFileAndLine)
{
    sWrite(dir_.path() / "tools/bot_x.cpp", "#include \"model/m.h\"\n#include \"server/s.h\"\n");
    const ToolRun r = sCheck(dir_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("tools/bot_x.cpp:2: bot may not include server/s.h (mx_server)"), std::string::npos)
        << r.out;
}

TEST_F(CheckLayers, ACircleAcrossTwoLibrariesFails)
{
    sWrite(dir_.path() / "src/model/m.cpp", "#include \"model/m.h\"\n#include \"server/s.h\"\n");
    const ToolRun r = sCheck(dir_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("src/model/m.cpp:2: mx_model may not include server/s.h"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("circle across mx_model, mx_server: src/model/m src/server/s"), std::string::npos)
        << r.out;
}
// A sub-folder with a row of its own is a library above its parent folder's: the parent may
// not include it, though both share the first folder of the include path.
TEST_F(CheckLayers, AnIncludeUpIntoASubFolderLibraryFails)
{
    sWrite(dir_.path() / "src/server/s.cpp", "#include \"server/s.h\"\n#include \"server/game/g.h\"\n");
    const ToolRun r = sCheck(dir_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("src/server/s.cpp:2: mx_server may not include server/game/g.h (mx_server_game)"),
              std::string::npos)
        << r.out;
}

// A row naming one header lets the rows that list it include that header, and nothing else of
// its folder's library.
TEST_F(CheckLayers, AHeaderRowOpensThatHeaderAlone)
{
    std::string doc = SlurpFile((dir_.path() / "docs/architecture.md").string());
    doc.replace(doc.find("| `src/server/`"), 0, "| `src/server/record.h` | `mx_record` | |\n");
    doc.replace(doc.find("| `src/model/` | `mx_model` | `mx_base` |"), 39,
                "| `src/model/` | `mx_model` | `mx_record`, `mx_base` |");
    sWrite(dir_.path() / "docs/architecture.md", doc);
    sWrite(dir_.path() / "src/server/record.h", "#pragma once\n");
    sWrite(dir_.path() / "src/model/m.cpp", "#include \"server/record.h\"\n");
    EXPECT_EQ(sCheck(dir_).status, 0) << sCheck(dir_).out;
    sWrite(dir_.path() / "src/model/m.cpp", "#include \"server/record.h\"\n#include \"server/s.h\"\n");
    const ToolRun r = sCheck(dir_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("src/model/m.cpp:2: mx_model may not include server/s.h (mx_server)"), std::string::npos)
        << r.out;
}

// The model in two layers: its top folder below its sub-folder `u/`.
class CheckLayersInside : public CheckLayers
{
  protected:
    void SetUp() override
    {
        CheckLayers::SetUp();
        sWrite(dir_.path() / "src/model/u/v.h", "#pragma once\n#include \"model/m.h\"\n");
    }
    void Knots(const std::string& known)
    {
        sWrite(dir_.path() / "scripts/layers.txt",
               "layers src/model/\nlayer low src/model/\nlayer high src/model/u/\n" + known);
    }
};

TEST_F(CheckLayersInside, AnIncludeAgainstTheLayersFailsWithItsFileAndLineUnlessKnown)
{
    Knots("");
    EXPECT_EQ(sCheck(dir_).status, 0) << sCheck(dir_).out;
    sWrite(dir_.path() / "src/model/n.cpp", "#include \"base/b.h\"\n\n#include \"model/u/v.h\"\n");
    const ToolRun r = sCheck(dir_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("src/model/n.cpp:3: layer low may not include model/u/v.h (layer high)"),
              std::string::npos)
        << r.out;
    Knots("wrong src/model/n.cpp model/u/v.h\n");
    EXPECT_EQ(sCheck(dir_).status, 0) << sCheck(dir_).out;
    // A known line whose include is gone fails, so the list only shrinks.
    sWrite(dir_.path() / "src/model/n.cpp", "#include \"base/b.h\"\n");
    const ToolRun stale = sCheck(dir_);
    EXPECT_NE(stale.status, 0);
    EXPECT_NE(stale.out.find("scripts/layers.txt:4: src/model/n.cpp no longer includes model/u/v.h"),
              std::string::npos)
        << stale.out;
}

TEST_F(CheckLayersInside, ACircleAcrossSubFoldersFailsUnlessKnownAndNoLarger)
{
    sWrite(dir_.path() / "src/model/m.cpp", "#include \"model/m.h\"\n#include \"model/u/v.h\"\n");
    const ToolRun r = sCheck(dir_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("circle of 2 units across src/model/, src/model/u/: src/model/m src/model/u/v; its "
                         "includes across folders: src/model/m.cpp:2 src/model/u/v.h:2"),
              std::string::npos)
        << r.out;
    sWrite(dir_.path() / "scripts/layers.txt", "circle 2 src/model/ src/model/u/\n");
    EXPECT_EQ(sCheck(dir_).status, 0) << sCheck(dir_).out;
    sWrite(dir_.path() / "scripts/layers.txt", "circle 1 src/model/ src/model/u/\n");
    EXPECT_NE(sCheck(dir_).status, 0);
    // Untied, the known line is stale.
    sWrite(dir_.path() / "src/model/u/v.h", "#pragma once\n");
    sWrite(dir_.path() / "scripts/layers.txt", "circle 2 src/model/ src/model/u/\n");
    const ToolRun stale = sCheck(dir_);
    EXPECT_NE(stale.status, 0);
    EXPECT_NE(stale.out.find("scripts/layers.txt:1: no circle across src/model/ src/model/u/ is left"),
              std::string::npos)
        << stale.out;
}
} // namespace
