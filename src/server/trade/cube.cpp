/*
 * Turns the items in a player's cube into the outputs of the first recipe row that fits them, and
 * puts a held item into the cube. PlrTradeTransmute filters the rows, PlrTradeMatchCubeInput
 * claims items for each input and records what the first input supplies, and
 * PlrTradeMakeCubeOutputs builds the outputs. Outputs wait in a Made list until they all exist and
 * fit; only then are inputs discarded and outputs placed, so a failed attempt leaves the cube's
 * items alone. A recipe's nOp is tested against the date or the player before matching, or against
 * items during it. The one thing kept between calls is the replaceable clock.
 */
#include "server/trade/cube.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "proto/command_fields.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/item_affixes.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/items/item_units.h"
#include "server/objects/object_placeholders.h"
#include "server/command_results.h"
#include "server/server_units.h"
#include "server/trade/player_trade.h"
#include "tables/cube_recipes.h"
#include "tables/general_tables.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint8_t kOpQuestItems = 28;
// Rows with a wVersion below this are open to classic games too. PlrTradeTransmute applies the
// same border to recipes, written there as "> 99".
constexpr std::uint16_t kExpansionVersion = 100;

// The day of the month counts from 1, the weekday from 0 for Sunday; sRecipeCondition relies on
// both.
CubeLocalDay sClockNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_mday, local.tm_wday};
}

// Shared by the whole process, so a clock set through CubeSetClock changes the date recipes of
// every game.
CubeLocalDay (*sClock)() = sClockNow;

// The meadow portal needs the quest records, which do not exist yet: it is refused.
int sMeadowPortal(SGAMEDATA*, Unit* player)
{
    ObjPlaceholderQueueSound(player, CUBE_SOUND_PORTAL_REFUSED);
    return 0;
}
int sNothing(SGAMEDATA*, Unit*) { return 0; }

// Demanding a base record here lets the matching code below read an item's row without a null
// check.
bool sInCube(const Unit* item) { return ItemsGetInvPage(item) == CUBE_PAGE && ItemsGetBaseRecord(item); }

// A snapshot, not a live walk: PlrTradeMakeCubeOutputs discards items while looping over it, which
// would break a walk along the inventory's own links. A null inventory gives an empty list.
std::vector<Unit*> sCubeItems(Inventory* inventory)
{
    std::vector<Unit*> out;
    for (Unit* item = inventory ? InventoryGetFirstItem(inventory) : nullptr; item;
         item = InventoryGetNextItem(item))
        if (sInCube(item))
            out.push_back(item);
    return out;
}

bool sCompare(std::int32_t have, std::int32_t want, int how)
{
    switch (how)
    {
    case 0:
        return have >= want;
    case 1:
        return have <= want;
    case 2:
        return have != want;
    default:
        return have == want;
    }
}

// -1: the stat is past the table (the recipe is skipped); 0: no comparison; 1: compare.
int sStatParam(std::int32_t stat)
{
    const std::int32_t count = DataTblsGetItemStatCostCount();
    if (stat < 0 || stat > count)
        return 0;
    return stat == count ? -1 : 1;
}

std::int32_t sShifted(std::int32_t stat, std::int32_t value)
{
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
    return row ? value >> row->nValShift : value;
}

// 1 pass, 0 fail, -1 skip the recipe. kind 0 whole stat, 1 base, 2 bonus.
int sStatTest(const Unit* unit, const CubeMainRecord* r, int kind, int how)
{
    const int param = sStatParam(r->dwParam);
    if (param <= 0)
        return param < 0 ? -1 : 1;
    const std::int32_t want = sShifted(r->dwParam, r->dwValue);
    const std::int32_t stat = r->dwParam;
    // The bonus is what remains of the whole stat without its base: whole 120 and base 100 compare
    // as 20.
    const std::int32_t whole = StatsGetUnitStat(unit, stat, 0), base = StatsGetUnitBaseStat(unit, stat, 0);
    const std::int32_t have = kind == 0 ? whole : kind == 1 ? base : whole - base;
    return sCompare(have, want, how) ? 1 : 0;
}

// Tests the ops that concern the date or the player. Ops from 15 up pass here because sCandidate
// tests them on the items. For the stat ops the number splits into kind and comparison: op 12
// gives (12-3)/4 = 2, the bonus stat, and (12-3)%4 = 1, "at most". A skip result from sStatTest
// counts as a failure.
bool sRecipeCondition(const Unit* player, const CubeMainRecord* r)
{
    const int op = r->nOp;
    if (op == 0 || op >= 15)
        return true;
    if (op == 1 || op == 2)
    {
        // Op 1 takes an inclusive range of month days, so a range whose first day is after its
        // last never matches. Op 2 counts weekdays from 1, hence the +1: Sunday is 0 on the clock
        // and 1 in the recipe.
        const CubeLocalDay day = sClock();
        return op == 1 ? r->dwParam <= day.dayOfMonth && day.dayOfMonth <= r->dwValue
                       : r->dwValue == day.dayOfWeek + 1;
    }
    // 3-6 stat, 7-10 base stat, 11-14 bonus stat, each >=, <=, !=, =.
    return sStatTest(player, r, (op - 3) / 4, (op - 3) % 4) == 1;
}

// Ops 15-27 on the first input's item: 15-18 stat >=, <=, =, !=; 19-22 base; 23-26 bonus; 27 row.
bool sItemCondition(const Unit* item, const CubeMainRecord* r)
{
    const int op = r->nOp;
    if (op < 15 || op > 27)
        return true;
    if (op == 27)
        return static_cast<std::int32_t>(ItemsGetQualityIndex(item)) == r->dwValue;
    // Item ops list "equal" before "not equal", the reverse of sCompare's cases 2 and 3, so the
    // last two are swapped. Op 17 has remainder 2, which maps to 3, "equal".
    static constexpr int kHow[4] = {0, 1, 3, 2};
    return sStatTest(item, r, (op - 15) / 4, kHow[(op - 15) % 4]) == 1;
}

bool sAllowed(const SGAMEDATA* game, const ItemsRecord* row)
{
    return row && (game->expansion || row->wVersion < kExpansionVersion);
}

// The class of the record with this code when the game may make it; -1 otherwise.
std::int32_t sClassOfCode(const SGAMEDATA* game, std::uint32_t code)
{
    std::int32_t index = 0;
    // Code 0 means the row names no such item and is not looked up.
    const ItemsRecord* row = code ? DataTblsGetItemRecordByCode(code, &index) : nullptr;
    return sAllowed(game, row) ? index : -1;
}

// With the upgrade flag, an item also stands in for the lower tiers of its own family: an elite
// item satisfies a recipe asking for its normal or exceptional form, but a normal item does not
// satisfy one asking for the elite form. Without the flag the class must be the same.
bool sClassMatches(const Unit* item, const CubeInput& in)
{
    if (in.wItem == CUBE_ANY_ITEM)
        return true;
    if (!(in.nFlags & CUBE_INPUT_UPG))
        return item->classId == in.wItem;
    const ItemsRecord* have = ItemsGetBaseRecord(item);
    const ItemsRecord* want = DataTblsGetItemRecord(in.wItem);
    if (!have || !want)
        return false;
    const std::uint32_t code = have->dwCode;
    // Comparing with the normal code keeps out items whose tiers share one code; they fall through
    // to the plain class test at the end.
    if (code == have->dwUltraCode && code != have->dwNormCode)
        return want->dwCode == code || want->dwCode == have->dwNormCode || want->dwCode == have->dwUberCode;
    if (code == have->dwUberCode && code != have->dwNormCode)
        return want->dwCode == code || want->dwCode == have->dwNormCode;
    return item->classId == in.wItem;
}

// The flags are tried in order and the first one set decides alone, so setting two does not accept
// both tiers.
bool sTierMatches(const Unit* item, const CubeInput& in)
{
    const ItemsRecord* row = ItemsGetBaseRecord(item);
    if (in.nFlags2 & CUBE_INPUT_BAS)
        return row->dwCode == row->dwNormCode;
    if (in.nFlags2 & CUBE_INPUT_EXC)
        return row->dwCode == row->dwUberCode;
    if (in.nFlags2 & CUBE_INPUT_ELI)
        return row->dwCode == row->dwUltraCode;
    return true;
}

// Decides whether one cube item can serve one input; every restriction the input sets must hold.
// The item must have passed sInCube, since its base record is read unchecked.
bool sCandidate(SGAMEDATA* game, Unit* item, const CubeMainRecord* recipe, int input)
{
    const CubeInput& in = recipe->inputs[input];
    // A class test takes precedence: when both flags are set, wItem is read as a class and the
    // type test is skipped.
    if ((in.nFlags & CUBE_INPUT_ITEM) && !sClassMatches(item, in))
        return false;
    if ((in.nFlags & CUBE_INPUT_ITEM_TYPE) && !(in.nFlags & CUBE_INPUT_ITEM) &&
        !ItemsCheckItemType(item, in.wItem))
        return false;
    if (in.nQuality && ItemsGetQuality(item) != in.nQuality)
        return false;
    // Recipes number named rows from 1 while the item stores them from 0, so item row 4 matches
    // wNamed 5.
    if ((in.nFlags & CUBE_INPUT_NAMED) && ItemsGetQualityIndex(item) + 1 != in.wNamed)
        return false;
    const bool sockets = StatsGetUnitStat(item, ITEM_STAT_SOCKETS, 0) > 0;
    if (((in.nFlags & CUBE_INPUT_NOS) && sockets) || ((in.nFlags & CUBE_INPUT_SOCK) && !sockets))
        return false;
    const bool ethereal = ItemsIsEthereal(item) != 0;
    if (((in.nFlags & CUBE_INPUT_NOE) && ethereal) || ((in.nFlags & CUBE_INPUT_ETH) && !ethereal))
        return false;
    if (!sTierMatches(item, in))
        return false;
    if ((in.nFlags2 & CUBE_INPUT_NRU) && ItemsTestFlag(item, ITEMFLAG_RUNES_WORD))
        return false;
    // For this op a quest item from a lower difficulty is refused: one carrying difficulty 0 does
    // not work in a game of difficulty 1.
    if (recipe->nOp == kOpQuestItems && ItemsIsQuestItem(item) && ItemsGetBaseRecord(item)->nQuestDiffCheck &&
        StatsGetUnitStat(item, kStatQuestDifficulty, 0) < game->difficulty)
        return false;
    if (input == 0)
    {
        // If the first output reuses the first input and adds sockets, an item that can hold none
        // is turned away here, before anything is made.
        const CubeOutput& first = recipe->outputs[0];
        if ((first.nKind == CUBE_KIND_USE_ITEM || first.nKind == CUBE_KIND_USE_TYPE) &&
            (first.nFlags & CUBE_OUTPUT_SOCK) && ItemsGetMaxSockets(item) == 0)
            return false;
        if (!sItemCondition(item, recipe))
            return false;
    }
    return true;
}

// Records for one output what it takes from the first input. It runs again for each item that
// input claims, so with several the last one supplies the level, and the item and class where the
// output uses them.
void sFillResult(SGAMEDATA* game, Unit* item, const CubeOutput& out, CubeMatchResult* result)
{
    result->itemLevel = static_cast<std::int32_t>(ItemsGetItemLevel(item));
    if (out.nFlags & CUBE_OUTPUT_MOD)
        result->item = item;
    // Class -1 means "keep the copy's own class"; sCopy changes nothing for it. A "use type"
    // output needs the class itself, because a new item is created from it.
    if (out.nKind == CUBE_KIND_USE_ITEM)
        result->item = item, result->itemClass = -1;
    else if (out.nKind == CUBE_KIND_USE_TYPE)
        result->item = item, result->itemClass = static_cast<std::int32_t>(item->classId);
    const ItemsRecord* row = ItemsGetBaseRecord(item);
    // An upgrade replaces the class only when the higher tier exists and the game allows it;
    // otherwise the tier stays -1 and the class chosen above stands.
    std::int32_t tier = -1;
    if (out.nFlags & CUBE_OUTPUT_EXC)
        tier = sClassOfCode(game, row->dwUberCode);
    else if (out.nFlags2 & CUBE_OUTPUT_ELI)
        tier = sClassOfCode(game, row->dwUltraCode);
    if (tier >= 0)
        result->itemClass = tier;
}

// Gives the level an output is made at. A fixed nLvl wins; otherwise it is a percentage of the
// player's level plus one of the first input's level. With 50 and 50, a level 80 player and a
// level 60 item give 40 + 30 = 70. Each share is rounded down separately.
std::int32_t sOutputLevel(Unit* player, const CubeOutput& out, const CubeMatchResult& result)
{
    // The products are formed in 64 bits and narrowed only after the clamp, so large table values
    // cannot overflow on the way.
    std::int64_t level = out.nLvl;
    if (level == 0)
        level = std::int64_t(out.nPLvl) * StatsGetUnitStat(player, kStatLevel, 0) / 100 +
                std::int64_t(out.nILvl) * result.itemLevel / 100;
    // A named output is never made below its row's level, or the creator would refuse the row.
    if (out.nFlags & CUBE_OUTPUT_NAMED && out.wNamed > 0)
    {
        // wNamed counts from 1, with 0 for no row. Qualities other than unique look the row up
        // among the set items.
        const std::int32_t row = out.wNamed - 1;
        if (out.nQuality == CUBE_QUALITY_UNIQUE)
        {
            if (const UniqueItemsRecord* u = DataTblsGetUniqueItemsRecord(row))
                level = std::max<std::int64_t>(level, u->wLvl);
        }
        else if (const SetItemsRecord* set = DataTblsGetSetItemsRecord(row))
            level = std::max<std::int64_t>(level, set->wLvl);
    }
    const std::int64_t top = std::max<std::int64_t>(1, DataTblsGetMaxLevel(0));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, 1, top));
}

std::int32_t sStackCap(Unit* item, std::int32_t quantity)
{
    return std::min(quantity, ItemsRecordGetMaxStack(static_cast<std::int32_t>(item->classId)));
}

// The outputs of one transmutation while they belong to nobody. Until sPlace takes them, each exit
// must pass through sFreeMade or the units would be left behind.
struct Made
{
    std::vector<Unit*> items;    // outputs, not yet placed
    std::vector<Unit*> giveBack; // socketed items copied out of an input ("rem")
    // Also set by a special output that reports success, so a recipe may succeed with both lists
    // empty.
    bool anything = false;
    bool failed = false;
};

void sFreeMade(SGAMEDATA* game, Made* made)
{
    for (Unit* u : made->items)
        ItemsRemoveItem(game, u);
    for (Unit* u : made->giveBack)
        ItemsRemoveItem(game, u);
    made->items.clear();
    made->giveBack.clear();
}

// Creates a new item rather than a copy, drawing on the player's seed.
Unit* sCreate(SGAMEDATA* game, Unit* player, const CubeOutput& out, const CubeMatchResult& result,
              std::int32_t itemClass, std::int32_t level)
{
    ItemCreateParams params{};
    params.source = player;
    params.seed = &player->seed;
    params.game = game;
    params.itemLevel = level;
    params.itemClass = itemClass;
    params.mode = ITEM_MODE_CURSOR;
    params.createFlag = 1;
    params.itemVersion = game->itemVersion;
    params.quality = out.nQuality;
    params.qualityIndex = out.wNamed;
    for (int i = 0; i < CUBE_OUTPUT_AFFIXES; ++i)
    {
        params.forcedPrefix[i] = out.wPrefix[i];
        params.forcedSuffix[i] = out.wSuffix[i];
    }
    params.creationFlags = (out.nFlags & CUBE_OUTPUT_ETH) ? ITEMCREATE_ETHEREAL : ITEMCREATE_NO_ETHEREAL;
    // Sockets are left to the creator only when the recipe gives no number. With a number they are
    // switched off here, and sFinishItem sets the exact count later.
    params.creationFlags |=
        (out.nFlags & CUBE_OUTPUT_SOCK) && out.nQuantity == 0 ? ITEMCREATE_SOCKETS : ITEMCREATE_NO_SOCKETS;
    int uniqueWasNew = 0;
    std::int32_t uniqueRow = -1;
    if (out.nKind == CUBE_KIND_USE_TYPE && (out.nFlags & CUBE_OUTPUT_REG) && result.item)
    {
        // A re-roll keeps what the input was: its quality, its named row and its level.
        params.quality = ItemsGetQuality(result.item);
        const std::uint32_t q = params.quality;
        // Only set and unique items have a named row to keep; it is passed counted from 1, and 0
        // names none.
        params.qualityIndex = q == ITEM_QUALITY_SET || q == ITEM_QUALITY_UNIQUE
                                  ? static_cast<std::int32_t>(ItemsGetQualityIndex(result.item)) + 1
                                  : 0;
        params.itemLevel = std::max(1, result.itemLevel);
        if (q == ITEM_QUALITY_UNIQUE)
        {
            uniqueRow = static_cast<std::int32_t>(ItemsGetQualityIndex(result.item));
            // Remembered before the creation, which may mark the unique as found in this game.
            uniqueWasNew = ItemsCheckUniqueFound(game, result.item) ? 0 : 1;
        }
    }
    Unit* item = ItemsCreateItem(game, &params, 0);
    // Clears the mark again if the unique was not found before, so the re-roll does not use it up.
    // Row 70 is word 2, bit 6. Rows outside the tracked range have no bit and must not index the
    // array.
    if (item && uniqueWasNew && uniqueRow >= 0 && uniqueRow < ITEM_UNIQUES_TRACKED)
        game->foundUniques[uniqueRow / 32] &= ~(1u << (uniqueRow % 32));
    return item;
}

// The copy of the input item, its class changed for "mod" when a class is given.
Unit* sCopy(SGAMEDATA* game, Unit* input, bool withSocketed, std::int32_t newClass)
{
    // A null input gives a null copy, which the caller treats as an output that could not be made.
    Unit* copy = input ? ItemsDuplicateItem(game, input, withSocketed ? 1 : 0) : nullptr;
    if (!copy)
        return nullptr;
    copy->mode = ITEM_MODE_CURSOR;
    if (newClass >= 0 && static_cast<std::uint32_t>(newClass) != copy->classId)
    {
        copy->classId = static_cast<std::uint32_t>(newClass);
        // The copied stats belong to the old class, so they are set up again for the new one. If
        // that fails the copy is removed here, as no list holds it yet.
        if (!ItemsGetBaseRecord(copy) || !ItemsInitItemStats(game, copy, nullptr, 0))
        {
            ItemsRemoveItem(game, copy);
            return nullptr;
        }
    }
    return copy;
}

// May return -1 when the first input supplied no class: a new item then cannot be made, while a
// copy keeps its own class.
std::int32_t sOutputClass(SGAMEDATA* game, const CubeOutput& out, const CubeMatchResult& result,
                          std::int32_t level)
{
    switch (out.nKind)
    {
    case CUBE_KIND_ITEM:
        return out.wItem;
    case CUBE_KIND_ITEM_TYPE:
        return PlrTradePickRandomItemClass(game, level, out.wItem);
    default:
        return result.itemClass;
    }
}

// Applies what the recipe adds to a made item: socket contents first, then properties, repair, and
// last the quantity or sockets. The item must already be in the Made list, so that a later failure
// frees it too.
void sFinishItem(SGAMEDATA* game, Unit* player, Unit* item, const CubeOutput& out, const CubeMatchResult& result,
                 bool removeSocketed, Made* made)
{
    if (removeSocketed)
        ItemsClearRuneword(game, item);
    // The gems are read from the input, not from the new item, which was made without them. They
    // are copied because the originals go when the inputs are discarded.
    if ((out.nFlags & CUBE_OUTPUT_REM) && result.item && result.item->inventory)
        for (Unit* gem = InventoryGetFirstItem(result.item->inventory); gem; gem = InventoryGetNextItem(gem))
            if (Unit* copy = sCopy(game, gem, false, -1))
                made->giveBack.push_back(copy);
    for (const CubeOutputMod& mod : out.mods)
    {
        if (mod.dwProperty < 0)
            continue;
        // The roll uses the item's own seed and happens only for chances 1 to 99; any other value,
        // 0 included, applies the property without a draw.
        if (mod.nChance >= 1 && mod.nChance <= 99 &&
            static_cast<std::int32_t>((SeedStep(ItemsGetSeed(item)) & 0xFFFF) % 100) > mod.nChance)
            continue;
        const ItemPropertySlot slot{mod.dwProperty, mod.wParam, mod.wMin, mod.wMax};
        ItemModsCallPropertyFunc(ITEMMODS_AFFIX, nullptr, item, &slot, 0, 0, nullptr);
    }
    const bool stackable = ItemsIsStackable(item) != 0;
    if (out.nFlags2 & CUBE_OUTPUT_REP)
    {
        if (stackable)
        {
            // For stackable items a repair sets the recipe's quantity, held to the stack limit; a
            // quantity of 0 leaves the stack as it is.
            if (out.nQuantity)
                StatsSetUnitStat(item, kStatQuantity, sStackCap(item, out.nQuantity), 0);
        }
        else if (ItemsTestFlag(item, ITEMFLAG_BROKEN))
            ItemModeEnableItem(game, player, item);
        else if (ItemsHasDurability(item))
            StatsSetUnitStat(item, kStatDurability, StatsGetUnitStat(item, kStatMaxDurability, 0), 0);
    }
    // Recharging waits for the charge refill of the item code.
    if (!(out.nFlags & CUBE_OUTPUT_SOCK))
    {
        if (stackable && out.nQuantity)
            StatsSetUnitStat(item, kStatQuantity, sStackCap(item, out.nQuantity), 0);
    }
    else if (out.nQuantity && StatsGetUnitStat(item, ITEM_STAT_SOCKETS, 0) == 0 &&
             !ItemsTestFlag(item, ITEMFLAG_SOCKETED))
    {
        // Under the socket flag nQuantity is a socket count, used only on an item without sockets.
        // It is cut to what the item can hold, then by quality: asking 4 on a magic item that can
        // hold 5 gives 3, and on a unique 1.
        std::int32_t n = std::min<std::int32_t>(out.nQuantity, ItemsGetMaxSockets(item));
        const std::uint32_t q = ItemsGetQuality(item);
        if (q >= ITEM_QUALITY_SET && q <= ITEM_QUALITY_CRAFTED)
            n = std::min(n, 1);
        else if (q == ITEM_QUALITY_MAGIC || q == ITEM_QUALITY_TEMPERED)
            n = std::min(n, 3);
        if (n > 0)
        {
            ItemsSetFlag(item, ITEMFLAG_SOCKETED, 1);
            ItemsSetSocketCount(item, n);
        }
    }
}

// Whether every made item fits the cube's grid once it is empty: tried on a scratch grid,
// so the player's inventory is not touched until the outcome is known.
bool sAllFit(Unit* player, const Made& made, std::int32_t layout)
{
    // Without an owner: an owned inventory would become the player's own.
    Inventory* scratch = InventoryAlloc(player->pool, nullptr);
    if (!scratch)
        return false;
    bool fit = true;
    // Units that went in are taken out again before the scratch grid is freed, because sPlace
    // later puts the same units into the player's inventory.
    std::vector<Unit*> placed;
    for (const auto* list : {&made.items, &made.giveBack})
        for (Unit* u : *list)
        {
            if (InventoryPlaceInFreeSpot(scratch, u, layout, CUBE_PAGE) != 1)
            {
                fit = false;
                break;
            }
            placed.push_back(u);
        }
    for (Unit* u : placed)
        InventoryRemoveItem(scratch, u);
    InventoryFree(scratch);
    return fit;
}

void sPlace(SGAMEDATA* game, Unit* player, Unit* item, std::int32_t layout)
{
    if (InventoryPlaceInFreeSpot(player->inventory, item, layout, CUBE_PAGE) != 1)
    {
        // Checked to fit beforehand; an item that does not is removed, never left loose.
        LogMessage("Cube: output %u did not fit and was removed", item->unitId);
        ItemsRemoveItem(game, item);
        return;
    }
    // The unit gets its final mode, page, owner and identified flag before it is marked as new for
    // the player.
    item->mode = ITEM_MODE_STORED;
    ItemsSetInvPage(item, CUBE_PAGE);
    ItemsSetOwnerId(item, player->unitId);
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    ItemOpsMark(player, item, ITEMPEND_NEW_OWNED);
}

// Item codes are four characters padded with spaces, so the blank after "box" is part of the code.
Unit* sHeldBox(SGAMEDATA* game, Unit* player, std::uint32_t id)
{
    Unit* box = ItemOpsHeldItem(game, player, id);
    return box && ItemsGetBaseRecord(box) && ItemsGetCode(box) == ExcelMakeCode("box ") ? box : nullptr;
}
} // namespace

// Indexed by nKind - 1, so the order must follow the special output kinds. A nonzero return counts
// as something made; after a 0, a recipe with no other output fails and keeps its inputs.
const CubeSpecialOutputFn CubeSpecialOutputTable[3] = {sMeadowPortal, sNothing, sNothing};

// Null brings back the system clock.
void CubeSetClock(CubeLocalDay (*clock)()) { sClock = clock ? clock : sClockNow; }

// Picks a class of the item type that can spawn at the level, using the game's seed: one draw for
// where the scan starts and one among the matches. With no match the result is class 0, not -1.
std::int32_t PlrTradePickRandomItemClass(SGAMEDATA* game, std::int32_t level, std::int32_t itemType)
{
    const ItemsTable* table = DataTblsGetItemsTable();
    if (!game || !table || table->count <= 0)
        return 0;
    const std::int32_t n = table->count;
    if (n == 1)
        return 0;
    const std::int32_t start = SeedRandom(&game->seed, n);
    const std::int32_t end = start == 0 ? n - 1 : start - 1;
    std::vector<std::int32_t> found;
    // The list stops at 256 entries. When more classes match, the random start decides which ones
    // get in, so the picks are not confined to the front of the table.
    for (std::int32_t i = start; i != end && found.size() < 256; i = (i + 1) % n)
    {
        const ItemsRecord* row = DataTblsGetItemRecord(static_cast<std::uint32_t>(i));
        if (row && ItemsRecordCheckItemType(i, itemType) && row->nSpawnable &&
            (row->wVersion < kExpansionVersion || game->itemVersion >= kExpansionVersion) && row->nLevel <= level)
            found.push_back(i);
    }
    if (found.empty())
        return 0;
    return found[static_cast<std::size_t>(SeedRandom(&game->seed, static_cast<std::int32_t>(found.size())))];
}

// Claims for one input each unclaimed cube item that fits it, not just as many as it needs. Inputs
// must be matched in order with the same used array, and a broad input listed before a narrow one
// can take its item. Marks are not undone on failure, so each recipe needs a fresh array.
int PlrTradeMatchCubeInput(SGAMEDATA* game, Inventory* inventory, const CubeMainRecord* recipe, int input,
                           CubeMatchResult* results, std::uint8_t* used)
{
    if (!game || !inventory || !recipe || input < 0 || input >= CUBE_INPUTS || !results || !used)
        return 0;
    const CubeInput& in = recipe->inputs[input];
    // An input without an item or type flag is an empty slot and counts as satisfied.
    if (!(in.nFlags & (CUBE_INPUT_ITEM | CUBE_INPUT_ITEM_TYPE)))
        return 1;
    const int wanted = in.nQuantity ? in.nQuantity : 1;
    int count = 0, k = 0;
    bool stackable = false;
    for (Unit* item = InventoryGetFirstItem(inventory); item; item = InventoryGetNextItem(item))
    {
        if (!sInCube(item))
            continue;
        // Positions count cube items only and stay valid from one input to the next because
        // nothing moves during matching.
        const int index = k++;
        if (index < CUBE_TRACKED_ITEMS && used[index])
            continue;
        if (!sCandidate(game, item, recipe, input))
            continue;
        if (input == 0)
            for (int o = 0; o < CUBE_OUTPUTS; ++o)
                sFillResult(game, item, recipe->outputs[o], &results[o]);
        if (index < CUBE_TRACKED_ITEMS)
            used[index] = 1;
        ++count;
        stackable = stackable || ItemsIsStackable(item);
    }
    // The count must be exact: three wanted and four fitting items fail. Stackable items may
    // exceed it. Units are counted, not the quantity inside a stack.
    return count == wanted || (stackable && count >= wanted) ? 1 : 0;
}

// Works in two phases. Everything that can fail happens first, on copies and new units; inputs are
// touched only after the outputs are known to fit. Returns 0 with the inputs kept if an output
// fails, nothing was made or there is no room.
int PlrTradeMakeCubeOutputs(SGAMEDATA* game, Unit* player, const CubeMainRecord* recipe, CubeMatchResult* results,
                            int destroyInputs)
{
    if (!game || !player || !player->inventory || !recipe || !results)
        return 0;
    Made made;
    bool noMods = false;
    for (int o = 0; o < CUBE_OUTPUTS && !made.failed; ++o)
    {
        const CubeOutput& out = recipe->outputs[o];
        const CubeMatchResult& result = results[o];
        if (out.nKind == 0)
            continue;
        // Both flags make the output without its socketed items; only "rem" hands copies of them
        // back.
        const bool removeSocketed = (out.nFlags & (CUBE_OUTPUT_UNS | CUBE_OUTPUT_REM)) != 0;
        const std::int32_t level = sOutputLevel(player, out, result);
        if (out.nKind >= CUBE_KIND_MEADOW_PORTAL && out.nKind <= CUBE_KIND_RIFT_FINALE_PORTAL)
        {
            if (CubeSpecialOutputTable[out.nKind - 1](game, player))
                made.anything = true;
            continue;
        }
        if (out.nKind < CUBE_KIND_ITEM)
            continue;
        Unit* item = nullptr;
        if (out.nFlags & CUBE_OUTPUT_MOD)
        {
            // A "use item" output takes the recorded class directly: -1 to stay as it is, or the
            // upgraded tier.
            const std::int32_t cls =
                out.nKind == CUBE_KIND_USE_ITEM ? result.itemClass : sOutputClass(game, out, result, level);
            item = sCopy(game, result.item, !removeSocketed, cls);
        }
        else if (out.nKind == CUBE_KIND_USE_ITEM)
        {
            item = sCopy(game, result.item, !removeSocketed, -1);
            if (item && out.nQuality == ITEM_QUALITY_TEMPERED)
            {
                // The tempered quality is set only once both name parts were picked. If either
                // fails, the copy keeps its quality and the recipe's properties are blanked below.
                if (ItemAffixPickRareName(item, 1) && ItemAffixPickRareName(item, 0))
                    ItemsSetQuality(item, ITEM_QUALITY_TEMPERED);
                else
                    noMods = true;
            }
        }
        else
        {
            const std::int32_t cls = sOutputClass(game, out, result, level);
            item = cls >= 0 ? sCreate(game, player, out, result, cls, level) : nullptr;
        }
        if (!item)
        {
            // An output that cannot be made voids the whole transmutation.
            LogMessage("Cube: output %d of a recipe could not be made", o);
            made.failed = true;
            break;
        }
        made.items.push_back(item);
        CubeOutput effective = out;
        if (noMods)
            for (CubeOutputMod& m : effective.mods)
                m.dwProperty = -1;
        sFinishItem(game, player, item, effective, result, removeSocketed, &made);
        made.anything = true;
    }
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, CUBE_PAGE, game->expansion != 0);
    // A missing grid layout matters only when there are items to place.
    if (made.failed || !made.anything || (!made.items.empty() && layout < 0) || !sAllFit(player, made, layout))
    {
        sFreeMade(game, &made);
        return 0;
    }
    // sAllFit tested against an empty cube, so the inputs have to go before anything is placed.
    // From here on the item pointers in results must not be read.
    if (destroyInputs)
        for (Unit* item : sCubeItems(player->inventory))
        {
            ItemsSetInvPage(item, CUBE_PAGE);
            ItemModeDiscardItem(game, player, item);
        }
    ObjPlaceholderQueueSound(player, CUBE_SOUND_DONE);
    // The same order as in sAllFit: the free spot found for a unit depends on those placed before
    // it.
    for (const auto* list : {&made.items, &made.giveBack})
        for (Unit* u : *list)
            sPlace(game, player, u, layout);
    return 1;
}

// Runs the transmutation the player's operate request asks for; the request must name a box the
// player holds.
int PlrTradeTransmute(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || !player->inventory)
        return 0;
    std::uint32_t type = 0, id = 0;
    if (!SUnitGetOperateRequest(player, &type, &id) || type != UNIT_ITEM || !sHeldBox(game, player, id))
        return 0;
    const std::vector<Unit*> items = sCubeItems(player->inventory);
    if (items.empty())
        return 0;
    const std::int32_t count = DataTblsGetCubeMainCount();
    for (std::int32_t row = 0; row < count; ++row)
    {
        const CubeMainRecord* r = DataTblsGetCubeMainRecord(row);
        // Cheap row tests come first. Class 255 means any class, and the number of items in the
        // cube must equal nNumInputs, so an extra item rules the row out.
        if (!r || !r->nEnabled || (!game->expansion && r->wVersion > 99) ||
            (r->nLadder && game->gameType == 0 && !game->ladder) || r->nMinDiff > game->difficulty ||
            (r->nClass != 255 && r->nClass != player->classId) || r->nNumInputs != items.size())
            continue;
        if (r->nOp >= 3 && r->nOp <= 14 && sStatParam(r->dwParam) < 0)
            continue;
        if (!sRecipeCondition(player, r))
            continue;
        // Made anew for each row, since a row that fails halfway leaves claims and results behind.
        CubeMatchResult results[CUBE_OUTPUTS];
        for (CubeMatchResult& m : results)
            m = {nullptr, -1, 0};
        std::uint8_t used[CUBE_TRACKED_ITEMS] = {};
        bool all = true;
        for (int i = 0; i < CUBE_INPUTS && all; ++i)
            all = PlrTradeMatchCubeInput(game, player->inventory, r, i, results, used) == 1;
        // The first row whose inputs match is final. If its outputs cannot be made, no later row
        // is tried, so the table's order sets the priority.
        if (all)
            return PlrTradeMakeCubeOutputs(game, player, r, results, 1);
    }
    return 0;
}

// Moves an item into the cube. outReason may be null; it becomes 1 for a request naming a wrong
// box or item and stays 0 when a valid request is turned down.
int ItemModePutIntoCube(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::uint32_t boxId, int* outReason)
{
    int scratch = 0;
    int& reason = outReason ? *outReason : scratch;
    reason = 0;
    if (!game || !player)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* box = SUnitFindUnit(game, UNIT_ITEM, boxId);
    if (!box || box->mode != ITEM_MODE_STORED || !ItemsGetBaseRecord(box) ||
        ItemsGetCode(box) != ExcelMakeCode("box "))
    {
        reason = 1;
        return 0;
    }
    // While the player is engaged with another player, a box on any page but 0 takes no items.
    if (PlrTradeIsEngagedWithPlayer(game, player) && ItemsGetInvPage(box) != 0)
    {
        ObjPlaceholderQueueSound(player, CUBE_SOUND_REFUSED);
        return 0;
    }
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item)
    {
        reason = 1;
        return 0;
    }
    if (item->mode != ITEM_MODE_FLOOR && item->mode != ITEM_MODE_CURSOR)
    {
        reason = 1;
        return 0;
    }
    const std::uint8_t page = ItemsGetInvPage(item);
    // The page is set before the placement, to aim it at the cube, and the old one is kept so that
    // it can be put back.
    ItemsSetInvPage(item, CUBE_PAGE);
    if (!ItemModePlaceInInventory(__FILE__, __LINE__, game, player, itemId, 0, 0, 1, 1, nullptr))
        ItemsSetInvPage(item, page); // no room: the item stays where it was
    return 1;
}

// Handles the client's request to drop the cursor item into a cube.
int CCmdItemCmd2A(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.first, boxId = m.second;
    // Only the player's own cursor item goes into a cube the player holds.
    Unit* item = ItemOpsHeldItem(game, player, id);
    // The last test stops a box from being put into itself.
    if (!item || item != ItemOpsCursorItem(player) || !sHeldBox(game, player, boxId) || id == boxId)
        return CCMD_NOT_FOUND;
    int reason = 0;
    ItemModePutIntoCube(game, player, id, boxId, &reason);
    // Only reason 1 is reported as refused. A full cube, or a box closed by a trade, still answers
    // done.
    return reason == 1 ? CCMD_REFUSED : CCMD_DONE;
}
