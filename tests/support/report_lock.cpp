#include "support/report_lock.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr const char* kOwnerVariable = "MX_REPORT_LOCK_OWNER";
}

ReportFolderLock::ReportFolderLock()
{
    // A death test's child runs the test again in a new process while its parent holds the
    // lock: it shares the parent's hold instead of waiting for it forever.
    const char* owner = std::getenv(kOwnerVariable);
    if (owner && std::to_string(getppid()) == owner)
        return;
    // Beside the test programs, so builds of other trees do not wait on each other.
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("./x");
    folder = folder.substr(0, folder.rfind('/'));
    fd_ = open((folder + "/.error-reports.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
    {
        flock(fd_, LOCK_EX);
        setenv(kOwnerVariable, std::to_string(getpid()).c_str(), 1);
    }
}

ReportFolderLock::~ReportFolderLock()
{
    if (fd_ >= 0)
    {
        unsetenv(kOwnerVariable);
        close(fd_);
    }
}
