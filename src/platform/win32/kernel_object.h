// Kernel objects: every emulated Win32 handle of the kernel side (events,
// files, folder searches, modules, threads) indexes one record of the
// process-wide handle table. Also the process-wide last error.
#pragma once

#include <pthread.h>

#include "platform/win32/win32_types.h"

enum KernelObjectKind : DWORD
{
    KERNEL_OBJECT_FREE = 0,
    KERNEL_OBJECT_EVENT = 1,
    KERNEL_OBJECT_FILE = 2,
    KERNEL_OBJECT_FIND = 3,
    KERNEL_OBJECT_MODULE = 4,
    KERNEL_OBJECT_THREAD = 7,
};

inline constexpr DWORD KERNEL_OBJECT_NO_NEXT = 0xFFFFFFFFu;
inline constexpr std::size_t THREAD_NAME_SIZE = 128;

struct KernelObject
{
    DWORD kind;
    BYTE closed;
    BYTE signalled;
    pthread_mutex_t lock;
    pthread_cond_t changed; // broadcast when signalled or closed changes
    DWORD references;       // changed only atomically
    DWORD waiters;          // threads blocked in WaitForSingleObject; changed under lock

    // The kind-specific word.
    union
    {
        char* eventName;     // event: owned copy or null
        int fileDescriptor;  // file: the open descriptor, -1 when none
        void* searchState;   // folder search: owned state
        void* moduleLibrary; // module: the loaded library or null
        DWORD threadId;      // thread: 0 once the thread has ended
        DWORD nextFree;      // free record: next free index
    };

    // event
    BYTE manualReset;

    // file
    char* filePath;    // owned host path, for the times applied at close
    BYTE flushOnClose; // set when the access includes writing
    BYTE resourceFork;
    FILETIME fileTimes[3]; // creation, last access, last write recorded by SetFileTime; 0 when not

    // module
    DWORD processId[2]; // only the process handle has one
    char* modulePath;   // owned Windows-style path
    void* dataResource;

    // thread
    DWORD autoClose;
    DWORD exitCode;
    DWORD finished;
    char threadName[THREAD_NAME_SIZE]; // the full name; the platform keeps only 15 characters
};

// Records never move once made: the table grows by whole blocks.
inline constexpr DWORD HANDLE_TABLE_BLOCK = 22;
inline constexpr DWORD HANDLE_TABLE_GROWTH = 64;
inline constexpr DWORD HANDLE_TABLE_MAX_BLOCKS = 1u << 14;

HANDLE KernelObjectCreate(DWORD kind);
KernelObject* KernelObjectLookup(HANDLE handle);
void KernelObjectRelease(HANDLE handle);
HANDLE ModuleObjectCreate();
void AbandonKernelObject(HANDLE handle);
// Atomic reference changes; the results are the new counts.
DWORD KernelObjectAddRef(KernelObject* object);
DWORD KernelObjectDropRef(KernelObject* object);

HANDLE FindThreadHandle(DWORD threadId);
HANDLE FindModuleByProcess(const DWORD identity[2]);
HANDLE FindModuleByPath(const char* path);

BOOL CloseHandle(HANDLE handle);

void SetLastError(DWORD code);
DWORD GetLastError();

// Number of records in use, for the leak report at shutdown and for tests.
DWORD KernelObjectCountInUse();
