// The video control: the picture's place, the path bound, and which files a stop deletes.
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/path.h"
#include "support/temp_dir.h"
#include "ui/ui_controls.h"
#include "ui_fixture.h"

using VideoTest = UiWindowTest;

// Checks where a video control puts its picture and what happens to the file it was showing. The
// picture is 468 by 60 and is centred on both axes, even when the rectangle is smaller. The later
// test follows one control through opens, stops and a redraw, each step relying on the path left
// by the one before.
TEST_F(VideoTest, ThePictureIsCentredInItsRectangle)
{
    struct Case
    {
        int x, y, w, h, px, py;
    };
    // First case: 100 + (600 - 468) / 2 = 166 and 500 + (100 - 60) / 2 = 520. In the last, 10 +
    // (400 - 468) / 2 gives -24, so the picture overhangs the left edge.
    for (const Case c :
         {Case{100, 500, 600, 100, 166, 520}, Case{0, 60, 468, 60, 0, 60}, Case{10, 50, 400, 30, -24, 35}})
    {
        UiVideo* v = VrWinSmackCreate(c.x, c.y, c.w, c.h, nullptr);
        EXPECT_EQ(v->record.x, c.px) << c.w;
        EXPECT_EQ(v->record.y, c.py) << c.h;
    }
}

TEST_F(VideoTest, AStopDeletesOnlyTheGamesOwnTemporaryFilesAndNotAfterADisplaySwitch)
{
    char folder[PATH_MAX];
    ASSERT_EQ(EmuGetFolderPosixPath(EMU_FOLDER_TEMPORARY, TRUE, folder, sizeof(folder)), 0);
    const std::string banner = std::string(folder) + "/video_test_banner.pcx";
    TempDir dir;
    const std::string elsewhere = dir.file("keep.pcx");
    for (const std::string& f : {banner, elsewhere})
        std::ofstream(f) << "not a picture";

    UiVideo* v = VrWinSmackCreate(100, 500, 600, 100, nullptr);
    ASSERT_EQ(VrWinSmackOpen(v, elsewhere.c_str(), 'p'), 1);
    VrWinSmackStop(v);
    EXPECT_TRUE(std::filesystem::exists(elsewhere)) << "a file outside the temporary folder is only closed";

    ASSERT_EQ(VrWinSmackOpen(v, banner.c_str(), 'p'), 1);
    VrWinSmackMarkDisplayChanged();
    VrWinSmackStop(v);
    EXPECT_TRUE(std::filesystem::exists(banner)) << "kept: the next draw reopens it";
    // The draw opens the banner again and uses up the display-change mark, so the next stop
    // deletes it.
    VrWinDrawAll();
    VrWinSmackStop(v);
    EXPECT_FALSE(std::filesystem::exists(banner));

    const std::string tooLong = std::string(folder) + "/" + std::string(300, 'n');
    EXPECT_EQ(VrWinSmackOpen(v, tooLong.c_str(), 'p'), 0);
    EXPECT_EQ(std::string(v->path), banner) << "the refused path changed nothing";
    // Starting with the temporary folder's name is not enough: ".." would lead out of it.
    EXPECT_FALSE(VrWinSmackIsTemporaryFile((std::string(folder) + "/../x").c_str()));
}
