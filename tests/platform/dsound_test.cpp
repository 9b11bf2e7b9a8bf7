// DirectSound over the mixer: parameters, levels, locking, the channel pool,
// chunked looping, muting, and samples reaching the device unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/dsound.h"
#include "platform/sound_channel.h"
#include "platform/thread.h"

namespace
{
// Derives the dependent fields from the three given: 16-bit stereo at 44100 gives a 4-byte frame
// and 176400 bytes a second. The integer division makes the frame size 0 for 4-bit mono, one of
// the formats the refusal test passes on purpose.
WAVEFORMATEX sFormat(WORD channels, WORD bits, DWORD rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Runs the mixer by hand: with manual mode on for the whole suite, playback moves on when a test
// calls render, so positions, chunk changes and ends fall on exact frames. A fresh device is
// opened for each test, while the mixer and the mute setting are shared by the process.
class DirectSoundTest : public testing::Test
{
  protected:
    static void SetUpTestSuite() { SoundMixerSetManual(true); }
    static void TearDownTestSuite() { SoundMixerSetManual(false); }
    void SetUp() override
    {
        // The mute setting outlives a device, so a test that stopped early while muted would
        // otherwise silence the next one.
        MuteSoundAfter(0);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    }
    void TearDown() override { device->Release(); }

    // The caller owns the returned buffer and has to release it before TearDown releases the
    // device.
    IDirectSoundBuffer* make(DWORD bytes, WAVEFORMATEX format, DWORD flags = 0)
    {
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), flags, bytes, 0, &format};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        return b;
    }

    // The output is interleaved stereo, two 16-bit values a frame, whatever the format of the
    // buffers being mixed.
    static std::vector<std::int16_t> render(std::uint32_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        SoundMixerRender(out.data(), frames);
        return out;
    }

    IDirectSound* device = nullptr;
};
} // namespace

TEST_F(DirectSoundTest, VolumeAndPanParameters)
{
    IDirectSoundBuffer* b = make(1000, sFormat(1, 16, 22050));
    // Volume runs from -10000 to 0 and pan from -10000 to 10000; the calls here step just outside
    // those ranges.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-500), DS_OK);
    // Setting the level the buffer already has is answered with an error, so callers can't read
    // this result as a bad argument.
    EXPECT_EQ(b->SetVolume(-500), DSERR_GENERIC);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(300), DS_OK);
    EXPECT_EQ(b->QueryInterface(nullptr, nullptr), DSERR_NOINTERFACE);
    EXPECT_EQ(b->Restore(), DSERR_GENERIC);
    // A dwSize smaller than the structure must be refused, or GetCaps would write past what the
    // caller says it has.
    DSBCAPS caps{10, 0, 0, 0, 0};
    EXPECT_EQ(b->GetCaps(&caps), DSERR_GENERIC);
    caps.dwSize = sizeof caps;
    EXPECT_EQ(b->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 1000u);
    b->Release();

    std::uint32_t l, r;
    // Levels are in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, and 256 * 0.1 is
    // cut to 25. Pan lowers the side it moves away from and leaves the other at its full 256.
    DirectSoundLevels(-2000, 0, 1.0f, &l, &r);
    EXPECT_EQ(l, 25u);
    EXPECT_EQ(r, 25u);
    DirectSoundLevels(0, 2000, 1.0f, &l, &r);
    EXPECT_EQ(l, 25u);
    EXPECT_EQ(r, 256u);
    DirectSoundLevels(0, -2000, 1.0f, &l, &r);
    EXPECT_EQ(l, 256u);
    EXPECT_EQ(r, 25u);
}

TEST_F(DirectSoundTest, LockWrapsAtTheEnd)
{
    IDirectSoundBuffer* b = make(1000, sFormat(1, 8, 22050));
    void *first, *second;
    DWORD n1, n2;
    // 200 bytes from offset 900 of 1000 split into 100 at the end and 100 at the start. The second
    // pointer is therefore the block's start, 900 below the first.
    ASSERT_EQ(b->Lock(900, 200, &first, &n1, &second, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    EXPECT_EQ(static_cast<std::uint8_t*>(first) - static_cast<std::uint8_t*>(second), 900);
    ASSERT_EQ(b->Lock(0, 200, &first, &n1, &second, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 200u);
    // A range that doesn't wrap leaves the second part empty.
    EXPECT_EQ(n2, 0u);
    // Asking for more than the buffer or past its end never reaches beyond the block.
    ASSERT_EQ(b->Lock(5000, 9000, &first, &n1, &second, &n2, 0), DS_OK);
    EXPECT_EQ(n1 + n2, 1000u);
    EXPECT_EQ(b->Unlock(first, n1, second, n2), DS_OK);
    b->Release();
}

TEST_F(DirectSoundTest, PrimaryBufferAndTheChannelPool)
{
    // The primary buffer is described without a size or a format. It takes SetFormat but refuses
    // Play and Lock, the reverse of the secondary buffers below.
    DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_GENERIC);
    void* p;
    DWORD n;
    EXPECT_EQ(primary->Lock(0, 10, &p, &n, nullptr, nullptr, 0), DSERR_GENERIC);
    WAVEFORMATEX f = sFormat(2, 16, 44100);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);

    std::vector<IDirectSoundBuffer*> buffers;
    // One buffer more than the 16 channels in the pool. Creating a buffer takes no channel, so all
    // 17 can exist; the shortage shows at Play.
    for (int i = 0; i < 17; ++i)
        buffers.push_back(make(4000, sFormat(2, 16, 44100)));
    EXPECT_EQ(buffers[0]->SetFormat(&f), DSERR_INVALIDCALL);
    // Looping keeps these buffers from ending by themselves, so the pool stays full until one is
    // stopped.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buffers[i]->Play(0, 0, DSBPLAY_LOOPING), DS_OK) << i;
    EXPECT_EQ(buffers[16]->Play(0, 0, 0), DSERR_BUFFERLOST);
    // Stop hands the channel back at once, without a render in between, and the seventeenth buffer
    // can take it.
    buffers[3]->Stop();
    EXPECT_EQ(buffers[16]->Play(0, 0, 0), DS_OK);
    for (auto* b : buffers)
        b->Release();
    primary->Release();
}

TEST_F(DirectSoundTest, LoopingBufferIsFedInChunks)
{
    const DWORD frames = 44100;
    IDirectSoundBuffer* b = make(frames * 4, sFormat(2, 16, 44100));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Play has already queued the first chunk, so it is recorded before anything is rendered.
    std::vector<std::uint32_t> chunks{b->chunkFrames};
    const std::uint8_t* last = b->chunkData;
    // Two full passes and 100 frames of a third. Rendering one frame at a time keeps a short chunk
    // from coming and going between two looks.
    for (int i = 0; i < 2 * 44100 + 100; ++i)
    {
        render(1);
        // The address tells neighbouring chunks apart when both have 8192 frames.
        if (b->chunkData != last || (b->chunkFrames != chunks.back() && b->chunkData == last))
        {
            chunks.push_back(b->chunkFrames);
            last = b->chunkData;
        }
    }
    // 44100 frames are five chunks of 8192, which make 40960, and a rest of 3140. A chunk stops at
    // the buffer's end instead of wrapping, so the second pass repeats the same sizes.
    std::vector<std::uint32_t> expect = {8192, 8192, 8192, 8192, 8192, 3140, 8192, 8192, 8192, 8192, 8192, 3140};
    // Checked before the resize, which would otherwise pad a list that is too short with zeros.
    // The resize drops the chunk of the third pass.
    ASSERT_GE(chunks.size(), expect.size());
    chunks.resize(expect.size());
    EXPECT_EQ(chunks, expect);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    b->Stop();
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    // Start values that are neither 0 nor 1 show that both positions were really written.
    DWORD play = 7, write = 7;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 1u); // back at 0, reported as 1 because playback had started
    EXPECT_EQ(write, 0u);
    b->Release();
}

TEST_F(DirectSoundTest, SamplesReachTheStreamUnchangedAndOneShotsEnd)
{
    const DWORD frames = 3000;
    IDirectSoundBuffer* b = make(frames * 4, sFormat(2, 16, 44100));
    void* p;
    DWORD n;
    b->Lock(0, frames * 4, &p, &n, nullptr, nullptr, 0);
    auto* s = static_cast<std::int16_t*>(p);
    // The multiplier scatters the samples over the whole signed 16-bit range, so a swapped
    // channel, a shifted frame or a rounded level would show in the comparison.
    for (DWORD i = 0; i < frames * 2; ++i)
        s[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);
    std::vector<std::int16_t> expect(s, s + frames * 2);
    b->Unlock(p, n, nullptr, 0);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The buffer has the output's format, 16-bit stereo at 44100, and keeps its initial volume and
    // pan, which is why an exact match can be asked for.
    std::vector<std::int16_t> out = render(frames);
    EXPECT_EQ(out, expect);
    // Going past the last frame lets the mixer reach the end of the block and finish the channel
    // before the state is read.
    render(10);
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b->slot, nullptr); // the channel went back to the pool
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    // A buffer that ran out reports its end, 12000 bytes, whereas a stopped one goes back to the
    // start.
    EXPECT_EQ(play, frames * 4);
    b->Release();
}

TEST_F(DirectSoundTest, MutedBuffersPlayAtLevelOne)
{
    IDirectSoundBuffer* b = make(400, sFormat(1, 16, 44100));
    void* p;
    DWORD n;
    b->Lock(0, 400, &p, &n, nullptr, nullptr, 0);
    for (int i = 0; i < 200; ++i)
        static_cast<std::int16_t*>(p)[i] = 25600;
    // Muted before Play, so the buffer starts out at the muted level.
    MuteSoundAfter(-1);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<std::int16_t> out = render(10);
    EXPECT_EQ(out[0], 100); // 25600 at level 1 of 256
    // The mono sample goes to both sides at the same level.
    EXPECT_EQ(out[1], 100);
    MuteSoundAfter(0);
    b->Release();
}

// Formats the mixer cannot play fail the buffer's creation: a looping buffer of one would
// otherwise queue its next chunk as soon as the mixer skipped the last, for ever.
TEST_F(DirectSoundTest, UnplayableFormatsAreRefusedAtCreation)
{
    struct Case
    {
        const char* what;
        WAVEFORMATEX format;
        bool playable;
    };
    // Rates are held as 16.16 fixed point in 32 bits, so 65535 is the highest whole rate that
    // fits. 65536 << 16 wraps to 0, and 96000 << 16 would come out as 30464. The two playable
    // cases sit at the ends of the accepted range.
    const Case cases[] = {
        {"24-bit stereo", sFormat(2, 24, 44100), false},
        {"32-bit mono", sFormat(1, 32, 44100), false},
        {"4-bit mono", sFormat(1, 4, 22050), false},
        {"3 channels", sFormat(3, 16, 44100), false},
        {"no channels", sFormat(0, 16, 44100), false},
        {"rate 0", sFormat(2, 16, 0), false},
        {"rate 65536, 0 in 16.16", sFormat(2, 16, 65536), false},
        {"rate 96000, past 16.16", sFormat(2, 16, 96000), false},
        {"8-bit mono at 65535", sFormat(1, 8, 65535), true},
        {"16-bit stereo at 1", sFormat(2, 16, 1), true},
    };
    for (const Case& c : cases)
    {
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 4096, 0, &c.format};
        // Starts as a non-null value, so the null check in the refused cases proves that creation
        // cleared it.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        const HRESULT r = device->CreateSoundBuffer(&d, &b, nullptr);
        if (c.playable)
        {
            EXPECT_EQ(r, DS_OK) << c.what;
            ASSERT_NE(b, nullptr) << c.what;
            EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK) << c.what;
            // Renders some frames of the looping buffer, so that the extreme rates also pass
            // through the mixer and not just through the creation check.
            render(64);
            b->Release();
        }
        else
        {
            EXPECT_EQ(r, DSERR_INVALIDPARAM) << c.what;
            EXPECT_EQ(b, nullptr) << c.what;
        }
    }
}

// A looping buffer with no whole frame would feed empty chunks without end; played once it just ends.
TEST_F(DirectSoundTest, LoopingBufferWithoutAFrameIsRefused)
{
    // A frame has 4 bytes here, so 0 and 3 bytes both hold no whole frame. Creation still
    // succeeds; it is the looping Play that is refused.
    for (DWORD bytes : {0u, 3u})
    {
        IDirectSoundBuffer* b = make(bytes, sFormat(2, 16, 44100));
        EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL) << bytes;
        // The refused Play must not keep a channel, or repeated attempts would drain the pool.
        EXPECT_EQ(b->slot, nullptr);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK) << bytes;
        render(4);
        DWORD status = 1;
        b->GetStatus(&status);
        EXPECT_EQ(status, 0u) << bytes;
        b->Release();
    }
}

namespace
{
int sRequeues = 0;
const std::uint8_t sSilence[64] = {};

// Builds a block the mixer skips because of its 24 bits. Its 4 stereo frames would take 24 bytes,
// well inside the 64 of sSilence.
SoundCommand sRefusedBlock()
{
    SoundCommand play{};
    play.kind = SOUND_COMMAND_PLAY;
    play.samples = sSilence;
    play.frames = 4;
    play.channels = 2;
    play.bitsPerSample = 24;
    play.rate = 44100u << 16;
    return play;
}

// Queues a skipped block and then another callback. As the block takes no playing time, the mixer
// comes straight to the next callback, and the chain would go on without end inside a single
// frame.
void sRequeue(SoundChannel* channel, const SoundCommand*)
{
    ++sRequeues;
    SoundChannelQueue(channel, sRefusedBlock());
    SoundCommand again{};
    again.kind = SOUND_COMMAND_CALLBACK;
    SoundChannelQueue(channel, again);
}
} // namespace

// A callback that keeps queueing blocks the mixer skips costs a bounded amount of work per frame
// instead of holding the mixer's lock for ever.
TEST_F(DirectSoundTest, MixerBoundsACallbackThatRequeuesSkippedBlocks)
{
    SoundChannel* channel = SoundChannelOpen(sRequeue);
    ASSERT_NE(channel, nullptr);
    sRequeues = 0;
    SoundCommand first{};
    first.kind = SOUND_COMMAND_CALLBACK;
    // One callback is enough to start the chain; from then on sRequeue feeds itself.
    ASSERT_TRUE(SoundChannelQueue(channel, first));
    const std::vector<std::int16_t> out = render(8);
    EXPECT_EQ(out, std::vector<std::int16_t>(16, 0));
    EXPECT_GT(sRequeues, 0);
    // Allows 64 callbacks for each of the 8 frames, 512 in total.
    EXPECT_LE(sRequeues, 8 * 64);
    // The last callback to run may have left commands queued, so they are flushed before the
    // channel goes.
    SoundChannelFlushAndQuiet(channel);
    SoundChannelDispose(channel);
}

namespace
{
std::vector<std::int16_t> sHeard;
// Hands sHeard from the tap to the waiting code: once it is set, sTap returns before touching the
// vector, which can then be read without a lock.
std::atomic<bool> sHeardEnough{false};

void sTap(const std::int16_t* samples, std::uint32_t frames)
{
    if (sHeardEnough)
        return;
    sHeard.insert(sHeard.end(), samples, samples + 2 * frames);
    // 6000 frames leave room for the block's 4000 and for silence in front of it.
    if (sHeard.size() > 2 * 6000)
        sHeardEnough = true;
}

// Plays a block through the real (dummy) device and ends the process with 0 when the
// device was handed exactly the block's samples.
[[noreturn]] void sPlayThroughTheDevice()
{
    // Has to come before the device is created, since SDL reads the driver's name when it opens
    // audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    IDirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK)
        std::_Exit(3);
    WAVEFORMATEX f = sFormat(2, 16, 44100);
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 4000 * 4, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    device->CreateSoundBuffer(&d, &b, nullptr);
    void* p;
    DWORD n;
    b->Lock(0, 4000 * 4, &p, &n, nullptr, nullptr, 0);
    auto* s = static_cast<std::int16_t*>(p);
    // A ramp from -4000 to 3999 has no repeated value, so its first 16 samples are found in one
    // place and can't match leading silence.
    for (int i = 0; i < 8000; ++i)
        s[i] = static_cast<std::int16_t>(i - 4000);
    std::vector<std::int16_t> expect(s, s + 8000);
    // Listening starts with the play, so however slowly the set-up ran, at most one device
    // block of silence comes before the samples.
    SoundMixerSetTap(sTap);
    b->Play(0, 0, 0);
    // Waits at most about five seconds, 500 sleeps of 10 ms, so a device that delivers nothing
    // ends in exit code 4 and not in a hang.
    for (int i = 0; i < 500 && !sHeardEnough; ++i)
        Sleep(10);
    SoundMixerSetTap(nullptr);
    if (!sHeardEnough)
        std::_Exit(4);
    // The block starts wherever the device's stream picked it up.
    auto it = std::search(sHeard.begin(), sHeard.end(), expect.begin(), expect.begin() + 16);
    // The length is tested before the comparison, because std::equal would read past the end of
    // sHeard if the block was cut short.
    if (it == sHeard.end() || sHeard.end() - it < 8000 || !std::equal(expect.begin(), expect.end(), it))
        std::_Exit(5);
    // Leaves without static destructors or exit handlers, so nothing is torn down while the device
    // may still be running.
    std::_Exit(0);
}
} // namespace

TEST(DirectSoundDevice, SamplesReachTheDummyDevice)
{
    // A fresh process, so that the real device is opened rather than the hand-driven mixer.
    EXPECT_EXIT(sPlayThroughTheDevice(), testing::ExitedWithCode(0), "");
}
