/*
 * Runs a pair of step buttons that tell their owner when to step, which way and how far. A press
 * calls the owner's callback at once, and Draw calls it again on later frames while a button is
 * held or a wheel notch is waiting. The callback has to ask GetDirection before GetStep, because
 * GetStep ends a wheel notch by clearing the held flags that GetDirection reports.
 */
#include "gameui/widgets/spinner.h"

#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "ui/ui_archive.h"

namespace
{
constexpr std::uint32_t kStepMs = 70;
} // namespace

SpinnerImplementation::SpinnerImplementation(int x, int y, bool horizontal, void (*onStep)()) : onStep_(onStep)
{
    art_ = VrWinArchiveLoadCel("DATA\\GLOBAL\\ui\\menu\\spinner", 0);
    if (art_)
    {
        // Frame 0 gives the size used for both buttons. Without art the size stays 0 and neither
        // hit test can pass.
        DrawRequest req{};
        req.celFile = art_;
        req.frame = 0;
        if (const CelFrame* f = CelCmpGetFrame(&req))
            width_ = CelCmpGetFrameWidth(f), height_ = CelCmpGetFrameHeight(f);
    }
    const int w = static_cast<int>(width_), h = static_cast<int>(height_);
    b1x_ = x + 1, b1y_ = y;
    if (horizontal)
        b2x_ = x + w, b2y_ = y;
    else
        b2x_ = x + 1, b2y_ = y + h + 1;
}

SpinnerImplementation::~SpinnerImplementation() { VrWinArchiveFreeCel(art_); }

bool SpinnerImplementation::OnFirst(int x, int y) const
{
    // b1y_ is the bottom edge, so the area reaches upwards; with b1x_ 100 and width_ 20, x hits
    // from 101 to 119.
    return x > b1x_ && x < b1x_ + static_cast<int>(width_) && y > b1y_ - static_cast<int>(height_) && y <= b1y_;
}
bool SpinnerImplementation::OnSecond(int x, int y) const
{
    return x > b2x_ && x < b2x_ + static_cast<int>(width_) && y > b2y_ - static_cast<int>(height_) && y < b2y_;
}

int SpinnerImplementation::GetDirection() const { return held1_ ? 1 : (held2_ ? 2 : 0); }

std::uint32_t SpinnerImplementation::GetStep()
{
    if (!held1_ && !held2_)
        return 0;
    const std::uint32_t now = GetTickCount();
    // A wheel notch has no release to end it, so reading its step does. It also skips the 70 ms
    // gate.
    if (wheelStep_)
    {
        held1_ = held2_ = false;
        wheelStep_ = false;
        return 1;
    }
    // Set during OnMouseDown's own callback: the first step passes ungated and starts the 70 ms
    // interval.
    if (firstStep_)
    {
        lastStepTime_ = now;
        return 1;
    }
    if (now - lastStepTime_ < kStepMs)
        return 0;
    lastStepTime_ = now;
    // Growth depends on frames as well as time: at 1500 ms and 90 frames the step is 90 / 32 = 2,
    // at 5000 ms and 300 frames it is 2 * 300 = 600.
    const std::uint32_t t = now - pressTime_, n = heldFrames_;
    if (t >= 4097)
        return (t / 2048) * n;
    if (t >= 3001)
        return n / 4;
    if (t >= 2001)
        return n / 16;
    if (t >= 1001)
        return n / 32;
    return 1;
}

void SpinnerImplementation::Draw()
{
    if (held1_ || held2_)
    {
        // Counted before the callback, so GetStep already includes this frame.
        ++heldFrames_;
        if (onStep_)
            onStep_();
    }
    if (!art_ || !VrGfxHasRenderer())
        return;
    DrawRequest req{};
    req.celFile = art_;
    req.frame = held1_ ? 2 : 0;
    VrGfxDrawImage(&req, b1x_, b1y_, 0xFFFFFFFFu, 5, nullptr);
    req.frame = held2_ ? 3 : 1;
    VrGfxDrawImage(&req, b2x_, b2y_, 0xFFFFFFFFu, 5, nullptr);
}

int SpinnerImplementation::OnMouseDown(ZMsgParams* p)
{
    pressed_ = true;
    const int x = WidgetMouseX(p), y = WidgetMouseY(p);
    if (OnFirst(x, y))
        held1_ = true;
    else if (OnSecond(x, y))
        held2_ = true;
    else
        return 0;
    pressTime_ = GetTickCount();
    firstStep_ = true;
    if (onStep_)
        onStep_();
    firstStep_ = false;
    return 1;
}

int SpinnerImplementation::OnMouseUp(ZMsgParams*)
{
    if (!pressed_)
        return 0;
    heldFrames_ = 0;
    pressed_ = false;
    if (held1_)
        return held1_ = false, 1;
    if (held2_)
        return held2_ = false, 1;
    return 0;
}

int SpinnerImplementation::OnMouseWheel(ZMsgParams* p)
{
    const int delta = static_cast<std::int16_t>((p->wParam >> 16) & 0xFFFF);
    if (delta > 0)
        held1_ = true, held2_ = false, wheelStep_ = true;
    else if (delta < 0)
        held2_ = true, held1_ = false, wheelStep_ = true;
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
    return 1;
}

SpinnerWrapper::SpinnerWrapper(int x, int y, bool horizontal, void (*onStep)())
    : UIWidgetWrapper(std::make_unique<SpinnerImplementation>(x, y, horizontal, onStep))
{
}
