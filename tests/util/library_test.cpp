// The utility library's start, and its wrappers over the archive unit's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/zelko.h"
#include "platform/path.h"
#include "util/folders.h"
#include "util/library.h"

TEST(UtilLibrary, StartSetsOptionsAndFindsLooseFilesBesideTheProgram)
{
    UtilLibraryInit(0, 0);
    EXPECT_EQ(ZelkoGetOption(ZELKO_OPTION_STREAM_CHUNK), UTIL_STREAM_CHUNK);
    EXPECT_EQ(ZelkoGetOption(ZELKO_OPTION_STORED), 1u);

    char folder[EMU_POSIX_PATH_SIZE];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder), MAC_NO_ERR);
    std::string name = "util_library_" + std::to_string(getpid()) + ".txt";
    std::string path = std::string(folder) + "/" + name;
    std::ofstream(path) << "0123456789";
    PathCacheFlush();

    HZFILE file = nullptr;
    ASSERT_TRUE(UtilFileOpen(name.c_str(), &file));
    EXPECT_EQ(UtilFileGetSize(file, nullptr), 10u);
    EXPECT_EQ(UtilFileSeek(file, 4, nullptr, 0), 4u);
    char buffer[8] = {};
    DWORD got = 0;
    EXPECT_TRUE(UtilFileRead(file, buffer, 3, &got, nullptr, nullptr, 0));
    EXPECT_EQ(got, 3u);
    EXPECT_STREQ(buffer, "456");
    EXPECT_TRUE(UtilFileClose(file));
    std::filesystem::remove(path);
    HZFILE missing = nullptr;
    EXPECT_FALSE(UtilFileOpen("no_such_file_here.txt", &missing));
}
