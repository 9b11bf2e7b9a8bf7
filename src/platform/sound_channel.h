// The platform's sound channels: each channel plays queued commands in order
// (a block of PCM samples, a callback when reached, new levels) and a mixer
// sums every channel into the audio device's stream.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

// The device stream: 16-bit signed stereo at this rate.
inline constexpr std::uint32_t SOUND_OUTPUT_RATE = 44100;
inline constexpr std::uint32_t SOUND_LEVEL_FULL = 256;
inline constexpr int SOUND_MAX_CHANNELS = 32;

enum SoundCommandKind : std::uint8_t
{
    SOUND_COMMAND_PLAY,
    SOUND_COMMAND_CALLBACK,
    SOUND_COMMAND_LEVELS,
};

struct SoundChannel;

struct SoundCommand
{
    SoundCommandKind kind;
    // play
    const std::uint8_t* samples;
    std::uint32_t frames;
    std::uint16_t channels;      // 1 or 2
    std::uint16_t bitsPerSample; // 8 (unsigned) or 16 (signed)
    std::uint32_t rate;          // samples per second, 16.16 fixed point
    // callback
    std::uint16_t tag;
    void* parameter;
    // levels: right in the high 16 bits, left in the low 16 bits, 0 to 256 each
    std::uint32_t levels;
};

// True for a block format the mixer plays: 1 or 2 channels of 8 or 16 bits at a non-zero
// 16.16 rate. A play command of any other format is skipped.
bool SoundFormatPlayable(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t rate);

// Called on the mixer's thread with the mixer's lock held, so a caller that flushes a
// channel under the same lock knows no callback of it runs afterwards.
using SoundChannelCallbackFn = void (*)(SoundChannel* channel, const SoundCommand* command);

// Opens the audio device on first use; false when no device can be opened (the game then runs silent).
bool SoundMixerStart();
void SoundMixerStop();
// Tests drive the mixer themselves: no device is opened and SoundMixerRender is called by hand.
void SoundMixerSetManual(bool manual);
// Mixes `frames` stereo frames into `out`; the device's callback calls this.
void SoundMixerRender(std::int16_t* out, std::uint32_t frames);
// Sees every block handed to the device, for tests.
using SoundDeviceTap = void (*)(const std::int16_t* samples, std::uint32_t frames);
void SoundMixerSetTap(SoundDeviceTap tap);
// The mixer's lock (recursive); callbacks run under it.
void SoundMixerLock();
void SoundMixerUnlock();

SoundChannel* SoundChannelOpen(SoundChannelCallbackFn callback);
void SoundChannelDispose(SoundChannel* channel);
// False when the channel's queue is full.
bool SoundChannelQueue(SoundChannel* channel, const SoundCommand& command);
// Drops every queued command and stops the block playing now.
void SoundChannelFlushAndQuiet(SoundChannel* channel);
// True while a block plays or commands wait.
bool SoundChannelBusy(SoundChannel* channel);
