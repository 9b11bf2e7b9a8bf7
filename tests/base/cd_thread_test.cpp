// The CD thread: the order in which queued requests are chosen, queued and
// overlapped reads served on the thread, cancelling and raising priorities, and
// WAV files from our archive writer streamed into looping sound buffers, with
// what the hand-driven mixer hands the device compared to the file's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/archive/archive.h"
#include "base/archive/archive_internal.h"
#include "base/cd_thread/cd_thread.h"
#include "base/cd_thread/cd_thread_internal.h"
#include "base/zelko.h"
#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/path.h"
#include "platform/sound_channel.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "support/temp_dir.h"
#include "host_path.h"
#include "zoq_writer.h"

namespace
{
// --- choosing, over requests made by hand ---

struct FakeQueue
{
    ZArchiveRecord archives[2]{};
    ZFileRecord files[2]{};
    std::vector<ZCdRequest> requests;
    AUDIOSTREAM* streamMark = reinterpret_cast<AUDIOSTREAM*>(std::uintptr_t(8));

    FakeQueue()
    {
        for (int i = 0; i < 2; ++i)
        {
            archives[i].sectorSize = 4096;
            files[i].archive = &archives[i];
        }
        requests.reserve(16);
    }
    // deadline is relative to now = 10000; archive -1 is a loose file.
    void add(LONG dueIn, LONG priority, DWORD seekKey = 0, int archive = 0, std::uintptr_t key = 0,
             bool stream = false)
    {
        ZCdRequest r{};
        r.deadline = DWORD(10000 + dueIn);
        r.priority = priority;
        r.seekKey = seekKey;
        r.file = &files[archive];
        r.key = reinterpret_cast<const void*>(key);
        r.stream = stream ? streamMark : nullptr;
        requests.push_back(r);
    }
    // Links the requests in order and returns the index chosen (-1 none).
    int choose(DWORD lastSeekKey = 0, int lastArchive = 0, bool seekOrdering = true, ZCdClass* cls = nullptr)
    {
        for (std::size_t i = 0; i < requests.size(); ++i)
        {
            requests[i].prev = i ? &requests[i - 1] : nullptr;
            requests[i].next = i + 1 < requests.size() ? &requests[i + 1] : nullptr;
        }
        ZCdChoiceContext context{10000, lastSeekKey, &archives[lastArchive], seekOrdering};
        ZCdRequest* r = ZFileCdChooseRequest(requests.empty() ? nullptr : &requests[0], context, cls);
        return r ? int(r - &requests[0]) : -1;
    }
};

TEST(CdThreadChoice, UrgencyClassesAndRuns)
{
    struct Case
    {
        const char* what;
        void (*fill)(FakeQueue&);
        int want;
        ZCdClass cls;
    };
    const std::vector<Case> cases =
        {
            {"empty queue", [](FakeQueue&) {}, -1, ZCD_CLASS_NONE},
            {"chunks of one read go in order even when a later one is due first",
             [](FakeQueue& q)
             {
        q.add(3000, 0, 0, 0, 0x100);
        q.add(2000, 0, 0, 0, 0x100);
        q.add(-50, 0, 0, 0, 0x100);
             },
             0, ZCD_CLASS_D},
            {"a stream due in 500 ms beats priority 1",
             [](FakeQueue& q)
             {
        q.add(0, 1);
        q.add(500, -2, 0, 0, 0, true);
             },
             1, ZCD_CLASS_A},
                            {"priority 1 beats priority 0 due in 500 ms",
                             [](FakeQueue& q)
                             {
        q.add(500, 0);
        q.add(5000, 1);
                             },
                             1, ZCD_CLASS_B},
        {"a stream due in 2 s is no longer urgent",
         [](FakeQueue& q)
         {
        q.add(2000, -2, 0, 0, 0, true);
        q.add(900, 0);
         },
         1, ZCD_CLASS_C},
        {"among urgent ones the earliest deadline, overdue counted as negative",
         [](FakeQueue& q)
         {
        q.add(100, 0);
        q.add(-200, 0);
        q.add(50, 0);
         },
         1, ZCD_CLASS_C},
        {"class D: the highest priority",
         [](FakeQueue& q)
         {
        q.add(5000, -2);
        q.add(9000, 0);
         },
         1, ZCD_CLASS_D},
        {"equal priorities and distances: the earlier deadline, ties to the earlier request",
         [](FakeQueue& q)
         {
        q.add(7000, 0, 10000);
        q.add(6000, 0, 10000);
        q.add(6000, 0, 10000);
         },
         1, ZCD_CLASS_D},
        };
    for (const Case& c : cases)
    {
        FakeQueue q;
        c.fill(q);
        ZCdClass cls = ZCD_CLASS_A;
        EXPECT_EQ(q.choose(0, 0, true, &cls), c.want) << c.what;
        EXPECT_EQ(cls, c.cls) << c.what;
    }
}

TEST(CdThreadChoice, SeekOrdering)
{
    // The head was last at seek key 100000 in archive 0 (4096-byte sectors).
    FakeQueue q;
    q.add(5000, 0, 900000); // far above
    q.add(5000, 0, 10, 1);  // another archive
    q.add(5000, 0, 100100); // just above
    EXPECT_EQ(q.choose(100000, 0), 2);
    q.requests.erase(q.requests.begin() + 2);
    EXPECT_EQ(q.choose(100000, 0), 0) << "another archive comes after every request of the last one";
    EXPECT_EQ(q.choose(100000, 0, false), 0) << "without seek ordering the earlier of equals";

    ZCdChoiceContext context{10000, 100000, &q.archives[0], true};
    ZCdRequest r{};
    r.file = &q.files[0];
    r.seekKey = 100000 - 4000; // just behind the head: near
    EXPECT_EQ(ZFileCdSeekDistance(&r, context), 96u);
    r.seekKey = 1000; // further behind: far
    EXPECT_EQ(ZFileCdSeekDistance(&r, context), 1000u + ZFILE_CD_FAR_BEHIND);
    r.file = &q.files[1];
    EXPECT_EQ(ZFileCdSeekDistance(&r, context), ZFILE_CD_OTHER_ARCHIVE);
    context.lastSeekKey = 100; // back would be negative: measured from 0
    r.file = &q.files[0];
    r.seekKey = 50;
    EXPECT_EQ(ZFileCdSeekDistance(&r, context), 50u);
}

// --- the thread over real archives ---

std::vector<BYTE> sBytes(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<BYTE> data(size);
    for (auto& b : data)
        b = BYTE(gen());
    return data;
}

void sWriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    PathCacheFlush();
}

void sPut32(std::vector<BYTE>& v, DWORD x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE(x >> (8 * i)));
}
void sPut16(std::vector<BYTE>& v, WORD x)
{
    v.push_back(BYTE(x));
    v.push_back(BYTE(x >> 8));
}
void sPutId(std::vector<BYTE>& v, const char* id) { v.insert(v.end(), id, id + 4); }

struct WaveSpec
{
    WORD channels = 2;
    WORD bits = 16;
    DWORD rate = 44100;
    DWORD byteRate = 0; // 0: computed
    DWORD fmtSize = 16;
    bool extraChunk = true; // an odd-sized chunk before "fmt ", padded as RIFF says
};

std::vector<BYTE> sWave(const std::vector<BYTE>& samples, const WaveSpec& w = {})
{
    std::vector<BYTE> v;
    sPutId(v, "RIFF");
    sPut32(v, 0);
    sPutId(v, "WAVE");
    if (w.extraChunk)
    {
        sPutId(v, "LIST");
        sPut32(v, 3);
        v.insert(v.end(), {'a', 'b', 'c', 0});
    }
    sPutId(v, "fmt ");
    sPut32(v, w.fmtSize);
    const WORD align = WORD(w.channels * w.bits / 8);
    sPut16(v, 1);
    sPut16(v, w.channels);
    sPut32(v, w.rate);
    sPut32(v, w.byteRate ? w.byteRate : w.rate * align);
    sPut16(v, align);
    sPut16(v, w.bits);
    for (DWORD i = 16; i < w.fmtSize; ++i)
        v.push_back(0);
    sPutId(v, "data");
    sPut32(v, DWORD(samples.size()));
    v.insert(v.end(), samples.begin(), samples.end());
    const DWORD riff = DWORD(v.size() - 8);
    std::memcpy(&v[4], &riff, 4);
    return v;
}

class CdThreadTest : public testing::Test
{
  protected:
    static void SetUpTestSuite() { SoundMixerSetManual(true); }
    static void TearDownTestSuite() { SoundMixerSetManual(false); }
    void SetUp() override
    {
        std::uint32_t chunk = kChunk;
        ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &chunk, 4);
    }
    void TearDown() override
    {
        std::uint32_t chunk = ZELKO_DEFAULT_STREAM_CHUNK;
        ZelkoSetOption(ZELKO_OPTION_STREAM_CHUNK, &chunk, 4);
        ZFileStopCdThread();
        for (HZFILE f : files)
            ZFileCloseFile(f);
        for (HZARCHIVE a : archives)
            ZFileCloseArchive(a);
        if (device)
            device->Release();
        ZFileSetCdReadRate(0);
        ZFileSetCdBlockSize(ZFILE_CD_DEFAULT_BLOCK_SIZE);
        EXPECT_EQ(ZFileState().files, nullptr) << "a test left a file open";
    }

    HZARCHIVE Open(const std::vector<ZoqWriterFile>& content, DWORD flags, const char* name = "a.zoq",
                   bool attributes = false)
    {
        ZoqWriterOptions options;
        options.attributes = attributes;
        std::vector<BYTE> bytes;
        std::string error;
        EXPECT_TRUE(ZoqBuildArchive(content, options, &bytes, &error)) << error;
        return OpenBytes(bytes, flags, name);
    }

    HZARCHIVE OpenBytes(const std::vector<BYTE>& bytes, DWORD flags, const char* name)
    {
        const std::string path = dir.file(name);
        sWriteFile(path, bytes);
        HZARCHIVE archive = nullptr;
        EXPECT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, flags, &archive))
            << std::hex << GetLastError();
        if (archive)
            archives.push_back(archive);
        return archive;
    }

    HZFILE OpenFile(const char* name)
    {
        HZFILE f = nullptr;
        EXPECT_TRUE(ZFileOpenFile(name, &f)) << name;
        if (f)
            files.push_back(f);
        return f;
    }

    void StartSound()
    {
        MuteSoundAfter(0);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        ASSERT_TRUE(ZFileSetDirectSound(device));
    }

    static std::vector<BYTE> Render(DWORD frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        SoundMixerRender(out.data(), frames);
        std::vector<BYTE> bytes(out.size() * 2);
        std::memcpy(bytes.data(), out.data(), bytes.size());
        return bytes;
    }

    // Waits for the stream to reach a state and to have written at least that many bytes.
    static bool WaitFor(HZFILE f, DWORD state, DWORD written, DWORD timeoutMs = 5000)
    {
        const DWORD start = GetTickCount();
        for (;;)
        {
            DWORD s = 0, w = 0;
            if (ZFileCdStreamInfo(f, &s, &w) && s >= state && w >= written)
                return true;
            if (GetTickCount() - start > timeoutMs)
                return false;
            Sleep(2);
        }
    }

    static constexpr DWORD kChunk = 16384;
    TempDir dir;
    std::vector<HZARCHIVE> archives;
    std::vector<HZFILE> files;
    IDirectSound* device = nullptr;
};

ZoqWriterFile sEntry(std::string name, std::vector<BYTE> data)
{
    ZoqWriterFile f;
    f.name = std::move(name);
    f.data = std::move(data);
    return f;
}

// A queued archive is read on the thread, in 1 MiB requests, while the loader holds the unit's lock.
TEST_F(CdThreadTest, QueuedArchiveReadsOnTheThread)
{
    const std::vector<BYTE> big = sBytes(2 * 1048576 + 12345, 1);
    const std::vector<BYTE> small = sBytes(100, 2);
    HZARCHIVE a = Open({sEntry("big.bin", big), sEntry("small.bin", small)}, ZFILE_ARCHIVE_QUEUED, "a.zoq", true);
    ASSERT_NE(a, nullptr);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(ZFileLoadFileEx(a, "big.bin", &data, &size, 0, 0, nullptr)) << std::hex << GetLastError();
    ASSERT_EQ(size, big.size());
    EXPECT_EQ(std::memcmp(data, big.data(), size), 0);
    ZFileUnloadFile(data);

    // Small reads through the read-ahead buffer, also served by the thread.
    HZFILE f = OpenFile("small.bin");
    std::vector<BYTE> got;
    for (int i = 0; i < 10; ++i)
    {
        BYTE piece[10];
        DWORD n = 0;
        ASSERT_TRUE(ZFileReadFile(f, piece, 10, &n, nullptr));
        got.insert(got.end(), piece, piece + n);
    }
    EXPECT_EQ(got, small);
    BYTE past[4];
    DWORD n = 7;
    EXPECT_FALSE(ZFileReadFile(f, past, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_HANDLE_EOF);
    EXPECT_EQ(n, 0u);
}

// Damage that the thread finds fails the waiting caller's read, as a direct read would.
TEST_F(CdThreadTest, DamageFoundOnTheThreadFailsTheRead)
{
    std::vector<BYTE> bytes;
    std::string error;
    const std::vector<ZoqWriterFile> content = {sEntry("z", std::vector<BYTE>(10000, BYTE(7)))};
    ASSERT_TRUE(ZoqBuildArchive(content, {}, &bytes, &error)) << error;
    bytes[32 + 4 * 4 + 20] ^= 0xFF; // inside the first compressed sector
    HZARCHIVE a = OpenBytes(bytes, ZFILE_ARCHIVE_QUEUED, "z.zoq");
    ASSERT_NE(a, nullptr);
    void* data = nullptr;
    DWORD size = 0;
    EXPECT_FALSE(ZFileLoadFileEx(a, "z", &data, &size, 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_CORRUPT);
    EXPECT_EQ(data, nullptr);
}

struct CompletionProbe
{
    ZFILECOMPLETION header;
    std::atomic<int> calls{0};
    std::atomic<bool> entered{false}; // the thread is inside the callback
    void* key = nullptr;
    DWORD size = 0;
    HANDLE release = 0; // when set, the callback holds the thread until it is signalled
};

void sProbe(void* key, DWORD size, ZFILECOMPLETION* record)
{
    auto* p = reinterpret_cast<CompletionProbe*>(record);
    p->key = key;
    p->size = size;
    p->entered = true;
    if (p->release)
        WaitForSingleObject(p->release, INFINITE);
    p->calls++;
}

// An overlapped read of a loose file is served on the thread: its event is signalled and its completion
// sees the caller's buffer and the bytes read.
TEST_F(CdThreadTest, OverlappedLooseReadWithCompletion)
{
    const std::vector<BYTE> bytes = sBytes(300000, 3);
    sWriteFile(dir.file("loose.bin"), bytes);
    ZFileSetBasePath(ZoqWinPath(dir.path().string()).c_str());
    HZFILE f = OpenFile("loose.bin");
    ASSERT_NE(f, nullptr);
    std::vector<BYTE> out(200000);
    CompletionProbe probe;
    probe.header.function = sProbe;
    ZFILEOVERLAPPED o{};
    o.offset = 50000;
    o.event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(ZFileReadFileEx(f, out.data(), DWORD(out.size()), nullptr, &o, 0, &probe.header));
    ASSERT_EQ(WaitForSingleObject(o.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.calls.load(), 1);
    EXPECT_EQ(probe.key, out.data());
    EXPECT_EQ(probe.size, out.size());
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 50000, out.size()), 0);
    CloseHandle(o.event);
    ZFileSetBasePath("");
}

// While the thread is held in one completion, a waiting reader's requests are cancelled: its event is
// signalled and it sees fewer bytes. Paced background reads wait until their priority is raised.
TEST_F(CdThreadTest, CancelAndRaisePriority)
{
    const std::vector<BYTE> big = sBytes(3 * 1048576, 4);
    const std::vector<BYTE> other = sBytes(100000, 5);
    HZARCHIVE a = Open({sEntry("big.bin", big), sEntry("other.bin", other)}, ZFILE_ARCHIVE_QUEUED);
    ASSERT_NE(a, nullptr);
    HZFILE holder = OpenFile("other.bin");
    HZFILE f = OpenFile("big.bin");

    CompletionProbe probe;
    probe.header.function = sProbe;
    probe.release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<BYTE> first(1000);
    ZFILEOVERLAPPED o{};
    o.event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(ZFileReadFileEx(holder, first.data(), 1000, nullptr, &o, 1, &probe.header));
    // The thread must be held inside that completion before the reader queues anything.
    for (DWORD wait = GetTickCount(); !probe.entered && GetTickCount() - wait < 5000;)
        Sleep(1);
    ASSERT_TRUE(probe.entered);

    std::vector<BYTE> out(big.size());
    std::atomic<bool> done{false};
    BOOL ok = TRUE;
    DWORD got = 12345, error = 0;
    std::thread reader(
        [&]
        {
        ok = ZFileReadFile(f, out.data(), DWORD(out.size()), &got, nullptr);
        error = GetLastError();
        done = true;
    });
    // The reader's requests are queued behind the held completion; cancel them once they are there.
    const DWORD start = GetTickCount();
    while (!ZFileCancelCdRequest(out.data()) && GetTickCount() - start < 5000)
        Sleep(1);
    SetEvent(probe.release);
    reader.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ZFILE_ERROR_HANDLE_EOF);
    EXPECT_EQ(got, 0u) << "nothing was read before the cancel";
    EXPECT_FALSE(ZFileCancelCdRequest(out.data())) << "nothing left under the key";
    SetLastError(0);
    EXPECT_FALSE(ZFileCancelCdRequest(nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(WaitForSingleObject(o.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(std::memcmp(first.data(), other.data(), 1000), 0);

    // A read rate far below the block size makes priority-0 work wait; raising it serves the read whole.
    ASSERT_TRUE(ZFileSetCdBlockSize(32768));
    ZFileSetCdReadRate(1);
    std::vector<BYTE> paced(other.size());
    ResetEvent(o.event);
    o.offset = 0;
    ASSERT_TRUE(ZFileReadFileEx(holder, paced.data(), DWORD(paced.size()), nullptr, &o, 0, nullptr));
    EXPECT_EQ(WaitForSingleObject(o.event, 400), DWORD(WAIT_TIMEOUT));
    ASSERT_TRUE(ZFileSetCdRequestPriority(paced.data(), 1));
    ASSERT_EQ(WaitForSingleObject(o.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(paced, other);

    // A cancelled overlapped read still signals its event.
    ResetEvent(o.event);
    ASSERT_TRUE(ZFileReadFileEx(holder, paced.data(), DWORD(paced.size()), nullptr, &o, 0, nullptr));
    EXPECT_TRUE(ZFileCancelCdRequest(paced.data()));
    EXPECT_EQ(WaitForSingleObject(o.event, 5000), WAIT_OBJECT_0);

    // Stopping the thread's work finishes a paced read at once.
    ResetEvent(o.event);
    std::fill(paced.begin(), paced.end(), BYTE(0));
    ASSERT_TRUE(ZFileReadFileEx(holder, paced.data(), DWORD(paced.size()), nullptr, &o, 0, nullptr));
    EXPECT_TRUE(ZFileStopCdThread());
    // The event follows the request's end by a moment.
    EXPECT_EQ(WaitForSingleObject(o.event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(paced, other);
    EXPECT_FALSE(ZFileSetCdBlockSize(3000));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    CloseHandle(o.event);
    CloseHandle(probe.release);
}

// --- streams ---

// Data longer than the buffer streams through it chunk by chunk: the device gets exactly the samples, then
// silence, and the stream ends with its position at the data size.
TEST_F(CdThreadTest, StreamReachesTheDeviceUnchanged)
{
    StartSound();
    const std::vector<BYTE> samples = sBytes(5 * kChunk + 1000, 6);
    HZARCHIVE a = Open({sEntry("music\\song.wav", sWave(samples))}, 0);
    ASSERT_NE(a, nullptr);
    HZFILE f = OpenFile("music\\song.wav");
    ASSERT_TRUE(ZFileStreamWave(f, 4 * kChunk - 100, 0, 0, 0, 0, nullptr)) << std::hex << GetLastError();
    DWORD position = 7, length = 0;
    EXPECT_TRUE(ZFileGetStreamPosition(f, &position, &length));
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(length, samples.size());

    // The device takes the buffer a block at a time, faster than real time here: at each block the test
    // waits until the thread has refilled the block just played.
    const DWORD block = DSOUND_CHUNK_FRAMES * 4;
    const DWORD bufferSize = 4 * kChunk;
    const DWORD step = 1024;
    std::vector<BYTE> heard;
    while (heard.size() < samples.size() + 2000)
    {
        const DWORD at = DWORD(heard.size());
        if (at % block == 0)
        {
            ASSERT_TRUE(WaitFor(f, 2, std::min<DWORD>(at + bufferSize, DWORD(samples.size()))))
                << "stalled at " << at;
        }
        std::vector<BYTE> piece = Render(step);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin())) << "the device got other bytes";
    EXPECT_TRUE(std::all_of(heard.begin() + samples.size(), heard.begin() + samples.size() + 2000,
                            [](BYTE b) {
        return b == 0;
    })) << "silence after the data";

    // Rendering on, the stream hears its last data and ends.
    const DWORD start = GetTickCount();
    DWORD state = 0, written = 0;
    while (ZFileCdStreamInfo(f, &state, &written) && state != 4 && GetTickCount() - start < 5000)
    {
        Render(step);
        Sleep(1);
    }
    EXPECT_EQ(state, 4u);
    EXPECT_FALSE(ZFileGetStreamPosition(f, &position, &length));
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_NO_STREAM);
    EXPECT_EQ(position, samples.size());
    EXPECT_TRUE(ZFileStopFileStreams(f));
    EXPECT_FALSE(ZFileGetStreamPosition(f, &position, &length));
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(length, 0u);
}

// Data shorter than one chunk plays after its only request; the rest of the chunk is silence. 8-bit data
// is silent at 128.
TEST_F(CdThreadTest, ShortStreamPlaysAfterItsOnlyRequest)
{
    StartSound();
    const std::vector<BYTE> samples = sBytes(3000, 7);
    WaveSpec spec;
    spec.channels = 1;
    spec.bits = 8;
    spec.rate = 22050;
    spec.extraChunk = false;
    HZARCHIVE a = Open({sEntry("short.wav", sWave(samples, spec))}, 0);
    ASSERT_NE(a, nullptr);
    HZFILE f = OpenFile("short.wav");
    WAVEFORMATEX format{1, 1, 22050, 22050, 1, 8, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 2 * kChunk, 0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    ASSERT_TRUE(ZFileStreamWave(f, 1, 0, 0, 0, 0, buffer));
    ASSERT_TRUE(WaitFor(f, 2, kChunk));
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING));
    void* p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(buffer->Lock(0, kChunk, &p, &n, nullptr, nullptr, 0), DS_OK);
    ASSERT_EQ(n, kChunk);
    const BYTE* data = static_cast<const BYTE*>(p);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), data));
    EXPECT_TRUE(std::all_of(data + samples.size(), data + kChunk, [](BYTE b) { return b == 128; }));
    buffer->Unlock(p, n, nullptr, 0);
    // The caller's buffer outlives the stream.
    ZFileStopFileStreams(f);
    buffer->Release();
}

// A looping stream rewinds when its last data is queued, keeps the buffer in play order, and never ends.
TEST_F(CdThreadTest, LoopingStreamRewinds)
{
    StartSound();
    const std::vector<BYTE> samples = sBytes(3 * kChunk, 8);
    HZARCHIVE a = Open({sEntry("loop.wav", sWave(samples))}, 0);
    ASSERT_NE(a, nullptr);
    HZFILE f = OpenFile("loop.wav");
    ASSERT_TRUE(ZFileStreamWave(f, 4 * kChunk, ZFILE_STREAM_LOOP, 0, ZFILE_STREAM_KEEP_LEVEL, 0, nullptr));
    // After the rewind the first chunk of the data fills the buffer's fourth chunk.
    const DWORD start = GetTickCount();
    DWORD state = 0, written = 0;
    while (ZFileCdStreamInfo(f, &state, &written) && (state != 2 || written != kChunk) &&
           GetTickCount() - start < 5000)
        Sleep(1);
    ASSERT_EQ(state, 2u);
    ASSERT_EQ(written, kChunk);
    std::vector<BYTE> heard = Render(4 * kChunk / 4);
    std::vector<BYTE> expect = samples;
    expect.insert(expect.end(), samples.begin(), samples.begin() + kChunk);
    EXPECT_EQ(heard, expect);
    // Played on, it rewinds again and again: each rewind starts its written count over.
    int rewinds = 0;
    for (DWORD last = written, begin = GetTickCount(); rewinds < 2 && GetTickCount() - begin < 10000;)
    {
        Render(1024);
        ASSERT_TRUE(ZFileCdStreamInfo(f, &state, &written));
        ASSERT_EQ(state, 2u) << "a looping stream never ends";
        rewinds += written < last;
        last = written;
        Sleep(2); // the stream thread refills what was rendered
    }
    EXPECT_EQ(rewinds, 2);
    DWORD position = 0, length = 0;
    EXPECT_TRUE(ZFileGetStreamPosition(f, &position, &length));
    EXPECT_LE(position, length);
}

// Malformed files are refused with error 13 and leave no stream; the other refusals have their own codes.
TEST_F(CdThreadTest, StreamRefusals)
{
    const std::vector<BYTE> samples = sBytes(4000, 9);
    auto patched = [&](std::size_t at, const char* bytes, std::size_t n)
    {
        std::vector<BYTE> v = sWave(samples);
        std::memcpy(&v[at], bytes, n);
        return v;
    };
    std::vector<BYTE> zeroRate = sWave(samples);
    // "fmt " body starts at 12 + 12 (LIST with pad) + 8 = 32; the byte rate is at +8.
    std::memset(&zeroRate[40], 0, 4);
    WaveSpec shortFmt;
    shortFmt.fmtSize = 14;
    std::vector<BYTE> hugeChunk = sWave(samples);
    const DWORD huge = 0xFFFFFFF0u;
    std::memcpy(&hugeChunk[16], &huge, 4);
    std::vector<BYTE> dataOnly;
    sPutId(dataOnly, "RIFF");
    sPut32(dataOnly, 12);
    sPutId(dataOnly, "WAVE");
    sPutId(dataOnly, "data");
    sPut32(dataOnly, 0);
    std::vector<BYTE> noData = sWave({});

    const std::vector<std::pair<const char*, std::vector<BYTE>>> bad = {
        {"not RIFF", patched(0, "RIFX", 4)},
        {"not WAVE", patched(8, "AVI ", 4)},
        {"truncated header", std::vector<BYTE>{'R', 'I', 'F', 'F', 0, 0}},
        {"no fmt chunk", dataOnly},
        {"fmt shorter than 16", sWave(samples, shortFmt)},
        {"zero byte rate", zeroRate},
        {"chunk size past the file", hugeChunk},
        {"empty data", noData},
    };
    std::vector<ZoqWriterFile> content;
    for (std::size_t i = 0; i < bad.size(); ++i)
        content.push_back(sEntry("bad" + std::to_string(i) + ".wav", bad[i].second));
    content.push_back(sEntry("good.wav", sWave(samples)));
    HZARCHIVE a = Open(content, 0);
    ASSERT_NE(a, nullptr);

    HZFILE good = OpenFile("good.wav");
    SetLastError(0);
    EXPECT_FALSE(ZFileStreamWave(good, kChunk, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_NO_SOUND_OBJECT);
    EXPECT_FALSE(ZFileSetDirectSound(nullptr));
    StartSound();
    EXPECT_FALSE(ZFileStreamWave(good, 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    for (std::size_t i = 0; i < bad.size(); ++i)
    {
        HZFILE f = OpenFile(("bad" + std::to_string(i) + ".wav").c_str());
        SetLastError(0);
        EXPECT_FALSE(ZFileStreamWave(f, kChunk, 0, 0, 0, 0, nullptr)) << bad[i].first;
        EXPECT_EQ(GetLastError(), ZFILE_ERROR_INVALID_DATA) << bad[i].first;
        DWORD position = 1, length = 1;
        EXPECT_FALSE(ZFileGetStreamPosition(f, &position, &length)) << bad[i].first;
    }

    // A loose file streams only when asked to.
    sWriteFile(dir.file("loose.wav"), sWave(samples));
    ZFileSetBasePath(ZoqWinPath(dir.path().string()).c_str());
    HZFILE loose = nullptr;
    ASSERT_EQ(ZFileOpenFileEx(nullptr, "loose.wav", ZFILE_OPEN_LOOSE, &loose), ZFILE_FOUND_DISK);
    files.push_back(loose);
    EXPECT_FALSE(ZFileStreamWave(loose, kChunk, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), ZFILE_ERROR_STREAM_NEEDS_ARCHIVE);
    EXPECT_TRUE(ZFileStreamWave(loose, kChunk, ZFILE_STREAM_LOOSE_FILE, 5000, 0, 0, nullptr));
    DWORD position = 1, length = 0;
    EXPECT_TRUE(ZFileGetStreamPosition(loose, &position, &length));
    EXPECT_EQ(length, samples.size());
    ZFileSetBasePath("");
}
} // namespace

namespace
{
std::vector<std::int16_t> sHeard;
std::atomic<std::size_t> sHeardSamples{0};
std::size_t sWanted = 0;

void sTap(const std::int16_t* samples, std::uint32_t frames)
{
    if (sHeard.size() >= sWanted)
        return;
    sHeard.insert(sHeard.end(), samples, samples + 2 * frames);
    sHeardSamples = sHeard.size();
}

// Streams a WAV of an archive through the real (dummy) device in real time and ends the process with 0
// when the device was handed exactly the file's samples.
[[noreturn]] void sStreamThroughTheDevice()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<BYTE> samples = sBytes(3 * DSOUND_CHUNK_FRAMES * 4 + 5000, 12);
    TempDir dir;
    std::vector<ZoqWriterFile> content(1);
    content[0].name = "speech\\line.wav";
    content[0].data = sWave(samples);
    const std::string path = dir.file("s.zoq");
    std::string error;
    HZARCHIVE archive = nullptr;
    HZFILE file = nullptr;
    IDirectSound* device = nullptr;
    if (!ZoqWriteArchive(path.c_str(), content, {}, &error))
        std::_Exit(2);
    PathCacheFlush();
    if (!ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive) || !ZFileOpenFile("speech\\line.wav", &file))
        std::_Exit(3);
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK || !ZFileSetDirectSound(device))
        std::_Exit(4);
    // Room for the silence before the stream starts and some after it.
    sWanted = samples.size() / 2 + 44100 * 2;
    SoundMixerSetTap(sTap);
    if (!ZFileStreamWave(file, 4 * 16384, 0, 0, 0, 0, nullptr))
        std::_Exit(5);
    for (int i = 0; i < 800 && sHeardSamples < sWanted; ++i)
        Sleep(10);
    SoundMixerSetTap(nullptr);
    if (sHeardSamples < sWanted)
        std::_Exit(6);
    std::vector<std::int16_t> expect(samples.size() / 2);
    std::memcpy(expect.data(), samples.data(), samples.size());
    auto it = std::search(sHeard.begin(), sHeard.end(), expect.begin(), expect.begin() + 16);
    if (it == sHeard.end() || std::size_t(sHeard.end() - it) < expect.size() ||
        !std::equal(expect.begin(), expect.end(), it))
        std::_Exit(7);
    std::_Exit(0);
}
} // namespace

TEST(CdThreadDevice, StreamReachesTheDummyDevice)
{
    // A fresh process, so that the real device is opened rather than the hand-driven mixer.
    EXPECT_EXIT(sStreamThroughTheDevice(), testing::ExitedWithCode(0), "");
}

namespace
{
// Streams, looping, a well-formed WAV of each format the mixer refuses through the real (dummy)
// device. Each must be refused or end; a hang is ended by the alarm and fails the test.
[[noreturn]] void sStreamRefusedFormats()
{
    alarm(60);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    constexpr DWORD kStreamEnded = 4; // see ZFileCdStreamInfo
    struct Format
    {
        WORD channels, bits;
        DWORD rate, byteRate;
    };
    const Format formats[] = {
        {2, 24, 44100, 0}, {1, 32, 44100, 0}, {3, 16, 44100, 0}, {1, 4, 22050, 11025},
        {2, 16, 65536, 0}, {2, 16, 96000, 0}, {1, 16, 0, 88200},
    };
    TempDir dir;
    std::vector<ZoqWriterFile> content;
    for (const Format& f : formats)
    {
        WaveSpec spec;
        spec.channels = f.channels;
        spec.bits = f.bits;
        spec.rate = f.rate;
        spec.byteRate = f.byteRate;
        content.push_back(
            sEntry("music\\" + std::to_string(content.size()) + ".wav", sWave(sBytes(60000, 3), spec)));
    }
    const std::string path = dir.file("refused.zoq");
    std::string error;
    HZARCHIVE archive = nullptr;
    IDirectSound* device = nullptr;
    if (!ZoqWriteArchive(path.c_str(), content, {}, &error))
        std::_Exit(2);
    PathCacheFlush();
    if (!ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive))
        std::_Exit(3);
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK || !ZFileSetDirectSound(device))
        std::_Exit(4);
    for (std::size_t i = 0; i < content.size(); ++i)
    {
        HZFILE file = nullptr;
        if (!ZFileOpenFile(content[i].name.c_str(), &file))
            std::_Exit(5);
        if (ZFileStreamWave(file, 4 * 16384, ZFILE_STREAM_LOOP, 0, 0, 0, nullptr))
        {
            DWORD state = 0, written = 0;
            for (int t = 0; t < 300 && ZFileCdStreamInfo(file, &state, &written) && state != kStreamEnded; ++t)
                Sleep(10);
            if (ZFileCdStreamInfo(file, &state, &written) && state != kStreamEnded)
                std::_Exit(int(10 + i));
        }
        else if (GetLastError() != ZFILE_ERROR_INVALID_DATA)
            std::_Exit(int(30 + i));
        ZFileStopFileStreams(file);
        ZFileCloseFile(file);
    }
    ZFileStopCdThread();
    ZFileCloseArchive(archive);
    device->Release();
    std::_Exit(0);
}
} // namespace

TEST(CdThreadDevice, LoopingStreamsOfRefusedFormatsDoNotHang)
{
    EXPECT_EXIT(sStreamRefusedFormats(), testing::ExitedWithCode(0), "");
}
