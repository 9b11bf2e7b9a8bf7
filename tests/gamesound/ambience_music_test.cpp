// Ambience, area songs and music events over a two-area world: the dusk
// cross-fade, events around the listener, rain, the song's border rule and its
// resume blocks, a scheduled music change, and the random helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "gamesound_fixture.h"

namespace
{
// The aliases below give this one class three suite names. Nothing is loaded in SetUp: a test
// calls LoadWorld itself, so it can set an option such as the music volume before the tables are
// read.
class AmbienceBase : public GameSoundTest
{
  protected:
    // Builds two areas, environment 1 for level 1 and environment 2 for level 2, as TestWorld maps
    // them. The event delay goes in as cell text; with "300" the gaps between events come out
    // between 200 and 400 frames.
    void LoadWorld(const std::string& eventDelay = "300")
    {
        // Ids not listed here still get a row, because Load is asked for 4699 of them. That is why
        // the tests can read the records of 2720, 2724 and 2744, which have no file.
        std::map<int, Cells> rows = {
            {52, SoundRow("day.wav", {{"Loop", "1"}})},
            {53, SoundRow("night.wav", {{"Loop", "1"}})},
            {54, SoundRow("cave.wav", {{"Loop", "1"}})},
            {64, SoundRow("rain.wav", {{"Loop", "1"}})},
            {72, SoundRow("bird.wav", {{"Falloff", "4"}})},
            {4660,
             SoundRow(
                 "town.wav",
                 {{"Loop", "1"}, {"Stream", "1"}, {"Block 1", "1000"}, {"Block 2", "2000"}, {"Block 3", "3000"}})},
            {4661,
             SoundRow(
                 "wild.wav",
                 {{"Loop", "1"}, {"Stream", "1"}, {"Block 1", "1000"}, {"Block 2", "2000"}, {"Block 3", "3000"}})},
            {4685, SoundRow("theme.wav", {{"Stream", "1"}})},
            {2950, SoundRow("remark.wav")},
        };
        std::vector<ZoqWriterFile> files;
        for (const char* n : {"day.wav", "night.wav", "cave.wav", "rain.wav", "bird.wav"})
            files.push_back(WaveEntry(std::string("DATA\\GLOBAL\\SFX\\") + n, ToneWave(8000)));
        // Stereo at 16 bits takes 4 bytes a sample frame, so 22050 * 8 bytes at 22050 Hz are two
        // seconds of music.
        for (const char* n : {"town.wav", "wild.wav", "theme.wav"})
            files.push_back(
                WaveEntry(std::string("DATA\\GLOBAL\\MUSIC\\") + n, ToneWave(22050 * 8, 3, {2, 22050, 16})));
        files.push_back(WaveEntry("DATA\\LOCAL\\SFX\\remark.wav", ToneWave(8000)));
        // Town has different loops for day and night, while the wilderness names 54 for both, so
        // its ambience does not depend on the period. Town alone has an event, and by day only.
        std::map<int, Cells> env = {
            {0, {{"Handle", "none"}}},
            {1,
             {{"Handle", "town"},
              {"Song", "4660"},
              {"Day Ambience", "52"},
              {"Night Ambience", "53"},
              {"Day Event", "72"},
              {"Event Delay", eventDelay},
              {"Material 1", "1"}}},
            {2,
             {{"Handle", "wild"},
              {"Song", "4661"},
              {"Day Ambience", "54"},
              {"Night Ambience", "54"},
              {"Indoors", "1"},
              {"Material 1", "2"},
              {"Material 2", "-99999999"}}},
        };
        Load(4699, rows, env, files);
    }
    // Goes from a sound id to its instance number and then to the instance, giving null when none
    // is live. Call it again after running frames: a pointer kept from before may belong to an
    // instance that has ended.
    static SoundInstance* Of(std::int32_t id) { return SoundFindInstance(FindSoundInstanceById(id)); }
};

using Ambience = AmbienceBase;
using AreaSongs = AmbienceBase;
using MusicEvents = AmbienceBase;

TEST_F(Ambience, DuskCrossFadesAndANewAreaStopsTheOldLoop)
{
    LoadWorld("0");
    Frames(3);
    SoundInstance* day = Of(52);
    ASSERT_TRUE(day && day->state == SOUND_PLAYING);
    // The number is kept because the later check comes after the day loop has ended, when the old
    // pointer tells nothing about it.
    const std::uint32_t dayNumber = day->number;
    // World periods start at 1, which plays the day loop; 4 selects the night loop.
    world_.period = 4;
    Frames(1);
    SoundInstance* night = Of(53);
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(day->fadeActive && day->fadeTarget == 0);
    EXPECT_TRUE(night->fadeActive && night->fadeTarget == 255);
    // With the frame above this makes 125 frames of fading, about half of the 255 steps, so the
    // falling and the rising volume meet near 128. The 130 frames after it complete 255, when the
    // day loop must be gone and the night loop full.
    Frames(124);
    EXPECT_NEAR(day->volume, 128, 3);
    EXPECT_NEAR(night->volume, 127, 3);
    Frames(130);
    EXPECT_EQ(SoundFindInstance(dayNumber), nullptr);
    EXPECT_EQ(Of(53)->volume, 255);
    // The footstep groups of material 1 are referenced in town.
    EXPECT_EQ(SoundGetRecord(2720)->refCount, 1);
    EXPECT_EQ(SoundGetRecord(2744)->refCount, 1);

    world_.level = 2;
    // An area change does not cross-fade as dusk does: the night loop must be gone within two
    // frames, and the references to floor sounds pass from the town's material to the
    // wilderness's.
    Frames(2);
    EXPECT_EQ(Of(53), nullptr) << "stopped at once";
    ASSERT_NE(Of(54), nullptr);
    EXPECT_EQ(SoundGetRecord(2720)->refCount, 0);
    EXPECT_EQ(SoundGetRecord(2724)->refCount, 1) << "material 2 of the wilderness";
}

TEST_F(Ambience, EventsComeAtRandomPartsOfTheirIntervalLeftOrRight)
{
    LoadWorld();
    std::vector<std::uint32_t> frames;
    std::uint32_t seen = 0;
    DWORD now = 0;
    // 1764 samples at 44100 Hz last 40 ms, the same step by which the thread's clock advances, so
    // rendered sound and time stay together over the 3000 frames.
    for (int i = 0; i < 3000; ++i)
    {
        // A frame's samples and the sample thread's pass, so each event ends.
        Render(1764);
        VrSoundSampleThreadPass(now += 40);
        Frames(1);
        // An event stays live for many frames, so a new instance number, not mere presence, marks
        // a new event.
        const std::uint32_t n = FindSoundInstanceById(72);
        if (n && n != seen)
        {
            seen = n;
            const SoundInstance* s = SoundFindInstance(n);
            // The counter has already moved on when Frames returns, so the frame just run is one
            // less.
            frames.push_back(GetSoundFrame() - 1);
            // The sign of x is left open, since an event may fall on either side; its distance
            // sideways lies between 450 and 750.
            EXPECT_GE(std::fabs(s->x), 450.0f);
            EXPECT_LE(std::fabs(s->x), 750.0f);
            EXPECT_LE(std::fabs(s->y), 100.0f);
            EXPECT_EQ(s->z, 640.0f);
        }
    }
    // Gaps of at most 400 frames would give at least seven events in 3000, so five leaves room.
    // The assertion also guards the access to frames[0] below.
    ASSERT_GE(frames.size(), 5u);
    EXPECT_LE(frames[0], 400u);
    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        // With a delay of 300 a gap runs from 200 to 400 frames. The first event has an upper
        // limit only, having no earlier one to measure from.
        EXPECT_GE(frames[i] - frames[i - 1], 200u);
        EXPECT_LE(frames[i] - frames[i - 1], 400u);
    }
}

TEST_F(Ambience, RainStartsAFrameLateFollowsBy6AndStopsAtOnce)
{
    LoadWorld();
    Frames(2);
    world_.raining = true;
    world_.rain = 0.5f;
    Frames(1);
    // The frame that first sees the rain starts nothing; the loop appears in the frame after it.
    EXPECT_EQ(Of(64), nullptr);
    Frames(1);
    ASSERT_NE(Of(64), nullptr);
    // Half of 255 is 127.5, cut to 127. The loop starts at this volume instead of climbing to it.
    EXPECT_EQ(Of(64)->volume, 127);
    world_.rain = 1.0f;
    Frames(1);
    // The target is now 255, but a frame moves the volume by 6: 127 to 133, then three more frames
    // add 18 and give 151.
    EXPECT_EQ(Of(64)->volume, 133);
    Frames(3);
    EXPECT_EQ(Of(64)->volume, 151);
    world_.raining = false;
    Frames(1);
    // Either outcome counts as stopped: the instance is gone or marked to go. The intensity must
    // read 0 although world_.rain still holds 1.0.
    EXPECT_TRUE(Of(64) == nullptr || Of(64)->stop);
    EXPECT_EQ(GetAmbientRainIntensity(), 0.0f);
}

TEST_F(AreaSongs, AShortStepAcrossABorderKeepsTheSong)
{
    LoadWorld();
    Frames(200);
    ASSERT_NE(Of(4660), nullptr);
    EXPECT_EQ(SoundMusicState().song, 4660);
    // Three stays of 30 frames add up to 90, more than the 80 that change the song below. The song
    // survives only because coming back starts the wait again.
    for (int trip = 0; trip < 3; ++trip)
    {
        world_.level = 2;
        Frames(30);
        EXPECT_EQ(SoundMusicState().song, 4660);
        world_.level = 1;
        Frames(30);
    }
    world_.level = 2;
    Frames(80);
    EXPECT_EQ(SoundMusicState().song, 4661);
    // The music state names the new song first; its instance is looked for a few frames later.
    Frames(5);
    EXPECT_NE(Of(4661), nullptr);
    EXPECT_GE(world_.entered, 1) << "the level-entry hook ran";
}

TEST_F(AreaSongs, ASongResumesAtTheBlockItWasLeftAt)
{
    LoadWorld();
    Frames(10);
    ASSERT_TRUE(Of(4660) && Of(4660)->state == SOUND_PLAYING);
    // Leaving for a scene with resume block 2, then the event's end.
    ScheduleMusicChange(0, 0, 20, 2, 0, 0, 0);
    // The call itself writes the position, before a frame runs: resume block 2 is the cell Block
    // 2, 2000.
    EXPECT_EQ(*SoundSongPosition(4660), 2000u);
    // 25 frames outlast the event's 20, and as the event names no song of its own, the area's song
    // is what comes back.
    Frames(25);
    ASSERT_NE(Of(4660), nullptr);
    EXPECT_EQ(Of(4660)->streamStart, 2000u);
    ScheduleMusicChange(0, 0, 20, 0, 0, 0, 0);
    EXPECT_EQ(*SoundSongPosition(4660), 0u) << "block 0: from the start";
}

TEST_F(MusicEvents, AThemeThenTheSongFromItsStart)
{
    LoadWorld();
    Frames(10);
    ASSERT_NE(Of(4660), nullptr);
    CUnit* none = nullptr;
    (void)none;
    const std::uint32_t g = world_.gameFrame;
    // The result is the game frame at which the event ends, counted from the call: 475 frames on.
    EXPECT_EQ(ScheduleMusicChange(4685, 0, 475, 0, 2950, 425, 1), g + 475);
    EXPECT_TRUE(Of(4660)->stop) << "the song stops at once";
    Frames(1);
    ASSERT_NE(Of(4685), nullptr) << "the theme at the next frame";
    // One frame and 423 make 424, just short of the second sound's 425; two more pass it.
    Frames(423);
    EXPECT_EQ(Of(2950), nullptr);
    Frames(2);
    ASSERT_NE(Of(2950), nullptr) << "the second sound at the player after 425 frames";
    EXPECT_EQ(Of(2950)->unitCount, 1);
    // This reaches frame 474, the last before the event's end at 475. Two more frames stop the
    // theme, and one after that brings the song back, from 0 because the resume block was 0.
    Frames(48);
    EXPECT_FALSE(Of(4685)->stop);
    EXPECT_EQ(Of(4660), nullptr);
    Frames(2);
    EXPECT_TRUE(Of(4685) == nullptr || Of(4685)->stop);
    Frames(1);
    ASSERT_NE(Of(4660), nullptr);
    EXPECT_EQ(Of(4660)->streamStart, 0u);
}

TEST_F(MusicEvents, MusicVolumeZeroStartsNoSong)
{
    VrSoundSetMusicVolumeOption(0);
    LoadWorld();
    Frames(100);
    EXPECT_EQ(Of(4660), nullptr);
    ScheduleMusicChange(4685, 0, 10, 0, 0, 0, 0);
    Frames(5);
    EXPECT_NE(FindSoundInstanceById(4685), 0u) << "outside the song range the theme is heard";
    // Twenty frames in all, well past the event's length of 10, so a restart of the song would
    // show here.
    Frames(15);
    EXPECT_EQ(Of(4660), nullptr) << "not restarted after the event";
}

// At music volume 0 no song is heard, whoever asks for it: an event's song of the song range
// never starts, and a song playing where no level is known (the area's rule is not asked then)
// falls silent when the volume goes to 0.
TEST_F(MusicEvents, MusicVolumeZeroSilencesEverySong)
{
    VrSoundSetMusicVolumeOption(0);
    LoadWorld();
    Frames(100);
    ScheduleMusicChange(4661, 0, 20, 0, 0, 0, 0);
    // Checked frame by frame through the event's 20 frames and a little beyond, so that even a
    // short burst of the song is caught.
    for (int f = 0; f < 25; ++f)
    {
        Frames(1);
        const SoundInstance* event = Of(4661);
        EXPECT_FALSE(event && event->state == SOUND_PLAYING) << "frame " << f;
    }
    VrSoundSetMusicVolumeOption(100);
    Frames(10);
    ASSERT_TRUE(Of(4660) && Of(4660)->state == SOUND_PLAYING);
    // Level 0 has no entry in levelEnv, so the song has to fall silent through the volume alone.
    world_.level = 0;
    VrSoundSetMusicVolumeOption(0);
    Frames(2);
    EXPECT_FALSE(Of(4660) && Of(4660)->state == SOUND_PLAYING);
    VrSoundSetMusicVolumeOption(100);
}

TEST(RandomHelpers, SeedsMasksAndCyclicDistance)
{
    // These are static because the context's functions are lambdas without captures, which cannot
    // reach ordinary locals.
    static CUnit player{};
    static Seed seed;
    SeedInit(&seed);
    static CUnit* sPlayer = nullptr;
    sPlayer = &player; // a run before this one ended without the player
    GameSoundContext c{};
    c.playerUnit = [] { return sPlayer; };
    c.unitSeed = [](CUnit* u) { return u == &player ? &seed : nullptr; };
    GameSoundSetContext(&c);
    // The copy is stepped alongside the player's seed and foretells each draw. For 8, a power of
    // two, the draw is the low three bits; for 6 it is the remainder.
    Seed copy = seed;
    const std::uint32_t r1 = SeedStep(&copy);
    EXPECT_EQ(RandomFromPlayerSeed(8), std::int32_t(r1 & 7));
    const std::uint32_t r2 = SeedStep(&copy);
    EXPECT_EQ(RandomFromPlayerSeed(6), std::int32_t(r2 % 6));
    const Seed before = seed;
    EXPECT_EQ(RandomFromPlayerSeed(0), 0);
    EXPECT_EQ(seed.low, before.low) << "0 does not step";
    // Going from 1 to 15 is 14 steps one way and 2 the other round a cycle of 16, and the shorter
    // counts. A cycle of zero or less gives 0.
    EXPECT_EQ(CyclicDistance(1, 15, 16), 2);
    EXPECT_EQ(CyclicDistance(1, 15, 0), 0);
    EXPECT_EQ(CyclicDistance(1, 15, -3), 0);
    EXPECT_EQ(CyclicDistance(2, 9, 10), 3);
    // Without a player the sound state's own seed, from 1 and 666.
    sPlayer = nullptr;
    // Puts the sound state's own seed back to its start, so draws made by earlier tests cannot
    // shift the comparison.
    SoundRandomReset();
    Seed own;
    SeedInit(&own);
    EXPECT_EQ(RandomFromPlayerSeed(1000), SeedRandom(&own, 1000));
    GameSoundSetContext(nullptr);
}
} // namespace

namespace
{
TEST(AreaSongBlocks, ASavedPositionIsTheNextBlockAndFromTheStartPastTheLast)
{
    ClientSoundsRecord r{};
    r.block[0] = 1000;
    r.block[1] = 2000;
    r.block[2] = 3000;
    struct Case
    {
        std::uint32_t position, saved;
    };
    // A position exactly on a block already counts as past it: 999 saves 1000, but 1000 saves
    // 2000. At 3000, the last block, nothing lies ahead and 0 is saved.
    for (const Case& c : {Case{0, 1000}, Case{999, 1000}, Case{1000, 2000}, Case{1500, 2000}, Case{2999, 3000},
                          Case{3000, 0}, Case{90000, 0}})
        EXPECT_EQ(SoundNextResumeBlock(&r, c.position), c.saved) << c.position;
    r.block[1] = r.block[2] = -1; // one block: past it, from the start
    EXPECT_EQ(SoundNextResumeBlock(&r, 500), 1000u);
    EXPECT_EQ(SoundNextResumeBlock(&r, 1500), 0u);
}
} // namespace
