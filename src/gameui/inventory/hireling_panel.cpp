/*
 * Draws the hireling's inventory panel and turns mouse releases over its boxes into equip
 * commands. The mouse handlers and the draw each look the hireling up again through
 * HirelingGetUnit, which closes the panel when there is none, so no unit pointer is kept here
 * between calls. A release marks the item pending and sends a command; the inventories themselves
 * are not changed here. Mouse moves fill the shared hover state. HirelingPanelInstall connects the
 * draw and the three handlers to the panel tables.
 */
#include "gameui/inventory/hireling_panel.h"

#include "client/core/senders.h"
#include "client/looks/draw_request.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "client/act/roster.h"
#include "client/units/client_effects.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gameui/text/color_codes.h"
#include "gameui/inventory/inv_grid.h"
#include "gameui/inventory/hireling_figures.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/items/item_popup.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/gfx_front.h"
#include "lang/unicode_text.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/win32/win32_user.h"
#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "tables/items/items.h"
#include "ui/ui_archive.h"
#include "tables/general_tables.h"
#include "ui/ui_font.h"

#include <cstdio>

namespace
{
constexpr std::uint32_t kPetTypeHireling = 7;
constexpr std::int32_t kVoiceRefuse = 85;
constexpr int kSoundButton = 4;
constexpr int kNameWidth = 160;

// Kept between draws and mouse messages. The tried flags are separate from the pointers so that a
// picture that failed to load is not asked for again on each draw.
struct State
{
    bool closePressed = false;
    CelFile* art = nullptr;
    bool artTried = false;
    // The empty boxes' pictures: armour, helm and glove, weapons.
    CelFile* armour = nullptr;
    CelFile* helm = nullptr;
    CelFile* weapons = nullptr;
    bool placeholdersTried = false;
} s;

constexpr std::int32_t kLocHead = 1, kLocTorso = 3, kLocRightHand = 4, kLocLeftHand = 5;

int sH() { return UiGetScreenHeight(); }
int sOx() { return UiGetOffsetX(); }
int sOy() { return UiGetOffsetY(); }

// The area the panel answers the mouse in: the left half of the screen down to 49 above the
// bottom, edges included. Outside it the handlers leave the message alone.
bool sLeftHalf(std::int32_t x, std::int32_t y)
{
    return x >= 0 && x <= UiGetScreenWidth() / 2 && y >= 0 && y <= sH() - 49;
}

bool sIs(Unit* item, std::int32_t type) { return ItemsCheckItemType(item, type) != 0; }

// Fails without a hireling. The three values the check writes back are not needed here.
bool sMeets(Unit* item, Unit* hireling)
{
    int str = 0, dex = 0, level = 0;
    return hireling && ItemsCheckRequirements(item, hireling, 0, &str, &dex, &level) != 0;
}

void sSound(int id)
{
    if (const auto play = GameUiGetParts().playSound)
        play(id);
}

// Silent for a null item, an item without a base record, or a record whose drop sound is 0.
void sDropSound(Unit* item)
{
    const ItemsRecord* row = item ? ItemsGetBaseRecord(item) : nullptr;
    if (row && row->wDropSound)
        PlayGameSound(row->wDropSound, nullptr, 0, 0, 0);
}
// A text drawn from x, or centred between x and right (from x when it is as wide or wider).
void sText(const UChar* text, int x, int right, int y, int colour)
{
    // The width is measured in the current font, so callers set the font first. From 180 to 245 a
    // text 45 wide starts at 180 + (65 - 45) / 2 = 190; a right of 0 means no centring.
    const int w = VrWinFontGetTextWidth(text);
    VrWinFontDrawText(text, right && w < right - x ? x + (right - x - w) / 2 : x, y, colour, 0);
}

void sDrawLabels()
{
    // A right of 0 draws from x; otherwise the label is centred between the two. The 0 must reach
    // sText without the screen offset, or it would be taken for a real edge.
    static const struct
    {
        int x, right, y;
        std::uint16_t id;
    } kRows[] = {{15, 0, 236, 4058},    {145, 0, 236, 4057},   {200, 0, 236, 4059},   {15, 0, 281, 4060},
                 {15, 0, 305, 4062},    {15, 0, 329, 4061},    {15, 0, 353, 4064},    {180, 245, 281, 4071},
                 {180, 245, 305, 4072}, {180, 245, 329, 4073}, {180, 245, 353, 4074}, {180, 0, 214, 4068}};
    VrWinFontSetCurrent(6);
    for (const auto& r : kRows)
        sText(UiString(r.id), sOx() + r.x, r.right ? sOx() + r.right : 0, r.y - sOy(), 0);
}

// Fits the callback HirelingDamageRange takes; the context passed with it must be a CUnit.
std::int32_t sStatOf(const void* unit, std::int32_t stat)
{
    return CStatsGetUnitStat(static_cast<const CUnit*>(unit), stat);
}

// The values beside the labels: right-aligned to their column, the resistances against their
// caps, the damage with the weapon's bonuses.
void sDrawValues(CUnit* hireling)
{
    // An x of 0 aligns the text to end at right; with both set it is centred between them. The
    // stat chooses the branch below: 6 is life, 21 the damage, 39, 41, 43 and 45 the resistances,
    // and the rest are printed as they are.
    static const struct
    {
        int x, right, y;
        std::int32_t stat;
    } kRows[] = {{0, 120, 254, 13}, {0, 175, 254, 12}, {0, 305, 254, 30}, {0, 154, 282, 0},
                 {0, 154, 306, 2},  {0, 154, 330, 21}, {0, 154, 354, 31}, {0, 309, 282, 39},
                 {0, 309, 306, 43}, {0, 309, 330, 41}, {0, 309, 354, 45}, {210, 305, 215, 6}};
    VrWinFontSetCurrent(0);
    const std::uint32_t difficulty = GetGameDifficulty();
    const DifficultyLevelsRecord* level = DataTblsGetDifficultyLevelRecord(static_cast<std::int32_t>(difficulty));
    Inventory* theirs = CItemsInventory(hireling, false);
    // The weapon is looked for in location 4 alone; without one the damage is worked out as
    // unarmed.
    Unit* weapon = theirs ? InventoryGetItemAtBodyLoc(theirs, 4) : nullptr;
    for (const auto& r : kRows)
    {
        char text[32];
        int colour = 0;
        const std::int32_t v = CStatsGetUnitStat(hireling, r.stat);
        if (r.stat == 6)
        {
            // Current life is derived from the roster's percentage, not read from stat 6. The
            // maximum is kept in 256ths, hence the shift: a maximum of 300 at 50 percent prints
            // 150 / 300. Without a roster entry the hireling counts as full.
            const RosterPet* pet = RosterPetsFind(hireling->id);
            const std::int64_t max = CStatsGetUnitStat(hireling, kStatMaxLife) >> 8;
            std::snprintf(text, sizeof text, "%lld / %lld",
                          static_cast<long long>(max * (pet ? pet->life : 100) / 100),
                          static_cast<long long>(max));
        }
        else if (r.stat == kStatMinDamage)
        {
            HirelingWeapon w;
            if (weapon)
            {
                w.present = true;
                w.twoHanded = ItemsIsTwoHanded(weapon) != 0;
                // These are the weapon's own stats, while the callback below reads the hireling's
                // totals. HirelingDamageRange needs both to take a two-handed weapon's one-handed
                // damage out again.
                w.min = StatsGetUnitStat(weapon, kStatMinDamage, 0);
                w.max = StatsGetUnitStat(weapon, kStatMaxDamage, 0);
                w.strBonus = ItemsGetStrBonus(weapon);
                w.dexBonus = ItemsGetDexBonus(weapon);
                w.flat = StatsGetUnitStat(weapon, kStatFlatDamage, 0);
            }
            const HirelingFigure f = HirelingDamageRange(sStatOf, hireling, hireling->classId, w, 0);
            std::snprintf(text, sizeof text, "%d-%d", f.low, f.high);
            colour = f.colour;
        }
        else if (r.stat == 39 || r.stat == 41 || r.stat == 43 || r.stat == 45)
        {
            // Each resistance's cap stat is the one numbered directly after it, so 39 is held
            // against 40. A missing difficulty record means no penalty.
            const HirelingFigure f =
                HirelingResistance(v, CStatsGetUnitStat(hireling, r.stat + 1), ClientIsExpansionGame(), difficulty,
                                   level ? level->nResistPenalty : 0, false, false, 0);
            std::snprintf(text, sizeof text, "%d", f.low);
            colour = f.colour;
        }
        else
            std::snprintf(text, sizeof text, "%d", v);
        UChar u[32];
        UnicodeFromAscii(u, text, 32);
        const int w = VrWinFontGetTextWidth(u);
        // Right alignment needs the finished text's width: a text 20 wide in the column ending at
        // 154 starts at 134, plus the screen offset.
        const int x = r.x ? sOx() + r.x : sOx() + r.right - w;
        sText(u, x, r.x && r.right ? sOx() + r.right : 0, r.y - sOy() - 2, colour);
    }
}
} // namespace

// Looking up has a side effect: when the roster names no hireling, or its unit cannot be found, an
// open panel is closed. The open test has to come first because the call toggles. Callers must
// handle null and should not hold on to the result.
CUnit* HirelingGetUnit()
{
    const CUnit* player = GetPlayerUnit();
    const std::uint32_t id = player ? RosterPetsFindPet(player->id, kPetTypeHireling, false) : 0;
    CUnit* unit = id ? FindUnit(id, CUNIT_MONSTER) : nullptr;
    if (!unit && GetPanelStateFast(PANEL_HIRELING_INV))
        SetPanelState(PANEL_HIRELING_INV, PANEL_TOGGLE, 0);
    return unit;
}

// Gives the requirement check and the item popup a model to measure against. Strength, dexterity
// and level are copied from the client unit's stats on each call, so the model does not answer
// with older values; use this rather than hireling->model directly for such checks. Returns null
// without a hireling, an inventory or a model.
Unit* HirelingRecord(CUnit* hireling)
{
    if (!hireling || !CItemsInventory(hireling, true) || !hireling->model)
        return nullptr;
    for (std::int32_t stat : {kStatStrength, kStatDexterity, kStatLevel})
        StatsSetUnitStat(hireling->model, stat, CStatsGetUnitStat(hireling, stat), 0);
    return hireling->model;
}

// Two answers: suits says the item's type is right for this class, the result says the hireling
// also meets the requirements. A suitable item that is too demanding gives suits true and returns
// false. Unidentified or broken items, and classic games, fail before the types are looked at,
// with suits left false.
bool HirelingCanEquip(Unit* item, Unit* hireling, std::uint32_t hirelingClass, bool* suits)
{
    *suits = false;
    if (!item || !ClientIsExpansionGame() || !ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) ||
        ItemsTestFlag(item, ITEMFLAG_BROKEN))
        return false;
    // Types 3 and 37 go for any class; the switch only adds to them, so a class without a case
    // accepts these two alone.
    bool fits = sIs(item, 3) || sIs(item, 37);
    switch (hirelingClass)
    {
    case 271:
        fits = fits || sIs(item, 27);
        break;
    case 338:
        fits = fits || sIs(item, 33) || sIs(item, 34);
        break;
    case 359:
        // Type 30 counts here only when it is one-handed; class 561 below takes it either way.
        fits = fits || sIs(item, 2) || (sIs(item, 30) && !ItemsIsTwoHanded(item));
        break;
    case 560:
        fits = fits || (sIs(item, 28) && !ItemsIsTwoHanded(item)) || sIs(item, 71);
        break;
    case 561:
        fits = fits || sIs(item, 30) || sIs(item, 71);
        break;
    default:
        break;
    }
    *suits = fits;
    return fits && sMeets(item, hireling);
}

// Colours a box while an item is on the cursor and the point lies in that box. Green needs both
// the location and the hireling to accept the item, the same two tests the release handler makes;
// otherwise red. With no hireling, no held item, or a location out of range there is no tint.
InvTint HirelingFitTint(std::int32_t location, std::int32_t x, std::int32_t y)
{
    CUnit* hireling = HirelingGetUnit();
    Inventory* mine = InvPlayerInventory();
    Unit* held = mine ? InventoryGetCursorItem(mine) : nullptr;
    if (!hireling || !held || location < 1 || location >= INV_BODY_LOCS)
        return INV_TINT_NONE;
    const InvBox& box = InvGetHirelingBox(location);
    // A left edge of 0 or less marks a location with no box on this panel; the other loops over
    // the boxes skip it in the same way.
    if (box.left <= 0 || !InvBoxHit(box, x, y))
        return INV_TINT_NONE;
    bool suits = false;
    return ItemsTypeFitsBodyLoc(held, location) &&
                   HirelingCanEquip(held, HirelingRecord(hireling), hireling->classId, &suits)
               ? INV_TINT_GREEN
               : INV_TINT_RED;
}

// True means the box's placeholder picture is to be drawn. Without a hireling or an inventory all
// four are.
HirelingPlaceholders HirelingEmptyBoxes(CUnit* hireling)
{
    HirelingPlaceholders empty{true, true, true, true};
    Inventory* theirs = hireling ? CItemsInventory(hireling, false) : nullptr;
    if (!theirs)
        return empty;
    Unit* right = InventoryGetItemAtBodyLoc(theirs, kLocRightHand);
    Unit* left = InventoryGetItemAtBodyLoc(theirs, kLocLeftHand);
    empty.head = !InventoryGetItemAtBodyLoc(theirs, kLocHead);
    empty.torso = !InventoryGetItemAtBodyLoc(theirs, kLocTorso);
    // A two-handed weapon in one hand leaves the other without its picture.
    const bool twoHanded = (right || left) && InventoryGetTwoHandMode(hireling->model, theirs) == 2;
    empty.rightHand = !right && !twoHanded;
    empty.leftHand = !left && !twoHanded;
    return empty;
}

bool HirelingIsOverClose(std::int32_t x, std::int32_t y)
{
    // The hit area is 32 by 32. Its lower edge, 63 above the screen's bottom, is the y the draw
    // places the button at, so the two must be moved together.
    const int l = sOx() + 272, t = sH() - 95 + sOy();
    return x >= l && x <= l + 32 && y >= t && y <= t + 32;
}

// A press only marks the close button and plays its sound; closing and equipping wait for the
// release. Presses elsewhere on the panel are consumed too.
void HirelingOnLButtonDown(ZMsgParams* p)
{
    if (!HirelingGetUnit())
        return;
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    if (!sLeftHalf(x, y))
        return;
    if (HirelingIsOverClose(x, y))
    {
        s.closePressed = true;
        sSound(kSoundButton);
    }
    InvConsumeMessage(p);
}

void HirelingOnLButtonUp(ZMsgParams* p)
{
    CUnit* hireling = HirelingGetUnit();
    if (!hireling)
        return;
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    // Both are cleared before the area test, so a release outside the panel also lets the button
    // up and goes on unhandled.
    p->handled = 0;
    s.closePressed = false;
    if (!sLeftHalf(x, y))
        return;
    if (HirelingIsOverClose(x, y))
    {
        SetPanelState(PANEL_HIRELING_INV, PANEL_TOGGLE, 0);
        return InvConsumeMessage(p);
    }
    // The box positions used below come from the layouts, so these are loaded first.
    InvLoadLayouts();
    Inventory* mine = InvPlayerInventory();
    Unit* held = mine ? InventoryGetCursorItem(mine) : nullptr;
    Inventory* theirs = CItemsInventory(hireling, false);
    for (std::int32_t loc = 1; loc < INV_BODY_LOCS; ++loc)
    {
        const InvBox& box = InvGetHirelingBox(loc);
        if (box.left <= 0 || !InvBoxHit(box, x, y))
            continue;
        if (held)
        {
            bool suits = false;
            // An item already waiting on an earlier command is refused, so one item is not sent
            // twice. Anything that fails here gets the hireling's refusing voice.
            if (ItemsTypeFitsBodyLoc(held, loc) && !InvItemPending(held) &&
                HirelingCanEquip(held, HirelingRecord(hireling), hireling->classId, &suits))
            {
                // The pending mark comes with the command and makes the draw tint a worn item red.
                // A field of 0 goes with the item on the cursor; taking a worn item off sends its
                // location instead.
                InvMarkPending(held);
                sDropSound(held);
                MsgSendFields(ProtoCmdWord{0}, CCMD_HIRELING_EQUIP);
            }
            else
                PlayUnitVoiceEvent(hireling, kVoiceRefuse);
            return InvConsumeMessage(p);
        }
        Unit* worn = theirs ? InventoryGetItemAtBodyLoc(theirs, loc) : nullptr;
        if (worn && !InvItemPending(worn))
        {
            InvMarkPending(worn);
            MsgSendFields(ProtoCmdWord{static_cast<std::uint16_t>(loc)}, CCMD_HIRELING_EQUIP);
            InvHoverState& h = InvHoverMutable();
            // The worn item is on its way out, so it must not stay the hovered one.
            h.grid = h.body = false;
            h.item = nullptr;
        }
    }
    GameReleaseMouseButtons();
    InvConsumeMessage(p);
}

void HirelingOnMouseMove(ZMsgParams* p)
{
    CUnit* hireling = HirelingGetUnit();
    if (!hireling)
        return;
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    if (!sLeftHalf(x, y))
        return;
    // Sliding off the button lets it up, and sliding back does not press it again, since only a
    // new press sets the flag.
    if (s.closePressed && !HirelingIsOverClose(x, y))
        s.closePressed = false;
    Inventory* theirs = CItemsInventory(hireling, false);
    if (!theirs)
        return;
    InvLoadLayouts();
    InvHoverState& h = InvHoverMutable();
    Unit* last = h.last;
    h = InvHoverState{};
    h.last = last;
    Inventory* mine = InvPlayerInventory();
    // The hover state was reset above, so with an item on the cursor nothing counts as hovered.
    if (mine && InventoryGetCursorItem(mine))
        return;
    for (std::int32_t loc = 1; loc < INV_BODY_LOCS; ++loc)
    {
        const InvBox& box = InvGetHirelingBox(loc);
        Unit* item = box.left > 0 && InvBoxHit(box, x, y) ? InventoryGetItemAtBodyLoc(theirs, loc) : nullptr;
        if (!item)
            continue;
        h.body = true;
        if (item != h.last)
        {
            h.rectX = (box.left + box.right) / 2;
            h.rectTop = box.top;
            h.rectBottom = box.bottom;
            h.last = item;
        }
        h.item = item;
    }
}

// Draws from back to front: panel picture, close button, placeholders, worn items, texts, box
// tints and last the popup, which must lie over everything else. Nothing is drawn in a classic
// game or without a hireling.
void HirelingPanelDraw()
{
    CUnit* hireling = ClientIsExpansionGame() ? HirelingGetUnit() : nullptr;
    if (!hireling)
        return;
    InvLoadLayouts();
    if (!s.artTried)
    {
        s.artTried = true;
        s.art = UiArtPath("Panel\\NPCInv");
    }
    InvDrawLeftPanel(s.art);
    if (CelFile* buttons = UiGetBuySellButtonCel(); buttons && VrGfxHasRenderer())
    {
        DrawRequest req{};
        req.celFile = buttons;
        req.frame = s.closePressed ? 11 : 10;
        // Guards against a button file with fewer frames than the one wanted.
        if (req.frame < buttons->framesPerDirection)
            VrGfxDrawImage(&req, sOx() + 272, sH() - 63 + sOy(), 0xFFFFFFFFu, 5, nullptr);
    }
    if (VrGfxHasRenderer())
    {
        if (!s.placeholdersTried)
        {
            s.placeholdersTried = true;
            s.armour = UiArtPath("Panel\\inv_armor");
            s.helm = UiArtPath("Panel\\inv_helm_glove");
            s.weapons = UiArtPath("Panel\\inv_weapons");
        }
        const HirelingPlaceholders empty = HirelingEmptyBoxes(hireling);
        // Placeholders hang from the box's lower left corner, with a small shift of their own for
        // each picture.
        auto place = [](CelFile* cel, std::uint32_t frame, std::int32_t loc, int dx, int dy)
        {
            const InvBox& b = InvGetHirelingBox(loc);
            if (b.left > 0)
                UiDrawCelFrame(cel, frame, b.left + dx, b.bottom + dy, 5);
        };
        if (empty.torso)
            place(s.armour, 0, kLocTorso, 2, -2);
        if (empty.head)
            place(s.helm, 1, kLocHead, 0, -1);
        if (empty.leftHand)
            place(s.weapons, 0, kLocLeftHand, 0, -2);
        if (empty.rightHand)
            place(s.weapons, 0, kLocRightHand, 0, -2);
    }
    if (Inventory* theirs = CItemsInventory(hireling, false))
        for (std::int32_t loc = 1; loc < INV_BODY_LOCS; ++loc)
        {
            const InvBox& box = InvGetHirelingBox(loc);
            Unit* item = box.left > 0 ? InventoryGetItemAtBodyLoc(theirs, loc) : nullptr;
            if (!item || !ItemsGetBaseRecord(item))
                continue;
            std::int32_t w = 0, h = 0;
            ItemsGetInvSize(item, &w, &h);
            const InvGridLayout& cells = InvGetGrid(INV_PAGE_MAIN);
            // Centres the item in its box by its size in cells. In a box from 100 to 160, an item
            // 2 cells of 28 wide starts at 100 + (60 - 56) / 2 = 102.
            const InvShownItem one{item,
                                   loc,
                                   0,
                                   box.left + (box.right - box.left - w * cells.cellWidth) / 2,
                                   box.top + (box.bottom - box.top - h * cells.cellHeight) / 2,
                                   w * cells.cellWidth,
                                   h * cells.cellHeight,
                                   InvItemPending(item) ? INV_TINT_RED : INV_TINT_NONE};
            InvDrawShownItems(&one, 1);
        }
    if (!VrGfxHasRenderer())
        return;
    // The name, shortened from its end while wider than its room.
    UChar name[32] = {};
    UnicodeFromAscii(name, hireling->name, 32);
    // The label and value helpers each set a font of their own, so the caller's is saved here and
    // put back after them, before the popup is drawn.
    const int font = VrWinFontGetCurrent();
    VrWinFontSetCurrent(6);
    // Measured in font 6, which is why the font is set first. The test on n ends the loop at an
    // empty name.
    for (std::size_t n = UnicodeLength(name); n > 0 && VrWinFontGetTextWidth(name) > kNameWidth;)
        name[--n] = 0;
    VrWinFontDrawText(name, sOx() + 15, 214 - sOy(), 0, 0);
    sDrawLabels();
    sDrawValues(hireling);
    VrWinFontSetCurrent(font);
    std::int32_t cx = 0, cy = 0;
    // The cursor is read afresh for the tints rather than taken from the last mouse message.
    // HirelingFitTint answers with no tint for boxes the cursor is not in.
    UiCursorPosition(&cx, &cy);
    for (std::int32_t loc = 1; loc < INV_BODY_LOCS; ++loc)
        InvDrawBoxTint(InvGetHirelingBox(loc), HirelingFitTint(loc, cx, cy));
    // The hireling's own items are measured against the hireling.
    InvDrawItemPopup(HirelingRecord(hireling));
}

// The draw function is set on each call. The mouse handlers, rows 0 to 2 for press, release and
// move, are set only while the panel is closed; with it open they stay as they are.
void HirelingPanelInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.draw[PANEL_HIRELING_INV] = HirelingPanelDraw;
    if (GetPanelStateFast(PANEL_HIRELING_INV))
        return;
    PanelSetRowHandler(PANEL_HIRELING_INV, 0, HirelingOnLButtonDown);
    PanelSetRowHandler(PANEL_HIRELING_INV, 1, HirelingOnLButtonUp);
    PanelSetRowHandler(PANEL_HIRELING_INV, 2, HirelingOnMouseMove);
}
