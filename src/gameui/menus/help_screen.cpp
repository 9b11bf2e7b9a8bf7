/*
 * Draws the help overlay and the small corner button that opens it, and answers their mouse
 * messages. HelpInstall hooks the functions into the shared parts table and the panel rows, and
 * after that the state of the two panels decides which of them run. They share sHelp: the loaded
 * cels, the pressed flags and whether the overlay itself opened the mini panel, which it then
 * closes again. A completed click on the corner button stores the "Help Menu" preference, and a
 * nonzero value there makes the button close itself at its next draw.
 */
#include "gameui/menus/help_screen.h"

#include <algorithm>

#include "base/registry.h"
#include "client/game/game_mouse.h"
#include "gameui/text/color_codes.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "platform/vid_driver.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
constexpr std::uint32_t kHelpCommand = 6;

// A bullet at bx, by with a vertical line above it, drawn from y1 to y2. In both tables lx is bx +
// 3 and y2 ends 3 or 4 pixels above by, so a bullet that moves must take its line along.
struct CallOut
{
    int bx, by, lx, y1, y2;
};
constexpr CallOut kCallOuts640[] = {
    {51, 414, 54, 365, 411},   {127, 444, 130, 325, 441}, {178, 464, 181, 405, 461},
    {227, 464, 230, 365, 461}, {284, 445, 287, 405, 442}, {350, 415, 353, 325, 411},
    {445, 450, 448, 405, 446}, {503, 445, 506, 325, 441}, {582, 415, 585, 365, 411},
};
constexpr CallOut kCallOuts800[] = {
    {55, 535, 58, 486, 532},   {130, 564, 133, 445, 561}, {217, 575, 220, 375, 572}, {260, 585, 263, 526, 582},
    {310, 585, 313, 486, 582}, {365, 565, 368, 525, 562}, {445, 540, 448, 451, 537}, {530, 569, 533, 525, 566},
    {572, 575, 575, 375, 572}, {670, 564, 673, 445, 561}, {740, 535, 743, 486, 532},
};
// x is the middle of the text, not its left edge. Entries with the same x and a y 15 apart read as
// one label of several lines, such as 290, 305 and 320 at x 131.
struct Label
{
    std::uint16_t id;
    int x, y;
};
constexpr Label kLabels640[] = {
    {4207, 55, 360},  {4208, 131, 290}, {4209, 131, 305}, {4210, 131, 320}, {4212, 182, 385}, {4213, 182, 400},
    {4214, 231, 360}, {4215, 288, 385}, {4216, 288, 400}, {4217, 354, 275}, {4218, 354, 290}, {4219, 354, 305},
    {4220, 354, 320}, {4221, 449, 400}, {4211, 507, 290}, {4209, 507, 305}, {4210, 507, 320}, {4222, 586, 360},
};
constexpr Label kLabels800[] = {
    {4207, 59, 481},  {4208, 134, 410}, {4209, 134, 425}, {4210, 134, 440}, {3986, 222, 375},
    {4212, 264, 506}, {4213, 264, 521}, {4214, 314, 481}, {4215, 369, 505}, {4216, 369, 520},
    {4217, 449, 401}, {4218, 449, 416}, {4219, 449, 431}, {4220, 449, 446}, {4221, 534, 520},
    {3987, 572, 375}, {4211, 674, 410}, {4209, 674, 425}, {4210, 674, 440}, {4222, 744, 481},
};
// One line of the list at the upper left; entry i is drawn beside yellow bullet i, so the order
// here is the order on screen.
struct Hint
{
    std::uint16_t id;
    int command; // -1: no key
};
constexpr Hint kHints[8] = {{4199, 34}, {4200, 37}, {4201, 36}, {4202, 7},
                            {4203, -1}, {4204, -1}, {4205, -1}, {4206, 6}};

struct State
{
    CelFile* border = nullptr;
    CelFile* white = nullptr;
    CelFile* yellow = nullptr;
    CelFile* levelButton = nullptr;
    CelFile* levelSocket = nullptr;
    bool closePressed = false, openedMini = false;
    bool hintPressed = false, hintHidden = false;
    // Set once the preference has been read, so that the registry isn't read at every draw;
    // HelpFreeArt clears it.
    bool prefRead = false;
    DWORD seen = 0;
};
State sHelp;

// Chooses between two fixed layouts. A screen wider than 800 still gets the 800 coordinates,
// unscaled.
bool sBig() { return UiGetScreenWidth() >= 800; }
bool sOpen(std::uint32_t id) { return GetPanelStateFast(id) != 0; }

// Takes the pointer by reference and nulls it, because the loaders test for null to decide whether
// to load again.
void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}
// Missing art or a frame beyond the cel's count draws nothing, so callers needn't check their
// loads.
void sCel(CelFile* cel, std::uint32_t frame, int x, int y)
{
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}
// The width is measured in the current font, so the font must be set before the call. A missing
// string is skipped.
void sCentred(const UChar* text, int x, int y)
{
    if (text)
        VrWinFontDrawText(text, x - VrWinFontGetTextWidth(text) / 2, y, 0, 0);
}
// If both sources fail the position stays -1, -1, which is outside the hint's hit box.
void sCursor(int* x, int* y)
{
    *x = -1, *y = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(x, y);
    else
    {
        POINT p{0, 0};
        if (GetCursorPos(&p))
            *x = p.x, *y = p.y;
    }
}
void sHandled(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
}
// The cast to 16 bits keeps the sign: a low word of 0xFFFF is -1, not 65535.
int sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
int sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

// The edges are inclusive, so the box is 33 pixels each way. HelpDraw places the button by this
// box's left and bottom edges (y 56); change both together.
bool sOnClose(int x, int y)
{
    const int left = sBig() ? 685 : 525;
    return x >= left && x <= left + 32 && y >= 24 && y <= 56;
}
// The flag is cleared first, so a second call does nothing. That matters because the click and
// close handlers call this as well as HelpOnPanelClose.
void sCloseMiniIfOurs()
{
    if (sHelp.openedMini)
    {
        sHelp.openedMini = false;
        SetPanelState(PANEL_MINI, PANEL_CLOSE, 0);
    }
}
bool sHintHidden()
{
    return sOpen(PANEL_SKILL_TREE) || sOpen(PANEL_SKILL_CHOICE) || sOpen(PANEL_INVENTORY) || sOpen(PANEL_STORE) ||
           sOpen(PANEL_TRADE) || sOpen(PANEL_STASH);
}
} // namespace

// An unbound command still expands the format, with an empty key. out is written before anything
// is checked, so it needs room for at least one character.
void HelpFormatKeyHint(UChar* out, std::size_t size, std::uint16_t format, std::uint32_t command)
{
    out[0] = 0;
    const UChar* f = UiString(format);
    if (!f)
        return;
    UChar key[31] = {};
    if (CmdTblIsBound(command, 1))
        if (const UChar* name = CmdTblGetKeyName(command, 1))
            UnicodeCopy(key, name, 31);
    UnicodeWordWrap(size, out, f, key);
}

void HelpHintText(UChar* out, std::size_t size)
{
    out[0] = 0;
    if (const UChar* s = UiString(4177))
        UnicodeCopy(out, s, size);
    const UChar* format = UiString(4178);
    // Slot 1 comes before slot 0, and each bound slot appends its own expansion of the format, so
    // two bound keys give two parts.
    for (std::uint32_t slot : {1u, 0u})
    {
        if (!format || CmdTblGetBoundKey(kHelpCommand, slot) >= KEY_NONE)
            continue;
        UChar key[31] = {};
        if (const UChar* text = CmdTblGetKeyText(kHelpCommand, slot))
            UnicodeCopy(key, text, 31);
        UChar part[120] = {};
        UnicodeWordWrap(120, part, format, key);
        UnicodeAppend(out, part, size);
    }
}

void HelpLoadArt()
{
    if (!sHelp.white)
        sHelp.white = UiArtPath("Menu\\helpwhitebullet");
    if (!sHelp.yellow)
        sHelp.yellow = UiArtPath("Menu\\helpyellowbullet");
}

// Can be called repeatedly, since sFree nulls each pointer. It also forgets the pressed flags and
// the cached preference, so the next hint draw reads the registry again.
void HelpFreeArt()
{
    for (CelFile** cel : {&sHelp.border, &sHelp.white, &sHelp.yellow, &sHelp.levelButton, &sHelp.levelSocket})
        sFree(*cel);
    sHelp.closePressed = sHelp.hintPressed = false;
    sHelp.openedMini = false;
    sHelp.prefRead = false;
}

void HelpDrawBackdrop()
{
    // HelpDraw doesn't load the bullets itself; without this call they would simply be absent from
    // the overlay.
    HelpLoadArt();
    VrGfxFillRect(0, 0, UiGetScreenWidth(), UiGetScreenHeight() - 49, 0, 1);
}

void HelpDraw()
{
    // Tested at every draw, so a mini panel closed under the overlay is opened again. One that was
    // open beforehand leaves openedMini alone and so stays open afterwards.
    if (!sOpen(PANEL_MINI))
    {
        SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
        sHelp.openedMini = sOpen(PANEL_MINI);
    }
    const bool big = sBig();
    const int h = UiGetScreenHeight();
    // The border is loaded at every draw: the resolution can change between two.
    sFree(sHelp.border);
    sHelp.border = UiArtPath(big ? "Menu\\800helpborder" : "Menu\\helpborder");
    if (big)
    {
        const int at[7][2] = {{0, 256}, {0, 512}, {66, 20}, {322, 20}, {535, 256}, {780, 256}, {780, 512}};
        for (std::uint32_t f = 0; f < 7; ++f)
            sCel(sHelp.border, f, at[f][0], at[f][1]);
    }
    else
    {
        // The lower row hangs from the screen's bottom edge: at a height of 480 it is drawn at y
        // 432.
        const int at[8][2] = {{0, 256},   {256, 256}, {0, h - 48},   {256, h - 48},
                              {320, 256}, {576, 256}, {320, h - 48}, {576, h - 48}};
        for (std::uint32_t f = 0; f < 8; ++f)
            sCel(sHelp.border, f, at[f][0], at[f][1]);
    }
    // Setting bit 0 on 10 gives frame 11 while pressed and frame 10 otherwise.
    sCel(UiGetBuySellButtonCel(), (sHelp.closePressed ? 1u : 0u) | 10u, big ? 685 : 525, 56);
    for (int i = 0; i < 8; ++i)
        sCel(sHelp.yellow, 0, 104, 73 + 20 * i);
    auto callOuts = [](const CallOut* c, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            sCel(sHelp.white, 0, c[i].bx, c[i].by);
            VrGfxDrawLine(c[i].lx, c[i].y1, c[i].lx, c[i].y2, 255, 255);
            VrGfxDrawLine(c[i].lx + 1, c[i].y1, c[i].lx + 1, c[i].y2, 255, 255);
        }
    };
    if (big)
        callOuts(kCallOuts800, std::size(kCallOuts800));
    else
        callOuts(kCallOuts640, std::size(kCallOuts640));
    // The two captions below use the font that was current on entry; the hints and labels use
    // FONT_FORMAL12, and the old font is put back at the end.
    const int previous = VrWinFontGetCurrent();
    sCentred(UiString(4198), big ? 380 : 305, 17);
    sCentred(UiString(4144), big ? 701 : 541, 73);
    VrWinFontSetCurrent(FONT_FORMAL12);
    for (int i = 0; i < 8; ++i)
    {
        UChar text[101] = {};
        if (kHints[i].command >= 0)
            HelpFormatKeyHint(text, 101, kHints[i].id, static_cast<std::uint32_t>(kHints[i].command));
        else if (const UChar* s = UiString(kHints[i].id))
            UnicodeCopy(text, s, 101);
        if (text[0])
            VrWinFontDrawText(text, 117, 78 + 20 * i, 0, 0);
    }
    const Label* labels = big ? kLabels800 : kLabels640;
    const std::size_t count = big ? std::size(kLabels800) : std::size(kLabels640);
    for (std::size_t i = 0; i < count; ++i)
        sCentred(UiString(labels[i].id), labels[i].x, labels[i].y);
    VrWinFontSetCurrent(previous);
}

void HelpOnMouseDown(ZMsgParams* p)
{
    if (sOnClose(sX(p), sY(p)))
        sHelp.closePressed = true;
    else
        GameReleaseMouseButtons();
    sHandled(p);
}

// Closes the screen only if both the press and the release were on the button; a release elsewhere
// just drops the press.
void HelpOnMouseUp(ZMsgParams* p)
{
    if (sHelp.closePressed && sOnClose(sX(p), sY(p)))
    {
        sHelp.closePressed = false;
        SetPanelState(PANEL_HELP, PANEL_TOGGLE, 0);
        sCloseMiniIfOurs();
    }
    else
    {
        sHelp.closePressed = false;
        GameReleaseMouseButtons();
    }
    sHandled(p);
}

void HelpClose(ZMsgParams* p)
{
    SetPanelState(PANEL_HELP, PANEL_CLOSE, 0);
    sCloseMiniIfOurs();
    sHandled(p);
}

// Covers a close that didn't come from this screen's own handlers.
void HelpOnPanelClose() { sCloseMiniIfOurs(); }

bool HelpOpenedMiniPanel() { return sHelp.openedMini; }

// Edges are inclusive: at 800 by 600 the box is x 725 to 760 and y 404 to 440.
bool HelpHintHitTest()
{
    int x = 0, y = 0;
    sCursor(&x, &y);
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    return x >= w - 75 && x <= w - 40 && y >= h - 196 && y <= h - 160;
}

void HelpDrawHint()
{
    sHelp.hintHidden = sHintHidden();
    if (sHelp.hintHidden)
        return;
    if (!sHelp.prefRead)
    {
        sHelp.prefRead = true;
        // Zeroed first, so a load that stores nothing counts as not yet seen.
        sHelp.seen = 0;
        ZRegLoadValue("Morvex II", "Help Menu", 1, &sHelp.seen);
    }
    if (sHelp.seen)
    {
        SetPanelState(PANEL_HELP_HINT, PANEL_CLOSE, 0);
        return;
    }
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    UChar text[200];
    HelpHintText(text, 200);
    // Centres the text on w - 58, the middle of the hit box: x 742 on an 800-pixel screen.
    if (text[0])
        VrWinFontDrawText(text, w - VrWinFontGetTextWidth(text) / 2 - 58, h - 197, 0, 0);
    if (!sHelp.levelSocket)
        sHelp.levelSocket = UiArtPath("Panel\\Levelsocket");
    if (!sHelp.levelButton)
        sHelp.levelButton = UiArtPath("Panel\\Level");
    // The socket goes first because the button is drawn over it.
    sCel(sHelp.levelSocket, 0, w - 75, h - 160);
    sCel(sHelp.levelButton, sHelp.hintPressed ? 1 : 0, w - 72, h - 164);
}

// A press that misses, or comes while the hint is hidden, is left unhandled for others to take.
void HelpHintOnMouseDown(ZMsgParams* p)
{
    if (sHintHidden() || !HelpHintHitTest())
        return;
    sHelp.hintPressed = true;
    sHandled(p);
}

void HelpHintOnMouseUp(ZMsgParams* p)
{
    if (sHintHidden() || !HelpHintHitTest())
        return;
    const bool was = sHelp.hintPressed;
    sHelp.hintPressed = false;
    if (!was)
        return;
    SetPanelState(PANEL_HELP_HINT, PANEL_CLOSE, 0);
    SetPanelState(PANEL_HELP, PANEL_TOGGLE, 0);
    // The choice is stored for later runs, and the cached copy is set too so that this run agrees
    // without another read.
    ZRegSaveValue("Morvex II", "Help Menu", 1, 1);
    sHelp.seen = 1;
    sHelp.prefRead = true;
    sHandled(p);
}

namespace
{
void sStop() { HelpFreeArt(); }
} // namespace

void HelpInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(nullptr, sStop, nullptr);
    parts.drawHelpBackground = HelpDrawBackdrop;
    parts.draw[PANEL_HELP] = HelpDraw;
    parts.onClose[PANEL_HELP] = HelpOnPanelClose;
    parts.draw[PANEL_HELP_HINT] = HelpDrawHint;
    // The rows are replaced only while the panel is closed; the same holds for the hint below.
    if (!GetPanelStateFast(PANEL_HELP))
    {
        PanelSetRowHandler(PANEL_HELP, 0, HelpOnMouseDown);
        PanelSetRowHandler(PANEL_HELP, 1, HelpOnMouseUp);
        PanelSetRowHandler(PANEL_HELP, 2, HelpClose);
        PanelSetRowHandler(PANEL_HELP, 3, HelpClose);
    }
    if (!GetPanelStateFast(PANEL_HELP_HINT))
    {
        PanelSetRowHandler(PANEL_HELP_HINT, 0, HelpHintOnMouseDown);
        PanelSetRowHandler(PANEL_HELP_HINT, 1, HelpHintOnMouseUp);
    }
}
