// The in-game text field: a line (or a few wrapped lines) of 16-bit text with a blinking
// caret; in number mode only digits are typed and the value is held to a cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gameui/widgets/ui_widget.h"
#include "lang/unicode_text.h"

class EditBoxImplementation : public UIWidget
{
  public:
    EditBoxImplementation(int x, int y, int width, int lines, std::uint32_t maxValue, std::uint16_t maxLength,
                          int (*onEnter)(), int font);
    void Draw() override;
    int OnMouseDown(ZMsgParams* p) override;
    int OnMouseUp(ZMsgParams* p) override;
    int OnChar(ZMsgParams* p) override;
    int OnArrowRight(ZMsgParams* p) override;
    int OnArrowLeft(ZMsgParams* p) override;

    std::uint32_t GetInt() const;
    void GetText(char* out, std::size_t size) const;
    int Slot14() { return 0; }
    void SetInt(std::int64_t value);
    void SetText(const char* text);
    void SetWidth(int width) { width_ = width; }
    void SetAcceptRepeats(bool on) { acceptRepeats_ = on; }
    void SetNumberMode(bool on) { numberMode_ = on; }

    const UChar* Text() const { return text_.data(); }
    int Caret() const { return caret_; }
    int Length() const { return length_; }

  private:
    bool Fits() const;
    void Remove(int at);

    int textX_, textY_, width_, lines_;
    bool numberMode_ = true, acceptRepeats_ = false;
    std::vector<UChar> text_;
    std::uint32_t maxValue_;
    std::uint16_t maxLength_;
    int caret_ = 0, length_ = 0;
    bool pressed_ = false;
    int (*onEnter_)();
    std::uint32_t blinkCounter_ = 0;
    bool caretVisible_ = true;
    int font_;
    bool background_;
};

// The holder's slots are tabled out of order: 12 GetInt, 14 SetInt, 15 SetText, 16 GetText.
class EditBoxWrapper : public UIWidgetWrapper<EditBoxImplementation>
{
  public:
    EditBoxWrapper(int x, int y, int width, int lines, std::uint32_t maxValue, std::uint16_t maxLength,
                   int (*onEnter)(), int font);
    std::uint32_t GetInt() const { return impl_->GetInt(); }
    int Slot13() { return impl_->Slot14(); }
    void SetInt(std::int64_t value) { impl_->SetInt(value); }
    void SetText(const char* text) { impl_->SetText(text); }
    void GetText(char* out, std::size_t size) const { impl_->GetText(out, size); }
    void SetWidth(int width) { impl_->SetWidth(width); }
    void SetAcceptRepeats(bool on) { impl_->SetAcceptRepeats(on); }
    void SetNumberMode(bool on) { impl_->SetNumberMode(on); }
};
