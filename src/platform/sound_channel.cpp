// Sound channels over SDL audio. Each channel keeps a small ring of commands;
// the mixer walks them on the device's thread, resampling blocks to the output
// rate and applying the channel's levels.
#include "platform/sound_channel.h"

#include <SDL.h>
#include <pthread.h>

#include <cstring>

namespace
{
// Plays queued sound commands on a fixed set of channels and mixes them into one 16-bit stereo
// stream. Callers open a channel and queue commands into its ring; for each output frame the
// render loop lets sAdvance take commands until a block plays, then adds that block's sample at
// the channel's levels. SDL's audio thread drives the rendering through sDeviceCallback, while in
// manual mode the caller does. Both sides share sMixerState, and its recursive lock guards the
// channel records. Channel callbacks run inside the render under that lock, so they may call the
// channel functions but hold up the audio while they run.
constexpr int kQueueSize = 16;
constexpr int kCommandsPerAdvance = 4 * kQueueSize;

struct PlayState
{
    bool active;
    SoundCommand block;
    std::uint64_t position; // frames, 32.32 fixed point
    std::uint64_t step;     // source frames per output frame, 32.32
};

struct ChannelRecord
{
    bool open;
    SoundChannelCallbackFn callback;
    SoundCommand queue[kQueueSize];
    // `head` is the oldest command; the free slot is worked out from head and count, so a full
    // ring and an empty one cannot be confused.
    int head, count;
    PlayState play;
    std::uint32_t left, right;
};

} // namespace

struct SoundChannel
{
    ChannelRecord record;
};

namespace
{
struct MixerState
{
    pthread_mutex_t lock;
    bool lockReady;
    bool manual;
    bool started;
    SDL_AudioDeviceID device;
    SoundDeviceTap tap;
    SoundChannel channels[SOUND_MAX_CHANNELS];
};
MixerState sMixerState;

pthread_once_t sLockOnce = PTHREAD_ONCE_INIT;
void sInitLock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive because the render locks again inside the device callback, and a channel callback
    // that queues or flushes locks once more on the same thread.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&sMixerState.lock, &attributes);
    pthread_mutexattr_destroy(&attributes);
    sMixerState.lockReady = true;
}

std::int32_t sSample(const SoundCommand& b, std::uint32_t frame, int side)
{
    // A mono block gives its one sample to both sides.
    std::uint32_t channel = b.channels == 2 ? static_cast<std::uint32_t>(side) : 0;
    std::size_t index = std::size_t(frame) * b.channels + channel;
    // Unsigned 8-bit samples are centred on 128 and scaled to the 16-bit range: 0 becomes -32768,
    // 128 becomes 0 and 255 becomes 32512.
    if (b.bitsPerSample == 8)
        return (std::int32_t(b.samples[index]) - 128) << 8;
    // Copied bytewise because a block may start at an odd address.
    std::int16_t v;
    std::memcpy(&v, b.samples + index * 2, 2);
    return v;
}

// Starts the next commands of the channel until a block plays or the queue is empty. A callback
// may queue more, so one call takes a bounded number: a callback that keeps queueing blocks the
// mixer refuses cannot hold the mixer's lock for ever; the rest waits for the next frame.
void sAdvance(SoundChannel* channel)
{
    ChannelRecord& c = channel->record;
    for (int taken = 0; !c.play.active && c.count > 0 && taken < kCommandsPerAdvance; ++taken)
    {
        // Copied out and removed from the ring before it is acted on, as a callback may queue into
        // the slot just freed. The callback gets a pointer to this local, good only during the
        // call.
        SoundCommand command = c.queue[c.head];
        c.head = (c.head + 1) % kQueueSize;
        --c.count;
        switch (command.kind)
        {
        case SOUND_COMMAND_PLAY:
            // A block that cannot play is dropped, and the loop goes on to the next command, so it
            // does not stall the channel.
            if (command.frames == 0 || !command.samples ||
                !SoundFormatPlayable(command.channels, command.bitsPerSample, command.rate))
                break;
            c.play.active = true;
            c.play.block = command;
            c.play.position = 0;
            // rate is 16.16; the step is rate / output rate in 32.32.
            c.play.step = (std::uint64_t(command.rate) << 16) / SOUND_OUTPUT_RATE;
            break;
        case SOUND_COMMAND_CALLBACK:
            if (c.callback)
                c.callback(channel, &command);
            break;
        case SOUND_COMMAND_LEVELS:
            c.left = command.levels & 0xFFFF;
            c.right = command.levels >> 16;
            break;
        }
    }
}

void sDeviceCallback(void*, Uint8* stream, int length)
{
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // A stereo frame of 16-bit samples is 4 bytes: 4096 bytes are 1024 frames.
    std::uint32_t frames = static_cast<std::uint32_t>(length) / 4;
    // The tap runs under the lock too, so once SoundMixerSetTap returns the old tap has finished.
    SoundMixerLock();
    SoundMixerRender(out, frames);
    if (sMixerState.tap)
        sMixerState.tap(out, frames);
    SoundMixerUnlock();
}

std::int16_t sClamp(std::int32_t v)
{
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}
} // namespace

bool SoundFormatPlayable(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t rate)
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && rate != 0;
}

void SoundMixerLock()
{
    pthread_once(&sLockOnce, sInitLock);
    pthread_mutex_lock(&sMixerState.lock);
}

void SoundMixerUnlock() { pthread_mutex_unlock(&sMixerState.lock); }

void SoundMixerSetManual(bool manual) { sMixerState.manual = manual; }
void SoundMixerSetTap(SoundDeviceTap tap)
{
    SoundMixerLock();
    sMixerState.tap = tap;
    SoundMixerUnlock();
}

bool SoundMixerStart()
{
    if (sMixerState.started)
        return true;
    // With no device open, `device` stays 0, which later tells SoundMixerStop that there is
    // nothing to close.
    if (sMixerState.manual)
    {
        sMixerState.started = true;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want = {}, have = {};
    want.freq = static_cast<int>(SOUND_OUTPUT_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sDeviceCallback;
    // SDL converts if the device wants another format; we always mix 16-bit stereo at our rate.
    sMixerState.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sMixerState.device == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; the callback does not run until this call.
    SDL_PauseAudioDevice(sMixerState.device, 0);
    sMixerState.started = true;
    return true;
}

void SoundMixerStop()
{
    if (!sMixerState.started)
        return;
    if (sMixerState.device)
    {
        // SDL waits here for a running callback to finish, and that callback takes the mixer's
        // lock. Stopping while holding the lock, or from a channel callback, would therefore
        // deadlock. Open channels keep their queues for a later start.
        SDL_CloseAudioDevice(sMixerState.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sMixerState.device = 0;
    }
    sMixerState.started = false;
}

void SoundMixerRender(std::int16_t* out, std::uint32_t frames)
{
    SoundMixerLock();
    for (std::uint32_t f = 0; f < frames; ++f)
    {
        std::int32_t mixLeft = 0, mixRight = 0;
        for (SoundChannel& channel : sMixerState.channels)
        {
            ChannelRecord& c = channel.record;
            if (!c.open)
                continue;
            // Run for each output frame, so that level changes and callbacks take effect at the
            // exact frame they are reached and not at the next device buffer.
            sAdvance(&channel);
            if (!c.play.active)
                continue;
            std::uint32_t frame = static_cast<std::uint32_t>(c.play.position >> 32);
            const SoundCommand& b = c.play.block;
            // Level 256 leaves the sample as it is and 128 halves it. The sum stays in 32 bits and
            // is clamped once, after the last channel, so loud channels can still cancel each
            // other.
            mixLeft += sSample(b, frame, 0) * static_cast<std::int32_t>(c.left) /
                       static_cast<std::int32_t>(SOUND_LEVEL_FULL);
            mixRight += sSample(b, frame, 1) * static_cast<std::int32_t>(c.right) /
                        static_cast<std::int32_t>(SOUND_LEVEL_FULL);
            // A 22050 Hz block has the step 0x80000000, half a frame, so each source frame is
            // heard twice. The low 32 bits carry the fraction; there is no interpolation.
            c.play.position += c.play.step;
            if ((c.play.position >> 32) >= b.frames)
            {
                c.play.active = false;
                sAdvance(&channel); // callbacks queued after the block run as soon as it ends
            }
        }
        out[2 * f] = sClamp(mixLeft);
        out[2 * f + 1] = sClamp(mixRight);
    }
    SoundMixerUnlock();
}

SoundChannel* SoundChannelOpen(SoundChannelCallbackFn callback)
{
    if (!SoundMixerStart())
        return nullptr;
    SoundMixerLock();
    SoundChannel* found = nullptr;
    for (SoundChannel& channel : sMixerState.channels)
    {
        if (channel.record.open)
            continue;
        // Clears what an earlier user of the slot left behind. If all slots are open, the result
        // stays null.
        std::memset(&channel.record, 0, sizeof channel.record);
        channel.record.open = true;
        channel.record.callback = callback;
        channel.record.left = channel.record.right = SOUND_LEVEL_FULL;
        found = &channel;
        break;
    }
    SoundMixerUnlock();
    return found;
}

void SoundChannelDispose(SoundChannel* channel)
{
    if (!channel)
        return;
    SoundMixerLock();
    // Zeroing also clears `open`, which frees the slot. The next open may hand out the same
    // address, so the old pointer must not be used again.
    std::memset(&channel->record, 0, sizeof channel->record);
    SoundMixerUnlock();
}

bool SoundChannelQueue(SoundChannel* channel, const SoundCommand& command)
{
    SoundMixerLock();
    ChannelRecord& c = channel->record;
    bool ok = c.open && c.count < kQueueSize;
    if (ok)
    {
        // With head 14 and 3 waiting, the new command goes to slot 17 % 16 = 1. Only the pointer
        // to the samples is stored, so the caller must keep them alive until the block has played
        // or been flushed.
        c.queue[(c.head + c.count) % kQueueSize] = command;
        ++c.count;
    }
    SoundMixerUnlock();
    return ok;
}

void SoundChannelFlushAndQuiet(SoundChannel* channel)
{
    SoundMixerLock();
    // The levels and the callback stay as they were, and the channel remains open for new
    // commands.
    channel->record.count = 0;
    channel->record.head = 0;
    channel->record.play.active = false;
    SoundMixerUnlock();
}

bool SoundChannelBusy(SoundChannel* channel)
{
    SoundMixerLock();
    bool busy = channel->record.open && (channel->record.play.active || channel->record.count > 0);
    SoundMixerUnlock();
    return busy;
}
