// The device's start-up and its absence, the front-end channels and their short
// sounds, and the options kept in the preferences.
#include <gtest/gtest.h>

#include <filesystem>

#include "sound/sound_options.h"
#include "sound/sound_state.h"
#include "sound_fixture.h"

namespace
{
// Drives the sound module through start-up, short channel sounds and stored options on the device
// the base fixture supplies. ChannelTest adds an archive of five small files and the channels; its
// tests load a sound by name, play it by name, then look at which channel took it. The last two
// tests use the base fixture alone, one restarting the module with device creation failing, the
// other passing option values through the preferences and back.
class ChannelTest : public SoundDeviceTest
{
  protected:
    void SetUp() override
    {
        // The base set-up has to run first: without a device VrSoundCreateChannels leaves the
        // module uninitialized and the assertion below fails.
        SoundDeviceTest::SetUp();
        OpenArchive({
            WaveEntry("ui\\click.wav", MakeWave(MakeSamples(3000, 40))),
            WaveEntry("ui\\wide.wav", MakeWave(MakeSamples(8000, 41), {2, 22050, 16, 16, false})),
            WaveEntry("ui\\hifi.wav", MakeWave(MakeSamples(3000, 42), {1, 44100, 16, 16, false})),
            WaveEntry("ui\\broken.wav", std::vector<BYTE>(40, 'x')),
            WaveEntry("ui\\again.wav", MakeWave(MakeSamples(3000, 43))),
        });
        VrSoundCreateChannels();
        ASSERT_TRUE(VrSoundIsInitialized());
    }
    // Indices come out in ascending order, so a test can compare them with a plain list.
    static std::vector<int> Playing()
    {
        std::vector<int> v;
        for (int k = 0; k < SOUND_CHANNELS; ++k)
            if (VrSoundSampleIsPlaying(VrSoundGetChannel(k)))
                v.push_back(k);
        return v;
    }
};

TEST_F(ChannelTest, ChannelsPlayLoadedSoundsByName)
{
    // Channels 0 to 3 have the double-size stereo buffer and the rest the mono one, which makes 4
    // the first mono channel.
    for (int k = 0; k < SOUND_CHANNELS; ++k)
        EXPECT_EQ(VrSoundGetChannel(k)->bufferBytes, k < 4 ? 262144u : 131072u) << k;
    for (const char* name : {"ui\\click.wav", "ui\\wide.wav", "ui\\hifi.wav", "ui\\broken.wav", "ui\\none.wav"})
        VrSoundFastLoad(name);
    VrSoundFastPlay("ui\\hifi.wav");
    VrSoundFastPlay("ui\\broken.wav");
    VrSoundFastPlay("ui\\none.wav");
    VrSoundFastPlay("UI\\CLICK.WAV");
    EXPECT_FALSE(VrSoundIsAnyChannelPlaying()) << "44100 Hz, unreadable, unloaded or another case: nothing plays";

    VrSoundFastPlay("ui\\click.wav");
    // Channels 0 to 3 are free too, yet the mono click passes over them.
    EXPECT_EQ(Playing(), std::vector<int>({4}));
    EXPECT_EQ(VrSoundSampleGetVolume(VrSoundGetChannel(4)), 255u);
    // Four plays fill channels 0 to 3; the fifth finds no stereo channel left. Channel 4 is still
    // on the click.
    for (int i = 0; i < 5; ++i)
        VrSoundFastPlay("ui\\wide.wav");
    EXPECT_EQ(Playing(), std::vector<int>({0, 1, 2, 3, 4})) << "a stereo sound takes no mono channel";
    EXPECT_TRUE(VrSoundIsAnyChannelPlaying());

    // The sound is heard on the device: the mono click on both sides, at full level.
    VrSoundFreeChannels();
    // New channels keep the stereo sounds out of the mix, so the first rendered frame holds the
    // click alone.
    VrSoundCreateChannels();
    VrSoundFastLoad("ui\\click.wav");
    VrSoundFastPlay("ui\\click.wav");
    const std::vector<std::int16_t> out = Render(4);
    const std::vector<BYTE> pcm = MakeSamples(3000, 40);
    std::int16_t first;
    // Copying the two bytes reads a 16-bit sample without an alignment or aliasing problem.
    std::memcpy(&first, pcm.data(), 2);
    // Output is interleaved, left then right, so these two values are the first frame.
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(out[1], first);
}

// Loading one name twice keeps both; the newer plays.
TEST_F(ChannelTest, NewerLoadOfANameWins)
{
    VrSoundFastLoad("ui\\click.wav");
    VrSoundFastLoad("ui\\again.wav");
    VrSoundFastLoad("ui\\click.wav");
    VrSoundFastPlay("ui\\click.wav");
    SoundSample* ch = VrSoundGetChannel(4);
    ASSERT_TRUE(VrSoundSampleIsPlaying(ch));
    const std::vector<BYTE> pcm = MakeSamples(3000, 40);
    EXPECT_EQ(0, std::memcmp(ch->data, pcm.data(), pcm.size()));
    // The data is the newest image's own, not the first one's.
    VrSoundFastPlay("ui\\click.wav");
    // Channel 4 is still busy, so the second play lands on 5. Both point into one loaded image,
    // which must therefore outlive every channel playing it.
    EXPECT_NE(VrSoundGetChannel(5)->data, nullptr);
    EXPECT_EQ(VrSoundGetChannel(5)->data, ch->data);
}

TEST_F(ChannelTest, StopChannelsFadesOnlyThePlayingOnes)
{
    VrSoundFastLoad("ui\\click.wav");
    VrSoundFastPlay("ui\\click.wav");
    // Nothing stops here yet: the call starts a fade, and a later thread pass ends the sound.
    VrSoundStopChannels();
    SoundSample* playing = VrSoundGetChannel(4);
    EXPECT_EQ(playing->fade.active, 1u);
    EXPECT_EQ(playing->fade.endTick - playing->fade.startTick, SOUND_CHANNEL_FADE_MS);
    EXPECT_EQ(VrSoundGetChannel(5)->fade.active, 0u);
    EXPECT_EQ(VrSoundGetChannel(0)->fade.active, 0u);
    // Passing a tick just beyond the fade's end finishes it without waiting in real time.
    VrSoundSampleThreadPass(playing->fade.endTick + 1);
    EXPECT_FALSE(VrSoundIsAnyChannelPlaying());
}

HRESULT sNoDevice(const void*, IDirectSound** device, void*)
{
    *device = nullptr;
    // The cast makes the value negative, which is how an HRESULT signals failure.
    return HRESULT(0x88780078u); // no driver
}

TEST_F(SoundDeviceTest, WithoutADeviceEverythingIsSilent)
{
    EXPECT_STREQ(VrSoundErrorName(0), "DS_OK");
    EXPECT_STREQ(VrSoundErrorName(DSERR_BUFFERLOST), "DSERR_BUFFERLOST");
    EXPECT_STREQ(VrSoundErrorName(HRESULT(0x88780078u)), "DSERR_NODRIVER");
    EXPECT_STREQ(VrSoundErrorName(HRESULT(0x887800AAu)), "DSERR_UNINITIALIZED");
    // An unknown code gives null, not a placeholder text, so a caller must check before printing.
    EXPECT_EQ(VrSoundErrorName(12345), nullptr);
    EXPECT_FALSE(VrSoundIs3DAvailable());
    EXPECT_FALSE(VrSoundIs3DMode());

    // The fixture has already started the module, so it is shut down before the hook can affect a
    // new start-up.
    VrSoundShutdown();
    EXPECT_FALSE(VrSoundIsAvailable());
    VrSoundSetDeviceCreateHook(sNoDevice);
    VrSoundInit(FALSE, FALSE);
    VrSoundSetDeviceCreateHook(nullptr);
    EXPECT_FALSE(VrSoundIsAvailable());
    EXPECT_FALSE(VrSoundModuleState().lockExists) << "a failed start-up is undone";
    EXPECT_EQ(VrSoundGetMasterVolume(), 0u);
    EXPECT_EQ(VrSoundSampleCreate(0, FALSE), nullptr);
    VrSoundCreateChannels();
    EXPECT_FALSE(VrSoundIsInitialized());
    VrSoundFastLoad("ui\\click.wav");
    VrSoundFastPlay("ui\\click.wav");
    EXPECT_FALSE(VrSoundIsAnyChannelPlaying());
    // These three calls return nothing to check; they only have to come back without a device.
    VrSoundSetMasterVolume(100);
    VrSoundFadeOut(180);
    VrSoundSampleThreadPass(GetTickCount());

    // A later start-up with a device works.
    VrSoundInit(FALSE, FALSE);
    EXPECT_TRUE(VrSoundIsAvailable());
    // The 100 set while there was no device does not carry over; start-up begins at full volume.
    EXPECT_EQ(VrSoundGetMasterVolume(), 255u);
}

TEST_F(SoundDeviceTest, OptionsPersistInThePreferences)
{
    VrSoundReadOptions();
    const DWORD defaults[] = {0, 100, 50, 50, 2, 1};
    // Must stay in the order of VrSoundOption, since the loop uses one index for the value, the
    // default and the name.
    const DWORD got[] = {VrSoundGetSoundMixer(),     VrSoundGetMasterVolumeOption(), VrSoundGetMusicVolumeOption(),
                         VrSoundGetPositionalBias(), VrSoundGetNpcSpeech(),          VrSoundGetOptionsMusic()};
    for (int i = 0; i < SOUND_OPTION_COUNT; ++i)
        EXPECT_EQ(got[i], defaults[i]) << VrSoundOptionInfo(VrSoundOption(i)).preference;

    // Each value differs from its default, so a read that fell back to defaults would show.
    VrSoundSetSoundMixer(3);
    VrSoundSetMasterVolumeOption(70);
    VrSoundSetMusicVolumeOption(0);
    VrSoundSetPositionalBias(99);
    VrSoundSetNpcSpeech(1);
    VrSoundSetOptionsMusic(0);
    EXPECT_EQ(VrSoundGetMasterVolumeOption(), 70u);
    // Writing comes before freeing: the values in memory are then dropped, and the next read has
    // to take them from the file.
    ZRegWriteAll();
    EXPECT_TRUE(std::filesystem::exists(ZRegGetFilePath(SOUND_OPTIONS_KEY, 0)));
    ZRegFreeAll();
    VrSoundReadOptions();
    EXPECT_EQ(VrSoundGetSoundMixer(), 3u);
    EXPECT_EQ(VrSoundGetMasterVolumeOption(), 70u);
    EXPECT_EQ(VrSoundGetMusicVolumeOption(), 0u);
    EXPECT_EQ(VrSoundGetPositionalBias(), 99u);
    EXPECT_EQ(VrSoundGetNpcSpeech(), 1u);
    EXPECT_EQ(VrSoundGetOptionsMusic(), 0u);

    // Out of range when read: the default. The setters do not check.
    VrSoundSetMasterVolumeOption(150);
    EXPECT_EQ(VrSoundGetMasterVolumeOption(), 150u);
    // Stored directly, past the setters. The mixer accepted 3 above, so 4 is just over its limit,
    // and the last value has the wrong type.
    ASSERT_TRUE(ZRegSaveValue(SOUND_OPTIONS_KEY, "NPC Speech", 0, 3));
    ASSERT_TRUE(ZRegSaveValue(SOUND_OPTIONS_KEY, "Sound Mixer", 0, 4));
    ASSERT_TRUE(ZRegSaveString(SOUND_OPTIONS_KEY, "Options Music", 0, "yes"));
    // Speech, mixer and options music held 1, 3 and 0 until now, so 2, 0 and 1 show defaults
    // restored, not old values kept.
    VrSoundReadOptions();
    EXPECT_EQ(VrSoundGetMasterVolumeOption(), 100u);
    EXPECT_EQ(VrSoundGetNpcSpeech(), 2u);
    EXPECT_EQ(VrSoundGetSoundMixer(), 0u);
    EXPECT_EQ(VrSoundGetOptionsMusic(), 1u);
}
} // namespace
