// Menu music over archives of small WAV tracks: the playlist's order, the master
// volume's hold, a table with no files, and a stream's bytes reaching the device.
#include <gtest/gtest.h>

#include <set>

#include "base/cd_thread/cd_thread.h"
#include "base/cd_thread/cd_thread_internal.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "sound/sound_music.h"
#include "sound/sound_state.h"
#include "sound_fixture.h"

namespace
{
class MusicTest : public SoundDeviceTest
{
  protected:
    void OpenTracks()
    {
        std::vector<ZoqWriterFile> files;
        for (DWORD i = 0; i < SOUND_MUSIC_TRACKS; ++i)
            files.push_back(WaveEntry(VrSoundMusicGetEntry(i)->fileName,
                                      MakeWave(MakeSamples(4000, 10 + i), {2, 22050, 16, 16, false})));
        OpenArchive(files);
    }
    static SoundSample* Voice() { return VrSoundModuleState().musicVoice; }
    // The entry the voice streams now, -1 when it streams none.
    static int Streaming()
    {
        if (!Voice() || !Voice()->stream)
            return -1;
        char name[ZFILE_PATH_SIZE] = {};
        ZFileGetFileName(Voice()->stream, name, sizeof name);
        for (DWORD i = 0; i < SOUND_MUSIC_TRACKS; ++i)
            if (std::strstr(name, VrSoundMusicGetEntry(i)->fileName + 5))
                return int(i);
        return -2;
    }
};

TEST_F(MusicTest, EntryZeroFirstThenEveryTrackOncePerCycle)
{
    OpenTracks();
    ASSERT_NE(Voice(), nullptr);
    EXPECT_EQ(Voice()->bufferBytes, 262144u) << "a stereo voice";
    VrSoundMusicSetEnabled(TRUE);
    EXPECT_TRUE(VrSoundIsMusicEnabled());
    std::vector<int> order;
    for (int i = 0; i < 2 * SOUND_MUSIC_TRACKS; ++i)
    {
        VrSoundSampleThreadPass(GetTickCount());
        ASSERT_TRUE(VrSoundMusicIsPlaying()) << "pass " << i;
        EXPECT_EQ(VrSoundSampleGetVolume(Voice()), SOUND_MUSIC_VOLUME);
        order.push_back(Streaming());
        // The track's end, as the thread sees it when the stream runs out.
        VrSoundSampleStop(Voice());
    }
    EXPECT_EQ(order[0], 0);
    std::set<int> cycle1(order.begin(), order.begin() + SOUND_MUSIC_TRACKS);
    std::set<int> cycle2(order.begin() + SOUND_MUSIC_TRACKS, order.end());
    EXPECT_EQ(cycle1.size(), std::size_t(SOUND_MUSIC_TRACKS)) << "no repeat within a cycle";
    EXPECT_EQ(cycle2.size(), std::size_t(SOUND_MUSIC_TRACKS));
    EXPECT_EQ(*cycle1.begin(), 0);
    EXPECT_EQ(*cycle1.rbegin(), SOUND_MUSIC_TRACKS - 1);

    VrSoundMusicStop();
    EXPECT_FALSE(VrSoundIsMusicEnabled());
    VrSoundSampleThreadPass(GetTickCount());
    EXPECT_FALSE(VrSoundMusicIsPlaying());
}

TEST_F(MusicTest, SilentMasterHoldsTheMusicBack)
{
    OpenTracks();
    VrSoundSetMasterVolume(0);
    VrSoundMusicSetEnabled(TRUE);
    VrSoundSampleThreadPass(GetTickCount());
    EXPECT_FALSE(VrSoundMusicIsPlaying());
    EXPECT_TRUE(VrSoundIsMusicEnabled());
    EXPECT_FALSE(VrSoundMusicPlayFile(VrSoundMusicGetEntry(1)->fileName, FALSE));
    VrSoundSetMasterVolume(255);
    VrSoundSampleThreadPass(GetTickCount());
    EXPECT_EQ(Streaming(), 0);

    // A fade out switches the music off and the thread stops the voice at the fade's end.
    VrSoundMusicFadeOut();
    EXPECT_FALSE(VrSoundIsMusicEnabled());
    VrSoundSampleThreadPass(Voice()->fade.endTick + 1);
    EXPECT_FALSE(VrSoundMusicIsPlaying());
}

// No file of the table opens: one pass tries each entry twice, then switches the music off.
TEST_F(MusicTest, NoTracksSwitchTheMusicOff)
{
    VrSoundMusicSetEnabled(TRUE);
    EXPECT_FALSE(VrSoundMusicPlayNext());
    EXPECT_FALSE(VrSoundIsMusicEnabled());
    for (DWORD i = 0; i < SOUND_MUSIC_TRACKS; ++i)
        EXPECT_EQ(VrSoundMusicGetEntry(i)->played, 1u) << i;
    EXPECT_FALSE(VrSoundMusicPlayFile(nullptr, FALSE));
    EXPECT_FALSE(VrSoundMusicPlayFile("", FALSE));
}

TEST_F(MusicTest, EditionTables)
{
    EXPECT_STREQ(VrSoundMusicGetEntry(0)->fileName, "data\\global\\music\\common\\options.wav");
    EXPECT_STREQ(VrSoundMusicGetEntry(6)->fileName, "data\\global\\music\\act3\\spider.wav");
    VrSoundShutdown();
    VrSoundInit(TRUE, FALSE);
    EXPECT_STREQ(VrSoundMusicGetEntry(0)->fileName, "data\\global\\music\\introedit.wav");
    EXPECT_STREQ(VrSoundMusicGetEntry(7)->fileName, "data\\global\\music\\act4\\morvex.wav");
}

// A streamed sample: the file's samples reach the device unchanged, then silence, and the thread
// stops the sample once the stream has ended.
TEST_F(MusicTest, StreamReachesTheDeviceAndEnds)
{
    const std::vector<BYTE> pcm = MakeSamples(20000, 30);
    OpenArchive({WaveEntry("music\\song.wav", MakeWave(pcm, {2, 22050, 16, 16, false}))});
    SoundSample* s = VrSoundSampleCreate(SOUND_SAMPLE_STEREO, FALSE);
    ASSERT_NE(s, nullptr);
    VrSoundSampleReset(s);
    EXPECT_FALSE(VrSoundSampleOpenStream(s, "music\\missing.wav", 0, FALSE));
    ASSERT_TRUE(VrSoundSampleOpenStream(s, "music\\song.wav", 0, FALSE));
    EXPECT_TRUE(VrSoundSampleIsStreamed(s));
    EXPECT_TRUE(VrSoundSampleIsPlaying(s));

    // The streaming thread starts the buffer once its first data is in.
    const DWORD start = GetTickCount();
    DWORD state = 0, written = 0;
    while (ZFileCdStreamInfo(s->stream, &state, &written) && state < 2 && GetTickCount() - start < 5000)
        Sleep(1);
    ASSERT_GE(state, 2u) << "the stream never started";
    const std::vector<std::int16_t> out = Render(2 * DWORD(pcm.size() / 4) + 2000);
    std::vector<BYTE> heard;
    for (std::size_t f = 0; f < out.size() / 2; f += 2)
        for (int side = 0; side < 2; ++side)
        {
            heard.push_back(BYTE(out[2 * f + side]));
            heard.push_back(BYTE(std::uint16_t(out[2 * f + side]) >> 8));
        }
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), heard.begin())) << "the device got other bytes";
    EXPECT_TRUE(std::all_of(heard.begin() + pcm.size(), heard.end(), [](BYTE b) { return b == 0; }));

    while (VrSoundSampleIsStreamed(s) && GetTickCount() - start < 5000)
    {
        Render(1024);
        VrSoundSampleThreadPass(GetTickCount());
        Sleep(1);
    }
    EXPECT_FALSE(VrSoundSampleIsStreamed(s)) << "the thread stops an ended stream";
    EXPECT_FALSE(VrSoundSampleIsPlaying(s));
    VrSoundSampleFree(s);
}
} // namespace
