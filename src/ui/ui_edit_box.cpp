// The edit box: single-line (scrolls sideways) or multi-line (wraps). Every edit is made on
// a copy and committed only when it is taken, so refused input leaves text and caret alone.
// The buffer holds 255 characters and a terminator whatever the maximum or the caller says.
#include <algorithm>
#include <cstring>

#include "gfx/gfx_front.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "ui/ui_control_state.h"
#include "ui/ui_controls.h"
#include "ui/ui_controls_internal.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"

namespace
{
int sDeleteOnly;
std::uint32_t sLastPressTime;
UiEditBox* sLastPressBox;
bool sPressed;

UiEditBox* sBox(UiControl* c, int line) { return UiAs<UiEditBox>(c, UI_KIND_EDIT_BOX, line); }

int sLen(const UChar* t)
{
    int n = 0;
    while (n < EDIT_TEXT_CHARS && t[n])
        ++n;
    return n;
}

bool sHasSel(const UiEditBox* b) { return b->anchor != -1 && b->anchor != b->selEnd; }

void sRemove(UChar* t, int at, int n)
{
    const int len = sLen(t);
    if (at < 0 || at >= len || n <= 0)
        return;
    n = std::min(n, len - at);
    std::memmove(t + at, t + at + n, static_cast<std::size_t>(len - at - n + 1) * sizeof(UChar));
}

// Inserts s (n characters) at `at`; the caller has checked the room.
void sInsert(UChar* t, int at, const UChar* s, int n)
{
    const int len = sLen(t);
    std::memmove(t + at + n, t + at, static_cast<std::size_t>(len - at + 1) * sizeof(UChar));
    std::memcpy(t + at, s, static_cast<std::size_t>(n) * sizeof(UChar));
}

void sDeleteSel(UiEditBox* b, UChar* t, int* caret)
{
    const int lo = std::min(b->anchor, b->selEnd), hi = std::max(b->anchor, b->selEnd);
    sRemove(t, lo, hi - lo);
    *caret = lo;
    b->anchor = -1;
    b->selEnd = 0;
}

void sSelectedAscii(const UiEditBox* b, char* out, std::size_t size)
{
    const int lo = std::min(b->anchor, b->selEnd), hi = std::max(b->anchor, b->selEnd);
    UChar part[EDIT_TEXT_CHARS] = {};
    const int n = std::min(hi - lo, EDIT_MAX_CHARS);
    std::memcpy(part, b->text + lo, static_cast<std::size_t>(n) * sizeof(UChar));
    UnicodeToAscii(out, part, size);
}

// The text as the box shows it: stars for a password.
void sShown(const UiEditBox* b, UChar* out)
{
    const int len = sLen(b->text);
    for (int i = 0; i < len; ++i)
        out[i] = (b->flags & EDIT_PASSWORD) ? UChar('*') : b->text[i];
    out[len] = 0;
}

int sWidth(const UChar* shown, int from, int to) // [from, to] inclusive
{
    if (to < from)
        return 0;
    return VrWinFontGetWidthN(shown + from, static_cast<std::size_t>(to - from + 1));
}

int sCaretWidth()
{
    const UChar bar[2] = {'_', 0};
    return VrWinFontGetTextWidth(bar);
}

void sSelectFont(const UiEditBox* b) { VrWinFontSetCurrent(b->font); }

void sScrollToCaret(UiEditBox* b)
{
    if (b->flags & EDIT_MULTI_LINE)
        return;
    sSelectFont(b);
    UChar shown[EDIT_TEXT_CHARS];
    sShown(b, shown);
    const int len = sLen(shown), caret = b->caret;
    int avail = b->header.width - 2 * b->marginX;
    const int reserve = caret == len ? sCaretWidth() : 0;
    if (sWidth(shown, 0, len - 1) + reserve <= avail)
    {
        b->firstShown = 0;
        b->lastShown = len - 1;
        VrWinFontSetCurrent(1);
        return;
    }
    avail -= reserve;
    auto growLast = [&]()
    {
        b->lastShown = b->firstShown;
        while (b->lastShown + 1 < len && sWidth(shown, b->firstShown, b->lastShown + 1) < avail)
            ++b->lastShown;
    };
    if (caret > b->lastShown)
    {
        b->lastShown = std::min(caret, len - 1);
        b->firstShown = b->lastShown;
        while (b->firstShown > 1 && sWidth(shown, b->firstShown - 1, b->lastShown) < avail)
            --b->firstShown;
    }
    else if (caret <= b->firstShown + 1)
    {
        b->firstShown = std::max(caret - 1, 0);
        growLast();
    }
    else if (sWidth(shown, b->firstShown, len - 1) >= avail)
        growLast();
    else
    {
        b->lastShown = len - 1;
        b->firstShown = len - 1;
        while (b->firstShown > 1 && sWidth(shown, b->firstShown - 1, len - 1) < avail)
            --b->firstShown;
    }
    VrWinFontSetCurrent(1);
}

// --- Multi-line layout ---------------------------------------------------------------------
struct Line
{
    int start, end; // [start, end) of the text
};

// Lays the text out; the count of lines that fit, -1 when the text needs more.
int sLayout(const UiEditBox* b, const UChar* text, Line* lines, int maxLines)
{
    VrWinFontSetCurrent(b->font);
    const int fh = std::max(VrWinFontGetHeight(), 1);
    const int inner = b->header.width - 2 * b->marginX;
    const int innerH = b->header.height - 2 * b->marginY;
    const int bar = sCaretWidth();
    const int len = sLen(text);
    int n = 0, i = 0;
    for (;;)
    {
        if (n * fh >= innerH || n >= maxLines)
        {
            VrWinFontSetCurrent(1);
            return i < len ? -1 : n;
        }
        Line line{i, i};
        int w = 0;
        while (i < len && text[i] != '\n' && text[i] != '\r')
        {
            const int cw = VrWinFontGetGlyphWidth(text[i]);
            if (w + cw + bar > inner && i > line.start)
                break;
            w += cw;
            ++i;
        }
        line.end = i;
        lines[n++] = line;
        if (i < len && text[i] == '\r')
        {
            i += (i + 1 < len && text[i + 1] == '\n') ? 2 : 1;
            if (i >= len)
            {
                // the pair ends the text: the caret's empty line after it
                if (n * fh >= innerH)
                {
                    VrWinFontSetCurrent(1);
                    return -1;
                }
                lines[n++] = Line{i, i};
                break;
            }
        }
        else if (i < len && text[i] == '\n')
            ++i;
        else if (i >= len)
            break;
    }
    VrWinFontSetCurrent(1);
    return n;
}

// --- Accepting a character -----------------------------------------------------------------
bool sIsCommand(int c) { return c == 1 || c == 3 || c == 22 || c == 24; }

bool sAccepted(const UiEditBox* b, int c)
{
    if (VrWinFontTestCharClass(static_cast<unsigned char>(c)) || sIsCommand(c))
        return true;
    return (c == 13 && (b->flags & EDIT_MULTI_LINE)) || (c == 14 && (b->flags & EDIT_ALLOW_14)) ||
           (c == 0xFF && (b->flags & EDIT_ALLOW_FF));
}

void sCommit(UiEditBox* b, const UChar* text, int caret)
{
    std::memcpy(b->text, text, sizeof(b->text));
    b->text[EDIT_MAX_CHARS] = 0;
    b->caret = std::clamp(caret, 0, sLen(b->text));
    sScrollToCaret(b);
    if (b->onChange)
        b->onChange(0);
}

int sPaste(UiEditBox* b, UChar* t, int* caret)
{
    char clip[EDIT_CLIPBOARD_MAX + 1];
    VrWinClipboardGetText(clip);
    UChar add[EDIT_CLIPBOARD_MAX + 1];
    int n = 0;
    for (const char* p = clip; *p; ++p)
    {
        const auto ch = static_cast<unsigned char>(*p);
        if ((ch == '\r' || ch == '\n') && !(b->flags & EDIT_MULTI_LINE))
            continue;
        add[n++] = ch;
    }
    const int len = sLen(t);
    const int limit = std::min(b->maxLength - 1, EDIT_MAX_CHARS);
    if (len + n > limit)
        return 0;
    if (b->filter)
        for (int i = 0; i < n; ++i)
        {
            UChar c = add[i];
            if (!VrWinFontTestCharClass(static_cast<unsigned char>(c)) || !b->filter(b, *caret + i, &c))
                return 0;
        }
    if (sHasSel(b))
        sDeleteSel(b, t, caret);
    sInsert(t, *caret, add, n);
    *caret += n;
    b->anchor = -1;
    b->selEnd = 0;
    return 1;
}

int sOnChar(UiEditBox* b, int c)
{
    if (!UiShown(&b->header))
        return 0;
    UChar ch = static_cast<UChar>(static_cast<unsigned char>(c));
    if (ch == 9 && (b->flags & EDIT_TAB_TO_FILTER))
    {
        if (b->filter)
            b->filter(b, b->caret, &ch);
        return 0;
    }
    if (!sAccepted(b, ch))
        return 0;
    if (b->filter && !sIsCommand(ch))
    {
        UChar f = ch;
        if (!b->filter(b, b->caret, &f))
            return 0;
        ch = f;
    }
    if (sHasSel(b) && ch != 1 && ch != 3 && ch != 24)
    {
        int caret = b->caret;
        sDeleteSel(b, b->text, &caret);
        b->caret = caret;
    }
    UChar t[EDIT_TEXT_CHARS];
    std::memcpy(t, b->text, sizeof(t));
    int caret = b->caret;
    switch (ch)
    {
    case 24:
        if (sHasSel(b))
        {
            if (!sDeleteOnly)
            {
                char out[EDIT_TEXT_CHARS];
                sSelectedAscii(b, out, sizeof(out));
                VrWinClipboardSetText(out);
            }
            sDeleteSel(b, t, &caret);
        }
        break;
    case 22:
        if (!sPaste(b, t, &caret))
            return 0;
        break;
    case 1:
        b->anchor = 0;
        b->selEnd = sLen(t);
        break;
    case 3:
        if (sHasSel(b))
        {
            char out[EDIT_TEXT_CHARS];
            sSelectedAscii(b, out, sizeof(out));
            VrWinClipboardSetText(out);
        }
        break;
    default:
    {
        const int len = sLen(t);
        if (len >= b->maxLength - 1)
            return 0;
        if (ch == 13)
        {
            if (len + 2 <= EDIT_MAX_CHARS) // both halves of the pair, or neither
            {
                const UChar pair[2] = {'\r', '\n'};
                sInsert(t, caret, pair, 2);
                caret += 2;
            }
        }
        else if (len < EDIT_MAX_CHARS)
        {
            sInsert(t, caret, &ch, 1);
            caret += 1;
        }
        b->anchor = -1;
        b->selEnd = 0;
        break;
    }
    }
    if (b->flags & EDIT_MULTI_LINE)
    {
        Line lines[EDIT_TEXT_CHARS];
        if (sLayout(b, t, lines, EDIT_TEXT_CHARS) < 0)
            return 1;
    }
    sCommit(b, t, caret);
    return 1;
}

void sSetCaretFromPoint(UiEditBox* b, int px, int py);

int sOnKey(UiEditBox* b, int key)
{
    if (!UiShown(&b->header))
        return 0;
    const bool shift = UiShiftHeld();
    const int len = sLen(b->text);
    if ((key == 8 || key == 46) && sHasSel(b))
    {
        int caret = b->caret;
        sDeleteSel(b, b->text, &caret);
        b->caret = caret;
        sScrollToCaret(b);
        if (b->onChange)
            b->onChange(0);
        return 1;
    }
    if (key >= 35 && key <= 40)
    {
        if (shift)
        {
            if (b->anchor == -1)
                b->anchor = b->selEnd = b->caret;
        }
        else
            VrWinEditBoxClearSelection(b);
    }
    if (key == 112)
        return 0;
    int caret = b->caret;
    bool removed = false;
    const bool multi = (b->flags & EDIT_MULTI_LINE) != 0;
    switch (key)
    {
    case 8:
        if (caret > 0)
        {
            const bool lf = b->text[caret - 1] == '\n';
            sRemove(b->text, caret - 1, 1);
            --caret;
            if (lf && caret > 0 && b->text[caret - 1] == '\r')
            {
                sRemove(b->text, caret - 1, 1);
                --caret;
            }
            removed = true;
        }
        break;
    case 46:
        if (caret < len)
        {
            const bool cr = b->text[caret] == '\r';
            sRemove(b->text, caret, 1);
            if (cr && b->text[caret] == '\n')
                sRemove(b->text, caret, 1);
            removed = true;
        }
        break;
    case 9:
    {
        UiEditBox* n = shift ? b->prevBox : b->nextBox;
        for (int steps = 0; n && n != b && !UiShown(&n->header) && steps < 1024; ++steps)
            n = shift ? n->prevBox : n->nextBox;
        if (n && UiShown(&n->header))
        {
            VrWinSetFocus(&n->header);
            VrWinEditBoxSelectAll(n);
        }
        break;
    }
    case 13:
        if (b->onReturn)
        {
            ++gUi.dispatchDepth;
            b->onReturn(b->text);
            --gUi.dispatchDepth;
        }
        if (!(b->flags & EDIT_RETURN_EDITS))
            return 1;
        break;
    case 27:
        if (b->onReturn)
        {
            ++gUi.dispatchDepth;
            b->onReturn(nullptr);
            --gUi.dispatchDepth;
        }
        break;
    case 36:
        caret = 0;
        if (shift)
            b->selEnd = 0;
        break;
    case 35:
        caret = len;
        if (shift)
            b->selEnd = len;
        break;
    case 37:
        if (caret >= 2 && b->text[caret - 1] == '\n' && b->text[caret - 2] == '\r')
            caret -= 2;
        else if (caret > 0)
            --caret;
        if (shift && b->anchor != -1)
            b->selEnd = caret;
        break;
    case 39:
        if (caret + 1 < len && b->text[caret] == '\r' && b->text[caret + 1] == '\n')
            caret += 2;
        else if (caret < len)
            ++caret;
        if (shift && b->anchor != -1)
            b->selEnd = caret;
        break;
    case 38:
    case 40:
        if (multi)
        {
            int px = 0, py = 0;
            b->caret = caret;
            if (VrWinEditBoxGetCaretPoint(b, &px, &py) == 0)
            {
                VrWinFontSetCurrent(b->font);
                const int fh = VrWinFontGetHeight();
                VrWinFontSetCurrent(1);
                sSetCaretFromPoint(b, px, key == 38 ? py - fh : py + fh);
                caret = b->caret;
            }
        }
        else
        {
            caret = key == 38 ? 0 : len;
            if (shift)
                b->selEnd = caret;
        }
        break;
    default:
        break;
    }
    b->caret = std::clamp(caret, 0, sLen(b->text));
    sScrollToCaret(b);
    if (removed && b->filter)
    {
        UChar k = static_cast<UChar>(key);
        b->filter(b, b->caret, &k);
    }
    if (b->onChange)
        b->onChange(0);
    return 1;
}

// --- Single-line form ------------------------------------------------------------------------
void sFollowDrag(UiEditBox* b)
{
    if (!gUi.mouseHeld)
        b->dragging = 0;
    else if (b->dragging && b->header.mouseDown)
    {
        ZMsgParams p{};
        p.window = reinterpret_cast<HWND>(b);
        p.message = WM_LBUTTONDOWN;
        p.lParam = static_cast<LPARAM>((gUi.mouseY << 16) | (gUi.mouseX & 0xFFFF));
        VrWinCallInput(b->header.mouseDown, &b->header, &p);
    }
}

bool sCaretBlinkOn() { return ((GetTickCount() / 250) & 1) != 0; }

int sDrawSingle(UiControl* c)
{
    UiEditBox* b = sBox(c, __LINE__);
    if (!UiShown(c))
        return 0;
    sFollowDrag(b);
    if (c->cel)
        UiDrawCel(c->cel, 0, c->x, c->y - 1, 5);
    sSelectFont(b);
    UChar shown[EDIT_TEXT_CHARS];
    sShown(b, shown);
    const int len = sLen(shown);
    const int tx = c->x + b->marginX, ty = c->y - c->height + 16 + b->marginY;
    const int first = std::clamp(b->firstShown, 0, len), last = std::clamp(b->lastShown, -1, len - 1);
    auto part = [&](int from, int to, UChar* out) { // [from, to)
        int n = 0;
        for (int i = from; i < to; ++i)
            out[n++] = shown[i];
        out[n] = 0;
    };
    UChar buf[EDIT_TEXT_CHARS];
    if (sHasSel(b))
    {
        const int lo = std::clamp(std::min(b->anchor, b->selEnd), first, last + 1);
        const int hi = std::clamp(std::max(b->anchor, b->selEnd), first, last + 1);
        int pen = tx;
        part(first, lo, buf);
        VrWinFontDrawText(buf, pen, ty, b->colour, 0);
        pen += VrWinFontGetTextWidth(buf);
        part(lo, hi, buf);
        if (buf[0])
            VrWinFontDrawTextInBox(buf, pen, ty, VrWinPaletteFindNearest(64, 64, 64), 5, b->colour);
        pen += VrWinFontGetTextWidth(buf);
        part(hi, last + 1, buf);
        VrWinFontDrawText(buf, pen, ty, b->colour, 0);
    }
    else
    {
        part(first, last + 1, buf);
        VrWinFontDrawText(buf, tx, ty, b->colour, 0);
    }
    if (gUi.focus == c && sCaretBlinkOn())
    {
        const UChar bar[2] = {'_', 0};
        VrWinFontDrawText(bar, tx + sWidth(shown, first, b->caret - 1), ty, b->colour, 0);
    }
    VrWinFontSetCurrent(1);
    return 1;
}

int sMouseDownSingle(ZMsgParams* p)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(p->window), __LINE__);
    UiControl* c = &b->header;
    if (!UiShown(c))
        return 0;
    VrWinSetFocus(c);
    const int px = gUi.mouseX - (c->x + b->marginX);
    const int areaW = c->width - 2 * b->marginX, areaH = c->height - 2 * b->marginY;
    const int py = gUi.mouseY - (c->y - c->height + b->marginY);
    const bool inside = px >= 0 && px < areaW && py >= 0 && py < areaH;
    const std::uint32_t now = GetTickCount();
    bool selectAll = false;
    if (inside && !b->dragging && sPressed && sLastPressBox == b && now - sLastPressTime <= EDIT_DOUBLE_CLICK_MS)
        selectAll = true;
    if (selectAll)
        VrWinEditBoxSelectAll(b);
    else if (inside || b->dragging)
    {
        sSelectFont(b);
        UChar shown[EDIT_TEXT_CHARS];
        sShown(b, shown);
        const int len = sLen(shown);
        const int old = b->caret;
        int caret = old;
        if (b->dragging && px < 0)
        {
            b->caret = std::max(caret - 1, 0);
            sScrollToCaret(b);
            sSelectFont(b);
        }
        else if (b->dragging && px >= areaW)
        {
            b->caret = std::min(caret + 1, std::max(len - 1, 0));
            sScrollToCaret(b);
            sSelectFont(b);
        }
        const int first = std::clamp(b->firstShown, 0, len);
        caret = len;
        int w = 0;
        for (int i = first; i < len; ++i)
        {
            w += VrWinFontGetGlyphWidth(shown[i]);
            if (w >= px)
            {
                caret = i;
                break;
            }
        }
        if (UiShiftHeld() || b->dragging)
        {
            if (b->anchor == -1)
                b->anchor = old;
            b->selEnd = caret;
        }
        else
            VrWinEditBoxClearSelection(b);
        b->caret = caret;
        VrWinFontSetCurrent(1);
    }
    if (p->message == WM_LBUTTONDOWN)
        b->dragging = 1;
    sLastPressTime = now;
    sLastPressBox = b;
    sPressed = true;
    return c->action ? UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p) : 0;
}

int sMouseUp(ZMsgParams* p)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(p->window), __LINE__);
    if (!b->dragging)
        return 0;
    b->dragging = 0;
    return 1;
}

// --- Multi-line form -------------------------------------------------------------------------
void sSetCaretFromPoint(UiEditBox* b, int px, int py)
{
    UiControl* c = &b->header;
    if (px < 0 || py < 0 || px >= c->width - 2 * b->marginX || py >= c->height - 2 * b->marginY)
        return;
    Line lines[EDIT_TEXT_CHARS];
    const int n = sLayout(b, b->text, lines, EDIT_TEXT_CHARS);
    VrWinFontSetCurrent(b->font);
    const int fh = std::max(VrWinFontGetHeight(), 1);
    const int row = py / fh;
    int caret = sLen(b->text);
    if (n > 0 && row < n)
    {
        const Line& l = lines[row];
        caret = l.end;
        int w = 0;
        for (int i = l.start; i < l.end; ++i)
        {
            w += VrWinFontGetGlyphWidth(b->text[i]);
            if (w >= px)
            {
                caret = i;
                break;
            }
        }
    }
    VrWinFontSetCurrent(1);
    b->caret = caret;
}

int sMouseDownMulti(ZMsgParams* p)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(p->window), __LINE__);
    UiControl* c = &b->header;
    if (!UiShown(c))
        return 0;
    VrWinSetFocus(c);
    int px = gUi.mouseX - c->x - b->marginX;
    int py = c->height + gUi.mouseY - c->y - b->marginY;
    if (b->dragging)
    {
        px = std::clamp(px, 0, std::max(c->width - 2 * b->marginX - 1, 0));
        py = std::clamp(py, 0, std::max(c->height - 2 * b->marginY - 1, 0));
    }
    const bool inside = px >= 0 && py >= 0 && px < c->width - 2 * b->marginX && py < c->height - 2 * b->marginY;
    if (inside)
    {
        const int old = b->caret;
        sSetCaretFromPoint(b, px, py);
        if (UiShiftHeld() || b->dragging)
        {
            if (b->anchor == -1)
                b->anchor = old;
            b->selEnd = b->caret;
        }
        else
            VrWinEditBoxClearSelection(b);
    }
    if (p->message == WM_LBUTTONDOWN)
        b->dragging = 1;
    return c->action ? UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p) : 0;
}

int sDrawMulti(UiControl* c)
{
    UiEditBox* b = sBox(c, __LINE__);
    if (!UiShown(c))
        return 0;
    sFollowDrag(b);
    Line lines[EDIT_TEXT_CHARS];
    const int n = sLayout(b, b->text, lines, EDIT_TEXT_CHARS);
    sSelectFont(b);
    const int fh = VrWinFontGetHeight();
    const int grey = VrWinPaletteFindNearest(64, 64, 64);
    const int lo = sHasSel(b) ? std::min(b->anchor, b->selEnd) : 0;
    const int hi = sHasSel(b) ? std::max(b->anchor, b->selEnd) : 0;
    const int tx = c->x + b->marginX;
    for (int i = 0; i < n; ++i)
    {
        const int bottom = c->y - c->height + b->marginY + fh * (i + 1);
        UChar buf[EDIT_TEXT_CHARS];
        const int len = lines[i].end - lines[i].start;
        std::memcpy(buf, b->text + lines[i].start, static_cast<std::size_t>(len) * sizeof(UChar));
        buf[len] = 0;
        if (b->flags & EDIT_PASSWORD)
            for (int k = 0; k < len; ++k)
                buf[k] = '*';
        const int s = std::max(lo, lines[i].start), e = std::min(hi, lines[i].end);
        if (s < e)
        {
            const int l = tx + VrWinFontGetWidthN(buf, static_cast<std::size_t>(s - lines[i].start));
            const int r = tx + VrWinFontGetWidthN(buf, static_cast<std::size_t>(e - lines[i].start));
            VrGfxFillRect(l, bottom - fh, r, bottom, grey, 5);
        }
        VrWinFontDrawText(buf, tx, bottom, b->colour, 0);
        if (gUi.focus == c && sCaretBlinkOn() && b->caret >= lines[i].start && b->caret <= lines[i].end &&
            (i + 1 == n || b->caret < lines[i + 1].start))
        {
            const UChar bar[2] = {'_', 0};
            VrWinFontDrawText(bar,
                              tx + VrWinFontGetWidthN(buf, static_cast<std::size_t>(b->caret - lines[i].start)),
                              bottom, b->colour, 0);
        }
    }
    VrWinFontSetCurrent(1);
    return 1;
}

// --- The dispatch's entry points -------------------------------------------------------------
int sServiceChar(ZMsgParams*, UiControl* box, signed char c) { return sOnChar(sBox(box, __LINE__), c); }
int sServiceKey(ZMsgParams*, UiControl* box, int key) { return sOnKey(sBox(box, __LINE__), key); }
void sServiceClearSelection(UiControl* box) { VrWinEditBoxClearSelection(sBox(box, __LINE__)); }
void sServiceDeleteOnly(UiControl*, int on) { sDeleteOnly = on; }

UiControl* sConstruct(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinEditBoxCreate(d->x, d->y, d->width, d->height, static_cast<int>(d->a), static_cast<int>(d->b),
                               cel, reinterpret_cast<EditReturnFn>(d->d), reinterpret_cast<UiInputFn>(d->c),
                               static_cast<std::uint32_t>(d->f), reinterpret_cast<const std::int32_t*>(d->e))
                ->header;
}
} // namespace

UiEditBox* VrWinEditBoxCreate(int x, int y, int width, int height, int marginX, int marginY, CelFile* cel,
                              EditReturnFn onReturn, UiInputFn onClick, std::uint32_t flags,
                              const std::int32_t* fontColour)
{
    auto* b =
        reinterpret_cast<UiEditBox*>(VrWinControlNew(sizeof(UiEditBox), UI_KIND_EDIT_BOX, x, y, width, height));
    const bool multi = (flags & EDIT_MULTI_LINE) != 0;
    b->header.cel = cel;
    b->header.draw = multi ? sDrawMulti : sDrawSingle;
    b->header.mouseDown = multi ? sMouseDownMulti : sMouseDownSingle;
    b->header.mouseUp = sMouseUp;
    b->header.action = reinterpret_cast<void*>(onClick);
    b->marginX = marginX;
    b->marginY = marginY;
    b->maxLength = EDIT_TEXT_CHARS;
    b->anchor = -1;
    b->flags = flags;
    b->onReturn = onReturn;
    b->font = fontColour ? fontColour[0] : 1;
    b->colour = fontColour ? fontColour[1] : 0;
    return b;
}

int VrWinEditBoxDestroy(UiControl* box) { return VrWinControlUnlink(&sBox(box, __LINE__)->header); }

void VrWinEditBoxSetMaxLength(UiEditBox* box, int n)
{
    sBox(&box->header, __LINE__)->maxLength = std::clamp(n, 0, EDIT_TEXT_CHARS);
}
void VrWinEditBoxSetCharFilter(UiEditBox* box, EditFilterFn fn) { sBox(&box->header, __LINE__)->filter = fn; }
void VrWinEditBoxSetChangeHandler(UiEditBox* box, EditChangeFn fn) { sBox(&box->header, __LINE__)->onChange = fn; }

void VrWinEditBoxSetText(UiEditBox* box, const UChar* text)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(box), __LINE__);
    int n = 0;
    if (text)
        while (n < EDIT_MAX_CHARS && text[n])
        {
            b->text[n] = text[n];
            ++n;
        }
    b->text[n] = 0;
    b->caret = n;
    sScrollToCaret(b);
    if (b->onChange)
        b->onChange(0);
}

void VrWinEditBoxSetAsciiText(UiEditBox* box, const char* text)
{
    UChar t[EDIT_TEXT_CHARS];
    UnicodeFromAscii(t, text ? text : "", EDIT_TEXT_CHARS);
    VrWinEditBoxSetText(box, t);
}

const UChar* VrWinEditBoxGetText(UiEditBox* box)
{
    return sBox(reinterpret_cast<UiControl*>(box), __LINE__)->text;
}

void VrWinEditBoxLinkTab(UiEditBox* a, UiEditBox* b)
{
    sBox(reinterpret_cast<UiControl*>(a), __LINE__)->nextBox = b;
    sBox(reinterpret_cast<UiControl*>(b), __LINE__)->prevBox = a;
}

void VrWinEditBoxSelectAll(UiEditBox* box)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(box), __LINE__);
    b->anchor = 0;
    b->selEnd = sLen(b->text);
}

void VrWinEditBoxClearSelection(UiEditBox* box)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(box), __LINE__);
    b->anchor = -1;
    b->selEnd = 0;
}

int VrWinEditBoxHasSelection(UiEditBox* box) { return sHasSel(sBox(reinterpret_cast<UiControl*>(box), __LINE__)); }

void VrWinEditBoxDeleteSelection(UiEditBox* box)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(box), __LINE__);
    if (!sHasSel(b))
        return;
    int caret = b->caret;
    sDeleteSel(b, b->text, &caret);
    b->caret = caret;
}

int VrWinEditBoxOnChar(UiEditBox* box, signed char c)
{
    return sOnChar(sBox(reinterpret_cast<UiControl*>(box), __LINE__), c);
}
int VrWinEditBoxOnKeyDown(UiEditBox* box, int key)
{
    return sOnKey(sBox(reinterpret_cast<UiControl*>(box), __LINE__), key);
}

int VrWinEditBoxOnCommand(UiEditBox* box, UINT message)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(box), __LINE__);
    switch (message)
    {
    case 0x300:
        return sOnChar(b, 24);
    case 0x301:
        return sOnChar(b, 3);
    case 0x302:
        return sOnChar(b, 22);
    case 0x3A6:
        return sOnChar(b, 1);
    case 0x303:
    {
        sDeleteOnly = 1;
        const int r = sOnChar(b, 24);
        sDeleteOnly = 0;
        return r;
    }
    default:
        return 0;
    }
}

int VrWinEditBoxDigitFilter(UiEditBox*, int, UChar* c) { return *c >= '0' && *c <= '9'; }

int VrWinEditBoxGetCaretPoint(UiEditBox* box, int* x, int* y)
{
    UiEditBox* b = sBox(reinterpret_cast<UiControl*>(box), __LINE__);
    Line lines[EDIT_TEXT_CHARS];
    const int n = sLayout(b, b->text, lines, EDIT_TEXT_CHARS);
    VrWinFontSetCurrent(b->font);
    const int fh = VrWinFontGetHeight();
    int found = -1;
    for (int i = 0; i < n; ++i)
        if (b->caret >= lines[i].start && b->caret <= lines[i].end &&
            (i + 1 == n || b->caret < lines[i + 1].start))
        {
            const int px = b->marginX + VrWinFontGetWidthN(b->text + lines[i].start,
                                                           static_cast<std::size_t>(b->caret - lines[i].start));
            const int py = b->marginY + fh * i;
            *x = std::clamp(px, b->marginX, std::max(b->header.width - b->marginX - 1, b->marginX));
            *y = std::clamp(py, b->marginY, std::max(b->header.height - b->marginY - 1, b->marginY));
            found = 0;
            break;
        }
    VrWinFontSetCurrent(1);
    return found;
}

void VrWinClipboardGetText(char* buffer512)
{
    buffer512[0] = 0;
    const int size = GetClipboardTextSize(); // text size plus 1
    if (size < 2 || size > EDIT_CLIPBOARD_MAX + 1)
        return;
    if (GetClipboardText(buffer512, EDIT_CLIPBOARD_MAX + 1) <= 0)
        buffer512[0] = 0;
    buffer512[EDIT_CLIPBOARD_MAX] = 0;
}

int VrWinClipboardSetText(const char* text)
{
    if (sDeleteOnly)
        return 0;
    return SetClipboardText(text, static_cast<int>(std::strlen(text))) ? 1 : 0;
}

void UiInstallEditBox(UiKindServices& services)
{
    VrWinSetControlConstructor(1, sConstruct);
    VrWinSetControlDestroyer(UI_KIND_EDIT_BOX, VrWinEditBoxDestroy);
    services.editBoxChar = sServiceChar;
    services.editBoxKey = sServiceKey;
    services.editBoxClearSelection = sServiceClearSelection;
    services.editBoxSetDeleteOnly = sServiceDeleteOnly;
}
