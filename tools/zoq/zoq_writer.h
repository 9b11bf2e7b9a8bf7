// Our ZOQ archive writer, for mxtool, the tests and the benchmarks. The game
// only reads archives; the layout and the cipher constants come from
// base/archive/archive_format.h, so what we write is what the reader expects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/archive/archive_format.h"

struct ZoqWriterFile
{
    std::string name; // the name inside the archive, backslashes between folders
    std::vector<BYTE> data;
    // When not empty, the data is read from this host file when the writer comes to
    // it and dropped after, so an archive of a large folder never holds it whole.
    std::string sourcePath = {};
    WORD locale = 0;
    BYTE platform = 0;
    FILETIME fileTime{0, 0};
};

struct ZoqWriterOptions
{
    DWORD sectorShift = 3;                      // 4096-byte sectors
    DWORD blockMethod = ZOQ_BLOCK_METHOD_MULTI; // 0 stores files plain, 0x100 DCL, 0x200 by method mask
    BYTE methodMask = 0x02;                     // with block method 0x200
    bool encrypt = false;
    bool fixKey = false;     // with encrypt: the key also depends on offset and size
    bool attributes = false; // add "(attributes)" with CRC-32 values and file times
    DWORD offset = 0;        // zero bytes before the archive; a multiple of 512
    DWORD hashEntries = 0;   // 0 picks a power of two with room to spare
};

// The archive's bytes (with the leading offset) into out; false with a reason in error.
bool ZoqBuildArchive(std::span<const ZoqWriterFile> files, const ZoqWriterOptions& options, std::vector<BYTE>* out,
                     std::string* error);
// Writes as it goes: memory stays within the largest file and the tables.
bool ZoqWriteArchive(const char* path, std::span<const ZoqWriterFile> files, const ZoqWriterOptions& options,
                     std::string* error);
// One sector compressed by method mask: the mask byte, then the data. False when a method has no encoder.
bool ZoqCompressSector(BYTE mask, std::span<const BYTE> in, std::vector<BYTE>* out);
