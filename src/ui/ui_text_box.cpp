// The text box: lines wrapped to its width (at the last space, else mid-word), up to five
// columns, an owned scroll bar that the view follows only while it stands at its maximum,
// selection by mouse and keys, a marquee line and rolling credits.
#include <algorithm>
#include <cstring>

#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "ui/ui_control_state.h"
#include "ui/ui_controls.h"
#include "ui/ui_controls_internal.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "util/mem.h"

namespace
{
// Read by sLanguageGap alone, and its result is stored when a box is created, so a change reaches
// later boxes and leaves existing ones as they are.
int sTight;

UiTextBox* sBox(UiControl* c, int line) { return UiAs<UiTextBox>(c, UI_KIND_TEXT_BOX, line); }
// A macro and not a function, so that __LINE__ is the line of the calling method. The cast relies
// on the control header standing at the start of UiTextBox.
#define BOX(b) sBox(reinterpret_cast<UiControl*>(b), __LINE__)

// Picks the extra pixels between lines from the language and the height of the font, which has to
// be made current to be measured; the font that was current before is put back. In language 7 a
// font 14 high gets 8, one 10 high gets 7 and one 7 high gets 6. The tight setting counts in
// languages 9, 6 and 10 alone.
int sLanguageGap(int font)
{
    const int saved = VrWinFontGetCurrent();
    VrWinFontSetCurrent(font);
    const int h = VrWinFontGetHeight();
    VrWinFontSetCurrent(saved);
    switch (LanguageGetId())
    {
    case 7:
        return h >= 14 ? 8 : h < 8 ? 6 : 7;
    case 9:
        return sTight ? 3 : h >= 14 ? 8 : h < 8 ? 6 : 7;
    case 6:
    case 10:
        return sTight ? 0 : 4;
    default:
        return 4;
    }
}

// Font height plus the stored language gap: 16 and 4 give 20. It leaves font 1 current, not the
// font it found, so a caller that goes on measuring text must select its own font again.
int sLineHeight(const UiTextBox* b)
{
    VrWinFontSetCurrent(b->font);
    const int h = VrWinFontGetHeight();
    VrWinFontSetCurrent(1);
    return h + b->languageGap;
}

// Makes a terminated copy that the line owns until MEM_FREE. With n at 0 the text is not read, so
// it may be null and the result is an empty string, which is not the same as a null cell.
UChar* sDup(const UChar* text, std::size_t n)
{
    auto* out = static_cast<UChar*>(MEM_ALLOC((n + 1) * sizeof(UChar), 0));
    if (n)
        std::memcpy(out, text, n * sizeof(UChar));
    out[n] = 0;
    return out;
}

// Walks from the head, so the cost grows with the index. Past the end it gives null, but a
// negative index gives the first line, which is why callers check the range beforehand.
TextBoxLine* sLine(UiTextBox* b, int index)
{
    TextBoxLine* l = b->firstLine;
    for (int i = 0; l && i < index; ++i)
        l = l->next;
    return l;
}

// Used to trim the start of a piece. The search for a break in sAddLine looks for the plain space
// alone, so a no-break space (0xA0) or a tab never becomes a break point.
bool sIsSpace(UChar c) { return c == ' ' || (c >= 9 && c <= 13) || c == 0xA0; }

// Frees the cells and the node but does not unlink it; the caller must read next before the call
// and mend the list itself.
void sFreeLine(TextBoxLine* l)
{
    for (UChar*& cell : l->cells)
        if (cell)
        {
            MEM_FREE(cell);
            cell = nullptr;
        }
    MEM_FREE(l);
}

// Adds one line that is already known to fit, then moves the view and the bar. Wrap mode 2 puts
// four spaces in front, for which sAddLine has already set room aside.
void sAppend(UiTextBox* b, const UChar* text, std::size_t n, std::uint32_t colour, int continued, int wrapMode)
{
    auto* line = static_cast<TextBoxLine*>(MEM_ALLOC(sizeof(TextBoxLine), 0));
    std::memset(line, 0, sizeof(*line));
    if (wrapMode == 2)
    {
        // sAddLine passes at most TEXT_LINE_CHARS - 1 characters, so four spaces more still fit.
        UChar buf[TEXT_LINE_CHARS + 4];
        for (int i = 0; i < 4; ++i)
            buf[i] = ' ';
        std::memcpy(buf + 4, text, n * sizeof(UChar));
        line->cells[0] = sDup(buf, n + 4);
    }
    else
        line->cells[0] = sDup(text, n);
    line->colour = colour;
    line->continued = static_cast<std::uint8_t>(continued ? 1 : 0);
    const bool had = b->firstLine != nullptr;
    if (b->lastLine)
        b->lastLine->next = line;
    else
        b->firstLine = line;
    b->lastLine = line;
    // Covers the first line of an empty or freshly cleared box.
    if (!b->shownLine)
        b->shownLine = b->firstLine;
    ++b->count;
    const int visible = VrWinTextBoxGetVisibleLines(b);
    bool followed = false;
    if (had && b->count - b->shownIndex > visible)
    {
        // Must be tested before the maximum is raised below, or a bar at its end would no longer
        // look so. A box without a bar counts as being at the bottom.
        const bool atBottom = !b->bar || b->bar->position >= b->bar->maximum;
        if (atBottom && b->shownLine && b->shownLine->next)
        {
            b->shownLine = b->shownLine->next;
            ++b->shownIndex;
            followed = true;
        }
    }
    if (b->bar)
    {
        const int old = b->bar->position;
        b->bar->maximum = std::max(b->count - visible, 0);
        // If the view followed, the bar takes its new top line; otherwise the old position stays,
        // so a reader who has scrolled back is not pulled down. In the case of the sixth line
        // above, maximum and position both become 1.
        b->bar->position = std::clamp(followed ? b->shownIndex : old, 0, b->bar->maximum);
    }
}

// Splits a line too wide for the box into pieces that fit, each added in turn (a loop, not a
// recursion: a long text in a narrow box makes as many pieces as it has characters).
void sAddLine(UiTextBox* b, const UChar* text, std::uint32_t colour, int continued, int wrapMode)
{
    // Text beyond TEXT_LINE_CHARS - 1 characters is dropped, and null text becomes an empty line.
    // Working on a copy means the caller's buffer is not needed after the call.
    UChar buf[TEXT_LINE_CHARS];
    std::size_t len = 0;
    while (text && len < TEXT_LINE_CHARS - 1 && text[len])
    {
        buf[len] = text[len];
        ++len;
    }
    buf[len] = 0;
    const UChar* t = buf;
    for (;;)
    {
        // Also swallows the space at which the piece before was cut, as the split leaves it at the
        // front of the rest. Text made of spaces alone ends up as an empty line, which is still
        // added.
        while (*t && sIsSpace(*t))
            ++t;
        const std::size_t n = UnicodeLength(t);
        std::size_t split = n;
        if (!(b->flags & TEXT_NO_WRAP) && n > 0)
        {
            // Selected anew for each piece, because sAppend measures the visible lines and so
            // leaves font 1 current.
            VrWinFontSetCurrent(b->font);
            int avail = b->header.width - 2 * b->marginX;
            // Takes off the width of the four spaces that sAppend will add, or the indented piece
            // would stick out of the box.
            if (wrapMode == 2)
            {
                const UChar four[5] = {' ', ' ', ' ', ' ', 0};
                avail -= VrWinFontGetTextWidth(four);
            }
            // A piece exactly as wide as the room counts as too wide. With no room at all the text
            // is left whole.
            if (avail > 0 && VrWinFontGetWidthN(t, std::min<std::size_t>(n, 255)) >= avail)
            {
                std::size_t lastSpace = 0;
                int run = 0;
                for (std::size_t i = 0; i < n; ++i)
                {
                    if (t[i] == ' ')
                        lastSpace = i;
                    run += VrWinFontGetGlyphWidth(t[i]);
                    if (run >= avail)
                    {
                        // lastSpace can use 0 for "none" because the trimmed piece never starts
                        // with a space. With room for 60 pixels and glyphs of 10, "HELLO WORLD"
                        // reaches 60 at the space, index 5, and splits into "HELLO" and "WORLD".
                        // Without a space the cut falls before the glyph that reached the limit.
                        // The minimum of 1 keeps the loop moving when even one glyph is too wide;
                        // a split of 0 would never end.
                        split = lastSpace > 0 ? lastSpace : std::max<std::size_t>(i, 1);
                        break;
                    }
                }
            }
            VrWinFontSetCurrent(1);
        }
        if (split >= n)
        {
            sAppend(b, t, n, colour, continued, wrapMode);
            return;
        }
        // Each piece but the last is marked as continued, which makes sDraw put gapWrapped after
        // it. The last piece is marked 0, so the caller's own flag counts just for text that needs
        // no split.
        sAppend(b, t, split, colour, 1, wrapMode);
        t += split;
        continued = 0;
        // Mode 1 is a hanging indent: the first piece starts at the margin and the later ones get
        // the four spaces of mode 2.
        if (wrapMode == 1)
            wrapMode = 2;
    }
}

// Draws the rows from shownLine down and also advances the marquee and the credits, so their speed
// depends on how often this is called, and they stand still while the box is hidden.
int sDraw(UiControl* c)
{
    UiTextBox* b = sBox(c, __LINE__);
    if (!UiShown(c))
        return 0;
    const int grey = VrWinPaletteFindNearest(64, 64, 64);
    if (c->cel)
        UiDrawCel(c->cel, 0, c->x, c->y - 1, 5);
    VrWinFontSetCurrent(b->font);
    const int fh = VrWinFontGetHeight();
    const int lh = fh + b->languageGap;
    const int ox = c->x + b->marginX;
    // The control's y is its bottom edge, so the top is y - height. With y 300, height 100, margin
    // 4 and a font 16 high, the first row is drawn at 220.
    int bottom = c->y - c->height + b->marginY + fh;
    const int availW = c->width - 2 * b->marginX;
    int remaining = c->height - 2 * b->marginY;
    if ((b->flags & TEXT_MARQUEE) && b->shownLine)
    {
        // The text moves 2 pixels left per draw. Once it has left the box completely it enters
        // again from the right edge. The same offset field is a vertical shift for credits.
        b->offset -= 2;
        if (b->offset < -VrWinFontGetTextWidth(b->shownLine->cells[0]))
            b->offset = availW;
    }
    if (b->flags & TEXT_CREDITS)
    {
        // The rows rise 2 pixels per draw. With a line height of 20 the offset runs from -2 to -20
        // in ten draws; the eleventh would make it -22, so it goes back to 0 and the next line
        // becomes the top one. After the last line shownLine is null and no row is drawn.
        b->offset -= 2;
        if (b->offset < -lh)
        {
            b->offset = 0;
            if (b->shownLine)
            {
                // The top line's number follows, so a roll can tell how far it has come.
                b->shownLine = b->shownLine->next;
                ++b->shownIndex;
            }
        }
    }
    int index = b->shownIndex;
    for (TextBoxLine* l = b->shownLine; l; l = l->next, ++index)
    {
        const bool selected = (b->flags & TEXT_SELECTABLE) && index == b->selected;
        const int y = bottom + ((b->flags & TEXT_CREDITS) ? b->offset : 0);
        // Stops at the first null cell, so an empty column hides the ones to its right in that
        // row; cells have to be filled from the left.
        for (int col = 0; col < b->columns && l->cells[col]; ++col)
        {
            const UChar* cell = l->cells[col];
            const int start = b->columnX[col];
            // A column ends where the next one starts, or at the control's width if the next has
            // no position. Positions 0, 100 and 180 in a width of 300 give spans of 100, 80 and
            // 120.
            const int next = col + 1 < b->columns && b->columnX[col + 1] ? b->columnX[col + 1] : c->width;
            const int span = start ? next - start : next;
            int tx = ox;
            const int tw = VrWinFontGetTextWidth(cell);
            // A position of 0 means the column has none of its own: the box flags then align it,
            // and its column flags are ignored. Otherwise flag 2 centres the cell in its span (a
            // text of 50 in a span of 80 moves right by 15, a wider one stays at the start) and
            // flag 16 ends it at the next column.
            if (start)
            {
                tx = ox + start;
                if (b->columnFlags[col] & 2)
                {
                    const int d = span - tw;
                    tx += d < -1 ? 0 : std::max(d / 2, 0);
                }
                else if (b->columnFlags[col] & 16)
                    tx = ox + next - tw;
            }
            else if (b->flags & TEXT_CENTRE)
                tx = c->x + std::max((c->width - VrWinFontGetTextWidth(l->cells[0])) / 2, 0);
            else if (b->flags & TEXT_RIGHT)
                tx = c->x - VrWinFontGetTextWidth(l->cells[0]);
            // Characters are kept while their summed width stays below the span, so a long cell
            // does not run into its neighbour.
            UChar cut[TEXT_LINE_CHARS];
            std::size_t k = 0;
            int run = 0;
            while (cell[k] && k + 1 < TEXT_LINE_CHARS)
            {
                run += VrWinFontGetGlyphWidth(cell[k]);
                if (run >= span)
                    break;
                cut[k] = cell[k];
                ++k;
            }
            cut[k] = 0;
            // Colour 4, which plain lines get, changes to 0 on the selected row; a line with
            // another colour keeps it.
            const int colour = static_cast<int>(l->colour == 4 && selected ? 0 : l->colour);
            // The grey box spans the whole text width, so it is drawn with the first column and
            // the other cells go on top of it. The marquee takes the uncut cell, since its
            // clipping depends on the offset.
            if (selected && col == 0)
                VrWinFontDrawTextOnBox(cut, tx, y, availW, grey, 5, colour);
            else if ((b->flags & TEXT_MARQUEE) && l == b->shownLine && col == 0)
                VrWinFontDrawTextClipped(cell, ox, y, colour, b->offset, availW);
            else
                VrWinFontDrawText(cut, tx, y, colour, 0);
        }
        const int gap = l->continued ? b->gapWrapped : b->gapEnding;
        remaining -= lh + gap;
        // Stops when another row would not fit. With 92 pixels and rows of 20, what is left goes
        // 72, 52, 32, 12, so four rows are drawn.
        if (!l->next || remaining < gap + lh)
            break;
        bottom += lh + gap;
    }
    VrWinFontSetCurrent(1);
    return 1;
}

int sMouseDown(ZMsgParams* p)
{
    UiControl* c = reinterpret_cast<UiControl*>(p->window);
    UiTextBox* b = sBox(c, __LINE__);
    if (!UiShown(c) || b->count == 0)
        return 0;
    if (b->flags & TEXT_SELECTABLE)
    {
        const int lh = std::max(sLineHeight(b), 1);
        int sel = (gUi.mouseY - c->y + c->height - b->marginY) / lh + b->shownIndex;
        // A click that meets no line clears the selection, unless the flag asks for the nearest
        // line.
        if (sel < 0 || sel >= b->count)
            sel = (b->flags & TEXT_CLICK_BELOW_LAST) ? std::clamp(sel, 0, b->count - 1) : -1;
        b->selected = sel;
    }
    // Called for boxes without selection too, and also when the click has cleared it; the handler
    // sees the new value.
    return UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
}

int sKey(ZMsgParams* p)
{
    UiControl* c = reinterpret_cast<UiControl*>(p->window);
    UiTextBox* b = sBox(c, __LINE__);
    // Keys count once a line is selected and while no control has the focus. WM_CHAR is left out
    // because its wParam is a character code, and "!" or "&" would pass for the key codes 33 and
    // 38.
    if (!UiShown(c) || b->count == 0 || b->selected < 0 || gUi.focus || p->message == WM_CHAR)
        return 0;
    const int v = VrWinTextBoxGetVisibleLines(b), n = b->count;
    int first = b->shownIndex, sel = b->selected;
    switch (p->wParam)
    {
    case 33:
        if (first >= 1)
            first = std::max(first - v + 1, 0);
        break;
    case 34:
        if (first < n - v)
            first = std::min(n - v, first + v - 1);
        break;
    case 35:
        // Negative when the lines do not fill the box; the n > v test below keeps such a value
        // from being used.
        first = n - v;
        break;
    case 36:
        first = 0;
        break;
    case 38:
    case 40:
        sel = std::clamp(sel + (p->wParam == 38 ? -1 : 1), 0, n - 1);
        if (sel < first)
            first = sel;
        else if (sel >= first + v)
            first = sel - v + 1;
        break;
    default:
        return 0;
    }
    if (n > v && first != b->shownIndex)
        VrWinTextBoxSetTopLine(b, std::max(first, 0));
    if (sel != b->selected)
    {
        // Stored before the callback, so that the handler reads the new line. It does not run when
        // the selection was already at the end of the list.
        b->selected = sel;
        UiCallBack(reinterpret_cast<UiInputFn>(c->action), c, p);
    }
    return 0;
}

// Casts the descriptor's untyped fields to the handler, flags, font pair and bar rectangle. A null
// font pair or rectangle selects the defaults in VrWinTextBoxCreate.
UiControl* sConstruct(const UiControlDescriptor* d, CelFile* cel)
{
    return &VrWinTextBoxCreate(d->x, d->y, d->width, d->height, static_cast<int>(d->a), static_cast<int>(d->b),
                               cel, reinterpret_cast<UiInputFn>(d->c), static_cast<std::uint32_t>(d->f),
                               reinterpret_cast<const std::int32_t*>(d->e),
                               reinterpret_cast<const std::int32_t*>(d->d))
                ->header;
}
} // namespace

void VrWinSetTightLineSpacing(int flag) { sTight = flag; }

UiTextBox* VrWinTextBoxCreate(int x, int y, int width, int height, int marginX, int marginY, CelFile* cel,
                              UiInputFn onClick, std::uint32_t flags, const std::int32_t* fontPair,
                              const std::int32_t* barRect)
{
    // One added text must stay one line, so that the selected index is also the index of the
    // caller's entry.
    if (flags & TEXT_SELECTABLE)
        flags |= TEXT_NO_WRAP;
    auto* b =
        reinterpret_cast<UiTextBox*>(VrWinControlNew(sizeof(UiTextBox), UI_KIND_TEXT_BOX, x, y, width, height));
    UiControl* c = &b->header;
    c->cel = cel;
    c->draw = sDraw;
    c->mouseDown = sMouseDown;
    c->keyDown = (flags & TEXT_SELECTABLE) ? sKey : nullptr;
    c->action = reinterpret_cast<void*>(onClick);
    b->marginX = marginX;
    b->marginY = marginY;
    b->flags = flags;
    b->selected = -1;
    b->columns = 1;
    b->font = fontPair ? fontPair[0] : 1;
    b->fontWord = fontPair ? fontPair[1] : 0;
    // Needs the font set above and must come before the visible lines are counted for the bar's
    // page step.
    b->languageGap = sLanguageGap(b->font);
    if (flags & TEXT_SCROLL_BAR)
    {
        // The picture belongs to the bar in this case, so sDraw must not draw it behind the text.
        c->cel = nullptr;
        if (barRect)
            b->bar = VrWinScrollBarCreate(barRect[0], barRect[1], 10, barRect[2], cel, nullptr);
        else
        {
            // Makes room for the bar inside the width asked for: x 100 and width 300 leave 274 for
            // the text and put the bar at 382. Wrapping uses the reduced width.
            c->width -= 26;
            b->bar = VrWinScrollBarCreate(x + c->width + 8, y - 2, 10, height - 16, cel, nullptr);
        }
        VrWinScrollBarSetTextBox(b->bar, b);
        VrWinScrollBarSetPageStep(b->bar, std::max(VrWinTextBoxGetVisibleLines(b) - 1, 1));
    }
    return b;
}

// The bar and the lines are reached through the box, so they go before it is unlinked.
int VrWinTextBoxDestroy(UiControl* box)
{
    UiTextBox* b = sBox(box, __LINE__);
    if (b->bar)
    {
        UiControl* bar = &b->bar->header;
        VrWinControlDestroy(&bar);
        b->bar = nullptr;
    }
    VrWinTextBoxClear(b);
    return VrWinControlUnlink(box);
}

void VrWinTextBoxAddLine(UiTextBox* box, const UChar* text, std::uint32_t colour, int continued, int wrapMode)
{
    sAddLine(BOX(box), text, colour, continued, wrapMode);
}

void VrWinTextBoxAddPlainLine(UiTextBox* box, const UChar* text) { VrWinTextBoxAddLine(box, text, 4, 0, 0); }

void VrWinTextBoxAddAsciiLine(UiTextBox* box, const char* text)
{
    UChar t[TEXT_LINE_CHARS];
    UnicodeFromAscii(t, text ? text : "", TEXT_LINE_CHARS);
    VrWinTextBoxAddLine(box, t, 4, 0, 0);
}

// Appends the same text count times, each line with its own copy. It does not go through sAddLine,
// so nothing is trimmed or wrapped and the view does not follow.
void VrWinTextBoxAddLines(UiTextBox* box, const UChar* text, int count, std::uint32_t colour, int continued)
{
    UiTextBox* b = BOX(box);
    std::size_t n = 0;
    while (text && n < TEXT_LINE_CHARS - 1 && text[n])
        ++n;
    for (int i = 0; i < count; ++i)
    {
        auto* line = static_cast<TextBoxLine*>(MEM_ALLOC(sizeof(TextBoxLine), 0));
        std::memset(line, 0, sizeof(*line));
        line->cells[0] = sDup(text, n);
        line->colour = colour;
        line->continued = static_cast<std::uint8_t>(continued ? 1 : 0);
        if (b->lastLine)
            b->lastLine->next = line;
        else
            b->firstLine = line;
        b->lastLine = line;
        if (!b->shownLine)
            b->shownLine = line;
        ++b->count;
    }
    if (b->bar)
        VrWinScrollBarSetMax(b->bar, count - VrWinTextBoxGetVisibleLines(b));
}

int VrWinTextBoxClear(UiTextBox* box)
{
    if (!box)
        return 0;
    UiTextBox* b = BOX(box);
    for (TextBoxLine* l = b->firstLine; l;)
    {
        // Read before the node is freed.
        TextBoxLine* next = l->next;
        sFreeLine(l);
        l = next;
    }
    b->firstLine = b->lastLine = b->shownLine = nullptr;
    b->count = 0;
    b->shownIndex = 0;
    return 1;
}

// Fills a cell of an existing line, cut to TEXT_LINE_CHARS - 1 characters. The column must lie
// within the count set by VrWinTextBoxSetColumnCount.
void VrWinTextBoxSetCell(UiTextBox* box, const UChar* text, int line, int column)
{
    UiTextBox* b = BOX(box);
    if (column < 0 || column >= b->columns || line < 0 || line >= b->count)
        UiControlFatal(__LINE__);
    TextBoxLine* l = sLine(b, line);
    if (!l)
        return;
    // A filled cell is never overwritten, as its old text would leak; VrWinTextBoxClearLineCells
    // has to empty the line first.
    if (l->cells[column])
        UiControlFatal(__LINE__);
    std::size_t n = 0;
    while (text && n < TEXT_LINE_CHARS - 1 && text[n])
        ++n;
    l->cells[column] = sDup(text, n);
}

// Gives the box's own text, valid until the line is cleared; null stands for an unfilled cell.
const UChar* VrWinTextBoxGetCellText(UiTextBox* box, int line, int column)
{
    UiTextBox* b = BOX(box);
    if (column < 0 || column > 4 || line < 0 || line >= b->count)
        UiControlFatal(__LINE__);
    TextBoxLine* l = sLine(b, line);
    return l ? l->cells[column] : nullptr;
}

// The count can grow but not shrink, so no filled cell falls outside it. From two columns on,
// wrapping is off, because a wrapped text would take several line numbers and cells are addressed
// by line.
void VrWinTextBoxSetColumnCount(UiTextBox* box, int n)
{
    UiTextBox* b = BOX(box);
    if (n < 1 || n > 5 || n < b->columns)
        UiControlFatal(__LINE__);
    b->columns = n;
    if (n >= 2)
        b->flags |= TEXT_NO_WRAP;
}

// Counted from the left margin. The column count has to be raised first, or the check fails.
void VrWinTextBoxSetColumnX(UiTextBox* box, int column, int x)
{
    UiTextBox* b = BOX(box);
    if (column < 0 || column >= b->columns)
        UiControlFatal(__LINE__);
    b->columnX[column] = x;
}

void VrWinTextBoxSetColumnParam(UiTextBox* box, int column, std::uint32_t flags)
{
    UiTextBox* b = BOX(box);
    if (column < 0 || column > 4)
        UiControlFatal(__LINE__);
    b->columnFlags[column] = flags;
}

void VrWinTextBoxSetSpacing(UiTextBox* box, int gapWrapped, int gapEnding)
{
    UiTextBox* b = BOX(box);
    b->gapWrapped = gapWrapped;
    b->gapEnding = gapEnding;
}

int VrWinTextBoxGetLineCount(UiTextBox* box) { return BOX(box)->count; }
int VrWinTextBoxGetTopLine(UiTextBox* box) { return BOX(box)->shownIndex; }
int VrWinTextBoxGetSelection(UiTextBox* box) { return BOX(box)->selected; }
int VrWinTextBoxGetLineHeight(UiTextBox* box) { return sLineHeight(BOX(box)); }

// The first row needs no gap before it, so it is taken off and added back as 1. With height 100,
// margin 4, rows of 20 and an ending gap of 5, that is 72 / 25 + 1 = 3. The minimum of 1 prevents
// a division by zero.
int VrWinTextBoxGetVisibleLines(UiTextBox* box)
{
    UiTextBox* b = BOX(box);
    const int lh = sLineHeight(b);
    const int per = std::max(lh + b->gapEnding, 1);
    return (b->header.height - 2 * b->marginY - lh) / per + 1;
}

const UChar* VrWinTextBoxGetSelectedText(UiTextBox* box)
{
    UiTextBox* b = BOX(box);
    if (!(b->flags & TEXT_SELECTABLE) || b->selected < 0)
        return nullptr;
    TextBoxLine* l = sLine(b, b->selected);
    return l ? l->cells[0] : nullptr;
}

// -1 means no selection, and is also the result for an empty box. Neither the callback nor the
// view is touched.
void VrWinTextBoxSetSelection(UiTextBox* box, int n)
{
    UiTextBox* b = BOX(box);
    b->selected = std::clamp(n, -1, b->count - 1);
}

// Line -1 recolours the whole box; an index that does not exist changes nothing.
void VrWinTextBoxSetLineColor(UiTextBox* box, int line, std::uint32_t colour)
{
    UiTextBox* b = BOX(box);
    int i = 0;
    for (TextBoxLine* l = b->firstLine; l; l = l->next, ++i)
        if (line == -1 || i == line)
            l->colour = colour;
}

void VrWinTextBoxSetTopLine(UiTextBox* box, int n)
{
    UiTextBox* b = BOX(box);
    n = std::min(n, b->count);
    if (TextBoxLine* l = n >= 0 ? sLine(b, n) : nullptr)
    {
        b->shownLine = l;
        b->shownIndex = n;
    }
    if (b->bar)
        b->bar->position = std::clamp(n, 0, b->bar->maximum);
}

void VrWinTextBoxAddSystemLine(UiTextBox* box, const char* text, std::uint32_t colour)
{
    UChar t[TEXT_LINE_CHARS];
    UnicodeFromSystem(t, text ? text : "", TEXT_LINE_CHARS);
    VrWinTextBoxAddLine(box, t, colour, 0, 0);
}

void VrWinTextBoxSetCellAscii(UiTextBox* box, const char* text, int line, int column)
{
    UChar t[TEXT_LINE_CHARS];
    UnicodeFromAscii(t, text ? text : "", TEXT_LINE_CHARS);
    VrWinTextBoxSetCell(box, t, line, column);
}

// The line itself stays with its colour and place, so the numbers of the other lines do not shift.
void VrWinTextBoxClearLineCells(UiTextBox* box, int line)
{
    UiTextBox* b = BOX(box);
    if (line < 0 || line >= b->count)
        UiControlFatal(__LINE__);
    if (TextBoxLine* l = sLine(b, line))
        for (UChar*& cell : l->cells)
            if (cell)
            {
                MEM_FREE(cell);
                cell = nullptr;
            }
}

// An empty box gives 0 as well, so 0 does not prove that a line exists.
int VrWinTextBoxGetLastLineIndex(UiTextBox* box)
{
    UiTextBox* b = BOX(box);
    return b->count ? b->count - 1 : 0;
}

void VrWinTextBoxSetScrollMax(UiTextBox* box, int n)
{
    if (UiScrollBar* bar = BOX(box)->bar)
        VrWinScrollBarSetMax(bar, n);
}
int VrWinTextBoxGetScrollPos(UiTextBox* box)
{
    UiScrollBar* bar = BOX(box)->bar;
    return bar ? VrWinScrollBarGetPos(bar) : 0;
}
void VrWinTextBoxSetScrollPos(UiTextBox* box, int n)
{
    if (UiScrollBar* bar = BOX(box)->bar)
        VrWinScrollBarSetPos(bar, n);
}
// Redirects the bar to another box. This box still owns the bar and destroys it.
void VrWinTextBoxSetScrollbarLink(UiTextBox* box, UiTextBox* linked)
{
    if (UiScrollBar* bar = BOX(box)->bar)
        VrWinScrollBarSetTextBox(bar, linked);
}
void VrWinTextBoxSetScrollbarParamA(UiTextBox* box, UiInputFn onChange)
{
    if (UiScrollBar* bar = BOX(box)->bar)
        VrWinScrollBarSetChangeHandler(bar, onChange);
}
void VrWinTextBoxSetScrollbarParamB(UiTextBox* box, int pageStep)
{
    if (UiScrollBar* bar = BOX(box)->bar)
        VrWinScrollBarSetPageStep(bar, pageStep);
}

void UiInstallTextBox()
{
    VrWinSetControlConstructor(4, sConstruct);
    // The box needs its own destroyer, since unlinking alone would leave its bar and lines behind.
    VrWinSetControlDestroyer(UI_KIND_TEXT_BOX, VrWinTextBoxDestroy);
}
