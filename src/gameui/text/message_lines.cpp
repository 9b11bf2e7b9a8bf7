/*
 * Keeps three lists of messages, each message cut into at most six rows, and turns the top and
 * bottom lists into positioned rows for drawing. An added message is wrapped in the chat font,
 * copied to the history, moved into its list, and then announced by a sound and, while the log is
 * open, by the observer. Drawing lays out both lists first and drops expired messages afterwards,
 * so ageing depends on TextDrawMessages being called. The lists live in sMsg, and a function that
 * changes the current font puts the previous one back.
 */
#include "gameui/text/message_lines.h"

#include <cstring>
#include <deque>

#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "client/game/select.h"
#include "client/units/select_rules.h"
#include "platform/clock.h"
#include "tables/ignore_list.h"
#include "ui/ui_font.h"

namespace
{
struct MessageState
{
    std::deque<MessageRecord> top, bottom, history;
    void (*observer)() = nullptr;
} sMsg;

std::unique_ptr<UChar[]> sCopy(const UChar* text, std::size_t n)
{
    std::unique_ptr<UChar[]> line(new UChar[n + 1]);
    if (n)
        std::memcpy(line.get(), text, n * sizeof(UChar));
    line[n] = 0;
    return line;
}

// MessageRecord owns its rows through unique_ptr and cannot be copied, so the history needs its
// own deep copy; that copy outlives the record dropped from the screen list.
MessageRecord sDuplicate(const MessageRecord& r)
{
    MessageRecord copy;
    copy.lineCount = r.lineCount;
    copy.colour = r.colour;
    copy.expiry = r.expiry;
    for (int i = 0; i < r.lineCount; ++i)
        copy.lines[i] = sCopy(r.lines[i].get(), UnicodeLength(r.lines[i].get()));
    return copy;
}

void sToHistory(const MessageRecord& r)
{
    if (sMsg.history.size() >= MESSAGE_HISTORY_MAX)
        sMsg.history.pop_back();
    sMsg.history.push_front(sDuplicate(r));
}

void sAfterAdd()
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(MESSAGE_SOUND);
    // The observer rereads the history, so this runs after the lists are changed. A closed log
    // needs no call: it fills itself when opened.
    if (GetPanelState(PANEL_MESSAGE_LOG) && sMsg.observer)
        sMsg.observer();
}

int sWrapWidth() { return UiGetScreenWidth() - MESSAGE_WRAP_MARGIN; }

int sTopLines()
{
    int n = 0;
    for (const MessageRecord& r : sMsg.top)
        n += r.lineCount;
    return n;
}

// Measures in the current font, so the caller must have set it. The copied text includes its
// terminator.
void sPush(std::vector<MessageLineDraw>* out, const UChar* line, int x, int y, int pad, int boxY,
           std::uint32_t colour, bool bottom)
{
    const std::size_t n = UnicodeLength(line);
    const int w = VrWinFontGetPrefixWidth(line, n);
    MessageLineDraw d{x - pad, boxY, w + 2 * pad, x, y, colour, bottom, std::vector<UChar>(line, line + n + 1)};
    out->push_back(std::move(d));
}

void sDropExpired(std::deque<MessageRecord>& list, std::uint32_t now)
{
    for (auto it = list.begin(); it != list.end();)
    {
        // The signed difference survives the wrap of the 32-bit tick count: expiry 0x10 with now
        // 0xFFFFFFF0 gives 32, so the message stays. An expiry equal to now also stays.
        if (static_cast<std::int32_t>(it->expiry - now) < 0)
            it = list.erase(it);
        else
            ++it;
    }
}
} // namespace

void TextAddMessage(const UChar* text, std::uint32_t colour)
{
    if (!text)
        return;
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    int count = 0;
    FontLine* first = VrWinFontWrapText(text, &count, sWrapWidth());
    VrWinFontSetCurrent(previous);
    MessageRecord r;
    r.colour = colour;
    r.expiry = GetTickCount() + MESSAGE_LIFETIME_MS;
    // Rows past the sixth are dropped, from the history too. Each row is copied because the
    // wrapped list is freed right after.
    for (FontLine* l = first; l && r.lineCount < MESSAGE_LINES_MAX; l = l->next)
        r.lines[r.lineCount++] = sCopy(l->text, UnicodeLength(l->text));
    VrWinFontFreeLines(first);
    // An empty text still makes one empty row, so a stored message has at least one line.
    if (r.lineCount == 0)
        r.lines[r.lineCount++] = sCopy(text, 0);

    if (colour == 4 && r.lineCount == 1)
    {
        // The ignore list learns the names of account notices from the one-line system texts.
        char utf8[256];
        UnicodeToUtf8(utf8, r.lines[0].get(), sizeof utf8);
        if (ChatIgnoreList* ignore = IgnoreListGetInstance())
            ignore->AddNameMapping(utf8, sizeof utf8);
    }
    // Must come before the move below, which takes the rows out of r.
    sToHistory(r);
    sMsg.top.push_back(std::move(r));
    // Counts rows, not messages: three messages of 6 rows make 18 and stay, and one more row makes
    // 19 and pushes the first message out.
    if (sTopLines() >= MESSAGE_TOP_LINE_LIMIT)
        sMsg.top.pop_front();
    sAfterAdd();
}

void TextAddBottomMessage(const UChar* text, std::uint8_t colour)
{
    if (!text)
        return;
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    const int width = sWrapWidth();
    MessageRecord r;
    r.colour = colour;
    r.expiry = GetTickCount() + MESSAGE_LIFETIME_MS;
    const std::size_t length = UnicodeLength(text);
    std::size_t at = 0;
    while (at < length && r.lineCount < MESSAGE_LINES_MAX)
    {
        const UChar* from = text + at;
        const std::size_t left = length - at;
        std::size_t n = 0;
        // n becomes the longest prefix that fits the width; if text is left over, n shrinks back
        // to a place where a break is allowed.
        while (n < left && VrWinFontGetPrefixWidth(from, n + 1) <= width)
            ++n;
        if (n < left)
        {
            std::size_t k = n;
            while (k > 0 && !UnicodeIsBreakAllowed(from, k + 1))
                --k;
            n = k;
        }
        // With n at 0 `at` would not move, and the remaining rows would be filled with empty
        // lines.
        if (n == 0)
            break;
        r.lines[r.lineCount++] = sCopy(from, n);
        at += n;
    }
    VrWinFontSetCurrent(previous);
    if (r.lineCount == 0)
        r.lines[r.lineCount++] = sCopy(text, 0);
    sToHistory(r);
    sMsg.bottom.push_back(std::move(r));
    if (sMsg.bottom.size() > MESSAGE_BOTTOM_MAX)
        sMsg.bottom.pop_front();
    sAfterAdd();
}

void TextExpireMessages()
{
    // One tick in the past, because sDropExpired keeps a message whose expiry equals the current
    // tick. The bottom list is left alone.
    const std::uint32_t past = GetTickCount() - 1;
    for (MessageRecord& r : sMsg.top)
        r.expiry = past;
}

void TextFreeAllMessages()
{
    sMsg.top.clear();
    sMsg.bottom.clear();
    sMsg.history.clear();
}

std::vector<MessageLineDraw> TextLayoutMessages()
{
    std::vector<MessageLineDraw> out;
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    const int y0 = GetPanelState(PANEL_HIRELING_ICON) ? 95 : 20;
    const int split = SelectGetPanelMode();
    // Rows were wrapped for nearly the full screen width when added, so in modes 1 and 2 each is
    // wrapped again at 300. In mode 2 they start in the right half: at 415 on a screen 800 wide.
    const bool rewrap = split == 1 || split == 2;
    const int x = split == 2 ? UiGetScreenWidth() / 2 + 15 : 15;
    int row = 0;
    for (const MessageRecord& r : sMsg.top)
        for (int i = 0; i < r.lineCount; ++i)
        {
            const UChar* line = r.lines[i].get();
            if (!rewrap)
            {
                // A line of width 0 is not drawn; its row still counts.
                if (VrWinFontGetPrefixWidth(line, UnicodeLength(line)) > 0)
                    sPush(&out, line, x, y0 + 15 * row, 4, y0 - 14 + 15 * row, r.colour, false);
                ++row;
                continue;
            }
            int count = 0;
            FontLine* first = VrWinFontWrapText(line, &count, MESSAGE_COVERED_WRAP);
            for (FontLine* l = first; l; l = l->next, ++row)
                if (VrWinFontGetPrefixWidth(l->text, UnicodeLength(l->text)) > 0)
                    sPush(&out, l->text, x, y0 + 15 * row, 5, y0 - 14 + 15 * row, r.colour, false);
            VrWinFontFreeLines(first);
        }

    const int bx = GetPanelState(PANEL_STAT_BUTTON) || GetPanelState(PANEL_QUEST_NOTICE) ? 100 : 15;
    const int h = UiGetScreenHeight();
    int index = 0;
    for (const MessageRecord& r : sMsg.bottom)
    {
        for (int j = 0; j < r.lineCount; ++j)
        {
            const int lift = -((25 * j) / 2);
            sPush(&out, r.lines[j].get(), bx, h - 115 - 25 * index + lift, 5, h - 129 - 25 * index + lift,
                  r.colour, true);
        }
        ++index;
    }
    VrWinFontSetCurrent(previous);
    return out;
}

void TextDrawMessages()
{
    // Ageing stops too while the log is open; a message that expires meanwhile is drawn once more
    // after the log closes, then dropped.
    if (GetPanelState(PANEL_MESSAGE_LOG))
        return;
    const std::uint32_t now = GetTickCount();
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    // Without a renderer (a headless run) the lines still age.
    if (VrGfxHasRenderer())
        for (const MessageLineDraw& d : TextLayoutMessages())
        {
            VrGfxFillRect(d.boxX, d.boxY, d.boxX + d.boxWidth, d.boxY + 16, 0, 1);
            VrWinFontDrawText(d.text.data(), d.x, d.y, static_cast<int>(d.colour), 0);
        }
    VrWinFontSetCurrent(previous);
    sDropExpired(sMsg.top, now);
    sDropExpired(sMsg.bottom, now);
}

int TextTopCount() { return static_cast<int>(sMsg.top.size()); }
int TextBottomCount() { return static_cast<int>(sMsg.bottom.size()); }
int TextHistoryCount() { return static_cast<int>(sMsg.history.size()); }
// The pointer belongs to the list; do not keep it across an add, a draw or a free.
const MessageRecord* TextTopAt(int i)
{
    return i >= 0 && i < TextTopCount() ? &sMsg.top[static_cast<std::size_t>(i)] : nullptr;
}
const MessageRecord* TextBottomAt(int i)
{
    return i >= 0 && i < TextBottomCount() ? &sMsg.bottom[static_cast<std::size_t>(i)] : nullptr;
}
const MessageRecord* TextHistoryAt(int i)
{
    return i >= 0 && i < TextHistoryCount() ? &sMsg.history[static_cast<std::size_t>(i)] : nullptr;
}
void TextSetHistoryObserver(void (*observer)()) { sMsg.observer = observer; }
