// The WAV reader of the audio streams: a RIFF/WAVE file's format and where its
// sound data lies, read field by field with every size checked against the file.
#pragma once

#include "base/archive/archive_internal.h"
#include "platform/dsound.h"

struct ZWaveInfo
{
    WAVEFORMATEX format;
    DWORD dataStart;
    DWORD dataSize;
};

// False for a file that is no RIFF/WAVE, has no byte rate, block align or channels, has
// no data, or a chunk past its end; a data chunk longer than the file gives what is there.
bool ZWaveParse(ZFileRecord* file, ZWaveInfo* info);

// The first 16 bytes of a "fmt " chunk, field by field; cbSize is 0.
WAVEFORMATEX ZWaveReadFormat(const BYTE* fmt);
