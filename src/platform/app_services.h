// Application services shared by the emulation and the shell: opening a web
// address in the user's browser, and writing a received file image with its
// optional trailer of file information.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>

#include "platform/path.h"

enum MacLaunchResult : int
{
    MAC_LAUNCH_OK = 0,
    MAC_LAUNCH_BAD_ADDRESS = 1,
    MAC_LAUNCH_NO_SERVICE = 2,
    MAC_LAUNCH_NO_HANDLER = 3,
    MAC_LAUNCH_NO_MEMORY = 4,
    MAC_LAUNCH_FAILED = 5,
    MAC_LAUNCH_DECLINED = 6,
};

using MacPrelaunchHook = int (*)(void* argument); // non-zero declines

// Only http and https addresses are opened, by the desktop's opener program started
// directly (never through a shell), with the address as its only argument.
int MacLaunchURL(const char* text, int length, MacPrelaunchHook hook, void* argument);
int MacOpenURL(const char* text);
// The opener program; "xdg-open" unless set (tests point it at a program of their own).
void EmuSetUrlOpener(const char* program);

// The last 32 bytes of an image may describe the file: 'REV:', creation date (seconds since
// 1904), flags, type, creator, date and time words, one unused word; all big-endian.
inline constexpr std::size_t FILE_TRAILER_SIZE = 32;
inline constexpr std::uint32_t FILE_TRAILER_MARK = 0x5245563A;
inline constexpr std::uint32_t TRAILER_NOT_CONTENT = 1;
inline constexpr std::uint32_t TRAILER_TYPE_CREATOR = 2;
inline constexpr std::uint32_t TRAILER_DATES = 4;
inline constexpr std::uint32_t TRAILER_FINDER_FLAGS = 8;

// Result MAC_NO_ERR, -1 when fewer bytes were written than asked, or a file-system error.
int MacWriteFileImage(const FSSpec* location, const std::uint8_t* data, std::size_t size, int fork,
                      int trailerFlag);
// The path is a length-prefixed string of ':'-separated names below the temporary folder
// (base non-zero) or the program folder. Names that could leave that folder ("." or "..",
// or holding '/') are refused with MAC_PARAM_ERR: the path comes with a received file.
int MacWriteFileCreatingFolders(const unsigned char* path, const std::uint8_t* data, std::size_t size, int fork,
                                int base, int trailerFlag);

// Process information read once: the identity (the process id and 0), the program's name,
// its folder as a location, and the four-character signature.
int MacGetAppProcessInfo(char* name, std::size_t nameSize, FSSpec* bundle, std::uint32_t* signature,
                         std::uint32_t identity[2]);
// A terminated string to a length-prefixed one in place (at most 255 characters), and back.
char* MacCToPStr(char* buffer);
char* MacPToCStr(char* buffer);
// Follows symbolic links (the host's aliases) to the item they name.
int MacResolveAlias(FSSpec* location, bool* isFolder, bool* wasAlias);
// The folder of an item: the item itself for a folder, its parent for a file.
int MacGetItemFolder(const FSSpec* location, std::string* folder, bool* isFolder);
// The file system that holds a path stands for a volume: its id is the volume
// reference. The host finds a volume only by a path, never by its reference.
inline constexpr int MAC_NSV_ERR = -35; // no such volume
struct MacVolumeInfo
{
    std::uint32_t volume; // the file system's id, folded to 32 bits
    std::uint32_t blockSize;
    std::uint64_t totalBytes;
    std::uint64_t freeBytes; // free to this user
};
// Result MAC_NO_ERR, MAC_PARAM_ERR without a path or a record, MAC_NSV_ERR when the path
// names nothing.
int MacGetVolumeInfo(const char* path, MacVolumeInfo* info);
int MacGetVolumeRefNum(const char* path, std::uint32_t* volume);
// The catalog entry of an item, or of the folder itself when the name is empty.
struct MacCatalogInfo
{
    bool isFolder;
    std::uint64_t nodeId;   // the item's own id
    std::uint64_t parentId; // the id of the folder that holds it
    std::uint64_t size;     // bytes of a file; 0 for a folder
    std::uint32_t modified; // seconds since 1904; 0 outside that range
};
// Result MAC_NO_ERR, MAC_PARAM_ERR for a missing argument, MAC_FNF_ERR when nothing is there.
int MacGetCatalogInfo(const FSSpec* location, MacCatalogInfo* info);
// There is no drawing port with text settings here: both do nothing.
struct MacTextState
{
    std::int16_t font, face, mode, size;
};
void MacSaveTextState(MacTextState* state);
void MacRestoreTextState(const MacTextState* state);
void MacInitCursor();
