// Buttons, images (tiled with click areas, and framed from nine pieces), the animated image,
// the progress bar and the timer. A button fires once a click: the flash of a key
// activation ends with the button shown released, so a later release elsewhere fires nothing.
#include <algorithm>
#include <cstring>

#include "gfx/gfx_front.h"
#include "lang/string_table.h"
#include "platform/clock.h"
#include "sound/sound_device.h"
#include "ui/ui_control_state.h"
#include "ui/ui_controls.h"
#include "ui/ui_controls_internal.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"

namespace
{
// Builds the clickable, animated and timed controls as records that start with a UiControl header,
// whose function pointers are set here to the static handlers. Mouse and key handlers change the
// state and reach the owner through UiCallBack. Drawing is not passive: a button's draw decides
// whether a held press still counts and runs down its flash, and an animation's draw moves its
// state and picks the next frame. Mouse tests read the position from the shared gUi and take a
// control's y as its bottom edge. UiInstallButtons registers the makers and destroyers, so it has
// to run before descriptors can build these controls.
constexpr int kTile = 256;

UiButton* sButton(UiControl* c, int line) { return UiAs<UiButton>(c, UI_KIND_BUTTON, line); }
// The window field of these messages carries a UiControl pointer dressed as an HWND, so it must
// not be handed to Win32 calls.
UiControl* sOf(ZMsgParams* p) { return reinterpret_cast<UiControl*>(p->window); }

// Half-open on both axes, with y as the bottom edge: a control at y 100 with height 20 covers
// mouse rows 80 to 99.
bool sMouseInside(const UiControl* c)
{
    return c->x <= gUi.mouseX && gUi.mouseX < c->x + c->width && c->y - c->height <= gUi.mouseY &&
           gUi.mouseY < c->y;
}

// Tiles of 256 x 256: rows from the top, every row but the last with its bottom a tile lower.
template <typename FrameOf>
void sDrawTiles(const UiControl* c, int drawMode, FrameOf frameOf)
{
    // Both counts round up, so 640 x 480 gives 3 columns and 2 rows.
    const int rows = (c->height + kTile - 1) / kTile, cols = (c->width + kTile - 1) / kTile;
    for (int r = 0; r < rows; ++r)
    {
        // With y 480 and height 480, row 0 has its bottom at 257 and the last row has it at 480,
        // the control's own bottom edge.
        const int bottom = r + 1 < rows ? c->y - c->height + 1 + kTile * (r + 1) : c->y;
        for (int col = 0; col < cols; ++col)
            UiDrawCel(c->cel, frameOf(r, col, cols), c->x + kTile * col, bottom, drawMode);
    }
}

// Centres one or two lines of text over the face. The font and the small vertical correction are
// chosen from the button's height alone, and the pressed look moves the text two pixels left and
// two down.
void sDrawLabel(UiButton* b, bool pressedLook)
{
    UiControl* c = &b->header;
    const bool two = (b->flags & BUTTON_TWO_LINES) != 0;
    const UChar* second =
        two && b->secondLabel ? StringTableGet(static_cast<std::uint16_t>(b->secondLabel)) : nullptr;
    // An empty first line alone does not end the drawing, since a two-line button may carry just
    // its second text.
    if (!b->label[0] && !second)
        return;
    const int h = c->height;
    VrWinFontSetCurrent(h < 35 ? 10 : 9);
    const int adjust = h < 21 ? 1 : h == 32 ? 3 : h < 35 ? 2 : 4;
    const int fh = VrWinFontGetHeight();
    const int shift = pressedLook ? 2 : 0;
    auto line = [&](const UChar* text, int bottom)
    {
        const int tw = VrWinFontGetTextWidth(text);
        // A text wider than the button starts at its left edge, because the centring margin is
        // held at zero or more.
        VrWinFontDrawTextMode(text, c->x + std::max((c->width - tw) / 2, 0) - shift, bottom + shift, 0, 0, 5);
    };
    if (two)
    {
        // The space left over is split in thirds: with height 35 and font height 14, a third is 7,
        // so the lines end at y - 10 and y - 3 after the adjustment of 4.
        line(b->label, c->y - 2 * ((h - fh) / 3) + adjust);
        if (second)
            line(second, c->y - (h - fh) / 3 + adjust);
    }
    else
        line(b->label, c->y - (h - fh) / 2 + adjust);
    // The current font is shared by the text calls, so it is set to 1 again rather than left at
    // the label's font.
    VrWinFontSetCurrent(1);
}

// Starts a press. A plain button only records it here and fires in sButtonMouseUp, while
// fire-on-press and toggle buttons fire here and ignore the release. A hidden button returns 0,
// which sButtonKey passes on as an unhandled key.
int sButtonMouseDown(ZMsgParams* p)
{
    UiButton* b = sButton(sOf(p), __LINE__);
    if (!UiShown(&b->header))
        return 0;
    if (b->flags & BUTTON_TOGGLE)
        b->pressed = b->shownPressed = !(b->pressed && b->shownPressed);
    else if (b->pressed && b->shownPressed)
        return 1;
    else
        b->pressed = b->shownPressed = 1;
    if (!(b->flags & BUTTON_SILENT))
        VrSoundFastPlay(BUTTON_CLICK_SOUND);
    if (b->flags & (BUTTON_FIRE_ON_PRESS | BUTTON_TOGGLE))
        UiCallBack(reinterpret_cast<UiInputFn>(b->header.action), &b->header, p);
    return 1;
}

// Ends a press and fires a plain button if shownPressed is still set. That field comes from the
// press or from the last draw, not from a mouse test made here.
int sButtonMouseUp(ZMsgParams* p)
{
    UiButton* b = sButton(sOf(p), __LINE__);
    UiControl* c = &b->header;
    int result = 0;
    // The busy mark spans the callback and is cleared through c afterwards, so the control's
    // memory must still exist when the callback returns.
    c->state |= UI_STATE_BUSY;
    if (UiShown(c) && !(b->flags & (BUTTON_FIRE_ON_PRESS | BUTTON_TOGGLE)))
    {
        b->pressed = 0;
        if (b->shownPressed)
        {
            // Cleared before the callback, so VrWinButtonIsPressed already answers no inside it
            // and a nested release cannot fire a second time.
            b->shownPressed = 0;
            result = UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
        }
        b->shownPressed = 0;
    }
    c->state &= ~UI_STATE_BUSY;
    return result;
}

// Plays a whole click at once. No draw comes between the press and the release, so the mouse
// position cannot cancel it and a plain button fires wherever the mouse is. The press handler
// finds its button through p->window, so p must name this same button.
void sActivate(UiButton* b, ZMsgParams* p)
{
    UiControl* c = &b->header;
    if (!c->mouseDown)
        return;
    // The press is over before anything is drawn, so flash keeps the pressed look alive for the
    // next two draws.
    b->flash = 1;
    c->mouseDown(p);
    ZMsgParams up{};
    up.window = reinterpret_cast<HWND>(c);
    up.message = WM_LBUTTONUP;
    c->mouseUp(&up);
}

// Clicks the button when its hotkey arrives. One keystroke can bring both a key-down and a
// WM_CHAR, and for Enter both carry 13, so WM_CHAR is refused to keep it to one click.
int sButtonKey(ZMsgParams* p)
{
    UiButton* b = sButton(sOf(p), __LINE__);
    if (p->message == WM_CHAR || p->wParam != b->hotkey)
        return 0;
    UiControl* c = &b->header;
    b->flash = 1;
    const int r = c->mouseDown(p);
    ZMsgParams up{};
    up.window = reinterpret_cast<HWND>(c);
    up.message = WM_LBUTTONUP;
    c->mouseUp(&up);
    return r;
}

// The message is dropped here, and the button's action then receives null parameters from
// VrWinButtonOnWheel.
int sServiceWheel(ZMsgParams*, UiControl* button, int notches)
{
    return VrWinButtonOnWheel(sButton(button, __LINE__), notches);
}
void sServiceActivate(ZMsgParams* p, UiControl* button) { sActivate(sButton(button, __LINE__), p); }

// --- Images ------------------------------------------------------------------------------------
UiImage* sImage(UiControl* c, int line) { return UiAs<UiImage>(c, UI_KIND_IMAGE, line); }

int sImageDraw(UiControl* c)
{
    UiImage* im = sImage(c, __LINE__);
    if (!UiShown(c))
        return 0;
    if (c->cel)
        sDrawTiles(c, static_cast<int>(im->drawMode),
                   [&](int r, int col, int cols)
                   { return im->firstFrame + static_cast<std::uint32_t>(r * cols + col); });
    return 1;
}

// Stretches one 256 x 256 picture into a frame of any size: corners keep their size, while edges
// and centre are repeated and cut at the far end. With x 100, width 300 and borderX 16, the column
// edges fall at 100, 116, 384 and 400.
int sImageDrawFramed(UiControl* c)
{
    UiImage* im = sImage(c, __LINE__);
    if (!c->cel)
        return 0;
    const int A = im->borderX, B = im->borderY;
    const int sx[4] = {0, A, kTile - A, kTile}, sy[4] = {0, B, kTile - B, kTile};
    const int dx[4] = {c->x, c->x + A, c->x + c->width - A, c->x + c->width};
    const int dy[4] = {c->y - c->height, c->y - c->height + B, c->y - B, c->y};
    DrawRequest req{};
    req.celFile = c->cel;
    req.frame = 0;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
        {
            const int sw = sx[k + 1] - sx[k], sh = sy[r + 1] - sy[r];
            // An empty piece has to be skipped, not just for speed: with a border of 128 the
            // middle is 0 wide and the loops below would never advance.
            if (sw <= 0 || sh <= 0 || dx[k + 1] <= dx[k] || dy[r + 1] <= dy[r])
                continue;
            for (int top = dy[r]; top < dy[r + 1]; top += sh)
                for (int left = dx[k]; left < dx[k + 1]; left += sw)
                {
                    // The picture placed so that its source piece lands at (left, top), cut to the piece.
                    GfxCropRect crop{left, std::min(left + sw, dx[k + 1]), top, std::min(top + sh, dy[r + 1])};
                    // The whole picture is placed by its bottom left corner, hence the added tile
                    // height. In a middle column of 116 to 384 with 224-wide pieces, the second
                    // copy starts at 340, so the picture goes to 324 and the crop ends at 384.
                    VrGfxDrawImageCropped(&req, left - sx[k], top - sy[r] + kTile, &crop, 5);
                }
        }
    return 1;
}

// Areas are measured from the image's top left corner, each with y as its bottom: y 50 and height
// 20 take rows 30 to 49. The first match wins, and a click outside them all goes to the image's
// own action.
int sImageMouseDown(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiImage* im = sImage(c, __LINE__);
    if (!UiShown(c))
        return 0;
    const int px = gUi.mouseX - c->x, py = gUi.mouseY - (c->y - c->height);
    if (im->areas)
        for (const UiClickArea* a = im->areas; a->callback; ++a)
            if (a->x <= px && px < a->x + a->width && a->y - a->height <= py && py < a->y)
                return UiCallBack(a->callback, c, p);
    return UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
}

// --- Animated image -----------------------------------------------------------------------------
UiAnimImage* sAnim(UiControl* c, int line) { return UiAs<UiAnimImage>(c, UI_KIND_IMAGE, line); }

// A state holds the address of a cel pointer, read afresh on each call, so the cel may be loaded
// or replaced after the table is built. The result is null when either level is null.
CelFile* sStateCel(const UiAnimImage* a)
{
    if (!a->states)
        return a->header.cel;
    const UiAnimState& s = a->states[std::clamp(a->state, 0, 4)];
    return s.cel ? *s.cel : nullptr;
}

// Frame and start time are reset together because sAnimDraw computes the frame from the time since
// start; resetting the frame alone would last for one draw.
void sRestart(UiAnimImage* a, int state)
{
    a->state = state;
    a->frame = 0;
    a->start = GetTickCount();
}

// Tests the rectangle of the cel frame with its offsets, not the control's width and height. The
// request does not take a->frame, so the area does not follow the running animation.
int sAnimHitTest(UiControl* c)
{
    UiAnimImage* a = sAnim(c, __LINE__);
    CelFile* cel = sStateCel(a);
    if (!cel)
        return 0;
    DrawRequest req{};
    req.celFile = cel;
    const CelFrame* f = CelCmpGetFrame(&req);
    if (!f)
        return 0;
    const int left = c->x + CelCmpGetFrameOffsetX(f), bottom = c->y + CelCmpGetFrameOffsetY(f);
    const int w = static_cast<int>(CelCmpGetFrameWidth(f)), h = static_cast<int>(CelCmpGetFrameHeight(f));
    return left <= gUi.mouseX && gUi.mouseX < left + w && bottom - h <= gUi.mouseY && gUi.mouseY < bottom;
}

// Runs in a fixed order: follow the mouse between idle and over, finish a press or release
// animation, draw, then work out the frame for the next draw. Idle and over change without a
// restart, so the frame count carries on between them.
int sAnimDraw(UiControl* c)
{
    UiAnimImage* a = sAnim(c, __LINE__);
    if (!a->states && !c->cel)
        return 0;
    if (a->states && (a->state == ANIM_IDLE || a->state == ANIM_OVER))
    {
        const int now = sAnimHitTest(c) ? ANIM_OVER : ANIM_IDLE;
        if (now != a->state)
        {
            a->state = now;
            if (a->onStateChange)
            {
                ZMsgParams p{};
                p.lParam = now;
                UiCallBack(a->onStateChange, c, &p);
            }
        }
    }
    // Counted after the hover step, as the state and with it the cel may just have changed.
    CelFile* cel = sStateCel(a);
    const int n = cel ? static_cast<int>(CelCmpGetFramesPerDirection(cel)) : 1;
    // Pressing and releasing end once the second last frame has been drawn: with 10 frames,
    // reaching frame 8 switches state on the next draw. With a missing cel or a single frame the
    // limit is -1, so the switch comes at once and the state cannot get stuck.
    if (a->state == ANIM_PRESSING && a->frame >= n - 2)
        sRestart(a, ANIM_PRESSED);
    else if (a->state == ANIM_RELEASING && a->frame >= n - 2)
        sRestart(a, ANIM_OVER);
    // A change to a cel with fewer frames can leave the frame number past its end.
    if (a->frame >= n)
        sRestart(a, a->state);
    // Fetched again because a restart above may have moved to a state with another cel.
    cel = sStateCel(a);
    if (a->states)
    {
        const UiAnimState& s = a->states[std::clamp(a->state, 0, 4)];
        UiDrawCel(cel, static_cast<std::uint32_t>(a->frame), c->x, c->y, a->drawMode);
        if (s.overlay && *s.overlay)
            UiDrawCel(*s.overlay, static_cast<std::uint32_t>(a->frame), c->x, c->y, s.overlayDrawMode);
    }
    else if (cel)
        UiDrawCel(cel, static_cast<std::uint32_t>(a->frame), c->x, c->y, a->drawMode);
    const std::uint32_t frameTime =
        a->states ? static_cast<std::uint32_t>(a->states[std::clamp(a->state, 0, 4)].frameTime) : a->frameTime;
    const int frames = cel ? static_cast<int>(CelCmpGetFramesPerDirection(cel)) : 1;
    // The test for two frames also keeps the remainder below from dividing by zero. A frame time
    // of 0 holds the picture still.
    if (frameTime && frames >= 2 && a->animating)
    {
        // Frame times count in 25ths of a second, so 2 means 80 ms. The unsigned subtraction below
        // stays right when the tick count wraps.
        const std::uint32_t period = std::max<std::uint32_t>(frameTime * 1000 / 25, 1);
        const std::uint32_t steps = (GetTickCount() - a->start) / period;
        // One-shot states stop at the last frame, while the others loop and leave the last frame
        // out: with 4 frames, step 5 shows frame 2.
        if (a->state == ANIM_PRESSING || a->state == ANIM_RELEASING)
            a->frame =
                static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(frames - 1), steps));
        else
            a->frame = static_cast<std::int32_t>(steps % static_cast<std::uint32_t>(frames - 1));
    }
    return 1;
}

// The callback runs first and its answer decides: only a nonzero result starts the pressing or
// releasing animation. The image is used after the call, so it must outlive the callback.
int sAnimMouseDown(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    UiAnimImage* a = sAnim(c, __LINE__);
    const int r = UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
    if (r && a->state == ANIM_OVER)
        sRestart(a, ANIM_PRESSING);
    else if (r && a->state == ANIM_PRESSED)
        sRestart(a, ANIM_RELEASING);
    return r;
}

// The lettered descriptor fields change meaning with each maker, so a descriptor must be filled in
// for the maker that reads it: here a is the frame time, for a button it is the hotkey, for a
// frame the side border.
UiControl* sMakeAnim(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinAnimImageCreate(d->x, d->y, d->width, d->height, cel, static_cast<int>(d->a),
                                 reinterpret_cast<UiInputFn>(d->c), reinterpret_cast<const UiAnimState*>(d->d),
                                 static_cast<int>(d->b), reinterpret_cast<UiInputFn>(d->e))
                ->header;
}

// --- Progress bar and timer ---------------------------------------------------------------------
int sProgressDraw(UiControl* c)
{
    auto* bar = UiAs<UiProgressBar>(c, UI_KIND_PROGRESS_BAR, __LINE__);
    if (!UiShown(c))
        return 0;
    const float f = std::clamp(bar->fraction, 0.0f, 1.0f);
    // The filled width is cut to whole pixels: a width of 200 at 0.999 fills 199.
    VrGfxFillRect(c->x, c->y, c->x + static_cast<int>(static_cast<float>(c->width) * f), c->y + c->height,
                  VrWinPaletteFindNearest(255, 0, 0), 5);
    return 1;
}

UiTimer* sTimer(UiControl* c, int line) { return UiAs<UiTimer>(c, UI_KIND_TIMER, line); }

// Compares whole seconds, and the count must exceed the interval: started at 1900 ms with interval
// 5, it first fires at 7000 ms. The start is not moved here, so it fires again on each later
// update until the owner acts.
int sTimerUpdate(UiControl* c)
{
    UiTimer* t = sTimer(c, __LINE__);
    if (!UiShown(c))
        return 0;
    const std::uint32_t now = GetTickCount();
    if (now / 1000 - t->start / 1000 > t->interval)
        UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, nullptr);
    return 1;
}

int sTimerUpdateRepeating(UiControl* c)
{
    UiTimer* t = sTimer(c, __LINE__);
    if (!UiShown(c))
        return 0;
    const std::uint32_t now = GetTickCount();
    // The signed difference keeps the order right across a tick wrap, as long as the two times lie
    // less than 2^31 ms apart.
    if (static_cast<std::int32_t>(now - t->due) >= 0)
    {
        // The next time is set before the callback, so the callback may change it. It counts from
        // now, so a late update is not made up for: due 1000, run at 1030 with interval 100, gives
        // 1130.
        t->due = now + t->interval;
        UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, nullptr);
    }
    return 1;
}

// The space bar (32) fires the timer's action early. The action gets the key's parameters here but
// null from the update handlers, so it must accept both.
int sTimerKey(ZMsgParams* p)
{
    UiControl* c = sOf(p);
    sTimer(c, __LINE__);
    if (p->message == WM_CHAR || p->wParam != 32)
        return 0;
    UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
    return 1;
}

int sUnlink(UiControl* c) { return VrWinControlUnlink(c); }

UiControl* sMakeButton(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinButtonCreate(d->x, d->y, d->width, d->height, cel, reinterpret_cast<UiInputFn>(d->c),
                              static_cast<int>(d->a), static_cast<int>(d->d), static_cast<std::uint32_t>(d->f),
                              static_cast<int>(d->b), reinterpret_cast<UiPaintFn>(d->e))
                ->header;
}
UiControl* sMakeImage(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinImageCreate(d->x, d->y, d->width, d->height, cel, reinterpret_cast<UiInputFn>(d->c),
                             reinterpret_cast<const UiClickArea*>(d->d), reinterpret_cast<UiInputFn>(d->e))
                ->header;
}
UiControl* sMakeFramed(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinImageCreateFramed(d->x, d->y, d->width, d->height, cel, static_cast<int>(d->a),
                                   static_cast<int>(d->b))
                ->header;
}
// A timer has no place on screen, so the descriptor's x carries the interval instead.
UiControl* sMakeTimer(const UiControlDescriptor* d, CelFile*)
{
    return &VrWinTimerCreate(d->x, reinterpret_cast<UiInputFn>(d->c))->header;
}
UiControl* sMakeProgress(const UiControlDescriptor* d, CelFile*)
{
    return &VrWinProgressBarCreate(d->x, d->y, d->width, d->height)->header;
}
} // namespace

UiButton* VrWinButtonCreate(int x, int y, int width, int height, CelFile* cel, UiInputFn onClick, int hotkey,
                            int baseFrame, std::uint32_t flags, int labelStringId, UiPaintFn paint)
{
    // The casts here and in the handlers rely on the UiControl header being the first member.
    // Fields not set below, such as flash and secondLabel, keep what VrWinControlNew gave them.
    auto* b = reinterpret_cast<UiButton*>(VrWinControlNew(sizeof(UiButton), UI_KIND_BUTTON, x, y, width, height));
    UiControl* c = &b->header;
    c->cel = cel;
    c->draw = VrWinButtonDraw;
    c->mouseDown = sButtonMouseDown;
    c->mouseUp = sButtonMouseUp;
    c->keyDown = hotkey ? sButtonKey : nullptr;
    c->action = reinterpret_cast<void*>(onClick);
    b->flags = flags;
    b->hotkey = static_cast<std::uint32_t>(hotkey);
    const std::uint32_t tiles =
        static_cast<std::uint32_t>(((height + kTile - 1) / kTile) * ((width + kTile - 1) / kTile));
    // Frames lie in blocks of one look each: a button 300 x 40 takes 2 tiles, so normal starts at
    // baseFrame, pressed 2 further on and disabled 4 further on.
    b->pressedOffset = tiles;
    b->disabledOffset = (flags & BUTTON_DISABLED_FRAMES) ? 2 * tiles : 0;
    b->baseFrame = static_cast<std::uint32_t>(baseFrame);
    // The text is copied now, so with the string table not yet loaded the label stays unset.
    if (labelStringId && StringTableIsLoaded())
        if (const UChar* text = StringTableGet(static_cast<std::uint16_t>(labelStringId)))
            VrWinButtonSetLabel(b, 0, text, 0);
    b->paint = paint;
    return b;
}

int VrWinButtonDestroy(UiControl* button) { return VrWinControlUnlink(&sButton(button, __LINE__)->header); }

int VrWinButtonDraw(UiControl* c)
{
    UiButton* b = sButton(c, __LINE__);
    const bool visible = (c->state & UI_STATE_VISIBLE) != 0, enabled = (c->state & UI_STATE_ENABLED) != 0;
    // Whether the held button is under the mouse is decided here, drawn or not, so that a
    // press slid off an imageless button fires nothing either.
    bool pressedLook = false;
    if (enabled && b->pressed)
    {
        // Recomputed on each draw while held, so sliding off cancels the press and sliding back
        // restores it before the release.
        if (!(b->flags & (BUTTON_FIRE_ON_PRESS | BUTTON_TOGGLE)))
            b->shownPressed = sMouseInside(c);
        pressedLook = (b->flags & (BUTTON_FIRE_ON_PRESS | BUTTON_TOGGLE)) || b->shownPressed;
    }
    pressedLook = pressedLook || b->flash;
    if (visible && c->cel)
    {
        std::uint32_t frame = b->baseFrame;
        if (pressedLook)
            frame += b->pressedOffset;
        if (!enabled)
            frame += b->disabledOffset;
        // Without disabled frames of its own, a disabled button reuses the normal ones in draw
        // mode 1 to look different.
        const int mode = enabled ? 5 : (b->flags & BUTTON_DISABLED_FRAMES) ? 5 : 1;
        sDrawTiles(c, mode, [&](int r, int col, int) { return frame + static_cast<std::uint32_t>(4 * r + col); });
        sDrawLabel(b, pressedLook);
    }
    // The flash steps from 1 to 2 to 0, one step a draw, even for a hidden button.
    if (b->flash)
    {
        if (b->flash == 1)
            b->flash = 2;
        else
        {
            b->flash = 0;
            b->shownPressed = 0;
        }
    }
    // The paint callback runs even for a hidden button or one without a cel, and gets the hover
    // state in result. Hover reads as 0 while a modal root is set.
    if (b->paint)
    {
        b->hover = gUi.modalRoot ? 0 : sMouseInside(c);
        ZMsgParams p{};
        p.window = reinterpret_cast<HWND>(c);
        p.result = static_cast<LRESULT>(b->hover);
        ++gUi.dispatchDepth;
        b->paint(&p);
        --gUi.dispatchDepth;
    }
    return 1;
}

int VrWinButtonIsPressed(UiButton* b)
{
    sButton(&b->header, __LINE__);
    return b->pressed && b->shownPressed;
}

// Sets the state without a click sound or callback. On an enabled plain button the next draw sets
// shownPressed again from the mouse position.
void VrWinButtonSetPressed(UiButton* b, int v)
{
    sButton(&b->header, __LINE__);
    b->pressed = b->shownPressed = static_cast<std::uint32_t>(v);
}

// Copies at most 255 characters and ends them with a zero, so label needs room for 256 and the
// caller's text need not be kept. A null text clears the label.
void VrWinButtonSetLabel(UiButton* b, int font, const UChar* text, int colour)
{
    sButton(&b->header, __LINE__);
    int n = 0;
    if (text)
        while (n < 255 && text[n])
        {
            b->label[n] = text[n];
            ++n;
        }
    b->label[n] = 0;
    b->labelFont = static_cast<std::uint32_t>(font);
    b->labelColour = static_cast<std::uint32_t>(colour);
}

// The pressed and disabled frame offsets stay as computed at creation, so the new size should need
// the same number of tiles.
void VrWinButtonSetRect(UiButton* b, int x, int y, int width, int height)
{
    sButton(&b->header, __LINE__);
    b->header.x = x;
    b->header.y = y;
    b->header.width = width;
    b->header.height = height;
}

// Changes the first frame used within the present cel; the cel itself stays.
void VrWinButtonSetCel(UiButton* b, int frame)
{
    sButton(&b->header, __LINE__)->baseFrame = static_cast<std::uint32_t>(frame);
}
// Takes a string id that is looked up at each draw. It shows only with BUTTON_TWO_LINES, and 0
// means no second line.
void VrWinButtonSetExtra(UiButton* b, int id)
{
    sButton(&b->header, __LINE__)->secondLabel = static_cast<std::uint32_t>(id);
}

void VrWinButtonActivate(ZMsgParams* params) { sActivate(sButton(sOf(params), __LINE__), params); }

// Fires on the wheel direction the flags allow, unless the button is down. It returns 0 even after
// firing, so the result does not tell whether the action ran.
int VrWinButtonOnWheel(UiButton* b, int notches)
{
    UiControl* c = &sButton(&b->header, __LINE__)->header;
    if (!UiShown(c) || b->pressed || b->shownPressed)
        return 0;
    if ((notches >= 1 && (b->flags & BUTTON_WHEEL_UP)) || (notches < 0 && (b->flags & BUTTON_WHEEL_DOWN)))
        UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, nullptr);
    return 0;
}

UiImage* VrWinImageCreate(int x, int y, int width, int height, CelFile* cel, UiInputFn onClick,
                          const UiClickArea* areas, UiInputFn keyDown)
{
    auto* im = reinterpret_cast<UiImage*>(VrWinControlNew(sizeof(UiImage), UI_KIND_IMAGE, x, y, width, height));
    im->header.cel = cel;
    im->header.draw = sImageDraw;
    im->header.mouseDown = sImageMouseDown;
    im->header.keyDown = keyDown;
    im->header.action = reinterpret_cast<void*>(onClick);
    im->drawMode = 5;
    im->areas = areas;
    return im;
}

UiImage* VrWinImageCreateFramed(int x, int y, int width, int height, CelFile* cel, int borderX, int borderY)
{
    auto* im = reinterpret_cast<UiImage*>(VrWinControlNew(sizeof(UiImage), UI_KIND_IMAGE, x, y, width, height));
    im->header.cel = cel;
    im->header.draw = sImageDrawFramed;
    im->header.mouseDown = sImageMouseDown;
    im->drawMode = 5;
    // Half a tile is the limit at which the two borders meet; beyond it the source cuts in
    // sImageDrawFramed would cross.
    im->borderX = std::clamp(borderX, 0, kTile / 2);
    im->borderY = std::clamp(borderY, 0, kTile / 2);
    return im;
}

int VrWinImageDestroy(UiControl* image) { return VrWinControlUnlink(&sImage(image, __LINE__)->header); }

void VrWinImageSetPosition(UiImage* image, int x, int y)
{
    sImage(&image->header, __LINE__);
    image->header.x = x;
    image->header.y = y;
}

void VrWinImageSetFrame(UiImage* image, int n)
{
    sImage(&image->header, __LINE__);
    const int frames = image->header.cel ? static_cast<int>(CelCmpGetFramesPerDirection(image->header.cel)) : 1;
    // Clamped to the cel's frames: with 5 frames, a request for 9 gives 4. Without a cel the
    // result is 0.
    image->firstFrame = static_cast<std::uint32_t>(std::clamp(n, 0, std::max(frames - 1, 0)));
}

void VrWinImageResetDrawMode(UiImage* image) { sImage(&image->header, __LINE__)->drawMode = 5; }

int VrWinImageGetFrameCount(UiImage* image)
{
    sImage(&image->header, __LINE__);
    return image->header.cel ? static_cast<int>(CelCmpGetFramesPerDirection(image->header.cel)) : 0;
}

UiAnimImage* VrWinAnimImageCreate(int x, int y, int width, int height, CelFile* cel, int frameTime,
                                  UiInputFn onClick, const UiAnimState* states, int drawMode,
                                  UiInputFn onStateChange)
{
    auto* a =
        reinterpret_cast<UiAnimImage*>(VrWinControlNew(sizeof(UiAnimImage), UI_KIND_IMAGE, x, y, width, height));
    UiControl* c = &a->header;
    c->cel = cel;
    c->draw = sAnimDraw;
    c->mouseDown = sAnimMouseDown;
    // Only images with a state table get a hit test from their cel.
    c->hitTest = states ? sAnimHitTest : nullptr;
    c->action = reinterpret_cast<void*>(onClick);
    a->states = states;
    a->frameTime = static_cast<std::uint32_t>(std::max(frameTime, 0));
    a->start = GetTickCount();
    a->drawMode = drawMode ? drawMode : 5;
    a->onStateChange = onStateChange;
    a->animating = 1;
    return a;
}

int VrWinAnimImageGetState(UiAnimImage* a) { return sAnim(&a->header, __LINE__)->state; }

// Returns 0 while a press or release animation is running, so a caller can ask again later. From
// pressed it starts the release; in idle and over it changes nothing and returns 1.
int VrWinAnimImageAdvanceState(UiAnimImage* a)
{
    sAnim(&a->header, __LINE__);
    if (a->state == ANIM_PRESSING || a->state == ANIM_RELEASING)
        return 0;
    if (a->state == ANIM_PRESSED)
        sRestart(a, ANIM_RELEASING);
    return 1;
}

// Stops or resumes the animation. The start time is untouched, so on resuming the frame jumps to
// where it would have been without the pause.
void VrWinAnimImageSetValue(UiAnimImage* a, int v) { sAnim(&a->header, __LINE__)->animating = v; }

UiProgressBar* VrWinProgressBarCreate(int x, int y, int width, int height)
{
    auto* bar = reinterpret_cast<UiProgressBar*>(
        VrWinControlNew(sizeof(UiProgressBar), UI_KIND_PROGRESS_BAR, x, y, width, height));
    bar->header.draw = sProgressDraw;
    return bar;
}

UiTimer* VrWinTimerCreate(int interval, UiInputFn callback)
{
    auto* t = reinterpret_cast<UiTimer*>(VrWinControlNew(sizeof(UiTimer), UI_KIND_TIMER, 0, 0, 0, 0));
    t->header.update = sTimerUpdate;
    t->header.keyDown = sTimerKey;
    t->header.action = reinterpret_cast<void*>(callback);
    t->interval = static_cast<std::uint32_t>(std::max(interval, 0));
    t->start = GetTickCount();
    return t;
}

void VrWinTimerClearKeyHandler(UiTimer* t) { sTimer(&t->header, __LINE__)->header.keyDown = nullptr; }

// Also changes the unit of the interval: sTimerUpdate reads it as seconds, sTimerUpdateRepeating
// as milliseconds.
void VrWinTimerSetRepeating(UiTimer* t)
{
    sTimer(&t->header, __LINE__)->header.update = sTimerUpdateRepeating;
    t->due = 0;
}

// Constructors go by descriptor number and destroyers by kind. Numbers 2, 3 and 13 all make
// controls of UI_KIND_IMAGE, so one destroyer serves the three.
void UiInstallButtons(UiKindServices& services)
{
    VrWinSetControlConstructor(2, sMakeImage);
    VrWinSetControlConstructor(3, sMakeAnim);
    VrWinSetControlConstructor(6, sMakeButton);
    VrWinSetControlConstructor(8, sMakeTimer);
    VrWinSetControlConstructor(10, sMakeProgress);
    VrWinSetControlConstructor(13, sMakeFramed);
    VrWinSetControlDestroyer(UI_KIND_BUTTON, VrWinButtonDestroy);
    VrWinSetControlDestroyer(UI_KIND_IMAGE, VrWinImageDestroy);
    VrWinSetControlDestroyer(UI_KIND_TIMER, sUnlink);
    VrWinSetControlDestroyer(UI_KIND_PROGRESS_BAR, sUnlink);
    services.buttonWheel = sServiceWheel;
    services.buttonActivate = sServiceActivate;
}
