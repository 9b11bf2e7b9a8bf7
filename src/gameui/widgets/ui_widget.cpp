/*
 * Draws a button, shows its caption while the cursor lies on it and runs a click callback. A click
 * takes a press and a release that both land on the button: OnMouseDown sets pressed_, which also
 * picks the drawn frame, and OnMouseUp clears it and calls onClick_. Enter runs the same callback
 * once it is enabled.
 */
#include "gameui/widgets/ui_widget.h"

#include "gameui/text/color_codes.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "ui/ui_font.h"

namespace
{
struct ButtonKind
{
    std::uint16_t frame, caption;
};
constexpr ButtonKind kKinds[2] = {{16, 3401}, {10, 4142}};
constexpr int kSoundPress = 4;

// Without a cursor hook the position stays at -1, -1.
void sCursor(int* x, int* y)
{
    *x = *y = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(x, y);
}
} // namespace

// A kind other than 1 counts as 0, which keeps the index inside kKinds.
ButtonImplementation::ButtonImplementation(int x, int y, int kind, int (*onClick)())
    : x_(x), y_(y), onClick_(onClick), frame_(kKinds[kind == 1 ? 1 : 0].frame), kind_(kind == 1 ? 1 : 0)
{
    if (CelFile* cel = UiGetBuySellButtonCel())
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = frame_;
        if (const CelFrame* f = CelCmpGetFrame(&req))
            width_ = CelCmpGetFrameWidth(f), height_ = CelCmpGetFrameHeight(f);
    }
}

bool ButtonImplementation::Contains(int x, int y) const
{
    // y_ is the bottom edge and both edges count: y_ 100 with height_ 30 accepts y from 70 to 100.
    return x >= x_ && x <= x_ + static_cast<int>(width_) && y >= y_ - static_cast<int>(height_) && y <= y_;
}

bool ButtonImplementation::CaptionShown() const
{
    int x, y;
    sCursor(&x, &y);
    return Contains(x, y);
}

void ButtonImplementation::Draw()
{
    if (!VrGfxHasRenderer())
        return;
    if (CelFile* cel = UiGetBuySellButtonCel())
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = static_cast<DWORD>(Frame());
        VrGfxDrawImage(&req, x_, y_, 0xFFFFFFFFu, 5, nullptr);
    }
    if (!CaptionShown())
        return;
    // The current font is shared state, so the previous one is put back after the text. Width 80
    // and text width 50 start the caption at x_ + 15.
    const int previous = VrWinFontSetCurrent(1);
    if (const UChar* caption = UiString(kKinds[kind_].caption))
        VrWinFontDrawText(caption, x_ + (static_cast<int>(width_) - VrWinFontGetTextWidth(caption)) / 2,
                          y_ - static_cast<int>(height_) - 5, 0, 0);
    VrWinFontSetCurrent(previous);
}

int ButtonImplementation::OnMouseDown(ZMsgParams* p)
{
    if (!Contains(WidgetMouseX(p), WidgetMouseY(p)))
        return 0;
    pressed_ = true;
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(kSoundPress);
    return 1;
}

int ButtonImplementation::OnMouseUp(ZMsgParams* p)
{
    if (!pressed_)
        return 0;
    // Cleared before the hit test, so a release outside cancels the click and the button does not
    // stay down.
    pressed_ = false;
    if (!Contains(WidgetMouseX(p), WidgetMouseY(p)))
        return 0;
    return onClick_ ? onClick_() : 0;
}

int ButtonImplementation::OnChar(ZMsgParams* p)
{
    // Bit 30 is set on a key's automatic repeats, so holding Enter clicks once.
    if (!enterEnabled_ || (p->lParam & (1 << 30)) || p->wParam != 13)
        return 0;
    return onClick_ ? onClick_() : 0;
}

ButtonWrapper::ButtonWrapper(int x, int y, int kind, int (*onClick)())
    : UIWidgetWrapper(std::make_unique<ButtonImplementation>(x, y, kind, onClick))
{
}
