/*
 * Keeps a list of rows copied from the roster, draws them as the party panel and turns mouse
 * clicks on them into roster actions. BuildPartyList fills the shared state `s`; DrawPartyPanel,
 * PartyTooltipAt and the two mouse handlers then read it, while relations, party ids and the local
 * level are asked for afresh on each use. Mouse down marks a button as pressed, and mouse up
 * carries out the action, which may rebuild the rows while the handler is still running. Drawing
 * and hit tests share one panel coordinate system in which a button's y is its bottom edge, so a
 * position changed for one must be changed for the other.
 */
#include "gameui/panels/party_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/game/cursor.h"
#include "client/game/game_mouse.h"
#include "client/act/roster.h"
#include "client/game/roster_commands.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/gfx_front.h"
#include "model/stats/stat_ids.h"
#include "client/core/client_main.h"
#include "shell/launch_settings.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"

namespace
{
constexpr int kButtonW = 53, kButtonH = 20, kBox = 20;
constexpr int kHostileLevel = 9;
constexpr std::uint32_t kFlagHostile = 8, kFlagRelation1 = 1, kFlagRelation2 = 2, kFlagSquelch = 4;
// Bit of the status word that decides whether the first relation box exists at all: drawing,
// tooltips, clicks and toggling test it through sRelation1Shown.
constexpr std::uint16_t kStatusRelation1 = 4;
constexpr int kLeaveX = 227, kLeaveY = 35, kLeaveW = 53, kLeaveH = 11;
constexpr int kCloseX = 278, kCloseY = 421, kCloseSize = 32;
constexpr std::uint16_t kLeaveText = 4152, kCloseHover = 4143, kLevelLabel = 3368, kColon = 3997, kSpace = 3995;
// Indexed by a row's classId, so the order matters although the ids do not ascend: classId 2 gives
// 4157 and classId 4 gives 4156. DrawPartyPanel checks the range and draws no class name for an id
// of 7 or more.
constexpr std::uint16_t kClassNames[] = {4154, 4155, 4157, 4158, 4156, 10097, 10098};

struct Art
{
    CelFile* background = nullptr;
    CelFile* buttons = nullptr;
    CelFile* boxes = nullptr;
    CelFile* bar = nullptr;
    CelFile* close = nullptr;
    // Set before the first load, so a cel that fails to load is not asked for again on every
    // frame. sCel skips a null cel.
    bool tried = false;
};

struct State
{
    std::vector<PartyRow> rows;
    bool closePressed = false, aButtonPressed = false;
    Art art;
    // Colour for the next sFill, which takes it from here and not as an argument. Set it before
    // every fill, since the tooltip changes it to black and the locked box to red.
    int boxColour = 0;
    PartyScreenSource source{};
    // Counts the calls of BuildPartyList. PartyOnMouseUp compares it before and after an action to
    // learn whether its references into `rows` still hold.
    std::uint32_t builds = 0;
} s;

// A callback given through PartySetSource wins over the launch settings. With neither, the word is
// 0 and the first relation box stays hidden.
std::uint16_t sStatusWord()
{
    if (s.source.statusWord)
        return s.source.statusWord();
    const LaunchSettings* l = GetLaunchSettings();
    return l ? l->StartStatusWord : 0;
}
bool sRelation1Shown() { return (sStatusWord() & kStatusRelation1) != 0; }
bool sInTown() { return s.source.inTown ? s.source.inTown() : ClientIsInTown(); }

std::uint32_t sLocalId()
{
    CUnit* p = GetPlayerUnit();
    return p ? p->id : ROSTER_NO_ID;
}
// Without a player unit the level is 0, which is below kHostileLevel and so keeps the hostility
// box locked.
std::int32_t sLocalLevel()
{
    if (s.source.localLevel)
        return s.source.localLevel();
    CUnit* p = GetPlayerUnit();
    return p ? CStatsGetUnitStat(p, kStatLevel) : 0;
}
// Relations have a direction: this one asks what the local player has set towards the other,
// sKeptBy what the other has set towards the local player. The boxes show the first; a row's
// hostile colour comes from the second.
bool sKeeps(std::uint32_t other, std::uint32_t flag) { return TestPlayerRelation(sLocalId(), other, flag) != 0; }
bool sKeptBy(std::uint32_t other, std::uint32_t flag) { return TestPlayerRelation(other, sLocalId(), flag) != 0; }

// A local player without a roster entry counts as having no party, so the leave button is neither
// drawn nor clickable.
std::uint16_t sLocalParty()
{
    const RosterEntry* mine = RosterFindEntry(sLocalId());
    return mine ? RosterGetPartyId(mine) : ROSTER_NO_PARTY;
}

// Bottom-left anchored rectangles, edges inclusive.
bool sHit(int px, int py, int x, int y, int w, int h) { return px >= x && px <= x + w && py >= y - h && py <= y; }

// Undoes the offset that the drawing helpers add: they draw at x + offsetX and y - offsetY. With
// offsets 80 and -60, panel point (227, 35) is drawn at screen (307, 95), and this turns (307, 95)
// back into (227, 35).
void sPanelPoint(int sx, int sy, int* px, int* py)
{
    *px = sx - UiGetOffsetX();
    *py = sy + UiGetOffsetY();
}

// Marks the message as handled and ends the handler chain, so that no later handler acts on the
// same click.
void sTake(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}
void sLeave(ZMsgParams* p) { p->handled = 0; }

// First of the four frames a box kind owns in the box cel: base is clear, base + 1 clear and
// pressed, base + 2 set, base + 3 set and pressed. For hostility these are 4, 5, 6 and 7.
// sBuildRow writes the same numbers out, so the two must agree.
int sBoxBase(PartyButtonKind kind)
{
    switch (kind)
    {
    case PARTY_BOX_HOSTILE:
        return 4;
    case PARTY_BOX_RELATION1:
        return 12;
    case PARTY_BOX_RELATION2:
        return 0;
    case PARTY_BOX_SQUELCH:
        return 8;
    default:
        return 0;
    }
}
// The default covers the squelch box. Callers pass box kinds here, not the wide party button,
// which has no flag.
std::uint32_t sBoxFlag(PartyButtonKind kind)
{
    switch (kind)
    {
    case PARTY_BOX_HOSTILE:
        return kFlagHostile;
    case PARTY_BOX_RELATION1:
        return kFlagRelation1;
    case PARTY_BOX_RELATION2:
        return kFlagRelation2;
    default:
        return kFlagSquelch;
    }
}

bool sButtonHit(const PartyRowButton& b, int px, int py)
{
    return b.wide ? sHit(px, py, b.x, b.y, kButtonW, kButtonH) : sHit(px, py, b.x, b.y, kBox, kBox);
}

// The hostility box cannot be used: too low a level on either side, or away from town.
bool sHostileLocked(const PartyRow& row)
{
    // The other player's low level locks the box only while the local player has not set
    // hostility: a level 8 player already marked hostile leaves it unshaded, if the local player
    // is level 9 or more and in town.
    return sLocalLevel() < kHostileLevel || !sInTown() ||
           (static_cast<std::int32_t>(row.level) < kHostileLevel && !sKeeps(row.unitId, kFlagHostile));
}

PartyRow sBuildRow(const RosterEntry* e, int index)
{
    PartyRow r;
    // Bottom edge of the row's buttons: index 2 gives 90 + 38 * 2 = 166.
    const int y = PARTY_FIRST_ROW_Y + PARTY_ROW_STEP * index;
    const std::uint32_t id = e->unitId;
    // The initialisers go by position: wide, x, y, frame, kind, partyState, pressed. Reordering
    // the fields of PartyRowButton would silently change their meaning here. Slot 0 must stay the
    // party button, because the label and tooltip code reads buttons[0] for it.
    r.buttons[0] = {true, 190, y, 0, PARTY_BUTTON, e->partyState, false};
    r.buttons[1] = {false, 14, y + 7, sKeeps(id, kFlagHostile) ? 6 : 4, PARTY_BOX_HOSTILE, 0, false};
    r.buttons[2] = {false, 245, y, sKeeps(id, kFlagRelation1) ? 14 : 12, PARTY_BOX_RELATION1, 0, false};
    r.buttons[3] = {false, 266, y, sKeeps(id, kFlagRelation2) ? 2 : 0, PARTY_BOX_RELATION2, 0, false};
    r.buttons[4] = {false, 287, y, sKeeps(id, kFlagSquelch) ? 10 : 8, PARTY_BOX_SQUELCH, 0, false};
    const char* name = e->displayName[0] ? e->displayName : e->name;
    // A host may announce a display name longer than the row keeps; the drawing cuts it anyway.
    const std::size_t length = strnlen(name, sizeof r.name - 1);
    // The length is at most 24, which leaves the last of the 25 bytes for the terminator.
    std::memcpy(r.name, name, length);
    r.name[length] = 0;
    r.classId = e->classId, r.level = e->level, r.levelId = e->levelId, r.unitId = id;
    // hoverY is the bottom of a 26 high area around the name and class lines: for y = 90 it spans
    // 77 to 103, and those lines are drawn at 88 and 102.
    r.y = y, r.hoverY = y + 13;
    return r;
}

// The pointer is valid only until the next BuildPartyList or FreePartyList, so look the row up
// after a roster action, not before it. Null when the player has no row.
PartyRow* sRowOf(std::uint32_t unitId)
{
    for (PartyRow& r : s.rows)
        if (r.unitId == unitId)
            return &r;
    return nullptr;
}

void sText(const UChar* text, int x, int y, int colour)
{
    if (text && VrGfxHasRenderer())
        VrWinFontDrawText(text, UiGetOffsetX() + x, y - UiGetOffsetY(), colour, 0);
}
int sWidth(const UChar* text) { return text && VrGfxHasRenderer() ? VrWinFontGetTextWidth(text) : 0; }
// Equal left and right centre the text on a single x, as the close button's hover text does with
// 293.
void sCentred(const UChar* text, int left, int right, int y, int colour)
{
    sText(text, (left + right) / 2 - sWidth(text) / 2, y, colour);
}
void sCel(CelFile* cel, int frame, int x, int y)
{
    if (cel)
        UiDrawCelFrame(cel, static_cast<std::uint32_t>(frame), UiGetOffsetX() + x, y - UiGetOffsetY(), 5);
}
void sFill(int x, int y, int w, int h, int mode)
{
    if (VrGfxHasRenderer())
        VrGfxFillRect(UiGetOffsetX() + x, y - UiGetOffsetY(), UiGetOffsetX() + x + w, y - UiGetOffsetY() + h,
                      s.boxColour, mode);
}

// The name replaces the first "%s" by plain text substitution, so other percent signs in the
// string or in the name are not read as formats. The result is limited to 128 bytes before it is
// converted back.
void sFormatName(std::uint16_t id, const char* name, UChar* out, std::size_t capacity)
{
    char format[256] = {}, text[300] = {};
    UnicodeToUtf8(format, UiString(id), sizeof format);
    std::string t = format;
    if (const std::size_t at = t.find("%s"); at != std::string::npos)
        t.replace(at, 2, name);
    std::snprintf(text, 129, "%s", t.c_str());
    UnicodeFromUtf8(out, text, capacity);
}

// Without a row, a named tooltip is drawn with its string unchanged. The box is as wide as the
// wider line plus 5 on each side: a 100 wide text centred on 218 gives a box from 163 that is 110
// wide.
void sDrawTooltip(const PartyTooltip& tip, const PartyRow* row)
{
    UChar lines[2][160] = {};
    for (int i = 0; i < tip.count; ++i)
    {
        if (tip.named && row)
            sFormatName(tip.lines[i], row->name, lines[i], 160);
        else
            UnicodeCopy(lines[i], UiString(tip.lines[i]), 160);
    }
    const int wide = std::max(sWidth(lines[0]), tip.count > 1 ? sWidth(lines[1]) : 0);
    s.boxColour = VrWinPaletteFindNearest(0, 0, 0);
    // The relation tooltip has a fixed left edge and ignores centreX, which PartyRelationTooltip
    // leaves at 0.
    if (tip.relation)
    {
        sFill(36, 35, wide + 10, tip.count > 1 ? 30 : 16, 2);
        for (int i = 0; i < tip.count; ++i)
            sText(lines[i], 41, 50 + 15 * i, i == 0 ? tip.colour : 0);
        return;
    }
    sFill(tip.centreX - wide / 2 - 5, tip.count > 1 ? 35 : 42, wide + 10, tip.count > 1 ? 30 : 15, 2);
    for (int i = 0; i < tip.count; ++i)
        sText(lines[i], tip.centreX - sWidth(lines[i]) / 2, tip.count > 1 ? 50 + 15 * i : 55,
              i == 0 ? tip.colour : 0);
}

void sToggle(PartyRow& row, PartyRowButton& b, RosterEntry* e)
{
    // Copied first, because the roster calls below may rebuild the rows, after which `row` and `b`
    // refer to destroyed elements. Nothing after such a call may touch them.
    const std::uint32_t id = row.unitId;
    switch (b.kind)
    {
    case PARTY_BOX_HOSTILE:
        RosterToggleHostile(e);
        break;
    case PARTY_BOX_RELATION1:
        if (!sRelation1Shown())
            return;
        RosterToggleRelation(e, kFlagRelation1);
        // The relation is read again after the toggle, so the state sent is the new one. The first
        // argument numbers the relation and is not its flag bit: squelch sends 3 although its flag
        // is 4.
        RosterSendRelation(1, sKeeps(id, kFlagRelation1), id);
        break;
    case PARTY_BOX_RELATION2:
        RosterToggleRelation(e, kFlagRelation2);
        RosterSendRelation(2, sKeeps(id, kFlagRelation2), id);
        break;
    case PARTY_BOX_SQUELCH:
        RosterToggleRelation(e, kFlagSquelch);
        RosterSendRelation(3, sKeeps(id, kFlagSquelch), id);
        // The online service's "/squelch NAME" chat command comes with the online games.
        break;
    default:
        return;
    }
}
} // namespace

void PartySetSource(const PartyScreenSource& source) { s.source = source; }

void BuildPartyList()
{
    FreePartyList();
    ++s.builds;
    const std::uint32_t local = sLocalId();
    int index = 0;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
    {
        // The local player takes no index, so the rows below close up without a gap.
        if (e->unitId == local)
            continue;
        // As many rows as are drawn: a host may announce more players.
        if (index >= PARTY_ROWS_MAX)
            break;
        s.rows.push_back(sBuildRow(e, index++));
    }
}

void FreePartyList() { s.rows.clear(); }

const std::vector<PartyRow>& PartyGetRows() { return s.rows; }

void LoadPartyArt()
{
    if (s.art.tried)
        return;
    s.art.tried = true;
    s.art.background = VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\Menu\\party", 0);
    s.art.buttons = VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\Menu\\partybuttons", 0);
    s.art.boxes = VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\Menu\\partyboxes", 0);
    s.art.bar = VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\Menu\\partybar", 0);
    s.art.close = VrWinArchiveLoadCel("DATA\\GLOBAL\\ui\\panel\\buysellbtn", 0);
}

// Clearing `tried` as well lets the next DrawPartyPanel load the art again.
void FreePartyArt()
{
    for (CelFile** c : {&s.art.background, &s.art.buttons, &s.art.boxes, &s.art.bar, &s.art.close})
        if (*c)
            VrWinArchiveFreeCel(*c), *c = nullptr;
    s.art.tried = false;
}

// Gives the left edge of a kButtonW wide span in which the caller centres the text. An x of 190
// centres on 216, the button itself; 155 and 175 centre on 181 and 201. On false, `id` and
// `colour` are left untouched.
bool PartyButtonLabel(const PartyRow& row, std::uint16_t* id, int* colour, int* x)
{
    *x = 190;
    switch (row.buttons[0].partyState)
    {
    case 0:
        return *id = 4150, *colour = 0, true;
    case 2:
        return *id = 4151, *colour = 0, true;
    case 3:
        return *id = 4152, *colour = 0, true;
    case 4:
        return *id = 5103, *colour = 0, true;
    // State 1 has no button, so the space shows how the player's party relates to the local one:
    // 4148 in colour 2 for the same party, 4149 in colour 8 for another, and nothing without a
    // party.
    case 1:
    {
        const RosterEntry* e = RosterFindEntry(row.unitId);
        const std::uint16_t party = e ? RosterGetPartyId(e) : ROSTER_NO_PARTY;
        if (party == ROSTER_NO_PARTY)
            return false;
        if (party == sLocalParty())
            return *id = 4148, *colour = 2, *x = 155, true;
        return *id = 4149, *colour = 8, *x = 175, true;
    }
    default:
        return false;
    }
}

PartyTooltip PartyRelationTooltip(const PartyRow& row)
{
    PartyTooltip t;
    t.relation = true;
    // These three class ids take the second wording of each one-sided text.
    const bool second = row.classId == 0 || row.classId == 1 || row.classId == 6;
    const bool a = sKeeps(row.unitId, kFlagHostile), c = sKeptBy(row.unitId, kFlagHostile);
    const bool b = sKeeps(row.unitId, kFlagRelation1), d = sKeptBy(row.unitId, kFlagRelation1);
    // Four cases from two directions: neither side hostile, only the other, only the local player,
    // or both. If only the local player is hostile to a classId 3 player, the line is 10113 and
    // the colour 8; hostility from the other side makes the colour 1 whatever the local side has
    // set.
    t.lines[0] = !a && !c  ? 10115
                 : c && !a ? (second ? 10112 : 10111)
                 : a && !c ? (second ? 10114 : 10113)
                           : 10110;
    t.colour = c ? 1 : a ? 8 : 0;
    t.count = 1;
    if (sRelation1Shown())
        t.lines[t.count++] = !b && !d  ? 10121
                             : d && !b ? (second ? 10120 : 10119)
                             : b && !d ? (second ? 10118 : 10117)
                                       : 10116;
    // Only the mixed cases name the player.
    t.named = a != c || b != d;
    return t;
}

// Takes panel coordinates, not screen ones. The first area hit decides, in the order leave button,
// then row by row the party button, the name area and the boxes. `out` is reset even when the
// result is false.
bool PartyTooltipAt(int x, int y, PartyTooltip* out)
{
    *out = PartyTooltip{};
    if (sLocalParty() != ROSTER_NO_PARTY && sHit(x, y, kLeaveX, kLeaveY, kLeaveW, kLeaveH))
        return *out = {{4120, 0}, 1, 213, 0, false, false}, true;
    for (const PartyRow& row : s.rows)
    {
        const PartyRowButton& party = row.buttons[0];
        if (sButtonHit(party, x, y))
        {
            switch (party.partyState)
            {
            case 0:
                return *out = {{4100, 4101}, 2, 218, 0, false, false}, true;
            case 2:
                return *out = {{4102, 4103}, 2, 218, 0, false, false}, true;
            case 4:
                return *out = {{4104, 4105}, 2, 218, 0, false, false}, true;
            // States 1 and 3 have no tooltip here, and the search ends because the point is
            // already on this button.
            default:
                return false;
            }
        }
        // DrawPartyPanel repeats this rectangle to find the player whose name goes into the text,
        // so change both together.
        if (sHit(x, y, 36, row.hoverY, 104, 26))
            return *out = PartyRelationTooltip(row), true;
        for (int i = 1; i < 5; ++i)
        {
            const PartyRowButton& b = row.buttons[i];
            if (!sButtonHit(b, x, y))
                continue;
            const bool set = sKeeps(row.unitId, sBoxFlag(b.kind));
            switch (b.kind)
            {
            case PARTY_BOX_HOSTILE:
                // Level is tested before town, so a level 5 player away from town reads the level
                // text and not the town text.
                if (sLocalLevel() < kHostileLevel || static_cast<std::int32_t>(row.level) < kHostileLevel)
                    return *out = {{4122, 4123}, 2, 160, 0, false, false}, true;
                if (!sInTown())
                    return *out = {{4121, 0}, 1, 110, 1, false, false}, true;
                return *out = {{static_cast<std::uint16_t>(set ? 4108 : 4106),
                                static_cast<std::uint16_t>(set ? 4109 : 4107)},
                               2,
                               110,
                               0,
                               false,
                               false},
                       true;
            case PARTY_BOX_RELATION1:
                if (!sRelation1Shown())
                    continue;
                return *out = {{static_cast<std::uint16_t>(set ? 4112 : 4110),
                                static_cast<std::uint16_t>(set ? 4113 : 4111)},
                               2,
                               255,
                               0,
                               false,
                               false},
                       true;
            case PARTY_BOX_RELATION2:
                // Here the lower pair of ids belongs to the set flag, the reverse of the two boxes
                // above.
                return *out = {{static_cast<std::uint16_t>(set ? 4114 : 4116),
                                static_cast<std::uint16_t>(set ? 4115 : 4117)},
                               2,
                               276,
                               0,
                               false,
                               false},
                       true;
            default:
                return *out = {{static_cast<std::uint16_t>(set ? 4119 : 4118), 0}, 1, 296, 0, false, false}, true;
            }
        }
    }
    return false;
}

// Compares neighbours in roster order, and unused places count as having no party. Party ids 5, 5,
// 7, none give false, true, true, false: a mark falls where a party ends, and none follows a
// player without a party.
void PartySeparators(bool out[PARTY_ROWS_MAX - 1])
{
    std::uint16_t ids[PARTY_ROWS_MAX];
    std::fill(std::begin(ids), std::end(ids), ROSTER_NO_PARTY);
    int n = 0;
    // Only as many records as there are places: a host may announce more players.
    for (RosterEntry* e = RosterGetNext(nullptr); e && n < PARTY_ROWS_MAX; e = RosterGetNext(e))
        ids[n++] = RosterGetPartyId(e);
    for (int k = 0; k < PARTY_ROWS_MAX - 1; ++k)
        out[k] = ids[k + 1] != ids[k] && ids[k] != ROSTER_NO_PARTY;
}

// A text narrower than the limit is kept whole. Otherwise characters are dropped until the width
// is at most limit - 1, and the dots are added on top of that: with 10 wide characters and a limit
// of 96, a 12 character name keeps 9 and then gets the dots. Widths are those of the current font,
// so select the font before calling.
void PartyCutName(const UChar* name, int limit, UChar* out, int capacity)
{
    if (!out || capacity <= 0)
        return;
    out[0] = 0;
    if (!name)
        return;
    UnicodeCopyN(out, name, static_cast<std::size_t>(std::min(capacity - 1, 100)));
    if (VrWinFontGetTextWidth(out) < limit)
        return;
    std::size_t n = UnicodeLength(out);
    while (n > 0 && VrWinFontGetTextWidth(out) > limit - 1)
        out[--n] = 0;
    const UChar dots[] = {'.', '.', '.', 0};
    UnicodeAppend(out, dots, static_cast<std::size_t>(capacity));
}

void DrawPartyPanel()
{
    LoadPartyArt();
    s.boxColour = VrWinPaletteFindNearest(255, 0, 0);
    const int bg[4][2] = {{0, 256}, {256, 256}, {0, 432}, {256, 432}};
    for (int i = 0; i < 4; ++i)
        sCel(s.art.background, i, bg[i][0], bg[i][1]);
    // The font is shared with other drawing, so the previous one is put back at the end. A return
    // added in between would have to restore it too.
    const int previous = VrGfxHasRenderer() ? VrWinFontSetCurrent(0) : 0;
    UChar wide[128] = {};
    if (const char* mine = RosterGetDisplayNameById(sLocalId()))
        UnicodeFromUtf8(wide, mine, 128);
    sCentred(wide, 20, 190, 31, 0);
    const std::uint16_t localParty = sLocalParty();
    for (const PartyRow& row : s.rows)
    {
        const RosterEntry* e = RosterFindEntry(row.unitId);
        const std::uint16_t party = e ? RosterGetPartyId(e) : ROSTER_NO_PARTY;
        // Colour 0 means no party, 2 the local player's party and 8 another party. Hostility from
        // that player overrides them all with 1.
        int colour = party == ROSTER_NO_PARTY ? 0 : party == localParty ? 2 : 8;
        if (sKeptBy(row.unitId, kFlagHostile))
            colour = 1;
        UChar name[128] = {}, cut[128] = {};
        UnicodeFromUtf8(name, row.name, 100);
        if (VrGfxHasRenderer())
        {
            // The name starts at 36. A limit of 136 ends it before the button at 190, and 96 ends
            // it before the party labels that start at 155 or 175; the dots may go a little
            // beyond.
            PartyCutName(name, party == ROSTER_NO_PARTY ? 136 : 96, cut, 128);
            sText(cut, 36, row.y - 2, colour);
        }
        if (row.classId < std::size(kClassNames))
            sText(UiString(kClassNames[row.classId]), 36, row.y + 12, colour);
        UChar level[64] = {};
        UnicodeCopyN(level, UiString(kLevelLabel), 20);
        UnicodeAppend(level, UiString(kColon), 64);
        UnicodeAppend(level, UiString(kSpace), 64);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%2u", static_cast<unsigned>(row.level));
        UChar d[16] = {};
        UnicodeFromAscii(d, digits, 16);
        UnicodeAppend(level, d, 64);
        sText(level, 266, row.y + 12, colour);
        // The area name is shown just for members of the local player's party, and not for a
        // levelId of 0.
        if (party != ROSTER_NO_PARTY && party == localParty && row.levelId)
            sText(UiGetLevelName(static_cast<std::int32_t>(row.levelId)), 126, row.y + 12, colour);
        for (int i = 0; i < 5; ++i)
        {
            const PartyRowButton& b = row.buttons[i];
            if (b.wide)
            {
                if (b.partyState != 1)
                    sCel(s.art.buttons, b.frame, b.x, b.y);
                continue;
            }
            if (b.kind == PARTY_BOX_RELATION1 && !sRelation1Shown())
                continue;
            const int base = sBoxBase(b.kind);
            // A frame outside the four of this kind falls back to the clear one: for hostility, 8
            // would be drawn as 4 and not as a squelch box.
            sCel(s.art.boxes, b.frame >= base && b.frame < base + 4 ? b.frame : base, b.x, b.y);
            if (b.kind == PARTY_BOX_HOSTILE && sHostileLocked(row))
            {
                s.boxColour = VrWinPaletteFindNearest(255, 0, 0);
                // sFill takes the top edge while boxes store the bottom one, hence the 19: a box
                // with y = 97 is filled from 78, 20 high.
                sFill(b.x, b.y - 19, kBox, kBox, 1);
            }
        }
        std::uint16_t label = 0;
        int labelColour = 0, labelX = 190;
        if (PartyButtonLabel(row, &label, &labelColour, &labelX))
            sCentred(UiString(label), labelX, labelX + kButtonW, row.y - 2, labelColour);
    }
    // The tooltip and the click on the leave button test the same condition, so the button reacts
    // only while it is drawn.
    if (localParty != ROSTER_NO_PARTY)
    {
        sCel(s.art.buttons, 0, kLeaveX, kLeaveY);
        sCentred(UiString(kLeaveText), kLeaveX, kLeaveX + kLeaveW, 33, 2);
    }
    sCel(s.art.close, 10 + (s.closePressed ? 1 : 0), kCloseX, kCloseY);
    int px = 0, py = 0;
    sPanelPoint(CursorGetX(), CursorGetY(), &px, &py);
    PartyTooltip tip;
    if (PartyTooltipAt(px, py, &tip))
    {
        const PartyRow* row = nullptr;
        for (const PartyRow& r : s.rows)
            if (sHit(px, py, 36, r.hoverY, 104, 26))
                row = &r;
        sDrawTooltip(tip, row);
    }
    bool separators[PARTY_ROWS_MAX - 1] = {};
    PartySeparators(separators);
    for (int k = 0; k < PARTY_ROWS_MAX - 1; ++k)
        if (separators[k])
        {
            sCel(s.art.bar, 0, 12, 67 + PARTY_ROW_STEP * k);
            sCel(s.art.bar, 1, 267, 67 + PARTY_ROW_STEP * k);
        }
    if (sHit(px, py, kCloseX, kCloseY, kCloseSize, kCloseSize))
        sCentred(UiString(kCloseHover), 293, 293, 386, 0);
    if (VrGfxHasRenderer())
        VrWinFontSetCurrent(previous);
}

void PartyOnMouseDown(ZMsgParams* p)
{
    int px = 0, py = 0;
    sPanelPoint(WidgetMouseX(p), WidgetMouseY(p), &px, &py);
    // Tested before the screen half, so the close button is found wherever the panel offset puts
    // it.
    if (sHit(px, py, kCloseX, kCloseY, kCloseSize, kCloseSize))
        return s.closePressed = true, sTake(p);
    if (WidgetMouseX(p) >= UiGetScreenWidth() / 2)
        return sLeave(p);
    for (PartyRow& row : s.rows)
        for (PartyRowButton& b : row.buttons)
        {
            if (!sButtonHit(b, px, py))
                continue;
            if (b.wide)
            {
                if (b.partyState != 1)
                    b.frame = 1;
                b.pressed = true, s.aButtonPressed = true;
                return sTake(p);
            }
            if (b.kind == PARTY_BOX_RELATION1 && !sRelation1Shown())
                continue;
            if (b.kind == PARTY_BOX_HOSTILE)
            {
                // Too low a level takes the click without marking the box as pressed, so its frame
                // does not change.
                if (sLocalLevel() < kHostileLevel)
                    return sTake(p);
                if (!sInTown())
                    continue;
            }
            // A second press without a release must not advance the frame again: a clear hostility
            // box goes from 4 to 5, and another step would show it as set.
            if (!b.pressed)
                ++b.frame, b.pressed = true, s.aButtonPressed = true;
            return sTake(p);
        }
    // Clicks on empty parts of the panel are taken too, so they do not pass on to later handlers.
    sTake(p);
}

void PartyOnMouseUp(ZMsgParams* p)
{
    // Cleared before any return, so the close button stops looking pressed even when the mouse is
    // released on the other half of the screen.
    s.closePressed = false;
    if (WidgetMouseX(p) >= UiGetScreenWidth() / 2)
        return sLeave(p);
    int px = 0, py = 0;
    sPanelPoint(WidgetMouseX(p), WidgetMouseY(p), &px, &py);
    if (sHit(px, py, kCloseX, kCloseY, kCloseSize, kCloseSize))
    {
        SetPanelState(PANEL_PARTY, PANEL_CLOSE, 0);
        GameReleaseMouseButtons();
        return sTake(p);
    }
    if (sLocalParty() != ROSTER_NO_PARTY && sHit(px, py, kLeaveX, kLeaveY, kLeaveW, kLeaveH))
    {
        RosterLeaveParty();
        GameReleaseMouseButtons();
        return sTake(p);
    }
    if (!s.aButtonPressed)
    {
        for (PartyRow& row : s.rows)
            for (PartyRowButton& b : row.buttons)
                if (b.pressed)
                    --b.frame, b.pressed = false;
        GameReleaseMouseButtons();
        return sTake(p);
    }
    // The roster's actions rebuild the rows: a row is found again by its player, never kept.
    for (std::size_t r = 0; r < s.rows.size(); ++r)
    {
        const std::uint32_t id = s.rows[r].unitId;
        for (int i = 0; i < 5; ++i)
        {
            PartyRowButton& b = s.rows[r].buttons[i];
            if (!sButtonHit(b, px, py))
                continue;
            RosterEntry* e = RosterFindEntry(id);
            if (b.wide)
            {
                if (b.partyState != 1 && e)
                {
                    RosterPartyButton(e);
                    // RosterPartyButton may have rebuilt the rows, so `b` is not used after it.
                    // The row is looked up by player id and may no longer exist.
                    if (PartyRow* again = sRowOf(id))
                        again->buttons[0].partyState = e->partyState;
                }
                GameReleaseMouseButtons();
                return sTake(p);
            }
            if (b.kind == PARTY_BOX_HOSTILE)
            {
                if (sLocalLevel() < kHostileLevel)
                    return sTake(p);
                if (!sInTown())
                    continue;
            }
            // Without a roster entry there is nothing to act on. This leaves just the button loop,
            // and the search goes on with the next row.
            if (!e)
                break;
            // Both values are copied before sToggle, since a rebuild would leave `b` dangling. An
            // unchanged count afterwards proves that `b` still refers to a live button, and the
            // test of the count must come before its frame is touched.
            const std::uint32_t builds = s.builds;
            const PartyButtonKind kind = b.kind;
            sToggle(s.rows[r], b, e);
            // Rebuilt rows already show the new state.
            if (builds == s.builds && sKeeps(id, sBoxFlag(kind)))
                b.frame += 2;
            s.aButtonPressed = false;
            GameReleaseMouseButtons();
            return sTake(p);
        }
    }
    // Releasing away from every button ends the press without any roster action.
    s.aButtonPressed = false;
    GameReleaseMouseButtons();
    sTake(p);
}
