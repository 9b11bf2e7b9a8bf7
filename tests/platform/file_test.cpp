// The Win32 file and folder calls on real files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace
{
// Gives each test a temporary host folder and the Windows-style path that stands for it, so a case
// can be set up on one side and checked on the other. Tests build files through std::filesystem
// with forward slashes, call the Win32 functions on backslash paths made by win(), then look at
// the return value, the last error and the host file. Many cases spell a name in another case than
// the file on disk, because lookup is expected to ignore case while the host may not. The steps
// within a test often build on the state left by earlier steps.
class FileCalls : public testing::Test
{
  protected:
    // An empty name makes FSSpecToWinPath give the path of the folder itself. The ASSERT stops the
    // test body from running with an empty marker.
    void SetUp() override
    {
        char out[EMU_WIN_PATH_SIZE];
        ASSERT_EQ(FSSpecToWinPath(out, sizeof out, "", dir.path().c_str()), MAC_NO_ERR);
        marker = out;
    }
    // Runs before the fixture's members are destroyed, so cached lookups of this folder do not
    // outlive it into the next test.
    void TearDown() override { PathCacheFlush(); }
    // Adds no separator, so marker has to end in one already; deeper parts are joined with
    // backslashes by the caller.
    std::string win(const std::string& rest) const { return marker + rest; }
    // Takes a host path with forward slashes, creates the parent folders and replaces old
    // contents. The unnamed stream closes at the end of its statement, so the bytes are in the
    // file before a Win32 call looks at it.
    void touch(const std::string& rest, const std::string& text = "x") const
    {
        fs::path p = dir.path() / rest;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // This overload of file_size throws when the file is missing, which fails the test.
    std::uintmax_t size(const std::string& rest) const { return fs::file_size(dir.path() / rest); }

    TempDir dir;
    std::string marker;
};

std::vector<std::string> sList(const std::string& pattern, HANDLE* handleOut = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(pattern.c_str(), &data);
    if (handleOut)
        *handleOut = h;
    // A failed search gives 0 here, not the INVALID_HANDLE_VALUE of desktop Windows, and leaves
    // nothing to close.
    if (!h)
        return names;
    // FindFirstFile has already filled data with the first match, so the name is taken before the
    // search advances.
    do
        names.emplace_back(data.cFileName);
    while (FindNextFile(h, &data));
    EXPECT_TRUE(FindClose(h));
    return names;
}
} // namespace

TEST_F(FileCalls, CreateFileDispositionsOnExistingAndMissingFiles)
{
    struct Case
    {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        std::uintmax_t sizeAfter; // of "f.bin" afterwards; -1 for none
    } cases[] = {
        {CREATE_NEW, true, false, ERROR_ALREADY_EXISTS, 5},
        {CREATE_NEW, false, true, 0, 0},
        {CREATE_ALWAYS, true, true, 0, 0},
        {CREATE_ALWAYS, false, true, 0, 0},
        {OPEN_EXISTING, true, true, 0, 5},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, std::uintmax_t(-1)},
        {OPEN_ALWAYS, true, true, 0, 5},
        {OPEN_ALWAYS, false, true, 0, 0},
        {TRUNCATE_EXISTING, true, true, 0, 0},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, std::uintmax_t(-1)},
    };
    for (const Case& c : cases)
    {
        // A row can leave either spelling behind, and on a case-sensitive host they are two files.
        // Both must go, or a "missing" row would find a file.
        fs::remove(dir.path() / "f.bin");
        fs::remove(dir.path() / "F.BIN");
        if (c.exists)
            touch("f.bin", "hello");
        SetLastError(0);
        // The name's case differs from the file's: it is still found.
        HANDLE h = CreateFile(win("F.BIN").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, 0);
        std::string label = "disposition " + std::to_string(c.disposition) + (c.exists ? " existing" : " missing");
        EXPECT_EQ(h != 0, c.opens) << label;
        // The error is compared only for rows that must fail; the 0 in the opening rows is not
        // checked.
        if (!c.opens)
        {
            EXPECT_EQ(GetLastError(), c.error) << label;
        }
        if (h)
        {
            EXPECT_TRUE(CloseHandle(h));
        }
        std::error_code ec;
        // An existing file keeps its own spelling, while a new one takes the caller's, hence the
        // choice of name. With an error code, file_size returns uintmax_t(-1) for a missing file
        // instead of throwing, which matches the rows where nothing may be created.
        EXPECT_EQ(fs::file_size(dir.path() / (c.exists ? "f.bin" : "F.BIN"), ec), c.sizeAfter) << label;
    }
    HANDLE h = CreateFile(win("mode.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    ASSERT_NE(h, 0u);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(stat((dir.path() / "mode.bin").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must match exactly.
    EXPECT_EQ(st.st_mode & 0777, EMU_FILE_MODE);
}

TEST_F(FileCalls, CreateFileRefusals)
{
    touch("f.bin");
    touch("Sub/g.bin");
    // Only the address is used, as a security argument that is not null.
    int security = 0;
    // The rows fix which error each refusal gives. A folder opened as a file counts as not found,
    // with or without its trailing backslash, whereas a missing parent folder or an unknown path
    // marker is a bad path name.
    struct Case
    {
        std::string path;
        DWORD access;
        const void* security;
        DWORD flags;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {win("f.bin"), GENERIC_READ, &security, 0, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {win("f.bin"), GENERIC_READ, nullptr, FILE_FLAG_OVERLAPPED, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {win("f.bin"), 0x10000000, nullptr, 0, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {win("f.bin"), GENERIC_READ, nullptr, 0, 9, ERROR_INVALID_PARAMETER},
        {win("f.bin"), GENERIC_READ, nullptr, FILE_FLAG_RESOURCE_FORK, OPEN_EXISTING, ERROR_NOT_SUPPORTED},
        {win("Sub"), GENERIC_READ, nullptr, 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {win("Sub\\"), GENERIC_READ, nullptr, 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {win("None\\g.bin"), GENERIC_WRITE, nullptr, 0, CREATE_ALWAYS, ERROR_BAD_PATHNAME},
        {"\\{MacPathFE}\\g.bin", GENERIC_READ, nullptr, 0, OPEN_EXISTING, ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(CreateFile(c.path.c_str(), c.access, 0, c.security, c.disposition, c.flags, 0), 0u) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // The table passes 0 as the last argument throughout; a template handle other than 0 is
    // refused too.
    EXPECT_EQ(CreateFile(win("f.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 1), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileCalls, ReadWriteSeekAndSize)
{
    HANDLE h = CreateFile(win("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(h, 0u);
    // Larger than two write pieces.
    std::vector<BYTE> data(600000);
    // i * 7 alone repeats every 256 bytes, so i >> 9 shifts the pattern by one for each 512-byte
    // block: byte 0 is 0 and byte 512 is 1. A piece written a block too early or late then shows
    // up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7 + (i >> 9));
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr));
    EXPECT_EQ(n, 600000u);
    // Starts at 99 so that the 0 checked below must have been stored by the call.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 600000u);
    EXPECT_EQ(high, 0u);

    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    // Larger than the file, so the read has to stop short and report the true count.
    std::vector<BYTE> back(700000);
    ASSERT_TRUE(ReadFile(h, back.data(), static_cast<DWORD>(back.size()), &n, nullptr));
    EXPECT_EQ(n, 600000u); // the end of the file is success
    back.resize(n);
    EXPECT_EQ(back, data);
    // At the end of the file a read still succeeds, with a count of 0; that count is how a caller
    // sees the end.
    ASSERT_TRUE(ReadFile(h, back.data(), 10, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // The rows run in order on one handle, and relative moves start where the last one ended:
    // 600000 - 100 = 599900, then + 50 = 599950. Moving back 600000 from there would give -50 and
    // is refused. The growing row comes last because FILE_END depends on the size.
    struct Seek
    {
        LONG distance;
        DWORD method;
        DWORD result;
        DWORD error;
    } seeks[] = {
        {-100, FILE_END, 599900, 0},
        {50, FILE_CURRENT, 599950, 0},
        {-600000, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_INVALID_DATA},
        {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_INVALID_DATA},
        {10, 7, 10, 0}, // an unknown method moves from the start
        {700000, FILE_BEGIN, 700000, 0},
    };
    for (const Seek& s : seeks)
    {
        // Clears the error of a refused row, so that the 0 expected after a good move is not
        // hidden by it.
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(h, s.distance, nullptr, s.method), s.result) << s.distance << " " << s.method;
        EXPECT_EQ(GetLastError(), s.error) << s.distance << " " << s.method;
    }
    // Moving past the end grew the file; the new part reads as zeros.
    EXPECT_EQ(GetFileSize(h, nullptr), 700000u);
    // Lies between the old end at 600000 and the new one at 700000. The buffer starts as ones, so
    // the zeros must come from the file.
    EXPECT_EQ(SetFilePointer(h, 650000, nullptr, FILE_BEGIN), 650000u);
    BYTE four[4] = {1, 1, 1, 1};
    ASSERT_TRUE(ReadFile(h, four, 4, &n, nullptr));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(four[0] | four[1] | four[2] | four[3], 0);

    // A high part of 1 asks for a position past 4 GiB, which is refused.
    LONG highPart = 1;
    EXPECT_EQ(SetFilePointer(h, 0, &highPart, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // SetEndOfFile cuts at the current position, so the seek decides the new size: 700000 bytes
    // become 1000.
    EXPECT_EQ(SetFilePointer(h, 1000, nullptr, FILE_BEGIN), 1000u);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 1000u);
    EXPECT_TRUE(FlushFileBuffers(h));

    int fd = -1;
    EXPECT_TRUE(GetMacFileRefNum(h, &fd));
    EXPECT_GE(fd, 0);

    // The cast merely supplies a pointer that is not null; overlapped transfers are refused on
    // this handle.
    struct OVERLAPPED* overlapped = reinterpret_cast<struct OVERLAPPED*>(four);
    EXPECT_FALSE(ReadFile(h, four, 4, &n, overlapped));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    EXPECT_FALSE(WriteFile(h, four, 4, &n, overlapped));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(size("data.bin"), 1000u);

    // Calls on a handle that is not an open file.
    EXPECT_FALSE(ReadFile(h, four, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Failure gives 0, the same as an empty file, so only the last error tells the two apart.
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetMacFileRefNum(h, &fd));
    // A failed call overwrites fd with 0, which would pass the check for a good descriptor above;
    // callers must test the return value.
    EXPECT_EQ(fd, 0);
}

namespace
{
// A file-size limit stands in for a full disk.
void sWriteBeyondTheLimit(const std::string& path)
{
    // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
    // write fail with an error that WriteFile can report.
    signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered as well, and an unprivileged process cannot raise it again.
    struct rlimit limit = {300000, 300000};
    setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    std::vector<BYTE> data(600000, 7);
    DWORD n = 0;
    BOOL ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    // The death test matches its pattern against stderr, so the results travel back to the parent
    // as text.
    std::fprintf(stderr, "ok=%d n=%u error=%u\n", ok, n, GetLastError());
    // Leaves without running destructors or exit handlers, so the child does not clean up objects
    // that the parent still uses. The exit code is 0 whatever happened; the verdict rests on the
    // printed line.
    std::_Exit(0);
}
} // namespace

TEST_F(FileCalls, WriteThatRunsOutOfRoomReportsWhatWasWritten)
{
    // In a child, so that the limit ends with it.
    EXPECT_EXIT(sWriteBeyondTheLimit(win("full.bin")), testing::ExitedWithCode(0), "ok=0 n=300000 error=21");
}

TEST_F(FileCalls, ReadOnlyAccessCannotWrite)
{
    touch("r.bin", "abc");
    HANDLE h = CreateFile(win("r.bin").c_str(), GENERIC_READ, 3, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, 0u);
    // Starts at 7 to show that a refused write sets the count to 0. The file itself is writable,
    // so the refusal comes from the access the handle was opened with.
    DWORD n = 7;
    EXPECT_FALSE(WriteFile(h, "zz", 2, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    CloseHandle(h);
}

TEST_F(FileCalls, FileTimesRecordedAreAppliedAtClose)
{
    HANDLE h = CreateFile(win("t.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(h, 0u);
    // 2001-09-09 01:46:40 UTC, one billion seconds after 1970.
    std::uint64_t units = 1000000000ull * 10000000ull + 116444736000000000ull;
    FILETIME write{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &write));
    FILETIME got{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
    // The high half changes about every 429 seconds, so a file created just now cannot share it
    // with a time in 2001. GetFileTime therefore reads the file, not the recorded value.
    EXPECT_NE(got.dwHighDateTime, write.dwHighDateTime); // not yet applied
    ASSERT_TRUE(CloseHandle(h));
    struct stat st;
    ASSERT_EQ(stat((dir.path() / "t.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);

    h = CreateFile(win("t.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
    FILETIME creation{}, access{};
    ASSERT_TRUE(GetFileTime(h, &creation, &access, &got));
    EXPECT_EQ(got.dwLowDateTime, write.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, write.dwHighDateTime);
    // Only a write time was given, yet the access time takes the same value. The creation time is
    // merely required to be present.
    EXPECT_EQ(access.dwLowDateTime, write.dwLowDateTime);
    EXPECT_NE(creation.dwHighDateTime, 0u);
    CloseHandle(h);
}

TEST_F(FileCalls, DeleteMoveAndAttributes)
{
    touch("Plain.txt");
    touch(".hidden");
    touch("Sub/inner.bin");
    touch("Locked.bin");
    // With no write permission left, the file must be reported as read-only.
    fs::permissions(dir.path() / "Locked.bin", fs::perms::owner_read);
    struct Case
    {
        std::string path;
        DWORD attributes;
    } cases[] = {
        {win("plain.TXT"), FILE_ATTRIBUTE_NORMAL},        {win(".HIDDEN"), FILE_ATTRIBUTE_HIDDEN},
        {win("sub"), FILE_ATTRIBUTE_DIRECTORY},           {win("SUB\\"), FILE_ATTRIBUTE_DIRECTORY},
        {win("locked.bin"), FILE_ATTRIBUTE_READONLY},     {win("missing.bin"), INVALID_FILE_ATTRIBUTES},
        {win("Missing\\x.bin"), INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributes(c.path.c_str()), c.attributes) << c.path;
        // A missing parent folder gives the same error here as a missing file, unlike MoveFile
        // below, which reports ERROR_PATH_NOT_FOUND for the target's folder.
        EXPECT_EQ(GetLastError(), c.attributes == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND : 0) << c.path;
    }

    EXPECT_TRUE(MoveFile(win("PLAIN.txt").c_str(), win("Sub\\Moved.txt").c_str()));
    EXPECT_TRUE(fs::exists(dir.path() / "Sub/Moved.txt"));
    EXPECT_FALSE(MoveFile(win("plain.txt").c_str(), win("x.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // An existing target is refused; a plain POSIX rename would replace it.
    EXPECT_FALSE(MoveFile(win(".hidden").c_str(), win("sub\\inner.bin").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFile(win(".hidden").c_str(), win("None\\x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A moved folder is found under its new name at once.
    EXPECT_TRUE(MoveFile(win("Sub").c_str(), win("Other").c_str()));
    // Earlier calls resolved paths through "Sub", so a remembered lookup must not get in the way
    // of the new name.
    EXPECT_EQ(GetFileAttributes(win("other\\INNER.bin").c_str()), FILE_ATTRIBUTE_NORMAL);

    EXPECT_TRUE(DeleteFile(win("OTHER\\inner.BIN").c_str()));
    EXPECT_FALSE(fs::exists(dir.path() / "Other/inner.bin"));
    // The read-only file is deleted all the same, where desktop Windows would deny access.
    EXPECT_TRUE(DeleteFile(win("locked.bin").c_str()));
    EXPECT_FALSE(DeleteFile(win("locked.bin").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // DeleteFile does not remove folders, and reports ERROR_INVALID_HANDLE for one.
    EXPECT_FALSE(DeleteFile(win("Other").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(fs::is_directory(dir.path() / "Other"));
}

TEST_F(FileCalls, CreateAndRemoveFolders)
{
    // Cleared first because the last error carries meaning even on success: 0 for a new folder,
    // ERROR_ALREADY_EXISTS for one that was there.
    SetLastError(0);
    EXPECT_TRUE(CreateDirectory(win("Save\\").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), 0u);
    struct stat st;
    ASSERT_EQ(stat((dir.path() / "Save").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, EMU_FOLDER_MODE);
    // The new folder is visible to the next resolution without a manual flush.
    EXPECT_TRUE(CreateDirectory(win("save\\Deep").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(dir.path() / "Save/Deep"));

    // An existing folder counts as success, unlike on desktop Windows, so only the last error
    // shows that nothing was created. A file of that name is a real failure.
    EXPECT_TRUE(CreateDirectory(win("SAVE").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    touch("file.bin");
    EXPECT_FALSE(CreateDirectory(win("file.bin").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Missing parents are not created along the way.
    EXPECT_FALSE(CreateDirectory(win("No\\Such").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectory(marker.c_str(), nullptr));

    // Folders have to be removed from the inside out: "Deep" still blocks "Save" here, and both go
    // once the inner one is removed first.
    EXPECT_FALSE(RemoveDirectory(win("save").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(RemoveDirectory(win("save\\deep\\").c_str()));
    EXPECT_TRUE(RemoveDirectory(win("save").c_str()));
    EXPECT_FALSE(fs::exists(dir.path() / "Save"));
    EXPECT_FALSE(RemoveDirectory(win("save").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RemoveDirectory(win("file.bin").c_str()));
}

TEST_F(FileCalls, FolderSearchPatterns)
{
    for (const char* name : {"b.bin", "A.BIN", "save1.dat", "Save2.dat", "c.txt", "long.binx"})
        touch(std::string("Find/") + name, "12345");
    fs::create_directory(dir.path() / "Find/Sub.bin");
    // Matching ignores case, but results come in byte order, capitals before small letters. The
    // full listings include ".." but not ".". "*.bin" needs the whole extension, so "long.binx" is
    // left out, and "*in" finds nothing although "b.bin" ends that way: a star is not a general
    // wildcard.
    struct Case
    {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", {"..", "A.BIN", "Save2.dat", "Sub.bin", "b.bin", "c.txt", "long.binx", "save1.dat"}},
        {"*", {"..", "A.BIN", "Save2.dat", "Sub.bin", "b.bin", "c.txt", "long.binx", "save1.dat"}},
        {"*.bin", {"A.BIN", "Sub.bin", "b.bin"}},
        {"SAVE*", {"Save2.dat", "save1.dat"}},
        {"C.TXT", {"c.txt"}},
        {"*in", {}},
        {"*.*x", {}},
        {"none*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sList(win("find\\" + c.pattern)), c.names) << c.pattern;

    WIN32_FIND_DATA data;
    // Counted before the failing searches, to compare with the number in use after them.
    DWORD before = KernelObjectCountInUse();
    SetLastError(0);
    EXPECT_EQ(FindFirstFile(win("find\\*.zip").c_str(), &data), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile(win("Missing\\*.*").c_str(), &data), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(KernelObjectCountInUse(), before); // no search handle is left behind

    HANDLE h = FindFirstFile(win("FIND\\*.bin").c_str(), &data);
    ASSERT_NE(h, 0u);
    EXPECT_STREQ(data.cFileName, "A.BIN");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // A search reports 0 for a plain file, where GetFileAttributes gives FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(data.dwFileAttributes, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    ASSERT_TRUE(FindNextFile(h, &data));
    EXPECT_STREQ(data.cFileName, "Sub.bin");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(h));
    // The first close ended the handle, so a second one must fail without harm to others.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileCalls, FolderSearchKeepsTheFirstThousandItems)
{
    fs::create_directory(dir.path() / "Many");
    for (int i = 0; i < 1005; ++i)
    {
        char name[32];
        // Padding to four digits makes name order equal number order, so the thousand kept are
        // f0000 to f0999. The host may list a folder in any order, so the cut has to follow the
        // sorting.
        std::snprintf(name, sizeof name, "Many/f%04d.bin", i);
        std::ofstream(dir.path() / name);
    }
    DWORD before = KernelObjectCountInUse();
    std::vector<std::string> names = sList(win("many\\*.bin"));
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.front(), "f0000.bin");
    EXPECT_EQ(names.back(), "f0999.bin");
    EXPECT_EQ(KernelObjectCountInUse(), before);
}

TEST_F(FileCalls, FolderWalkEntersSubfoldersBelowTheLimit)
{
    touch("W/a.bin", "123");
    touch("W/B/c.bin");
    touch("W/B/D/e.bin");
    // Travels through the callback's user pointer, since a lambda passed as a plain function
    // pointer cannot capture anything.
    struct Seen
    {
        std::vector<std::string> names;
        std::string stopAt;
    };
    auto walk = [&](int limit, const std::string& stopAt)
    {
        Seen seen{{}, stopAt};
        int r = MacWalkFolder(
            win("w\\").c_str(), limit,
            [](const EmuCatalogInfo* info, BOOL* stop, void* user)
            {
            auto* s = static_cast<Seen*>(user);
            // Folders are marked "+" and a length other than 0 is added, so "a.bin" with three
            // bytes becomes "a.bin=3".
            s->names.push_back(std::string(info->isFolder ? "+" : "") + info->name +
                               (info->dataLength ? "=" + std::to_string(info->dataLength) : ""));
            *stop = s->stopAt == info->name;
            },
            &seen);
        EXPECT_EQ(r, 0);
        return seen.names;
    };
    EXPECT_EQ(walk(1, ""), (std::vector<std::string>{"+B", "a.bin=3"}));
    // The limit counts levels, with 1 for the top folder alone. At 2 the walk enters B but only
    // names D. A folder comes before its contents, and these come before its next sibling.
    EXPECT_EQ(walk(2, ""), (std::vector<std::string>{"+B", "+D", "c.bin=1", "a.bin=3"}));
    EXPECT_EQ(walk(9, ""), (std::vector<std::string>{"+B", "+D", "e.bin=1", "c.bin=1", "a.bin=3"}));
    // Stopping two levels down ends the whole walk: neither "c.bin" nor "a.bin" follows, and the
    // result is still 0.
    EXPECT_EQ(walk(9, "e.bin"), (std::vector<std::string>{"+B", "+D", "e.bin=1"}));
    EXPECT_EQ(MacWalkFolder(
                  win("w\\a.bin").c_str(), 1, [](const EmuCatalogInfo*, BOOL*, void*) {}, nullptr),
              MAC_DIR_NF_ERR);
}

TEST_F(FileCalls, TemporaryNames)
{
    char out[EMU_WIN_PATH_SIZE];
    // A number other than 0 is used as given, in eight hex digits after the prefix, and no file is
    // created. The result is the length of the path.
    UINT length = GetTempFileName(marker.c_str(), "pre", 0x1234, out);
    EXPECT_EQ(std::string(out), marker + "pre00001234");
    EXPECT_EQ(length, std::string(out).size());
    EXPECT_FALSE(fs::exists(dir.path() / "pre00001234"));

    char first[EMU_WIN_PATH_SIZE], second[EMU_WIN_PATH_SIZE];
    // With 0 the call picks the number and creates the file, so the second call must settle on
    // another name.
    ASSERT_GT(GetTempFileName(marker.c_str(), "Tmp", 0, first), 0u);
    ASSERT_GT(GetTempFileName(marker.c_str(), "Tmp", 0, second), 0u);
    EXPECT_STRNE(first, second);
    for (const char* name : {first, second})
    {
        EXPECT_EQ(GetFileAttributes(name), FILE_ATTRIBUTE_NORMAL) << name;
        EXPECT_NE(std::string(name).find(".TMP"), std::string::npos) << name;
    }
    EXPECT_EQ(GetTempFileName(win("None\\").c_str(), "x", 0, out), 0u);

    char temp[EMU_WIN_PATH_SIZE];
    // A buffer that is too small gives 0, not the needed length that desktop Windows returns.
    EXPECT_EQ(GetTempPath(39, temp), 0u);
    ASSERT_EQ(GetTempPath(sizeof temp, temp), MAC_PATH_MARKER_LENGTH);
    ASSERT_NE(MacPathEntry(temp), nullptr);
    EXPECT_TRUE(fs::is_directory(MacPathEntry(temp)->folder));
}

TEST_F(FileCalls, DiskSpaceAgreesWithTheHost)
{
    ULARGE_INTEGER free{}, total{}, totalFree{};
    // The item need not exist; its folder must.
    ASSERT_TRUE(GetDiskFreeSpaceEx(win("not-yet.bin").c_str(), &free, &total, &totalFree));
    struct statvfs vfs;
    ASSERT_EQ(statvfs(dir.path().c_str(), &vfs), 0);
    // f_blocks and f_bavail are counted in units of f_frsize. They are widened to 64 bits before
    // multiplying, so large disks do not overflow.
    std::uint64_t unit = vfs.f_frsize;
    EXPECT_EQ(total.QuadPart, std::uint64_t(vfs.f_blocks) * unit);
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(free.QuadPart, totalFree.QuadPart);
    EXPECT_LE(totalFree.QuadPart, total.QuadPart);
    // Others write to the same disk while this runs, so free space matches only roughly.
    std::int64_t drift = std::int64_t(free.QuadPart) - std::int64_t(std::uint64_t(vfs.f_bavail) * unit);
    // Allows a difference of up to 1 GiB in either direction; the total size does not drift and is
    // compared exactly.
    EXPECT_LT(std::llabs(drift), 1ll << 30);

    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpace(marker.c_str(), &sectors, &bytes, &freeClusters, &clusters));
    // Sectors per cluster times bytes per sector is the cluster size, which must equal the host's
    // unit.
    EXPECT_EQ(std::uint64_t(sectors) * bytes, unit);
    EXPECT_FALSE(GetDiskFreeSpaceEx(win("None\\x").c_str(), &free, nullptr, nullptr));
    EXPECT_GT(GetAppVolumeFreeBytes(), 0u);
}
