// Whole-file loads from the archives or the disk, at once or in the background
// on the file unit's CD thread (base/cd_thread/cd_thread.h), polled or waited for. All
// calls belong on one thread; the CD thread only fills the buffer, runs the
// completion callback and signals the request's event.
#pragma once

#include <cstdint>

#include "base/archive/archive.h"
#include "platform/win32/win32_types.h"

inline constexpr DWORD ASYNC_START_SLOTS = 256;
inline constexpr DWORD ASYNC_MAX_SLOTS = 1024;
inline constexpr DWORD ASYNC_READ_RATE = 4194304;
inline constexpr DWORD ASYNC_BLOCK_SIZE = 32768;

inline constexpr DWORD ASYNC_FLAG_FINISHED = 0x1;
inline constexpr DWORD ASYNC_FLAG_OWNS_BUFFER = 0x2;
inline constexpr DWORD ASYNC_MAGIC = 0x41737960;
inline constexpr DWORD ASYNC_MAGIC_MASK = 0xFFFFFFF0u;

// The callback (buffer, size, record) may transform the data: a buffer it stores in
// replacementBuffer (allocated from the request's pool) becomes the request's buffer and
// replacementSize its size, and the buffer read into is freed when the request owned it.
struct AsyncCompletion
{
    ZFILECOMPLETION header; // header.function is the callback; the record is this one
    std::uintptr_t user[4];
    void* replacementBuffer;
    DWORD replacementSize;
};

struct AsyncSlot;

struct AsyncRequest
{
    HZFILE file;
    std::uint32_t pool;
    ZFILEOVERLAPPED overlapped;
    AsyncCompletion completion;
    AsyncSlot* slot;
    void* buffer;
    DWORD size;
    LONG priority;
    DWORD flags;
};

void AsyncDataInit(std::uint32_t useSlots);
void AsyncDataShutdown();
AsyncRequest* AsyncDataOpen(std::uint32_t pool, const char* name, std::uint32_t background, std::uint32_t offset,
                            std::int32_t size, void* buffer, const AsyncCompletion* completion,
                            std::int32_t priority);
int AsyncDataPoll(AsyncRequest* request);
void* AsyncDataWait(AsyncRequest* request);
DWORD AsyncDataGetData(AsyncRequest* request);
void AsyncDataFree(AsyncRequest* request);
// For tests: the number of event slots made so far.
DWORD AsyncDataSlotCount();
