// The CD thread's state, shared by the thread (base/cd_thread/cd_thread.cpp) and the wave
// streams it keeps filled (base/wave/wave_stream.cpp). Everything here is guarded by the
// file-unit lock unless said otherwise.
#pragma once

#include <atomic>

#include "base/cd_thread/cd_thread_internal.h"

enum ZStreamState : DWORD
{
    ZSTREAM_NEW = 0,
    ZSTREAM_FILLING = 1,
    ZSTREAM_PLAYING = 2,
    ZSTREAM_LAST_DATA = 3,
    ZSTREAM_ENDED = 4,
};

struct AUDIOSTREAM
{
    AUDIOSTREAM* prev;
    AUDIOSTREAM* next;
    ZFileRecord* file; // reference held; its position is the stream's read position
    DWORD writeCursor;
    DWORD bytesPerSecond;
    bool loop;
    DWORD state;
    DWORD overrun;
    DWORD dataStart;
    DWORD dataSize;
    DWORD startOffset;
    DWORD played;
    DWORD written;
    LONG volume;
    LONG pan;
    IDirectSoundBuffer* buffer;
    DWORD bufferSize;
    bool ownsBuffer;
    BYTE silence;
    DWORD chunk;
    DWORD references;
};

struct ZCdSignal
{
    ZCdSignal* next;
    HANDLE event;
};

struct ZCdThreadState
{
    DWORD blockSize = ZFILE_CD_DEFAULT_BLOCK_SIZE;
    DWORD readRate = 0;
    bool seekOrdering = true;
    BYTE* bounce = nullptr;
    DWORD bounceSize = 0;
    IDirectSound* directSound = nullptr;
    HANDLE wake = 0;
    HANDLE thread = 0;
    ZCdRequest* head = nullptr;
    ZCdRequest* tail = nullptr;
    ZCdRequest* serving = nullptr;
    std::atomic<bool> stop{false};
    bool shuttingDown = false;
    ZCdSignal* signals = nullptr;
    AUDIOSTREAM* streams = nullptr;
    AUDIOSTREAM* lastStream = nullptr;
    DWORD lastSeekKey = 0;
    const ZArchiveRecord* lastArchive = nullptr;
};

ZCdThreadState& ZCdState();

// The queue, under the lock.
void ZCdAppend(ZCdRequest* r);
void ZCdUnlink(ZCdRequest* r);
void ZCdFreeRequest(ZCdRequest* r);
// Sets the event once the lock is left (the thread's next round), or at once when out of memory.
void ZCdPostSignal(HANDLE event);
ZCdRequest* ZCdNewRequest(ZFileRecord* file, DWORD position, BYTE* destination, const void* key, DWORD size,
                          DWORD deadline, LONG priority);
bool ZCdStartThreadLocked();
void ZCdWake();

// The streams, under the lock.
void ZCdReleaseStream(AUDIOSTREAM* stream);
void ZCdUnlinkStream(AUDIOSTREAM* stream);
// Removes the stream from every request and from the list, and drops the list's reference.
void ZCdStopStream(AUDIOSTREAM* stream);
// One round of the thread for a stream: queues chunks as the buffer has room, ends it when heard.
void ZCdUpdateStream(AUDIOSTREAM* st);
// Copies a served stream request's bytes from the bounce buffer into its chunk of the sound buffer.
void ZCdDeliverStreamChunk(ZCdRequest* r);
