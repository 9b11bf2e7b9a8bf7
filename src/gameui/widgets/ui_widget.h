// The in-game widgets' base: every message operation takes the dispatched message and answers
// non-zero when the widget consumed it; an operation a widget does not need answers 0. Each
// widget comes as a Wrapper that callers hold and an Implementation that does the work.
#pragma once

#include <cstdint>
#include <memory>

#include "base/window_message.h"

class UIWidget
{
  public:
    virtual ~UIWidget() = default;
    virtual void Draw() {}
    virtual int OnMouseWheel(ZMsgParams*) { return 0; }
    virtual int OnMouseDown(ZMsgParams*) { return 0; }
    virtual int OnMouseUp(ZMsgParams*) { return 0; }
    virtual int OnMouseMove(ZMsgParams*) { return 0; }
    virtual int OnChar(ZMsgParams*) { return 0; }
    virtual int OnArrowUp(ZMsgParams*) { return 0; }
    virtual int OnArrowDown(ZMsgParams*) { return 0; }
    virtual int OnArrowRight(ZMsgParams*) { return 0; }
    virtual int OnArrowLeft(ZMsgParams*) { return 0; }
};

// The forwarding half of a pair: slots 2 to 11 go to the Implementation it owns.
template <class Impl>
class UIWidgetWrapper : public UIWidget
{
  public:
    void Draw() override { impl_->Draw(); }
    int OnMouseWheel(ZMsgParams* p) override { return impl_->OnMouseWheel(p); }
    int OnMouseDown(ZMsgParams* p) override { return impl_->OnMouseDown(p); }
    int OnMouseUp(ZMsgParams* p) override { return impl_->OnMouseUp(p); }
    int OnMouseMove(ZMsgParams* p) override { return impl_->OnMouseMove(p); }
    int OnChar(ZMsgParams* p) override { return impl_->OnChar(p); }
    int OnArrowUp(ZMsgParams* p) override { return impl_->OnArrowUp(p); }
    int OnArrowDown(ZMsgParams* p) override { return impl_->OnArrowDown(p); }
    int OnArrowRight(ZMsgParams* p) override { return impl_->OnArrowRight(p); }
    int OnArrowLeft(ZMsgParams* p) override { return impl_->OnArrowLeft(p); }
    Impl* Implementation() { return impl_.get(); }

  protected:
    explicit UIWidgetWrapper(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::unique_ptr<Impl> impl_;
};

inline int WidgetMouseX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
inline int WidgetMouseY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

// A button of the buy/sell art: kind 0 (frame 16, caption 3401) or kind 1 (frame 10, 4142).
class ButtonImplementation : public UIWidget
{
  public:
    ButtonImplementation(int x, int y, int kind, int (*onClick)());
    void Draw() override;
    int OnMouseDown(ZMsgParams* p) override;
    int OnMouseUp(ZMsgParams* p) override;
    int OnChar(ZMsgParams* p) override;
    int Slot12() { return 0; }
    void SetEnterEnabled(bool on) { enterEnabled_ = on; }
    bool Pressed() const { return pressed_; }
    int Frame() const { return frame_ + (pressed_ ? 1 : 0); }
    // Whether the caption shows this frame: the cursor lies on the button.
    bool CaptionShown() const;
    bool Contains(int x, int y) const;

  private:
    int x_, y_;
    std::uint32_t width_ = 0, height_ = 0;
    bool pressed_ = false, enterEnabled_ = false;
    int (*onClick_)();
    std::uint16_t frame_, kind_;
};

class ButtonWrapper : public UIWidgetWrapper<ButtonImplementation>
{
  public:
    ButtonWrapper(int x, int y, int kind, int (*onClick)());
    int Slot12() { return impl_->Slot12(); }
    void SetEnterEnabled(bool on) { impl_->SetEnterEnabled(on); }
};
