/*
 * Builds and draws the label of the unit under the mouse, plus the monster lines at the top of the
 * screen. UiDrawHoverLabel gets a HoverSubject from the installed callback, and HoverLabelBuild
 * turns it into a HoverLabel without touching shared state. The result is then copied into
 * sLabels, where UiDrawLabelLines finds the top lines and a separately queued label. The lines
 * therefore match the current unit only if the hover step has run first.
 */
#include "gameui/hover_label.h"

#include <algorithm>
#include <cstdio>

#include "client/game/select.h"
#include "gameui/text/color_codes.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "ui/ui_font.h"

namespace
{
constexpr std::size_t kQueuedMax = 80;

struct Immunity
{
    std::uint16_t string;
    int colour;
};
// Entry i belongs to the stat at index i of kHoverImmunityStats, so the two lists must keep the
// same order. It is also the order in which the immunities are shown.
constexpr Immunity kImmunities[HOVER_IMMUNITIES] = {{10085, 4}, {10086, 8}, {10081, 1},
                                                    {10083, 9}, {10082, 3}, {10084, 2}};

struct LabelState
{
    UChar line[3][HOVER_LINE_MAX] = {};
    int lineColour[3] = {};
    bool monsterHovered = false;
    UChar queued[kQueuedMax] = {};
    std::int32_t queuedX = 0, queuedY = 0;
    int queuedLife = 0;
    HoverDescribeFn describe = nullptr;
    // The hover text is drawn at the end of the frame: it must outlive the call that sets it.
    UChar hover[HOVER_TEXT_MAX] = {};
} sLabels;

void sCentred(const UChar* text, int x, int y, int colour)
{
    // The 8 is added before halving: a text 92 wide gives a box of 100, which starts at 350 when
    // centred on 400.
    const int w = VrWinFontGetMaxLineWidth(text) + 8;
    VrWinFontDrawTextEx(text, x - w / 2, y, w, colour, 1);
}

// Appends within `capacity` characters, terminator included; the text always ends.
void sAdd(UChar* out, std::size_t capacity, const UChar* text)
{
    if (!out || !capacity || !text)
        return;
    // Text that does not fit is cut. With capacity 8, adding "xyz" to "abcde" leaves "abcdexy".
    std::size_t at = 0;
    while (at + 1 < capacity && out[at])
        ++at;
    for (; *text && at + 1 < capacity; ++text)
        out[at++] = *text;
    out[at] = 0;
}
void sAddString(UChar* out, std::size_t capacity, std::uint16_t id) { sAdd(out, capacity, UiString(id)); }
void sAddAscii(UChar* out, std::size_t capacity, const char* text)
{
    UChar wide[64];
    UnicodeFromAscii(wide, text, 64);
    sAdd(out, capacity, wide);
}
// The coloured form of a text appended.
void sAddColoured(UChar* out, std::size_t capacity, const UChar* text, int colour)
{
    // An empty text adds nothing, not even colouring. The piece is coloured in its own buffer so
    // that text already in the output keeps its colours.
    if (!text || !text[0])
        return;
    UChar piece[HOVER_LINE_MAX] = {};
    sAdd(piece, HOVER_LINE_MAX, text);
    ColorizeText(piece, HOVER_LINE_MAX, colour);
    sAdd(out, capacity, piece);
}

bool sSpecialClass(std::uint32_t c)
{
    switch (c)
    {
    case 211:
    case 229:
    case 242:
    case 243:
    case 333:
    case 544:
    case 570:
        return true;
    default:
        return c >= 704 && c <= 709;
    }
}

void sPlayer(const HoverSubject& s, HoverLabel* out)
{
    bool hostile = false;
    PlayerLabelText(s, &out->life, &hostile, out->text, HOVER_TEXT_MAX);
    out->shown = true;
    out->x = s.x, out->y = s.y - 72;
    out->colour = hostile ? 1 : 0;
}

void sNameBox(const HoverSubject& s, const UChar* name, HoverLabel* out)
{
    out->shown = out->nameBox = true;
    out->clearLines = true;
    sAdd(out->text, HOVER_TEXT_MAX, name);
    out->x = s.x, out->y = s.y - 72;
    out->life = HoverMonsterLife(s);
}

void sMonster(const HoverSubject& s, std::uint32_t split, bool bandFree, HoverLabel* out)
{
    if (s.classId == 417 || s.classId == 418)
    {
        // These two classes show the class's table name, whereas the flagged units below show
        // s.name, which may be a built one. In both cases the top lines are cleared even when an
        // open NPC menu hides the box.
        if (!s.npcActive)
            sNameBox(s, s.nameStr, out);
        out->clearLines = true;
        return;
    }
    if (s.unitFlags & 0x200)
    {
        if (!s.npcActive)
            sNameBox(s, s.name, out);
        out->clearLines = true;
        return;
    }
    // A summoned unit of this class is labelled with its owner's name and the roster's life, where
    // 50 percent becomes 64 of 128. If no owner name is known, it falls through to the ordinary
    // monster label.
    if (s.summoned && s.classId == 356)
    {
        if (s.mode == 0 || s.mode == 12)
            return;
        if (s.owner && s.owner[0])
        {
            out->shown = true;
            sAdd(out->text, HOVER_TEXT_MAX, s.owner);
            out->x = s.x, out->y = s.y - 72;
            out->colour = s.hostile ? 1 : 0;
            out->life = std::clamp(s.rosterLife, 0, 100) * 128 / 100;
            return;
        }
    }
    const bool plain = s.interact || !s.killable || !s.hasNameStr;
    if (plain)
    {
        // The lines of a fresh HoverLabel are empty, so this alone blanks the shared ones, even
        // when no label is shown.
        out->setLines = true; // line 3 emptied
        if (s.npcActive || s.textScrolls)
            return;
        out->shown = true;
        sAdd(out->text, HOVER_TEXT_MAX, s.name);
        out->x = s.x, out->y = s.y - s.pixHeight;
        return;
    }
    const bool dead = s.mode == 12;
    if (dead && s.inTown)
        return;
    UChar* t = out->text;
    sAddString(t, HOVER_TEXT_MAX, 3995);
    sAddString(t, HOVER_TEXT_MAX, 3995);
    sAdd(t, HOVER_TEXT_MAX, s.name);
    sAddString(t, HOVER_TEXT_MAX, 3995);
    if (dead)
    {
        if (s.language != 0)
            sAddAscii(t, HOVER_TEXT_MAX, "(");
        sAddString(t, HOVER_TEXT_MAX, 2315);
        if (s.language != 0)
            sAddAscii(t, HOVER_TEXT_MAX, ")");
        sAddString(t, HOVER_TEXT_MAX, 3995);
    }
    sAddString(t, HOVER_TEXT_MAX, 3995);
    // Later choices win over earlier ones. Flags 4 and 8 together give 3, death changes that to 1,
    // and a special class gives 4 even when dead.
    int colour = (s.monsterFlags & 4) ? 3 : (s.monsterFlags & 8) ? 4 : 0;
    if (dead)
        colour = 1;
    if (sSpecialClass(s.classId))
        colour = 4;
    out->colour = colour;
    out->x = s.x, out->y = s.y - s.pixHeight;
    // Without a free band the label stays hidden, but the top lines are still set below.
    if (bandFree)
    {
        out->shown = out->inBand = true;
        out->life = HoverMonsterLife(s);
    }
    out->setLines = true;
    // The lines are still empty here, so a dead monster blanks the ones on screen.
    if (dead)
        return;
    const UChar* kind = s.demon ? UiString(10078) : s.undead ? UiString(10077) : nullptr;
    out->lineColour[2] = (s.monsterFlags & 4) ? 3 : (s.monsterFlags & 8) ? 4 : 0;
    if ((s.monsterFlags & (8 | 16)) && !s.npcActive && split != 3)
    {
        if (s.specialLine)
            sAdd(out->line[2], HOVER_LINE_MAX, s.specialLine);
    }
    else
    {
        if (kind && kind[0])
        {
            sAdd(out->line[0], HOVER_LINE_MAX, kind);
            sAddString(out->line[0], HOVER_LINE_MAX, 3995);
        }
        sAdd(out->line[0], HOVER_LINE_MAX, s.desc);
        out->lineColour[0] = colour;
    }
    if (s.classId < 704 || s.classId > 709)
        HoverImmunityLine(s.immunity, out->line[1], HOVER_LINE_MAX);
    out->lineColour[1] = 4;
}

void sObject(const HoverSubject& s, HoverLabel* out)
{
    if (s.npcActive || s.textScrolls)
        return;
    UChar* t = out->text;
    // The order of these tests matters: bit 4 wins over the rest, and bit 128 hides the label even
    // when bit 64 is also set.
    if (s.subClass & 4)
    {
        sAdd(t, HOVER_TEXT_MAX, s.destination);
        if (s.gameType >= 2 && s.owner && s.owner[0])
        {
            sAddAscii(t, HOVER_TEXT_MAX, " (");
            sAdd(t, HOVER_TEXT_MAX, s.owner);
            sAddAscii(t, HOVER_TEXT_MAX, ") ");
        }
    }
    else if (s.subClass & 128)
        return;
    else if (s.subClass & 64)
    {
        sAdd(t, HOVER_TEXT_MAX, s.name);
        sAddString(t, HOVER_TEXT_MAX, 3995);
        sAddString(t, HOVER_TEXT_MAX, 3998);
        sAdd(t, HOVER_TEXT_MAX, s.levelName);
    }
    else
        sAdd(t, HOVER_TEXT_MAX, s.name);
    out->shown = t[0] != 0;
    out->x = s.x, out->y = s.y + s.nameOffset;
}
} // namespace

// Gives life in 128ths. 300 of 1200 is 32, and 1 of 1200 is raised from 0 to 2 so that a sliver
// remains. The roster's percentage is used only for units the player cannot attack. The product is
// taken in 64 bits, since a life of 16777216 times 128 would already overflow 32.
int HoverMonsterLife(const HoverSubject& s)
{
    if (s.type != 1 || s.inactive)
        return 0;
    std::int64_t life = 128;
    if (s.rosterLife >= 1 && (!s.attackable || !s.canAttack))
        life = std::int64_t{s.rosterLife} * 128 / 100;
    else if (s.maxLife != 0)
        life = std::int64_t{s.life} * 128 / s.maxLife;
    return static_cast<int>(std::clamp<std::int64_t>(life, 2, 128));
}

void HoverImmunityLine(const std::int32_t stats[HOVER_IMMUNITIES], UChar* out, std::size_t capacity)
{
    if (!out || !capacity)
        return;
    out[0] = 0;
    bool first = true;
    for (int i = 0; i < HOVER_IMMUNITIES; ++i)
    {
        // Only a stat of 100 or more counts as immunity; 99 is left out. Separators go between
        // entries, never before the first.
        if (stats[i] < 100)
            continue;
        if (!first)
        {
            sAddString(out, capacity, 3852);
            sAddString(out, capacity, 3995);
        }
        first = false;
        sAddColoured(out, capacity, UiString(kImmunities[i].string), kImmunities[i].colour);
    }
}

void PlayerLabelText(const HoverSubject& s, int* life, bool* hostile, UChar* text, std::size_t capacity)
{
    // On this return life and hostile are not written, so the caller must have set them.
    if (!text || !capacity)
        return;
    text[0] = 0;
    static const UChar kNone[] = {0};
    const UChar* name = s.name ? s.name : kNone;
    // A player in this mode is shown as a corpse: the name is combined with string 2315, and the
    // result is marked hostile whatever the roster says.
    if (s.mode == 17)
    {
        const UChar* corpse = UiString(2315);
        UnicodeInflect(text, name, corpse ? corpse : kNone, capacity, s.language);
        *life = 0;
        *hostile = true;
        return;
    }
    sAdd(text, capacity, name);
    *life = s.local ? 0 : std::clamp(s.rosterLife, 0, 100) * 128 / 100;
    *hostile = s.hostile;
}

void HoverLabelBuild(const HoverSubject& s, std::uint32_t split, bool bandFree, HoverLabel* out)
{
    *out = HoverLabel{};
    // The label has been reset by now, so with this view split nothing is shown and the top lines
    // are not touched.
    if (split == 3)
        return;
    switch (s.type)
    {
    case 0:
        sPlayer(s, out);
        return;
    case 1:
        sMonster(s, split, bandFree, out);
        return;
    case 2:
        sObject(s, out);
        return;
    case 4:
        // With the item labels panel on, no separate hover label is built.
        if (!s.itemLabelsShown)
        {
            out->colour = ItemLabelText(s.item, out->text, HOVER_TEXT_MAX);
            out->shown = out->text[0] != 0;
            out->x = s.x, out->y = s.y - 16;
        }
        return;
    case 5:
        if (s.edgeDistance > 100)
            return;
        sAdd(out->text, HOVER_TEXT_MAX, s.warpText);
        out->shown = out->text[0] != 0;
        // The middle of the exit's rectangle, relative to the unit: x 300 with exitLeft 10 and
        // exitWidth 80 gives 350.
        out->x = s.x + s.exitLeft + s.exitWidth / 2;
        out->y = s.y + s.exitTop + s.exitHeight / 2;
        return;
    default:
        return;
    }
}

void HoverSetDescribe(HoverDescribeFn describe) { sLabels.describe = describe; }
// The output is reset first, so it holds defaults even when there is no unit or no callback and
// the answer is false.
bool HoverDescribeUnit(CUnit* unit, HoverSubject* out)
{
    *out = HoverSubject{};
    return unit && sLabels.describe && sLabels.describe(unit, out);
}

void UiClearTopLabels()
{
    for (UChar* line : sLabels.line)
        line[0] = 0;
    sLabels.monsterHovered = false;
}

void UiDrawHoverLabel()
{
    // The game menu and its key page cover the world: the world under them is not pointed at.
    if (GetPanelStateFast(PANEL_GAME_MENU) || GetPanelStateFast(PANEL_KEY_CONFIG))
    {
        sLabels.monsterHovered = false;
        return;
    }
    CUnit* unit = SelectGetHoverUnit();
    HoverSubject s;
    if (!unit || PanelGetViewSplit() == 3 || !HoverDescribeUnit(unit, &s))
        return;
    sLabels.monsterHovered = s.type == 1;
    ScreenBand band{};
    const bool bandFree = UiGetFreeScreenArea(&band) != 0;
    HoverLabel label;
    HoverLabelBuild(s, PanelGetViewSplit(), bandFree, &label);
    // Clearing the lines also drops the monster mark, so it has to be set again afterwards.
    if (label.clearLines)
        UiClearTopLabels(), sLabels.monsterHovered = s.type == 1;
    if (label.setLines)
        for (int i = 0; i < 3; ++i)
        {
            UnicodeCopy(sLabels.line[i], label.line[i], HOVER_LINE_MAX);
            sLabels.lineColour[i] = label.lineColour[i];
        }
    if (!label.shown)
        return;
    UnicodeCopy(sLabels.hover, label.text, HOVER_TEXT_MAX);
    if (label.inBand)
    {
        // In the band the label is centred between the band's edges at a fixed height of 32;
        // elsewhere it follows the unit.
        VrWinFontSetCurrent(1);
        VrWinFontSetHoverTextEx(sLabels.hover, (band.left + band.right) / 2, 32, label.colour, 1, label.life);
    }
    else
        VrWinFontSetHoverTextEx(sLabels.hover, label.x, label.y, label.colour, 1, label.life);
}

void UiDrawTopLabels()
{
    ScreenBand band{};
    if (!sLabels.monsterHovered || !UiGetFreeScreenArea(&band))
        return;
    const int x = (band.left + band.right) / 2;
    VrWinFontSetCurrent(6);
    // With a font height of 16 the first row is at 55 and the second at 71.
    int y = VrWinFontGetHeight() + 39;
    if (sLabels.line[0][0])
        sCentred(sLabels.line[0], x, y, sLabels.lineColour[0]);
    if (sLabels.line[0][0] || sLabels.line[2][0])
        y += VrWinFontGetHeight();
    if (sLabels.line[1][0])
        sCentred(sLabels.line[1], x, y, sLabels.lineColour[1]);
}

void UiDrawSpecialMonsterLine()
{
    ScreenBand band{};
    if (!sLabels.line[2][0] || !sLabels.monsterHovered || !UiGetFreeScreenArea(&band))
        return;
    sCentred(sLabels.line[2], (band.left + band.right) / 2, VrWinFontGetHeight() + 39, sLabels.lineColour[2]);
}

void UiQueueLabel(const UChar* text, std::int32_t x, std::int32_t y, int life)
{
    // Emptied first because sAdd appends. A second label queued before drawing replaces the first,
    // and a null text leaves none queued.
    sLabels.queued[0] = 0;
    sAdd(sLabels.queued, kQueuedMax, text);
    sLabels.queuedX = x, sLabels.queuedY = y;
    sLabels.queuedLife = std::clamp(life, 0, 128);
}

void UiDrawQueuedLabel()
{
    if (!sLabels.queued[0])
        return;
    const int W = UiGetScreenWidth(), H = UiGetScreenHeight();
    const int w = VrWinFontGetTextWidth(sLabels.queued) + 8, h = VrWinFontGetHeight();
    // Kept on screen from the left, then from the right: 100 wide at x 790 on an 800 screen starts
    // at 700. A text wider than the screen ends at the right edge and loses its start.
    int left = std::max(sLabels.queuedX - w / 2, 0);
    if (left + w > W)
        left = W - w;
    // On a 600 high screen with a font height of 16, y stays between 21 and 567.
    const int y = std::min(std::max(sLabels.queuedY + 2, h + 7), H - 31) - 2;
    VrWinFontDrawTextEx(sLabels.queued, left, y, w, 0, 1);
    // A queued label is drawn once, so it has to be queued again for every frame that should show
    // it.
    sLabels.queued[0] = 0;
}

void UiDrawLabelLines()
{
    // Goes first because it selects font 6. UiDrawSpecialMonsterLine selects no font itself and
    // uses the current font's height for its row.
    UiDrawTopLabels();
    UiDrawQueuedLabel();
    UiDrawSpecialMonsterLine();
}

// An index outside 0 to 2 gives null here and colour 0 below.
const UChar* UiGetTopLine(int index) { return index >= 0 && index < 3 ? sLabels.line[index] : nullptr; }
int UiGetTopLineColour(int index) { return index >= 0 && index < 3 ? sLabels.lineColour[index] : 0; }
const UChar* UiGetQueuedLabel() { return sLabels.queued; }
