// Windows-style paths: backslash paths relative to the program folder, and
// absolute paths that start with a "\{MacPath..}\" marker naming a registered
// folder. Resolution matches names without regard to case through the path
// cache, since the host file system is case-sensitive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/crt.h" // MAC_PATH_MARKER_LENGTH
#include "platform/win32/win32_types.h"

// Result codes of the resolution calls (the platform's file-system numbers).
inline constexpr int MAC_NO_ERR = 0;
inline constexpr int MAC_FNF_ERR = -43;          // file not found
inline constexpr int MAC_PARAM_ERR = -50;        // bad parameter
inline constexpr int MAC_DIR_NF_ERR = -120;      // folder not found
inline constexpr int MAC_IO_ERR = -36;           // any other host failure
inline constexpr int MAC_PATH_TOO_LONG = 100055; // a converted path does not fit

// Registered folders; a folder below a registered one is written relative to it once the table is full.
inline constexpr std::size_t MAC_PATH_TABLE_SIZE = 32;
// Longest name of one path component that resolves.
inline constexpr std::size_t MAC_NAME_MAX = 31;
// Longest name a location holds.
inline constexpr std::size_t MAC_SPEC_NAME_SIZE = 64;
// Host paths (folders of locations, converted paths).
inline constexpr std::size_t EMU_POSIX_PATH_SIZE = 1024;
// Windows-style paths the layer builds.
inline constexpr std::size_t EMU_WIN_PATH_SIZE = 260;

// A file location: an absolute host folder (no trailing '/', "/" for the root)
// and a name in it, empty for the folder itself. The name takes the case found
// on disk when the item exists.
struct FSSpec
{
    char folder[EMU_POSIX_PATH_SIZE];
    char name[MAC_SPEC_NAME_SIZE];
};

// One registered folder. Entries are only ever added; readers take no lock.
struct MacPathRecord
{
    WORD index; // one-based; the marker carries its low 8 bits
    char folder[EMU_POSIX_PATH_SIZE];
};

// Writes the marker of the folder (registering it if new) followed by name.
// Result MAC_NO_ERR, MAC_PARAM_ERR for a missing argument or a folder that can
// be neither registered nor written below a registered one, MAC_PATH_TOO_LONG
// when out cannot hold the result.
int FSSpecToWinPath(char* out, std::size_t size, const char* name, const char* folder);
int FSSpecToWinPathOfSpec(char* out, std::size_t size, const FSSpec* spec);

bool IsMacPath(const char* path);
bool IsPathSeparator(char c);
// The registered folder of a marker path; null when the digits name none.
const MacPathRecord* MacPathEntry(const char* path);

// The program folder as a marker alone; 0 when size is below 40.
DWORD GetCurrentDirectory(DWORD size, char* buffer);

// Resolves a path (marker, relative to a module's folder, or relative to the
// program folder) to a location. The location always holds at least the base folder.
int WinPathToFSSpec(FSSpec* out, const char* path, HMODULE module);
int WinPathToPosixPath(const char* path, char* out, std::size_t size);
int MacFSSpecToPosixPath(const FSSpec* spec, char* out, std::size_t size);
// The full marker form of a path; TRUE when it fits in size.
BOOL MacMakeFSSpec(char* out, const char* path, std::size_t size);
FILE* FOpenWinPath(const char* path, const char* mode);

// Case-insensitive folder trees per base folder, safe from several threads.
void PathCacheStart();
void PathCacheStop();
void PathCacheFlush();
// A path whose folders exist as written resolves with one look-up; only the others list the
// base's tree (once per base) to match names without regard to case.
int PathCacheResolve(const char* baseFolder, const char* relativePath, FSSpec* out);
struct PathCacheCounts
{
    std::uint32_t scans;         // folder trees listed since the start
    std::uint32_t directLookups; // paths resolved as written, without the tree
    std::uint32_t nameListings;  // folders listed to match a name without regard to case
};
PathCacheCounts PathCacheGetCounts();

// Platform folders of the user, in a folder named for the game.
enum EmuFolderKind : DWORD
{
    EMU_FOLDER_PROGRAM = 0,     // the executable's folder
    EMU_FOLDER_PREFERENCES = 1, // $XDG_CONFIG_HOME/morvex2
    EMU_FOLDER_APP_SUPPORT = 2, // $XDG_DATA_HOME/morvex2: saves and other data
    EMU_FOLDER_TEMPORARY = 3,   // $TMPDIR/morvex2-<uid>
};
inline constexpr const char* EMU_GAME_FOLDER_NAME = "morvex2";

// The host path of a platform folder, created (0700) when asked and missing.
// Result MAC_NO_ERR, MAC_DIR_NF_ERR when it is missing or cannot be made, MAC_PATH_TOO_LONG.
int EmuGetFolderPosixPath(EmuFolderKind kind, BOOL create, char* out, std::size_t size);
// The same folder as a marker alone.
int MacFindFolder(EmuFolderKind kind, BOOL create, char* out, std::size_t size);
// Moves the program folder to an existing absolute folder (tools and tests stage data
// there instead of beside the executable) and flushes the path cache. Call it before
// other threads use paths. FALSE, nothing changed, for a relative or missing folder.
BOOL EmuSetProgramFolder(const char* posixFolder);
// The program folder's location (empty name).
int MacGetAppFolder(FSSpec* out);
// The executable as a Windows-style path: the program folder's marker and its name.
int EmuProgramModulePath(char* out, std::size_t size);
