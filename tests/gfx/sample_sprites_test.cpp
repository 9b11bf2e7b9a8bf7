// The sample set's sprites as the game finds them: every direction of each through the
// sprite cache, from the staging folder the build packs into the game data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gfx/sprite_cache.h"
#include "gfx/unit_gfx.h"
#include "platform/path.h"
#include "util/library.h"

namespace
{
DrawRequest sShambler(const char* mode)
{
    DrawRequest r{};
    r.kind = DRAW_KIND_MONSTER;
    r.classId = 7;
    r.token = GfxNameWord("SH");
    r.component = GfxNameWord("TR");
    r.style = GfxNameWord("lit");
    r.modeCode = GfxNameWord(mode);
    r.weaponClass = GfxNameWord("HTH");
    return r;
}
} // namespace

TEST(SampleSprites, EveryDirectionOfEachSampleSpriteIsFound)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (!bin)
        GTEST_SKIP() << "MX_BIN_DIR is not set";
    const std::filesystem::path stage = std::filesystem::path(bin).parent_path() / "sample" / "game_data";
    if (!std::filesystem::exists(stage / "data" / "global" / "missiles"))
        GTEST_SKIP() << "the sample set is not built";
    ASSERT_TRUE(EmuSetProgramFolder(stage.c_str()));
    UtilLibraryInit(0, 0);
    PathCacheFlush();
    SpriteCacheSetCompressedSetting(TRUE);
    SpriteCacheInit(0, 8 << 20, 512000, 128 << 20);
    for (DWORD d = 0; d < 64; ++d)
    {
        DrawRequest monster = sShambler("NU");
        monster.direction = d;
        monster.frame = d % 2;
        ASSERT_TRUE(SpriteCacheGetFrame(&monster, FALSE, TRUE)) << d;
        EXPECT_EQ(monster.frameOut->width, 24u);

        DrawRequest missile{};
        missile.kind = DRAW_KIND_MISSILE;
        missile.name = "EmberArrow";
        missile.classId = 2;
        missile.direction = d;
        missile.frame = 3;
        ASSERT_TRUE(SpriteCacheGetFrame(&missile, FALSE, FALSE)) << d;
        EXPECT_EQ(missile.frameOut->height, 16u);

        DrawRequest glow{};
        glow.kind = DRAW_KIND_NAMED;
        glow.flags = DRAW_FLAG_NAMED;
        glow.name = "glow";
        glow.overlayId = 5;
        glow.direction = d;
        glow.frame = 5;
        ASSERT_TRUE(SpriteCacheGetFrame(&glow, FALSE, FALSE)) << d;
    }
    DrawRequest ring{};
    ring.kind = DRAW_KIND_ITEM;
    ring.mode = 4;
    ring.name = "invrin";
    ASSERT_TRUE(SpriteCacheGetFrame(&ring, FALSE, FALSE));
    EXPECT_EQ(ring.frameOut->width, 28u);

    // The plain form of the monster's death, as the game reads it with the setting off.
    SpriteCacheSetCompressedSetting(FALSE);
    DrawRequest death = sShambler("DT");
    death.direction = 40;
    EXPECT_TRUE(SpriteCacheGetFrame(&death, FALSE, TRUE));
    SpriteCacheSetCompressedSetting(TRUE);
    SpriteCacheFlush(TRUE);
}
