/*
 * Shows a scrolling list of rows, each of one or more text lines, with a scroll bar at its right,
 * and takes mouse, wheel, arrow keys and Enter. Scrolling follows the selection: handlers move
 * selection_, and ViewRule then brings firstRow_ after it. Without an onChoose_ callback the list
 * is for reading only, and selection_ merely serves to scroll. Clear leaves the position as it is,
 * so drawing and input go through Clamp, or through CountVisible, which clamps and then works out
 * the shown rows and the thumb. The slider picture is shared by the list boxes.
 */
#include "gameui/widgets/list_box.h"

#include <algorithm>
#include <cstring>

#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "platform/fatal.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
CelFile* sSlider = nullptr;
// Remembers a failed load, so the file is not tried again until ListBoxFreeArt has run.
bool sSliderTried = false;
constexpr int kSoundMove = 1;
enum : DWORD
{
    kUp = 9,
    kUpHeld = 11,
    kDown = 8,
    kDownHeld = 10,
    kTrack = 13,
    kThumbTop = 16,
    kThumbMiddle = 14,
    kThumbBottom = 15,
};

void sDrawFrame(DWORD frame, int x, int y)
{
    if (!sSlider)
        return;
    DrawRequest req{};
    req.celFile = sSlider;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

void sSound()
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(kSoundMove);
}

void sStop(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}
} // namespace

void ListBoxLoadArt()
{
    if (!sSlider && !sSliderTried)
    {
        sSliderTried = true;
        sSlider = VrWinArchiveLoadCel("DATA\\GLOBAL\\ui\\menu\\textslid", 0);
    }
}

void ListBoxFreeArt()
{
    VrWinArchiveFreeCel(sSlider);
    sSlider = nullptr;
    sSliderTried = false;
}

// segments_ is the bar's length in steps of 12 pixels: a height of 256 gives 240 / 12 - 1 = 19,
// and the down arrow is drawn 19 * 12 = 228 below scrollY_. trackLength_ is the thumb's travel in
// the same steps.
ListBoxImplementation::ListBoxImplementation(int x, int y, int width, int height, int rowGap,
                                             std::uint32_t defaultColour, int font, void (*onChoose)(), bool tall)
    : rows_(LIST_ROWS_MAX), x_(x), y_(y), width_(width), height_(height),
      trackLength_(tall && VrGfxGetResolutionMode() == 2 ? 28 : 18), defaultColour_(defaultColour), font_(font),
      onChoose_(onChoose), scrollX_(x + width - 18), scrollY_(y + 16),
      segments_(height <= 31 ? 1 : (height - 16) / 12 - 1), rowGap_(rowGap)
{
    for (Row& r : rows_)
        std::memset(r.lines, 0, sizeof r.lines);
}

int ListBoxImplementation::LineCount(int row) const
{
    int n = 0;
    // Empty lines take no space: they count neither in the row's height nor when drawing.
    for (const auto& line : rows_[static_cast<std::size_t>(row)].lines)
        n += line[0] ? 1 : 0;
    return n;
}
int ListBoxImplementation::RowHeight(int row) const { return lineHeight_ * LineCount(row) + rowGap_; }
int ListBoxImplementation::RowFont(int row) const
{
    const int f = rows_[static_cast<std::size_t>(row)].font;
    return f == LIST_OWN_FONT || f < 0 || f >= FONT_COUNT ? font_ : f;
}

// After a Clear and a shorter refill the first row and the selection stay within the rows.
void ListBoxImplementation::Clamp()
{
    firstRow_ = std::clamp(firstRow_, 0, std::max(rowCount_ - 1, 0));
    if (rowCount_ == 0)
        selection_ = -1;
    else if (selection_ >= rowCount_)
        selection_ = rowCount_ - 1;
    if (pressedRow_ >= rowCount_)
        pressedRow_ = -1;
}

void ListBoxImplementation::Clear()
{
    for (int i = 0; i < rowCount_; ++i)
        std::memset(rows_[static_cast<std::size_t>(i)].lines, 0, sizeof rows_[0].lines);
    // selection_ and firstRow_ stay, so refilling the list keeps the reader's place as far as the
    // new rows reach.
    rowCount_ = 0;
}

void ListBoxImplementation::AddRow(const UChar* const lines[LIST_ROW_LINES], std::uint32_t userData,
                                   std::uint32_t colour, bool useDefaultColour, int font)
{
    if (rowCount_ >= LIST_ROWS_MAX)
        return;
    Row& r = rows_[static_cast<std::size_t>(rowCount_++)];
    for (int i = 0; i < LIST_ROW_LINES; ++i)
    {
        r.lines[i][0] = 0;
        if (lines && lines[i])
        {
            UnicodeCopy(r.lines[i], lines[i], LIST_LINE_SIZE);
            lineCount_ += r.lines[i][0] ? 1 : 0;
        }
    }
    r.userData = userData;
    r.colour = useDefaultColour ? defaultColour_ : colour;
    r.font = font;
    if (selection_ == -1)
        selection_ = 0;
}

std::uint32_t ListBoxImplementation::GetRowData(int row) const
{
    // GetSelection returns -1 when nothing is selected, so the caller must test for that before
    // asking here.
    MX_CHECK(row >= 0 && row < rowCount_);
    return rows_[static_cast<std::size_t>(row)].userData;
}

int ListBoxImplementation::GetSelection()
{
    Clamp();
    return selection_;
}

void ListBoxImplementation::CountVisible()
{
    Clamp();
    int total = 0, n = 0;
    for (int i = firstRow_; i < rowCount_; ++i)
    {
        // Counted from firstRow_, so rows of unequal height can give another count as the list
        // scrolls. With a height of 220 and rows of 36, five rows make 180 and the sixth reaches
        // 216, past the limit of 200.
        total += RowHeight(i);
        if (total >= height_ - 20)
            break;
        ++n;
    }
    // At least 1, so a row taller than the box can still be scrolled past.
    visibleRows_ = std::max(n, 1);
    thumbStart_ = thumbEnd_ = -1;
    if (rowCount_ <= visibleRows_)
        return;
    const int len = trackLength_;
    const int f = visibleRows_ * 128 / rowCount_;
    // With 20 rows, 5 visible and a track of 18, f is 32 and span 4. The thumb is 0 to 4 at the
    // first row, 9 to 13 at row 10, and 14 to 18 from row 15 on; the last case pins it to the end
    // despite rounding.
    const int span = f * len / 128;
    if (firstRow_ == 0)
        thumbStart_ = 0, thumbEnd_ = span;
    else if (firstRow_ < rowCount_ - visibleRows_)
    {
        thumbStart_ = std::max(firstRow_ * len / rowCount_, 0);
        thumbEnd_ = std::min(thumbStart_ + span, len);
    }
    else
        thumbEnd_ = len, thumbStart_ = std::min(len - span, len);
}

int ListBoxImplementation::FirstRow()
{
    Clamp();
    return firstRow_;
}
int ListBoxImplementation::VisibleRows()
{
    CountVisible();
    return visibleRows_;
}
void ListBoxImplementation::Thumb(int* start, int* end)
{
    CountVisible();
    *start = thumbStart_, *end = thumbEnd_;
}

const UChar* ListBoxImplementation::Line(int row, int line) const
{
    if (row < 0 || row >= rowCount_ || line < 0 || line >= LIST_ROW_LINES)
        return nullptr;
    return rows_[static_cast<std::size_t>(row)].lines[line];
}

std::vector<UChar> ListBoxImplementation::ShownLine(int row, int line)
{
    const UChar* text = Line(row, line);
    if (!text)
        return {0};
    const int previous = VrWinFontSetCurrent(RowFont(row));
    std::size_t n = UnicodeLength(text);
    // The text starts 32 pixels in and the bar 18 from the right edge, so width_ - 50 is what lies
    // between: in a box 300 wide, 250 pixels, ending at 282 where the bar begins.
    while (n > 0 && VrWinFontGetPrefixWidth(text, n) > width_ - 50)
        --n;
    VrWinFontSetCurrent(previous);
    std::vector<UChar> out(text, text + n);
    out.push_back(0);
    return out;
}

void ListBoxImplementation::DrawScrollBar()
{
    CountVisible();
    if (thumbStart_ < 0 || !VrGfxHasRenderer())
        return;
    sDrawFrame(kThumbTop, scrollX_ - 1, scrollY_ + 13 + 12 * thumbStart_);
    for (int i = thumbStart_; i < thumbEnd_; ++i)
        sDrawFrame(kThumbMiddle, scrollX_ - 1, scrollY_ + 25 + 12 * i);
    sDrawFrame(kThumbBottom, scrollX_ - 1, scrollY_ + 25 + 12 * thumbEnd_);
}

void ListBoxImplementation::Draw()
{
    Clamp();
    const bool gfx = VrGfxHasRenderer();
    const int previous = VrWinFontSetCurrent(font_);
    if (gfx)
    {
        UiDrawBoxFrame({x_, y_, x_ + width_, y_ + height_});
        sDrawFrame(pressed_[1] ? kUpHeld : kUp, scrollX_, scrollY_);
        for (int i = 1; i < segments_; ++i)
            sDrawFrame(kTrack, scrollX_, scrollY_ + 12 * i);
        sDrawFrame(pressed_[2] ? kDownHeld : kDown, scrollX_, scrollY_ + 12 * segments_);
        int total = 0, lines = 0, drawn = 0;
        for (int i = firstRow_; i < rowCount_; ++i)
        {
            total += RowHeight(i);
            // The first row is drawn even when it is too tall for the box, in line with the
            // minimum of 1 in CountVisible.
            if (total > height_ - 20 && drawn > 0)
                break;
            VrWinFontSetCurrent(RowFont(i));
            const Row& r = rows_[static_cast<std::size_t>(i)];
            const int colour = onChoose_ && i == selection_ ? 3 : static_cast<int>(r.colour);
            for (int j = 0; j < LIST_ROW_LINES; ++j)
                if (r.lines[j][0])
                {
                    std::vector<UChar> shown = ShownLine(i, j);
                    VrWinFontDrawText(shown.data(), x_ + 32, y_ + 25 + lineHeight_ * lines + rowGap_ * drawn,
                                      colour, 0);
                    ++lines;
                }
            ++drawn;
        }
    }
    DrawScrollBar();
    ++frameCounter_;
    int cx = -1, cy = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(&cx, &cy);
    ZMsgParams none{};
    // A held arrow repeats from here, once the mouse has gone down on it and only while the cursor
    // is over it. The arrow handlers don't read their message, so an empty one will do.
    if (pressed_[1] && OnUpArrow(cx, cy) && ++repeatCounter_ % 10 != 0)
        OnArrowUp(&none);
    if (pressed_[2] && OnDownArrow(cx, cy) && ++repeatCounter_ % 10 != 0)
        OnArrowDown(&none);
    VrWinFontSetCurrent(previous);
}

bool ListBoxImplementation::OnUpArrow(int px, int py) const
{
    return px > scrollX_ && px < scrollX_ + 16 && py > scrollY_ - 12 && py < scrollY_;
}
bool ListBoxImplementation::OnDownArrow(int px, int py) const
{
    const int bottom = scrollY_ + 12 * segments_;
    return px > scrollX_ && px < scrollX_ + 16 && py > bottom - 12 && py < bottom;
}
bool ListBoxImplementation::OnTrack(int px, int py) const
{
    return px > scrollX_ && px < scrollX_ + 16 && py >= scrollY_ && py <= scrollY_ + 12 * segments_ - 12;
}

// This also moves the selection. Over the scroll bar, or in a list without onChoose_, selection_
// stays as it is; in the gap between rows or below the last it becomes -1.
int ListBoxImplementation::HitRow(int px, int py)
{
    Clamp();
    if (px > scrollX_ - 15 || !onChoose_)
        return selection_;
    int above = 0;
    for (int i = firstRow_; i < rowCount_; ++i)
    {
        const int top = y_ + 12 + above;
        const int h = lineHeight_ * LineCount(i);
        if (py > top && py < top + h)
            return selection_ = i;
        above += RowHeight(i);
    }
    return selection_ = -1;
}

bool ListBoxImplementation::RowCentre(int row, int* x, int* y)
{
    Clamp();
    int above = 0;
    // visibleRows_ is the value from the last CountVisible, which Draw runs through DrawScrollBar,
    // so the list must have been drawn or counted since its last change.
    for (int i = firstRow_; i < rowCount_ && i < firstRow_ + visibleRows_; ++i)
    {
        if (i == row)
        {
            *x = x_ + (scrollX_ - 15 - x_) / 2;
            *y = y_ + 12 + above + lineHeight_ * LineCount(i) / 2;
            return true;
        }
        above += RowHeight(i);
    }
    return false;
}

void ListBoxImplementation::ViewRule()
{
    // A selection above the view moves the view there at once; one below scrolls it by a single
    // row, which is enough for the one-row steps of the arrows.
    if (selection_ < firstRow_)
        firstRow_ = selection_;
    else if (selection_ >= firstRow_ + visibleRows_)
        ++firstRow_;
    Clamp();
}

void ListBoxImplementation::Page(int py)
{
    CountVisible();
    if (rowCount_ == 0 || thumbStart_ < 0)
        return;
    // Clicks beside the thumb move by one view, clicks on it do nothing. With 20 rows and 5
    // visible, selection 0 goes to 5, and 13 goes to 15, the first row of the last page.
    if (py < scrollY_ + 13 + 12 * thumbStart_)
        selection_ = std::max(std::max(selection_, 0) - visibleRows_, 0);
    else if (py > scrollY_ + 13 + 12 * thumbEnd_)
        selection_ = std::min(std::max(selection_, 0) + visibleRows_, rowCount_ - visibleRows_);
    else
        return;
    firstRow_ = selection_;
    sSound();
    ViewRule();
}

int ListBoxImplementation::OnMouseDown(ZMsgParams* p)
{
    const int px = WidgetMouseX(p), py = WidgetMouseY(p);
    if (!(px > x_ && px < x_ + width_ && py > y_ && py < y_ + height_))
        return 0;
    // Slot 0 marks a press inside the box, 1 and 2 the arrows and 3 the track; OnMouseUp acts only
    // if the release falls on the same part.
    pressed_[0] = 1;
    if (OnUpArrow(px, py))
        pressed_[1] = 1, repeatCounter_ = 0;
    else if (OnDownArrow(px, py))
        pressed_[2] = 1, repeatCounter_ = 0;
    else if (OnTrack(px, py))
        pressed_[3] = 1, pressed_[4] = static_cast<std::uint32_t>(py);
    else if (onChoose_)
        pressedRow_ = HitRow(px, py);
    return 1;
}

int ListBoxImplementation::OnMouseUp(ZMsgParams* p)
{
    if (!pressed_[0])
    {
        pressedRow_ = -1;
        return 1;
    }
    pressed_[0] = 0;
    const int px = WidgetMouseX(p), py = WidgetMouseY(p);
    ZMsgParams none{};
    if (pressed_[1])
    {
        pressed_[1] = 0;
        if (OnUpArrow(px, py))
            OnArrowUp(&none);
    }
    else if (pressed_[2])
    {
        pressed_[2] = 0;
        if (OnDownArrow(px, py))
            OnArrowDown(&none);
    }
    else if (pressed_[3])
    {
        pressed_[3] = 0;
        if (OnTrack(px, py))
            Page(py);
    }
    else if (onChoose_)
    {
        const int hit = HitRow(px, py);
        // A row is chosen when press and release fall on the same one. pressedRow_ is cleared
        // before the callback, and the list is not touched after it.
        if (hit >= 0 && hit == pressedRow_)
        {
            pressedRow_ = -1;
            onChoose_();
            return 1;
        }
    }
    pressedRow_ = -1;
    return 0;
}

int ListBoxImplementation::OnMouseMove(ZMsgParams* p)
{
    const int px = WidgetMouseX(p), py = WidgetMouseY(p);
    if (px > x_ && px < x_ + width_ && py > y_ && py < y_ + height_)
        HitRow(px, py);
    return 0;
}

int ListBoxImplementation::OnMouseWheel(ZMsgParams* p)
{
    CountVisible();
    // The wheel's turn is the signed high word of wParam: FF88 is -120. Only its sign counts, for
    // one row a message.
    const int delta = static_cast<std::int16_t>((p->wParam >> 16) & 0xFFFF);
    ZMsgParams none{};
    if (delta > 0)
    {
        selection_ = firstRow_;
        OnArrowUp(&none);
    }
    else if (delta < 0)
    {
        // Starting from the last shown row makes the step scroll: with firstRow_ 3 and 5 visible,
        // selection 7 goes to 8 and ViewRule moves firstRow_ to 4.
        selection_ = firstRow_ + visibleRows_ - 1;
        OnArrowDown(&none);
    }
    sStop(p);
    return 1;
}

int ListBoxImplementation::OnArrowUp(ZMsgParams*)
{
    CountVisible();
    if (rowCount_ == 0)
        return 1;
    if (!onChoose_)
        selection_ = firstRow_;
    if (selection_ <= 0)
        return 1;
    --selection_;
    sSound();
    ViewRule();
    return 1;
}

int ListBoxImplementation::OnArrowDown(ZMsgParams*)
{
    CountVisible();
    if (rowCount_ == 0)
        return 1;
    if (!onChoose_)
        selection_ = std::min(firstRow_ + visibleRows_ - 1, rowCount_ - 1);
    if (selection_ >= rowCount_ - 1)
        return 1;
    ++selection_;
    sSound();
    ViewRule();
    return 1;
}

int ListBoxImplementation::OnChar(ZMsgParams* p)
{
    if (!onChoose_)
        return 0;
    sStop(p);
    Clamp();
    // Enter counts only once Draw has brought frameCounter_ to 2, so one that arrives as the list
    // appears chooses nothing. Like other characters it has been stopped above all the same.
    if (frameCounter_ >= 2 && selection_ >= 0 && p->wParam == 13)
        onChoose_();
    return 1;
}

ListBoxWrapper::ListBoxWrapper(int x, int y, int width, int height, int rowGap, std::uint32_t defaultColour,
                               int font, void (*onChoose)(), bool tall)
    : UIWidgetWrapper(std::make_unique<ListBoxImplementation>(x, y, width, height, rowGap, defaultColour, font,
                                                              onChoose, tall))
{
}
