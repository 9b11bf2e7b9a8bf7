// The program's start and shutdown, in a fixed order: the program folder, the utility library, the
// main archives, the one-copy lock, the error manager and the fatal hook, the system check, the
// command line and the module loop. A start that cannot go on says why and ends with status 1.
#include "shell/shell.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/archive/archive.h"
#include "base/atomic_file.h"
#include "base/log.h"
#include "util/log_thread.h"
#include "base/registry.h"
#include "gfx/display_modes.h"
#include "lang/language.h"
#include "gfx/gl_context.h"
#include "platform/win32/message_box.h"
#include "platform/module.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "platform/platform_input.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "shell/display_switch.h"
#include "shell/module_loop.h"
#include "shell/shell_resources.h"
#include "shell/shell_signals.h"
#include "shell/system_check.h"
#include "shell/text_input.h"
#include "tables/ignore_list.h"
#include "util/error_manager.h"
#include "util/folders.h"
#include "util/library.h"

namespace
{
struct ShellState
{
    LaunchSettings settings;
    bool inputToGame;
    HMODULE instance;
    std::uint32_t defaultStartState;
    int lockFd = -1;
};
ShellState sShell{};

constexpr LONG kGameDataPriority = 100;
constexpr LONG kExpansionPriority = 150;
constexpr LONG kPatchPriority = 200;

void sAlert(const char* text)
{
    // Headless, the message box writes the text to the error output itself.
    MacMessageBox(text, SHELL_PRODUCT_NAME, MB_OK | MB_ICONHAND);
}

// The user folder could not be made: a full disk says so, anything else is a locked volume.
ShellStartupAlert sFolderFailure(int error)
{
    return error == ENOSPC || error == EDQUOT ? SHELL_ALERT_DISK_FULL : SHELL_ALERT_LOCKED;
}

int sStartupFailed(ShellStartupAlert alert, int error)
{
    const std::string text = ShellStartupAlertText(alert, error);
    LogMessage("Start-up stopped: %s", text.c_str());
    sAlert(text.c_str());
    return SHELL_EXIT_START_FAILED;
}

// A failed check has already shown its text; the hook leaves the shell's state safe, flushes the
// log, and the platform ends the process.
void sFatalHook()
{
    sShell.inputToGame = false;
    sShell.instance = 0;
    ZLogFlushAll();
}

void sExitProcessReturns(UINT) {}

// The main archives must open for the program to start; the patch is optional.
bool sOpenMainArchives(HZARCHIVE* archives)
{
    if (!ZFileOpenArchive("Morvex II Game Data", kGameDataPriority, 0, &archives[0]) || !archives[0])
        return false;
    if (IsExpansionInstalled() &&
        (!ZFileOpenArchive(EXPANSION_DATA_NAME, kExpansionPriority, 0, &archives[1]) || !archives[1]))
        return false;
    if (!ZFileOpenArchive("Morvex II Patch", kPatchPriority, 0, &archives[2]))
        archives[2] = nullptr;
    return true;
}

void sCloseArchives(HZARCHIVE* archives)
{
    for (int i = 0; i < 3; ++i)
        if (archives[i])
        {
            ZFileCloseArchive(archives[i]);
            archives[i] = nullptr;
        }
}

// The user-interface resources, loaded whole while the main archives are open. False with the
// line that says what is wrong with them.
bool sLoadUiResources()
{
    char code[16] = {};
    LanguageGetCode(code, LANGUAGE_CODE_FOLDER);
    code[sizeof code - 1] = '\0';
    char path[256];
    std::snprintf(path, sizeof path, SHELL_RESOURCE_PATH_FORMAT, code);
    void* buffer = nullptr;
    DWORD size = 0;
    if (!ZFileLoadFile(path, &buffer, &size, 0, nullptr) || !buffer)
    {
        std::fprintf(stderr, "morvex2: the user-interface resources \"%s\" are missing from the game data\n",
                     path);
        return false;
    }
    const bool kept = size > 0 && ShellSetResources(buffer, size);
    ZFileUnloadFile(buffer);
    if (!kept)
        std::fprintf(stderr, "morvex2: the user-interface resources \"%s\" are %s\n", path,
                     size == 0 ? "empty" : "damaged");
    return kept;
}

// The patch archive must belong to the edition installed; false after its message was shown.
bool sCheckPatch()
{
    HZARCHIVE patch = nullptr;
    const bool opens = ZFileOpenArchive("Morvex II Patch", 0, 0, &patch) && patch;
    const bool marker = opens && ZFileExists(patch, "Data\\IAmExpansion", 0) == ZFILE_FOUND_ARCHIVE;
    if (patch)
        ZFileCloseArchive(patch);
    const std::string why = PatchZOQMatchesGameType(opens, marker, IsExpansionInstalled());
    if (why.empty())
        return true;
    LogMessage("PatchZOQMatchesGameType: *** %s.", why.c_str());
    std::string caption = ShellIndString(200, 13);
    if (caption.empty())
        caption = SHELL_PRODUCT_NAME;
    MacMessageBox(why.c_str(), caption.c_str(), MB_OK | MB_ICONHAND);
    return false;
}

int sRunCommandLine(const char* commandLine)
{
    ErrorManagerInit(SHELL_PRODUCT_NAME, SHELL_VERSION_TEXT, 1);
    char line[LAUNCH_STORED_LINE_MAX];
    LaunchChooseCommandLine(SkipProgramName(commandLine), line, sizeof line);
    const std::uint32_t start = LaunchStartState(line, sShell.defaultStartState);
    IgnoreListCreate();
    ParseLaunchOptions(&sShell.settings, line);
    if (!SelectDisplayModule(0))
    {
        std::fprintf(stderr, "morvex2: the display driver does not open\n");
        LogMessage("ShellRunCommandLine: the display driver does not open");
        IgnoreListDestroyInstance();
        return SHELL_EXIT_START_FAILED;
    }
    const int status = RunModuleLoop(sShell.instance, &sShell.settings, start);
    IgnoreListDestroyInstance();
    return status;
}
} // namespace

LaunchSettings* ShellGetLaunchSettings() { return &sShell.settings; }

void ShellInstallFatalHook() { SetFatalErrorHook(sFatalHook); }

std::string ShellStartupAlertText(ShellStartupAlert alert, int error)
{
    switch (alert)
    {
    case SHELL_ALERT_RUNNING:
        return "Morvex II cannot be opened multiple times on one computer. (3)";
    case SHELL_ALERT_DISK_FULL:
        return "Morvex II requires at least 40MB of free disk space. (4)";
    case SHELL_ALERT_LOCKED:
        return "Morvex II cannot run from a locked volume. (5)";
    case SHELL_ALERT_OTHER:
        return "Morvex II has encountered a critical error and cannot start. (6, " +
               std::to_string(static_cast<std::int16_t>(error)) + ")";
    default:
        return "Morvex II has encountered a serious error. Please reinstall Morvex II. (2)";
    }
}

ShellStartupAlert ShellTakeInstanceLock(const char* folder, int* error)
{
    *error = 0;
    char path[1024];
    if (std::snprintf(path, sizeof path, "%s/%s", folder, SHELL_LOCK_FILE_NAME) >= static_cast<int>(sizeof path))
    {
        *error = ENAMETOOLONG;
        return SHELL_ALERT_OTHER;
    }
    // The lock lives as long as the descriptor: a copy that was killed leaves a file, never a lock.
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        *error = errno;
        if (errno == EROFS || errno == EACCES || errno == EPERM)
            return SHELL_ALERT_LOCKED;
        if (errno == ENOSPC || errno == EDQUOT)
            return SHELL_ALERT_DISK_FULL;
        return SHELL_ALERT_OTHER;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        *error = errno;
        close(fd);
        return *error == EWOULDBLOCK ? SHELL_ALERT_RUNNING : SHELL_ALERT_OTHER;
    }
    ShellReleaseInstanceLock();
    sShell.lockFd = fd;
    return SHELL_ALERT_NONE;
}

void ShellReleaseInstanceLock()
{
    if (sShell.lockFd >= 0)
    {
        close(sShell.lockFd);
        sShell.lockFd = -1;
    }
}

void ShellSetInputToGame(bool on) { sShell.inputToGame = on; }
bool ShellInputToGame() { return sShell.inputToGame; }

void ShellShortWait()
{
    const DWORD start = GetTickCount();
    for (int i = 0; i < 10 || GetTickCount() - start < 250; ++i)
        Sleep(10);
}

static int sShellMain(const char* commandLine)
{
    char folder[1024];
    if (EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder) != MAC_NO_ERR ||
        chdir(folder) != 0)
        OutputDebugString("Couldn't set the working directory!");
    UtilLibraryInit(0, 0);
    HZARCHIVE archives[3] = {};
    const bool opened = sOpenMainArchives(archives);
    const bool resources = opened && sLoadUiResources();
    sCloseArchives(archives);
    if (opened && !resources)
        return sStartupFailed(SHELL_ALERT_DATA, 0);
    if (!opened)
    {
        // The alert's text is for a player; the line says which file is wrong and how.
        char path[ZFILE_PATH_SIZE] = {}, reason[128] = {};
        ZFileArchiveOpenFailure(path, sizeof path, reason, sizeof reason);
        std::fprintf(stderr, "morvex2: the game data archive \"%s\" %s\n", path, reason);
        return sStartupFailed(SHELL_ALERT_DATA, 0);
    }

    int error = 0;
    errno = 0;
    if (EmuGetFolderPosixPath(EMU_FOLDER_APP_SUPPORT, TRUE, folder, sizeof folder) != MAC_NO_ERR)
    {
        const int made = errno;
        return sStartupFailed(sFolderFailure(made), made ? made : EACCES);
    }
    if (const ShellStartupAlert alert = ShellTakeInstanceLock(folder, &error); alert != SHELL_ALERT_NONE)
        return sStartupFailed(alert, error);

    // No text line is edited until a screen opens one.
    EndTextInput();
    UtilSetProductCode("Vr");
    ErrorManagerInit(SHELL_PRODUCT_NAME, SHELL_VERSION_TEXT, 1);
    // The one copy that runs: what a stopped copy was writing when it ended is thrown away.
    if (const int removed = AtomicFileRemoveLeftoversBelow(folder, 2))
        LogMessage("Start-up: removed %d unfinished file(s) a stopped copy left in %s", removed, folder);
    ShellInstallFatalHook();
    SetExitProcessHook(sExitProcessReturns);
    EmuSetPumpHook(PumpPlatformEvents);
    GlContextSetShellHooks(ShellShortWait, ReapplyDisplayMode);

    const SystemFacts facts = SystemGatherFacts(folder);
    if (const int failed = SystemCheckFacts(facts))
    {
        if (failed == 6)
            LogMessage("CheckSystemRequirements: *** the video subsystem does not start: %s.",
                       facts.displayError.c_str());
        // A string that loads empty shows no alert; the reason is still said.
        const std::string text = SystemCheckText(failed);
        if (text.empty())
        {
            std::fprintf(stderr, "morvex2: %s\n", SystemCheckReason(failed));
            LogMessage("CheckSystemRequirements: *** %s", SystemCheckReason(failed));
        }
        else
            sAlert(text.c_str());
        SetExitProcessHook(nullptr);
        ShellReleaseInstanceLock();
        return SHELL_EXIT_START_FAILED;
    }
    // The defaults the command line starts from, once the system has passed.
    sShell.defaultStartState = MODULE_STATE_LAUNCHER;
    sShell.settings.OPENGL = 1;
    // The shell's keys stay off until the module loop has the window open.
    DisableShellMenus();
    if (!sCheckPatch())
    {
        SetExitProcessHook(nullptr);
        ShellReleaseInstanceLock();
        return SHELL_EXIT_START_FAILED;
    }

    sShell.inputToGame = true;
    sShell.instance = GetModuleHandle(nullptr);
    const int status = sRunCommandLine(commandLine);
    sShell.inputToGame = false;
    sShell.instance = 0;

    EmuSetPumpHook(nullptr);
    GlContextSetShellHooks(nullptr, nullptr);
    SetExitProcessHook(nullptr);
    ZRegWriteAll();
    ShellReleaseInstanceLock();
    ShellSetResources(nullptr, 0);
    EndTextInput();
    return status;
}

int ShellMain(const char* commandLine)
{
    // Before any other thread starts, so each one inherits the signals blocked.
    ShellStartSignalThread();
    const int status = sShellMain(commandLine);
    ShellStopSignalThread();
    return status;
}
