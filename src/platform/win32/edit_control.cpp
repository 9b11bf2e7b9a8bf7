// The edit control's procedure. Every offset that reaches the text (from a
// caller, the mouse or stale line records) is cut to the text first, so no
// message can make the control touch bytes outside its buffer.
#include "platform/win32/edit_control.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/crt.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
// The window's DC for measuring, released on leaving; null while another DC is out,
// and then every measurement gives its default.
class sMeasureDc
{
  public:
    explicit sMeasureDc(HWND w) : window_(w), dc_(GetDC(w)), owned_(true) {}
    sMeasureDc(HWND w, HDC given) : window_(w), dc_(given), owned_(false) {}
    ~sMeasureDc()
    {
        // A DC that could not be had is null and has nothing to release.
        if (owned_ && dc_)
            ReleaseDC(window_, dc_);
    }
    // A copy would release the same DC a second time.
    sMeasureDc(const sMeasureDc&) = delete;
    sMeasureDc& operator=(const sMeasureDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
    bool owned_;
};

// Null until sCreate has set the property and again once WM_DESTROY has removed it; EditWindowProc
// then leaves the message to DefWindowProc.
EditData* sData(HWND w) { return reinterpret_cast<EditData*>(GetProp(w, EDIT_DATA_PROPERTY)); }
bool sMulti(const EditData* d) { return (d->style & ES_MULTILINE) != 0; }
bool sReadOnly(const EditData* d) { return (d->style & ES_READONLY) != 0; }
// The anchor is the end that stays and the caret the end that moves, so either may be the larger.
// Anchor 7 and caret 3 select the characters from 3 up to, but not including, 7.
INT sSelStart(const EditData* d) { return std::min(d->anchor, d->caret); }
INT sSelEnd(const EditData* d) { return std::max(d->anchor, d->caret); }
// The value comes in as 64 bits so that sums such as the first line plus a page step cannot
// overflow before they are cut.
INT sClamp(std::int64_t v, INT lo, INT hi) { return static_cast<INT>(std::clamp<std::int64_t>(v, lo, hi)); }

RECT sClient(HWND w)
{
    RECT r{};
    GetClientRect(w, &r);
    return r;
}

void sNotify(HWND w, WORD code)
{
    HWND parent = GetParent(w);
    if (!parent)
        return;
    // The WM_COMMAND layout: the code in the high word, the control's id in the low word. Code
    // 0x0300 from control 5 gives 0x03000005.
    WPARAM wp = (static_cast<WPARAM>(code) << 16) | (static_cast<WPARAM>(w->id) & 0xFFFF);
    SendMessage(parent, WM_COMMAND, wp, reinterpret_cast<LPARAM>(w));
}

LONG sFontHeight(HFONT font)
{
    // The lock is held just long enough to read the two fields. A handle that yields no font gives
    // 0, which callers take as a sign to try another font.
    auto* f = static_cast<GdiFont*>(GdiObjectLock(GDI_TAG_FONT, font));
    if (!f)
        return 0;
    LONG h = f->ascent + f->descent;
    GdiObjectUnlock(GDI_TAG_FONT, font);
    return h;
}

// Before a font is set the line height is 0; scrolling and hit testing then use the
// stock system font's height, which is what the window DC measures with.
INT sLineHeight(const EditData* d)
{
    if (d->lineHeight > 0)
        return d->lineHeight;
    LONG h = sFontHeight(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // At least 1, because sVisibleLines, sLineUnder and sFits divide by it.
    return h > 0 ? h : 1;
}

INT sVisibleLines(HWND w, const EditData* d)
{
    RECT r = sClient(w);
    // Whole lines only: a client height of 100 with lines of 16 gives 6, and the partly shown
    // seventh is not counted.
    return (r.bottom - r.top) / sLineHeight(d);
}

LONG sExtent(HDC dc, const char* text, INT count)
{
    SIZE size{};
    if (!dc || count < 1 || !GetTextExtentPoint32(dc, text, count, &size))
        return 0;
    return size.cx;
}

// A line record cut to the present text; records may be stale when no DC was free.
TextLine sLine(const EditData* d, INT index)
{
    TextLine l{};
    if (!d->lines || index < 0 || index >= d->lineCount)
        return l;
    l = d->lines[index];
    DWORD length = static_cast<DWORD>(d->length);
    // The start is cut first, so the unsigned length - l.start below cannot wrap. With a text of
    // 10, a stale record of start 8 and length 6 becomes 8 and 2; one starting at 12 becomes an
    // empty line at 10.
    l.start = std::min(l.start, length);
    l.length = std::min(l.length, length - l.start);
    l.visibleLength = std::min(l.visibleLength, l.length);
    return l;
}

INT sLineOf(const EditData* d, INT pos)
{
    INT line = 0;
    for (INT i = 1; i < d->lineCount; ++i)
        if (static_cast<INT>(sLine(d, i).start) <= pos)
            line = i;
        else
            break;
    return line;
}

void sRecomputeLines(HWND w, EditData* d, HDC dc)
{
    // Without a DC, or when measuring or allocating fails below, the old records stay in place;
    // sLine cuts them to the text whenever they are read.
    if (!dc)
        return;
    TextLine* lines = nullptr;
    DWORD count = 1;
    if (sMulti(d))
    {
        RECT r = sClient(w);
        // The first call has no array and just counts; the second, with the same text and width,
        // fills the array made from that count.
        count = MeasureTextLines(dc, d->text, static_cast<DWORD>(d->length), r.right - r.left, nullptr, 0);
        if (count == 0)
            return;
        // A text ending in a line break has an empty last line, where the caret goes;
        // the measured records end with the break.
        bool emptyLast = d->length > 0 && (d->text[d->length - 1] == '\n' || d->text[d->length - 1] == '\r');
        // One record more than counted leaves room for the empty last line.
        lines = static_cast<TextLine*>(EmuMemAlloc((count + 1) * sizeof(TextLine), EMU_MEM_ZERO));
        if (!lines)
            return;
        MeasureTextLines(dc, d->text, static_cast<DWORD>(d->length), r.right - r.left, lines, count);
        // For "ab\r\n" this adds a line that starts at 4 with length 0, so sLineOf puts the caret
        // at offset 4 on the line after the break.
        if (emptyLast)
            lines[count++] = TextLine{static_cast<DWORD>(d->length), 0, 0, 0, 0};
    }
    else
    {
        lines = static_cast<TextLine*>(EmuMemAlloc(sizeof(TextLine), EMU_MEM_ZERO));
        if (!lines)
            return;
        // Trailing spaces count in the full length but not in the visible one: "ab  " has 2
        // visible characters out of 4.
        INT visible = d->length;
        while (visible > 0 && d->text[visible - 1] == ' ')
            --visible;
        lines[0] = TextLine{0, static_cast<DWORD>(visible), static_cast<DWORD>(sExtent(dc, d->text, visible)),
                            static_cast<DWORD>(d->length), static_cast<DWORD>(sExtent(dc, d->text, d->length))};
    }
    // The old records go only now that the new ones are complete, so d->lines is usable on every
    // way out.
    EmuMemFree(d->lines);
    d->lines = lines;
    d->lineCount = static_cast<INT>(count);
    // The text may have fewer lines than before, which would leave the first shown line past the
    // end. The count is at least 1 here, so the range is valid.
    d->firstLine = std::clamp(d->firstLine, 0, d->lineCount - 1);
}

// The offset nearest to client x on a line: the left edge wins a tie.
INT sCharAt(HWND, const EditData* d, HDC dc, INT lineIndex, LONG x)
{
    // With no DC, no characters or no memory the answer is the start of the line, which is still a
    // valid offset.
    TextLine l = sLine(d, lineIndex);
    INT start = static_cast<INT>(l.start), n = static_cast<INT>(l.length);
    if (!dc || n == 0)
        return start;
    // From client to text coordinates; callers must pass x without the scroll added.
    x += d->hScroll;
    auto* widths = static_cast<INT*>(EmuMemAlloc(static_cast<std::size_t>(n) * sizeof(INT), 0));
    if (!widths)
        return start;
    SIZE size{};
    // Stands when x lies at or past the end of the line, or when measuring fails.
    INT result = start + n;
    if (GetTextExtentExPoint(dc, d->text + start, n, 0, nullptr, widths, &size) && x < size.cx)
    {
        result = start;
        for (INT i = 0; i < n; ++i)
        {
            LONG left = widths[i], right = i + 1 < n ? widths[i + 1] : size.cx;
            if (x < right)
            {
                // With character edges at 0, 8 and 16, x 4 is as near to 0 as to 8 and gives
                // offset 0, while x 5 gives 1. A negative x ends at the first character's left
                // edge.
                result = start + ((x - left <= right - x) ? i : i + 1);
                break;
            }
        }
    }
    EmuMemFree(widths);
    return result;
}

INT sLineUnder(HWND w, const EditData* d, LONG y)
{
    if (!sMulti(d) || d->lineCount <= 1)
        return 0;
    RECT r = sClient(w);
    // A y outside the client area counts as its nearest row. The inner max keeps the range valid
    // when the client area has no height.
    y = std::clamp<LONG>(y, r.top, std::max(r.top, r.bottom - 1));
    INT line = (y - r.top) / sLineHeight(d) + d->firstLine;
    return std::min(line, d->lineCount - 1);
}

// The caret blinks only with the focus, an editable text and an empty selection.
void sUpdateBlink(HWND w, EditData* d)
{
    if (sReadOnly(d) || GetFocus() != w)
        return;
    if (d->anchor == d->caret)
    {
        // Shown at once, so the caret can be seen right after a move and not just at the next
        // tick.
        d->caretShown = 1;
        SetTimer(w, EDIT_TIMER_BLINK, EDIT_BLINK_MS, nullptr);
    }
    else
    {
        d->caretShown = 0;
        KillTimer(w, EDIT_TIMER_BLINK);
    }
}

// -1 keeps the anchor; a caret of -1 is the anchor.
void sSetSel(HWND w, EditData* d, INT anchor, INT caret)
{
    // The anchor must be set before the caret, since a caret of -1 reads the new anchor. Callers
    // also pass the control's own two values back in, to have them cut to the text again and the
    // blink state brought up to date.
    if (anchor != -1)
        d->anchor = sClamp(anchor, 0, d->length);
    if (caret == -1)
        caret = d->anchor;
    d->caret = sClamp(caret, 0, d->length);
    sUpdateBlink(w, d);
}

bool sSetFirstLine(HWND w, EditData* d, std::int64_t line)
{
    // Callers may pass a line far outside the text, such as -1 or the line count itself; it is cut
    // to the nearest real line.
    INT next = sClamp(line, 0, std::max(0, d->lineCount - 1));
    if (next == d->firstLine)
        return false;
    d->firstLine = next;
    // Sent only when the line really changed. The true returned tells the caller to repaint, which
    // is not done here.
    sNotify(w, EN_VSCROLL);
    return true;
}

bool sScrollTo(HWND w, EditData* d, HDC dc, INT pos)
{
    pos = sClamp(pos, 0, d->length);
    if (sMulti(d))
    {
        // A multi-line control wraps to its width, so it only ever scrolls vertically.
        if (!(d->style & ES_AUTOVSCROLL))
            return false;
        INT line = sLineOf(d, pos);
        // A control lower than one line would otherwise count 0 rows, and the sum below would put
        // the line after the caret's at the top.
        INT visible = std::max(1, sVisibleLines(w, d));
        if (line < d->firstLine)
            return sSetFirstLine(w, d, line);
        if (line > d->firstLine + visible - 1)
            return sSetFirstLine(w, d, line - visible + 1);
        return false;
    }
    if (!(d->style & ES_AUTOHSCROLL))
        return false;
    RECT r = sClient(w);
    LONG width = r.right - r.left;
    // Without a DC this is 0, and the text scrolls back to its start.
    LONG x = sExtent(dc, d->text, pos);
    INT before = d->hScroll;
    if (x < d->hScroll)
        d->hScroll = x;
    else if (x > d->hScroll + width - 1)
        d->hScroll = std::max<LONG>(0, x - (width - 1));
    return d->hScroll != before;
}

// Recompute, scroll and invalidate after the text or selection changed.
void sRefresh(HWND w, EditData* d, HDC dc, INT scrollPos)
{
    // The lines come first, because scrolling looks the offset up in them and is bounded by their
    // count.
    sRecomputeLines(w, d, dc);
    sScrollTo(w, d, dc, scrollPos);
    InvalidateRect(w, nullptr, TRUE);
}

bool sDeleteSel(EditData* d)
{
    INT s = sSelStart(d), e = sSelEnd(d);
    if (s == e)
        return false;
    // The extra byte carries the terminator along. Deleting 2-4 of "abcdef" moves "ef" and its
    // zero to offset 2.
    std::memmove(d->text + s, d->text + e, static_cast<std::size_t>(d->length - e) + 1);
    d->length -= e - s;
    d->anchor = d->caret = s;
    // Paint turns this mark into EN_CHANGE. The line records are not touched here; the callers
    // recompute them.
    d->modified = 1;
    return true;
}

// Replaces the selection with up to count characters, as many as the limit leaves room
// for; false, with nothing changed, when none fit.
bool sReplaceSel(EditData* d, const char* src, std::int64_t count)
{
    INT s = sSelStart(d), e = sSelEnd(d);
    // The selection is going away, so its characters do not count against the limit. With limit
    // 10, length 8 and 3 selected, 5 are kept and 5 fit; of 9 given, the first 5 go in.
    std::int64_t kept = d->length - (e - s);
    std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(d->limit) - kept);
    if (n < 1 || !src)
        return false;
    // A caller may hand us our own text; take a copy before the buffer moves.
    char* copy = nullptr;
    // Besides the buffer moving, the deletion below shifts the text in place, so a pointer into it
    // would read other characters.
    if (src >= d->text && src < d->text + d->capacity)
    {
        copy = static_cast<char*>(EmuMemAlloc(static_cast<std::size_t>(n), 0));
        if (!copy)
            return false;
        std::memcpy(copy, src, static_cast<std::size_t>(n));
        src = copy;
    }
    // One more than the characters, for the terminator.
    std::int64_t need = kept + n + 1;
    if (need > d->capacity)
    {
        auto* grown = static_cast<char*>(EmuMemRealloc(d->text, static_cast<std::size_t>(need)));
        if (!grown)
        {
            EmuMemFree(copy);
            return false;
        }
        // The old capacity marks where the new bytes begin, so it must be used before it is
        // replaced.
        std::memset(grown + d->capacity, 0, static_cast<std::size_t>(need - d->capacity));
        d->text = grown;
        d->capacity = static_cast<INT>(need);
    }
    // The selection is deleted only after every allocation has succeeded, so a failure leaves the
    // old text and selection whole.
    sDeleteSel(d);
    // Opens a gap of n characters by moving the tail and its terminator up. The source therefore
    // needs no terminator of its own.
    std::memmove(d->text + s + n, d->text + s, static_cast<std::size_t>(d->length - s) + 1);
    std::memcpy(d->text + s, src, static_cast<std::size_t>(n));
    d->length += static_cast<INT>(n);
    d->anchor = d->caret = s + static_cast<INT>(n);
    d->modified = 1;
    EmuMemFree(copy);
    return true;
}

bool sFits(HWND w, const EditData* d, HDC dc)
{
    RECT r = sClient(w);
    // The text has to fit only in a direction that cannot scroll. A height of 50 with lines of 16
    // takes 3 lines.
    if (sMulti(d) && !(d->style & ES_AUTOVSCROLL))
        return d->lineCount <= (r.bottom - r.top) / sLineHeight(d);
    // Strictly less, which leaves a pixel column for the caret after the last character.
    if (!sMulti(d) && !(d->style & ES_AUTOHSCROLL))
        return sExtent(dc, d->text, d->length) < r.right - r.left;
    return true;
}

// Typing and pasting: the change is undone, with a beep, when the limit leaves no room
// or the result does not fit the control.
bool sInsertChecked(HWND w, EditData* d, HDC dc, const char* src, std::int64_t count)
{
    // This copies the offsets, flags and pointers but not the characters, which are saved
    // separately below.
    EditData saved = *d;
    auto* savedText = static_cast<char*>(EmuMemAlloc(static_cast<std::size_t>(d->length) + 1, 0));
    if (!savedText)
        return false;
    std::memcpy(savedText, d->text, static_cast<std::size_t>(d->length) + 1);
    bool ok = sReplaceSel(d, src, count);
    if (ok)
    {
        sRecomputeLines(w, d, dc);
        ok = sFits(w, d, dc);
        if (!ok)
        {
            // The buffer may have grown; the old text goes back into it.
            saved.text = d->text;
            saved.capacity = d->capacity;
            // Recomputing may have freed the saved records, so the present ones are kept in the
            // restored copy; the old pointer would be dangling.
            saved.lines = d->lines;
            saved.lineCount = d->lineCount;
            *d = saved;
            // The length is the old one again by now, and so is the modified mark: an undone
            // change sends no EN_CHANGE of its own.
            std::memcpy(d->text, savedText, static_cast<std::size_t>(d->length) + 1);
            // The records still describe the rejected text until they are measured again.
            sRecomputeLines(w, d, dc);
            sSetSel(w, d, d->anchor, d->caret);
        }
    }
    EmuMemFree(savedText);
    if (!ok)
        MessageBeep(16);
    return ok;
}

bool sCopySel(EditData* d)
{
    INT s = sSelStart(d), e = sSelEnd(d);
    if (s == e)
        return false;
    // The selection has no terminator of its own, so its length is passed with it.
    if (!(d->style & ES_PASSWORD))
        return SetClipboardText(d->text + s, e - s) != 0;
    auto* masked = static_cast<char*>(EmuMemAlloc(static_cast<std::size_t>(e - s), 0));
    if (!masked)
        return false;
    // A password selection is copied as the same number of mask characters, so the clipboard does
    // not get the text itself.
    std::memset(masked, EDIT_PASSWORD_CHAR, static_cast<std::size_t>(e - s));
    bool ok = SetClipboardText(masked, e - s) != 0;
    EmuMemFree(masked);
    return ok;
}

// One character back or forward; a carriage return and line feed are one.
INT sStepBack(const EditData* d, INT pos)
{
    // In "a\r\nb", stepping back from 3 gives 1, and sStepForward from 1 gives 3, so the caret is
    // not left between the two.
    if (pos >= 2 && d->text[pos - 2] == '\r' && d->text[pos - 1] == '\n')
        return pos - 2;
    return std::max(0, pos - 1);
}
INT sStepForward(const EditData* d, INT pos)
{
    if (pos + 1 < d->length && d->text[pos] == '\r' && d->text[pos + 1] == '\n')
        return pos + 2;
    return std::min(d->length, pos + 1);
}

// The high bit of the key state means the key is down, which makes the signed result negative.
bool sShift() { return GetKeyState(VK_SHIFT) < 0; }

LRESULT sCreate(HWND w, LPARAM lParam)
{
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    auto* d = static_cast<EditData*>(EmuMemAlloc(sizeof(EditData), EMU_MEM_ZERO));
    if (!d)
        return -1;
    d->style = cs ? static_cast<DWORD>(cs->style) : static_cast<DWORD>(w->create.style);
    d->limit = EDIT_DEFAULT_LIMIT;
    // sMulti reads the style, so the style must be set before this.
    d->capacity = sMulti(d) ? EDIT_MULTI_LINE_CAPACITY : EDIT_SINGLE_LINE_CAPACITY;
    d->text = static_cast<char*>(EmuMemAlloc(static_cast<std::size_t>(d->capacity), EMU_MEM_ZERO));
    d->lines = static_cast<TextLine*>(EmuMemAlloc(sizeof(TextLine), EMU_MEM_ZERO));
    // One zeroed record is a valid empty line, so hit testing and scrolling work before the first
    // measurement.
    d->lineCount = 1;
    // From here on the property holds the data, and WM_DESTROY frees it. If a part is missing,
    // everything is undone here, and -1 from WM_CREATE makes the window's creation fail.
    if (!d->text || !d->lines || !SetProp(w, EDIT_DATA_PROPERTY, reinterpret_cast<LONG_PTR>(d)))
    {
        RemoveProp(w, EDIT_DATA_PROPERTY);
        EmuMemFree(d->text);
        EmuMemFree(d->lines);
        EmuMemFree(d);
        return -1;
    }
    return 0;
}

LRESULT sChar(HWND w, EditData* d, WPARAM wParam);

LRESULT sKeyDown(HWND w, EditData* d, WPARAM key, LPARAM lParam)
{
    // Key translation gives no character for a letter while Control or Command is down,
    // so the shortcut letters are taken from the key itself.
    if ((key == 'A' || key == 'C' || key == 'V' || key == 'X') &&
        (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_LWIN) < 0))
        return sChar(w, d, key);
    sMeasureDc dc(w);
    bool shift = sShift();
    INT s = sSelStart(d), e = sSelEnd(d);
    // The moving keys work out a new anchor and caret in these copies; the code after the switch
    // applies them if either differs. Scrolling and deleting keys return from within their case.
    INT anchor = d->anchor, caret = d->caret;
    switch (key)
    {
    case VK_LEFT:
    case VK_RIGHT:
    {
        bool left = key == VK_LEFT;
        // With Shift only the caret moves and the selection stretches from the anchor. Without it
        // a selection collapses to the side of the arrow: 3-7 and Left gives 3, not 2.
        if (shift)
            caret = left ? sStepBack(d, caret) : sStepForward(d, caret);
        else if (s != e)
            anchor = caret = left ? s : e;
        else
            anchor = caret = left ? sStepBack(d, caret) : sStepForward(d, caret);
        break;
    }
    case VK_HOME:
    case VK_END:
        if (sMulti(d))
        {
            // In a multi-line control Home and End move the view and leave the caret where it is.
            // The line count is one past the last line; sSetFirstLine cuts it.
            if (sSetFirstLine(w, d, key == VK_HOME ? 0 : d->lineCount))
                InvalidateRect(w, nullptr, TRUE);
            return 0;
        }
        if (shift)
            caret = key == VK_HOME ? 0 : d->length;
        else if (s == e)
            anchor = caret = key == VK_HOME ? 0 : d->length;
        else
            anchor = caret = key == VK_HOME ? s : e;
        break;
    case VK_UP:
    case VK_DOWN:
    {
        bool up = key == VK_UP;
        // A single line has nowhere to go up or down, so the keys act as Home and End do.
        if (!sMulti(d))
        {
            if (shift)
                caret = up ? 0 : d->length;
            else if (s == e)
                anchor = caret = up ? 0 : d->length;
            else
                anchor = caret = up ? s : e;
            break;
        }
        INT line = sLineOf(d, caret);
        INT target;
        // Up on the first line goes to the start of the text, Down on the last to its end.
        if (up ? line == 0 : line >= d->lineCount - 1)
            target = up ? 0 : d->length;
        else
        {
            TextLine l = sLine(d, line);
            // The scroll is taken off because sCharAt adds it again. The column is measured from
            // the present caret on each press, so passing through a short line loses the earlier
            // column.
            LONG x = sExtent(dc.get(), d->text + l.start, caret - static_cast<INT>(l.start)) - d->hScroll;
            target = sCharAt(w, d, dc.get(), line + (up ? -1 : 1), x);
        }
        if (shift)
            caret = target;
        else if (s != e)
            anchor = caret = up ? s : e;
        else
            anchor = caret = target;
        break;
    }
    case VK_PRIOR:
    case VK_NEXT:
        if (sMulti(d))
        {
            // One line less than a page, so a line of the old view stays in sight; at least 1, so
            // a low control still moves.
            INT step = std::max(1, sVisibleLines(w, d) - 1);
            if (sSetFirstLine(w, d, static_cast<std::int64_t>(d->firstLine) + (key == VK_PRIOR ? -step : step)))
                InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case VK_DELETE:
    case VK_BACK:
    {
        // Nothing the player presses may change a read-only text.
        if (sReadOnly(d))
            return 0;
        // With nothing selected, the neighbouring character is selected first and then deleted
        // like a selection; a carriage return and line feed go together. At the end of the text
        // Delete finds no neighbour, the selection stays empty and nothing changes.
        if (s == e)
        {
            INT other = key == VK_DELETE ? sStepForward(d, caret) : sStepBack(d, caret);
            d->anchor = std::min(caret, other);
            d->caret = std::max(caret, other);
        }
        if (sDeleteSel(d))
        {
            sSetSel(w, d, d->anchor, d->caret);
            // After Back the view is scrolled to five characters before the caret, so that some of
            // the text still to be deleted can be seen.
            sRefresh(w, d, dc.get(), key == VK_DELETE ? d->anchor : std::max(0, d->caret - 5));
        }
        return 0;
    }
    default:
        return DefWindowProc(w, WM_KEYDOWN, key, lParam);
    }
    if (anchor != d->anchor || caret != d->caret)
    {
        sSetSel(w, d, anchor, caret);
        sScrollTo(w, d, dc.get(), d->caret);
        InvalidateRect(w, nullptr, TRUE);
    }
    return 0;
}

LRESULT sChar(HWND w, EditData* d, WPARAM wParam)
{
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_LWIN) < 0)
    {
        switch (wParam)
        {
        case 'A':
        case 'a':
            sSetSel(w, d, 0, d->length);
            InvalidateRect(w, nullptr, TRUE);
            return 0;
        case 'V':
        case 'v':
            // The clipboard shortcuts are sent as messages, so keys and outside callers go through
            // the same cases of EditWindowProc.
            return SendMessage(w, WM_PASTE, 0, 0);
        case 'C':
        case 'c':
            SendMessage(w, WM_COPY, 0, 0);
            return 0;
        case 'X':
        case 'x':
            SendMessage(w, WM_CUT, 0, 0);
            return 0;
        default:
            return static_cast<LRESULT>(wParam);
        }
    }
    if (sReadOnly(d) || wParam > 0xFF)
        return 0;
    auto c = static_cast<unsigned char>(wParam);
    const char* insert;
    INT count = 1;
    char one = static_cast<char>(c);
    static const char kNewLine[] = "\r\n";
    if (c == '\r')
    {
        if (!(d->style & ES_WANTRETURN))
            return 0;
        insert = kNewLine;
        // The pair without the array's terminator.
        count = 2;
    }
    else if (c >= 128 || std::isprint(c))
        insert = &one;
    else
        return 0;
    sMeasureDc dc(w);
    // On a refusal sInsertChecked has already put the old text and selection back.
    if (!sInsertChecked(w, d, dc.get(), insert, count))
        return -1;
    sSetSel(w, d, d->anchor, d->caret);
    sScrollTo(w, d, dc.get(), d->caret);
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}

void sMouseMove(HWND w, EditData* d, LPARAM lParam)
{
    LONG x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    RECT r = sClient(w);
    // Each move sets the directions afresh, so scrolling by the timer stops once the mouse is back
    // inside.
    d->dragX = d->dragY = 0;
    sMeasureDc dc(w);
    INT caret = d->caret;
    if (!sMulti(d))
    {
        // Above or below a single line the caret jumps to the start or end of the text. Past the
        // left or right edge only a direction is noted, and sDragTimer does the moving, so the
        // text goes on scrolling while the mouse is still.
        if (y >= r.bottom)
            caret = d->length;
        else if (y < r.top)
            caret = 0;
        else if (x < r.left)
            d->dragX = -1;
        else if (x >= r.right)
            d->dragX = 1;
        else
            caret = sCharAt(w, d, dc.get(), 0, x);
    }
    else if (y < r.top)
        d->dragY = -1;
    else if (y >= r.bottom)
        d->dragY = 1;
    else
    {
        // A multi-line control does not scroll sideways, so x is brought just inside the edge and
        // the row under y still decides the line.
        if (x < r.left)
            x = r.left + 1;
        else if (x >= r.right)
            x = r.right - 2;
        caret = sCharAt(w, d, dc.get(), sLineUnder(w, d, y), x);
    }
    if (caret != d->caret)
    {
        sSetSel(w, d, -1, caret);
        InvalidateRect(w, nullptr, TRUE);
    }
}

void sDragTimer(HWND w, EditData* d)
{
    sMeasureDc dc(w);
    RECT r = sClient(w);
    bool changed = false;
    INT caret = d->caret;
    if (!sMulti(d) && (d->style & ES_AUTOHSCROLL))
    {
        if (d->dragX < 0)
        {
            // Picks the caret four pixels left of the edge before scrolling by the same four. With
            // a scroll of 10, x -4 is text position 6, and the scroll then becomes 6: the caret is
            // at the new left edge.
            caret = sCharAt(w, d, dc.get(), 0, -4);
            INT scroll = std::max(0, d->hScroll - 4);
            changed = scroll != d->hScroll;
            d->hScroll = scroll;
        }
        else if (d->dragX > 0)
        {
            // Once the end of the text is within the right edge the caret goes there and the
            // scrolling stops.
            if (sCharAt(w, d, dc.get(), 0, r.right) >= d->length)
                caret = d->length;
            else
            {
                caret = sCharAt(w, d, dc.get(), 0, r.right + 4);
                d->hScroll += 4;
                changed = true;
            }
        }
    }
    else if (sMulti(d) && d->dragY != 0)
        changed = sSetFirstLine(w, d, static_cast<std::int64_t>(d->firstLine) + d->dragY);
    if (caret != d->caret)
    {
        sSetSel(w, d, -1, caret);
        changed = true;
    }
    if (changed)
        InvalidateRect(w, nullptr, TRUE);
}

// Draws one line's characters [from, to) at x, in the given colours.
void sDrawRun(HDC dc, const EditData* d, const char* shown, INT lineStart, INT from, INT to, LONG y, COLORREF text,
              COLORREF back)
{
    if (to <= from)
        return;
    // Measured on the characters shown, not on the text, so that masked passwords line up with
    // what is drawn.
    LONG x = sExtent(dc, shown + lineStart, from - lineStart) - d->hScroll;
    LONG width = sExtent(dc, shown + from, to - from);
    RECT r{x, y, x + width, y + sLineHeight(d)};
    COLORREF oldText = SetTextColor(dc, text), oldBack = SetBkColor(dc, back);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &r, shown + from, static_cast<UINT>(to - from));
    // The caller's colours go back, since the same DC draws the next run.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void sPaint(HWND w, EditData* d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (dc)
    {
        const char* shown = d->text;
        char* masked = nullptr;
        if ((d->style & ES_PASSWORD) && d->length > 0)
        {
            masked = static_cast<char*>(EmuMemAlloc(static_cast<std::size_t>(d->length), 0));
            if (masked)
            {
                std::memset(masked, EDIT_PASSWORD_CHAR, static_cast<std::size_t>(d->length));
                shown = masked;
            }
        }
        bool focus = GetFocus() == w;
        COLORREF fore = IsWindowEnabled(w) ? RGB(0, 0, 0) : GetSysColor(17);
        COLORREF back = RGB(255, 255, 255);
        // Without the focus the selection is taken as empty and is not highlighted.
        INT s = focus ? sSelStart(d) : 0, e = focus ? sSelEnd(d) : 0;
        INT height = sLineHeight(d);
        INT rows = sMulti(d) ? sVisibleLines(w, d) : 1;
        for (INT i = 0; i < rows && d->firstLine + i < d->lineCount; ++i)
        {
            TextLine l = sLine(d, d->firstLine + i);
            INT ls = static_cast<INT>(l.start), le = ls + static_cast<INT>(l.length);
            LONG y = i * height;
            INT a = std::clamp(s, ls, le), b = std::clamp(e, ls, le);
            sDrawRun(dc, d, shown, ls, ls, a, y, fore, back);
            sDrawRun(dc, d, shown, ls, a, b, y, GetSysColor(14), GetSysColor(13));
            sDrawRun(dc, d, shown, ls, b, le, y, fore, back);
            // An offset where the text wraps is both the end of one line and the start of the
            // next; asking sLineOf keeps the caret from being drawn on both.
            if (d->caretShown && focus && s == e && d->caret >= ls && d->caret <= le &&
                sLineOf(d, d->caret) == d->firstLine + i)
            {
                LONG x = sExtent(dc, shown + ls, d->caret - ls) - d->hScroll;
                RECT caret{x, y, x + 1, y + height};
                FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
        }
        EmuMemFree(masked);
    }
    EndPaint(w, &ps);
    if (d->modified)
    {
        // Cleared before the parent is told, so a change made in its handler leaves a new mark.
        // Several changes between two paints give one EN_CHANGE.
        d->modified = 0;
        sNotify(w, EN_CHANGE);
    }
}
} // namespace

LRESULT EditWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the lookup, as there is no data yet to find.
    if (message == WM_CREATE)
        return sCreate(w, lParam);
    EditData* d = sData(w);
    if (!d)
        return DefWindowProc(w, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        // The property goes first: a message arriving during the steps below then finds no data
        // and goes to DefWindowProc instead of reading memory about to be freed.
        RemoveProp(w, EDIT_DATA_PROPERTY);
        KillTimer(w, EDIT_TIMER_BLINK);
        KillTimer(w, EDIT_TIMER_DRAG);
        if (GetCapture() == w)
            ReleaseCapture();
        EmuMemFree(d->lines);
        EmuMemFree(d->text);
        EmuMemFree(d);
        return 0;
    case WM_SETFOCUS:
    {
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        sNotify(w, EN_SETFOCUS);
        // Comes after the notification, so if the parent moves the focus on in its handler no
        // blink timer is started here.
        sUpdateBlink(w, d);
        return r;
    }
    case WM_KILLFOCUS:
    {
        KillTimer(w, EDIT_TIMER_BLINK);
        // Must be worked out before the two fields are reset, or nothing would seem to need a
        // repaint.
        bool changed = d->caretShown != 0 || d->anchor != d->caret;
        d->caretShown = 0;
        // Losing the focus drops the selection to its anchor: anchor 3 and caret 8 both become 3.
        d->caret = d->anchor;
        if (changed)
            InvalidateRect(w, nullptr, TRUE);
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        sNotify(w, EN_KILLFOCUS);
        return r;
    }
    case WM_SIZE:
    {
        sMeasureDc dc(w);
        // A new width wraps a multi-line text differently.
        sRecomputeLines(w, d, dc.get());
        InvalidateRect(w, nullptr, TRUE);
        return DefWindowProc(w, message, wParam, lParam);
    }
    case WM_SETTEXT:
    {
        sMeasureDc dc(w);
        d->text[0] = 0;
        // Emptied first, so the limit is counted against the new text alone. A null or empty text
        // leaves the control empty and returns 0; one over the limit is cut to it and still
        // returns 1. Whether it fits the control is not checked.
        d->length = 0;
        d->anchor = d->caret = 0;
        d->modified = 1;
        const char* text = reinterpret_cast<const char*>(lParam);
        bool inserted = text && sReplaceSel(d, text, static_cast<std::int64_t>(std::strlen(text)));
        // A multi-line text is shown from its top; a single line keeps the caret after the last
        // character.
        if (sMulti(d))
            d->anchor = d->caret = 0;
        sSetSel(w, d, d->anchor, d->caret);
        sRefresh(w, d, dc.get(), d->anchor);
        return inserted ? 1 : 0;
    }
    case WM_GETTEXT:
    {
        char* out = reinterpret_cast<char*>(lParam);
        if (wParam < 1 || !out)
            return 0;
        // The size includes the terminator: a buffer of 5 gets 4 characters and a zero, and 4 is
        // returned.
        std::size_t n = std::min<std::size_t>(wParam - 1, static_cast<std::size_t>(d->length));
        std::memcpy(out, d->text, n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return d->length;
    case WM_SETFONT:
    {
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        LONG h = wParam ? sFontHeight(reinterpret_cast<HFONT>(wParam)) : 0;
        // If the given font has no height, the window's own is tried, then the stock system font.
        if (h <= 0)
            h = sFontHeight(w->font);
        if (h <= 0)
            h = sFontHeight(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        d->lineHeight = h;
        sMeasureDc dc(w);
        // Both the widths and the wrapping depend on the font.
        sRecomputeLines(w, d, dc.get());
        InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case WM_GETDLGCODE:
        return sMulti(d) ? EDIT_DLGCODE_MULTILINE : EDIT_DLGCODE;
    case WM_PAINT:
        sPaint(w, d);
        return 0;
    case WM_KEYDOWN:
        return sKeyDown(w, d, wParam, lParam);
    case WM_CHAR:
        return sChar(w, d, wParam);
    case WM_LBUTTONDOWN:
    {
        // The focus comes first, because sSetSel starts the blink only in the window that has it.
        // The capture then keeps mouse messages coming when the drag leaves the control.
        SetFocus(w);
        SetCapture(w);
        sMeasureDc dc(w);
        LONG x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        INT at = sCharAt(w, d, dc.get(), sLineUnder(w, d, y), x);
        // With Shift the old anchor stays and the click extends the selection; otherwise both ends
        // go to the click.
        sSetSel(w, d, (wParam & MK_SHIFT) ? -1 : at, at);
        InvalidateRect(w, nullptr, TRUE);
        SetTimer(w, EDIT_TIMER_DRAG, EDIT_DRAG_MS, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == w)
            sMouseMove(w, d, lParam);
        return 0;
    case WM_LBUTTONUP:
        KillTimer(w, EDIT_TIMER_DRAG);
        d->dragX = d->dragY = 0;
        if (GetCapture() == w)
            ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
    case EM_SELECTALL_EMU:
        sSetSel(w, d, 0, d->length);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_TIMER:
        if (wParam == EDIT_TIMER_DRAG)
        {
            if (GetCapture() == w)
                sDragTimer(w, d);
            return 0;
        }
        if (wParam == EDIT_TIMER_BLINK)
        {
            if (d->anchor == d->caret)
            {
                d->caretShown = !d->caretShown;
                InvalidateRect(w, nullptr, TRUE);
            }
            return 0;
        }
        return -1;
    case WM_VSCROLL:
    {
        if (!sMulti(d))
            return -1;
        std::int64_t line = d->firstLine;
        switch (LOWORD(wParam))
        {
        case SB_LINEUP:
            // May give -1; sSetFirstLine cuts it back to 0, reports no change, and nothing is
            // repainted.
            --line;
            break;
        case SB_LINEDOWN:
            ++line;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
        case SB_ENDSCROLL:
            line = HIWORD(wParam);
            break;
        default:
            return 0;
        }
        if (sSetFirstLine(w, d, line))
            InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case WM_CUT:
    case WM_CLEAR:
    {
        if (sSelStart(d) == sSelEnd(d) || sReadOnly(d))
            return message == WM_CLEAR ? 1 : 0;
        if (message == WM_CUT)
            sCopySel(d);
        sDeleteSel(d);
        sSetSel(w, d, d->anchor, d->caret);
        sMeasureDc dc(w);
        sRefresh(w, d, dc.get(), d->anchor);
        return 1;
    }
    case WM_COPY:
        return sCopySel(d) ? 1 : 0;
    case WM_PASTE:
    {
        if (sReadOnly(d))
            return 0;
        int size = GetClipboardTextSize();
        if (size < 2)
            return 0;
        auto* text = static_cast<char*>(EmuMemAlloc(static_cast<std::size_t>(size), 0));
        if (!text)
            return 0;
        int got = GetClipboardText(text, size);
        bool ok = false;
        if (got > 1)
        {
            sMeasureDc dc(w);
            // Like typing, a paste is undone as a whole if the result does not fit. One over the
            // limit is shortened: with room for 3, the first 3 of 5 characters go in.
            ok = sInsertChecked(w, d, dc.get(), text, std::strlen(text));
            if (ok)
            {
                sSetSel(w, d, d->anchor, d->caret);
                sScrollTo(w, d, dc.get(), d->anchor);
                InvalidateRect(w, nullptr, TRUE);
            }
        }
        EmuMemFree(text);
        return ok ? 1 : 0;
    }
    case EM_GETSEL:
    {
        auto s = static_cast<DWORD>(sSelStart(d)), e = static_cast<DWORD>(sSelEnd(d));
        if (auto* p = reinterpret_cast<DWORD*>(wParam))
            *p = s;
        if (auto* p = reinterpret_cast<DWORD*>(lParam))
            *p = e;
        // Start in the low word, end in the high: 3-8 gives 0x00080003. Offsets above 65535 do not
        // fit there, but the two pointers receive them whole.
        return static_cast<LRESULT>((e << 16) | (s & 0xFFFF));
    }
    case EM_SETSEL:
    {
        // Going through 32 bits makes 0xFFFFFFFF in a wider parameter read as -1.
        auto start = static_cast<INT>(static_cast<std::int32_t>(wParam));
        auto end = static_cast<INT>(static_cast<std::int32_t>(lParam));
        // A start of -1 puts the caret at 0, and 0 with -1 selects everything. Any other start
        // with an end of -1, such as 5 and -1, leaves an empty selection at that start, because
        // sSetSel takes the -1 as the anchor.
        if (start == -1)
            start = end = 0;
        else if (start == 0 && end == -1)
            end = d->length;
        sSetSel(w, d, start < 0 ? 0 : start, end);
        sMeasureDc dc(w);
        sRefresh(w, d, dc.get(), d->anchor);
        return 0;
    }
    case EM_GETLINECOUNT:
        return d->lineCount;
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<const char*>(lParam);
        // An empty text does nothing, so it does not delete the selection.
        if (!text || !*text)
            return 0;
        // Calls sReplaceSel directly: the limit still cuts the text, but neither the fit nor the
        // read-only style is checked.
        if (sReplaceSel(d, text, static_cast<std::int64_t>(std::strlen(text))))
        {
            sSetSel(w, d, d->anchor, d->caret);
            sMeasureDc dc(w);
            sRefresh(w, d, dc.get(), d->anchor);
        }
        return 0;
    }
    case EM_LIMITTEXT:
    {
        auto limit = static_cast<std::int64_t>(wParam);
        // A limit below the present length does not shorten the text. With limit 5 and 8
        // characters the room is -3, and insertions are refused until enough is deleted or
        // selected.
        d->limit = limit <= 0 || limit > EDIT_NO_LIMIT ? EDIT_NO_LIMIT : static_cast<INT>(limit);
        return 0;
    }
    case EM_GETFIRSTVISIBLELINE:
        return d->firstLine;
    default:
        return DefWindowProc(w, message, wParam, lParam);
    }
}
