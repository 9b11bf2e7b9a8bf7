// morvex2 started beside game data that is missing or damaged, as a player starts it: one line
// on stderr naming the file and what is wrong with it, the alert (written there without a
// display), and status 1. It starts and stops without a module (modstate0), so nothing waits
// for a player. The program runs
// from a folder of its own, since it looks for the archive beside itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
namespace fs = std::filesystem;

// The archive and patch names hold spaces, so a path built from them goes through sQuote before it
// enters a command line.
constexpr const char* kArchiveName = "Morvex II Game Data";
constexpr const char* kPatchName = "Morvex II Patch";

// Single quotes keep the shell from splitting or expanding the path. The string itself must hold
// no single quote, since nothing here escapes one.
std::string sQuote(const std::string& s) { return "'" + s + "'"; }

// Creates the missing parent folders first, then replaces the whole file. Binary mode keeps every
// byte as given, which the damaged archives and tables rely on.
void sWrite(const fs::path& path, const std::string& data)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Reads four bytes, lowest first: 00 04 00 00 gives 1024. Each byte passes through uint8_t,
// because a plain char of 0x80 or more may be negative and would fill the higher bits with ones.
// The caller makes sure that at + 3 lies inside the string.
std::uint32_t sU32(const std::string& d, std::size_t at)
{
    return std::uint32_t(std::uint8_t(d[at])) | std::uint32_t(std::uint8_t(d[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(d[at + 2])) << 16 | std::uint32_t(std::uint8_t(d[at + 3])) << 24;
}

// The inverse of sU32, overwriting four bytes in place without changing the length: 0x01000000 is
// stored as 00 00 00 01.
void sPut32(std::string& d, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char(v >> (8 * i));
}

// Gives each test an installation of its own in a temporary folder. SetUp places everything except
// the game data archive; the test puts that at the archive path itself, by copying the sample, by
// sWrite or by RepackSample, and then runs the program through Start or ExpectRefused.
class GameDataStart : public testing::Test
{
  protected:
    void SetUp() override
    {
        fs::create_directories(bin);
        // The sample installation, the expansion edition: its archives beside the program.
        for (const char* name : {"morvex2", "Morvex II Sounds", "Morvex II Speech", "Morvex II Graphics",
                                 "Morvex II Music", "Morvex II Expansion Data", "Morvex II Expansion Music",
                                 "Morvex II Expansion Speech", "Morvex II Expansion Movies"})
        {
            const fs::path from = fs::path(ToolBinDir()) / name;
            // The error code overload reports a failed link instead of throwing, so a temporary
            // folder on another file system falls back to a copy. A linked file shares its content
            // with the sample, so tests may move or remove these files but must not write into
            // them.
            std::error_code ec;
            fs::create_hard_link(from, bin / name, ec);
            if (ec)
                fs::copy_file(from, bin / name);
        }
        // Copied, not linked, so a write to this path cannot reach the sample's own patch.
        fs::copy_file(fs::path(ToolBinDir()) / kPatchName, bin / kPatchName);
    }

    static std::string SampleArchive() { return SlurpFile((fs::path(ToolBinDir()) / kArchiveName).string()); }

    // The sample game data packed again from its staging folder after edit changed it.
    template <typename Edit>
    void RepackSample(Edit edit)
    {
        const fs::path stage = dir.path() / "stage";
        // A test may repack several times. Each round starts from the unedited sample, and the
        // recursive copy would fail on files left by the round before.
        fs::remove_all(stage);
        fs::copy(fs::path(ToolBinDir()).parent_path() / "sample" / "game_data", stage,
                 fs::copy_options::recursive);
        // The edit comes before packing, so the archive is well formed around the changed file and
        // the refusal must come from reading that file's content.
        edit(stage);
        const ToolRun packed = RunMxtool(dir, "zoq create " + sQuote(archive.string()) + " " +
                                                  sQuote(stage.string()) + " --method zlib --attributes");
        ASSERT_EQ(packed.status, 0) << packed.err;
    }

    // Runs the program to its end through the shell and collects its status and both streams. The
    // working folder is the parent of bin, so the archives are found only by looking beside the
    // program, and the XDG folders keep the user's own saves and settings out of the run.
    ToolRun Start() const
    {
        const std::string out = dir.file("game.out"), err = dir.file("game.err");
        const std::string command =
            "cd " + sQuote(dir.path().string()) + " && XDG_DATA_HOME=" + sQuote(dir.file("data")) +
            " XDG_CONFIG_HOME=" + sQuote(dir.file("config")) + " " + sQuote((bin / "morvex2").string()) +
            " modstate0 -ns >" + sQuote(out) + " 2>" + sQuote(err);
        const int raw = std::system(command.c_str());
        // A program ended by a signal has no exit status and gives -1, which matches none of the
        // expected values.
        return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, SlurpFile(out), SlurpFile(err)};
    }

    // One line that names the archive and says what is wrong, then the alert.
    void ExpectRefused(const std::string& what) const
    {
        const ToolRun run = Start();
        EXPECT_EQ(run.status, 1) << run.err;
        // Two line ends are the message and the alert, so any further complaint fails the test.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
        EXPECT_EQ(run.err.rfind("morvex2: the game data archive", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("morvex2: the game data archive \"" + archive.string() + "\""), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(what), std::string::npos) << run.err;
    }

    // Members are initialised in the order they are declared, and bin is built from dir and
    // archive from bin, so this order must stay.
    TempDir dir;
    fs::path bin = dir.path() / "bin";
    fs::path archive = bin / kArchiveName;
};
} // namespace

TEST_F(GameDataStart, TheSampleDataStartsCleanly)
{
    fs::copy_file(fs::path(ToolBinDir()) / kArchiveName, archive);
    const ToolRun run = Start();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "module end\n");
}

TEST_F(GameDataStart, MissingEmptyTruncatedOrDamagedArchives)
{
    const std::string sample = SampleArchive();
    ASSERT_GT(sample.size(), 1024u);
    ASSERT_EQ(sample.compare(0, 4, "ZOQ\x1a"), 0);
    std::string outsideTables = sample;
    // Only this header field changes; the signature and the file length stay valid, so the earlier
    // checks pass and the table check is reached.
    sPut32(outsideTables, 24, 0x01000000); // hash entries past the end of the file
    std::string noHeader(sample.size(), '\x5a');
    // The length the header states, which the truncation message quotes beside the real size. With
    // 5000 stored here and a 5000-byte sample, the cut file must report 2500 of 5000 bytes.
    const std::uint32_t end = sU32(sample, 8);

    const struct
    {
        const char* name;
        bool present;
        std::string bytes;
        std::string what;
    } cases[] = {
        {"missing", false, "", "is missing"},
        {"empty", true, "", "is empty"},
        {"truncated", true, sample.substr(0, sample.size() / 2),
         "is truncated: " + std::to_string(sample.size() / 2) + " of " + std::to_string(end) + " bytes"},
        {"shorter than a header", true, sample.substr(0, 20), "is damaged: it has no archive header"},
        {"not an archive", true, noHeader, "is damaged: it has no archive header"},
        {"tables outside the file", true, outsideTables, "is damaged: its file tables do not lie in it"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the archive of the case before, so a case with present false really runs without
        // one.
        fs::remove(archive);
        if (c.present)
            sWrite(archive, c.bytes);
        ExpectRefused(c.what);
    }
}

// The sounds, speech, graphics and music come with the game data: without one the game does not start.
TEST_F(GameDataStart, TheMediaArchivesMustBeThere)
{
    fs::copy_file(fs::path(ToolBinDir()) / kArchiveName, archive);
    for (const char* name : {"Morvex II Sounds", "Morvex II Speech", "Morvex II Graphics", "Morvex II Music"})
    {
        SCOPED_TRACE(name);
        // Moved out of bin but kept inside the temporary folder, so that it can be put back and
        // each round lacks just one archive.
        const fs::path moved = dir.path() / name;
        fs::rename(bin / name, moved);
        const ToolRun run = Start();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("morvex2: the archive \"" + (bin / name).string() + "\" is missing\n"),
                  std::string::npos)
            << run.err;
        fs::rename(moved, bin / name);
    }
    // With everything back in place the game starts, which shows that the refusals came from the
    // missing archives alone.
    EXPECT_EQ(Start().status, 0);
}

TEST_F(GameDataStart, DamagedOrMissingStringTables)
{
    const fs::path strings = fs::path("data") / "local" / "lng" / "eng";
    RepackSample(
        [&](const fs::path& stage)
        {
        const fs::path table = stage / strings / "string.tbl";
        std::string bytes = SlurpFile(table.string());
        ASSERT_GT(bytes.size(), 100u);
        // Flips one bit and keeps the length, as 0x61 would become 0x41.
        bytes[bytes.size() - 2] ^= 0x20; // in the text, so only the CRC notices
        sWrite(table, bytes);
    });
    ExpectRefused("does not load: string table data\\local\\lng\\ENG\\string.tbl is damaged: CRC mismatch");

    // Without the first archive, a failed second repack cannot leave the old one to be tested
    // again.
    fs::remove(archive);
    fs::remove_all(dir.path() / "stage");
    RepackSample([&](const fs::path& stage) { fs::remove(stage / strings / "patchstring.tbl"); });
    ExpectRefused("string table data\\local\\lng\\ENG\\patchstring.tbl is missing or cannot be read");
}

TEST_F(GameDataStart, ThePatchMustBelongToTheEdition)
{
    fs::copy_file(fs::path(ToolBinDir()) / kArchiveName, archive);
    // A classic installation: without the expansion's data beside the program.
    fs::remove(bin / "Morvex II Expansion Data");
    fs::remove(bin / kPatchName);
    // With neither expansion data nor patch, the program must stop at the patch it cannot open.
    ToolRun run = Start();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("The file \"Morvex II Patch\" cannot be opened."), std::string::npos) << run.err;
    // A patch for the expansion carries its marker; the installation is the classic edition.
    sWrite(dir.path() / "patch" / "data" / "IAmExpansion", "");
    const ToolRun packed = RunMxtool(dir, "zoq create " + sQuote((bin / kPatchName).string()) + " " +
                                              sQuote((dir.path() / "patch").string()) + " --method zlib");
    ASSERT_EQ(packed.status, 0) << packed.err;
    run = Start();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("You have classic Morvex II installed, but the patch data is for use with Morvex II: "
                           "Veil of Embers."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "") << "no module runs";
}

TEST_F(GameDataStart, TheInterfaceResourcesMustBeThereAndWhole)
{
    // An empty string writes an empty file and a null pointer removes it. The list type is spelled
    // out because it cannot be deduced from string literals mixed with nullptr.
    for (const char* content : std::initializer_list<const char*>{"", "broken", nullptr})
    {
        RepackSample(
            [&](const fs::path& stage)
            {
            const fs::path rsrc = stage / "data" / "local" / "MacUI" / "ENG" / "VrResources.rsrc";
            if (content)
                sWrite(rsrc, content);
            else
                fs::remove(rsrc);
        });
        const ToolRun run = Start();
        // The null test comes first, since the next condition reads the first character: 'b' of
        // "broken" means damaged, the terminator of "" means empty.
        const std::string what = !content   ? "are missing from the game data"
                                 : *content ? "are damaged"
                                            : "are empty";
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(
            run.err.find("morvex2: the user-interface resources \"Data\\Local\\MacUI\\ENG\\VrResources.rsrc\" " +
                         what),
            std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("Please reinstall Morvex II. (2)"), std::string::npos) << run.err;
    }
}
