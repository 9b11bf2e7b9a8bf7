/*
 * Draws the strip along the bottom of the screen from a snapshot of the player's stats that a
 * registered callback supplies. CtrlPanelDraw fetches the snapshot, passes life, mana and stamina
 * through a per-stat smoothing record, and turns the results into globe rows and bar widths with
 * small calculating functions that touch no drawing. CtrlPanelDrawNumbers puts the figures above
 * the globes from the same smoothed values. The belt works alike: callbacks describe the item in a
 * box and the item on the cursor, and this code picks box colours, key names and the hover label.
 * Art, palette indices, smoothing records and belt state live together in sPanel, and missing art
 * or callbacks lead to nothing being drawn for that piece.
 */
#include "gameui/text/color_codes.h"
#include "gameui/control_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/registry.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "gameui/control_panel_input.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "platform/fatal.h"
#include "platform/vid_driver.h"
#include "tables/general_tables.h"
#include "tables/layout_tables.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"

namespace
{
constexpr std::size_t HOVER_LABEL_CHARS = 400;
constexpr std::int32_t kGlobeRows = 80;
constexpr std::int32_t kStaminaWidth = 102;
constexpr std::int32_t kExperienceWidth = 119;
// The belt type with a single row: CtrlPanelPoppedRows gives 0 for it and CtrlPanelGetBeltRows
// gives 1. It is also the starting type, so the first four boxes work before SetBeltType is
// called.
constexpr std::int32_t kBeltTypeNone = 2;

// One stat's ramp. `last` is the newest value seen and `start` the value the ramp leaves from;
// `lastFrame` is the frame of the newest change and `previousFrame` that of the change before it,
// so their difference sets how long the ramp runs.
struct Smooth
{
    std::int32_t last, lastFrame, start, previousFrame;
};

// Indexes both sPanel.art and kArt, so a new entry must go at the same place in the enum and in
// the path list.
enum ArtIndex
{
    ART_BTN,
    ART_INVCHAR,
    ART_ARROW,
    ART_INVWARN,
    ART_DUROICON,
    ART_GEMSOCKET,
    ART_POPBELT,
    ART_HLTHMANA,
    ART_OVERLAP,
    ART_MENUBUTTON,
    ART_MENUPANEL,
    ART_SKILLPOINTS,
    ART_RUNBUTTON,
    ART_HOSTILEPIC,
    ART_COUNT,
};
constexpr const char* kArt[ART_COUNT] = {
    "Panel\\btn",       "Panel\\InvChar",         "Panel\\Arrow",     "Panel\\Invwarn",    "Panel\\DuroIcon",
    "Panel\\GemSocket", "Panel\\ctrlpnl_popbelt", "Panel\\Hlthmana",  "Panel\\overlap",    "Panel\\menubutton",
    "Panel\\menupanel", "Panel\\skillpoints",     "Panel\\runbutton", "Panel\\hostilepic",
};

// Everything the panel keeps between frames. The cel pointers are owned here and released through
// sFree, which also nulls them, so a null pointer means "not loaded" to the loading code and
// "skip" to the drawing helpers.
struct PanelState
{
    CelFile* art[ART_COUNT] = {};
    CelFile* panel640 = nullptr;
    CelFile* panel800 = nullptr;
    CelFile* border800 = nullptr;
    // Index 0 is life (stat 6), 1 is mana (stat 8) and 2 is stamina (stat 10);
    // CtrlPanelSmoothStatAt does the mapping.
    Smooth smooth[3] = {};
    // Palette indices, not RGB values. The positions match the numbers BeltItemBoxColour and
    // BeltCursorBoxColour return.
    int boxColour[4] = {};
    int staminaColour[3] = {};
    bool staminaColoursMade = false;
    bool (*source)(CtrlPanelStats*) = nullptr;
    std::int32_t beltType = kBeltTypeNone;
    // `popped` is the request set by BeltSetPopped; `rowsShown` is what CtrlPanelDraw makes of it
    // and decides how many boxes sBeltItems goes through.
    bool popped = false, rowsShown = false;
    int hoveredBox = -1;
    int filled[4] = {};
    bool (*beltItem)(int, BeltItemView*) = nullptr;
    bool (*cursorItem)(BeltCursorItem*) = nullptr;
};
PanelState sPanel;

void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}

void sCel(CelFile* cel, std::uint32_t frame, int x, int y, int mode)
{
    // Art that failed to load and a frame past the end are both skipped here, so callers pass
    // sPanel.art entries without checking them.
    if (!cel || frame >= cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, mode, nullptr);
}

// Draws a horizontal band of a frame: `skipped` rows are left out and the next `rows` are drawn. A
// count of zero or less draws nothing, which CtrlPanelDraw relies on when a globe's second level
// is not above the first.
void sCelRows(CelFile* cel, std::uint32_t frame, int x, int y, int skipped, int rows, int mode)
{
    if (!cel || frame >= cel->framesPerDirection || rows <= 0)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImageRows(&req, x, y, skipped, rows, mode);
}

bool sCursorIn(int left, int top, int right, int bottom)
{
    POINT p{0, 0};
    int x = 0, y = 0;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(&x, &y);
    else if (GetCursorPos(&p))
        x = p.x, y = p.y;
    // All four edges count as inside, so neighbouring areas must differ by a pixel: the run button
    // ends at w / 2 - 128 and the stamina bar starts at w / 2 - 127.
    return x >= left && x <= right && y >= top && y <= bottom;
}

// A string of ours with up to two "%d" filled in; any other format is shown as it stands.
bool sFormat(std::uint16_t id, std::int64_t a, std::int64_t b, UChar* out, std::size_t size)
{
    // The string from the table is never used as a printf format itself. It is cut around its "%d"
    // marks and the pieces are passed as "%s" data, so a stray percent sign cannot read an
    // argument that was not given. "A %d / %d" with 40 and 100 becomes "A 40 / 100".
    const UChar* format = UiString(id);
    if (!format)
        return false;
    char fmt[256], text[300];
    UnicodeToUtf8(fmt, format, sizeof fmt);
    std::snprintf(text, sizeof text, "%s", fmt);
    const char* first = std::strstr(fmt, "%d");
    const char* second = first ? std::strstr(first + 2, "%d") : nullptr;
    if (first && !second && !std::strchr(first + 2, '%'))
        std::snprintf(text, sizeof text, "%.*s%lld%s", static_cast<int>(first - fmt), fmt,
                      static_cast<long long>(a), first + 2);
    else if (second && !std::strchr(second + 2, '%') &&
             !std::memchr(fmt, '%', static_cast<std::size_t>(first - fmt)))
        std::snprintf(text, sizeof text, "%.*s%lld%.*s%lld%s", static_cast<int>(first - fmt), fmt,
                      static_cast<long long>(a), static_cast<int>(second - first - 2), first + 2,
                      static_cast<long long>(b), second + 2);
    UnicodeFromUtf8(out, text, size);
    return true;
}

// One buffer serves every call, so the last call in a frame decides the text. The four areas that
// CtrlPanelDraw tests do not overlap, so at most one of them calls this in a frame.
void sHover(std::uint16_t id, int x, int y, int colour, std::int64_t a, std::int64_t b)
{
    // The hover text is drawn at the end of the frame: it must outlive this call.
    static UChar wide[300];
    if (sFormat(id, a, b, wide, 300))
        VrWinFontSetHoverText(wide, x, y, colour, 1);
}

void sNumbers(std::uint16_t id, std::int64_t a, std::int64_t b, int centreX, int y)
{
    UChar wide[300];
    if (sFormat(id, a, b, wide, 300))
        VrWinFontDrawText(wide, centreX - VrWinFontGetTextWidth(wide) / 2, y, 0, 0);
}

std::int32_t sStatOf(const CtrlPanelStats& s, std::uint32_t stat, std::int32_t* max)
{
    switch (stat)
    {
    case 6:
        *max = s.maxLife;
        return s.life;
    case 8:
        *max = s.maxMana;
        return s.mana;
    case 10:
        *max = s.maxStamina;
        return s.stamina;
    // A maximum of 0 makes CtrlPanelSmoothStatAt return 0, so an unknown stat shows as empty.
    default:
        *max = 0;
        return 0;
    }
}

void sSideFrames()
{
    const int w = UiGetScreenWidth();
    if (w < 800)
        return;
    // Loaded on first use at this width; sPanelArt frees it again when the screen is narrower than
    // 800.
    if (!sPanel.border800)
        sPanel.border800 = UiArtPath("Panel\\800BorderFrame");
    SideFrame frames[10];
    const int n = CtrlPanelSideFrames(w, PanelGetViewSplit(), frames);
    for (int i = 0; i < n; ++i)
        sCel(sPanel.border800, static_cast<std::uint32_t>(frames[i].frame), frames[i].x, frames[i].y, 5);
}

// Keeps one size of the strip's art loaded: drawing at one width frees the other's cel before
// loading its own. The inner pieces stand 128 pixels apart around the centre and the last one is
// tied to the right edge. At 800 the pieces start at 0, 165, 293, 421, 549 and 683; at 640 at 0,
// 165, 293, 421 and 523.
void sPanelArt()
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    if (w >= 800)
    {
        sFree(sPanel.panel640);
        if (!sPanel.panel800)
            sPanel.panel800 = UiArtPath("Panel\\800CtrlPnl7");
        const int xs[6] = {0, w / 2 - 235, w / 2 - 107, w / 2 + 21, w / 2 + 149, w - 117};
        for (int i = 0; i < 6; ++i)
            sCel(sPanel.panel800, static_cast<std::uint32_t>(i), xs[i], h, 5);
    }
    else
    {
        sFree(sPanel.panel800);
        sFree(sPanel.border800);
        if (!sPanel.panel640)
            sPanel.panel640 = UiArtPath("Panel\\CtrlPnl7");
        const int xs[5] = {0, w / 2 - 155, w / 2 - 27, w / 2 + 101, w - 117};
        for (int i = 0; i < 5; ++i)
            sCel(sPanel.panel640, static_cast<std::uint32_t>(i), xs[i], h, 5);
    }
}

void sBox(const BeltBox& b, int colour)
{
    // A colour of -1 means no box and falls out here, so callers hand over the chooser's result
    // unchecked.
    if (colour >= 0 && colour < 4)
        VrGfxFillRect(b.nLeft, b.nTop, b.nLeft + 29, b.nTop + 29, sPanel.boxColour[colour], 1);
}

int sFontWidth(const UChar* text) { return VrWinFontGetTextWidth(text); }

// The belt's items, the box under a cursor item and the hovered item's label.
void sBeltItems()
{
    BeltsRecord r{};
    // A record with more boxes than BELT_BOXES is refused whole, because the loop and the hover
    // code index r.boxes by its count.
    if (!DataTblsGetBeltRecord(sPanel.beltType, UiGetScreenWidth() >= 800 ? 1 : 0, &r) || r.nNumBoxes > BELT_BOXES)
        return;
    CtrlPanelInitColors();
    const int boxes = CtrlPanelShownBoxes(r.nNumBoxes, sPanel.rowsShown);
    const int hovered = BeltHoveredBox();
    const bool hoverFlag = BeltHoverFlag();
    for (int i = 0; i < boxes; ++i)
    {
        BeltItemView item{};
        if (!CtrlPanelGetBeltItem(i, &item))
            continue;
        const BeltBox& b = r.boxes[i];
        sBox(b, BeltItemBoxColour(item, hoverFlag && hovered == i));
        if (item.draw)
            item.draw(b.nLeft, b.nTop);
        // The first four boxes have key commands, 23 to 26. Key slot 1 is preferred when it is
        // bound, else slot 0 is tried, and a box with neither shows no name.
        if (i >= 4 || !item.usable)
            continue;
        const std::uint32_t command = 23 + static_cast<std::uint32_t>(i);
        const std::uint32_t slot = CmdTblIsBound(command, 1) ? 1 : 0;
        if (!CmdTblIsBound(command, slot))
            continue;
        UChar name[64];
        // The name is cut to 28 pixels so that it stays within the 29 pixel box.
        BeltFitKeyName(CmdTblGetKeyName(command, slot), name, 64, 28, sFontWidth);
        VrWinFontDrawText(name, b.nLeft + 2, b.nBottom - 2, 4, 0);
    }
    BeltCursorItem cursor{};
    const bool onCursor = sPanel.cursorItem && sPanel.cursorItem(&cursor);
    // Boxes are coloured for a carried item when the belt has one row, its panel is open or it is
    // popped.
    if (onCursor && hoverFlag && hovered >= 0 && hovered < r.nNumBoxes &&
        (sPanel.beltType == kBeltTypeNone || GetPanelStateFast(PANEL_BELT) || sPanel.popped))
    {
        // The view itself is not used; the call is made for its answer whether the box is empty.
        BeltItemView under{};
        sBox(r.boxes[hovered], BeltCursorBoxColour(cursor, !CtrlPanelGetBeltItem(hovered, &under)));
    }
    BeltItemView item{};
    // The label gives way to an item on the cursor, and boxes from the second row up need the belt
    // popped.
    if (hoverFlag && !onCursor && hovered >= 0 && hovered < r.nNumBoxes && (hovered < 4 || sPanel.popped) &&
        CtrlPanelGetBeltItem(hovered, &item))
    {
        // Static because the hover text is drawn after this function has returned.
        static UChar label[HOVER_LABEL_CHARS];
        BeltItemLabel(item, label, HOVER_LABEL_CHARS);
        const BeltBox& b = r.boxes[hovered];
        if (b.nLeft + 14 >= 0 && b.nTop >= 0)
            VrWinFontSetHoverText(label, b.nLeft + 14, b.nTop, 0, 1);
    }
}
} // namespace

void CtrlPanelSetStatSource(bool (*source)(CtrlPanelStats* out)) { sPanel.source = source; }

bool CtrlPanelGetStats(CtrlPanelStats* out)
{
    *out = CtrlPanelStats{};
    // Zero is a valid level for the second globe layer, so "none" has to be -1. CtrlPanelDraw
    // ignores the return value and leans on these defaults: without a source both maxima are 0 and
    // the globes are skipped.
    out->lifeSecond = out->manaSecond = -1;
    return sPanel.source && sPanel.source(out);
}

void CtrlPanelLoadArt()
{
    // Entries already loaded are kept, so a repeated call does not leak or reload them; one whose
    // load gave null is tried again.
    for (int i = 0; i < ART_COUNT; ++i)
        if (!sPanel.art[i])
            sPanel.art[i] = UiArtPath(kArt[i]);
    CtrlPanelResetSmoothing();
    // Makes the next draw look the colours up again in the palette then in use.
    sPanel.staminaColoursMade = false;
}

void CtrlPanelFreeArt()
{
    for (CelFile*& cel : sPanel.art)
        sFree(cel);
    sFree(sPanel.panel640);
    sFree(sPanel.panel800);
    sFree(sPanel.border800);
    CtrlPanelResetSmoothing();
}

void CtrlPanelInitColors()
{
    static constexpr int kBox[4][3] = {{128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {128, 128, 0}};
    for (int i = 0; i < 4; ++i)
        sPanel.boxColour[i] = VrWinPaletteFindNearest(kBox[i][0], kBox[i][1], kBox[i][2]);
    sPanel.staminaColour[0] = VrWinPaletteFindNearest(244, 192, 76);
    sPanel.staminaColour[1] = VrWinPaletteFindNearest(255, 0, 0);
    sPanel.staminaColour[2] = VrWinPaletteFindNearest(0, 0, 255);
    sPanel.staminaColoursMade = true;
}

void CtrlPanelResetSmoothing()
{
    for (Smooth& s : sPanel.smooth)
        s = Smooth{};
}

// Moves the shown value to a new one over 7 to 15 frames, as long as the gap between the last two
// changes. With max 25600, a rise from 12800 to 13500 at frame 100 after a change at frame 90 gets
// 10 frames: frame 100 shows 12870 and frame 109 shows 13500. A second call in the same frame with
// the same value finds no change and gives the same result, so the bar, the hover text and the
// numbers agree.
std::int32_t CtrlPanelSmoothStatAt(std::uint32_t stat, std::int32_t value, std::int32_t max, std::uint32_t now)
{
    const int index = stat == 6 ? 0 : stat == 8 ? 1 : stat == 10 ? 2 : -1;
    if (index < 0 || max == 0)
        return 0;
    Smooth& r = sPanel.smooth[index];
    const std::int32_t frame = static_cast<std::int32_t>(now);
    // In the first two frames of the count the record takes the value as it is, so nothing ramps
    // up from zero.
    if (now < 2)
        r.last = r.start = value;
    // A loss of life shows at once. Setting `last` here also makes the difference below 0, so the
    // general case does not start a ramp for it.
    if (index == 0 && value < r.last)
    {
        r.start = r.last = value;
        r.lastFrame = r.previousFrame = frame;
    }
    const std::int64_t d = static_cast<std::int64_t>(r.last) - value;
    if (d != 0)
    {
        // A change of an eighth of the maximum or more jumps: `start` becomes the new value, which
        // leaves no ramp. With max 25600 that is 3200. For a maximum below 8 the limit is 0 and
        // every change jumps.
        if ((d < 0 ? -d : d) >= max / 8)
        {
            r.start = value;
            r.previousFrame = frame;
        }
        else
        {
            r.previousFrame = r.lastFrame;
            // Reaching the maximum also skips the ramp, so a refilled stat reads full immediately.
            r.start = value == max ? value : r.last;
        }
        r.last = value;
        r.lastFrame = frame;
    }
    const std::int32_t duration = std::clamp(r.lastFrame - r.previousFrame, 7, 15);
    std::int64_t shown = value;
    const std::int32_t elapsed = frame - r.lastFrame;
    // `elapsed` is 0 in the frame of the change, hence the + 1: the first frame already moves one
    // step and the last one lands on the value. A value of 0 is never ramped.
    if (value > 0 && elapsed < duration && r.last != r.start)
        shown =
            r.start + static_cast<std::int64_t>(static_cast<float>(static_cast<std::int64_t>(r.last) - r.start) *
                                                (static_cast<float>(elapsed + 1) / static_cast<float>(duration)));
    // std::clamp needs its upper bound not below the lower, so a negative maximum is raised to 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(shown, 0, std::max(max, 0)));
}

std::int32_t CtrlPanelSmoothStat(std::uint32_t stat)
{
    CtrlPanelStats s;
    CtrlPanelGetStats(&s);
    std::int32_t max = 0;
    const std::int32_t value = sStatOf(s, stat, &max);
    return CtrlPanelSmoothStatAt(stat, value, max, GetGameFrameCount());
}

std::int32_t CtrlPanelLifeRows(std::int32_t shown, std::int32_t max, bool alive)
{
    if (max <= 0)
        return 0;
    // A host sends 32-bit values: the product is taken wide and the rows kept on the globe.
    std::int64_t rows = static_cast<std::int64_t>(shown) * kGlobeRows / max;
    rows = std::clamp<std::int64_t>(rows, 0, kGlobeRows);
    // Keeps a sliver visible for a living player: with max 25600, a shown life of 256 works out at
    // 0 rows and becomes 2.
    if (alive && shown > 0 && rows < 2)
        rows = 2;
    return static_cast<std::int32_t>(rows);
}

// Unlike life there is no smallest visible level, so very little mana may show an empty globe.
std::int32_t CtrlPanelManaRows(std::int32_t shown, std::int32_t max)
{
    if (max <= 0)
        return 0;
    const std::int64_t rows = static_cast<std::int64_t>(std::min(shown, max)) * kGlobeRows / max;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(rows, 0, kGlobeRows));
}

std::int32_t CtrlPanelSecondLevel(std::int32_t percent)
{
    // Percent times 80 rows, then divided by 100: 50 gives 4000 and so 40 rows. Callers test for
    // the -1 of "no second level" before calling, since here it would turn into 0.
    const std::int64_t p = static_cast<std::int64_t>(percent) * kGlobeRows;
    if (p > 8099)
        return kGlobeRows;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(p / 100, 0, kGlobeRows));
}

StaminaBar CtrlPanelStaminaBar(std::int32_t value, std::int32_t max, bool blueState)
{
    StaminaBar bar{0, 0, max};
    // Above the maximum by more than 5, or in a blue state, the value becomes its own maximum, so
    // the bar is full and blue. The sum is taken in 64 bits so that a maximum near the 32-bit
    // limit cannot overflow.
    if (static_cast<std::int64_t>(value) > static_cast<std::int64_t>(max) + 5 || blueState)
    {
        bar.colour = 2;
        bar.shownMax = max = value;
    }
    if (max <= 0)
        return bar;
    bar.width = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(value) * kStaminaWidth / max, 0, kStaminaWidth));
    // Under 25 of the 102 pixels the bar turns red: with max 25600, 6400 gives 25 and stays
    // yellow, while 6000 gives 23 and is red.
    if (bar.width < 25)
        bar.colour = 1;
    return bar;
}

std::int32_t CtrlPanelExperienceWidth(std::uint32_t experience, std::uint32_t previous, std::uint32_t next,
                                      bool maxLevel)
{
    if (next == previous || maxLevel)
        return 0;
    std::uint32_t span = next - previous;
    // The values are unsigned, so experience below the level's start is taken as no progress
    // instead of wrapping to a huge number. From 500 to 1500, an experience of 1000 gives 500 *
    // 119 / 1000 = 59 pixels.
    std::uint32_t done = experience > previous ? experience - previous : 0;
    if (done > 36092161u)
    {
        done /= 128;
        span /= 128;
    }
    // Dividing by 128 can bring a short span down to 0, so it is tested again before the division.
    if (!span)
        return 0;
    const std::uint64_t width = static_cast<std::uint64_t>(done) * kExperienceWidth / span;
    // A result wider than the line gives 0 and not a full line.
    return width > static_cast<std::uint64_t>(kExperienceWidth) ? 0 : static_cast<std::int32_t>(width);
}

void CtrlPanelDraw()
{
    if (!VrGfxHasRenderer())
        return;
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    sSideFrames();
    sPanelArt();
    CtrlPanelStats s;
    CtrlPanelGetStats(&s);
    CelFile* globes = sPanel.art[ART_HLTHMANA];
    if (s.maxLife)
    {
        const std::int32_t rows = CtrlPanelLifeRows(CtrlPanelSmoothStat(6), s.maxLife, !s.dead);
        if (s.lifeSecond >= 0)
        {
            const std::int32_t level = CtrlPanelSecondLevel(s.lifeSecond);
            // The second level goes first and fills just the band above the main one. With 40 rows
            // of life and a level of 60 it skips 20 rows and draws 20; the main level then skips
            // 40 and draws 40.
            sCelRows(globes, 0, 29, h - 13, kGlobeRows - level, level - rows, 0);
        }
        sCelRows(globes, s.poisoned ? 2 : 0, 29, h - 13, kGlobeRows - rows, rows, 5);
        sCel(sPanel.art[ART_OVERLAP], 0, 28, h - 5, 5);
    }
    if (s.maxMana)
    {
        const std::int32_t rows = CtrlPanelManaRows(CtrlPanelSmoothStat(8), s.maxMana);
        if (s.manaSecond >= 0)
        {
            const std::int32_t level = CtrlPanelSecondLevel(s.manaSecond);
            sCelRows(globes, 1, w - 111, h - 13, kGlobeRows - level, level - rows, 0);
        }
        sCelRows(globes, 1, w - 111, h - 13, kGlobeRows - rows, rows, 5);
        sCel(sPanel.art[ART_OVERLAP], 1, w - 110, h - 9, 5);
    }
    // Experience.
    const std::uint32_t next = DataTblsGetLevelExperience(s.playerClass, s.level);
    // Level 0 has no level before it, so its span starts at 0 and the table is not asked for level
    // -1.
    const std::uint32_t previous = s.level > 0 ? DataTblsGetLevelExperience(s.playerClass, s.level - 1) : 0;
    if (sCursorIn(w / 2 - 146, h - 43, w / 2 - 23, h - 34))
        sHover(4163, w / 2 - 146, h - 51, 0, s.experience, next);
    const bool maxLevel = s.level >= static_cast<std::int32_t>(DataTblsGetMaxLevel(s.playerClass));
    if (const std::int32_t width = CtrlPanelExperienceWidth(s.experience, previous, next, maxLevel))
    {
        VrGfxDrawLine(w / 2 - 144, h - 38, w / 2 - 144 + width, h - 38, 255, 255);
        VrGfxDrawLine(w / 2 - 144, h - 37, w / 2 - 144 + width, h - 37, 255, 255);
    }
    // Run button and stamina.
    sCel(sPanel.art[ART_RUNBUTTON], KeyCmdAlwaysRun() ? 2 : 0, w / 2 - 145, h - 10, 5);
    if (sCursorIn(w / 2 - 145, h - 28, w / 2 - 128, h - 8))
        sHover(4179, w / 2 - 145, h - 23, 0, 0, 0);
    if (!sPanel.staminaColoursMade)
        CtrlPanelInitColors();
    const StaminaBar bar = CtrlPanelStaminaBar(CtrlPanelSmoothStat(10), s.maxStamina, s.staminaBlue);
    if (bar.width > 0)
        VrGfxFillRect(w / 2 - 127, h - 27, w / 2 - 127 + bar.width, h - 9, sPanel.staminaColour[bar.colour], 2);
    if (sCursorIn(w / 2 - 127, h - 27, w / 2 - 25, h - 9))
    {
        // Over the maximum, or with staminaState136 set, the text uses colour 3 and shows the
        // maximum in both places.
        const bool over = s.stamina > s.maxStamina || s.staminaState136;
        sHover(4164, w / 2 - 76, h - 52, over ? 3 : 0, (over ? s.maxStamina : CtrlPanelSmoothStat(10)) >> 8,
               s.maxStamina >> 8);
    }
    // Mini-panel button.
    sCel(sPanel.art[ART_MENUBUTTON], GetPanelStateFast(PANEL_MINI) ? 2 : 0, w / 2 - 8, h - 16, 5);
    if (sCursorIn(w / 2 - 8, h - 39, w / 2 + 5, h - 13))
        sHover(GetPanelStateFast(PANEL_MINI) ? 4168 : 4167, w / 2 - 1, h - 39, 0, 0, 0);
    VrWinFontSetCurrent(1);
    // The belt's extra rows.
    if (GetPanelStateFast(PANEL_GAME_MENU))
        sPanel.popped = sPanel.rowsShown = false;
    else if (sPanel.popped)
    {
        const std::int32_t t = sPanel.beltType;
        const int rows = CtrlPanelPoppedRows(t);
        // Each extra row sits 32 pixels above the one before: at a height of 600 they are drawn at
        // y 559, 527 and 495.
        for (int i = 0; i < rows; ++i)
            sCel(sPanel.art[ART_POPBELT], 0, w / 2 + 21, h - 41 - 32 * i, 5);
        sPanel.rowsShown = t != 2;
    }
    // Cleared after the rows are drawn but before sBeltItems, so in the frame the belt panel is
    // found closed the labels of the upper boxes are already off.
    if (!GetPanelStateFast(PANEL_BELT))
        sPanel.popped = false;
    sBeltItems();
    // The skill icons belong to the skill choice.
    if (GameUiGetParts().drawSkillIcon)
    {
        GameUiGetParts().drawSkillIcon(1, 117, h);
        GameUiGetParts().drawSkillIcon(0, w - 165, h);
    }
}

void CtrlPanelDrawNumbers()
{
    CtrlPanelStats s;
    if (!CtrlPanelGetStats(&s) || !VrGfxHasRenderer())
        return;
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    if (s.maxLife && (CtrlPanelShowsLifeText() || sCursorIn(30, h - 75, 110, h - 15)))
    {
        std::int64_t life = CtrlPanelSmoothStat(6) >> 8;
        // Dropping the 8 fraction bits can turn a small remainder into 0: 200 >> 8 is 0, yet a
        // living player has to read 1.
        if (!s.dead && life <= 1)
            life = 1;
        sNumbers(4165, life, s.maxLife >> 8, 65, h - 95);
    }
    if (s.maxMana && (CtrlPanelShowsManaText() || sCursorIn(w - 111, h - 75, w - 31, h - 15)))
        sNumbers(4166, CtrlPanelSmoothStat(8) >> 8, s.maxMana >> 8, w - 80, h - 95);
}

// Writes up to 10 entries, five per side, so `out` must have room for all of them. Split 2 gives
// the left five, 1 the right five and 3 both, left first.
int CtrlPanelSideFrames(int width, std::uint32_t split, SideFrame out[10])
{
    static constexpr int kLeft[5][2] = {{0, 253}, {256, 63}, {0, 484}, {0, 553}, {256, 553}};
    static constexpr int kRight[5][2] = {{400, 63}, {544, 253}, {713, 484}, {544, 553}, {400, 553}};
    int n = 0;
    if (width < 800)
        return 0;
    if (split == 2 || split == 3)
        for (int i = 0; i < 5; ++i)
            out[n++] = {i, kLeft[i][0], kLeft[i][1]};
    if (split == 1 || split == 3)
        for (int i = 0; i < 5; ++i)
            out[n++] = {5 + i, kRight[i][0], kRight[i][1]};
    return n;
}

// The rows above the base one, so each result must stay one less than CtrlPanelGetBeltRows for the
// same type: type 0 gives 2 here and 3 there.
int CtrlPanelPoppedRows(std::int32_t type)
{
    return type == 2 ? 0 : (type == 1 || type == 4) ? 1 : (type == 0 || type == 5) ? 2 : 3;
}

int CtrlPanelShownBoxes(int boxes, bool rowsShown)
{
    boxes = std::clamp(boxes, 0, BELT_BOXES);
    // Without the extra rows just the base row's four boxes are left, even if the record lists
    // more.
    return rowsShown ? boxes : std::min(boxes, 4);
}

// `x` and `y` are written when the result is true and left alone otherwise. Any one of the listed
// panels hides the icon, as does a trade whose prompt stage is above 1; an open automap moves it
// down from 45 to 115.
bool CtrlPanelHostileIconAt(bool anyHostile, int* x, int* y)
{
    if (!anyHostile)
        return false;
    for (std::uint32_t id : {PANEL_STASH, PANEL_STORE, PANEL_MESSAGE_LOG, PANEL_INVENTORY, PANEL_SKILL_TREE})
        if (GetPanelStateFast(id))
            return false;
    const GameUiParts& parts = GameUiGetParts();
    if (GetPanelStateFast(PANEL_TRADE) && parts.tradePromptStage && parts.tradePromptStage() > 1)
        return false;
    *x = UiGetScreenWidth() - 58;
    *y = GetPanelStateFast(PANEL_AUTOMAP) ? 115 : 45;
    return true;
}

void CtrlPanelDrawHostileIcon()
{
    bool any = false;
    // The walk stops at the first hostile entry, as one is enough to show the icon.
    for (RosterEntry* e = RosterGetNext(nullptr); e && !any; e = RosterGetNext(e))
        any = RosterEntryHostileToLocal(e);
    int x = 0, y = 0;
    if (CtrlPanelHostileIconAt(any, &x, &y))
        sCel(sPanel.art[ART_HOSTILEPIC], 0, x, y, 1);
}

void CtrlPanelSetBeltSource(bool (*item)(int box, BeltItemView* out), bool (*cursor)(BeltCursorItem* out))
{
    sPanel.beltItem = item;
    sPanel.cursorItem = cursor;
}

bool CtrlPanelGetBeltItem(int box, BeltItemView* out)
{
    *out = BeltItemView{};
    // The box is checked before the callback runs, so the item code is never asked for one outside
    // 0 to BELT_BOXES - 1. The view is cleared first and can be read after a false answer.
    return sPanel.beltItem && box >= 0 && box < BELT_BOXES && sPanel.beltItem(box, out);
}

int BeltItemBoxColour(const BeltItemView& item, bool hovered)
{
    // Blocked comes before hovered, so a blocked item stays dark red under the cursor.
    if (item.blocked)
        return 0;
    return hovered ? 1 : -1;
}

int BeltCursorBoxColour(const BeltCursorItem& cursor, bool boxEmpty)
{
    if (boxEmpty && cursor.beltable)
        return 1;
    if (!boxEmpty && cursor.swappable)
        return 3;
    return 0;
}

void BeltFitKeyName(const UChar* name, UChar* out, std::size_t capacity, int maxWidth,
                    int (*width)(const UChar* text))
{
    if (!out || !capacity)
        return;
    out[0] = 0;
    if (!name)
        return;
    UnicodeCopy(out, name, capacity);
    // Cuts one character at a time and measures again. A name whose first character is already too
    // wide ends up empty, and without a measuring function nothing is cut.
    for (std::size_t n = UnicodeLength(out); n > 0 && width && width(out) > maxWidth;)
        out[--n] = 0;
}

void BeltItemLabel(const BeltItemView& item, UChar* out, std::size_t capacity)
{
    if (!out || !capacity)
        return;
    out[0] = 0;
    auto add = [&](const UChar* text, int colour)
    {
        if (!text || !text[0])
            return;
        UChar piece[260];
        // The copy is limited to 256 of the 260 characters, which leaves room for the colour that
        // ColorizeText adds.
        UnicodeCopy(piece, text, 256);
        if (colour >= 0)
            ColorizeText(piece, 260, colour);
        const std::size_t at = UnicodeLength(out);
        if (at + 1 < capacity)
            UnicodeCopy(out + at, piece, capacity - at);
    };
    if (!item.plain)
        add(item.properties, 3);
    add(item.name, 0);
    if (item.price && item.price[0])
    {
        add(UiString(3998), -1);
        add(item.price, -1);
    }
}

// The type comes from the item tables: one outside them shows the plain four rows.
void SetBeltType(std::int32_t type) { sPanel.beltType = type; }
std::int32_t GetBeltType() { return sPanel.beltType; }
// Counts the base row too, unlike CtrlPanelPoppedRows; the two must be changed together.
std::int32_t CtrlPanelGetBeltRows()
{
    static constexpr std::int32_t kRows[6] = {3, 2, 1, 4, 2, 3};
    return sPanel.beltType >= 0 && sPanel.beltType < 6 ? kRows[sPanel.beltType] : 4;
}
// Follows BeltSetPopped with a delay, since CtrlPanelDraw is what updates it.
bool CtrlPanelAreBeltRowsShown() { return sPanel.rowsShown; }
void BeltSetPopped(bool popped) { sPanel.popped = popped; }
bool BeltIsPopped() { return sPanel.popped; }
// A column outside 0 to 3 is ignored, and any nonzero value is stored as 1, so BeltSlotFilled
// returns just 0 or 1.
void SetBeltSlotFilled(int column, int value)
{
    if (column >= 0 && column < 4)
        sPanel.filled[column] = value ? 1 : 0;
}
int BeltSlotFilled(int column) { return column >= 0 && column < 4 ? sPanel.filled[column] : 0; }
