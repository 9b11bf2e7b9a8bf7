// The folders the game writes into, folder creation, the expansion test, and
// thin wrappers over the Win32 file calls. Paths are Windows-style (folders end with '\').
#pragma once

#include <cstddef>

#include "base/archive/archive.h"
#include "platform/module.h" // GetProgramFolderRaw
#include "platform/win32/win32_types.h"

int PathAddBackslash(char* buffer, std::size_t size);
int GetProgramFolder(char* buffer, std::size_t size);
// Save files live with the user's data ($XDG_DATA_HOME), not beside the program, which
// may not be writable: the folder "Save\" there, created when missing.
int GetSaveFolder(char* buffer, std::size_t size);
// The user's support folder for the game, with the subfolder "Harnwick\", created when missing.
int GetAppSupportFolder(char* buffer, std::size_t size);
// Creates every folder named up to the path's last '\'; 1 when all exist afterwards.
int PathCreateDirectories(const char* path);
inline constexpr std::size_t PATH_CREATE_MAX = 259;

// Looked up once per run.
bool IsExpansionInstalled();
// Forgets the looked-up answer, so the next call looks again (a new library start).
void ForgetExpansionLookup();
inline constexpr const char* EXPANSION_DATA_NAME = "Morvex II Expansion Data";

// The archive unit's files (names are found in the open archives, then on disk as the search flags allow).
BOOL UtilFileOpen(const char* name, HZFILE* file);
BOOL UtilFileClose(HZFILE file);
BOOL UtilFileRead(HZFILE file, void* buffer, DWORD count, DWORD* countRead, ZFILEOVERLAPPED* overlapped,
                  ZFILECOMPLETION* completion, LONG priority);
DWORD UtilFileGetSize(HZFILE file, DWORD* sizeHigh);
DWORD UtilFileSeek(HZFILE file, LONG distance, LONG* distanceHigh, DWORD method);

HANDLE UtilCreateFile(const char* path, DWORD access, DWORD share, const void* security, DWORD creation,
                      DWORD flags, HANDLE templateFile);
BOOL UtilDeleteFile(const char* path);
BOOL UtilCloseHandle(HANDLE handle);
BOOL UtilReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* countRead, void* overlapped);
BOOL UtilWriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* countWritten, void* overlapped);
DWORD UtilSetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method);
