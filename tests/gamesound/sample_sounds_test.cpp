// The sample data against the code that reads it: every row's file loads or streams from the
// packed archives, and a walk from the town into the wilderness and back plays the areas'
// ambience and songs, the town's song picked up at the block where it was left.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamesound_fixture.h"
#include "util/folders.h"

namespace
{
namespace fs = std::filesystem;

// Works like the tests on small tables, but reads the packed sample archives in place of files
// built in memory.
class SampleSounds : public GameSoundTest
{
  protected:
    void SetUp() override
    {
        GameSoundTest::SetUp();
        const char* bin = std::getenv("MX_BIN_DIR");
        // A failed assertion in SetUp keeps the test body from running, so the path below is not
        // built from a null pointer.
        ASSERT_NE(bin, nullptr) << "run by CTest, beside the staged sample archives";
        for (const char* name : {"Morvex II Game Data", "Morvex II Sounds", "Morvex II Speech", "Morvex II Music"})
        {
            HZARCHIVE a = nullptr;
            const fs::path path = fs::path(bin) / name;
            ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &a)) << name;
            archives_.push_back(a);
        }
        SoundLoadTables(0);
        ASSERT_TRUE(SoundTablesLoaded());
        ASSERT_EQ(SoundGetCount(), 4699);
        ASSERT_EQ(SoundGetEnvironCount(), 4);
    }
};

TEST_F(SampleSounds, EveryRowsFileLoadsOrStreams)
{
    int files = 0;
    for (std::int32_t id = 1; id < SoundGetCount(); ++id)
    {
        ClientSoundsRecord* r = SoundGetRecord(id);
        // A row of volume 0 cannot be played, so its file is neither needed nor counted.
        if (r->volume == 0)
            continue;
        ++files;
        // Streamed files are only found and opened, not read whole. A missing one is reported and
        // the walk goes on to the next row.
        if (r->stream)
        {
            char path[SOUND_PATH_SIZE];
            ASSERT_TRUE(SoundGetFilePath(id, path, sizeof path));
            HZFILE f = nullptr;
            EXPECT_TRUE(UtilFileOpen(path, &f)) << path;
            if (f)
                UtilFileClose(f);
            continue;
        }
        SoundLoad(id, true, false);
        EXPECT_FALSE(r->failed) << id << " " << r->filename;
        // Unloading straight away keeps the walk from holding the samples of all rows at once.
        SoundUnload(id);
    }
    // Guards against a table so empty or quiet that the loop passes without testing anything.
    EXPECT_GT(files, 80);
}

TEST_F(SampleSounds, TheTownsSongIsPickedUpWhereItWasLeft)
{
    Frames(200);
    SoundInstance* day = SoundFindInstance(FindSoundInstanceById(52));
    ASSERT_TRUE(day && day->state == SOUND_PLAYING) << "the town's day ambience";
    SoundInstance* song = SoundFindInstance(FindSoundInstanceById(4657));
    ASSERT_TRUE(song && song->state == SOUND_PLAYING) << "the town's song";
    EXPECT_EQ(SoundGetRecord(2720)->refCount, 1) << "the town's first floor material";

    world_.level = 2;
    // Long enough to outlast the wait that keeps a song after a short step over a border.
    Frames(100);
    EXPECT_EQ(SoundMusicState().song, 4658);
    ASSERT_NE(FindSoundInstanceById(4658), 0u);
    EXPECT_NE(FindSoundInstanceById(54), 0u) << "the wilderness's ambience";
    // Leaving at any point before the first block saves that block, as SoundNextResumeBlock does:
    // with blocks from 1000, a position of 500 gives 1000.
    const std::uint32_t saved = *SoundSongPosition(4657);
    EXPECT_EQ(saved, std::uint32_t(SoundGetRecord(4657)->block[0])) << "left before the first block";

    world_.level = 1;
    Frames(100);
    // The song is looked up again because the earlier pointer belongs to the play that ended in
    // the wilderness.
    song = SoundFindInstance(FindSoundInstanceById(4657));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->streamStart, saved);
}
} // namespace
