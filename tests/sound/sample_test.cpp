// Samples through the hand-driven mixer with the sample thread stepped by hand:
// what reaches the device, the end of a short sample, looping from the loop
// start, fades, the master volume, the volume and pan curves, and refusals.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/thread.h"
#include "sound/sound_state.h"
#include "sound/sound_wave.h"
#include "sound_fixture.h"

namespace
{
using SampleTest = SoundDeviceTest;

// The mixer plays 22050 Hz at 44100 Hz: every source frame twice; mono on both sides.
std::vector<BYTE> sMonoHeard(const std::vector<std::int16_t>& out)
{
    std::vector<BYTE> v;
    for (std::size_t f = 0; f + 1 < out.size() / 2; f += 2)
    {
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        v.push_back(BYTE(out[2 * f]));
        v.push_back(BYTE(std::uint16_t(out[2 * f]) >> 8));
    }
    return v;
}

TEST_F(SampleTest, CreationFlags)
{
    EXPECT_EQ(VrSoundSampleCreate(SOUND_SAMPLE_3D, FALSE), nullptr);
    SoundSample* s = VrSoundSampleCreate(SOUND_SAMPLE_STEREO, FALSE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bufferBytes, 262144u);
    EXPECT_EQ(s->halfBytes, 131072u);
    EXPECT_EQ(s->silenceLimit, SOUND_SILENCE_TO_END);
    EXPECT_EQ(s->buffer->format.nChannels, 2);
    EXPECT_EQ(s->buffer->format.nSamplesPerSec, 22050u);
    EXPECT_TRUE(VrSoundListContains(VrSoundModuleState().samples, s));
    SoundSample* m = VrSoundSampleCreate(0, TRUE);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bufferBytes, 131072u);
    EXPECT_EQ(VrSoundModuleState().samples->value, m) << "newest first";
    VrSoundSampleFree(s);
    VrSoundSampleFree(m);
    EXPECT_FALSE(VrSoundListContains(VrSoundModuleState().samples, s));
}

// A short sample fills the buffer once, is heard exactly, then silence, and the thread stops it
// at its first pass after the cursor has passed the data.
TEST_F(SampleTest, ShortSampleReachesTheDeviceAndEnds)
{
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    const std::vector<BYTE> pcm = MakeSamples(10000, 3);
    const std::vector<BYTE> image = MakeWave(pcm);
    VrSoundSampleReset(s);
    ASSERT_TRUE(VrSoundSampleSetData(s, image.data(), DWORD(image.size())));
    EXPECT_EQ(s->allWritten, 1u);
    EXPECT_EQ(s->writtenBytes, 10000u);
    EXPECT_EQ(s->silenceLimit, 10000u);
    EXPECT_EQ(s->halfFlag, 1u);
    ASSERT_TRUE(VrSoundSamplePlay(s));
    EXPECT_TRUE(VrSoundSampleIsPlaying(s));
    VrSoundSampleThreadPass(GetTickCount());
    EXPECT_TRUE(VrSoundSampleIsPlaying(s)) << "nothing heard yet";

    const std::vector<BYTE> heard = sMonoHeard(Render(2 * 8192));
    ASSERT_GE(heard.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + pcm.size(), heard.end(), [](BYTE b) { return b == 0; }));
    VrSoundSampleThreadPass(GetTickCount());
    EXPECT_FALSE(VrSoundSampleIsPlaying(s));
    EXPECT_FALSE(VrSoundSampleIsBufferPlaying(s));
    VrSoundSampleFree(s);
}

// A looping sample longer than its ring is refilled half a buffer at a time and goes on from
// its loop start after the end of its data.
TEST_F(SampleTest, LoopingSampleRepeatsFromItsLoopStart)
{
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    const std::vector<BYTE> pcm = MakeSamples(300000, 4);
    const std::vector<BYTE> image = MakeWave(pcm);
    VrSoundSampleReset(s);
    VrSoundSampleSetLoopMode(s, 1);
    VrSoundSampleSetLoopParam(s, 100000);
    ASSERT_TRUE(VrSoundSampleSetData(s, image.data(), DWORD(image.size())));
    EXPECT_EQ(s->silenceLimit, SOUND_SILENCE_TO_END);
    ASSERT_TRUE(VrSoundSamplePlay(s));

    std::vector<BYTE> expect(pcm.begin(), pcm.end());
    expect.insert(expect.end(), pcm.begin() + 100000, pcm.end());
    expect.insert(expect.end(), pcm.begin() + 100000, pcm.begin() + 150000);
    std::vector<BYTE> heard;
    while (heard.size() < expect.size())
    {
        VrSoundSampleThreadPass(GetTickCount());
        const std::vector<BYTE> piece = sMonoHeard(Render(8192));
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    heard.resize(expect.size());
    std::size_t first = 0;
    while (first < expect.size() && heard[first] == expect[first])
        ++first;
    EXPECT_EQ(first, expect.size()) << "first difference at byte " << first;
    EXPECT_TRUE(VrSoundSampleIsPlaying(s));
    VrSoundSampleFree(s);
}

// Volume and pan in hundredths of a decibel, the master volume's re-application, attenuation.
TEST_F(SampleTest, VolumePanAndMasterVolume)
{
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    const std::pair<DWORD, LONG> volumes[] = {{255, 0}, {128, -598}, {1, -4813}, {0, -10000}};
    for (auto [v, db] : volumes)
    {
        VrSoundSampleSetVolume(s, v);
        EXPECT_EQ(s->buffer->volume, db) << v;
    }
    const std::pair<DWORD, LONG> pans[] = {{0, -10000}, {1, -4207}, {64, -595},  {127, 0},
                                           {128, 0},    {200, 726}, {255, 10000}};
    for (auto [p, value] : pans)
    {
        VrSoundSampleSetPan(s, p);
        EXPECT_EQ(s->buffer->pan, value) << p;
    }
    VrSoundSampleSetVolume(s, 255);
    VrSoundSampleSetAttenuation(s, 0.5f);
    EXPECT_EQ(s->buffer->volume, 0) << "attenuation waits for the next volume change";
    VrSoundSampleSetVolume(s, 255);
    EXPECT_EQ(s->buffer->volume, LONG(VrSoundLevelToHundredthsDb(0, 255, 127)));
    VrSoundSampleSetAttenuation(s, 0.0f);

    SoundSample* t = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(t, nullptr);
    VrSoundSampleSetVolume(t, 255);
    VrSoundSetMasterVolume(128);
    EXPECT_EQ(VrSoundGetMasterVolume(), 128u);
    EXPECT_EQ(s->buffer->volume, -598) << "every sample at half its level";
    EXPECT_EQ(t->buffer->volume, -598);
    EXPECT_EQ(VrSoundSampleGetVolume(s), 255u) << "a sample keeps its own volume";
    VrSoundSetMasterVolume(255);
    EXPECT_EQ(s->buffer->volume, 0);
    VrSoundSampleFree(s);
    VrSoundSampleFree(t);
}

// A fade from 255 to 0 over 200 ms is near half way at 100 ms and stops the sample after its end.
TEST_F(SampleTest, FadeToSilenceStopsTheSample)
{
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    const std::vector<BYTE> image = MakeWave(MakeSamples(200000, 5));
    VrSoundSampleReset(s);
    ASSERT_TRUE(VrSoundSampleSetData(s, image.data(), DWORD(image.size())));
    ASSERT_TRUE(VrSoundSamplePlay(s));
    VrSoundSampleFade(s, 0, 200);
    const DWORD start = s->fade.startTick;
    EXPECT_EQ(s->fade.endTick, start + 200);
    VrSoundSampleThreadPass(start + 100);
    EXPECT_EQ(VrSoundSampleGetVolume(s), 128u);
    VrSoundSampleThreadPass(start + 150);
    EXPECT_EQ(VrSoundSampleGetVolume(s), 64u);
    EXPECT_TRUE(VrSoundSampleIsPlaying(s));
    VrSoundSampleThreadPass(start + 201);
    EXPECT_EQ(VrSoundSampleGetVolume(s), 0u);
    EXPECT_FALSE(VrSoundSampleIsPlaying(s));
    EXPECT_EQ(s->fade.active, 0u);

    // A fade up ends at its target and leaves the sample playing.
    ASSERT_TRUE(VrSoundSamplePlay(s));
    VrSoundSampleFade(s, 200, 100);
    VrSoundSampleThreadPass(s->fade.startTick + 5000);
    EXPECT_EQ(VrSoundSampleGetVolume(s), 200u);
    EXPECT_TRUE(VrSoundSampleIsPlaying(s));
    VrSoundSampleFree(s);
}

// Images from data files are refused, not trusted: the sample keeps no data and stays silent.
TEST_F(SampleTest, BadImagesAreRefused)
{
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    const std::vector<BYTE> empty = MakeWave({});
    std::vector<BYTE> broken = MakeWave(MakeSamples(100, 6));
    broken[40] = 0xFF; // data size beyond the image
    const std::vector<BYTE> shortOne = MakeWave(MakeSamples(100, 6));
    for (const std::vector<BYTE>* image : std::initializer_list<const std::vector<BYTE>*>{&empty, &broken})
    {
        VrSoundSampleReset(s);
        EXPECT_FALSE(VrSoundSampleSetData(s, image->data(), DWORD(image->size())));
        EXPECT_EQ(s->data, nullptr);
    }
    VrSoundSampleReset(s);
    VrSoundSampleSetLoopMode(s, 1);
    VrSoundSampleSetLoopParam(s, 100);
    EXPECT_FALSE(VrSoundSampleSetData(s, shortOne.data(), DWORD(shortOne.size()))) << "loop start at the end";
    // A play of the refused sample is not serviced as data.
    VrSoundSamplePlay(s);
    VrSoundSampleThreadPass(GetTickCount());
    VrSoundSampleFree(s);
}

TEST_F(SampleTest, FadeOutStepsTheMasterVolume)
{
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    VrSoundFadeOut(180);
    EXPECT_EQ(VrSoundGetMasterVolume(), 0u);
    EXPECT_EQ(s->buffer->volume, -10000);
    VrSoundSampleFree(s);
}

TEST(SoundList, Operations)
{
    VrSoundList* head = nullptr;
    int a = 0, b = 0, c = 0;
    VrSoundListPush(&head, &a);
    VrSoundListAppend(&head, &b);
    VrSoundListPush(&head, &c);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->value, &c);
    EXPECT_EQ(head->next->value, &a);
    EXPECT_EQ(head->next->next->value, &b);
    VrSoundListRemove(&head, &a);
    VrSoundListRemove(&head, &a);
    EXPECT_FALSE(VrSoundListContains(head, &a));
    EXPECT_TRUE(VrSoundListContains(head, &b));
    VrSoundListClear(&head);
    EXPECT_EQ(head, nullptr);
}
} // namespace

namespace
{
// The real thread "sSampleThreadProc": it ends a short sample on its own and stops with the module.
class SampleThreadTest : public SoundDeviceTest
{
  protected:
    void SetUp() override
    {
        SoundDeviceTest::SetUp();
        VrSoundSetManualSampleThread(false);
    }
};

TEST_F(SampleThreadTest, TheThreadEndsAShortSample)
{
    EXPECT_STREQ(EmuGetThreadName(VrSoundModuleState().thread), "sSampleThreadProc");
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    ASSERT_NE(s, nullptr);
    const std::vector<BYTE> image = MakeWave(MakeSamples(10000, 8));
    VrSoundSampleReset(s);
    ASSERT_TRUE(VrSoundSampleSetData(s, image.data(), DWORD(image.size())));
    ASSERT_TRUE(VrSoundSamplePlay(s));
    Render(2 * 8192);
    const DWORD start = GetTickCount();
    while (VrSoundSampleIsPlaying(s) && GetTickCount() - start < 5000)
        Sleep(5);
    EXPECT_FALSE(VrSoundSampleIsPlaying(s));
    VrSoundSampleFree(s);
    VrSoundSetManualSampleThread(true);
}
} // namespace

namespace
{
std::vector<std::int16_t> sDeviceHeard;
std::atomic<std::size_t> sDeviceHeardSamples{0};
std::size_t sDeviceWanted = 0;

void sDeviceTap(const std::int16_t* samples, std::uint32_t frames)
{
    if (sDeviceHeard.size() >= sDeviceWanted)
        return;
    sDeviceHeard.insert(sDeviceHeard.end(), samples, samples + 2 * frames);
    sDeviceHeardSamples = sDeviceHeard.size();
}

// The whole module on SDL's dummy audio device in real time: a looping sample plays on past
// its ring, refilled by the real sample thread, and the device is handed exactly its samples.
// Ends the process with 0 when it was.
[[noreturn]] void sSampleThroughTheDevice()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    VrSoundInit(FALSE, FALSE);
    SoundSample* s = VrSoundSampleCreate(0, FALSE);
    if (!VrSoundIsAvailable() || !s)
        std::_Exit(2);
    const std::vector<BYTE> pcm = MakeSamples(30000, 21);
    const std::vector<BYTE> image = MakeWave(pcm);
    VrSoundSampleReset(s);
    VrSoundSampleSetLoopMode(s, 1);
    if (!VrSoundSampleSetData(s, image.data(), DWORD(image.size())))
        std::_Exit(3);
    // Five rounds of the data are more than the ring holds; room for the start too.
    constexpr int kRounds = 5;
    sDeviceWanted = kRounds * pcm.size() * 2 + 2 * 44100 / 4;
    SoundMixerSetTap(sDeviceTap);
    if (!VrSoundSamplePlay(s))
        std::_Exit(4);
    for (int i = 0; i < 1000 && sDeviceHeardSamples < sDeviceWanted; ++i)
        Sleep(10);
    SoundMixerSetTap(nullptr);
    if (sDeviceHeardSamples < sDeviceWanted)
        std::_Exit(5);
    // Mono at 22050 Hz: each sample twice, on both sides.
    std::vector<std::int16_t> expect;
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        {
            std::int16_t v;
            std::memcpy(&v, &pcm[i], 2);
            expect.insert(expect.end(), {v, v, v, v});
        }
    auto it = std::search(sDeviceHeard.begin(), sDeviceHeard.end(), expect.begin(), expect.begin() + 64);
    if (it == sDeviceHeard.end() || std::size_t(sDeviceHeard.end() - it) < expect.size())
        std::_Exit(6);
    if (!std::equal(expect.begin(), expect.end(), it))
        std::_Exit(7);
    std::_Exit(0);
}
} // namespace

TEST(SampleDevice, LoopingSampleReachesTheDummyDevice)
{
    // A fresh process, so that the real device and the real sample thread run.
    EXPECT_EXIT(sSampleThroughTheDevice(), testing::ExitedWithCode(0), "");
}
