// The crash reporter: catches processor faults, fatal signals and uncaught
// exceptions on an alternate stack and hands them to one callback, and writes
// report files into dated folders. Everything the crash road calls is safe in
// a signal handler: no allocation, no stdio, no locks, only system calls.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace wobbet
{
inline constexpr std::size_t REPORT_PATH_SIZE = 1024;
inline constexpr int REPORT_MAX_ATTACHMENTS = 16;
inline constexpr int MAX_CAPTURED_FRAMES = 1024;
inline constexpr int THREAD_STACK_FRAMES = 50;
inline constexpr std::size_t REPORT_ARGUMENTS_SIZE = 4096;
inline constexpr int REPORT_MAX_WORDS = 256;
// The error-report program looked for in the folder of SetReportFolder.
inline constexpr const char* REPORTER_PROGRAM_NAME = "Harnwick Error";

using ThreadId = std::uint32_t;

struct CrashInfo
{
    const char* description;
    const char* detail;
    void* const* frames; // captured frames or null
    int frameCount;
    int framesToSkip;
    ThreadId thread;
};

// Result 0: the handler reports 1; 1: it reports 0; other values: -1.
using CrashCallback = int (*)(const CrashInfo* info, void* context);
using Writer = void (*)(const char* text, void* context);

void Init();
// A null callback removes the hooks. Nothing is installed while a debugger traces the process. The
// calling thread becomes the main thread the hang check samples.
void SetCrashHandler(CrashCallback callback, void* context);
void SetReportFolder(const char* folder);
// The folder below which dated report folders are made ($XDG_DATA_HOME/morvex2/Crash Reports).
void SetCrashReportRoot(const char* folder);
const char* GetCrashReportRoot();

class Report
{
  public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    bool Open(const char* fileName);
    bool IsOpen() const { return fd_ >= 0; }
    // The file is created anew: a name that exists gets " (2)", " (3)" and so on before its extension.
    // %s %c %d %i %u %x %X %p %% with width and '0' flags, %l and %ll lengths; nothing else.
    void Printf(const char* format, ...);
    // At most REPORT_MAX_ATTACHMENTS; with copy 1 the file is copied into the report's folder first.
    bool AddAttachment(const char* path, int copy);
    int Close();
    const char* Folder() const { return folder_; }
    const char* Path() const { return path_; }
    int AttachmentCount() const { return attachmentCount_; }
    const char* Attachment(int i) const { return attachments_[i]; }

  private:
    int fd_;
    char folder_[REPORT_PATH_SIZE];
    char path_[REPORT_PATH_SIZE];
    char attachments_[REPORT_MAX_ATTACHMENTS][REPORT_PATH_SIZE];
    int attachmentCount_;
};

struct LaunchRecord
{
    const char* product;
    const char* locale;
    const char* source;
    const char* iconPath;
    std::uint32_t flags; // bit 0 automatic, bit 1 no cancel, bit 2 simple
    const char* attachments[REPORT_MAX_ATTACHMENTS];
    int attachmentCount;
};

// Starts the error-report program of the report folder with the report's arguments when it exists;
// otherwise one line on the error output says where the report is and the result is false.
bool LaunchErrorReporter(const char* reportPath, const LaunchRecord* record);
// The reporter's argument string for a report and its record; 0 (and "") when it does not fit.
std::size_t BuildReporterArguments(const char* reportPath, const LaunchRecord* record, char* out,
                                   std::size_t size);
// Words of an argument string: blanks separate them, single and double quotes group, a backslash
// takes the next character. The count, or -1 when they do not fit.
int SplitArguments(const char* text, char* storage, std::size_t size, char** words, int maxWords);
// Starts a program (posix_spawn, no shell) with the words of an argument string.
bool LaunchApplication(const char* program, const char* arguments);

void WriteThreadStack(ThreadId thread, int framesToSkip, Writer writer, void* context);
void WriteStackFrames(ThreadId thread, void* const* frames, int count, Writer writer, void* context);
void WriteRegisters(ThreadId thread, Writer writer, void* context);
void WriteAllThreads(ThreadId markedThread, Writer writer, void* context);
void WriteModuleList(Writer writer, void* context);
bool IsDebuggerAttached();
// True when a /proc status text names a tracer.
bool TracerInStatus(const char* status);

// The hang check, for the thread that takes signals sent to the program: the main thread counts as
// hung when its stack stays the same, sample after sample at most once a millisecond, for the whole
// period, and it made no progress (NoteMainThreadProgress, once a frame) meanwhile.
bool MainThreadIsHung(int maxMilliseconds, int maxSamples);
void NoteMainThreadProgress();
// Reports a signal sent to the program (" from NAME[PID]" when another process sent it, " [HANG]"
// for a hung main thread) with the main thread's stack and registers; the callback's answer.
int ReportSignal(int signal, const siginfo_t* info, bool hung);
ThreadId CurrentThread();
[[noreturn]] void ExitNow(int status);

// Signal-safe formatting into a buffer; the result is the length written (always terminated).
std::size_t FormatSafe(char* out, std::size_t size, const char* format, ...);
} // namespace wobbet
