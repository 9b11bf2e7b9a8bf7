/*
 * Turns an item into the coloured lines of its hover popup and hands the text to the font code,
 * along with the hover texts of the panels' buttons. InvDrawItemPopup checks the hover state, has
 * ItemPopupBuildText make the text, measures it, and only then places it, because the place
 * depends on the height. ItemPopupBuildLines collects the lines from top to bottom, and
 * ItemPopupBuildText joins them in reverse, the lowest first. What is shown depends on shared
 * interface state: the hover, the panel mode and the player's record. The text buffers are static
 * and are rewritten on each use.
 */
#include "gameui/items/item_popup.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "client/act/game_act.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/items/item_label.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/items/item_name.h"
#include "gameui/items/item_text.h"
#include "gameui/items/socket_filler_text.h"
#include "gameui/key_commands.h"
#include "gameui/npc/npc_store.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "lang/string_table.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/weapon_timing.h"
#include "tables/items/item_sets.h"
#include "tables/items/items.h"
#include "ui/ui_font.h"
#include "util/excel_index.h"
#include "util/folders.h"

namespace
{
constexpr std::int32_t kTypeWeapon = 45, kTypeArmour = 50, kTypeShield = 51;
constexpr std::uint16_t kBlank = 3995, kSocketed = 3453, kUnidentified = 3455, kDurability = 3457;
constexpr std::uint16_t kReqStr = 3458, kReqDex = 3459, kDefence = 3461, kQuantity = 3462, kOf = 3463, kTo = 3464;
constexpr std::uint16_t kOneHand = 3465, kTwoHand = 3466, kThrow = 3467, kReqLevel = 3469;
constexpr std::uint16_t kBlock = 11018, kEthereal = 22745, kInsertable = 11080;
constexpr std::int32_t kTypeSocketFiller = 53, kTypeTome = 18;
constexpr std::uint16_t kStoreRefuses = 3333, kNoRepair = 22746;
// These two are bases: a class index from 0 or a speed index from 1 is added to them, so the
// strings behind them must stay consecutive.
constexpr std::uint16_t kClassOnly = 10917, kSpeedText = 4088;
constexpr std::uint16_t kClose = 4144, kGoldInStore = 4099, kGoldToStash = 4126, kGoldToOffer = 4129,
                        kGoldDrop = 4125;
constexpr std::uint16_t kSwapWeapons = 22726, kSwapKeySeparator = 4323;
constexpr std::uint32_t kSwapCommand = 44;
constexpr std::uint16_t kHintUse = 2203, kHintOpen = 2204, kHintRead = 2205, kTomeFill = 2206, kTurnsInto = 5387;
const UChar kEmpty[1] = {0};

// Never null: id 0, an unloaded table or a missing string gives the empty text, which Lines::put
// then leaves out.
const UChar* sString(std::uint16_t id)
{
    const UChar* t = id && StringTableIsLoaded() ? StringTableGet(id) : nullptr;
    return t ? t : kEmpty;
}

struct Line
{
    // Starts out empty because every add appends to what is there; a line holds 255 characters and
    // the terminator.
    UChar text[256] = {};
    void add(const UChar* t) { UnicodeAppend(text, t ? t : kEmpty, 256); }
    void add(std::uint16_t id) { add(sString(id)); }
    void blank() { add(kBlank); }
    void number(std::int64_t v)
    {
        // The longest 64-bit value is 20 characters with its sign, so 24 is enough.
        char d[24];
        std::snprintf(d, sizeof d, "%lld", static_cast<long long>(v));
        UChar u[24];
        UnicodeFromAscii(u, d, 24);
        add(u);
    }
    // A number in a colour of its own, the line's colour after it.
    void coloured(std::int64_t v, int colour, int back)
    {
        UChar code[5];
        ColorCode(code, colour);
        add(code);
        number(v);
        ColorCode(code, back);
        add(code);
    }
};

struct Lines
{
    // The array belongs to the caller. Once count reaches capacity further lines are dropped
    // without a sign, so count always stays a valid length for it.
    ItemPopupLine* out;
    int capacity, count = 0;
    // A text of several lines (a two-line name, the properties) gives one line each.
    // An empty line of its own, as the set items' blocks are parted.
    void empty()
    {
        // put skips empty parts, so this is the only way to get a blank line into the popup.
        if (count < capacity)
            out[count].text[0] = 0, out[count++].colour = 0;
    }
    void put(const UChar* text, int colour)
    {
        if (!text || !text[0])
            return;
        UChar part[256];
        std::size_t n = 0;
        for (const UChar* c = text;; ++c)
        {
            if (*c == '\n' || *c == 0)
            {
                part[n] = 0;
                // An empty part gives no line: "A\n\nB" becomes two lines, not three. Both take
                // the same colour.
                if (n && count < capacity)
                {
                    UnicodeCopy(out[count].text, part, 256);
                    out[count].colour = colour;
                    ++count;
                }
                n = 0;
                if (*c == 0)
                    break;
                continue;
            }
            // Characters past 255 are dropped up to the next break, and the line after it starts
            // afresh.
            if (n + 1 < 256)
                part[n++] = *c;
        }
    }
};

bool sStoreMode()
{
    const std::uint32_t mode = InvGetPanelMode();
    // Takes every mode from INV_MODE_STORE to INV_MODE_REFUSED, so the order of those values
    // matters: a mode placed between them counts as a store mode.
    return mode >= INV_MODE_STORE && mode <= INV_MODE_REFUSED;
}

// The store's lines above the name: its price (or that it will not take the item, save in
// repair mode), and under it a repair's warning for an ethereal item.
void sPriceLines(Lines& lines, Unit* item)
{
    if (!sStoreMode())
        return;
    const bool repair = InvGetPanelMode() == INV_MODE_REPAIR;
    // The price is asked for the client's unit, found by the item's id. When there is none, the
    // item is treated like one without a price: refused, or no line at all in repair mode.
    CUnit* unit = FindUnit(item->unitId, CUNIT_ITEM);
    char text[64] = {};
    std::int32_t price = 0;
    if (unit && StoreGetPriceText(unit, !InvGetHover().onStore, &price, text, sizeof text))
    {
        UChar shown[64];
        lines.put(UnicodeFromUtf8(shown, text, 64), 0);
    }
    else if (!repair)
        lines.put(sString(kStoreRefuses), 1);
    if (repair && ItemsTestFlag(item, ITEMFLAG_ETHEREAL))
        lines.put(sString(kNoRepair), 1);
}

// The class a class item belongs to, by its type: 0 for none.
std::uint16_t sClassLine(Unit* item)
{
    // Zeros fill the unused type places and are skipped in the loop. The ids run from 10917 in
    // class order, so they are the same strings that kClassOnly plus a class index gives in the
    // full popup.
    static const struct
    {
        std::int32_t types[4];
        std::uint16_t id;
    } kClasses[] = {
        {{60, 85, 86, 87}, 10917}, {{64, 68}, 10918},     {{62, 69}, 10919},     {{63, 70}, 10920},
        {{61, 71}, 10921},         {{66, 72, 73}, 10922}, {{65, 67, 88}, 10923},
    };
    for (const auto& c : kClasses)
        for (std::int32_t t : c.types)
            if (t && ItemsCheckItemType(item, t))
                return c.id;
    return 0;
}

// The weapon class of a weapon, by its type; 0 for none. Tried in this order.
std::uint16_t sWeaponClassName(Unit* item)
{
    // The first match wins, so moving a row can change the name of a weapon that fits more than
    // one type. Several types share a string.
    static const std::pair<std::int32_t, std::uint16_t> kNames[] = {
        {26, 4085}, {28, 4078}, {30, 4079},  {32, 4080},  {38, 4081}, {44, 4082}, {33, 4083}, {27, 4084},
        {34, 4086}, {35, 4087}, {67, 21258}, {88, 21258}, {68, 4085}, {25, 4085}, {57, 4077},
    };
    for (const auto& [type, id] : kNames)
        if (ItemsCheckItemType(item, type))
            return id;
    return 0;
}

bool sWeaponOrArmour(Unit* item)
{
    return ItemsCheckItemType(item, kTypeWeapon) || ItemsCheckItemType(item, kTypeArmour);
}

std::int32_t sStat(Unit* item, std::int32_t stat) { return StatsGetUnitStat(item, stat, 0); }

// A requirement with the item's own percentage and the ethereal discount.
std::int32_t sRequirement(Unit* item, std::int32_t base)
{
    // Base 55 with -30 percent: -1650 / 100 is cut to -16, which gives 39, and 29 when ethereal.
    // The product is taken in 64 bits so it cannot overflow. The result may fall below 1, and the
    // caller then leaves the line out.
    const std::int64_t percent = sStat(item, kStatRequirementPercent);
    std::int64_t adjust = percent ? base * percent / 100 : 0;
    if (ItemsTestFlag(item, ITEMFLAG_ETHEREAL))
        adjust -= 10;
    return static_cast<std::int32_t>(base + adjust);
}

void sDamageLine(Lines& lines, std::uint16_t label, std::int32_t low, std::int32_t high)
{
    Line l;
    l.add(label);
    l.blank();
    l.number(low);
    l.blank();
    l.add(kTo);
    l.blank();
    l.number(high);
    lines.put(l.text, 0);
}
} // namespace

int ItemPopupNameColour(Unit* item)
{
    // Tested before the quality, so a broken item shows colour 1 whatever its quality is.
    if (ItemsTestFlag(item, ITEMFLAG_BROKEN))
        return 1;
    return ItemQualityColour(static_cast<std::uint32_t>(ItemsGetQuality(item)),
                             ItemsTestFlag(item, ITEMFLAG_SOCKETED | ITEMFLAG_ETHEREAL) != 0);
}

namespace
{
constexpr std::uint16_t kSetMember = 10089;
constexpr std::size_t kSetLinesSize = 512;

// Whether the player holds an identified item of a set member row in its grids or on its body.
bool sHoldsMember(Unit* player, const SetItemsRecord* member)
{
    Inventory* inv = player ? player->inventory : nullptr;
    for (Unit* i = InventoryGetFirstItem(inv); i; i = InventoryGetNextItem(i))
    {
        const std::uint8_t kind = InventoryGetItemNodeKind(i);
        const std::uint8_t page = ItemsGetInvPage(i);
        // Members are compared by row address, so both lookups must give rows of the same table.
        // An unidentified member does not count as held, and the node kind and the page must both
        // fit.
        if (ItemsGetSetItemRow(i) == member && ItemsTestFlag(i, ITEMFLAG_IDENTIFIED) &&
            (kind == INVNODE_PAGE || kind == INVNODE_BODY || kind == INVNODE_BODY_ALT) &&
            (page == 0 || page == 3 || page == 4 || page == 255))
            return true;
    }
    return false;
}

// Below a set item's own lines: the bonuses the worn members give it, the full-set lines of an
// equipped one, the set's name and one line per member (green when held, red when not).
void sSetLines(Lines& lines, Unit* item, Unit* player)
{
    const SetItemsRecord* row = ItemsGetSetItemRow(item);
    const SetsRecord* set = row ? DataTblsGetSetsRecord(row->wSet) : nullptr;
    if (!set)
        return;
    // Starts as empty text, so put adds no line when there are no bonuses to write.
    UChar bonus[kSetLinesSize] = {};
    ItemTextSetBonusLines(player, item, player, bonus, kSetLinesSize);
    lines.put(bonus, 2);
    lines.empty();
    // Only a worn item gets these lines, and the blank line after them only when there are some,
    // so that no double gap appears.
    if (item->mode == ITEM_MODE_WORN)
    {
        UChar active[kSetLinesSize] = {};
        ItemTextSetActiveLines(player, item, player, active, kSetLinesSize);
        if (active[0])
        {
            lines.put(active, 4);
            lines.empty();
        }
    }
    lines.put(sString(set->wName), 4);
    // Held to SETS_MEMBER_MAX as well as to the row's own count, so a larger count in the table
    // does not run past the member places.
    for (std::int32_t m = 0; m < set->nMembers && m < SETS_MEMBER_MAX; ++m)
    {
        const SetItemsRecord* member = DataTblsGetSetMember(row->wSet, m);
        if (!member)
            continue;
        UChar text[256];
        InvFormatString(text, 256, sString(kSetMember), {sString(member->wStringIndex)});
        lines.put(text, sHoldsMember(player, member) ? 2 : 1);
    }
}
// The weapon class and its attack speed, for the player who would swing it.
void sSpeedLine(Lines& lines, Unit* item, Unit* player)
{
    // A hireling has no column in the speed table, so for any unit that is not a player the
    // player's own record is used. Without that record the line is left out.
    Unit* swinger = player && player->unitType == UNIT_PLAYER ? player : InvPlayerRecord();
    if (!swinger)
        return;
    // Weapons of types 35 and 27 are read from the class's second column.
    const bool second = ItemsCheckItemType(item, 35) || ItemsCheckItemType(item, 27);
    const int index =
        InvAttackSpeedIndex(ItemsGetAttackFrames(swinger, item), static_cast<int>(swinger->classId), second);
    Line l;
    if (const std::uint16_t name = sWeaponClassName(item))
    {
        l.add(name);
        l.blank();
        l.add(3996);
        l.blank();
    }
    // The colour code comes after the weapon class, so only the speed text is coloured when the
    // item changes the attack speed.
    if (sStat(item, kStatAttackSpeed) != 0)
    {
        UChar code[5];
        ColorCode(code, 3);
        l.add(code);
    }
    // The index runs from 1 to 5, which gives the strings 4089 to 4093.
    l.add(static_cast<std::uint16_t>(kSpeedText + index));
    lines.put(l.text, 0);
}
} // namespace

int InvAttackSpeedIndex(int frames, int playerClass, bool secondColumn)
{
    // These two tests answer for everything outside 10 to 27 frames, so that frames - 10 below
    // stays within the 18 rows.
    if (frames >= 28)
        return 5;
    if (frames <= 9)
        return 1;
    // Columns by frames 10 to 27; each class reads one column for most weapons, another for
    // the slow kinds.
    static const std::uint8_t kTable[18][5] = {
        {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {2, 1, 2, 2, 1}, {2, 1, 2, 2, 2},
        {2, 2, 3, 2, 2}, {3, 2, 3, 3, 2}, {3, 2, 3, 3, 3}, {3, 2, 4, 3, 3}, {4, 3, 4, 4, 3}, {4, 3, 4, 4, 4},
        {4, 3, 5, 4, 4}, {5, 4, 5, 5, 4}, {5, 4, 5, 5, 5}, {5, 4, 5, 5, 5}, {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5},
    };
    // The two entries are the class's columns in kTable. Class 1 at 18 frames reads row 8: column
    // 1 gives 2, and the second column, 4, gives 3.
    static const std::uint8_t kColumns[8][2] = {{0, 2}, {1, 4}, {1, 4}, {0, 3}, {0, 3}, {1, 4}, {0, 3}, {1, 1}};
    // An unknown class reads the columns of class 0 instead of going past the table.
    const int cls = playerClass >= 0 && playerClass < 8 ? playerClass : 0;
    return kTable[frames - 10][kColumns[cls][secondColumn ? 1 : 0]];
}

// Fills out from top to bottom and returns the number of lines, 0 for a null item, an item without
// a base row, or no room. The order of the put calls is the order on screen, so moving a block
// moves its line. Gambled goods, transmogrifying items and tomes return early and skip everything
// after them, the quest colour included.
int ItemPopupBuildLines(Unit* item, Unit* player, ItemPopupLine* out, int capacity)
{
    const ItemsRecord* row = item ? ItemsGetBaseRecord(item) : nullptr;
    if (!row || !out || capacity <= 0)
        return 0;
    Lines lines{out, capacity};
    const bool identified = ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) != 0;
    const bool gear = sWeaponOrArmour(item);

    sPriceLines(lines, item);
    // A gamble's goods tell only their name, their class and that they are unknown.
    const InvHoverState& hover = InvGetHover();
    if (hover.grid && hover.onStore && sStoreMode() && NpcStoreIsGambling())
    {
        UChar shortName[128];
        InvGetItemName(item, shortName, 128);
        // Colour 0 and not ItemPopupNameColour, so the colour does not tell the quality of a
        // gambled item.
        lines.put(shortName, 0);
        if (const std::uint16_t id = sClassLine(item))
            lines.put(sString(id), 0);
        lines.put(sString(kUnidentified), 0);
        return lines.count;
    }

    UChar name[256];
    InvGetItemName(item, name, 256);
    // A two-line name has its first line lowest: top to bottom it reads the other way.
    UChar* second = nullptr;
    // The name is cut in place at its first break. "Axe\nGrim Bite" is put as "Grim Bite" and then
    // "Axe", so the base name stands below the item's own name.
    for (UChar* c = name; *c; ++c)
        if (*c == '\n')
        {
            *c = 0;
            second = c + 1;
            break;
        }
    if (second)
        lines.put(second, ItemPopupNameColour(item));
    lines.put(name, ItemPopupNameColour(item));

    // A transmogrifying item says what it turns into; a code naming no base item leaves the line
    // out (no fatal check: the code is the table's, the item the host's).
    if (row->nTransmogrify)
    {
        lines.put(sString(kTurnsInto), 0);
        // The lookup asks for somewhere to write an index; only the row is used here.
        std::int32_t index = -1;
        if (const ItemsRecord* into = DataTblsGetItemRecordByCode(row->dwTMogType, &index))
            lines.put(sString(into->wNameStr), 0);
        return lines.count;
    }
    if (ItemsCheckItemType(item, kTypeTome))
    {
        // The hints on use are left out while a store, stash or trade is open; the quantity shows
        // in every mode.
        if (InvGetPanelMode() == INV_MODE_PLAIN)
        {
            lines.put(sString(kTomeFill), 0);
            lines.put(sString(kHintUse), 0);
        }
        Line l;
        l.add(kQuantity);
        l.blank();
        l.number(sStat(item, kStatQuantity));
        lines.put(l.text, 0);
        return lines.count;
    }

    if (gear && ItemsCheckItemType(item, kTypeArmour) && sStat(item, kStatDefense) > 0)
    {
        Line l;
        l.add(kDefence);
        l.blank();
        l.number(sStat(item, kStatDefense));
        lines.put(l.text, 0);
    }
    if (ItemsCheckItemType(item, kTypeShield) && sStat(item, kStatBlock) > 0)
    {
        Line l;
        l.add(kBlock);
        l.blank();
        // The line never shows more than 75, even when the stat is higher.
        l.number(std::min<std::int32_t>(sStat(item, kStatBlock), 75));
        l.add(sString(4001));
        lines.put(l.text, 0);
    }
    if (ItemsCheckItemType(item, kTypeWeapon))
    {
        const std::int32_t min1 = sStat(item, kStatMinDamage), max1 = sStat(item, kStatMaxDamage),
                           min2 = sStat(item, kStatMinDamage2H), max2 = sStat(item, kStatMaxDamage2H);
        // A weapon this player can hold either way gets both damage lines. There the maximum is
        // only raised to the minimum; in the single lines below it is at least one higher, so 5
        // and 5 reads 5 to 6.
        if (player && ItemsIsOneOrTwoHandedFor(player, item))
        {
            sDamageLine(lines, kTwoHand, min2, std::max(min2, max2));
            sDamageLine(lines, kOneHand, min1, std::max(min1, max1));
        }
        else if (ItemsIsTwoHanded(item))
            sDamageLine(lines, kTwoHand, min2, std::max(max2, min2 + 1));
        else
            sDamageLine(lines, kOneHand, min1, std::max(max1, min1 + 1));
        if (ItemsIsThrowable(item))
            sDamageLine(lines, kThrow, sStat(item, kStatThrowMin),
                        std::max(sStat(item, kStatThrowMin), sStat(item, kStatThrowMax)));
    }
    // Either a quantity or a stack size is enough, so an empty stack still shows its 0.
    if (identified && !ItemsTestFlag(item, ITEMFLAG_SOCKETED) &&
        (sStat(item, kStatQuantity) >= 1 || ItemsGetMaxStack(item) >= 1))
    {
        Line l;
        l.add(kQuantity);
        l.blank();
        l.number(sStat(item, kStatQuantity));
        lines.put(l.text, 0);
    }
    if (ItemsCheckItemType(item, kTypeSocketFiller))
    {
        UChar filler[SOCKET_FILLER_TEXT_SIZE];
        ItemTextSocketFillerLines(item, player, filler, SOCKET_FILLER_TEXT_SIZE);
        lines.put(filler, 0);
        lines.put(sString(kInsertable), 0);
    }
    if (ItemsHasDurability(item) && sStat(item, kStatMaxDurability) > 0 && !ItemsIsThrowable(item))
    {
        Line l;
        l.add(kDurability);
        l.blank();
        l.number(sStat(item, kStatDurability));
        l.blank();
        l.add(kOf);
        l.blank();
        l.number(sStat(item, kStatMaxDurability));
        lines.put(l.text, 0);
    }
    // A set item's class line warns only a player of another class, not a hireling.
    if (const std::int32_t itemClass = ItemsGetTypeClass(item); itemClass < 7)
    {
        const bool set = identified && ItemsGetQuality(item) == ITEM_QUALITY_SET;
        const bool other = player && player->classId != static_cast<std::uint32_t>(itemClass) &&
                           (!set || player->unitType == UNIT_PLAYER);
        // Also red when there is no player to compare with. Class 3 shows string 10920.
        lines.put(sString(static_cast<std::uint16_t>(kClassOnly + itemClass)), other || !player ? 1 : 0);
    }
    // They start as failed, so without a player the requirement lines come out red.
    int strengthOk = 0, dexterityOk = 0, levelOk = 0;
    if (player)
        ItemsCheckRequirements(item, player, 0, &strengthOk, &dexterityOk, &levelOk);
    if (gear)
    {
        // Strength and dexterity are shown after the item's own percentage and the ethereal
        // discount, not as the base row has them. Dexterity comes first in the list and so stands
        // above strength.
        const std::int32_t dex = sRequirement(item, row->nReqDex), str = sRequirement(item, row->nReqStr);
        for (const auto& [value, label, ok] :
             {std::tuple{dex, kReqDex, dexterityOk}, std::tuple{str, kReqStr, strengthOk}})
        {
            if (value < 1)
                continue;
            Line l;
            l.add(label);
            l.blank();
            l.number(value);
            lines.put(l.text, ok ? 0 : 1);
        }
    }
    // Level 1 would hold nobody back, so the line starts at 2. An unidentified item gets none.
    if (identified && player)
        if (const std::int32_t level = ItemsGetLevelRequirement(item, player); level >= 2)
        {
            Line l;
            l.add(kReqLevel);
            l.blank();
            l.number(level);
            lines.put(l.text, levelOk ? 0 : 1);
        }
    if (ItemsCheckItemType(item, kTypeWeapon))
        sSpeedLine(lines, item, player);
    // An unidentified item has this one red line in place of its properties, which are not even
    // built.
    if (!identified)
        lines.put(sString(kUnidentified), 1);
    else
    {
        UChar properties[ITEM_TEXT_PROPERTIES_SIZE] = {};
        ItemTextAppendProperties(item, player, properties, ITEM_TEXT_PROPERTIES_SIZE, ITEM_TEXT_LINES, nullptr);
        lines.put(properties, 3);
    }
    if (gear && (ItemsTestFlag(item, ITEMFLAG_ETHEREAL) || ItemsTestFlag(item, ITEMFLAG_SOCKETED)))
    {
        Line l;
        if (ItemsTestFlag(item, ITEMFLAG_ETHEREAL))
            l.add(kEthereal);
        if (ItemsTestFlag(item, ITEMFLAG_SOCKETED))
        {
            // The comma is needed only when both words share the line: an ethereal item with two
            // sockets ends in "(2)" after both.
            if (ItemsTestFlag(item, ITEMFLAG_ETHEREAL))
            {
                const UChar comma[3] = {',', ' ', 0};
                l.add(comma);
            }
            l.add(kSocketed);
            l.blank();
            char sockets[16];
            std::snprintf(sockets, sizeof sockets, "(%d)", ItemsGetSocketCount(item));
            UChar u[16];
            UnicodeFromAscii(u, sockets, 16);
            l.add(u);
        }
        lines.put(l.text, 3);
    }
    if (identified && ItemsGetQuality(item) == ITEM_QUALITY_SET)
        sSetLines(lines, item, player);
    // Quest items read in the quest colour, the cube and the readable book with their hint.
    if (row->nQuest && row->dwCode != ExcelMakeCode("leg"))
    {
        // The hints are put before the loop below, so they take the quest colour too.
        if (InvGetPanelMode() == INV_MODE_PLAIN && item->mode == ITEM_MODE_STORED)
        {
            if (row->dwCode == ExcelMakeCode("box"))
                lines.put(sString(kHintOpen), 0);
            else if (row->dwCode == ExcelMakeCode("bkd"))
                lines.put(sString(kHintRead), 0);
        }
        // Runs after every line is in place and changes only colour 0, so warnings in red and
        // properties keep their own colours.
        for (int i = 0; i < lines.count; ++i)
            if (out[i].colour == 0)
                out[i].colour = 4;
    }
    return lines.count;
}

// Each line is written as its colour code and then its text, with a break between lines and none
// at the end. No lines give an empty text.
void ItemPopupBuildText(Unit* item, Unit* player, UChar* out, std::size_t size)
{
    if (!out || !size)
        return;
    out[0] = 0;
    // Static, so the array is shared by all calls: a second call overwrites the lines of the
    // first.
    static ItemPopupLine lines[ITEM_POPUP_LINES];
    const int n = ItemPopupBuildLines(item, player, lines, ITEM_POPUP_LINES);
    // One character is kept for the terminator. The lowest line is written first, so text over the
    // limit is lost from the top of the popup.
    const std::size_t limit = size - 1 < ITEM_POPUP_MAX ? size - 1 : ITEM_POPUP_MAX;
    std::size_t at = 0;
    auto put = [&](UChar c)
    {
        if (at < limit)
            out[at++] = c;
    };
    for (int i = n - 1; i >= 0; --i)
    {
        UChar code[5];
        ColorCode(code, lines[i].colour);
        for (const UChar* c = code; *c; ++c)
            put(*c);
        for (const UChar* c = lines[i].text; *c; ++c)
            put(*c);
        if (i)
            put('\n');
    }
    out[at] = 0;
}

void ItemPopupPlace(std::int32_t centreX, std::int32_t top, std::int32_t bottom, std::int32_t textHeight,
                    std::int32_t* x, std::int32_t* y)
{
    *x = centreX;
    *y = top - textHeight > 0 ? top : bottom + textHeight;
}

// Sets hover texts for the close, gold and weapon-swap buttons from the cursor's position. It
// checks no click and changes no panel.
void InvSetButtonHovers()
{
    const std::int32_t w = UiGetScreenWidth(), h = UiGetScreenHeight(), ox = UiGetOffsetX(), oy = UiGetOffsetY();
    std::int32_t cx = 0, cy = 0;
    UiCursorPosition(&cx, &cy);
    // A box given by its left, bottom, width and height, edges included.
    const auto in = [&](std::int32_t left, std::int32_t bottom, std::int32_t width, std::int32_t height)
    { return cx >= left && cx <= left + width && cy >= bottom - height && cy <= bottom; };
    // Comes before the early return below, because this panel can be open without any of the
    // inventory panels. At height 600 with both offsets 0 the box covers 272 to 304 across and 505
    // to 537 down.
    if (GetPanelStateFast(PANEL_HIRELING_INV) && in(ox + 272, h + oy - 63, 32, 32))
        VrWinFontSetHoverText(sString(kClose), ox + 287, h + oy - 98, 0, 1);
    bool inventoryPanels = false;
    for (std::uint32_t panel :
         {PANEL_INVENTORY, PANEL_TRADE, PANEL_STASH, PANEL_STORE, PANEL_ITEM_USE, PANEL_CUBE})
        inventoryPanels = inventoryPanels || GetPanelStateFast(panel);
    if (!inventoryPanels)
        return;
    // These boxes are measured from the right edge of the screen, unlike the hireling's, which
    // counts from the left.
    if (in(w - 302 - ox, h + oy - 64, 32, 32))
        VrWinFontSetHoverText(sString(kClose), w - 287 - ox, h + oy - 99, 0, 1);
    if (in(w - 237 - ox, h + oy - 69, 20, 18))
    {
        const std::uint32_t mode = InvGetPanelMode();
        // One button, four meanings: the panel mode picks the text, and dropping gold is what
        // remains for any other mode.
        const std::uint16_t id = mode == INV_MODE_STORE   ? kGoldInStore
                                 : mode == INV_MODE_STASH ? kGoldToStash
                                 : mode == INV_MODE_TRADE ? kGoldToOffer
                                                          : kGoldDrop;
        VrWinFontSetHoverText(sString(id), w - 222 - ox, h + oy - 89, 0, 1);
    }
    if (IsExpansionInstalled() && ClientIsExpansionGame() && InvHitWeaponTabs(cx, cy))
    {
        static UChar text[128];
        UnicodeCopy(text, sString(kSwapWeapons), 128);
        // Slot 1 is preferred. Slot 0 is only assumed when slot 1 is free, so it is tested again
        // before its key is read; with neither bound the text names no key.
        const std::uint32_t slot = CmdTblIsBound(kSwapCommand, 1) ? 1 : 0;
        if (CmdTblIsBound(kSwapCommand, slot))
            if (const UChar* key = CmdTblGetKeyText(kSwapCommand, slot))
            {
                UnicodeAppend(text, sString(kSwapKeySeparator), 128);
                UnicodeAppend(text, key, 128);
            }
        // The two tabs share one text; the cursor's side of ox + 500 decides over which of them it
        // appears.
        VrWinFontSetHoverText(text, cx > ox + 500 ? ox + 600 : ox + 368, 21 - oy, 0, 1);
    }
}

void InvDrawItemPopup(Unit* owner)
{
    // Called before any test on the item, so the buttons have their texts even when no item is
    // under the cursor.
    InvSetButtonHovers();
    const InvHoverState& h = InvGetHover();
    Inventory* inv = InvPlayerInventory();
    // An item carried on the cursor suppresses the popup, as does a hover outside both the grids
    // and the body.
    if ((!h.grid && !h.body) || !h.item || !inv || InventoryGetCursorItem(inv) || !InvHoverEnabled())
        return;
    // With an owner given, only items in that owner's inventory are shown; a null owner skips this
    // test, and the lines are then built for the player.
    if (owner && !InventoryContainsItem(owner->inventory, h.item))
        return;
    static UChar text[ITEM_POPUP_MAX + 1];
    ItemPopupBuildText(h.item, owner ? owner : InvPlayerRecord(), text, ITEM_POPUP_MAX + 1);
    int w = 0, th = 0;
    // The height must come from the finished text, since ItemPopupPlace decides by it. With top
    // 100 a height of 80 fits and y is 100; a height of 120 does not, and y becomes the bottom
    // edge plus 120.
    VrWinFontGetTextSize(text, &w, &th);
    std::int32_t x = 0, y = 0;
    ItemPopupPlace(h.rectX, h.rectTop, h.rectBottom, th, &x, &y);
    VrWinFontSetHoverText(text, x, y, 0, 1);
}
