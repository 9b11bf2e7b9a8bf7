// The texture managers on a live GL context: sizes, slots, owners and both eviction policies.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_state.h"
#include "gfx/texture_manager.h"

namespace
{
// A manager of our own on the screen's context, beside the renderer's.
class TextureTest : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        OpenScreen(0);
        auto palette = MakePalette({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
        VrGfxSetPalette(palette.data());
    }
    std::vector<std::uint8_t> Image(int w, int h, std::uint8_t index)
    {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, index);
    }
};

std::uint32_t Texel(const std::vector<std::uint32_t>& t, int w, int x, int y) { return t[y * w + x]; }
} // namespace

TEST_F(TextureTest, AFirstSmallImageFillsTheLastRowsOfAPowerOfTwoTexture)
{
    std::uint16_t owner = 0; // owners outlive the manager, which clears them as it goes
    COGLTextures tm(1 << 24);
    std::vector<std::uint8_t> img = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}; // 4 x 5
    std::int32_t id = tm.AllocTexture(img.data(), 4, 5, kTextureOwnerFloorTile, &owner, 0, 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(owner, 1);
    const TextureSlot& s = tm.Slot(1);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 8);
    EXPECT_EQ(tm.Used(), 4 * 8 * 4);
    std::vector<std::uint32_t> texels(32);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(Texel(texels, 4, x, y), 0u) << x << "," << y;
    EXPECT_EQ(Texel(texels, 4, 0, 3), 0xFF0000FFu); // red, opaque
    EXPECT_EQ(Texel(texels, 4, 1, 7), 0xFF00FF00u);
    EXPECT_EQ(Texel(texels, 4, 2, 5), 0xFFFF0000u);
    EXPECT_EQ(Texel(texels, 4, 3, 4), 0u); // black is transparent
}

TEST_F(TextureTest, TheSlotArrayGrowsWithoutDisturbingOwners)
{
    std::vector<std::uint16_t> owners(2049, 0);
    COGLTextures tm(1 << 28);
    auto img = Image(4, 1, 1);
    for (int i = 0; i < 2049; ++i)
        ASSERT_EQ(tm.AllocTexture(img.data(), 4, 1, kTextureOwnerWallBlock, &owners[i], 0, 0), i + 1);
    EXPECT_EQ(tm.SlotCount(), 3072u);
    EXPECT_EQ(owners[0], 1);
    EXPECT_EQ(owners[2047], 2048);
    EXPECT_EQ(owners[2048], 2049);
    tm.FreeTexture(2049);
    EXPECT_EQ(owners[2048], 0);
    tm.FreeTexture(0);
    tm.FreeTexture(5000); // ids outside the array are ignored
    EXPECT_EQ(owners[0], 1);
}

TEST_F(TextureTest, EvictionByUseClearsTheOwnersField)
{
    // Room for three 16 x 16 textures once the reserve (a tenth) is held back.
    const std::int32_t each = 16 * 16 * 4;
    RenderBlockEntry frames[3][5] = {};
    std::uint16_t tile = 0;
    COGLTextures tm(each * 3 + each / 2);
    ASSERT_GE(tm.GetFreeMemory(true), each * 3);
    ASSERT_LT(tm.GetFreeMemory(true), each * 4);
    auto img = Image(16, 16, 2);
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFrame, frames[0], 1, 0xAB);
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFrame, frames[1], 1, 0);
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFrame, frames[2], 1, 0);
    EXPECT_EQ(tm.Slot(1).ownerTag, 0xABu);
    tm.UseTexture(frames[0][1].textureId); // frame 0 becomes the most recent
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFloorTile, &tile, 0, 0);
    EXPECT_NE(frames[0][1].textureId, 0u);
    EXPECT_EQ(frames[1][1].textureId, 0u); // the least recently used went
    EXPECT_NE(frames[2][1].textureId, 0u);
    EXPECT_EQ(tile, 4); // the freed slot went to the free list's end
}

TEST_F(TextureTest, WhenEverythingWasDrawnLastFrameTheNewestGoesOrTheOneBeforeIfBound)
{
    const std::int32_t each = 16 * 16 * 4;
    std::uint16_t owners[5] = {};
    std::uint16_t next = 0;
    COGLTextures tm(each * 3 + each / 2);
    auto img = Image(16, 16, 3);
    for (int i = 0; i < 3; ++i)
        tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFloorTile, &owners[i], 0, 0);
    for (int i = 0; i < 3; ++i)
        tm.UseTexture(owners[i]); // slot 3 is bound and newest
    tm.NewFrame();
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFloorTile, &owners[3], 0, 0);
    EXPECT_EQ(owners[1], 0); // the one before the bound tail
    EXPECT_NE(owners[0], 0);
    EXPECT_NE(owners[2], 0);

    // A texture made after the last bind is the tail but not bound: the tail itself goes.
    tm.FreeTexture(owners[2]);
    tm.UseTexture(owners[0]);
    tm.UseTexture(owners[3]);
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFloorTile, &owners[4], 0, 0);
    tm.NewFrame();
    tm.AllocTexture(img.data(), 16, 16, kTextureOwnerFloorTile, &next, 0, 0);
    EXPECT_EQ(owners[4], 0);
    EXPECT_NE(owners[0], 0);
    EXPECT_NE(owners[3], 0);
}

TEST_F(TextureTest, ReserveOfABudget)
{
    EXPECT_EQ(TextureReserveFor(1000), 100);
    EXPECT_EQ(TextureReserveFor(7340032), 734003);
    EXPECT_EQ(TextureReserveFor(7340042), 734008);
    EXPECT_EQ(TextureReserveFor(536870912 - 3840000), 263579443);
}

TEST_F(TextureTest, ClassTexturesAreLentBySizeAndEvictedInTurnsWhenAClassIsBusy)
{
    std::vector<std::uint16_t> owners(512 + 5, 0);
    std::uint16_t fresh = 0;
    COGLAGPTextures tm;
    ASSERT_TRUE(tm.Ready());
    EXPECT_EQ(gAGPTextures, 1);
    EXPECT_EQ(gRectTextures, 1);
    EXPECT_EQ(COGLAGPTextures::ClassFor(20, 10), 1);
    EXPECT_EQ(COGLAGPTextures::ClassFor(160, 80), 4);
    EXPECT_EQ(COGLAGPTextures::ClassFor(200, 100), 5);
    EXPECT_EQ(COGLAGPTextures::ClassFor(300, 8), -1);

    auto img = Image(12, 12, 1);
    for (int i = 0; i < 512; ++i)
        tm.AllocTexture(img.data(), 12, 12, kTextureOwnerFloorTile, &owners[i], 0, 0);
    EXPECT_EQ(tm.Slot(owners[0]).width, 16);
    auto drawAll = [&]
    {
        for (std::uint16_t id : owners)
            if (id)
                tm.UseTexture(id);
        tm.NewFrame();
    };
    // Every class-0 texture is owned and was drawn: textures 0, 1, 2, 3 take turns. The turn is
    // the process's, so it starts wherever an earlier manager left it.
    int first = -1;
    for (int k = 0; k < 5; ++k)
    {
        drawAll();
        std::int32_t id = tm.AllocTexture(img.data(), 12, 12, kTextureOwnerFloorTile, &owners[512 + k], 0, 0);
        const int index = tm.ClassIndexOf(static_cast<std::uint32_t>(id));
        if (k == 0)
            first = index;
        EXPECT_EQ(index, (first + k) % 4) << k;
        EXPECT_EQ(tm.ClassOwner(0, index), id);
    }
    ASSERT_GE(first, 0);
    // Every turn texture was taken; the first probe started after texture 0, so it held the 512th image.
    EXPECT_EQ(owners[511], 0);
    EXPECT_EQ(owners[0], 0);
    EXPECT_EQ(owners[1], 0);
    EXPECT_EQ(owners[2], 0);
    EXPECT_EQ(owners[512], 0);
    EXPECT_NE(owners[3], 0);

    // A texture that was not drawn last frame is taken before the turn.
    tm.NewFrame();
    tm.NewFrame();
    std::int32_t id = tm.AllocTexture(img.data(), 12, 12, kTextureOwnerFloorTile, &fresh, 0, 0);
    EXPECT_EQ(tm.ClassIndexOf(static_cast<std::uint32_t>(id)), (first + 1) % 4); // the one after the last turn
}

TEST_F(TextureTest, ClassTexelsLandInTheTexture)
{
    RenderBlockEntry block[5] = {};
    COGLAGPTextures tm;
    std::vector<std::uint8_t> img(20 * 10, 3);
    img[0] = 1;
    std::int32_t id = tm.AllocTexture(img.data(), 20, 10, kTextureOwnerFrame, block, 1, 0);
    EXPECT_EQ(block[1].textureId, static_cast<std::uint32_t>(id));
    const TextureSlot& s = tm.Slot(static_cast<std::uint32_t>(id));
    ASSERT_EQ(s.width, 32);
    std::vector<std::uint32_t> texels(32 * 32);
    glBindTexture(GL_TEXTURE_RECTANGLE, reinterpret_cast<const ClassTextureRef*>(s.texture)->name);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(Texel(texels, 32, 0, 22), 0xFF0000FFu);
    EXPECT_EQ(Texel(texels, 32, 1, 22), 0xFFFF0000u);
    EXPECT_EQ(Texel(texels, 32, 19, 31), 0xFFFF0000u);
    tm.FreeAll();
    EXPECT_EQ(block[1].textureId, 0u);
}

TEST_F(TextureTest, ANegativeBudgetKeepsOneTextureAtATime)
{
    std::uint16_t a = 0, b = 0;
    COGLTextures tm(-3840000);
    EXPECT_EQ(tm.GetFreeMemory(false), 0);
    EXPECT_EQ(tm.Reserve(), 0);
    auto img = Image(8, 8, 1);
    tm.AllocTexture(img.data(), 8, 8, kTextureOwnerFloorTile, &a, 0, 0);
    tm.AllocTexture(img.data(), 8, 8, kTextureOwnerFloorTile, &b, 0, 0);
    EXPECT_EQ(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_FALSE(tm.UseTexture(a));
    EXPECT_FALSE(tm.UseTexture(9999));
    EXPECT_TRUE(tm.UseTexture(b));
}

TEST(TexturePageSpaceTest, RectanglesNeverOverlapAndMergeBackWhenGiven)
{
    struct Taken
    {
        std::int32_t node, x, y, w, h;
    };
    TexturePageSpace space(64);
    std::vector<Taken> taken;
    // Sizes as frames come: wide, tall, square, one row high.
    const std::int32_t sizes[][2] = {{32, 16}, {8, 32}, {16, 16}, {64, 1}, {4, 4}, {2, 8}, {16, 2}, {32, 32}};
    for (int round = 0; round < 3; ++round)
        for (const auto& s : sizes)
        {
            Taken t{0, 0, 0, s[0], s[1]};
            t.node = space.Take(t.w, t.h, &t.x, &t.y);
            if (t.node < 0)
                continue;
            EXPECT_EQ(t.x % t.w, 0); // aligned to its own size
            EXPECT_EQ(t.y % t.h, 0);
            EXPECT_LE(t.x + t.w, 64);
            EXPECT_LE(t.y + t.h, 64);
            for (const Taken& o : taken)
                EXPECT_TRUE(t.x + t.w <= o.x || o.x + o.w <= t.x || t.y + t.h <= o.y || o.y + o.h <= t.y)
                    << t.w << "x" << t.h << " at " << t.x << "," << t.y << " on " << o.w << "x" << o.h << " at "
                    << o.x << "," << o.y;
            taken.push_back(t);
        }
    EXPECT_GT(taken.size(), 10u);
    std::int32_t x = 0, y = 0;
    EXPECT_LT(space.Take(64, 64, &x, &y), 0);
    EXPECT_LT(space.Take(128, 1, &x, &y), 0);
    // Given back in another order, the halves merge into the whole page again.
    for (std::size_t i = 0; i < taken.size(); i += 2)
        space.Give(taken[i].node);
    EXPECT_FALSE(space.Empty());
    for (std::size_t i = 1; i < taken.size(); i += 2)
        space.Give(taken[i].node);
    space.Give(taken[0].node); // twice: nothing
    space.Give(-1);
    EXPECT_TRUE(space.Empty());
    const std::int32_t whole = space.Take(64, 64, &x, &y);
    EXPECT_GE(whole, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(TextureTest, FramesAndWallBlocksShareAPageAndDrawFromTheirPlaceInIt)
{
    RenderBlockEntry frames[3][5] = {};
    std::uint16_t wall = 0, floor = 0;
    COGLTextures tm(1 << 24);
    std::vector<std::uint8_t> a(20 * 10, 1), b(4 * 64, 2), w(32 * 32, 3), f(16 * 16, 1);
    const std::uint32_t ia = tm.AllocTexture(a.data(), 20, 10, kTextureOwnerFrame, frames[0], 1, 0);
    const std::uint32_t ib = tm.AllocTexture(b.data(), 4, 64, kTextureOwnerFrame, frames[1], 1, 0);
    const std::uint32_t iw = tm.AllocTexture(w.data(), 32, 32, kTextureOwnerWallBlock, &wall, 0, 0);
    const std::uint32_t iff = tm.AllocTexture(f.data(), 16, 16, kTextureOwnerFloorTile, &floor, 0, 0);
    EXPECT_EQ(tm.PageCount(), 1u);
    EXPECT_EQ(tm.Slot(ia).texture, tm.Slot(ib).texture);
    EXPECT_EQ(tm.Slot(ia).texture, tm.Slot(iw).texture);
    EXPECT_NE(tm.Slot(iff).texture, tm.Slot(ia).texture);             // floors are filtered: their own
    EXPECT_EQ(tm.Used(), (32 * 16 + 4 * 64 + 32 * 32 + 16 * 16) * 4); // the budget counts as before

    // Each image at its place in the page, its last rows filled as in a texture of its own.
    const int side = kTexturePageSide;
    std::vector<std::uint32_t> page(static_cast<std::size_t>(side) * side);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tm.Slot(ia).texture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.data());
    const TextureSlot& sa = tm.Slot(ia);
    const TextureSlot& sb = tm.Slot(ib);
    EXPECT_EQ(Texel(page, side, sa.pageX + 19, sa.pageY + 15), 0xFF0000FFu);
    EXPECT_EQ(Texel(page, side, sa.pageX, sa.pageY + 6), 0xFF0000FFu);
    EXPECT_EQ(Texel(page, side, sb.pageX + 3, sb.pageY + 63), 0xFF00FF00u);
    EXPECT_EQ(Texel(page, side, tm.Slot(iw).pageX + 31, tm.Slot(iw).pageY), 0xFFFF0000u);

    // Binding maps the slot's own coordinates into the page; a texture of its own maps to itself.
    ASSERT_TRUE(tm.UseTexture(ia));
    const TextureMapping m = tm.BoundMapping();
    EXPECT_FLOAT_EQ(m.S(0) * side, static_cast<float>(sa.pageX));
    EXPECT_FLOAT_EQ(m.S(1) * side, static_cast<float>(sa.pageX + 32));
    EXPECT_FLOAT_EQ(m.T(0.5f) * side, static_cast<float>(sa.pageY + 8));
    ASSERT_TRUE(tm.UseTexture(iff));
    EXPECT_EQ(tm.BoundMapping().S(0.3f), 0.3f);
    EXPECT_EQ(tm.BoundMapping().T(0.7f), 0.7f);

    // Evicted, a frame gives its place back, and a new frame's texels go where it was put.
    tm.FreeTexture(ia);
    EXPECT_EQ(frames[0][1].textureId, 0u);
    EXPECT_EQ(tm.Slot(ia).page, -1);
    std::vector<std::uint8_t> c(20 * 10, 2);
    const std::uint32_t again = tm.AllocTexture(c.data(), 20, 10, kTextureOwnerFrame, frames[2], 1, 0);
    EXPECT_EQ(tm.PageCount(), 1u);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tm.Slot(again).texture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.data());
    EXPECT_EQ(Texel(page, side, tm.Slot(again).pageX + 19, tm.Slot(again).pageY + 15), 0xFF00FF00u);
    EXPECT_EQ(Texel(page, side, sb.pageX + 3, sb.pageY + 63), 0xFF00FF00u); // the others untouched
    EXPECT_EQ(Texel(page, side, tm.Slot(iw).pageX + 31, tm.Slot(iw).pageY), 0xFFFF0000u);
    tm.FreeAll();
    EXPECT_EQ(tm.PageCount(), 1u); // the last page waits for the next image
    EXPECT_EQ(wall, 0);
}

TEST_F(TextureTest, AFullPageOpensAnotherAndAnEmptiedOneIsLetGo)
{
    const int perPage = (kTexturePageSide / 256) * (kTexturePageSide / 256);
    std::vector<RenderBlockEntry> frames(static_cast<std::size_t>(perPage + 1) * 5);
    COGLTextures tm(1 << 28);
    std::vector<std::uint8_t> img(256 * 256, 2);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i <= perPage; ++i)
        ids.push_back(static_cast<std::uint32_t>(tm.AllocTexture(img.data(), 256, 256, kTextureOwnerFrame,
                                                                 &frames[static_cast<std::size_t>(i) * 5], 1, 0)));
    EXPECT_EQ(tm.PageCount(), 2u);
    EXPECT_NE(tm.Slot(ids.front()).texture, tm.Slot(ids.back()).texture);
    const std::uintptr_t second = tm.Slot(ids.back()).texture;
    tm.FreeTexture(ids.back());
    EXPECT_EQ(tm.PageCount(), 1u);
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(second)));
}
