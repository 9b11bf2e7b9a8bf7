// Ambience (day and night loops, rain, random events, footstep references), the
// area song with its resume blocks, the music events, and the sound code's
// random numbers from the local player's seed.
#pragma once

#include <cstdint>

void AmbienceUpdate(std::uint32_t frame);
void AmbienceReset();
void MusicUpdate(std::uint32_t frame);
void MusicReset();
std::uint32_t ScheduleMusicChange(std::int32_t firstSound, std::uint32_t firstDelay, std::uint32_t length,
                                  std::int32_t block, std::int32_t secondSound, std::uint32_t secondDelay,
                                  int secondOn);
void RescheduleMusicSecondSound(std::uint32_t delay, int on);
void SoundAddMaterialRefs(std::int32_t material);
float GetAmbientRainIntensity();

// Without a local player the numbers come from a seed of the sound state (reset at each table load).
std::int32_t RandomFromPlayerSeed(std::int32_t n);
std::int32_t RandomRangeFromPlayerSeed(std::int32_t lo, std::int32_t hi);
std::int32_t RandomCenteredFromPlayerSeed(std::int32_t n);
float SoundVectorLength(float x, float y);
float SoundVectorLengthSquared(float x, float y);
std::int32_t CyclicDistance(std::int32_t a, std::int32_t b, std::int32_t n);
void SoundRandomReset();

struct ClientSoundsRecord;
// The first block boundary after stream position s ("Block 1" to "Block 3"), 0 past the last.
std::uint32_t SoundNextResumeBlock(const ClientSoundsRecord* record, std::uint32_t position);

struct AmbienceState
{
    std::int32_t footstepLevel;
    std::uint32_t ambienceInstance;
    std::uint32_t rainInstance;
    std::int32_t ambience;
    std::int32_t rainSound;
    std::int32_t event;
    std::uint32_t eventInterval;
    std::uint32_t lastEventFrame;
};
struct MusicState
{
    std::uint32_t levelChangeFrame;
    std::int32_t song;
    std::int32_t level;
    std::uint32_t saveFrame;
    std::int32_t eventActive;
    std::int32_t enteredLevel;
    std::int32_t firstPending;
    std::int32_t firstSound;
    std::uint32_t firstFrame;
    std::int32_t secondOn;
    std::int32_t secondSound;
    std::uint32_t secondFrame;
    std::uint32_t eventEnd;
};
const AmbienceState& SoundAmbienceState();
const MusicState& SoundMusicState();
