// The file unit's worker thread "CdThreadProc": queued reads ordered by urgency,
// priority and nearness on the disc, and audio streams that play a RIFF/WAVE
// file of an archive through a looping sound buffer kept filled chunk by chunk.
// Leans on base/archive/archive.h for files and platform/dsound.h for sound buffers.
#pragma once

#include "base/archive/archive.h"
#include "platform/dsound.h"

// The base library's own error codes of the streams.
inline constexpr DWORD ZFILE_ERROR_STREAM_NEEDS_ARCHIVE = 0x8510006Fu;
inline constexpr DWORD ZFILE_ERROR_NO_SOUND_OBJECT = 0x85100071u;
inline constexpr DWORD ZFILE_ERROR_NO_STREAM = 0x85100072u;
// A malformed RIFF/WAVE file.
inline constexpr DWORD ZFILE_ERROR_INVALID_DATA = 13;

// Flags of ZFileStreamWave.
inline constexpr DWORD ZFILE_STREAM_LOOSE_FILE = 0x1;
inline constexpr DWORD ZFILE_STREAM_BUFFER_CAPS = 0x60; // added to the caps of a buffer made here
inline constexpr DWORD ZFILE_STREAM_LOOP = 0x40000;
// Volume or pan values that leave the buffer's own.
inline constexpr LONG ZFILE_STREAM_KEEP_LEVEL = 0x7FFFFFFF;

inline constexpr DWORD ZFILE_CD_DEFAULT_BLOCK_SIZE = 131072;

BOOL ZFileSetDirectSound(IDirectSound* directSound);
BOOL ZFileStreamWave(HZFILE file, DWORD bufferSize, DWORD flags, DWORD startOffset, LONG volume, LONG pan,
                     IDirectSoundBuffer* buffer);
BOOL ZFileStopFileStreams(HZFILE file);
BOOL ZFileGetStreamPosition(HZFILE file, DWORD* position, DWORD* length);
// Lets every queued request finish, frees all streams and forgets the DirectSound object; the thread runs on.
BOOL ZFileStopCdThread();
BOOL ZFileCancelCdRequest(const void* key);
BOOL ZFileSetCdRequestPriority(const void* key, LONG priority);
BOOL ZFileSetCdReadRate(DWORD bytesPerSecond);
BOOL ZFileSetCdBlockSize(DWORD size);
BOOL ZFileSetCdSeekOrdering(BOOL on);
