// The file unit: opening archives (header search, tables, "(attributes)"), the
// search list by priority, opening files from disk or archives, seeking, the
// whole-file loaders, the unit's settings and its shutdown.
#include "base/archive/archive.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/archive/archive_internal.h"
#include "base/cd_thread/cd_thread_internal.h"
#include "base/error.h"
#include "base/memory.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/path.h"

namespace
{
// Both critical sections must exist before the first ZFileLock, so the constructor sets them up
// together with the value-initialised state. Nothing here deletes them again, not even
// ZFileDestroy.
struct ZFileUnitStateHolder
{
    ZFileUnitState state{};
    ZFileUnitStateHolder()
    {
        InitializeCriticalSection(&state.lock);
        InitializeCriticalSection(&state.dclLock);
        state.errorMode = ZFILE_ERROR_MODE_REPORT;
    }
};

// A leading backslash, or a drive or double backslash anywhere in the name, counts as absolute.
// `data\x.txt` is relative, and so is `C:x.txt`, which has no backslash after its colon.
bool sIsAbsolute(const char* name)
{
    return name[0] == '\\' || std::strstr(name, ":\\") || std::strstr(name, "\\\\");
}

const char* sBasePath()
{
    // The program folder is fetched on first need and kept. ZFileSetBasePath with an empty string
    // clears it, so the next call fetches it anew.
    ZFileUnitState& s = ZFileState();
    if (!s.basePath[0])
        GetProgramFolderRaw(s.basePath, sizeof s.basePath);
    return s.basePath;
}

// Joins into out; false when the result would not fit.
bool sJoin(char* out, std::size_t size, const char* folder, const char* name)
{
    // snprintf returns the length it wanted to write, so a result of size or more means the text
    // was cut. No separator is added: folder must end in its own backslash, which ZFileSetBasePath
    // makes sure of.
    int n = std::snprintf(out, size, "%s%s", folder, name);
    return n >= 0 && std::size_t(n) < size;
}

bool sCopyName(char* out, const char* name)
{
    // Expects out to hold ZFILE_PATH_SIZE bytes, so the longest name accepted is one shorter. A
    // refused name leaves out untouched.
    std::size_t length = std::strlen(name);
    if (length >= ZFILE_PATH_SIZE)
        return false;
    std::memcpy(out, name, length + 1);
    return true;
}

// The loose file that flags 1 and 2 ask for: its path into path, and when os is given
// the file opened into it. Opening tries the candidates directly, so each one costs
// one resolution of its path; false when none is there.
bool sFindLoose(const char* name, DWORD flags, char* path, HANDLE* os = nullptr)
{
    // Tests whatever candidate was last written to path. With os given, success leaves the handle
    // open, and it then belongs to the caller.
    auto found = [&]
    {
        if (!os)
            return ZFileOsIsFile(path);
        *os = ZFileOsOpenRead(path);
        return *os != ZFILE_NO_OS_FILE;
    };
    // Only the last part of the name is used here: `data\global\x.txt` is looked for as `x.txt`
    // right in the base folder. With both flags set this candidate wins over the full name.
    if (flags & ZFILE_OPEN_LOOSE_LEAF)
    {
        const char* leaf = std::strrchr(name, '\\');
        leaf = leaf ? leaf + 1 : name;
        if (sJoin(path, ZFILE_PATH_SIZE, sBasePath(), leaf) && found())
            return true;
    }
    if (flags & ZFILE_OPEN_LOOSE)
    {
        // A path that does not fit only drops this candidate, so the caller can still go on to the
        // archives.
        bool fits = sIsAbsolute(name) ? sCopyName(path, name) : sJoin(path, ZFILE_PATH_SIZE, sBasePath(), name);
        if (fits && found())
            return true;
    }
    return false;
}

// With no search flags set and no archive in the list, loose files are the only place left to
// look, so they are switched on. Once an archive is listed, zero flags mean archives only. The
// callers hold the lock, so the list cannot change between this answer and the open that uses it.
DWORD sDerivedFlags()
{
    ZFileUnitState& s = ZFileState();
    DWORD flags = s.searchFlags & (ZFILE_OPEN_LOOSE | ZFILE_OPEN_LOOSE_LEAF);
    if (s.searchFlags == 0 && !s.archives)
        flags |= ZFILE_OPEN_LOOSE;
    return flags;
}

// Also takes a half-built record, as ZFileOpenArchive passes one when the header or tables fail;
// the zeroed allocation leaves pointers not yet set at null. It does not touch the search list, so
// a listed archive must be unlinked first.
void sFreeArchive(ZArchiveRecord* archive)
{
    ZFileOsClose(archive->os);
    ZFREE(archive->sectorBuffer);
    ZFREE(archive->blockTable);
    ZFREE(archive->hashTable);
    ZFREE(archive);
}

// One reference belongs to the handle from ZFileOpenArchive and one to each open file record in
// the archive. Whoever gives back the last one frees it.
void sReleaseArchive(ZArchiveRecord* archive)
{
    if (--archive->references == 0)
        sFreeArchive(archive);
}

void sUnlinkArchive(ZArchiveRecord* archive)
{
    ZFileUnitState& s = ZFileState();
    // An archive off the list has both links null, so without this test the head branch below
    // would set the whole list to empty.
    if (!archive->inSearchList)
        return;
    if (archive->prev)
        archive->prev->next = archive->next;
    else
        s.archives = archive->next;
    if (archive->next)
        archive->next->prev = archive->prev;
    archive->prev = archive->next = nullptr;
    archive->inSearchList = false;
}

// Before the first archive whose priority is not greater, so the newest of equals is searched first.
void sInsertArchive(ZArchiveRecord* archive)
{
    ZFileUnitState& s = ZFileState();
    ZArchiveRecord* before = s.archives;
    ZArchiveRecord* after = nullptr;
    // With priorities 10, 5 and 3 in the list, a new 5 stops at the old 5 and lands between it and
    // the 10.
    while (before && before->priority > archive->priority)
    {
        after = before;
        before = before->next;
    }
    archive->prev = after;
    archive->next = before;
    if (after)
        after->next = archive;
    else
        s.archives = archive;
    if (before)
        before->prev = archive;
    archive->inSearchList = true;
}

// The archive may begin behind other data in its file, so each multiple of ZOQ_HEADER_ALIGN is
// tried until one parses. The place found becomes archiveStart, which the table and block offsets
// are later counted from.
bool sFindHeader(ZArchiveRecord* archive)
{
    BYTE window[ZOQ_HEADER_WINDOW];
    std::uint64_t windowStart = 0;
    DWORD windowLength = 0;
    bool haveWindow = false;
    // A candidate must end before the file does: a header with nothing after it is no archive.
    for (std::uint64_t candidate = 0; candidate + ZOQ_HEADER_SIZE < archive->fileSize;
         candidate += ZOQ_HEADER_ALIGN)
    {
        // One read serves many candidates. A new window is read from the candidate itself as soon
        // as its header would not lie wholly in the old one, so a header is never parsed across
        // two reads.
        if (!haveWindow || candidate + ZOQ_HEADER_SIZE > windowStart + windowLength)
        {
            DWORD got = 0;
            // Near the end of the file a short read is normal; only one too short for a single
            // header ends the search.
            if (!ZFileOsRead(archive->os, std::int64_t(candidate), window, ZOQ_HEADER_WINDOW, &got) ||
                got < ZOQ_HEADER_SIZE)
                return false;
            windowStart = candidate;
            windowLength = got;
            haveWindow = true;
        }
        const BYTE* at = window + (candidate - windowStart);
        if (ZFileParseHeader(std::span<const BYTE>(at, ZOQ_HEADER_SIZE), &archive->header))
        {
            // The cast loses nothing, because ZFileOpenArchive caps fileSize at 32 bits and the
            // candidate lies below it.
            archive->archiveStart = DWORD(candidate);
            return true;
        }
    }
    return false;
}

// Reads and deciphers one table; a table that does not lie wholly in the file is refused.
BYTE* sReadTable(ZArchiveRecord* archive, DWORD offset, DWORD entries, DWORD key, std::size_t roomPerEntry)
{
    // Summed in 64 bits so that a damaged header cannot wrap past the check below: in 32 bits,
    // offset 0xFFFFFFF0 plus 0x20 bytes would come out as 0x10 and seem to fit.
    const std::uint64_t start = std::uint64_t(archive->archiveStart) + offset;
    const std::uint64_t bytes = std::uint64_t(entries) * ZOQ_HASH_ENTRY_SIZE;
    if (start + bytes > archive->fileSize)
        return nullptr;
    // Room is taken for the decoded records, not just the bytes on disk, because sLoadTables
    // decodes in the same buffer. At least one byte is asked for, since a table of no entries must
    // not return the null that means failure.
    BYTE* table = static_cast<BYTE*>(ZALLOC(std::max<std::uint64_t>(1, entries * roomPerEntry), ZMEM_ZERO));
    if (!table)
        return nullptr;
    if (bytes && !ZFileDiskRead(archive->os, std::int64_t(start), table, DWORD(bytes), archive->path))
    {
        ZFREE(table);
        return nullptr;
    }
    ZFileDecryptBlock(table, DWORD(bytes), key);
    return table;
}

// Needs archiveStart and the header from sFindHeader. After a failure the sector buffer stays in
// the record for sFreeArchive, while the two tables, not yet stored there, are freed here.
bool sLoadTables(ZArchiveRecord* archive)
{
    const ZOQHeader& h = archive->header;
    // The reason of a refusal is kept for ZFileArchiveOpenFailure.
    if (h.sectorShift > ZOQ_MAX_SECTOR_SHIFT)
        return false;
    archive->sectorSize = ZOQ_BASE_SECTOR_SIZE << h.sectorShift;
    archive->sectorBuffer = static_cast<BYTE*>(ZALLOC(archive->sectorSize, 0));

    BYTE* hashBytes = sReadTable(archive, h.hashTableOffset, h.hashTableEntries,
                                 ZFileHashString(ZOQ_HASH_TABLE_KEY_NAME, ZOQ_HASH_KEY), sizeof(ZOQHashEntry));
    BYTE* blockBytes = sReadTable(archive, h.blockTableOffset, h.blockTableEntries,
                                  ZFileHashString(ZOQ_BLOCK_TABLE_KEY_NAME, ZOQ_HASH_KEY), sizeof(ZOQBlockEntry));
    if (!archive->sectorBuffer || !hashBytes || !blockBytes)
    {
        ZFREE(hashBytes);
        ZFREE(blockBytes);
        return false;
    }
    // Decoded in place from the last entry down, since each record is at least as wide as its bytes.
    archive->hashTable = reinterpret_cast<ZOQHashEntry*>(hashBytes);
    // Testing before the decrement lets the unsigned index stop after entry 0 and skips the loop
    // for an empty table.
    for (DWORD i = h.hashTableEntries; i-- > 0;)
        archive->hashTable[i] = ZFileParseHashEntry(hashBytes + std::size_t(i) * ZOQ_HASH_ENTRY_SIZE);
    archive->blockTable = reinterpret_cast<ZOQBlockEntry*>(blockBytes);
    for (DWORD i = h.blockTableEntries; i-- > 0;)
    {
        // Offsets on disk count from the archive's start; from here on they count from the start
        // of the file, so reads need no further adding. An offset of 0 is left as 0.
        ZOQBlockEntry entry = ZFileParseBlockEntry(blockBytes + std::size_t(i) * ZOQ_BLOCK_ENTRY_DISK_SIZE);
        if (entry.offset != 0)
            entry.offset += archive->archiveStart;
        archive->blockTable[i] = entry;
    }
    return true;
}

// The attributes are optional: whatever goes wrong here, the archive still opens and its blocks
// keep the values from the block table. The name is found through the hash table, so sLoadTables
// must have run. The files opened on the way take references on the archive and give them back.
void sLoadAttributes(ZArchiveRecord* archive)
{
    // A size no attributes file can have is not worth loading.
    HZFILE file = nullptr;
    if (!ZFileOpenFileEx(archive, ZOQ_ATTRIBUTES_NAME, 0, &file))
        return;
    // Eight bytes of head, then up to 4 of checksum and 8 of time for each block: 100 blocks allow
    // at most 1208 bytes. This is checked before a buffer is allocated for the file.
    const std::uint64_t largest = 8 + 12 * std::uint64_t(archive->header.blockTableEntries);
    const bool plausible = file->block->fileSize <= largest;
    ZFileCloseFile(file);
    void* data = nullptr;
    DWORD size = 0;
    if (!plausible || !ZFileLoadFileEx(archive, ZOQ_ATTRIBUTES_NAME, &data, &size, 0, 0, nullptr))
        return;
    const BYTE* p = static_cast<const BYTE*>(data);
    const std::uint64_t entries = archive->header.blockTableEntries;
    if (size >= 8)
    {
        const DWORD flags = ZFileReadU32(p + 4);
        // The size must match the arrays named by the flags exactly; 100 blocks with checksums
        // alone make 408 bytes. On a mismatch nothing is applied, which also keeps the loops below
        // inside the buffer.
        const std::uint64_t want = 8 + ((flags & ZOQ_ATTRIBUTES_CRC) ? 4 * entries : 0) +
                                   ((flags & ZOQ_ATTRIBUTES_TIME) ? 8 * entries : 0);
        if (want == size)
        {
            const BYTE* q = p + 8;
            if (flags & ZOQ_ATTRIBUTES_CRC)
                for (std::uint64_t i = 0; i < entries; ++i, q += 4)
                    archive->blockTable[i].crc32 = ZFileReadU32(q);
            // Here q stands just past the checksums, or still at the first byte after the head
            // when there are none, as an absent array takes no room.
            if (flags & ZOQ_ATTRIBUTES_TIME)
                for (std::uint64_t i = 0; i < entries; ++i, q += 8)
                    archive->blockTable[i].fileTime = FILETIME{ZFileReadU32(q), ZFileReadU32(q + 4)};
        }
    }
    ZFileUnloadFile(data);
}

// Two answers come back: present says that the hash table knows the name, the result whether its
// block can be used. Present with a null result means a block index out of range or a block
// without ZOQ_BLOCK_EXISTS.
ZOQBlockEntry* sLookup(ZArchiveRecord* archive, const char* name, bool* present)
{
    std::int64_t slot = ZFileLookupHash(
        std::span<const ZOQHashEntry>(archive->hashTable, archive->header.hashTableEntries), name, 0, 0);
    *present = slot >= 0;
    if (slot < 0)
        return nullptr;
    DWORD index = archive->hashTable[slot].blockIndex;
    if (index >= archive->header.blockTableEntries)
        return nullptr;
    ZOQBlockEntry* block = &archive->blockTable[index];
    return (block->flags & ZOQ_BLOCK_EXISTS) ? block : nullptr;
}

// Finds name in the given archive or the search list. Sets the last error when it fails.
ZOQBlockEntry* sFindInArchives(HZARCHIVE only, const char* name, DWORD flags, ZArchiveRecord** where)
{
    ZArchiveRecord* archive = only ? only : ZFileState().archives;
    // Given an archive, the loop runs once and the search list is not consulted.
    for (; archive; archive = only ? nullptr : archive->next)
    {
        bool present = false;
        ZOQBlockEntry* block = sLookup(archive, name, &present);
        if (!present)
            continue;
        // The first archive that knows the name decides. If its block is unusable the search ends
        // here instead of falling through to an older copy at lower priority. A raw handle yields
        // the stored bytes as they are, so compressed or encrypted blocks are refused for it.
        if (!block ||
            ((flags & ZFILE_OPEN_OS_HANDLE) && (block->flags & (ZOQ_BLOCK_METHOD_MASK | ZOQ_BLOCK_ENCRYPTED))))
        {
            SetLastError(ZFILE_ERROR_FILE_INVALID);
            return nullptr;
        }
        *where = archive;
        return block;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

// The record must be fresh from a zeroed allocation, since prev is taken to be null already. The
// list is what ZFileDestroy walks to find files left open.
void sLinkFile(ZFileRecord* file)
{
    ZFileUnitState& s = ZFileState();
    file->next = s.files;
    if (s.files)
        s.files->prev = file;
    s.files = file;
}

void sFreeFile(ZFileRecord* file)
{
    ZFileUnitState& s = ZFileState();
    // A file that ZFileCloseFile has already taken off the list arrives with null links and is not
    // the head, so none of these steps changes the list then.
    if (file->prev)
        file->prev->next = file->next;
    else if (s.files == file)
        s.files = file->next;
    if (file->next)
        file->next->prev = file->prev;
    if (file->archive)
    {
        // Closing any file of the archive empties its cache.
        file->archive->cacheOwner = nullptr;
        // This may free the archive along with its block table, which file->block points into, so
        // neither may be used after it. A file in an archive has no OS handle of its own to close.
        sReleaseArchive(file->archive);
    }
    else
        ZFileOsClose(file->os);
    ZFREE(file->sectorOffsets);
    ZFREE(file->readAhead);
    ZFREE(file);
}
} // namespace

ZFileUnitState& ZFileState()
{
    // Built on the first call, so the unit can be used from other static initialisers whatever
    // their order.
    static ZFileUnitStateHolder holder;
    return holder.state;
}

void ZFileLog(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "ZFILE: %s\n", line);
}

namespace
{
// Why this thread's last archive open failed, in words for a person.
struct OpenFailure
{
    char path[ZFILE_PATH_SIZE];
    char reason[128];
};
// Kept per thread so that two threads opening archives do not mix their messages. A successful
// open does not clear it, so it is worth reading only right after a failed one.
thread_local OpenFailure tOpenFailure;

void sOpenFailed(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sOpenFailed(const char* path, const char* format, ...)
{
    std::snprintf(tOpenFailure.path, sizeof tOpenFailure.path, "%s", path ? path : "");
    va_list args;
    va_start(args, format);
    std::vsnprintf(tOpenFailure.reason, sizeof tOpenFailure.reason, format, args);
    va_end(args);
}

// After the header was found: a file that ends before the archive does was cut short.
void sTablesFailed(const ZArchiveRecord* archive)
{
    const ZOQHeader& h = archive->header;
    // The end is counted from the start of the file: an archive of 1024 bytes that starts at 512
    // ends at 1536, and a file of 1000 bytes is then reported as truncated, 1000 of 1536.
    const std::uint64_t end = std::uint64_t(archive->archiveStart) + h.archiveSize;
    if (h.sectorShift > ZOQ_MAX_SECTOR_SHIFT)
        sOpenFailed(archive->path, "is damaged: its sector size is refused");
    else if (end > archive->fileSize)
        sOpenFailed(archive->path, "is truncated: %u of %llu bytes", archive->fileSize, (unsigned long long)end);
    else
        sOpenFailed(archive->path, "is damaged: its file tables do not lie in it");
}
} // namespace

namespace
{
// A host path where the name resolves, since that is what a person can look for.
void sHostPath(const char* name, char* path, std::size_t pathSize)
{
    if (!path || !pathSize)
        return;
    if (!name[0] || WinPathToPosixPath(name, path, pathSize) != MAC_NO_ERR)
        std::snprintf(path, pathSize, "%s", name);
}
} // namespace

void ZFileArchiveHostPath(HZARCHIVE archive, char* path, std::size_t pathSize)
{
    // The path is fixed from the open on.
    sHostPath(archive ? archive->path : "", path, pathSize);
}

// Either buffer may be null or of size 0 and is then skipped. Before any failure on this thread
// the reason reads "could not be opened".
void ZFileArchiveOpenFailure(char* path, std::size_t pathSize, char* reason, std::size_t reasonSize)
{
    const OpenFailure& f = tOpenFailure;
    sHostPath(f.path, path, pathSize);
    if (reason && reasonSize)
        std::snprintf(reason, reasonSize, "%s", f.reason[0] ? f.reason : "could not be opened");
}

// Success hands out a handle that holds one reference, to be given back with ZFileCloseArchive.
// Failure leaves the search list unchanged and sets the last error; the wording for a person goes
// to sOpenFailed.
BOOL ZFileOpenArchive(const char* path, LONG priority, DWORD flags, HZARCHIVE* out)
{
    if (!out || !path || !*path)
    {
        sOpenFailed(path, "has no name");
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = nullptr;
    ZFileLock lock;
    // A relative name that is not a file as it stands is looked for under the base folder.
    char full[ZFILE_PATH_SIZE];
    char joined[ZFILE_PATH_SIZE];
    // An absolute name is kept even when no such file exists, so the open below fails and reports
    // that very path. A relative one that is not found as it stands is joined to the base folder,
    // and full receives the result.
    bool fits = ZFileOsIsFile(path) || sIsAbsolute(path)
                    ? sCopyName(full, path)
                    : sJoin(joined, sizeof joined, sBasePath(), path) && MacMakeFSSpec(full, joined, sizeof full);
    if (!fits)
    {
        sOpenFailed(path, "has a path too long");
        SetLastError(ZFILE_ERROR_BAD_PATHNAME);
        return FALSE;
    }
    HANDLE os = ZFileOsOpenRead(full);
    if (os == ZFILE_NO_OS_FILE)
    {
        // Saved at once, because the calls that follow could change the last error before the
        // caller reads it.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            sOpenFailed(full, "is missing");
        else
            sOpenFailed(full, "cannot be opened (error %u)", unsigned(error));
        SetLastError(error);
        return FALSE;
    }
    std::uint64_t size = 0;
    if (!ZFileOsSize(os, &size))
    {
        const DWORD error = GetLastError();
        sOpenFailed(full, "cannot be read (error %u)", unsigned(error));
        ZFileOsClose(os);
        SetLastError(error);
        return FALSE;
    }
    auto* archive = static_cast<ZArchiveRecord*>(ZALLOC(sizeof(ZArchiveRecord), ZMEM_ZERO));
    if (!archive)
    {
        ZFileOsClose(os);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(archive->path, full, sizeof full);
    // From here the record owns the OS handle, so later failures go through sFreeArchive and no
    // longer close it by hand.
    archive->os = os;
    archive->readMode = (flags & ZFILE_ARCHIVE_QUEUED) ? ZFILE_READ_QUEUED : ZFILE_READ_DIRECT;
    archive->priority = priority;
    archive->references = 1;
    // Offsets in the format are 32-bit; a larger file is read only as far as they reach.
    archive->fileSize = DWORD(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
    if (!sFindHeader(archive))
    {
        if (size == 0)
            sOpenFailed(full, "is empty");
        else
            sOpenFailed(full, "is damaged: it has no archive header");
        sFreeArchive(archive);
        SetLastError(ZFILE_ERROR_NO_HEADER);
        return FALSE;
    }
    if (!sLoadTables(archive))
    {
        sTablesFailed(archive);
        sFreeArchive(archive);
        SetLastError(ZFILE_ERROR_CORRUPT);
        return FALSE;
    }
    // Listed only once its tables are complete, since sLookup reads them without checking that
    // they exist.
    sInsertArchive(archive);
    sLoadAttributes(archive);
    if (archive->readMode != ZFILE_READ_DIRECT)
        ZFileCdStartThread();
    *out = archive;
    return TRUE;
}

// The archive leaves the search list at once, so names are no longer found in it. Files still open
// in it keep it alive through their references, and the last one closed frees it.
BOOL ZFileCloseArchive(HZARCHIVE archive)
{
    if (!archive)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    sUnlinkArchive(archive);
    sReleaseArchive(archive);
    return TRUE;
}

// Loose files are tried first if the flags ask for them, then the given archive or the search
// list. The result tells where the file was found; ZFILE_FOUND_NONE comes with the last error set.
// With ZFILE_OPEN_OS_HANDLE, out carries a bare OS handle in disguise, which must not go to
// ZFileCloseFile or any other call that expects a record.
int ZFileOpenFileEx(HZARCHIVE only, const char* name, DWORD flags, HZFILE* out)
{
    if (!out || !name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ZFILE_FOUND_NONE;
    }
    *out = nullptr;
    if (std::strlen(name) >= ZFILE_PATH_SIZE)
    {
        SetLastError(ZFILE_ERROR_BAD_PATHNAME);
        return ZFILE_FOUND_NONE;
    }
    ZFileLock lock;
    char path[ZFILE_PATH_SIZE];
    HANDLE loose = ZFILE_NO_OS_FILE;
    // A loose file wins even when the caller named one archive.
    if ((flags & (ZFILE_OPEN_LOOSE | ZFILE_OPEN_LOOSE_LEAF)) && sFindLoose(name, flags, path, &loose))
    {
        if (flags & ZFILE_OPEN_OS_HANDLE)
        {
            *out = reinterpret_cast<HZFILE>(std::uintptr_t(loose));
            return ZFILE_FOUND_DISK;
        }
        auto* file = static_cast<ZFileRecord*>(ZALLOC(sizeof(ZFileRecord), ZMEM_ZERO));
        if (!file)
        {
            ZFileOsClose(loose);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return ZFILE_FOUND_NONE;
        }
        sCopyName(file->name, name);
        // A loose file keeps archive null, and that is how seeking, sizing and freeing tell the
        // two kinds apart.
        file->os = loose;
        file->references = 1;
        file->crcState = ZFILE_CRC_OFF;
        sLinkFile(file);
        *out = file;
        return ZFILE_FOUND_DISK;
    }

    ZArchiveRecord* archive = nullptr;
    ZOQBlockEntry* block = sFindInArchives(only, name, flags, &archive);
    if (!block)
        return ZFILE_FOUND_NONE;

    if (flags & ZFILE_OPEN_OS_HANDLE)
    {
        // The archive's file is opened a second time so that the caller's handle has a file
        // position of its own. No reference on the archive is taken, as the handle does not depend
        // on the record.
        HANDLE os = ZFileOsOpenRead(archive->path);
        if (os == ZFILE_NO_OS_FILE)
            return ZFILE_FOUND_NONE;
        ZFileOsSeek(os, block->offset, 0);
        *out = reinterpret_cast<HZFILE>(std::uintptr_t(os));
        return ZFILE_FOUND_ARCHIVE;
    }

    auto* file = static_cast<ZFileRecord*>(ZALLOC(sizeof(ZFileRecord), ZMEM_ZERO));
    BYTE* readAhead = static_cast<BYTE*>(ZALLOC(ZFILE_READ_AHEAD_SIZE, 0));
    if (!file || !readAhead)
    {
        ZFREE(file);
        ZFREE(readAhead);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ZFILE_FOUND_NONE;
    }
    sCopyName(file->name, name);
    file->os = ZFILE_NO_OS_FILE;
    file->archive = archive;
    file->block = block;
    file->fileKey = ZFileHashFileKey(name);
    // The key is fixed with the offset as the archive stores it, so the archiveStart added by
    // sLoadTables is taken off again.
    if (block->flags & ZOQ_BLOCK_FIX_KEY)
        file->fileKey = ZFileFixFileKey(file->fileKey, block->offset - archive->archiveStart, block->fileSize);
    // Rounded up, in 64 bits so the sum cannot wrap: 10000 bytes in sectors of 4096 make 3
    // sectors, and an empty file makes 0.
    file->sectorCount = DWORD((std::uint64_t(block->fileSize) + archive->sectorSize - 1) / archive->sectorSize);
    // A file stored plain cannot be larger than the bytes behind it, and a compressed one needs room
    // for its offset table: a damaged size is refused here, before any caller sizes a buffer by it.
    const bool compressed = block->flags & ZOQ_BLOCK_METHOD_MASK;
    // One 4-byte offset per sector and one more for the end of the last: 3 sectors need 16 bytes.
    const std::uint64_t tableBytes = (std::uint64_t(file->sectorCount) + 1) * 4;
    const std::uint64_t needed = compressed ? tableBytes : block->fileSize;
    if (std::uint64_t(block->offset) + needed > archive->fileSize)
    {
        ZFileLog("%s: block %u reaches past the archive", name, DWORD(block - archive->blockTable));
        ZFREE(file);
        ZFREE(readAhead);
        SetLastError(ZFILE_ERROR_CORRUPT);
        return ZFILE_FOUND_NONE;
    }
    if (compressed)
    {
        // Only zeroed room for the offsets; nothing is read from disk into it while opening.
        file->sectorOffsets = static_cast<DWORD*>(ZALLOC(tableBytes, ZMEM_ZERO));
        if (!file->sectorOffsets)
        {
            ZFREE(file);
            ZFREE(readAhead);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return ZFILE_FOUND_NONE;
        }
    }
    // Taken after the last way to fail, so that the error paths above can free the file without
    // giving a reference back.
    ++archive->references;
    file->readAhead = readAhead;
    file->references = 1;
    // A checksum of 0 stands for none, which is also how a file whose true checksum is 0 is
    // treated.
    file->crcKnown = block->crc32 != 0;
    file->crcState = ZFILE_CRC_OFF;
    sLinkFile(file);
    *out = file;
    return ZFILE_FOUND_ARCHIVE;
}

BOOL ZFileOpenFile(const char* name, HZFILE* file)
{
    // Held across both calls so that the flags still fit the archive list when the open uses them.
    ZFileLock lock;
    return ZFileOpenFileEx(nullptr, name, sDerivedFlags(), file) != ZFILE_FOUND_NONE;
}

// Lets a thread that holds the lock, perhaps nested, give it up entirely; the returned depth must
// go to ZFileLockReacquire.
DWORD ZFileLockReleaseAll()
{
    ZFileUnitState& s = ZFileState();
    const DWORD depth = s.lockDepth;
    // Cleared while the lock is still held: after the last leave another thread may own the lock
    // and count its own depth here.
    s.lockDepth = 0;
    for (DWORD i = 0; i < depth; ++i)
        LeaveCriticalSection(&s.lock);
    return depth;
}

void ZFileLockReacquire(DWORD depth)
{
    ZFileUnitState& s = ZFileState();
    for (DWORD i = 0; i < depth; ++i)
        EnterCriticalSection(&s.lock);
    // Written only after entering, when the count belongs to this thread again.
    s.lockDepth = depth;
}

// Gives back a reference without taking the lock, so the caller must hold it. Unlike
// ZFileCloseFile, it leaves the file in the open list while others still hold it.
void ZFileReleaseFile(ZFileRecord* file)
{
    if (--file->references == 0)
        sFreeFile(file);
}

BOOL ZFileCloseFile(HZFILE file)
{
    // Closing null succeeds, whereas ZFileCloseArchive refuses it.
    if (!file)
        return TRUE;
    ZFileLock lock;
    if (--file->references == 0)
        sFreeFile(file);
    else
    {
        // Still held by a queued request: out of the open list, freed by its last holder.
        ZFileUnitState& s = ZFileState();
        if (file->prev)
            file->prev->next = file->next;
        else if (s.files == file)
            s.files = file->next;
        if (file->next)
            file->next->prev = file->prev;
        // Null links tell the later sFreeFile that there is nothing left to unhook. Being off the
        // list, the file is not reported as a leak by ZFileDestroy either.
        file->prev = file->next = nullptr;
    }
    return TRUE;
}

BOOL ZFileReadFile(HZFILE file, void* buffer, DWORD count, DWORD* read, ZFILEOVERLAPPED* overlapped)
{
    return ZFileReadFileEx(file, buffer, count, read, overlapped, 0, nullptr);
}

DWORD ZFileSetFilePointer(HZFILE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    // Only 32-bit moves are taken: to go backwards, pass a negative distance with the high word
    // null or 0.
    if (!file || (distanceHigh && *distanceHigh != 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0xFFFFFFFFu;
    }
    ZFileLock lock;
    if (!file->archive)
    {
        if (method > 2)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0xFFFFFFFFu;
        }
        std::int64_t at = ZFileOsSeek(file->os, distance, method);
        return at < 0 ? 0xFFFFFFFFu : DWORD(at);
    }
    const DWORD size = file->block->fileSize;
    std::int64_t position = file->position;
    if (method <= 2)
    {
        // Methods 0, 1 and 2 count from the start, the position and the end. The 64-bit sum cannot
        // wrap, and a move before the start stops at 0. In a file of 100 bytes, method 2 with
        // distance 0 gives 100, which the limit below turns into 99.
        std::int64_t base = method == 0 ? 0 : method == 1 ? file->position : size;
        position = std::max<std::int64_t>(0, base + distance);
    }
    // The position stays on the last byte at most; an empty file keeps 0.
    if (size == 0)
        position = 0;
    else if (position > std::int64_t(size) - 1)
        position = size - 1;
    file->position = DWORD(position);
    // The bytes read ahead belong to the old position, so they are dropped even if the new one is
    // close by.
    file->readAheadConsumed = file->readAheadFilled = 0;
    return file->position;
}

DWORD ZFileGetFileSize(HZFILE file, DWORD* sizeHigh)
{
    if (sizeHigh)
        *sizeHigh = 0;
    if (!file)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0xFFFFFFFFu;
    }
    ZFileLock lock;
    // For a file in an archive this is the unpacked size from the block table, so the disk is not
    // touched.
    if (file->archive)
        return file->block->fileSize;
    std::uint64_t size = 0;
    if (!ZFileOsSize(file->os, &size))
        return 0xFFFFFFFFu;
    return DWORD(size);
}

BOOL ZFileGetFileName(HZFILE file, char* buffer, DWORD size)
{
    if (!file || !buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (size == 0)
        return TRUE;
    ZFileLock lock;
    // A long name is cut to leave room for the terminator: `data.txt` in a buffer of 4 gives
    // `dat`. It is the name as passed to the open, not the path it was found under.
    std::size_t length = std::min<std::size_t>(std::strlen(file->name), size - 1);
    std::memcpy(buffer, file->name, length);
    buffer[length] = 0;
    return TRUE;
}

// Searches in the same order as ZFileOpenFileEx but makes no record. It does not check that the
// block lies inside the archive, so an open can still fail after a positive answer.
int ZFileExists(HZARCHIVE only, const char* name, DWORD flags)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ZFILE_FOUND_NONE;
    }
    ZFileLock lock;
    char path[ZFILE_PATH_SIZE];
    if ((flags & (ZFILE_OPEN_LOOSE | ZFILE_OPEN_LOOSE_LEAF)) && sFindLoose(name, flags, path))
        return ZFILE_FOUND_DISK;
    ZArchiveRecord* archive = nullptr;
    return sFindInArchives(only, name, flags, &archive) ? ZFILE_FOUND_ARCHIVE : ZFILE_FOUND_NONE;
}

BOOL ZFileLoadFile(const char* name, void** buffer, DWORD* size, DWORD extra, ZFILEOVERLAPPED* overlapped)
{
    ZFileLock lock;
    return ZFileLoadFileEx(nullptr, name, buffer, size, extra, sDerivedFlags(), overlapped);
}

// The buffer belongs to the caller, who frees it with ZFileUnloadFile. The extra bytes after the
// contents are zero and not counted in size, so an extra of 1 makes a text file a terminated
// string. On failure the buffer stays null and size 0.
BOOL ZFileLoadFileEx(HZARCHIVE archive, const char* name, void** buffer, DWORD* size, DWORD extra, DWORD flags,
                     ZFILEOVERLAPPED* overlapped)
{
    if (!buffer || !name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *buffer = nullptr;
    if (size)
        *size = 0;
    ZFileLock lock;
    HZFILE file = nullptr;
    // A loader needs a record of its own, never a raw handle.
    if (!ZFileOpenFileEx(archive, name, flags & ~ZFILE_OPEN_OS_HANDLE, &file))
        return FALSE;
    const DWORD fileSize = ZFileGetFileSize(file, nullptr);
    const std::uint64_t total = std::uint64_t(fileSize) + extra;
    // 0xFFFFFFFF is the size call's mark of failure, and a total beyond 32 bits is refused too. An
    // empty file still gets one byte, so success never returns a null buffer.
    void* data =
        (fileSize != 0xFFFFFFFFu && total <= 0xFFFFFFFFu) ? ZALLOC(std::max<std::uint64_t>(1, total), 0) : nullptr;
    if (!data)
    {
        ZFileCloseFile(file);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!ZFileReadFileEx(file, data, fileSize, nullptr, overlapped, 0, nullptr))
    {
        // Kept across the cleanup, so the caller sees why the read failed.
        DWORD error = GetLastError();
        ZFREE(data);
        ZFileCloseFile(file);
        SetLastError(error);
        return FALSE;
    }
    if (extra > 0)
        std::memset(static_cast<BYTE*>(data) + fileSize, 0, extra);
    ZFileCloseFile(file);
    *buffer = data;
    if (size)
        *size = fileSize;
    return TRUE;
}

BOOL ZFileUnloadFile(void* buffer)
{
    if (!buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFREE(buffer);
    return TRUE;
}

BOOL ZFileSetBasePath(const char* path)
{
    if (!path)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    ZFileUnitState& s = ZFileState();
    std::size_t length = std::strlen(path);
    bool needsSlash = length == 0 || path[length - 1] != '\\';
    if (length == 0)
    {
        s.basePath[0] = 0;
        return TRUE;
    }
    // Path, added backslash and terminator together may take at most ZFILE_PATH_SIZE. A refused
    // path leaves the old one in force.
    if (length + (needsSlash ? 1 : 0) + 1 >= ZFILE_PATH_SIZE + 1)
    {
        SetLastError(ZFILE_ERROR_BAD_PATHNAME);
        return FALSE;
    }
    std::memcpy(s.basePath, path, length);
    if (needsSlash)
        s.basePath[length++] = '\\';
    s.basePath[length] = 0;
    return TRUE;
}

BOOL ZFileSetSearchFlags(DWORD flags)
{
    ZFileLock lock;
    // sDerivedFlags uses only the two loose bits of this, yet any nonzero value switches off its
    // fallback to loose files when no archive is open.
    ZFileState().searchFlags = flags;
    return TRUE;
}

BOOL ZFileSetErrorMode(DWORD mode, ZFileErrorCallback callback)
{
    ZFileLock lock;
    ZFileState().errorMode = mode;
    ZFileState().errorCallback = callback;
    return TRUE;
}

// Reports and frees whatever is still open. The locks and settings such as the base path stay as
// they are.
BOOL ZFileDestroy()
{
    // The CD thread drains and ends before the lock is held, since it takes the lock to finish.
    ZFileCdDestroy();
    ZFileLock lock;
    ZFileUnitState& s = ZFileState();
    // Files go before archives because each may hold a reference on its archive; afterwards only
    // the handle's own is left, so the release below really frees it. sFreeFile takes the head off
    // the list, which ends the loop, and the name must be reported before that.
    while (s.files)
    {
        ZFileRecord* file = s.files;
        ZErrReportLeakEx("HZFILE", file->name);
        sFreeFile(file);
    }
    while (s.archives)
    {
        ZArchiveRecord* archive = s.archives;
        ZErrReportLeakEx("HZARCHIVE", archive->path);
        sUnlinkArchive(archive);
        sReleaseArchive(archive);
    }
    return TRUE;
}
