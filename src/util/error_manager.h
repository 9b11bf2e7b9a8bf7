// The utility library's error manager: turns a crash, an error of the base
// library or a FatalError call into a tagged "Crash.txt" report, and owns the
// report fields, the system-information block and the log's banner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crash_reporter.h"

enum FatalErrorKind : int
{
    FATAL_NO_ERROR = 0,
    FATAL_UNKNOWN = 1,
    FATAL_OUT_OF_MEMORY = 2,
    FATAL_FILE_READ = 3,
    FATAL_FILE_WRITE = 4,
    FATAL_ASSERTION = 5,
    FATAL_HALT = 6,
    FATAL_WARNING = 7,
    FATAL_MISSING_DLL = 8,
    FATAL_REGISTRY = 9,
    FATAL_DEADLOCK = 10,
};

struct SystemInfo
{
    std::uint32_t valid;
    std::int32_t platform; // 9: Mac OS; this system reports the same id
    float osVersion;
    std::uint32_t physicalMemory;
    std::uint32_t logicalMemory;
};

inline constexpr const char* CRASH_REPORT_NAME = "Crash.txt";
inline constexpr int ERROR_MANAGER_PROJECT_ID = 264;

void ErrorManagerInit(const char* product, const char* version, int logSystemInfo);
void ErrorManagerShutdown();
void FatalError(int kind, const char* file, int line, const char* format, ...);
int ErrorManagerGetState();
std::uint8_t ErrorManagerWriteReport(const char* summary, const char* detail, const char* const* attachments,
                                     std::uint32_t count, std::uint32_t line, std::uint8_t automatic);
int ErrorManagerCrashCallback(const wobbet::CrashInfo* info, void* context);
void ErrorManagerThreadStarted();
void ErrorManagerThreadEnded();
void UtilSetProductCode(const char* code);
[[noreturn]] void UtilCrashNow();
int ErrorManagerStubReturnZero();
int GetModuleFolder(char* buffer, std::size_t size);
const char* ErrorManagerShortenPath(const char* path);
// Null while the block is not filled.
const SystemInfo* ErrorManagerGetSystemInfo();
// The game's language for the report header; the string tables install it.
void ErrorManagerSetLanguageSource(int (*languageId)());
