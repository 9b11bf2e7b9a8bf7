// The sample set's sprites as the game finds them: every direction of each through the
// sprite cache, from the staging folder the build packs into the game data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "gfx/sprites/sprite_cache.h"
#include "sprite_fixture.h"
#include "gfx/unit_gfx.h"
#include "platform/path.h"
#include "util/library.h"

namespace
{
// Only the mode varies between callers. Direction and frame stay zero from the `{}` until the
// caller sets them.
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

// Each pass asks for a monster, a missile and a named sprite in the same direction, so a failure
// prints the direction that could not be found.
TEST(SampleSprites, EveryDirectionOfEachSampleSpriteIsFound)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (!bin)
        GTEST_SKIP() << "MX_BIN_DIR is not set";
    // parent_path() drops the last component: /b/bin gives /b/sample/game_data. The variable must
    // not end in a slash, or only the slash is dropped and the path stays inside bin.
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
        // Even directions ask for frame 0 and odd ones for frame 1, so both frames are covered
        // without an inner loop.
        monster.frame = d % 2;
        // This has to be an ASSERT, because the next line reads through frameOut.
        ASSERT_TRUE(SpriteCacheGetFrame(&monster, FALSE, TRUE)) << d;
        EXPECT_EQ(monster.frameOut->width, 16u); // the figures' body layer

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
    // Asked for once, outside the loop, with the direction left at zero.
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
    // An EXPECT, so that a failure still reaches the lines below, which put the setting back on
    // and flush the cache.
    EXPECT_TRUE(SpriteCacheGetFrame(&death, FALSE, TRUE));
    SpriteCacheSetCompressedSetting(TRUE);
    SpriteCacheFlush(TRUE);
}

// The plain ranged attack's arrow, thrown weapon and bolt: in each of the 16 directions the
// point farthest along the flight on screen is the head's colour, the farthest back another.
TEST(SampleSprites, TheRangedAttacksMissilesPointWhereTheyFly)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (!bin)
        GTEST_SKIP() << "MX_BIN_DIR is not set";
    const std::filesystem::path stage = std::filesystem::path(bin).parent_path() / "sample" / "game_data";
    // Unlike the test above, this one fails rather than skips when the sample set is absent.
    ASSERT_TRUE(std::filesystem::exists(stage / "data" / "global" / "missiles" / "Arrow.dcc"));
    ASSERT_TRUE(EmuSetProgramFolder(stage.c_str()));
    UtilLibraryInit(0, 0);
    PathCacheFlush();
    SpriteCacheSetCompressedSetting(TRUE);
    SpriteCacheInit(0, 8 << 20, 512000, 128 << 20);
    for (const char* name : {"Arrow", "ThrownWeapon", "Bolt"})
    {
        // Reset for each name: the three missiles may have different head colours, but each must
        // keep its own through all its directions.
        int head = -1;
        // Steps of 4 out of 64 give 16 directions, 22.5 degrees apart.
        for (DWORD d = 0; d < 64; d += 4)
        {
            DrawRequest r{};
            r.kind = DRAW_KIND_MISSILE;
            r.name = name;
            r.direction = d;
            ASSERT_TRUE(SpriteCacheGetFrame(&r, FALSE, FALSE)) << name << " " << d;
            const CelFrame& f = *r.frameOut;
            const std::vector<std::uint8_t> pixels = DrawFrameImage(f);
            // Direction 0 steps +y in subtiles and the direction turns towards -x.
            const double a = (90.0 + d * 45.0 / 8.0) * 3.14159265358979 / 180.0;
            // At d = 0 the angle is 90 degrees, so (vx, vy) is (0, 1) and the screen step is (-16,
            // 8), down and left. At d = 16 it is 180 degrees, giving (-16, -8), up and left.
            const double vx = std::cos(a), vy = std::sin(a);
            const double sx = (vx - vy) * 16, sy = (vx + vy) * 8;
            double best = -1e9, worst = 1e9;
            int tip = 0, tail = 0;
            for (std::uint32_t y = 0; y < f.height; ++y)
                for (std::uint32_t x = 0; x < f.width; ++x)
                    if (const std::uint8_t c = pixels[y * f.width + x])
                    {
                        // Dot product of the pixel's offset from the frame centre with the flight
                        // step. The step is not normalised, since only the order of the values
                        // within one direction matters.
                        const double along = (x - f.width / 2.0) * sx + (y - f.height / 2.0) * sy;
                        if (along > best)
                            best = along, tip = c;
                        if (along < worst)
                            worst = along, tail = c;
                    }
            // A frame with no coloured pixel leaves best at -1e9 and stops here, before a tip of 0
            // could be taken as the head colour.
            ASSERT_GT(best, 0) << name << " " << d;
            // The first direction sets the reference colour, so no palette index is written into
            // the test.
            if (head < 0)
                head = tip;
            EXPECT_EQ(tip, head) << name << " " << d;
            // An image drawn back to front would swap tip and tail, and one of a single colour
            // would make them equal; this check rejects the latter.
            EXPECT_NE(tail, head) << name << " " << d;
        }
    }
    SpriteCacheFlush(TRUE);
}
