// The error unit: last errors, error texts by facility, the error alert and
// its report file in "Errors\" beside the program, and leaked-handle reports.
// The alert goes through MessageBox; the report through the Win32 file calls.
#include "base/error.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/file.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/message_box.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sync.h"

namespace
{
// Builds the text of an error, shows it, writes it to a report file and then continues, breaks or
// ends the process according to the answer. ZErrDisplay drives this: it gets the text from
// ZErrGetErrorText, assembles the message from numbered templates, calls the callback or the
// alert, and passes the message to ZErrWriteReport. ZErrReportLeakEx feeds leaked handles into the
// same path or sends them to the debug output. All of it shares sErrState, whose lock is made on
// first use and whose facility list lives until ZErrDestroy.
constexpr DWORD kFormatFromModule = 0x800;
constexpr DWORD kFormatFromSystem = 0x1000;
constexpr DWORD kLanguageNeutral = 1024;

// Message-box flags of the four alerts.
constexpr UINT kAlertTerminate = 0x52010;
constexpr UINT kAlertKeepRunning = 0x52131;
constexpr UINT kAlertBreak = 0x52114;
constexpr UINT kAlertBreakOrKeepRunning = 0x52133;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
// Matches none of the button answers above; it marks a choice that the current alert does not
// offer.
constexpr int kAnswerNone = -1;

constexpr std::size_t kRuleLength = 78;
constexpr std::size_t kUserNameSize = 257;
constexpr std::size_t kComputerNameSize = 16;
constexpr std::size_t kLeakDebugSize = 200;

constexpr const char* kMemoryText = "There is not enough free memory available to continue.";

// The code picks templates by position, so an entry must keep its index, and its placeholders must
// match the arguments passed with that index: template 3 takes a string and then an int.
constexpr const char* kTemplates[ZERR_TEMPLATE_COUNT] = {
    /* 0 */ "ERROR #%u (0x%08x)",
    /* 1 */ "This application has encountered a critical error:\n\n%s\n",
    /* 2 */ "Program:\t%s\n",
    /* 3 */ "File:\t%s\nLine:\t%d\n",
    /* 4 */ "Function:\t%s\n",
    /* 5 */ "Object:\t%s\n",
    /* 6 */ "Handle:\t%s\n",
    /* 7 */ "Expr:\t%s\n\n",
    /* 8 */ "\n%s\n\n",
    /* 9 */ "Press OK to terminate the application.",
    /* 10 */ "Do you wish to keep running anyway?\n\tOK:\tKeep running\n\tCancel:\tTerminate application",
    /* 11 */ "File:\t%s\n",
    /* 12 */ "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application",
    /* 13 */
    "Do you wish to break to the debugger?\n\tYes:\tBreak to debugger\n\tNo:\tTerminate application\n\tCancel:\tKeep "
    "running",
    /* 14 */ "Exception:\t%s\n",
    /* 15 */ "The instruction at \"0x%08X\" referenced memory at \"0x%08X\". The memory could not be \"%s\".",
    /* 16 */ "read",
    /* 17 */ "written",
    /* 18 */
    "The debugging library \"DbgHelp.dll\" could not be found. Error log files will lack some debugging "
    "information.\n\nPress OK to continue or Cancel to terminate.",
    /* 19 */ "Missing Debugging DLL",
};

// Entry 0 is empty so that the month number, counted from 1, can be used as the index directly.
constexpr const char* kMonths[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Links the facility part of an error code to the module that holds its texts. The records come
// from the process heap and are owned by the list in sErrState until ZErrDestroy frees them.
struct ErrorFacility
{
    WORD facility;
    HANDLE module;
    ErrorFacility* next;
};

int sDefaultAlert(const char* text, const char* caption, UINT flags)
{
    return MessageBox(0, text, caption, flags);
}
void sDefaultBreak(const char* text) { EmuDebuggerWrite(text); }

// All state of the unit. Callbacks and flags that may be touched without the lock are atomic.
struct ErrState
{
    std::atomic<ZErrCallback> callback{nullptr};
    std::atomic<DWORD> terminating{0};
    // True while one error is being shown; ZErrDisplay turns away any further error until it is
    // cleared.
    std::atomic<bool> displaying{false};
    // -1 until the lock is made, 0 while it is being made, 1 once it exists.
    volatile LONG lockState = -1;
    CRITICAL_SECTION lock{};
    ErrorFacility* facilities = nullptr;
    bool facilitiesRegistered = false;
    // Tells a switch that was read as 0 from one not read yet, so the option reader is asked only
    // once per start of the unit.
    bool leakSwitchLoaded = false;
    DWORD leakSwitch = 0;
    ZErrOptionReader optionReader = nullptr;
    ZErrBeforeDisplayFn beforeDisplay = nullptr;
    std::atomic<bool> leaksToDebugOutput{false};
    // Counts the threads inside sWriteReportHeader; only the one that raises it from 0 to 1
    // writes.
    volatile LONG headerWriters = 0;
    std::atomic<ZErrAlertFn> alert{sDefaultAlert};
    std::atomic<ZErrBreakFn> debugBreak{sDefaultBreak};
};
// constinit guarantees that this is set up at compile time, so constructors of other static
// objects can already report errors through it.
constinit ErrState sErrState;

// Makes the lock on first use, whichever thread comes first. That thread moves lockState from -1
// to 0, initialises the section and then publishes 1; the exchange must come after the
// initialisation, or a waiting thread could enter a half-made section.
CRITICAL_SECTION* sLock()
{
    if (InterlockedCompareExchange(&sErrState.lockState, 0, -1) == -1)
    {
        InitializeCriticalSection(&sErrState.lock);
        InterlockedExchange(&sErrState.lockState, 1);
    }
    else
    {
        // Comparing 1 with 1 changes nothing; it serves as an atomic read while another thread
        // finishes making the lock.
        while (InterlockedCompareExchange(&sErrState.lockState, 1, 1) != 1)
            sched_yield();
    }
    return &sErrState.lock;
}

// Appends to a bounded buffer; the text is cut where the buffer ends.
void sAppend(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void sAppend(char* buffer, std::size_t size, const char* format, ...)
{
    // Expects terminated text in buffer, so the first append needs buffer[0] set to zero
    // beforehand. strnlen keeps the search inside the buffer.
    std::size_t used = strnlen(buffer, size);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The same bounded append as sAppend, but with the format taken from the template table. The
// compiler cannot check these arguments against the format, so the caller must match them to the
// template.
void sAppendTemplate(char* buffer, std::size_t size, int index, ...)
{
    std::size_t used = strnlen(buffer, size);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, index);
    std::vsnprintf(buffer + used, size - used, ZErrLoadTemplate(index), args);
    va_end(args);
}

// Unlike sAppendTemplate, this starts at the front of the buffer and replaces what was there.
int sFormatTemplate(char* buffer, std::size_t size, int index, ...)
{
    va_list args;
    va_start(args, index);
    int n = std::vsnprintf(buffer, size, ZErrLoadTemplate(index), args);
    va_end(args);
    return n;
}
#pragma GCC diagnostic pop

void sRegisterFacility(WORD facility)
{
    auto* record = static_cast<ErrorFacility*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ErrorFacility)));
    // Without memory the facility is simply left out, and ZErrGetErrorText then treats its codes
    // as system errors.
    if (!record)
        return;
    record->facility = facility;
    record->module = EmuGetAppInstance();
    record->next = nullptr;
    // Walks the links rather than the records, so an empty list needs no case of its own.
    ErrorFacility** tail = &sErrState.facilities;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
}

void sModulePath(char* out, std::size_t size)
{
    out[0] = '\0';
    DWORD n = GetModuleFileName(0, out, static_cast<DWORD>(size));
    // Terminates the path itself, so a name that fills the whole buffer is cut to size - 1
    // characters and a failed call that returns 0 gives an empty string.
    out[n < size ? n : size - 1] = '\0';
}

// The user's login name; "<unknown>" when there is none.
void sUserName(char* out, std::size_t size)
{
    DWORD n = static_cast<DWORD>(size);
    if (!GetUserName(out, &n))
        std::snprintf(out, size, "<unknown>");
}

// The host name, at most 15 characters as the Win32 call gives it.
void sComputerName(char* out, std::size_t size)
{
    DWORD n = static_cast<DWORD>(size < kComputerNameSize ? size : kComputerNameSize);
    if (!GetComputerName(out, &n))
        std::snprintf(out, size, "<unknown>");
}

using ReportLineWriter = void (*)(HANDLE file, const char* format, ...);

void sWriteBytes(HANDLE file, const char* bytes, std::size_t count)
{
    DWORD written = 0;
    if (count)
        WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr);
}

void sReportLine(HANDLE file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sReportLine(HANDLE file, const char* format, ...)
{
    // Room for the longest line plus its CR and LF. No terminator is needed, because the bytes are
    // written by count.
    char line[ZERR_REPORT_LINE_SIZE + 3];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, ZERR_REPORT_LINE_SIZE + 1, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so it is limited to what the
    // buffer really holds; a negative result gives an empty line.
    std::size_t length =
        n < 0 ? 0 : (static_cast<std::size_t>(n) > ZERR_REPORT_LINE_SIZE ? ZERR_REPORT_LINE_SIZE : n);
    line[length++] = '\r';
    line[length++] = '\n';
    sWriteBytes(file, line, length);
}

// Writes a blank line and then the text, turning each bare LF into CR LF. An LF that already
// follows a CR is left alone, so "a\nb" and "a\r\nb" give the same bytes.
void sReportText(HANDLE file, const char* text)
{
    sWriteBytes(file, "\r\n", 2);
    const char* run = text;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '\n' && (p == text || p[-1] != '\r'))
        {
            sWriteBytes(file, run, static_cast<std::size_t>(p - run));
            sWriteBytes(file, "\r", 1);
            // The next run begins at the LF itself, so it is written right after the CR.
            run = p;
        }
    }
    sWriteBytes(file, run, std::strlen(run));
}

void sWriteReportHeader(DWORD flags, ReportLineWriter writer, HANDLE file, const char* title,
                        const SYSTEMTIME& time)
{
    // A second writer at the same moment writes nothing.
    if (InterlockedIncrement(&sErrState.headerWriters) != 1)
    {
        InterlockedDecrement(&sErrState.headerWriters);
        return;
    }
    // No flags, or bit 1, asks for the full header: 60 = 4 + 8 + 16 + 32 selects program, time,
    // computer and user, and 62 adds the title when there is one.
    if (flags == 0 || (flags & 1))
        flags |= (title && *title) ? 62 : 60;
    char rule[kRuleLength + 1];
    std::memset(rule, '=', kRuleLength);
    rule[kRuleLength] = '\0';
    writer(file, "%s", rule);
    if (flags & 2)
    {
        writer(file, "%s", title ? title : "");
        writer(file, "%s", "");
    }
    if (flags & 4)
    {
        char module[ZERR_PATH_SIZE];
        sModulePath(module, sizeof module);
        writer(file, "%-10s%s", "Exe:", module);
    }
    if (flags & 8)
    {
        char line[128];
        ZErrFormatTimeLine(time, line, sizeof line);
        writer(file, "%s", line);
    }
    if (flags & 32)
    {
        char user[kUserNameSize];
        sUserName(user, sizeof user);
        writer(file, "%-10s%s", "User:", user);
    }
    if (flags & 16)
    {
        char computer[kComputerNameSize + 16];
        sComputerName(computer, sizeof computer);
        writer(file, "%-10s%s", "Computer:", computer);
    }
    std::memset(rule, '-', kRuleLength);
    writer(file, "%s", rule);
    InterlockedDecrement(&sErrState.headerWriters);
}

// "path\" cut after its last backslash; the whole path when there is none.
void sFolderOf(const char* path, char* out, std::size_t size)
{
    // The copy is cut just behind the backslash, so a file name can be appended to the result
    // directly.
    std::snprintf(out, size, "%s", path);
    if (char* slash = std::strrchr(out, '\\'))
        slash[1] = '\0';
}
} // namespace

const char* ZErrLoadTemplate(int index)
{
    // The program has no string resources; the built-in texts are the ones shown.
    if (index < 0 || index >= ZERR_TEMPLATE_COUNT)
        return "";
    return kTemplates[index];
}

void ZErrSetLastError(DWORD code) { SetLastError(code); }

bool ZErrGetErrorText(DWORD code, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
    {
        ZErrSetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The lock covers both the first registration and the walk, so two threads cannot build the
    // list twice.
    CRITICAL_SECTION* lock = sLock();
    EnterCriticalSection(lock);
    if (!sErrState.facilitiesRegistered)
    {
        // Set before the records are made, so a failed allocation is not tried again until
        // ZErrDestroy resets the flag.
        sErrState.facilitiesRegistered = true;
        sRegisterFacility(ZERR_FACILITY_BASE);
        sRegisterFacility(ZERR_FACILITY_DRAW);
        sRegisterFacility(ZERR_FACILITY_SOUND);
    }
    const ErrorFacility* found = nullptr;
    // The facility is bits 16 to 27 of the code: 0x80070005 gives 7.
    for (const ErrorFacility* f = sErrState.facilities; f; f = f->next)
        if (f->facility == ((code >> 16) & 0xFFF))
        {
            found = f;
            break;
        }
    // The module is copied out while the lock is held; after that, found is only tested for null
    // and no longer followed.
    HANDLE module = found ? found->module : 0;
    LeaveCriticalSection(lock);

    buffer[0] = '\0';
    // The out-of-memory text is fixed, so it does not depend on a lookup in a module.
    if (code == ERROR_NOT_ENOUGH_MEMORY)
    {
        std::snprintf(buffer, size, "%s", kMemoryText);
        return true;
    }
    // The title call writes a short fixed form; it goes through a buffer of its own size.
    char title[64] = {};
    DWORD source = module;
    FormatErrorTitle(found ? kFormatFromModule : kFormatFromSystem, &source, code, kLanguageNeutral, title);
    std::snprintf(buffer, size, "%s", title);
    // title starts out zeroed, so a lookup that writes nothing ends as empty text and false, and
    // ZErrDisplay falls back to template 0.
    return buffer[0] != '\0';
}

int ZErrFormatTimeLine(const SYSTEMTIME& time, char* buffer, std::size_t size)
{
    // Turns the 24-hour clock into the 12-hour one: 0 becomes 12 AM, 12 stays 12 PM and 13 becomes
    // 1 PM.
    int hour = time.wHour % 12;
    if (hour == 0)
        hour = 12;
    // A month above 12 prints as blanks instead of indexing past the table.
    const char* month = time.wMonth <= 12 ? kMonths[time.wMonth] : "";
    return std::snprintf(buffer, size, "%-10s%3s %2d, %4d %2d:%02d:%02d.%03d %cM", "Time:", month, time.wDay,
                         time.wYear, hour, time.wMinute, time.wSecond, time.wMilliseconds,
                         time.wHour < 12 ? 'A' : 'P');
}

int ZErrFormatReportName(const SYSTEMTIME& time, char* buffer, std::size_t size, const char* kind)
{
    // Dots separate the time parts because Windows file names may not contain colons. With year
    // first and zero padding, the names sort by time, as in "2020-03-09 14.05.07 Error.txt".
    return std::snprintf(buffer, size, "%04d-%02d-%02d %02d.%02d.%02d %s.txt", time.wYear, time.wMonth, time.wDay,
                         time.wHour, time.wMinute, time.wSecond, kind);
}

// Creates a new report beside the program, preferring the Errors folder and falling back to the
// program's own. It gives up silently when no file can be made, since a failure here must not
// raise another error.
void ZErrWriteReport(const char* message)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char module[ZERR_PATH_SIZE];
    sModulePath(module, sizeof module);
    char appFolder[ZERR_PATH_SIZE];
    sFolderOf(module, appFolder, sizeof appFolder);

    char folder[ZERR_PATH_SIZE + 8];
    std::snprintf(folder, sizeof folder, "%sErrors", appFolder);
    bool useErrors = std::strlen(folder) < ZERR_PATH_SIZE && CreateDirectory(folder, nullptr);
    if (!useErrors && std::strlen(folder) < ZERR_PATH_SIZE)
    {
        // Read at once, because the attribute call after it may change the last error.
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributes(folder);
        // The folder usually exists already, so a failed creation still counts when the path turns
        // out to be a directory.
        useErrors = (error == ERROR_ACCESS_DENIED || error == ERROR_ALREADY_EXISTS) &&
                    attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    // Two errors in one second would share a name; the second gets a number rather than replacing the first.
    HANDLE file = 0;
    for (int attempt = 1; attempt <= ZERR_REPORT_NAME_TRIES && !file; ++attempt)
    {
        char kind[16];
        // The first try uses plain "Error", the second "Error 2", and so on up to
        // ZERR_REPORT_NAME_TRIES.
        std::snprintf(kind, sizeof kind, attempt == 1 ? "Error" : "Error %d", attempt);
        char name[64];
        ZErrFormatReportName(now, name, sizeof name, kind);
        char path[ZERR_PATH_SIZE];
        int n = std::snprintf(path, sizeof path, "%s%s%s", useErrors ? folder : appFolder, useErrors ? "\\" : "",
                              name);
        // A cut path would name some other file, so nothing is written.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof path)
            return;
        // CREATE_NEW refuses an existing file, which is what sends the loop on to the next number.
        file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, 0);
    }
    if (!file)
        return;
    sWriteReportHeader(1, sReportLine, file, "", now);
    sReportText(file, message ? message : "");
    CloseHandle(file);
}

bool ZErrDisplay(DWORD code, const char* name, std::int32_t line, const char* text, bool mayContinue,
                 UINT exitCode)
{
    // The order matters: while the unit is terminating, displaying is left untouched. The exchange
    // lets one error in and turns away others, including any raised by the hook, the callback or
    // the alert below. Each later return must clear the flag again, or no further error would be
    // shown.
    if (sErrState.terminating.load() != 0 || sErrState.displaying.exchange(true))
        return false;
    CRITICAL_SECTION* lock = sLock();
    // Held until the answer is in. ZErrGetErrorText enters the same section again on this thread,
    // which works because critical sections are recursive.
    EnterCriticalSection(lock);
    if (sErrState.beforeDisplay)
        sErrState.beforeDisplay();

    char module[ZERR_PATH_SIZE];
    sModulePath(module, sizeof module);
    const char* program = module;
    // Takes the part after the last backslash; when nothing follows it, the whole path is kept.
    if (const char* slash = std::strrchr(module, '\\'); slash && slash[1])
        program = slash + 1;
    char title[ZERR_PATH_SIZE] = {};
    WIN32_FIND_DATA found;
    // The alert's caption is the file name as the directory lists it, without its extension. It
    // stays empty when the lookup fails.
    if (HANDLE search = FindFirstFile(module, &found))
    {
        std::snprintf(title, sizeof title, "%s", found.cFileName);
        FindClose(search);
        if (char* dot = std::strrchr(title, '.'))
            *dot = '\0';
    }

    char errorText[ZERR_TEXT_SIZE];
    // With no text to be found, code 0x80070005 becomes "ERROR #5 (0x80070005)".
    if (!ZErrGetErrorText(code, errorText, sizeof errorText) || !errorText[0])
        sFormatTemplate(errorText, sizeof errorText, 0, code & 0xFFFF, code);

    char message[ZERR_MESSAGE_SIZE];
    // message serves twice: first for the one-line debug output, then, cleared again, for the
    // alert and the report.
    message[0] = '\0';
    if (name)
        sAppend(message, sizeof message, "%s", name);
    if (line > 0)
        sAppend(message, sizeof message, "(%u)", static_cast<unsigned>(line));
    sAppend(message, sizeof message, " : error %lu: %s", static_cast<unsigned long>(code & 0xFFFF), errorText);
    OutputDebugStringStub(message);

    message[0] = '\0';
    sAppendTemplate(message, sizeof message, 1, errorText);
    sAppendTemplate(message, sizeof message, 2, program);
    if (name && *name)
    {
        // line doubles as a selector: certain values say that name is a function, an object, a
        // handle, a file or an exception. Other values are taken as a line number in the file
        // called name.
        switch (line)
        {
        case ZERR_LINE_FUNCTION:
            sAppendTemplate(message, sizeof message, 4, name);
            break;
        case ZERR_LINE_OBJECT:
            sAppendTemplate(message, sizeof message, 5, name);
            break;
        case ZERR_LINE_HANDLE:
            sAppendTemplate(message, sizeof message, 6, name);
            break;
        case ZERR_LINE_FILE:
            sAppendTemplate(message, sizeof message, 11, name);
            break;
        case ZERR_LINE_EXCEPTION:
            sAppendTemplate(message, sizeof message, 14, name);
            break;
        default:
            sAppendTemplate(message, sizeof message, 3, name, line);
            break;
        }
    }
    sAppendTemplate(message, sizeof message, code == ZERR_EXPRESSION ? 7 : 8, text ? text : "");
    // Marks where the question will begin, so it can be cut off again before the report is
    // written.
    std::size_t reportLength = std::strlen(message);

    // A callback takes the place of the alert. It gets the message without the question, and the
    // default answer chosen below then decides what happens.
    if (ZErrCallback callback = sErrState.callback.load())
    {
        char callbackTitle[ZERR_PATH_SIZE];
        std::snprintf(callbackTitle, sizeof callbackTitle, "%s %s:%i", errorText, name ? name : "", line);
        callback(callbackTitle, message, 0, 0, line, 0);
    }

    int question, breakAnswer, keepAnswer, answer;
    UINT flags;
    // Selects whether breaking to the debugger is offered. Question, buttons and answers belong
    // together: on the three-button alert Cancel means keep running, while on the two-button one
    // it means terminate.
    if (!EmuStubReturnTrue())
    {
        question = mayContinue ? 10 : 9;
        flags = mayContinue ? kAlertKeepRunning : kAlertTerminate;
        breakAnswer = kAnswerNone;
        keepAnswer = mayContinue ? kAnswerOk : kAnswerNone;
        // The default when a callback is set. It equals keepAnswer if the caller may continue;
        // otherwise it matches neither answer and the process ends.
        answer = kAnswerOk;
    }
    else
    {
        question = mayContinue ? 13 : 12;
        flags = mayContinue ? kAlertBreakOrKeepRunning : kAlertBreak;
        breakAnswer = kAnswerYes;
        keepAnswer = mayContinue ? kAnswerCancel : kAnswerNone;
        answer = mayContinue ? kAnswerCancel : kAnswerNo;
    }
    sAppend(message, sizeof message, "%s", ZErrLoadTemplate(question));
    if (!sErrState.callback.load())
        answer = sErrState.alert.load()(message, title, flags);
    LeaveCriticalSection(lock);

    // The report holds the message without the question.
    message[reportLength] = '\0';
    // Written before the answer is acted on, so the report exists even when the process ends next.
    // displaying is still set, so an error raised during the writing is not shown.
    ZErrWriteReport(message);

    if (answer == breakAnswer)
    {
        sErrState.debugBreak.load()("\nZErr break");
        sErrState.displaying.store(false);
        return true;
    }
    if (answer == keepAnswer)
    {
        sErrState.displaying.store(false);
        return true;
    }
    // Any answer other than break or keep ends up here, including one that is not among the
    // buttons. The flag is set before the exit, so errors and leaks met while shutting down open
    // no further alerts.
    sErrState.terminating.store(1);
    ExitProcess(exitCode);
    sErrState.displaying.store(false);
    return false;
}

// Must be set before the first leak report: that report marks the switch as loaded even without a
// reader, and reporting then stays off until ZErrDestroy.
void ZErrSetOptionReader(ZErrOptionReader reader) { sErrState.optionReader = reader; }
void ZErrSetBeforeDisplay(ZErrBeforeDisplayFn hook) { sErrState.beforeDisplay = hook; }

void ZErrReportLeakEx(const char* typeName, const char* objectName)
{
    // Once the library is ending the preference tables may be gone; the display would be skipped anyway.
    if (!sErrState.leakSwitchLoaded && sErrState.terminating.load() != 0)
        return;
    if (!sErrState.leakSwitchLoaded)
    {
        // Set before the reader is called, so a leak reported from within the reader finds the
        // switch at 0 and returns instead of calling the reader again.
        sErrState.leakSwitchLoaded = true;
        if (sErrState.optionReader)
            sErrState.optionReader("Debug Memory", &sErrState.leakSwitch);
    }
    if (sErrState.leakSwitch == 0)
        return;
    // Gives "Type (object)", or the type alone when the object has no name.
    char text[ZERR_TEXT_SIZE];
    if (objectName && *objectName)
        std::snprintf(text, sizeof text, "%s (%s)", typeName ? typeName : "", objectName);
    else
        std::snprintf(text, sizeof text, "%s", typeName ? typeName : "");
    if (!sErrState.leaksToDebugOutput.load())
    {
        // Passed as the name with the handle selector, so the message shows it on its "Handle:"
        // line. A leak may be continued past.
        ZErrDisplay(ZERR_HANDLE_LEAK, text, ZERR_LINE_HANDLE, nullptr, true, 1);
        return;
    }
    char line[kLeakDebugSize];
    // Limiting the text to 150 characters keeps the whole line, with its final newline, inside the
    // 200 bytes.
    std::snprintf(line, sizeof line, "Zelko Error : handle never released -- %.150s\n", text);
    OutputDebugStringStub(line);
}

void ZErrReportLeak(const char* typeName) { ZErrReportLeakEx(typeName, nullptr); }

void ZErrSetErrorCallback(ZErrCallback callback) { sErrState.callback.store(callback); }
// A non-zero value silences ZErrDisplay; 0 allows it again.
void ZErrSetState(DWORD value) { sErrState.terminating.store(value); }
void ZErrSetLeakReportsToDebugOutput(bool on) { sErrState.leaksToDebugOutput.store(on); }
// Null restores the default here and for the break function, so ZErrDisplay can call both without
// a check.
void ZErrSetAlertFunction(ZErrAlertFn alert) { sErrState.alert.store(alert ? alert : sDefaultAlert); }
void ZErrSetBreakFunction(ZErrBreakFn brk) { sErrState.debugBreak.store(brk ? brk : sDefaultBreak); }

// Frees the facility list and the lock and resets the flags, so that the next use builds them
// anew. Callback, alert, break function and the terminating flag keep their values. No other
// thread may be inside the unit during the call.
void ZErrDestroy()
{
    ErrorFacility* f = sErrState.facilities;
    while (f)
    {
        // Read before the record is freed, since f may not be followed afterwards.
        ErrorFacility* next = f->next;
        HeapFree(GetProcessHeap(), 0, f);
        f = next;
    }
    sErrState.facilities = nullptr;
    sErrState.facilitiesRegistered = false;
    // The switch is read again by the next start of the unit.
    sErrState.leakSwitchLoaded = false;
    sErrState.leakSwitch = 0;
    // Deletes the lock only if it was ever made; the state returns to -1, so sLock can make a new
    // one.
    if (InterlockedCompareExchange(&sErrState.lockState, -1, 1) == 1)
        DeleteCriticalSection(&sErrState.lock);
}
