// The table generator and mxtool table: sources expand to the reader's text format, and
// the compile runs the game's own master load over a folder of text tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tool_run.h"
#include "table_gen.h"

namespace
{
namespace fs = std::filesystem;

struct GenerateCase
{
    const char* source;
    const char* text; // null when refused
    const char* error;
};

const GenerateCase kGenerateCases[] = {
    {"# a comment\n\nname\tvalue\tmore\nfirst\t1\nsecond\t2\t3\n",
     "name\tvalue\tmore\r\nfirst\t1\t\r\nsecond\t2\t3\r\n", nullptr},
    {"id\tname\r\nzero\tnull\r\n@pad 3\tpad{i}\tp{i}{i}\n@at 3\nthree\t\n",
     "id\tname\r\nzero\tnull\r\npad1\tp11\r\npad2\tp22\r\nthree\t\r\n", nullptr},
    // Separator rows are not counted, so ids stay those of the reader.
    {"id\na\nExpansion\n@at 1\nb\n@pad 3\n", "id\r\na\r\nExpansion\r\nb\r\n\r\n", nullptr},
    {"id\na\n@pad 1\n", "id\r\na\r\n", nullptr},
    {"a\tb\n1\t2\t3\n", nullptr, "line 2: 3 cells but the header has 2"},
    {"a\nx\n@at 2\n", nullptr, "line 3: @at 2 but the next row is 1"},
    {"a\nx\ny\n@pad 1\n", nullptr, "line 4: @pad 1 but the table already holds 2 rows"},
    {"a\n@pad 2\tx\ty\n", nullptr, "line 2: the template has more cells than the header"},
    {"a\n@pad -2\n", nullptr, "line 2: @pad wants a row count"},
    {"a\n@pad 99999999\n", nullptr, "line 2: @pad of more than 1000000 rows"},
    {"a\n@bogus\n", nullptr, "line 2: unknown directive"},
    {"# only a comment\n", nullptr, "line 1: no header"},
    {"a\tb\n", nullptr, "line 1: no data row"},
    {"a\nx\ry\n", nullptr, "line 2: a zero byte or a carriage return inside a line"},
};

TEST(TableGenerate, SourcesExpandToTheReadersFormat)
{
    for (const GenerateCase& c : kGenerateCases)
    {
        std::string out, error;
        const bool ok = TableGenerate(c.source, &out, &error);
        EXPECT_EQ(ok, c.text != nullptr) << c.source;
        if (c.text)
            EXPECT_EQ(out, c.text) << c.source;
        else
            EXPECT_EQ(error, c.error) << c.source;
    }
}

void sWrite(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path sBuildFolder() { return fs::path(ToolBinDir()).parent_path(); }

TEST(TableTool, GenerateThenCompileTheSampleSetReproducibly)
{
    TempDir dir;
    const fs::path sources = fs::path(std::getenv("MX_SOURCE_DIR")) / "data" / "sample" / "tables";
    const fs::path strings = sBuildFolder() / "sample" / "game_data" / "data" / "local" / "lng" / "eng";
    int tables = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(sources))
        tables += entry.path().extension() == ".tab";
    ToolRun run = RunMxtool(dir, "table generate '" + sources.string() + "' " + dir.file("txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(tables) + " tables generated\n");

    const fs::path global = sBuildFolder() / "sample" / "game_data" / "data" / "global";
    run = RunMxtool(dir, "table compile --strings '" + strings.string() + "' --global '" + global.string() + "' " +
                             dir.file("txt") + " " + dir.file("bin"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The same text compiles to the same bytes as the build's own compile.
    int compiled = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path() / "bin"))
    {
        if (entry.path().extension() != ".bin")
            continue;
        const fs::path built =
            sBuildFolder() / "sample" / "game_data" / "data" / "global" / "excel" / entry.path().filename();
        EXPECT_EQ(SlurpFile(entry.path().string()), SlurpFile(built.string())) << entry.path().filename();
        ++compiled;
    }
    EXPECT_GT(compiled, 0);

    // The check reads the compiled set back as play does, from the folder and from the archive.
    for (const char* name : {"AnimData.vr", "expfield.vr"})
        fs::copy_file(global / name, dir.path() / "bin" / name);
    run = RunMxtool(dir, "table check " + dir.file("bin"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("compcode\t", 0), 0u) << run.out;
    const ToolRun packed =
        RunMxtool(dir, "table check '" + (sBuildFolder() / "bin" / "Morvex II Game Data").string() + "'");
    ASSERT_EQ(packed.status, 0) << packed.err;
    // From the archive the players' art is checked too: 7 classes, 11 modes bare-handed and all but
    // death and dead with the kit, every layer's sprite in each armour tier and kit item, and each
    // drawn object row's modes.
    EXPECT_EQ(packed.out, run.out + "art\t140\nsprites\t1816\nobjectart\t180\n");
    fs::remove(dir.path() / "bin" / "sounds.bin");
    run = RunMxtool(dir, "table check " + dir.file("bin"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "mxtool table: load stopped at sounds: data table \"sounds\" refused: compiled file missing\n");

    fs::remove(dir.path() / "txt" / "hitclass.txt");
    run = RunMxtool(dir, "table compile " + dir.file("txt") + " " + dir.file("bin2"));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "mxtool table: load stopped at link tables: data table \"hitclass\" refused: text table "
                       "missing\n");
    EXPECT_FALSE(fs::exists(dir.path() / "bin2"));

    sWrite(dir.path() / "src" / "broken.tab", "a\tb\n1\t2\t3\n");
    run = RunMxtool(dir, "table generate " + dir.file("src") + " " + dir.file("out"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("broken.tab: line 2: 3 cells but the header has 2"), std::string::npos) << run.err;
}
} // namespace

// Rows the client's missile code would run as nothing, or stop on, are refused by the check.
TEST(TableTool, TheCheckRefusesMissileRowsTheClientCannotRun)
{
    TempDir dir;
    const fs::path global = sBuildFolder() / "sample" / "game_data" / "data" / "global";
    fs::create_directories(dir.path() / "bin");
    for (const fs::directory_entry& entry : fs::directory_iterator(global / "excel"))
        if (entry.path().extension() == ".bin")
            fs::copy_file(entry.path(), dir.path() / "bin" / entry.path().filename());
    for (const char* name : {"AnimData.vr", "expfield.vr"})
        fs::copy_file(global / name, dir.path() / "bin" / name);
    ToolRun run = RunMxtool(dir, "table check " + dir.file("bin"));
    ASSERT_EQ(run.status, 0) << run.err;

    // The compiled file: a row count, then records with the client do word at 8, the hit word
    // at 10 and Range at 150.
    const fs::path missiles = dir.path() / "bin" / "missiles.bin";
    std::string bytes = SlurpFile(missiles.string());
    constexpr std::size_t kRecord = 420, kHead = 4;
    ASSERT_GE(bytes.size(), kHead + 423 * kRecord);
    bytes[kHead + 3 * kRecord + 8] = 70; // flamebolt's do: an empty slot
    bytes[kHead + 3 * kRecord + 9] = 0;
    bytes[kHead + 27 * kRecord + 10] = 5; // arrow's hit: an empty slot
    bytes[kHead + 27 * kRecord + 11] = 0;
    bytes[kHead + 416 * kRecord + 150] = 24; // a side-drop class that does not live 25 frames
    std::ofstream(missiles, std::ios::binary | std::ios::trunc) << bytes;
    run = RunMxtool(dir, "table check " + dir.file("bin"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mxtool table: missiles row 3 names client do function 70, an empty slot\n"
                       "mxtool table: missiles row 27 names client hit function 5, an empty slot\n"
                       "mxtool table: missiles row 416 is a side-drop class and needs Range 25, not 24\n");
}
