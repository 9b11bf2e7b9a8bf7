/*
 * Draws the row of portraits at the top left, party members first, then the hireling, then the
 * other pets, and handles the mouse on the hireling's icon. HireablesUpdatePanel opens or closes
 * the icon panel; while it is open, HireablesDrawPortraits lays the row out anew on each call and
 * records where the hireling landed. The mouse handlers test against that recorded place, so they
 * depend on an earlier draw. Hover state is shared between mouse moves and drawing, and what lies
 * on the cursor, the sending and the voices go through a replaceable HireablesSource.
 */
#include "gameui/control/hireables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/registry.h"
#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/units/client_effects.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/inventory/hireling_panel.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "platform/clock.h"
#include "platform/vid_driver.h"
#include "tables/general_tables.h"
#include "tables/items/item_types.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "ui/ui_palette.h"
#include "util/folders.h"

namespace
{
// Indexed by the roster's classId, so the order matters. The first kClassicClasses are loaded in
// any case, the last two only with the expansion installed.
constexpr const char* kClassIcons[7] = {
    "Hireables\\RangerIcon",      "Hireables\\ElementalistIcon", "Hireables\\GravecallerIcon",
    "Hireables\\WardenIcon",      "Hireables\\BerserkerIcon",    "Hireables\\ShapeshifterIcon",
    "Hireables\\ShadowbladeIcon",
};
constexpr int kClassicClasses = 5;

struct State
{
    std::uint32_t mode = PORTRAITS_ALL;
    CelFile* classIcons[7] = {};
    std::vector<CelFile*> petIcons; // 5 a pet-type row
    // Parallel to petIcons: an icon that failed to load is not looked for again on every draw.
    std::vector<bool> petTried;
    // Where the last layout put the hireling's icon, -1 when it had none, and the line its name
    // was given.
    int hirelingX = -1, nameY = 0;
    std::uint32_t hoverStart = 0;
    // hoverPending: the mouse is on the icon with no item on the cursor. hovered: the icon is
    // drawn lit. popupPending: the hireling's inventory has yet to open by itself for the first
    // time.
    bool hoverPending = false, hovered = false, popupPending = false;
    HireablesSource source{};
    // One entry a portrait from left to right: 0 for a party member, otherwise the pet type.
    std::vector<std::int32_t> laidOut;
};
State sHire;

bool sOpen(std::uint32_t id) { return GetPanelStateFast(id) != 0; }
bool sExpansion() { return IsExpansionInstalled() && ClientIsExpansionGame(); }
std::uint32_t sPlayerId()
{
    const CUnit* p = GetPlayerUnit();
    return p ? p->id : 0;
}
// The roster's "none" is not 0: read as an id it would give every player a hireling.
std::uint32_t sFindPet(std::uint32_t petType)
{
    const std::uint32_t id = RosterPetsFindPet(sPlayerId(), petType, false);
    return id == ROSTER_NO_ID ? 0 : id;
}
std::uint32_t sHireling() { return sFindPet(PET_TYPE_HIRELING); }

// The start tick is odd so that 0 means none: read in the same millisecond it may lie one
// ahead, which must not count as a wrapped clock.
bool sHoverHeld()
{
    // The signed type does the work: a start of 1001 read at tick 1000 gives -1, which is not
    // held, where an unsigned difference would be over four billion.
    const auto held = static_cast<std::int32_t>(GetTickCount() - sHire.hoverStart);
    return held >= static_cast<std::int32_t>(HIRELING_HOVER_MS);
}

void sClearHover()
{
    sHire.hoverStart = 0;
    sHire.hoverPending = sHire.hovered = false;
}

bool sHasAnyPet() { return RosterPetsHasPets(sPlayerId()); }

bool sHasPartyMate()
{
    const RosterEntry* me = RosterFindEntry(sPlayerId());
    if (!me || me->partyId == ROSTER_NO_PARTY)
        return false;
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (e != me && e->partyId == me->partyId)
            return true;
    return false;
}

// Finds the icon for the player's pet of one type and loads it on first use. The pet's monster
// class chooses among the row's four variants, with slot 0, the base icon, as the fallback. Type 7
// with a match at i = 1 takes slot 2, index 7 * 5 + 2 = 37. Null means no row, no pet or no
// picture.
CelFile* sPetIcon(std::uint32_t petType, std::uint32_t* petId)
{
    const PetTypeRecord* row = DataTblsGetPetTypeRecord(static_cast<std::int32_t>(petType));
    if (!row)
        return nullptr;
    const std::uint32_t id = sFindPet(petType);
    if (petId)
        *petId = id;
    if (!id)
        return nullptr;
    const RosterPet* pet = RosterPetsFind(id);
    const char* names[5] = {row->szBaseIcon, row->szMIcon1, row->szMIcon2, row->szMIcon3, row->szMIcon4};
    int slot = 0;
    // A variant whose icon name is empty does not count as a match, so such a class keeps the base
    // icon.
    for (int i = 0; i < PETTYPE_MONSTER_ICONS && pet; ++i)
        if (row->wMClass[i] == pet->classId && names[i + 1][0])
        {
            slot = i + 1;
            break;
        }
    const std::size_t at = petType * 5 + static_cast<std::size_t>(slot);
    if (at >= sHire.petIcons.size())
        return nullptr;
    if (!sHire.petIcons[at] && !sHire.petTried[at] && names[slot][0])
    {
        sHire.petTried[at] = true;
        char path[64];
        std::snprintf(path, sizeof path, "hireables\\%.31s", names[slot]);
        sHire.petIcons[at] = UiArtPath(path);
    }
    return sHire.petIcons[at];
}

void sDrawIcon(CelFile* cel, int x, int mode)
{
    if (!cel || !cel->framesPerDirection)
        return;
    DrawRequest req{};
    req.celFile = cel;
    VrGfxDrawImage(&req, x, 60, 0xFFFFFFFFu, mode, nullptr);
}

void sDrawLife(std::int64_t life, int x)
{
    const LifeBar bar = HireablesLifeBar(life);
    if (!bar.drawn)
        return;
    const int colours[3] = {VrWinPaletteFindNearest(0, 128, 0), VrWinPaletteFindNearest(192, 192, 0),
                            VrWinPaletteFindNearest(255, 0, 0)};
    // The filled part and the remainder together span 46 pixels: at life 50 the colour covers x to
    // x + 23 and index 0 the other 23.
    VrGfxFillRect(x, 14, x + bar.width, 19, colours[bar.colour], 5);
    VrGfxFillRect(x + bar.width, 14, x + 46, 19, 0, 5);
}

void sDrawName(const UChar* text, int x, int y)
{
    if (!text)
        return;
    const int previous = VrWinFontGetCurrent();
    VrWinFontSetCurrent(FONT_6);
    UChar cut[33] = {};
    UnicodeCopy(cut, text, 33);
    // Drops characters from the end until the text is narrower than 67 pixels. Starting at 30 at
    // most, a too wide text of 32 characters falls to 29 with the first cut.
    for (std::size_t n = std::min<std::size_t>(UnicodeLength(cut), 30); VrWinFontGetTextWidth(cut) >= 67 && n > 0;
         --n)
        cut[n - 1] = 0, cut[n] = 0;
    const int width = VrWinFontGetTextWidth(cut);
    // Centred on x + 22, about the middle of the 46-pixel icon, but never starting left of the
    // screen: the first portrait stands at 15, so a wide name would.
    VrWinFontDrawText(cut, std::max(0, x - width / 2 + 22), y, 0, 0);
    VrWinFontSetCurrent(previous);
}

void sDrawPetTypeName(const PetTypeRecord* row, int x, int y)
{
    // 5382 is the tables' "no such string".
    if (row && row->wName != 0 && row->wName != 5382)
        sDrawName(UiString(row->wName), x, y);
}

// "Hireling (key)", a line break and the right-click hint, as the string tables word them.
void sHirelingToolTip()
{
    UChar text[257] = {};
    std::size_t at = 0;
    // Stops at 256 characters, which leaves room for the terminator; a missing string adds
    // nothing.
    auto append = [&](const UChar* part)
    {
        for (; part && *part && at + 1 < std::size(text); ++part)
            text[at++] = *part;
    };
    const UChar* format = UiString(22691);
    const UChar* key = CmdTblGetKeyText(54, 1);
    // The format's one %s takes the key; anything else in it is copied as it stands.
    for (const UChar* c = format; c && *c && at + 1 < std::size(text); ++c)
        if (c[0] == '%' && c[1] == 's')
            append(key), ++c;
        else
            text[at++] = *c;
    append(UiString(3998));
    append(UiString(22690));
    text[at] = 0;
    VrWinFontSetHoverText(text, sHire.hirelingX, sHire.nameY + 36, 0, 0);
}

void sNotHandled(ZMsgParams* p) { p->handled = 0; }
void sConsume(ZMsgParams* p)
{
    // Breaking the chain keeps the message from the handlers that follow.
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}
// Each half is cast to a signed 16 bits, so 0xFFFF reads as -1 and not as 65535.
int sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
int sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

// The client's copy of the item on the cursor, seen from the hireling.
bool sClientCursorItem(HirelingItemView* out)
{
    Unit* item = CItemRecord(CursorGetItem());
    if (!item)
        return false;
    *out = HirelingItemView{};
    out->flags = (ItemsTestFlag(item, 0x10) ? 0x10u : 0u) | (ItemsTestFlag(item, 0x100) ? 0x100u : 0u);
    out->itemType = ItemsGetItemType(item);
    // The view has answers for types 0 to 127; HireablesCheckItem treats a type outside that range
    // as not matching.
    const std::int32_t types = std::clamp(DataTblsGetItemTypesCount(), 0, 128);
    for (std::int32_t t = 0; t < types; ++t)
        out->typeIs[t] = ItemsCheckItemType(item, t) != 0;
    out->twoHanded = ItemsIsTwoHanded(item) != 0;
    int strength = 0, dexterity = 0, level = 0;
    Unit* hireling = HirelingRecord(HirelingGetUnit());
    // Without a record of the hireling the requirements count as not met, so an item that hangs on
    // them is refused.
    out->meetsRequirements =
        hireling && ItemsCheckRequirements(item, hireling, 0, &strength, &dexterity, &level) != 0;
    return true;
}
void sClientVoice(std::uint32_t unitId, int event)
{
    if (CUnit* unit = FindUnit(unitId, CUNIT_MONSTER))
        PlayUnitVoiceEvent(unit, event);
}
} // namespace

HireablesSource HireablesClientSource() { return {sClientCursorItem, MsgSendIdWord, sClientVoice}; }

namespace
{
bool sCursorItem(HirelingItemView* out) { return sHire.source.cursorItem && sHire.source.cursorItem(out); }

// The answer for the item on the cursor, with the voice played when it is handed over.
bool sCheckCursor(bool give)
{
    // Without the expansion, a player, an item or a hireling the answer is no, and no voice plays.
    HirelingItemView item{};
    const std::uint32_t hireling = sHireling();
    if (!sExpansion() || !GetPlayerUnit() || !sCursorItem(&item) || !hireling)
        return false;
    const RosterPet* pet = RosterPetsFind(hireling);
    const HirelingGive answer =
        HireablesCheckItem(item, pet ? pet->classId : 0, FindUnit(hireling, CUNIT_MONSTER) != nullptr);
    // A mouse move asks with give false, so passing over the icon with an item stays silent.
    if (give && answer.voice && sHire.source.voice)
        sHire.source.voice(hireling, answer.voice);
    return answer.accepted;
}
} // namespace

// Life is a percentage. 0 draws no bar, while a negative value is clamped and gives a bar of width
// 0. 50 gives width 23 in colour 0, 49 gives 22 in colour 1, and 24 gives 11 in colour 2; the
// colours index the table in sDrawLife.
LifeBar HireablesLifeBar(std::int64_t life)
{
    if (life == 0)
        return {false, 0, 0};
    life = std::clamp<std::int64_t>(life, 0, 100);
    return {true, static_cast<int>(life * 46 / 100), life >= 50 ? 0 : life >= 25 ? 1 : 2};
}

// Decides whether the hireling takes an item and which voice event answers, 0 for silence. The
// order of the tests matters: the flags come before everything, and types 76, 80 and 81 are
// accepted for any class without a look at the requirements.
HirelingGive HireablesCheckItem(const HirelingItemView& item, std::uint32_t hirelingClass, bool hirelingKnown)
{
    auto is = [&item](int type) { return type >= 0 && type < 128 && item.typeIs[type]; };
    if (!(item.flags & 0x10) || (item.flags & 0x100))
        return {false, 86};
    if (is(76) || is(80) || is(81))
        return {true, 84};
    // Types 3 and 37 suit every class; the switch adds what one class may carry besides.
    bool suits = is(3) || is(37);
    bool requirementsOnly = false;
    switch (hirelingClass)
    {
    case 271:
        suits = suits || is(27);
        break;
    case 338:
        // For this class these two types pass over the hirelingKnown test below, so the
        // requirements alone decide.
        if (is(33) || is(34))
            suits = requirementsOnly = true;
        break;
    case 359:
        suits = suits || is(2) || (is(30) && !item.twoHanded);
        break;
    case 560:
        suits = suits || (is(28) && !item.twoHanded);
        break;
    case 561:
        suits = suits || is(30);
        break;
    default:
        break;
    }
    if (requirementsOnly)
        return {item.meetsRequirements, 0};
    // Comes before the suits test, so a hireling whose unit the client does not have refuses
    // without voice 85.
    if (!hirelingKnown)
        return {false, 0};
    if (!suits)
        return {false, 85};
    return {item.meetsRequirements, 0};
}

void HireablesInit()
{
    // Frees what an earlier start loaded, so a repeated call does not leak icons.
    HireablesShutdown();
    const int classes = IsExpansionInstalled() ? 7 : kClassicClasses;
    for (int i = 0; i < classes; ++i)
        sHire.classIcons[i] = UiArtPath(kClassIcons[i]);
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    const std::size_t rows = static_cast<std::size_t>(std::max(DataTblsGetPetTypeCount(), 0));
    sHire.petIcons.assign(rows * 5, nullptr);
    sHire.petTried.assign(rows * 5, false);
}

void HireablesShutdown()
{
    for (CelFile*& cel : sHire.classIcons)
        if (cel)
            VrWinArchiveFreeCel(cel), cel = nullptr;
    for (CelFile* cel : sHire.petIcons)
        if (cel)
            VrWinArchiveFreeCel(cel);
    sHire.petIcons.clear();
    sHire.petTried.clear();
    sHire.hirelingX = -1;
    sClearHover();
}

std::uint32_t HireablesGetMode() { return sHire.mode; }
bool HireablesArePortraitsShown() { return sHire.mode != PORTRAITS_HIDDEN; }

void HireablesCyclePortraits()
{
    // With game type 0 the cycle is all, hidden, all; otherwise it is all, pets, hidden, all. Pets
    // mode differs from all only by leaving out the party, and a mode left over from another game
    // still finds its way back.
    const bool single = GetGameType() == 0;
    switch (sHire.mode)
    {
    case PORTRAITS_ALL:
        sHire.mode = single ? PORTRAITS_HIDDEN : PORTRAITS_PETS;
        break;
    case PORTRAITS_PETS:
        sHire.mode = single ? PORTRAITS_ALL : PORTRAITS_HIDDEN;
        break;
    default:
        sHire.mode = PORTRAITS_ALL;
        break;
    }
    if (sHire.mode == PORTRAITS_HIDDEN)
    {
        SetPanelState(PANEL_HIRELING_POPUP, PANEL_CLOSE, 0);
        sHire.hoverStart = 0;
    }
    else
        SetPanelState(PANEL_HIRELING_POPUP, PANEL_OPEN, 0);
}

void HireablesResetPopup()
{
    sHire.mode = PORTRAITS_ALL;
    SetPanelState(PANEL_HIRELING_POPUP, PANEL_OPEN, 0);
    DWORD popped = 0;
    // A stored 0 means the inventory has not yet opened by itself; HireablesDrawPortraits writes 1
    // once it has.
    ZRegLoadValue("Morvex II", "PopupHireling", 0, &popped);
    sHire.popupPending = popped == 0;
}

void HireablesUpdatePanel()
{
    if (sHire.mode == PORTRAITS_HIDDEN)
    {
        sClearHover();
        return;
    }
    // Nothing to show: no pets, and either no party mate or a mode that leaves the party out.
    if ((sHire.mode == PORTRAITS_PETS || !sHasPartyMate()) && !sHasAnyPet())
    {
        sClearHover();
        if (sOpen(PANEL_HIRELING_ICON))
            SetPanelState(PANEL_HIRELING_ICON, PANEL_CLOSE, 0);
        return;
    }
    const std::uint32_t hireling = sHireling();
    const CUnit* unit = hireling ? FindUnit(hireling, CUNIT_MONSTER) : nullptr;
    // A hireling whose unit the client does not have keeps its hover; only a missing one or an
    // inactive unit loses it.
    if (!hireling || (unit && IsUnitInactive(unit)))
        sClearHover();
    if (!sOpen(PANEL_HIRELING_ICON))
        SetPanelState(PANEL_HIRELING_ICON, PANEL_OPEN, 0);
}

void HireablesDrawPortraits()
{
    // Cleared before the early return, so the portrait count is 0 while nothing is drawn.
    sHire.laidOut.clear();
    const std::uint32_t split = PanelGetViewSplit();
    if (split == 2 || split == 3 || sOpen(PANEL_GAME_MENU) || sOpen(PANEL_KEY_CONFIG) ||
        sHire.mode == PORTRAITS_HIDDEN)
    {
        sHire.hoverPending = sHire.hovered = false;
        return;
    }
    // The mouse handlers hang on the popup panel's rows, so it is opened again whenever there is a
    // hireling to point at.
    if (sExpansion() && !sOpen(PANEL_HIRELING_POPUP) && sHireling())
        SetPanelState(PANEL_HIRELING_POPUP, PANEL_OPEN, 0);
    int x = 15;
    int nameLine = 0;
    // Names alternate between y 72 and 82. Portraits stand 56 pixels apart but a name may be 66
    // wide, so neighbours on one line could run into each other.
    auto nextName = [&nameLine] { return (nameLine++ % 2) ? 82 : 72; };
    const RosterEntry* me = RosterFindEntry(sPlayerId());
    if (me && me->partyId != ROSTER_NO_PARTY && sHire.mode == PORTRAITS_ALL)
        for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        {
            // The bound keeps classId inside classIcons; without the expansion icons 5 and 6 are
            // null and those members are skipped.
            if (e == me || e->partyId != me->partyId || e->classId >= 7 || !sHire.classIcons[e->classId])
                continue;
            sDrawLife(static_cast<std::int64_t>(e->life), x);
            UChar name[33];
            // The roster's name may fill its field without a terminator; the zeroed buffer
            // supplies one.
            char bounded[17] = {};
            std::memcpy(bounded, e->name, strnlen(e->name, sizeof e->name));
            UnicodeFromUtf8(name, bounded, 33);
            sDrawName(name, x, nextName());
            sDrawIcon(sHire.classIcons[e->classId], x, 1);
            sHire.laidOut.push_back(0);
            x += 56;
        }
    std::uint32_t hireling = 0;
    if (CelFile* icon = sPetIcon(PET_TYPE_HIRELING, &hireling))
    {
        // Life comes from the roster, so the bar and icon show even without a client unit; only
        // the name needs the unit.
        sDrawLife(RosterPetsGetLife(hireling), x);
        const int y = nextName();
        if (CUnit* unit = FindUnit(hireling, CUNIT_MONSTER))
        {
            UChar name[33] = {};
            if (const UChar* shown = CMonsterGetDisplayName(unit))
                sDrawName(UnicodeCopy(name, shown, 33), x, y);
        }
        sHire.hirelingX = x, sHire.nameY = y;
        // The hover also ripens here, so the icon lights up under a mouse that has stopped moving.
        if (sHire.hoverPending && sHire.hoverStart && sHoverHeld())
            sHire.hovered = true;
        sDrawIcon(icon, x, sHire.hovered ? 7 : 1);
        sHire.laidOut.push_back(PET_TYPE_HIRELING);
        x += 56;
    }
    else
        sHire.hirelingX = -1;
    const std::int32_t rows = DataTblsGetPetTypeCount();
    for (std::int32_t t = 0; t < rows; ++t)
    {
        const PetTypeRecord* row = DataTblsGetPetTypeRecord(t);
        if (!row || t == static_cast<std::int32_t>(PET_TYPE_HIRELING))
            continue;
        std::uint32_t pet = 0;
        // Icon types 1 and 3 give one portrait with a life bar; type 2 gives one portrait with the
        // number of pets on it. Other values draw nothing.
        if (row->nIconType == 1 || row->nIconType == 3)
        {
            if (CelFile* icon = sPetIcon(static_cast<std::uint32_t>(t), &pet))
            {
                sDrawLife(RosterPetsGetLife(pet), x);
                sDrawPetTypeName(row, x, nextName());
                sDrawIcon(icon, x, 1);
                sHire.laidOut.push_back(t);
                x += 56;
            }
        }
        else if (row->nIconType == 2)
        {
            const int n = RosterPetsCountOfType(sPlayerId(), static_cast<std::uint32_t>(t));
            CelFile* icon = n > 0 ? sPetIcon(static_cast<std::uint32_t>(t), &pet) : nullptr;
            if (!icon)
                continue;
            // One bar cannot stand for several pets, so it is drawn for a single one, and only
            // when the row asks for it.
            if (n == 1 && (row->nFlags & PETTYPE_FLAG_DRAWHP))
                sDrawLife(RosterPetsGetLife(pet), x);
            char count[16];
            std::snprintf(count, sizeof count, "%d", n);
            UChar text[16];
            UnicodeFromAscii(text, count, 16);
            const int previous = VrWinFontGetCurrent();
            VrWinFontSetCurrent(FONT_6);
            HireablesCutToWidth(text, 46);
            VrWinFontDrawText(text, x + 8, 55, 0, 0);
            VrWinFontSetCurrent(previous);
            sDrawPetTypeName(row, x, nextName());
            sDrawIcon(icon, x, 1);
            sHire.laidOut.push_back(t);
            x += 56;
        }
    }
    if (sHire.laidOut.empty())
        SetPanelState(PANEL_HIRELING_ICON, PANEL_CLOSE, 0);
    // hoverPending is off while an item is carried, so an icon lit because the hireling would take
    // the item shows no tooltip.
    if (sHire.hoverPending && sHire.hovered && sHire.hirelingX >= 0)
        sHirelingToolTip();
    // The registry value is written only after the panel is seen open; a failed opening is tried
    // again at the next draw.
    if (sHire.popupPending && !sOpen(PANEL_HIRELING_INV) && SetPanelState(PANEL_HIRELING_INV, PANEL_OPEN, 0) &&
        sOpen(PANEL_HIRELING_INV))
    {
        ZRegSaveValue("Morvex II", "PopupHireling", 0, 1);
        sHire.popupPending = false;
    }
}

bool HireablesIsOverHirelingIcon(int x, int y)
{
    // Edges count as inside: an icon at 15 is hit from x 15 to 61 and y 24 to 60. No hit is
    // possible until a draw has placed the icon.
    return sHire.mode != PORTRAITS_HIDDEN && sHire.hirelingX >= 0 && y >= 24 && y <= 60 && x >= sHire.hirelingX &&
           x <= sHire.hirelingX + 46;
}

void HireablesOnMouseMove(ZMsgParams* p)
{
    sNotHandled(p);
    if (!sExpansion())
        return;
    // Cleared on each move and set again below only when the cursor is empty and there is a
    // hireling.
    sHire.hoverPending = false;
    if (!HireablesIsOverHirelingIcon(sX(p), sY(p)))
    {
        sHire.hovered = false;
        sHire.hoverStart = 0;
        return;
    }
    if (!sHire.hoverStart)
        sHire.hoverStart = GetTickCount() | 1;
    HirelingItemView item{};
    if (!sCursorItem(&item) && sHireling())
    {
        sHire.hoverPending = true;
        if (sHoverHeld())
            sHire.hovered = true;
    }
    // An item the hireling would take lights the icon at once, without the hover time.
    if (sCheckCursor(false))
        sHire.hovered = true;
}

void HireablesOnMouseDown(ZMsgParams* p)
{
    sNotHandled(p);
    if (!sExpansion())
        return;
    if (!HireablesIsOverHirelingIcon(sX(p), sY(p)))
    {
        sHire.hoverStart = 0;
        return;
    }
    // Only an accepted item sends the request and consumes the click. A refused one may be
    // answered by a voice, and the message stays unhandled.
    if (sCheckCursor(true))
    {
        if (sHire.source.send)
            sHire.source.send(97, 0);
        sConsume(p);
    }
}

void HireablesOnRightButtonDown(ZMsgParams* p)
{
    sNotHandled(p);
    if (!sExpansion())
        return;
    if (HireablesIsOverHirelingIcon(sX(p), sY(p)))
    {
        if (!sHire.hoverStart)
            sHire.hoverStart = GetTickCount() | 1;
        // A right click that arrives without an earlier hover starts the clock on the line above,
        // so the wait has not passed and the click goes through unhandled.
        if (sHoverHeld())
        {
            sConsume(p);
            if (sOpen(PANEL_HIRELING_POPUP) && !sOpen(PANEL_HIRELING_INV) && sHireling())
                SetPanelState(PANEL_HIRELING_INV, PANEL_OPEN, 0);
        }
    }
    // Reset after every right click in an expansion game, so the next one needs a full hover
    // again.
    sHire.hoverStart = 0;
}

void HireablesOnHirelingKey(ZMsgParams* p)
{
    sNotHandled(p);
    // With the portraits hidden the key stops here and the handlers after this one do not see it.
    if (sHire.mode == PORTRAITS_HIDDEN)
        ZMsgBreakHandlerChain(p);
}

void HireablesSetSource(const HireablesSource& source) { sHire.source = source; }
// Cuts characters off the end until the text fits. Widths are those of the current font, so the
// caller must set the drawing font first.
void HireablesCutToWidth(UChar* text, int maxWidth)
{
    if (!text)
        return;
    for (std::size_t n = UnicodeLength(text); n > 0 && VrWinFontGetTextWidth(text) > maxWidth; --n)
        text[n - 1] = 0;
}

int HireablesPortraitCount() { return static_cast<int>(sHire.laidOut.size()); }
std::int32_t HireablesPortraitPetType(int index)
{
    // Outside the row the answer is -1, which stays distinct from the 0 of a party member.
    return index >= 0 && index < HireablesPortraitCount() ? sHire.laidOut[static_cast<std::size_t>(index)] : -1;
}

namespace
{
void sStart() { HireablesInit(); }
void sStop() { HireablesShutdown(); }
} // namespace

void HireablesInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, nullptr);
    // A source set before the install is kept, as long as it has a cursorItem function.
    if (!sHire.source.cursorItem)
        sHire.source = HireablesClientSource();
    parts.portraitsCycle = HireablesCyclePortraits;
    parts.hirelingIconUpdate = HireablesUpdatePanel;
    parts.draw[PANEL_HIRELING_ICON] = HireablesDrawPortraits;
    parts.hasHireling = [] { return sHireling() != 0; };
    // Row handlers are replaced only while their panel is closed.
    if (!GetPanelStateFast(PANEL_HIRELING_ICON))
        PanelSetRowHandler(PANEL_HIRELING_ICON, 0, HireablesOnHirelingKey);
    if (!GetPanelStateFast(PANEL_HIRELING_POPUP))
    {
        PanelSetRowHandler(PANEL_HIRELING_POPUP, 0, HireablesOnMouseDown);
        PanelSetRowHandler(PANEL_HIRELING_POPUP, 1, HireablesOnMouseMove);
        PanelSetRowHandler(PANEL_HIRELING_POPUP, 2, HireablesOnRightButtonDown);
    }
}
