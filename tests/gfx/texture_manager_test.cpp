// The texture managers on a live GL context: sizes, slots, owners and both eviction policies.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "gfx/gfx_fixture.h"
#include "gfx/gl_state.h"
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
