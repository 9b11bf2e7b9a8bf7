/*
 * Replaces a file in one step, so that a reader or a crash finds either the old content or the
 * new, not a part. The bytes go to a temporary beside the target, are flushed, and the temporary
 * is then renamed over the target. A process that dies midway leaves its temporary behind; the
 * removal functions find these by the mark and process id in the name and delete those whose
 * process is gone. The calls that write go through a replaceable table shared by the whole
 * process.
 */
#include "base/atomic_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace
{
const AtomicFileOps kSystemOps = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char* from, const char* to) { return ::rename(from, to); },
};
const AtomicFileOps* sOps = &kSystemOps;

// Used both to build the temporary's name and to recognise leftovers, so the two stay in step.
constexpr const char* kTempMark = ".tmp";

bool sFail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Reads errno, so it must be called before anything else can change it.
std::string sErrno(const char* step, const std::string& path)
{
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string sFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

void AtomicFileSetOps(const AtomicFileOps* ops) { sOps = ops ? ops : &kSystemOps; }

// The temporary lies in the target's folder because rename() works only within one file system.
// The name is the same for each call in a process, so writes to one path must not overlap.
std::string AtomicFileTempPath(const std::string& path) { return path + kTempMark + std::to_string(::getpid()); }

bool AtomicWriteFile(const std::string& path, const void* bytes, std::size_t size, std::string* why)
{
    if (path.empty() || path.back() == '/')
        return sFail(why, "no file name given");
    if (size && !bytes)
        return sFail(why, "no bytes given for " + path);
    const std::string temp = AtomicFileTempPath(path);
    // A temporary left by an earlier run of this same process id is ours to replace.
    ::unlink(temp.c_str());
    // O_EXCL and O_NOFOLLOW make sure that a new file is created, not an existing one or a link's
    // target opened.
    const int fd = sOps->open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return sFail(why, sErrno("open", temp));
    std::string failure;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t done = 0;
    // write() may take only part of the bytes, so the loop goes on from done. A result of 0 counts
    // as failure, or the loop might never end.
    while (done < size && failure.empty())
    {
        const ssize_t n = sOps->write(fd, p + done, size - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            failure = n == 0 ? "write " + temp + ": nothing was written" : sErrno("write", temp);
    }
    // Flushed before the rename; otherwise a crash could leave the final name on a file whose
    // bytes never reached the disk.
    if (failure.empty() && sOps->fsync(fd) != 0)
        failure = sErrno("flush", temp);
    // Closes even after a failure, but the first failure is the one reported.
    if (sOps->close(fd) != 0 && failure.empty())
        failure = sErrno("close", temp);
    if (failure.empty() && sOps->rename(temp.c_str(), path.c_str()) != 0)
        failure = sErrno("rename", temp);
    if (!failure.empty())
    {
        ::unlink(temp.c_str());
        return sFail(why, failure);
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(sFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened or flushed does not fail
    // the write.
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

int AtomicFileRemoveLeftovers(const std::string& folder, const char* suffix)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const std::string end = suffix ? suffix : "";
    const std::string base = folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/");
    int removed = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        // For suffix ".dat", "save.dat.tmp123" matches: the mark is at 8 and the four characters
        // before it are the suffix.
        const std::size_t mark = name.rfind(kTempMark);
        if (mark == std::string::npos || mark < end.size() ||
            name.compare(mark - end.size(), end.size(), end) != 0)
            continue;
        const std::string digits = name.substr(mark + std::strlen(kTempMark));
        // Nine digits at most, so the number fits a 32-bit pid_t.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal
        // for lack of rights means it still runs, and its file stays.
        const auto pid = static_cast<pid_t>(std::strtol(digits.c_str(), nullptr, 10));
        // A running writer's temporary is its own (this process writes none at the moment).
        if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH))
            continue;
        if (::unlink((base + name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int AtomicFileRemoveLeftoversBelow(const std::string& folder, int depth)
{
    int removed = AtomicFileRemoveLeftovers(folder, "");
    if (depth <= 0)
        return removed;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return removed;
    const std::string base = folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/");
    // The subfolders are gathered first and the folder closed before going down, so the recursion
    // holds no chain of open folders.
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        struct stat st;
        // Never through a link: only the folders that are the program's own.
        if (name != "." && name != ".." && ::lstat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            below.push_back(base + name);
    }
    ::closedir(dir);
    // Each level passes on one less, so depth 1 covers the folder and its direct subfolders.
    for (const std::string& sub : below)
        removed += AtomicFileRemoveLeftoversBelow(sub, depth - 1);
    return removed;
}
