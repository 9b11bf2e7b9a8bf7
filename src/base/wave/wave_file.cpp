#include "base/wave/wave_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/byte_order.h"

namespace
{
constexpr DWORD kWaveHeaderSize = 12;
constexpr DWORD kChunkHeaderSize = 8;
constexpr DWORD kFormatMinSize = 16;

// Reads a RIFF/WAVE file field by field; every size it gives is checked against the file's.
struct ZWaveReader
{
    ZFileRecord* file;
    DWORD fileSize;
    DWORD position;

    bool read(BYTE* out, DWORD count)
    {
        if (std::uint64_t(position) + count > fileSize ||
            ZFileSetFilePointer(file, LONG(position), nullptr, 0) == 0xFFFFFFFFu)
            return false;
        DWORD got = 0;
        if (!ZFileReadFileEx(file, out, count, &got, nullptr, 0, nullptr) || got != count)
            return false;
        position += count;
        return true;
    }
    // Chunk bodies are padded to an even size.
    bool skip(std::uint64_t count)
    {
        const std::uint64_t next = position + count + (count & 1);
        if (next > fileSize)
            return false;
        position = DWORD(next);
        return true;
    }
    // Walks the chunks to the wanted one; its body size comes back and the reader stands at its body.
    bool find(const char id[4], DWORD* bodySize)
    {
        for (;;)
        {
            BYTE header[kChunkHeaderSize];
            if (!read(header, sizeof header))
                return false;
            const DWORD size = ReadLe32(header + 4);
            if (std::memcmp(header, id, 4) == 0)
            {
                *bodySize = size;
                return true;
            }
            if (!skip(size))
                return false;
        }
    }
};

} // namespace

bool ZWaveParse(ZFileRecord* file, ZWaveInfo* info)
{
    ZWaveReader in{file, ZFileGetFileSize(file, nullptr), 0};
    if (in.fileSize == 0xFFFFFFFFu)
        return false;
    BYTE riff[kWaveHeaderSize];
    if (!in.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    DWORD size = 0;
    if (!in.find("fmt ", &size) || size < kFormatMinSize)
        return false;
    BYTE fmt[kFormatMinSize];
    if (!in.read(fmt, sizeof fmt))
        return false;
    WAVEFORMATEX& f = info->format;
    f = ZWaveReadFormat(fmt);
    // The byte rate paces every deadline; a stream without one could never be scheduled.
    if (f.nAvgBytesPerSec == 0 || f.nBlockAlign == 0 || f.nChannels == 0)
        return false;
    if (!in.skip(std::uint64_t(size) - kFormatMinSize) || !in.find("data", &size))
        return false;
    info->dataStart = in.position;
    // A data chunk that claims more than the file holds plays what is there.
    info->dataSize = std::min(size, in.fileSize - in.position);
    return info->dataSize != 0;
}

WAVEFORMATEX ZWaveReadFormat(const BYTE* fmt)
{
    WAVEFORMATEX f{};
    f.wFormatTag = ReadLe16(fmt);
    f.nChannels = ReadLe16(fmt + 2);
    f.nSamplesPerSec = ReadLe32(fmt + 4);
    f.nAvgBytesPerSec = ReadLe32(fmt + 8);
    f.nBlockAlign = ReadLe16(fmt + 12);
    f.wBitsPerSample = ReadLe16(fmt + 14);
    return f;
}
