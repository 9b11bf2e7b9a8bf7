// The sound catalogue: groups, blocks, paths, variants, references, the sample
// files' checks and the byte budget, over tables and WAV files made here.
#include <gtest/gtest.h>

#include "gamesound_fixture.h"

namespace
{
using SoundTables = GameSoundTest;

// References and clears made through a group's first row spread over its rows, while one made
// through a later row goes to the first row alone. The expected counts build on one another, so
// the order of the calls matters.
TEST_F(SoundTables, GroupsBlocksReferencesAndAGroupPastTheLastRow)
{
    // The table has rows 0 to 29. Row 10 heads a group of three (10, 11 and 12), row 28 claims
    // five rows though two are left, and rows 20 to 22 differ in how their block columns are
    // filled.
    Load(30, {{10, SoundRow("a.wav", {{"Group Size", "3"}})},
              {11, SoundRow("b.wav")},
              {12, SoundRow("c.wav")},
              {20, SoundRow("d.wav", {{"Block 1", "-1"}, {"Block 2", "5"}})},
              {21, SoundRow("e.wav", {{"Block 1", "1"}, {"Block 2", "2"}, {"Block 3", "3"}})},
              {22, SoundRow("f.wav", {{"Block 1", "7"}})},
              {28, SoundRow("g.wav", {{"Group Size", "5"}})},
              {29, SoundRow("h.wav")}});
    EXPECT_EQ(GetSoundGroupId(11), 10);
    EXPECT_EQ(GetSoundGroupId(12), 10);
    EXPECT_EQ(GetSoundGroupId(13), 13);
    EXPECT_EQ(GetSoundGroupSize(11), 1) << "an empty size becomes 1";
    SoundAddRef(10, 1);
    EXPECT_EQ(SoundGetRecord(10)->refCount, 1);
    EXPECT_EQ(SoundGetRecord(12)->refCount, 1);
    // Row 11 is a member, not the head, so this adds to row 10 (1 + 1 = 2) and row 11 stays at the
    // 1 it got through row 10.
    SoundAddRef(11, 1);
    EXPECT_EQ(SoundGetRecord(10)->refCount, 2) << "the second row counts only the first";
    EXPECT_EQ(SoundGetRecord(11)->refCount, 1);
    SoundClearRefs(10);
    EXPECT_EQ(SoundGetRecord(11)->refCount, 0);
    SoundAddRef(10, -1); // from 0: ignored
    EXPECT_EQ(SoundGetRecord(10)->refCount, 0);

    // The -1 in Block 1 ends the list, so the 5 in Block 2 is not counted.
    EXPECT_EQ(SoundGetRecord(20)->blockCount, 0);
    EXPECT_EQ(SoundGetRecord(21)->blockCount, 3);
    EXPECT_EQ(SoundGetRecord(22)->blockCount, 1);

    // Row 28 names five rows but the table ends at 29.
    SoundAddRef(28, 1);
    EXPECT_EQ(SoundGetRecord(29)->refCount, 1);
    for (int i = 0; i < 50; ++i)
    {
        // With a claimed size of five a pick could reach row 32. Recording each pick makes it the
        // last variant that the next pick starts from.
        const std::int32_t v = SoundPickVariant(28);
        EXPECT_TRUE(v == 28 || v == 29) << v;
        SoundRecordVariant(28, v);
    }

    // Ids from a hostile host.
    for (std::int32_t id : {30, -1, 1 << 30})
    {
        // The ids are one past the last row, a negative one and a very large one. Lookups answer 0
        // or null, the calls without a result have only to return, and a pick hands back the id it
        // was given.
        EXPECT_EQ(GetSoundGroupId(id), 0);
        EXPECT_EQ(GetSoundGroupSize(id), 0);
        EXPECT_EQ(GetSoundLoop(id), 0);
        EXPECT_EQ(SoundGetRecord(id), nullptr);
        SoundAddRef(id, 1);
        SoundClearRefs(id);
        SoundLoad(id, true, false);
        EXPECT_EQ(SoundPickVariant(id), id);
    }
    EXPECT_EQ(GetSongPositionTable(), nullptr) << "no environment names a song";
    EXPECT_FALSE(SoundIsSongId(0));
}

TEST_F(SoundTables, PathsFollowTheIdRanges)
{
    // With 4699 rows the last id is 4698, so 4699, asked for at the end, is the first id without a
    // row and gets no path.
    Load(4699, {{10, SoundRow("cursor\\x.wav")}, {3000, SoundRow("speech\\y.wav")}, {4660, SoundRow("z.wav")}});
    char path[SOUND_PATH_SIZE];
    struct Case
    {
        std::int32_t id;
        const char* path;
    };
    for (const Case& c : {Case{10, "DATA\\GLOBAL\\SFX\\cursor\\x.wav"},
                          Case{3000, "DATA\\LOCAL\\SFX\\speech\\y.wav"}, Case{4660, "DATA\\GLOBAL\\MUSIC\\z.wav"}})
    {
        ASSERT_TRUE(SoundGetFilePath(c.id, path, sizeof path));
        EXPECT_STREQ(path, c.path);
    }
    EXPECT_FALSE(SoundGetFilePath(4699, path, sizeof path));
}

TEST_F(SoundTables, AGroupOfTwoRepeatsOnlyAfterADrawOfZero)
{
    Load(20, {{5, SoundRow("a.wav", {{"Group Size", "2"}})}, {6, SoundRow("b.wav")}});
    int repeats = 0;
    for (int i = 0; i < 400; ++i)
    {
        // The draw is predicted on a copy of the seed, so the real seed is still unadvanced when
        // the pick uses it.
        Seed before = world_.playerSeed;
        const bool zeroDraw = SeedRandom(&before, 3) == 0;
        const std::int32_t last = SoundGetRecord(5)->lastVariant;
        const std::int32_t v = SoundPickVariant(5);
        SoundRecordVariant(5, v);
        // The first pick has no recorded pick before it, so it is left out. The check runs one
        // way: a repeat needs a zero draw, but a zero draw need not give a repeat.
        if (i > 0 && v == last)
        {
            ++repeats;
            EXPECT_TRUE(zeroDraw) << "pick " << i;
        }
    }
    // Without at least one repeat in the 400 picks, the check inside the loop would never have
    // run.
    EXPECT_GT(repeats, 0);
}

TEST_F(SoundTables, FilesOtherThan16Bit22050HzFailTheirRowForTheGame)
{
    // Bytes 40 to 43 of a plain WAV header hold the data chunk's length, low byte first. With the
    // two low bytes at 0xFF the chunk claims at least 65535 bytes.
    std::vector<BYTE> liar = ToneWave(2000);
    liar[40] = 0xFF; // the data chunk claims far more than the file holds
    liar[41] = 0xFF;
    Load(20,
         {{1, SoundRow("ok.wav")},
          {2, SoundRow("rate.wav")},
          {3, SoundRow("bits.wav")},
          {4, SoundRow("liar.wav")},
          {5, SoundRow("text.wav")},
          {6, SoundRow("empty.wav")},
          {7, SoundRow("missing.wav")},
          {8, SoundRow("stereo.wav")}},
         {},
         {WaveEntry("DATA\\GLOBAL\\SFX\\ok.wav", ToneWave(2000)),
          WaveEntry("DATA\\GLOBAL\\SFX\\rate.wav", ToneWave(2000, 1, {1, 44100, 16})),
          WaveEntry("DATA\\GLOBAL\\SFX\\bits.wav", ToneWave(2000, 1, {1, 22050, 8})),
          WaveEntry("DATA\\GLOBAL\\SFX\\liar.wav", liar),
          WaveEntry("DATA\\GLOBAL\\SFX\\text.wav", ToBytes("not a sound at all, just some text")),
          WaveEntry("DATA\\GLOBAL\\SFX\\empty.wav", {}),
          WaveEntry("DATA\\GLOBAL\\SFX\\stereo.wav", ToneWave(2000, 1, {2, 22050, 16}))});
    for (std::int32_t id = 1; id <= 8; ++id)
        SoundLoad(id, true, false);
    EXPECT_EQ(SoundGetRecord(1)->loadState, SOUND_LOADED);
    EXPECT_EQ(SoundGetRecord(1)->stereo, 0);
    EXPECT_EQ(SoundGetRecord(8)->stereo, 1);
    // Row 2 has the wrong rate, row 3 the wrong sample width, row 4 a false length, row 5 no WAV
    // header, row 6 no bytes and row 7 no file. Each ends marked as failed and not loaded.
    for (std::int32_t id = 2; id <= 7; ++id)
    {
        EXPECT_TRUE(SoundGetRecord(id)->failed) << id;
        EXPECT_EQ(SoundGetRecord(id)->loadState, SOUND_NOT_LOADED) << id;
    }
    // Only rows 1 and 8 count towards the loaded bytes; a failed load leaves nothing in the sum.
    EXPECT_EQ(SoundGetLoadedBytes(), SoundGetRecord(1)->fileSize + SoundGetRecord(8)->fileSize);
    // A failed row never plays in this game.
    const std::uint32_t n = PlayGameSound(2, nullptr, 0, 0, 0);
    // A failed row still gets an instance number. The refusal shows a frame later, when that
    // number no longer finds an instance.
    ASSERT_NE(n, 0u);
    Frames(1);
    EXPECT_EQ(SoundFindInstance(n), nullptr);
    EXPECT_TRUE(SoundGetRecord(2)->failed);
}

TEST_F(SoundTables, ABudgetFullOfPlayingRowsHoldsTheLoaderBack250Frames)
{
    const std::vector<BYTE> wav = ToneWave(20000);
    Load(
        20,
        {{1, SoundRow("a.wav", {{"Loop", "1"}})}, {2, SoundRow("b.wav", {{"Loop", "1"}})}, {3, SoundRow("c.wav")}},
        {},
        {WaveEntry("DATA\\GLOBAL\\SFX\\a.wav", wav), WaveEntry("DATA\\GLOBAL\\SFX\\b.wav", wav),
         WaveEntry("DATA\\GLOBAL\\SFX\\c.wav", wav)});
    // The budget fits exactly two of the three equal files, and the two looping sounds keep theirs
    // in use, so nothing can be dropped to make room for row 3.
    SoundSetCacheBudget(std::uint32_t(2 * wav.size()));
    PlayGameSound(1, nullptr, 0, 0, 0);
    PlayGameSound(2, nullptr, 0, 0, 0);
    // The loader holds back for the first 250 frames of a game as after a load without room.
    Frames(260);
    ASSERT_EQ(SoundGetLoadedBytes(), 2 * wav.size());
    SoundAddRef(3, 1);
    // The first pass after the reference finds no room.
    std::uint32_t tried = 0;
    // A loader pass need not come on the very next frame, so up to 30 frames are run until a
    // failed load is noted.
    for (int i = 0; i < 30 && !tried; ++i)
    {
        Frames(1);
        if (SoundGetFailedLoadFrame() != 0)
            tried = SoundGetFailedLoadFrame();
    }
    ASSERT_NE(tried, 0u) << "the loader never tried";
    EXPECT_EQ(SoundGetRecord(3)->loadState, SOUND_NOT_LOADED);
    // Room now, but the loader waits out its hold.
    StopAllSoundInstances();
    SoundSetCacheBudget(std::uint32_t(3 * wav.size()));
    // The last check falls on frame tried + 249. Both the room and the reference are there by
    // then, so only the hold can keep row 3 out.
    while (GetSoundFrame() < tried + 249)
    {
        Frames(1);
        EXPECT_EQ(SoundGetRecord(3)->loadState, SOUND_NOT_LOADED) << "frame " << GetSoundFrame();
    }
    AsyncDataInit(ASYNC_START_SLOTS);
    Frames(30);
    // The read may still be under way after 30 frames, so the row has only to have left the
    // not-loaded state.
    EXPECT_NE(SoundGetRecord(3)->loadState, SOUND_NOT_LOADED);
    SoundFreeTables();
    AsyncDataShutdown();
}
} // namespace

namespace
{
TEST(SoundBudget, TenPercentAbove11MbBetween3And5Mb)
{
    constexpr std::uint64_t mb = 1024 * 1024;
    struct Case
    {
        std::uint64_t memory, budget;
    };
    // The budget is a tenth of the memory above 11 MB, held between 3 and 5 MB: 47 MB gives 36 /
    // 10 = 3.6 MB, and 61 MB gives 50 / 10 = 5 MB. Memory of 0 must not wrap below zero in the
    // subtraction, and 64 GB needs the 64-bit type.
    for (const Case& c : {Case{0, 3 * mb}, Case{11 * mb, 3 * mb}, Case{47 * mb, 36 * mb / 10},
                          Case{61 * mb, 5 * mb}, Case{64ull * 1024 * mb, 5 * mb}})
        EXPECT_EQ(SoundBudgetForMemory(c.memory), c.budget) << c.memory;
}
} // namespace
