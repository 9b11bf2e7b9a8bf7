// Shared pieces of the sound tests: WAV images built field by field, a device
// opened over the hand-driven mixer with the sample thread stepped by hand,
// and archives of WAV files for the streamed voices.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "host_path.h"
#include "platform/clock.h"
#include "platform/dsound.h"
#include "platform/path.h"
#include "platform/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_sample.h"
#include "support/temp_dir.h"
#include "zoq_writer.h"

struct WaveSpec
{
    WORD channels = 1;
    DWORD rate = 22050;
    WORD bits = 16;
    DWORD fmtBytes = 16;    // 18 and 40 are the extended layouts
    bool listFirst = false; // a "LIST" chunk of odd size, with its pad byte, before "fmt "
};

inline void sPut32(std::vector<BYTE>& v, DWORD x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE(x >> (8 * i)));
}
inline void sPut16(std::vector<BYTE>& v, WORD x)
{
    v.push_back(BYTE(x));
    v.push_back(BYTE(x >> 8));
}
inline void sPutId(std::vector<BYTE>& v, const char* id) { v.insert(v.end(), id, id + 4); }

inline std::vector<BYTE> MakeWave(const std::vector<BYTE>& samples, const WaveSpec& spec = {})
{
    std::vector<BYTE> v;
    sPutId(v, "RIFF");
    sPut32(v, 0);
    sPutId(v, "WAVE");
    if (spec.listFirst)
    {
        sPutId(v, "LIST");
        sPut32(v, 5);
        sPutId(v, "INFO");
        v.push_back('x');
        v.push_back(0); // pad
    }
    sPutId(v, "fmt ");
    sPut32(v, spec.fmtBytes);
    sPut16(v, spec.fmtBytes == 40 ? 0xFFFE : 1);
    sPut16(v, spec.channels);
    sPut32(v, spec.rate);
    sPut32(v, spec.rate * spec.channels * spec.bits / 8);
    sPut16(v, WORD(spec.channels * spec.bits / 8));
    sPut16(v, spec.bits);
    for (DWORD i = 16; i < spec.fmtBytes; ++i)
        v.push_back(i == 16 ? BYTE(spec.fmtBytes - 18) : 0);
    sPutId(v, "data");
    sPut32(v, DWORD(samples.size()));
    v.insert(v.end(), samples.begin(), samples.end());
    const DWORD riff = DWORD(v.size() - 8);
    std::memcpy(&v[4], &riff, 4);
    return v;
}

// Distinct 16-bit values, so a shifted or repeated stretch shows.
inline std::vector<BYTE> MakeSamples(std::size_t bytes, unsigned seed)
{
    std::vector<BYTE> v(bytes);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < bytes; ++i)
    {
        x = x * 1103515245u + 12345u;
        v[i] = BYTE(x >> 16);
    }
    return v;
}

// The device over the hand-driven mixer, preferences in a folder of the test's own.
class SoundDeviceTest : public testing::Test
{
  protected:
    static void SetUpTestSuite() { SoundMixerSetManual(true); }
    void SetUp() override
    {
        oldConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        ZRegFreeAll();
        MuteSoundAfter(0);
        VrSoundSetManualSampleThread(true);
        VrSoundInit(FALSE, FALSE);
        ASSERT_TRUE(VrSoundIsAvailable());
    }
    void TearDown() override
    {
        VrSoundShutdown();
        for (HZARCHIVE a : archives_)
            ZFileCloseArchive(a);
        ZRegFreeAll();
        if (oldConfig_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    }

    // The mixer's output, 44100 Hz stereo.
    static std::vector<std::int16_t> Render(DWORD frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        SoundMixerRender(out.data(), frames);
        return out;
    }

    void OpenArchive(const std::vector<ZoqWriterFile>& files)
    {
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(ZoqBuildArchive(files, {}, &bytes, &error)) << error;
        const std::string path = dir_.file("a" + std::to_string(archives_.size()) + ".zoq");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        PathCacheFlush();
        HZARCHIVE a = nullptr;
        ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &a));
        archives_.push_back(a);
    }

    TempDir dir_;
    TempDir config_;
    std::string oldConfig_;
    std::vector<HZARCHIVE> archives_;
};

inline ZoqWriterFile WaveEntry(std::string name, std::vector<BYTE> image)
{
    ZoqWriterFile f;
    f.name = std::move(name);
    f.data = std::move(image);
    return f;
}
