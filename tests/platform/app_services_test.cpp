// Web addresses reach the opener as one argument and only for http and https;
// received file images are written with or without their trailer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/app_services.h"
#include "support/python_oracle.h"
#include "support/temp_dir.h"

namespace
{
// Runs the web-launch, file-image, folder, alias, volume and catalog calls against real files in a
// temporary directory, and checks both the returned code and what is left on disk. Expected
// answers come from outside the code under test: a script that logs its arguments,
// std::filesystem, stat, or Python's os module. The URL opener and TMPDIR are process-wide, so the
// tests that change them reset them as their last step.
std::string sRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Passed to MacLaunchURL as its callback. The nonzero return makes the call answer
// MAC_LAUNCH_DECLINED, and the opener is then not run.
int sDecline(void*) { return 1; }

// Stores x most significant byte first, whatever the host's own byte order. 0x01020304 stored at
// 68 puts 01 in byte 68 and 04 in byte 71. The vector must already reach at + 3, as operator[]
// does not grow it.
void sPut32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    v[at] = static_cast<std::uint8_t>(x >> 24);
    v[at + 1] = static_cast<std::uint8_t>(x >> 16);
    v[at + 2] = static_cast<std::uint8_t>(x >> 8);
    v[at + 3] = static_cast<std::uint8_t>(x);
}
} // namespace

TEST(AppServices, WebAddressesGoToTheOpenerAlone)
{
    TempDir dir;
    // An opener of our own that records its arguments, one per line.
    std::string opener = dir.file("opener.sh");
    std::string record = dir.file("args.txt");
    // The unnamed stream closes at the end of this statement, so the script is complete before it
    // is run. "$@" keeps each argument whole, so an address split in two would show as two lines
    // in the record.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << record << "'; done\n";
    chmod(opener.c_str(), 0700);
    EmuSetUrlOpener(opener.c_str());

    EXPECT_EQ(MacLaunchURL("", 0, nullptr, nullptr), MAC_LAUNCH_BAD_ADDRESS);
    EXPECT_EQ(MacLaunchURL("no-scheme-here", 14, nullptr, nullptr), MAC_LAUNCH_NO_HANDLER);
    EXPECT_EQ(MacLaunchURL("file:///etc/passwd", 18, nullptr, nullptr), MAC_LAUNCH_NO_HANDLER);
    const std::string hostile = "https://x.example/;touch${IFS}pwned;$(touch${IFS}pwned)";
    EXPECT_EQ(MacLaunchURL(hostile.c_str(), static_cast<int>(hostile.size()), nullptr, nullptr), MAC_LAUNCH_OK);
    EXPECT_EQ(MacLaunchURL("http://a b", 10, nullptr, nullptr), MAC_LAUNCH_BAD_ADDRESS);
    EXPECT_EQ(MacLaunchURL("https://declined.example/", 25, sDecline, nullptr), MAC_LAUNCH_DECLINED);
    EXPECT_EQ(MacOpenURL("HTTP://upper.example/x"), MAC_LAUNCH_OK);
    // Only the two addresses answered with MAC_LAUNCH_OK appear, in call order and with their
    // letter case kept. The comparison needs the opener to have finished by the time the call
    // returns.
    EXPECT_EQ(sRead(record), hostile + "\nHTTP://upper.example/x\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EmuSetUrlOpener(dir.file("missing").c_str());
    EXPECT_EQ(MacOpenURL("https://x.example/"), MAC_LAUNCH_NO_SERVICE);
    EmuSetUrlOpener(nullptr);
}

TEST(AppServices, FileImagesWithAndWithoutTrailers)
{
    TempDir dir;
    FSSpec spec = {};
    std::snprintf(spec.folder, sizeof spec.folder, "%s", dir.path().c_str());
    std::snprintf(spec.name, sizeof spec.name, "image.bin");
    // 68 bytes of content followed by a 32-byte trailer. Within the trailer the mark is at offset
    // 0, the flags at 8, the date at 20 and the time at 24.
    std::vector<std::uint8_t> image(100, 'x');
    sPut32(image, 68, FILE_TRAILER_MARK);
    sPut32(image, 76, TRAILER_NOT_CONTENT | TRAILER_DATES);
    // One byte per field: the year counted from 1900, the month from 1, then the day. The time
    // below is packed the same way as hour, minute and second.
    sPut32(image, 88, (99u << 16) | (12u << 8) | 31u); // 1999-12-31
    sPut32(image, 92, (23u << 16) | (59u << 8) | 58u);
    ASSERT_EQ(MacWriteFileImage(&spec, image.data(), image.size(), 0, 1), MAC_NO_ERR);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "image.bin"), 68u);
    struct stat st;
    stat((dir.path() / "image.bin").c_str(), &st);
    // 2000-01-01 00:00:00 UTC is 946684800, and the trailer's time is two seconds earlier.
    EXPECT_EQ(st.st_mtime, 946684798); // 1999-12-31 23:59:58 UTC
    // Without the mark, or without asking for the trailer, the image is written whole.
    ASSERT_EQ(MacWriteFileImage(&spec, image.data(), image.size(), 0, 0), MAC_NO_ERR);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "image.bin"), 100u);
    // One changed byte spoils the mark, so all 100 bytes are written although the trailer is asked
    // for.
    image[68] = 'Q';
    ASSERT_EQ(MacWriteFileImage(&spec, image.data(), image.size(), 0, 1), MAC_NO_ERR);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "image.bin"), 100u);
}

TEST(AppServices, CreatingFoldersStaysBelowItsBase)
{
    TempDir dir;
    // setenv may invalidate the pointer getenv returned, so the text is copied first. Later old
    // only tells a variable that was set from one that was not.
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", dir.path().c_str(), 1);
    const std::uint8_t data[] = {'h', 'i'};
    // Builds a length-prefixed string: "a:b:c.txt" becomes 9 and then its nine characters. The
    // length has one byte, so the text may not exceed 255. The returned vector lives to the end of
    // the calling expression, long enough for data() to be read by the call.
    auto pstr = [](const std::string& s)
    {
        std::vector<unsigned char> v{static_cast<unsigned char>(s.size())};
        v.insert(v.end(), s.begin(), s.end());
        return v;
    };
    ASSERT_EQ(MacWriteFileCreatingFolders(pstr("a:b:c.txt").data(), data, 2, 0, 1, 0), MAC_NO_ERR);
    char root[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_TEMPORARY, FALSE, root, sizeof root), MAC_NO_ERR);
    EXPECT_EQ(sRead(std::string(root) + "/a/b/c.txt"), "hi");
    // Each path has one kind of component that is refused: "..", a name with a slash in it, an
    // empty name between two colons, or a single dot.
    for (const char* bad : {"..:x.txt", "a:..:..:x.txt", "a/../x.txt", "a::x.txt", ".:x"})
        EXPECT_EQ(MacWriteFileCreatingFolders(pstr(bad).data(), data, 2, 0, 1, 0), MAC_PARAM_ERR) << bad;
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(AppServices, SmallServices)
{
    char s[16] = "hello";
    // The text moves up by one byte to make room for the length, so the buffer holds 5 and then
    // "hello".
    MacCToPStr(s);
    EXPECT_EQ(s[0], 5);
    EXPECT_EQ(std::string(s + 1, 5), "hello");
    MacPToCStr(s);
    EXPECT_STREQ(s, "hello");

    std::uint32_t identity[2] = {};
    char name[32];
    FSSpec bundle;
    EXPECT_EQ(MacGetAppProcessInfo(name, sizeof name, &bundle, nullptr, identity), MAC_NO_ERR);
    EXPECT_EQ(identity[0], static_cast<std::uint32_t>(getpid()));
    EXPECT_STREQ(name, "test_platform");

    TempDir dir;
    std::filesystem::create_directories(dir.path() / "real");
    std::filesystem::create_symlink(dir.path() / "real", dir.path() / "alias");
    FSSpec spec = {};
    std::snprintf(spec.folder, sizeof spec.folder, "%s", dir.path().c_str());
    std::snprintf(spec.name, sizeof spec.name, "alias");
    bool isFolder = false, wasAlias = false;
    ASSERT_EQ(MacResolveAlias(&spec, &isFolder, &wasAlias), MAC_NO_ERR);
    EXPECT_TRUE(isFolder);
    EXPECT_TRUE(wasAlias);
    // The call rewrites spec in place, so the folder lookup below starts from "real" and no longer
    // from "alias".
    EXPECT_STREQ(spec.name, "real");
    std::string folder;
    ASSERT_EQ(MacGetItemFolder(&spec, &folder, &isFolder), MAC_NO_ERR);
    EXPECT_EQ(folder, std::filesystem::canonical(dir.path() / "real").string());
    std::snprintf(spec.name, sizeof spec.name, "missing");
    EXPECT_EQ(MacResolveAlias(&spec, &isFolder, &wasAlias), MAC_FNF_ERR);
}

namespace
{
// What Python's os module says of a path: the independent answer for the volume and catalog calls.
std::vector<std::uint64_t> sPythonStat(const std::string& expression, const std::string& path)
{
    bool ok = false;
    std::istringstream out(RunPython("import os\np = '" + path + "'\nprint(" + expression + ")\n", &ok));
    std::vector<std::uint64_t> values;
    for (std::uint64_t v; ok && out >> v;)
        values.push_back(v);
    return values;
}
} // namespace

TEST(AppServices, VolumeAndCatalogAnswersMatchTheHost)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub");
    const std::string file = (dir.path() / "sub" / "data.bin").string();
    std::ofstream(file, std::ios::binary) << std::string(1234, 'x');

    MacVolumeInfo volume{};
    ASSERT_EQ(MacGetVolumeInfo(file.c_str(), &volume), MAC_NO_ERR);
    const auto vfs = sPythonStat("os.statvfs(p).f_frsize, os.statvfs(p).f_blocks * os.statvfs(p).f_frsize", file);
    ASSERT_EQ(vfs.size(), 2u);
    EXPECT_EQ(volume.blockSize, vfs[0]);
    EXPECT_EQ(volume.totalBytes, vfs[1]);
    // Free space can change between two calls, so it is only bounded and not compared with
    // Python's figure.
    EXPECT_LE(volume.freeBytes, volume.totalBytes);
    std::uint32_t ref = 0;
    ASSERT_EQ(MacGetVolumeRefNum(dir.path().c_str(), &ref), MAC_NO_ERR);
    EXPECT_EQ(ref, volume.volume) << "one file system, one reference";
    EXPECT_EQ(MacGetVolumeInfo((dir.path() / "missing").c_str(), &volume), MAC_NSV_ERR);
    EXPECT_EQ(MacGetVolumeInfo(file.c_str(), nullptr), MAC_PARAM_ERR);
    EXPECT_EQ(MacGetVolumeRefNum(nullptr, &ref), MAC_PARAM_ERR);

    FSSpec spec = {};
    std::snprintf(spec.folder, sizeof spec.folder, "%s", (dir.path() / "sub").c_str());
    std::snprintf(spec.name, sizeof spec.name, "data.bin");
    MacCatalogInfo entry{};
    ASSERT_EQ(MacGetCatalogInfo(&spec, &entry), MAC_NO_ERR);
    // 2082844800 is the number of seconds from 1904 to 1970, so the modification time is expected
    // to count from 1904.
    const auto ids = sPythonStat("os.stat(p).st_ino, os.stat(os.path.dirname(p)).st_ino, os.stat(p).st_size, "
                                 "int(os.stat(p).st_mtime) + 2082844800",
                                 file);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_FALSE(entry.isFolder);
    EXPECT_EQ(entry.nodeId, ids[0]);
    EXPECT_EQ(entry.parentId, ids[1]);
    EXPECT_EQ(entry.size, 1234u);
    EXPECT_EQ(entry.modified, ids[3]);

    // An empty name asks for the folder itself, whose parent is the folder above it.
    spec.name[0] = '\0';
    ASSERT_EQ(MacGetCatalogInfo(&spec, &entry), MAC_NO_ERR);
    const auto folder =
        sPythonStat("os.stat(p).st_ino, os.stat(os.path.dirname(p)).st_ino", (dir.path() / "sub").string());
    ASSERT_EQ(folder.size(), 2u);
    EXPECT_TRUE(entry.isFolder);
    EXPECT_EQ(entry.nodeId, folder[0]);
    EXPECT_EQ(entry.parentId, folder[1]);
    EXPECT_EQ(entry.size, 0u);

    std::snprintf(spec.name, sizeof spec.name, "missing");
    EXPECT_EQ(MacGetCatalogInfo(&spec, &entry), MAC_FNF_ERR);
    EXPECT_EQ(MacGetCatalogInfo(nullptr, &entry), MAC_PARAM_ERR);
}
