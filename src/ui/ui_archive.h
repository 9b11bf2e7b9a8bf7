// The game's named archives beside the program, opened in the sets the front end and the
// client need (game data, media, movies), the checked file reads the loaders use, and the
// cel loader of the UI. Leans on the file unit (base/archive/archive.h) and util/vrhell_file.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "gfx/sprites/cel_file.h"

inline constexpr std::size_t ARCHIVE_PATH_SIZE = 260;

struct ArchiveRecord
{
    HZARCHIVE handle;             // null when not open
    char path[ARCHIVE_PATH_SIZE]; // the path last tried
};

// Asked after a full search pass failed; nonzero searches again 100 ms later.
using ArchiveRetryFn = int (*)(const char* name);
// The launch settings' test of whether the expansion's media are to be used.
using ArchiveExpansionTestFn = int (*)();

inline constexpr LONG ARCHIVE_PRIORITY_BASE = 1000;
inline constexpr LONG ARCHIVE_PRIORITY_EXPANSION = 3000;
inline constexpr LONG ARCHIVE_PRIORITY_PATCH = 5000;
inline constexpr DWORD ARCHIVE_RETRY_WAIT_MS = 100;

// The named slots, in the order of the table of names.
enum ArchiveSlot : int
{
    ARCHIVE_GAME_DATA,
    ARCHIVE_SOUNDS,
    ARCHIVE_SPEECH,
    ARCHIVE_UPDATE,
    ARCHIVE_KOREAN_FIXUP,
    ARCHIVE_PATCH,
    ARCHIVE_EXPANSION_DATA,
    ARCHIVE_GRAPHICS,
    ARCHIVE_MUSIC,
    ARCHIVE_EXPANSION_MUSIC,
    ARCHIVE_EXPANSION_SPEECH,
    ARCHIVE_EXPANSION_MOVIES,
    ARCHIVE_MOVIES,
    ARCHIVE_SLOT_COUNT
};
const char* VrWinArchiveSlotName(int slot);
// The open record of a slot, null when closed.
ArchiveRecord* VrWinArchiveGetSlot(int slot);
// The archive value that stands for every open archive.
inline HZARCHIVE VrWinArchiveGetDefault() { return nullptr; }

ArchiveRecord* VrHellOpenArchive(const char* name, int writable, ArchiveRetryFn retry, LONG priority);
void VrHellCloseArchive(ArchiveRecord* record);

int VrWinArchiveOpenGameData();
void VrWinArchiveCloseGameData();
int VrWinArchiveOpenMedia(ArchiveRetryFn retry, ArchiveRetryFn expansionRetry, int writable,
                          ArchiveExpansionTestFn launchExpansionTest);
void VrWinArchiveCloseMedia();
int VrWinArchiveOpenMovies(ArchiveRetryFn retry, int writable, int expansion);
int VrWinArchiveIsGraphicsPresent();

// Checked reads: a failure is logged once per file handle and the caller gets no data
// (0, or 0xFFFFFFFF for the size and seek); only a null handle is our own bug and fatal.
DWORD VrHellGetFileSize(HZARCHIVE archive, HZFILE file, DWORD* high);
DWORD VrHellSetFilePointer(HZARCHIVE archive, HZFILE file, LONG offset, LONG* high, DWORD method);
int VrHellReadFile(HZARCHIVE archive, HZFILE file, void* buffer, DWORD size);
// A new MemAlloc buffer with the whole file, null when it is missing, empty or reads short.
void* VrHellLoadFileChecked(HZARCHIVE archive, const char* path, DWORD* size);

// The cel file at path plus the cel extension, prepared; null when it cannot be read.
CelFile* VrWinArchiveLoadCel(const char* path, int allowCompressed);
void VrWinArchiveFreeCel(CelFile* cel);

// Tests: the wait between retry passes (the real one is 100 ms).
void VrWinArchiveSetRetryWait(DWORD ms);
