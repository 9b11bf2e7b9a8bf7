// Game folders on a real file system, under a temporary XDG data home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/path.h"
#include "support/temp_dir.h"
#include "util/folders.h"

namespace
{
std::string sPosix(const char* winPath)
{
    char out[EMU_POSIX_PATH_SIZE];
    return WinPathToPosixPath(winPath, out, sizeof out) == MAC_NO_ERR ? std::string(out) : std::string();
}
} // namespace

TEST(Folders, BackslashAndProgramFolder)
{
    char a[8] = "abc";
    EXPECT_EQ(PathAddBackslash(a, sizeof a), 1);
    EXPECT_STREQ(a, "abc\\");
    EXPECT_EQ(PathAddBackslash(a, sizeof a), 1); // already there
    char full[4] = "abc";                        // fills size - 1
    EXPECT_EQ(PathAddBackslash(full, sizeof full), 0);
    EXPECT_STREQ(full, "abc");
    EXPECT_EQ(PathAddBackslash(nullptr, 4), 0);

    char folder[EMU_WIN_PATH_SIZE];
    ASSERT_EQ(GetProgramFolder(folder, sizeof folder), 1);
    EXPECT_EQ(folder[std::strlen(folder) - 1], '\\');
    char tiny[4];
    EXPECT_EQ(GetProgramFolderRaw(tiny, sizeof tiny), 0);
}

TEST(Folders, CreateDirectoriesStopsAtTheLastSeparator)
{
    TempDir dir;
    char base[EMU_WIN_PATH_SIZE];
    ASSERT_EQ(FSSpecToWinPath(base, sizeof base, "", dir.path().c_str()), MAC_NO_ERR);
    PathAddBackslash(base, sizeof base);
    std::string path = std::string(base) + "a\\b";
    EXPECT_EQ(PathCreateDirectories(path.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a" / "b"));
    EXPECT_EQ(PathCreateDirectories((path + "\\c\\").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b" / "c"));
    EXPECT_EQ(PathCreateDirectories(""), 0);
    std::string tooLong = std::string(base) + std::string(300, 'x') + "\\";
    EXPECT_EQ(PathCreateDirectories(tooLong.c_str()), 0);
    // A file where a folder should be stops the creation.
    std::filesystem::create_directories(dir.path() / "f");
    std::FILE* f = std::fopen((dir.path() / "f" / "g").c_str(), "w");
    std::fclose(f);
    EXPECT_EQ(PathCreateDirectories((std::string(base) + "f\\g\\h\\").c_str()), 0);
}

TEST(Folders, SaveAndSupportFoldersLiveWithTheUsersData)
{
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    char save[EMU_WIN_PATH_SIZE], support[EMU_WIN_PATH_SIZE];
    ASSERT_EQ(GetSaveFolder(save, sizeof save), 1);
    ASSERT_EQ(GetAppSupportFolder(support, sizeof support), 1);
    EXPECT_EQ(sPosix(save), (dir.path() / "morvex2" / "Save").string());
    EXPECT_EQ(sPosix(support), (dir.path() / "morvex2" / "Harnwick").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "morvex2" / "Save"));
    char small[8];
    EXPECT_EQ(GetSaveFolder(small, sizeof small), 0);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(Folders, ExpansionIsLookedUpOnce)
{
    bool first = IsExpansionInstalled();
    EXPECT_EQ(IsExpansionInstalled(), first);
}

TEST(Folders, MarkerPathsCreateNothingBesideTheProgram)
{
    TempDir dir;
    char base[EMU_WIN_PATH_SIZE];
    ASSERT_EQ(FSSpecToWinPath(base, sizeof base, "", dir.path().c_str()), MAC_NO_ERR);
    PathAddBackslash(base, sizeof base);
    std::string marker(base, MAC_PATH_MARKER_LENGTH - 1); // "\{MacPathNN}" without its backslash
    EXPECT_EQ(PathCreateDirectories((std::string(base) + "x\\").c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "x"));
    char program[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, program, sizeof program), MAC_NO_ERR);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(program) / marker.substr(1)));
}
