// Banner pictures: a 468 x 60 PCX of our own making split over two 256 x 64
// texel sets, index 0 black, the two quads at the record's place; pictures of
// another size, depth or no picture at all leave the record closed.
#include <gtest/gtest.h>

#include "sound/banner.h"
#include "sound_fixture.h"

namespace
{
// An 8-bit PCX, every byte written as a run of one.
std::vector<BYTE> sPcx(unsigned width, unsigned height, const std::vector<BYTE>& pixels, int bits = 8)
{
    // The PCX header is 128 bytes, and fields left at zero here need no value for these tests.
    std::vector<BYTE> b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = BYTE(bits);
    // PCX stores the last column and row, not the size, low byte first: width 468 gives 467 =
    // 0x1D3, so 0xD3 then 0x01.
    b[8] = BYTE(width - 1);
    b[9] = BYTE((width - 1) >> 8);
    b[10] = BYTE(height - 1);
    b[11] = BYTE((height - 1) >> 8);
    b[65] = 1;
    b[66] = BYTE(width);
    b[67] = BYTE(width >> 8);
    for (BYTE p : pixels)
    {
        // The two top bits mark a run and the low six hold its length, here 1. Writing even small
        // values this way spares a special case for pixels of 0xC0 and above, which would
        // otherwise read as run marks.
        b.push_back(0xC1);
        b.push_back(p);
    }
    // 0x0C announces the 256-colour palette that ends the file.
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i)
    {
        // Entry 0 is (0, 255, 0), not black, so a loader that merely looked index 0 up would fail
        // the texel check. The third channel wraps: 100 * 3 = 300 is stored as 44.
        b.push_back(BYTE(i));
        b.push_back(BYTE(255 - i));
        b.push_back(BYTE(i * 3));
    }
    return b;
}

std::vector<BYTE> sPattern(unsigned width, unsigned height)
{
    std::vector<BYTE> p(std::size_t(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            p[y * width + x] = BYTE((x + 7 * y) % 256);
    return p;
}

// File-scope because the host's lambdas capture nothing and can only reach such variables.
int sUploads = 0;
std::vector<BannerQuad> sDrawn;
const BannerHost kHost = {
    [](int, const BYTE*, bool) { ++sUploads; },
    [](const BannerQuad* q, int n) { sDrawn.assign(q, q + n); },
};

class BannerTest : public SoundDeviceTest
{
  protected:
    void SetUp() override
    {
        SoundDeviceTest::SetUp();
        BannerSetHost(&kHost);
        OglSmackInit();
        // Reset after the init call, so that only what a test itself causes is counted.
        sUploads = 0;
        sDrawn.clear();
        OpenArchive({
            WaveEntry("ads\\banner.pcx", sPcx(468, 60, sPattern(468, 60))),
            WaveEntry("ads\\narrow.pcx", sPcx(400, 60, sPattern(400, 60))),
            WaveEntry("ads\\empty.pcx", {}),
            WaveEntry("ads\\text.pcx", std::vector<BYTE>(300, 'a')),
        });
    }
    void TearDown() override
    {
        OglSmackFree();
        BannerSetHost(nullptr);
        SoundDeviceTest::TearDown();
    }
};

TEST_F(BannerTest, PictureSplitsOverTwoTextures)
{
    VideoRecord r{0, 0, 100, 500};
    GFXOpenVideo("ads\\banner.pcx", &r, 'p');
    ASSERT_EQ(r.kind, 'p');
    EXPECT_EQ(sUploads, 4) << "black first, then the picture";
    const std::vector<BYTE> p = sPattern(468, 60);
    for (DWORD y : {0u, 1u, 37u, 59u})
        for (DWORD x : {0u, 1u, 255u, 256u, 300u, 467u})
        {
            const BYTE index = p[y * 468 + x];
            // Texels are four bytes and each set is 256 wide: x = 300 is column 44 of set 1.
            const BYTE* t = BannerTexels(x < 256 ? 0 : 1) + (y * 256 + x % 256) * 4;
            const BYTE expect[4] = {index ? index : BYTE(0), index ? BYTE(255 - index) : BYTE(0),
                                    index ? BYTE(index * 3) : BYTE(0), 255};
            EXPECT_EQ(0, std::memcmp(t, expect, 4)) << x << "," << y << " index " << int(index);
        }
    // Rows past the picture are black.
    const BYTE* below = BannerTexels(0) + (62 * 256 + 5) * 4;
    EXPECT_EQ(below[0] | below[1] | below[2], 0);
    EXPECT_EQ(below[3], 255);

    GFXDrawVideo(&r);
    ASSERT_EQ(sDrawn.size(), 2u);
    EXPECT_EQ(sDrawn[0].texture, 0);
    EXPECT_EQ(sDrawn[0].x0, 100.0f);
    EXPECT_EQ(sDrawn[0].x1, 356.0f);
    // The record's y is the bottom edge: 500 - 64 = 436.
    EXPECT_EQ(sDrawn[0].y0, 436.0f);
    EXPECT_EQ(sDrawn[0].y1, 500.0f);
    EXPECT_EQ(sDrawn[0].s1, 1.0f);
    // Only 60 of the 64 rows hold picture: 60 / 64 = 0.9375.
    EXPECT_EQ(sDrawn[0].t1, 0.9375f);
    EXPECT_EQ(sDrawn[1].texture, 1);
    EXPECT_EQ(sDrawn[1].x0, 356.0f);
    EXPECT_EQ(sDrawn[1].x1, 568.0f);
    // The second quad carries the remaining 468 - 256 = 212 columns: 212 / 256 = 0.828125, and 356
    // + 212 = 568.
    EXPECT_EQ(sDrawn[1].s1, 0.828125f);

    GFXCloseVideo(&r);
    EXPECT_EQ(r.kind, 0);
    // Emptied first, since the quads of the earlier draw would otherwise still be there.
    sDrawn.clear();
    GFXDrawVideo(&r);
    EXPECT_TRUE(sDrawn.empty());
}

TEST_F(BannerTest, OtherPicturesAndStreamsLeaveTheRecordClosed)
{
    for (const char* name : {"ads\\narrow.pcx", "ads\\empty.pcx", "ads\\text.pcx", "ads\\missing.pcx"})
    {
        VideoRecord r{0, 0, 0, 60};
        GFXOpenVideo(name, &r, 'p');
        EXPECT_EQ(r.kind, 0) << name;
        GFXDrawVideo(&r);
        EXPECT_TRUE(sDrawn.empty()) << name;
    }
    VideoRecord s{77, 0, 0, 60};
    // The picture is one that opens as 'p', so the refusal comes from the kind alone.
    GFXOpenVideo("ads\\banner.pcx", &s, 's');
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.stream, 0u) << "a stream record is closed at once and forgets its stream";
    VideoRecord picture{77, 'p', 0, 60};
    GFXCloseVideo(&picture);
    EXPECT_EQ(picture.stream, 77u) << "only a stream record forgets its stream";
}
} // namespace
