/*
 * Rebuilds up to 32 boxed item labels in one static array and draws them. ShowItemsDraw gathers
 * candidates from the near rooms, GroundLabelsLayout measures and places them in order, and
 * ShowItemsNudgeLabel checks a box against those already placed. The layout also sets or clears
 * the hovered unit. GroundLabelsGet hands out the array itself, so its contents last until the
 * next pass.
 */
#include "gameui/items/ground_labels.h"

#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "gameui/hover_label.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "levels/dungeon.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"

namespace
{
constexpr int kAttempts = 12, kVerticalAttempts = 7;
// Every floor item of the near rooms is a candidate; the labels stop at 32.
constexpr int kCandidates = 1024;
constexpr UChar kColourLead = 0xFF;

struct State
{
    GroundLabel labels[GROUND_LABELS_MAX];
    int count = 0;
    GroundLabelMeasure measure = nullptr;
} s;

void sMeasure(const UChar* text, int* w, int* h)
{
    *w = *h = 0;
    if (s.measure)
        s.measure(text, w, h);
    else
        VrWinFontGetTextSize(text, w, h);
}

// Copies a label into the record's 128 characters: cut at 127, never between a colour code's
// lead and its letter.
void sCopyCut(UChar* out, const UChar* text)
{
    std::size_t n = 0;
    for (; text[n] && n < GROUND_LABEL_TEXT - 1; ++n)
        out[n] = text[n];
    // Text remains, so it was cut at 127. A lead at index 126 or 125 is dropped together with what
    // follows it.
    if (text[n])
    {
        if (n >= 1 && out[n - 1] == kColourLead)
            n -= 1;
        else if (n >= 2 && out[n - 2] == kColourLead)
            n -= 2;
    }
    out[n] = 0;
}

struct Gather
{
    DungeonRoom* own;
    DungeonRoom** rooms;
    std::uint32_t roomCount;
    GroundLabelCandidate* out;
    int count, capacity;
};

bool sNear(const Gather& g, const DungeonRoom* room)
{
    if (!room)
        return false;
    // The player's room counts even if the list of near rooms leaves it out.
    if (room == g.own)
        return true;
    for (std::uint32_t i = 0; i < g.roomCount; ++i)
        if (g.rooms[i] == room)
            return true;
    return false;
}

void sGatherItem(CUnit* u, void* context)
{
    auto* g = static_cast<Gather*>(context);
    // On the ground: lying (3) or still falling (5).
    if (g->count >= g->capacity || (u->mode != 3 && u->mode != 5) || !sNear(*g, u->room))
        return;
    HoverSubject subject;
    if (!HoverDescribeUnit(u, &subject))
        return;
    GroundLabelCandidate& c = g->out[g->count++];
    c.item = u;
    c.x = subject.x;
    c.y = subject.y - 16;
    c.label = subject.item;
}
} // namespace

void GroundLabelsSetMeasure(GroundLabelMeasure measure) { s.measure = measure; }

bool ShowItemsNudgeLabel(std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom,
                         int attempt, std::int32_t maxX, std::int32_t minX)
{
    const std::int32_t h = UiGetScreenHeight();
    // Right moves first because it needs the old left; the box keeps its size, as in the other
    // three clamps.
    if (*left < minX)
        *right += minX - *left, *left = minX;
    if (*top <= 5)
        *bottom += 6 - *top, *top = 6;
    // Comes after the left clamp and wins over it: a box wider than the range ends up left of
    // minX, which the layout then refuses.
    if (*right >= maxX)
    {
        const std::int32_t d = *right - (maxX - 1);
        *right -= d, *left -= d;
    }
    if (*bottom >= h - 48)
    {
        const std::int32_t d = *bottom - (h - 48);
        *bottom -= d, *top -= d;
    }
    const GroundLabel* j = nullptr;
    for (int i = 0; i < s.count && !j; ++i)
    {
        const GroundLabel& o = s.labels[i];
        // Touching edges count as an overlap.
        if (*left <= o.right && *right >= o.left && *top <= o.bottom && *bottom >= o.top)
            j = &o;
    }
    if (!j)
        return true;
    if (attempt < kVerticalAttempts)
    {
        const std::int32_t height = *bottom - *top;
        // Normally goes above: with the other label's top at 100 and a height of 16, top becomes
        // 81 and bottom 97. A box under two high or with its top below h - 48 goes beneath the
        // other instead.
        const std::int32_t to = height < 2 || *top > h - 48 ? j->bottom + 5 : j->top - 3 - height;
        *bottom += to - *top;
        *top = to;
    }
    else
    {
        const std::int32_t width = *right - *left;
        const std::int32_t to = *left >= maxX && width >= 2 ? j->left - 1 - width : j->right + 1;
        *right += to - *left;
        *left = to;
    }
    // The moved box has not been checked; the next attempt clamps and tests it.
    return false;
}

int GroundLabelsLayout(const GroundLabelCandidate* candidates, int count, std::uint32_t split,
                       std::int32_t cursorX, std::int32_t cursorY, int highlight)
{
    s.count = 0;
    const std::int32_t w = UiGetScreenWidth(), h = UiGetScreenHeight();
    // At a width of 800, split 1 leaves 0 to 368 and split 2 leaves 400 to 800.
    const std::int32_t minX = split == 2 ? w / 2 : 0;
    const std::int32_t maxX = split == 1 ? w / 2 - 32 : w;
    bool highlighted = false;
    for (int i = 0; i < count && s.count < GROUND_LABELS_MAX; ++i)
    {
        const GroundLabelCandidate& c = candidates[i];
        if (c.x < minX || c.x > maxX || c.y < -8 || c.y > h - 16)
            continue;
        // Filled in the next free slot without counting it, so a label that finds no place is
        // overwritten and a box is not tested against itself.
        GroundLabel& l = s.labels[s.count];
        UChar text[256];
        const int colour = ItemLabelText(c.label, text, 256);
        sCopyCut(l.text, text);
        int tw = 0, th = 0;
        sMeasure(l.text, &tw, &th);
        // Four pixels of margin on both sides: a text 92 wide at x 300 gives 250 to 350.
        const std::int32_t width = tw + 8;
        std::int32_t left = c.x - width / 2, right = left + width, top = c.y + 4 - th, bottom = c.y;
        bool placed = false;
        for (int attempt = 0; attempt < kAttempts && !placed; ++attempt)
            placed = ShowItemsNudgeLabel(&left, &top, &right, &bottom, attempt, maxX, minX);
        if (!placed || right > maxX || left < minX)
            continue;
        l.left = left, l.top = top, l.right = right, l.bottom = bottom;
        l.item = c.item;
        const bool under = cursorX >= left && cursorX <= right && cursorY >= top && cursorY <= bottom + 4;
        // The first label in order under the cursor takes the hover; four rows below the box count
        // too.
        if (!highlighted && under)
        {
            l.boxColour = highlight, l.boxMode = 5, l.textColour = 0;
            SelectSetHoverUnit(c.item);
            highlighted = true;
        }
        else if (c.item && c.item == SelectGetHoverUnit())
        {
            // The unit hovered before is drawn highlighted once more and then let go.
            l.boxColour = highlight, l.boxMode = 5, l.textColour = 0;
            SelectClearHoverUnit();
        }
        else
            l.boxColour = 0, l.boxMode = 1, l.textColour = colour;
        ++s.count;
    }
    if (!highlighted)
        SelectClearHoverUnit();
    return s.count;
}

const GroundLabel* GroundLabelsGet(int* count)
{
    *count = s.count;
    return s.labels;
}

void ShowItemsDraw()
{
    // Cleared before the early returns, so GroundLabelsGet does not hand out the last pass's
    // labels.
    s.count = 0;
    CUnit* player = GetPlayerUnit();
    DungeonRoom* own = GetPlayerRoom();
    if (!player || !own)
        return;
    Gather g{own, nullptr, 0, nullptr, 0, 0};
    DungeonGetNearRooms(own, &g.rooms, &g.roomCount);
    if (!g.rooms || !g.roomCount)
    {
        SelectClearHoverUnit();
        return;
    }
    // Static to keep 1,024 records off the stack.
    static GroundLabelCandidate candidates[kCandidates];
    g.out = candidates;
    g.capacity = kCandidates;
    CUnitForEachMain(CUNIT_ITEM, sGatherItem, &g);
    std::int32_t cx = 0, cy = 0;
    UiCursorPosition(&cx, &cy);
    GroundLabelsLayout(candidates, g.count, PanelGetViewSplit(), cx, cy, VrWinPaletteFindNearest(0, 64, 128));
    for (int i = 0; i < s.count; ++i)
    {
        const GroundLabel& l = s.labels[i];
        VrWinFontDrawTextWithBackground(l.text, l.left, l.bottom, l.boxColour, l.boxMode, l.textColour);
    }
}
