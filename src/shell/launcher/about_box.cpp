/*
 * Opens and closes the about box as a plain message box and moves its logo clock on while it is
 * up. Both ends share one static record: opening notes whether the shell menus were on, tries to
 * load the logo and disables the menus; closing, which is also the message box's callback, clears
 * the popup, drops the art and puts the menus back. An empty frame buffer stands for no logo, and
 * the per-frame call then does nothing.
 */
#include "shell/launcher/about_box.h"

#include <ctime>
#include <vector>

#include "base/image_file.h"
#include "lang/unicode_text.h"
#include "platform/play_notes.h"
#include "platform/clock.h"
#include "shell/launcher/screen_kit.h"
#include "shell/shell.h"
#include "ui/ui_window.h"
#include "util/folders.h"
#include "util/log_thread.h"

namespace
{
struct AboutBox
{
    bool open;
    bool menusWereOn;
    AboutLogoClock clock;
    std::vector<BYTE> frames, mask; // empty without the logo's art
};
AboutBox sAbout{};

// The product is taken in 64 bits, since milliseconds times 60 would pass 32 bits after about 20
// hours.
std::uint32_t sTicks() { return std::uint32_t(std::uint64_t(GetTickCount()) * 60 / 1000); }

void sLogoStart()
{
    const bool expansion = IsExpansionInstalled();
    const char* logo =
        expansion ? "Data\\Local\\MacUI\\VrELogoCarbon.pcx" : "Data\\Local\\MacUI\\VrLogoCarbon.pcx";
    const char* mask =
        expansion ? "Data\\Local\\MacUI\\VrELogoCarbonMask.pcx" : "Data\\Local\\MacUI\\VrLogoCarbonMask.pcx";
    sAbout.frames.assign(ABOUT_LOGO_BYTES, 0);
    DWORD w = 0, h = 0, bits = 0;
    // The frames are stacked downwards in one 8-bit picture, 440 by 160 * 30 = 4800; another size
    // or depth is treated like a missing file.
    if (!ZBmpLoadImage(logo, nullptr, sAbout.frames.data(), ABOUT_LOGO_BYTES, &w, &h, &bits) ||
        w != ABOUT_LOGO_WIDTH || h != ABOUT_LOGO_HEIGHT * ABOUT_LOGO_FRAMES || bits != 8)
    {
        LogMessage("ShowAboutBox: no logo \"%s\": the box shows without it", logo);
        sAbout.frames.clear();
        return;
    }
    sAbout.mask.assign(ABOUT_LOGO_BYTES, 0);
    if (!ZBmpLoadImage(mask, nullptr, sAbout.mask.data(), ABOUT_LOGO_BYTES, &w, &h, &bits))
        sAbout.mask.clear();
    sAbout.clock = {0, sTicks() + 2};
}

void sLogoStop()
{
    sAbout.frames.clear();
    sAbout.frames.shrink_to_fit();
    sAbout.mask.clear();
    sAbout.mask.shrink_to_fit();
}
} // namespace

std::string AboutYearLine(const std::string& line, int year)
{
    const std::size_t at = line.find("2000");
    if (at == std::string::npos || year <= 2000)
        return line;
    return line.substr(0, at + 4) + "-" + std::to_string(year) + line.substr(at + 4);
}

bool AboutLogoStep(AboutLogoClock* clock, std::uint32_t now)
{
    const std::int32_t late = std::int32_t(now - clock->due);
    if (late < 0)
        return false;
    // With due at 100, a call at 122 sets it to 102 and later calls catch up one frame each; a
    // call at 123 sets it to 123 and drops the backlog.
    clock->due = late > 22 ? now : clock->due + 2;
    clock->frame = (clock->frame + 1) % ABOUT_LOGO_FRAMES;
    return true;
}

void ShowAboutBox()
{
    if (sAbout.open)
        return;
    sAbout.open = true;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string text = std::string(SHELL_PRODUCT_NAME) + " " + SHELL_VERSION_TEXT + "\n" +
                             AboutYearLine("Copyright 2000 the makers of the game", local.tm_year + 1900);
    UChar wide[256];
    UnicodeFromAscii(wide, text.c_str(), 256);
    sLogoStart();
    VrWinShowCursor(1);
    // While the box is up the shell's keys are its own: a second about or a switch waits.
    sAbout.menusWereOn = ShellMenusEnabled();
    DisableShellMenus();
    ShowPlainMessageBox(wide, CloseAboutBox, true);
    PlayNoteScreen("about");
}

bool AboutBoxIsOpen() { return sAbout.open; }

void AboutBoxFrame()
{
    if (sAbout.open && !sAbout.frames.empty())
        AboutLogoStep(&sAbout.clock, sTicks());
}

void CloseAboutBox()
{
    if (!sAbout.open)
        return;
    sAbout.open = false;
    ClearPopup();
    sLogoStop();
    if (sAbout.menusWereOn)
        EnableShellMenus();
}
