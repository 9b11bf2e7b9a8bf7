// The signal thread waits with sigwaitinfo, so what it does is plain code, not a handler's.
#include "shell/shell_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/crash_reporter.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace
{
struct ShellSignals
{
    HANDLE thread = 0;
    std::atomic<pid_t> tid{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> quitAsked{false};
    std::atomic<bool> quitTaken{false};
};
ShellSignals sSignals;

sigset_t sQuitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGQUIT);
    return set;
}

// "NAME[PID]" of the sender, from /proc (a signal's sender may be gone already).
void sSenderName(pid_t pid, char* out, std::size_t size)
{
    char path[64], name[64] = "?";
    std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        const ssize_t n = read(fd, name, sizeof name - 1);
        close(fd);
        name[n > 0 ? n : 0] = '\0';
        if (char* nl = std::strchr(name, '\n'))
            *nl = '\0';
    }
    std::snprintf(out, size, "%s[%u]", name, static_cast<unsigned>(pid));
}

constexpr int kHangSampleMs = 500;
constexpr int kHangSamples = 1000;

// The report's callback ends the process; without one (the reporter is off) the signal does.
[[noreturn]] void sEndWithReport(int signal, const siginfo_t* info, bool hung)
{
    std::fprintf(stderr, "morvex2: %s%s: writing a report\n",
                 signal == SIGQUIT   ? "SIGQUIT"
                 : signal == SIGTERM ? "SIGTERM"
                                     : "SIGINT",
                 hung ? " while the main thread does not move" : "");
    wobbet::ReportSignal(signal, info, hung);
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
}

DWORD sSignalThreadMain(void*)
{
    sSignals.tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
    const sigset_t set = sQuitSignals();
    for (;;)
    {
        siginfo_t info;
        const int signal = sigwaitinfo(&set, &info);
        if (signal < 0)
        {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (sSignals.stopping.load())
            return 0;
        // SIGQUIT asks for a report; a signal from another process to a main thread that does not
        // move is reported as a hang. Either report ends the program.
        const bool fromOutside = info.si_pid != 0 && info.si_pid != getpid();
        if (signal == SIGQUIT)
            sEndWithReport(signal, &info, fromOutside && wobbet::MainThreadIsHung(kHangSampleMs, kHangSamples));
        if (fromOutside && wobbet::MainThreadIsHung(kHangSampleMs, kHangSamples))
            sEndWithReport(signal, &info, true);
        char sender[96];
        sSenderName(info.si_pid, sender, sizeof sender);
        std::fprintf(stderr, "morvex2: %s from %s: quitting\n", signal == SIGTERM ? "SIGTERM" : "SIGINT", sender);
        sSignals.quitTaken.store(false);
        sSignals.quitAsked.store(true);
        // The main thread takes the request at its next pump; one that never pumps is ended.
        for (std::uint32_t waited = 0; waited < SHELL_SIGNAL_GRACE_MS && !sSignals.quitTaken.load(); waited += 10)
        {
            const struct timespec nap = {0, 10 * 1000 * 1000};
            nanosleep(&nap, nullptr);
            if (sSignals.stopping.load())
                return 0;
        }
        if (!sSignals.quitTaken.load())
        {
            std::fprintf(stderr, "morvex2: the main thread did not answer in %u ms; ending\n",
                         static_cast<unsigned>(SHELL_SIGNAL_GRACE_MS));
            std::signal(signal, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            raise(signal);
            _exit(128 + signal);
        }
    }
}
} // namespace

void ShellStartSignalThread()
{
    if (sSignals.thread)
        return;
    const sigset_t set = sQuitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    sSignals.stopping.store(false);
    DWORD id = 0;
    sSignals.thread = CreateNamedThread(nullptr, 0, sSignalThreadMain, nullptr, 0, &id, "Async Signal Handler");
}

void ShellStopSignalThread()
{
    if (!sSignals.thread)
        return;
    sSignals.stopping.store(true);
    // Wake the thread with one of its own signals, sent to it alone.
    for (int i = 0; i < 100 && sSignals.tid.load() == 0; ++i)
    {
        const struct timespec nap = {0, 1000 * 1000};
        nanosleep(&nap, nullptr);
    }
    if (const pid_t tid = sSignals.tid.load())
        syscall(SYS_tgkill, getpid(), tid, SIGTERM);
    WaitForSingleObject(sSignals.thread, INFINITE);
    CloseHandle(sSignals.thread);
    sSignals.thread = 0;
    sSignals.tid.store(0);
    const sigset_t set = sQuitSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool ShellTakeQuitSignal()
{
    if (!sSignals.quitAsked.exchange(false))
        return false;
    sSignals.quitTaken.store(true);
    return true;
}
