// Sound instances: every played sound waits, competes for a voice, follows its
// units, fades and is retired here; the sound frame runs once a client frame.
#pragma once

#include <cstdint>

struct CUnit;
struct SoundVoice;

inline constexpr int SOUND_INSTANCE_COUNT = 200;
inline constexpr int SOUND_INSTANCE_MAX_UNITS = 8;

inline constexpr std::uint32_t SOUND_FLAG_NO_VARIANT = 0x1;
inline constexpr std::uint32_t SOUND_FLAG_NO_FADE_IN = 0x2;

enum SoundInstanceState : std::int32_t
{
    SOUND_WAITING = 0,
    SOUND_PLAYING = 1,
    SOUND_FINISHED = 2,
};

struct SoundInstance
{
    std::int32_t inUse;
    std::int32_t soundId;
    std::uint32_t number;
    float x, y, z;
    float distanceSquared;
    std::int32_t volume;
    float occlusion;
    std::uint32_t streamStart;
    CUnit* units[SOUND_INSTANCE_MAX_UNITS];
    std::int32_t unitCount;
    SoundVoice* voice;
    std::int32_t state;
    std::uint32_t startFrame;
    std::uint32_t flags;
    std::uint8_t priority;
    std::int32_t stop;
    std::uint32_t resumePosition;
    std::int32_t fadeActive;
    std::int32_t fadeStartVolume;
    std::int32_t fadeTarget;
    std::uint32_t fadeStart;
    std::uint32_t fadeEnd;
    SoundInstance* next; // the instance list, highest rank first after an update
};

std::uint32_t PlayGameSound(std::int32_t id, CUnit* unit, std::uint32_t delay, std::uint32_t flags,
                            std::uint32_t streamStart);
void StopSoundInstance(std::uint32_t number);
void SoundInstanceStop(SoundInstance* instance);
void UnitStopSound(std::uint32_t number, CUnit* unit, int force);
void FadeSoundInstance(std::uint32_t number, std::int32_t target, std::uint32_t delay, std::uint32_t length);
std::int32_t GetSoundInstanceVolume(std::uint32_t number);
void SetSoundInstanceVolume(std::uint32_t number, std::int32_t volume);
void SetSoundInstanceOffset(std::uint32_t number, float x, float y, float z);
std::int32_t GetSoundInstanceSoundId(std::uint32_t number);
std::uint32_t FindSoundInstanceById(std::int32_t id);
bool IsSoundInstancePlaying(std::uint32_t number);
bool IsSoundInstanceAudible(std::uint32_t number);
std::uint32_t GetSoundInstanceStreamPosition(std::uint32_t number);
bool SoundInstanceHasSeveralUnits(std::uint32_t number);
void StopSoundInstancesOfId(std::int32_t id);
void StopSongInstances();
void StopAmbienceSoundsExcept(std::int32_t groupA, std::int32_t groupB);
void StopEventSoundsExcept(std::int32_t groupA, std::int32_t groupB);
void StopAllSpeech();
void StopAllSoundInstances();
bool IsAnySpeechPlaying();
bool IsAnyMusicPlaying();
bool IsSpeechPlaying(const CUnit* unit);
SoundInstance* FindUnitSpeechInstance(const CUnit* unit, const SoundInstance* other);
bool IsUnitWithinHearing(const CUnit* unit);
void ToggleSpeechTest();
bool IsSpeechTestOn();

void SoundInstancesInit();
void SoundInstancesFreeAll();
// Marks every instance stopped (the game's end).
void SoundInstancesStopAll();
void SoundFrameUpdate();
void SoundInstancesUpdate(std::uint32_t frame);

// Ranks a above b.
bool CompareSoundInstances(const SoundInstance* a, const SoundInstance* b, bool byDistance, bool byAge);
void GetUnitSoundOffset(const CUnit* unit, std::int32_t id, float* x, float* y, float* z);
float GetUnitSoundOcclusion(const CUnit* unit, std::int32_t id);

std::int32_t SoundGetPauseLevel();
std::int32_t SoundGetSoloLevel();
// The live instance with that number, or null.
SoundInstance* SoundFindInstance(std::uint32_t number);
SoundInstance* SoundInstanceListHead();
// The slot index of an instance (ties of rank go to the later slot).
int SoundInstanceSlot(const SoundInstance* instance);
