/*
 * Draws one class's skill tabs and turns presses and releases over them into two commands, one
 * that adds a point and one that selects a skill. All of it shares the single state s, whose state
 * and colour arrays are indexed by place in the class list, not by skill id. SkillTreeDraw runs
 * SkillTreeUpdate before it draws the icons, so the mouse handlers judge a click by the states of
 * the last update, and they act on no skill until drawn is set. A press marks a skill as 1, and a
 * release over that same skill sends the point. The unit's level is not changed here; the tree
 * shows what the unit holds.
 */
#include "gameui/skills/skill_tree.h"

#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/game/game_mouse.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/char_panel.h"
#include "gameui/text/color_codes.h"
#include "gameui/control_panel_input.h"
#include "gameui/panel_manager.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_player.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "model/stats/stat_ids.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/vid_driver.h"
#include "tables/skills.h"
#include "ui/ui_font.h"

namespace
{

// While the unit has this state, SkillTreeOnMouseUp sends no point and the free count is drawn in
// colour 1.
constexpr std::int32_t kStateNoSpending = 54;
// The owner given to the skill lookup and sent with the select command; the same bits as the -1
// that a hotkey's owner starts with.
constexpr std::uint32_t kOwn = 0xFFFFFFFFu;
constexpr const char* kArt[7] = {"Spells\\skltree_r_back", "Spells\\skltree_e_back", "Spells\\skltree_g_back",
                                 "Spells\\skltree_w_back", "Spells\\skltree_b_back", "Spells\\skltree_h_back",
                                 "Spells\\skltree_d_back"};
// Distances from the bottom and right edges, fed to By and Rx. Rows and columns count from 1, so
// entry 0 only fills the place and sPlace has to refuse it.
constexpr int kRowBottom[7] = {0, 418, 350, 282, 214, 145, 77};
constexpr int kColumnRight[4] = {0, 305, 236, 167};
// Read as [class][tab - 1]. SkillTreeDraw turns the distances 149, 220 and 305 into closePlace 1,
// 2 and 3 and sOverClose maps them back, so a new distance needs both changed.
constexpr int kCloseRight[7][3] = {{149, 220, 305}, {305, 305, 149}, {305, 149, 305}, {305, 220, 305},
                                   {149, 305, 149}, {149, 149, 149}, {220, 149, 305}};
struct Label
{
    // Id 0 marks a line the tab does not have: the shorter lists in kLabels leave zeros there and
    // the draw skips them.
    std::uint16_t id;
    int bottom;
};
// Per class, the tab labels of tabs 3, 2 and 1, at most three lines each.
constexpr Label kLabels[7][3][3] = {
    {{{4232, 330}, {4233, 318}, {4230, 306}},
     {{4234, 222}, {4235, 210}, {4230, 198}},
     {{4236, 121}, {4237, 109}, {4230, 97}}},
    {{{4249, 324}, {4231, 312}}, {{4250, 216}, {4231, 204}}, {{4251, 110}, {4231, 98}}},
    {{{4242, 324}, {4231, 312}}, {{4243, 222}, {4244, 210}, {4231, 198}}, {{4245, 104}}},
    {{{4238, 324}, {4239, 312}}, {{4240, 216}, {4239, 204}}, {{4241, 110}, {4230, 98}}},
    {{{4246, 318}}, {{4247, 216}, {4248, 204}}, {{4247, 110}, {4230, 98}}},
    {{{22512, 318}}, {{22510, 216}, {22511, 204}}, {{22509, 110}}},
    {{{22516, 330}, {22517, 318}}, {{22514, 216}, {22515, 204}}, {{22513, 110}}},
};

struct State
{
    int tab = 1;
    // The button place the last draw used, so that a click is tested where the button was drawn.
    int closePlace = 1;
    bool closePressed = false;
    bool drawn = false;
    bool learned = false;
    // Indexed by place in the class list. Entries of the other tabs keep their last values, since
    // SkillTreeUpdate visits the current tab only; the mouse handlers ask sPlace, which refuses
    // other tabs, before they act on an entry.
    int state[SKILLTREE_SKILLS] = {};
    int colour[SKILLTREE_SKILLS] = {};
    CelFile* art[7] = {};
    // Set after the first attempt even if it gave null, so that missing art is not asked for again
    // on each draw.
    bool artTried[7] = {};
    void (*sendWord)(std::uint8_t, std::uint16_t) = MsgSendIdWord;
    void (*sendTwo)(std::uint8_t, std::uint32_t, std::uint32_t) = MsgSendIdTwoDwords;
};
State s;

// Rx counts pixels leftward from the right edge and By upward from the bottom edge. On an 800 x
// 600 screen with offsets 0, Rx(305) is 495 and By(418) is 182; a larger argument lies further
// left or higher up.
int Rx(int k) { return UiGetScreenWidth() - UiGetOffsetX() - k; }
int By(int m) { return UiGetScreenHeight() + UiGetOffsetY() - m; }

const SkillsRecord* sRow(std::int32_t id) { return id >= 0 ? DataTblsGetSkillsRecord(id) : nullptr; }
const SkillDescRecord* sDesc(const SkillsRecord* row)
{
    // Read as a signed 16-bit number, so a stored 0xFFFF is looked up as -1 and not as 65535.
    return row ? DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc)) : nullptr;
}
int sClassOf(const Unit* u) { return u ? static_cast<int>(u->classId) : -1; }
// The class list, at most 128 of it.
int sCount(const Unit* u)
{
    // The cap keeps every index taken from the class list inside the state and colour arrays.
    const int n = DataTblsGetClassSkillCount(sClassOf(u));
    return n < SKILLTREE_SKILLS ? n : SKILLTREE_SKILLS;
}
std::int32_t sSkillAt(const Unit* u, int i) { return DataTblsGetClassSkillList(sClassOf(u))[i]; }
// The skill's grid place on the current tab; false elsewhere or off the grid.
bool sPlace(std::int32_t id, int* x, int* y)
{
    // x and y are written only on success, and y is the bottom edge of the icon, not its top.
    const SkillDescRecord* d = sDesc(sRow(id));
    if (!d || d->nSkillpage != s.tab)
        return false;
    const int row = d->nSkillrow, col = d->nSkillcolumn;
    if (row < 1 || row > 6 || col < 1 || col > 3)
        return false;
    *x = Rx(kColumnRight[col]);
    *y = By(kRowBottom[row]);
    return true;
}
// iy is the bottom edge. The bounds are strict, so an icon at x 495 takes the pixels 496 to 542.
bool sInIcon(int ix, int iy, int x, int y) { return ix < x && x < ix + 48 && iy - 48 < y && y < iy; }
// A table value of 0 or less stands for a maximum of 20.
std::int32_t sMaxLevel(const SkillsRecord* row) { return row->nMaxlvl <= 0 ? 20 : row->nMaxlvl; }
Skill* sOwn(Unit* u, std::int32_t id) { return u ? SkillsGetSkillByIdAndOwner(u, id, kOwn) : nullptr; }
// The level without bonuses; a skill the unit does not have counts as 0.
std::int32_t sBase(Unit* u, std::int32_t id)
{
    const Skill* k = sOwn(u, id);
    return k ? k->baseLevel : 0;
}
std::int32_t sShownLevel(Unit* u, std::int32_t id)
{
    const Skill* k = sOwn(u, id);
    return k ? SkillsGetSkillLevel(u, k, 1) : 0;
}
std::int32_t sCost(Unit* u, const SkillsRecord* row, std::int32_t id)
{
    // The price is worked out at the current base level, so it can change as the skill grows. A
    // negative nSkpoints means there is no formula and the skill costs one point.
    return row->nSkpoints >= 0 ? SkillsEvaluateCalc(u, row->nSkpoints, id, sBase(u, id)) : 1;
}
std::int32_t sFree(const Unit* u) { return u ? StatsGetUnitBaseStat(u, kStatSkillPoints, 0) : 0; }
bool sBlocked(const Unit* u) { return u && StatesHasState(u, kStateNoSpending); }
bool sBonusOnly(Unit* u, std::int32_t id)
{
    const Skill* k = sOwn(u, id);
    return k && SkillsGetSkillLevel(u, k, 1) > 0 && k->baseLevel == 0;
}
bool sHasLearned(Unit* u)
{
    // Once true, the answer is kept and the skill table is not scanned again. The scan stops at
    // the first skill of the unit's class with a base level of 1 or more; without a unit the kept
    // answer is returned.
    if (s.learned || !u)
        return s.learned;
    const std::int32_t n = DataTblsGetSkillsCount();
    for (std::int32_t id = 0; id < n && !s.learned; ++id)
        if (const SkillsRecord* row = sRow(id); row && row->nCharclass == u->classId && sBase(u, id) >= 1)
            s.learned = true;
    return s.learned;
}

void sCursor(int* x, int* y)
{
    *x = -1, *y = -1;
    if (GameUiGetParts().cursorGet)
        GameUiGetParts().cursorGet(x, y);
    else
    {
        POINT p{0, 0};
        if (GetCursorPos(&p))
            *x = p.x, *y = p.y;
    }
}
void sConsume(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}
void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}
void sAdd(UChar* text, std::uint16_t id)
{
    if (const UChar* t = UiString(id))
        UnicodeAppend(text, t, SKILLDESC_TEXT_SIZE);
}
void sAddNumber(UChar* text, std::int64_t v)
{
    UChar n[SKILLDESC_NUMBER_SIZE];
    SkillDescFormatInt(n, SKILLDESC_NUMBER_SIZE, v, false);
    UnicodeAppend(text, n, SKILLDESC_TEXT_SIZE);
}
bool sLines(Unit* u, UChar* text, std::int32_t id, int from, int to, std::int32_t level, int colour)
{
    int any = 0;
    // Both ends are included and the direction follows the arguments: 16 to 10 walks seven slots
    // downward, 0 to 5 six slots upward.
    const int step = from <= to ? 1 : -1;
    for (int slot = from;; slot += step)
    {
        any |= SkillDescBuildLine(u, text, sRow(id), id, level, 0, slot, colour);
        if (slot == to)
            break;
    }
    return any != 0;
}
// The long text, the name in colour 2, the bonus-only note, the not-yet-learned hint.
void sTail(Unit* u, UChar* text, std::int32_t id)
{
    sAdd(text, SkillDescGetTextId(id, 2));
    sAdd(text, SKILLDESC_LINE_END);
    // The name is coloured in a buffer of its own, so that the colouring touches the name and not
    // the text already built.
    UChar name[256] = {0};
    if (const UChar* t = UiString(SkillDescGetTextId(id, 0)))
        UnicodeCopy(name, t, 256);
    ColorizeText(name, 256, 2);
    UnicodeAppend(text, name, SKILLDESC_TEXT_SIZE);
    if (sBonusOnly(u, id))
    {
        sAdd(text, SKILLDESC_LINE_END);
        sAdd(text, SKILLDESC_LINE_END);
        sAdd(text, 4371);
    }
    if (!sHasLearned(u))
    {
        sAdd(text, SKILLDESC_LINE_END);
        sAdd(text, SKILLDESC_LINE_END);
        sAdd(text, 4372);
    }
}

void sDrawIcon(Unit* u, std::int32_t id, const SkillsRecord* row, std::int32_t level, int st, int c)
{
    int x = 0, y = 0;
    if (!sPlace(id, &x, &y))
        return;
    const SkillDescRecord* d = sDesc(row);
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    const bool over = sInIcon(x, y, cx, cy);
    const std::int32_t base = sBase(u, id), bonus = SkillsGetSkillBonus(u, id);
    // The later tests win: a skill held through bonuses alone gets colour 3, and otherwise one
    // without the in-game flag gets colour 1, whatever the hover or the state asked for.
    int colour = over ? 3 : c;
    if (st != -1 && bonus != 0 && base == 0)
        colour = 3;
    else if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_GAME))
        colour = 1;
    CelFile* cel = SpellSelGetClassIconCel(static_cast<int>(u->classId));
    // The frame after the normal icon is the pressed one. A frame the cel does not have is left
    // undrawn, while the hover text and the level number still follow.
    const std::uint32_t frame = d->nIconcel + (st == 1 ? 1u : 0u);
    if (cel && frame < cel->framesPerDirection && VrGfxHasRenderer())
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = frame;
        VrGfxDrawImageColored(&req, x, y, 0xFFFFFFFFu, 5, colour);
    }
    if (over)
    {
        UChar text[SKILLDESC_TEXT_SIZE] = {0};
        const bool locked = st == -1;
        SkillTreeBuildHover(u, id, level, locked, text);
        VrWinFontSetHoverText(text, locked ? x : x - 24, y + VrWinFontGetTextHeight(text) + 3, locked ? 1 : 0, 0);
    }
    // A skill with no level at all gets no number under its icon.
    if (level == 0 && base == 0)
        return;
    UChar n[SKILLDESC_NUMBER_SIZE];
    SkillDescFormatInt(n, SKILLDESC_NUMBER_SIZE, level, false);
    // Two digits take another font and start four pixels further left: level 9 is drawn at x + 48,
    // level 10 at x + 44. The colour tells a positive bonus (3) from a negative one (1).
    VrWinFontSetCurrent(level < 10 ? FONT_16 : FONT_FORMAL10);
    VrWinFontDrawText(n, level < 10 ? x + 48 : x + 44, y + 12, bonus > 0 ? 3 : bonus < 0 ? 1 : 0, 0);
}

bool sOnTab(std::int32_t id)
{
    const SkillDescRecord* d = sDesc(sRow(id));
    return d && d->nSkillpage == s.tab;
}

} // namespace

void SkillTreeReset()
{
    // Assigning a fresh State would also forget the learned flag and put the default senders back,
    // so these three are carried over. It clears artTried as well, which makes the next draw ask
    // for the art again.
    const bool learned = s.learned;
    auto sendWord = s.sendWord;
    auto sendTwo = s.sendTwo;
    s = State{};
    s.learned = learned; // once learned, for the rest of the process
    s.sendWord = sendWord;
    s.sendTwo = sendTwo;
}
int SkillTreeTab() { return s.tab; }
void SkillTreeSetDrawn() { s.drawn = true; }
// Anything outside 1 to 3 becomes 1. The draw relies on this range when it indexes kCloseRight
// with tab - 1 and picks art frames from 4 * tab.
void SkillTreeSetTab(int tab) { s.tab = tab >= 1 && tab <= 3 ? tab : 1; }

int SkillTreeUpdate(Unit* u)
{
    const int n = sCount(u);
    const std::int32_t free = sFree(u);
    int shown = 0;
    for (int i = 0; i < n; ++i)
    {
        const std::int32_t id = sSkillAt(u, i);
        const SkillsRecord* row = sRow(id);
        if (!row || !sDesc(row) || !sOnTab(id))
            continue;
        ++shown;
        // Lock states are decided afresh on each call, so a skill unlocks as soon as the test
        // passes. A pressed skill keeps its 1 from draw to draw, but only while a point is free;
        // when the points run out it falls back to 0.
        if (!SkillTreeIsLearnable(u, id, free))
            s.state[i] = -1, s.colour[i] = 5;
        else if (s.state[i] != 1 || free < 1)
            s.state[i] = s.colour[i] = 0;
    }
    return shown;
}

bool SkillTreeIsLearnable(Unit* u, std::int32_t id, std::int32_t free)
{
    const SkillsRecord* row = sRow(id);
    if (!row)
        return false;
    // One free point is not always enough: with a cost of 2 and 1 point free the skill stays
    // locked. With no point free, having a level is what unlocks a skill, so that a click can
    // select it.
    if (free >= 1)
        return SkillsCanLearn(u, id) && free >= sCost(u, row, id) && SkillsCheckStatRequirements(u, id) &&
               sBase(u, id) < sMaxLevel(row);
    return sShownLevel(u, id) > 0;
}

std::int32_t SkillTreeShownLevel(Unit* u, std::int32_t id) { return sShownLevel(u, id); }

bool SkillTreeSkillState(int index, std::int32_t* skill, int* state, int* colour)
{
    Unit* u = SkillFigPlayerUnit();
    if (index < 0 || index >= sCount(u))
        return false;
    *skill = sSkillAt(u, index);
    *state = s.state[index];
    *colour = s.colour[index];
    return true;
}

bool SkillTreeIconPlace(std::int32_t skill, int* x, int* y) { return sPlace(skill, x, y); }

void SkillTreeBuildHover(Unit* u, std::int32_t id, std::int32_t L, bool locked, UChar* text)
{
    text[0] = 0;
    const SkillsRecord* row = sRow(id);
    if (!row || !sDesc(row))
        return;
    sAdd(text, 4252);
    const int colour = locked ? 1 : 0;
    // For an unlocked skill at L 3 the calls build slots 16 to 10 at level 4, slots 0 to 5 at
    // level 4 and again at level 3, then slots 6 to 9 at level 4. Each heading is appended after
    // the lines it belongs to, and only if at least one line was built.
    if (sLines(u, text, id, 16, 10, L + 1, colour))
        sAdd(text, SKILLDESC_LINE_END);
    const Skill* own = sOwn(u, id);
    // Compares the base level, so a skill lifted to its maximum by bonuses alone still shows its
    // next level.
    const bool atMax = own && own->baseLevel >= sMaxLevel(row);
    if (!locked)
    {
        if (!atMax && sLines(u, text, id, 0, 5, L + 1, 0))
        {
            sAdd(text, L >= 1 ? 4253 : 4269);
            sAdd(text, SKILLDESC_LINE_END);
            sAdd(text, SKILLDESC_LINE_END);
        }
        if (L >= 1 && sLines(u, text, id, 0, 5, L, 0))
        {
            sAdd(text, 4254);
            sAddNumber(text, L);
            if (sBonusOnly(u, id))
                sAdd(text, 4370);
            sAdd(text, SKILLDESC_LINE_END);
            sAdd(text, SKILLDESC_LINE_END);
        }
        if (sLines(u, text, id, 6, 9, L + 1, 0))
            sAdd(text, SKILLDESC_LINE_END);
    }
    else
    {
        // A locked skill without a level is described as if at level 1, because level 0 would have
        // nothing to show for it.
        const std::int32_t L1 = L < 1 ? 1 : L;
        if (sLines(u, text, id, 0, 5, L1, 1))
        {
            if (L >= 1)
            {
                sAdd(text, 4254);
                sAddNumber(text, L);
            }
            else
                sAdd(text, 4269);
            if (sBonusOnly(u, id))
                sAdd(text, 4370);
            sAdd(text, SKILLDESC_LINE_END);
            sAdd(text, SKILLDESC_LINE_END);
        }
        if (sLines(u, text, id, 6, 9, L1, 1))
            sAdd(text, SKILLDESC_LINE_END);
        // At the maximum a fixed text takes the place of the required level. Otherwise the number
        // is nReqlevel plus L, so 6 and 3 give 9, added in 64 bits so that it cannot overflow; a
        // sum of 0 prints nothing.
        if (atMax)
        {
            sAdd(text, 4369);
            sAdd(text, SKILLDESC_LINE_END);
        }
        else if (const std::int64_t need = static_cast<std::int64_t>(row->nReqlevel) + L; need != 0)
        {
            sAdd(text, 4187);
            sAddNumber(text, need);
            sAdd(text, SKILLDESC_LINE_END);
        }
    }
    sTail(u, text, id);
}

void SkillTreeDraw()
{
    Unit* u = SkillFigPlayerUnit();
    VrWinFontSetCurrent(FONT_16);
    s.drawn = true;
    const int cls = sClassOf(u);
    if (cls >= 0 && cls < 7)
    {
        if (!s.artTried[cls])
            s.art[cls] = UiArtPath(kArt[cls]), s.artTried[cls] = true;
        static constexpr int kPieces[4][2] = {{320, 224}, {64, 224}, {320, 48}, {64, 48}};
        // Pass 0 draws frames 0 to 3, shared by the three tabs; pass 1 draws the tab's own four
        // over them, frames 8 to 11 for tab 2.
        for (int pass = 0; pass < 2 && s.art[cls]; ++pass)
            for (int f = 0; f < 4; ++f)
            {
                const std::uint32_t frame = static_cast<std::uint32_t>(pass ? 4 * s.tab + f : f);
                UiDrawCelFrame(s.art[cls], frame, Rx(kPieces[f][0]), By(kPieces[f][1]), 5);
            }
    }
    DrawCenteredText(Rx(90), By(455), Rx(0), UiString(4227), 0);
    DrawCenteredText(Rx(90), By(443), Rx(0), UiString(4228), 0);
    DrawCenteredText(Rx(90), By(431), Rx(0), UiString(4229), 0);
    if (cls >= 0 && cls < 7)
        for (const auto& tab : kLabels[cls])
            for (const Label& l : tab)
                if (l.id)
                    DrawCenteredText(Rx(90), By(l.bottom), Rx(0), UiString(l.id), 0);
    if (u)
    {
        const std::int32_t free = sFree(u);
        // Has to run before the icon loop, which reads the state and colour it leaves in s.
        SkillTreeUpdate(u);
        UChar n[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatInt(n, SKILLDESC_NUMBER_SIZE, free >= 1 ? free : 0, false);
        if (free >= 1)
            VrWinFontDrawText(n, Rx(52), By(400), sBlocked(u) ? 1 : 0, 0);
        else
            DrawCenteredText(Rx(65), By(400), Rx(25), n, 0);
        for (int i = 0; i < sCount(u); ++i)
        {
            const std::int32_t id = sSkillAt(u, i);
            const SkillsRecord* row = sRow(id);
            if (row && sDesc(row) && sOnTab(id))
                sDrawIcon(u, id, row, sShownLevel(u, id), s.state[i], s.colour[i]);
        }
    }
    const int right = cls >= 0 && cls < 7 ? kCloseRight[cls][s.tab - 1] : 149;
    // Remembered for sOverClose, which the mouse handlers call between draws.
    s.closePlace = right == 149 ? 1 : right == 220 ? 2 : 3;
    if (CelFile* b = UiGetBuySellButtonCel(); b && b->framesPerDirection > 11)
        UiDrawCelFrame(b, s.closePressed ? 11u : 10u, Rx(right), By(63), 5);
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    if (cx >= Rx(right) && cx <= Rx(right) + 34 && cy >= By(63) - 34 && cy <= By(63))
        VrWinFontSetHoverText(UiString(4144), Rx(right) + 15, By(98), 0, 1);
    // sDrawIcon may have left the two-digit font current, so the usual one is set again.
    VrWinFontSetCurrent(FONT_16);
}

namespace
{
bool sOverClose(int x, int y)
{
    static constexpr int kRight[4] = {0, 149, 220, 305};
    const int left = Rx(kRight[s.closePlace]);
    return x >= left && x <= left + 34 && y >= By(63) - 34 && y <= By(63);
}
} // namespace

void SkillTreeOnMouseDown(ZMsgParams* p)
{
    // The 16-bit cast keeps the sign: a packed 0xFFFF is read as -1, not 65535.
    const int x = static_cast<std::int16_t>(p->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF);
    if (IsPointOverControlPanel(x, y))
        return;
    Unit* u = SkillFigPlayerUnit();
    if (!u || y > UiGetScreenHeight() - 48)
        return;
    // Before the first draw neither the states nor the button's place have been worked out, so the
    // press is taken without any effect.
    if (!s.drawn)
    {
        GameReleaseMouseButtons();
        return sConsume(p);
    }
    const bool inArea = Rx(320) < x && x < Rx(88);
    const std::int32_t free = sFree(u);
    const int n = sCount(u);
    // With no point to spend, a press selects a skill at once instead of waiting for the release.
    // State 0 then means that the skill has a level; passive skills are passed over.
    if (inArea && free < 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const std::int32_t id = sSkillAt(u, i);
            int ix = 0, iy = 0;
            const SkillsRecord* row = sRow(id);
            if (row && sDesc(row) && sPlace(id, &ix, &iy) && sInIcon(ix, iy, x, y) && s.state[i] == 0 &&
                !DataTblsSkillHasFlag(row, SKILLS_FLAG_PASSIVE))
            {
                if (s.sendTwo)
                    s.sendTwo(SKILLPOPUP_SELECT_SKILL, static_cast<std::uint32_t>(id), kOwn);
                SetPanelState(PANEL_SKILL_TREE, PANEL_CLOSE, 0);
            }
        }
        return sConsume(p);
    }
    // The strip right of Rx(88) holds the tab labels. Each press there is consumed, also between
    // the bands, but the sound plays only when the tab really changes.
    if (x >= Rx(88))
    {
        if (x <= Rx(0))
        {
            int tab = s.tab;
            if (By(372) < y && y < By(265))
                tab = 3;
            else if (By(264) < y && y < By(157))
                tab = 2;
            else if (By(156) < y && y < By(49))
                tab = 1;
            if (tab != s.tab)
            {
                s.tab = tab;
                sSound(6);
            }
        }
        return sConsume(p);
    }
    // The press only arms the button; SkillTreeOnMouseUp closes the panel if the release is still
    // over it.
    if (sOverClose(x, y))
    {
        sSound(4);
        s.closePressed = true;
    }
    // Outside the tree the message is left unhandled, so that other handlers may take the press.
    if (!inArea)
    {
        p->handled = 0;
        return;
    }
    if (free < 1 || n == 0)
        return sConsume(p);
    for (int i = 0; i < n; ++i)
    {
        const std::int32_t id = sSkillAt(u, i);
        int ix = 0, iy = 0;
        // Only state 0 may be pressed: a locked skill is -1 and ignores the click. No point is
        // sent until the release.
        if (sRow(id) && sDesc(sRow(id)) && sPlace(id, &ix, &iy) && sInIcon(ix, iy, x, y) && s.state[i] == 0)
        {
            s.state[i] = 1;
            s.colour[i] = 3;
            CursorOnButtonDown(x, y);
            sSound(5);
            break;
        }
    }
    sConsume(p);
}

void SkillTreeOnMouseUp(ZMsgParams* p)
{
    const int x = static_cast<std::int16_t>(p->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF);
    Unit* u = SkillFigPlayerUnit();
    if (!u)
        return;
    // Called before the tests below can return, so that a press begun with CursorOnButtonDown is
    // ended wherever the release falls.
    CursorOnButtonUp(x, y);
    if (IsPointOverControlPanel(x, y))
        return;
    if (!s.drawn)
    {
        GameReleaseMouseButtons();
        return sConsume(p);
    }
    // The flag is cleared wherever the button comes up, so dragging off the button before letting
    // go cancels the close.
    if (s.closePressed)
    {
        s.closePressed = false;
        if (sOverClose(x, y))
            SetPanelState(PANEL_SKILL_TREE, PANEL_TOGGLE, 0);
        return sConsume(p);
    }
    if (x <= UiGetScreenWidth() / 2)
    {
        p->handled = 0;
        return;
    }
    const std::int32_t free = sFree(u);
    const int n = sCount(u);
    if (free < 1 || n == 0)
    {
        GameReleaseMouseButtons();
        return sConsume(p);
    }
    int target = -1;
    // Looks for the pressed skill under the cursor and resets the unlocked ones it passes on the
    // way. Releasing elsewhere therefore finds no target and cancels the press.
    for (int i = 0; i < n && target < 0; ++i)
    {
        const std::int32_t id = sSkillAt(u, i);
        int ix = 0, iy = 0;
        if (sRow(id) && sDesc(sRow(id)) && sPlace(id, &ix, &iy) && sInIcon(ix, iy, x, y) && s.state[i] == 1)
            target = i;
        else if (s.state[i] != -1)
            s.state[i] = s.colour[i] = 0;
    }
    if (target < 0)
    {
        GameReleaseMouseButtons();
        return sConsume(p);
    }
    const std::int32_t id = sSkillAt(u, target);
    const SkillsRecord* row = sRow(id);
    // The free points may have changed since the press, so the price is compared again with the
    // count read at the release.
    const bool tooDear = row->nSkpoints >= 0 && sCost(u, row, id) > free;
    if (!tooDear && sBase(u, id) <= sMaxLevel(row) && !sBlocked(u) && s.sendWord)
        s.sendWord(SKILLTREE_ADD_POINT, static_cast<std::uint16_t>(id));
    // Cleared whether or not the command went out, so one press sends one point at most.
    s.state[target] = s.colour[target] = 0;
    sConsume(p);
}

void SkillTreeOnClose()
{
    // A press that was never released must not survive into the next opening. The colour needs no
    // reset: the next draw's update sets it for the skills it shows.
    for (int& st : s.state)
        if (st == 1)
            st = 0;
}

void SkillTreeSetSender(void (*sendWord)(std::uint8_t id, std::uint16_t a),
                        void (*sendTwoDwords)(std::uint8_t id, std::uint32_t a, std::uint32_t b))
{
    s.sendWord = sendWord;
    s.sendTwo = sendTwoDwords;
}

void SkillTreeInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.draw[PANEL_SKILL_TREE] = SkillTreeDraw;
    parts.onClose[PANEL_SKILL_TREE] = SkillTreeOnClose;
    // The mouse handlers are set only while the panel is closed; the draw and close entries are
    // filled in either way.
    if (!GetPanelStateFast(PANEL_SKILL_TREE))
    {
        PanelSetRowHandler(PANEL_SKILL_TREE, 0, SkillTreeOnMouseDown);
        PanelSetRowHandler(PANEL_SKILL_TREE, 1, SkillTreeOnMouseUp);
    }
    GameUiAddSteps(SkillTreeReset, nullptr, SkillTreeReset);
}
