// The cutscene player over a scripted decoder and a host with a clock of its
// own: where frames land and the band they fill, the half-second minimum, a skip,
// the cursor, refusals of frames larger than the buffer; then a movie made by
// ffmpeg decoded through libavcodec and compared with ffmpeg's own decoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <SDL.h>

#include "sound/cutscene.h"
#include "sound/cutscene_input.h"
#include "sound_fixture.h"

namespace
{
struct Presented
{
    DWORD at;
    std::uint32_t frame; // the frame number found in the buffer at the frame's place
    CutsceneBand band;
};

struct HostScript
{
    DWORD now = 0;
    DWORD step = 10;          // ms the clock moves at every pump
    DWORD keyAt = 0xFFFFFFFF; // a key-down waits from then until discarded
    bool keyTaken = false;
    DWORD outsideFrom = 0xFFFFFFFF, outsideTo = 0;
    std::vector<DWORD> discarded;
    std::vector<int> cursor;
    std::vector<Presented> presented;
    std::uint32_t placeX = 0, placeY = 0;
    std::vector<std::vector<BYTE>> pictures; // the placed frame's bytes at each present
    std::uint32_t width = 0, height = 0;
    bool librariesLoaded = true; // whether the movie libraries were loaded at every present
};
HostScript sHost;

struct ScriptedMovie final : MovieDecoder
{
    MovieHeader header;
    DWORD frameMs;
    DWORD start = 0;
    bool started = false;
    std::vector<BYTE> pixels;
    static inline DWORD openedFlags = 0;
    static inline DWORD masterAtClose = 999;
    static inline int live = 0;

    ScriptedMovie(std::uint32_t w, std::uint32_t h, std::uint32_t frames, DWORD ms)
        : header{w, h, frames, 1}, frameMs(ms), pixels(std::size_t(w) * h * 4)
    {
        ++live;
    }
    ~ScriptedMovie() override
    {
        masterAtClose = VrSoundGetMasterVolume();
        --live;
    }
    const MovieHeader& Header() const override { return header; }
    bool Wait() override
    {
        if (!started)
        {
            started = true;
            start = sHost.now;
        }
        return sHost.now - start < (header.currentFrame - 1) * frameMs;
    }
    bool Decompress() override
    {
        // Every pixel carries the frame number; alpha 255.
        for (std::size_t i = 0; i < pixels.size(); i += 4)
        {
            std::memcpy(&pixels[i], &header.currentFrame, 3);
            pixels[i + 3] = 255;
        }
        return true;
    }
    const std::uint8_t* Pixels(std::uint32_t* pitch) const override
    {
        *pitch = header.width * 4;
        return pixels.data();
    }
    void NextFrame() override { ++header.currentFrame; }
};

std::uint32_t sMovieWidth = 640, sMovieHeight = 480, sMovieFrames = 5;
DWORD sMovieFrameMs = 40;

std::unique_ptr<MovieDecoder> sOpenScripted(HZFILE, DWORD flags, MovieTickFn)
{
    ScriptedMovie::openedFlags = flags;
    return std::make_unique<ScriptedMovie>(sMovieWidth, sMovieHeight, sMovieFrames, sMovieFrameMs);
}

const CutsceneHost kHost = {
    [](int* w, int* h)
    {
    *w = 800;
    *h = 600;
    },
    [](DWORD mask)
    {
    sHost.discarded.push_back(mask);
    if (mask & CUTSCENE_SKIP_EVENTS && sHost.now >= sHost.keyAt)
        sHost.keyTaken = true;
},
                   [](DWORD mask) -> BOOL
{ return mask == CUTSCENE_SKIP_EVENTS && sHost.now >= sHost.keyAt && !sHost.keyTaken; },
                   [](int* x, int* y)
{
    const bool outside = sHost.now >= sHost.outsideFrom && sHost.now < sHost.outsideTo;
    *x = outside ? 50 : 300;
    *y = 200;
},
    [](int* x, int* y)
{
    *x = 100;
    *y = 100;
    },
    [](int hide)
{
    if (sHost.cursor.empty() || sHost.cursor.back() != hide)
        sHost.cursor.push_back(hide);
    },
    [](const BYTE* buffer, int width, int, DWORD pitch, const CutsceneBand& band)
{
    const BYTE* at = buffer + std::size_t(sHost.placeY) * pitch + std::size_t(sHost.placeX) * 4;
    std::uint32_t frame = 0;
    std::memcpy(&frame, at, 3);
    sHost.presented.push_back({sHost.now, frame, band});
    std::vector<BYTE> picture;
    for (std::uint32_t y = 0; y < sHost.height; ++y)
        picture.insert(picture.end(), at + y * pitch, at + y * pitch + sHost.width * 4);
    sHost.pictures.push_back(std::move(picture));
    sHost.librariesLoaded = sHost.librariesLoaded && MovieLibavIsLoaded();
    (void)width;
    },
    nullptr, nullptr, [] { return sHost.now; },
    };

void sPump() { sHost.now += sHost.step; }

class CutsceneTest : public SoundDeviceTest
{
  protected:
    void SetUp() override
    {
        SoundDeviceTest::SetUp();
        sHost = HostScript{};
        sHost.now = 1000;
        sMovieWidth = 640;
        sMovieHeight = 480;
        sMovieFrames = 5;
        sMovieFrameMs = 40;
        CutsceneSetHost(&kHost);
        CutsceneSetDecoder(sOpenScripted);
        OpenGLMacCutsceneSetup(800, 600, 640, 480);
        OpenArchive({WaveEntry("data\\local\\video\\intro.bik", std::vector<BYTE>(64, 1))});
        buffer.assign(CUTSCENE_BUFFER_PITCH * CUTSCENE_BUFFER_HEIGHT, 0xAB);
    }
    void TearDown() override
    {
        CutsceneSetDecoder(nullptr);
        CutsceneSetHost(nullptr);
        SoundDeviceTest::TearDown();
    }
    void Play(int kind = 0, const char* name = "data\\local\\video\\intro.bik")
    {
        CutsceneBand band{};
        CutscenePlace(sMovieWidth, sMovieHeight, &sHost.placeX, &sHost.placeY, &band);
        sHost.width = sMovieWidth;
        sHost.height = sMovieHeight;
        OpenGLMacRunCutscene(name, kind, buffer.data(), CUTSCENE_BUFFER_PITCH, sPump);
    }
    std::vector<BYTE> buffer;
};

// Every frame once, in order, at its time; the last one again until half a second has passed.
TEST_F(CutsceneTest, FullFrameMovieFillsTheViewForHalfASecond)
{
    Play();
    ASSERT_FALSE(sHost.presented.empty());
    std::vector<std::uint32_t> frames;
    for (const Presented& p : sHost.presented)
        if (frames.empty() || frames.back() != p.frame)
        {
            frames.push_back(p.frame);
            EXPECT_GE(p.at - 1000, (p.frame - 1) * sMovieFrameMs) << "frame " << p.frame << " early";
        }
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_GE(sHost.presented.back().at, 1500u);
    EXPECT_LE(sHost.now, 1500u + 2 * sHost.step) << "ends at the deadline";
    const CutsceneBand& b = sHost.presented[0].band;
    EXPECT_EQ(b.left, 0.0f);
    EXPECT_EQ(b.right, 800.0f);
    EXPECT_EQ(b.top, 600.0f);
    EXPECT_EQ(b.bottom, 0.0f);
    EXPECT_EQ(b.t0, 0.0f);
    EXPECT_EQ(b.t1, 1.0f);
    EXPECT_EQ(sHost.discarded.front(), CUTSCENE_ALL_EVENTS);
    EXPECT_EQ(ScriptedMovie::live, 0);
    EXPECT_EQ(ScriptedMovie::masterAtClose, 0u) << "the movie is released with the master volume down";
    EXPECT_EQ(VrSoundGetMasterVolume(), 255u);
}

TEST_F(CutsceneTest, PlacesAndBands)
{
    struct Case
    {
        std::uint32_t w, h;
        bool fits;
        std::uint32_t x, y;
    };
    const Case cases[] = {
        {640, 480, true, 0, 0},     {640, 292, true, 0, 94},   {636, 480, true, 4, 0},  {638, 100, true, 0, 190},
        {320, 240, true, 160, 120}, {640, 240, true, 0, 120},  {641, 480, false, 0, 0}, {640, 481, false, 0, 0},
        {0, 10, false, 0, 0},       {4000, 4000, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::uint32_t x = 99, y = 99;
        CutsceneBand band{};
        ASSERT_EQ(CutscenePlace(c.w, c.h, &x, &y, &band), c.fits) << c.w << "x" << c.h;
        if (!c.fits)
            continue;
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
        EXPECT_LE(x + c.w, 640u);
        // The band is h/480 of the view high, centred, and shows exactly the rows copied.
        EXPECT_NEAR(band.top - band.bottom, 600.0f * float(c.h) / 480.0f, 0.01f);
        EXPECT_NEAR(band.top + band.bottom, 600.0f, 0.01f);
        EXPECT_NEAR(band.t0 * 480.0f, float(c.y), 0.01f);
        EXPECT_NEAR(band.t1 * 480.0f, float(c.y + c.h), 0.01f);
    }
}

// A letterboxed movie: the frame's rows in the buffer, black elsewhere.
TEST_F(CutsceneTest, LetterboxedFrameLandsInTheMiddle)
{
    sMovieWidth = 636;
    sMovieHeight = 292;
    sMovieFrames = 1;
    Play();
    ASSERT_FALSE(sHost.presented.empty());
    EXPECT_EQ(sHost.presented[0].frame, 1u);
    auto pixel = [&](int x, int y)
    { return buffer[std::size_t(y) * CUTSCENE_BUFFER_PITCH + std::size_t(x) * 4 + 3]; };
    EXPECT_EQ(pixel(4, 94), 255);
    EXPECT_EQ(pixel(639, 94 + 291), 255);
    EXPECT_EQ(pixel(3, 94), 0);
    EXPECT_EQ(pixel(4, 93), 0);
    EXPECT_EQ(pixel(4, 94 + 292), 0);
}

// A key 100 ms in ends the movie at 500 ms; the key's events are discarded.
TEST_F(CutsceneTest, KeyPressEndsThePlaybackAtHalfASecond)
{
    sMovieFrames = 100;
    sHost.keyAt = 1100;
    Play();
    EXPECT_GE(sHost.now, 1500u);
    EXPECT_LE(sHost.now, 1500u + 2 * sHost.step);
    EXPECT_NE(std::find(sHost.discarded.begin(), sHost.discarded.end(), CUTSCENE_INPUT_EVENTS),
              sHost.discarded.end());
    EXPECT_LT(sHost.presented.back().frame, 100u);
}

TEST_F(CutsceneTest, CursorHidesInsideTheViewOnly)
{
    sHost.outsideFrom = 1100;
    sHost.outsideTo = 1200;
    Play();
    EXPECT_EQ(sHost.cursor, (std::vector<int>{1, 0, 1}));
}

// A frame larger than the buffer, a missing file, and no movie: nothing is played, the buffer is black.
TEST_F(CutsceneTest, RefusalsLeaveTheBufferBlack)
{
    sMovieWidth = 800;
    sMovieHeight = 600;
    Play();
    EXPECT_TRUE(sHost.presented.empty());
    EXPECT_EQ(ScriptedMovie::live, 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0; }));

    std::fill(buffer.begin(), buffer.end(), 0xAB);
    Play(0, "data\\local\\video\\missing.bik");
    EXPECT_TRUE(sHost.presented.empty());
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0; }));

    CutsceneSetDecoder([](HZFILE, DWORD, MovieTickFn) -> std::unique_ptr<MovieDecoder> { return nullptr; });
    Play();
    EXPECT_TRUE(sHost.presented.empty());
}

TEST_F(CutsceneTest, OpenFlagsByKind)
{
    const std::pair<int, DWORD> kinds[] = {
        {0, 0x00800000}, {1, 0x30800000}, {2, 0x10800000}, {3, 0x40800000}, {9, 0x00800000}};
    sMovieFrames = 1;
    for (auto [kind, flags] : kinds)
    {
        Play(kind);
        EXPECT_EQ(ScriptedMovie::openedFlags, flags) << kind;
    }
}

std::vector<BYTE> sSlurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A movie ffmpeg makes, losslessly coded, goes through our libav decoder from an archive;
// ffmpeg's own decoding of the file to RGBA is the oracle of every frame. The decoder's
// libraries are held while it plays only.
TEST_F(CutsceneTest, LibavDecodesAMovieTheTestMakes)
{
    // bgr0 is the sample movies' form (its bytes swapped by the decoder), gbrp goes through the scaler.
    for (const char* form : {"bgr0", "gbrp"})
    {
        SCOPED_TRACE(form);
        const std::string movie = dir_.file(std::string(form) + ".mkv");
        const std::string frames = dir_.file(std::string(form) + ".rgba");
        const std::string make = "ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 10 "
                                 "-c:v ffv1 -pix_fmt " +
                                 std::string(form) + " -y '" + movie + "' && ffmpeg -loglevel error -i '" + movie +
                                 "' -f rawvideo -pix_fmt rgba -y '" + frames + "'";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "ffmpeg cannot make a test movie here";
        const std::vector<BYTE> oracle = sSlurp(frames);
        const std::size_t frameBytes = 64 * 48 * 4;
        ASSERT_EQ(oracle.size(), 10 * frameBytes);
        const std::string inside = "data\\local\\video\\" + std::string(form) + ".mkv";
        OpenArchive({WaveEntry(inside, sSlurp(movie))});

        CutsceneSetDecoder(nullptr);
        sHost = HostScript{};
        sHost.now = 1000;
        sMovieWidth = 64;
        sMovieHeight = 48;
        Play(0, inside.c_str());
        ASSERT_FALSE(sHost.pictures.empty());
        std::vector<int> order;
        for (std::size_t i = 0; i < sHost.pictures.size(); ++i)
        {
            int which = -1;
            for (int k = 0; k < 10; ++k)
                if (std::equal(sHost.pictures[i].begin(), sHost.pictures[i].end(),
                               oracle.begin() + k * frameBytes))
                    which = k;
            ASSERT_GE(which, 0) << "present " << i << " shows no frame of the movie";
            if (order.empty() || order.back() != which)
            {
                order.push_back(which);
                EXPECT_GE(sHost.presented[i].at - 1000, DWORD(which) * 40) << "frame " << which << " early";
            }
        }
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_GE(sHost.now, 1500u);
        EXPECT_TRUE(sHost.librariesLoaded);
        EXPECT_FALSE(MovieLibavIsLoaded()) << "let go with the movie";
    }
    {
        const MovieSequenceHold sequence;
        EXPECT_FALSE(MovieLibavIsLoaded()) << "a hold loads nothing before its first movie";
        Play(0, "data\\local\\video\\bgr0.mkv");
        EXPECT_TRUE(MovieLibavIsLoaded()) << "kept for the sequence's next movie";
    }
    EXPECT_FALSE(MovieLibavIsLoaded()) << "let go with the hold";
}

std::vector<std::int16_t> sHeard;

// Each pass of the player is 10 ms of the device's stream and one pass of the sample thread.
void sPumpWithSound()
{
    sHost.now += sHost.step;
    std::vector<std::int16_t> out(2 * 441);
    SoundMixerRender(out.data(), 441);
    sHeard.insert(sHeard.end(), out.begin(), out.end());
    VrSoundSampleThreadPass(sHost.now);
}

// The movie's sound, decoded with it, reaches the device from the first frame on, as ffmpeg decodes it.
TEST_F(CutsceneTest, LibavMovieSoundReachesTheDevice)
{
    const std::string movie = dir_.file("s.mkv");
    const std::string pcm = dir_.file("s.pcm");
    const std::string make =
        "ffmpeg -loglevel error -f lavfi -i testsrc=size=32x24:rate=25 -f lavfi "
        "-i sine=frequency=300:sample_rate=44100 -t 0.3 -c:v ffv1 -pix_fmt bgr0 -c:a pcm_s16le -ac 2 -y '" +
        movie + "' && ffmpeg -loglevel error -i '" + movie + "' -f s16le -ar 22050 -ac 2 -y '" + pcm + "'";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "ffmpeg cannot make a test movie with sound here";
    const std::vector<BYTE> oracleBytes = sSlurp(pcm);
    ASSERT_GT(oracleBytes.size(), 4000u);
    std::vector<std::int16_t> oracle(oracleBytes.size() / 2);
    std::memcpy(oracle.data(), oracleBytes.data(), oracle.size() * 2);
    OpenArchive({WaveEntry("data\\local\\video\\sound.mkv", sSlurp(movie))});

    CutsceneSetDecoder(nullptr);
    sMovieWidth = 32;
    sMovieHeight = 24;
    sHeard.clear();
    CutsceneBand band{};
    CutscenePlace(32, 24, &sHost.placeX, &sHost.placeY, &band);
    sHost.width = 32;
    sHost.height = 24;
    OpenGLMacRunCutscene("data\\local\\video\\sound.mkv", 0, buffer.data(), CUTSCENE_BUFFER_PITCH, sPumpWithSound);
    ASSERT_FALSE(sHost.presented.empty());
    // 22050 Hz on a 44100 Hz device: every stereo frame twice.
    std::vector<std::int16_t> heard;
    for (std::size_t f = 0; f + 1 < sHeard.size() / 2; f += 2)
    {
        heard.push_back(sHeard[2 * f]);
        heard.push_back(sHeard[2 * f + 1]);
    }
    // The resampler's first output frames are its start-up; compare from a little way in.
    const std::size_t from = 200;
    auto it = std::search(heard.begin(), heard.end(), oracle.begin() + from, oracle.begin() + from + 32);
    ASSERT_NE(it, heard.end()) << "the movie's sound never reached the device";
    const std::size_t n = std::min<std::size_t>(oracle.size() - from, std::size_t(heard.end() - it));
    ASSERT_GT(n, oracle.size() / 2);
    std::size_t off = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(int(it[i]) - int(oracle[from + i])) > 2)
            ++off;
    EXPECT_EQ(off, 0u) << "samples that differ from ffmpeg's";
    EXPECT_EQ(VrSoundGetMasterVolume(), 255u);
}

// The game's movie format: libavcodec here decodes it, but a movie can only be made with an encoder.
TEST(CutsceneFormat, GameMovieFormat)
{
    if (!MovieLibavHasGameFormat())
        GTEST_SKIP() << "this libavcodec has no decoder for the game's movie format";
    if (!avcodec_find_encoder(AV_CODEC_ID_BINKVIDEO))
        GTEST_SKIP() << "libavcodec decodes the game's movie format here but has no encoder for it, so no "
                        "movie of that format can be made; the decoder path is covered by the ffv1 movie test";
}
} // namespace

namespace
{
// The SDL side of a host: what skips a movie, and discarding only what the mask names.
TEST(CutsceneInput, SkipEventsFromSdl)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_FALSE(CutsceneSdlEventWaiting(CUTSCENE_SKIP_EVENTS));
    auto push = [](Uint32 type, bool repeat = false)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP)
            e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    };
    push(SDL_KEYUP);
    push(SDL_MOUSEBUTTONUP);
    EXPECT_FALSE(CutsceneSdlEventWaiting(CUTSCENE_SKIP_EVENTS)) << "ups do not skip";
    push(SDL_KEYDOWN, true);
    EXPECT_TRUE(CutsceneSdlEventWaiting(CUTSCENE_EVENT_AUTO_KEY));
    EXPECT_FALSE(CutsceneSdlEventWaiting(CUTSCENE_EVENT_KEY_DOWN)) << "a repeat is an auto-key";
    push(SDL_MOUSEBUTTONDOWN);
    push(SDL_USEREVENT);
    CutsceneSdlDiscardEvents(CUTSCENE_EVENT_MOUSE_DOWN | CUTSCENE_EVENT_AUTO_KEY);
    EXPECT_FALSE(CutsceneSdlEventWaiting(CUTSCENE_SKIP_EVENTS));
    EXPECT_TRUE(CutsceneSdlEventWaiting(CUTSCENE_EVENT_KEY_UP | CUTSCENE_EVENT_MOUSE_UP)) << "kept";
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1) << "other events stay";
    CutsceneSdlDiscardEvents(CUTSCENE_ALL_EVENTS);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
} // namespace
