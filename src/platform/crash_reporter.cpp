// Crash hooks over POSIX signals and the C++ terminate handler, and report
// files written with plain system calls so that a crashed process can write them.
#include "platform/crash_reporter.h"

#include <cerrno>
#include <cxxabi.h>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "platform/clock.h"

namespace wobbet
{
namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::size_t kAltStackSize = 256 * 1024;

struct CrashState
{
    CrashCallback callback;
    void* context;
    char reportFolder[REPORT_PATH_SIZE];
    char root[REPORT_PATH_SIZE];
    long localOffset; // seconds east of UTC, read when the hooks were installed
    bool installed;
    std::terminate_handler previousTerminate;
    const ucontext_t* crashContext; // the registers of the crash being reported
    ThreadId crashThread;
    void* frames[MAX_CAPTURED_FRAMES];
    char detail[256];
};
CrashState sCrashState;
alignas(16) unsigned char sAltStack[kAltStackSize];

// --- signal-safe text -------------------------------------------------------

struct Out
{
    char* p;
    std::size_t left;
    std::size_t length;
    void put(char c)
    {
        if (left > 1)
        {
            *p++ = c;
            --left;
            ++length;
        }
    }
};

void sNumber(Out& o, unsigned long long v, unsigned base, bool upper, int width, char pad, bool negative)
{
    char digits[32];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do
    {
        digits[n++] = set[v % base];
        v /= base;
    } while (v);
    if (negative)
        digits[n++] = '-';
    for (int i = n; i < width; ++i)
        o.put(pad);
    while (n)
        o.put(digits[--n]);
}

std::size_t sFormatV(char* out, std::size_t size, const char* format, va_list args)
{
    if (!out || size == 0)
        return 0;
    Out o{out, size, 0};
    for (const char* f = format; *f; ++f)
    {
        if (*f != '%')
        {
            o.put(*f);
            continue;
        }
        ++f;
        char pad = ' ';
        if (*f == '0')
        {
            pad = '0';
            ++f;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9')
            width = width * 10 + (*f++ - '0');
        int longs = 0;
        while (*f == 'l')
        {
            ++longs;
            ++f;
        }
        switch (*f)
        {
        case 's':
        {
            const char* s = va_arg(args, const char*);
            s = s ? s : "(null)";
            int n = static_cast<int>(std::strlen(s));
            for (int i = n; i < width; ++i)
                o.put(' ');
            while (*s)
                o.put(*s++);
            break;
        }
        case 'c':
            o.put(static_cast<char>(va_arg(args, int)));
            break;
        case 'd':
        case 'i':
        {
            long long v = longs ? va_arg(args, long long) : va_arg(args, int);
            sNumber(o, v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v), 10,
                    false, width, pad, v < 0);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        {
            unsigned long long v = longs ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
            sNumber(o, v, *f == 'u' ? 10 : 16, *f == 'X', width, pad, false);
            break;
        }
        case 'p':
            o.put('0');
            o.put('x');
            sNumber(o, reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), 16, false, 16, '0', false);
            break;
        case '%':
            o.put('%');
            break;
        case '\0':
            --f;
            break;
        default:
            o.put('%');
            o.put(*f);
            break;
        }
    }
    *o.p = '\0';
    return o.length;
}

void sWriteAll(int fd, const char* text, std::size_t n)
{
    while (n > 0)
    {
        ssize_t w = write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

void sEmit(Writer writer, void* context, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    sFormatV(line, sizeof line, format, args);
    va_end(args);
    writer(line, context);
}

// Reads a small file whole with system calls; the result is its length.
std::size_t sReadSmallFile(const char* path, char* buffer, std::size_t size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t got = 0;
    while (got + 1 < size)
    {
        ssize_t r = read(fd, buffer + got, size - 1 - got);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    close(fd);
    buffer[got] = '\0';
    return got;
}

const char* sBaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// --- the hooks ------------------------------------------------------------------

const char* sSignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGFPE:
        return "SIGFPE (arithmetic exception)";
    case SIGABRT:
        return "SIGABRT (abort)";
    case SIGTRAP:
        return "SIGTRAP (trap)";
    case SIGSYS:
        return "SIGSYS (bad system call)";
    default:
        return "fatal signal";
    }
}

void sCrashHandler(int signal, siginfo_t* info, void* context)
{
    CrashState& s = sCrashState;
    if (s.callback)
    {
        s.crashContext = static_cast<const ucontext_t*>(context);
        s.crashThread = CurrentThread();
        FormatSafe(s.detail, sizeof s.detail, "address %p, code %d", info ? info->si_addr : nullptr,
                   info ? info->si_code : 0);
        int n = backtrace(s.frames, MAX_CAPTURED_FRAMES);
        CrashInfo crash{sSignalName(signal), s.detail, s.frames, n, 1, s.crashThread};
        s.callback(&crash, s.context);
    }
    // The callback returned (another report was running) or there is none: die of the signal.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

void sTerminateHandler()
{
    CrashState& s = sCrashState;
    const char* detail = "";
    if (std::type_info* t = abi::__cxa_current_exception_type())
        detail = t->name();
    if (s.callback)
    {
        s.crashContext = nullptr;
        s.crashThread = CurrentThread();
        int n = backtrace(s.frames, MAX_CAPTURED_FRAMES);
        CrashInfo crash{"Uncaught exception", detail, s.frames, n, 1, s.crashThread};
        s.callback(&crash, s.context);
    }
    std::abort();
}
} // namespace

std::size_t FormatSafe(char* out, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::size_t n = sFormatV(out, size, format, args);
    va_end(args);
    return n;
}

void Init()
{
    // The first backtrace loads the unwinder, which allocates: never let that happen in a handler.
    void* warm[4];
    backtrace(warm, 4);
}

void SetCrashHandler(CrashCallback callback, void* context)
{
    CrashState& s = sCrashState;
    if (!callback)
    {
        if (s.installed)
        {
            for (int signal : kSignals)
                ::signal(signal, SIG_DFL);
            std::set_terminate(s.previousTerminate);
        }
        s.callback = nullptr;
        s.installed = false;
        return;
    }
    Init();
    s.callback = callback;
    s.context = context;
    s.localOffset = EmuLocalOffsetSeconds();
    if (!s.root[0])
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (data && data[0] == '/')
            FormatSafe(s.root, sizeof s.root, "%s/morvex2/Crash Reports", data);
        else if (home && home[0] == '/')
            FormatSafe(s.root, sizeof s.root, "%s/.local/share/morvex2/Crash Reports", home);
        else
            FormatSafe(s.root, sizeof s.root, "/tmp/morvex2-crash-reports-%u", static_cast<unsigned>(getuid()));
    }
    if (s.installed)
        return;
    stack_t stack = {};
    stack.ss_sp = sAltStack;
    stack.ss_size = sizeof sAltStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = sCrashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    s.previousTerminate = std::set_terminate(sTerminateHandler);
    s.installed = true;
}

void SetReportFolder(const char* folder)
{
    if (folder && std::strlen(folder) < REPORT_PATH_SIZE)
        std::memcpy(sCrashState.reportFolder, folder, std::strlen(folder) + 1);
    else
        sCrashState.reportFolder[0] = '\0';
}

void SetCrashReportRoot(const char* folder)
{
    if (folder && std::strlen(folder) < REPORT_PATH_SIZE)
        std::memcpy(sCrashState.root, folder, std::strlen(folder) + 1);
}

const char* GetCrashReportRoot() { return sCrashState.root; }

Report::Report() : fd_(-1), folder_{}, path_{}, attachments_{}, attachmentCount_(0) {}

Report::~Report()
{
    if (fd_ >= 0)
        close(fd_);
}

bool Report::Open(const char* fileName)
{
    if (fd_ >= 0 || !fileName || !sCrashState.root[0])
        return false;
    // Each folder of the root may be missing; make them one by one (0700: reports hold the user's data).
    char partial[REPORT_PATH_SIZE];
    std::size_t n = std::strlen(sCrashState.root);
    for (std::size_t i = 1; i <= n; ++i)
        if (sCrashState.root[i] == '/' || sCrashState.root[i] == '\0')
        {
            std::memcpy(partial, sCrashState.root, i);
            partial[i] = '\0';
            mkdir(partial, 0700);
        }
    // The local date and time by plain arithmetic: the C library's conversions take locks.
    long long seconds = static_cast<long long>(time(nullptr)) + sCrashState.localOffset;
    long long days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    std::int64_t year;
    unsigned month, day;
    EmuCivilFromDays(days, &year, &month, &day);
    FormatSafe(folder_, sizeof folder_, "%s/%04d-%02d-%02d %02d.%02d.%02d", sCrashState.root,
               static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
               static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    // A second report in the same second gets a folder of its own rather than replacing the first.
    std::size_t base = std::strlen(folder_);
    for (int n = 2; mkdir(folder_, 0700) != 0 && errno == EEXIST && n < 100; ++n)
        FormatSafe(folder_ + base, sizeof folder_ - base, " %d", n);
    FormatSafe(path_, sizeof path_, "%s/%s", folder_, fileName);
    fd_ = open(path_, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    return fd_ >= 0;
}

void Report::Printf(const char* format, ...)
{
    if (fd_ < 0)
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::size_t n = sFormatV(text, sizeof text, format, args);
    va_end(args);
    sWriteAll(fd_, text, n);
}

void Report::AddAttachment(const char* path, int copy)
{
    if (!path || !*path || attachmentCount_ >= REPORT_MAX_ATTACHMENTS)
        return;
    char* slot = attachments_[attachmentCount_];
    if (copy == 1 && folder_[0])
    {
        FormatSafe(slot, REPORT_PATH_SIZE, "%s/%s", folder_, sBaseName(path));
        int in = open(path, O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return;
        int out = open(slot, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
        if (out >= 0)
        {
            char buffer[4096];
            ssize_t r;
            while ((r = read(in, buffer, sizeof buffer)) > 0)
                sWriteAll(out, buffer, static_cast<std::size_t>(r));
            close(out);
        }
        close(in);
        if (out < 0)
            return;
    }
    else
    {
        FormatSafe(slot, REPORT_PATH_SIZE, "%s", path);
    }
    ++attachmentCount_;
}

int Report::Close()
{
    if (fd_ >= 0)
    {
        fsync(fd_);
        close(fd_);
    }
    fd_ = -1;
    return 1;
}

bool LaunchErrorReporter(const char* reportPath, const LaunchRecord*)
{
    char line[REPORT_PATH_SIZE + 64];
    std::size_t n = FormatSafe(line, sizeof line, "Crash report written to %s\n", reportPath ? reportPath : "");
    sWriteAll(STDERR_FILENO, line, n);
    return false;
}

void WriteStackFrames(ThreadId, void* const* frames, int count, Writer writer, void* context)
{
    if (count > MAX_CAPTURED_FRAMES)
        count = MAX_CAPTURED_FRAMES;
    for (int i = 0; i < count; ++i)
        sEmit(writer, context, "  #%02d %p\n", i, frames[i]);
}

void WriteThreadStack(ThreadId thread, int framesToSkip, Writer writer, void* context)
{
    if (thread != CurrentThread())
    {
        writer("  (the stack of another thread cannot be walked from here)\n", context);
        return;
    }
    void* frames[THREAD_STACK_FRAMES + 8];
    int n = backtrace(frames, THREAD_STACK_FRAMES + 8);
    int skip = framesToSkip + 1; // and this function itself
    if (skip > n)
        skip = n;
    int count = n - skip > THREAD_STACK_FRAMES ? THREAD_STACK_FRAMES : n - skip;
    WriteStackFrames(thread, frames + skip, count, writer, context);
}

void WriteRegisters(ThreadId thread, Writer writer, void* context)
{
    const ucontext_t* uc = sCrashState.crashContext;
    if (!uc || thread != sCrashState.crashThread)
    {
        writer("  (registers are captured only at a crash)\n", context);
        return;
    }
    static constexpr struct
    {
        const char* name;
        int index;
    } kRegisters[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},   {"rdx", REG_RDX}, {"rsi", REG_RSI},
                      {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},   {"r8", REG_R8},   {"r9", REG_R9},
                      {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12},   {"r13", REG_R13}, {"r14", REG_R14},
                      {"r15", REG_R15}, {"rip", REG_RIP}, {"eflags", REG_EFL}};
    for (const auto& r : kRegisters)
        sEmit(writer, context, "%10s : 0x%016llx\n", r.name,
              static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index]));
    if (uc->uc_mcontext.fpregs)
    {
        sEmit(writer, context, "%10s : 0x%08x\n", "mxcsr", uc->uc_mcontext.fpregs->mxcsr);
        for (int i = 0; i < 8; ++i)
        {
            const auto& x = uc->uc_mcontext.fpregs->_xmm[i].element;
            sEmit(writer, context, "%9s%d : 0x%08x%08x%08x%08x\n", "xmm", i, x[3], x[2], x[1], x[0]);
        }
    }
}

void WriteAllThreads(ThreadId markedThread, Writer writer, void* context)
{
    int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    for (;;)
    {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;)
        {
            auto* entry = reinterpret_cast<struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            ThreadId tid = 0;
            for (const char* p = entry->d_name; *p; ++p)
                tid = tid * 10 + static_cast<ThreadId>(*p - '0');
            char comm[64], name[32] = {};
            FormatSafe(comm, sizeof comm, "/proc/self/task/%u/comm", tid);
            std::size_t got = sReadSmallFile(comm, name, sizeof name);
            if (got && name[got - 1] == '\n')
                name[got - 1] = '\0';
            sEmit(writer, context, "Thread %u \"%s\"%s\n", tid, name, tid == markedThread ? " (crashed)" : "");
            if (tid == CurrentThread() && tid != markedThread)
                WriteThreadStack(tid, 1, writer, context);
        }
    }
    close(fd);
}

void WriteModuleList(Writer writer, void* context)
{
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Lines with an executable mapping: "start-end perms offset dev inode path".
    char buffer[8192], line[1024];
    std::size_t lineLength = 0;
    ssize_t r;
    while ((r = read(fd, buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; i < r; ++i)
        {
            if (buffer[i] != '\n')
            {
                if (lineLength + 1 < sizeof line)
                    line[lineLength++] = buffer[i];
                continue;
            }
            line[lineLength] = '\0';
            const char* perms = std::strchr(line, ' ');
            if (perms && perms[3] == 'x' && std::strchr(line, '/'))
                sEmit(writer, context, "%s\n", line);
            lineLength = 0;
        }
    close(fd);
}

bool IsDebuggerAttached()
{
    char status[4096];
    if (!sReadSmallFile("/proc/self/status", status, sizeof status))
        return false;
    const char* t = std::strstr(status, "TracerPid:");
    if (!t)
        return false;
    t += 10;
    while (*t == ' ' || *t == '\t')
        ++t;
    return *t >= '1' && *t <= '9';
}

ThreadId CurrentThread() { return static_cast<ThreadId>(syscall(SYS_gettid)); }

void ExitNow(int status) { _exit(status); }
} // namespace wobbet
