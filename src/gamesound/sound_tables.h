// The client's sound catalogue: "sounds.txt" and "soundenviron.txt" compiled at
// every game start, the variant groups, and each sound's sample file in memory
// within a byte budget (loaded on demand or by the background loader).
#pragma once

#include <cstddef>
#include <cstdint>

struct AsyncRequest;

inline constexpr std::int32_t SOUND_ID_INTERFACE_LAST = 15;
inline constexpr std::int32_t SOUND_ID_AMBIENCE_FIRST = 52;
inline constexpr std::int32_t SOUND_ID_AMBIENCE_LAST = 71;
inline constexpr std::int32_t SOUND_ID_RAIN = 64;
inline constexpr std::int32_t SOUND_ID_EVENT_FIRST = 72;
inline constexpr std::int32_t SOUND_ID_EVENT_LAST = 201;
inline constexpr std::int32_t SOUND_ID_INDOORS_GROUP = 202;
inline constexpr std::int32_t SOUND_ID_LINE = 2599;
inline constexpr std::int32_t SOUND_ID_FOOTSTEP_FIRST = 2720;
inline constexpr std::int32_t SOUND_ID_FOOTSTEP_LAST = 2876;
inline constexpr std::int32_t SOUND_ID_PRELOAD_LAST = 2933;
inline constexpr std::int32_t SOUND_ID_SPEECH_FIRST = 2934;
inline constexpr std::int32_t SOUND_ID_SPEECH_LAST = 4656;
inline constexpr std::int32_t SOUND_ID_MUSIC_FIRST = 4657;
inline constexpr std::int32_t SOUND_ID_MUSIC_LAST = 4698;

inline constexpr std::size_t SOUND_FILENAME_CHARS = 59;
inline constexpr std::size_t SOUND_PATH_SIZE = 80;

enum SoundLoadState : std::int32_t
{
    SOUND_NOT_LOADED = 0,
    SOUND_LOADING = 1,
    SOUND_LOADED = 2,
};

struct ClientSoundsRecord
{
    char filename[SOUND_FILENAME_CHARS + 1];
    std::uint8_t volume;
    std::uint8_t groupSize;
    std::uint8_t loop;
    std::uint8_t fadeIn;
    std::uint8_t fadeOut;
    std::uint8_t deferInst;
    std::uint8_t stopInst;
    std::uint16_t duration;
    std::int16_t compound;
    std::int32_t falloff;
    std::uint8_t reverb;
    std::uint8_t cache;
    std::uint8_t asyncOnly;
    std::uint8_t priority;
    std::uint8_t stream;
    std::uint8_t stereo;
    std::uint8_t tracking;
    std::uint8_t solo;
    std::uint8_t musicVol;
    std::int32_t block[3];
    // run-time fields
    std::int32_t groupId;
    std::int32_t lastVariant;
    std::int32_t prevVariant;
    std::uint8_t* fileBuffer;
    std::uint32_t fileSize;
    const std::uint8_t* sampleData;
    std::uint32_t sampleSize;
    std::uint32_t lastUse;
    std::uint8_t blockCount;
    std::uint8_t failed;
    AsyncRequest* request;
    std::int32_t loadState;
    std::int32_t refCount;
};

struct SoundEnvironRecord
{
    std::int32_t song;
    std::int32_t dayAmbience;
    std::int32_t nightAmbience;
    std::int32_t dayEvent;
    std::int32_t nightEvent;
    std::int32_t eventDelay;
    std::uint8_t indoors;
    std::int32_t material1;
    std::int32_t material2;
    std::int32_t eax[13];
};

void SoundLoadTables(int background);
// The same start over texts in memory, with or without a sound device (then no voices run).
void SoundLoadTablesFromText(const char* sounds, std::size_t soundsSize, const char* environs,
                             std::size_t environSize, int background);
void SoundFreeTables();
bool SoundTablesLoaded();

std::int32_t SoundGetCount();
ClientSoundsRecord* SoundGetRecord(std::int32_t id);
// 0 for an id outside the table.
std::int32_t GetSoundGroupId(std::int32_t id);
std::int32_t GetSoundGroupSize(std::int32_t id);
std::int32_t GetSoundLoop(std::int32_t id);

std::int32_t SoundGetEnvironCount();
const SoundEnvironRecord* SoundGetEnvironRecord(std::int32_t row);
std::int32_t GetFirstSongId();
std::int32_t GetLastSongId();
// One saved stream position per song id from the first song; null without songs.
std::uint32_t* GetSongPositionTable();
bool SoundIsSongId(std::int32_t id);
std::uint32_t* SoundSongPosition(std::int32_t id);

std::int32_t GetPlayerLevelId();
// The environment row of the player's level, 0 without a level.
std::int32_t GetPlayerSoundEnv();

// False (and an empty buffer) for an id outside the table.
bool SoundGetFilePath(std::int32_t id, char* buffer, std::size_t size);
std::int32_t SoundPickVariant(std::int32_t id);
// Records the choice in the base row: the last variant becomes the one before it.
void SoundRecordVariant(std::int32_t id, std::int32_t variant);
float SoundGetFalloffNear(std::int32_t id);
float SoundGetFalloffFar(std::int32_t id);

void SoundAddRef(std::int32_t id, std::int32_t delta);
void SoundClearRefs(std::int32_t id);

void SoundLoad(std::int32_t id, bool synchronous, bool spareRecent);
void SoundFinishLoad(ClientSoundsRecord* record);
void SoundUnload(std::int32_t id);
void SoundTouch(std::int32_t id);
void SoundLoaderUpdate(std::uint32_t frame);
void SoundSetCacheBudget(std::uint32_t bytes);
std::uint32_t SoundGetCacheBudget();
std::uint32_t SoundGetLoadedBytes();
std::uint32_t SoundGetFailedLoadFrame();
std::uint32_t GetSoundFrame();
void SoundAdvanceFrame();
// Checks a loaded file; a file other than 16-bit 22050 Hz RIFF/WAVE fails the row.
void SoundPrepareWave(ClientSoundsRecord* record);
void StopAllSounds();
void SoundDebugHook();

// The budget the client core sets at start-up from the physical memory.
std::uint32_t SoundBudgetForMemory(std::uint64_t physicalBytes);
