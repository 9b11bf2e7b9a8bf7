/*
 * Keeps a short editable text in a fixed buffer, with a caret index into it, and draws it on one
 * line or wrapped. Typed characters come in through OnChar, which edits text_ in place, cuts what
 * no longer fits and, in number mode, replaces a value over the cap. SetInt writes through
 * SetText, and GetInt parses the text afresh, so no number is kept beside it. The text stays
 * terminated, and caret_ stays between 0 and length_. The current font is shared, so measuring and
 * drawing set font_ and then put the previous font back.
 */
#include "gameui/widgets/edit_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/gfx_front.h"
#include "ui/ui_font.h"

namespace
{
// The Delete key's character on this platform; the full stop (46) is typed like any other.
constexpr UChar kDelete = 127;
const UChar kCaret[] = {'_', 0};
} // namespace

// A lines value below 1 means one line with a filled background behind it.
EditBoxImplementation::EditBoxImplementation(int x, int y, int width, int lines, std::uint32_t maxValue,
                                             std::uint16_t maxLength, int (*onEnter)(), int font)
    : textX_(x + 1), textY_(y), width_(width), lines_(lines < 1 ? 1 : lines),
      text_(static_cast<std::size_t>(maxLength) + 1, 0), maxValue_(maxValue), maxLength_(maxLength),
      onEnter_(onEnter), font_(font), background_(lines < 1)
{
    const int previous = VrWinFontSetCurrent(font_);
    if (width_ < 1)
    {
        static const UChar kTen[] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 0};
        // Without a given width, room is made for maxLength + 2 digits: ten zeros 80 pixels wide
        // and a maxLength of 10 give 12 * 8 = 96.
        width_ = (maxLength + 2) * (VrWinFontGetTextWidth(kTen) / 10);
    }
    VrWinFontSetCurrent(previous);
}

std::uint32_t EditBoxImplementation::GetInt() const
{
    if (length_ == 0)
        return 0;
    char utf8[64];
    GetText(utf8, sizeof utf8);
    const unsigned long long v = std::strtoull(utf8, nullptr, 10);
    // A number over the cap reads as 0, not as the cap.
    return v > maxValue_ ? 0 : static_cast<std::uint32_t>(v);
}

void EditBoxImplementation::GetText(char* out, std::size_t size) const
{
    if (!out || size == 0)
        return;
    UnicodeToUtf8(out, text_.data(), size);
}

void EditBoxImplementation::SetInt(std::int64_t value)
{
    char s[32];
    std::snprintf(s, sizeof s, "%lld", static_cast<long long>(value));
    if (std::strlen(s) > maxLength_ && maxLength_ > 0)
        s[maxLength_ - 1] = 0;
    SetText(s);
}

void EditBoxImplementation::SetText(const char* text)
{
    // A null text leaves the field empty. The caret ends up behind the text, also when OnChar gets
    // here through SetInt.
    text_[0] = 0;
    if (text && maxLength_ > 0)
        UnicodeFromAscii(text_.data(), text, static_cast<std::size_t>(maxLength_) + 1);
    length_ = caret_ = static_cast<int>(UnicodeLength(text_.data()));
}

bool EditBoxImplementation::Fits() const
{
    if (length_ == 0)
        return true;
    const int previous = VrWinFontSetCurrent(font_);
    int count = 0;
    FontLine* lines = VrWinFontWrapText(text_.data(), &count, width_);
    VrWinFontFreeLines(lines);
    VrWinFontSetCurrent(previous);
    return count <= lines_;
}

void EditBoxImplementation::Remove(int at)
{
    // The move takes the terminator along: removing index 1 of a 4-character text moves 3 units.
    // The index must be below length_.
    std::memmove(&text_[static_cast<std::size_t>(at)], &text_[static_cast<std::size_t>(at) + 1],
                 static_cast<std::size_t>(length_ - at) * sizeof(UChar));
    --length_;
}

int EditBoxImplementation::OnChar(ZMsgParams* p)
{
    const UChar c = static_cast<UChar>(p->wParam & 0xFFFF);
    // Bit 30 of lParam is set when the key was already down, so a held key types once unless
    // repeats are accepted.
    if ((p->lParam & (1 << 30)) && !acceptRepeats_)
        return 1;
    if (c == kDelete)
    {
        if (length_ > 0 && caret_ < length_)
            Remove(caret_);
        return 1;
    }
    if (c >= 128)
        return 1;
    if (c == 8)
    {
        if (caret_ > 0)
            Remove(--caret_);
        return 1;
    }
    const bool accepted =
        numberMode_ ? (c >= '0' && c <= '9') : VrWinFontTestCharClass(static_cast<unsigned char>(c));
    if (!numberMode_ && (c == 13 || c == 27))
    {
        if (onEnter_)
            onEnter_();
        return 1;
    }
    // In number mode Enter, Escape and space end here with 0, and onEnter_ is not called; other
    // refused characters return 1.
    if (!accepted)
        return c == 13 || c == 27 || c == 32 ? 0 : 1;
    // Typing stops at maxLength_ - 1 characters, so a maxLength of 10 takes 9 digits.
    if (length_ >= static_cast<int>(maxLength_) - 1)
        return 1;
    std::memmove(&text_[static_cast<std::size_t>(caret_) + 1], &text_[static_cast<std::size_t>(caret_)],
                 static_cast<std::size_t>(length_ - caret_ + 1) * sizeof(UChar));
    text_[static_cast<std::size_t>(caret_)] = c;
    ++length_, ++caret_;
    if (!Fits())
    {
        text_[static_cast<std::size_t>(--length_)] = 0;
        if (caret_ > length_)
            caret_ = length_;
    }
    if (numberMode_)
    {
        char utf8[64];
        GetText(utf8, sizeof utf8);
        // With a cap of 500, typing 1 after 50 gives 501, which becomes 500.
        if (std::strtoull(utf8, nullptr, 10) > maxValue_)
            SetInt(maxValue_);
    }
    return 1;
}

int EditBoxImplementation::OnArrowRight(ZMsgParams*)
{
    if (caret_ < length_)
        ++caret_;
    return 1;
}
int EditBoxImplementation::OnArrowLeft(ZMsgParams*)
{
    if (caret_ >= 1)
        --caret_;
    return 1;
}

int EditBoxImplementation::OnMouseDown(ZMsgParams*)
{
    pressed_ = true;
    return 0;
}
int EditBoxImplementation::OnMouseUp(ZMsgParams*)
{
    if (pressed_)
        pressed_ = false, blinkCounter_ = 0;
    return 0;
}

void EditBoxImplementation::Draw()
{
    ++blinkCounter_;
    // The caret goes off at a count of 20, on at 30 and off at 40: ten draws each way. The count
    // runs even without a renderer.
    if (caretVisible_ ? blinkCounter_ % 20 == 0 : blinkCounter_ % 10 == 0)
        caretVisible_ = !caretVisible_;
    if (!VrGfxHasRenderer())
        return;
    if (background_)
        VrGfxFillRect(textX_ - 10, textY_ - 16, textX_ - 10 + width_, textY_ + 2, 0, 2);
    const int previous = VrWinFontSetCurrent(font_);
    const bool caretShown = caretVisible_ && caret_ < maxLength_ && caret_ <= length_;
    if (lines_ == 1)
    {
        const UChar* from = text_.data();
        while (*from && VrWinFontGetTextWidth(from) > width_)
            ++from;
        VrWinFontDrawText(from, textX_, textY_, 0, 0);
        if (caretShown)
            VrWinFontDrawText(kCaret, textX_ + (*from ? VrWinFontGetPrefixWidth(text_.data(), caret_) : 0), textY_,
                              0, 0);
    }
    else
    {
        int count = 0;
        FontLine* lines = VrWinFontWrapText(text_.data(), &count, width_);
        int i = 0, before = 0;
        bool caretDrawn = false;
        for (FontLine* l = lines; l; l = l->next, ++i)
        {
            VrWinFontDrawText(l->text, textX_, textY_ + 20 * i, 0, 0);
            const int n = static_cast<int>(UnicodeLength(l->text));
            // before counts the characters of the earlier lines: with lines of 12 and 8, caret 15
            // falls 3 characters into the second, and caret 12 stays at the end of the first.
            if (caretShown && !caretDrawn && caret_ <= before + n && n <= 199)
            {
                VrWinFontDrawText(kCaret, textX_ + VrWinFontGetPrefixWidth(l->text, caret_ - before),
                                  textY_ + 20 * i, 0, 0);
                caretDrawn = true;
            }
            before += n;
        }
        VrWinFontFreeLines(lines);
        if (caretShown && !lines)
            VrWinFontDrawText(kCaret, textX_, textY_, 0, 0);
    }
    VrWinFontSetCurrent(previous);
}

EditBoxWrapper::EditBoxWrapper(int x, int y, int width, int lines, std::uint32_t maxValue, std::uint16_t maxLength,
                               int (*onEnter)(), int font)
    : UIWidgetWrapper(
          std::make_unique<EditBoxImplementation>(x, y, width, lines, maxValue, maxLength, onEnter, font))
{
}
