// Crash hooks over POSIX signals and the C++ terminate handler, and report
// files written with plain system calls so that a crashed process can write them.
#include "platform/crash_reporter.h"

#include <cerrno>
#include <cxxabi.h>
#include <dirent.h>
#include <execinfo.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <atomic>
#include <exception>

#include "platform/clock.h"

namespace wobbet
{
namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
// After a stack overflow the normal stack has no room left for a handler, so the handlers run on
// this separate block, registered by SetCrashHandler.
constexpr std::size_t kAltStackSize = 256 * 1024;
// The signal that asks the main thread for its stack: one the program uses for nothing else.
const int kSampleSignal = SIGRTMIN + 5;

// State shared by the hooks, the report writers and the hang check. It is one static object, so a
// handler finds its buffers ready and needs no heap. The name, detail and frame pointers passed to
// the callback can point into it, so they hold only until the next crash or signal report
// overwrites them.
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
    char name[128];
    // The hang check's samples of the main thread, taken by a signal to it.
    pid_t mainThread;
    std::atomic<int> sampleReady;
    int sampleCount;
    void* sample[THREAD_STACK_FRAMES];
    ucontext_t sampleContext;
    struct _libc_fpstate sampleFp;
    std::atomic<std::uint32_t> progress;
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
        // The last byte is held back for the terminator: with a size of 4, "abcdef" is stored as
        // "abc" and the length is 3. Characters that do not fit are dropped without an error.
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
    // Digits come out lowest first and are printed backwards at the end. The loop runs at least
    // once so that 0 prints as "0". The value 0x1A with width 4 and pad '0' gives "001a".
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

// A small printf that touches neither the heap nor stdio, so it can run in a signal handler. It
// knows s, c, d, i, u, x, X, p and %, with a width, zero padding for numbers and the l prefix;
// there is no precision, left alignment or floating point. The result is the number of characters
// stored, not the number wanted as with snprintf. Callers rely on that to append at line + n
// without leaving the buffer.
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
            // The magnitude is formed in unsigned arithmetic, because negating the smallest 64-bit
            // value as a signed number would overflow.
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
            // The format ended right after a '%'. Stepping back lets the loop's own increment land
            // on the NUL and stop there instead of running past it.
            --f;
            break;
        default:
            // An unknown conversion is copied as it stands and takes no argument, so any
            // conversion after it would read the argument meant for this one.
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
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t w = write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

void sEmit(Writer writer, void* context, const char* format, ...)
{
    // Text beyond 511 characters is cut before it reaches the writer.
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
    // Reading goes on until the end of the file or until one byte is left for the NUL. When the
    // file cannot be opened the buffer is not touched, so callers that print it regardless
    // initialise it first.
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

// Creates "folder/name" that did not exist, else "name (2).ext", "name (3).ext" and so on.
int sCreateExclusive(const char* folder, const char* name, char* path, std::size_t size)
{
    const char* dot = std::strrchr(name, '.');
    // The number goes before the extension, and a leading dot does not count as one. For
    // "report.txt" the stem is 6, head becomes "report" by being cut to that size, and the second
    // try is "report (2).txt".
    const std::size_t stem = dot && dot != name ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    char head[REPORT_PATH_SIZE];
    FormatSafe(head, stem + 1 < sizeof head ? stem + 1 : sizeof head, "%s", name);
    for (int n = 1; n < 1000; ++n)
    {
        if (n == 1)
            FormatSafe(path, size, "%s/%s", folder, name);
        else
            FormatSafe(path, size, "%s/%s (%d)%s", folder, head, n, name + stem);
        // O_EXCL makes the test for an existing file and its creation one step, so no other
        // process can slip in between. Only EEXIST is worth another name; other errors end the
        // search at once.
        const int fd = open(path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

// Runs on the main thread when sSample signals it, and leaves that thread's stack and registers in
// the shared state for the asking thread to pick up.
void sSampleHandler(int, siginfo_t*, void* context)
{
    CrashState& s = sCrashState;
    const int saved = errno;
    s.sampleCount = backtrace(s.sample, THREAD_STACK_FRAMES);
    if (const auto* uc = static_cast<const ucontext_t*>(context))
    {
        // The context lives on the signal frame and is gone when the handler returns, so it is
        // copied. Its floating-point pointer leads into that same frame and has to be redirected
        // to the copy, or WriteRegisters would later read a dead stack.
        s.sampleContext = *uc;
        if (uc->uc_mcontext.fpregs)
        {
            s.sampleFp = *uc->uc_mcontext.fpregs;
            s.sampleContext.uc_mcontext.fpregs = &s.sampleFp;
        }
    }
    // Stored last, with release order, so that a thread which sees 1 also sees the finished
    // sample. The acquire load in sSample is the other half.
    s.sampleReady.store(1, std::memory_order_release);
    errno = saved;
}

enum SampleResult
{
    SAMPLE_NO_THREAD,
    SAMPLE_NO_ANSWER,
    SAMPLE_TAKEN,
};

// One sample of the main thread, which has 50 ms to answer.
SampleResult sSample(void** frames, int* count)
{
    CrashState& s = sCrashState;
    // Cleared before the signal is sent, otherwise the result of an earlier sample would be taken
    // for the answer.
    s.sampleReady.store(0);
    // tgkill aims at one thread of this process, where kill could deliver the signal to another. A
    // failure means the signal could not be sent to that thread, which callers keep apart from a
    // thread that does not answer.
    if (syscall(SYS_tgkill, getpid(), s.mainThread, kSampleSignal) != 0)
        return SAMPLE_NO_THREAD;
    for (int waited = 0; waited < 500; ++waited)
    {
        if (s.sampleReady.load(std::memory_order_acquire))
        {
            *count = s.sampleCount;
            std::memcpy(frames, s.sample, sizeof(void*) * static_cast<std::size_t>(s.sampleCount));
            return SAMPLE_TAKEN;
        }
        // 100 microseconds, up to 500 times, makes the 50 ms.
        const struct timespec nap = {0, 100 * 1000};
        nanosleep(&nap, nullptr);
    }
    return SAMPLE_NO_ANSWER;
}

bool sTakeSample(void** frames, int* count) { return sSample(frames, count) == SAMPLE_TAKEN; }

long long sNowMicroseconds()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void sCrashHandler(int signal, siginfo_t* info, void* context)
{
    CrashState& s = sCrashState;
    if (s.callback)
    {
        // This pointer is good only while the handler runs, so the callback has to write the
        // registers before it returns.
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
    // The signal is blocked while its handler runs, so the raise takes effect on return, and by
    // then the default action is in place.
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
        // An uncaught exception has no signal context. With null here WriteRegisters prints its
        // notice instead of registers left from something else.
        s.crashContext = nullptr;
        s.crashThread = CurrentThread();
        int n = backtrace(s.frames, MAX_CAPTURED_FRAMES);
        CrashInfo crash{"Uncaught exception", detail, s.frames, n, 1, s.crashThread};
        s.callback(&crash, s.context);
    }
    // Raises SIGABRT, so when the callback above has returned, the process still passes through
    // sCrashHandler before it ends.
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
        // Undoes the installation only if there was one; without it previousTerminate holds
        // nothing to restore.
        if (s.installed)
        {
            for (int signal : kSignals)
                ::signal(signal, SIG_DFL);
            ::signal(kSampleSignal, SIG_DFL);
            std::set_terminate(s.previousTerminate);
        }
        s.callback = nullptr;
        s.installed = false;
        return;
    }
    // A debugger takes the faults itself.
    if (IsDebuggerAttached())
        return;
    Init();
    s.callback = callback;
    s.context = context;
    // The offset, the environment and the user id are read now, in a normal context, so that
    // Report::Open can work from stored values inside a crash.
    s.localOffset = EmuLocalOffsetSeconds();
    // A root that was set earlier with SetCrashReportRoot is kept. The environment variables count
    // only when they hold absolute paths; failing both, the folder in /tmp carries the user id so
    // that users do not share it.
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
    // A second call just replaces the callback and its context. Going on would store
    // sTerminateHandler as its own predecessor.
    if (s.installed)
        return;
    // An alternate stack belongs to the thread that registers it, and the thread id stored further
    // down is the one the hang check samples. The first call therefore has to come from the main
    // thread.
    stack_t stack = {};
    stack.ss_sp = sAltStack;
    stack.ss_size = sizeof sAltStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = sCrashHandler;
    // SA_RESETHAND puts back the default action on entry, so the same signal raised again while
    // the report is written ends the process instead of starting over.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    s.previousTerminate = std::set_terminate(sTerminateHandler);
    struct sigaction sample = {};
    sample.sa_sigaction = sSampleHandler;
    // SA_RESTART lets system calls that can be restarted carry on after a sample, so that sampling
    // disturbs the main thread less.
    sample.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&sample.sa_mask);
    sigaction(kSampleSignal, &sample, nullptr);
    s.mainThread = static_cast<pid_t>(syscall(SYS_gettid));
    s.installed = true;
}

void SetReportFolder(const char* folder)
{
    // Null or a path that is too long clears the folder, and LaunchErrorReporter then falls back
    // to its message on stderr. SetCrashReportRoot differs: it ignores such input and keeps the
    // root it has.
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
    // One report at a time: an object that still has a file open refuses, and so does an empty
    // root.
    if (fd_ >= 0 || !fileName || !sCrashState.root[0])
        return false;
    // Each folder of the root may be missing; make them one by one (0700: reports hold the user's data).
    char partial[REPORT_PATH_SIZE];
    std::size_t n = std::strlen(sCrashState.root);
    // Starting at 1 passes over the leading slash. For "/a/b" the folders made are "/a" and
    // "/a/b". Results are ignored because most of these exist already; a real problem shows when
    // the report's own folder is made below.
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
    // Gives a name such as "2024-03-07 14.05.09" under the root, with dots in the time and zero
    // padding so that names sort by date.
    FormatSafe(folder_, sizeof folder_, "%s/%04d-%02d-%02d %02d.%02d.%02d", sCrashState.root,
               static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
               static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    // Two reports in one second share the folder; neither file replaces the other.
    if (mkdir(folder_, 0700) != 0 && errno != EEXIST)
        return false;
    fd_ = sCreateExclusive(folder_, fileName, path_, sizeof path_);
    return fd_ >= 0;
}

void Report::Printf(const char* format, ...)
{
    if (fd_ < 0)
        return;
    // One call writes at most 2047 characters and the rest is cut, so long content has to be split
    // over several calls.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::size_t n = sFormatV(text, sizeof text, format, args);
    va_end(args);
    sWriteAll(fd_, text, n);
}

bool Report::AddAttachment(const char* path, int copy)
{
    if (!path || !*path || attachmentCount_ >= REPORT_MAX_ATTACHMENTS || std::strlen(path) >= REPORT_PATH_SIZE)
        return false;
    char* slot = attachments_[attachmentCount_];
    // A copy goes into the folder made by Open, under a free name, and the slot then holds the
    // path of the copy. Without a copy request or a folder the slot holds the original path, which
    // has to stay valid until it is used.
    if (copy == 1 && folder_[0])
    {
        int in = open(path, O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return false;
        int out = sCreateExclusive(folder_, sBaseName(path), slot, REPORT_PATH_SIZE);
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
            return false;
    }
    else
    {
        FormatSafe(slot, REPORT_PATH_SIZE, "%s", path);
    }
    // Counted only on success, so the slot of a failed attachment is used again by the next one.
    ++attachmentCount_;
    return true;
}

int Report::Close()
{
    if (fd_ >= 0)
    {
        // Pushes the report to the disk before the process goes on to die. The destructor just
        // closes the file without this step.
        fsync(fd_);
        close(fd_);
    }
    // Makes Printf and the destructor do nothing from here on, and lets Open be used again.
    fd_ = -1;
    return 1;
}

namespace
{
// Appends text; false once the argument string is full.
bool sAppend(char* out, std::size_t size, std::size_t* at, const char* text)
{
    for (; *text; ++text)
    {
        // On false the text is cut and has no terminator, so the caller must discard the buffer.
        if (*at + 1 >= size)
            return false;
        out[(*at)++] = *text;
    }
    out[*at] = '\0';
    return true;
}
} // namespace

std::size_t BuildReporterArguments(const char* reportPath, const LaunchRecord* record, char* out, std::size_t size)
{
    if (!out || size == 0)
        return 0;
    out[0] = '\0';
    std::size_t at = 0;
    bool ok = true;
    // Once one piece fails to fit, ok stays false and later pieces are skipped. A null text counts
    // as an empty string.
    auto add = [&](const char* text) { ok = ok && sAppend(out, size, &at, text ? text : ""); };
    const LaunchRecord empty{};
    const LaunchRecord& r = record ? *record : empty;
    // Each bit adds one switch: flags of 5 give " -auto -simple". The quotes placed around the
    // names and paths below keep a value with spaces together when SplitArguments takes the line
    // apart.
    if (r.flags & 1)
        add(" -auto");
    if (r.flags & 2)
        add(" -nocancel");
    if (r.flags & 4)
        add(" -simple");
    add(" -from ");
    add(r.source);
    add(" -locale ");
    add(r.locale);
    add(" -product \"");
    add(r.product);
    add("\" -iconpath \"");
    add(r.iconPath);
    add("\" -pid ");
    char pid[24];
    FormatSafe(pid, sizeof pid, "%u", static_cast<unsigned>(getpid()));
    add(pid);
    const int count = r.attachmentCount < REPORT_MAX_ATTACHMENTS ? r.attachmentCount : REPORT_MAX_ATTACHMENTS;
    for (int i = 0; i < count; ++i)
    {
        add(" -attachment \"");
        add(r.attachments[i]);
        add("\"");
    }
    add(" \"");
    add(reportPath);
    add("\"");
    // All or nothing: a line that does not fit is emptied and 0 is returned, so a reporter is not
    // started with half its arguments.
    if (!ok)
    {
        out[0] = '\0';
        return 0;
    }
    return at;
}

// Splits on spaces and tabs into words that point into storage, which must outlive them. Quotes of
// either kind may start inside a word and are removed, so a"b c"d becomes the one word "ab cd",
// and "" gives an empty word. The result is the number of words, or -1 for bad arguments, too many
// words or too little storage. No null pointer is added after the last word.
int SplitArguments(const char* text, char* storage, std::size_t size, char** words, int maxWords)
{
    if (!text || !storage || size == 0 || !words || maxWords < 1)
        return -1;
    std::size_t at = 0;
    int count = 0;
    const char* p = text;
    for (;;)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        if (count == maxWords)
            return -1;
        char* word = storage + at;
        char quote = 0;
        for (; *p && (quote || (*p != ' ' && *p != '\t')); ++p)
        {
            char c = *p;
            if (!quote && (c == '"' || c == '\''))
            {
                quote = c;
                continue;
            }
            if (quote && c == quote)
            {
                quote = 0;
                continue;
            }
            // A backslash takes the next character literally, inside quotes of either kind as
            // well. One at the very end of the text stands for itself.
            if (c == '\\' && p[1])
                c = *++p;
            if (at + 1 >= size)
                return -1;
            storage[at++] = c;
        }
        if (at + 1 >= size)
            return -1;
        storage[at++] = '\0';
        words[count++] = word;
    }
    return count;
}

bool LaunchApplication(const char* program, const char* arguments)
{
    if (!program || !*program)
        return false;
    // These buffers are static, which keeps them off the stack of a crash handler but allows just
    // one launch at a time. The two extra word slots are for the program's name in front and the
    // null that ends the list.
    static char storage[REPORT_ARGUMENTS_SIZE * 2];
    static char* words[REPORT_MAX_WORDS + 2];
    words[0] = const_cast<char*>(program);
    const int n = SplitArguments(arguments ? arguments : "", storage, sizeof storage, words + 1, REPORT_MAX_WORDS);
    if (n < 0)
        return false;
    words[n + 1] = nullptr;
    pid_t child = 0;
    // posix_spawn takes the path as given and does not search PATH. True means the program was
    // started; it is not waited for.
    return posix_spawn(&child, program, nullptr, nullptr, words, environ) == 0;
}

bool LaunchErrorReporter(const char* reportPath, const LaunchRecord* record)
{
    const char* folder = sCrashState.reportFolder;
    char program[REPORT_PATH_SIZE + 32] = {};
    if (folder[0])
    {
        const std::size_t n = std::strlen(folder);
        FormatSafe(program, sizeof program, "%s%s%s", folder, folder[n - 1] == '/' ? "" : "/",
                   REPORTER_PROGRAM_NAME);
    }
    struct stat st;
    // Checked first so that a missing program, or one its owner may not execute, leads straight to
    // the message on stderr.
    if (program[0] && stat(program, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR))
    {
        static char arguments[REPORT_ARGUMENTS_SIZE];
        if (BuildReporterArguments(reportPath, record, arguments, sizeof arguments) &&
            LaunchApplication(program, arguments))
            return true;
    }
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
    {
        char line[512];
        std::size_t n = FormatSafe(line, sizeof line, "%3u 0x%016llX", static_cast<unsigned>(i),
                                   static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[i])));
        // dladdr finds names in the dynamic symbol tables. A frame without one still gets its
        // address and, where known, its module, so it can be looked up later.
        Dl_info where = {};
        if (dladdr(frames[i], &where) && where.dli_fname)
        {
            n += FormatSafe(line + n, sizeof line - n, " \"%s\"", sBaseName(where.dli_fname));
            // Pads the module to column 36 so that the symbols line up. The index and address take
            // 22 characters, which leaves 14 for the quoted name before the column shifts.
            while (n < 36 && n + 1 < sizeof line)
                line[n++] = ' ';
            line[n] = '\0';
            if (where.dli_sname && where.dli_saddr)
                n += FormatSafe(
                    line + n, sizeof line - n, " %s + %u", where.dli_sname,
                    static_cast<unsigned>(static_cast<char*>(frames[i]) - static_cast<char*>(where.dli_saddr)));
        }
        FormatSafe(line + n, sizeof line - n, "\n");
        writer(line, context);
    }
}

void WriteThreadStack(ThreadId thread, int framesToSkip, Writer writer, void* context)
{
    // backtrace walks the stack it is called on, so another thread gets a notice instead.
    if (thread != CurrentThread())
    {
        writer("  (the stack of another thread cannot be walked from here)\n", context);
        return;
    }
    // The eight extra entries make up for skipped frames: with framesToSkip up to 7, a deep stack
    // still yields THREAD_STACK_FRAMES lines.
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
    // The stored context belongs to one thread. That is the crashing thread, or the main thread
    // when ReportSignal has taken a sample.
    if (!uc || thread != sCrashState.crashThread)
    {
        writer("  (registers are captured only at a crash)\n", context);
        return;
    }
    static constexpr struct
    {
        const char* name;
        int index;
    } kRegisters[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},   {"rdx", REG_RDX}, {"rdi", REG_RDI},
                      {"rsi", REG_RSI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},   {"r8", REG_R8},   {"r9", REG_R9},
                      {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12},   {"r13", REG_R13}, {"r14", REG_R14},
                      {"r15", REG_R15}, {"rip", REG_RIP}, {"rflags", REG_EFL}};
    const auto& g = uc->uc_mcontext.gregs;
    for (const auto& r : kRegisters)
        sEmit(writer, context, "%10s : 0x%016llx\n", r.name, static_cast<unsigned long long>(g[r.index]));
    writer("\n", context);
    // cs, gs and fs share one word, 16 bits each from the bottom.
    const auto segments = static_cast<unsigned long long>(g[REG_CSGSFS]);
    sEmit(writer, context, "%10s : 0x%016llx\n", "cs", segments & 0xFFFF);
    sEmit(writer, context, "%10s : 0x%016llx\n", "fs", segments >> 32 & 0xFFFF);
    sEmit(writer, context, "%10s : 0x%016llx\n", "gs", segments >> 16 & 0xFFFF);
    writer("\n", context);
    if (uc->uc_mcontext.fpregs)
    {
        const auto& fp = *uc->uc_mcontext.fpregs;
        sEmit(writer, context, "%10s : 0x%016llx\n", "mxcsr", static_cast<unsigned long long>(fp.mxcsr));
        sEmit(writer, context, "%10s : 0x%016llx\n", "mxcsrmask", static_cast<unsigned long long>(fp.mxcr_mask));
        for (int i = 0; i < 16; ++i)
        {
            const auto& x = fp._xmm[i].element;
            // The four 32-bit elements are stored lowest first. They are joined in pairs and the
            // high half is printed first, so the register reads as one 128-bit number.
            char name[8];
            FormatSafe(name, sizeof name, "xmm%d", i);
            sEmit(writer, context, "%10s : 0x%016llx 0x%016llx\n", name,
                  static_cast<unsigned long long>(x[3]) << 32 | x[2],
                  static_cast<unsigned long long>(x[1]) << 32 | x[0]);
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
        // The raw call fills a buffer on the stack, where opendir would allocate memory. Zero is
        // the end of the folder and a negative result an error; both end the listing.
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;)
        {
            auto* entry = reinterpret_cast<struct dirent64*>(buffer + at);
            // Records vary in length, so the step comes from the record itself. It is taken before
            // the test below, whose continue would otherwise loop forever on "." and "..".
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
            // The calling thread is the only one that can be walked, and it is left out when it is
            // the marked one. The 1 skips this function's own frame.
            if (tid == CurrentThread() && tid != markedThread)
                WriteThreadStack(tid, 1, writer, context);
        }
    }
    close(fd);
}

namespace
{
// first and last bound the executable segment and both are inside it. The build id uses
// buildIdSize bytes of its array; 0 means none was found.
struct ModuleEntry
{
    std::uintptr_t first, last;
    char path[256];
    unsigned char buildId[32];
    int buildIdSize;
};
constexpr int kMaxModules = 256;
ModuleEntry sModules[kMaxModules];

// The GNU build id among a segment's notes: name size, descriptor size, type, then both padded.
void sFindBuildId(const unsigned char* p, std::size_t left, ModuleEntry* m)
{
    while (left >= sizeof(ElfW(Nhdr)))
    {
        const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
        // Both parts are padded to multiples of four. With a 4-byte name and a 20-byte id the
        // sizes stay 4 and 20, and with the 12-byte header the note takes 36 bytes.
        const std::size_t nameSize = (note->n_namesz + 3u) & ~3u, descSize = (note->n_descsz + 3u) & ~3u;
        const std::size_t whole = sizeof(ElfW(Nhdr)) + nameSize + descSize;
        // The sizes come from the mapped file, so a note that claims more than the segment has
        // left ends the search before anything beyond it is read.
        if (whole > left)
            return;
        if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
            std::memcmp(p + sizeof(ElfW(Nhdr)), "GNU", 4) == 0)
        {
            m->buildIdSize = note->n_descsz < sizeof m->buildId ? static_cast<int>(note->n_descsz)
                                                                : static_cast<int>(sizeof m->buildId);
            std::memcpy(m->buildId, p + sizeof(ElfW(Nhdr)) + nameSize, static_cast<std::size_t>(m->buildIdSize));
            return;
        }
        p += whole;
        left -= whole;
    }
}

// Called by dl_iterate_phdr once for each loaded object, with the running count behind data.
// Returning 1 stops the iteration, which happens once the table is full; an object without an
// executable segment is passed over.
int sCollectModule(struct dl_phdr_info* info, std::size_t, void* data)
{
    int& count = *static_cast<int*>(data);
    if (count >= kMaxModules)
        return 1;
    ModuleEntry m = {};
    bool code = false;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        // Takes the first executable segment. Program header addresses are relative to the load
        // address, which is added here.
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X) && !code)
        {
            m.first = info->dlpi_addr + ph.p_vaddr;
            m.last = m.first + (ph.p_memsz ? ph.p_memsz - 1 : 0);
            code = true;
        }
        if (ph.p_type == PT_NOTE && m.buildIdSize == 0)
            sFindBuildId(reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr), ph.p_memsz, &m);
    }
    if (!code)
        return 0;
    const char* name = info->dlpi_name;
    if (name && *name)
        FormatSafe(m.path, sizeof m.path, "%s", name);
    else
    {
        // The program itself has no name in the loader's list.
        const ssize_t n = readlink("/proc/self/exe", m.path, sizeof m.path - 1);
        m.path[n > 0 ? n : 0] = '\0';
    }
    // Kept sorted by address as they come.
    int at = count;
    // Insertion from the end: larger entries move up one place until the new one fits, so the
    // first count entries are sorted after every call.
    while (at > 0 && sModules[at - 1].first > m.first)
    {
        sModules[at] = sModules[at - 1];
        --at;
    }
    sModules[at] = m;
    ++count;
    return 0;
}
} // namespace

void WriteModuleList(Writer writer, void* context)
{
    int count = 0;
    dl_iterate_phdr(sCollectModule, &count);
    writer("\nModules\n", context);
    for (int i = 0; i < count; ++i)
    {
        const ModuleEntry& m = sModules[i];
        char line[768];
        std::size_t n =
            FormatSafe(line, sizeof line, "0x%016llX - 0x%016llX \"%s\"", static_cast<unsigned long long>(m.first),
                       static_cast<unsigned long long>(m.last), m.path[0] ? sBaseName(m.path) : "?");
        // Pads to column 72 so that the build ids line up. The bound keeps a byte for the NUL
        // written after the loop.
        while (n < 72 && n + 1 < sizeof line)
            line[n++] = ' ';
        line[n] = '\0';
        n += FormatSafe(line + n, sizeof line - n, " <");
        for (int b = 0; b < m.buildIdSize; ++b)
            n += FormatSafe(line + n, sizeof line - n, "%02X", static_cast<unsigned>(m.buildId[b]));
        FormatSafe(line + n, sizeof line - n, "> \"%s\"\n", m.path);
        writer(line, context);
    }
}

bool TracerInStatus(const char* status)
{
    const char* t = status ? std::strstr(status, "TracerPid:") : nullptr;
    if (!t)
        return false;
    // Steps over the 10 characters of "TracerPid:". A process id of 0 means nobody traces the
    // process, so the first digit decides: "TracerPid:\t0" gives false and "TracerPid:\t1234"
    // true.
    t += 10;
    while (*t == ' ' || *t == '\t')
        ++t;
    return *t >= '1' && *t <= '9';
}

bool IsDebuggerAttached()
{
    char status[4096];
    // If the status cannot be read the answer is false, and SetCrashHandler goes on to install its
    // hooks.
    return sReadSmallFile("/proc/self/status", status, sizeof status) && TracerInStatus(status);
}

// A main thread that waits at the same place in every round looks frozen by its stack alone; this
// count tells the two apart. Relaxed order is enough because only a change of the value matters.
void NoteMainThreadProgress() { sCrashState.progress.fetch_add(1, std::memory_order_relaxed); }

// True when neither the stack nor the progress count moves over the samples. It has to be called
// from another thread, by one caller at a time, since the frame buffers are static and the sample
// area is shared. The first sample counts toward maxSamples, so a value of 10 allows up to 9
// comparisons about 1 ms apart, fewer if maxMilliseconds runs out.
bool MainThreadIsHung(int maxMilliseconds, int maxSamples)
{
    CrashState& s = sCrashState;
    if (!s.installed || !s.mainThread || CurrentThread() == static_cast<ThreadId>(s.mainThread))
        return false;
    static void* first[THREAD_STACK_FRAMES];
    static void* next[THREAD_STACK_FRAMES];
    int firstCount = 0, nextCount = 0;
    const std::uint32_t progress = s.progress.load();
    // A main thread that does not even answer the sampling signal is not moving; one that is gone
    // cannot be judged.
    const SampleResult taken = sSample(first, &firstCount);
    if (taken != SAMPLE_TAKEN)
        return taken == SAMPLE_NO_ANSWER;
    const long long start = sNowMicroseconds();
    for (int taken = 1; taken < maxSamples && sNowMicroseconds() - start < maxMilliseconds * 1000LL; ++taken)
    {
        const struct timespec nap = {0, 1000 * 1000};
        nanosleep(&nap, nullptr);
        if (s.progress.load() != progress)
            return false;
        // A missed sample proves nothing either way, so it uses up a try and the loop goes on.
        if (!sTakeSample(next, &nextCount))
            continue;
        if (nextCount != firstCount ||
            std::memcmp(first, next, sizeof(void*) * static_cast<std::size_t>(firstCount)) != 0)
            return false;
    }
    // Checks once more for progress made after the last comparison.
    return s.progress.load() == progress;
}

int ReportSignal(int signal, const siginfo_t* info, bool hung)
{
    CrashState& s = sCrashState;
    if (!s.callback)
        return 1;
    char sender[96] = "";
    // Names the sender when the signal came from another process, which gives a text such as
    // "SIGTERM from bash[1234] [HANG]". The process may be gone by now, and then its name shows as
    // "?".
    if (info && info->si_pid != 0 && info->si_pid != getpid())
    {
        char comm[64], name[32] = "?";
        FormatSafe(comm, sizeof comm, "/proc/%u/comm", static_cast<unsigned>(info->si_pid));
        const std::size_t got = sReadSmallFile(comm, name, sizeof name);
        if (got && name[got - 1] == '\n')
            name[got - 1] = '\0';
        FormatSafe(sender, sizeof sender, " from %s[%u]", got ? name : "?", static_cast<unsigned>(info->si_pid));
    }
    const char* base = signal == SIGTERM   ? "SIGTERM"
                       : signal == SIGINT  ? "SIGINT"
                       : signal == SIGQUIT ? "SIGQUIT"
                                           : "signal";
    FormatSafe(s.name, sizeof s.name, "%s%s%s", base, sender, hung ? " [HANG]" : "");
    // The main thread's stack and registers as a last sample finds them.
    int count = 0;
    const bool sampled = sTakeSample(s.frames, &count);
    // This points at the static copy, so it stays readable after the sampling handler has
    // returned. Without a sample the callback gets no frames and no registers.
    s.crashContext = sampled ? &s.sampleContext : nullptr;
    s.crashThread = static_cast<ThreadId>(s.mainThread);
    FormatSafe(s.detail, sizeof s.detail, "%s", hung ? "the main thread did not move" : "sent to the program");
    // The sample handler's own frame and the signal return are not the program's.
    CrashInfo crash{s.name, s.detail, sampled ? s.frames : nullptr, sampled ? count : 0, 2, s.crashThread};
    return s.callback(&crash, s.context);
}

// The kernel's thread id, the same number that names the entries of /proc/self/task and is stored
// as the main thread.
ThreadId CurrentThread() { return static_cast<ThreadId>(syscall(SYS_gettid)); }

// Ends the process without running exit handlers or static destructors and without flushing stdio,
// which could block on a lock the crashed code still holds.
void ExitNow(int status) { _exit(status); }
} // namespace wobbet
