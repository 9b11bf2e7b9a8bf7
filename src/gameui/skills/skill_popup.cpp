/*
 * Runs the skill choice popup, the sixteen skill hotkeys and the skill buttons of the control
 * panel. Drawing lays the player's skills out in rows and records where each icon went; clicks,
 * hotkey assignment and the clearing of spent scrolls then work from that record, so they see the
 * icons of the last layout. Choices and hotkey changes made here leave as messages through one
 * replaceable sender, while hotkeys that arrive from the server are stored without an answer.
 * Installing hooks all this into the shared interface parts.
 */
#include "gameui/skills/skill_popup.h"

#include <cstdlib>

#include "client/core/senders.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_player.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "lang/string_table.h"
#include "lang/text_format.h"
#include "platform/vid_driver.h"
#include "tables/skills.h"
#include "ui/ui_font.h"

namespace
{

// Rows 0 to 3 take skills by the list row in their description. Row 4 ignores that number and
// gathers item-granted skills and, for the right hand, scroll skills in stock.
constexpr int kRows = 5, kSpecialRow = 4;
constexpr const char* kClassArt[7] = {"Spells\\RaSkillicon", "Spells\\ElSkillicon", "Spells\\GrSkillicon",
                                      "Spells\\WaSkillicon", "Spells\\BeSkillicon", "Spells\\ShSkillicon",
                                      "Spells\\SdSkillicon"};

// Only the first count icons are live. Side 1 is the left hand, 0 the right. The eighth artTried
// flag belongs to the generic art, the seven before it to the classes.
struct State
{
    SkillPopupHotkey hotkeys[SKILLPOPUP_HOTKEYS];
    int current = 0;
    int side = 0;
    SkillPopupIcon icons[SKILLPOPUP_ICONS];
    int count = 0;
    CelFile* generic = nullptr;
    CelFile* classArt[7] = {};
    bool artTried[8] = {};
    void (*send)(std::uint8_t, std::uint32_t, std::uint32_t) = MsgSendIdTwoDwords;
};
State s;

void sSend(std::uint8_t id, std::uint32_t a, std::uint32_t b)
{
    // A null sender drops the message, but the callers' changes to local state still happen.
    if (s.send)
        s.send(id, a, b);
}
void sSendSelect(std::int32_t skill, int side, std::int32_t owner)
{
    // The top bit names the left hand: skill 40 goes out as 0x80000028 for the left and 0x00000028
    // for the right. An owner of -1 becomes 0xFFFFFFFF.
    sSend(SKILLPOPUP_SELECT_SKILL, static_cast<std::uint32_t>(skill) | (side == 1 ? 0x80000000u : 0u),
          static_cast<std::uint32_t>(owner));
}
void sSendEmpty(int slot)
{
    // Skill bits of all ones mean no skill: emptying slot 3 sends 0x0003FFFF. The local slot is
    // untouched, so callers reset it themselves.
    sSend(SKILLPOPUP_SET_HOTKEY, static_cast<std::uint32_t>(slot) << 16 | 0xFFFFu, 0xFFFFFFFFu);
}
void sClearIcons()
{
    // The whole table is wiped, not just the live part, so entries past the count never show an
    // old icon.
    for (SkillPopupIcon& i : s.icons)
        i = SkillPopupIcon{0, 0, 0, -1, 0};
    s.count = 0;
}

const SkillsRecord* sRow(std::int32_t id) { return id >= 0 ? DataTblsGetSkillsRecord(id) : nullptr; }
const SkillDescRecord* sDesc(const SkillsRecord* row)
{
    return row ? DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc)) : nullptr;
}

CelFile* sIconCel(const SkillsRecord* row) { return SpellSelGetClassIconCel(row ? row->nCharclass : 0); }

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
bool sOver(int ix, int iy, int x, int y)
{
    // An icon hangs from its bottom left corner, so y is the lower edge and the box reaches
    // upwards. The edges count as inside.
    return x >= ix && x <= ix + SKILLPOPUP_ICON_SIZE && y >= iy - SKILLPOPUP_ICON_SIZE && y <= iy;
}

void sDrawText(const UChar* text, int x, int y, int colour)
{
    UChar t[SKILLDESC_NUMBER_SIZE + 1];
    UnicodeCopy(t, text, SKILLDESC_NUMBER_SIZE + 1);
    VrWinFontDrawText(t, x, y, colour, 0);
}

void sKeyLabel(std::uint32_t command, int x, int y)
{
    // 0xFFFF means the command has no key bound, and then no label is drawn.
    if (CmdTblGetBoundKey(command, 0) == 0xFFFF)
        return;
    const UChar* key = CmdTblGetKeyText(command, 0);
    if (!key)
        return;
    UChar t[17];
    UnicodeCopy(t, key, 17);
    std::size_t n = UnicodeLength(t);
    // Long key names lose characters from the end until they fit in 40 pixels.
    while (n > 0 && VrWinFontGetTextWidth(t) > 40)
        t[--n] = 0;
    const int w = VrWinFontGetTextWidth(t);
    // A narrow label starts at x; from 14 pixels on it is right-aligned to x + 13, so one 20 wide
    // starts at x - 7 and grows over the icon instead of past it.
    VrWinFontDrawText(t, w < 14 ? x : x + 13 - w, y, 4, 0);
}

void sKeyLabels(std::int32_t skill, std::int32_t owner, int side, int x, int y)
{
    for (int i = 0; i < SKILLPOPUP_HOTKEYS; ++i)
    {
        const SkillPopupHotkey& h = s.hotkeys[i];
        // Skill, owner and side must all match, so the same skill granted by another item or bound
        // to the other hand shows no label here. The key commands lie in two runs: slots 0 to 7
        // are commands 14 to 21, slots 8 to 15 are 46 to 53.
        if (h.skill == skill && h.owner == owner && h.side == side)
            sKeyLabel(i < 8 ? 14 + i : 46 + (i - 8), x + 34, y - 35);
    }
}

void sNumber(std::int32_t value, int x, int y)
{
    if (value <= 0)
        return;
    UChar t[SKILLDESC_NUMBER_SIZE];
    SkillDescFormatInt(t, SKILLDESC_NUMBER_SIZE, value, false);
    std::size_t n = UnicodeLength(t);
    while (n > 0 && VrWinFontGetTextWidth(t) > 40)
        t[--n] = 0;
    sDrawText(t, x + 4, y - 1, 3);
}

void sDrawIcon(const SkillsRecord* row, std::int32_t skill, std::int32_t owner, std::int32_t charge, int colour,
               int x, int y, int side)
{
    const SkillDescRecord* desc = sDesc(row);
    CelFile* cel = sIconCel(row);
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    if (colour != 0 && colour != 1 && colour != 4 && sOver(x, y, cx, cy))
        colour = 1;
    // The frame is checked against the sprite's count before drawing. When the art or description
    // is missing, the key labels and the number still appear.
    if (cel && desc && desc->nIconcel < cel->framesPerDirection && VrGfxHasRenderer())
    {
        DrawRequest req{};
        req.celFile = cel;
        req.frame = desc->nIconcel;
        VrGfxDrawImageColored(&req, x, y, 0xFFFFFFFFu, 5, colour);
    }
    sKeyLabels(skill, owner, side, x, y);
    sNumber(charge, x, y);
}

// The hover of one icon: its lines at its level over its name.
void sHover(CUnit* player, const CSkill& sk, int colour, int x, int y)
{
    UChar text[SKILLDESC_TEXT_SIZE] = {0};
    const int base = SpellSelBuildHover(SkillFigUnitOf(player), static_cast<int>(player->classId), sk.id,
                                        ClientSkillsGetSkillLevel(player, &sk), sk.owner >= 0 ? sk.charges : 0,
                                        sk.quantity, colour, text);
    // Skills with a quantity get their text above the icon. Otherwise the text goes below, pushed
    // down by its own height plus 3, so the height must be measured after the text is built.
    if (sk.quantity > 0)
        VrWinFontSetHoverText(text, x, y - 50, base, 1);
    else
        VrWinFontSetHoverText(text, x, y + VrWinFontGetTextHeight(text) + 3, base, 0);
}

// One pass of the layout: record (and draw) the icons, or set the hover of the one under the
// cursor. Icons past the table's 60 are neither drawn nor recorded.
int sBuild(CUnit* player, int x0, int side, bool draw, bool hover)
{
    CSkillList* list = player ? CSkillsGetList(player) : nullptr;
    if (!list)
        return 0;
    const int W = UiGetScreenWidth(), H = UiGetScreenHeight();
    const int step = side == 1 ? SKILLPOPUP_ICON_SIZE : -SKILLPOPUP_ICON_SIZE;
    (void)W;
    // The bottom row sits 86 above the screen's lower edge: at a height of 600 its y is 514.
    int y = H - 86, highest = 0, recorded = 0;
    bool pools[256] = {};
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    // The skill list is walked once for each row, so icons keep list order within a row. The draw
    // and hover passes share these steps, which is what makes the hover land on the icon that was
    // drawn; a filter added for one must hold for the other.
    for (int r = 0; r < kRows; ++r)
    {
        int x = x0;
        for (const CSkill& sk : list->skills)
        {
            const SkillsRecord* row = sRow(sk.id);
            const SkillDescRecord* desc = sDesc(row);
            if (!row || !desc)
                continue;
            if (side == 1 && !DataTblsSkillHasFlag(row, SKILLS_FLAG_LEFT_SKILL))
                continue;
            // Passive skills and those with flag 0x8 set cannot be chosen, so they take no place.
            if (DataTblsSkillHasFlag(row, SKILLS_FLAG_PASSIVE) || (sk.flags & 0x8))
                continue;
            const bool granted = sk.owner >= 0;
            std::int32_t count = 0;
            bool special = granted;
            // The quantity counts only for the right hand. On the left a scroll skill that passes
            // the filters stays in its ordinary row.
            if (side == 0 && !granted)
            {
                count = sk.quantity;
                special = count > 0 && DataTblsSkillHasFlag(row, SKILLS_FLAG_SCROLL);
            }
            if (r == kSpecialRow ? !special : (special || desc->nListRow != r))
                continue;
            const int colour = SpellSelGetIconColour(sk.id);
            // The row moves up only when it has a candidate, so an empty row above the lowest
            // leaves no gap: with skills in rows 0 and 3 alone, row 3 sits directly over row 0.
            if (r > highest)
            {
                y -= SKILLPOPUP_ICON_SIZE;
                highest = r;
            }
            // Skills sharing a nonzero pool get one icon between them, for the first one met. The
            // others are skipped before x advances, so they leave no hole.
            if (desc->nListPool != 0)
            {
                if (pools[desc->nListPool])
                    continue;
                pools[desc->nListPool] = true;
            }
            if (!hover)
            {
                if (s.count < SKILLPOPUP_ICONS)
                {
                    if (draw)
                        sDrawIcon(row, sk.id, sk.owner, granted ? sk.charges : 0, colour, x, y, side);
                    s.icons[s.count++] = SkillPopupIcon{x, y, sk.id, sk.owner, colour};
                    ++recorded;
                }
            }
            else if (sOver(x, y, cx, cy))
                sHover(player, sk, colour, x, y);
            x += step;
        }
    }
    return recorded;
}

// The left hand's icons start at 80 and grow to the right, the right hand's start 128 short of the
// right edge and grow to the left: at a width of 800 that is 672.
int sX0(int side) { return side == 1 ? 80 : UiGetScreenWidth() - 128; }

CSkill* sHeld(CUnit* player, std::int32_t skill, std::int32_t owner)
{
    return player ? CSkillsGetSkillByIdAndOwner(player, skill, owner) : nullptr;
}

void sClosePopup()
{
    if (GetPanelStateFast(PANEL_SKILL_CHOICE))
        SetPanelState(PANEL_SKILL_CHOICE, PANEL_CLOSE, 0);
}

void sConsume(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

void sSetHands(CUnit* player, std::int32_t skill, int side, std::int32_t owner)
{
    // Changes the client's own list at once and sends nothing; the message is the caller's task.
    if (side == 1)
        CSkillsSetLeftSkill(player, skill, owner);
    else
        CSkillsSetRightSkill(player, skill, owner);
}

// The control panel's button of a hand: the hand's skill icon, its key labels and its count.
void sDrawSkillButton(int side, int x, int y)
{
    CUnit* player = GetPlayerUnit();
    CSkillList* list = player ? CSkillsGetList(player) : nullptr;
    if (!list)
        return;
    const std::int32_t skill = side == 1 ? list->left : list->right;
    const std::int32_t owner = side == 1 ? list->leftOwner : list->rightOwner;
    const CSkill* sk = sHeld(player, skill, owner);
    const SkillsRecord* row = sRow(skill);
    // A hand whose skill the player no longer holds under that owner is left undrawn.
    if (!sk || !row)
        return;
    sDrawIcon(row, skill, owner, owner >= 0 ? sk->charges : 0, SpellSelGetIconColour(skill), x, y, side);
}

void sServerHotkey(std::int32_t slot, std::int32_t skill, std::int32_t side)
{
    // Server hotkeys carry no owner, so they are stored as the player's own skill with -1. An
    // emptied slot also gets side -1, which matches neither hand. Nothing is sent back.
    SpellSelSetHotkey(slot, skill, skill < 0 ? -1 : side, -1);
}

void sHotkeyCommand(int index, bool assign)
{
    if (index >= 9 && !ClientIsExpansionGame())
        return;
    if (assign)
        SpellSelAssignHotkey(index);
    else
        SpellSelUseHotkey(index);
}

} // namespace

CelFile* SpellSelGetClassIconCel(int cls)
{
    if (cls < 0 || cls >= 7)
    {
        // Each sprite is asked for once. A failed load is remembered too, so the null is returned
        // from then on without trying again every frame.
        if (!s.artTried[7])
            s.generic = UiArtPath("Spells\\Skillicon"), s.artTried[7] = true;
        return s.generic;
    }
    if (!s.artTried[cls])
        s.classArt[cls] = UiArtPath(kClassArt[cls]), s.artTried[cls] = true;
    return s.classArt[cls];
}

void SpellSelReset()
{
    // Only the choices are forgotten; loaded art and the sender survive a reset.
    for (SkillPopupHotkey& h : s.hotkeys)
        h = SkillPopupHotkey{};
    s.current = 0;
    s.side = 0;
    sClearIcons();
}

void SpellSelSetSide(int side) { s.side = side == 1 ? 1 : 0; }
int SpellSelGetSide() { return s.side; }

int SpellSelLayout(int side)
{
    // The layout appends to the table, so it has to be emptied first. Nothing is drawn and no
    // hover is set.
    sClearIcons();
    return sBuild(GetPlayerUnit(), sX0(side), side, false, false);
}
int SpellSelIconCount() { return s.count; }
// A bad index falls back to the first entry. One at or past the count but inside the table gives a
// blank icon with skill 0 and owner -1.
const SkillPopupIcon& SpellSelIcon(int i) { return s.icons[i < 0 || i >= SKILLPOPUP_ICONS ? 0 : i]; }

void SpellSelDraw()
{
    sClearIcons();
    CUnit* player = GetPlayerUnit();
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_16);
    // The first pass draws and records, the second only looks for the icon under the cursor and
    // adds no records. Text widths are measured along the way, so the font is set before both and
    // the earlier one restored after.
    sBuild(player, sX0(s.side), s.side, true, false);
    sBuild(player, sX0(s.side), s.side, false, true);
    VrWinFontSetCurrent(previous);
}

void SpellSelOnMouseDown(ZMsgParams* params)
{
    // A host may have removed the player's unit: the click then does nothing.
    CUnit* player = GetPlayerUnit();
    if (!player)
        return;
    // The position is packed as two signed 16-bit halves, x low and y high: 0x00640032 is x 50, y
    // 100.
    const int x = static_cast<std::int16_t>(params->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((params->lParam >> 16) & 0xFFFF);
    bool chosen = false;
    for (int i = 0; i < s.count; ++i)
    {
        const SkillPopupIcon& icon = s.icons[i];
        // The skill is looked up again because the list may have changed since the icons were
        // recorded. An icon whose skill is gone counts as not hit.
        const CSkill* sk = sOver(icon.x, icon.y, x, y) ? sHeld(player, icon.skill, icon.owner) : nullptr;
        if (!sk)
            continue;
        // A granted skill without charges closes the popup and uses up the click, but selects
        // nothing.
        if (icon.owner != -1 && sk->charges <= 0)
        {
            sClosePopup();
            return sConsume(params);
        }
        // The message reads the side, so it must go out before the side is put back to the right
        // hand. The client's own hands are not changed here, unlike with a hotkey.
        sSendSelect(icon.skill, s.side, icon.owner);
        sClosePopup();
        s.side = 0;
        GameReleaseMouseButtons();
        chosen = true;
        break;
    }
    // A miss closes the popup unless it fell on the bottom strip: at a height of 600, y up to 551
    // closes it and 552 onwards leaves it open. The click is consumed in both cases.
    if (!chosen && y <= UiGetScreenHeight() - 49)
        sClosePopup();
    sConsume(params);
}

bool SpellSelIsHotkeyUsable(int slot)
{
    if (slot < 0 || slot >= SKILLPOPUP_HOTKEYS || s.hotkeys[slot].skill < 0)
        return false;
    const CSkill* sk = sHeld(GetPlayerUnit(), s.hotkeys[slot].skill, s.hotkeys[slot].owner);
    // The player's own skills need only be held; granted ones also need at least one charge left.
    return sk && (sk->owner < 0 || sk->charges >= 1);
}

void SpellSelUseHotkey(int slot)
{
    if (!SpellSelIsHotkeyUsable(slot))
        return;
    const SkillPopupHotkey& h = s.hotkeys[slot];
    // Remembering the slot makes the next cycling step start from here.
    s.current = slot;
    sSendSelect(h.skill, h.side, h.owner);
    sSetHands(GetPlayerUnit(), h.skill, h.side, h.owner);
}

void SpellSelAssignHotkey(int slot)
{
    if (slot < 0 || slot >= SKILLPOPUP_HOTKEYS)
        return;
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    for (int i = 0; i < s.count; ++i)
    {
        const SkillPopupIcon& icon = s.icons[i];
        if (!sOver(icon.x, icon.y, cx, cy))
            continue;
        // The slot's old binding is emptied on the wire before the new one is sent.
        if (s.hotkeys[slot].skill >= 0)
            sSendEmpty(slot);
        s.hotkeys[slot] = SkillPopupHotkey{icon.skill, s.side, icon.owner};
        // Slot, side and skill share one number: slot 3, left hand, skill 40 gives 0x00038028. The
        // skill must stay below 0x8000, or it would run into the side bit.
        sSend(SKILLPOPUP_SET_HOTKEY,
              static_cast<std::uint32_t>(slot) << 16 | static_cast<std::uint32_t>(s.side) << 15 |
                  static_cast<std::uint32_t>(icon.skill),
              static_cast<std::uint32_t>(icon.owner));
        // One skill of one owner keeps a single hotkey. The side is not compared, so binding it
        // for one hand also frees a slot that held it for the other.
        for (int j = 0; j < SKILLPOPUP_HOTKEYS; ++j)
            if (j != slot && s.hotkeys[j].skill == icon.skill && s.hotkeys[j].owner == icon.owner)
            {
                s.hotkeys[j] = SkillPopupHotkey{};
                sSendEmpty(j);
            }
    }
}

void SpellSelCycleSkill(int step)
{
    if (IsPlayerGone() || step == 0)
        return;
    int n = std::abs(step);
    const int direction = step > 0 ? 1 : -1;
    int slot = s.current, last = -1;
    for (int visit = 0; visit < SKILLPOPUP_HOTKEYS; ++visit)
    {
        // Adding the slot count before the remainder keeps a backward step from going negative:
        // from slot 0 it lands on 15. Sixteen visits end on the starting slot itself.
        slot = (slot + direction + SKILLPOPUP_HOTKEYS) % SKILLPOPUP_HOTKEYS;
        // Cycling passes over empty slots, left-hand bindings and skills that cannot be used now.
        if (s.hotkeys[slot].skill < 0 || s.hotkeys[slot].side != 0 || !SpellSelIsHotkeyUsable(slot))
            continue;
        last = slot;
        if (--n == 0)
            return SpellSelUseHotkey(slot);
    }
    // With fewer usable slots than steps asked for, the last one found is taken: 3 steps from slot
    // 0 with only 2 and 5 usable selects 5.
    if (last >= 0)
        SpellSelUseHotkey(last);
}

void SpellSelSetHotkey(std::int32_t slot, std::int32_t skill, std::int32_t side, std::int32_t owner)
{
    // The slot byte is a host's: one outside the sixteen names no slot.
    if (slot < 0 || slot >= SKILLPOPUP_HOTKEYS)
        return;
    s.hotkeys[slot] = SkillPopupHotkey{skill, side, owner};
}

const SkillPopupHotkey& SpellSelGetHotkey(int slot) { return s.hotkeys[slot < 0 || slot > 15 ? 0 : slot]; }
int SpellSelCurrentSlot() { return s.current; }

void SpellSelClearSpentScrollHotkeys()
{
    // A host's empty skill list leaves nothing to clear.
    CUnit* player = GetPlayerUnit();
    CSkillList* list = player ? CSkillsGetList(player) : nullptr;
    if (!list)
        return;
    for (const CSkill& sk : list->skills)
    {
        const SkillsRecord* row = sRow(sk.id);
        // Only scroll skills still in the list with nothing left in stock go on from here.
        if (!row || !DataTblsSkillHasFlag(row, SKILLS_FLAG_SCROLL) || sk.quantity > 0)
            continue;
        // A binding is cleared only if the skill is among the icons last recorded. The owner is
        // not compared.
        for (int i = 0; i < s.count; ++i)
        {
            if (s.icons[i].skill != sk.id)
                continue;
            for (int j = 0; j < SKILLPOPUP_HOTKEYS; ++j)
                if (s.hotkeys[j].skill == sk.id)
                {
                    s.hotkeys[j] = SkillPopupHotkey{};
                    sSendEmpty(j);
                }
        }
    }
}

int SpellSelGetIconColour(std::int32_t skill)
{
    const int refusal = GetSkillUseRefusal(GetPlayerUnit(), skill);
    // Refusal 6 has a colour of its own, 4; other refusals share 1, and 0 means the skill can be
    // used.
    return refusal == 0 ? 0 : refusal == 6 ? 4 : 1;
}

void SpellSelSetSender(void (*send)(std::uint8_t id, std::uint32_t a, std::uint32_t b)) { s.send = send; }

void SpellSelInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.draw[PANEL_SKILL_CHOICE] = SpellSelDraw;
    parts.skillHotkey = sHotkeyCommand;
    parts.skillCycle = SpellSelCycleSkill;
    parts.skillChoiceSide = SpellSelSetSide;
    parts.drawSkillIcon = sDrawSkillButton;
    // An open panel keeps the row handler it already has.
    if (!GetPanelStateFast(PANEL_SKILL_CHOICE))
        PanelSetRowHandler(PANEL_SKILL_CHOICE, 0, SpellSelOnMouseDown);
    ClientSetSkillHotkeySink(sServerHotkey);
    GameUiAddSteps(SpellSelReset, nullptr, SpellSelReset);
}

int SpellSelBuildHover(Unit* unit, int playerClass, std::int32_t skill, std::int32_t level, std::int32_t charges,
                       std::int32_t quantity, int colour, UChar* text)
{
    // Only icon colour 1 carries over to the text; colour 4 gives the normal base of 0. The caller
    // must pass that returned base on with the text, whose buffer has to hold SKILLDESC_TEXT_SIZE
    // characters.
    const int base = colour == 1 ? 1 : 0;
    text[0] = 0;
    auto add = [&](const UChar* t)
    {
        if (t)
            UnicodeAppend(text, t, SKILLDESC_TEXT_SIZE);
    };
    auto addNumber = [&](std::int32_t v)
    {
        UChar n[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatInt(n, SKILLDESC_NUMBER_SIZE, v, false);
        add(n);
    };
    // A stocked skill shows its quantity between its two texts and returns early, without level or
    // figure lines.
    if (quantity > 0)
    {
        add(UiString(SkillDescGetTextId(skill, 1)));
        add(UiString(SKILLDESC_LINE_END));
        add(UiString(4188));
        add(UiString(3997));
        addNumber(quantity);
        add(UiString(SKILLDESC_LINE_END));
        add(UiString(SkillDescGetTextId(skill, 0)));
        return base;
    }
    add(UiString(4252));
    int any = 0;
    for (int slot = 0; slot < 10; ++slot)
        any |= SkillDescBuildLine(unit, text, sRow(skill), skill, level, charges, slot, base);
    if (any)
    {
        add(UiString(4254));
        addNumber(level);
        add(UiString(SKILLDESC_LINE_END));
        add(UiString(SKILLDESC_LINE_END));
    }
    if (skill == 0 && playerClass == 6)
        add(UiString(22306));
    add(UiString(SkillDescGetTextId(skill, 1)));
    add(UiString(SKILLDESC_LINE_END));
    add(UiString(SkillDescGetTextId(skill, 0)));
    return base;
}
