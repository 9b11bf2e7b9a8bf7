// The read path of the file unit: the per-file read-ahead buffer, the
// one-sector cache of each archive, whole-sector reads with per-sector
// deciphering and decompression, the CRC check of sequential reads, and the
// disk read under the unit's error mode.
#include <algorithm>
#include <cstring>

#include "base/archive/archive_internal.h"
#include "base/cd_thread/cd_thread_internal.h"
#include "base/comp/comp.h"
#include "base/crc32.h"
#include "base/dcl.h"
#include "base/memory.h"
#include "platform/win32/kernel_object.h"

namespace
{
// Mask bits of a sector compressed by method mask at or above this are lossy audio.
constexpr BYTE kFirstAudioMethod = ZCOMP_ADPCM_MONO;

// The three helpers are the stages of one checksum: start gives a running value, feed folds in
// bytes in file order, and finish gives the value that is compared with the block's crc32.
DWORD sCrcStart() { return ZCrc32(nullptr, 0, nullptr, ZCRC32_START); }
DWORD sCrcFeed(DWORD crc, const BYTE* data, DWORD length) { return ZCrc32(data, length, &crc, ZCRC32_FEED); }
DWORD sCrcFinish(DWORD crc) { return ZCrc32(nullptr, 0, &crc, ZCRC32_FINISH); }

// Only raises the thread's flag and logs; the last error is set at the top, where ZFileReadFileEx
// turns the flag into ZFILE_ERROR_CORRUPT.
void sRefuse(ZFileRecord* file, const char* what)
{
    tZFileReadCorrupt = true;
    ZFileLog("%s: %s", file->name, what);
}

// Decodes one sector into exactly expected bytes; false when the data is damaged or no decoder takes it.
bool sDecodeSector(ZFileRecord* file, BYTE* destination, DWORD expected, const BYTE* source, DWORD stored)
{
    const DWORD method = file->block->flags & ZOQ_BLOCK_METHOD_MASK;
    std::uint32_t produced = expected;
    if (method == ZOQ_BLOCK_METHOD_MULTI)
    {
        // The audio methods do not give back the stored bytes, so no CRC can match.
        if (file->crcKnown && file->crcState != ZFILE_CRC_OFF && source[0] >= kFirstAudioMethod)
            file->crcState = ZFILE_CRC_OFF;
        // A decoder that succeeds but yields another length than expected still counts as damage,
        // so a sector is either complete or refused.
        return ZCompDecompress(destination, &produced, source, stored) && produced == expected;
    }
    if (method == ZOQ_BLOCK_METHOD_DCL)
    {
        // The CD thread decodes without the unit's lock, so that lock cannot keep two DCL decodes
        // apart; this one does.
        EnterCriticalSection(&ZFileState().dclLock);
        bool ok = ZCompDecompressDcl(destination, &produced, source, stored) && produced == expected;
        LeaveCriticalSection(&ZFileState().dclLock);
        return ok;
    }
    // Other method values select no decoder: the sector cannot be read.
    ZFileLog("%s: block method 0x%x has no decoder", file->name, method);
    return false;
}

// The table stands at the start of the block. Entry i is where sector i begins, counted from the
// block's start, and entry i + 1 is where it ends, so 3 sectors need 4 entries, 16 bytes. A failed
// disk read leaves both flags clear and the next read tries again, while a bad table is marked
// damaged for good.
bool sLoadSectorOffsets(ZFileRecord* file)
{
    ZArchiveRecord* archive = file->archive;
    const DWORD bytes = (file->sectorCount + 1) * 4;
    if (!ZFileDiskRead(archive->os, file->block->offset, file->sectorOffsets, bytes, archive->path))
        return false;
    // The sectors use fileKey + i, so the table's key is the one just before sector 0's.
    if (file->block->flags & ZOQ_BLOCK_ENCRYPTED)
        ZFileDecryptBlock(file->sectorOffsets, bytes, file->fileKey - 1);
    // Must follow the deciphering. Converting in place works because entry i is read from its own
    // four bytes before it is overwritten.
    const BYTE* raw = reinterpret_cast<const BYTE*>(file->sectorOffsets);
    for (DWORD i = 0; i <= file->sectorCount; ++i)
        file->sectorOffsets[i] = ZFileReadU32(raw + std::size_t(i) * 4);
    // Sector lengths are unsigned differences of neighbours, so one decreasing pair would wrap to
    // a huge length. Equal neighbours pass here and give a stored length of 0.
    for (DWORD i = 0; i < file->sectorCount; ++i)
        if (file->sectorOffsets[i] > file->sectorOffsets[i + 1])
        {
            file->sectorOffsetsDamaged = true;
            sRefuse(file, "sector offsets decrease");
            return false;
        }
    // Every sector must lie in the archive file, so no damaged table can make us allocate past it.
    if (std::uint64_t(file->block->offset) + file->sectorOffsets[file->sectorCount] > archive->fileSize)
    {
        file->sectorOffsetsDamaged = true;
        sRefuse(file, "sector offsets reach past the archive");
        return false;
    }
    file->sectorOffsetsLoaded = true;
    return true;
}

// Fetches the stored bytes of all wanted sectors in one disk read, then deciphers and decodes them
// one by one. The result counts an unbroken run from the first sector; it ends at the first one
// that is missing, damaged or too big for the destination.
DWORD sReadCompressedSectors(ZFileRecord* file, DWORD first, BYTE* destination, DWORD count)
{
    ZArchiveRecord* archive = file->archive;
    const DWORD sectorSize = archive->sectorSize;
    const DWORD fileSize = file->block->fileSize;
    // Rounds count up to sectors in 64 bits, so a large count cannot wrap: 5000 bytes with
    // 4096-byte sectors asks for 2. The file's last sector is the limit.
    const DWORD end = DWORD(
        std::min<std::uint64_t>(first + (std::uint64_t(count) + sectorSize - 1) / sectorSize, file->sectorCount));
    const DWORD* offsets = file->sectorOffsets;
    const DWORD rawStart = offsets[first];
    const DWORD rawLength = offsets[end] - rawStart;
    BYTE* raw = static_cast<BYTE*>(ZALLOC(std::uint64_t(rawLength) + 4, 0));
    if (!raw)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    DWORD got = 0;
    // The result is not needed, as got bounds the loop. If two sectors of 1000 stored bytes were
    // wanted and 1500 arrived, the first is still delivered and the second is not.
    ZFileDiskRead(archive->os, std::int64_t(file->block->offset) + rawStart, raw, rawLength, archive->path, &got);

    DWORD produced = 0;
    for (DWORD i = first; i < end && offsets[i + 1] - rawStart <= got; ++i)
    {
        const DWORD stored = offsets[i + 1] - offsets[i];
        // Every sector holds sectorSize bytes except perhaps the last: a 10000-byte file with
        // 4096-byte sectors ends in one of 10000 % 4096 = 1808. A remainder of 0 means the last
        // sector is full.
        DWORD expected = sectorSize;
        if (i == file->sectorCount - 1 && fileSize % sectorSize)
            expected = fileSize % sectorSize;
        const DWORD at = (i - first) * sectorSize;
        if (std::uint64_t(at) + expected > count)
            break;
        BYTE* data = raw + (offsets[i] - rawStart);
        // Each sector has its own key, made from its number in the file, so a read can start at
        // any sector. Deciphering comes before decoding because the stored bytes were enciphered
        // in compressed form.
        if (file->block->flags & ZOQ_BLOCK_ENCRYPTED)
            ZFileDecryptBlock(data, stored, file->fileKey + i);
        // Fewer stored bytes than expected means the sector is compressed; otherwise it was stored
        // as it is and is copied, even in a file with a compression method.
        if (expected > stored)
        {
            if (stored == 0 || !sDecodeSector(file, destination + at, expected, data, stored))
            {
                sRefuse(file, "sector does not decode");
                break;
            }
        }
        else
            std::memcpy(destination + at, data, expected);
        produced = at + expected;
    }
    ZFREE(raw);
    return produced;
}

// Whole sectors from a sector-aligned position; returns the bytes produced.
DWORD sReadWholeSectors(ZFileRecord* file, DWORD position, BYTE* destination, DWORD count)
{
    ZArchiveRecord* archive = file->archive;
    const DWORD sectorSize = archive->sectorSize;
    // The sector number picks both the offset entry and the key, so a read from the middle of a
    // sector could be neither found nor deciphered.
    if (position % sectorSize)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (count == 0)
        return 0;
    const DWORD first = position / sectorSize;
    if (file->block->flags & ZOQ_BLOCK_METHOD_MASK)
    {
        // The damage was logged when the table was loaded; later reads only raise the flag again.
        if (file->sectorOffsetsDamaged)
        {
            tZFileReadCorrupt = true;
            return 0;
        }
        if (!file->sectorOffsetsLoaded && !sLoadSectorOffsets(file))
            return 0;
        if (first >= file->sectorCount)
            return 0;
        return sReadCompressedSectors(file, first, destination, count);
    }

    // Without a method the file lies in the archive byte for byte, so a file position is simply
    // added to the block's offset.
    DWORD got = 0;
    ZFileDiskRead(archive->os, std::int64_t(file->block->offset) + position, destination, count, archive->path,
                  &got);
    if (file->block->flags & ZOQ_BLOCK_ENCRYPTED)
    {
        const DWORD fileSize = file->block->fileSize;
        // Deciphers what arrived sector by sector, as the key changes with each. With 4096-byte
        // sectors, 5904 bytes read from position 4096 of a 10000-byte file are 4096 bytes under
        // fileKey + 1 and 1808 under fileKey + 2.
        for (DWORD done = 0, i = first; done < got && i < file->sectorCount; ++i)
        {
            DWORD length = std::min(sectorSize, got - done);
            if (i == file->sectorCount - 1 && fileSize % sectorSize)
                length = std::min(length, fileSize % sectorSize);
            ZFileDecryptBlock(destination + done, length, file->fileKey + i);
            done += length;
        }
    }
    return got;
}

// Loads the sector at position into scratch, or, without scratch, into the archive's one-sector cache.
DWORD sLoadSector(ZFileRecord* file, DWORD position, BYTE* scratch)
{
    ZArchiveRecord* archive = file->archive;
    if (!scratch && archive->cacheOwner == file && archive->cachePosition == position)
        return archive->cacheValid;
    DWORD length = archive->sectorSize;
    const DWORD fileSize = file->block->fileSize;
    // An uncompressed read has to stop at the file's end by itself: at position 8192 of a
    // 10000-byte file it asks for 1808 bytes. Compressed files ask for a full sector and get the
    // shorter length from the decoder loop. The caller has checked that position is below
    // fileSize.
    if (!(file->block->flags & ZOQ_BLOCK_METHOD_MASK) && fileSize - position < length)
        length = fileSize - position;
    // The flag is cleared so that it shows this load alone, then merged back so that damage met
    // earlier in the same read is not forgotten.
    const bool wasCorrupt = tZFileReadCorrupt;
    tZFileReadCorrupt = false;
    DWORD valid = sReadWholeSectors(file, position, scratch ? scratch : archive->sectorBuffer, length);
    // Only a clean load is kept, so a failed one is tried again next time.
    const bool clean = valid > 0 && !tZFileReadCorrupt;
    tZFileReadCorrupt = tZFileReadCorrupt || wasCorrupt;
    if (scratch)
        return valid;
    // Without an owner the entry can never be a hit, whatever the other two fields hold.
    archive->cacheOwner = clean ? file : nullptr;
    archive->cachePosition = position;
    archive->cacheValid = valid;
    return valid;
}

// A running CRC is right only if bytes come in file order. With 4096 bytes covered, a piece at
// 8192 leaves a gap, so checking stops until a read at position 0 starts it again.
void sCrcPiece(ZFileRecord* file, DWORD position)
{
    if (file->crcKnown && file->crcState != ZFILE_CRC_OFF && file->crcCovered != position)
        file->crcState = ZFILE_CRC_OFF;
}

void sCrcFeedPiece(ZFileRecord* file, const BYTE* data, DWORD length)
{
    if (file->crcState == ZFILE_CRC_RUNNING)
    {
        file->crcRunning = sCrcFeed(file->crcRunning, data, length);
        file->crcCovered += length;
    }
}

void sSignal(ZFILEOVERLAPPED* overlapped)
{
    if (overlapped && overlapped->event)
        SetEvent(overlapped->event);
}

} // namespace

// A mismatch is reported and fails the read: a damaged file is never handed out as good.
bool ZFileCrcMatches(ZFileRecord* file)
{
    // True also means "not checked": no CRC is known, or the file was not read through in order. A
    // mismatch stays in the record, so later reads that leave the CRC state alone fail too.
    if (!file->crcKnown || file->crcState != ZFILE_CRC_COMPLETE || file->crcRunning == file->block->crc32)
        return true;
    ZFileLog("%s: CRC-32 %08x does not match the archive's %08x", file->name, file->crcRunning,
             file->block->crc32);
    SetLastError(ZFILE_ERROR_CORRUPT);
    return false;
}

void ZFileCrcFinishIfDone(ZFileRecord* file)
{
    if (file->crcState == ZFILE_CRC_RUNNING && file->crcCovered >= file->block->fileSize)
    {
        file->crcRunning = sCrcFinish(file->crcRunning);
        file->crcState = ZFILE_CRC_COMPLETE;
    }
}

DWORD ZFileReadThroughCache(ZFileRecord* file, DWORD position, BYTE* destination, DWORD count, BYTE* scratch)
{
    ZArchiveRecord* archive = file->archive;
    const BYTE* sector = scratch ? scratch : archive->sectorBuffer;
    const DWORD sectorSize = archive->sectorSize;
    const DWORD fileSize = file->block->fileSize;
    if (position >= fileSize)
        return 0;
    count = std::min(count, fileSize - position);
    // Any read at position 0 starts the checksum afresh, even after a seek or an audio sector had
    // turned it off.
    if (file->crcKnown && position == 0)
    {
        file->crcRunning = sCrcStart();
        file->crcCovered = 0;
        file->crcState = ZFILE_CRC_RUNNING;
    }
    DWORD done = 0;
    // The read has up to three pieces: the rest of a begun sector, whole sectors, and the start of
    // a last one. With 4096-byte sectors, 10000 bytes from position 5000 are 3192 bytes from
    // offset 904 of sector 1, then 4096 bytes, then 2712 from sector 3.
    const DWORD offset = position % sectorSize;
    if (offset)
    {
        sCrcPiece(file, position);
        const DWORD valid = sLoadSector(file, position - offset, scratch);
        const DWORD wanted = std::min(count, sectorSize - offset);
        const DWORD available = valid > offset ? valid - offset : 0;
        const DWORD copied = std::min(wanted, available);
        std::memcpy(destination, sector + offset, copied);
        sCrcFeedPiece(file, destination, copied);
        // Going on after a short sector would leave a hole in the destination, so only a full one
        // with more wanted continues.
        if (!(valid == sectorSize && count > wanted))
            return copied;
        done = copied;
    }
    // Whole sectors go straight to the destination and leave the one-sector cache as it is.
    const DWORD whole = (count - done) / sectorSize * sectorSize;
    if (whole)
    {
        sCrcPiece(file, position + done);
        const DWORD got = std::min(whole, sReadWholeSectors(file, position + done, destination + done, whole));
        sCrcFeedPiece(file, destination + done, got);
        done += got;
        if (got < whole || done == count)
            return done;
    }
    // The tail goes through the cache, so without scratch a following read in the same sector
    // needs no disk access.
    if (done < count)
    {
        sCrcPiece(file, position + done);
        const DWORD valid = sLoadSector(file, position + done, scratch);
        const DWORD copied = std::min(count - done, valid);
        std::memcpy(destination + done, sector, copied);
        sCrcFeedPiece(file, destination + done, copied);
        done += copied;
    }
    return done;
}

bool ZFileDiskRead(HANDLE os, std::int64_t position, void* destination, DWORD count, const char* name, DWORD* got)
{
    ZFileUnitState& s = ZFileState();
    DWORD localGot = 0;
    DWORD& bytes = got ? *got : localGot;
    // The error callback decides on retries: while it returns true the same read is made again,
    // with attempt counting up from 0. A short read is not an OS error and is never retried.
    for (DWORD attempt = 0;; ++attempt)
    {
        if (ZFileOsRead(os, position, destination, count, &bytes))
        {
            if (bytes < count)
            {
                SetLastError(ZFILE_ERROR_HANDLE_EOF);
                return false;
            }
            return true;
        }
        const DWORD error = GetLastError();
        if (s.errorMode == ZFILE_ERROR_MODE_CALLBACK && s.errorCallback && s.errorCallback(name, error, attempt))
            continue;
        if (s.errorMode == ZFILE_ERROR_MODE_REPORT)
            ZFileLog("%s: read error %u", name, error);
        // The callback or the log may have changed the last error, so the read's own error is put
        // back.
        SetLastError(error);
        return false;
    }
}

// Without overlapped the read starts at the file's position and moves it; with overlapped it uses
// the given offset and leaves position and read-ahead alone. A synchronous read returns TRUE only
// if all of count arrived; otherwise read still tells how much did.
BOOL ZFileReadFileEx(HZFILE file, void* buffer, DWORD count, DWORD* read, ZFILEOVERLAPPED* overlapped,
                     LONG priority, ZFILECOMPLETION* completion)
{
    if (read)
        *read = 0;
    if (!file || !buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ZFileLock lock;
    BYTE* out = static_cast<BYTE*>(buffer);
    if (count == 0)
    {
        sSignal(overlapped);
        return TRUE;
    }
    if (!file->archive)
    {
        DWORD got = 0;
        if (overlapped)
            return ZFileCdQueueRead(file, overlapped->offset, out, count, overlapped, priority, completion, &got);
        // A loose file's position is kept by the OS, hence -1, which reads on from there.
        bool ok = ZFileDiskRead(file->os, -1, out, count, file->name, &got);
        if (read)
            *read = got;
        return ok;
    }

    DWORD delivered = 0;
    if (!overlapped && file->readAheadConsumed < file->readAheadFilled)
    {
        const DWORD n = std::min(file->readAheadFilled - file->readAheadConsumed, count);
        std::memcpy(out, file->readAhead + file->readAheadConsumed, n);
        file->position += n;
        file->readAheadConsumed += n;
        delivered = n;
        if (read)
            *read = delivered;
        if (delivered == count)
            return ZFileCrcMatches(file);
    }

    const DWORD rest = count - delivered;
    const DWORD sectorSize = file->archive->sectorSize;
    const DWORD position = overlapped ? overlapped->offset : file->position;
    // Read-ahead never crosses a sector boundary, so filling it loads one sector at most. At
    // position 4196 with 4096-byte sectors 3996 bytes remain, or ZFILE_READ_AHEAD_SIZE if that is
    // less; a smaller request fetches them all.
    const DWORD into = std::min(sectorSize - position % sectorSize, ZFILE_READ_AHEAD_SIZE);
    const bool readAhead = !overlapped && rest < into;

    tZFileReadCorrupt = false;
    BYTE* target = readAhead ? file->readAhead : out + delivered;
    const DWORD want = readAhead ? into : rest;
    DWORD got = 0;
    if (file->archive->readMode == ZFILE_READ_DIRECT)
    {
        got = ZFileReadThroughCache(file, position, target, want);
        ZFileCrcFinishIfDone(file);
        // A completion waits on no thread here, so it runs as soon as the data is in.
        if (overlapped && completion && completion->function)
            completion->function(target, got, completion);
        sSignal(overlapped);
    }
    else
    {
        if (!ZFileCdQueueRead(file, position, target, want, overlapped, priority, completion, &got))
            return FALSE;
        // The checks below are for synchronous reads; a queued overlapped read returns before its
        // result is looked at.
        if (overlapped)
            return TRUE;
    }

    // With read-ahead, got can exceed what was asked for. If 50 bytes were wanted and 3996 came,
    // 50 are handed out and the next read starts at byte 50 of the buffer.
    const DWORD now = std::min(rest, got);
    if (readAhead)
    {
        std::memcpy(out + delivered, file->readAhead, now);
        file->readAheadConsumed = now;
        file->readAheadFilled = got;
    }
    // The position counts delivered bytes only, so the CRC runs ahead of it by what is still
    // buffered. The two meet when the buffer is used up, and sequential reads stay in order for
    // the CRC.
    if (!overlapped)
        file->position += now;
    delivered += now;
    if (read)
        *read = delivered;
    if (tZFileReadCorrupt)
    {
        // Bytes from a damaged sector never stay behind for the next read.
        file->readAheadConsumed = file->readAheadFilled = 0;
        SetLastError(ZFILE_ERROR_CORRUPT);
        return FALSE;
    }
    if (now < rest)
    {
        SetLastError(ZFILE_ERROR_HANDLE_EOF);
        return FALSE;
    }
    return ZFileCrcMatches(file);
}
