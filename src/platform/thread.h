// Named threads. A thread handle is a kernel object that becomes signalled
// when its thread ends and keeps the thread's exit code and full name.
#pragma once

#include "platform/win32/win32_types.h"

inline constexpr std::size_t THREAD_DEFAULT_STACK = 65536;
inline constexpr std::size_t THREAD_MIN_STACK = 16384;
inline constexpr DWORD THREAD_EXIT_ABANDONED = 0xFFFFFFFFu; // ended from outside its start routine
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr std::size_t THREAD_FAILURE_TEXT_SIZE = 256;

HANDLE CreateNamedThread(const void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                         void* parameter, DWORD creationFlags, DWORD* threadId, const char* name);
HANDLE CreateNamedThreadAlt(const void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                            void* parameter, DWORD creationFlags, DWORD* threadId, const char* name);
HANDLE CreateThreadInternal(const void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                            void* parameter, DWORD creationFlags, DWORD* threadId, const char* name,
                            DWORD autoClose);

[[noreturn]] void ExitThread(DWORD exitCode);
BOOL SetThreadPriority(HANDLE thread, int priority);
BOOL SwitchToThread();
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);

// The stack a thread is given for a requested size: 0 means the default, and small sizes are raised.
std::size_t EmuThreadStackSize(std::size_t requested);
// What the C library keeps of each thread's stack (its static thread-local data, guard page and
// minimum); the stack handed to the library is the thread's own size on top of it.
std::size_t EmuThreadLibraryStackReserve();
// The size handed to the library, rounded to whole pages; 0 for a size no stack can have.
std::size_t EmuThreadPlatformStackSize(std::size_t requested);
// The bytes of the static thread-local data of the program and its libraries.
std::size_t EmuThreadStaticTlsSize();
// Why the calling thread's last CreateNamedThread failed (name, stack and the library's
// error text), "" before any failure; the failure also sets GetLastError to the errno value.
const char* EmuThreadCreateFailure();
// STILL_ACTIVE while the thread runs; false for a handle that is not a thread.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// The name the thread was created with (at most 127 characters); null for a handle that is not a thread.
const char* EmuGetThreadName(HANDLE thread);
// The calling thread's full name, or "" for a thread not made by CreateNamedThread.
const char* EmuGetCurrentThreadName();
