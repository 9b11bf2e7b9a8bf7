// One sound frame with 200 live instances (half following moving units), all 16 voices taken
// and the ambience running, over the hand-driven mixer. Reference: the sound layer's volume and
// pan of 200 positions, the least per-instance work a frame could do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "gamesound/gamesound_context.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "gamesound/sound_voices.h"
#include "host_path.h"
#include "client/units/unit_store.h"
#include "platform/dsound.h"
#include "platform/path.h"
#include "platform/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_options.h"
#include "sound/sound_sample.h"
#include "sound/sound_wave.h"
#include "support/temp_dir.h"
#include "zoq_writer.h"

namespace
{
CUnit sPlayer{};
CUnit sUnits[100]{};
// Screen positions handed out by the context's callback: entries 0 to 99 belong to sUnits, entry
// 100 to sPlayer.
int sX[101], sY[101];

// Builds a 16-bit PCM wave at 22050 Hz: a 44-byte header, then a repeating byte ramp. The size
// counts data bytes, not samples, so 8820 lasts 0.2 s in mono and 0.1 s in stereo.
std::vector<BYTE> sWave(std::size_t bytes, BYTE channels = 1)
{
    const BYTE align = BYTE(2 * channels);
    // Bytes per second: 44100 for mono, 88200 for stereo. Both fit in three bytes, so the header's
    // fourth stays 0.
    const DWORD rate = 22050u * align;
    std::vector<BYTE> v = {'R',
                           'I',
                           'F',
                           'F',
                           0,
                           0,
                           0,
                           0,
                           'W',
                           'A',
                           'V',
                           'E',
                           'f',
                           'm',
                           't',
                           ' ',
                           16,
                           0,
                           0,
                           0,
                           1,
                           0,
                           channels,
                           0,
                           0x22,
                           0x56,
                           0,
                           0,
                           BYTE(rate),
                           BYTE(rate >> 8),
                           BYTE(rate >> 16),
                           0,
                           align,
                           0,
                           16,
                           0,
                           'd',
                           'a',
                           't',
                           'a'};
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE(bytes >> (8 * i)));
    for (std::size_t i = 0; i < bytes; ++i)
        v.push_back(BYTE(i * 7));
    // The RIFF size leaves out its own 8 bytes of tag and length, and is patched in once the full
    // length is known: 44 + 8820 - 8 = 8856.
    const DWORD riff = DWORD(v.size() - 8);
    for (int i = 0; i < 4; ++i)
        v[4 + i] = BYTE(riff >> (8 * i));
    return v;
}

// Writes one row per id, in order, so a row's position equals its id; row 0 is the silent entry.
// Id 301 becomes s301 with st.wav, volume 255, loop 1, falloff 2, priority 101 and tracking 1.
std::string sTable(int count)
{
    std::string t = "Sound\tFilename\tVolume\tLoop\tFalloff\tPriority\tTracking\tBlock 1\tBlock 2\tBlock 3\r\n";
    for (int id = 0; id < count; ++id)
    {
        if (id == 0)
            t += "none\t\t0\t0\t0\t0\t0\t-1\t-1\t-1\r\n";
        else
            t += "s" + std::to_string(id) + (id >= 300 && id < 304 ? "\tst.wav" : "\ts.wav") + "\t255\t1\t2\t" +
                 std::to_string(id % 200) + "\t" + (id % 2 ? "1" : "0") + "\t-1\t-1\t-1\r\n";
    }
    return t;
}

struct World
{
    // Declared first and so destroyed last: both directories outlive the destructor's body, which
    // closes the archive kept in dir.
    TempDir dir, config;
    HZARCHIVE archive = nullptr;
    std::uint32_t gameFrame = 0;

    World()
    {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        SoundMixerSetManual(true);
        MuteSoundAfter(0);
        VrSoundSetManualSampleThread(true);
        VrSoundInit(FALSE, FALSE);
        std::vector<ZoqWriterFile> files(4);
        files[3].name = "DATA\\GLOBAL\\SFX\\st.wav";
        files[3].data = sWave(8820, 2);
        files[0].name = "DATA\\GLOBAL\\EXCEL\\sounds.txt";
        const std::string t = sTable(500);
        files[0].data.assign(t.begin(), t.end());
        files[1].name = "DATA\\GLOBAL\\EXCEL\\soundenviron.txt";
        // The levelSoundEnv callback below returns 1, the town row here: sounds 52 and 53 as
        // ambience, 72 for both events.
        const std::string e = "Handle\tSong\tDay Ambience\tNight Ambience\tDay Event\tNight Event\tEvent Delay\r\n"
                              "none\t0\t0\t0\t0\t0\t0\r\ntown\t0\t52\t53\t72\t72\t50\r\n";
        files[1].data.assign(e.begin(), e.end());
        files[2].name = "DATA\\GLOBAL\\SFX\\s.wav";
        files[2].data = sWave(8820); // 150 rows of it fit the 3 MB budget
        std::vector<BYTE> bytes;
        std::string error;
        if (!ZoqBuildArchive(files, {}, &bytes, &error))
            std::abort();
        const std::string path = dir.file("s.zoq");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        PathCacheFlush();
        ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive);
        GameSoundContext c{};
        c.playerUnit = [] { return &sPlayer; };
        c.unitScreenPos = [](const CUnit* u, int* x, int* y)
        {
            // The unit must be the player or an element of sUnits: the index is the pointer's
            // distance from the array's start, so &sUnits[5] reads entry 5.
            const int i = u == &sPlayer ? 100 : int(u - sUnits);
            *x = sX[i];
            *y = sY[i];
            return 1;
        };
        c.isInGame = [] { return 1; };
        c.playerLevelId = [] { return 1; };
        c.levelSoundEnv = [](std::int32_t) { return 1; };
        c.dayPeriod = [] { return std::uint32_t(1); };
        GameSoundSetContext(&c);
        // Comes after the archive is opened, as both tables live in it, and before the
        // PlayGameSound calls that name their rows.
        SoundLoadTables(0);
        sX[100] = 1000;
        sY[100] = 1000;
        // Odd i gives each of the 100 units one sound; even i plays without a unit. Ids run from
        // 300 to 449, then 300 to 349 come round again. For i = 1, sound 301 follows unit 0 at
        // (587, 853).
        for (int i = 0; i < 200; ++i)
        {
            const int id = 300 + i % 150; // clear of the ambience and event ranges
            if (i % 2)
            {
                sX[i / 2] = 1000 + (i * 37) % 900 - 450;
                sY[i / 2] = 1000 + (i * 53) % 400 - 200;
                PlayGameSound(id | 1, &sUnits[i / 2], 0, 0, 0);
            }
            else
                PlayGameSound(id & ~1, nullptr, 0, 0, 0);
        }
        for (int i = 0; i < 5; ++i)
            SoundFrameUpdate();
        int live = 0, voices = 0;
        for (SoundInstance* s = SoundInstanceListHead(); s; s = s->next)
            ++live;
        for (int v = 0; v < SOUND_VOICE_COUNT; ++v)
            voices += SoundGetVoice(v)->owner != nullptr;
        std::fprintf(stderr, "live instances %d, voices taken %d\n", live, voices);
    }
    ~World()
    {
        // The tables go while the context and the archive are still there; the sound system shuts
        // down after both.
        SoundFreeTables();
        GameSoundSetContext(nullptr);
        ZFileCloseArchive(archive);
        VrSoundShutdown();
        ZRegFreeAll();
    }
};

void BM_SoundFrameUpdate(benchmark::State& state)
{
    // Built anew each time the library calls this function, which it may do repeatedly with
    // growing iteration counts; the constructor puts the units back at their starting places.
    World w;
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        // Each unit steps by -1, 0 or 1, and any three steps in a row add up to 0: unit 0 moves 0,
        // 1, -1. Positions keep changing but do not drift, however long the run.
        for (int i = 0; i < 100; ++i)
            sX[i] += (step + i) % 3 - 1;
        SoundFrameUpdate();
    }
}
BENCHMARK(BM_SoundFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_Reference200VolumePans(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Summing the results and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the calls.
        int sum = 0;
        for (int i = 0; i < 200; ++i)
        {
            int v, p;
            VrSoundPosToVolumePan(float(i % 40) * 0.1f, float(i % 17) * 0.1f, 2.0f, &v, &p);
            sum += v + p;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Reference200VolumePans)->Unit(benchmark::kMicrosecond);
} // namespace
