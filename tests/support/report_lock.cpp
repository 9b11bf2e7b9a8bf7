#include "support/report_lock.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

ReportFolderLock::ReportFolderLock()
{
    // Beside the test programs, so builds of other trees do not wait on each other.
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("./x");
    folder = folder.substr(0, folder.rfind('/'));
    fd_ = open((folder + "/.error-reports.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        flock(fd_, LOCK_EX);
}

ReportFolderLock::~ReportFolderLock()
{
    if (fd_ >= 0)
        close(fd_);
}
