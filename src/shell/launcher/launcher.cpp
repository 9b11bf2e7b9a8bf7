/*
 * Runs the launcher from start to finish and holds the state its screens share. LauncherRun takes
 * over the window, loads strings, images and sounds, chooses the first screen and then stays in
 * the window loop until something stops it; afterwards it undoes the setup and returns the next
 * state. The opening movies and the title come only before the first main menu, guided by a flag
 * in the settings and the progress text in the registry. The movie path and input flushing helpers
 * also serve the cinematics list.
 */
#include "shell/launcher/launcher.h"

#include <cstdio>
#include <cstring>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "base/window_message.h"
#include "platform/keyboard.h"
#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "lang/string_table.h"
#include "platform/fatal.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/play_notes.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/win32/window.h"
#include "shell/launcher/about_box.h"
#include "shell/launcher/launcher_cels.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/online_screens.h"
#include "shell/launcher/screen_kit.h"
#include "shell/launcher/tcpip_screen.h"
#include "sound/movie_decoder.h"
#include "sound/sound_device.h"
#include "ui/ui_window.h"
#include "util/folders.h"

namespace
{
LauncherState sState{};

constexpr const char* kPrefsKey = LAUNCHER_PREFS_KEY;
constexpr const char* kProgressValue = LAUNCHER_PROGRESS_VALUE;
constexpr const char* kProgressDefault = LAUNCHER_PROGRESS_DEFAULT;
// Bits of the progress text's fourth number.
constexpr long kExpansionIntroSeen = 128, kActFourEndSeen = 16;

// The first five are the classic classes; sLoadSounds reads the last two only with the expansion,
// so their order matters.
const char* const kClassSounds[7] = {"ranger",       "berserker",    "warden",     "gravecaller",
                                     "elementalist", "shapeshifter", "shadowblade"};

UiAnimState sLogoLeft[1], sLogoRight[1];
bool sQuitting = false;

// Serves both a press on the title image and the title's timer.
int sTitleDone(ZMsgParams*)
{
    // The loop's last draw after a quit still runs the timers: the title stays.
    if (sQuitting)
        return 1;
    ShowMainMenu();
    return 1;
}

// Sets the flag before stopping the loop, so that a title timer firing in the last draw does not
// open the main menu.
void sQuitHandler()
{
    sQuitting = true;
    sState.nextState = 0;
    VrWinStopLoop();
}

void sFrame(int) { AboutBoxFrame(); }

// The shell's quit command arrives as Alt+F4, which the launcher takes for a quit.
LRESULT sWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN && wParam == VK_F4)
    {
        // Handled here and not passed on; the posted quit message is what ends the loop.
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_SHELL_ABOUT)
    {
        ShowAboutBox();
        return 0;
    }
    return VrWinWindowProc(window, message, wParam, lParam);
}

// A movie that is not found is skipped silently. Flushing on both sides keeps a click or typed
// character from reaching the movie or the screen after it.
void sPlayMovie(const char* path)
{
    FlushInputEvents();
    if (!ZFileExists(nullptr, path, 0))
        return;
    PlayNoteScreen("movie");
    VrGfxPlayCutscene(path, 0, nullptr);
    FlushInputEvents();
}

void sOpeningSequence()
{
    const MovieSequenceHold movies;
    VrWinShowCursor(0);
    ClearScreen();
    FlushInputEvents();
    VrWinPrepareCutscene();
    sPlayMovie("Data\\Local\\Video\\New_HARN640x480.bik");
    sPlayMovie("Data\\Local\\Video\\HarnNorth640x480.bik");
    char progress[101] = {};
    // No progress text means a first start. The default is saved before the intro plays, so later
    // starts find a value and take the other branch.
    if (!ZRegLoadString(kPrefsKey, kProgressValue, 0, progress, sizeof progress))
    {
        ZRegSaveString(kPrefsKey, kProgressValue, 0, kProgressDefault);
        HZARCHIVE movies = nullptr;
        if (ZFileOpenArchive("Morvex II Movies", 100, 0, &movies))
        {
            char path[260];
            if (BuildMoviePath(path, sizeof path, "%s\\video\\%s\\vrintro%s.bik", "640x292"))
                sPlayMovie(path);
            ZFileCloseArchive(movies);
        }
    }
    else if (IsExpansionInstalled() && ExpansionIntroDue(progress))
    {
        FlushInputEvents();
        char path[260];
        char code[8] = {};
        LanguageGetCode(code, 0);
        std::snprintf(path, sizeof path, "%s\\video\\%s\\Vrx_Intro_%s.bik", "DATA\\LOCAL", code[0] ? code : "ENG",
                      "640x292");
        if (!ZFileExists(nullptr, path, 0))
            std::snprintf(path, sizeof path, "%s\\video\\%s\\Vrx_Intro%s.bik", "DATA\\LOCAL", "ENG", "640x292");
        sPlayMovie(path);
        char now[101] = {}, seen[101] = {};
        // Read again after the movie so that the new flag is added to the text as it is now; the
        // earlier copy is used only if that fails.
        if (!ZRegLoadString(kPrefsKey, kProgressValue, 0, now, sizeof now))
            std::snprintf(now, sizeof now, "%s", progress);
        ExpansionIntroSeen(now, seen, sizeof seen);
        ZRegSaveString(kPrefsKey, kProgressValue, 0, seen);
    }
    // Pairs with VrWinPrepareCutscene above and is reached on every path, whether or not a movie
    // played.
    VrWinRestoreAfterCutscene(1);
}

void sLoadSounds()
{
    VrSoundCreateChannels();
    VrSoundFastLoad("data\\global\\sfx\\cursor\\button.wav");
    const int classes = IsExpansionInstalled() ? 7 : 5;
    for (int i = 0; i < classes; ++i)
    {
        char path[128];
        std::snprintf(path, sizeof path, "data\\global\\sfx\\cursor\\intro\\%s select.wav", kClassSounds[i]);
        VrSoundFastLoad(path);
        std::snprintf(path, sizeof path, "data\\global\\sfx\\cursor\\intro\\%s deselect.wav", kClassSounds[i]);
        VrSoundFastLoad(path);
    }
}

const ModuleInterface kInterface{LauncherRun};
// The module has one static interface, so creating it ignores the handle and destroying it has
// nothing to free.
const ModuleInterface* sCreate(HMODULE) { return &kInterface; }
void sDestroy() {}
} // namespace

LauncherState& Launcher() { return sState; }
ModuleTableRow LauncherModuleRow() { return {sCreate, sDestroy}; }

void LauncherRowsTitle(UiControlDescriptor* t)
{
    sLogoLeft[0] = {LauncherCel(CEL_LOGO_FIRE_LEFT), nullptr, 0, 1};
    sLogoRight[0] = {LauncherCel(CEL_LOGO_FIRE_RIGHT), nullptr, 0, 1};
    t[2] = RowImage(0, 599, 800, 600, CEL_TRADEMARK, sTitleDone);
    t[3] = RowTimer(9, sTitleDone);
    // The left flame is 181 wide and ends at x = 400, where the right one begins, so they meet at
    // the screen's centre.
    t[6] = RowAnim(400 - 181, 120, 181, 170, LauncherCel(CEL_LOGO_FIRE_LEFT), 1, 0, nullptr, nullptr, nullptr);
    t[7] = RowAnim(400, 120, 188, 177, LauncherCel(CEL_LOGO_FIRE_RIGHT), 1, 0, nullptr, nullptr, nullptr);
    t[8] = RowImage(0, 599, 800, 600, CEL_TITLE);
}

namespace
{
// Text with fewer than four numbers counts as having no flags.
long sProgressFlags(const char* value)
{
    long parts[4] = {};
    if (!value || std::sscanf(value, "%ld.%ld.%ld.%ld", &parts[0], &parts[1], &parts[2], &parts[3]) < 4)
        return 0;
    return parts[3];
}
} // namespace

// Due once the fourth act's end is recorded and the expansion's intro is not: flags 20 (16 + 4)
// are due, flags 148 (128 + 16 + 4) are not.
bool ExpansionIntroDue(const char* value)
{
    const long flags = sProgressFlags(value);
    return (flags & kActFourEndSeen) && !(flags & kExpansionIntroSeen);
}

// Keeps the old flags and adds the intro's, turning 20 into 148, but takes the first three numbers
// from the default text and not from the value.
void ExpansionIntroSeen(const char* value, char* out, std::size_t size)
{
    int fixed[3] = {};
    std::sscanf(kProgressDefault, "%d.%d.%d", &fixed[0], &fixed[1], &fixed[2]);
    std::snprintf(out, size, "%d.%d.%d.%ld", fixed[0], fixed[1], fixed[2],
                  sProgressFlags(value) | kExpansionIntroSeen);
}

// The format must hold exactly three %s, for folder, language and suffix. The player's language is
// tried first, then English; on failure out holds the English path.
bool BuildMoviePath(char* out, std::size_t size, const char* format, const char* suffix)
{
    char code[8] = {};
    LanguageGetCode(code, 0);
    if (!code[0])
        std::snprintf(code, sizeof code, "ENG");
    std::snprintf(out, size, format, "DATA\\LOCAL", code, suffix);
    if (ZFileExists(nullptr, out, 0))
        return true;
    std::snprintf(out, size, format, "DATA\\LOCAL", "ENG", suffix);
    return ZFileExists(nullptr, out, 0) != 0;
}

// Throws away waiting mouse buttons and typed characters but dispatches everything else, so
// windows still get their other messages. Alt+F4 is dispatched too, and the quit it posts is then
// picked up by this same loop.
void FlushInputEvents()
{
    EmuPumpPlatformEvents();
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        switch (msg.message)
        {
        case WM_QUIT:
            quit = true;
            continue;
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            continue;
        default:
            DispatchMessage(&msg);
        }
    }
    // A quit asked for during a movie still ends the program.
    if (quit)
        PostQuitMessage(0);
}

void ShowTitleScreen()
{
    ClearScreen();
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    AddScreenControl(2);
    AddScreenControl(3);
    AddScreenControl(6);
    AddScreenControl(7);
    VrWinShowCursor(0);
    PlayNoteScreen("title");
}

std::uint32_t LauncherRun(LaunchSettings* settings)
{
    sState.settings = settings;
    // The state outlives a run, so what the last run left has to be reset here.
    sState.nextState = 0;
    sQuitting = false;
    // The window is the shell's; the launcher's controls take its messages while it runs.
    const bool adopted = !VrWinGetMainWindow() && VrWinAdoptMainWindow(settings->WINDOW, 1);
    HWND window = VrWinGetMainWindow();
    const LONG_PTR oldProc =
        window ? SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sWindowProc)) : 0;
    VrWinInit();
    if (!StringTableLoad(0, nullptr, IsExpansionInstalled()))
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    // The cursor image and the title rows take their pictures from these cels, so they are loaded
    // first.
    LauncherLoadCels();
    VrWinSetCursorImage(*LauncherCel(CEL_HAND));
    settings->LastChannel = 0;
    settings->FirstChannel = 0;
    settings->GAMENAME[0] = 0;
    settings->StartString581[0] = 0;
    // playMode is still the previous run's here, as it is set further down. A player coming back
    // from a TCP/IP game therefore keeps the typed address.
    if (sState.playMode != PLAY_TCPIP)
        settings->SERVERIP[0] = 0;
    sLoadSounds();
    OnlineAttachClient(settings);
    sState.vgClient = settings->COMINT;
    const std::uint8_t entry = settings->LauncherEntryMode;
    // Cleared once read, so a request for the TCP/IP screen holds for one run only.
    settings->LauncherEntryMode = 0;
    if (entry == 3)
    {
        sState.playMode = PLAY_TCPIP;
        VrWinResizeWindow(1);
        ShowTcpIpScreen();
    }
    else
    {
        sState.playMode = PLAY_SINGLE;
        VrWinResizeWindow(1);
        if (settings->IntroPlayed)
            ShowMainMenu();
        else
        {
            sOpeningSequence();
            ShowTitleScreen();
            // Later runs with the same settings go straight to the main menu.
            settings->IntroPlayed = 1;
        }
    }
    VrWinSetQuitHandler(sQuitHandler);
    VrWinRunLoop(sFrame);
    CloseAboutBox();
    VrWinSetQuitHandler(nullptr);
    VrSoundStopChannels();
    VrSoundFreeChannels();
    // The controls go before the cels they are drawn with.
    ClearScreen();
    LauncherFreeCels();
    StringTableUnload();
    // The password is not left in the settings once the launcher is done.
    std::memset(settings->AccountPassword, 0, sizeof settings->AccountPassword);
    VrWinShutdown();
    // The shell gets its own window procedure back before the window is released.
    if (window && oldProc)
        SetWindowLong(window, GWL_WNDPROC, oldProc);
    if (adopted)
        VrWinReleaseMainWindow();
    // Zero after a quit; otherwise whatever was last stored through Launcher().
    return sState.nextState;
}
