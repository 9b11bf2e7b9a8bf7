// A single-player game recorded with mxtool play and replayed in fresh processes: the same
// digest at the same update, no desync; a damaged file is refused and the game runs on live
// input; a file that goes apart from its game says where and ends the run with status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class RecordReplay : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        const std::string saves = dir_.file("data") + "/morvex2/Save";
        std::filesystem::create_directories(saves);
        ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
        character_ = saves + "/Tester.vrs";
        std::filesystem::copy_file(character_, dir_.file("Tester.new"));
    }
    // A game saves its character: a replay starts from the character its recording started from.
    void FreshCharacter()
    {
        std::filesystem::copy_file(dir_.file("Tester.new"), character_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    ToolRun Play(const std::string& script, const std::string& flags, const std::string& options)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") + " --seconds 240 " + flags +
                                   " -- client -gametype 0 -war -name Tester -ns " + options);
    }
    static std::string Line(const std::string& out, const std::string& head)
    {
        const std::size_t at = out.find("\n" + head);
        return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    }
    TempDir dir_;
    std::string character_;
};

// Clicks across the town and out of it, 1,560 frames in all.
std::string Walk()
{
    std::string s = "screen play\n";
    const int points[][2] = {{700, 300}, {100, 300}, {400, 100}, {400, 500}, {750, 80},
                             {50, 500},  {600, 450}, {200, 120}, {780, 300}, {20, 300}};
    for (int round = 0; round < 3; ++round)
        for (const auto& p : points)
            s += "click " + std::to_string(p[0]) + " " + std::to_string(p[1]) + "\nwait 52\n";
    return s + "where\nleave\nquit\n";
}

TEST_F(RecordReplay, AReplayEndsWhereItsRecordingEndedTwice)
{
    const std::string file = dir_.file("game.dr1");
    const ToolRun rec = Play(Walk(), "--record " + file, "-seed 4242");
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string digest = Line(rec.out, "digest ");
    ASSERT_FALSE(digest.empty()) << rec.out;
    unsigned update = 0;
    ASSERT_EQ(std::sscanf(digest.c_str(), "digest %u", &update), 1);
    EXPECT_GE(update, 1500u);
    ASSERT_GT(std::filesystem::file_size(file), 24u);
    // The replays click nothing: the recording walks the hero. They draw nothing either, which
    // also shows that the game's state does not hang on its drawing (and runs them fast).
    for (int run = 0; run < 2; ++run)
    {
        FreshCharacter();
        const ToolRun rep = Play("screen play\nwait " + std::to_string(update + 50) + "\nwhere\nleave\nquit\n",
                                 "--null-renderer --replay " + file, "");
        EXPECT_EQ(rep.status, 0) << rep.err;
        EXPECT_EQ(Line(rep.out, "digest "), digest) << run;
        EXPECT_EQ(rep.out.find("desync"), std::string::npos) << rep.out;
    }
}

// A relative name is the same file for the recording and its replay: the one in the folder the
// command started in.
TEST_F(RecordReplay, ARelativeNameIsTakenFromTheFolderTheCommandStartedIn)
{
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    const std::string walk = "screen play\nclick 700 300\nwait 40\nleave\nquit\n";
    const ToolRun rec = Play(walk, "--record relative.dr1", "");
    const bool written = std::filesystem::exists(dir_.file("relative.dr1"));
    FreshCharacter();
    const ToolRun rep = Play("screen play\nwait 60\nleave\nquit\n", "--null-renderer --replay relative.dr1", "");
    std::filesystem::current_path(was);
    EXPECT_EQ(rec.status, 0) << rec.err;
    EXPECT_TRUE(written) << rec.err;
    EXPECT_EQ(rep.status, 0) << rep.err;
    EXPECT_EQ(rep.err.find("is refused"), std::string::npos) << rep.err;
}

// Made the README's way (no seed asked for): the file keeps the game's seed record and its end,
// so a replay in a fresh process ends on the recording's digest whatever seed its own command
// line asks for; one held to another end says so and fails, and one without that record is
// refused with the reason.
TEST_F(RecordReplay, AReplayOfAGameWithoutAFixedSeedIsHeldToItsRecordingsEnd)
{
    const std::string file = dir_.file("game.dr1");
    std::string walk = "screen play\n";
    for (const char* click : {"700 300", "100 300", "400 100", "400 500", "750 80", "50 500"})
        walk += std::string("click ") + click + "\nwait 52\n";
    const ToolRun rec = Play(walk + "leave\nquit\n", "--record " + file, "");
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string digest = Line(rec.out, "digest ");
    ASSERT_FALSE(digest.empty()) << rec.out;
    const std::string idle = "screen play\nwait 400\nwhere\nleave\nquit\n";
    for (const std::string options : {"", "-seed 7"})
    {
        FreshCharacter();
        const ToolRun rep = Play(idle, "--null-renderer --replay " + file, options);
        EXPECT_EQ(rep.status, 0) << options << rep.err;
        EXPECT_EQ(Line(rep.out, "digest "), digest) << options;
        EXPECT_EQ(rep.out.find("desync"), std::string::npos) << rep.out;
    }
    std::vector<char> bytes(std::filesystem::file_size(file));
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.back() = static_cast<char>(bytes.back() ^ 0xFF); // the kept digest
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FreshCharacter();
    const ToolRun other = Play(idle, "--null-renderer --replay " + file, "");
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.out.find("replay desync at update "), std::string::npos) << other.out;
    // The header and the entries alone, as a reader of the format alone would write them.
    bytes.resize(bytes.size() - 32);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FreshCharacter();
    const ToolRun bare = Play(idle, "--null-renderer --replay " + file, "");
    EXPECT_EQ(bare.status, 0);
    EXPECT_NE(bare.err.find("is refused: it does not keep the seed record"), std::string::npos) << bare.err;
}

TEST_F(RecordReplay, DamagedFilesAreRefusedAndADesyncEndsWithStatusOne)
{
    const std::string file = dir_.file("game.dr1");
    const std::string walk = "screen play\nclick 700 300\nwait 40\nclick 100 300\nwait 40\nleave\nquit\n";
    ASSERT_EQ(Play(walk, "--record " + file, "").status, 0);
    std::vector<char> bytes(std::filesystem::file_size(file));
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_GE(bytes.size(), 24u + 32u);
    const auto write = [&](const std::vector<char>& b)
    { std::ofstream(file, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size())); };
    const auto set = [](std::vector<char> b, std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    std::vector<char> cut(bytes.begin(), bytes.end() - 5);
    for (const auto& damaged : {cut, set(bytes, 8, 7), set(bytes, 8, 0xFFFFFFFFu), set(bytes, 12, 0x7FFFFFFF)})
    {
        write(damaged);
        const ToolRun rep =
            Play("screen play\nwait 60\nwhere\nleave\nquit\n", "--null-renderer --replay " + file, "");
        EXPECT_EQ(rep.status, 0) << rep.err;
        EXPECT_NE(rep.err.find("is refused"), std::string::npos) << rep.err;
        EXPECT_NE(rep.out.find("\nwhere "), std::string::npos) << "the game ran on live input";
    }
    // The second entry moved before the first: the playback stops at update 5.
    write(set(set(bytes, 24, 5), 24 + 16, 0));
    const ToolRun rep =
        Play("screen play\nwait 150\nwhere\nleave\nquit\n", "--null-renderer --replay " + file, "");
    EXPECT_EQ(rep.status, 1);
    EXPECT_NE(rep.out.find("replay desync at update 5\n"), std::string::npos) << rep.out;
    EXPECT_NE(rep.out.find("\nwhere "), std::string::npos) << "the game went on";
}
} // namespace
