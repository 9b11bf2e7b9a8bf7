// Downloads over the service's second connection (selector 2): one thread per file, resume of
// files written to disk, files held in memory kept in the cache archive, the download list with
// its percentage, and what each kind does when it is done. Only files the client asked for are
// taken, only under plain names, and only into the client's own download folder.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t VG_KIND_LIST_FILE = 0x80000002u;
inline constexpr std::uint32_t VG_KIND_AD = 0x80000003u;
inline constexpr std::uint32_t VG_KIND_GATEWAYS = 0x80000004u;
inline constexpr std::uint32_t VG_FLAG_CACHE = 1u;
inline constexpr std::uint32_t VG_FLAG_DISK = 2u;
inline constexpr std::uint32_t VG_DOWNLOAD_FINISHED = 101; // the list is done or failed
inline constexpr std::uint32_t VG_DOWNLOAD_CONNECTING = 102;
inline constexpr std::uint32_t VG_DOWNLOAD_ATTEMPTS = 4;
inline constexpr std::uint32_t VG_DOWNLOAD_RETRY_MS = 1000;
inline constexpr std::uint32_t VG_DOWNLOAD_PIECE = 1460;
// A file written to disk stops here, and when less than the reserve would be left on the volume.
inline constexpr std::uint64_t VG_DOWNLOAD_DISK_CAP = 256ull * 1024 * 1024;
inline constexpr std::uint64_t VG_DOWNLOAD_DISK_RESERVE = 64ull * 1024 * 1024;
inline constexpr std::size_t VG_DOWNLOAD_NAME_MAX = 255;
inline constexpr std::uint32_t VG_DOWNLOAD_LIST_SIZE = 256;

// Installs the unit as the connection's download starter.
void VgDownloadInstall();
// A request the client made (the file-time request's id and name): only such answers start downloads.
void VgDownloadNoteAsked(std::uint32_t kind, const char* name);
// An advertisement was asked for: the next advertisement answer may start a download.
void VgDownloadNoteAdAsked();
// A plain file name: no separator, no "..", not absolute, no control character, 1..255 bytes.
bool VgDownloadPlainName(const char* name);
// The client's download folder (host path, ending in '/'), created when missing; false without one.
bool VgDownloadFolder(char* buffer, std::size_t size);
// Moves the download folder (tests); empty puts it back in the data folder.
void VgDownloadSetFolder(const char* posixFolder);

// Starts one download; nothing for an empty or unsafe name. 1 when started or answered from the cache.
int VgStartDownload(std::uint32_t kind, std::uint32_t flags, std::uint32_t adId, std::uint32_t adKind,
                    std::uint64_t fileTime, const char* name, const char* link);
// The download list (NUL-separated names, ending with an empty one); its first file starts now.
int VgStartUpdateDownload(const char* list, std::uint32_t length);
std::uint32_t VgGetDownloadProgress();
void VgSetDownloadState(std::uint32_t value);
void VgCancelDownloads();
int VgDownloadsRunning();
// Sets the stop flag and waits for every download thread to end.
void VgStopDownloads();
