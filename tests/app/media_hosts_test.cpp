// The sample movie through the program's own joining of player and renderer, on Mesa: what
// reaches the screen is what FFmpeg's own decoder makes of the same file.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/media_hosts.h"
#include "base/archive/archive.h"
#include "gfx/gfx_fixture.h"
#include "gfx/gl_movies.h"
#include "host_path.h"
#include "platform/clock.h"
#include "sound/banner.h"

namespace
{
constexpr const char* kMovie = "data\\local\\video\\sample.mkv";
constexpr int kMovieWidth = 320, kMovieHeight = 240;

std::vector<std::uint8_t> sSlurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MediaHostsTest : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        const char* bin = std::getenv("MX_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        const std::string path = (std::filesystem::path(bin) / "Morvex II Game Data").string();
        ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive_));
        AppInstallMediaHosts();
    }
    void TearDown() override
    {
        ClockSetReal();
        GlScreenTest::TearDown();
        if (archive_)
            ZFileCloseArchive(archive_);
    }
    HZARCHIVE archive_ = nullptr;
};

std::vector<std::vector<std::uint8_t>> sSeen;
int sWidth = 0, sHeight = 0;

// Each pass of the player is 10 ms; what the last pass showed is read back before the next draws.
int sPump()
{
    ClockAdvance(10);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sWidth) * sHeight * 3);
    glReadBuffer(GL_FRONT);
    VrGfxReadPixels(rgb.data());
    glReadBuffer(GL_BACK);
    if (sSeen.empty() || sSeen.back() != rgb)
        sSeen.push_back(std::move(rgb));
    return 0;
}

// The largest difference of one channel between the movie's place on the screen and a frame.
int sDistance(const std::vector<std::uint8_t>& screen, int width, int x0, int y0, const std::uint8_t* rgba)
{
    int worst = 0;
    for (int y = 0; y < kMovieHeight; ++y)
        for (int x = 0; x < kMovieWidth; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int a = screen[(std::size_t(y0 + y) * width + x0 + x) * 3 + c];
                int b = rgba[(std::size_t(y) * kMovieWidth + x) * 4 + c];
                worst = std::max(worst, std::abs(a - b));
            }
    return worst;
}
} // namespace

TEST_F(MediaHostsTest, TheSampleMovieShowsFFmpegsFramesInOrder)
{
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(ZFileLoadFileEx(archive_, kMovie, &data, &size, 0, 0, nullptr));
    {
        std::ofstream out(dir_.file("sample.mkv"), std::ios::binary);
        out.write(static_cast<const char*>(data), size);
    }
    ZFileUnloadFile(data);
    const std::string frames = dir_.file("sample.rgba");
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -i '" + dir_.file("sample.mkv") +
                           "' -f rawvideo -pix_fmt rgba -y '" + frames + "'")
                              .c_str()),
              0);
    const std::vector<std::uint8_t> oracle = sSlurp(frames);
    const std::size_t frameBytes = std::size_t(kMovieWidth) * kMovieHeight * 4;
    ASSERT_GT(oracle.size(), frameBytes * 10);
    const std::size_t frameCount = oracle.size() / frameBytes;

    OpenScreen(0);
    ASSERT_EQ(width_, 640);
    sWidth = width_;
    sHeight = height_;
    sSeen.clear();
    ClockSetManual(1000);
    EXPECT_EQ(VrGfxPlayCutscene(kMovie, 0, sPump), 1);
    EXPECT_FALSE(VrGfxIsCutscenePlaying());
    sPump(); // the last frame shown, after the player's last pass

    // The 640 x 480 view shows the buffer one to one, the movie centred in it.
    const int x0 = (640 - kMovieWidth) / 2, y0 = (480 - kMovieHeight) / 2;
    std::vector<std::size_t> order;
    for (const auto& screen : sSeen)
    {
        std::size_t best = frameCount;
        for (std::size_t k = 0; k < frameCount && best == frameCount; ++k)
            if (sDistance(screen, width_, x0, y0, oracle.data() + k * frameBytes) <= 2)
                best = k;
        if (best == frameCount)
            continue; // the black screen before the first frame
        if (order.empty() || order.back() != best)
            order.push_back(best);
    }
    ASSERT_GE(order.size(), frameCount / 2) << "too few of the movie's frames reached the screen";
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.back(), frameCount - 1);
    // The borders around the movie stay black.
    const auto& last = sSeen.back();
    EXPECT_EQ(last[0] + last[1] + last[2], 0);
}

TEST_F(MediaHostsTest, TheMovieStateIsRestoredAndBannersLiveOnTheLargeSurfaceOnly)
{
    OpenScreen(0);
    EXPECT_EQ(OpenGLBannerTexture(0), 0u);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    std::uint8_t* buffer = nullptr;
    int pitch = 0;
    ASSERT_TRUE(OpenGLMacStartCutscene(&buffer, &pitch));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    OpenGLMacEndCutscene();
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    VrGfxDestroyWindow();
    VrGfxClose();

    OpenScreen(1);
    ASSERT_EQ(width_, 800);
    EXPECT_NE(OpenGLBannerTexture(0), 0u);
    EXPECT_NE(OpenGLBannerTexture(1), 0u);
    EXPECT_NE(BannerTexels(0), nullptr);
    // A picture that is no banner closes its record and draws nothing.
    VideoRecord record{};
    EXPECT_EQ(VrGfxOpenVideo(kMovie, &record, 'p'), 1);
    EXPECT_EQ(record.kind, 0);
}
