/*
 * Builds item units, either from a creation block, from a saved image or as a copy of another
 * item. ItemsCreateItem makes the unit, sets its version, seeds and level, and hands it to
 * ItemsInitItemStats, which rolls the base stats and then calls ItemsApplyQuality. That step picks
 * a quality and runs its routine through sRunQuality; a routine that fails goes through sFallback
 * to a plainer quality, and the chain ends at normal. Two random streams are in play: the unit's
 * seed drives the base stats, the item's own seed drives quality, ethereal and sockets. The order
 * of draws decides what a given seed makes, so moving or adding a draw changes items rebuilt from
 * stored seeds.
 */
#include "server/items/item_create.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/items/item_stream.h"
#include "model/players/player_data.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/item_affixes.h"
#include "server/items/item_units.h"
#include "server/items/sockets.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/levels.h"
#include "tables/seed.h"
#include "util/log_thread.h"

namespace
{
// One event kind serves both durability repair and quantity refill, so a pending event of either
// sort blocks a second one in ItemsQueueRegenEvents.
constexpr std::uint32_t kRegenEvent = 3;
constexpr std::uint32_t kOwnModsFlag = 64;
constexpr std::int32_t kTypeAnyShield = 3;
constexpr std::int32_t kTypeSpecialKind = 11;
constexpr std::int32_t kTypeTwoSockets = 37;
constexpr std::int32_t kTypeWeapon = 45;
constexpr std::int32_t kTypeArmor = 50;
constexpr std::int32_t kTypeLowAffixLevel = 52;
// Marks an item that names no table row. Cast to a signed row it becomes -1, which the range
// checks on the found bits turn away.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr std::uint32_t kFirstActionFlag = 0x1;

Seed* sItemSeed(Unit* item) { return ItemsGetSeed(item); }

// Draws from the unit's seed, not from the item's own seed that sItemSeed returns. Base stats and
// the picture variant use this stream, so a change in the quality rolls does not shift them.
std::int32_t sDraw(Unit* unit, std::int32_t n) { return SeedRandom(&unit->seed, n); }

// The item's own stat, its base value.
std::int32_t sBase(const Unit* item, std::int32_t stat) { return StatsGetUnitBaseStat(item, stat, 0); }
void sSet(Unit* item, std::int32_t stat, std::int32_t value) { StatsSetUnitStat(item, stat, value, 0); }

// Current and maximum durability are scaled from their base values and each is capped at 255. With
// factor 3, a maximum of 40 becomes 120 and one of 100 becomes 255.
void sScaleDurability(Unit* item, std::int32_t factor)
{
    for (std::int32_t stat : {ITEM_STAT_DURABILITY, ITEM_STAT_MAX_DURABILITY})
        sSet(item, stat, std::min(255, sBase(item, stat) * factor));
}

void sRollDurability(Unit* item, const ItemsRecord* base)
{
    // The current value starts from half the table's durability plus a draw over that half: for 50
    // it is 25 plus a draw of 25. A table value of 0 or 1 has a half of 0, so no draw is taken and
    // the unit's seed does not move.
    const std::int32_t d = base->nDurability;
    const std::int32_t half = d / 2;
    const std::int32_t current = d <= 1 ? half : half + sDraw(item, half);
    sSet(item, ITEM_STAT_DURABILITY, std::min(255, current));
    sSet(item, ITEM_STAT_MAX_DURABILITY, d);
}

std::int32_t sRollStack(Unit* item, std::int32_t low, std::int32_t top, const ItemCreateParams* params)
{
    // The draw is taken even when the block's override then replaces it, so the draws that follow
    // on the unit's seed are the same with or without an override.
    std::int32_t n = low + sDraw(item, top - low);
    if (params && params->quantityOverride >= 1)
        n = params->quantityOverride;
    return n;
}

std::uint32_t sSeedOf(Unit* item) { return sItemSeed(item)->low; }

// Sets both the remembered starting seed and the running state, so the two agree until the next
// draw. The starting seed matters later too, because ItemsRollSockets derives the socket count
// from it.
void sReseed(Unit* item, std::uint32_t value)
{
    ItemsSetInitSeed(item, value);
    SeedInitLow(sItemSeed(item), value);
}

bool sIsUnitType(const Unit* unit, std::uint32_t type) { return unit && unit->unitType == type; }

// The found table packs 32 rows to a word. Row 37 sits in word 37 >> 5 = 1 at bit 37 & 31 = 5.
std::uint32_t sFoundBit(std::int32_t row) { return 1u << (row & 31); }

bool sUniqueFound(const SGAMEDATA* game, std::int32_t row)
{
    // Without a game, or for a row outside the tracked range, the answer is false. Callers that
    // must refuse untracked rows therefore test the range themselves, as sMakeUnique does.
    return game && row >= 0 && row < ITEM_UNIQUES_TRACKED && (game->foundUniques[row >> 5] & sFoundBit(row));
}

void sMarkUniqueFound(SGAMEDATA* game, std::int32_t row)
{
    if (game && row >= 0 && row < ITEM_UNIQUES_TRACKED)
        game->foundUniques[row >> 5] |= sFoundBit(row);
}

// Ladder-only rows are not made in an ordinary game outside the ladder.
bool sLadderRefused(const SGAMEDATA* game, const UniqueItemsRecord& row)
{
    return game && game->gameType == GAME_TYPE_OTHER && !game->ladder && (row.dwFlags & UNIQUE_ITEMS_FLAG_LADDER);
}

void sMakeUniqueOf(Unit* item, std::int32_t row)
{
    // The property call is given no row, so the index has to be on the item before it runs. The
    // item is left unidentified; a caller that wants it identified must set the flag afterwards,
    // as ItemsCreateItemFromClass does.
    ItemsSetQualityIndex(item, std::uint32_t(row));
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 0);
    ItemModsApplyProperties(ITEMMODS_UNIQUE, nullptr, item, nullptr, 0, 0);
}

// Declared ahead because it and sFallback call each other. The recursion ends since each fallback
// leads towards normal, and the normal routine has no fallback: unique to rare, rare to magic,
// magic to superior, superior to normal.
int sRunQuality(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t quality,
                std::uint32_t* noted);

// Back to the seed noted at the start of the quality step, one roll for the seed's sake,
// and the fallback quality's routine.
int sFallback(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t quality, std::uint32_t* noted)
{
    // The affixes and index of the failed attempt are cleared first, so the next routine does not
    // find half of an earlier quality on the item.
    ItemsResetAffixes(item);
    ItemsSetQualityIndex(item, 0);
    sReseed(item, *noted);
    // The result is dropped; only the movement of the seed counts. It must run before
    // params->quality is written, because for a version other than 0 a block that already names a
    // quality makes ItemsRollQuality return without a draw.
    ItemsRollQuality(item, params);
    ItemsSetQuality(item, quality);
    // The block is updated too, so code that reads it after the call sees the quality of the
    // fallback and not the one first asked for.
    if (params)
        params->quality = quality;
    *noted = sSeedOf(item);
    return sRunQuality(game, item, params, quality, noted);
}

int sFallbackRare(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* noted)
{
    // An item that failed to become unique gets triple durability as a rare one. Version 0 is left
    // out here because sMakeUnique has already multiplied its durability by 5 before looking for a
    // row.
    ItemsSetQualityIndex(item, kNoIndex);
    if (ItemsGetVersion(item) != 0 && ItemsHasDurability(item))
        sScaleDurability(item, 3);
    return sFallback(game, item, params, ITEM_QUALITY_RARE, noted);
}

// Finds a unique row for the item's base code in one of three ways: the row named by a copied
// block, the first free row for version 0, or a draw weighted by rarity for other versions. A
// search that ends without a usable row goes to rare, apart from bases that must be unique. The
// item starts with no index, so a success without a row can be told apart.
int sMakeUnique(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* noted)
{
    ItemsSetQualityIndex(item, kNoIndex);
    const std::uint16_t version = ItemsGetVersion(item);
    if (version == 0 && ItemsHasDurability(item))
        sScaleDurability(item, 5);
    const std::uint32_t code = ItemsGetBaseRecord(item)->dwCode;
    const UniqueItemsRecord* rows = DataTblsGetUniqueItemsRows();
    const std::int32_t count = rows ? DataTblsGetUniqueItemsCount() : 0;
    const bool quest = ItemsIsQuestItem(item) != 0;

    if (params && params->copy)
    {
        // For a copy, qualityIndex is the row itself, counted from 0. The forced pick further down
        // reads the same field as row + 1, so the two forms must not be mixed.
        const UniqueItemsRecord* row = DataTblsGetUniqueItemsRecord(params->qualityIndex);
        if (!row || params->qualityIndex < 0 || params->qualityIndex >= count)
            return sFallbackRare(game, item, params, noted);
        ItemsSetQualityIndex(item, std::uint32_t(params->qualityIndex));
        // A row that belongs to another base keeps its index on the item but gives no properties,
        // and the call still counts as a success.
        if (row->dwCode == code)
            sMakeUniqueOf(item, params->qualityIndex);
        return 1;
    }
    if (version == 0)
    {
        // Version 0 takes no draw: the first enabled row for the code that is not yet found wins,
        // so table order decides. Quest items, and items made without a game, skip the found test.
        // Rows past the tracked range are open to those alone.
        for (std::int32_t i = 0; i < count; ++i)
        {
            const UniqueItemsRecord& row = rows[i];
            if (row.wVersion > 99 || !(row.dwFlags & UNIQUE_ITEMS_FLAG_ENABLED) || row.dwCode != code ||
                sLadderRefused(game, row))
                continue;
            if (!game || quest || (i < ITEM_UNIQUES_TRACKED && !sUniqueFound(game, i)))
            {
                sMakeUniqueOf(item, i);
                return 1;
            }
        }
        return sFallbackRare(game, item, params, noted);
    }

    // Candidates live for this call only, so two games never share them.
    struct Candidate
    {
        std::int32_t row;
        std::int64_t cumulative;
    };
    // Each entry holds the running total of rarities up to and including its own row, so one draw
    // over the total picks a row by weight.
    std::vector<Candidate> candidates;
    std::int64_t total = 0;
    const std::int32_t level = std::int32_t(ItemsGetItemLevel(item));
    for (std::int32_t i = 0; i < count; ++i)
    {
        const UniqueItemsRecord& row = rows[i];
        if (!(row.dwFlags & UNIQUE_ITEMS_FLAG_ENABLED) || row.dwCode != code)
            continue;
        if (row.wVersion >= ITEM_VERSION_EXPANSION && version < ITEM_VERSION_EXPANSION)
            continue;
        if (sLadderRefused(game, row) || std::int32_t(row.wLvl) > level)
            continue;
        // A rarity of 0 counts as 1, so no listed row is impossible to draw. Rarities of 3, 1 and
        // 0 give running totals of 3, 4 and 5.
        total += std::max<std::int32_t>(1, row.wRarity);
        candidates.push_back({i, total});
    }
    if (candidates.empty())
    {
        // ItemsApplyQuality forces such a base to unique, so it is not turned into a rare. It
        // stays unique with no index and no unique properties.
        if (ItemsGetUniqueColumn(item))
            return 1;
        return sFallbackRare(game, item, params, noted);
    }
    std::int32_t pick = -1;
    // A nonzero qualityIndex asks for row qualityIndex - 1, so 5 means row 4, and 0 leaves the
    // choice to the draw. A row that is not among the candidates leaves pick at -1, which ends in
    // the rare fallback.
    if (params && params->qualityIndex != 0)
    {
        for (const Candidate& c : candidates)
            if (c.row == params->qualityIndex - 1)
                pick = c.row;
    }
    else
    {
        // The total is kept in 64 bits, while the draw takes a 32-bit bound, hence the cap. With
        // totals 3, 4 and 5, a draw of 2 takes the first row, 3 the second and 4 the third.
        const std::int64_t r =
            SeedRandom(sItemSeed(item), std::int32_t(std::min<std::int64_t>(total, 0x7FFFFFFF)));
        for (const Candidate& c : candidates)
            if (c.cumulative > r)
            {
                pick = c.row;
                break;
            }
    }
    const bool tracked = !quest && game;
    // A row already found is not exchanged for another candidate; the item goes straight to rare.
    // Quest items and items made without a game are not limited this way.
    if (tracked && (pick < 0 || pick >= ITEM_UNIQUES_TRACKED || sUniqueFound(game, pick)))
        return sFallbackRare(game, item, params, noted);
    const UniqueItemsRecord* row = pick >= 0 ? DataTblsGetUniqueItemsRecord(pick) : nullptr;
    if (!row || row->dwCode != code)
        return sFallbackRare(game, item, params, noted);
    // Rows without a limit leave no mark and can be made again in the same game. Copies return
    // earlier in the method, so making one marks nothing.
    if (!(row->dwFlags & UNIQUE_ITEMS_FLAG_NOLIMIT))
        sMarkUniqueFound(game, pick);
    sMakeUniqueOf(item, pick);
    return 1;
}

// Runs the routine of one quality and returns 1 on success. On failure most cases hand over to a
// fallback, which calls back in here with the next quality, so the item's final quality may differ
// from the argument. Callers must read it again from the item.
int sRunQuality(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t quality, std::uint32_t* noted)
{
    switch (quality)
    {
    case ITEM_QUALITY_LOW:
        return ItemAffixMakeLowQuality(item, params) ? 1 : ItemsFallbackNormal(game, item, params, noted);
    case ITEM_QUALITY_NORMAL:
        return ItemsNormalQuality(game, item, params);
    case ITEM_QUALITY_SUPERIOR:
        ItemsSetQualityIndex(item, kNoIndex);
        return ItemAffixMakeSuperior(item, params) ? 1 : ItemsFallbackNormal(game, item, params, noted);
    case ITEM_QUALITY_MAGIC:
        return ItemsMakeMagic(item, params) ? 1 : ItemsFallbackSuperior(game, item, params, noted);
    case ITEM_QUALITY_SET:
        ItemsSetQualityIndex(item, kNoIndex);
        if (ItemAffixMakeSetItem(item, params))
            return 1;
        // A set item that could not be made comes out magic with double durability, for example 30
        // becomes 60. Only versions other than 0 get this.
        if (ItemsGetVersion(item) != 0 && ItemsHasDurability(item))
            sScaleDurability(item, 2);
        return ItemsFallbackMagic(game, item, params, noted);
    case ITEM_QUALITY_RARE:
        ItemsSetRarePrefix(item, 0);
        ItemsSetRareSuffix(item, 0);
        return ItemAffixMakeRare(item, params) ? 1 : ItemsFallbackMagic(game, item, params, noted);
    case ITEM_QUALITY_UNIQUE:
        return sMakeUnique(game, item, params, noted);
    case ITEM_QUALITY_CRAFTED:
        ItemsSetRarePrefix(item, 0);
        ItemsSetRareSuffix(item, 0);
        return ItemAffixMakeQuality8(item, params) ? 1 : ItemsFallbackNormal(game, item, params, noted);
    case ITEM_QUALITY_TEMPERED:
    {
        ItemsSetRarePrefix(item, 0);
        ItemsSetRareSuffix(item, 0);
        const int prefix = ItemAffixPickRareName(item, 1);
        const int suffix = ItemAffixPickRareName(item, 0);
        // Both halves of the name are needed. If either pick gives 0, nothing is stored and the
        // item falls back to normal.
        if (!prefix || !suffix)
            return ItemsFallbackNormal(game, item, params, noted);
        ItemsSetRarePrefix(item, std::uint16_t(prefix));
        ItemsSetRareSuffix(item, std::uint16_t(suffix));
        return 1;
    }
    default:
        return 0;
    }
}

// Makes weapons and armour with durability ethereal by request or by a 5 in 100 chance. It runs
// after the quality routine because low, set and quest items are excluded, and a fallback may have
// changed the quality.
void sRollEthereal(Unit* item, ItemCreateParams* params)
{
    const std::uint32_t flags = params ? params->creationFlags : 0;
    if (ItemsGetVersion(item) < ITEM_VERSION_EXPANSION || (flags & ITEMCREATE_NO_ETHEREAL))
        return;
    const std::uint32_t quality = ItemsGetQuality(item);
    if (!(ItemsCheckItemType(item, kTypeWeapon) || ItemsCheckItemType(item, kTypeArmor)) ||
        !ItemsHasDurability(item) || quality == ITEM_QUALITY_LOW || quality == ITEM_QUALITY_SET ||
        ItemsIsQuestItem(item))
        return;
    // The step is taken before the request flags are looked at, so a forced item and a lucky one
    // leave the item's seed in the same state. An item ruled out above takes no step.
    const std::uint32_t r = SeedStep(sItemSeed(item));
    if (!((params && (params->itemFlags & ITEMFLAG_ETHEREAL)) || r % 100 < 5 || (flags & ITEMCREATE_ETHEREAL)))
        return;
    ItemsSetFlag(item, ITEMFLAG_ETHEREAL, 1);
    ItemModsApplyEtherealBonus(item);
    if (ItemsHasDurability(item))
    {
        // Halved and raised by one, so it never reaches 0 from a small value: 40 becomes 21 and 1
        // becomes 1. The current durability is set to the new maximum, which drops the value
        // rolled by sRollDurability.
        const std::int32_t max = sBase(item, ITEM_STAT_MAX_DURABILITY) / 2 + 1;
        sSet(item, ITEM_STAT_MAX_DURABILITY, max);
        sSet(item, ITEM_STAT_DURABILITY, max);
    }
}

// Adds the extra affix that some bases carry, picked from the group in nAutoPrefix. It must come
// after all fallbacks, because ItemsResetAffixes clears the automatic affix as well. Having no
// fitting affix is no failure; the item goes without.
void sAddAutoAffix(Unit* item)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    const std::uint32_t q = ItemsGetQuality(item);
    if (!base || ItemsGetVersion(item) < ITEM_VERSION_EXPANSION || !base->nAutoPrefix || q == ITEM_QUALITY_SET ||
        q == ITEM_QUALITY_UNIQUE)
        return;
    const int id = ItemAffixPickMagicInGroup(item, 1, 1, 0, 1, 0, base->nAutoPrefix);
    if (!id)
        return;
    ItemsSetAutoAffix(item, std::uint16_t(id));
    if (const MagicAffixRecord* row = DataTblsGetMagicAffixRecord(id))
        ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, item, row, 0, 0);
}

void sRemove(SGAMEDATA* game, Unit* item) { SUnitRemoveUnit(game, item); }

// The name of an ear's or a personalised item's maker, from the block of a copy or from the
// source player.
bool sTakeName(Unit* item, const ItemCreateParams* params, bool ear)
{
    if (params->copy)
    {
        // The buffer is one byte longer than the block's name and starts zeroed, so the text is
        // terminated even when the name fills the whole field.
        char name[ITEM_CREATE_NAME_SIZE + 1] = {};
        std::memcpy(name, params->name, ITEM_CREATE_NAME_SIZE);
        ItemsSetName(item, name);
        if (ear)
        {
            ItemsSetNameLevel(item, std::uint8_t(params->nameLevel));
            ItemsSetFlag(item, ITEMFLAG_EAR_MARK, (params->itemFlags & ITEMFLAG_EAR_MARK) != 0);
        }
        return true;
    }
    Unit* source = params->source;
    // A living source is needed when the block is no copy. False makes ItemsCreateItem remove the
    // item and return null.
    if (!sIsUnitType(source, UNIT_PLAYER) || !source->typeData)
        return false;
    ItemsSetName(item, UnitsGetPlayerName(source));
    if (ear)
    {
        // The name level is held in one byte, so only the low eight bits of the player's level are
        // kept.
        ItemsSetNameLevel(item, std::uint8_t(StatsGetUnitBaseStat(source, kStatLevel, 0) & 0xFF));
        const GameClient* client = UnitsGetTypeData(source)->client;
        if (client && (client->flagWord & CLIENT_CHAR_HARDCORE))
            ItemsSetFlag(item, ITEMFLAG_EAR_MARK, 1);
    }
    return true;
}

// A copy keeps what the block says of it.
void sApplyCopy(Unit* item, ItemCreateParams* params)
{
    // This runs after ItemsInitItemStats, so the block's flags, quantity and durability overwrite
    // what was just rolled. The flags are set or cleared to match, not merely added.
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, (params->itemFlags & ITEMFLAG_IDENTIFIED) != 0);
    ItemsSetFlag(item, ITEMFLAG_MONSTER_GEAR, (params->itemFlags & ITEMFLAG_MONSTER_GEAR) != 0);
    // Version 0 items that are socketed in the block but have not gained sockets yet get a count
    // from their starting seed: seed 10 with a maximum of 4 gives 10 % 4 + 1 = 3. If the base can
    // hold none, the flag is taken out of the block so that the loop below does not set it.
    if (ItemsGetVersion(item) == 0 && ItemsGetItemType(item) != kTypeAnyShield &&
        (params->itemFlags & ITEMFLAG_SOCKETED) && !ItemsTestFlag(item, ITEMFLAG_SOCKETED))
    {
        const std::int32_t max = ItemsGetMaxSockets(item);
        if (max > 0)
            ItemsSetSocketCount(item, std::int32_t(ItemsGetInitSeed(item) % std::uint32_t(max)) + 1);
        else
            params->itemFlags &= ~ITEMFLAG_SOCKETED;
    }
    for (std::uint32_t flag : {ITEMFLAG_SOCKETED, ITEMFLAG_BROKEN, ITEMFLAG_START_ITEM})
        ItemsSetFlag(item, flag, (params->itemFlags & flag) != 0);
    if (ItemsCheckItemType(item, ITEM_TYPE_GOLD))
        sSet(item, kStatGold, std::max(0, params->quantity));
    else
        sSet(item, ITEM_STAT_QUANTITY, params->quantity);
    // The maximum is capped first, since the current value is then limited by it. A block with 300
    // and 280 ends at 255 and 255. The capped values are also written back to the caller's block.
    params->maxDurability = std::min(params->maxDurability, 255);
    params->durability = std::min(params->durability, params->maxDurability);
    sSet(item, ITEM_STAT_MAX_DURABILITY, params->maxDurability);
    sSet(item, ITEM_STAT_DURABILITY, params->durability);
}
} // namespace

void ItemsQueueRegenEvents(SGAMEDATA* game, Unit* item)
{
    if (!game || !item)
        return;
    // At most one event is pending for an item: if the repair rate queues it, the refill pass
    // finds it and moves on.
    for (std::int32_t stat : {kStatRepairDurability, kStatReplenishQuantity})
    {
        const std::int32_t rate = StatsGetUnitStat(item, stat, 0);
        if (rate <= 0 || EventGetUnitEventFrame(game, item, kRegenEvent))
            continue;
        // A higher rate means a shorter wait: a rate of 10 gives 2500 / 10 + 1 = 251 frames. The
        // added 1 keeps the event in a later frame when the rate is above 2500 and the division
        // gives 0.
        EventAddUnitEvent(game, item, kRegenEvent, game->frameCount + std::uint32_t(2500 / rate) + 1, 0, 0);
    }
}

// Gives a fresh item unit its data, flags and stat list. Data and stats that are already there are
// kept, and a unit of another type is left untouched. Items start out identified; the magic and
// unique routines clear that flag later.
void ItemsInitNewItemUnit(Unit* item, SGAMEDATA* game, std::uint32_t unitId)
{
    if (!sIsUnitType(item, UNIT_ITEM))
        return;
    item->unitId = unitId;
    if (!ItemsData(item))
        ItemsAllocData(item->pool, item);
    item->flags |= UNITFLAG_SELECTABLE;
    item->flags &= ~UNITFLAG_TARGETABLE2;
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    if (!item->stats)
        StatsAllocUnitStatsEx(item, 0, nullptr, nullptr);
    // Quest items are tied to their quest by the quest code once it exists.
    if (game)
        EventRemoveAllUnitEvents(game, item);
}

// Makes one item from the block and returns null on failure. The block is also written to: game,
// itemLevel and quality may change, and for a copy the durability fields and flags too, so a block
// used for several items must be filled again. Version, seeds and level are set before
// ItemsInitItemStats because the rolls read them.
Unit* ItemsCreateItem(SGAMEDATA* game, ItemCreateParams* params, int seedsGiven)
{
    if (!params)
        return nullptr;
    if (!game)
        game = params->game;
    if (!game)
    {
        LogMessage("Items: an item was asked for without a game");
        return nullptr;
    }
    if (!params->game)
        params->game = game;
    const ItemsTable* table = DataTblsGetItemsTable();
    if (!table || !table->rows || table->count <= 0)
    {
        LogMessage("Items: no item table is loaded; item %d not made", params->itemClass);
        return nullptr;
    }
    const ItemsRecord* base =
        params->itemClass >= 0 ? DataTblsGetItemRecord(std::uint32_t(params->itemClass)) : nullptr;
    if (!base)
        return nullptr;
    // Bases with a version above 99 are refused outside expansion games.
    if (!game->expansion && base->wVersion > 99)
        return nullptr;
    std::uint32_t createFlags = params->createFlag;
    // A floor item without a room has nowhere to be put, so the place flag is dropped and the unit
    // is still made.
    if (params->mode == ITEM_MODE_FLOOR && !params->room)
        createFlags &= ~SUNIT_CREATE_PLACE;
    else if (params->mode != ITEM_MODE_FLOOR)
        createFlags &= ~SUNIT_CREATE_PLACE; // only a floor item has a place in a room
    Unit* item = SUnitCreateUnit(UNIT_ITEM, std::uint32_t(params->itemClass), std::int32_t(params->x),
                                 std::int32_t(params->y), game, params->room, createFlags, params->mode, 0);
    if (!item)
    {
        LogMessage("Items: the unit of item %d could not be made", params->itemClass);
        return nullptr;
    }
    ItemsSetFlag(item, ITEMFLAG_CREATED, 1);
    ItemsSetVersion(item, params->itemVersion);
    if (seedsGiven || params->copy)
    {
        // Both streams are restored: the unit's seed for the base stats and the item's seed for
        // quality, ethereal and sockets. Restoring only one would bring back only part of the
        // item.
        item->initSeed = params->unitSeed;
        SeedInitLow(&item->seed, params->unitSeed);
        sReseed(item, params->itemSeed);
    }
    else
    {
        // The item's own seed comes from its creator's, so a seeded game makes the same items.
        sReseed(item, SeedStep(params->seed ? params->seed : &item->seed));
    }
    // The level is raised in the block as well as on the item, since ItemsRollQuality and the gold
    // roll read it from the block.
    params->itemLevel = std::max(params->itemLevel, 1);
    ItemsSetItemLevel(item, params->itemLevel);
    if (!params->copy)
        ItemsSetFlag(item, ITEMFLAG_NEW, 1);
    ItemsSetInvPage(item, ITEM_NO_PAGE);

    if (!ItemsInitItemStats(game, item, params, 1))
    {
        LogMessage("Items: item %d of quality %u could not be made", params->itemClass, params->quality);
        // From here on the unit exists in the game, so each failing path has to remove it before
        // returning null.
        sRemove(game, item);
        return nullptr;
    }
    if (params->copy)
        sApplyCopy(item, params);
    if (ItemsGetItemType(item) == ITEM_TYPE_EAR && !sTakeName(item, params, true))
    {
        LogMessage("Items: an ear needs a player as its source");
        sRemove(game, item);
        return nullptr;
    }
    if (ItemsTestFlag(item, ITEMFLAG_PERSONALIZED) && !sTakeName(item, params, false))
    {
        LogMessage("Items: a personalised item needs a player as its source");
        sRemove(game, item);
        return nullptr;
    }
    ItemsQueueRegenEvents(game, item);
    return item;
}

// Rolls the base stats by kind; the first branch that fits wins, so a stackable weapon takes the
// weapon branch and not the last one. With applyQuality it goes on to choose a quality, and the
// result is 0 when that step fails.
int ItemsInitItemStats(SGAMEDATA* game, Unit* item, ItemCreateParams* params, int applyQuality)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base)
        return 0;
    if (ItemsCheckItemType(item, ITEM_TYPE_GOLD))
    {
        std::int32_t amount = 1;
        if (params)
        {
            const std::int32_t level = std::max(params->itemLevel, 1);
            // Gold grows with the level: at level 10 it is 10 plus a draw over 50. An override of
            // 1 or more replaces the amount, and an item made without a block holds 1.
            amount = std::max(1, level + sDraw(item, 5 * level));
            if (params->quantityOverride >= 1)
                amount = params->quantityOverride;
        }
        sSet(item, kStatGold, std::max(0, amount));
    }
    else if (ItemsGetQuiverType(item) && ItemsIsStackable(item))
        sSet(item, ITEM_STAT_QUANTITY, std::max(1, sRollStack(item, base->nMinStack, base->nMaxStack, params)));
    else if (ItemsCheckItemType(item, kTypeArmor))
    {
        sSet(item, kStatBlock, base->nBlock);
        sSet(item, kStatVelocityPercent, -base->nSpeed);
        sRollDurability(item, base);
        // Durability is rolled before defence, both on the unit's seed. Swapping them would give
        // other values for the same seed. A row with 20 to 30 draws over 11 values, so both ends
        // are possible.
        std::int32_t defence = base->nMinAc + sDraw(item, base->nMaxAc - base->nMinAc + 1);
        if (defence > base->nMaxAc)
        {
            // A row whose least defence lies above its greatest keeps the least.
            LogMessage("Items: item %u has minac %d above maxac %d", item->classId, base->nMinAc, base->nMaxAc);
            defence = base->nMinAc;
        }
        sSet(item, kStatDefense, defence);
    }
    else if (ItemsCheckItemType(item, kTypeWeapon))
    {
        if (ItemsIsStackable(item))
        {
            const std::int32_t n = sRollStack(item, base->nMinStack, base->nMaxStack, params);
            sSet(item, ITEM_STAT_QUANTITY, ItemsIsMagicOrBetter(item) || n == 0 ? 1 : std::max(1, n));
        }
        sRollDurability(item, base);
        const std::pair<std::int32_t, std::int32_t> damage[] = {
            {21, base->nMinDam}, {22, base->nMaxDam}, {23, base->n2HandMinDam}, {24, base->n2HandMaxDam}};
        // A column holding 0 leaves its stat unset instead of storing a zero.
        for (const auto& [stat, value] : damage)
            if (value)
                sSet(item, stat, value);
        if (base->nMaxMisDam)
        {
            sSet(item, kStatThrowMin, base->nMinMisDam);
            sSet(item, kStatThrowMax, base->nMaxMisDam);
        }
        sSet(item, kStatAttackRate, -base->nSpeed);
    }
    else if (ItemsIsStackable(item))
    {
        const std::int32_t lo = base->nMinStack;
        const std::int32_t sp = base->nSpawnStack;
        // The spawn stack is the upper bound if the row has one that is not below the minimum.
        // With minimum 5 and maximum 50, a spawn stack of 20 gives 20, while one of 3 gives 50.
        // The bound is never below the minimum, so the draw range is not negative.
        const std::int32_t top = sp != 0 && sp >= lo ? sp : std::max(lo, std::int32_t(base->nMaxStack));
        std::int32_t n = sRollStack(item, lo, top, params);
        if (ItemsIsMagicOrBetter(item))
            n = 1;
        sSet(item, ITEM_STAT_QUANTITY, std::max(1, n));
        if (ItemsCheckItemType(item, kTypeSpecialKind))
            ItemModsRollSpecialKind(item);
    }
    if (const std::int32_t variants = ItemsGetVarInvGfx(item); variants > 0)
        ItemsSetInvGfxIndex(item, std::uint8_t(sDraw(item, variants)));

    int result = 1;
    if (applyQuality && params)
        result = ItemsApplyQuality(game, item, params);
    // This has to follow the quality step: the unique and magic routines clear the identified
    // flag, and a base with this check must end up identified. The difficulty of the game it was
    // made in is stored as a stat on the item.
    if (base->nQuestDiffCheck)
    {
        StatList* list = ItemModsGetTargetList(nullptr, item, 0, kOwnModsFlag);
        StatsSetStatInList(list, kStatQuestDifficulty, game ? game->difficulty : 0, 0);
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    }
    return result;
}

// Tests the qualities from unique down to normal and returns the first that hits, or 0 if no roll
// is possible. It only draws and reports; setting the quality is left to the caller, which lets
// sFallback call it purely to move the seed.
std::uint32_t ItemsRollQuality(Unit* item, ItemCreateParams* params)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base || !params)
        return 0;
    const std::uint16_t version = ItemsGetVersion(item);
    // Version 0 goes on and spends its draws even when the block names a quality, which
    // ItemsApplyQuality then uses in place of the result. For other versions a named quality costs
    // no draw.
    if (version != 0 && params->quality != 0)
        return params->quality;
    const ItemRatioRecord* ratio =
        params->game ? DataTblsGetItemRatioRecord(std::int32_t(item->classId), 0,
                                                  version >= ITEM_VERSION_EXPANSION ? ITEM_VERSION_EXPANSION : 0)
                     : nullptr;
    if (!ratio)
    {
        LogMessage("Items: no item ratio row fits item %u", item->classId);
        return 0;
    }
    if (base->nQuest)
        return ITEM_QUALITY_NORMAL;
    const std::int32_t level = params->itemLevel;
    std::int32_t l = level;
    // Later versions count only the levels above the base's own: item level 30 on a base of level
    // 10 gives 20. Version 0 uses the full item level.
    if (version != 0)
        l = ItemsGetItemType(item) == kTypeLowAffixLevel ? 1 : std::max(1, level - std::int32_t(base->nLevel));
    struct Chance
    {
        std::uint32_t quality;
        std::int32_t column;
        std::int32_t divisor;
        bool plainInV0;
    };
    // The order is part of the rule, since the first hit ends the search and each miss has used up
    // one draw.
    const Chance chances[] = {
        {ITEM_QUALITY_UNIQUE, ratio->nUnique, ratio->nUniqueDivisor, true},
        {ITEM_QUALITY_RARE, ratio->nRare, ratio->nRareDivisor, true},
        {ITEM_QUALITY_SET, ratio->nSet, ratio->nSetDivisor, true},
        {ITEM_QUALITY_MAGIC, ratio->nMagic, ratio->nMagicDivisor, false},
        {ITEM_QUALITY_SUPERIOR, ratio->nHiQuality, ratio->nHiQualityDivisor, false},
        {ITEM_QUALITY_NORMAL, ratio->nNormal, ratio->nNormalDivisor, false},
    };
    Seed* seed = sItemSeed(item);
    for (const Chance& c : chances)
    {
        // A divisor of 0 from the table counts as 1.
        const std::int32_t divisor = c.divisor > 0 ? c.divisor : 1;
        if (version != 0)
        {
            // A smaller chance value means better odds, as only a draw of 0 hits. A column of 400
            // with l = 20 and divisor 2 gives 390, so 1 in 390; a higher level lowers it further.
            // At 0 or below the quality is certain and no draw is taken.
            const std::int32_t chance = c.column - l / divisor;
            if (chance <= 0 || SeedRandom(seed, chance) == 0)
                return c.quality;
        }
        else
        {
            // In version 0 the unique, rare and set tests subtract the whole level and ignore the
            // divisor. The value is held at 1 or more, so a draw is always taken here, even for a
            // certain hit.
            const std::int32_t chance = c.plainInV0 ? c.column - l : c.column - l / divisor;
            if (SeedRandom(seed, std::max(chance, 1)) == 0)
                return c.quality;
        }
    }
    return (params->creationFlags & ITEMCREATE_SUPERIOR_ON_FAIL) ? ITEM_QUALITY_SUPERIOR : ITEM_QUALITY_LOW;
}

// Settles the quality, runs its routine, then adds ethereal, sockets and the automatic affix in
// that order. The order matters because the ethereal and socket steps both advance the item's
// seed.
int ItemsApplyQuality(SGAMEDATA* game, Unit* item, ItemCreateParams* params)
{
    if (!sIsUnitType(item, UNIT_ITEM) || !ItemsGetBaseRecord(item) || !params)
        return 0;
    ItemsResetAffixes(item);
    // The roll comes first even if the block names a quality, because for version 0 it moves the
    // seed. The block's quality wins over the rolled one.
    const std::uint32_t rolled = ItemsRollQuality(item, params);
    std::uint32_t quality = params->quality ? params->quality : rolled;
    if (quality == 0 || quality > ITEM_QUALITY_TEMPERED)
        return 0;
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    // The rules from here on override one another, and the later one wins. A superior result on a
    // type marked magic becomes magic, a base with a unique column becomes unique, and a type
    // marked normal ends as normal whatever came before.
    if (type && type->nMagic)
    {
        if (ItemsIsQuestItem(item))
            quality = ITEM_QUALITY_UNIQUE;
        else if (quality < ITEM_QUALITY_MAGIC)
            quality = ITEM_QUALITY_MAGIC;
    }
    if (quality == ITEM_QUALITY_RARE && !ItemsTypeAllowsRare(item))
        quality = ITEM_QUALITY_MAGIC;
    if (ItemsGetUniqueColumn(item))
        quality = ITEM_QUALITY_UNIQUE;
    if (type && type->nNormal)
        quality = ITEM_QUALITY_NORMAL;
    ItemsSetQuality(item, quality);
    // Noted after the quality roll and before the routine draws anything, so a fallback can undo
    // the draws of a failed attempt.
    std::uint32_t noted = sSeedOf(item);
    if (!sRunQuality(game, item, params, quality, &noted))
        return 0;
    // Read back from the item, because a fallback may have replaced the quality. Sockets would
    // otherwise be decided by the quality first tried.
    quality = ItemsGetQuality(item);
    if (quality < ITEM_QUALITY_LOW || quality > ITEM_QUALITY_TEMPERED)
        return 0;
    sRollEthereal(item, params);
    if (quality <= ITEM_QUALITY_SUPERIOR)
        ItemsRollSockets(game, item, params);
    sAddAutoAffix(item);
    return 1;
}

// Gives sockets by request or by a 33 in 100 chance. Low quality items, stackable items and items
// without an inventory are turned away before any draw.
void ItemsRollSockets(SGAMEDATA* game, Unit* item, ItemCreateParams* params)
{
    if (ItemsGetQuality(item) < ITEM_QUALITY_NORMAL || !ItemsHasInventory(item) || ItemsIsStackable(item))
        return;
    std::int32_t max = ItemsGetMaxSockets(item);
    if (max <= 0)
        return;
    const std::uint8_t difficulty = game ? game->difficulty : 0;
    // The difficulty caps the base's own maximum: a base with 6 sockets gets at most 3 on
    // difficulty 0, 4 on difficulty 1 and 6 above that. Without a game the lowest cap holds.
    max = std::min(max, difficulty == 0 ? 3 : difficulty == 1 ? 4 : 6);
    const std::uint16_t version = ItemsGetVersion(item);
    if (version == 0 && ItemsGetItemType(item) == kTypeAnyShield)
        return;
    // The step comes before the test for the no-sockets flag, so asking for an item without
    // sockets does not shift the rolls that follow.
    const std::uint32_t r = SeedStep(sItemSeed(item));
    const std::uint32_t flags = params ? params->creationFlags : 0;
    if (flags & ITEMCREATE_NO_SOCKETS)
        return;
    if (!(params && (params->itemFlags & ITEMFLAG_SOCKETED)) && !(r % 100 < 33 || (flags & ITEMCREATE_SOCKETS)))
        return;
    ItemsSetFlag(item, ITEMFLAG_SOCKETED, 1);
    std::int32_t count;
    // Derived from the starting seed and not drawn, so the same seed and the same cap give the
    // same count: seed 10 with a cap of 3 gives 10 % 3 + 1 = 2.
    if (version != 0)
        count = std::int32_t(ItemsGetInitSeed(item) % std::uint32_t(max)) + 1;
    else
        count = std::min(max, ItemsGetItemType(item) == kTypeTwoSockets ? 2 : 3);
    ItemsSetSocketCount(item, count);
}

// Run before the first attempt and again at each fallback, so affixes from a failed quality do not
// stay on the item. It clears the stored ids only; the quality index is reset separately in
// sFallback.
void ItemsResetAffixes(Unit* item)
{
    for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
    {
        ItemsSetPrefix(item, 0, slot);
        ItemsSetSuffix(item, 0, slot);
    }
    ItemsSetRarePrefix(item, 0);
    ItemsSetRareSuffix(item, 0);
    ItemsSetAutoAffix(item, 0);
}

int ItemsNormalQuality(SGAMEDATA*, Unit* item, ItemCreateParams* params)
{
    Unit* source = params ? params->source : nullptr;
    // The source unit's class takes precedence over the block's index. Ears and quest body parts
    // store it as their quality index, so a block filled with both uses the source.
    const std::int32_t classIndex = source ? std::int32_t(source->classId) : params ? params->qualityIndex : 0;
    auto setBook = [item](int scroll)
    {
        const int row = ItemAffixGetBookIndex(item, scroll);
        // A negative row means no match and leaves the suffix at the 0 set by ItemsResetAffixes.
        if (row >= 0)
            ItemsSetSuffix(item, std::uint16_t(row), 0);
    };
    if (ItemsGetVersion(item) != 0)
    {
        // A charm has to carry an affix even at normal quality. If none suits it, the 0 returned
        // here goes up through ItemsApplyQuality and the item is not made, since normal has no
        // fallback.
        if (ItemsCheckItemType(item, ITEM_TYPE_CHARM) && !ItemsForceMagicAffixes(item, params))
            return 0;
        if (ItemsCheckItemType(item, ITEM_TYPE_QUEST_BODY))
            ItemsSetQualityIndex(item, std::uint32_t(classIndex));
        if (ItemsCheckItemType(item, ITEM_TYPE_EAR))
        {
            ItemsSetQualityIndex(item, std::uint32_t(classIndex));
            ItemsSetFlag(item, ITEMFLAG_EAR, 1);
        }
        if (ItemsCheckItemType(item, ITEM_TYPE_SCROLL))
            setBook(1);
        if (ItemsCheckItemType(item, ITEM_TYPE_BOOK))
            setBook(0);
        ItemAffixAddStaffMods(item, params);
        return 1;
    }
    switch (ItemsGetItemType(item))
    {
    case ITEM_TYPE_EAR:
        ItemsSetQualityIndex(item, std::uint32_t(classIndex));
        ItemsSetFlag(item, ITEMFLAG_EAR, 1);
        break;
    case ITEM_TYPE_CHARM:
        if (!ItemsForceMagicAffixes(item, params))
            return 0;
        break;
    case ITEM_TYPE_BOOK:
        setBook(0);
        break;
    case ITEM_TYPE_SCROLL:
        setBook(1);
        break;
    case ITEM_TYPE_QUEST_BODY:
        ItemsSetQualityIndex(item, std::uint32_t(classIndex));
        break;
    default:
        // In version 0 only types without a case of their own reach the staff mods, whereas later
        // versions run them for every item that gets this far.
        ItemAffixAddStaffMods(item, params);
        ItemsRollSockets(item->game, item, params);
        break;
    }
    return 1;
}

// Picks a prefix and a suffix such that at least one is demanded. A forced value of 1 or more
// names the affix, 0 leaves it to the roll, and a negative value asks for none. If both picks give
// 0 the method returns 0 and sRunQuality falls back to superior.
int ItemsMakeMagic(Unit* item, ItemCreateParams* params)
{
    const std::int32_t forcedPrefix = params ? params->forcedPrefix[0] : 0;
    const std::int32_t forcedSuffix = params ? params->forcedSuffix[0] : 0;
    int prefix = 0;
    if (forcedPrefix >= 1)
        prefix = ItemAffixPickMagic(item, 1, 1, 1, 1, forcedPrefix);
    else if (forcedPrefix == 0)
        prefix = ItemAffixPickMagic(item, 1, 0, 1, 1, 0);
    if (prefix)
        ItemsSetPrefix(item, std::uint16_t(prefix), 0);
    int suffix = 0;
    if (!(prefix && forcedSuffix < 0))
    {
        // Without a prefix the suffix is no longer optional, and a negative forcedSuffix is then
        // ignored. With forced values of -1 and -1 the prefix is skipped and a suffix is still
        // asked for.
        const int always = !prefix || forcedSuffix >= 1;
        suffix = ItemAffixPickMagic(item, 1, always, 1, 0, forcedSuffix >= 1 ? forcedSuffix : 0);
        if (suffix)
            ItemsSetSuffix(item, std::uint16_t(suffix), 0);
    }
    if (!prefix && !suffix)
        return 0;
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 0);
    ItemAffixAddStaffMods(item, params);
    return 1;
}

// Works like ItemsMakeMagic but demands the prefix instead of leaving it to chance. The exception
// is a block that forces only the suffix: then no prefix is picked. An unforced suffix stays
// optional.
int ItemsForceMagicAffixes(Unit* item, ItemCreateParams* params)
{
    const std::int32_t forcedPrefix = params ? params->forcedPrefix[0] : 0;
    const std::int32_t forcedSuffix = params ? params->forcedSuffix[0] : 0;
    int prefix = 0;
    if (forcedPrefix >= 1)
        prefix = ItemAffixPickMagic(item, 1, 1, 1, 1, forcedPrefix);
    else if (forcedSuffix < 1)
        prefix = ItemAffixPickMagic(item, 1, 1, 1, 1, 0);
    const int suffix = forcedSuffix >= 1 ? ItemAffixPickMagic(item, 1, 1, 1, 0, forcedSuffix)
                                         : ItemAffixPickMagic(item, 1, 0, 1, 0, 0);
    if (prefix)
        ItemsSetPrefix(item, std::uint16_t(prefix), 0);
    if (suffix)
        ItemsSetSuffix(item, std::uint16_t(suffix), 0);
    if (!prefix && !suffix)
    {
        LogMessage("Items: no affix suits charm %u; it is not made", item->classId);
        return 0;
    }
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 0);
    return 1;
}

// These three wrappers only fix the target quality. They take the noted seed by pointer because
// sFallback moves it on, so that a second fallback starts from the state left by the first.
int ItemsFallbackNormal(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* notedSeed)
{
    return sFallback(game, item, params, ITEM_QUALITY_NORMAL, notedSeed);
}
int ItemsFallbackMagic(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* notedSeed)
{
    return sFallback(game, item, params, ITEM_QUALITY_MAGIC, notedSeed);
}
int ItemsFallbackSuperior(SGAMEDATA* game, Unit* item, ItemCreateParams* params, std::uint32_t* notedSeed)
{
    return sFallback(game, item, params, ITEM_QUALITY_SUPERIOR, notedSeed);
}

// Reads one item from the start of an image and reports through bytesUsed how far it reached, so a
// caller can go on with what follows. Socketed items are not read here, only counted in the
// header. On failure bytesUsed stays 0 and no unit remains, though the header may already be
// filled in.
Unit* ItemsCreateItemFromBuffer(SGAMEDATA* game, DungeonRoom* room, const std::uint8_t* image,
                                std::uint32_t imageSize, int saveForm, ItemStreamSummary* header,
                                std::uint32_t* bytesUsed, std::uint32_t streamVersion)
{
    if (bytesUsed)
        *bytesUsed = 0;
    if (!game || !image || imageSize == 0)
        return nullptr;
    ItemStreamSummary head{};
    // The header is read ahead because the unit must be created with its base class, position and
    // mode before the full image can be read into it.
    if (!ItemsPeekStreamHeader(image, imageSize, saveForm, &head, streamVersion))
        return nullptr;
    const ItemsTable* table = DataTblsGetItemsTable();
    if (!table || head.baseIndex < 0 || head.baseIndex >= table->count)
        return nullptr;
    if (header)
        *header = head;
    const std::uint32_t place = head.mode == ITEM_MODE_FLOOR && room ? SUNIT_CREATE_PLACE : 0;
    Unit* item =
        SUnitCreateUnit(UNIT_ITEM, std::uint32_t(head.baseIndex), head.x, head.y, game, room, place, head.mode, 0);
    if (!item)
        return nullptr;
    std::uint32_t inner = 0;
    // Starts as an error, so the read counts as good only if the reader clears it.
    int error = 1;
    const std::uint32_t used =
        ItemsReadFromBuffer(item, image, imageSize, saveForm, &inner, streamVersion, &error);
    if (error || used == 0 || used > imageSize || !ItemsGetBaseRecord(item))
    {
        sRemove(game, item);
        return nullptr;
    }
    ItemsSetFlag(item, ITEMFLAG_CREATED, 1);
    ItemsSetFlag(item, ITEMFLAG_NEW, 0);
    ItemsQueueRegenEvents(game, item);
    if (bytesUsed)
        *bytesUsed = used;
    if (header)
        header->innerCount = inner;
    return item;
}

// Builds a block from plain arguments and passes it to ItemsCreateItem. The given seeds are used
// only with seedsGiven; otherwise the new item's seed is stepped from the source's seed, or the
// game's if there is no source, which moves that seed on. The result is identified even if it came
// out magic or unique.
Unit* ItemsCreateItemFromClass(Unit* source, std::int32_t itemClass, SGAMEDATA* game, std::uint32_t mode,
                               std::uint32_t quality, int noSockets, int noEthereal, std::int32_t itemLevel,
                               int seedsGiven, std::uint32_t unitSeed, std::uint32_t itemSeed)
{
    if (!game)
        return nullptr;
    ItemCreateParams params{};
    params.source = source;
    params.seed = source ? &source->seed : &game->seed;
    params.game = game;
    // A level of 0 or less means the source's own level, which ItemsGetUnitLevel never reports
    // below 1.
    params.itemLevel = itemLevel > 0 ? itemLevel : std::max(1, ItemsGetUnitLevel(game, source, 0));
    params.itemClass = itemClass;
    params.mode = mode;
    params.createFlag = 1;
    params.itemVersion = game->itemVersion;
    params.quality = quality;
    params.unitSeed = unitSeed;
    params.itemSeed = itemSeed;
    if (noSockets)
        params.creationFlags |= ITEMCREATE_NO_SOCKETS;
    if (noEthereal)
        params.creationFlags |= ITEMCREATE_NO_ETHEREAL;
    Unit* item = ItemsCreateItem(game, &params, seedsGiven);
    if (item)
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    return item;
}

// Copies an item by writing it to a buffer and reading it back, so the copy holds what the stream
// format carries. Either the whole copy is made or none: if one socketed item fails, the copy is
// removed as well.
Unit* ItemsDuplicateItem(SGAMEDATA* game, Unit* item, int withSocketed)
{
    if (!game || !ItemsGetBaseRecord(item))
        return nullptr;
    std::uint8_t buffer[ITEM_COPY_BUFFER_SIZE] = {};
    const std::uint32_t size = ItemsWriteToBuffer(item, buffer, sizeof buffer, 1, withSocketed ? 1 : 0, 0);
    if (size == 0)
    {
        LogMessage("Items: item %u is too large to copy", item->unitId);
        return nullptr;
    }
    DungeonRoom* room = UnitsGetRoom(item);
    ItemStreamSummary head{};
    std::uint32_t used = 0;
    Unit* copy = ItemsCreateItemFromBuffer(game, room, buffer, size, 1, &head, &used, ITEM_STREAM_VERSION);
    if (!copy)
        return nullptr;
    const std::uint32_t inner = withSocketed ? head.innerCount : 0;
    // The socketed items follow the main one in the buffer, and this offset walks over them. If
    // the item took 30 bytes and the first socketed one 12, the second is read from 42. An offset
    // at the end of the data gives no item and ends the copy.
    std::uint32_t at = used;
    for (std::uint32_t i = 0; i < inner; ++i)
    {
        std::uint32_t innerUsed = 0;
        ItemStreamSummary innerHead{};
        Unit* gem = at < size ? ItemsCreateItemFromBuffer(game, room, buffer + at, size - at, 1, &innerHead,
                                                          &innerUsed, ITEM_STREAM_VERSION)
                              : nullptr;
        if (!gem || ItemModeInsertNewFiller(game, gem, copy) != 1)
        {
            // A copy that cannot hold its socketed items is not made.
            LogMessage("Items: the socketed items of item %u could not be copied", item->unitId);
            // A socketed item that was read but could not be inserted is not yet part of the copy,
            // so it is removed on its own.
            if (gem)
                sRemove(game, gem);
            sRemove(game, copy);
            return nullptr;
        }
        ItemsSetFlag(gem, ITEMFLAG_CREATED, 1);
        ItemsSetFlag(gem, ITEMFLAG_NEW, 0);
        ItemsSetActionFlag(gem, kFirstActionFlag, 0);
        at += innerUsed;
    }
    ItemsSetFlag(item, ITEMFLAG_DUPLICATED, 1);
    // The copy may already have an event from ItemsCreateItemFromBuffer; the pending check keeps
    // this call from adding a second one.
    ItemsQueueRegenEvents(game, copy);
    // Only an item that sits in an inventory has a holder, and the copy is reported to that same
    // inventory.
    if (const ItemData* data = ItemsData(item); data && data->holder)
        InventoryAddChangedItem(data->holder, copy);
    ItemsSetActionFlag(copy, kFirstActionFlag, 0);
    return copy;
}

// Describes an existing item as a creation block. The block is emptied first, so old values do not
// leak in, and a return of 0 can leave it empty or partly filled. It does not mark the block as a
// copy; a caller that wants one must set that field itself.
int ItemsFillBlockFromItem(Unit* item, ItemCreateParams* params, SGAMEDATA* game)
{
    if (!params)
        return 0;
    *params = {};
    if (!ItemsGetBaseRecord(item))
        return 0;
    params->game = game;
    params->itemVersion = ItemsGetVersion(item);
    params->itemLevel = std::max<std::int32_t>(1, std::int32_t(ItemsGetItemLevel(item)));
    params->itemClass = std::int32_t(item->classId);
    params->mode = item->mode;
    if (UnitsIsStaticType(item->unitType) && item->position)
    {
        params->x = UnitsGetStaticX(item);
        params->y = UnitsGetStaticY(item);
    }
    params->quality = ItemsGetQuality(item);
    if (ItemsCheckItemType(item, ITEM_TYPE_GOLD))
        params->quantity = sBase(item, kStatGold);
    else if (ItemsIsStackable(item))
    {
        params->quantity = sBase(item, ITEM_STAT_QUANTITY);
        if (params->quantity < 0)
        {
            LogMessage("Items: item %u holds a negative quantity", item->unitId);
            return 0;
        }
    }
    // The block points into the item and does not own the seed, so the item must outlive it.
    // Creating from the block without given seeds would also step this item's seed.
    params->seed = &item->seed;
    params->createFlag = 1;
    params->unitSeed = item->initSeed;
    params->itemSeed = ItemsGetInitSeed(item);
    // This is the row as the item holds it, counted from 0, which sMakeUnique expects only when
    // the block is marked as a copy.
    params->qualityIndex = std::int32_t(ItemsGetQualityIndex(item));
    params->itemFlags = ItemsGetFlags(item);
    params->durability = sBase(item, ITEM_STAT_DURABILITY);
    params->maxDurability = sBase(item, ITEM_STAT_MAX_DURABILITY);
    if (ItemsGetItemType(item) == ITEM_TYPE_EAR || ItemsTestFlag(item, ITEMFLAG_PERSONALIZED))
    {
        // One byte less than the field is copied into a zeroed block, so the name stays terminated
        // even when it is cut short.
        std::strncpy(params->name, ItemsGetName(item), ITEM_CREATE_NAME_SIZE - 1);
        if (ItemsGetItemType(item) == ITEM_TYPE_EAR)
            params->nameLevel = ItemsGetNameLevel(item);
    }
    return 1;
}

// Players report their base level, monsters the level with all modifiers, and other units the
// monster level of the area their room is in. The levelId argument counts only when no unit is
// given. Whatever cannot be found out gives 1.
std::int32_t ItemsGetUnitLevel(SGAMEDATA* game, Unit* unit, std::int32_t levelId)
{
    if (!game && unit)
        game = unit->game;
    std::int32_t level = 1;
    if (unit)
    {
        if (unit->unitType == UNIT_PLAYER)
            level = StatsGetUnitBaseStat(unit, kStatLevel, 0);
        else if (unit->unitType == UNIT_MONSTER)
            level = StatsGetUnitStat(unit, kStatLevel, 0);
        else if (DungeonRoom* room = UnitsGetRoom(unit); room && game)
            level = DataTblsGetLevelMonsterLevel(RoomGetLevelId(room), game->difficulty, game->expansion != 0);
    }
    else if (game && levelId > 0)
        level = DataTblsGetLevelMonsterLevel(levelId, game->difficulty, game->expansion != 0);
    return std::max(level, 1);
}

int ItemsCheckUniqueFound(SGAMEDATA* game, Unit* item)
{
    if (ItemsGetQuality(item) != ITEM_QUALITY_UNIQUE)
        return 0;
    // A unique without a row has index 0xFFFFFFFF, which becomes -1 here and is answered as not
    // found.
    return sUniqueFound(game, std::int32_t(ItemsGetQualityIndex(item))) ? 1 : 0;
}
