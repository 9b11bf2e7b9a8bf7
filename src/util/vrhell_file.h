// Whole-file loads and file handles for the data loaders, over the archive unit
// (base/archive/archive.h) and the utility library's allocator (util/mem.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"

// A new MemAlloc buffer with the whole file, found in the archive given or, with a null
// archive, in every open archive or on disk as the search flags allow. Null when the file
// cannot be opened, read or allocated. The caller frees it with MEM_FREE.
void* VrHellLoadFile(HZARCHIVE archive, const char* path, std::uint32_t* size);
// 1 with *file set when the file opens; 0 otherwise, logged unless quiet and the file is missing.
int VrHellOpenFile(HZARCHIVE archive, const char* path, HZFILE* file, int quiet);
void VrHellCloseFile(HZARCHIVE archive, HZFILE file);
std::size_t VrHellStringLength(const char* text);
