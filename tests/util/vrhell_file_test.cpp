// The data loaders' file helpers over loose files beside the program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "util/folders.h"
#include "util/library.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

TEST(VrHellFile, LoadOpenAndCloseLooseFiles)
{
    UtilLibraryInit(0, 0);
    char folder[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder), MAC_NO_ERR);
    // The process id keeps test runs in separate processes from overwriting or removing each
    // other's files in the program folder.
    const std::string name = "vrhell_file_" + std::to_string(getpid()) + ".bin";
    const std::string path = std::string(folder) + "/" + name;
    const std::string empty = "vrhell_empty_" + std::to_string(getpid()) + ".bin";
    // The explicit length keeps the zero byte and the two letters after it; from the literal alone
    // the string would stop at "ab".
    std::ofstream(path, std::ios::binary) << std::string("ab\0cd", 5);
    std::ofstream(std::string(folder) + "/" + empty, std::ios::binary);
    PathCacheFlush();

    std::uint32_t size = 99;
    void* data = VrHellLoadFile(nullptr, name.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(data, "ab\0cd", 5), 0);
    MEM_FREE(data);
    data = VrHellLoadFile(nullptr, empty.c_str(), &size);
    ASSERT_NE(data, nullptr) << "an empty file is still a file";
    EXPECT_EQ(size, 0u);
    MEM_FREE(data);

    // The empty file left size at 0, so it is set to 99 again; otherwise the check below would
    // pass even if a failed load never wrote it.
    size = 99;
    EXPECT_EQ(VrHellLoadFile(nullptr, "no_such_vrhell_file.bin", &size), nullptr);
    EXPECT_EQ(size, 0u);

    HZFILE file = nullptr;
    ASSERT_EQ(VrHellOpenFile(nullptr, name.c_str(), &file, 0), 1);
    EXPECT_EQ(ZFileGetFileSize(file, nullptr), 5u);
    VrHellCloseFile(nullptr, file);
    // The variable still holds the handle closed above, so the null check proves that a failed
    // open overwrites it.
    EXPECT_EQ(VrHellOpenFile(nullptr, "no_such_vrhell_file.bin", &file, 1), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(VrHellStringLength("four"), 4u);

    std::filesystem::remove(path);
    std::filesystem::remove(std::string(folder) + "/" + empty);
}

TEST(VrHellFileDeathTest, ClosingNullIsOurBug)
{
    // The statement runs in a child process, so its exit does not end the test program. Death by a
    // signal would not count as exit code 1.
    EXPECT_EXIT(VrHellCloseFile(nullptr, nullptr), testing::ExitedWithCode(1), "");
}
