/*
 * Fetches files from the service, one thread per file, and hands each finished one to its
 * consumer. A service answer enters through sStarter, which drops names that were not noted as
 * asked for; VgStartDownload then serves the cache or starts sThread, which connects, sends the
 * request, checks the header and receives to disk or to memory. sFinish ends either path and
 * starts the next list file, so a list runs one file after another. The threads share sDl: its
 * lock guards the list, the asked requests, the sockets and the folder, while state, running and
 * stop are atomics read without it.
 */
#include "online/vg_download.h"
#include "online/vg_lock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "online/gateway_list.h"
#include "online/vg_ads.h"
#include "online/vg_cache.h"
#include "online/vg_connection.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "platform/path.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace
{
constexpr std::uint32_t kPlatformTag = 0x584D4143u;
constexpr std::uint32_t kProductCode = 0x5652434Cu; // "VRCL" as the service reads it
constexpr std::uint32_t kHeaderFixed = 24;          // length, size, ad id, ad kind, file time
// 15 days of 86,400 s, and 30 days on the next line; both go to the cache with each file stored
// there.
constexpr std::uint32_t kKeepSeconds = 1296000;
constexpr std::uint32_t kExpirySeconds = 2592000;
constexpr std::uint64_t kTimeSlack = 40000000; // 4 s in FILETIME units
constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;
constexpr std::size_t kMaxAsked = 64;

// One file to fetch, owned by its thread. resume is the byte offset asked of the service; it
// starts at 0 and only sDiskFile moves it between connections.
struct Request
{
    std::uint32_t kind = 0, flags = 0, adId = 0, adKind = 0, resume = 0;
    std::uint64_t fileTime = 0;
    std::string name, link;
};

struct Asked
{
    std::uint32_t kind;
    std::string name;
};

struct DownloadState
{
    // Made before main, so that every thread finds it ready.
    DownloadState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    // Names separated by NULs, ended by an empty one; cleared when the list is done, fails or is
    // replaced.
    char list[VG_DOWNLOAD_LIST_SIZE] = {};
    // Percent of the current list file, 0 to 100, or VG_DOWNLOAD_FINISHED.
    std::atomic<std::uint32_t> state{0};
    // Raised before a thread is created and lowered as the last thing it does with sDl, so 0 means
    // no thread uses it any more.
    std::atomic<int> running{0};
    std::atomic<bool> stop{false};
    std::vector<Asked> asked; // under the lock
    std::vector<int> sockets; // under the lock: the open download sockets, shut down by a stop
    std::string folder;       // under the lock; empty: the data folder's
};
DownloadState sDl;

// Holds the download lock for a scope. The same thread may take it twice: VgStartUpdateDownload
// holds it while a cache hit runs sFinish, which takes it again.
struct Locked : VgLockHold
{
    Locked() : VgLockHold(&sDl.lock) {}
};

// Takes the asked request of the kind and name; false for an answer nobody asked for.
bool sTakeAsked(std::uint32_t kind, const char* name)
{
    Locked locked;
    for (auto it = sDl.asked.begin(); it != sDl.asked.end(); ++it)
        // An advertisement's name is the service's answer; the request only says one was asked.
        if (it->kind == kind && (it->name == name || (kind == VG_KIND_AD && it->name.empty())))
        {
            // One request admits one answer; a second answer of the same name finds nothing and is
            // dropped.
            sDl.asked.erase(it);
            return true;
        }
    return false;
}

bool sPath(const std::string& name, std::string* path)
{
    char folder[1024];
    if (!VgDownloadFolder(folder, sizeof folder))
        return false;
    *path = std::string(folder) + name;
    return true;
}

// The modification time in 100 ns units since the FILETIME epoch, to compare with the time in a
// header; anything finer than 100 ns is cut off.
std::uint64_t sFileTimeOf(const struct stat& st)
{
    return kUnixEpoch + static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
           static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
}

// Stamps the service's file time on the file, which is how sDiskFile later recognises a partial
// file as the same version. 15,000,000 units past the Unix epoch become 1 s and 500,000,000 ns. A
// time before that epoch, 0 included, leaves the file's times alone.
void sSetTimes(int fd, std::uint64_t fileTime)
{
    if (fileTime < kUnixEpoch)
        return;
    const std::uint64_t units = fileTime - kUnixEpoch;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(units / 10000000ull);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((units % 10000000ull) * 100);
    futimens(fd, times);
}

// write may take fewer bytes than offered, so the rest is offered again until all are out; a
// signal only repeats the call.
bool sWriteAll(int fd, const void* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t n = write(fd, static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool sWriteFile(const std::string& name, const void* data, std::uint32_t size, std::uint64_t fileTime)
{
    std::string path;
    if (!sPath(name, &path))
        return false;
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, so a write cannot land
    // outside the folder through one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    const bool ok = sWriteAll(fd, data, size);
    // After the writes, since each write moves the modification time to now.
    sSetTimes(fd, fileTime);
    close(fd);
    return ok;
}

// Room for more bytes on the download folder's volume, keeping the reserve.
bool sRoomFor(const std::string& path, std::uint64_t more)
{
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    struct statvfs vfs = {};
    if (statvfs(folder.c_str(), &vfs) != 0)
        return false;
    return std::uint64_t{vfs.f_bavail} * vfs.f_frsize >= more + VG_DOWNLOAD_DISK_RESERVE;
}

// Fills the whole buffer or fails. A closed connection (0), an error and the receive time-out all
// end it with false; the stop flag is looked at before each receive.
bool sRecvAll(int fd, void* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        if (sDl.stop.load())
            return false;
        const ssize_t n = recv(fd, static_cast<char*>(buffer) + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void sFinish(const Request& r, const void* data, std::uint32_t size);

// Under the download lock. A name that cannot start ends the list.
void sStartListFile(const char* name)
{
    if (!VgStartDownload(VG_KIND_LIST_FILE, VG_FLAG_DISK, 0, 0, 0, name, ""))
    {
        std::memset(sDl.list, 0, sizeof sDl.list);
        sDl.state = VG_DOWNLOAD_FINISHED;
    }
}

void sFinish(const Request& r, const void* data, std::uint32_t size)
{
    // Runs on the download thread, or on the caller's thread for a cache hit. data is null for a
    // file that went straight to disk, so a gateway list is merged only when it came through
    // memory or the cache.
    VgLogPrintf("downloaded %s (%u bytes)", r.name.c_str(), size);
    if (r.kind == VG_KIND_LIST_FILE)
    {
        Locked locked;
        const char* next = nullptr;
        bool found = false;
        for (const char* at = sDl.list; at < sDl.list + sizeof sDl.list && *at; at += std::strlen(at) + 1)
            if (strcasecmp(at, r.name.c_str()) == 0)
            {
                found = true;
                const char* after = at + std::strlen(at) + 1;
                if (after < sDl.list + sizeof sDl.list && *after)
                    next = after;
                break;
            }
        if (found && next)
        {
            // Reset before the start, not after: a next file found in the cache finishes inside
            // this call and may already have set the list to finished.
            sDl.state = 0;
            // The new thread is counted in running before this one leaves, so the count does not
            // touch 0 between two files of a list.
            sStartListFile(next);
        }
        else
        {
            std::memset(sDl.list, 0, sizeof sDl.list);
            sDl.state = VG_DOWNLOAD_FINISHED;
        }
    }
    else if (r.kind == VG_KIND_AD)
        VgAdArrived(r.adId, r.adKind, r.name.c_str(), r.link.c_str(), data, size);
    else if (r.kind == VG_KIND_GATEWAYS && data && size)
    {
        VossGatewayList* list = VgGetGatewayList();
        if (list)
        {
            const bool taken = VossGwParseList(list, static_cast<const char*>(data), size);
            VgLogPrintf("service gateway list %s", taken ? "merged" : "not taken");
            VossGwSaveGatewayList(list);
        }
    }
}

// Goes to the server the main connection uses; without one, to the gateway's host, resolved as
// IPv4. Returns -1 on failure, otherwise a socket the caller must close.
int sConnect(const Request& r)
{
    sockaddr_storage address = {};
    std::uint32_t length = sizeof address;
    if (!VgGetPeerAddress(&address, &length))
    {
        char host[256];
        std::uint16_t port = VG_DEFAULT_PORT;
        VgGetGatewayHost(host, sizeof host, &port);
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (!host[0] || getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
            return -1;
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
        length = static_cast<std::uint32_t>(found->ai_addrlen);
        // getaddrinfo was given no service name, so the port has to be filled in by hand.
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
        freeaddrinfo(found);
    }
    (void)r;
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
    {
        close(fd);
        return -1;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // A silent service fails a receive or send after 15 s, which the callers treat like a lost
    // connection.
    timeval timeout = {15, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

// The selector byte, then 32 fixed bytes, the name and its NUL. The length counts all but the
// selector: a name of 6 bytes gives 39, and the longest plain name, 255 bytes, gives 288, well
// within 16 bits. A short send counts as a failure.
bool sSendRequest(int fd, const Request& r)
{
    std::vector<std::uint8_t> out(32, 0);
    const std::size_t length = 33 + r.name.size();
    WriteLe16(out.data(), static_cast<std::uint16_t>(length));
    out[2] = 0;
    out[3] = 1;
    WriteLe32(out.data() + 4, kPlatformTag);
    WriteLe32(out.data() + 8, kProductCode);
    WriteLe32(out.data() + 12, r.adId);
    WriteLe32(out.data() + 16, r.adKind);
    WriteLe32(out.data() + 20, r.resume);
    WriteLe32(out.data() + 24, static_cast<std::uint32_t>(r.fileTime));
    WriteLe32(out.data() + 28, static_cast<std::uint32_t>(r.fileTime >> 32));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.push_back(0);
    const std::uint8_t selector = 2;
    return send(fd, &selector, 1, MSG_NOSIGNAL) == 1 &&
           send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size());
}

enum class Attempt
{
    Done,
    Retry,  // counts as an attempt
    Resume, // the bytes held differ from the offset asked: ask again at once
    Refused,
};

struct Header
{
    std::uint32_t size = 0;
    std::uint64_t fileTime = 0;
};

// Reads and checks the answer before any file byte is taken. A connection that breaks off may be
// retried; a malformed header or another name is refused, which ends the download.
Attempt sReadHeader(int fd, const Request& r, Header* h)
{
    std::uint8_t bytes[256];
    if (!sRecvAll(fd, bytes, 4))
        return Attempt::Retry;
    const std::uint32_t length = ReadLe32(bytes);
    // The length counts its own 4 bytes. The smallest is 26, the fixed part plus one character and
    // a NUL; the largest is 255, which fits the buffer.
    if (length >= 256 || length < kHeaderFixed + 2)
    {
        VgLogPrintf("download %s refused: header length %u", r.name.c_str(), length);
        return Attempt::Refused;
    }
    if (!sRecvAll(fd, bytes + 4, length - 4))
        return Attempt::Retry;
    // The NUL must lie within the bytes received, or the name comparison below would read past
    // them.
    if (!std::memchr(bytes + kHeaderFixed, 0, length - kHeaderFixed))
    {
        VgLogPrintf("download %s refused: the header's name has no end", r.name.c_str());
        return Attempt::Refused;
    }
    const char* name = reinterpret_cast<const char*>(bytes + kHeaderFixed);
    if (r.name != name)
    {
        VgLogPrintf("download %s refused: the service sent another name", r.name.c_str());
        return Attempt::Refused;
    }
    h->size = ReadLe32(bytes + 4);
    h->fileTime = ReadLe32(bytes + 16) | std::uint64_t{ReadLe32(bytes + 20)} << 32;
    return Attempt::Done;
}

void sProgress(const Request& r, std::uint64_t held, std::uint32_t size)
{
    // A size of 0 is skipped, as it would divide by zero. held has 64 bits, so the product cannot
    // overflow: 1,460 of 5,840 bytes give 25.
    if (r.kind == VG_KIND_LIST_FILE && size)
        sDl.state = static_cast<std::uint32_t>(held * 100 / size);
}

// Receives straight to disk and can continue a partial file. The file time is known only from the
// header, so a first connection asks for offset 0; if 5,000 matching bytes are on disk, it returns
// Resume and the next connection asks for offset 5,000.
Attempt sDiskFile(int fd, Request& r, const Header& h)
{
    std::string path;
    if (!sPath(r.name, &path))
        return Attempt::Refused;
    if (h.size > VG_DOWNLOAD_DISK_CAP)
    {
        VgLogPrintf("download %s refused: %u bytes is above the cap", r.name.c_str(), h.size);
        return Attempt::Refused;
    }
    struct stat st = {};
    std::uint64_t held = 0;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    {
        const std::uint64_t t = sFileTimeOf(st);
        const std::uint64_t apart = t > h.fileTime ? t - h.fileTime : h.fileTime - t;
        // Bytes on disk count only when the time matches within the slack and the file is no
        // longer than the service's; otherwise held stays 0 and the file is written anew.
        if (apart <= kTimeSlack && static_cast<std::uint64_t>(st.st_size) <= h.size)
            held = static_cast<std::uint64_t>(st.st_size);
    }
    if (held != r.resume)
    {
        // held is at most h.size here, so the cast to 32 bits loses nothing.
        r.resume = static_cast<std::uint32_t>(held);
        return Attempt::Resume;
    }
    if (!sRoomFor(path, h.size - held))
    {
        VgLogPrintf("download %s refused: the volume is nearly full", r.name.c_str());
        return Attempt::Refused;
    }
    // Truncated only when starting from 0; with bytes held they are kept and writing goes on
    // behind them. A complete file skips the loop and finishes at once.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (held ? 0 : O_TRUNC), 0644);
    if (file < 0 || lseek(file, static_cast<off_t>(held), SEEK_SET) < 0)
    {
        if (file >= 0)
            close(file);
        return Attempt::Refused;
    }
    std::uint8_t piece[VG_DOWNLOAD_PIECE];
    while (held < h.size)
    {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, h.size - held));
        const ssize_t n = recv(fd, piece, want, 0);
        if (n <= 0 || sDl.stop.load())
        {
            if (n < 0 && errno == EINTR)
                continue;
            // The stamp lets the partial file pass the time check on the next attempt, which asks
            // for the rest directly because resume is set to the bytes written. A piece that
            // arrived together with a stop is not written and not counted.
            sSetTimes(file, h.fileTime);
            close(file);
            r.resume = static_cast<std::uint32_t>(held);
            return Attempt::Retry;
        }
        if (!sWriteAll(file, piece, static_cast<std::size_t>(n)))
        {
            close(file);
            return Attempt::Refused;
        }
        held += static_cast<std::uint64_t>(n);
        // Stamped after every piece, so that even a process that ends abruptly leaves a file that
        // can be continued.
        sSetTimes(file, h.fileTime);
        sProgress(r, held, h.size);
    }
    close(file);
    sFinish(r, nullptr, h.size);
    return Attempt::Done;
}

// Receives the whole file into memory, from the first byte on every attempt, since nothing partial
// is kept. The size is checked before the buffer is allocated.
Attempt sMemoryFile(int fd, const Request& r, const Header& h)
{
    if (h.size > VG_CACHE_MAX_FILE)
    {
        VgLogPrintf("download %s refused: %u bytes is above 16 MiB", r.name.c_str(), h.size);
        return Attempt::Refused;
    }
    std::vector<std::uint8_t> data(h.size);
    std::uint32_t held = 0;
    while (held < h.size)
    {
        const std::uint32_t want = std::min<std::uint32_t>(VG_DOWNLOAD_PIECE, h.size - held);
        if (!sRecvAll(fd, data.data() + held, want))
            return Attempt::Retry;
        held += want;
        sProgress(r, held, h.size);
    }
    // An empty file is not cached. With both flags set the same bytes go to the cache and to disk.
    if ((r.flags & VG_FLAG_CACHE) && h.size)
        VgCacheWrite(r.name.c_str(), data.data(), h.size, h.fileTime, kKeepSeconds, kExpirySeconds);
    if (r.flags & VG_FLAG_DISK)
        sWriteFile(r.name, data.data(), h.size, h.fileTime);
    sFinish(r, data.data(), h.size);
    return Attempt::Done;
}

// Owns the request and runs connections until the file is done, refused or out of attempts. Only
// Retry uses up an attempt; Resume reconnects at once and has its own bound, so the fifth Resume
// ends the loop.
DWORD sThread(void* argument)
{
    std::unique_ptr<Request> r(static_cast<Request*>(argument));
    sDl.stop = false;
    bool done = false;
    // Resumes are bounded too: a service whose file time keeps moving would otherwise make the
    // bytes held differ from the offset on every connection.
    std::uint32_t resumes = 0;
    for (std::uint32_t attempt = 0;
         attempt < VG_DOWNLOAD_ATTEMPTS && resumes <= VG_DOWNLOAD_ATTEMPTS && !sDl.stop.load();)
    {
        const int fd = sConnect(*r);
        Attempt result = Attempt::Retry;
        if (fd >= 0)
        {
            {
                Locked locked;
                sDl.sockets.push_back(fd);
            }
            Header h;
            result = sSendRequest(fd, *r) ? sReadHeader(fd, *r, &h) : Attempt::Retry;
            // Only the disk flag alone takes the resumable path; any other combination needs the
            // bytes in memory.
            if (result == Attempt::Done)
                result = r->flags == VG_FLAG_DISK ? sDiskFile(fd, *r, h) : sMemoryFile(fd, *r, h);
            {
                Locked locked;
                // Removed and closed under one hold of the lock: otherwise VgStopDownloads could
                // shut down a descriptor number that had already been closed and given to
                // something else.
                std::erase(sDl.sockets, fd);
                close(fd);
            }
        }
        else if (r->kind != VG_KIND_LIST_FILE)
            break;
        if (result == Attempt::Done)
        {
            done = true;
            break;
        }
        if (result == Attempt::Refused)
            break;
        if (result == Attempt::Resume)
            ++resumes;
        if (result == Attempt::Retry)
        {
            ++attempt;
            if (fd < 0 && attempt < VG_DOWNLOAD_ATTEMPTS)
                Sleep(VG_DOWNLOAD_RETRY_MS);
        }
    }
    if (!done)
        VgLogPrintf("download %s failed", r->name.c_str());
    // A failed file ends the whole list, and the finished state lets whoever polls the progress
    // stop waiting.
    if (r->kind == VG_KIND_LIST_FILE && !done)
    {
        Locked locked;
        std::memset(sDl.list, 0, sizeof sDl.list);
        sDl.state = VG_DOWNLOAD_FINISHED;
    }
    sDl.running.fetch_sub(1);
    return 0;
}

// Called for a download the service announces. Taking the asked request comes first, so an unasked
// name reaches neither the cache nor the disk.
void sStarter(const VgDownloadRequest& request)
{
    if (!request.fileName || !sTakeAsked(request.kind, request.fileName))
    {
        VgLogPrintf("download of %s dropped: not asked for", request.fileName ? request.fileName : "");
        return;
    }
    VgStartDownload(request.kind, request.flags, request.adId, request.adKind, request.fileTime, request.fileName,
                    request.link);
}
} // namespace

void VgDownloadInstall() { VgSetDownloadStarter(sStarter); }

// The name is not known yet, so an empty one is stored, which sTakeAsked matches with any
// advertisement. At 64 entries the oldest makes room.
void VgDownloadNoteAdAsked()
{
    Locked locked;
    if (sDl.asked.size() >= kMaxAsked)
        sDl.asked.erase(sDl.asked.begin());
    sDl.asked.push_back({VG_KIND_AD, std::string()});
}

// A name that is not plain is not noted, so an answer carrying it is dropped later.
void VgDownloadNoteAsked(std::uint32_t kind, const char* name)
{
    if (!VgDownloadPlainName(name))
        return;
    Locked locked;
    if (sDl.asked.size() >= kMaxAsked)
        sDl.asked.erase(sDl.asked.begin());
    sDl.asked.push_back({kind, name});
}

// Needed because sPath simply appends the name to the folder. Two dots are refused anywhere, so
// "a..b" fails as well.
bool VgDownloadPlainName(const char* name)
{
    if (!name || !name[0])
        return false;
    const std::size_t n = std::strlen(name);
    if (n > VG_DOWNLOAD_NAME_MAX || std::strcmp(name, ".") == 0 || std::strstr(name, ".."))
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        // As unsigned, bytes from 0x80 up pass; as a signed char they would be negative and fall
        // under the control-character test.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

bool VgDownloadFolder(char* buffer, std::size_t size)
{
    std::string folder;
    {
        Locked locked;
        // Copied under the lock, so the file system calls below run without holding it.
        folder = sDl.folder;
    }
    if (folder.empty())
    {
        char data[900];
        if (EmuGetFolderPosixPath(EMU_FOLDER_APP_SUPPORT, TRUE, data, sizeof data) != MAC_NO_ERR)
            return false;
        folder = data;
        if (folder.back() != '/')
            folder += '/';
        folder += "Downloads/";
        // The result is ignored because the folder usually exists; the stat below decides whether
        // it can be used.
        mkdir(folder.c_str(), 0700);
    }
    if (folder.back() != '/')
        folder += '/';
    struct stat st = {};
    // A path that does not fit with its NUL is refused rather than cut, since a cut path would
    // name another folder.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || folder.size() >= size)
        return false;
    std::snprintf(buffer, size, "%s", folder.c_str());
    return true;
}

void VgDownloadSetFolder(const char* posixFolder)
{
    Locked locked;
    sDl.folder = posixFolder ? posixFolder : "";
}

int VgStartDownload(std::uint32_t kind, std::uint32_t flags, std::uint32_t adId, std::uint32_t adKind,
                    std::uint64_t fileTime, const char* name, const char* link)
{
    if (!VgDownloadPlainName(name))
    {
        if (name && name[0])
            VgLogPrintf("download refused: not a plain file name");
        return 0;
    }
    std::uint64_t cachedTime = 0;
    void* cached = nullptr;
    std::uint32_t cachedSize = 0;
    // The cached copy serves only when its file time equals the one announced; sFinish then runs
    // before this function returns, with no thread.
    if (VgCacheRead(name, &cachedTime, &cached, &cachedSize) && cachedTime == fileTime)
    {
        Request r;
        r.kind = kind;
        r.flags = flags;
        r.adId = adId;
        r.adKind = adKind;
        r.name = name;
        r.link = link ? link : "";
        if (flags & VG_FLAG_DISK)
            sWriteFile(name, cached, cachedSize, cachedTime);
        VgLogPrintf("%s taken from the cache", name);
        sFinish(r, cached, cachedSize);
        VgFreeBuffer(cached);
        return 1;
    }
    VgFreeBuffer(cached);
    auto* r = new Request;
    r->kind = kind;
    r->flags = flags;
    r->adId = adId;
    r->adKind = adKind;
    r->fileTime = fileTime;
    r->name = name;
    r->link = link ? link : "";
    // Counted before the thread exists, so VgStopDownloads cannot miss one that is just starting;
    // a failed creation takes the count back and frees the request, which otherwise belongs to the
    // thread.
    sDl.running.fetch_add(1);
    DWORD id = 0;
    HANDLE thread = CreateNamedThreadAlt(nullptr, 0, sThread, r, 0, &id, "DownloadThreadProc");
    if (!thread)
    {
        sDl.running.fetch_sub(1);
        delete r;
        return 0;
    }
    CloseHandle(thread);
    return 1;
}

int VgStartUpdateDownload(const char* list, std::uint32_t length)
{
    Locked locked;
    sDl.state = 0;
    std::memset(sDl.list, 0, sizeof sDl.list);
    // At most 254 of the 256 bytes are copied, so two NULs remain to end the last name and the
    // list even when the input has neither.
    if (list)
        std::memcpy(sDl.list, list, std::min<std::uint32_t>(length, sizeof sDl.list - 2));
    if (!sDl.list[0])
        return 0;
    sStartListFile(sDl.list);
    // Also 0 when every file came from the cache, because the list is then finished before this
    // returns.
    return sDl.state.load() == VG_DOWNLOAD_FINISHED ? 0 : 1;
}

std::uint32_t VgGetDownloadProgress() { return sDl.state.load(); }

// Clearing the list also stops its succession: a list file still running finds no next name and
// sets the finished state.
void VgSetDownloadState(std::uint32_t value)
{
    Locked locked;
    std::memset(sDl.list, 0, sizeof sDl.list);
    sDl.state = value;
}

// Returns at once; a thread notices the flag at its next check, which a quiet receive can delay
// until its time-out.
void VgCancelDownloads() { sDl.stop = true; }

int VgDownloadsRunning() { return sDl.running.load() > 0 ? 1 : 0; }

// Must not be called with the download lock held: the threads need it to give up their sockets,
// and the wait would not end. For the same reason the lock is released before the wait.
void VgStopDownloads()
{
    sDl.stop = true;
    {
        // A receive waiting on a quiet service ends now instead of at its 15 s time-out.
        Locked locked;
        // Shut down, not closed, since the thread still owns the descriptor and closes it itself.
        for (int fd : sDl.sockets)
            shutdown(fd, SHUT_RDWR);
    }
    while (sDl.running.load() > 0)
        Sleep(10);
}
