/*
 * Keeps one loading screen's state and draws it a frame at a time. UiShowLoadingProgress is the
 * per-frame entry: it opens the screen if nobody has, draws when a renderer is present, and steps
 * the animation on request. Opening swaps in the loading palette and resets frame and progress, so
 * progress set before the open is lost. UiEndLoadingScreen puts back the palette of the act last
 * given to UiSetLoadingAct.
 */
#include "gameui/loading_screen.h"

#include <algorithm>

#include "client/game/game_session.h"
#include "gameui/ui_frame.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "ui/ui_archive.h"
#include "ui/ui_palette.h"
#include "util/log_thread.h"

namespace
{
struct LoadingState
{
    CelFile* cel = nullptr;
    bool shown = false, noBar = false, opened = false;
    bool missingLogged = false;
    std::int32_t frame = 0;
    int act = 0;
    std::uint32_t progress = 0;
    // -1 means not looked up yet. The indices are kept from one loading screen to the next.
    int barColour = -1, frameColour = -1;
};
LoadingState sLoading;

const char* sPicturePath()
{
    return LanguageGetId() != 0 ? "DATA\\LOCAL\\UI\\LoadingScreen" : "DATA\\GLOBAL\\UI\\Loading\\Loadingscreen";
}

void sDraw()
{
    // Has to come before the colour lookup below, because the open loads the palette that the
    // lookup searches.
    if (!sLoading.opened)
        UiOpenLoadingScreen();
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    const LoadingFrame f = UiLoadingNextFrame();
    if (f.bar)
    {
        if (sLoading.barColour < 0)
        {
            sLoading.barColour = VrWinPaletteFindNearest(96, 0, 0);
            sLoading.frameColour = VrWinPaletteFindNearest(255, 255, 0);
        }
        // The outer box is 260 by 20 pixels and the inner one 256 by 16, so a progress of 0 to 256
        // is directly the bar's width: 64 fills a quarter.
        VrGfxFillRect(w / 2 - 130, h / 2 + 158, w / 2 + 130, h / 2 + 178, sLoading.frameColour, 1);
        VrGfxFillRect(w / 2 - 128, h / 2 + 160, w / 2 + 128, h / 2 + 176, 0, 5);
        if (f.progress)
            VrGfxFillRect(w / 2 - 128, h / 2 + 160, w / 2 - 128 + static_cast<int>(f.progress), h / 2 + 176,
                          sLoading.barColour, 5);
    }
    if (f.frame >= 0)
    {
        DrawRequest req{};
        req.celFile = sLoading.cel;
        req.frame = static_cast<std::uint32_t>(f.frame);
        VrGfxDrawImage(&req, w / 2 - 128, h / 2 + 128, 0xFFFFFFFFu, 5, nullptr);
    }
}
} // namespace

void UiOpenLoadingScreen()
{
    // Frees the picture of a screen that is still open before a new one replaces the pointer.
    UiEndLoadingScreen();
    VrWinPaletteLoadFiles("DATA\\GLOBAL\\Palette\\Loading\\pal.dat", "DATA\\GLOBAL\\Palette\\Loading\\pal.pl2");
    sLoading.cel = VrWinArchiveLoadCel(sPicturePath(), 0);
    // Without its picture the screen still shows the bar: a missing file must not end every load.
    if (!sLoading.cel && !sLoading.missingLogged)
    {
        sLoading.missingLogged = true;
        LogMessage("the loading picture %s is missing; the loading screen shows the bar alone", sPicturePath());
    }
    sLoading.frame = 0;
    sLoading.shown = sLoading.opened = true;
    sLoading.progress = 0;
    // Sampled once here, so the bar does not appear or vanish halfway through a load.
    sLoading.noBar = IsGameLeaving();
}

LoadingFrame UiLoadingNextFrame()
{
    LoadingFrame f{};
    const int type = GetGameType();
    f.bar = type >= GAME_HOST_OPEN && type <= GAME_JOIN_TCP && !sLoading.noBar;
    f.progress = std::min<std::uint32_t>(sLoading.progress, 256);
    const std::int32_t frames = sLoading.cel ? static_cast<std::int32_t>(sLoading.cel->framesPerDirection) : 0;
    // The animation stops on its last picture: with 10 frames, a counter of 25 shows frame 9.
    f.frame = frames > 0 ? std::clamp(sLoading.frame, 0, frames - 1) : -1;
    return f;
}

int UiShowLoadingProgress(int advance)
{
    int result = 0;
    if (VrGfxHasRenderer())
    {
        if (!VrGfxApplyWindowMode())
            VrGfxClearScreen(0);
        result = VrGfxApplyWindowMode();
        // A nonzero result skips the palette fade and the drawing for this call and goes back to
        // the caller.
        if (!result)
        {
            VrWinPaletteStepFade();
            if (VrGfxBeginScene(1))
            {
                sDraw();
                VrGfxEndScene();
            }
        }
    }
    else if (!sLoading.opened)
        UiOpenLoadingScreen();
    // Stops at the largest int, as a further increment would overflow.
    if (advance && sLoading.frame < 0x7FFFFFFF)
        ++sLoading.frame;
    return result;
}

void UiEndLoadingScreen()
{
    // The loading palette went in at the open, picture or not: the act's comes back.
    if (sLoading.opened)
    {
        if (sLoading.cel)
            VrWinArchiveFreeCel(sLoading.cel);
        VrWinPaletteLoadAct(sLoading.act);
        UiInitColors();
        ExtendNoDataTimeout(2000);
    }
    sLoading.cel = nullptr;
    sLoading.shown = sLoading.opened = false;
}

bool UiIsLoadingScreenShown() { return sLoading.shown; }
void UiSetLoadingAct(int act) { sLoading.act = act; }
void UiSetLoadingProgress(std::uint32_t done, std::uint32_t total)
{
    // The product is taken in 64 bits, since done * 256 passes 32 bits from 16777216 on. 3 of 8
    // gives 96, done above total gives 256, and a total of 0 gives 0.
    sLoading.progress =
        total ? static_cast<std::uint32_t>(std::min<std::uint64_t>(256, std::uint64_t{done} * 256 / total)) : 0;
}
std::uint32_t UiGetLoadingProgress() { return sLoading.progress; }
