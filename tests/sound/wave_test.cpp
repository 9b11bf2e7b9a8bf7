// The WAV reader over every layout it accepts and the damage it refuses, with
// files written by Python's wave module and by ffmpeg as independent writers;
// the level and position curves against their published values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "sound/sound_wave.h"
#include "sound_fixture.h"
#include "support/python_oracle.h"

namespace
{
// The size goes in as the length of the whole image and comes back as the byte count of the sample
// data. The returned pointer lies inside the image, so the vector must outlive it.
const BYTE* sParse(const std::vector<BYTE>& image, DWORD* size, WAVEFORMATEX* format)
{
    *size = DWORD(image.size());
    return VrSoundParseWave(image.data(), size, format);
}

std::vector<BYTE> sSlurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SoundWave, AcceptedLayouts)
{
    // 1001 is odd, so it is no whole number of 16-bit frames: the reader has to report the chunk's
    // own size, not one rounded to a frame.
    const std::vector<BYTE> samples = MakeSamples(1001, 1);
    struct Case
    {
        const char* what;
        WaveSpec spec;
    };
    const Case cases[] = {
        {"mono 16-bit", {1, 22050, 16, 16, false}},
        {"stereo 16-bit", {2, 22050, 16, 16, false}},
        {"mono 8-bit at 11025 Hz", {1, 11025, 8, 16, false}},
        {"format of 18 bytes", {2, 44100, 16, 18, false}},
        {"extensible format of 40 bytes", {2, 22050, 16, 40, false}},
        {"odd LIST chunk first", {1, 22050, 16, 16, true}},
    };
    for (const Case& c : cases)
    {
        const std::vector<BYTE> image = MakeWave(samples, c.spec);
        DWORD size = 0;
        WAVEFORMATEX f{};
        const BYTE* data = sParse(image, &size, &f);
        ASSERT_NE(data, nullptr) << c.what;
        EXPECT_EQ(size, samples.size()) << c.what;
        EXPECT_EQ(0, std::memcmp(data, samples.data(), samples.size())) << c.what;
        EXPECT_EQ(f.nChannels, c.spec.channels) << c.what;
        EXPECT_EQ(f.nSamplesPerSec, c.spec.rate) << c.what;
        EXPECT_EQ(f.wBitsPerSample, c.spec.bits) << c.what;
        // The 40-byte layout carries 22 in its extension size (40 - 18), yet the result must be 0:
        // the reader hands out a plain format.
        EXPECT_EQ(f.cbSize, 0) << c.what;
    }
}

TEST(SoundWave, DamagedImagesAreRefused)
{
    const std::vector<BYTE> good = MakeWave(MakeSamples(100, 2));
    auto with = [&](std::size_t at, const char* bytes, std::size_t n)
    {
        std::vector<BYTE> v = good;
        std::memcpy(&v[at], bytes, n);
        return v;
    };
    // The buffer is static so the pointer outlives the call, and each call overwrites it. The
    // table can still use several values because with() copies the four bytes before the next
    // entry is evaluated.
    auto size32 = [](DWORD x)
    {
        static char b[4];
        std::memcpy(b, &x, 4);
        return b;
    };
    // good: RIFF(0) size(4) WAVE(8) "fmt "(12) 16(16) fields(20..35) "data"(36) size(40) data(44)
    struct Case
    {
        const char* what;
        std::vector<BYTE> image;
    };
    std::vector<BYTE> shortImage(good.begin(), good.begin() + 31);
    // The good image is 44 + 100 = 144 bytes, so a data size of 101 is one too many. Adding 44 to
    // 0xFFFFFFF0 in 32 bits wraps to 28, which a bounds check by plain addition would accept.
    // Renaming "data" to "date" leaves a well-formed unknown chunk that ends exactly at the file's
    // end.
    const Case cases[] = {
        {"31 bytes", shortImage},
        {"not RIFF", with(0, "RIFX", 4)},
        {"not WAVE", with(8, "AVI ", 4)},
        {"no fmt chunk", with(12, "junk", 4)},
        {"fmt shorter than 16", with(16, size32(14), 4)},
        {"fmt longer than the file", with(16, size32(1000), 4)},
        {"no data chunk", with(36, "date", 4)},
        {"data longer than the file", with(40, size32(101), 4)},
        {"huge data size", with(40, size32(0xFFFFFFF0u), 4)},
        {"cut inside the data", std::vector<BYTE>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases)
    {
        DWORD size = 0;
        WAVEFORMATEX f{};
        EXPECT_EQ(sParse(c.image, &size, &f), nullptr) << c.what;
    }
    DWORD size = 10;
    EXPECT_EQ(VrSoundParseWave(nullptr, &size, nullptr), nullptr);
}

// Python's wave module writes the file and reads its frames back; we must find the same bytes.
TEST(SoundWave, MatchesPythonWave)
{
    TempDir dir;
    const std::string path = dir.file("p.wav");
    bool ok = false;
    // 4000 bytes make 1000 frames of two 16-bit channels, so readframes(1000) returns everything
    // written.
    const std::string out =
        RunPython("import wave\n"
                  "w = wave.open('" +
                      path +
                      "', 'wb')\n"
                      "w.setnchannels(2); w.setsampwidth(2); w.setframerate(22050)\n"
                      "w.writeframes(bytes((i * 7) & 255 for i in range(4000)))\n"
                      "w.close()\n"
                      "r = wave.open('" +
                      path +
                      "', 'rb')\n"
                      "print(r.getnchannels(), r.getframerate(), r.getsampwidth(), r.readframes(1000).hex())\n",
                  &ok);
    ASSERT_TRUE(ok) << "python3 is needed for this test";
    const std::vector<BYTE> image = sSlurp(path);
    DWORD size = 0;
    WAVEFORMATEX f{};
    const BYTE* data = sParse(image, &size, &f);
    ASSERT_NE(data, nullptr);
    char hex[3];
    std::string ours;
    for (DWORD i = 0; i < size; ++i)
    {
        std::snprintf(hex, sizeof hex, "%02x", data[i]);
        ours += hex;
    }
    EXPECT_EQ("2 22050 2 " + ours + "\n", out);
}

// ffmpeg writes a LIST chunk after "fmt "; the reader skips it.
TEST(SoundWave, ReadsAnFfmpegFile)
{
    TempDir dir;
    const std::string path = dir.file("f.wav");
    const std::string cmd = "ffmpeg -loglevel error -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.1 "
                            "-ac 1 -c:a pcm_s16le -y '" +
                            path + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "ffmpeg cannot make a WAV file here";
    const std::vector<BYTE> image = sSlurp(path);
    DWORD size = 0;
    WAVEFORMATEX f{};
    const BYTE* data = sParse(image, &size, &f);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.nChannels, 1);
    // 0.1 s at 22050 Hz is 2205 samples of two bytes.
    EXPECT_EQ(size, 2205u * 2);
    EXPECT_EQ(data + size, image.data() + image.size());
}

TEST(SoundCurves, LevelsPansAndPositions)
{
    // The expected values fit 2000 * log10(level / 255): 128 gives -598.66, which the cast cuts to
    // -598. The tiny level would give about -13415 and stops at the floor of -10000.
    EXPECT_EQ(int(VrSoundLevelToHundredthsDb(0, 255, 128)), -598);
    EXPECT_EQ(VrSoundLevelToHundredthsDb(0, 255, 0.00005f), -10000.0f);
    EXPECT_EQ(VrSoundLevelToHundredthsDb(0, 255, 255), 0.0f);
    EXPECT_EQ(int(VrSoundLevelToHundredthsDb(0, 255, 1)), -4813);
    // Every halving of the level is 6 dB less.
    EXPECT_NEAR(VrSoundLevelToHundredthsDb(0, 255, 64) - VrSoundLevelToHundredthsDb(0, 255, 128), -602.06, 0.1);

    struct Pos
    {
        float x, y, z;
        int volume, pan;
    };
    // The volumes fit 510 / distance, cut to an integer and held within 5..255: distance 3 gives
    // 170, 4 gives 127, 100 gives 5, and 5000 stays at 5. Pan follows x alone here, 128 being the
    // centre, with x = 3 and -3 already at the ends.
    const Pos positions[] = {
        {0, 0, 0, 255, 128},  {3, 0, 0, 170, 255}, {0, 4, 0, 127, 128}, {0, 100, 0, 5, 128},
        {0, 0, 5000, 5, 128}, {-3, 0, 0, 170, 0},  {1, 0, 0, 255, 229},
    };
    for (const Pos& p : positions)
    {
        // -1 lies outside both ranges, so an output left unwritten fails the check.
        int volume = -1, pan = -1;
        VrSoundPosToVolumePan(p.x, p.y, p.z, &volume, &pan);
        EXPECT_EQ(volume, p.volume) << p.x << "," << p.y << "," << p.z;
        EXPECT_EQ(pan, p.pan) << p.x << "," << p.y << "," << p.z;
    }
    int volume = -1, pan = -1;
    // Comparisons with NaN are false, so it can slip through ordinary clamping; the expected
    // result is silence at the centre.
    VrSoundPosToVolumePan(NAN, 0, 0, &volume, &pan);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(pan, 128);

    WAVEFORMATEX f{};
    // Two channels of 16 bits make a 4-byte block, and 88200 / 4 gives 22050 blocks a second.
    VrSoundMakeFormat(&f, 2);
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.nBlockAlign, 4);
    EXPECT_EQ(f.wBitsPerSample, 16);
}
} // namespace
