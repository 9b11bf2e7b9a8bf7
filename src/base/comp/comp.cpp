// The method table, the order of decoding, and the work buffer that holds a
// stage's output between two decoders. One shared buffer serves every thread
// in turn; a thread that finds it taken gets a private one for that call.
#include "base/comp/comp.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <zlib.h>

#include "base/comp/comp_adpcm.h"
#include "base/comp/comp_huffman.h"
#include "base/dcl.h"
#include "base/memory.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace
{
using DecodeFn = bool (*)(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize);

// Ties a decoder to its bit in the mask byte that leads the compressed data.
struct CompMethod
{
    std::uint8_t bit;
    DecodeFn decode;
};

// Table order; decoding walks it from the last row to the first, encoding from the first.
constexpr CompMethod kMethods[] = {
    /* 0 */ {ZCOMP_ADPCM_MONO, ZCompDecompressAdpcmMono},
    /* 1 */ {ZCOMP_ADPCM_STEREO, ZCompDecompressAdpcmStereo},
    /* 2 */ {ZCOMP_HUFFMAN, ZCompDecompressHuffman},
    /* 3 */ {ZCOMP_ZLIB, ZCompDecompressZlib},
    /* 4 */ {ZCOMP_DCL, ZCompDecompressDcl},
};

// The lock guards these fields, not the use of the buffer's bytes: the thread named in holder
// works on them after leaving the lock.
struct CompState
{
    CRITICAL_SECTION lock;
    void* buffer;
    std::uint32_t bufferSize;
    DWORD holder; // thread id, 0 when free
    CompState() : buffer(nullptr), bufferSize(0), holder(0) { InitializeCriticalSection(&lock); }
};
CompState sCompState;

// The shared mark tells sGiveWorkBuffer whether to release the common buffer for the next user or
// free a private one.
struct WorkBuffer
{
    std::uint8_t* data;
    bool shared;
};

// Returns at least size bytes with undefined contents, or null data when memory runs out. A
// successful result must go back through sGiveWorkBuffer, or the shared buffer stays taken.
WorkBuffer sTakeWorkBuffer(std::uint32_t size)
{
    EnterCriticalSection(&sCompState.lock);
    WorkBuffer result{nullptr, false};
    if (sCompState.buffer && sCompState.holder != 0)
    {
        // The private buffer spares this thread from waiting until the holder has finished
        // decoding.
        result.data = static_cast<std::uint8_t*>(ZALLOC(size, 0));
    }
    else
    {
        // The buffer grows to the largest size asked for. The old one is freed before the new
        // allocation, as its contents need not survive.
        if (sCompState.buffer && sCompState.bufferSize < size)
        {
            ZFREE(sCompState.buffer);
            sCompState.buffer = nullptr;
            sCompState.bufferSize = 0;
        }
        if (!sCompState.buffer)
        {
            sCompState.buffer = ZALLOC(size, 0);
            sCompState.bufferSize = sCompState.buffer ? size : 0;
        }
        if (sCompState.buffer)
        {
            sCompState.holder = GetCurrentThreadId();
            result = WorkBuffer{static_cast<std::uint8_t*>(sCompState.buffer), true};
        }
    }
    LeaveCriticalSection(&sCompState.lock);
    return result;
}

void sGiveWorkBuffer(const WorkBuffer& work)
{
    if (!work.data)
        return;
    EnterCriticalSection(&sCompState.lock);
    if (work.shared)
        sCompState.holder = 0;
    else
        ZFREE(work.data);
    LeaveCriticalSection(&sCompState.lock);
}

bool sOverlaps(const void* a, std::uint32_t aSize, const void* b, std::uint32_t bSize)
{
    const auto pa = reinterpret_cast<std::uintptr_t>(a), pb = reinterpret_cast<std::uintptr_t>(b);
    // The ranges exclude their ends, so neighbours do not overlap: 10 bytes at 100 and 10 bytes at
    // 110 give 110 < 110, which is false.
    return pa < pb + bSize && pb < pa + aSize;
}
} // namespace

bool ZCompDecompressZlib(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    // zlib wants its own length type, which can be wider than 32 bits, so the size passes through
    // a local. The caller's size is zeroed first and stays 0 on failure.
    uLongf produced = *destSize;
    *destSize = 0;
    if (!dest || !src)
        return false;
    const int rc = uncompress(static_cast<Bytef*>(dest), &produced, static_cast<const Bytef*>(src), srcSize);
    if (rc != Z_OK)
        return false;
    *destSize = std::uint32_t(produced);
    return true;
}

bool ZCompCompressZlib(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    uLongf produced = *destSize;
    *destSize = 0;
    if (!dest || (!src && srcSize))
        return false;
    // Gives zlib a valid address when an empty input comes with a null pointer.
    static const Bytef kEmpty = 0;
    const int rc = compress2(static_cast<Bytef*>(dest), &produced, src ? static_cast<const Bytef*>(src) : &kEmpty,
                             srcSize, ZCOMP_ZLIB_LEVEL);
    if (rc != Z_OK)
        return false;
    *destSize = std::uint32_t(produced);
    return true;
}

BOOL ZCompDecompress(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                     std::uint32_t /*extra*/)
{
    // On entry destSize is the room in the destination and also the limit for every stage's
    // output. An input larger than that is refused.
    if (!dest || !destSize || !src || srcSize == 0 || *destSize < srcSize)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint32_t room = *destSize;
    // Equal sizes mean the data was stored uncompressed: it has no mask byte and is copied as it
    // is. The destination may be the source itself.
    if (room == srcSize)
    {
        if (dest != src)
            std::memmove(dest, src, srcSize);
        return TRUE;
    }
    const std::uint8_t mask = *static_cast<const std::uint8_t*>(src);
    if (mask & ~ZCOMP_ALL_METHODS)
        return FALSE;
    const std::uint8_t* data = static_cast<const std::uint8_t*>(src) + 1;
    std::uint32_t dataSize = srcSize - 1;
    // Counts the stages to run. With a mask of 0 there are none, and the bytes after the mask are
    // copied unchanged at the end.
    int count = 0;
    for (const CompMethod& m : kMethods)
        count += (mask & m.bit) != 0;

    WorkBuffer work{nullptr, false};
    // A single stage can write straight to the destination unless that would overwrite input it
    // has yet to read. Several stages need a second place to alternate with.
    if (count > 1 || (count == 1 && sOverlaps(dest, room, data, dataSize)))
    {
        work = sTakeWorkBuffer(room);
        if (!work.data)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    auto* out = static_cast<std::uint8_t*>(dest);
    bool ok = true;
    // The last method applied in compressing has to be undone first, hence the walk from the end
    // of the table.
    for (int row = int(std::size(kMethods)) - 1; row >= 0 && ok; --row)
    {
        if (!(mask & kMethods[row].bit))
            continue;
        --count;
        // The last decoder writes to the destination; a target that overlaps its input is swapped.
        std::uint8_t* target = (count & 1) ? work.data : out;
        if (sOverlaps(target, room, data, dataSize))
            target = target == out ? work.data : out;
        std::uint32_t produced = room;
        ok = kMethods[row].decode(target, &produced, data, dataSize);
        data = target;
        dataSize = produced;
    }
    // After a swap the final output can lie in the work buffer, so it is copied before that buffer
    // is given back.
    if (ok && data != out)
        std::memmove(out, data, dataSize);
    sGiveWorkBuffer(work);
    if (!ok)
    {
        SetLastError(ZCOMP_ERROR_DATA_CORRUPT);
        return FALSE;
    }
    *destSize = dataSize;
    return TRUE;
}

// Runs the chosen methods in table order and puts the mask byte in front. ZCompDecompress takes
// equal sizes as uncompressed data, so a caller should keep this result only if it is shorter than
// the source, and otherwise store the source itself.
BOOL ZCompCompress(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                   std::uint32_t methods, std::uint32_t huffmanType)
{
    // Each of these methods reads raw samples, so one block can use one or the other but not both.
    const bool bothAudio = (methods & ZCOMP_ADPCM_MONO) && (methods & ZCOMP_ADPCM_STEREO);
    if (!dest || !destSize || !src || srcSize == 0 || srcSize > ZCOMP_MAX_COMPRESS_SIZE || *destSize == 0 ||
        (methods & ~ZCOMP_ALL_METHODS) || bothAudio || sOverlaps(dest, *destSize, src, srcSize) ||
        huffmanType >= ZHUFF_TYPE_COUNT)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint32_t room = *destSize;
    // Two stage buffers of the sector's size: the decoder has no more room than that for any stage.
    auto* stages = static_cast<std::uint8_t*>(ZALLOC(std::size_t(srcSize) * 2, 0));
    if (!stages)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::uint8_t* buffers[2] = {stages, stages + srcSize};
    const std::uint8_t* data = static_cast<const std::uint8_t*>(src);
    std::uint32_t dataSize = srcSize;
    int next = 0;
    DWORD error = 0;
    for (const CompMethod& m : kMethods)
    {
        if (!(methods & m.bit))
            continue;
        std::uint8_t* target = buffers[next];
        // A stage whose output would exceed the source size counts as failed, which ends the whole
        // compression.
        std::uint32_t produced = srcSize;
        bool ok = false;
        switch (m.bit)
        {
        case ZCOMP_ADPCM_MONO:
        case ZCOMP_ADPCM_STEREO:
            // The input must hold whole sample groups of 2 bytes for mono or 4 for stereo. Testing
            // srcSize is enough, because the audio methods come first in the table and still see
            // the original data.
            if (srcSize % (m.bit == ZCOMP_ADPCM_MONO ? 2 : 4) != 0)
            {
                error = ERROR_INVALID_PARAMETER;
                break;
            }
            ok = ZCompCompressAdpcm(target, &produced, data, dataSize, m.bit == ZCOMP_ADPCM_MONO ? 1 : 2,
                                    ZADPCM_DEFAULT_SHIFT);
            break;
        case ZCOMP_HUFFMAN:
            ok = ZCompCompressHuffman(target, &produced, data, dataSize, huffmanType);
            break;
        case ZCOMP_ZLIB:
            ok = ZCompCompressZlib(target, &produced, data, dataSize);
            break;
        case ZCOMP_DCL:
            ok = ZCompCompressDcl(target, &produced, data, dataSize);
            break;
        }
        if (!ok)
        {
            // Keeps the more exact error of the size test above; other failures are reported as a
            // lack of room.
            if (!error)
                error = ZCOMP_ERROR_INSUFFICIENT_BUFFER;
            break;
        }
        data = target;
        dataSize = produced;
        // Switches between the two halves, so a stage does not write over the output it is
        // reading.
        next ^= 1;
    }
    // The extra byte is the mask. The check comes before anything is written, so on failure the
    // destination and its size are unchanged.
    if (!error && dataSize + 1 > room)
        error = ZCOMP_ERROR_INSUFFICIENT_BUFFER;
    if (!error)
    {
        auto* out = static_cast<std::uint8_t*>(dest);
        out[0] = std::uint8_t(methods);
        std::memcpy(out + 1, data, dataSize);
        *destSize = dataSize + 1;
    }
    ZFREE(stages);
    if (error)
    {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL ZCompDestroy()
{
    // No decompression may be running, since a holder uses the buffer outside the lock. The lock
    // itself stays usable, and a later call allocates a new buffer.
    EnterCriticalSection(&sCompState.lock);
    if (sCompState.buffer)
        ZFREE(sCompState.buffer);
    sCompState.buffer = nullptr;
    sCompState.bufferSize = 0;
    sCompState.holder = 0;
    LeaveCriticalSection(&sCompState.lock);
    return TRUE;
}
