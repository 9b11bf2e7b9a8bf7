// Windows-style paths: markers, case-insensitive resolution with and without
// the path cache, conversion to host paths, platform folders, module paths.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace
{
// Returns the marker for a folder, registering the folder if it has none yet. The empty file name
// leaves nothing after the marker, so tests can append a relative path directly. Each new folder
// uses up an entry in a table of fixed size that belongs to the whole process.
std::string sMarkerOf(const fs::path& folder)
{
    char out[EMU_WIN_PATH_SIZE];
    EXPECT_EQ(FSSpecToWinPath(out, sizeof out, "", folder.c_str()), MAC_NO_ERR);
    return out;
}

// Creates missing parent folders first, then replaces the file's content. The stream is a
// temporary, so the file is closed and complete when the function returns.
void sTouch(const fs::path& file, const std::string& text = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Taken from the running executable rather than the working directory, so it does not matter where
// the tests are started from.
fs::path sProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A mixed-case tree in the program folder, for paths relative to it.
class ProgramTree : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps two runs of the tests apart, since both would build their tree in
        // the same program folder.
        top = "PathTest" + std::to_string(getpid());
        root = sProgramFolder() / top;
        sTouch(root / "Data" / "Global" / "Excel" / "Deep" / "Five" / "Armor.bin", "armor");
        sTouch(root / "Data" / "Global" / "Excel" / "Weapons.bin", "weapons");
        // Earlier tests may have filled the cache before this tree existed. Without the flush, its
        // folders could be missing from what the cache holds.
        PathCacheFlush();
    }
    void TearDown() override
    {
        // With an error code, remove_all does not throw on a file system error, so the flush below
        // still runs.
        std::error_code ec;
        fs::remove_all(root, ec);
        // Flushed again so that later tests do not get folders from the cache that have just been
        // deleted.
        PathCacheFlush();
    }
    std::string top;
    fs::path root;
};
} // namespace

// The checks run in a child process, and its exit code names the one that failed: 2 for a second
// marker for the same folder, 3 for a wrong table entry, 4 for a wrong new marker, 5 for a path
// below a registered folder, 6 for a folder that should not fit in the full table.
TEST(PathMarker, SameFolderSameMarkerAndNextIndexInUpperCaseHex)
{
    // In a child, so that filling the table leaves this process's table alone.
    EXPECT_EXIT(
        {
            TempDir dir;
            std::string first = sMarkerOf(dir.path());
            if (first != sMarkerOf(dir.path()))
                std::_Exit(2);
            const MacPathRecord* entry = MacPathEntry(first.c_str());
            if (!entry || dir.path().string() != entry->folder)
                std::_Exit(3);
            // Fill the table, checking the digits of each new folder.
            std::size_t index = entry->index;
            for (int i = 0; index < MAC_PATH_TABLE_SIZE; ++i)
            {
                fs::create_directory(dir.path() / std::to_string(i));
                std::string marker = sMarkerOf(dir.path() / std::to_string(i));
                char expect[16];
                // index holds the last entry in use and is raised before printing. If the first
                // folder has index 1, the next marker must read \{MacPath02}\, and index 10 is
                // written 0A. The last round therefore expects index MAC_PATH_TABLE_SIZE itself,
                // which makes that a valid index and the table full.
                std::snprintf(expect, sizeof expect, "\\{MacPath%02X}\\", static_cast<unsigned>(++index));
                if (marker != expect)
                    std::_Exit(4);
            }
            // A full table still writes a folder below a registered one, relative to it.
            fs::create_directories(dir.path() / "0" / "Sub" / "Two");
            char out[EMU_WIN_PATH_SIZE];
            std::string zero = sMarkerOf(dir.path() / "0");
            if (FSSpecToWinPath(out, sizeof out, "f.bin", (dir.path() / "0" / "Sub" / "Two").c_str()) != 0 ||
                std::string(out) != zero + "Sub\\Two\\f.bin")
                std::_Exit(5);
            if (FSSpecToWinPath(out, sizeof out, "", "/proc/self") != MAC_PARAM_ERR)
                std::_Exit(6);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PathMarker, RecognisesAndParsesMarkers)
{
    TempDir dir;
    std::string marker = sMarkerOf(dir.path());
    // A marker is 13 characters long. Characters 1 to 11 are the part in braces, so the second
    // case shows that forward slashes are accepted around it. The first 12 characters lack the
    // closing separator, and that alone makes the text no marker.
    struct Case
    {
        std::string path;
        bool isMac;
    } cases[] = {
        {marker, true},
        {"/" + marker.substr(1, 11) + "/", true},
        {marker.substr(0, 12), false},
        {"\\{MacPatx01}\\", false},
        {"Data\\x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMacPath(c.path.c_str()), c.isMac) << c.path;
    // A well-formed marker is not enough for an entry: its index must belong to a registered
    // folder. The third text has control bytes where the hex digits belong and must give null as
    // well.
    EXPECT_EQ(MacPathEntry("\\{MacPath00}\\"), nullptr);
    EXPECT_EQ(MacPathEntry("\\{MacPathFF}\\"), nullptr);
    EXPECT_EQ(MacPathEntry("\\{MacPath\x01\x7f}\\"), nullptr);
    char small[8];
    // Eight bytes cannot hold even the marker, and the call reports this instead of cutting the
    // path, which would then name something else.
    EXPECT_EQ(FSSpecToWinPath(small, sizeof small, "name", dir.path().c_str()), MAC_PATH_TOO_LONG);
}

TEST_F(ProgramTree, RelativeAndMarkerPathsResolveWhateverTheCase)
{
    std::string marker = sMarkerOf(root);
    struct Case
    {
        // Results differ in how much they leave in the spec. When only the last name is missing,
        // the folder is resolved and the name is kept as written. When a folder on the way is
        // missing, or the path uses "." or "..", the folder stays at the marker's own and the name
        // is empty. A name of 32 characters gives MAC_FNF_ERR too, but with an empty name.
        std::string path;
        int result;
        fs::path folder; // expected location
        // For a file that exists this is the spelling on disk, not that of the request. It is
        // empty when the path ends in a separator.
        std::string name;
    } cases[] =
        {
            {top + "\\DATA\\global\\EXCEL\\weapons.BIN", 0, root / "Data/Global/Excel", "Weapons.bin"},
            {top + "/data/GLOBAL/excel/DEEP/five/armor.bin", 0, root / "Data/Global/Excel/Deep/Five", "Armor.bin"},
            {marker + "data\\global\\excel\\deep\\FIVE\\ARMOR.BIN", 0, root / "Data/Global/Excel/Deep/Five",
             "Armor.bin"},
            {marker + "DATA\\GLOBAL\\", 0, root / "Data/Global", ""},
            {marker + "data\\global\\excel\\deep\\five\\", 0, root / "Data/Global/Excel/Deep/Five", ""},
            {marker + "Data\\Missing.bin", MAC_FNF_ERR, root / "Data", "Missing.bin"},
            {marker + "Nope\\Missing.bin", MAC_DIR_NF_ERR, root, ""},
            {marker + "Data\\..\\Data\\x", MAC_DIR_NF_ERR, root, ""},
            {marker + ".\\Data", MAC_DIR_NF_ERR, root, ""},
            {marker + std::string(32, 'a'), MAC_FNF_ERR, root, ""},
            // Short components, but more of them than any host path holds.
            {marker + []
                 {
        // This makes 20000 components of two characters each, 40000 in all. No single name is too
        // long, so only a limit on the whole path can stop it.
        std::string p;
        for (int i = 0; i < 20000; ++i)
            p += "a\\";
        return p;
             }(),
             MAC_PARAM_ERR, root, ""},
    };
    // Once through the cache and once by the walk without it.
    for (bool cached : {true, false})
    {
        // The cache is shared by the whole process. Stopping it makes the same calls take the
        // walk, and both ways must agree on result, folder and name.
        if (!cached)
            PathCacheStop();
        for (const Case& c : cases)
        {
            // Folder and name are compared after failures too, so WinPathToFSSpec has to fill in
            // the spec even when it returns an error.
            FSSpec spec;
            EXPECT_EQ(WinPathToFSSpec(&spec, c.path.c_str(), 0), c.result) << c.path << " cached " << cached;
            EXPECT_EQ(std::string(spec.folder), c.folder.string()) << c.path << " cached " << cached;
            EXPECT_EQ(std::string(spec.name), c.name) << c.path << " cached " << cached;
        }
        // Started again because later tests depend on a running cache.
        if (!cached)
            PathCacheStart();
    }
}

TEST_F(ProgramTree, PosixConversionAndStreams)
{
    std::string marker = sMarkerOf(root);
    char out[EMU_POSIX_PATH_SIZE];
    // The result is a host path with the case found on disk, not the case of the request.
    ASSERT_EQ(WinPathToPosixPath((marker + "data\\GLOBAL\\excel\\WEAPONS.bin").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), (root / "Data/Global/Excel/Weapons.bin").string());
    // A folder that does not exist yet keeps the text's own case.
    ASSERT_EQ(WinPathToPosixPath((marker + "Save\\Name.bin").c_str(), out, sizeof out), 0);
    // WinPathToFSSpec reports a missing folder as an error, but this conversion succeeds, so that
    // a caller can get the path of something it has yet to create.
    EXPECT_EQ(std::string(out), (root / "Save/Name.bin").string());
    // The size leaves room for the root and four more bytes, far too few for "/Save/Name.bin".
    EXPECT_EQ(WinPathToPosixPath((marker + "Save\\Name.bin").c_str(), out, root.string().size() + 4),
              MAC_PATH_TOO_LONG);
    // Parent references never reach the host, whichever part of the path holds them.
    for (const std::string& path : {marker + "Data\\..\\..\\x", top + "\\Data\\..\\..\\x",
                                    marker + "Save\\New\\..\\..\\x", marker + "..\\x"})
        EXPECT_EQ(WinPathToPosixPath(path.c_str(), out, sizeof out), MAC_DIR_NF_ERR) << path;

    for (const std::string& path :
         {marker + "DATA\\Global\\Excel\\Weapons.bin", top + "\\data\\global\\excel\\weapons.bin",
          (root / "Data/Global/Excel/Weapons.bin").string()})
    {
        // Three forms must open the same file: a marker path, a path relative to the program
        // folder, and a plain host path.
        FILE* file = FOpenWinPath(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        // Zero-filled, so the seven bytes read from the file are followed by a null and can be
        // compared as a string.
        char text[16] = {};
        EXPECT_EQ(std::fread(text, 1, sizeof text, file), 7u);
        EXPECT_STREQ(text, "weapons");
        std::fclose(file);
    }
    EXPECT_EQ(FOpenWinPath("\\{MacPathFE}\\x.bin", "rb"), nullptr);

    char full[EMU_WIN_PATH_SIZE];
    ASSERT_TRUE(MacMakeFSSpec(full, (top + "\\data\\global\\excel\\weapons.bin").c_str(), sizeof full));
    // The result is built on the marker of the file's own folder, not of the root. Asking for that
    // folder's marker here gives the same one again, so the test does not depend on index numbers.
    EXPECT_EQ(std::string(full), sMarkerOf(root / "Data/Global/Excel") + "Weapons.bin");
    EXPECT_FALSE(MacMakeFSSpec(full, (top + "\\data\\global\\excel\\weapons.bin").c_str(), 10));
}

TEST_F(ProgramTree, CacheSeesNewFoldersAfterFlush)
{
    std::string marker = sMarkerOf(root);
    FSSpec spec;
    // This look-up makes the cache read the folders below the root before Late is created.
    EXPECT_EQ(WinPathToFSSpec(&spec, (marker + "data\\Global\\Excel\\Weapons.bin").c_str(), 0), 0);
    fs::create_directories(root / "Data" / "Late");
    sTouch(root / "Data" / "Late" / "f.bin");
    // The folder is already on disk, but asked for in another case it is looked up in the cache,
    // which still holds the older state. The error is expected until the flush, so code that
    // creates folders has to flush before relying on a look-up in any case.
    EXPECT_EQ(WinPathToFSSpec(&spec, (marker + "data\\late\\f.bin").c_str(), 0), MAC_DIR_NF_ERR);
    PathCacheFlush();
    EXPECT_EQ(WinPathToFSSpec(&spec, (marker + "data\\late\\F.BIN").c_str(), 0), 0);
    EXPECT_EQ(std::string(spec.name), "f.bin");
}

TEST_F(ProgramTree, CacheServesSeveralThreadsWhileFlushed)
{
    std::string marker = sMarkerOf(root);
    std::string want = (root / "Data/Global/Excel/Deep/Five/Armor.bin").string();
    // Shared by all readers, so it is atomic. It is compared once, after they have finished.
    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    std::thread flusher(
        [&]
        {
        // Flushing without pause makes it likely that readers meet the cache empty, partly filled
        // and being replaced.
        while (!stop)
            PathCacheFlush();
    });
    std::vector<std::thread> readers;
    // Odd threads use the marker path and even ones the path relative to the program folder, so
    // both kinds of base are looked up at once. The thread number is captured by value because the
    // loop goes on changing it.
    for (int t = 0; t < 6; ++t)
        readers.emplace_back(
            [&, t]
            {
            std::string path = t % 2 ? marker + "DATA\\global\\Excel\\deep\\Five\\armor.BIN"
                                     : top + "\\data\\GLOBAL\\excel\\Deep\\five\\ARMOR.bin";
            for (int i = 0; i < 300; ++i)
            {
                char out[EMU_POSIX_PATH_SIZE];
                // A flush may make a look-up slower but must never make it fail or return another
                // path.
                if (WinPathToPosixPath(path.c_str(), out, sizeof out) != 0 || want != out)
                    ++wrong;
            }
        });
    for (auto& r : readers)
        r.join();
    // Set only after the readers are joined, so that flushing goes on during all their look-ups.
    // The flusher must be joined too before the variables it captured by reference go out of
    // scope.
    stop = true;
    flusher.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PathFolders, ProgramFolderAndModulePath)
{
    char marker[40];
    // A marker and its null need only 14 bytes, yet 39 are refused with 0 while 40 are accepted.
    EXPECT_EQ(GetCurrentDirectory(39, marker), 0u);
    ASSERT_EQ(GetCurrentDirectory(sizeof marker, marker), MAC_PATH_MARKER_LENGTH);
    ASSERT_NE(MacPathEntry(marker), nullptr);
    EXPECT_EQ(std::string(MacPathEntry(marker)->folder), sProgramFolder().string());

    EXPECT_EQ(GetModuleHandle(nullptr), EmuGetProcessHandle());
    EXPECT_EQ(GetModuleHandle("no such module"), 0u);
    char path[EMU_WIN_PATH_SIZE];
    DWORD length = GetModuleFileName(0, path, sizeof path);
    // Being longer than a marker shows that something follows it: the path is the folder's marker
    // and the program's file name.
    ASSERT_GT(length, MAC_PATH_MARKER_LENGTH);
    // The path from GetModuleFileName leads back to the same handle that a null name gives.
    EXPECT_EQ(GetModuleHandle(path), EmuGetProcessHandle());
    char posix[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(WinPathToPosixPath(path, posix, sizeof posix), 0);
    EXPECT_EQ(fs::path(posix), fs::read_symlink("/proc/self/exe"));

    char small[10];
    // Cleared first, so that the error read below must come from the call that follows.
    SetLastError(0);
    // When the path is cut, the result is the buffer size, here 10, and the buffer holds the first
    // nine characters and a null.
    EXPECT_EQ(GetModuleFileName(0, small, sizeof small), 10u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(path, 9));
}

TEST(PathFolders, UserFoldersFollowTheEnvironmentAndAreNotOpenToOthers)
{
    TempDir dir;
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, after which the pointer may no longer be valid. From then on
    // savedConfig only tells whether the variable was set.
    std::string keep = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str(), 1);
    char out[EMU_POSIX_PATH_SIZE];
    // With FALSE a missing folder is an error and nothing is created. With TRUE both "cfg" and the
    // game folder inside it are made.
    EXPECT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PREFERENCES, FALSE, out, sizeof out), MAC_DIR_NF_ERR);
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PREFERENCES, TRUE, out, sizeof out), MAC_NO_ERR);
    EXPECT_EQ(std::string(out), (dir.path() / "cfg" / EMU_GAME_FOLDER_NAME).string());
    struct stat st;
    ASSERT_EQ(stat(out, &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char marker[EMU_WIN_PATH_SIZE];
    // FALSE succeeds now because the folder exists. The marker must lead to the same folder as the
    // host path.
    ASSERT_EQ(MacFindFolder(EMU_FOLDER_PREFERENCES, FALSE, marker, sizeof marker), MAC_NO_ERR);
    EXPECT_STREQ(MacPathEntry(marker)->folder, out);
    // A relative value is not a base folder.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    // The result is ignored, as the fallback folder may or may not exist for the user running the
    // test. Passing FALSE avoids creating it there.
    EmuGetFolderPosixPath(EMU_FOLDER_PREFERENCES, FALSE, out, sizeof out);
    EXPECT_EQ(std::string(out).find("relative"), std::string::npos);
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    // The shared temporary parent: our own folder only, never a planted link.
    const char* savedTmp = std::getenv("TMPDIR");
    std::string keepTmp = savedTmp ? savedTmp : "";
    setenv("TMPDIR", dir.path().c_str(), 1);
    // The name includes the user id, so users who share a temporary folder each get their own.
    fs::path ours = dir.path() / (std::string(EMU_GAME_FOLDER_NAME) + "-" + std::to_string(getuid()));
    fs::create_directory(dir.path() / "elsewhere");
    // The link points to a real folder, so a check that follows links would accept it. The
    // expected error requires looking at the link itself.
    fs::create_directory_symlink(dir.path() / "elsewhere", ours);
    EXPECT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_TEMPORARY, TRUE, out, sizeof out), MAC_DIR_NF_ERR);
    // Removes the link and not its target. With the name free again, the same call creates a real
    // folder.
    fs::remove(ours);
    EXPECT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_TEMPORARY, TRUE, out, sizeof out), MAC_NO_ERR);
    EXPECT_EQ(fs::path(out), ours);
    if (savedTmp)
        setenv("TMPDIR", keepTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(PathFolders, ProgramFolderCanMoveToAStagingFolder)
{
    TempDir stage;
    // Declared after the staging folder and therefore destroyed before it, while that folder still
    // exists.
    ProgramFolderScope restore;
    // Relative and missing folders are refused.
    EXPECT_FALSE(EmuSetProgramFolder("relative/folder"));
    EXPECT_FALSE(EmuSetProgramFolder((stage.path() / "missing").c_str()));
    fs::create_directories(stage.path() / "Data" / "Global");
    std::ofstream(stage.path() / "Data" / "Global" / "Table.TXT") << "x";
    ASSERT_TRUE(restore.moveTo(stage.path().string()));

    char posix[EMU_POSIX_PATH_SIZE];
    // A path without a marker starts at the program folder, so it now resolves in the staging
    // folder, again with the case found on disk.
    ASSERT_EQ(WinPathToPosixPath("DATA\\GLOBAL\\table.txt", posix, sizeof posix), 0);
    EXPECT_EQ(fs::path(posix), stage.path() / "Data" / "Global" / "Table.TXT");
    char marker[40];
    ASSERT_EQ(GetCurrentDirectory(sizeof marker, marker), MAC_PATH_MARKER_LENGTH);
    EXPECT_EQ(std::string(MacPathEntry(marker)->folder), stage.path().string());
}

TEST_F(ProgramTree, OfNamesEqualButForCaseTheLeastInByteOrderWins)
{
    // The host lists a folder in any order; the pick must not depend on it.
    const fs::path excel = root / "Data" / "Global" / "Excel";
    for (const char* name : {"twin.BIN", "Twin.bin", "TWIN.bin", "tWin.bin"})
        sTouch(excel / name, name);
    const std::string marker = sMarkerOf(root);
    FSSpec spec;
    // No file is spelled like the request, so all four match it equally. Upper-case letters sort
    // before lower-case ones: "TWIN.bin" and "Twin.bin" come before the two starting with "t", and
    // "W" comes before "w" in the second place.
    EXPECT_EQ(WinPathToFSSpec(&spec, (marker + "data\\global\\excel\\twIN.Bin").c_str(), 0), MAC_NO_ERR);
    EXPECT_EQ(std::string(spec.name), "TWIN.bin");
    // A name that is there as written needs no choice.
    EXPECT_EQ(WinPathToFSSpec(&spec, (marker + "data\\global\\excel\\tWin.bin").c_str(), 0), MAC_NO_ERR);
    EXPECT_EQ(std::string(spec.name), "tWin.bin");
}

// Names in the wrong case, or missing, are matched in a listing of their folder, made once
// while the folder stands unchanged: a load asks for many of them in one folder.
TEST_F(ProgramTree, AStillFolderIsListedOnceForAnyNumberOfNames)
{
    const fs::path excel = root / "Data" / "Global" / "Excel";
    sTouch(excel / "Twin.bin");
    sTouch(excel / "TWIN.bin");
    // Moves the folder's modification time an hour back, so that it counts as unchanged for a
    // while. Creating the files has just set it to the present.
    const auto settle = [&]
    { fs::last_write_time(excel, fs::file_time_type::clock::now() - std::chrono::hours(1)); };
    settle();
    const std::string marker = sMarkerOf(root);
    const std::string folder = marker + "Data\\Global\\Excel\\";
    FSSpec spec;
    // The counters run for the whole process, so the test compares differences and not totals.
    const std::uint32_t before = PathCacheGetCounts().nameListings;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(WinPathToFSSpec(&spec, (folder + "twin.BIN").c_str(), 0), MAC_NO_ERR);
        EXPECT_EQ(std::string(spec.name), "TWIN.bin");
        EXPECT_EQ(WinPathToFSSpec(&spec, (folder + "absent.bin").c_str(), 0), MAC_FNF_ERR);
    }
    // Ten look-ups, five in the wrong case and five for a missing name, share a single listing.
    EXPECT_EQ(PathCacheGetCounts().nameListings, before + 1);

    // A name added, or one taken away, changes the folder, and the next look-up sees it.
    sTouch(excel / "Added.BIN");
    EXPECT_EQ(WinPathToFSSpec(&spec, (folder + "added.bin").c_str(), 0), MAC_NO_ERR);
    EXPECT_EQ(std::string(spec.name), "Added.BIN");
    fs::remove(excel / "TWIN.bin");
    // The new time is an hour before the present moment, so it is slightly later than the one set
    // first, and the folder still shows a change.
    settle();
    EXPECT_EQ(WinPathToFSSpec(&spec, (folder + "twin.BIN").c_str(), 0), MAC_NO_ERR);
    EXPECT_EQ(std::string(spec.name), "Twin.bin");
    // The look-ups after the addition and after the removal raise the count by one between them.
    EXPECT_EQ(PathCacheGetCounts().nameListings, before + 2);
}

// A path written as it lies on disk goes straight to it: an absolute path under the root's
// marker lists no folder tree (the cache would list "/" four folders deep on first use), and
// only a path in the wrong case lists its base's tree, once.
TEST_F(ProgramTree, APathAsWrittenListsNoFolderTree)
{
    const fs::path armor = root / "Data" / "Global" / "Excel" / "Deep" / "Five" / "Armor.bin";
    // The marker of "/" lets an absolute host path be written as a marker path. The loop below
    // then turns its slashes into backslashes.
    std::string absolute = sMarkerOf("/") + armor.relative_path().string();
    for (char& c : absolute)
        if (c == '/')
            c = '\\';
    const PathCacheCounts before = PathCacheGetCounts();
    FSSpec spec;
    ASSERT_EQ(WinPathToFSSpec(&spec, absolute.c_str(), 0), MAC_NO_ERR);
    EXPECT_EQ(std::string(spec.folder), armor.parent_path().string());
    EXPECT_EQ(std::string(spec.name), "Armor.bin");
    // The name itself may still differ in case: it is matched in its one folder.
    std::string lowerName = absolute.substr(0, absolute.size() - 9) + "ARMOR.BIN";
    ASSERT_EQ(WinPathToFSSpec(&spec, lowerName.c_str(), 0), MAC_NO_ERR);
    EXPECT_EQ(std::string(spec.name), "Armor.bin");
    FILE* f = FOpenWinPath(absolute.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    PathCacheCounts after = PathCacheGetCounts();
    EXPECT_EQ(after.scans, before.scans);
    // The three direct look-ups are the two WinPathToFSSpec calls and the open.
    EXPECT_GE(after.directLookups, before.directLookups + 3);

    // Folders in the wrong case: the trees below the test's folder are listed, once each.
    const std::string marker = sMarkerOf(root);
    const std::string mixed[] = {marker + "data\\GLOBAL\\excel\\weapons.bin",
                                 marker + "DATA\\global\\Excel\\Deep\\five\\armor.bin"};
    // The first pass has to list trees, so the scan count rises. The second asks for the same
    // paths and must find everything already cached.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const std::string& path : mixed)
            ASSERT_EQ(WinPathToFSSpec(&spec, path.c_str(), 0), MAC_NO_ERR) << path;
        EXPECT_EQ(std::string(spec.folder), armor.parent_path().string());
        if (pass == 0)
            EXPECT_GT(PathCacheGetCounts().scans, after.scans);
        else
            EXPECT_EQ(PathCacheGetCounts().scans, after.scans) << "each tree is listed once";
        // Taken again after each pass, so that the second is measured from the end of the first.
        after = PathCacheGetCounts();
    }
}
