// mxtool ui text FONT TEXT OUT.png [--colour N] [--centre WIDTH] [--wrap WIDTH]: draws a text
// with the UI library's own fonts and palette, headless, over the game-data archive set
// beside the program, and writes the frame as PNG.
// mxtool ui screenshot DIR [--presses N] [--apart MS]: runs the front-end loop headless on a
// fixed 40 ms clock and sends Print Screen key-ups through the main window's input table.
// mxtool ui run SCREEN SCRIPT [--shots DIR]: see cmd_ui_run.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "platform/clock.h"
#include "ui/ui_archive.h"
#include "util/error_manager.h"
#include "util/library.h"
#include "ui/ui_font.h"
#include "ui/ui_screenshot.h"
#include "ui/ui_window.h"
#include "ui_tool.h"

namespace
{
// The Windows virtual key code of Print Screen, passed as the key of a WM_KEYUP message.
constexpr UINT kPrintScreen = 0x2C;

// Text from the command line: UTF-8, "\n" a newline, "\cD" the colour escape.
std::vector<UChar> sText(const char* arg)
{
    std::string s;
    for (const char* p = arg; *p; ++p)
    {
        // Both characters of the escape are consumed, the second by the extra ++p. A backslash
        // before another letter, or a \c with nothing after it, falls through and is copied as
        // typed.
        if (p[0] == '\\' && p[1] == 'n')
        {
            s += '\n';
            ++p;
        }
        else if (p[0] == '\\' && p[1] == 'c' && p[2])
        {
            s += "\x01"; // placeholder for 0xFF, which UTF-8 cannot carry as one byte
            s += 'c';
            s += p[2];
            p += 2;
        }
        else
            s += *p;
    }
    // One unit per UTF-8 byte plus a terminator is enough, since decoding never gives more UTF-16
    // units than there were bytes. The colour marks are put in after decoding, when 0xFF can be
    // stored as a character of its own.
    std::vector<UChar> text(s.size() + 1, 0);
    UnicodeFromUtf8(text.data(), s.c_str(), text.size());
    for (UChar& c : text)
        if (c == 1)
            c = FONT_ESCAPE;
    return text;
}

} // namespace

// Opens what the UI commands need, in order: game-data archives, graphics, main window, fonts. The
// first failure stops it with false and a reason in *error. On success the caller must end with
// UiToolClose.
bool UiToolOpen(std::string* error)
{
    // The last argument 0 keeps a value already in the environment, so a user can still choose
    // another SDL video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlContextSetShellHooks([] {}, nullptr);
    UtilLibraryInit(0, 0);
    ErrorManagerInit("Morvex II", "mxtool", 0); // the sprite cache sizes itself by its system figures
    if (!VrWinArchiveOpenGameData())
        return *error = "the game-data archives beside the program do not open", false;
    if (!VrWinGfxInit(kVideoModeOpenGL, 1, 0, 0))
        return *error = "no OpenGL renderer", false;
    if (!VrWinCreateMainWindow(1, 0))
        return *error = "no OpenGL window", false;
    if (!VrWinInit())
        return *error = "the fonts do not load (font 1 is missing)", false;
    return true;
}

// Takes things down in the reverse order of UiToolOpen, with the archives last.
void UiToolClose()
{
    VrWinShutdown();
    VrWinDestroyMainWindow();
    VrGfxClose();
    VrWinArchiveCloseGameData();
}

namespace
{

// Returns -1 for a malformed command line, which makes sRun print the usage text. Otherwise the
// result is the exit status: 0 when the picture is written, 1 on failure.
int sTextCommand(int argc, char** argv)
{
    if (argc < 5)
        return -1;
    // -1 marks an option that was not given, so a width of 0 still counts as given in the >= 0
    // tests below.
    int colour = 0, centre = -1, wrap = -1;
    for (int i = 5; i < argc; ++i)
    {
        // Each option takes a value, so a last argument standing alone is an error whatever its
        // name.
        if (i + 1 >= argc)
            return -1;
        if (!std::strcmp(argv[i], "--colour"))
            colour = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--centre"))
            centre = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--wrap"))
            wrap = std::atoi(argv[++i]);
        else
            return -1;
    }
    // The name is looked up before the library is opened, so a misspelt font fails without
    // creating a window.
    const int font = VrWinFontFind(argv[2]);
    if (font < 0)
    {
        std::fprintf(stderr, "mxtool ui: %s: not a font name\n", argv[2]);
        return 1;
    }
    std::string error;
    if (!UiToolOpen(&error))
    {
        std::fprintf(stderr, "mxtool ui: %s\n", error.c_str());
        return 1;
    }
    VrWinFontSetCurrent(font);
    std::vector<UChar> text = sText(argv[3]);
    int lines = 0;
    if (wrap >= 0)
    {
        std::vector<UChar> joined;
        // The wrapped lines come back as a linked list. They are joined again with newlines
        // between them, so that measuring and drawing below handle wrapped text the same way as
        // text with typed newlines.
        FontLine* first = VrWinFontWrapText(text.data(), &lines, wrap);
        for (FontLine* l = first; l; l = l->next)
        {
            if (!joined.empty())
                joined.push_back('\n');
            for (const UChar* c = l->text; *c; ++c)
                joined.push_back(*c);
        }
        // The characters have been copied by now, so the list can be freed before `text` is
        // replaced.
        VrWinFontFreeLines(first);
        joined.push_back(0);
        text = joined;
    }
    // Measured after wrapping, so the printed size is that of the text as drawn.
    const int width = VrWinFontGetMaxLineWidth(text.data()), height = VrWinFontGetTextHeight(text.data());
    int screenW = 0, screenH = 0;
    VrGfxGetScreenSize(&screenW, &screenH);
    // Later lines are drawn above the first, so the first sits low enough for all of them.
    const int y = std::min(screenH - 8, 16 + height);
    bool ok = false;
    if (VrGfxBeginScene(1))
    {
        VrGfxClearScreen(0);
        // The centring width goes in as the fourth argument with the last one set to 1. Without
        // the option both are 0. The start stays at x = 8 either way.
        if (centre >= 0)
            VrWinFontDrawTextEx(text.data(), 8, y, centre, colour, 1);
        else
            VrWinFontDrawTextEx(text.data(), 8, y, 0, colour, 0);
        VrGfxEndScene();
        UiFrame frame;
        // The PNG is written only if the frame could be read. A failed read leaves `error` empty,
        // which is how the message further down tells the two cases apart.
        ok = VrWinReadFrame(&frame) && VrWinWritePng(argv[4], frame, &error);
    }
    // Closed before the result is looked at, so that the failure path also releases the window and
    // archives.
    UiToolClose();
    if (!ok)
    {
        std::fprintf(stderr, "mxtool ui: %s\n", error.empty() ? "the frame cannot be read" : error.c_str());
        return 1;
    }
    if (wrap >= 0)
        std::printf("width %d height %d lines %d\n", width, height, lines);
    else
        std::printf("width %d height %d\n", width, height);
    return 0;
}

// Progress of one screenshot run. It lives in a global because the loop calls sPump and sShotFrame
// without a context pointer.
struct ShotRun
{
    int presses = 1;
    int apart = 0;
    // Key-ups sent so far. It is also the index of the next one, which is due at sent * apart
    // milliseconds after `start`.
    int sent = 0;
    DWORD start = 0;
    // Screenshot count at the last look. A difference from the library's count means that a new
    // file was written.
    int seen = 0;
    // Counts frames from the one in which the last press went out, so that the loop can run a
    // little longer.
    int idleFrames = 0;
};
ShotRun sShot;

// The clock is manual in this command, so time passes only here, by one fixed step per pump.
void sPump() { ClockAdvance(UI_FRAME_MS); }

void sShotFrame(int)
{
    const DWORD now = GetTickCount() - sShot.start;
    // A loop, because several presses can be due in one frame: with --apart 0 all of them go out
    // at once. With --apart 100 they are due at 0, 100 and 200 ms, and on 40 ms frames the second
    // is sent at 120.
    while (sShot.sent < sShot.presses && now >= static_cast<DWORD>(sShot.sent * sShot.apart))
    {
        VrWinWindowProc(VrWinGetMainWindow(), WM_KEYUP, kPrintScreen, 0);
        ++sShot.sent;
        // A key-up need not produce a file, so the line is printed only when the count has moved.
        if (VrWinGetScreenshotCount() != sShot.seen)
        {
            sShot.seen = VrWinGetScreenshotCount();
            std::printf("wrote %s\n", VrWinGetLastScreenshot().c_str());
        }
    }
    // The short circuit keeps idleFrames at 0 until all presses are sent. It is then 1 in that
    // same frame and 2 in the next, which stops the loop. With --presses 0 this counting begins at
    // the first frame.
    if (sShot.sent >= sShot.presses && ++sShot.idleFrames > 1)
        VrWinStopLoop();
}

int sScreenshotCommand(int argc, char** argv)
{
    if (argc < 3)
        return -1;
    for (int i = 3; i < argc; ++i)
    {
        if (i + 1 >= argc)
            return -1;
        if (!std::strcmp(argv[i], "--presses"))
            sShot.presses = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--apart"))
            sShot.apart = std::atoi(argv[++i]);
        else
            return -1;
    }
    // A negative gap would turn into a huge DWORD in the due-time test, and the loop would then
    // wait for a press that is far from due.
    if (sShot.presses < 0 || sShot.apart < 0)
        return -1;
    std::string error;
    // Made manual before the library opens and before `start` is taken, so the press times are
    // measured on the same clock that sPump advances.
    ClockSetManual(1000000);
    if (!UiToolOpen(&error))
    {
        std::fprintf(stderr, "mxtool ui: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    VrWinSetScreenshotFolder(argv[2]);
    // The directory test decides, not `ec`: a folder that was there already is fine, while a plain
    // file of that name fails here.
    if (!std::filesystem::is_directory(argv[2]))
    {
        UiToolClose();
        std::fprintf(stderr, "mxtool ui: %s: cannot be made\n", argv[2]);
        return 1;
    }
    sShot.start = GetTickCount();
    VrWinSetEventPump(sPump);
    VrWinRunLoop(sShotFrame);
    VrWinSetEventPump(nullptr);
    UiToolClose();
    return 0;
}

int sRun(int argc, char** argv)
{
    int r = -1;
    if (argc >= 2 && !std::strcmp(argv[1], "text"))
        r = sTextCommand(argc, argv);
    else if (argc >= 2 && !std::strcmp(argv[1], "screenshot"))
        r = sScreenshotCommand(argc, argv);
    else if (argc >= 2 && !std::strcmp(argv[1], "run"))
        r = UiRunCommand(argc, argv);
    // -1 means that no subcommand matched or that one rejected its arguments. Only then is the
    // usage text printed, with exit status 2.
    if (r >= 0)
        return r;
    std::fputs("usage: mxtool ui text FONT TEXT OUT.png [--colour N] [--centre WIDTH] [--wrap WIDTH]\n"
               "       mxtool ui screenshot DIR [--presses N] [--apart MS]\n"
               "       mxtool ui run SCREEN SCRIPT [--shots DIR]\n",
               stderr);
    return 2;
}
} // namespace

MX_COMMAND(
    ui, "ui",
    "ui text FONT TEXT OUT.png [...] | screenshot DIR [...] | run SCREEN SCRIPT [...]   the UI library headless",
    sRun);
