// Whole-or-nothing files: a write that the disk cannot hold or that is killed half way
// leaves the old file as it was; what a killed writer left behind is cleared later.
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"

namespace
{
// A file that cannot be opened reads as an empty string, which matches neither old_ nor new_, so a
// lost file fails the comparisons too.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // Directory iteration has no set order; sorting lets the tests compare whole lists and index
    // into them.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs fn in a child process and returns its wait status.
template <typename Fn>
int InChild(Fn fn)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        fn();
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // which still has its own to run. An fn that ends the process itself never gets here.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class AtomicFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        path_ = dir_.file("Hero.vrs");
        ASSERT_TRUE(AtomicWriteFile(path_, old_.data(), old_.size(), nullptr));
    }
    void TearDown() override { AtomicFileSetOps(nullptr); }
    TempDir dir_;
    std::string path_;
    // The sizes straddle the 1,000-byte limit used below: 600 bytes fit, 5,000 do not. Different
    // letters make a mixture of old and new visible.
    const std::string old_ = std::string(600, 'o');
    const std::string new_ = std::string(5000, 'n');
};

TEST_F(AtomicFile, ReplacesTheFileWhole)
{
    std::string why;
    ASSERT_TRUE(AtomicWriteFile(path_, new_.data(), new_.size(), &why)) << why;
    EXPECT_EQ(Slurp(path_), new_);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"Hero.vrs"});
    EXPECT_FALSE(AtomicWriteFile(dir_.file("missing/Hero.vrs"), new_.data(), new_.size(), &why));
    EXPECT_NE(why.find("open"), std::string::npos) << why;
}

TEST_F(AtomicFile, AFullDiskKeepsTheOldFile)
{
    // The kernel's file size limit stands for a disk that fills after 1,000 bytes.
    const int status = InChild(
        [&]
        {
        // Writing past the limit raises SIGXFSZ, which kills the process by default. Ignored, it
        // lets write return an error that AtomicWriteFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        // Set in the child alone, since an unprivileged process cannot raise a lowered hard limit
        // again.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        const bool written = AtomicWriteFile(path_, new_.data(), new_.size(), &why);
        // Expectations that fail in a child do not reach the parent's test result, so the verdict
        // travels as the exit code.
        _exit(!written && why.find("write") != std::string::npos ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail and say so";
    EXPECT_EQ(Slurp(path_), old_);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"Hero.vrs"}) << "the temporary is removed";
}

TEST_F(AtomicFile, AWriterKilledMidWriteKeepsTheOldFileAndItsLeftoverIsClearedLater)
{
    static const AtomicFileOps kDiesHalfWay = {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, const void* bytes, std::size_t count) -> ssize_t
        {
        // Half of the count reaches the file, 2,500 bytes if all 5,000 come in one call. SIGKILL
        // cannot be caught, so no cleanup code runs afterwards.
        const ssize_t n = ::write(fd, bytes, count / 2);
        ::raise(SIGKILL);
        return n;
        },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
    const int status = InChild(
        [&]
        {
        AtomicFileSetOps(&kDiesHalfWay);
        AtomicWriteFile(path_, new_.data(), new_.size(), nullptr);
    });
    // Death by signal shows that the replaced write really ran; a child that got past it would
    // exit with 0.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Slurp(path_), old_);
    const std::vector<std::string> names = Names(dir_.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Hero.vrs");
    EXPECT_EQ(names[1].rfind("Hero.vrs.tmp", 0), 0u) << names[1];

    // A live writer's temporary stays; a dead one's goes, and only for the suffix asked.
    const pid_t alive = fork();
    if (alive == 0)
    {
        pause();
        _exit(0);
    }
    std::ofstream(dir_.file("Other.vrs.tmp" + std::to_string(alive))) << "busy";
    // Linux process ids stay far below this number, so no such writer lives; only the .cfg suffix
    // keeps the file.
    std::ofstream(dir_.file("keys.cfg.tmp999999999")) << "other kind";
    EXPECT_EQ(AtomicFileRemoveLeftovers(dir_.path().string(), ".vrs"), 1);
    kill(alive, SIGKILL);
    // A killed child keeps its process id as a zombie until it is waited for, so this must come
    // before the second clearing.
    waitpid(alive, nullptr, 0);
    EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"Hero.vrs", "Other.vrs.tmp" + std::to_string(alive),
                                                            "keys.cfg.tmp999999999"}));
    EXPECT_EQ(AtomicFileRemoveLeftovers(dir_.path().string(), ".vrs"), 1) << "its writer is gone now";
    EXPECT_EQ(Slurp(path_), old_);
}
} // namespace
