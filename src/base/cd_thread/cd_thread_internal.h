// Records of the CD thread shared with the read path (base/archive/archive_sectors.cpp)
// and the file unit's shutdown (base/archive/archive.cpp).
#pragma once

#include <cstdint>

#include "base/archive/archive_internal.h"
#include "base/cd_thread/cd_thread.h"

struct AUDIOSTREAM;

// What a waiting caller's requests brought in.
struct ZCdTally
{
    DWORD bytes;
    bool damaged; // a sector was refused
};

// One queued read. Requests of one caller's read share its key (the start of its buffer).
struct ZCdRequest
{
    ZCdRequest* prev;
    ZCdRequest* next;
    HANDLE event;
    ZFileRecord* file; // reference held
    DWORD position;
    DWORD seekKey;
    DWORD deadline; // tick count
    LONG priority;
    BYTE* destination;
    const void* key;
    IDirectSoundBuffer* soundBuffer; // stream requests only
    DWORD bufferOffset;
    AUDIOSTREAM* stream; // reference held; stream requests only
    DWORD size;
    DWORD done;
    bool freeWhenDone;
    ZFILECOMPLETION* completion;
    ZCdTally* tally; // a waiting caller's, or null
};

inline constexpr DWORD ZFILE_CD_JOIN_LIMIT = 1048576;
inline constexpr DWORD ZFILE_CD_UNBLOCKED_CHUNK = 1048576;
inline constexpr LONG ZFILE_CD_URGENT_MS = 1000;
inline constexpr DWORD ZFILE_CD_FAR_BEHIND = 0x8000000;
inline constexpr DWORD ZFILE_CD_OTHER_ARCHIVE = 0xFFFFFFFEu;

enum ZCdClass
{
    ZCD_CLASS_NONE = 0,
    ZCD_CLASS_A = 1, // stream request due within a second
    ZCD_CLASS_B = 2, // priority above 0
    ZCD_CLASS_C = 3, // due within a second
    ZCD_CLASS_D = 4, // the rest, by priority and nearness
};

// Where the head of the disc was last.
struct ZCdChoiceContext
{
    DWORD now;
    DWORD lastSeekKey;
    const ZArchiveRecord* lastArchive;
    bool seekOrdering;
};

// The request to serve next from the queue starting at head, and its class; null on an empty queue.
ZCdRequest* ZFileCdChooseRequest(ZCdRequest* head, const ZCdChoiceContext& context, ZCdClass* chosenClass);
DWORD ZFileCdSeekDistance(const ZCdRequest* request, const ZCdChoiceContext& context);

// Cuts a read of a queued archive, or an overlapped read of a loose file, into requests. Called
// under the lock; without an overlapped record it waits for the data and returns what was read.
BOOL ZFileCdQueueRead(ZFileRecord* file, DWORD position, BYTE* destination, DWORD count,
                      ZFILEOVERLAPPED* overlapped, LONG priority, ZFILECOMPLETION* completion, DWORD* got);
// Starts the thread when it is not running (an archive in a queued mode wants it from its open).
bool ZFileCdStartThread();
// The file unit's shutdown: ends the thread, frees every request and reports streams left.
void ZFileCdDestroy();
// For tests: the state (0 to 4) and written bytes of the file's first stream; false without one.
bool ZFileCdStreamInfo(ZFileRecord* file, DWORD* state, DWORD* written);
