// A pair of step buttons: while one is held the owner's step callback runs every frame, and
// the step it asks for grows the longer the button is held.
#pragma once

#include <cstdint>

#include "gameui/widgets/ui_widget.h"

struct CelFile;

class SpinnerImplementation : public UIWidget
{
  public:
    SpinnerImplementation(int x, int y, bool horizontal, void (*onStep)());
    ~SpinnerImplementation() override;
    void Draw() override;
    int OnMouseWheel(ZMsgParams* p) override;
    int OnMouseDown(ZMsgParams* p) override;
    int OnMouseUp(ZMsgParams* p) override;
    // 1 the first button is held, 2 the second, 0 neither.
    int GetDirection() const;
    std::uint32_t GetStep();

  private:
    bool OnFirst(int x, int y) const;
    bool OnSecond(int x, int y) const;

    int b1x_, b1y_, b2x_, b2y_;
    bool wheelStep_ = false;
    std::uint32_t height_ = 0, width_ = 0;
    bool pressed_ = false, held1_ = false, held2_ = false;
    void (*onStep_)();
    std::uint32_t heldFrames_ = 0, pressTime_ = 0, lastStepTime_ = 0;
    bool firstStep_ = false;
    CelFile* art_ = nullptr;
};

class SpinnerWrapper : public UIWidgetWrapper<SpinnerImplementation>
{
  public:
    SpinnerWrapper(int x, int y, bool horizontal, void (*onStep)());
    int GetDirection() const { return impl_->GetDirection(); }
    std::uint32_t GetStep() { return impl_->GetStep(); }
};
