// The main window's input table and its handlers: mouse, characters, keys, Escape, the wheel
// and the clipboard commands become calls of the controls' functions along the walk (from
// the modal root when one is set). Only the keys of the table ever reach a control.
#include <algorithm>
#include <cstdint>

#include "base/window_message.h"
#include "gfx/gfx_front.h"
#include "platform/code_page.h"
#include "platform/fatal.h"
#include "platform/vid_driver.h"
#include "sound/sound_device.h"
#include "sound/sound_music.h"
#include "sound/sound_options.h"
#include "ui/ui_control_state.h"
#include "ui/ui_screenshot.h"
#include "ui/ui_window.h"

namespace
{
// Turns the main window's messages into changes of the shared gUi state and calls of the controls'
// functions. VrWinInputTable pairs each message or key with a handler, and the register functions
// pass its rows on by kind. Mouse handlers store the pointer position first, because hit tests and
// the choice of a wheel bar read it from gUi. Characters and keys go to the focused box first,
// then along the walk until a function returns nonzero.
[[noreturn]] void sFatal(int line)
{
    FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), line);
}

void sOnMouseMove(ZMsgParams* p)
{
    gUi.cursorShown = 1;
    VrGfxShowCursor(1);
    int x = static_cast<int>(p->lParam & 0xFFFF), y = static_cast<int>((p->lParam >> 16) & 0xFFFF);
    if (VrGfxUsesHardwareRenderer())
    {
        int w = 0, h = 0;
        VrGfxGetScreenSize(&w, &h);
        // The last valid pixel is w - 1 by h - 1. The system cursor is moved only when the
        // position had to be clamped, so ordinary moves cause no SetCursorPos call.
        const bool outside = x > w - 1 || y > h - 1;
        x = std::min(x, w - 1);
        y = std::min(y, h - 1);
        if (outside)
            SetCursorPos(x, y);
    }
    gUi.mouseX = x;
    gUi.mouseY = y;
}

void sOnNcMouseMove(ZMsgParams* p)
{
    gUi.cursorShown = 0;
    if (p->wParam == 2)
        VrGfxShowCursor(0);
    // The message is marked as not handled and the chain is left unbroken, unlike in the button
    // and key handlers.
    p->handled = 0;
    p->result = 0;
}

// A release goes to every control on the walk that has a mouseUp, with no hit test, so a control
// pressed earlier can drop its pressed state even if the pointer has left it. A press goes only to
// controls under the pointer and stops at the first whose function returns nonzero.
void sOnMouseButton(ZMsgParams* p)
{
    // Takes the position from this very message, so the hit tests below use the place of the click
    // and not that of the last move.
    sOnMouseMove(p);
    const UINT m = p->message;
    if (m == WM_LBUTTONUP || m == WM_RBUTTONUP)
    {
        gUi.mouseHeld = 0;
        for (UiControl* c = VrWinWalkStart(); c; c = c->next)
            if (c->mouseUp)
                VrWinCallInput(c->mouseUp, c, p);
    }
    else if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN)
    {
        gUi.mouseHeld = 1;
        for (UiControl* c = VrWinWalkStart(); c; c = c->next)
            if (VrWinControlIsHit(c, gUi.mouseX, gUi.mouseY) && c->mouseDown && VrWinCallInput(c->mouseDown, c, p))
                break;
    }
    ZMsgBreakHandlerChain(p);
}

// The focused box first (when it is on the walk), then every control's function in turn.
template <typename BoxFn, typename ControlFn>
void sToFocusThenControls(ZMsgParams* p, BoxFn box, ControlFn pick)
{
    // Keys queued behind the message that asked for a box's focus are that box's: the loop
    // would hand it over only once the queue is empty, and they would go nowhere till then.
    if (gUi.requestedFocus && gUi.requestedFocus != gUi.focus)
        VrWinApplyRequestedFocus();
    // Read only after the requested focus was applied, so the new box gets this key. A focused box
    // off the walk, for instance outside the modal root, is passed over.
    UiControl* focus = gUi.focus;
    if (focus && VrWinIsOnWalk(focus))
    {
        // The depth brackets the direct call and is lowered before the early return, so it stays
        // balanced on both paths.
        ++gUi.dispatchDepth;
        // The window field carries the control itself, cast to a handle; control functions cast it
        // back to find out which control they serve.
        p->window = reinterpret_cast<HWND>(focus);
        const int took = box(focus);
        --gUi.dispatchDepth;
        if (took)
            return;
    }
    // Reached when there is no usable focus or the box returned 0. The first control function to
    // return nonzero ends the walk.
    for (UiControl* c = VrWinWalkStart(); c; c = c->next)
        if (UiInputFn fn = pick(c))
            if (VrWinCallInput(fn, c, p))
                return;
}

void sOnChar(ZMsgParams* p)
{
    // The converted character is signed, so codes above 127 turn negative: 0xE9 is -23. Going back
    // through unsigned char stores 233 in wParam and not a sign-extended value.
    const auto c = static_cast<signed char>(MacRomanToAnsiChar(static_cast<unsigned char>(p->wParam & 0xFF)));
    p->wParam = static_cast<WPARAM>(static_cast<unsigned char>(c));
    sToFocusThenControls(
        p, [&](UiControl* box) { return gUi.kinds.editBoxChar ? gUi.kinds.editBoxChar(p, box, c) : 0; },
        [](UiControl* control) { return control->character; });
    ZMsgBreakHandlerChain(p);
}

// Does not break the handler chain itself, so that sOnEscapeKey can share it and each caller
// breaks the chain once.
void sKeyDispatch(ZMsgParams* p)
{
    const int key = static_cast<int>(p->wParam);
    sToFocusThenControls(
        p, [&](UiControl* box) { return gUi.kinds.editBoxKey ? gUi.kinds.editBoxKey(p, box, key) : 0; },
        [](UiControl* control) { return control->keyDown; });
}

void sOnKeyDown(ZMsgParams* p)
{
    sKeyDispatch(p);
    ZMsgBreakHandlerChain(p);
}

void sOnEscapeKey(ZMsgParams* p)
{
    // The Escape button is activated only while it is on the walk, so one outside a modal root
    // stays quiet. In all other cases Escape is dispatched like an ordinary key.
    UiControl* button = gUi.escapeButton;
    if (button && VrWinIsOnWalk(button) && gUi.kinds.buttonActivate)
    {
        p->window = reinterpret_cast<HWND>(button);
        ++gUi.dispatchDepth;
        gUi.kinds.buttonActivate(p, button);
        --gUi.dispatchDepth;
    }
    else
        sKeyDispatch(p);
    ZMsgBreakHandlerChain(p);
}

// Keeps the flag that sOnMusicToggleKey tests; sOnControlKeyUp clears it, so the two must stay
// registered together.
void sOnControlKeyDown(ZMsgParams* p)
{
    gUi.controlHeld = 1;
    ZMsgBreakHandlerChain(p);
}

void sOnControlKeyUp(ZMsgParams* p)
{
    gUi.controlHeld = 0;
    ZMsgBreakHandlerChain(p);
}

void sOnMusicToggleKey(ZMsgParams* p)
{
    // Without Control, or without sound, the message is left as it came and is not marked as
    // handled.
    if (!gUi.controlHeld || !VrSoundIsInitialized())
        return;
    if (VrSoundGetOptionsMusic())
    {
        VrSoundMusicFadeOut();
        VrSoundSetOptionsMusic(0);
    }
    else
    {
        VrSoundMusicSetEnabled(1);
        VrSoundSetOptionsMusic(1);
    }
    p->handled = 1;
    p->result = 0;
}

void sOnActivateApp(ZMsgParams* p)
{
    gUi.active = p->wParam != 0;
    gUi.cursorShown = static_cast<int>(p->wParam);
    if (gUi.activateHandler)
        gUi.activateHandler(static_cast<int>(p->wParam));
    // Applied on gaining as well as on losing activation, since wParam is not tested here.
    if (VrGfxIsCutscenePlaying())
        VrGfxApplyWindowMode();
}

// Registered for 0x112 but leaves the message untouched and the chain unbroken.
void sOnSysCommand(ZMsgParams*) {}

// Bound to key-up in the table, because Windows does not deliver an ordinary key-down message for
// Print Screen.
void sOnPrintScreenKey(ZMsgParams* p)
{
    VrWinScreenshotToFile(nullptr);
    p->handled = 1;
    p->result = 0;
}

void sOnMouseWheel(ZMsgParams* p)
{
    const int notches = VrWinWheelNotches(p->wParam);
    // The chosen bar is asked first. If its function returns 0, as VrWinScrollBarOnWheel does in
    // all its cases, the buttons are offered the notches too, up to the first that takes them.
    if (UiControl* bar = VrWinChooseWheelBar())
        if (gUi.kinds.scrollBarWheel && gUi.kinds.scrollBarWheel(p, bar, notches))
        {
            ZMsgBreakHandlerChain(p);
            return;
        }
    if (gUi.kinds.buttonWheel)
        for (UiControl* c = VrWinWalkStart(); c; c = c->next)
            if (c->kind == UI_KIND_BUTTON && gUi.kinds.buttonWheel(p, c, notches))
                break;
    ZMsgBreakHandlerChain(p);
}

// Maps the clipboard messages to the control characters a keyboard would send, where a letter's
// code less 64 gives the value: X is 88, so cut is 24. The edit box thus needs only its character
// function for both routes.
void sOnClipboardCommand(ZMsgParams* p)
{
    UiControl* focus = gUi.focus;
    if (focus && VrWinIsOnWalk(focus) && gUi.kinds.editBoxChar)
    {
        signed char c = 0;
        bool deleteOnly = false;
        switch (p->message)
        {
        case 0x300:
            c = 24;
            break;
        case 0x301:
            c = 3;
            break;
        case 0x302:
            c = 22;
            break;
        case 0x3A6:
            c = 1;
            break;
        // Clear reuses the cut character, with the delete-only switch telling the box apart from a
        // real cut.
        case 0x303:
            c = 24;
            deleteOnly = true;
            break;
        default:
            break;
        }
        if (c)
        {
            if (deleteOnly && gUi.kinds.editBoxSetDeleteOnly)
                gUi.kinds.editBoxSetDeleteOnly(focus, 1);
            p->window = reinterpret_cast<HWND>(focus);
            ++gUi.dispatchDepth;
            gUi.kinds.editBoxChar(p, focus, c);
            --gUi.dispatchDepth;
            // The switch is on only for this one call; left on, it would also apply to the next
            // real cut.
            if (deleteOnly && gUi.kinds.editBoxSetDeleteOnly)
                gUi.kinds.editBoxSetDeleteOnly(focus, 0);
        }
    }
    ZMsgBreakHandlerChain(p);
}

// These values are both the kind column of the table and the cases of the two switches below, so
// they must change together.
constexpr int kMessage = 0, kCommand = 1, kKeyUp = 2, kKeyDown = 3;
} // namespace

// The array size is fixed by UI_INPUT_ROWS. Too many rows fail to compile, but a missing one would
// leave a zeroed row at the end: kind 0, id 0 and a null handler.
const InputHandlerRow VrWinInputTable[UI_INPUT_ROWS] = {
    {kMessage, 0x200, sOnMouseMove},        // 1
    {kMessage, 0xA0, sOnNcMouseMove},       // 2
    {kMessage, 0x201, sOnMouseButton},      // 3
    {kMessage, 0x202, sOnMouseButton},      // 4
    {kMessage, 0x204, sOnMouseButton},      // 5
    {kMessage, 0x205, sOnMouseButton},      // 6
    {kMessage, 0x102, sOnChar},             // 7
    {kKeyDown, 0x08, sOnKeyDown},           // 8 backspace
    {kKeyDown, 0x25, sOnKeyDown},           // 9 left
    {kKeyDown, 0x27, sOnKeyDown},           // 10 right
    {kKeyDown, 0x24, sOnKeyDown},           // 11 home
    {kKeyDown, 0x23, sOnKeyDown},           // 12 end
    {kKeyDown, 0x2E, sOnKeyDown},           // 13 delete
    {kKeyDown, 0x26, sOnKeyDown},           // 14 up
    {kKeyDown, 0x28, sOnKeyDown},           // 15 down
    {kKeyDown, 0x21, sOnKeyDown},           // 16 page up
    {kKeyDown, 0x22, sOnKeyDown},           // 17 page down
    {kKeyDown, 0x0D, sOnKeyDown},           // 18 return
    {kKeyDown, 0x52, sOnKeyDown},           // 19 R
    {kKeyDown, 0x4E, sOnKeyDown},           // 20 N
    {kKeyDown, 0x48, sOnKeyDown},           // 21 H
    {kKeyDown, 0x1B, sOnEscapeKey},         // 22 escape
    {kKeyDown, 0x09, sOnKeyDown},           // 23 tab
    {kKeyDown, 0x20, sOnKeyDown},           // 24 space
    {kKeyDown, 0x11, sOnControlKeyDown},    // 25 control
    {kKeyDown, 0x70, sOnKeyDown},           // 26 F1
    {kKeyDown, 0x4D, sOnMusicToggleKey},    // 27 M
    {kMessage, 0x1C, sOnActivateApp},       // 28
    {kMessage, 0x112, sOnSysCommand},       // 29
    {kKeyUp, 0x2C, sOnPrintScreenKey},      // 30 print screen
    {kKeyUp, 0x11, sOnControlKeyUp},        // 31 control
    {kMessage, 0x20A, sOnMouseWheel},       // 32
    {kMessage, 0x300, sOnClipboardCommand}, // 33 cut
    {kMessage, 0x301, sOnClipboardCommand}, // 34 copy
    {kMessage, 0x302, sOnClipboardCommand}, // 35 paste
    {kMessage, 0x303, sOnClipboardCommand}, // 36 clear
    {kMessage, 0x3A6, sOnClipboardCommand}, // 37 select all
};

int VrWinWheelNotches(WPARAM wParam)
{
    // The upper word is a signed distance. 0xFF880000 read as a signed 32-bit value and shifted
    // down gives -120. The division truncates towards zero, so less than one full notch either way
    // counts as 0.
    const auto delta = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)) >> 16;
    return delta / UI_WHEEL_NOTCH;
}

// Picks the bar the wheel should move, or null if none can scroll. Bars level with the pointer and
// not to the left of it come first, so a bar at the right edge of a text serves a pointer over
// that text. Otherwise the nearest bar wins.
UiControl* VrWinChooseWheelBar()
{
    UiControl* best = nullptr;
    int bestDx = 0, bestDy = 0;
    bool bestInReach = false;
    for (UiControl* c = VrWinWalkStart(); c; c = c->next)
    {
        if (c->kind != UI_KIND_SCROLL_BAR || !(c->state & UI_STATE_VISIBLE) || !(c->state & UI_STATE_ENABLED))
            continue;
        // A bar with a maximum of 0 has nothing to scroll. Without the service no bar qualifies
        // and the result is null.
        if (!gUi.kinds.scrollBarMaximum || gUi.kinds.scrollBarMaximum(c) <= 0)
            continue;
        const int mx = gUi.mouseX, my = gUi.mouseY;
        // Signed distance to the bar, 0 within its width. For x 200 and width 10, a pointer at 150
        // gives -50, at 205 gives 0 and at 215 gives 5.
        const int dx = mx < c->x ? mx - c->x : mx > c->x + c->width ? mx - (c->x + c->width) : 0;
        // A control's y is its bottom edge, so it spans from y - height to y.
        const int dy = my < c->y - c->height ? my - (c->y - c->height) : my > c->y ? my - c->y : 0;
        const bool inReach = dy == 0 && dx <= 0;
        bool take = !best;
        if (best)
        {
            // A bar in reach beats one that is not, and never the reverse. Between two in reach
            // the distance closer to 0 wins: -50 beats -200. Equal distances go to the later bar
            // on the walk, here and in the squared comparison.
            if (inReach && !bestInReach)
                take = true;
            else if (inReach && bestInReach)
                take = bestDx <= dx;
            else if (!inReach && !bestInReach)
                take = bestDx * bestDx + bestDy * bestDy >= dx * dx + dy * dy;
        }
        if (take)
        {
            best = c;
            bestDx = dx;
            bestDy = dy;
            bestInReach = inReach;
        }
    }
    return best;
}

void VrWinRegisterInputHandler(HWND window, int kind, UINT id, ZMsgHandler handler)
{
    if (!window)
        sFatal(__LINE__);
    switch (kind)
    {
    case kMessage:
        // Keys and commands have kinds of their own, so registering their raw messages here is
        // treated as a fatal programming error.
        if (id == WM_KEYDOWN || id == WM_KEYUP || id == WM_COMMAND)
            sFatal(__LINE__);
        ZMsgRegisterMessage(window, id, handler);
        break;
    case kCommand:
        ZMsgRegisterCommand(window, id, handler);
        break;
    case kKeyUp:
        ZMsgRegisterKeyUp(window, id, handler);
        break;
    case kKeyDown:
        ZMsgRegisterKeyDown(window, id, handler);
        break;
    default:
        break;
    }
}

// Needs the same kind, id and handler that were registered; an unknown kind is ignored, as in
// registration.
void VrWinUnregisterInputHandler(HWND window, int kind, UINT id, ZMsgHandler handler)
{
    if (!window)
        sFatal(__LINE__);
    switch (kind)
    {
    case kMessage:
        ZMsgUnregisterMessage(window, id, handler);
        break;
    case kCommand:
        ZMsgUnregisterCommand(window, id, handler);
        break;
    case kKeyUp:
        ZMsgUnregisterKeyUp(window, id, handler);
        break;
    case kKeyDown:
        ZMsgUnregisterKeyDown(window, id, handler);
        break;
    default:
        break;
    }
}

void VrWinRegisterInputTable(HWND window, const InputHandlerRow* rows, int count)
{
    if (!window)
        sFatal(__LINE__);
    for (int i = 0; i < count; ++i)
        VrWinRegisterInputHandler(window, rows[i].kind, rows[i].id, rows[i].handler);
}

// Must be given the same rows as VrWinRegisterInputTable, since each row is undone by its own
// kind, id and handler.
void VrWinUnregisterInputTable(HWND window, const InputHandlerRow* rows, int count)
{
    if (!window)
        sFatal(__LINE__);
    for (int i = 0; i < count; ++i)
        VrWinUnregisterInputHandler(window, rows[i].kind, rows[i].id, rows[i].handler);
}
