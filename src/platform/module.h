// The Win32 module calls over the process handle: GetModuleHandle and GetModuleFileName.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"

inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_HANDLE_STATE = 1609;

// A null name gives the process handle. The result is not to be closed.
HMODULE GetModuleHandle(const char* name);
// The module's Windows-style path, or the process's when the module has no record.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
// The program folder, ending with '\'. Result 0 (and an empty buffer) when the module
// path is empty or does not fit.
int GetProgramFolderRaw(char* buffer, std::size_t size);

// Built-in modules: fixed handles that never come from the handle table.
inline constexpr HMODULE BUILTIN_MODULE_DDRAW = 0xC0000002u;
inline constexpr HMODULE BUILTIN_MODULE_DSOUND = 0xC0000003u;
inline constexpr HMODULE BUILTIN_MODULE_ADVAPI32 = 0xC0000004u;
inline constexpr HMODULE BUILTIN_MODULE_WSOCK32 = 0xC0000005u;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 2;
inline constexpr std::size_t COMMAND_LINE_SIZE = 2048;

bool IsBuiltinModule(HMODULE module);
HMODULE LoadLibrary(const char* path);
// Dynamic libraries load only from inside the program folder: a path that leads anywhere
// else is refused, so that no text from outside can choose the code that runs. A data-file
// module (LOAD_LIBRARY_AS_DATAFILE) holds the file itself as its resource image, since there
// are no resource forks here.
HMODULE LoadLibraryEx(const char* path, HANDLE reserved, DWORD flags);
// Ordinals (for "wsock32.dll") travel in the name pointer, as in Win32.
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
long DirectDrawCreate(const void* guid, void** object, void* outer);
// A module's resource image: the bytes of a Win32 resource file.
struct EmuResourceImage
{
    std::uint32_t size;
    const std::uint8_t* bytes; // the file's bytes, in the same block right after this record
};
inline constexpr std::uint32_t EMU_RESOURCE_IMAGE_MAX = 16u << 20;
void* GetModuleDataResource(HMODULE module);
// Built on first use from the process's arguments, without the platform's "-psn_" ones.
const char* GetCommandLine();
// Builds a command line from an argument list as GetCommandLine does; for tests and the shell.
void EmuBuildCommandLine(const char* const* arguments, int count, char* out, std::size_t size);
BOOL GetUserName(char* buffer, DWORD* size);
BOOL GetComputerName(char* buffer, DWORD* size);
