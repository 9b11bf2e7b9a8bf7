// The 16 voices: the mixer's fall-back, the stereo voices, the positional bias,
// the distance volume and the loop points handed to the samples.
#include <gtest/gtest.h>

#include "gamesound_fixture.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace
{
using SoundVoices = GameSoundTest;

TEST_F(SoundVoices, Mixer1WithoutThreeDFallsBackToMixer0)
{
    // The option is set before the tables load because loading also starts the voices, and the
    // mixer is chosen then.
    VrSoundSetSoundMixer(1);
    Load(10, {{1, SoundRow("a.wav")}});
    EXPECT_TRUE(IsSoundStarted());
    EXPECT_EQ(VrSoundGetSoundMixer(), 0u) << "mixer 0 started, so the option follows";
    // Voices 0 to 3 are the stereo ones and the plain ones begin at 4; the tests below count on
    // this split.
    EXPECT_EQ(SoundGetVoice(0)->kind, VOICE_STEREO);
    EXPECT_EQ(SoundGetVoice(3)->kind, VOICE_STEREO);
    EXPECT_EQ(SoundGetVoice(4)->kind, VOICE_PLAIN);
    // Both switches need a 3D mixer, so they answer 0 and must leave mixer 0 and its voices
    // running.
    EXPECT_EQ(ToggleSound3D(), 0);
    EXPECT_EQ(ToggleSoundEnvironment(), 0);
    EXPECT_TRUE(IsSoundStarted()) << "the old voices run again";
    EXPECT_EQ(VrSoundGetSoundMixer(), 0u);
    EXPECT_FALSE(IsClientSound3DAvailable());
    EXPECT_FALSE(IsClientSound3DMode());
    EXPECT_EQ(SoundStartVoices(2), 0);
}

TEST_F(SoundVoices, StereoSoundsTakeOnlyTheFourStereoVoices)
{
    std::vector<ZoqWriterFile> files;
    std::map<int, Cells> rows;
    for (int id = 1; id <= 6; ++id)
    {
        const std::string name = "st" + std::to_string(id) + ".wav";
        // Sounds 1 to 4 share priority 100 and fill the stereo voices. Sound 5 at 50 ranks below
        // them and sound 6 at 150 above.
        rows[id] = SoundRow(name, {{"Priority", id == 5 ? "50" : id == 6 ? "150" : "100"}});
        files.push_back(WaveEntry("DATA\\GLOBAL\\SFX\\" + name, ToneWave(8000, unsigned(id), {2, 22050, 16})));
    }
    Load(10, rows, {}, files);
    std::uint32_t n[7];
    for (int id = 1; id <= 4; ++id)
        n[id] = PlayGameSound(id, nullptr, 0, 0, 0);
    // Playing only files a request; a voice is handed out when a frame runs.
    Frames(1);
    for (int id = 1; id <= 4; ++id)
        ASSERT_TRUE(IsSoundInstancePlaying(n[id])) << id;
    for (int v = 0; v < 4; ++v)
        EXPECT_NE(SoundGetVoice(v)->owner, nullptr);
    n[5] = PlayGameSound(5, nullptr, 0, 0, 0);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(n[5]), nullptr) << "lower rank: no voice, retired";
    // The plain voices stay free although sound 5 found no stereo voice: a stereo sound does not
    // fall back to a plain one.
    for (int v = 4; v < SOUND_VOICE_COUNT; ++v)
        EXPECT_EQ(SoundGetVoice(v)->owner, nullptr);
    n[6] = PlayGameSound(6, nullptr, 0, 0, 0);
    Frames(1);
    EXPECT_TRUE(IsSoundInstancePlaying(n[6])) << "higher priority takes a stereo voice";
}

TEST_F(SoundVoices, PositionalBiasAndDistance)
{
    Load(10, {{1, SoundRow("a.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav", {{"Loop", "1"}})}}, {},
         {WaveEntry("DATA\\GLOBAL\\SFX\\a.wav", ToneWave(8000)),
          WaveEntry("DATA\\GLOBAL\\SFX\\b.wav", ToneWave(8000))});
    const std::uint32_t n = PlayGameSound(1, nullptr, 0, 0, 0);
    Frames(1);
    SoundVoice* voice = SoundFindInstance(n)->voice;
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->kind, VOICE_PLAIN);
    // The bias applies only under mixers 1 and 2; the option is set beside the running voices.
    VrSoundSetSoundMixer(1);
    struct Case
    {
        DWORD bias;
        std::int32_t volume;
    };
    // Only a bias of 80 lowers this sound, which has no unit and so no position, to 153 of 255.
    // Biases of 20, 50 and 51 leave it at full volume.
    for (const Case& c : {Case{80, 153}, Case{20, 255}, Case{51, 255}, Case{50, 255}})
    {
        VrSoundSetPositionalBias(c.bias);
        SoundUpdateVoice(voice);
        EXPECT_EQ(voice->lastVolume, c.volume) << "bias " << c.bias;
    }
    VrSoundSetSoundMixer(0);
    VrSoundSetPositionalBias(50);

    // Falloff 1: full volume to 60 units, half at 380, nothing from 700.
    CUnit* u = &world_.units[0];
    for (int dx : {60, 380})
    {
        // The sound of the previous round is stopped and given two frames to go, so that only the
        // new one is measured.
        StopAllSoundInstances();
        Frames(2);
        world_.at[u] = {1000 + dx, 1000};
        const std::uint32_t m = PlayGameSound(2, u, 0, 0, 0);
        Frames(1);
        const SoundInstance* s = SoundFindInstance(m);
        ASSERT_TRUE(s && s->voice);
        int volume = 0, pan = 0;
        VrSoundPosToVolumePan(float(dx) / 320, 0, 2.0f, &volume, &pan);
        // At 380 units, 700 - 380 = 320 of the 640 units between 60 and 700 remain: 255 * 320 /
        // 640 = 127 in whole numbers. That is then scaled by the volume the position itself gives,
        // in the same order as expected below so that the rounding agrees.
        const int distance = dx == 60 ? 255 : 255 * 320 / 640;
        EXPECT_EQ(SoundVoiceSampleVolume(s->voice), std::uint32_t(distance * volume / 255)) << dx;
        EXPECT_GT(s->voice->sample->buffer->pan, 0) << "right of the listener";
    }
}

TEST_F(SoundVoices, OneBlockGivesALoopPointAndTwoDoNot)
{
    // Row 1 has one block inside its sample, row 2 has two, and row 3 has one far past the end of
    // its sample.
    Load(10,
         {{1, SoundRow("a.wav", {{"Loop", "1"}, {"Block 1", "1000"}})},
          {2, SoundRow("b.wav", {{"Loop", "1"}, {"Block 1", "1000"}, {"Block 2", "2000"}})},
          {3, SoundRow("c.wav", {{"Loop", "1"}, {"Block 1", "900000"}})}},
         {},
         {WaveEntry("DATA\\GLOBAL\\SFX\\a.wav", ToneWave(8000)),
          WaveEntry("DATA\\GLOBAL\\SFX\\b.wav", ToneWave(8000)),
          WaveEntry("DATA\\GLOBAL\\SFX\\c.wav", ToneWave(8000))});
    std::uint32_t n[4];
    for (int id = 1; id <= 3; ++id)
        n[id] = PlayGameSound(id, nullptr, 0, 0, 0);
    Frames(1);
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(IsSoundInstancePlaying(n[id]))
            << "block beyond the end is no loop point, the sound still plays";
    // The block counts samples and the loop point counts bytes: 1000 samples of 16-bit mono are
    // 2000 bytes.
    EXPECT_EQ(SoundFindInstance(n[1])->voice->sample->loopStart, 2000u);
    EXPECT_EQ(SoundFindInstance(n[2])->voice->sample->loopStart, 0u);
    EXPECT_EQ(SoundFindInstance(n[3])->voice->sample->loopStart, 0u);
}

TEST_F(SoundVoices, AStreamedLoopWhoseVoiceIsTakenResumesWhereItWas)
{
    std::vector<ZoqWriterFile> files;
    std::map<int, Cells> rows;
    for (int id = 1; id <= 4; ++id)
    {
        const std::string name = "hi" + std::to_string(id) + ".wav";
        // Four looping stereo sounds of priority 200 are enough to take all the stereo voices from
        // the song, which has 100.
        rows[id] = SoundRow(name, {{"Loop", "1"}, {"Stereo", "1"}, {"Priority", "200"}});
        files.push_back(WaveEntry("DATA\\GLOBAL\\SFX\\" + name, ToneWave(8000, unsigned(id), {2, 22050, 16})));
    }
    rows[7] = SoundRow("song.wav", {{"Loop", "1"}, {"Stereo", "1"}, {"Stream", "1"}, {"Priority", "100"}});
    files.push_back(WaveEntry("DATA\\GLOBAL\\SFX\\song.wav", ToneWave(22050 * 4 * 4, 9, {2, 22050, 16})));
    Load(10, rows, {}, files);
    const std::uint32_t song = PlayGameSound(7, nullptr, 0, 0, 0);
    Frames(1);
    ASSERT_TRUE(IsSoundInstancePlaying(song));
    // The stream's first chunks come from the reading thread: on a loaded machine they can come
    // after the first frames, so the frames go on (a while at most) until it plays.
    DWORD now = 0;
    std::uint32_t at = 0;
    const DWORD deadline = GetTickCount() + 20000;
    // At least 25 rounds run. After that the loop goes on only while the position is still 0 and
    // the 20 seconds are not over.
    for (int i = 0; i < 25 || (at == 0 && GetTickCount() < deadline); ++i)
    {
        Render(1764);
        VrSoundSampleThreadPass(now += 40);
        Frames(1);
        // The position is read after the frame, and nothing is rendered from here until the song
        // loses its voice, so the saved position can be compared with it exactly.
        at = GetSoundInstanceStreamPosition(song);
        if (i >= 25 && at == 0)
            Sleep(5);
    }
    ASSERT_GT(at, 0u) << "the stream moved on";

    std::uint32_t n[5];
    for (int id = 1; id <= 4; ++id)
        n[id] = PlayGameSound(id, nullptr, 0, 0, 0);
    Frames(1);
    for (int id = 1; id <= 4; ++id)
        ASSERT_TRUE(IsSoundInstancePlaying(n[id])) << id;
    SoundInstance* s = SoundFindInstance(song);
    // The sound that found no voice in the stereo test did not loop and was retired. A looping one
    // stays known and keeps its place in the stream.
    ASSERT_NE(s, nullptr) << "a looping sound waits for a voice";
    EXPECT_EQ(s->state, SOUND_WAITING);
    EXPECT_EQ(s->resumePosition, at);
    Frames(3);
    EXPECT_EQ(SoundFindInstance(song)->state, SOUND_WAITING) << "lower rank takes no voice back";

    // Stopping one of the four frees a stereo voice, which the waiting song takes within two
    // frames.
    StopSoundInstance(n[4]);
    Frames(2);
    s = SoundFindInstance(song);
    ASSERT_TRUE(s && s->state == SOUND_PLAYING);
    EXPECT_EQ(s->streamStart, at) << "reopened at the saved position";
    // The saved position is used up by the reopening; left in place, it would no longer match
    // where the stream is.
    EXPECT_EQ(s->resumePosition, 0u);
}
} // namespace
