// The archive sets over a staged program folder: the required archives, the expansion's,
// the patch's priority over the game data, the media set's all-or-nothing, and the checked
// reads' refusal of an empty file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "ui/ui_archive.h"
#include "util/folders.h"
#include "util/library.h"
#include "util/mem.h"
#include "zoq_writer.h"

namespace
{
namespace fs = std::filesystem;

// Stages a temporary program folder with copies of real archives, then adds, removes or fakes one
// and checks which archive sets still open. The open archives, the base path and the remembered
// expansion lookup are shared by the whole process, so SetUp points them at the staged folder and
// TearDown closes and forgets them. A test changes the folder first, then opens a set and looks at
// its slots.
class ArchiveSetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        UtilLibraryInit(0, 0);
        const fs::path bin = std::getenv("MX_BIN_DIR");
        // The music archive is left out on purpose: TheMediaSetIsAllOrNothing starts from its
        // absence.
        for (const char* name :
             {"Morvex II Game Data", "Morvex II Sounds", "Morvex II Speech", "Morvex II Graphics"})
            fs::copy_file(bin / name, dir_.path() / name);
        ASSERT_TRUE(folder_.moveTo(dir_.path().string()));
        ZFileSetBasePath(""); // bare names resolve from the program folder as it is now
        ForgetExpansionLookup();
    }
    void TearDown() override
    {
        VrWinArchiveCloseMedia();
        VrWinArchiveCloseGameData();
        ForgetExpansionLookup();
        ZFileSetBasePath(""); // found again once the folder is back
    }
    void Pack(const char* name, std::vector<ZoqWriterFile> files)
    {
        std::string error;
        ASSERT_TRUE(ZoqWriteArchive((dir_.path() / name).c_str(), files, ZoqWriterOptions{}, &error)) << error;
    }
    // Declared before folder_ and so destroyed after it: the program folder scope ends while the
    // directory still exists.
    TempDir dir_;
    ProgramFolderScope folder_;
};

TEST_F(ArchiveSetTest, GameDataNeedsItsThreeArchivesAndThePatchOverrides)
{
    // The palette is only three bytes long, so the size of the loaded file tells which archive
    // answered.
    Pack("Morvex II Patch", {{"data\\global\\palette\\act1\\pal.dat", {1, 2, 3}}, {"data\\local\\empty.txt", {}}});
    ASSERT_EQ(VrWinArchiveOpenGameData(), 1);
    EXPECT_TRUE(VrWinArchiveGetSlot(ARCHIVE_PATCH));
    EXPECT_FALSE(VrWinArchiveGetSlot(ARCHIVE_UPDATE));
    DWORD size = 0;
    void* dat = VrHellLoadFileChecked(nullptr, "data\\global\\palette\\act1\\pal.dat", &size);
    ASSERT_TRUE(dat);
    EXPECT_EQ(size, 3u) << "the patch (5000) is searched before the game data (1000)";
    // The loaded buffer belongs to the caller.
    MEM_FREE(dat);
    EXPECT_EQ(VrHellLoadFileChecked(nullptr, "data\\local\\empty.txt", &size), nullptr)
        << "an empty file is refused";
    VrWinArchiveCloseGameData();
    // Removed only after the set is closed, so the next open has to look for the file again.
    fs::remove(dir_.path() / "Morvex II Speech");
    EXPECT_EQ(VrWinArchiveOpenGameData(), 0);
    EXPECT_TRUE(VrWinArchiveGetSlot(ARCHIVE_GAME_DATA)) << "what opened stays open";
}

TEST_F(ArchiveSetTest, AnInstalledExpansionNeedsItsDataArchive)
{
    // The file's presence alone counts as an installed expansion; its content then makes the open
    // fail.
    std::ofstream(dir_.path() / "Morvex II Expansion Data") << "not an archive";
    ForgetExpansionLookup();
    ASSERT_TRUE(IsExpansionInstalled());
    EXPECT_EQ(VrWinArchiveOpenGameData(), 0);
    VrWinArchiveCloseGameData();
    fs::remove(dir_.path() / "Morvex II Expansion Data");
    // The lookup's answer is remembered, so it has to be forgotten whenever this file comes or
    // goes.
    ForgetExpansionLookup();
    EXPECT_EQ(VrWinArchiveOpenGameData(), 1);
}

TEST_F(ArchiveSetTest, TheMediaSetIsAllOrNothing)
{
    EXPECT_EQ(VrWinArchiveOpenMedia(nullptr, nullptr, 0, nullptr), 0) << "no music archive";
    EXPECT_FALSE(VrWinArchiveGetSlot(ARCHIVE_GRAPHICS)) << "closed again";
    fs::copy_file(fs::path(std::getenv("MX_BIN_DIR")) / "Morvex II Music", dir_.path() / "Morvex II Music");
    EXPECT_EQ(VrWinArchiveOpenMedia(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_TRUE(VrWinArchiveGetSlot(ARCHIVE_MUSIC));
    EXPECT_EQ(VrWinArchiveIsGraphicsPresent(), 0);
    EXPECT_EQ(VrWinArchiveOpenMovies(nullptr, 0, 0), 0);
}
} // namespace
