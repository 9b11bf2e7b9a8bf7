// The sprite cache end to end: graphic files staged in a private program folder, found
// by request, loaded by direction groups, decoded, evicted by budget, and refused when
// missing or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gfx/sprites/sprite_cache.h"
#include "gfx/unit_gfx.h"
#include "platform/path.h"
#include "sprite_fixture.h"
#include "support/temp_dir.h"
#include "util/library.h"

namespace
{
int sEvictions = 0;
void sEvictionHook(CelRenderBlock*) { ++sEvictions; }

class SpriteCacheFiles : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(EmuSetProgramFolder(stage_.path().c_str()));
        UtilLibraryInit(0, 0);
        SpriteCacheSetCompressedSetting(TRUE);
        SpriteCacheInit(0, 8 << 20, 512000, 128 << 20);
    }
    void TearDown() override
    {
        SpriteCacheFlush(TRUE);
        CelCmpSetEvictionHook(nullptr);
    }
    // Writes the sprite at the archive path (backslashes, any case) below the program folder.
    void stage(const std::string& path, const SpriteSource& s)
    {
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(SpriteBuild(s, &file, &error)) << error;
        stageBytes(path, file);
    }
    void stageBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        std::string posix = path;
        for (char& c : posix)
            if (c == '\\')
                c = '/';
        const std::filesystem::path full = stage_.path() / posix;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        PathCacheFlush();
    }
    TempDir stage_;
};

DrawRequest sPlayer(DWORD direction, DWORD frame)
{
    DrawRequest r{};
    r.kind = DRAW_KIND_PLAYER;
    r.token = GfxNameWord("HD");
    r.component = GfxNameWord("TR");
    r.style = GfxNameWord("lit");
    r.modeCode = GfxNameWord("NU");
    r.weaponClass = GfxNameWord("HTH");
    r.mode = 1;
    r.flags = DRAW_FLAG_PRELOAD_SECOND;
    r.direction = direction;
    r.frame = frame;
    return r;
}

DrawRequest sMissile(const char* name, DWORD classId, DWORD direction)
{
    DrawRequest r{};
    r.kind = DRAW_KIND_MISSILE;
    r.name = name;
    r.classId = classId;
    r.direction = direction;
    return r;
}

const char* kPlayerPath = "DATA\\GLOBAL\\CHARS\\HD\\TR\\HDTRlitNUHTH.dcc";
} // namespace

TEST_F(SpriteCacheFiles, APlayerDirectionOfTheSecondGroupIsDrawnFromTheFirstWhileTheSecondLoads)
{
    const SpriteSource s = PatternSprite(true, 16, 2, 8, 8);
    stage(kPlayerPath, s);
    // Direction 4 is sector 1 of 16, stored at file index 8: the second group of eight.
    DrawRequest r = sPlayer(4, 1);
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, TRUE));
    ASSERT_NE(r.frameOut, nullptr);
    EXPECT_EQ(r.framesPerDirection, 2u);
    // Drawn with the neighbour in the first group the first column names: sector 0, file index 4.
    EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[4 * 2 + 1].pixels);
    EXPECT_EQ(SpriteCacheGetEntryCount(), 2u); // and the second group came with it

    r = sPlayer(4, 1);
    r.flags |= DRAW_FLAG_SECOND_COLUMN;
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, TRUE));
    EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[8 * 2 + 1].pixels); // now cached: its own direction

    EXPECT_EQ(SpriteCacheGetEntryCount(), 2u);
    for (DWORD d = 0; d < 64; ++d)
    {
        DrawRequest q = sPlayer(d, 0);
        ASSERT_TRUE(SpriteCacheGetFrame(&q, FALSE, TRUE)) << d;
        EXPECT_EQ(DrawFrameImage(*q.frameOut), s.frames[CelCmpMapDirection(d, 16) * 2].pixels) << d;
    }
}

TEST_F(SpriteCacheFiles, PollOnlyNeverLoads)
{
    stage(kPlayerPath, PatternSprite(true, 8, 1, 4, 4));
    DrawRequest r = sPlayer(0, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, TRUE, FALSE));
    EXPECT_EQ(SpriteCacheGetEntryCount(), 0u);
    EXPECT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    r = sPlayer(0, 0);
    EXPECT_TRUE(SpriteCacheGetFrame(&r, TRUE, FALSE));
    EXPECT_EQ(r.frameOut, nullptr); // polling finds no frame
}

TEST_F(SpriteCacheFiles, AMonsterOfClass243InMode0IsPlainAndGroupedByFour)
{
    const SpriteSource s = PatternSprite(false, 8, 2, 6, 5);
    stage("DATA\\GLOBAL\\MONSTERS\\SH\\TR\\SHTRlitDTHTH.dc6", s);
    DrawRequest r{};
    r.kind = DRAW_KIND_MONSTER;
    r.classId = 243;
    r.token = GfxNameWord("SH");
    r.component = GfxNameWord("TR");
    r.style = GfxNameWord("lit");
    r.modeCode = GfxNameWord("DT");
    r.weaponClass = GfxNameWord("HTH");
    r.direction = 8; // sector 1: file index 0, the first group
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, TRUE));
    EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[0].pixels);
    EXPECT_EQ(SpriteCacheGetEntryCount(), 2u);
    r.direction = 0; // sector 0: file index 4, in the second group, now cached
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, TRUE));
    EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[4 * 2].pixels);
}

TEST_F(SpriteCacheFiles, AnItemsDirectionSelectsTheFileDirectionUnmapped)
{
    const SpriteSource s = PatternSprite(false, 4, 1, 5, 5);
    stage("DATA\\GLOBAL\\items\\invrin.dc6", s);
    DrawRequest r{};
    r.kind = DRAW_KIND_ITEM;
    r.mode = 3;
    r.name = "invrin";
    r.direction = 2;
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[2].pixels);
    r.direction = 9; // beyond the file's directions: nothing, and nothing read out of range
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    r.direction = 1;
    r.mode = 2; // no path in this mode
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
}

TEST_F(SpriteCacheFiles, AMissingFileIsRememberedAsFailed)
{
    DrawRequest r = sMissile("Nothing", 7, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    stage("DATA\\GLOBAL\\MISSILES\\Nothing.dcc", PatternSprite(true, 1, 1, 2, 2));
    r = sMissile("Nothing", 7, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE)); // not tried again
    r = sMissile("Nothing", 7, 0);
    EXPECT_TRUE(SpriteCachePreload(&r));
    EXPECT_TRUE(r.stateFlags & DRAW_STATE_PRELOAD_FAILED);
}

TEST_F(SpriteCacheFiles, DamagedGroupsAreRefusedNotTrusted)
{
    // A plain frame stored top-down, and one 257 pixels wide: the cache holds neither.
    SpriteSource s = PatternSprite(false, 1, 1, 3, 3);
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(Dc6Build(s, &file, &error));
    const DWORD frame = CelReadWord(file.data() + CEL_HEADER_SIZE);
    std::vector<std::uint8_t> topDown = file;
    CelWriteWord(topDown.data() + frame, 1);
    stageBytes("DATA\\GLOBAL\\MISSILES\\TopDown.dc6", topDown);
    SpriteSource wide = PatternSprite(false, 1, 1, 257, 1);
    ASSERT_TRUE(Dc6Build(wide, &file, &error));
    stageBytes("DATA\\GLOBAL\\MISSILES\\Wide.dc6", file);
    SpriteCacheSetCompressedSetting(FALSE);
    DrawRequest r = sMissile("TopDown", 1, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    r = sMissile("Wide", 2, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    SpriteCacheSetCompressedSetting(TRUE);

    // A compressed file whose direction data is cut short.
    std::vector<std::uint8_t> dcc;
    ASSERT_TRUE(DccBuild(PatternSprite(true, 1, 2, 8, 8), &dcc, &error));
    dcc.resize(dcc.size() - 6);
    stageBytes("DATA\\GLOBAL\\MISSILES\\Cut.dcc", dcc);
    r = sMissile("Cut", 3, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    r = sMissile("Cut", 3, 0);
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
}

TEST_F(SpriteCacheFiles, TheBudgetEvictsGroupsAndEveryRenderBlockGoesToTheHookOnce)
{
    SpriteCacheFlush(TRUE);
    SpriteCacheInit(0, 6000, 512000, 128 << 20);
    CelCmpSetEvictionHook(sEvictionHook);
    sEvictions = 0;
    static const char* kNames[] = {"M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7"};
    for (int i = 0; i < 8; ++i)
        stage(std::string("DATA\\GLOBAL\\MISSILES\\") + kNames[i] + ".dcc", PatternSprite(true, 1, 2, 16, 16));
    for (int i = 0; i < 8; ++i)
    {
        for (DWORD f = 0; f < 2; ++f)
        {
            DrawRequest r = sMissile(kNames[i], DWORD(i), 0);
            r.frame = f;
            ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE)) << i;
        }
        EXPECT_LE(SpriteCacheGetMemoryUsed(), SpriteCacheGetMemorySize());
    }
    EXPECT_LT(SpriteCacheGetEntryCount(), 8u);
    EXPECT_GT(sEvictions, 0);
    // The first missile was evicted; asking again loads it again.
    DrawRequest r = sMissile(kNames[0], 0, 0);
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    SpriteCacheFlush(TRUE);
    // Nine groups of two frames were set up; each block reached the hook once.
    EXPECT_EQ(sEvictions, 18);
    SpriteCacheInit(0, 8 << 20, 512000, 128 << 20);
}

TEST_F(SpriteCacheFiles, ThePlainFormReadsTheSameFrames)
{
    const SpriteSource s = PatternSprite(false, 8, 3, 7, 9);
    SpriteCacheSetCompressedSetting(FALSE);
    stage("DATA\\GLOBAL\\CHARS\\HD\\TR\\HDTRlitNUHTH.dc6", s);
    for (DWORD d = 0; d < 64; d += 3)
    {
        DrawRequest r = sPlayer(d, 2);
        ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE)) << d;
        EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[CelCmpMapDirection(d, 8) * 3 + 2].pixels) << d;
    }
    DrawRequest r = sPlayer(0, 3); // a frame index equal to the frame count
    EXPECT_FALSE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    SpriteCacheSetCompressedSetting(TRUE);
}

TEST_F(SpriteCacheFiles, LoadingTheNextGroupNeverEvictsTheGroupOfTheFrameJustFound)
{
    const SpriteSource s = PatternSprite(true, 16, 1, 24, 24);
    stage(kPlayerPath, s);
    DrawRequest r = sPlayer(8, 0);
    r.flags = 0; // without the preload flag only the first group loads
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    const DWORD group = SpriteCacheGetMemoryUsed();
    SpriteCacheFlush(TRUE);
    // Room for one group and a half: the second group can only come at the first one's cost.
    SpriteCacheInit(0, group + group / 2, 512000, 128 << 20);
    r = sPlayer(8, 0);
    ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE));
    EXPECT_EQ(DrawFrameImage(*r.frameOut), s.frames[CelCmpMapDirection(8, 16)].pixels);
}
