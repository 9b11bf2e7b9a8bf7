// Registry values (numbers, strings, binary blocks) kept in memory and stored
// in plain-text preference files, one file per root and top-level key, under
// the user's configuration folder. A file is read on first use of any of its
// values and rewritten whole, atomically, at ZRegWriteAll.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/win32_types.h"

// Root flags of every call; 2 is tested before 4.
inline constexpr DWORD ZREG_ROOT_SERVICE = 2;
inline constexpr DWORD ZREG_ROOT_LOCAL_MACHINE = 4;

inline constexpr std::size_t ZREG_PATH_SIZE = 1024;
// Fixed reverse-domain prefix of every preference file's name.
inline constexpr const char* ZREG_FILE_PREFIX = "org.morvex";

enum RegistryKind : DWORD
{
    REG_KIND_EMPTY = 0,
    REG_KIND_NUMBER = 1,
    REG_KIND_STRING = 2,
    REG_KIND_BINARY = 3,
};

BOOL ZRegLoadValue(const char* key, const char* valueName, DWORD flags, DWORD* number);
BOOL ZRegLoadString(const char* key, const char* valueName, DWORD flags, char* buffer, DWORD size);
BOOL ZRegLoadData(const char* key, const char* valueName, DWORD flags, void* buffer, DWORD size, DWORD* outSize);
BOOL ZRegSaveValue(const char* key, const char* valueName, DWORD flags, DWORD number);
BOOL ZRegSaveString(const char* key, const char* valueName, DWORD flags, const char* text);
BOOL ZRegSaveData(const char* key, const char* valueName, DWORD flags, const void* data, std::int32_t size);
BOOL ZRegDeleteValue(const char* key, const char* valueName, DWORD flags);
void ZRegWriteAll();
// Writes every file, then drops all values (ZRegFreeAll).
void ZRegDestroy();

// Internal, shared with the tests and the fuzz target.
void ZRegWriteEscaped(std::string& out, const std::uint8_t* data, std::size_t size);
std::string ZRegReadEscapedText(std::string_view line);
// Reads one preference file into the value table unless it was read before.
void ZRegReadFile(const char* path);
// Drops every value, the list of files read and the folders looked up, without writing anything.
void ZRegFreeAll();
// The preference file that holds a key's values; empty when no folder is known.
std::string ZRegGetFilePath(const char* key, DWORD flags);
