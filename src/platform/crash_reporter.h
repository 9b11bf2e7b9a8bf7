// The crash reporter: catches processor faults, fatal signals and uncaught
// exceptions on an alternate stack and hands them to one callback, and writes
// report files into dated folders. Everything the crash road calls is safe in
// a signal handler: no allocation, no stdio, no locks, only system calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wobbet
{
inline constexpr std::size_t REPORT_PATH_SIZE = 1024;
inline constexpr int REPORT_MAX_ATTACHMENTS = 16;
inline constexpr int MAX_CAPTURED_FRAMES = 1024;
inline constexpr int THREAD_STACK_FRAMES = 50;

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
// A null callback removes the hooks.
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
    // %s %c %d %i %u %x %X %p %% with width and '0' flags, %l and %ll lengths; nothing else.
    void Printf(const char* format, ...);
    void AddAttachment(const char* path, int copy);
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
    std::uint32_t flags; // bit 0 automatic, bit 1 no cancel, bit 2 simple
    const char* attachments[REPORT_MAX_ATTACHMENTS];
    int attachmentCount;
};

// There is no reporter application here: the report stays in its folder and one line on
// the error output says where. The result is false, since nothing was started.
bool LaunchErrorReporter(const char* reportPath, const LaunchRecord* record);

void WriteThreadStack(ThreadId thread, int framesToSkip, Writer writer, void* context);
void WriteStackFrames(ThreadId thread, void* const* frames, int count, Writer writer, void* context);
void WriteRegisters(ThreadId thread, Writer writer, void* context);
void WriteAllThreads(ThreadId markedThread, Writer writer, void* context);
void WriteModuleList(Writer writer, void* context);
bool IsDebuggerAttached();
ThreadId CurrentThread();
[[noreturn]] void ExitNow(int status);

// Signal-safe formatting into a buffer; the result is the length written (always terminated).
std::size_t FormatSafe(char* out, std::size_t size, const char* format, ...);
} // namespace wobbet
