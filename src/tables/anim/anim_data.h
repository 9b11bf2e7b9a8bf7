// Animation data ("DATA\GLOBAL\AnimData.vr"): frame count, speed and per-frame event
// bytes of every component-file name, hashed into 256 buckets; and the animation
// sequences that chain frames of several modes into one skill action.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"

inline constexpr const char* ANIM_DATA_FILE_FORMAT = "%s\\AnimData.vr";
inline constexpr const char* ANIM_DATA_FOLDER = "DATA\\GLOBAL";
inline constexpr int ANIM_DATA_BUCKETS = 256;
inline constexpr std::uint32_t ANIM_DATA_RECORD_SIZE = 160;
inline constexpr std::uint32_t ANIM_DATA_NAME_SIZE = 8;
// A record name must end within this many bytes (its 8 bytes and the next one).
inline constexpr std::uint32_t ANIM_DATA_NAME_LIMIT = 9;
inline constexpr std::uint32_t ANIM_DATA_EVENT_FRAMES = 144;
inline constexpr std::uint32_t ANIM_DATA_DEFAULT_FRAMES = 2048;
inline constexpr std::uint32_t ANIM_DATA_NORMAL_SPEED = 256;

struct AnimDataRecord
{
    char szName[ANIM_DATA_NAME_SIZE]; // upper case, zero-padded
    std::uint32_t dwFrames;
    std::uint32_t dwSpeed;                        // 256 is the normal speed
    std::uint8_t nEvents[ANIM_DATA_EVENT_FRAMES]; // 0 means no event
};
static_assert(sizeof(AnimDataRecord) == ANIM_DATA_RECORD_SIZE);
static_assert(offsetof(AnimDataRecord, dwFrames) == 8);
static_assert(offsetof(AnimDataRecord, dwSpeed) == 12);
static_assert(offsetof(AnimDataRecord, nEvents) == 16);

struct AnimDataTable
{
    void* pBlock; // the whole file, MemAlloc'd
    std::uint32_t dwSize;
    const std::uint32_t* pBuckets[ANIM_DATA_BUCKETS]; // each bucket's count word, records follow
    AnimDataRecord defaultRecord;                     // empty name, 2048 frames, speed 256, no events
};

// The bucket of a name already in upper case: the sum of its bytes, low 8 bits.
std::uint8_t AnimDataBucketOf(const char* name);
// True when the image is a whole animation data file: 256 buckets whose counts fit the
// image exactly and whose record names all end within 9 bytes. error gets the reason.
bool AnimDataCheckImage(const std::uint8_t* image, std::size_t size, const char** error);

// The new table, which also becomes the loaded one; null (logged, last error set) when the
// file is missing or not whole. A table loaded before is replaced but not freed.
AnimDataTable* AnimDataLoad(HZARCHIVE archive);
// The same over a file image held in a MemAlloc'd block, which it takes in every case.
AnimDataTable* AnimDataLoadImage(void* block, std::uint32_t size);
// Frees the file block and the table; the loaded table is forgotten when it is this one.
void AnimDataFree(AnimDataTable* table);
AnimDataTable* AnimDataGetTable();
// Upper-cases the name's letters a-z in place and returns the first record of its bucket
// with the same name; null when none, no table is loaded, or the name has 9 or more
// characters (logged).
const AnimDataRecord* AnimDataFindRecord(char* name);
// True when found: its frame count, speed and first frame below both the frame count and
// 144 with an event (that bound when none). Otherwise 2048, 256, 2048 and false.
bool AnimDataGetFrameInfo(char* name, std::int32_t* frames, std::int32_t* speed, std::int32_t* firstEvent);
// The record of the unit's component-file name (CompositBuildCofPath without path, weapon
// class worked out); the default record when there is none; null with no table loaded.
const AnimDataRecord* AnimDataLookup(void* unit, std::int32_t classId, std::int32_t mode, std::int32_t unitType,
                                     void* inventory);
// True for the loaded table's default record: the lookup found no animation for the name,
// so a mode drawn with it has nothing to play and should end at once.
bool AnimDataIsDefaultRecord(const AnimDataRecord* record);

// Animation sequences.
struct AnimSeqFrameRow
{
    std::uint16_t wSeq; // 0 in player sequences
    std::uint8_t nMode;
    std::uint8_t nFrame;
    std::uint8_t nDir;
    std::uint8_t nEvent; // 0 none
};
static_assert(sizeof(AnimSeqFrameRow) == 6);

struct AnimSeqRecord
{
    const AnimSeqFrameRow* pFrames; // null for a slot without a sequence
    std::uint32_t dwFrames;
    std::uint32_t dwFrames2; // equal to dwFrames in every sequence here
};

inline constexpr int ANIM_SEQ_PLAYER_SEQUENCES = 24; // 1 to 23; 0 is none
inline constexpr int ANIM_SEQ_WEAPON_SLOTS = 14;

// The built-in player sequences by sequence number and weapon-class slot.
extern const AnimSeqRecord PlayerAnimSeqTable[ANIM_SEQ_PLAYER_SEQUENCES][ANIM_SEQ_WEAPON_SLOTS];

// The slot of a weapon-class number in the player table; -1 for a number not among the 14.
std::int32_t AnimSeqGetWeaponSlot(std::int32_t weaponClass);
// The player sequence of a number and weapon-class number; null when there is none.
const AnimSeqRecord* AnimSeqGetPlayerRecord(std::int32_t sequence, std::int32_t weaponClass);

// Mode, frame and direction of row position >> 8. The event is that row's own when the
// positions are equal, else the last non-zero event of the rows after the previous
// position's row up to and including this one. Rows at or beyond frameCount (and null
// rows) give zeros: the rows carry no count of their own.
void AnimSeqGetFrameData(const AnimSeqFrameRow* rows, std::uint32_t frameCount, std::int32_t position,
                         std::int32_t previous, std::int32_t* mode, std::int32_t* frame, std::int32_t* dir,
                         std::int32_t* event);
std::int32_t AnimSeqGetFrameEvent(const AnimSeqFrameRow* rows, std::uint32_t frameCount, std::int32_t position,
                                  std::int32_t* event);

// What the unit-based accessors need from the game object model, installed by it. With no
// hooks (or a null one) the accessors find no sequence.
struct AnimSeqUnitHooks
{
    // 0 player, 1 monster, other values any other unit.
    std::int32_t (*getUnitType)(void* unit);
    // The sequence number of the skill in use; below 1 when there is no skill or none.
    std::int32_t (*getUsedSkillSeqNum)(void* unit);
    // The weapon-class number of a player in its shown mode, state override applied.
    std::int32_t (*getWeaponClass)(void* unit);
    // The monseq record of a sequence number for a monster whose class is a monstats row.
    const AnimSeqRecord* (*getMonsterSequence)(void* unit, std::int32_t sequence);
};
void AnimSeqSetUnitHooks(const AnimSeqUnitHooks* hooks);

// The sequence of the unit's skill in use, or null. A player weapon class outside the 14
// slots is refused with a log line (null).
const AnimSeqRecord* AnimSeqGetUnitRecord(void* unit);
const AnimSeqFrameRow* AnimSeqGetUnitFrames(void* unit);
// Frame count x 256 (8.8), or 0.
std::int32_t AnimSeqGetUnitLength(void* unit);
std::int32_t AnimSeqGetUnitSeqWord2(void* unit);
