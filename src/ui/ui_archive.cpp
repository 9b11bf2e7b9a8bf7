// The named archives, their search and their sets, and the checked file layer. A damaged or
// short file is refused with one log line and the caller treats it as missing; only a null
// handle (our own bug) stops the program.
#include "ui/ui_archive.h"

#include <cstdio>
#include <cstring>

#include "gfx/unit_gfx.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/thread.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// Each string is the file name that is searched for, and its position is the slot number, so the
// order must stay in step with the ARCHIVE_ slot constants.
constexpr const char* kSlotNames[ARCHIVE_SLOT_COUNT] = {
    "Morvex II Game Data",        // 0
    "Morvex II Sounds",           // 1
    "Morvex II Speech",           // 2
    "Morvex II Update",           // 3
    "Morvex II Korean Fixup",     // 4
    "Morvex II Patch",            // 5
    "Morvex II Expansion Data",   // 6
    "Morvex II Graphics",         // 7
    "Morvex II Music",            // 8
    "Morvex II Expansion Music",  // 9
    "Morvex II Expansion Speech", // 10
    "Morvex II Expansion Movies", // 11
    "Morvex II Movies",           // 12
};

constexpr DWORD kOpenFlagsReadOnly = 2;
constexpr DWORD kOpenFlagsWritable = 3;

struct ArchiveState
{
    // A slot owns its record from sOpenSlot to sCloseSlot; null means it is not open.
    ArchiveRecord* slots[ARCHIVE_SLOT_COUNT];
    DWORD retryWaitMs;
};
ArchiveState sArchiveState{{}, ARCHIVE_RETRY_WAIT_MS};

bool sTry(ArchiveRecord* record, const char* path, LONG priority, DWORD flags)
{
    const std::size_t length = std::strlen(path);
    // The terminator needs a byte too, so a path as long as the buffer is already refused. It
    // counts as a miss; a cut-off name is never tried.
    if (length >= sizeof record->path)
        return false;
    std::memcpy(record->path, path, length + 1);
    HZARCHIVE handle = nullptr;
    if (!ZFileOpenArchive(record->path, priority, flags, &handle))
        return false;
    // Set only on success, while the path is overwritten by each try, so a found record holds the
    // path that worked.
    record->handle = handle;
    return true;
}

// One pass over the places an archive may be: the working folder, then the program's folder.
bool sSearch(ArchiveRecord* record, const char* name, DWORD flags, LONG priority)
{
    if (sTry(record, name, priority, flags))
        return true;
    char module[ARCHIVE_PATH_SIZE] = {};
    const DWORD got = GetModuleFileName(0, module, sizeof module);
    // No module name or no backslash in it leaves slash null, and the second try then just repeats
    // the bare name.
    char* slash = got ? std::strrchr(module, '\\') : nullptr;
    char path[ARCHIVE_PATH_SIZE * 2];
    if (slash)
    {
        // Cuts behind the last backslash: "C:\Game\x.exe" becomes "C:\Game\", ready for the name
        // to be appended.
        slash[1] = 0;
        std::snprintf(path, sizeof path, "%s%s", module, name);
    }
    else
        std::snprintf(path, sizeof path, "%s", name);
    if (sTry(record, path, priority, flags))
        return true;
    if (!slash)
        return false;
    slash[0] = 0;
    std::snprintf(path, sizeof path, "%s\\%s", module, name);
    // The path comes out the same as in the second try; the flags are what differ. An archive that
    // could not be opened writable gets a last chance read-only, so a caller who asked for writing
    // may still receive a read-only one.
    return sTry(record, path, priority, kOpenFlagsReadOnly);
}

bool sOpenSlot(int slot, int writable, ArchiveRetryFn retry, LONG priority)
{
    // An open slot is kept as it is, and the writable, retry and priority arguments of this call
    // are then ignored. Close the slot first to have them apply.
    if (sArchiveState.slots[slot])
        return true;
    sArchiveState.slots[slot] = VrHellOpenArchive(kSlotNames[slot], writable, retry, priority);
    return sArchiveState.slots[slot] != nullptr;
}

void sCloseSlot(int slot)
{
    if (ArchiveRecord* r = sArchiveState.slots[slot])
    {
        // Cleared before the record is released, so the table never points at freed memory.
        sArchiveState.slots[slot] = nullptr;
        VrHellCloseArchive(r);
    }
}

void sLogFileError(HZFILE file, const char* what)
{
    // Preset so that the log line still has a name if the lookup writes none.
    char name[ARCHIVE_PATH_SIZE] = "(unknown)";
    ZFileGetFileName(file, name, sizeof name);
    LogMessage("%s: %s (error %u)", what, name, static_cast<unsigned>(GetLastError()));
}
} // namespace

const char* VrWinArchiveSlotName(int slot)
{
    return slot >= 0 && slot < ARCHIVE_SLOT_COUNT ? kSlotNames[slot] : nullptr;
}

ArchiveRecord* VrWinArchiveGetSlot(int slot)
{
    // Null stands for a number out of range as well as for a closed slot. The slot keeps
    // ownership: closing the returned record directly would leave the table pointing at freed
    // memory.
    return slot >= 0 && slot < ARCHIVE_SLOT_COUNT ? sArchiveState.slots[slot] : nullptr;
}

void VrWinArchiveSetRetryWait(DWORD ms) { sArchiveState.retryWaitMs = ms; }

// Makes at least one full search. After a failed one the retry callback decides: null or a zero
// result gives up, anything else waits on the calling thread and searches again, without limit.
// The caller owns the returned record and releases it with VrHellCloseArchive.
ArchiveRecord* VrHellOpenArchive(const char* name, int writable, ArchiveRetryFn retry, LONG priority)
{
    auto* record = static_cast<ArchiveRecord*>(MEM_ALLOC(sizeof(ArchiveRecord), 0));
    std::memset(record, 0, sizeof *record);
    const DWORD flags = writable ? kOpenFlagsWritable : kOpenFlagsReadOnly;
    for (;;)
    {
        if (sSearch(record, name, flags, priority))
            return record;
        if (!retry || !retry(name))
            break;
        Sleep(sArchiveState.retryWaitMs);
    }
    MEM_FREE(record);
    return nullptr;
}

void VrHellCloseArchive(ArchiveRecord* record)
{
    if (!record)
        return;
    if (record->handle)
        ZFileCloseArchive(record->handle);
    // Comes after the archive is closed, because the handle is read from this record.
    MEM_FREE(record);
}

int VrWinArchiveOpenGameData()
{
    struct Row
    {
        int slot;
        LONG priority;
    };
    constexpr Row kRows[] = {
        {ARCHIVE_GAME_DATA, ARCHIVE_PRIORITY_BASE},
        {ARCHIVE_SOUNDS, ARCHIVE_PRIORITY_BASE},
        {ARCHIVE_SPEECH, ARCHIVE_PRIORITY_BASE},
        {ARCHIVE_UPDATE, ARCHIVE_PRIORITY_BASE},
        {ARCHIVE_KOREAN_FIXUP, ARCHIVE_PRIORITY_BASE},
        {ARCHIVE_PATCH, ARCHIVE_PRIORITY_PATCH},
        {ARCHIVE_EXPANSION_DATA, ARCHIVE_PRIORITY_EXPANSION},
    };
    // Results are ignored here because some archives are optional; the tests below decide which
    // missing ones matter. On failure the slots that did open stay open, and a later call tries
    // only the empty ones.
    for (const Row& r : kRows)
        sOpenSlot(r.slot, 0, nullptr, r.priority);
    if (!sArchiveState.slots[ARCHIVE_GAME_DATA] || !sArchiveState.slots[ARCHIVE_SOUNDS] ||
        !sArchiveState.slots[ARCHIVE_SPEECH])
        return 0;
    // Expansion data is tried in any case but required only when the expansion is installed.
    if (IsExpansionInstalled() && !sArchiveState.slots[ARCHIVE_EXPANSION_DATA])
        return 0;
    return 1;
}

void VrWinArchiveCloseGameData()
{
    // Lists all 13 slots, the media ones included, so no separate VrWinArchiveCloseMedia call is
    // needed.
    constexpr int kOrder[] = {ARCHIVE_GAME_DATA,       ARCHIVE_SPEECH,       ARCHIVE_SOUNDS,
                              ARCHIVE_UPDATE,          ARCHIVE_KOREAN_FIXUP, ARCHIVE_EXPANSION_DATA,
                              ARCHIVE_EXPANSION_MUSIC, ARCHIVE_PATCH,        ARCHIVE_MUSIC,
                              ARCHIVE_GRAPHICS,        ARCHIVE_MOVIES,       ARCHIVE_EXPANSION_SPEECH,
                              ARCHIVE_EXPANSION_MOVIES};
    for (int slot : kOrder)
        sCloseSlot(slot);
}

int VrWinArchiveOpenMedia(ArchiveRetryFn retry, ArchiveRetryFn expansionRetry, int writable,
                          ArchiveExpansionTestFn launchExpansionTest)
{
    // Without this, sOpenSlot would keep an archive opened earlier, perhaps by
    // VrWinArchiveOpenMovies with another priority. In the branch without the expansion it simply
    // stays closed.
    sCloseSlot(ARCHIVE_EXPANSION_MOVIES);
    bool ok;
    // A null test counts as consent; the test is not called at all when the expansion is not
    // installed.
    if (IsExpansionInstalled() && (!launchExpansionTest || launchExpansionTest()))
    {
        // With the expansion, writable applies to the three expansion archives, and graphics and
        // music are opened read-only; in the other branch those two take it.
        ok = sOpenSlot(ARCHIVE_GRAPHICS, 0, retry, ARCHIVE_PRIORITY_BASE);
        // The call stands left of "&& ok" so that it runs even after an earlier failure; the other
        // way round, the remaining archives would be skipped.
        ok = sOpenSlot(ARCHIVE_MUSIC, 0, retry, ARCHIVE_PRIORITY_BASE) && ok;
        ok = sOpenSlot(ARCHIVE_EXPANSION_MUSIC, writable, expansionRetry, ARCHIVE_PRIORITY_EXPANSION) && ok;
        ok = sOpenSlot(ARCHIVE_EXPANSION_SPEECH, writable, expansionRetry, ARCHIVE_PRIORITY_EXPANSION) && ok;
        ok = sOpenSlot(ARCHIVE_EXPANSION_MOVIES, writable, expansionRetry, ARCHIVE_PRIORITY_EXPANSION) && ok;
    }
    else
    {
        ok = sOpenSlot(ARCHIVE_GRAPHICS, writable, retry, ARCHIVE_PRIORITY_BASE);
        ok = sOpenSlot(ARCHIVE_MUSIC, writable, retry, ARCHIVE_PRIORITY_BASE) && ok;
        // Drops expansion archives left open by an earlier call that took the other branch.
        sCloseSlot(ARCHIVE_EXPANSION_MUSIC);
        sCloseSlot(ARCHIVE_EXPANSION_SPEECH);
    }
    if (!ok)
    {
        // All or nothing: one failure closes every media slot, including those that were open
        // before this call and the movies slot, which is not opened here.
        VrWinArchiveCloseMedia();
        return 0;
    }
    return 1;
}

void VrWinArchiveCloseMedia()
{
    constexpr int kOrder[] = {ARCHIVE_MUSIC,           ARCHIVE_GRAPHICS,         ARCHIVE_MOVIES,
                              ARCHIVE_EXPANSION_MUSIC, ARCHIVE_EXPANSION_SPEECH, ARCHIVE_EXPANSION_MOVIES};
    for (int slot : kOrder)
        sCloseSlot(slot);
}

int VrWinArchiveOpenMovies(ArchiveRetryFn retry, int writable, int expansion)
{
    const int slot = expansion ? ARCHIVE_EXPANSION_MOVIES : ARCHIVE_MOVIES;
    // The base priority holds only if the slot was closed; expansion movies already opened by
    // VrWinArchiveOpenMedia keep the expansion priority.
    return sOpenSlot(slot, writable, retry, ARCHIVE_PRIORITY_BASE) ? 1 : 0;
}

int VrWinArchiveIsGraphicsPresent()
{
    char folder[ARCHIVE_PATH_SIZE] = {};
    char path[ARCHIVE_PATH_SIZE * 2];
    GetProgramFolder(folder, sizeof folder);
    std::snprintf(path, sizeof path, "%s%s", folder, kSlotNames[ARCHIVE_GRAPHICS]);
    // The result is 1 when the file is found neither under the program folder nor under the
    // working folder, and 0 when either path exists. Nothing is opened.
    return GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES &&
                   GetFileAttributes(kSlotNames[ARCHIVE_GRAPHICS]) == INVALID_FILE_ATTRIBUTES
               ? 1
               : 0;
}

DWORD VrHellGetFileSize(HZARCHIVE, HZFILE file, DWORD* high)
{
    if (!file)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    const DWORD size = ZFileGetFileSize(file, high);
    // Size 0 is turned into the same failure value as an error, so callers have one value to test
    // and never get an empty file.
    if (size == 0 || size == 0xFFFFFFFFu)
    {
        sLogFileError(file, size == 0 ? "Empty file" : "Cannot size file");
        return 0xFFFFFFFFu;
    }
    return size;
}

DWORD VrHellSetFilePointer(HZARCHIVE, HZFILE file, LONG offset, LONG* high, DWORD method)
{
    if (!file)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    const DWORD at = ZFileSetFilePointer(file, offset, high, method);
    if (at == 0xFFFFFFFFu)
        sLogFileError(file, "Cannot seek in file");
    // The failure value is passed on after logging, so the caller still has to test for it.
    return at;
}

int VrHellReadFile(HZARCHIVE, HZFILE file, void* buffer, DWORD size)
{
    if (!file)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    DWORD read = 0;
    // A successful call that delivers too little also fails: asking for 100 bytes with 60 left
    // returns 0, and the buffer may by then be partly overwritten.
    if (!ZFileReadFile(file, buffer, size, &read, nullptr) || read != size)
    {
        sLogFileError(file, "Short read of file");
        return 0;
    }
    return 1;
}

// Returns a buffer of exactly the file's length, with no terminator added, which the caller
// releases with MEM_FREE. A missing, empty or short file gives null.
void* VrHellLoadFileChecked(HZARCHIVE archive, const char* path, DWORD* size)
{
    // Zeroed first so that each failure path leaves 0 beside the null result.
    if (size)
        *size = 0;
    HZFILE file = nullptr;
    if (!VrHellOpenFile(archive, path, &file, 0))
        return nullptr;
    void* data = nullptr;
    const DWORD length = VrHellGetFileSize(archive, file, nullptr);
    if (length != 0xFFFFFFFFu)
    {
        data = MEM_ALLOC(length, 0);
        if (!VrHellReadFile(archive, file, data, length))
        {
            MEM_FREE(data);
            data = nullptr;
        }
        else if (size)
            *size = length;
    }
    // Reached on success and on failure alike once the file is open, so the handle is closed
    // exactly once.
    VrHellCloseFile(archive, file);
    return data;
}

CelFile* VrWinArchiveLoadCel(const char* path, int allowCompressed)
{
    if (!path)
        return nullptr;
    char name[ARCHIVE_PATH_SIZE];
    std::snprintf(name, sizeof name, "%s%s", path, SpriteCacheGetCelExtension(allowCompressed));
    DWORD size = 0;
    auto* image = static_cast<BYTE*>(VrHellLoadFileChecked(nullptr, name, &size));
    if (!image)
        return nullptr;
    auto* cel = static_cast<CelFile*>(MEM_ALLOC(sizeof(CelFile), 0));
    std::memset(cel, 0, sizeof *cel);
    // The cel refers to the loaded buffer without copying it, so the buffer must live as long as
    // the cel.
    cel->image = image;
    cel->size = size;
    // On failure nothing is handed out, so both allocations are released here; on success the
    // caller frees them through VrWinArchiveFreeCel.
    if (!CelCmpInitCelFile(cel, nullptr, __FILE__, __LINE__, -1))
    {
        LogMessage("Not a cel file: %s", name);
        MEM_FREE(image);
        MEM_FREE(cel);
        return nullptr;
    }
    return cel;
}

void VrWinArchiveFreeCel(CelFile* cel)
{
    if (!cel)
        return;
    // The order matters: the cel code gets the cel while its image is still there, and the cel
    // itself goes last because the image pointer is read from it.
    CelCmpFreeCelFile(cel);
    MEM_FREE(cel->image);
    MEM_FREE(cel);
}
